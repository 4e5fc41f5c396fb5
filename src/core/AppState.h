#pragma once
// Everything one run of the program holds: the one record, the settings, the exchange
// fields and the folders. Created once in main() (or per test case) and passed by reference.

#include <string>

#include "core/exchange/ExchangeFields.h"
#include "core/record/AppSettings.h"
#include "core/record/EditHistory.h"
#include "core/record/MeasurementRecord.h"
#include "core/printer/PrinterChoice.h"

namespace kelvora {

struct AppState {
  MeasurementRecord record;
  AppSettings settings;
  ExchangeFields exchange;
  EditHistory edits;        // undo and redo of the main window's edits
  FilledDepth filledDepth;  // the depth the entry form filled in by itself last
  std::string appFolder;    // where KVRSET.INI, KVLITEM.TXT and KVXEXCH.INI live
  std::string currentPath;  // the document's file; "" for a new document
  std::string savePath;     // the folder of the last file dialog
  bool modernOS = true;
  CurrentPrinter printer;  // the printer every print goes to
  PendingPrinterStartUp pendingPrinter;  // start-up's printer steps, until a printer is needed
  bool applyingSavedPrinter = false;
};

// The printer parts of the state, for the printer steps.
inline PrinterRun printerRun(AppState& state) {
  return {state.printer, state.settings, state.pendingPrinter, state.applyingSavedPrinter, state.modernOS};
}

// The printer steps (core/printer/PrinterChoice.h) on the state's printer parts.
inline void applyPrinterChoice(AppState& state) { applyPrinterChoice(printerRun(state)); }
inline void startUpPrinter(AppState& state, bool settingsRead, const PrinterKeysRead& keysRead) {
  startUpPrinter(printerRun(state), settingsRead, keysRead);
}
inline void deferPrinterStartUp(AppState& state, bool settingsRead, const PrinterKeysRead& keysRead) {
  deferPrinterStartUp(printerRun(state), settingsRead, keysRead);
}
inline void ensurePrinterStartedUp(AppState& state) { ensurePrinterStartedUp(printerRun(state)); }

struct StartUpResult {
  bool settingsFound = false;  // a settings file existed and was read
  bool settingsClean = true;   // false when it held bytes that are not code page 932
  PrinterKeysRead printerKeys; // the printer keys the settings file held
};

// Start-up without the window: factory defaults, the start-up record values, the settings
// file at settingsPath when it exists (an empty path reads none), the scale text from the
// remembered scale, then the New reset. The printer choice takes what the settings file
// holds; the printer steps (startUpPrinter) are the caller's.
StartUpResult startUp(AppState& state, const std::string& settingsPath);

// Where the application folder lies. BesideProgram: the executable's folder when it is
// writable (a copy that lives in a folder of its own), else the per-user folder. PerUser:
// always the per-user configuration folder, so an installed program never writes beside
// itself, not even when run by a user who may write there.
enum class AppFolderPolicy { BesideProgram, PerUser };

// The policy this build was configured with: PerUser for a build made for installation.
AppFolderPolicy builtAppFolderPolicy();

// The per-user configuration folder, $XDG_CONFIG_HOME/kelvora or ~/.config/kelvora on Linux,
// %APPDATA%\Kelvora on Windows (created when missing); "" when the system names none.
std::string perUserAppFolder();

// The application folder under the given policy (created when missing). When there is no
// per-user folder to be had: the executable's folder under BesideProgram, "" (no files kept)
// under PerUser.
std::string chooseAppFolder(const std::string& executableFolder,
                            AppFolderPolicy policy = builtAppFolderPolicy());

}  // namespace kelvora
