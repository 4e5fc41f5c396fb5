// kelvora-cli sheet: the measurement record sheet of a measurement file, every page as one
// PDF or one page as PDF, PNG or SVG, A4 landscape with the frame 12 mm and 22 mm from the
// paper corner.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "CliTestSupport.h"

namespace kelvora::test {
namespace {

const std::string kSample = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";  // 54 rows: 2 pages

struct Sheet {
  // Must stay above settings, whose initializer writes into this folder; members are initialized
  // in the order they are declared.
  TempFolder tmp;
  std::string settings = tmp.writeBytes("KVRSET.INI", "");
  CliRun draw(const std::string& in, const std::string& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"sheet", in, "-o", out, "--settings", settings};
    args.insert(args.end(), extra.begin(), extra.end());
    return runCli(args);
  }
  // The text of one page as laid out, runs of blanks made one.
  std::string pdfText(const std::string& pdf, int page) {
    // The same number as first and last page limits the output to that page.
    const std::string raw = toolOutput("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                       " " + shellQuoted(pdf) + " -");
    std::string out;
    // Only spaces are merged, not line ends, so "1   3.50" becomes "1 3.50" and a table row can be
    // searched for whatever the column widths.
    for (char ch : raw)
      if (ch != ' ' || out.empty() || out.back() != ' ') out += ch;
    return out;
  }
};

TEST(SheetCommand, RefusesBadArgumentsAndInput) {
  Sheet c;
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  // The codes tell the stage that failed: 2 for the arguments, 3 for an input that cannot be read,
  // 1 for an output that cannot be written. Page 3 counts as a bad argument because the sample
  // fills two pages.
  const Case cases[] = {
      {{"sheet", kSample}, 2},
      {{"sheet", kSample, "-o", c.tmp.file("a.jpg")}, 2},
      {{"sheet", kSample, "-o", c.tmp.file("a.pdf"), "--page", "0"}, 2},
      {{"sheet", kSample, "-o", c.tmp.file("a.pdf"), "--page", "3"}, 2},
      {{"sheet", kSample, "-o", c.tmp.file("a.png"), "--page", "1.5"}, 2},
      {{"sheet", kSample, "-o", c.tmp.file("a.pdf"), "--page", "x"}, 2},
      {{"sheet", kSample, "-o", c.tmp.file("a.pdf"), "--dpi", "0"}, 2},
      {{"sheet", kSample, "-o", c.tmp.file("a.pdf"), "--landscape"}, 2},
      {{"sheet", c.tmp.file("missing.KVX"), "-o", c.tmp.file("a.pdf")}, 3},
      {{"sheet", kSample, "-o", c.tmp.file("no/such/folder/a.pdf")}, 1},
  };
  for (const auto& k : cases) {
    auto args = k.args;
    args.insert(args.end(), {"--settings", c.settings});
    // With the two settings arguments at the end, size() - 3 is the last argument of the case and
    // size() - 4 the one before it. The shortest case has two of its own, so the index does not go
    // below 0.
    EXPECT_EQ(runCli(args).exitCode, k.exitCode) << args[args.size() - 3] << " " << args[args.size() - 4];
  }
  // Several refused cases named these two files, so one check after the loop covers them together.
  EXPECT_TRUE(readBytes(c.tmp.file("a.pdf")).empty());
  EXPECT_TRUE(readBytes(c.tmp.file("a.png")).empty());
  // A part read writes nothing; a failed write keeps the previous file.
  const std::string whole = readBytes(kSample);
  const std::string cut = c.tmp.writeBytes("cut.KVX", whole.substr(0, whole.size() / 2));
  EXPECT_EQ(c.draw(cut, c.tmp.file("cut.pdf")).exitCode, 3);
  EXPECT_TRUE(readBytes(c.tmp.file("cut.pdf")).empty());
  const std::string old = c.tmp.writeBytes("old.pdf", "old");
  // Page 9 is past the sample's two pages, and the old bytes must survive the refusal.
  EXPECT_EQ(c.draw(kSample, old, {"--page", "9"}).exitCode, 2);
  EXPECT_EQ(readBytes(old), "old");
}

TEST(SheetCommand, ThePdfHoldsEveryPageInOrderOrTheOneAskedFor) {
  Sheet c;
  const std::string pdf = c.tmp.file("sheet.pdf");
  ASSERT_EQ(c.draw(kSample, pdf).exitCode, 0);
  const std::string info = toolOutput("pdfinfo " + shellQuoted(pdf));
  // The line end belongs to the match; without it a count such as 20 would pass too.
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;

  const std::string first = c.pdfText(pdf, 1), second = c.pdfText(pdf, 2);
  // Rows start at 3.50 m and go down by 0.5 m, so row 30 lies at 3.5 + 29 x 0.5 = 18.00 m. It must
  // be on the first page and row 31, at 18.50 m, on the second.
  for (const char* expected : {"地下水検層測定記録", "(1/2)", "○○地区地下水調査業務", "No.1", "30.00 ｍ", "125.40 ｍ",
                               "2026/10/14", "検層 太郎", "kΩ･cm", "3.05m", "食塩", "投入直後", "240分後", "測定値",
                               "変化量", "1 3.50 5.75 0.42 0.43 0.01", "30 18.00", "Kelvora"})
    EXPECT_NE(first.find(expected), std::string::npos) << expected;
  EXPECT_EQ(first.find("(2/2)"), std::string::npos);
  for (const char* expected : {"地下水検層測定記録", "(2/2)", "31 18.50", "36 21.00"})
    EXPECT_NE(second.find(expected), std::string::npos) << expected;
  EXPECT_EQ(second.find("30 18.00"), std::string::npos);

  const std::string one = c.tmp.file("page2.pdf");
  ASSERT_EQ(c.draw(kSample, one, {"--page", "2"}).exitCode, 0);
  EXPECT_NE(toolOutput("pdfinfo " + shellQuoted(one)).find("Pages:           1\n"), std::string::npos);
  // The page is the first of its own PDF but keeps its number within the whole sheet.
  EXPECT_NE(c.pdfText(one, 1).find("(2/2)"), std::string::npos);
}

TEST(SheetCommand, TheFrameStartsAtTwelveAndTwentyTwoMillimetres) {
  Sheet c;
  const std::string pdf = c.tmp.file("frame.pdf");
  ASSERT_EQ(c.draw(kSample, pdf, {"--page", "1"}).exitCode, 0);
  const int dpi = 100;
  const GreyPage g = renderPdfPage(pdf, 1, dpi, c.tmp.file("frame"));
  ASSERT_NEAR(g.width, 1169, 1);  // 297 mm at 100 dpi
  ASSERT_NEAR(g.height, 827, 1);
  // Rounds to the nearest pixel: 12 mm is 47.2 pixels at 100 dpi and gives 47.
  auto px = [&](double mm) { return static_cast<int>(mm / 25.4 * dpi + 0.5); };
  // Searches 5 by 5 pixels, about 0.5 mm to each side, so rounding and thin lines do not decide
  // the result.
  auto inkNear = [&](double xMm, double yMm) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (g.dark(px(xMm) + dx, px(yMm) + dy)) return true;
    return false;
  };
  // The frame is 275 mm by 174 mm, which leaves 10 mm of the A4 page at the right and 14 mm below.
  const double left = 12, top = 22, right = 12 + 275, bottom = 22 + 174;
  // Nine points along each edge, without the corners, so that a line merely crossing an edge
  // cannot pass for the edge itself.
  for (int i = 1; i < 10; ++i) {
    EXPECT_TRUE(inkNear(left, top + (bottom - top) * i / 10)) << "left edge " << i;
    EXPECT_TRUE(inkNear(right, top + (bottom - top) * i / 10)) << "right edge " << i;
    EXPECT_TRUE(inkNear(left + (right - left) * i / 10, top)) << "top edge " << i;
    EXPECT_TRUE(inkNear(left + (right - left) * i / 10, bottom)) << "bottom edge " << i;
  }
  // Probes outside the frame must find no ink; otherwise a page dark all over would pass the
  // checks above.
  EXPECT_FALSE(inkNear(left - 5, (top + bottom) / 2));
  EXPECT_FALSE(inkNear((left + right) / 2, bottom + 8));
}

TEST(SheetCommand, ImagesHoldOnePageAtTheResolution) {
  Sheet c;
  const std::string png = c.tmp.file("sheet.png");
  ASSERT_EQ(c.draw(kSample, png, {"--dpi", "50", "--page", "2"}).exitCode, 0);
  const std::string bytes = readBytes(png);
  ASSERT_GT(bytes.size(), 24u);
  ASSERT_EQ(bytes.substr(1, 3), "PNG");
  // Reads a big-endian number. The casts keep bytes of 0x80 and above from turning negative. In a
  // PNG the width stands at byte 16 and the height at byte 20, hence the check for 24 bytes above.
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(be32(16), 585u);  // 297 mm at 50 dpi
  EXPECT_EQ(be32(20), 413u);  // 210 mm

  const std::string svg = c.tmp.file("sheet.svg");
  // No page is named here, and the image still has the size of a single sheet: 297 mm at 96 dpi is
  // 1122.5, rounded to 1123.
  ASSERT_EQ(c.draw(kSample, svg, {"--dpi", "96"}).exitCode, 0);
  const std::string s = readBytes(svg);
  EXPECT_NE(s.find("viewBox=\"0 0 1123 794\""), std::string::npos);  // A4 landscape at 96 dpi
}

}  // namespace
}  // namespace kelvora::test
