/*
 * Routes drags of local files to one callback per window and builds the messages about files that
 * were not opened. An event filter on the window and on those children that accept drops sees each
 * drag first, claims it when it carries local files and otherwise lets it go on to the widget.
 * Children added or made to accept drops after the call are not covered.
 */
#include "app/FileDrops.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace kelvora {

QStringList localFiles(const QMimeData* mime) {
  QStringList files;
  if (!mime || !mime->hasUrls()) return files;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

// The part after the last dot counts: "a.b.kvx" gives "KVX".
QString upperSuffix(const QString& path) { return QFileInfo(path).suffix().toUpper(); }

namespace {

class FileDropRouter : public QObject {
 public:
  FileDropRouter(QWidget& window, std::function<void(const QStringList&)> onDrop)
      : QObject(&window), window_(&window), onDrop_(std::move(onDrop)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (localFiles(e->mimeData()).isEmpty()) return false;
        e->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList files = localFiles(e->mimeData());
        if (files.isEmpty()) return false;
        e->acceptProposedAction();
        QPointer<QWidget> window = window_;
        // The zero timer runs the callback from the event loop, after this handler has returned.
        // The file list is copied because the mime data belongs to the drag, and the router as
        // context cancels the call if it is destroyed first.
        QTimer::singleShot(0, this, [this, window, files] {
          if (window) onDrop_(files);
        });
        return true;
      }
      default: return false;
    }
  }

 private:
  QPointer<QWidget> window_;
  std::function<void(const QStringList&)> onDrop_;
};

}  // namespace

void acceptFileDrops(QWidget& window, std::function<void(const QStringList&)> onDrop) {
  auto* router = new FileDropRouter(window, std::move(onDrop));
  window.setAcceptDrops(true);
  window.installEventFilter(router);
  for (QWidget* w : window.findChildren<QWidget*>())
    if (w->acceptDrops()) w->installEventFilter(router);
}

QString notOpenedText(const QStringList& files) {
  if (files.isEmpty()) return {};
  QStringList names;
  for (const QString& f : files) names << QDir::toNativeSeparators(f);
  return QStringLiteral("一度に開けるのは1つのファイルです。次のファイルは開いていません。\n") + names.join(QLatin1Char('\n'));
}

QString refusedDropText(const QString& file, const QString& opened) {
  const QFileInfo info(file);
  const QString what = info.isDir() ? QStringLiteral("フォルダは開けません。") : QStringLiteral("このファイルは開けません。");
  return what + QLatin1Char('\n') + QDir::toNativeSeparators(file) + QStringLiteral("\n\n") + opened;
}

}  // namespace kelvora
