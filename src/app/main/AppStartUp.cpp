/*
 * Prepares the application and its state before the main window is built. Font substitutions and
 * the translator come first; then startApplication stores the folder, attaches a print system if
 * none is there, and runs startUp, whose result decides the deferred printer step.
 */
#include "app/main/AppStartUp.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/record/SettingsFile.h"
#include "render/PrinterService.h"
#include "core/text/FileIO.h"

namespace kelvora {

void insertJapaneseFontSubstitutions() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
}

bool installJapaneseSupport(QApplication& app) {
  insertJapaneseFontSubstitutions();
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // installTranslator takes no ownership: app is the parent that frees a loaded translator, and
    // one that failed to load is dropped here.
    delete translator;
    return false;
  }
  QApplication::installTranslator(translator);
  return true;
}

std::string settingsFilePath(const std::string& appFolder) {
  const std::string found = findFileAnyCase(appFolder, kSettingsFileName);
  return found.empty() ? joinPath(appFolder, kSettingsFileName) : found;
}

StartUpResult startApplication(AppState& state, const std::string& appFolder) {
  state.appFolder = appFolder;
  if (!state.printer.attached()) state.printer.attach(std::make_shared<QtPrintSystem>());
  // Without an application folder the path stays empty, so no settings file is searched for.
  const StartUpResult r = startUp(state, appFolder.empty() ? std::string() : settingsFilePath(appFolder));
  // The print service is asked when a printer is first needed, not while the window starts.
  deferPrinterStartUp(state, r.settingsFound, r.printerKeys);
  return r;
}

}  // namespace kelvora
