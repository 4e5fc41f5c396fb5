/*
 * Checks how options, time labels and printer choices become "Key=value" lines and how such lines
 * are read back. The values are spread over two objects, AppSettings and MeasurementRecord, which
 * are written and read together. Some tests hand lines straight to the parser through applyLines;
 * others go through a file in a temporary folder and start-up. The parser only changes what a line
 * names, so the defaults must be in place before it runs.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/AppState.h"
#include "core/record/SettingsFile.h"

namespace kelvora {
namespace {

// One set of lines fills both objects, so they are returned together.
struct Loaded {
  AppSettings settings;
  MeasurementRecord record;
};

Loaded applyLines(const std::vector<std::string>& lines) {
  Loaded l;
  // The record gets its defaults by this call, while a new AppSettings already holds its own. Made
  // before the parsing, since it would otherwise overwrite what was read.
  l.record.applyStartupDefaults();
  applySettingsLines(lines, l.settings, l.record);
  return l;
}

TEST(SettingsFile, WritesEveryKeyInOrderWithItsWrittenForm) {
  AppState state;
  startUp(state, "");
  state.settings.printerName = "KelvoraPDF";
  state.settings.paperSize = 9;
  state.settings.paperBin = 7;
  state.settings.orientation = 2;
  const std::vector<std::string> expected = {
      "Scale=1/200", "Column=地層区分", "Siken0=孔内水位", "Tani1=(GL-m)", "Tani2=kΩ･cm",
      "Sakuzuchi0=比抵抗値変化量(kΩ･cm)", "Sakuzuchi1=比抵抗測定値(kΩ･cm)", "Sakuzuchi2=比抵抗値回復率(％)",
      "Zumei1=判定(分後)", "Zuban1=地下水検層解析図", "ZuIchi=1", "Suiinasi=なし", "Jikan0=投入前",
      "Jikan1=投入直後", "Jikan2=5分後", "Jikan3=10分後", "Jikan4=15分後", "Jikan5=30分後", "Jikan6=60分後",
      "Jikan7=90分後", "Jikan8=120分後", "Jikan9=240分後", "HanteiColor1=65535", "HanteiColor2=33023",
      "HanteiColor3=255", "Kangen=0.95", "LineWidth1=2", "LineWidth2=3", "AutoJudge=1", "FlawAnalys=0",
      "BEDcoefficient=10.00", "ApliPrinter=KelvoraPDF", "ApliPSize=9", "ApliPBin=7", "ApliPOrient=2"};
  // The last argument decides about the printer keys. With true there are 35 lines; with false the
  // last four, those starting with "Apli", are left out and 31 remain.
  EXPECT_EQ(settingsLines(state.settings, state.record, true), expected);
  const auto old = settingsLines(state.settings, state.record, false);
  EXPECT_EQ(old, std::vector<std::string>(expected.begin(), expected.begin() + 31));
}

TEST(SettingsFile, ReadsWhatItWroteThroughTheFile) {
  test::TempFolder dir;
  AppState a;
  startUp(a, "");
  // Only the denominator is set, not the scale text; the line must follow the denominator, and
  // reading it must set the text "1/250" again.
  a.record.scaleDenominator = 250;
  a.record.timeLabels[3] = "7分後";
  a.record.format.resistivityUnit = "Ω･m";
  a.record.format.conversionFactor = 1;
  a.settings.judgementColors = {65280, 16711680, 255};
  a.settings.recoveryCriterion = 0.9f;
  a.settings.frameLineWidths = {1, 4};
  a.settings.flowDirectionAnalysis = 1;
  a.settings.titleOnTop = 0;
  a.settings.printerName = "Office ＰＲ";
  a.settings.paperSize = 8;
  const std::string path = dir.file(kSettingsFileName);
  ASSERT_TRUE(writeSettings(path, a.settings, a.record, true).write.ok);
  const std::string bytes = test::readBytes(path);
  // The 11 characters of the first line and its CR LF make 13 bytes. The check of the last 15
  // shows that the final line is ended in the same way.
  EXPECT_EQ(bytes.substr(0, 13), "Scale=1/250\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 15), "ApliPOrient=1\r\n");

  // A second state that never saw the changes, so the values below can only come from the file.
  AppState b;
  const StartUpResult r = startUp(b, path);
  EXPECT_TRUE(r.settingsFound);
  EXPECT_EQ(b.record.scaleText, "1/250");
  EXPECT_EQ(b.record.timeLabels[3], "7分後");
  EXPECT_EQ(b.record.format.resistivityUnit, "Ω･m");
  EXPECT_EQ(b.record.format.conversionFactor, 1);
  EXPECT_EQ(b.settings.judgementColors, a.settings.judgementColors);
  EXPECT_FLOAT_EQ(b.settings.recoveryCriterion, 0.9f);
  EXPECT_EQ(b.settings.frameLineWidths, a.settings.frameLineWidths);
  EXPECT_EQ(b.settings.flowDirectionAnalysis, 1);
  EXPECT_EQ(b.settings.titleOnTop, 0);
  EXPECT_EQ(b.settings.printerName, "Office ＰＲ");
  EXPECT_EQ(b.settings.paperSize, 8);
}

TEST(SettingsFile, ReadingRules) {
  const AppSettings defaults;
  {
    SCOPED_TRACE("only the scale");
    Loaded l = applyLines({"Scale=1/500"});
    EXPECT_EQ(l.record.scaleDenominator, 500);
    EXPECT_EQ(l.settings.stratumTitle, defaults.stratumTitle);
    EXPECT_EQ(l.settings.judgementColors, defaults.judgementColors);
    EXPECT_EQ(l.record.timeLabels[0], "投入前");
  }
  {
    SCOPED_TRACE("black cannot be stored as a judgement colour");
    Loaded l = applyLines({"HanteiColor1=0"});
    // A value of 0 is skipped, so the default yellow, 65535, stays.
    EXPECT_EQ(l.settings.judgementColors[0], 65535);
  }
  {
    SCOPED_TRACE("old component keys without the colour key");
    // The three components are put together with green in the second byte: 255 × 256 = 65280. The
    // second colour has no such keys here and keeps its default.
    Loaded l = applyLines({"SenzaiRed=0", "SenzaiGrn=255", "SenzaiBlu=0"});
    EXPECT_EQ(l.settings.judgementColors[0], 65280);
    EXPECT_EQ(l.settings.judgementColors[1], 33023);
  }
  {
    SCOPED_TRACE("a colour key wins over old components");
    // The component comes first here and would give a different colour, yet only the colour key
    // counts.
    Loaded l = applyLines({"SenzaiGrn=255", "HanteiColor1=16711680"});
    EXPECT_EQ(l.settings.judgementColors[0], 16711680);
  }
  {
    SCOPED_TRACE("the first empty line ends the parsing");
    // The two lines behind the empty one are well formed but no longer read, so their defaults
    // stay.
    Loaded l = applyLines({"Column=A", "Siken0=B", "Tani1=C", "Tani2=D", "Zumei1=E", "", "Zuban1=F", "ZuIchi=0"});
    EXPECT_EQ(l.settings.judgementTitle, "E");
    EXPECT_EQ(l.settings.startupChartName, defaults.startupChartName);
    EXPECT_EQ(l.settings.titleOnTop, 1);
  }
  {
    SCOPED_TRACE("a value ends at the next =");
    // Of "図=名" only "図" is kept. In "Column==x" nothing stands between the two signs, and this
    // empty value does replace the default title.
    Loaded l = applyLines({"Zuban1=図=名", "Column==x"});
    EXPECT_EQ(l.settings.startupChartName, "図");
    EXPECT_EQ(l.settings.stratumTitle, "");
  }
  {
    SCOPED_TRACE("printer keys are read whenever present");
    Loaded l = applyLines({"ApliPSize=9", "ApliPBin=15", "ApliPOrient=2", "ApliPrinter=lp0"});
    EXPECT_EQ(l.settings.paperSize, 9);
    EXPECT_EQ(l.settings.paperBin, 15);
    EXPECT_EQ(l.settings.orientation, 2);
    EXPECT_EQ(l.settings.printerName, "lp0");
  }
  {
    SCOPED_TRACE("whole numbers round halves to even; text that is no number reads 0");
    // Besides the halves, the leading number of "0.8x" counts, and an empty value reads 0 like a
    // word does. 255.5 lies between 255 and 256 and goes to the even 256.
    Loaded l = applyLines({"LineWidth1=2.5", "LineWidth2=3.5", "AutoJudge=abc", "ZuIchi=", "Kangen=0.8x",
                           "BEDcoefficient=none", "HanteiColor2=255.5"});
    EXPECT_EQ(l.settings.frameLineWidths[0], 2);
    EXPECT_EQ(l.settings.frameLineWidths[1], 4);
    EXPECT_EQ(l.settings.autoJudge, 0);
    EXPECT_EQ(l.settings.titleOnTop, 0);
    EXPECT_FLOAT_EQ(l.settings.recoveryCriterion, 0.8f);
    EXPECT_EQ(l.record.format.conversionFactor, 0);
    EXPECT_EQ(l.settings.judgementColors[1], 256);
  }
  {
    SCOPED_TRACE("keys match exactly; lines without = and unknown keys do nothing; old keys are accepted");
    // "Jikan10" must not be taken for "Jikan1" with something behind it, so the second time label
    // keeps its default. The lower-case "scale" leaves the denominator at 200.
    Loaded l = applyLines({"scale=1/50", "Column", "Unknown=1", "Siken1=x", "Kigou1=y", "Kigou2=z", "Jikan10=w"});
    EXPECT_EQ(l.record.scaleDenominator, 200);
    EXPECT_EQ(l.settings.stratumTitle, defaults.stratumTitle);
    EXPECT_EQ(l.record.timeLabels[1], "投入直後");
  }
  {
    SCOPED_TRACE("out-of-range whole numbers are clamped into their field");
    // The line width ends at the largest 16-bit number and the colour at the largest 32-bit one,
    // instead of wrapping round.
    Loaded l = applyLines({"LineWidth1=99999999", "HanteiColor3=1e20"});
    EXPECT_EQ(l.settings.frameLineWidths[0], 32767);
    EXPECT_EQ(l.settings.judgementColors[2], 2147483647);
  }
}

TEST(SettingsFile, ConsidersOnlyTheFirst101Lines) {
  // Lines with unknown keys count towards the limit: these 100 leave room for just one more.
  std::vector<std::string> lines(100, "Unknown=1");
  lines.push_back("Column=line101");
  lines.push_back("Siken0=line102");
  Loaded l = applyLines(lines);
  EXPECT_EQ(l.settings.stratumTitle, "line101");
  EXPECT_EQ(l.settings.waterLevelTitle, AppSettings().waterLevelTitle);
}

TEST(SettingsFile, AFailedWriteLeavesThePreviousFile) {
  test::TempFolder dir;
  const std::string path = dir.writeBytes(kSettingsFileName, "Scale=1/300\r\n");
  AppSettings s;
  MeasurementRecord r;
  // A folder where the file should be cannot be written over.
  EXPECT_FALSE(writeSettings(dir.path(), s, r, true).write.ok);
  // Without write permission on the folder no new file can be made in it, which the write needs
  // before it replaces the old one.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Kept in a variable so that the permissions are given back before anything is checked, and the
  // temporary folder can be removed.
  const bool readOnlyHolds = !writeSettings(path, s, r, true).write.ok;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  if (readOnlyHolds) {  // as root the folder's write protection does not hold
    EXPECT_EQ(test::readBytes(path), "Scale=1/300\r\n");
  }
}

}  // namespace
}  // namespace kelvora
