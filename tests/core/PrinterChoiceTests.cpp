// The printer choice: the paper and bin lists, the current printer over a print service,
// applying the remembered choice, the printer steps of start-up, and the printer settings
// dialog's rules.

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "core/AppState.h"
#include "core/printer/MemoryPrintSystem.h"
#include "core/printer/PrinterChoice.h"
#include "core/printer/PrinterDialogModel.h"
#include "core/record/SettingsFile.h"

namespace kelvora {
namespace {

// Three printers: an office laser (the default), an A3 plotter that starts in landscape with
// three copies, and a label printer on a custom paper (code 256) with a name-less bin.
std::shared_ptr<MemoryPrintSystem> threePrinters() {
  // Each entry holds name, driver, port, then the starting paper, bin, copies and orientation,
  // followed by the papers and the bins the printer accepts. The lists differ on purpose: only
  // Office takes paper 11 and bins 1 and 2, so the same remembered values are accepted there and
  // refused on the Plotter. The order also matters, as the dialog tests choose printers by index 0
  // to 2.
  auto sys = std::make_shared<MemoryPrintSystem>();
  sys->printers = {
      {{"Office", "Acme Laser 5", "lpd://office/queue", 9, 7, 1, 1}, {8, 9, 11}, {1, 2, 7}},
      {{"Plotter", "Acme Plot A3", "ipp://plotter", 8, 4, 3, 2}, {8, 9}, {4, 7}},
      {{"Labels", "Label Maker", "usb://labels", 256, 13, 0, 0}, {9}, {7, 13}},
  };
  sys->defaultName = "Office";
  return sys;
}

// Attaching a print service makes no printer current. A test has to call followSystemDefault,
// makeCurrent or startUpPrinter before the current printer has a device.
AppState stateWith(std::shared_ptr<MemoryPrintSystem> sys) {
  AppState state;
  startUp(state, "");
  state.printer.attach(std::move(sys));
  return state;
}

// Start-up on the three printers with the settings file at path, printer steps included.
AppState startedFrom(const std::string& path, bool modernOS = true) {
  // The order follows start-up: startUp reads the file and reports which printer keys it found,
  // and startUpPrinter needs that report to fill in the rest. modernOS has to be set before
  // startUpPrinter, because with false the remembered choice is not applied and Office stays
  // current.
  AppState state;
  state.printer.attach(threePrinters());
  const StartUpResult r = startUp(state, path);
  state.modernOS = modernOS;
  startUpPrinter(state, r.settingsFound, r.printerKeys);
  return state;
}

// The device and the paper, bin, copies and orientation codes a current printer should have.
struct PrinterValues {
  // Tests fill this by position, so the order of the fields matters: {"Plotter", 9, 7, 2, 1} means
  // paper 9, bin 7, 2 copies and orientation 1.
  std::string deviceName;
  int paperSize, paperBin, copies, orientation;
};

void expectCurrent(const CurrentPrinter& p, const PrinterValues& v) {
  EXPECT_EQ(p.deviceName(), v.deviceName);
  EXPECT_EQ(p.paperSize(), v.paperSize);
  EXPECT_EQ(p.paperBin(), v.paperBin);
  EXPECT_EQ(p.copies(), v.copies);
  EXPECT_EQ(p.orientation(), v.orientation);
}

// One code is looked up in both lists, since the paper and bin lists number their entries
// independently: code 14 is paper entry 13 but bin entry 11.
struct ListCase {
  int code;
  int paperIndex;
  int binIndex;
};

// Paper codes 1 to 15 sit at index code - 1, and any other code, negative ones included, lands on
// the last entry, 15. The bin list has a gap: codes 12 and 13 have no entry of their own, so 14
// follows 11 at index 11 and the unknown entry is 12.
TEST(PrinterChoice, CodesShowTheirListEntryAndOthersShowUnknown) {
  const ListCase cases[] = {
      {1, 0, 0},    {7, 6, 6},   {9, 8, 8},    {11, 10, 10}, {12, 11, 12}, {13, 12, 12},
      {14, 13, 11}, {15, 14, 12}, {0, 15, 12}, {16, 15, 12}, {256, 15, 12}, {-1, 15, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(paperListIndex(c.code), c.paperIndex);
    EXPECT_EQ(binListIndex(c.code), c.binIndex);
  }
  // The name tables are indexed by code, not by list position, so an entry's name takes two steps:
  // list index to code, then code to name.
  EXPECT_EQ(kPaperNames[static_cast<std::size_t>(kPaperListCodes[15])], "その他(不明)");
  EXPECT_EQ(kBinNames[static_cast<std::size_t>(kBinListCodes[11])], "カセットカートリッジ");
  EXPECT_EQ(kBinNames[static_cast<std::size_t>(kBinListCodes[12])], "その他(不明)");
  EXPECT_EQ(shownPaperCode(256), 0);
  // Bin 13 keeps its code although the list shows it as unknown, while 15 becomes 0. A shown code
  // and a list index are therefore separate answers, and one can't be derived from the other.
  EXPECT_EQ(shownBinCode(13), 13);
  EXPECT_EQ(shownBinCode(15), 0);
}

// The second argument is the code held before the choice. The unknown entry stands for many codes
// and so can't name one; it returns that earlier code, as does an index past the end such as 99.
TEST(PrinterChoice, ChoosingUnknownKeepsTheCodeChosenBefore) {
  EXPECT_EQ(paperCodeOfListEntry(8, 0), 9);
  EXPECT_EQ(paperCodeOfListEntry(15, 8), 8);
  EXPECT_EQ(paperCodeOfListEntry(99, 8), 8);
  EXPECT_EQ(binCodeOfListEntry(11, 7), 14);
  EXPECT_EQ(binCodeOfListEntry(12, 13), 13);
}

TEST(CurrentPrinter, TakesWhatThePrinterAcceptsAndRefusesTheRest) {
  AppState state = stateWith(threePrinters());
  CurrentPrinter& p = state.printer;
  // No printer has been made current yet, and the failed lookup that follows does not change that.
  EXPECT_FALSE(p.available());
  EXPECT_FALSE(p.makeCurrent("office"));  // device names match exactly
  ASSERT_TRUE(p.makeCurrent("Plotter"));
  EXPECT_EQ(p.driverName(), "Acme Plot A3");
  EXPECT_EQ(p.port(), "ipp://plotter");
  EXPECT_EQ(p.copies(), 3);
  // The plotter starts on paper 8, bin 4, 3 copies and orientation 2. Paper 9 is in its list and
  // is taken; each later call is refused, by the printer's own lists for paper and bin, and by the
  // ranges 1 to 999 for copies and 1 to 2 for orientation. A refused call returns false and leaves
  // the value as it was, so paper stays 9.
  EXPECT_TRUE(p.setPaperSize(9));
  EXPECT_FALSE(p.setPaperSize(11));
  EXPECT_FALSE(p.setPaperBin(1));
  EXPECT_FALSE(p.setCopies(0));
  EXPECT_FALSE(p.setCopies(1000));
  EXPECT_FALSE(p.setOrientation(3));
  EXPECT_EQ(p.paperSize(), 9);
  EXPECT_EQ(p.paperBin(), 4);
  EXPECT_EQ(p.copies(), 3);
  EXPECT_EQ(p.orientation(), 2);
  // Following the default gives the default printer with its own values again.
  ASSERT_TRUE(p.followSystemDefault());
  EXPECT_EQ(p.deviceName(), "Office");
  EXPECT_EQ(p.orientation(), 1);
}

TEST(CurrentPrinter, WithoutAPrinterKeepsThePaperForAPageFile) {
  // No print service is attached here, so paper 9 and orientation 1 are the object's own starting
  // values. With no printer list to check against, paper 8 is accepted, yet code 0 is still
  // refused.
  CurrentPrinter none;
  EXPECT_FALSE(none.followSystemDefault());
  EXPECT_TRUE(none.installedPrinterNames().empty());
  EXPECT_EQ(none.paperSize(), 9);
  EXPECT_EQ(none.orientation(), 1);
  EXPECT_TRUE(none.setPaperSize(8));
  EXPECT_FALSE(none.setPaperSize(0));
  EXPECT_TRUE(none.setOrientation(2));
  EXPECT_EQ(none.paperSize(), 8);
}

// The remembered values differ from the plotter's own 8, 4, 3 and 2 in every field, so the final
// check shows that each one was carried over and not merely loaded with the printer.
TEST(ApplyPrinterChoice, RunsOnlyWhileApplyingAndMakesTheRememberedPrinterCurrent) {
  AppState state = stateWith(threePrinters());
  state.printer.followSystemDefault();
  state.settings.printerName = "Plotter";
  state.settings.paperSize = 9;
  state.settings.paperBin = 7;
  state.settings.copies = 2;
  state.settings.orientation = 1;
  // The flag is still false, so this call must leave Office current even though the settings
  // already name the Plotter.
  applyPrinterChoice(state);
  EXPECT_EQ(state.printer.deviceName(), "Office");

  state.applyingSavedPrinter = true;
  applyPrinterChoice(state);
  expectCurrent(state.printer, {"Plotter", 9, 7, 2, 1});
}

TEST(StartUpPrinter, WithoutASettingsFileTheChoiceIsTheDefaultPrinters) {
  AppState state = stateWith(threePrinters());
  // A value unlike Office's single copy, to show that start-up overwrites the setting from the
  // default printer.
  state.settings.copies = 5;
  startUpPrinter(state, false, {});
  EXPECT_EQ(state.printer.deviceName(), "Office");
  EXPECT_EQ(state.settings.printerName, "Office");
  EXPECT_EQ(state.settings.paperSize, 9);
  EXPECT_EQ(state.settings.paperBin, 7);
  EXPECT_EQ(state.settings.orientation, 1);
  EXPECT_EQ(state.settings.copies, 1);
  EXPECT_FALSE(state.applyingSavedPrinter);
}

// The name and the values are handled separately: a missing printer falls back to the default, but
// its paper, bin and orientation are still tried there. Office accepts 11 and 2, so they replace
// its own 9 and 7.
TEST(StartUpPrinter, ARememberedPrinterNoLongerInstalledGivesItsValuesToTheDefault) {
  test::TempFolder dir;
  const std::string path =
      dir.writeCp932("KVRSET.INI", "Scale=1/200\r\nApliPrinter=Gone\r\nApliPSize=11\r\nApliPBin=2\r\nApliPOrient=2\r\n");
  const AppState state = startedFrom(path);
  expectCurrent(state.printer, {"Office", 11, 2, 1, 2});
  EXPECT_EQ(state.settings.printerName, "Gone");  // kept, and written back at shutdown

  // On the plotter the A5 paper and the lower tray are refused and skipped.
  const std::string plotter =
      dir.writeCp932("P.INI", "ApliPrinter=Plotter\r\nApliPSize=11\r\nApliPBin=2\r\nApliPOrient=1\r\n");
  const AppState again = startedFrom(plotter);
  // Paper 8 and bin 4 are the plotter's own values, left in place by the refusals. Orientation 1
  // is accepted, and copies end at 1 although the plotter starts with 3.
  expectCurrent(again.printer, {"Plotter", 8, 4, 1, 1});
}

TEST(StartUpPrinter, KeysTheFileLacksComeFromTheDefaultPrinter) {
  test::TempFolder dir;
  const std::string path = dir.writeCp932("KVRSET.INI", "ApliPrinter=Plotter\r\nApliPOrient=1\r\n");
  AppState state;
  const StartUpResult r = startUp(state, path);
  EXPECT_TRUE(r.printerKeys.printerName);
  EXPECT_FALSE(r.printerKeys.paperSize);
  // Paper 9 tells the sources apart: the file has no paper key, Office starts on 9 and the Plotter
  // on 8. The gap is filled from the default printer first, and the result is then applied to the
  // Plotter, replacing its own 8.
  state = startedFrom(path);
  EXPECT_EQ(state.settings.printerName, "Plotter");
  EXPECT_EQ(state.settings.paperSize, 9);  // the default printer's
  EXPECT_EQ(state.settings.orientation, 1);
  EXPECT_EQ(state.printer.deviceName(), "Plotter");
  EXPECT_EQ(state.printer.paperSize(), 9);

  // An old system applies nothing: the default printer stays current as it is.
  EXPECT_EQ(startedFrom(path, false).printer.deviceName(), "Office");
}

TEST(StartUpPrinter, CopiesAreNotStoredAndAreOneAfterARestart) {
  test::TempFolder dir;
  AppState first = stateWith(threePrinters());
  startUpPrinter(first, false, {});
  // Equal lines for 1 and 7 copies show that the count is never written. The file below is saved
  // while the setting is 7, so the 1 after the restart can't have come from it.
  const auto withOneCopy = settingsLines(first.settings, first.record, true);
  first.settings.copies = 7;
  EXPECT_EQ(settingsLines(first.settings, first.record, true), withOneCopy);
  const std::string path = dir.file("KVRSET.INI");
  ASSERT_TRUE(writeSettings(path, first.settings, first.record, true).write.ok);
  const AppState second = startedFrom(path);
  EXPECT_EQ(second.settings.copies, 1);
  EXPECT_EQ(second.printer.copies(), 1);
}

// The dialog's rules, on the state as start-up leaves it with the office printer current.
class PrinterDialog : public ::testing::Test {
 protected:
  // Leaves the settings with Office's values: paper 9, bin 7, one copy and orientation 1. The
  // tests below rely on these where they set nothing themselves; remember() leaves the copies
  // alone, so they stay 1.
  void SetUp() override {
    state = stateWith(threePrinters());
    startUpPrinter(state, false, {});
  }
  // The printer choice as a settings file leaves it.
  void remember(const std::string& name, int paper, int bin, int orientation) {
    state.settings.printerName = name;
    state.settings.paperSize = static_cast<std::int16_t>(paper);
    state.settings.paperBin = static_cast<std::int16_t>(bin);
    state.settings.orientation = static_cast<std::int16_t>(orientation);
  }
  AppState state;
};

// With no remembered name the remembered values are ignored as well: the dialog shows the
// plotter's 3 copies and paper 8, not the 9 copies and paper 9 in the settings. Opening it also
// clears a pending apply flag.
TEST_F(PrinterDialog, AnEmptyNameOpensOnTheCurrentPrinterWithItsOwnValues) {
  state.printer.makeCurrent("Plotter");
  state.settings.printerName.clear();
  state.settings.copies = 9;
  state.applyingSavedPrinter = true;
  PrinterDialogModel m(printerRun(state));
  EXPECT_FALSE(state.applyingSavedPrinter);
  EXPECT_EQ(m.printerNames(), (std::vector<std::string>{"Office", "Plotter", "Labels"}));
  EXPECT_EQ(m.printerIndex(), 1);
  EXPECT_EQ(m.driverName(), "Acme Plot A3");
  EXPECT_EQ(m.port(), "ipp://plotter");
  EXPECT_EQ(m.copiesText(), "3");
  EXPECT_EQ(m.paperCode(), 8);
  EXPECT_EQ(m.binCode(), 4);
  EXPECT_EQ(m.orientation(), 2);
  EXPECT_FALSE(m.rememberedPrinterMissing());
}

// The opposite of the empty name: the settings win over the plotter's own 8, 4 and 2, and copies
// show 1 instead of its 3.
TEST_F(PrinterDialog, ARememberedNameShowsTheRememberedValues) {
  remember("Plotter", 9, 7, 1);
  PrinterDialogModel m(printerRun(state));
  EXPECT_EQ(m.printerIndex(), 1);
  EXPECT_EQ(state.printer.deviceName(), "Plotter");  // choosing in the list makes it current
  EXPECT_EQ(m.paperCode(), 9);
  EXPECT_EQ(m.binCode(), 7);
  EXPECT_EQ(m.orientation(), 1);
  EXPECT_EQ(m.copiesText(), "1");
}

TEST_F(PrinterDialog, ARememberedPrinterNotInstalledOpensOnTheCurrentOne) {
  // Bin 13 is not among Office's bins, yet the dialog shows it: remembered codes are displayed
  // without asking the printer, which can refuse them only when they are applied.
  remember("Gone", 11, 13, 2);
  PrinterDialogModel m(printerRun(state));
  EXPECT_TRUE(m.rememberedPrinterMissing());
  EXPECT_EQ(m.rememberedPrinterName(), "Gone");
  EXPECT_EQ(m.printerIndex(), 0);
  EXPECT_EQ(m.driverName(), "Acme Laser 5");
  EXPECT_EQ(m.paperListIndex(), 10);
  EXPECT_EQ(m.binCode(), 13);
  EXPECT_EQ(m.binListIndex(), 12);  // a bin without a name shows その他(不明)
  EXPECT_EQ(m.orientation(), 2);
  // OK stores the printer on show, so the missing name is replaced here, whereas start-up alone
  // keeps it.
  m.accept();
  EXPECT_EQ(state.settings.printerName, "Office");
}

TEST_F(PrinterDialog, ACustomPaperShowsUnknownAndOkSetsCodeZero) {
  state.settings.printerName.clear();
  PrinterDialogModel m(printerRun(state));
  // Choosing a printer loads its own values: paper 256 has no list entry and becomes code 0 at
  // entry 15. Since its orientation 0 is not usable, the 1 shown for Office before stays.
  m.choosePrinter(2);
  EXPECT_EQ(m.paperCode(), 0);
  EXPECT_EQ(m.paperListIndex(), 15);
  EXPECT_EQ(m.copiesText(), "1");  // its 0 copies are outside 1..999
  EXPECT_EQ(m.orientation(), 1);   // its orientation 0 changes nothing
  m.choosePaper(15);
  EXPECT_EQ(m.paperCode(), 0);
  m.accept();
  applyPrinterChoice(state);
  EXPECT_EQ(state.settings.printerName, "Labels");
  EXPECT_EQ(state.settings.paperSize, 0);
  EXPECT_EQ(state.printer.deviceName(), "Labels");
  EXPECT_EQ(state.printer.paperSize(), 256);  // the printer refused code 0 and kept its own
}

// Both moments are checked because typing moves only the scroll bar, while the text is corrected
// on leaving the box.
struct CopiesCase {
  const char* typed;
  int scrollAfterTyping;
  const char* textAfterLeaving;
};

// Text is read as a leading whole number, so "2.5" gives 2. Out-of-range input ends on 1 and not
// on the nearest limit: "1000" gives 1, not 999. A new dialog for each case keeps one input from
// affecting the next.
TEST_F(PrinterDialog, CopiesBoxAndScrollBarFollowEachOther) {
  const CopiesCase cases[] = {
      {"12", 12, "12"}, {"0", 1, "1"}, {"1000", 1, "1"}, {"999", 999, "999"},
      {"abc", 1, "1"},  {"2.5", 2, "2"}, {"-4", 1, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    PrinterDialogModel m(printerRun(state));
    m.editCopies(c.typed);
    EXPECT_EQ(m.copiesScroll(), c.scrollAfterTyping);
    m.leaveCopies();
    EXPECT_EQ(m.copiesText(), c.textAfterLeaving);
  }
  PrinterDialogModel m(printerRun(state));
  m.moveCopiesScroll(42);
  EXPECT_EQ(m.copiesText(), "42");
  m.editCopies("42x");  // the same number: the scroll bar does not move, the text stays
  EXPECT_EQ(m.copiesText(), "42x");
}

TEST_F(PrinterDialog, OkStoresTheChoiceAndApplyingMakesItCurrent) {
  // List positions go in and codes come out: paper entry 7 is code 8 and bin entry 6 is code 7.
  // accept() only stores the choice and raises the flag; the printer takes the bin and copies when
  // applyPrinterChoice runs.
  PrinterDialogModel m(printerRun(state));
  m.choosePrinter(1);
  m.choosePaper(7);  // A3
  m.chooseBin(6);    // 自動(既定値)
  m.chooseOrientation(2);
  m.editCopies("2");
  m.accept();
  EXPECT_TRUE(state.applyingSavedPrinter);
  applyPrinterChoice(state);
  EXPECT_EQ(state.settings.printerName, "Plotter");
  EXPECT_EQ(state.settings.paperSize, 8);
  EXPECT_EQ(state.settings.paperBin, 7);
  EXPECT_EQ(state.settings.copies, 2);
  EXPECT_EQ(state.settings.orientation, 2);
  expectCurrent(state.printer, {"Plotter", 8, 7, 2, 2});
}

// leaveCopies is not called, so the box still reads "1000" at OK; the stored count must be in
// range all the same.
TEST_F(PrinterDialog, OkWithTheCopiesBoxStillOutOfRangeStoresOneCopy) {
  PrinterDialogModel m(printerRun(state));
  m.editCopies("1000");
  m.accept();
  EXPECT_EQ(state.settings.copies, 1);
}

// Choosing in the list switches the current printer at once, so cancelling has something to undo.
// Office is current again once cancel() and applyPrinterChoice have both run, and the chosen
// orientation never reaches the settings.
TEST_F(PrinterDialog, CancelPutsThePrinterRememberedBeforeBack) {
  PrinterDialogModel m(printerRun(state));
  m.choosePrinter(1);
  m.chooseOrientation(2);
  EXPECT_EQ(state.printer.deviceName(), "Plotter");
  m.cancel();
  applyPrinterChoice(state);
  EXPECT_EQ(state.settings.printerName, "Office");
  EXPECT_EQ(state.settings.orientation, 1);
  EXPECT_EQ(state.printer.deviceName(), "Office");
}

TEST_F(PrinterDialog, ClosingWithoutAButtonStoresNothingAndTheLastChoiceStaysCurrent) {
  {
    // The inner scope destroys the dialog with neither accept() nor cancel() called. Nothing then
    // asks for an apply, so the settings and the current printer are left naming different
    // devices.
    PrinterDialogModel m(printerRun(state));
    m.choosePrinter(1);
    m.chooseOrientation(2);
  }
  applyPrinterChoice(state);
  EXPECT_EQ(state.settings.printerName, "Office");
  EXPECT_EQ(state.printer.deviceName(), "Plotter");
  EXPECT_EQ(state.printer.orientation(), 2);  // the plotter's own
}

// With an empty printer list the index is -1, and accept() neither stores the orientation nor
// raises the apply flag, so the remembered name survives a time without printers.
TEST(PrinterDialogWithoutPrinters, SaysSoAndOkStoresNothing) {
  AppState state = stateWith(std::make_shared<MemoryPrintSystem>());
  startUpPrinter(state, false, {});
  state.settings.printerName = "Gone";
  PrinterDialogModel m(printerRun(state));
  EXPECT_TRUE(m.noPrinterInstalled());
  EXPECT_EQ(m.printerIndex(), -1);
  EXPECT_FALSE(m.printerShown());
  m.chooseOrientation(2);
  m.accept();
  EXPECT_FALSE(state.applyingSavedPrinter);
  EXPECT_EQ(state.settings.printerName, "Gone");
  EXPECT_EQ(state.settings.orientation, 1);
}

}  // namespace
}  // namespace kelvora
