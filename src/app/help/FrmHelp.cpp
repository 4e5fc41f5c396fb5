/*
 * Looks for the readme in a list of candidate folders and shows its lines in a window of fixed
 * size. The folder list comes from the application state, the text from the first folder whose
 * readme opens, and the constructor puts that text into the box once, so a window that is already
 * open does not follow later changes to the file.
 */
#include "app/help/FrmHelp.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/AppState.h"
#include "core/platform/ExecutablePath.h"
#include "core/text/FileIO.h"

namespace kelvora {

std::vector<std::string> helpReadmeFolders(const AppState& state) {
  std::vector<std::string> folders;
  if (!state.appFolder.empty()) folders.push_back(state.appFolder);
  const std::string exe = executableFolder();
  // A folder equal to the application folder is left out, since a second search there would give
  // the same result.
  if (!exe.empty() && exe != state.appFolder) folders.push_back(exe);
  const std::string data = installedDataFolder();
  if (!data.empty() && data != state.appFolder) folders.push_back(data);
  return folders;
}

QString helpText(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    const std::string path = findFileAnyCase(folder, kReadmeFileName);
    if (path.empty()) continue;
    const LineFileRead read = readLineFile(path);
    // A readme that is found but cannot be opened does not end the search; the next folder is
    // tried. One that opens without any lines does end it and gives an empty text.
    if (!read.opened) continue;
    QString text;
    for (const std::string& line : read.lines) text += QString::fromStdString(line) + QLatin1Char('\n');
    return text;
  }
  return QStringLiteral("KVRreadme.txtファイルがありません。\n"
                        "Kelvora.exeと同じフォルダにKVRreadme.txtファイルをコピーしてください。\n");
}

FrmHelp::FrmHelp(const std::vector<std::string>& readmeFolders, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmHelp"));
  setWindowTitle(QStringLiteral("Kelvoraの使用方法"));
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("TxbHelpStr"));
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setPlainText(helpText(readmeFolders));
  close_ = new QPushButton(QStringLiteral("閉じる(&Q)"), this);
  close_->setObjectName(QStringLiteral("CmdClose"));
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  // Escape closes the window, as it closes every other window of the program.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // With the window as context the key works wherever the focus is inside this window, the text
  // box included.
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close_);
  buttons->addStretch();
  layout->addLayout(buttons);

  const int lineHeight = text_->fontMetrics().lineSpacing();
  const int charWidth = text_->fontMetrics().horizontalAdvance(QStringLiteral("あ"));
  setFixedSize(charWidth * 44 + 40, lineHeight * 30 + 60);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // rect() starts at 0,0, so its centre is half the window's size. The size must therefore be
    // set before this line, or the window lands off centre.
    move(screen->availableGeometry().center() - rect().center());
  }
}

}  // namespace kelvora
