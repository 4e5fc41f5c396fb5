// kelvora-cli chart: the analysis chart of a measurement file as a PDF, PNG or SVG page.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CliTestSupport.h"
#include "core/text/FileIO.h"

namespace kelvora::test {
namespace {

const std::string kSample = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";

// Keeps a temporary folder and a settings file for the life of one test. tmp must stay declared
// before settings, whose initialiser writes into that folder.
struct Chart {
  TempFolder tmp;
  std::string settings = tmp.writeBytes("KVRSET.INI", "");
  // Draws the sample to `out`, whose ending picks the format, with `extra` placed after the fixed
  // arguments. The exit code is left for the caller to check.
  CliRun draw(const std::string& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"chart", kSample, "-o", out, "--settings", settings};
    args.insert(args.end(), extra.begin(), extra.end());
    return runCli(args);
  }
};

TEST(ChartCommand, RefusesBadArgumentsAndInput) {
  Chart c;
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  // Three kinds of failure are told apart: 2 for arguments, 3 for a measurement file that cannot
  // be read, and 1 for a page that cannot be written. The resolution has to be a whole number
  // within limits, so 0, 72.5 and 9999 are refused alike.
  const Case cases[] = {
      {{"chart", kSample}, 2},
      {{"chart", kSample, "-o", c.tmp.file("a.jpg")}, 2},
      {{"chart", kSample, "-o", c.tmp.file("a.pdf"), "--paper", "A0"}, 2},
      {{"chart", kSample, "-o", c.tmp.file("a.pdf"), "--dpi", "0"}, 2},
      {{"chart", kSample, "-o", c.tmp.file("a.pdf"), "--dpi", "72.5"}, 2},
      {{"chart", kSample, "-o", c.tmp.file("a.pdf"), "--dpi", "9999"}, 2},
      {{"chart", c.tmp.file("missing.KVX"), "-o", c.tmp.file("a.pdf")}, 3},
      {{"chart", kSample, "-o", c.tmp.file("no/such/folder/a.pdf")}, 1},
  };
  for (const auto& k : cases) {
    auto args = k.args;
    args.insert(args.end(), {"--settings", c.settings});
    // The two settings arguments were added at the end, so size - 3 is the last argument of the
    // case itself: with "--paper", "A0" there are 8 arguments and index 5 is "A0".
    EXPECT_EQ(runCli(args).exitCode, k.exitCode) << args[args.size() - 3];
  }
  EXPECT_TRUE(readBytes(c.tmp.file("a.pdf")).empty());
}

TEST(ChartCommand, APartlyReadFileWritesNothing) {
  Chart c;
  const std::string whole = readBytes(kSample);
  const std::string cut = c.tmp.writeBytes("cut.KVX", whole.substr(0, whole.size() / 2));
  // Unlike analyse, which prints what it could read, chart produces no page from incomplete input.
  EXPECT_EQ(runCli({"chart", cut, "-o", c.tmp.file("cut.pdf"), "--settings", c.settings}).exitCode, 3);
  EXPECT_TRUE(readBytes(c.tmp.file("cut.pdf")).empty());
}

TEST(ChartCommand, WritesOnePageOfTheChosenPaper) {
  struct Case {
    std::vector<std::string> options;
    const char* pageSize;
  };
  // Sizes are in points, 72 to the inch: A4 is 210 / 25.4 * 72 = 595 wide. 516 x 729 is the JIS B5
  // sheet of 182 x 257 mm, not the smaller ISO one. Lower-case paper names are accepted, and
  // --landscape swaps the sides.
  const Case cases[] = {{{}, "595 x 842 pts (A4)"},
                        {{"--paper", "A3"}, "842 x 1191 pts (A3)"},
                        {{"--paper", "b5"}, "516 x 729 pts"},
                        {{"--paper", "Letter", "--landscape"}, "792 x 612 pts (letter)"}};
  for (const auto& k : cases) {
    Chart c;
    const std::string pdf = c.tmp.file("chart.pdf");
    ASSERT_EQ(c.draw(pdf, k.options).exitCode, 0);
    const std::string info = toolOutput("pdfinfo " + shellQuoted(pdf));
    // The spaces follow pdfinfo's column layout, and the line break keeps a count such as 12 from
    // matching.
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find(k.pageSize), std::string::npos) << info;
  }
}

TEST(ChartCommand, ThePdfHoldsTheTitlesLabelsAndHeaderValues) {
  Chart c;
  const std::string pdf = c.tmp.file("chart.pdf");
  ASSERT_EQ(c.draw(pdf).exitCode, 0);
  // The text must be stored as characters, not as outlines, for pdftotext to find it. Each string
  // is looked up by itself, so order and position on the page are not tested.
  const std::string text = toolOutput("pdftotext " + shellQuoted(pdf) + " -");
  for (const char* expected : {"調 査 名", "掘削深さ", "孔内水位", "試 験 日", "地層区分", "判定(分後)", "(GL-m)",
                               "○○地区地下水調査業務", "No.1", "30.00 ｍ", "125.40 ｍ", "GL- 3.05 ｍ", "2026/10/14",
                               "検層 太郎", "地下水検層解析図", "食塩", "11.00", "潜在流動", "準確定流動", "確定流動",
                               "240分後", "120", "Kelvora"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST(ChartCommand, ImagesTakeTheResolutionAndPlaceThemselvesOffscreen) {
  Chart c;
  const std::string png = c.tmp.file("chart.png");
  // No display and no platform named: the tool picks the offscreen platform by itself.
  const std::string command = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " + shellQuoted(KELVORA_CLI_PATH) +
                              " chart " + shellQuoted(kSample) + " -o " + shellQuoted(png) + " --dpi 50 --settings " +
                              shellQuoted(c.settings) + " && echo done";
  // "done" is echoed after a successful run, and anything else the tool printed to standard output
  // would break the match.
  ASSERT_EQ(toolOutput(command), "done\n");
  const std::string bytes = readBytes(png);
  ASSERT_GT(bytes.size(), 24u);
  ASSERT_EQ(bytes.substr(1, 3), "PNG");
  // Reads a big-endian number from the PNG header, where the width starts at byte 16 and the
  // height at byte 20. The casts matter where char is signed: 413 is stored as 0, 0, 1, 157, and
  // 157 would otherwise be read as -99.
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(be32(16), 413u);  // 210 mm at 50 dpi
  EXPECT_EQ(be32(20), 585u);  // 297 mm

  const std::string svg = c.tmp.file("chart.svg");
  ASSERT_EQ(c.draw(svg, {"--dpi", "96"}).exitCode, 0);
  const std::string s = readBytes(svg);
  EXPECT_NE(s.find("<svg"), std::string::npos);
  // 210 / 25.4 * 96 = 793.7 and 297 / 25.4 * 96 = 1122.5, rounded to whole pixels.
  EXPECT_NE(s.find("viewBox=\"0 0 794 1123\""), std::string::npos);  // A4 at 96 dpi
}

TEST(ChartCommand, ItsOwnFontConfigurationDrawsTheSamePageAsTheSystemOne) {
  // The tool reads only the page faces' folders (its configuration lies beside it); the page
  // must come out pixel for pixel as with every installed font.
  const std::string cli = KELVORA_CLI_PATH;
  // Without this file beside the tool, the comparison below would not exercise the tool's own
  // configuration.
  ASSERT_TRUE(fileExists(cli.substr(0, cli.find_last_of('/')) + "/kelvora-page-fonts.conf"));
  Chart c;
  const std::string own = c.tmp.file("own.png"), system = c.tmp.file("system.png");
  ASSERT_EQ(c.draw(own, {"--dpi", "150"}).exitCode, 0);
  ::setenv("FONTCONFIG_FILE", "/etc/fonts/fonts.conf", 1);
  // The child process inherits the variable, so it is set just around this run. The exit code is
  // checked after the variable is removed, because a failed ASSERT returns at once and would leave
  // it set for later tests.
  const int systemExit = c.draw(system, {"--dpi", "150"}).exitCode;
  ::unsetenv("FONTCONFIG_FILE");
  ASSERT_EQ(systemExit, 0);
  const std::string a = readBytes(own), b = readBytes(system);
  // Two empty reads would compare equal, so a real image is required first.
  ASSERT_GT(a.size(), 1000u);
  // Comparing inside EXPECT_TRUE keeps the raw image bytes out of the failure message.
  EXPECT_TRUE(a == b) << "the pages differ";
}

TEST(ChartCommand, AFailedWriteKeepsThePreviousFile) {
  Chart c;
  const std::string pdf = c.tmp.writeBytes("chart.pdf", "old");
  // The resolution is refused as an argument error, and the file already at the output path must
  // keep its content.
  ASSERT_EQ(c.draw(pdf, {"--dpi", "99999"}).exitCode, 2);
  EXPECT_EQ(readBytes(pdf), "old");
}

}  // namespace
}  // namespace kelvora::test
