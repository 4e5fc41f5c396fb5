#include "core/sheet/RecordSheet.h"

#include <algorithm>
#include <cmath>

#include "core/draw/PaperText.h"
#include "core/draw/Utf8Chars.h"
#include "core/record/FixedTables.h"
#include "core/text/NumberText.h"

namespace kelvora {

namespace {

constexpr float kFrameRight = sheetX[12];
constexpr float kFrameBottom = sheetY[7];

// The paper's longer side in the surface's units.
float paperSide(const DrawingSurface& s) { return std::max(std::fabs(s.ScaleWidth()), std::fabs(s.ScaleHeight())); }

// Text placement in the sheet's millimetres, with every font size scaled by the sheet's
// font scale. A band is a 5 mm header strip: a text "in band y" has its top at y + cy, where
// cy centres 10-point text in the strip and is measured once per page.
class SheetPen {
 public:
  SheetPen(DrawingSurface& surface, float fontScale) : s_(surface), k_(fontScale) {}

  void size(float pt) { s_.FontSize(pt * k_); }
  float width(std::string_view text) const { return s_.TextWidth(text); }
  float halfHeightOfA() const { return s_.TextHeight("Ａ") / 2; }

  void at(float x, float top, std::string_view text) {
    s_.CurrentX(x);
    s_.CurrentY(top);
    s_.Print(text);
  }
  void centred(float x, float top, std::string_view text) { at(x - width(text) / 2, top, text); }
  void right(float x, float top, std::string_view text) { at(x - width(text), top, text); }
  // The part of a user's text that can reach the paper, cut before it is measured (every text
  // of the sheet is printed at 5 points or more).
  std::string_view onPaper(std::string_view text) { return textOnPaper(s_, text, 5.0f * k_, paperSide(s_)); }

  float cy = 0;  // band offset, set in the 10-point font

 private:
  DrawingSurface& s_;
  float k_;
};

std::string twoDecimals(float v) { return format(v, "0.00"); }

// The water level of one column as the sheet shows it: a level above the collar (negative)
// carries a plus sign, one below none.
std::string waterLevelText(float level) {
  if (level < 0) return "+" + twoDecimals(std::fabs(level)) + "m";
  return twoDecimals(level) + "m";
}

void drawRuling(DrawingSurface& s, const SheetState& state) {
  // Thick: the frame and the three full-width lines under the header blocks.
  s.DrawWidth(state.sheetPenWidth);
  s.Line(0, 0, kFrameRight, kFrameBottom, std::nullopt, LineShape::Box);
  for (float y : {15.0f, 20.0f, 30.0f}) s.Line(0, y, kFrameRight, y);

  s.DrawWidth(1);
  s.Line(0, 5, 150, 5);
  s.Line(0, 10, 150, 10);
  s.Line(51, 25, kFrameRight, 25);
  for (int k = 1; k < rowsPerPage; ++k) {
    const float y = sheetY[6] + sheetRowHeightMm * static_cast<float>(k);
    s.Line(0, y, kFrameRight, y);
  }
  for (float x : {20.0f, 150.0f}) s.Line(x, 0, x, 15);
  for (float x : {50.0f, 70.0f, 100.0f, 120.0f}) s.Line(x, 5, x, 15);
  s.Line(8, 20, 8, kFrameBottom);
  for (float x : {23.0f, 37.0f}) s.Line(x, 15, x, kFrameBottom);
  // Every elapsed column is ruled, labelled or not.
  for (int k = 4; k <= 11; ++k) {
    s.Line(sheetX[k], 15, sheetX[k], kFrameBottom);
    s.Line(sheetX[k] + 14, 25, sheetX[k] + 14, kFrameBottom);
  }
}

void drawCaptions(SheetPen& p, const MeasurementRecord& r) {
  const float cy = p.cy;
  p.centred(10, 0 + cy, "調査名");
  p.centred(10, 5 + cy, "番  号");
  p.centred(60, 5 + cy, "掘削深さ");
  p.centred(110, 5 + cy, "孔口標高");
  p.centred(10, 10 + cy, "試験日");
  p.centred(60, 10 + cy, "測定者");
  p.centred(10, 15 + cy, "孔内水位");
  p.centred(110, 10 + cy, "計測単位");
  p.centred(135, 10 + cy, p.onPaper(r.format.resistivityUnit));
  p.centred(4, 22.5f + cy, "番号");
  p.centred(15.5f, 22.5f + cy, "深度(m)");
  p.centred(30, 22.5f + cy, p.onPaper(r.timeLabels[0]));
  p.size(9);
  p.centred(44, 22.5f + cy, p.onPaper(r.timeLabels[1]));
  p.size(10);
  for (int k = 2; k < kTimeColumns; ++k) {
    if (!r.columnInUse(k)) continue;
    const float left = sheetX[static_cast<std::size_t>(k + 2)];
    p.centred(left + 14, 20 + cy, p.onPaper(r.timeLabels[static_cast<std::size_t>(k)]));
    p.centred(left + 7, 25 + cy, "測定値");
    p.centred(left + 21, 25 + cy, "変化量");
  }
}

void drawHeaderValues(SheetPen& p, const MeasurementRecord& r) {
  const float cy = p.cy;
  p.at(23, 0 + cy, p.onPaper(r.surveyName));
  // The boring number shrinks in half points until it fits its 30 mm cell with a margin;
  // at 5 pt it is printed whatever its width.
  const std::string_view boringNo = p.onPaper(r.boringNo);
  float size = 10.0f;
  for (; size > 5.0f; size -= 0.5f) {
    p.size(size);
    if (p.width(boringNo) < 28.0f) break;
  }
  p.size(size);
  p.centred(35, 5 + cy, boringNo);
  p.size(10);
  p.centred(85, 5 + cy, twoDecimals(r.boringDepth) + " ｍ");
  p.centred(135, 5 + cy, twoDecimals(r.collarElevation) + " ｍ");
  p.centred(35, 10 + cy, p.onPaper(r.testDate));
  p.centred(85, 10 + cy, p.onPaper(r.tester));
}

void drawWaterLevels(SheetPen& p, const MeasurementRecord& r) {
  for (int k = 0; k < kTimeColumns; ++k) {
    const float level = r.waterLevels[static_cast<std::size_t>(k)];
    if (level == noWaterLevel) continue;
    const float centre = (sheetX[static_cast<std::size_t>(k + 2)] + sheetX[static_cast<std::size_t>(k + 3)]) / 2;
    p.centred(centre, 15 + p.cy, waterLevelText(level));
  }
}

// The notes run character by character through the box right of x 150 above the water
// levels: a line break or the box's right end starts a new line 3.5 mm lower, and the fifth
// line is not printed.
void drawNotes(DrawingSurface& s, const MeasurementRecord& r) {
  constexpr float kLeft = 152.0f, kPitch = 3.5f;
  s.CurrentX(kLeft);
  s.CurrentY(1.0f);
  // Cut before it is split: the box shows at most four lines, none wider than the paper.
  const auto chars = utf8Chars(textOnPaper(s, r.notes, s.FontSize(), 4 * paperSide(s)));
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == "\r" || chars[i] == "\n") {
      // CR LF as the file holds it; a lone CR or LF (typed on another system) breaks too.
      if (chars[i] == "\r" && i + 1 < chars.size() && chars[i + 1] == "\n") ++i;
      s.CurrentX(kLeft);
      s.CurrentY(s.CurrentY() + kPitch);
      continue;
    }
    if (s.CurrentX() > kFrameRight - 4) {
      s.CurrentX(kLeft);
      s.CurrentY(s.CurrentY() + kPitch);
    }
    if (s.CurrentY() > sheetY[3] - 3) break;
    s.Print(chars[i], true);
  }
}

void drawRows(SheetPen& p, const MeasurementRecord& r, const DerivedValues& values, int firstRow) {
  const float half = p.halfHeightOfA();
  for (int i = 0; i < rowsPerPage; ++i) {
    const int row = firstRow + i;
    if (row > r.lastRow || row > kMaxRow) break;
    const auto ri = static_cast<std::size_t>(row);
    const float top = sheetY[6] + sheetRowHeightMm * (static_cast<float>(i) + 0.5f) - half;
    p.right(7, top, format(row + 1, "0"));
    const auto& v = r.resistivity[ri];
    // A row without its value immediately after injection is not measured yet.
    if (v[1] == 0.0f) continue;
    p.right(21, top, twoDecimals(r.depths[ri]));
    p.right(35, top, twoDecimals(v[0]));
    p.right(49, top, twoDecimals(v[1]));
    for (int k = 2; k < kTimeColumns; ++k) {
      if (!r.columnInUse(k)) continue;
      const auto ki = static_cast<std::size_t>(k);
      const float left = sheetX[ki + 2];
      p.right(left + 12, top, twoDecimals(v[ki]));
      p.right(left + 26, top, twoDecimals(values.plotValues[ri][ki]));
    }
  }
}

}  // namespace

int sheetPageCountFor(int lastRow) {
  if (lastRow < 0) return 1;
  return std::min(lastRow, kMaxRow) / rowsPerPage + 1;
}

std::string sheetPageLabelFor(int firstRow, int pageCount) {
  return "(" + format(std::max(firstRow, 0) / rowsPerPage + 1, "0") + "/" + format(pageCount, "0") + ")";
}

void recountSheetRows(MeasurementRecord& record) {
  const std::int16_t span = record.rowSpan;
  record.recountRows();
  record.rowSpan = span;
}

void refreshSheetPaging(MeasurementRecord& record, SheetState& state) {
  recountSheetRows(record);
  const int pages = sheetPageCountFor(record.lastRow);
  state.sheetPageCount = static_cast<std::int16_t>(pages);
  const int page = std::clamp(state.sheetFirstRow / rowsPerPage, 0, pages - 1);
  state.sheetFirstRow = static_cast<std::int16_t>(page * rowsPerPage);
  state.sheetPageLabel = sheetPageLabelFor(state.sheetFirstRow, pages);
}

DerivedValues sheetChangeValues(const MeasurementRecord& record, const AppSettings& settings) {
  return computeDerivedValues(record, settings, kPlotChange);
}

void drawRecordSheetPage(DrawingSurface& surface, const MeasurementRecord& record, const DerivedValues& values,
                         SheetState& state) {
  DrawingSurface& s = surface;
  s.ScaleTop(-state.sheetTopMargin);
  s.ScaleLeft(-state.sheetLeftMargin);
  state.sheetPageLabel = sheetPageLabelFor(state.sheetFirstRow, state.sheetPageCount);

  SheetPen p(s, state.sheetFontScale);
  s.FontName(kFontPGothic);
  s.DrawStyle(0);
  p.size(16);
  p.centred(kFrameRight / 2, -6, kSheetTitle);

  p.size(10);
  p.cy = 2.5f - p.halfHeightOfA();
  drawRuling(s, state);
  drawCaptions(p, record);
  drawHeaderValues(p, record);
  drawWaterLevels(p, record);
  drawNotes(s, record);
  p.at(265, -4, state.sheetPageLabel);
  p.size(8);
  p.right(kFrameRight - 5, kFrameBottom + 1, kCreditText);
  p.size(10);
  drawRows(p, record, values, state.sheetFirstRow);
}

float sheetPrintShiftMm(float halfUnprintableWidthMm) {
  if (!(halfUnprintableWidthMm > 0.0f) || !std::isfinite(halfUnprintableWidthMm)) return 0.0f;
  return std::floor(halfUnprintableWidthMm);
}

SheetState paperSheetState(int pageCount, int page, float paperLeftShiftMm) {
  SheetState st;
  st.sheetPageCount = static_cast<std::int16_t>(std::max(pageCount, 1));
  st.sheetFirstRow = static_cast<std::int16_t>(std::clamp(page - 1, 0, st.sheetPageCount - 1) * rowsPerPage);
  st.sheetFontScale = 1.0f;
  st.sheetPenWidth = 3;
  st.sheetLeftMargin = 12.0f - paperLeftShiftMm;
  st.sheetTopMargin = 22.0f;
  st.sheetPageLabel = sheetPageLabelFor(st.sheetFirstRow, st.sheetPageCount);
  return st;
}

bool drawRecordSheetPaperPage(DrawingSurface& surface, MeasurementRecord& record, const AppSettings& settings,
                              int page, float paperLeftShiftMm) {
  recountSheetRows(record);
  const int pages = sheetPageCountFor(record.lastRow);
  if (page < 1 || page > pages) return false;
  SheetState st = paperSheetState(pages, page, paperLeftShiftMm);
  const DerivedValues values = sheetChangeValues(record, settings);
  drawRecordSheetPage(surface, record, values, st);
  return true;
}

}  // namespace kelvora
