// PDF documents written by the program's own writer, read back with the poppler tools as
// the readers of a delivery would: pages and papers, the title, the texts, the embedded faces,
// the lines as drawn; texts the page faces cannot show; and values from damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/draw/DrawingSurface.h"
#include "core/draw/Utf8Chars.h"
#include "core/pdf/PageDocument.h"
#include "core/pdf/PageFonts.h"
#include "core/pdf/PdfPages.h"
#include "core/pdf/TrueTypeFont.h"

namespace kelvora::test {
namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

bool pageFacesInstalled() { return PageFonts::shared().face(kFontPGothic) != nullptr; }

// A document written to a file for the poppler tools.
struct Written {
  TempFolder tmp;
  std::string bytes;
  std::string path;
  explicit Written(std::string b) : bytes(std::move(b)), path(tmp.writeBytes("doc.pdf", bytes)) {}
  std::string tool(const std::string& program, const std::string& options = {}) const {
    return toolOutput(program + " " + options + (options.empty() ? "" : " ") + shellQuoted(path) +
                      (program == "pdftotext" ? " -" : "") + " 2>&1");
  }
  std::string text(int page) const {
    const std::string n = std::to_string(page);
    return tool("pdftotext", "-f " + n + " -l " + n);
  }
};

// The value of a field of pdfinfo's report ("" when it has none); key is a pattern ("Page\\s+2 size").
std::string infoField(const std::string& info, const std::string& key) {
  std::smatch m;
  return std::regex_search(info, m, std::regex("(^|\n)" + key + ":\\s+([^\n]*)")) ? m[2].str() : std::string();
}

// The content streams of the pages in order, from a document whose streams are stored.
std::vector<std::string> pageContents(const std::string& pdf) {
  std::vector<std::string> out;
  for (std::size_t at = pdf.find("/Contents "); at != std::string::npos; at = pdf.find("/Contents ", at + 1)) {
    const std::string head = "\n" + std::to_string(std::atoi(pdf.c_str() + at + 10)) + " 0 obj\n<< /Length ";
    const std::size_t object = pdf.find(head);
    if (object == std::string::npos) return {};
    const std::size_t length = std::strtoul(pdf.c_str() + object + head.size(), nullptr, 10);
    const std::size_t data = pdf.find("stream\n", object) + 7;
    out.push_back(pdf.substr(data, length));
  }
  return out;
}

// Where pdftotext puts a word on its page, in points from the top-left corner.
struct WordBox {
  bool found = false;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
WordBox wordBox(const Written& doc, int page, const std::string& word) {
  const std::string n = std::to_string(page);
  const std::string html = doc.tool("pdftotext", "-bbox -f " + n + " -l " + n);
  const std::regex re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" + word +
                      "</word>");
  std::smatch m;
  if (!std::regex_search(html, m, re)) return {};
  return {true, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

// Draws the pages, each of its size in millimetres, and returns the document's bytes.
using PageDrawing = std::function<void(DrawingSurface&)>;
struct PageDraw {
  double widthMm, heightMm;
  PageDrawing draw;
};
// A compressor that leaves every stream stored as it is, so that the contents can be read.
std::string stored(std::string_view) { return {}; }

std::string writePages(const std::vector<PageDraw>& pages, const std::string& title = {},
                       const PdfPages::Compressor& compress = stored, bool* complete = nullptr) {
  PdfPages pdf;
  pdf.setTitle(title);
  for (const PageDraw& p : pages) {
    DrawingSurface& s = pdf.beginPage(p.widthMm, p.heightMm);
    s.Cls();
    if (p.draw) p.draw(s);
  }
  if (complete) *complete = pdf.complete();
  return pdf.finish(compress);
}

void printAt(DrawingSurface& s, float xMm, float yMm, const char* face, float sizePt, const std::string& text) {
  s.FontName(face);
  s.FontSize(sizePt);
  s.CurrentX(xMm);
  s.CurrentY(yMm);
  s.Print(text);
}

// A chart-like first page (A4 portrait) and a record-sheet-like second page (A4 landscape).
void drawPortrait(DrawingSurface& s) {
  s.Line(10, 10, 200, 287, std::nullopt, LineShape::Box);
  s.Line(20, 60, 120, 80, 0x0000FF, LineShape::FilledBox);
  s.DrawWidth(12);  // half a millimetre at 600 dpi
  s.Line(20, 100, 190, 100);
  s.DrawStyle(1);
  s.Line(20, 120, 190, 120);
  s.DrawStyle(2);
  s.Line(20, 140, 190, 140);
  s.DrawStyle(0);
  s.DrawWidth(1);
  s.Line(20, 160, 190, 270);
  printAt(s, 30, 30, kFontPGothic, 12, "地下水検層");
  printAt(s, 100, 30, "Times New Roman", 12, "Depth");
  printAt(s, 30, 200, kFontMincho, 10, "比抵抗");
}

void drawLandscape(DrawingSurface& s) {
  s.Line(12, 22, 285, 198, std::nullopt, LineShape::Box);
  printAt(s, 200, 180, kFontPGothic, 14, "記録用紙");
  printAt(s, 30, 40, kFontGothic, 9, "Sheet");
}

const std::string kTitle = "地下水検層 試験Ｎｏ．１ ①";

// A chart-like and a sheet-like page as the readers of a delivery see them.
void checkTwoPageDocument(const PdfPages::Compressor& compress, bool flate, std::size_t& size) {
  const Written doc(writePages({{210, 297, drawPortrait}, {297, 210, drawLandscape}}, kTitle, compress));
  EXPECT_EQ(doc.bytes.find("/FlateDecode") != std::string::npos, flate);
  size = doc.bytes.size();

  const std::string info = doc.tool("pdfinfo", "-f 1 -l 2");
  EXPECT_EQ(infoField(info, "Pages"), "2") << info;
  EXPECT_EQ(infoField(info, "Page\\s+1 size"), "595 x 842 pts (A4)") << info;
  EXPECT_EQ(infoField(info, "Page\\s+2 size"), "842 x 595 pts (A4)") << info;
  EXPECT_EQ(infoField(info, "Title"), kTitle) << info;
  EXPECT_EQ(info.find("Syntax"), std::string::npos) << info;

  const std::string first = doc.text(1), second = doc.text(2);
  for (const char* word : {"地下水検層", "Depth", "比抵抗"}) EXPECT_NE(first.find(word), std::string::npos) << first;
  for (const char* word : {"記録用紙", "Sheet"}) EXPECT_NE(second.find(word), std::string::npos) << second;
  EXPECT_EQ(first.find("記録用紙"), std::string::npos);

  // The texts stand where they were drawn: the top-left of their cell at the pen, measured
  // from the top of their own page.
  struct Placed {
    int page;
    const char* word;
    double xMm, yMm, sizePt;
  };
  for (const Placed& p : {Placed{1, "Depth", 100, 30, 12}, Placed{2, "記録用紙", 200, 180, 14}}) {
    const WordBox b = wordBox(doc, p.page, p.word);
    ASSERT_TRUE(b.found) << p.word;
    EXPECT_NEAR(b.xMin, p.xMm * kPtPerMm, 1.0) << p.word;
    EXPECT_GE(b.yMin, p.yMm * kPtPerMm - 1.0) << p.word;
    EXPECT_LE(b.yMax, p.yMm * kPtPerMm + 1.5 * p.sizePt) << p.word;
  }

  // Every face is a subset of a CID TrueType face with its map back to the characters.
  const std::string fonts = doc.tool("pdffonts");
  const std::regex row("([A-Z]{6})\\+(\\S+)\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes\\s+\\d+\\s+0");
  std::set<std::string> faces, tags;
  for (std::sregex_iterator it(fonts.begin(), fonts.end(), row), end; it != end; ++it) {
    faces.insert((*it)[2]);
    tags.insert((*it)[1]);
  }
  std::set<std::string> expected = {"IPAPGothic"};
  for (const auto& [faceName, psName] : {std::pair{"Times New Roman", "LiberationSerif"},
                                         std::pair{kFontMincho, "IPAMincho"}, std::pair{kFontGothic, "IPAGothic"}})
    if (PageFonts::shared().face(faceName)) expected.insert(psName);
  EXPECT_EQ(faces, expected) << fonts;
  EXPECT_EQ(tags.size(), faces.size()) << "two subsets share a tag\n" << fonts;
}

TEST(PdfPages, TwoPagesOfTheirPapersWithTitleTextsAndEmbeddedFaces) {
  KELVORA_SKIP_WITHOUT_CHECKING_TOOLS();
  if (!pageFacesInstalled()) GTEST_SKIP() << "the page faces are not installed";
  // Streams compressed with libdeflate, and streams stored as they are where a
  // compressor's result is no smaller.
  struct Variant {
    const char* what;
    PdfPages::Compressor compress;
    bool flate;
  };
  const Variant variants[] = {
      {"libdeflate", {}, true},
      {"stored", [](std::string_view bytes) { return std::string(bytes) + "longer"; }, false},
  };
  std::size_t sizes[2] = {0, 0};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    checkTwoPageDocument(v.compress, v.flate, sizes[v.flate]);
  }
  EXPECT_LT(sizes[1], sizes[0]) << "compressed";
}

TEST(PdfPages, TextCopiedFromThePageIsTheTextDrawn) {
  KELVORA_SKIP_WITHOUT_CHECKING_TOOLS();
  if (!pageFacesInstalled()) GTEST_SKIP() << "the page faces are not installed";
  // Pairs of characters the Japanese faces draw with one glyph, each of them first once.
  const std::string lines[] = {"0.00～12.50 m", "0.00〜12.50 m", "単価 ￥100 ¥200", "区切り ―— 終"};
  const Written doc(writePages({{210, 297, [&](DrawingSurface& s) {
                                   float y = 20;
                                   for (const std::string& line : lines)
                                     printAt(s, 20, y += 10, kFontPGothic, 10, line);
                                 }}}));
  const std::string text = doc.text(1);
  for (const std::string& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(PdfPages, ControlCharactersShowNoMissingGlyphBox) {
  KELVORA_SKIP_WITHOUT_CHECKING_TOOLS();
  if (!pageFacesInstalled()) GTEST_SKIP() << "the page faces are not installed";
  bool complete = false;
  const Written doc(
      writePages({{100, 50, [](DrawingSurface& s) { printAt(s, 5, 5, kFontPGothic, 40, "\t\x01\x1B\x1F\x7F\t"); }}}, {},
                 {}, &complete));
  EXPECT_TRUE(complete);
  TempFolder tmp;
  const GreyPage g = renderPdfPage(doc.path, 1, 50, tmp.file("p"));
  ASSERT_GT(g.width, 0);
  EXPECT_EQ(g.pixels.find_first_not_of('\xFF'), std::string::npos) << "ink on the page";
}

TEST(PdfPages, LinesAreDrawnSolidDashedAndDottedWithTheirColour) {
  KELVORA_SKIP_WITHOUT_CHECKING_TOOLS();
  const Written doc(writePages({{210, 297, drawPortrait}}));
  TempFolder tmp;
  const int dpi = 100;
  const GreyPage g = renderPdfPage(doc.path, 1, dpi, tmp.file("page"));
  ASSERT_NEAR(g.width, 827, 1);
  ASSERT_NEAR(g.height, 1169, 1);
  auto px = [&](double mm) { return static_cast<int>(std::lround(mm / 25.4 * dpi)); };
  // The share of inked pixels along a horizontal line, within a pixel of its height.
  auto inked = [&](double yMm) {
    int dark = 0, all = 0;
    for (int x = px(30); x < px(180); ++x, ++all)
      if (g.dark(x, px(yMm) - 1) || g.dark(x, px(yMm)) || g.dark(x, px(yMm) + 1)) ++dark;
    return static_cast<double>(dark) / all;
  };
  EXPECT_GT(inked(100), 0.98) << "solid";
  EXPECT_GT(inked(120), 0.5) << "dashed";
  EXPECT_LT(inked(120), 0.85) << "dashed";
  EXPECT_GT(inked(140), 0.25) << "dotted";
  EXPECT_LT(inked(140), 0.75) << "dotted";
  EXPECT_LT(inked(110), 0.01) << "nothing between the lines";
  // The filled box is red: a mid grey, not black and not white.
  const int fill = g.at(px(70), px(70));
  EXPECT_GT(fill, 40);
  EXPECT_LT(fill, 120);
  EXPECT_TRUE(g.dark(px(10), px(150))) << "the frame's left edge";
}

// Connected segments of one solid pen are written as one path, which draws as the segments
// one by one did (at 600 dpi, within anti-aliasing); dashed and dotted segments, and segments
// whose pen or colour changes, keep paths of their own.
TEST(PdfPages, ConnectedSolidSegmentsAreOnePathThatDrawsAsTheSegmentsDid) {
  struct Polyline {
    int style, widthPx;
    float yMm;
  };
  const Polyline lines[] = {{0, 2, 20}, {0, 12, 60}, {1, 2, 100}, {2, 2, 140}};
  // A zigzag of sharp and shallow turns.
  constexpr int kPoints = 9;
  constexpr float kRise[kPoints] = {0, 6, -3, 15, 0, -15, 4, 9, 0};
  // Each segment in a colour of its own when `apart` (black and a blue no eye tells from
  // it), which keeps them the separate strokes they were before joining.
  auto draw = [&](bool apart) {
    return [&, apart](DrawingSurface& s) {
      for (const Polyline& l : lines) {
        s.DrawStyle(l.style);
        s.DrawWidth(l.widthPx);
        for (int k = 0; k + 1 < kPoints; ++k) {
          const float x = 20.0f + 18.0f * static_cast<float>(k);
          s.Line(x, l.yMm + kRise[k], x + 18, l.yMm + kRise[k + 1], apart && k % 2 ? Rgb{0x010000} : kBlack);
        }
      }
      s.DrawStyle(0);
      s.DrawWidth(4);
      s.Line(20, 200, 190, 280, std::nullopt, LineShape::Box);
    };
  };
  const std::string joined = pageContents(writePages({{210, 297, draw(false)}})).at(0);
  auto count = [](const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  // Two solid paths, eight segments each of the dashed and the dotted line.
  EXPECT_EQ(count(joined, " m "), 2 + 2 * (kPoints - 1)) << joined;
  EXPECT_EQ(count(joined, " l S\n"), 2 * (kPoints - 1)) << joined;
  EXPECT_EQ(count(joined, "\nS\n"), 2) << joined;
  // Bevel joins for the joined paths, the miter join back for the box's square corners.
  const std::size_t bevel = joined.find("2 j\n"), miter = joined.find("0 j\n");
  ASSERT_NE(bevel, std::string::npos) << joined;
  ASSERT_NE(miter, std::string::npos) << joined;
  EXPECT_LT(bevel, joined.find(" m "));
  EXPECT_LT(miter, joined.find(" re S"));

  KELVORA_SKIP_WITHOUT_CHECKING_TOOLS();  // the pages drawn
  TempFolder tmp;
  const Written apart(writePages({{210, 297, draw(true)}}));
  const Written together(writePages({{210, 297, draw(false)}}));
  EXPECT_EQ(count(pageContents(apart.bytes).at(0), " m "), 4 * (kPoints - 1));
  const GreyPage a = renderPdfPage(apart.path, 1, 600, tmp.file("apart"));
  const GreyPage b = renderPdfPage(together.path, 1, 600, tmp.file("together"));
  ASSERT_GT(a.width, 0);
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  // The pixels that change by more than anti-aliasing does: a few at each joint of the thick
  // line, where the bevel fills the notch the butt ends left, and none elsewhere.
  int inked = 0, changed = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (a.dark(x, y)) ++inked;
      if (std::abs(a.at(x, y) - b.at(x, y)) > 128) ++changed;
    }
  EXPECT_GT(inked, 10000);
  EXPECT_LE(changed, (kPoints - 2) * 20) << "of " << inked << " inked pixels";
}

// Pages drawn in documents of their own (on other threads, say) and appended in order give
// the bytes of one document that drew them all: every face and glyph takes the number its
// first use takes there, also where a later page names its faces in another order, uses a
// face no page before it used (its number may take one more digit), draws a text off the page,
// or names a face not installed.
TEST(PdfPages, PagesDrawnApartAndAppendedGiveTheBytesOfOneDocument) {
  if (!pageFacesInstalled()) GTEST_SKIP() << "the page faces are not installed";
  const ScopedEnv sameDate("SOURCE_DATE_EPOCH", "1700000000");  // documents made seconds apart
  const std::vector<PageDraw> pages = {
      // Nine faces no page after names: the faces after them take numbers of two digits.
      {210, 297,
       [](DrawingSurface& s) {
         for (int k = 1; k <= 9; ++k) printAt(s, 20, 10.0f * k, ("No Face " + std::to_string(k)).c_str(), 9, "x");
       }},
      {210, 297, drawPortrait},
      {297, 210, drawLandscape},
      {210, 297,
       [](DrawingSurface& s) {
         printAt(s, 20, 20, "Times New Roman", 10, "Depth 3.25 m");
         printAt(s, 20, 40, kFontMincho, 10, "比抵抗 ABC 12.5");
         s.Line(20, 60, 190, 80);
         s.Line(190, 80, 20, 100);
       }},
      {297, 210,
       [](DrawingSurface& s) {
         printAt(s, 500, 500, kFontPMincho, 9, "外の字");
         printAt(s, 20, 20, kFontGothic, 9, "記録\tSheet ｱｲｳ 0.00");
         printAt(s, 20, 60, "No Such Face", 9, "abc");
       }},
      {210, 297, [](DrawingSurface& s) { printAt(s, 30, 30, kFontPGothic, 12, "地下水検層 龍 ～〜 Depth"); }},
  };
  auto draw = [](PdfPages& doc, const std::vector<PageDraw>& from, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      DrawingSurface& s = doc.beginPage(from[i].widthMm, from[i].heightMm);
      s.Cls();
      from[i].draw(s);
    }
  };
  PdfPages whole;
  whole.setTitle(kTitle);
  draw(whole, pages, 0, pages.size());
  const bool wholeComplete = whole.complete();
  const std::string expected = whole.finish();
  ASSERT_FALSE(expected.empty());

  // Where the document is cut into parts: the first pages in it, each part after in a
  // continuation of its own.
  const std::vector<std::vector<std::size_t>> cuts = {{1}, {2}, {3}, {4}, {5}, {1, 2, 3, 4, 5}, {2, 4}, {0}, {0, 3}};
  for (const auto& cut : cuts) {
    std::ostringstream name;
    for (std::size_t c : cut) name << c << " ";
    PdfPages doc;
    doc.setTitle(kTitle);
    draw(doc, pages, 0, cut.front());
    for (std::size_t k = 0; k < cut.size(); ++k) {
      PdfPages later;
      later.keepTextRuns(true);
      draw(later, pages, cut[k], k + 1 < cut.size() ? cut[k + 1] : pages.size());
      doc.append(later);
      EXPECT_EQ(later.pageCount(), 0) << name.str();
    }
    EXPECT_EQ(doc.pageCount(), static_cast<int>(pages.size())) << name.str();
    EXPECT_EQ(doc.complete(), wholeComplete) << name.str();
    EXPECT_TRUE(doc.finish() == expected) << "cut before pages " << name.str();
  }
}

TEST(PdfPages, DocumentWithoutPagesIsNothingAndAnEmptyPageIsReadable) {
  KELVORA_SKIP_WITHOUT_CHECKING_TOOLS();
  PdfPages none;
  EXPECT_EQ(none.finish(), "");
  const Written doc(writePages({{210, 297, {}}}));
  const std::string info = doc.tool("pdfinfo");
  EXPECT_EQ(infoField(info, "Pages"), "1") << info;
  EXPECT_EQ(info.find("Title:"), std::string::npos) << "no title was given\n" << info;
  EXPECT_EQ(doc.bytes.find("/FontFile2"), std::string::npos);
}

// The document's date and identifier: SOURCE_DATE_EPOCH, when it is a sound number of
// seconds, gives the date, so the same pages make the same bytes; the identifier follows the
// content.
TEST(PdfPages, SourceDateEpochAndTheContentMakeTheDateAndIdentifier) {
  auto creationDate = [](const std::string& pdf) {
    std::smatch m;
    return std::regex_search(pdf, m, std::regex("/CreationDate \\((D:\\d{14}Z)\\)")) ? m[1].str() : std::string();
  };
  auto identifier = [](const std::string& pdf) {
    std::smatch m;
    return std::regex_search(pdf, m, std::regex("/ID \\[<([0-9A-F]{32})> <([0-9A-F]{32})>\\]")) && m[1] == m[2]
               ? m[1].str()
               : std::string();
  };
  auto line = [](float yMm) { return [yMm](DrawingSurface& s) { s.Line(10, yMm, 100, yMm); }; };
  char now[8];
  const std::time_t t = std::time(nullptr);
  std::strftime(now, sizeof now, "D:%Y", std::gmtime(&t));
  struct Case {
    std::optional<std::string> epoch;
    std::string date;  // "" : this year's date, the time of the run
  };
  const Case cases[] = {
      {"1000000000", "D:20010909014640Z"}, {"0", "D:19700101000000Z"}, {"253402300799", "D:99991231235959Z"},
      {std::nullopt, ""}, {"", ""}, {"-1", ""}, {"12ab", ""}, {" 5", ""}, {"253402300800", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epoch.value_or("(unset)"));
    const ScopedEnv env("SOURCE_DATE_EPOCH", c.epoch);
    const std::string a = writePages({{210, 297, line(20)}}, kTitle);
    const std::string date = creationDate(a);
    if (c.date.empty()) {
      EXPECT_EQ(date.substr(0, 6), now) << date;
      continue;
    }
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(writePages({{210, 297, line(20)}}, kTitle), a) << "the same pages, other bytes";
    const std::string id = identifier(a);
    EXPECT_FALSE(id.empty()) << a.substr(a.find("trailer"));
    EXPECT_NE(identifier(writePages({{210, 297, line(21)}}, kTitle)), id) << "another page, the same identifier";
    EXPECT_NE(identifier(writePages({{210, 297, line(20)}}, "other")), id) << "another title, the same identifier";
  }
}

TEST(PdfPages, TextsThePageFacesCannotShowMakeTheDocumentIncomplete) {
  KELVORA_SKIP_WITHOUT_CHECKING_TOOLS();
  if (!pageFacesInstalled()) GTEST_SKIP() << "the page faces are not installed";
  struct Case {
    const char* face;
    std::string text;
    bool complete;
  };
  const Case cases[] = {
      {kFontPGothic, "地下水検層 JGS 1317 ｱｲｳ（ｍ）①", true},
      {"Times New Roman", "Depth 12.50 m", true},
      {kFontPGothic, "", true},
      {kFontPGothic, "tab\tin a line", true},
      {"No Such Face", "abc", false},
      {"No Such Face", "", true},
      {kFontPGothic, "face \U0001F600", false},
      {"Times New Roman", "地下水", false},
  };
  for (const Case& c : cases) {
    bool complete = false;
    const Written doc(writePages({{210, 297, [&](DrawingSurface& s) { printAt(s, 20, 20, c.face, 10, c.text); }}}, {},
                                 {}, &complete));
    EXPECT_EQ(complete, c.complete) << c.face << ": " << c.text;
    // Written and readable either way.
    EXPECT_EQ(infoField(doc.tool("pdfinfo"), "Pages"), "1") << c.text;
  }
  // A text drawn off the page still counts: the painter would show it nowhere either, but a
  // document is only complete when every text could be drawn.
  bool complete = true;
  writePages({{210, 297, [](DrawingSurface& s) { printAt(s, 500, 500, kFontPGothic, 10, "\U0001F600"); }}}, {}, {},
             &complete);
  EXPECT_FALSE(complete);
}

TEST(PdfPages, TextsAreMeasuredWithTheFacesAdvances) {
  if (!pageFacesInstalled()) GTEST_SKIP() << "the page faces are not installed";
  struct Case {
    const char* face;
    const char* line;   // measured
    const char* widest; // the line whose width it is, as the face draws it
  };
  const Case cases[] = {
      {kFontPGothic, "地下水検層 JGS-1317", "地下水検層 JGS-1317"},
      {"Times New Roman", "Depth 12.50 m", "Depth 12.50 m"},
      {kFontPGothic, "ab\n深度 GL-12.50m\nc", "深度 GL-12.50m"},
      {kFontPGothic, "備考\t欄\x01\x7F末", "備考 欄末"},  // a tab is a space; other controls take no room
  };
  PdfPages pdf;
  DrawingSurface& s = pdf.beginPage(210, 297);
  s.FontSize(10.5f);
  for (const Case& c : cases) {
    const auto face = PageFonts::shared().face(c.face);
    if (!face) continue;
    long long units = 0;
    for (std::string_view ch : utf8Chars(c.widest)) units += face->advance(face->glyphFor(codePointOf(ch)));
    const double mm = static_cast<double>(units) * 10.5 / face->unitsPerEm() / kPtPerMm;
    s.FontName(c.face);
    EXPECT_NEAR(s.TextWidth(c.line), mm, mm * 1e-5) << c.line;
    // In points the same width.
    s.ScaleMode(2);
    EXPECT_NEAR(s.TextWidth(c.line), mm * kPtPerMm, mm * kPtPerMm * 1e-5) << c.line;
    s.ScaleMode(kScaleMillimetres);
  }
}

// Every number in a content stream.
std::vector<double> numbersIn(const std::string& content) {
  std::vector<double> out;
  std::istringstream in(content);
  for (std::string token; in >> token;) {
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end != token.c_str() && *end == '\0') out.push_back(v);
  }
  return out;
}

TEST(PdfPages, DamagedValuesGiveAReadableDocument) {
  KELVORA_SKIP_WITHOUT_CHECKING_TOOLS();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Written doc(writePages({{210, 297, [&](DrawingSurface& s) {
                                   const float bad[] = {nan, inf, -inf, 1e30f, -1e30f, 3e38f};
                                   for (float v : bad) {
                                     for (LineShape shape :
                                          {LineShape::Segment, LineShape::Box, LineShape::FilledBox}) {
                                       s.Line(v, 50, 100, 60, std::nullopt, shape);
                                       s.Line(10, v, 100, v, std::nullopt, shape);
                                       s.Line(v, v, -v, -v, std::nullopt, shape);
                                     }
                                     printAt(s, v, 100, kFontPGothic, 10, "nowhere");
                                     printAt(s, 20, 100, kFontPGothic, v, "size");
                                   }
                                   s.DrawWidth(1000000000);
                                   s.DrawStyle(1);
                                   s.Line(20, 20, 40, 40);
                                   s.DrawStyle(0);
                                   s.Line(20, 20, 40, 40, std::nullopt, LineShape::Box);
                                   s.DrawWidth(1);
                                   printAt(s, 20, 150, kFontPGothic, 1e9f, "大");
                                   printAt(s, 20, 150, kFontPGothic, 10, "");
                                   printAt(s, 20, 160, kFontPGothic, 10, "\xFF\xFE bad \xC3 bytes \xE3\x81");
                                   printAt(s, 20, 170, kFontPGothic, 10, std::string("nul\0inside", 10));
                                   s.Scale(0, 0, 1e-30f, 1e-30f);
                                   s.Line(0, 0, 1, 1);
                                   s.Scale(0, 0, 210, 297);
                                   printAt(s, 20, 280, kFontPGothic, 10, "survivor");
                                 }},
                                {nan, inf, {}},
                                {-5, 0, {}},
                                {1e30, 1e30, {}}}));
  const std::string info = doc.tool("pdfinfo", "-f 1 -l 4");
  EXPECT_EQ(infoField(info, "Pages"), "4") << info;
  EXPECT_EQ(info.find("Syntax"), std::string::npos) << info;
  EXPECT_EQ(info.find("rror"), std::string::npos) << info;
  if (pageFacesInstalled()) {
    EXPECT_NE(doc.text(1).find("survivor"), std::string::npos);
  }
  // Pages of no size are A4 portrait.
  EXPECT_EQ(infoField(info, "Page\\s+2 size"), "595 x 842 pts (A4)") << info;
  EXPECT_EQ(infoField(info, "Page\\s+3 size"), "595 x 842 pts (A4)") << info;
  EXPECT_EQ(infoField(info, "Page\\s+4 size"), "14400 x 14400 pts") << "the largest page readers take\n" << info;
  const std::vector<std::string> contents = pageContents(doc.bytes);
  ASSERT_EQ(contents.size(), 4u);
  for (const std::string& c : contents) {
    EXPECT_EQ(c.find("nan"), std::string::npos);
    EXPECT_EQ(c.find("inf"), std::string::npos);
    // Positions within a million pixels (at 600 dpi) of the page, sizes and widths within
    // their limits: no value a reader cannot hold.
    for (double v : numbersIn(c)) EXPECT_LE(std::fabs(v), 2 * (1.0e6 / 600 * 72) + 842) << v;
  }
  TempFolder tmp;
  EXPECT_GT(renderPdfPage(doc.path, 1, 20, tmp.file("p")).width, 0) << "the page can be drawn";
}

TEST(PdfPages, SegmentsReachingFarOffThePageKeepTheirCourse) {
  KELVORA_SKIP_WITHOUT_CHECKING_TOOLS();
  // The visible part of a segment whose ends lie far off the page is drawn where the whole
  // segment passes; one that passes beside the page leaves it blank.
  struct Case {
    float x1, y1, x2, y2;
    std::vector<std::pair<double, double>> inkAt;  // in millimetres; none: a blank page
  };
  const Case cases[] = {
      {-1e30f, 10, 1e30f, 10, {{5, 10}, {105, 10}, {205, 10}}},
      {105, -1e30f, 105, 1e30f, {{105, 10}, {105, 148.5}, {105, 290}}},
      {105 - 2e6f, 148.5f - 2e6f, 105 + 2e6f, 148.5f + 2e6f, {{105, 148.5}, {55, 98.5}, {155, 198.5}}},
      {-5e6f, 100, 5e6f, 200, {{1, 150}, {105, 150}, {209, 150}}},
      {-1e30f, -42000, 1e30f, 1e30f, {}},  // rises steeply far to the left of the page
      {-5e6f, -4e6f, 5e6f, 6e6f, {}},      // passes a million millimetres below it
      {1e30f, 1e30f, 2e30f, 2e30f, {}},
  };
  TempFolder tmp;
  const int dpi = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2);
    const Written doc(writePages({{210, 297, [&](DrawingSurface& s) {
                                     s.DrawWidth(24);
                                     s.Line(c.x1, c.y1, c.x2, c.y2);
                                   }}}));
    const GreyPage g = renderPdfPage(doc.path, 1, dpi, tmp.file("p"));
    ASSERT_GT(g.width, 0);
    auto inkNear = [&](double xMm, double yMm) {
      const int x = static_cast<int>(std::lround(xMm / 25.4 * dpi)),
                y = static_cast<int>(std::lround(yMm / 25.4 * dpi));
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (g.dark(x + dx, y + dy)) return true;
      return false;
    };
    for (const auto& [x, y] : c.inkAt) EXPECT_TRUE(inkNear(x, y)) << "at " << x << ", " << y;
    if (c.inkAt.empty()) {
      EXPECT_EQ(g.pixels.find_first_not_of('\xFF'), std::string::npos) << "ink on the page";
    }
  }
}

TEST(PdfPages, OperationsWhollyOffThePageAreNotWritten) {
  const std::string empty = pageContents(writePages({{210, 297, {}}})).at(0);
  const std::string offPage = pageContents(writePages({{210, 297, [](DrawingSurface& s) {
                                                         s.DrawWidth(40);
                                                         for (int i = 0; i < 10000; ++i) {
                                                           const float f = static_cast<float>(i % 100);
                                                           switch (i % 4) {
                                                             case 0: s.Line(-50 - f, f, -10, 2 * f); break;
                                                             case 1: s.Line(215 + f, f, 400, f); break;
                                                             case 2: s.Line(f, -20 - f, 2 * f, -5); break;
                                                             default:
                                                               s.Line(f, 305, f, 400 + f, std::nullopt,
                                                                      LineShape::FilledBox);
                                                           }
                                                           if (i % 10 == 0)
                                                             printAt(s, -100, f, kFontPGothic, 10, "左外");
                                                         }
                                                       }}}))
                                  .at(0);
  EXPECT_LE(offPage.size(), empty.size() + 16) << offPage.substr(0, 400);

  // What reaches into the page is written, however little of it.
  struct Case {
    const char* what;
    std::function<void(DrawingSurface&)> draw;
  };
  const Case kept[] = {
      {"a segment across the corner", [](DrawingSurface& s) { s.Line(-10, 5, 5, -10); }},
      {"a wide pen's edge",
       [](DrawingSurface& s) {
         s.DrawWidth(48);  // 2 mm
         s.Line(20, -0.5f, 100, -0.5f);
       }},
      {"a box around the page", [](DrawingSurface& s) { s.Line(-10, -10, 220, 310, 0x808080, LineShape::FilledBox); }},
      {"a text reaching in from above", [](DrawingSurface& s) { printAt(s, 20, -2, kFontPGothic, 12, "上端"); }},
      {"a text reaching in from the left",
       [](DrawingSurface& s) { printAt(s, -10, 50, "Times New Roman", 12, "Leftmost"); }},
  };
  for (const Case& c : kept) {
    const std::string content = pageContents(writePages({{210, 297, c.draw}})).at(0);
    EXPECT_GT(content.size(), empty.size() + 10) << c.what;
  }
}

// Stands in for the GUI toolkit's painter: tells what it was given.
struct RecordingPainter : PagePainter {
  PdfPages::KeptPages pages;
  int dpi = 0;
  std::string title;
  int asked = 0;
  std::optional<std::string> pdf(const PdfPages::KeptPages& kept, int d, const std::string& t) override {
    ++asked;
    pages = kept;
    dpi = d;
    title = t;
    return std::string("%PDF-painted");
  }
  std::optional<std::string> picture(PageFileFormat, const PageSpec&, const PageDrawer&) override { return {}; }
};

TEST(PageDocument, TextsThePageFacesLackGoToThePainterWithEveryPageDrawnAgain) {
  KELVORA_SKIP_WITHOUT_CHECKING_TOOLS();
  if (!pageFacesInstalled()) GTEST_SKIP() << "the page faces are not installed";
  struct Case {
    int missingOnPage;  // 0: none
    bool painter;       // one is installed
    bool painted;       // the painter's document is the result
  };
  const Case cases[] = {{0, true, false}, {2, true, true}, {1, true, true}, {2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "missing on page " << c.missingOnPage << (c.painter ? ", a painter" : ""));
    RecordingPainter painter;
    setPagePainter(c.painter ? &painter : nullptr);
    PageDocument doc(300);
    doc.setTitle(kTitle);
    const PageSpec portrait{kA4Paper, false, 300}, landscape{kA4Paper, true, 300};
    for (int i = 1; i <= 3; ++i)
      ASSERT_TRUE(doc.appendPage(i == 2 ? landscape : portrait, [&](DrawingSurface& s, double, double) {
        printAt(s, 20, 20, kFontPGothic, 10, "頁" + std::to_string(i));
        if (i == c.missingOnPage) printAt(s, 20, 40, kFontPGothic, 10, "\U0001F600");
      }));
    EXPECT_EQ(doc.needsPainter(), c.missingOnPage > 0);
    const auto bytes = doc.finish();
    setPagePainter(nullptr);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes == "%PDF-painted", c.painted);
    EXPECT_EQ(painter.asked, c.painted ? 1 : 0);
    if (c.painted) {
      // Every page with its paper and its texts, the cleared page first.
      ASSERT_EQ(painter.pages.size(), 3u);
      EXPECT_EQ(painter.dpi, 300);
      EXPECT_EQ(painter.title, kTitle);
      for (std::size_t i = 0; i < 3; ++i) {
        const PdfPages::KeptPage& p = painter.pages[i];
        EXPECT_EQ(p.widthMm, i == 1 ? 297 : 210);
        EXPECT_EQ(p.heightMm, i == 1 ? 210 : 297);
        ASSERT_FALSE(p.ops.empty());
        EXPECT_EQ(p.ops.front().kind, SurfaceOp::Kind::Clear);
        const bool texted = std::any_of(p.ops.begin(), p.ops.end(), [&](const SurfaceOp& op) {
          return op.kind == SurfaceOp::Kind::Text && op.text == "頁" + std::to_string(i + 1);
        });
        EXPECT_TRUE(texted) << "page " << i + 1;
      }
    } else {
      // The own writer's document, every page in it, the missing character as the face's box.
      const Written written(*bytes);
      EXPECT_EQ(infoField(written.tool("pdfinfo"), "Pages"), "3");
      EXPECT_NE(written.text(3).find("頁3"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace kelvora::test
