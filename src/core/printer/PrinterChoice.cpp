/*
 * Keeps the current printer and the remembered choice in step, and translates between codes and
 * list rows. Start-up is parked by deferPrinterStartUp until ensurePrinterStartedUp hands it to
 * startUpPrinter, which fills the choice's gaps from the default printer and may then have
 * applyPrinterChoice set the choice on the printer. PrinterRun is passed as const but holds
 * references, so these steps do change the caller's printer, choice and flags.
 */
#include "core/printer/PrinterChoice.h"

namespace kelvora {

namespace {

constexpr int kLastPaperCode = 15;
constexpr int kLastBinCode = 14;

// A code not found gives the last index, which fits because both lists end with code 0: bin 14
// gives 11, bin 12 gives 12.
template <std::size_t N>
int listIndexOf(const std::array<int, N>& codes, int code) {
  for (std::size_t i = 0; i < N; ++i)
    if (codes[i] == code) return static_cast<int>(i);
  return static_cast<int>(N) - 1;
}

template <std::size_t N>
int codeOfListEntry(const std::array<int, N>& codes, int index, int previous) {
  if (index < 0 || index >= static_cast<int>(N)) return previous;
  const int code = codes[static_cast<std::size_t>(index)];
  // Code 0 names nothing to switch to, so the last bin row with previous 13 returns 13 and the
  // unnamed code survives.
  return code == 0 ? previous : code;
}

}  // namespace

int shownPaperCode(int code) { return code >= 0 && code <= kLastPaperCode ? code : 0; }
int shownBinCode(int code) { return code >= 0 && code <= kLastBinCode ? code : 0; }

int paperListIndex(int code) { return listIndexOf(kPaperListCodes, shownPaperCode(code)); }
// Bins 12 and 13 are not in the list, so they land on its last entry with code 0.
int binListIndex(int code) { return listIndexOf(kBinListCodes, shownBinCode(code)); }

int paperCodeOfListEntry(int index, int previous) { return codeOfListEntry(kPaperListCodes, index, previous); }
int binCodeOfListEntry(int index, int previous) { return codeOfListEntry(kBinListCodes, index, previous); }

// Clearing the device name makes available() false, so the setters do not ask the new service
// about the old printer. Paper, bin, copies and orientation keep their values.
void CurrentPrinter::attach(std::shared_ptr<const PrintSystem> system) {
  system_ = std::move(system);
  deviceName_.clear();
  driverName_.clear();
  port_.clear();
}

std::vector<std::string> CurrentPrinter::installedPrinterNames() const {
  return system_ ? system_->printerNames() : std::vector<std::string>{};
}

// Overwrites all four settings too, so anything set on the earlier printer is lost and must be set
// again afterwards.
void CurrentPrinter::take(const InstalledPrinter& p) {
  deviceName_ = p.deviceName;
  driverName_ = p.driverName;
  port_ = p.port;
  paperSize_ = p.paperSize;
  paperBin_ = p.paperBin;
  copies_ = p.copies;
  orientation_ = p.orientation;
}

bool CurrentPrinter::followSystemDefault() {
  if (!system_) return false;
  const std::string name = system_->defaultPrinterName();
  return !name.empty() && makeCurrent(name);
}

bool CurrentPrinter::makeCurrent(const std::string& deviceName) {
  if (!system_ || deviceName.empty()) return false;
  const auto p = system_->printer(deviceName);
  // An empty device name means no current printer, so such an entry is refused before take changes
  // anything.
  if (!p || p->deviceName.empty()) return false;
  take(*p);
  return true;
}

bool CurrentPrinter::setPaperSize(int code) {
  // available() implies a service: a device name is only stored by makeCurrent, which needs one,
  // and attach clears it.
  const bool ok = available() ? system_->acceptsPaper(deviceName_, code) : code >= 1 && code <= kLastPaperCode;
  if (ok) paperSize_ = code;
  return ok;
}

bool CurrentPrinter::setPaperBin(int code) {
  const bool ok = available() ? system_->acceptsBin(deviceName_, code) : true;
  if (ok) paperBin_ = code;
  return ok;
}

bool CurrentPrinter::setCopies(int copies) {
  if (copies < 1 || copies > 999) return false;
  copies_ = copies;
  return true;
}

bool CurrentPrinter::setOrientation(int code) {
  if (code != 1 && code != 2) return false;
  orientation_ = code;
  return true;
}

void applyPrinterChoice(const PrinterRun& run) {
  if (!run.applyingSavedPrinter) return;
  CurrentPrinter& printer = run.printer;
  const AppSettings& choice = run.choice;
  printer.followSystemDefault();
  for (const std::string& name : printer.installedPrinterNames()) {
    if (name == choice.printerName) {
      printer.makeCurrent(name);
      break;
    }
  }
  // The settings come after the printer is settled, since take would replace them. If paper 8 is
  // refused, the printer's own paper, say 9, stays.
  printer.setPaperSize(choice.paperSize);
  printer.setPaperBin(choice.paperBin);
  printer.setCopies(choice.copies);
  printer.setOrientation(choice.orientation);
}

void deferPrinterStartUp(const PrinterRun& run, bool settingsRead, const PrinterKeysRead& keysRead) {
  run.pending = {true, settingsRead, keysRead};
}

void ensurePrinterStartedUp(const PrinterRun& run) {
  if (!run.pending.pending) return;
  const PendingPrinterStartUp p = run.pending;
  // Cleared before the work starts, so a further call finds nothing waiting and start-up cannot
  // run twice.
  run.pending.pending = false;
  startUpPrinter(run, p.settingsRead, p.keysRead);
}

void startUpPrinter(const PrinterRun& run, bool settingsRead, const PrinterKeysRead& keysRead) {
  CurrentPrinter& printer = run.printer;
  AppSettings& choice = run.choice;
  printer.followSystemDefault();
  if (!keysRead.printerName) choice.printerName = printer.deviceName();
  if (!keysRead.paperSize) choice.paperSize = static_cast<std::int16_t>(printer.paperSize());
  if (!keysRead.paperBin) choice.paperBin = static_cast<std::int16_t>(printer.paperBin());
  if (!keysRead.orientation) choice.orientation = static_cast<std::int16_t>(printer.orientation());
  // Set ahead of the apply step, which then brings a printer whose own count is 3 down to 1.
  choice.copies = 1;
  if (settingsRead && run.modernOS) {
    // applyPrinterChoice returns at once without this flag, so it has to be raised around the
    // call.
    run.applyingSavedPrinter = true;
    applyPrinterChoice(run);
    run.applyingSavedPrinter = false;
  }
}

}  // namespace kelvora
