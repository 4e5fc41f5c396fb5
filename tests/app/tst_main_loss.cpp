// The main window loses nothing without a word: a file read only in part is not silently
// replaced, a column insert that would push out the last column asks, New forgets the
// stratum link, characters the files cannot hold are named before the write.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <cerrno>

#include "app/main/FileCommands.h"
#include "app/main/Messages.h"
#include "core/record/MeasurementFile.h"
#include "core/text/FileIO.h"
#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

const QString kSample = QStringLiteral(KELVORA_EXAMPLES_DIR "/sample.KVX");

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

class TestMainLoss : public QObject {
  Q_OBJECT

 private slots:
  // A damaged survey or a picture renamed .KVX: 上書保存 asks before it replaces the file
  // with what could be read; いいえ opens Save As; the question comes once per document.
  void saveOfFileReadInPartAsksFirst_data() {
    QTest::addColumn<QByteArray>("content");
    QFile sample(kSample);
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    QTest::newRow("damaged survey") << bytes.left(bytes.indexOf("5,5.8,0.46") + 4);
    QTest::newRow("picture renamed") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  }
  void saveOfFileReadInPartAsksFirst() {
    QFETCH(QByteArray, content);
    MainWindowHarness h;
    QVERIFY(h.start());
    const QString damaged = h.path(QStringLiteral("damaged.KVX"));
    writeBytes(damaged, content);
    h.prompts.fileAnswers = {damaged};
    h.f().actOpen->trigger();
    // いいえ: the Save As dialog, preset to the file; cancelled, nothing is written.
    h.prompts.shown.clear();
    h.prompts.yesNoAnswers = {false};
    h.prompts.fileAnswers = {std::nullopt};
    h.f().actSave->trigger();
    QCOMPARE(h.prompts.shown.size(), 2);
    QCOMPARE(h.prompts.shown[0].kind, QStringLiteral("yesno"));
    QVERIFY(h.prompts.shown[0].text.startsWith(QStringLiteral("このファイルは一部しか読み込めませんでした。")));
    QVERIFY(h.prompts.shown[0].defaultNo);  // a stray Enter does not rewrite the damaged file
    QCOMPARE(h.prompts.shown[1].kind, QStringLiteral("save"));
    QCOMPARE(fileBytes(damaged), content);
    // はい: written over, and the next 上書保存 asks nothing.
    h.prompts.shown.clear();
    h.prompts.yesNoAnswers = {true};
    h.f().toolButtons[3]->trigger();
    QCOMPARE(h.prompts.shown.size(), 1);
    QVERIFY(fileBytes(damaged) != content);
    h.prompts.shown.clear();
    h.f().actSave->trigger();
    QVERIFY(h.prompts.shown.isEmpty());
  }

  void saveOfFileReadInPartToAnotherNameEndsTheQuestion() {
    MainWindowHarness h;
    QVERIFY(h.start());
    const QString damaged = h.path(QStringLiteral("damaged.KVX"));
    writeBytes(damaged, QByteArray("\"KVR003\",\"x\",\"B\",1,"));
    h.prompts.fileAnswers = {damaged};
    h.f().actOpen->trigger();
    const QString other = h.path(QStringLiteral("other.KVX"));
    h.prompts.yesNoAnswers = {false};
    h.prompts.fileAnswers = {other};
    h.f().actSave->trigger();
    QVERIFY(QFileInfo::exists(other));
    QCOMPARE(h.state.currentPath, other.toStdString());
    h.prompts.shown.clear();
    h.f().actSave->trigger();
    QVERIFY(h.prompts.shown.isEmpty());
    // A file read completely, or a new one, never asks.
    h.prompts.fileAnswers = {kSample};
    h.f().actOpen->trigger();
    const QString copy = h.path(QStringLiteral("copy.KVX"));
    QVERIFY(QFile::copy(kSample, copy));
    h.prompts.fileAnswers = {copy};
    h.f().actOpen->trigger();
    h.prompts.shown.clear();
    h.f().actSave->trigger();
    QVERIFY(h.prompts.shown.isEmpty());
  }

  // New after a survey with strata: saved and reopened, the new survey draws no strata.
  void newForgetsTheStratumLink() {
    MainWindowHarness h;
    QVERIFY(h.start());
    const QString folder = h.path(QStringLiteral("survey"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : {QStringLiteral("sample.KVX"), QStringLiteral("sample.CLM")})
      QVERIFY(QFile::copy(QStringLiteral(KELVORA_EXAMPLES_DIR "/") + name, folder + QLatin1Char('/') + name));
    h.prompts.fileAnswers = {folder + QStringLiteral("/sample.KVX")};
    h.f().actOpen->trigger();
    QVERIFY(!h.record().stratumFilePath.empty());
    QVERIFY(!h.record().layerNames[0].empty());
    h.f().actNew->trigger();
    QVERIFY(h.record().stratumFilePath.empty());
    h.record().resistivity[0][0] = 1.0f;
    const QString fresh = folder + QStringLiteral("/fresh.KVX");
    h.prompts.fileAnswers = {fresh};
    h.f().actSaveAs->trigger();
    h.prompts.fileAnswers = {fresh};
    h.f().actOpen->trigger();
    QVERIFY(h.record().stratumFilePath.empty());
    QVERIFY(h.record().layerNames[0].empty());
    QCOMPARE(h.record().layerDepths[0], 0.0f);
  }

  // The one table that turns the system's error number of a failed write into Japanese.
  void failureCodesReadInJapanese_data() {
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");
    QTest::newRow("EROFS") << EROFS << "" << "読み取り専用のファイルシステムです。";
    QTest::newRow("ENOSPC") << ENOSPC << "" << "ディスクの空きがありません。";
    QTest::newRow("EACCES") << EACCES << "" << "書き込む権限がありません。";
    QTest::newRow("EPERM") << EPERM << "" << "書き込む権限がありません。";
    QTest::newRow("ENOENT") << ENOENT << "" << "フォルダがありません。";
    QTest::newRow("EISDIR") << EISDIR << "" << "同じ名前のフォルダがあります。";
    QTest::newRow("EFBIG") << EFBIG << "" << "ファイルが大きすぎます。";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "" << "ファイル名が長すぎます。";
    QTest::newRow("unlisted") << EXDEV << "Invalid cross-device link" << "システムのエラー: Invalid cross-device link";
    QTest::newRow("unknown") << 0 << "" << "原因は不明です。";
  }
  void failureCodesReadInJapanese() {
    QFETCH(int, errorNumber);
    QFETCH(QString, reason);
    QFETCH(QString, text);
    QCOMPARE(messages::systemErrorText(errorNumber, reason.toStdString()), text);
  }

  // A failed save names the path and the reason; a real one: the target is a folder.
  void failedSaveNamesPathAndReason() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.record().resistivity[0][0] = 1.0f;
    h.record().modified = true;
    const QString folder = h.path(QStringLiteral("taken.KVX"));
    QVERIFY(QDir().mkpath(folder));
    h.prompts.fileAnswers = {folder};
    h.f().actSaveAs->trigger();
    QCOMPARE(h.prompts.shown.last().kind, QStringLiteral("inform"));
    const QString text = h.prompts.shown.last().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(folder)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("原因は不明です")), qPrintable(text));
    QVERIFY(h.record().modified);
  }

  // Opened by a name relative to the working folder: the document's path is absolute, so the
  // Save As dialog starts in the survey's folder.
  void openByRelativeNameKeepsAnAbsolutePath() {
    MainWindowHarness h;
    QVERIFY(h.start());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(h.dir.path()));
    QVERIFY(QFile::copy(kSample, h.path(QStringLiteral("s.KVX"))));
    h.window->fileCommands().openPath(QStringLiteral("s.KVX"));
    QDir::setCurrent(before);
    QCOMPARE(h.state.currentPath, h.path(QStringLiteral("s.KVX")).toStdString());
    h.prompts.fileAnswers = {std::nullopt};
    h.f().actSaveAs->trigger();
    QCOMPARE(h.prompts.shown.last().text, h.path(QStringLiteral("s.KVX")));
    QCOMPARE(surveyFolder(h.state), h.dir.path());
  }

  // The window fits the screen's available area (the test screen is smaller than the form);
  // the form scrolls inside it and keeps its layout.
  void windowFitsTheScreen() {
    MainWindowHarness h;
    QVERIFY(h.start());
    const QRect area = h.window->screen()->availableGeometry();
    QVERIFY(h.window->width() <= area.width());
    QVERIFY(h.window->height() <= area.height());
    QScrollArea* scroll = h.f().FormScroll;
    QWidget* content = scroll->widget();
    if (content->sizeHint().height() > scroll->viewport()->height()) {
      QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
      scroll->ensureWidgetVisible(h.f().User1);
      QVERIFY(scroll->verticalScrollBar()->value() > 0);
    }
    // Scrolled to its end, nothing of the form is hidden below: 図名 with both its lines and
    // the credit line under it lie inside the visible part.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const QRect visible = scroll->viewport()->rect();
    for (QWidget* w : {static_cast<QWidget*>(h.f().ZuBan1), static_cast<QWidget*>(h.f().User1)}) {
      const QRect at(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
      QVERIFY2(at.top() >= visible.top() && at.bottom() <= visible.bottom(), qPrintable(w->objectName()));
    }
    QVERIFY(h.f().ZuBan1->height() >= 2 * QFontMetrics(h.f().ZuBan1->font()).lineSpacing());
    // The form is never squeezed below its natural size.
    QVERIFY(content->height() >= content->minimumSizeHint().height());
    QVERIFY(h.f().R0[0]->width() == h.f().R0[149]->width());
  }

  // The window is shown once in its place: the frame the platform adds after the window is
  // shown (a window manager's title bar and borders) moves and resizes nothing, and the
  // framed window stays inside the screen's available area.
  void windowShownOnceInItsPlace() {
    MainWindowHarness h;
    QVERIFY(h.start());
    const QRect shown = h.window->geometry();
    QTest::qWait(500);
    QCOMPARE(h.window->geometry(), shown);
    QVERIFY2(h.window->screen()->availableGeometry().contains(h.window->frameGeometry()),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4").arg(h.window->frameGeometry().x()).arg(h.window->frameGeometry().y())
                            .arg(h.window->frameGeometry().width()).arg(h.window->frameGeometry().height())));
  }

  // The desktop shortcuts, pressed in a grid cell and in the notes box.
  void shortcutsRunTheirCommands_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("action");
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << "actNew";
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << "actOpen";
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << "actSave";
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << "actSaveAs";
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << "actChart";
  }
  void shortcutsRunTheirCommands() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, action);
    MainWindowHarness h;
    QVERIFY(h.start());
    auto* a = h.window->findChild<QAction*>(action);
    QVERIFY(a);
    for (QWidget* w : {static_cast<QWidget*>(h.f().R0[3]), static_cast<QWidget*>(h.f().TxtKiji)}) {
      QSignalSpy fired(a, &QAction::triggered);
      h.window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
      QVERIFY(h.focus(w));
      // The chart preview is modal: close it as soon as it shows.
      if (action == QLatin1String("actChart")) {
        QTimer::singleShot(0, [] {
          if (QWidget* m = QApplication::activeModalWidget()) m->close();
        });
      }
      QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
      QTRY_COMPARE(fired.count(), 1);
    }
  }

  // The questions whose Yes drops unsaved work have No as their default button.
  void questionsThatDropWorkDefaultToNo() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.record().modified = true;
    h.f().actNew->trigger();
    h.f().actOpen->trigger();
    QVERIFY(!h.window->close());
    QCOMPARE(h.prompts.shown.size(), 3);
    const QString texts[] = {QStringLiteral("データが変更されています。続けますか？"),
                             QStringLiteral("データが変更されています。続けますか？"),
                             QStringLiteral("データが変更されています。終了しますか？")};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(h.prompts.shown[i].text, texts[i]);
      QVERIFY(h.prompts.shown[i].defaultNo);
    }
  }
};

QTEST_MAIN(TestMainLoss)
#include "tst_main_loss.moc"
