#pragma once
// What the printer settings dialog shows and keeps, and every rule of it: the widget shows
// this model and passes the user's actions on.

#include <string>
#include <vector>

#include "core/printer/PrinterChoice.h"
#include "core/record/AppSettings.h"

namespace kelvora {

class PrinterDialogModel {
 public:
  // Opening the dialog: applyingSavedPrinter is cleared and the printer choice copied for
  // キャンセル; the installed printers are listed and one is chosen as if the user chose it
  // in the list: printerName, or the current printer when printerName is empty. A remembered
  // printer that is not installed is not in the list: the current printer is chosen instead
  // (the first printer when there is none). Then, when printerName is not empty, the
  // remembered copies, paper, bin and orientation are shown in place of the printer's own.
  explicit PrinterDialogModel(const PrinterRun& run);

  const std::vector<std::string>& printerNames() const { return names_; }
  int printerIndex() const { return printerIndex_; }  // -1 when no printer is installed
  bool noPrinterInstalled() const { return names_.empty(); }
  // printerName names a printer that is not installed.
  bool rememberedPrinterMissing() const { return rememberedMissing_; }
  const std::string& rememberedPrinterName() const { return copy_.printerName; }

  // The driver name and port of the printer chosen in the list; false before any choice.
  bool printerShown() const { return printerShown_; }
  const std::string& driverName() const { return driverName_; }
  const std::string& port() const { return port_; }

  int paperCode() const { return paperCode_; }
  int binCode() const { return binCode_; }
  int orientation() const { return orientation_; }
  // The entries of the paper and bin lists that are selected.
  int paperListIndex() const;
  int binListIndex() const;
  const std::string& copiesText() const { return copiesText_; }
  int copiesScroll() const { return copiesScroll_; }  // 1..999

  // Choosing a printer in the list (index into printerNames()): it becomes current, after
  // the current printer followed the system default, and its own driver name, port, copies
  // (1 unless in 1..999), paper, bin and orientation (only 1 or 2) are shown.
  void choosePrinter(int index);
  // Choosing a list entry: the entry's code, or the code shown before for "その他(不明)".
  void choosePaper(int listIndex);
  void chooseBin(int listIndex);
  // 1 portrait, 2 landscape.
  void chooseOrientation(int code);
  // The copies box's text changed: the scroll bar takes the number when it lies in 1..999,
  // and a scroll bar that moved shows its value in the box.
  void editCopies(const std::string& text);
  // The scroll bar moved to value: the box shows it.
  void moveCopiesScroll(int value);
  // The copies box lost the focus: a number below 1 or above 999 becomes "1".
  void leaveCopies();

  // ＯＫ: the values shown are set on the system default printer, then stored as the printer
  // choice with the printer chosen in the list, and applyingSavedPrinter is set so that the
  // choice is applied next. With no printer installed it stores nothing.
  void accept();
  // キャンセル: the choice taken at opening is put back, and applyingSavedPrinter set so that
  // applying it makes the printer remembered before current again.
  void cancel();

 private:
  PrinterRun run_;
  AppSettings copy_;
  std::vector<std::string> names_;
  int printerIndex_ = -1;
  bool rememberedMissing_ = false;
  bool printerShown_ = false;
  std::string driverName_;
  std::string port_;
  int paperCode_ = 0;
  int binCode_ = 0;
  int orientation_ = 1;
  std::string copiesText_ = "1";
  int copiesScroll_ = 1;
};

}  // namespace kelvora
