// The row and column commands through the window: which values move, rowSpan and the
// scroll bar, the column clipboard, and the focus returning to its box.
#include <QAction>
#include <QPushButton>

#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

// A record whose rows 0..rows-1 hold depths r + 1 and values 10 × column + r + 0.5.
void fill(MainWindowHarness& h, int rows) {
  MeasurementRecord& r = h.record();
  for (int row = 0; row < rows; ++row) {
    r.depths[row] = float(row + 1);
    for (int c = 0; c < 10; ++c) r.resistivity[row][c] = float(10 * c + row) + 0.5f;
  }
  r.recountRows();
  h.editor().setTopRow(0);
  h.editor().refreshGrid();
  r.modified = false;
}

float value(MainWindowHarness& h, int row, int c) { return h.record().resistivity[row][c]; }

}  // namespace

class TestMainRowColumn : public QObject {
  Q_OBJECT

 private slots:
  void insertRowInOneColumn() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 20);
    h.editor().setTopRow(2);
    h.editor().refreshGrid();
    QVERIFY(h.focus(h.f().R0[2 * 15 + 3]));  // record row 5, column 2
    QTest::mouseClick(h.f().CmdIns, Qt::LeftButton);
    QCOMPARE(value(h, 5, 2), 0.0f);
    QCOMPARE(value(h, 6, 2), 25.5f);
    QCOMPARE(value(h, 20, 2), 39.5f);  // the last value moved past rowSpan
    QCOMPARE(value(h, 5, 1), 15.5f);
    QCOMPARE(h.record().depths[5], 6.0f);
    QCOMPARE(h.record().rowSpan, std::int16_t(19));
    QVERIFY(h.f().R0[2 * 15 + 3]->text().isEmpty());
    QVERIFY(h.record().modified);
    QTRY_COMPARE(h.focused(), h.f().R0[2 * 15 + 3]);
  }

  void insertDepthRowGrowsRange() {
    MainWindowHarness h;
    QVERIFY(h.start());
    for (int r = 0; r < 15; ++r) h.record().depths[r] = float(r + 1);
    h.editor().refreshGrid();
    QCOMPARE(h.record().rowSpan, std::int16_t(14));
    QVERIFY(!h.f().VScroll1->isEnabled());
    QVERIFY(h.focus(h.f().Bbdep[0]));
    QTest::mouseClick(h.f().CmdIns, Qt::LeftButton);
    QCOMPARE(h.record().depths[0], 0.0f);
    QCOMPARE(h.record().depths[1], 1.0f);
    QCOMPARE(h.record().depths[15], 15.0f);
    QCOMPARE(h.record().rowSpan, std::int16_t(15));
    QVERIFY(h.f().VScroll1->isEnabled());
    QCOMPARE(h.f().VScroll1->maximum(), 15);
    QTRY_COMPARE(h.focused(), h.f().Bbdep[0]);
    QVERIFY(h.f().Bbdep[0]->text().isEmpty());  // viewport row 0 takes no depth step
  }

  void insertWholeRowAtRecordEnd() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 801);
    QCOMPARE(h.record().rowSpan, std::int16_t(800));
    h.editor().setTopRow(786);
    h.editor().refreshGrid();
    QVERIFY(h.focus(h.f().Dno[13]));  // record row 799
    h.f().actRowInsert->trigger();
    QCOMPARE(h.record().rowSpan, std::int16_t(800));
    QCOMPARE(value(h, 799, 0), 0.0f);
    QCOMPARE(value(h, 800, 0), 799.5f);  // row 800's old value is gone
    QCOMPARE(h.record().depths[799], 0.0f);
    QCOMPARE(h.focused(), h.f().Dno[13]);
  }

  void deleteWholeLastRowOfFifteen() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 15);
    QCOMPARE(h.record().rowSpan, std::int16_t(14));
    QVERIFY(h.focus(h.f().Dno[14]));
    QTest::mouseClick(h.f().CmdDel, Qt::LeftButton);
    QCOMPARE(h.record().rowSpan, std::int16_t(13));
    QCOMPARE(value(h, 14, 0), 0.0f);
    QCOMPARE(h.record().depths[14], 0.0f);
    QVERIFY(!h.f().VScroll1->isEnabled());
    QCOMPARE(h.f().VScroll1->maximum(), 14);
    QTRY_COMPARE(h.focused(), h.f().Dno[14]);
    // Row 14 is now beyond rowSpan: a further delete there does nothing.
    h.record().modified = false;
    h.f().actRowDelete->trigger();
    QCOMPARE(h.record().rowSpan, std::int16_t(13));
    QVERIFY(!h.record().modified);
  }

  // Rows after an empty row stay in reach: after a save has recounted the rows (which ends
  // the data at the empty row), deleting that empty row moves every row below it up, and the
  // scroll bar still reaches the last of them.
  void rowsAfterAnEmptyRowStayInReach() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 20);
    for (int c = 0; c < 10; ++c) h.record().resistivity[9][c] = 0.0f;
    h.record().depths[9] = 0.0f;
    h.record().recountRows();  // as Save does before writing
    QCOMPARE(h.record().lastRow, std::int16_t(8));
    h.editor().refreshGrid();
    QVERIFY(h.f().VScroll1->isEnabled());
    QCOMPARE(h.f().VScroll1->maximum(), 19);
    QVERIFY(h.focus(h.f().Dno[9]));
    h.f().actRowDelete->trigger();
    QCOMPARE(value(h, 9, 0), 10.5f);
    QCOMPARE(value(h, 18, 0), 19.5f);
    QCOMPARE(value(h, 19, 0), 0.0f);
    QCOMPARE(h.record().depths[18], 20.0f);
    QVERIFY(h.f().VScroll1->isEnabled());
    QVERIFY(h.f().VScroll1->maximum() >= 18);
    h.f().VScroll1->setValue(h.f().VScroll1->maximum());
    QCOMPARE(h.f().R0[(18 - h.editor().topRow())]->text(), QStringLiteral("19.50"));
  }

  void deleteWholeRowMovesViewAndFocus() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 31);  // rowSpan 30
    h.editor().setTopRow(16);
    h.editor().refreshGrid();
    QVERIFY(h.focus(h.f().Dno[4]));  // record row 20
    h.f().actRowDelete->trigger();
    QCOMPARE(h.record().rowSpan, std::int16_t(29));
    QCOMPARE(h.editor().topRow(), 15);  // the view moved up to end at rowSpan
    QCOMPARE(value(h, 20, 0), 21.5f);
    QTRY_COMPARE(h.focused(), h.f().Dno[5]);
  }

  void deleteDepthKeepsRangeWhileLastRowHasValues() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 21);  // rowSpan 20, row 20 holds values
    QVERIFY(h.focus(h.f().Bbdep[3]));
    h.f().actRowDelete->trigger();
    QCOMPARE(h.record().depths[3], 5.0f);
    QCOMPARE(h.record().depths[20], 0.0f);
    QCOMPARE(h.record().rowSpan, std::int16_t(20));
    // With the last row's values gone, a depth delete shrinks the range.
    for (int c = 0; c < 10; ++c) h.record().resistivity[20][c] = 0.0f;
    h.f().actRowDelete->trigger();
    QCOMPARE(h.record().rowSpan, std::int16_t(19));
    QTRY_COMPARE(h.focused(), h.f().Bbdep[3]);
  }

  void deleteCellShiftsOneColumn() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 20);
    QVERIFY(h.focus(h.f().R0[4 * 15 + 2]));
    h.f().actRowDelete->trigger();
    QCOMPARE(value(h, 2, 4), 43.5f);
    QCOMPARE(value(h, 19, 4), 0.0f);
    QCOMPARE(value(h, 2, 3), 32.5f);
    QCOMPARE(h.record().rowSpan, std::int16_t(19));
    QCOMPARE(h.focused(), h.f().R0[4 * 15 + 2]);
  }

  void copyPasteAndClear() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 20);
    const std::string label4 = h.record().timeLabels[4];
    const float level4 = h.record().waterLevels[4];
    QVERIFY(h.focus(h.f().R0[0 * 15 + 6]));
    h.f().actColumnCopy->trigger();
    QVERIFY(!h.record().modified);
    QVERIFY(h.focus(h.f().R0[4 * 15 + 6]));
    h.f().actColumnPaste->trigger();
    for (int r = 0; r <= 19; ++r) QCOMPARE(value(h, r, 4), value(h, r, 0));
    QCOMPARE(h.record().timeLabels[4], label4);
    QCOMPARE(h.record().waterLevels[4], level4);
    QVERIFY(h.record().modified);
    QCOMPARE(h.f().R0[4 * 15]->text(), QStringLiteral("0.50"));
    QCOMPARE(h.focused(), h.f().R0[4 * 15 + 6]);
    // Clear is a cut: pasting into the same column restores it.
    QVERIFY(h.focus(h.f().R0[3 * 15]));
    h.f().actColumnClear->trigger();
    QCOMPARE(value(h, 7, 3), 0.0f);
    QVERIFY(h.f().R0[3 * 15 + 7]->text().isEmpty());
    QCOMPARE(h.f().Tm[3]->text(), QStringLiteral("10分後"));
    h.f().actColumnPaste->trigger();
    QCOMPARE(value(h, 7, 3), 37.5f);
  }

  void pasteFromEmptyClipboardDoesNothing() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 20);
    QVERIFY(h.focus(h.f().R0[2 * 15]));
    h.f().actColumnPaste->trigger();  // never filled
    QCOMPARE(value(h, 0, 2), 20.5f);
    QVERIFY(!h.record().modified);
    QVERIFY(h.focus(h.f().R0[9 * 15]));
    for (int r = 0; r < 20; ++r) h.record().resistivity[r][9] = 0.0f;
    h.f().actColumnCopy->trigger();  // filled from an empty column
    QVERIFY(h.focus(h.f().R0[2 * 15]));
    h.f().actColumnPaste->trigger();
    QCOMPARE(value(h, 0, 2), 20.5f);
    QVERIFY(!h.record().modified);
  }

  void insertColumnAtZero() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 20);
    for (int c = 0; c < 10; ++c) h.record().waterLevels[c] = 3.0f + 0.01f * c;
    h.editor().refreshColumnHeaders();
    const auto stylesBefore = h.record().format.columnStyles;
    const auto labelsBefore = h.record().timeLabels;
    QVERIFY(h.focus(h.f().R0[5]));
    h.prompts.yesNoAnswers = {true};
    h.f().actColumnInsert->trigger();
    QCOMPARE(h.prompts.shown.size(), 1);  // column 9 held values: asked, and はい
    QCOMPARE(h.f().Tm[0]->text(), QStringLiteral("分後"));
    QVERIFY(h.f().WL[0]->text().isEmpty());
    QCOMPARE(h.record().waterLevels[0], noWaterLevel);
    QCOMPARE(value(h, 3, 0), 0.0f);
    for (int c = 1; c < 10; ++c) {
      QCOMPARE(h.record().timeLabels[c], labelsBefore[c - 1]);
      QCOMPARE(h.record().waterLevels[c], 3.0f + 0.01f * (c - 1));
      QCOMPARE(value(h, 3, c), float(10 * (c - 1) + 3) + 0.5f);
    }
    for (int c = 0; c < 10; ++c) QCOMPARE(h.record().format.columnStyles[c].colorIndex, stylesBefore[c].colorIndex);
    QVERIFY(h.record().modified);
    QCOMPARE(h.focused(), h.f().R0[5]);
  }

  // 列挿入 asks only when the last column holds a water level or a value; いいえ changes nothing.
  void insertColumnAsksWhenTheLastColumnHoldsValues_data() {
    QTest::addColumn<int>("what");  // 0 nothing in column 9, 1 a water level, 2 a value beyond row 14
    QTest::addColumn<bool>("asked");
    QTest::newRow("label only") << 0 << false;
    QTest::newRow("water level") << 1 << true;
    QTest::newRow("value in row 30") << 2 << true;
  }
  void insertColumnAsksWhenTheLastColumnHoldsValues() {
    QFETCH(int, what);
    QFETCH(bool, asked);
    MainWindowHarness h;
    QVERIFY(h.start());
    MeasurementRecord& r = h.record();
    for (int row = 0; row < 40; ++row) r.resistivity[row][0] = 1.0f;
    if (what == 1) r.waterLevels[9] = 2.5f;
    if (what == 2) r.resistivity[30][9] = 4.0f;
    r.recountRows();
    h.editor().refreshColumnHeaders();
    h.editor().refreshGrid();
    r.modified = false;
    QVERIFY(h.focus(h.f().R0[15 * 2]));
    h.prompts.yesNoAnswers = {false};
    h.f().actColumnInsert->trigger();
    QCOMPARE(h.prompts.shown.size(), asked ? 1 : 0);
    if (asked) {
      QCOMPARE(h.prompts.shown[0].caption, QStringLiteral("列の挿入"));
      QVERIFY(h.prompts.shown[0].text.startsWith(QStringLiteral("最後の列「240分後」に値があります。")));
      QCOMPARE(r.timeLabels[2], std::string("5分後"));  // いいえ: nothing moved
      QCOMPARE(r.timeLabels[9], std::string("240分後"));
      QVERIFY(!r.modified);
    } else {
      QCOMPARE(r.timeLabels[2], std::string("分後"));
      QVERIFY(r.modified);
    }
    QTRY_COMPARE(h.focused(), h.f().R0[15 * 2]);
  }

  void deleteColumnNine() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 20);
    h.record().waterLevels[9] = 2.5f;
    h.editor().refreshColumnHeaders();
    QVERIFY(h.focus(h.f().R0[9 * 15 + 1]));
    h.f().actColumnDelete->trigger();
    QVERIFY(h.f().Tm[9]->text().isEmpty());
    QVERIFY(h.record().timeLabels[9].empty());
    QCOMPARE(h.record().waterLevels[9], noWaterLevel);
    QCOMPARE(value(h, 1, 9), 0.0f);
    QCOMPARE(value(h, 1, 8), 81.5f);
    // The deleted values wait in the clipboard.
    h.f().actColumnPaste->trigger();
    QCOMPARE(value(h, 1, 9), 91.5f);
  }

  void deleteColumnShiftsLeft() {
    MainWindowHarness h;
    QVERIFY(h.start());
    fill(h, 20);
    QVERIFY(h.focus(h.f().R0[2 * 15]));
    h.f().actColumnDelete->trigger();
    QCOMPARE(h.f().Tm[2]->text(), QStringLiteral("10分後"));
    QCOMPARE(value(h, 0, 2), 30.5f);
    QCOMPARE(value(h, 0, 8), 90.5f);
    QCOMPARE(h.f().Tm[8]->text(), QStringLiteral("240分後"));
  }
};

QTEST_MAIN(TestMainRowColumn)
#include "tst_main_rowcolumn.moc"
