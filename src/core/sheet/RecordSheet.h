#pragma once
// The measurement record sheet (地下水検層測定記録): the record as a paged table for A4
// landscape paper. Every page carries the same header block (survey data, water levels,
// notes) and a table of at most 30 depth rows: row number, depth, the resistivity before and
// immediately after injection, and for every later labelled time column the measured value
// and its change against the value immediately after injection.
//
// Geometry is in millimetres from the top-left corner of the table frame, y downward; the
// frame is 275 × 174 mm. Font sizes are points on paper, multiplied by the sheet's font scale.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/chart/DerivedValues.h"
#include "core/draw/DrawingSurface.h"
#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora {

inline constexpr int rowsPerPage = 30;
inline constexpr const char* kSheetTitle = "地下水検層測定記録";

// Column edges: 番号, 深度, the two reference columns of 14 mm, then eight elapsed columns of
// 28 mm each split at their middle into 測定値 and 変化量.
inline constexpr std::array<float, 13> sheetX = {0, 8, 23, 37, 51, 79, 107, 135, 163, 191, 219, 247, 275};
// Header bands of 5 mm, the table head, and the bottom of the 30 table rows of 4.8 mm.
inline constexpr std::array<float, 8> sheetY = {0, 5, 10, 15, 20, 25, 30, 174};
inline constexpr float sheetRowHeightMm = 4.8f;

// Where the record sheet stands and how it is drawn. The preview window and the paper
// output each keep one; nothing of it is shared between windows.
struct SheetState {
  std::int16_t sheetFirstRow = 0;   // record row of the first table row: 0, 30, 60 …
  std::int16_t sheetPageCount = 1;  // pages of the record, at least 1
  std::string sheetPageLabel;       // "(page/count)", rebuilt by every drawing
  float sheetFontScale = 1.0f;      // 1 on paper, smaller on the preview
  std::int16_t sheetPenWidth = 3;   // thick lines, device pixels: 3 on paper, 2 on the preview
  float sheetLeftMargin = 12.0f;    // mm from the surface's left edge to the frame
  float sheetTopMargin = 22.0f;     // mm from the surface's top edge to the frame
};

// Pages of a record whose last row in use is lastRow: ⌊lastRow / 30⌋ + 1, and 1 for a
// record without rows (lastRow −1), whose one page is the empty ruled form.
int sheetPageCountFor(int lastRow);

// "(" page "/" count ")" for the page that begins at firstRow.
std::string sheetPageLabelFor(int firstRow, int pageCount);

// Recounts the record's lastRow as recountRows does, leaving rowSpan, the grid editor's
// scroll range, as it is: the preview is modeless and the grid may be scrolled beyond the data.
void recountSheetRows(MeasurementRecord& record);

// Brings the paging up to the record as it stands now: recounts the record's rows, sets the
// page count, and keeps the first row on a page boundary within the pages (a record that
// lost rows since the last drawing shows its last page).
void refreshSheetPaging(MeasurementRecord& record, SheetState& state);

// The values the sheet shows: the derived values of the change kind (測定値 against 投入直後),
// computed from the record as it stands. The record's own plot kind is not touched.
DerivedValues sheetChangeValues(const MeasurementRecord& record, const AppSettings& settings);

// Draws the page that begins at state.sheetFirstRow on the surface, whose unit must already be
// millimetres of the paper (or a user unit spanning the paper in millimetres): origin, page
// label, title, thick and thin ruling, header captions and values, water levels, notes, page
// label, credit text and the table rows, in that order. values must hold the change kind.
// Leaves the font, pen and origin as the last step left them; the record is not changed.
void drawRecordSheetPage(DrawingSurface& surface, const MeasurementRecord& record, const DerivedValues& values,
                         SheetState& state);

// How far the frame moves left on a printer page, which is addressed from the corner of its
// printable area: the whole millimetres of half the paper width outside that area
// (⌊halfUnprintableWidthMm⌋), so the frame lands about where it does on an export of the
// whole paper. 0 for a non-positive or non-finite width.
float sheetPrintShiftMm(float halfUnprintableWidthMm);

// The state of a page on paper: font scale 1, pen width 3, the frame 12 mm (less
// paperLeftShiftMm) from the left and 22 mm from the top edge of the surface.
SheetState paperSheetState(int pageCount, int page, float paperLeftShiftMm = 0.0f);

// Draws page `page` (1-based) of the sheet at paper scale on a surface of the whole paper in
// millimetres: recounts the rows (recountSheetRows) and computes the change values first. paperLeftShiftMm moves
// the frame left (a printer's unprintable border). False, drawing nothing, when the page is
// outside 1..the page count.
bool drawRecordSheetPaperPage(DrawingSurface& surface, MeasurementRecord& record, const AppSettings& settings,
                              int page, float paperLeftShiftMm = 0.0f);

}  // namespace kelvora
