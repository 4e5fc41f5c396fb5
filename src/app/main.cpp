// kelvora: the desktop program. The windows live in kelvora_app.
#include <QApplication>

#include "app/UserPrompts.h"
#include "app/main/AppStartUp.h"
#include "app/main/FileCommands.h"
#include "app/main/KVRmain.h"
#include "core/platform/ExecutablePath.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvora"));
  kelvora::installJapaneseSupport(app);
  kelvora::AppState state;
  kelvora::startApplication(state, kelvora::chooseAppFolder(kelvora::executableFolder()));
  kelvora::QtUserPrompts prompts;
  kelvora::KVRmain window(state, prompts);
  window.show();
  // A file named on the command line (a file opened from the desktop) is opened at once.
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) window.fileCommands().openPath(args.at(1));
  return QApplication::exec();
}
