// kelvora: the desktop program. The windows live in kelvora_app.
#include <QApplication>

#include "app/UserPrompts.h"
#include "app/main/AppStartUp.h"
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
  return QApplication::exec();
}
