/*
 * Holds the values shown in the printer dialog from opening until accept() or cancel(). The
 * constructor finishes printer start-up, copies the settings, picks a printer and then lays any
 * remembered values over that printer's own. Later actions change just the shown values, except
 * that choosePrinter() also switches the current printer. accept() and cancel() both write
 * run_.choice and set applyingSavedPrinter, leaving the choice to be applied afterwards.
 */
#include "core/printer/PrinterDialogModel.h"

#include <algorithm>

#include "core/text/NumberText.h"

namespace kelvora {

namespace {

constexpr int kMinCopies = 1;
constexpr int kMaxCopies = 999;

// The number is tested before rounding, so 0.6 and 999.4 both fail; a number that passes still
// lies in 1..999 once rounded.
bool copiesInRange(double n) { return n >= kMinCopies && n <= kMaxCopies; }

// The printer steps of start-up run before the dialog copies the choice.
const PrinterRun& startedUp(const PrinterRun& run) {
  ensurePrinterStartedUp(run);
  return run;
}

}  // namespace

// run_ is declared before copy_ and so is initialised first; swapping the two members would copy
// the choice before start-up had run.
PrinterDialogModel::PrinterDialogModel(const PrinterRun& run) : run_(startedUp(run)), copy_(run.choice) {
  run_.applyingSavedPrinter = false;
  names_ = run_.printer.installedPrinterNames();
  if (names_.empty()) {
    rememberedMissing_ = !copy_.printerName.empty();
    return;
  }
  const std::string& remembered = copy_.printerName;
  const auto indexOf = [&](const std::string& name) {
    const auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
  };
  int first = indexOf(remembered.empty() ? run_.printer.deviceName() : remembered);
  if (first < 0) {
    rememberedMissing_ = !remembered.empty();
    // A second failed search gives -1, which becomes 0, a valid index because names_ is not empty
    // here.
    first = std::max(0, indexOf(run_.printer.deviceName()));
  }
  choosePrinter(first);
  // This must follow choosePrinter(), which overwrites the same fields. The text keeps the
  // remembered count while the scroll bar is clamped: 1500 shows "1500" with the bar at 999, until
  // leaveCopies() sets both to 1.
  if (!remembered.empty()) {
    copiesText_ = std::to_string(copy_.copies);
    copiesScroll_ = std::clamp<int>(copy_.copies, kMinCopies, kMaxCopies);
    paperCode_ = shownPaperCode(copy_.paperSize);
    binCode_ = shownBinCode(copy_.paperBin);
    if (copy_.orientation == 1 || copy_.orientation == 2) orientation_ = copy_.orientation;
  }
}

int PrinterDialogModel::paperListIndex() const { return kelvora::paperListIndex(paperCode_); }
int PrinterDialogModel::binListIndex() const { return kelvora::binListIndex(binCode_); }

void PrinterDialogModel::choosePrinter(int index) {
  if (index < 0 || index >= static_cast<int>(names_.size())) return;
  printerIndex_ = index;
  CurrentPrinter& printer = run_.printer;
  printer.followSystemDefault();
  printer.makeCurrent(names_[static_cast<std::size_t>(index)]);
  printerShown_ = true;
  driverName_ = printer.driverName();
  port_ = printer.port();
  const int copies = copiesInRange(printer.copies()) ? printer.copies() : kMinCopies;
  copiesText_ = std::to_string(copies);
  copiesScroll_ = copies;
  paperCode_ = shownPaperCode(printer.paperSize());
  binCode_ = shownBinCode(printer.paperBin());
  if (printer.orientation() == 1 || printer.orientation() == 2) orientation_ = printer.orientation();
}

void PrinterDialogModel::choosePaper(int listIndex) { paperCode_ = paperCodeOfListEntry(listIndex, paperCode_); }

void PrinterDialogModel::chooseBin(int listIndex) { binCode_ = binCodeOfListEntry(listIndex, binCode_); }

void PrinterDialogModel::chooseOrientation(int code) {
  if (code == 1 || code == 2) orientation_ = code;
}

void PrinterDialogModel::editCopies(const std::string& text) {
  copiesText_ = text;
  const double n = leadingNumber(text);
  // Text out of range stays as typed and the bar keeps its value; leaveCopies() settles it later.
  if (!copiesInRange(n)) return;
  const int value = static_cast<int>(roundHalfEven(n));
  if (value != copiesScroll_) moveCopiesScroll(value);
}

void PrinterDialogModel::moveCopiesScroll(int value) {
  copiesScroll_ = std::clamp(value, kMinCopies, kMaxCopies);
  copiesText_ = std::to_string(copiesScroll_);
}

void PrinterDialogModel::leaveCopies() {
  if (copiesInRange(leadingNumber(copiesText_))) return;
  copiesText_ = "1";
  copiesScroll_ = 1;
}

void PrinterDialogModel::accept() {
  if (names_.empty()) return;
  // ＯＫ pressed by its access key leaves the focus in the copies box: the box's own rule
  // still holds, so no copy count outside 1..999 is stored.
  leaveCopies();
  // Read after leaveCopies(), so the count lies in 1..999 and fits the 16-bit field below.
  const int copies = static_cast<int>(roundHalfEven(leadingNumber(copiesText_)));
  run_.applyingSavedPrinter = true;
  CurrentPrinter& printer = run_.printer;
  printer.followSystemDefault();
  printer.setPaperSize(paperCode_);
  printer.setPaperBin(binCode_);
  printer.setCopies(copies);
  printer.setOrientation(orientation_);
  AppSettings& choice = run_.choice;
  choice.printerName = printerIndex_ >= 0 ? names_[static_cast<std::size_t>(printerIndex_)] : std::string();
  choice.paperSize = static_cast<std::int16_t>(paperCode_);
  choice.paperBin = static_cast<std::int16_t>(binCode_);
  choice.copies = static_cast<std::int16_t>(copies);
  choice.orientation = static_cast<std::int16_t>(orientation_);
}

void PrinterDialogModel::cancel() {
  // copy_ holds all the settings, but just the printer fields go back; assigning it whole would
  // also undo other settings changed since opening.
  AppSettings& choice = run_.choice;
  choice.printerName = copy_.printerName;
  choice.paperSize = copy_.paperSize;
  choice.paperBin = copy_.paperBin;
  choice.copies = copy_.copies;
  choice.orientation = copy_.orientation;
  run_.applyingSavedPrinter = true;
}

}  // namespace kelvora
