/*
 * Checks the path between text and the measurement grid in both directions, and the undo history
 * kept over that grid. Text is split into a Table by parseDelimitedText, then goes into a record
 * through pasteBlock or applyTable; gridTable turns a record back into a Table for copying. CSV
 * files are written and read back with the same grid, and the block-wise reader is compared with
 * decoding, splitting and applying the whole text at once. The larger tests are lists of cases,
 * each run on a fresh record, so no case depends on the one before. EditHistory steps are taken by
 * commit and walked by undo and redo.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "TestSupport.h"
#include "core/record/EditHistory.h"
#include "core/record/GridTable.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/Codec.h"

namespace kelvora {
namespace {

// Clears the record before loading, and recounts the rows afterwards because the tests below read
// lastRow. The read is checked with EXPECT_TRUE since gtest's ASSERT macros return without a value
// and do not compile in a function that returns a record.
MeasurementRecord sampleRecord() {
  MeasurementRecord rec;
  rec.clearRecordForLoad();
  const MeasurementRead read = readMeasurementFile(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX", rec);
  EXPECT_TRUE(read.complete);
  rec.recountRows();
  return rec;
}

// A blank grid, in which unset boxes and depths are 0 and unset water levels are noWaterLevel. The
// checks below rely on those two different empty values.
MeasurementRecord emptyRecord() {
  MeasurementRecord rec;
  rec.resetForNew("");
  return rec;
}

// Refusal is nullopt, kept apart from a typed 0. 1e40 is refused because it lies beyond the
// largest float, about 3.4e38, and "5分後" because the whole text must be a number, not just its
// start. The "-0" case passes for either sign of zero, since -0.0f == 0.0f.
TEST(ReadTypedNumber, ReadsHalfAndFullWidthFormsAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  const Case cases[] = {
      {"12.5", 12.5f},        {"１２．５", 12.5f},  {"  12 ", 12.0f}, {"－０．５", -0.5f}, {"-0", 0.0f},
      {"　３", 3.0f},          {"abc", std::nullopt}, {"1,5", std::nullopt}, {"1e40", std::nullopt},
      {"5分後", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readTypedNumber(c.text), c.value) << c.text;
}

TEST(ParseDelimitedText, SplitsSpreadsheetTextInEveryLineEndAndQuoting) {
  struct Case {
    const char* what;
    std::string text;
    Table table;
    std::vector<int> lines;
  };
  // The first line decides the delimiter for the whole text: a tab in it means tabs, otherwise
  // commas. A line break at the very end adds no empty row, while a delimiter at the end of a line
  // does add an empty cell, as in "3\t" giving {"3", ""}.
  const Case cases[] = {
      {"tabs with CR LF and a trailing line break", "1\t2\r\n3\t\r\n", {{"1", "2"}, {"3", ""}}, {1, 2}},
      {"LF only, no trailing break", "a\tb\nc", {{"a", "b"}, {"c"}}, {1, 2}},
      {"commas when the first line has no tab", "1,2,3\n4,5,6\n", {{"1", "2", "3"}, {"4", "5", "6"}}, {1, 2}},
      {"quoted comma, doubled quote and a line break in a cell", "\"a,b\",\"say \"\"hi\"\"\",\"x\ny\"\nz\n",
       {{"a,b", "say \"hi\"", "x\ny"}, {"z"}}, {1, 3}},
      {"a lone CR ends a line", "1\r2\r", {{"1"}, {"2"}}, {1, 2}},
      {"empty text", "", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> lines;
    EXPECT_EQ(parseDelimitedText(c.text, &lines), c.table) << c.what;
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST(PasteBlock, FillsFromTheAnchorRightAndDownAndCountsWhatItCouldNotTake) {
  struct Case {
    const char* what;
    // Whether the anchor is in the water levels, then the zero-based row and time column. Column
    // -1 is the depth column, so {false, 2, -1} puts the first pasted cell into depths[2] and the
    // next into resistivity[2][0].
    PasteAnchor anchor;
    std::string clipboard;
    // Cells taken, cells skipped as unreadable, cells left out for lack of room, and the places of
    // the skipped ones. An empty cell counts as taken, because it clears its box: the 3 x 4 block
    // gives 11 taken and 1 skipped.
    PasteResult expected;
    // A plain function pointer, so the lambdas in the list can capture nothing and see only the
    // record they are given.
    void (*check)(const MeasurementRecord&);
  };
  // The left-out counts follow from the shape of the block. At row 799, column 8, a 3 x 3 block
  // finds two columns and two rows, so 4 cells fit and 5 do not. In the water levels only the
  // first pasted row has a place: from level 7, three cells fit, while the fourth and both cells
  // of the second row are left out.
  const Case cases[] = {
      {"3 x 4 block with an empty cell, a word and full-width digits", {false, 2, -1},
       "10.5\t1\t2\t3\r\n11\t\tabc\t１２．５\r\n11.5\t4\t5\t6\r\n",
       {11, 1, 0, {{3, 1, false}}},
       [](const MeasurementRecord& r) {
         EXPECT_EQ(r.depths[2], 10.5f);
         EXPECT_EQ(r.resistivity[2][0], 1.0f);
         EXPECT_EQ(r.resistivity[2][2], 3.0f);
         EXPECT_EQ(r.depths[3], 11.0f);
         EXPECT_EQ(r.resistivity[3][0], 0.0f) << "an empty cell clears its box";
         EXPECT_EQ(r.resistivity[3][1], 0.0f) << "a word empties its box: no value from neither side stays";
         EXPECT_EQ(r.resistivity[3][2], 12.5f);
         EXPECT_EQ(r.resistivity[4][2], 6.0f);
       }},
      {"wider than the columns left and deeper than row 800", {false, 799, 8}, "1\t2\t3\n4\t5\t6\n7\t8\t9\n",
       {4, 0, 5, {}},
       [](const MeasurementRecord& r) {
         EXPECT_EQ(r.resistivity[799][8], 1.0f);
         EXPECT_EQ(r.resistivity[799][9], 2.0f);
         EXPECT_EQ(r.resistivity[800][9], 5.0f);
       }},
      {"a single value", {false, 0, 4}, "0.75\n", {1, 0, 0, {}},
       [](const MeasurementRecord& r) { EXPECT_EQ(r.resistivity[0][4], 0.75f); }},
      {"a block into the water levels fills the levels to the right", {true, 0, 7}, "3.1\t\t3.3\t3.4\n9\t9\n",
       {3, 0, 3, {}},
       [](const MeasurementRecord& r) {
         EXPECT_EQ(r.waterLevels[7], 3.1f);
         EXPECT_EQ(r.waterLevels[8], noWaterLevel) << "an empty cell is no level";
         EXPECT_EQ(r.waterLevels[9], 3.3f);
         EXPECT_EQ(r.waterLevels[6], noWaterLevel);
       }},
      {"1e40 cannot be held: the box is emptied, not left at its old value", {false, 3, 0}, "1.5\t1e40\n",
       {1, 1, 0, {{3, 1, false}}},
       [](const MeasurementRecord& r) {
         EXPECT_EQ(r.resistivity[3][0], 1.5f);
         EXPECT_EQ(r.resistivity[3][1], 0.0f);
       }},
      {"a word among the levels is no level", {true, 0, 0}, "2.5\tx\n", {1, 1, 0, {{0, 1, true}}},
       [](const MeasurementRecord& r) {
         EXPECT_EQ(r.waterLevels[0], 2.5f);
         EXPECT_EQ(r.waterLevels[1], noWaterLevel);
       }},
  };
  for (const Case& c : cases) {
    MeasurementRecord rec = emptyRecord();
    // Old values in the boxes that the cases empty. On a blank record the checks for 0 would pass
    // even if pasteBlock left those boxes alone.
    rec.resistivity[3][0] = 9.0f;
    rec.resistivity[3][1] = 7.0f;
    const PasteResult got = pasteBlock(rec, c.anchor, parseDelimitedText(c.clipboard));
    EXPECT_EQ(got.taken, c.expected.taken) << c.what;
    EXPECT_EQ(got.skipped, c.expected.skipped) << c.what;
    EXPECT_EQ(got.leftOut, c.expected.leftOut) << c.what;
    EXPECT_EQ(got.skippedCells, c.expected.skippedCells) << c.what;
    EXPECT_TRUE(rec.modified) << c.what;
    c.check(rec);
  }
}

TEST(GridTable, CopiesTheSampleSurveyAsSpreadsheetText) {
  const MeasurementRecord rec = sampleRecord();
  const std::string text = tabSeparatedText(gridTable(rec));
  const std::string head =
      "No.\t深度(m)\t投入前\t投入直後\t5分後\t10分後\t15分後\t30分後\t60分後\t90分後\t120分後\t240分後\r\n"
      "孔内水位\t\t3.05\t3.02\t3.03\t3.04\t3.04\t3.05\t3.05\t3.06\t3.06\t3.07\r\n"
      "1\t3.50\t5.75\t0.42\t0.43\t0.44\t0.44\t0.46\t0.50\t0.54\t0.58\t0.73\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  const Table t = gridTable(rec);
  // The caption line, the water-level line and rows 0 to lastRow make lastRow + 3 lines. The
  // printed row number is one more than the index, hence lastRow + 1 in the last line.
  ASSERT_EQ(t.size(), static_cast<std::size_t>(rec.lastRow) + 3);
  EXPECT_EQ(t.back().front(), std::to_string(rec.lastRow + 1));
}

TEST(GridTable, KeepsRowsTypedBelowAnEmptyRow) {
  MeasurementRecord rec = emptyRecord();
  rec.resistivity[0][0] = 1.0f;
  rec.resistivity[5][7] = 2.0f;  // row 1 ends the counted rows; row 5 still holds a value
  const Table t = gridTable(rec);
  // Two heading lines and rows 0 to 5: the table runs to the last row holding a value, not to the
  // first gap. In each line the number and depth come first, so time column 7 is cell 9.
  ASSERT_EQ(t.size(), 2u + 6u);
  EXPECT_EQ(t.back()[9], "2.00");
}

TEST(CsvFile, WritesTheSampleAndReadsItBackToTheSameGrid) {
  struct Case {
    const char* what;
    std::array<const char*, 3> labels;  // columns 2..4; nullptr keeps the sample's
    std::string head;                   // the first bytes of the caption line
  };
  const Case cases[] = {
      {"the sample survey", {nullptr, nullptr, nullptr},
       "No.,\x90[\x93x(m),\x93\x8a\x93\xfc\x91O,"},
      // A comma, a quote and a line break in a label: quoted, the quote doubled, the break kept.
      {"labels that must be quoted", {"5,分後", "\"10\"分後", "15分\r\n後"},
       encodeCp932("No.,深度(m),投入前,投入直後,\"5,分後\",\"\"\"10\"\"分後\",\"15分\r\n後\",30分後,")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder tmp;
    MeasurementRecord rec = sampleRecord();
    for (int k = 0; k < 3; ++k)
      if (c.labels[k]) rec.timeLabels[2 + k] = c.labels[k];
    const CsvWrite w = writeCsvFile(tmp.file("sample.csv"), rec);
    ASSERT_TRUE(w.write.ok);
    EXPECT_TRUE(w.lossless);
    const std::string bytes = test::readBytes(tmp.file("sample.csv"));
    EXPECT_EQ(bytes.substr(0, c.head.size()), c.head) << "code page 932";
    // The line break in the search text ties the match to the start of a line, so it finds the row
    // numbered 1 and not, say, the end of row 11.
    EXPECT_NE(bytes.find("\r\n1,3.50,5.75,"), std::string::npos);

    // Reading into a blank record means that nonzero depths and boxes that match below must have
    // come from the file.
    MeasurementRecord back = emptyRecord();
    const TableRead r = readCsvFile(tmp.file("sample.csv"), back);
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.badLines.empty());
    // Floats are compared exactly on purpose: a value that lost digits when written as text would
    // fail here.
    EXPECT_EQ(back.depths, rec.depths);
    for (int col = 0; col < kTimeColumns; ++col) {
      EXPECT_EQ(back.waterLevels[col], rec.waterLevels[col]);
      EXPECT_EQ(back.timeLabels[col], rec.timeLabels[col]);
    }
    // ASSERT_EQ stops at the first box that differs, so one shifted column does not print a
    // failure for nearly the whole grid.
    for (int row = 0; row < kRowCount; ++row)
      for (int col = 0; col < kTimeColumns; ++col)
        ASSERT_EQ(back.resistivity[row][col], rec.resistivity[row][col]) << row << "," << col;
    EXPECT_EQ(back.lastRow, rec.lastRow);
    EXPECT_TRUE(back.modified);
  }
}

TEST(CsvFile, ReadsQuotesUtf8WithAByteOrderMarkAndTabsAndListsBadLines) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<BadTableLine> badLines;
    // The line in the file, then the box as zero-based row, time column and water-level flag. A
    // bad cell does not make its line bad: the line still counts as taken and its other cells are
    // kept.
    std::vector<BadTableCell> badCells;
    void (*check)(const MeasurementRecord&);
    // Caption and water-level lines count as well as rows, so the first case takes 3. A blank line
    // is neither taken nor bad.
    int takenLines;
    int badLineCount = -1;  // -1: as many as listed
    int badCellCount = -1;
  };
  std::string manyBadLines, manyBadCells;
  std::vector<BadTableLine> firstBadLines;
  std::vector<BadTableCell> firstBadCells;
  // 150 faults of each kind, with only the first kBadLinesListed expected in the lists while the
  // counts still reach 150. The lines of manyBadCells have no row number, so line i falls into row
  // index i - 1, with i as its depth.
  for (int i = 1; i <= 150; ++i) {
    manyBadLines += "x\n";
    manyBadCells += "," + std::to_string(i) + ",a\n";
    if (i <= static_cast<int>(kBadLinesListed)) {
      firstBadLines.push_back({i, 0});
      firstBadCells.push_back({i, {i - 1, 0, false}});
    }
  }
  // The picture case gives its length, 16, because the bytes contain zeros at which a string built
  // from the bare literal would end.
  const Case cases[] = {
      {"UTF-8 with a byte-order mark, quoted label with a comma",
       "\xEF\xBB\xBFNo.,深度(m),\"投入,前\",直後\r\n孔内水位,,3.5,\r\n1,1.00,5,6\r\n",
       {},
       {},
       [](const MeasurementRecord& r) {
         EXPECT_EQ(r.timeLabels[0], "投入,前");
         EXPECT_EQ(r.timeLabels[1], "直後");
         EXPECT_EQ(r.timeLabels[2], "");
         EXPECT_EQ(r.waterLevels[0], 3.5f);
         EXPECT_EQ(r.waterLevels[1], noWaterLevel);
         EXPECT_EQ(r.resistivity[0][1], 6.0f);
       },
       3},
      {"tabs, rows placed by their numbers, bad lines listed with the row they name, a bad cell alone left empty",
       "No.\t深度(m)\tA\n3\t2.5\t1\nx\t1\t1\n4\t3\tabc\n900\t1\t1\n\n5\t3.5\t2\t\t\t\t\t\t\t\t\t\t7\n"
       "\tabc\tdef\n",
       {{3, 0}, {5, 900}, {7, 5}, {8, 5}},
       {{4, {3, 0, false}}},
       [](const MeasurementRecord& r) {
         EXPECT_EQ(r.depths[2], 2.5f);
         EXPECT_EQ(r.resistivity[2][0], 1.0f);
         EXPECT_EQ(r.depths[3], 3.0f) << "the depth of the line with a bad cell is kept";
         EXPECT_EQ(r.resistivity[3][0], 0.0f);
         EXPECT_EQ(r.depths[4], 0.0f);
       },
       3},
      {"code page 932 without captions keeps the labels", std::string("1,2,3\r\n,4,5\r\n"), {}, {},
       [](const MeasurementRecord& r) {
         EXPECT_EQ(r.timeLabels[0], "投入前");
         EXPECT_EQ(r.depths[0], 2.0f);
         EXPECT_EQ(r.depths[1], 4.0f) << "a row without a number follows the one before";
         EXPECT_EQ(r.resistivity[1][0], 5.0f);
       },
       2},
      // A picture chosen by mistake: no line of the table, so the window keeps its grid.
      {"a file without one line of the table", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {},
       [](const MeasurementRecord&) {}, 0},
      {"a cell longer than a line keeps makes its line bad; blanks around a cell do not count",
       "1,2\r\n2," + std::string(kMaxLineBytes + 1, '9') + "\r\n3," + std::string(kMaxLineBytes, ' ') + "4" +
           std::string(kMaxLineBytes, ' ') + "\r\n",
       {{2, 2}},
       {},
       [](const MeasurementRecord& r) {
         EXPECT_EQ(r.depths[0], 2.0f);
         EXPECT_EQ(r.depths[1], 0.0f);
         EXPECT_EQ(r.depths[2], 4.0f);
       },
       2},
      {"bad lines past the listed ones are counted", manyBadLines + "1,2\n", firstBadLines, {},
       [](const MeasurementRecord& r) { EXPECT_EQ(r.depths[0], 2.0f); }, 1, 150},
      {"bad cells past the listed ones are counted", manyBadCells, {}, firstBadCells,
       [](const MeasurementRecord& r) { EXPECT_EQ(r.depths[149], 150.0f); }, 150, 0, 150},
  };
  for (const Case& c : cases) {
    test::TempFolder tmp;
    MeasurementRecord rec = emptyRecord();
    // Set beforehand to show what a read keeps and what it replaces: the label stays when the file
    // has no caption line, while the depth of row 5 must be gone even where only bad lines name
    // that row.
    rec.timeLabels[0] = "投入前";
    rec.depths[4] = 9.0f;
    const TableRead r = readCsvFile(tmp.writeBytes("in.csv", c.bytes), rec);
    ASSERT_TRUE(r.opened) << c.what;
    EXPECT_EQ(r.badLines, c.badLines) << c.what;
    EXPECT_EQ(r.badCells, c.badCells) << c.what;
    EXPECT_EQ(r.badLineCount, c.badLineCount < 0 ? static_cast<int>(c.badLines.size()) : c.badLineCount) << c.what;
    EXPECT_EQ(r.badCellCount, c.badCellCount < 0 ? static_cast<int>(c.badCells.size()) : c.badCellCount) << c.what;
    EXPECT_EQ(r.takenLines, c.takenLines) << c.what;
    c.check(rec);
  }
  MeasurementRecord untouched = emptyRecord();
  EXPECT_FALSE(readCsvFile("/nonexistent/in.csv", untouched).opened);
}

// The file is read a block at a time: a line end, a doubled quote, a quoted line break or a
// character of several bytes that straddles two blocks reads as it does in the whole text.
TEST(CsvFile, ReadsBlockByBlockAsTheWholeTextReads) {
  // The pieces join into awkward places: one ends in CR and the next begins with LF, which
  // together are a single line end. Others hold doubled quotes, quoted line breaks, a bad line and
  // a tab inside a comma-separated cell.
  const std::string pieces[] = {
      "No.,深度(m),\"投入\"\"前\",直後\r\n", "孔内水位,,3.5,\r\n", "\"1\",1.5,\"2\r\n3\",4\r\n",
      "2,2.5,\"5\"\"\",6\r", "\n3,３．５,7,8\n", ",4.5,9,10\r\n", "\r\n\r\n", "x,1,2\r\n", "\"a\nb\",1\r\n", "No.,深度(m),B \t C,\"D\t \"\r\n",
  };
  for (const bool utf8 : {true, false}) {
    // Lines of every kind, shifted by one byte after another against the block boundaries.
    std::string text;
    // Grows to at least four times 65536 bytes. The 0 to 6 blanks put before each round change the
    // spacing, so that different bytes of the pieces fall on the block boundaries.
    for (int round = 0; text.size() < 4 * 65536; ++round) {
      text += std::string(static_cast<std::size_t>(round % 7), ' ');
      for (const std::string& p : pieces) text += p;
    }
    const std::string bytes = utf8 ? text : encodeCp932(text);
    test::TempFolder tmp;
    MeasurementRecord streamed = emptyRecord();
    const TableRead r = readCsvFile(tmp.writeBytes("in.csv", bytes), streamed);
    MeasurementRecord whole = emptyRecord();
    std::vector<int> lines;
    // The reference result: the same bytes decoded and split in one go. The line numbers are
    // handed on so that bad lines can be compared by their place in the file.
    const TableRead w = applyTable(whole, parseDelimitedText(decodeTableFile(bytes), &lines), lines);
    ASSERT_TRUE(r.opened) << utf8;
    EXPECT_EQ(r.takenLines, w.takenLines) << utf8;
    EXPECT_EQ(r.badLineCount, w.badLineCount) << utf8;
    EXPECT_EQ(r.badLines, w.badLines) << utf8;
    EXPECT_EQ(r.badCellCount, w.badCellCount) << utf8;
    EXPECT_EQ(r.badCells, w.badCells) << utf8;
    EXPECT_EQ(streamed.depths, whole.depths) << utf8;
    EXPECT_EQ(streamed.resistivity, whole.resistivity) << utf8;
    EXPECT_EQ(streamed.timeLabels, whole.timeLabels) << utf8;
    // A fixed value besides the comparisons, which would also hold if both ways were wrong alike.
    // Each round ends with this caption line, so its labels are the last ones applied.
    EXPECT_EQ(streamed.timeLabels[0], "B \t C") << utf8;
    EXPECT_EQ(streamed.waterLevels, whole.waterLevels) << utf8;
  }
}

TEST(EditHistory, UndoesAndRedoesEachStepAndKnowsTheSavedState) {
  MeasurementRecord rec = emptyRecord();
  EditHistory h;
  // Makes the blank record the state that the last possible undo returns to.
  h.reset(rec);
  EXPECT_FALSE(h.canUndo());

  rec.surveyName = "A";
  rec.modified = true;
  EXPECT_TRUE(h.commit(rec));
  EXPECT_FALSE(h.commit(rec)) << "nothing changed since the last step";
  // Marks the step named "A" as the saved one. From here undo and redo set rec.modified by whether
  // they land on it: false at "A", true on the steps before and after.
  h.markSaved(rec);
  rec.modified = false;

  pasteBlock(rec, {false, 0, 0}, parseDelimitedText("1\t2\n3\t4\n"));
  EXPECT_TRUE(h.commit(rec));
  rec.resistivity[5][5] = 8.0f;  // typed, not yet committed

  // The typing was never committed, yet undo takes back only that and leaves the paste. The next
  // undo then removes all four pasted values together.
  ASSERT_TRUE(h.undo(rec));
  EXPECT_EQ(rec.resistivity[5][5], 0.0f) << "the typing is one step";
  EXPECT_EQ(rec.resistivity[0][0], 1.0f);
  EXPECT_TRUE(rec.modified);
  ASSERT_TRUE(h.undo(rec));
  EXPECT_EQ(rec.resistivity[0][0], 0.0f) << "the whole paste is one step";
  EXPECT_FALSE(rec.modified) << "back at the saved state";
  ASSERT_TRUE(h.undo(rec));
  EXPECT_EQ(rec.surveyName, "");
  EXPECT_TRUE(rec.modified);
  EXPECT_FALSE(h.undo(rec));

  ASSERT_TRUE(h.redo(rec));
  EXPECT_EQ(rec.surveyName, "A");
  EXPECT_FALSE(rec.modified);
  ASSERT_TRUE(h.redo(rec));
  EXPECT_EQ(rec.resistivity[1][1], 4.0f);

  // A change of the chart format is not undone and keeps the record modified.
  rec.format.plotMax = 5;
  // Lands on the saved step "A", which left the record unmodified a moment ago; only the changed
  // format makes it modified now.
  ASSERT_TRUE(h.undo(rec));
  EXPECT_EQ(rec.format.plotMax, 5);
  EXPECT_TRUE(rec.modified);

  // A new edit after an undo drops what could be redone.
  rec.tester = "B";
  EXPECT_TRUE(h.commit(rec));
  EXPECT_FALSE(h.canRedo());
}

TEST(EditHistory, KeepsABoundedNumberOfSteps) {
  MeasurementRecord rec = emptyRecord();
  EditHistory h;
  h.reset(rec);
  for (std::size_t i = 0; i < EditHistory::kMaxSteps + 50; ++i) {
    // A different value each time, since commit records no step when nothing has changed.
    rec.resistivity[0][0] = static_cast<float>(i + 1);
    h.commit(rec);
  }
  std::size_t undone = 0;
  while (h.undo(rec)) ++undone;
  EXPECT_EQ(undone, EditHistory::kMaxSteps);
  // The oldest steps are the ones dropped. The values run from 1 to kMaxSteps + 50, and going back
  // kMaxSteps steps from the last ends at 50.
  EXPECT_EQ(rec.resistivity[0][0], 50.0f);
}

}  // namespace
}  // namespace kelvora
