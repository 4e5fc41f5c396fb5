// The measurement record sheet on the recording surface: paging, ruling, header texts, water
// levels, notes, credit line and table rows, in sheet millimetres from the frame's corner.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <atomic>
#include <functional>
#include <vector>
#include <thread>
#include <cmath>

#include "TestSupport.h"
#include "core/draw/RecordingSurface.h"
#include "core/exchange/DeliveryPdf.h"
#include "core/pdf/PageDocument.h"
#include "core/sheet/SheetPages.h"
#include "core/record/FixedTables.h"
#include "core/sheet/RecordSheet.h"

namespace kelvora {
namespace {

struct Text {
  std::string text;
  float left, top, sizePt;
  double mmLeft, mmTop;  // from the surface's corner
};

std::vector<Text> texts(const RecordingSurface& s) {
  std::vector<Text> out;
  for (const auto& op : s.ops())
    if (op.kind == SurfaceOp::Kind::Text) out.push_back({op.text, op.x1, op.y1, op.fontSizePt, op.mmX1, op.mmY1});
  return out;
}

std::vector<Text> textsEqual(const RecordingSurface& s, const std::string& t) {
  auto all = texts(s);
  std::erase_if(all, [&](const Text& x) { return x.text != t; });
  return all;
}

float widthAt(const std::string& text, float pt) { return static_cast<float>(RecordingSurface::textWidthMm(text, pt)); }
float emAt(float pt) { return static_cast<float>(RecordingSurface::emMm(pt)); }
// Top of a 10-point text in the 5 mm band that begins at y.
float bandTop(float y) { return y + 2.5f - emAt(10) / 2; }
// Top of a table text in row i.
float rowTop(int i) { return 30 + 4.8f * (static_cast<float>(i) + 0.5f) - emAt(10) / 2; }

bool hasSegment(const RecordingSurface& s, float x1, float y1, float x2, float y2, int widthPx) {
  for (const auto& op : s.ops())
    if (op.kind == SurfaceOp::Kind::Segment && std::fabs(op.x1 - x1) < 1e-3f && std::fabs(op.y1 - y1) < 1e-3f &&
        std::fabs(op.x2 - x2) < 1e-3f && std::fabs(op.y2 - y2) < 1e-3f && op.widthPx == widthPx)
      return true;
  return false;
}

// A record with rows 0..lastRow measured (depth 1 m apart, 50 before, 10 immediately after,
// 10 + k at time column k) and the start-up time labels.
struct SheetFixture {
  MeasurementRecord record;
  AppSettings settings;
  explicit SheetFixture(int lastRow = 2) {
    record.applyStartupDefaults();
    record.resetForNew(settings.startupChartName);
    for (int r = 0; r <= lastRow; ++r) {
      record.depths[r] = static_cast<float>(r + 1);
      record.resistivity[r][0] = 50;
      record.resistivity[r][1] = 10;
      for (int k = 2; k < kTimeColumns; ++k) record.resistivity[r][k] = 10 + static_cast<float>(k);
    }
    record.recountRows();
  }
  // Page `page` on paper, on an A4 landscape surface of the whole paper.
  RecordingSurface draw(int page = 1, float shiftMm = 0) {
    RecordingSurface s(297, 210);
    EXPECT_TRUE(drawRecordSheetPaperPage(s, record, settings, page, shiftMm));
    return s;
  }
};

TEST(RecordSheetPaging, PagesLabelsAndRowsShown) {
  struct Case {
    int lastRow, page, pages;
    std::string label;
    int firstShown, lastShown;  // row numbers printed on the page, 0 for none
  };
  const Case cases[] = {
      {29, 1, 1, "(1/1)", 1, 30},   {30, 1, 2, "(1/2)", 1, 30},  {30, 2, 2, "(2/2)", 31, 31},
      {59, 2, 2, "(2/2)", 31, 60},  {0, 1, 1, "(1/1)", 1, 1},    {-1, 1, 1, "(1/1)", 0, 0},
      {800, 27, 27, "(27/27)", 781, 801},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastRow);
    SheetFixture f(c.lastRow);
    EXPECT_EQ(f.record.lastRow, c.lastRow);
    EXPECT_EQ(sheetPageCountFor(c.lastRow), c.pages);
    const RecordingSurface s = f.draw(c.page);
    const auto label = textsEqual(s, c.label);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_FLOAT_EQ(label[0].left, 265);
    EXPECT_FLOAT_EQ(label[0].top, -4);
    // Row numbers are the texts right-aligned at 7.
    std::vector<int> numbers;
    for (const auto& t : texts(s))
      if (std::fabs(t.left + widthAt(t.text, 10) - 7) < 1e-3f && t.top > 30) numbers.push_back(std::stoi(t.text));
    if (c.firstShown == 0) {
      EXPECT_TRUE(numbers.empty());
    } else {
      ASSERT_EQ(static_cast<int>(numbers.size()), c.lastShown - c.firstShown + 1);
      EXPECT_EQ(numbers.front(), c.firstShown);
      EXPECT_EQ(numbers.back(), c.lastShown);
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto& t = textsEqual(s, std::to_string(numbers[i]));
        ASSERT_FALSE(t.empty());
        EXPECT_NEAR(t.back().top, rowTop(static_cast<int>(i)), 1e-3f);
      }
    }
    // The empty rows stay ruled.
    EXPECT_TRUE(hasSegment(s, 0, 30 + 4.8f * 29, 275, 30 + 4.8f * 29, 1));
  }
  // A page beyond the record is drawn nowhere.
  SheetFixture f(30);
  RecordingSurface s(297, 210);
  EXPECT_FALSE(drawRecordSheetPaperPage(s, f.record, f.settings, 3));
  EXPECT_FALSE(drawRecordSheetPaperPage(s, f.record, f.settings, 0));
  EXPECT_TRUE(s.ops().empty());
}

TEST(RecordSheetPaging, RecountsTheRowsAndKeepsThePageWithinThePages) {
  SheetFixture f(59);
  SheetState st;
  st.sheetFirstRow = 30;
  refreshSheetPaging(f.record, st);
  EXPECT_EQ(st.sheetPageCount, 2);
  EXPECT_EQ(st.sheetPageLabel, "(2/2)");
  // Rows typed since: the count follows without a save.
  for (int r = 60; r <= 75; ++r) f.record.resistivity[r] = f.record.resistivity[0];
  f.record.rowSpan = 120;  // the grid editor scrolled beyond the data
  refreshSheetPaging(f.record, st);
  EXPECT_EQ(f.record.lastRow, 75);
  EXPECT_EQ(f.record.rowSpan, 120);
  EXPECT_EQ(st.sheetPageCount, 3);
  EXPECT_EQ(st.sheetFirstRow, 30);
  EXPECT_EQ(st.sheetPageLabel, "(2/3)");
  // Rows removed: the page shown moves back onto the last page.
  st.sheetFirstRow = 60;
  for (int r = 20; r <= 75; ++r) f.record.resistivity[r].fill(0);
  refreshSheetPaging(f.record, st);
  EXPECT_EQ(st.sheetPageCount, 1);
  EXPECT_EQ(st.sheetFirstRow, 0);
  EXPECT_EQ(st.sheetPageLabel, "(1/1)");
}

TEST(RecordSheetLayout, TitleFrameAndRuling) {
  SheetFixture f;
  const RecordingSurface s = f.draw();
  const auto title = textsEqual(s, kSheetTitle);
  ASSERT_EQ(title.size(), 1u);
  EXPECT_NEAR(title[0].left, 137.5f - widthAt(kSheetTitle, 16) / 2, 1e-3f);
  EXPECT_FLOAT_EQ(title[0].top, -6);
  EXPECT_FLOAT_EQ(title[0].sizePt, 16);

  int boxes = 0;
  for (const auto& op : s.ops()) {
    if (op.kind != SurfaceOp::Kind::Box) continue;
    ++boxes;
    EXPECT_FLOAT_EQ(op.x2, 275);
    EXPECT_FLOAT_EQ(op.y2, 174);
    EXPECT_EQ(op.widthPx, 3);
    // The export's origin is the paper corner: the frame 12 mm from the left, 22 from the top.
    EXPECT_NEAR(op.mmX1, 12, 1e-6);
    EXPECT_NEAR(op.mmY1, 22, 1e-6);
  }
  EXPECT_EQ(boxes, 1);
  struct Seg {
    float x1, y1, x2, y2;
    int width;
  };
  const Seg segments[] = {
      {0, 15, 275, 15, 3},   {0, 20, 275, 20, 3},     {0, 30, 275, 30, 3},     {0, 5, 150, 5, 1},
      {0, 10, 150, 10, 1},   {51, 25, 275, 25, 1},    {0, 34.8f, 275, 34.8f, 1}, {20, 0, 20, 15, 1},
      {150, 0, 150, 15, 1},  {50, 5, 50, 15, 1},      {70, 5, 70, 15, 1},      {100, 5, 100, 15, 1},
      {120, 5, 120, 15, 1},  {8, 20, 8, 174, 1},      {23, 15, 23, 174, 1},    {37, 15, 37, 174, 1},
      {51, 15, 51, 174, 1},  {65, 25, 65, 174, 1},    {247, 15, 247, 174, 1},  {261, 25, 261, 174, 1},
  };
  for (const auto& g : segments)
    EXPECT_TRUE(hasSegment(s, g.x1, g.y1, g.x2, g.y2, g.width)) << g.x1 << "," << g.y1 << " " << g.x2 << "," << g.y2;
  int rowLines = 0;
  for (const auto& op : s.ops())
    if (op.kind == SurfaceOp::Kind::Segment && op.y1 == op.y2 && op.y1 > 30 && op.y1 < 174) ++rowLines;
  EXPECT_EQ(rowLines, 29);
}

TEST(RecordSheetLayout, HeaderCaptionsAndValues) {
  SheetFixture f;
  f.record.surveyName = "○○地区調査";
  f.record.boringNo = "B-1";
  f.record.boringDepth = 30;
  f.record.collarElevation = 125.456f;
  f.record.testDate = "2026/10/14";
  f.record.tester = "検層 太郎";
  const RecordingSurface s = f.draw();
  struct Case {
    std::string text;
    float centreX, top, sizePt;
  };
  const Case cases[] = {
      {"調査名", 10, bandTop(0), 10},        {"番  号", 10, bandTop(5), 10},       {"掘削深さ", 60, bandTop(5), 10},
      {"孔口標高", 110, bandTop(5), 10},     {"試験日", 10, bandTop(10), 10},      {"測定者", 60, bandTop(10), 10},
      {"孔内水位", 10, bandTop(15), 10},     {"計測単位", 110, bandTop(10), 10},   {"kΩ･cm", 135, bandTop(10), 10},
      {"番号", 4, bandTop(22.5f), 10},       {"深度(m)", 15.5f, bandTop(22.5f), 10}, {"投入前", 30, bandTop(22.5f), 10},
      {"投入直後", 44, bandTop(22.5f), 9},   {"5分後", 65, bandTop(20), 10},       {"240分後", 261, bandTop(20), 10},
      {"B-1", 35, bandTop(5), 10},           {"30.00 ｍ", 85, bandTop(5), 10},     {"125.46 ｍ", 135, bandTop(5), 10},
      {"2026/10/14", 35, bandTop(10), 10},   {"検層 太郎", 85, bandTop(10), 10},
  };
  for (const auto& c : cases) {
    const auto t = textsEqual(s, c.text);
    ASSERT_EQ(t.size(), 1u) << c.text;
    EXPECT_NEAR(t[0].left + widthAt(c.text, c.sizePt) / 2, c.centreX, 1e-3f) << c.text;
    EXPECT_NEAR(t[0].top, c.top, 1e-3f) << c.text;
    EXPECT_FLOAT_EQ(t[0].sizePt, c.sizePt) << c.text;
  }
  const auto name = textsEqual(s, "○○地区調査");
  ASSERT_EQ(name.size(), 1u);
  EXPECT_FLOAT_EQ(name[0].left, 23);
  // 測定値 and 変化量 under each of the eight labelled elapsed columns.
  const auto measured = textsEqual(s, "測定値"), change = textsEqual(s, "変化量");
  ASSERT_EQ(measured.size(), 8u);
  ASSERT_EQ(change.size(), 8u);
  for (int k = 2; k < 10; ++k) {
    EXPECT_NEAR(measured[k - 2].left + widthAt("測定値", 10) / 2, sheetX[k + 2] + 7, 1e-3f);
    EXPECT_NEAR(change[k - 2].left + widthAt("変化量", 10) / 2, sheetX[k + 2] + 21, 1e-3f);
    EXPECT_NEAR(change[k - 2].top, bandTop(25), 1e-3f);
  }
}

TEST(RecordSheetLayout, BoringNumberShrinksToFitDownToFivePoints) {
  struct Case {
    std::string boringNo;
    float sizePt;
  };
  // Half-width characters are 0.5 em: 15 fit at 10 pt (26.5 mm), 16 need 9.5 pt.
  const Case cases[] = {
      {"No.1", 10},
      {std::string(15, 'B'), 10},
      {std::string(16, 'B'), 9.5f},
      {std::string(30, 'B'), 5},                 // 26.5 mm at 5 pt: just fits
      {std::string(40, 'B'), 5},                 // too wide even at 5 pt: printed at 5 pt, overrunning
      {"地下水検層第一号孔東側観測井", 5.5f},  // 14 full-width: 29.6 mm at 6, 27.2 at 5.5
  };
  for (const auto& c : cases) {
    SheetFixture f;
    f.record.boringNo = c.boringNo;
    const RecordingSurface s = f.draw();
    const auto t = textsEqual(s, c.boringNo);
    ASSERT_EQ(t.size(), 1u) << c.boringNo;
    EXPECT_FLOAT_EQ(t[0].sizePt, c.sizePt) << c.boringNo;
    EXPECT_NEAR(t[0].left, 35 - widthAt(c.boringNo, c.sizePt) / 2, 1e-3f);
    EXPECT_NEAR(t[0].top, bandTop(5), 1e-3f);  // the top stays whatever the size
    // The depth after it is back at 10 pt.
    EXPECT_FLOAT_EQ(textsEqual(s, "0.00 ｍ").front().sizePt, 10);
  }
}

TEST(RecordSheetLayout, WaterLevelsOfEveryColumnNotMarked999) {
  struct Case {
    float level;
    std::string text;
  };
  const Case cases[] = {{-0.5f, "+0.50m"}, {1.25f, "1.25m"}, {0, "0.00m"}, {12.345f, "12.35m"}};
  for (const auto& c : cases) {
    SheetFixture f;
    f.record.waterLevels.fill(noWaterLevel);
    f.record.waterLevels[0] = c.level;
    f.record.waterLevels[7] = c.level;
    f.record.timeLabels[7].clear();  // an unlabelled column still shows its level
    const RecordingSurface s = f.draw();
    const auto t = textsEqual(s, c.text);
    ASSERT_EQ(t.size(), 2u) << c.text;
    EXPECT_NEAR(t[0].left + widthAt(c.text, 10) / 2, 30, 1e-3f);
    EXPECT_NEAR(t[1].left + widthAt(c.text, 10) / 2, (sheetX[9] + sheetX[10]) / 2, 1e-3f);
    EXPECT_NEAR(t[0].top, bandTop(15), 1e-3f);
  }
  SheetFixture f;
  f.record.waterLevels.fill(noWaterLevel);
  // 999 marks a level not measured: nothing but the caption in the water-level band.
  for (const auto& t : texts(f.draw()))
    if (std::fabs(t.top - bandTop(15)) < 1e-3f) {
      EXPECT_EQ(t.text, "孔内水位");
    }
}

TEST(RecordSheetLayout, NotesBreakAtCrLfAndTheBoxEndAndStopAfterFourLines) {
  SheetFixture f;
  f.record.notes = "一\r\n二\r\n三\r\n四\r\n五";
  RecordingSurface s = f.draw();
  const float tops[] = {1, 4.5f, 8, 11.5f};
  const char* lines[] = {"一", "二", "三", "四"};
  for (int i = 0; i < 4; ++i) {
    const auto t = textsEqual(s, lines[i]);
    ASSERT_EQ(t.size(), 1u) << lines[i];
    EXPECT_FLOAT_EQ(t[0].left, 152);
    EXPECT_NEAR(t[0].top, tops[i], 1e-4f);
  }
  EXPECT_TRUE(textsEqual(s, "五").empty());

  // A long line wraps once the pen is beyond 271: 34 full-width characters of 3.53 mm fit.
  f.record.notes.clear();
  for (int i = 0; i < 34; ++i) f.record.notes += "あ";
  f.record.notes += "い";
  s = f.draw();
  const auto a = textsEqual(s, "あ");
  ASSERT_EQ(a.size(), 34u);
  EXPECT_NEAR(a.back().left, 152 + 33 * emAt(10), 1e-3f);
  const auto wrapped = textsEqual(s, "い");
  ASSERT_EQ(wrapped.size(), 1u);
  EXPECT_FLOAT_EQ(wrapped[0].left, 152);
  EXPECT_NEAR(wrapped[0].top, 4.5f, 1e-4f);

  // Five wrapped lines: the fifth is cut.
  f.record.notes.clear();
  for (int i = 0; i < 34 * 5; ++i) f.record.notes += "う";
  EXPECT_EQ(textsEqual(f.draw(), "う").size(), 34u * 4);
}

TEST(RecordSheetLayout, CreditLineUnderTheFrame) {
  SheetFixture f;
  const RecordingSurface s = f.draw();
  const std::string credit(kCreditText);
  const auto t = textsEqual(s, credit);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NEAR(t[0].left, 270 - widthAt(credit, 8), 1e-3f);
  EXPECT_FLOAT_EQ(t[0].top, 175);
  EXPECT_FLOAT_EQ(t[0].sizePt, 8);
}

TEST(RecordSheetRows, ValuesOfMeasuredRowsAndTheirChanges) {
  SheetFixture f(2);
  f.record.resistivity[1][1] = 0;  // not measured immediately after injection: number only
  f.record.resistivity[2][4] = 0;  // a missing value shows as 0.00, its change as −投入直後
  f.record.resistivity[2][0] = 48.125f;
  f.record.format.plotKind = kPlotRecovery;
  const RecordingSurface s = f.draw();
  EXPECT_EQ(f.record.format.plotKind, kPlotRecovery);  // the sheet computes changes of its own

  struct Case {
    std::string text;
    float right;
    int row;
  };
  const Case cases[] = {
      {"1", 7, 0},        {"1.00", 21, 0},      {"50.00", 35, 0},  {"10.00", 49, 0},
      {"12.00", 63, 0},   {"2.00", 77, 0},      {"19.00", 275 - 16, 0}, {"9.00", 275 - 2, 0},
      {"2", 7, 1},        {"3", 7, 2},          {"3.00", 21, 2},   {"48.13", 35, 2},
      {"0.00", 135 - 16, 2}, {"-10.00", 135 - 2, 2},
  };
  for (const auto& c : cases) {
    bool found = false;
    for (const auto& t : textsEqual(s, c.text))
      found |= std::fabs(t.left + widthAt(c.text, 10) - c.right) < 1e-3f && std::fabs(t.top - rowTop(c.row)) < 1e-3f;
    EXPECT_TRUE(found) << c.text << " at " << c.right << " in row " << c.row;
  }
  // Row 2 (index 1) shows its number alone.
  for (const auto& t : texts(s))
    if (std::fabs(t.top - rowTop(1)) < 1e-3f) {
      EXPECT_EQ(t.text, "2");
    }
}

TEST(RecordSheetRows, UnlabelledElapsedColumnKeepsItsRulingOnly) {
  SheetFixture f(0);
  f.record.timeLabels[5].clear();  // 30分後: the column from sheetX[7] = 135
  f.record.resistivity[0][5] = 77.5f;
  const RecordingSurface s = f.draw();
  EXPECT_TRUE(textsEqual(s, "30分後").empty());
  EXPECT_EQ(textsEqual(s, "測定値").size(), 7u);
  EXPECT_TRUE(textsEqual(s, "77.50").empty());
  EXPECT_TRUE(textsEqual(s, "67.50").empty());
  EXPECT_TRUE(hasSegment(s, 135, 15, 135, 174, 1));
  EXPECT_TRUE(hasSegment(s, 149, 25, 149, 174, 1));
}

TEST(RecordSheetOutput, PreviewScaleAndPrinterShift) {
  // A preview: the surface spans the paper in a user unit, fonts and the thick pen are reduced.
  SheetFixture f(0);
  RecordingSurface preview(297 * 0.4, 210 * 0.4, 96);
  preview.ScaleWidth(297);
  preview.ScaleHeight(210);
  SheetState st;
  st.sheetFontScale = 0.4f;
  st.sheetPenWidth = 2;
  refreshSheetPaging(f.record, st);
  drawRecordSheetPage(preview, f.record, sheetChangeValues(f.record, f.settings), st);
  const auto title = textsEqual(preview, kSheetTitle);
  ASSERT_EQ(title.size(), 1u);
  EXPECT_FLOAT_EQ(title[0].sizePt, 16 * 0.4f);
  EXPECT_NEAR(title[0].left, 137.5f - widthAt(kSheetTitle, 16) / 2, 1e-3f);  // measured in paper mm
  for (const auto& op : preview.ops())
    if (op.kind == SurfaceOp::Kind::Box) {
      EXPECT_EQ(op.widthPx, 2);
      EXPECT_NEAR(op.mmX1, 12 * 0.4, 1e-4);
      EXPECT_NEAR(op.mmY1, 22 * 0.4, 1e-4);
    }

  // A printer with 4.2 mm unprintable on each side: the frame starts 8 mm right of the
  // printable area's left edge; the top stays 22 mm.
  struct Case {
    float halfUnprintable, frameLeft;
  };
  for (const Case c : {Case{4.2f, 8}, Case{0, 12}, Case{-1, 12}, Case{0.99f, 12}, Case{5, 7}}) {
    RecordingSurface paper(297 - 2 * c.halfUnprintable, 200);
    ASSERT_TRUE(drawRecordSheetPaperPage(paper, f.record, f.settings, 1, sheetPrintShiftMm(c.halfUnprintable)));
    const auto box = std::find_if(paper.ops().begin(), paper.ops().end(),
                                  [](const SurfaceOp& op) { return op.kind == SurfaceOp::Kind::Box; });
    ASSERT_NE(box, paper.ops().end());
    EXPECT_NEAR(box->mmX1, c.frameLeft, 1e-4) << c.halfUnprintable;
    EXPECT_NEAR(box->mmY1, 22, 1e-4);
  }
}

// Runs every task on a thread of its own, as the batch tool's workers would share them, and
// counts them.
struct ThreadsSideBySide {
  std::atomic<int> tasks{0};
  SideBySide run() {
    return [this](std::vector<std::function<void()>>& given) {
      tasks += static_cast<int>(given.size());
      std::vector<std::thread> threads;
      for (auto& task : given) threads.emplace_back(task);
      for (auto& t : threads) t.join();
    };
  }
};

// A long sheet drawn in parts side by side, and the delivery's twin with it, are the documents
// drawn page after page, byte for byte; so is a sheet too short to be cut.
TEST(RecordSheetOutput, ASheetDrawnInPartsSideBySideIsTheDocumentDrawnPageAfterPage) {
  const test::ScopedEnv sameDate("SOURCE_DATE_EPOCH", "1700000000");  // documents made seconds apart
  for (const int lastRow : {800, 101, 30, 0}) {
    SheetFixture f(lastRow);
    auto sheet = [&](const SideBySide& sideBySide) {
      PageDocument doc;
      doc.setTitle("record sheet");
      const auto pages = appendRecordSheetPages(doc, f.record, f.settings, sideBySide);
      EXPECT_TRUE(pages.has_value()) << lastRow;
      return doc.finish(sideBySide).value_or("");
    };
    ThreadsSideBySide threads;
    const std::string inOrder = sheet({});
    ASSERT_FALSE(inOrder.empty()) << lastRow;
    EXPECT_TRUE(sheet(threads.run()) == inOrder) << lastRow;
    if (lastRow == 800) {
      EXPECT_GT(threads.tasks, 2);
    }

    f.record.scaleDenominator = 200;
    MeasurementRecord again = f.record;
    const DeliveryPdf twin = renderDeliveryPdf(f.record, f.settings);
    const DeliveryPdf twinSideBySide = renderDeliveryPdf(again, f.settings, threads.run());
    ASSERT_FALSE(twin.bytes.empty()) << lastRow;
    EXPECT_EQ(twinSideBySide.sheetPages, twin.sheetPages) << lastRow;
    EXPECT_EQ(twinSideBySide.chartPages, twin.chartPages) << lastRow;
    EXPECT_TRUE(twinSideBySide.bytes == twin.bytes) << lastRow;
  }
}

}  // namespace
}  // namespace kelvora
