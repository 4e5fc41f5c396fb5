/*
 * Shifts, clears and copies cells directly inside the measurement record for the row and column
 * commands. Row edits go through two shift helpers that reach a column or the depths through an
 * accessor; column edits move labels and water levels along with the values. Copy, clear and
 * column delete fill a clipboard column kept in the same resistivity grid, and paste reads it
 * back. An empty cell is 0, so a stored 0 and no value are the same here.
 */
#include "app/main/RowColumnEdits.h"

#include <algorithm>

namespace kelvora {
namespace {

// The clipboard sits behind the time columns. Loops that stop at kTimeColumns leave it alone, so
// row inserts and deletes do not shift it.
constexpr int kClipboard = kGridColumns - 1;

// Last row the commands cover, clamped into the record.
int spanEnd(const MeasurementRecord& record) { return std::min<int>(record.rowSpan, kMaxRow); }

// Works from the bottom up so that each value is copied before it is overwritten: with a = 2 and
// end = 4, row 4 goes to 5, 3 to 4, 2 to 3, then row 2 becomes 0. The bound drops a value that
// would pass kMaxRow.
template <typename Get>
void shiftDown(int a, int end, Get cell) {
  for (int r = end; r >= a; --r) {
    if (r + 1 <= kMaxRow) cell(r + 1) = cell(r);
  }
  if (a >= 0 && a <= kMaxRow) cell(a) = 0.0f;
}

// Works from the top down, the reverse of shiftDown: with a = 2 and end = 4, row 3 goes to 2, 4 to
// 3, then row 4 becomes 0.
template <typename Get>
void shiftUp(int a, int end, Get cell) {
  for (int r = a; r < end; ++r) cell(r) = cell(r + 1);
  if (end >= 0) cell(end) = 0.0f;
}

void growSpan(MeasurementRecord& record) {
  record.rowSpan = static_cast<std::int16_t>(std::min<int>(record.rowSpan + 1, kMaxRow));
}

}  // namespace

void insertRowAt(MeasurementRecord& record, int a, RowTarget target, int column) {
  if (a < 0 || a > kMaxRow) return;
  const int end = spanEnd(record);
  // The inner lambda copies c because it outlives the call that made it; it returns a reference,
  // so the shift helpers write straight into the record.
  auto res = [&](int c) { return [&record, c](int r) -> float& { return record.resistivity[r][c]; }; };
  auto dep = [&record](int r) -> float& { return record.depths[r]; };
  switch (target) {
    case RowTarget::Cell:
      if (column >= 0 && column < kTimeColumns) shiftDown(a, end, res(column));
      return;
    case RowTarget::Depth:
      shiftDown(a, end, dep);
      growSpan(record);
      return;
    case RowTarget::WholeRow:
      for (int c = 0; c < kTimeColumns; ++c) shiftDown(a, end, res(c));
      shiftDown(a, end, dep);
      growSpan(record);
      return;
  }
}

bool deleteRowAt(MeasurementRecord& record, int a, RowTarget target, int column) {
  if (a < 0 || a > record.rowSpan) return false;
  const int end = spanEnd(record);
  auto res = [&](int c) { return [&record, c](int r) -> float& { return record.resistivity[r][c]; }; };
  auto dep = [&record](int r) -> float& { return record.depths[r]; };
  switch (target) {
    case RowTarget::Cell:
      if (column >= 0 && column < kTimeColumns) shiftUp(a, end, res(column));
      break;
    case RowTarget::Depth: {
      shiftUp(a, end, dep);
      // Deleting a depth leaves the resistivities in place, so the last row may be dropped only if
      // it has none. The clipboard column is not looked at.
      const auto& last = record.resistivity[end];
      if (std::all_of(last.begin(), last.begin() + kTimeColumns, [](float v) { return v == 0.0f; })) --record.rowSpan;
      break;
    }
    case RowTarget::WholeRow:
      for (int c = 0; c < kTimeColumns; ++c) shiftUp(a, end, res(c));
      shiftUp(a, end, dep);
      --record.rowSpan;
      break;
  }
  return true;
}

void copyColumnAt(MeasurementRecord& record, int c) {
  if (c < 0 || c >= kTimeColumns) return;
  for (int r = 0; r <= spanEnd(record); ++r) record.resistivity[r][kClipboard] = record.resistivity[r][c];
}

bool pasteColumnAt(MeasurementRecord& record, int c) {
  if (c < 0 || c >= kTimeColumns) return false;
  const int end = spanEnd(record);
  bool any = false;
  // A copied column of zeros counts as empty, so pasting it does not erase the target.
  for (int r = 0; r <= end && !any; ++r) any = record.resistivity[r][kClipboard] != 0.0f;
  if (!any) return false;
  for (int r = 0; r <= end; ++r) record.resistivity[r][c] = record.resistivity[r][kClipboard];
  return true;
}

void clearColumnAt(MeasurementRecord& record, int c) {
  if (c < 0 || c >= kTimeColumns) return;
  for (int r = 0; r <= spanEnd(record); ++r) {
    record.resistivity[r][kClipboard] = record.resistivity[r][c];
    record.resistivity[r][c] = 0.0f;
  }
}

bool insertLosesLastColumn(const MeasurementRecord& record) {
  constexpr int last = kTimeColumns - 1;
  // A water level alone is enough to make the caller ask, since the insert drops it with the
  // column.
  if (record.waterLevels[last] != noWaterLevel) return true;
  for (int r = 0; r <= spanEnd(record); ++r) {
    if (record.resistivity[r][last] != 0.0f) return true;
  }
  return false;
}

void insertColumnAt(MeasurementRecord& record, int c) {
  if (c < 0 || c >= kTimeColumns) return;
  const int end = spanEnd(record);
  // Runs from right to left so no column is overwritten before it has moved: for c = 7, 8 goes to
  // 9, then 7 to 8. For c = 9 nothing moves and the column is just emptied.
  for (int k = kTimeColumns - 1; k > c; --k) {
    record.timeLabels[k] = record.timeLabels[k - 1];
    record.waterLevels[k] = record.waterLevels[k - 1];
    for (int r = 0; r <= end; ++r) record.resistivity[r][k] = record.resistivity[r][k - 1];
  }
  record.timeLabels[c] = "分後";
  record.waterLevels[c] = noWaterLevel;
  for (int r = 0; r <= end; ++r) record.resistivity[r][c] = 0.0f;
}

void deleteColumnAt(MeasurementRecord& record, int c) {
  if (c < 0 || c >= kTimeColumns) return;
  const int end = spanEnd(record);
  // Must come before the shift, whose first step overwrites column c.
  for (int r = 0; r <= end; ++r) record.resistivity[r][kClipboard] = record.resistivity[r][c];
  for (int k = c; k < kTimeColumns; ++k) {
    // For the last column, k + 1 would be the clipboard column; without this case the deleted
    // values could come back as column 9.
    const bool last = k == kTimeColumns - 1;
    record.timeLabels[k] = last ? std::string() : record.timeLabels[k + 1];
    record.waterLevels[k] = last ? noWaterLevel : record.waterLevels[k + 1];
    for (int r = 0; r <= end; ++r) record.resistivity[r][k] = last ? 0.0f : record.resistivity[r][k + 1];
  }
}

}  // namespace kelvora
