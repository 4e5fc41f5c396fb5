// A bare Qt main window of the main window's size with a menu bar, a toolbar and an empty
// central widget: what the main window's start is measured against (bench/compare-peers.sh).
// Runs until it is closed.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"))->addAction(QStringLiteral("終了(&Q)"), &window, &QWidget::close);
  window.addToolBar(QStringLiteral("tools"))->addAction(QStringLiteral("開く"));
  window.setCentralWidget(new QWidget);
  window.resize(648, 496);  // 9720 × 7440 twips
  window.show();
  return QApplication::exec();
}
