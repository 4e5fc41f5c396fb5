#pragma once
// The start-up steps around the main window: Qt's Japanese texts and the font mapping for
// the application, and the state (application folder, default printer, settings file).

#include <string>

#include "core/AppState.h"

class QApplication;

namespace kelvora {

// Loads Qt's Japanese translations (standard buttons read はい/いいえ) and maps the Japanese
// face names of the charts to the installed IPA faces. False when the translations were not
// found (the program still runs, with Qt's English texts).
bool installJapaneseSupport(QApplication& app);

// Maps "ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝" to the IPA faces.
void insertJapaneseFontSubstitutions();

// The start-up of the state: the factory defaults, the settings file of appFolder when it
// exists (found in any letter case), an empty document, and the printer steps: the system's
// default printer and the remembered printer choice made current (startUpPrinter). The
// system's print service is used unless the state has one already (a test's).
StartUpResult startApplication(AppState& state, const std::string& appFolder);

// The application folder's settings file (an existing one in any letter case, else KVRSET.INI).
std::string settingsFilePath(const std::string& appFolder);

}  // namespace kelvora
