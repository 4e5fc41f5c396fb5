#pragma once
// The row and column commands of the entry grid as edits of the record. Every command covers
// record rows 0..rowSpan; rows beyond it are neither shifted nor cleared. Column 10 of the
// resistivity grid is the column clipboard. No edit sets modified: the caller does.

#include "core/record/MeasurementRecord.h"

namespace kelvora {

// What a row command acts on: one resistivity column, the depth column, or the whole row.
enum class RowTarget { Cell, Depth, WholeRow };

// Inserts an empty row at record row a in the target (column `column` for Cell): rows
// rowSpan..a move one row down, a value moved below row 800 is lost. Depth and WholeRow
// grow rowSpan by one (never past 800).
void insertRowAt(MeasurementRecord& record, int a, RowTarget target, int column);

// Deletes record row a in the target: rows below move up, row rowSpan becomes empty. Depth
// shrinks rowSpan by one when the ten resistivities of row rowSpan are all 0; WholeRow always
// shrinks it. False (nothing changed) when a is beyond rowSpan.
bool deleteRowAt(MeasurementRecord& record, int a, RowTarget target, int column);

// Copies time column c into the clipboard.
void copyColumnAt(MeasurementRecord& record, int c);

// Replaces time column c with the clipboard; false (nothing changed) when the clipboard is
// empty over rows 0..rowSpan.
bool pasteColumnAt(MeasurementRecord& record, int c);

// Moves time column c into the clipboard, leaving its values 0 (its label and level stay).
void clearColumnAt(MeasurementRecord& record, int c);

// True when column insert would push values out of the last time column: column 9 holds a
// water level or a resistivity in rows 0..rowSpan (its label alone is no value).
bool insertLosesLastColumn(const MeasurementRecord& record);

// Inserts an empty column "分後" without a water level at c; columns c..8 move one to the
// right and the old column 9 is lost. Column styles stay with the positions.
void insertColumnAt(MeasurementRecord& record, int c);

// Deletes time column c (its values go to the clipboard); columns c+1..9 move one to the
// left and column 9 becomes empty, without label or water level.
void deleteColumnAt(MeasurementRecord& record, int c);

}  // namespace kelvora
