#pragma once
// The printer choice and the one current printer of the run.
//
// All printing goes to the current printer. It is a printer of the system's print service
// (a PrintSystem) together with the paper size, bin, copies and orientation codes set on it;
// making a printer current gives it that printer's own values, and each setting is either
// taken or refused by the print service. The printer choice kept in AppSettings is what the
// user chose in the printer settings and what the settings file remembers; applyPrinterChoice
// makes it current again.
//
// Codes are those of the Windows printer interface: paper 1 Letter … 9 A4 … 15 Quarto, 0
// for a paper without a name here; bins 1 upper tray … 7 automatic … 14 cassette;
// orientation 1 portrait, 2 landscape.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record/AppSettings.h"
#include "core/record/SettingsFile.h"

namespace kelvora {

inline constexpr std::string_view kUnknownPaperOrBin = "その他(不明)";

// The names of paper codes 0..15.
inline constexpr std::array<std::string_view, 16> kPaperNames = {
    kUnknownPaperOrBin,
    "レター、8 1/2 x 11 inch",
    "レター スモール、8 1/2 x 11 inch",
    "タブロイド、11 x 17 inch",
    "レジャー、17 x 11 inch",
    "リーガル、8 1/2 x 14 inch",
    "ステートメント、5 1/2 x 8 1/2 inch",
    "エグゼクティブ、7 1/2 x 10 1/2 inch",
    "A3、297 x 420 mm",
    "A4、210 x 297 mm",
    "A4 Small、210 x 297 mm",
    "A5、148 x 210 mm",
    "B4、250 x 354 mm",
    "B5、182 x 257 mm",
    "フォリオ、8 1/2 x 13 inch",
    "クォート、215 x 275 mm"};

// The names of bin codes 0..14; codes 12 and 13 have none.
inline constexpr std::array<std::string_view, 15> kBinNames = {
    kUnknownPaperOrBin, "上部トレイ", "下部トレイ", "中央トレイ", "手差し", "封筒フィーダ", "封筒、手差し可",
    "自動(既定値)", "トラクタフィーダ", "小型フィーダ", "大型トレイ", "大容量フィーダ", "", "", "カセットカートリッジ"};

// The codes of the paper and bin lists of the printer settings, top to bottom.
inline constexpr std::array<int, 16> kPaperListCodes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
inline constexpr std::array<int, 13> kBinListCodes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 0};

// The code a paper or bin code counts as where it is shown: codes outside 0..15 (paper) or
// 0..14 (bin) count as 0.
int shownPaperCode(int code);
int shownBinCode(int code);

// The list entry (index into kPaperListCodes / kBinListCodes) showing a code: the entry of
// the code, or the last entry, "その他(不明)", for a code that counts as 0 and for the bins
// 12 and 13, which have no name.
int paperListIndex(int code);
int binListIndex(int code);

// The code that choosing a list entry gives: the entry's code, or `previous` for the entry
// "その他(不明)" and for an index outside the list.
int paperCodeOfListEntry(int index, int previous);
int binCodeOfListEntry(int index, int previous);

// One printer of the print service and its own values.
struct InstalledPrinter {
  std::string deviceName;
  std::string driverName;  // make and model
  std::string port;        // where the printer is, as the print service names it
  int paperSize = 9;
  int paperBin = 7;
  int copies = 1;
  int orientation = 1;
};

// The system's print service as the program asks it. Qt's printer information implements
// it on the desktop; a list held in memory implements it in tests.
class PrintSystem {
 public:
  virtual ~PrintSystem() = default;
  // Device names of the installed printers, in the system's order.
  virtual std::vector<std::string> printerNames() const = 0;
  // The system's default printer; "" when there is none.
  virtual std::string defaultPrinterName() const = 0;
  // The printer of that device name with its own values; nothing when it is not installed.
  virtual std::optional<InstalledPrinter> printer(const std::string& deviceName) const = 0;
  // Whether the printer takes the paper of that code.
  virtual bool acceptsPaper(const std::string& deviceName, int paperCode) const = 0;
  // Whether the printer takes the bin of that code.
  virtual bool acceptsBin(const std::string& deviceName, int binCode) const = 0;
};

// The current printer: one for the whole run. Without a print system, or when no printer is
// installed, there is no current printer; its values then still take the codes that name a
// paper (1..15), a bin, a copy count (1..999) and an orientation (1, 2), so the page
// written in place of a print (a PDF) has the chosen paper. Without a device and without a
// choice it is A4 portrait, bin 7, one copy.
class CurrentPrinter {
 public:
  CurrentPrinter() = default;
  explicit CurrentPrinter(std::shared_ptr<const PrintSystem> system) : system_(std::move(system)) {}

  // Uses the print service from now on; the current printer is then none until one is made
  // current.
  void attach(std::shared_ptr<const PrintSystem> system);
  bool attached() const { return system_ != nullptr; }

  // Device names of the installed printers, in the system's order (none without a service).
  std::vector<std::string> installedPrinterNames() const;

  // The system's default printer becomes current with its own values. False (nothing
  // changed) when there is no default printer.
  bool followSystemDefault();
  // The installed printer of exactly that device name becomes current with its own values.
  // False (nothing changed) when it is not installed.
  bool makeCurrent(const std::string& deviceName);

  // True when a printer is current.
  bool available() const { return !deviceName_.empty(); }
  const std::string& deviceName() const { return deviceName_; }
  const std::string& driverName() const { return driverName_; }
  const std::string& port() const { return port_; }
  int paperSize() const { return paperSize_; }
  int paperBin() const { return paperBin_; }
  int copies() const { return copies_; }
  int orientation() const { return orientation_; }

  // Each setting is taken or refused (false, the value unchanged): a paper the printer does
  // not support, a copy count outside 1..999, an orientation other than 1 and 2. Bins cannot
  // be checked on every system; where they cannot, every bin code is taken and one the
  // printer lacks leaves its own bin in use when it prints.
  bool setPaperSize(int code);
  bool setPaperBin(int code);
  bool setCopies(int copies);
  bool setOrientation(int code);

 private:
  void take(const InstalledPrinter& p);

  std::shared_ptr<const PrintSystem> system_;
  std::string deviceName_;
  std::string driverName_;
  std::string port_;
  int paperSize_ = 9;
  int paperBin_ = 7;
  int copies_ = 1;
  int orientation_ = 1;
};

// The printer steps of start-up while they wait for the first use of a printer: the window
// starts without asking the system's print service (which costs time and memory).
struct PendingPrinterStartUp {
  bool pending = false;
  bool settingsRead = false;
  PrinterKeysRead keysRead;
};

// What the printer steps work on: the one current printer of the run, the printer choice it
// follows (kept in the settings), the start-up steps that wait, and whether the remembered
// choice is being applied. The run's state holds each part once; this only names them.
struct PrinterRun {
  CurrentPrinter& printer;
  AppSettings& choice;
  PendingPrinterStartUp& pending;
  bool& applyingSavedPrinter;
  bool modernOS = true;
};

// Makes the printer choice current; does nothing unless applyingSavedPrinter is set.
// The current printer follows the system default, then the first installed printer whose
// device name equals printerName exactly becomes current (none: the current one stays), then
// it takes the paper size, bin, copies and orientation of the choice, in this order, each
// refused one skipped.
void applyPrinterChoice(const PrinterRun& run);

// The printer steps of start-up, in one call that may also run later than the rest of
// start-up (before the first use of the choice): the current printer follows the system
// default; the printer choice takes that printer's device name, paper size, bin and
// orientation where the settings file did not supply them, and copies 1; then, when the
// settings file was read and modernOS is set, the remembered choice is applied
// (applyingSavedPrinter is set for it and cleared afterwards).
void startUpPrinter(const PrinterRun& run, bool settingsRead, const PrinterKeysRead& keysRead);

// Holds the printer steps of start-up back in run.pending.
void deferPrinterStartUp(const PrinterRun& run, bool settingsRead, const PrinterKeysRead& keysRead);

// Runs the held-back printer steps of start-up (startUpPrinter), once; does nothing when
// none wait. Every first use of the printer or the printer choice calls it first: a print,
// the chart preview (its paper), the printer settings, the record sheet's paper check and
// the settings file written at shutdown, which so keeps what start-up would have found.
void ensurePrinterStartedUp(const PrinterRun& run);

}  // namespace kelvora
