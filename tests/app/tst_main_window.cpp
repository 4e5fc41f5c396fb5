// The main window driven through its widgets: start-up, binding of the boxes, Enter chains,
// the depth step, scrolling, the scale box, command enabling and the shutdown path.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

#include "app/main/Messages.h"
#include "core/record/SettingsFile.h"
#include "core/text/FileIO.h"
#include "core/text/NumberText.h"
#include <QStatusBar>

#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

// Expected headings of the ten time columns, in column order, so entry c is compared with Tm[c].
// They hold for a start without a settings file; settingsFileAtStartUp shows a file replacing one
// of them.
const QString kDefaultLabels[10] = {"投入前", "投入直後", "5分後", "10分後", "15分後",
                                    "30分後", "60分後", "90分後", "120分後", "240分後"};

// Has to run before start(), because the window takes its settings from this file while starting.
// A failed QVERIFY here marks the test as failed but returns only from this helper, so the calling
// test runs on.
void writeSettingsLines(const QString& folder, const std::vector<std::string>& lines) {
  QVERIFY(writeLineFile(joinPath(folder.toStdString(), kSettingsFileName), lines).write.ok);
}

}  // namespace

// Each test starts its own harness, so no record or setting carries over unless a folder is passed
// on. R0 is indexed as column * 15 + viewport row; Bbdep and Dno go by viewport row, WL and Tm by
// column. The record row behind a box is topRow() + viewport row, while the record's own table is
// indexed [row][column]. With top row 25, R0[2 * 15 + 5] therefore shows resistivity[30][2].
class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void startUpDefaults() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QCOMPARE(f.CmbScl->currentText(), QStringLiteral("1/200"));
    QCOMPARE(f.CmbScl->count(), 7);
    QCOMPARE(f.CmbScl->itemText(0), QStringLiteral("1/50"));
    QCOMPARE(f.CmbScl->itemText(6), QStringLiteral("1/500"));
    // An empty level box and noWaterLevel in the record belong together: zero is a real level and
    // would show as 0.00.
    for (int c = 0; c < 10; ++c) {
      QCOMPARE(f.Tm[c]->text(), kDefaultLabels[c]);
      QVERIFY(f.WL[c]->text().isEmpty());
      QCOMPARE(h.record().waterLevels[c], noWaterLevel);
    }
    QCOMPARE(f.LblUnit->text(), QStringLiteral("kΩ･cm"));
    QCOMPARE(h.window->windowHandle()->title(), QStringLiteral("地下水検層 - 新規データ"));
    QCOMPARE(f.ZuBan1->toPlainText(), QStringLiteral("地下水検層解析図"));
    QCOMPARE(f.BVdep->text(), QStringLiteral("0.00"));
    QCOMPARE(f.Dno[0]->text(), QStringLiteral("1"));
    QCOMPARE(f.Dno[14]->text(), QStringLiteral("15"));
    QVERIFY(f.ChkZuIchi->isChecked());
    QVERIFY(f.OptNHoukou[0]->isChecked());
    // The bar's value is the record row shown at the bottom, counted from 0, that is topRow() +
    // 14. A new record fills just the 15 visible rows, so value and maximum are both 14 and there
    // is nothing to scroll.
    QVERIFY(!f.VScroll1->isEnabled());
    QCOMPARE(f.VScroll1->maximum(), 14);
    QCOMPARE(f.VScroll1->value(), 14);
    QVERIFY(!f.User1->text().isEmpty());
    // Filling the boxes at start-up must not count as an edit, or closing an untouched window
    // would ask about changes.
    QVERIFY(!h.record().modified);
    // Every grid control carries its control name.
    QVERIFY(h.window->findChild<QLineEdit*>(QStringLiteral("R0_149")) == f.R0[149]);
    QVERIFY(h.window->findChild<QLineEdit*>(QStringLiteral("Bbdep_14")) == f.Bbdep[14]);
  }

  void toolbarButtonsInOrder() {
    MainWindowHarness h;
    QVERIFY(h.start());
    const QStringList keys = {"新規作成", "開く", "保存", "上書保存", "描画", "測定記録", "プリンタ", "書式設定", "地層区分", "交換データ"};
    const QStringList tips = {"[ファイル]-[新規作成]", "[ファイル]-[開く]", "[ファイル]-[保存]", "[ファイル]-[上書保存]",
                              "[印刷]-[解析図]", "[印刷]-[測定記録]", "[印刷]-[プリンタ設定]", "[編集]-[書式設定]",
                              "[編集]-[地層区分]", "[編集]-[Bor交換データ]"};
    QStringList shownKeys;
    for (QAction* a : h.f().Toolbar1->actions()) {
      if (a->isSeparator()) continue;
      shownKeys << a->objectName();
      // The name has just been appended, so size() - 1 is this button's own index: 1 - 1 = 0 for
      // the first one. Separators are skipped above and don't shift the numbering.
      QCOMPARE(a->toolTip(), tips[shownKeys.size() - 1]);
      QVERIFY(!a->icon().isNull());
    }
    QCOMPARE(shownKeys, keys);
  }

  void settingsFileAtStartUp() {
    MainWindowHarness h;
    // The digit in Jikan2 counts columns from 0: the line replaces the label of Tm[2], which is
    // 5分後 by default. Values taken from the file leave the record unmodified, as the defaults do.
    writeSettingsLines(h.dir.path(), {"Scale=1/500", "Jikan2=3分後", "Tani2=Ω･m", "ZuIchi=0"});
    QVERIFY(h.start());
    QCOMPARE(h.f().CmbScl->currentText(), QStringLiteral("1/500"));
    QCOMPARE(h.record().scaleDenominator, 500.0f);
    QCOMPARE(h.f().Tm[2]->text(), QStringLiteral("3分後"));
    QCOMPARE(h.f().LblUnit->text(), QStringLiteral("Ω･m"));
    QVERIFY(!h.f().ChkZuIchi->isChecked());
    QVERIFY(!h.record().modified);
  }

  // Follows the default direction, downwards. A level box leads to the label of its own column,
  // and the label to the top resistivity box of that column: WL[3], Tm[3], then R0[3 * 15] =
  // R0[45], and on to R0[46] one row below.
  void enterChainDown() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.Chosamei));
    const QList<QWidget*> chain = {f.bvno, f.BVdep, f.GLHigt, f.CmbScl, f.TestDate, f.TestPsn, f.TxtKiji};
    for (QWidget* next : chain) {
      // Enter goes to whichever widget really has the focus, so each step depends on the one
      // before. QTRY_COMPARE keeps events running while it waits, which also accepts a focus
      // change that arrives later.
      h.enter(h.focused());
      QTRY_COMPARE(h.focused(), next);
    }
    QVERIFY(h.focus(f.WL[3]));
    h.enter(f.WL[3]);
    QTRY_COMPARE(h.focused(), f.Tm[3]);
    h.enter(f.Tm[3]);
    QTRY_COMPARE(h.focused(), f.R0[45]);
    h.enter(f.R0[45]);
    QTRY_COMPARE(h.focused(), f.R0[46]);
    QVERIFY(h.focus(f.ZuBan1));
    h.enter(f.ZuBan1);
    QTRY_COMPARE(h.focused(), f.Chosamei);
    QVERIFY(f.ZuBan1->toPlainText() == QStringLiteral("地下水検層解析図"));  // Enter typed nothing
  }

  // Rightwards, the levels and then the labels are walked as whole rows: WL[9] leads to Tm[0], and
  // Tm[9] to the first depth box. Within the grid a step to the right adds 15 to the index, so
  // R0[0] is followed by R0[15].
  void enterChainRight() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    f.OptNHoukou[1]->setChecked(true);
    QVERIFY(h.focus(f.WL[8]));
    h.enter(f.WL[8]);
    QTRY_COMPARE(h.focused(), f.WL[9]);
    h.enter(f.WL[9]);
    QTRY_COMPARE(h.focused(), f.Tm[0]);
    QVERIFY(h.focus(f.Tm[9]));
    h.enter(f.Tm[9]);
    QTRY_COMPARE(h.focused(), f.Bbdep[0]);
    h.enter(f.Bbdep[0]);
    QTRY_COMPARE(h.focused(), f.R0[0]);
    h.enter(f.R0[0]);
    QTRY_COMPARE(h.focused(), f.R0[15]);
    // With labels only in columns 0..5, Enter in column 5 goes to the next row's depth box.
    for (int c = 6; c < 10; ++c) h.f().Tm[c]->clear();
    // Index 5 * 15 + 2 = 77 is column 5 in viewport row 2. Columns 6 to 9 have lost their labels
    // and are passed over, so the next stop is Bbdep[3], the depth of row 3.
    QVERIFY(h.focus(f.R0[5 * 15 + 2]));
    h.enter(f.R0[5 * 15 + 2]);
    QTRY_COMPARE(h.focused(), f.Bbdep[3]);
    // The menu chooses the direction too.
    f.actDirectionDown->trigger();
    QVERIFY(f.OptNHoukou[0]->isChecked());
  }

  // Entering a row with an empty depth fills it with the depth above plus the difference of the
  // two depths above. After 5.00 and 5.25 the next is 5.25 + 0.25 = 5.50, then 5.75. Two rows are
  // needed for a difference, which is why row 1 stays empty.
  void automaticDepthStep() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.Bbdep[0]));
    h.type(f.Bbdep[0], QStringLiteral("5"));
    h.enter(f.Bbdep[0]);
    QTRY_COMPARE(h.focused(), f.Bbdep[1]);
    QVERIFY(f.Bbdep[1]->text().isEmpty());  // one row above only: no step
    QCOMPARE(f.Bbdep[0]->text(), QStringLiteral("5.00"));
    h.type(f.Bbdep[1], QStringLiteral("5.25"));
    h.enter(f.Bbdep[1]);
    QTRY_COMPARE(h.focused(), f.Bbdep[2]);
    QCOMPARE(f.Bbdep[2]->text(), QStringLiteral("5.50"));
    QCOMPARE(h.record().depths[2], 5.5f);
    // Entering a resistivity box of the next row steps its depth as well.
    QVERIFY(h.focus(f.R0[3 * 15 + 3]));
    // R0[3 * 15 + 3] is column 3 of row 3. Its row has no depth yet, so the step fills Bbdep[3]
    // although the focus never entered that box.
    QCOMPARE(f.Bbdep[3]->text(), QStringLiteral("5.75"));
  }

  // The step is worked out from record rows, not from the visible boxes. With top row 1, viewport
  // row 1 is record row 2; the rows above hold 2.5 and 2.0, the latter scrolled out of view, and
  // 2.5 + 0.5 gives 3.00.
  void depthStepFromRowScrolledOut() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    // Writing to the record directly doesn't touch the boxes, so refreshGrid() has to follow
    // before any text is compared. The span of 20 makes the record longer than the viewport.
    h.record().depths[0] = 2.0f;
    h.record().depths[1] = 2.5f;
    h.record().rowSpan = 20;
    h.editor().setTopRow(1);
    h.editor().refreshGrid();
    QCOMPARE(f.Dno[0]->text(), QStringLiteral("2"));
    QVERIFY(h.focus(f.Bbdep[0]));
    QCOMPARE(f.Bbdep[0]->text(), QStringLiteral("2.50"));
    QVERIFY(h.focus(f.Bbdep[1]));
    QCOMPARE(f.Bbdep[1]->text(), QStringLiteral("3.00"));
    QCOMPARE(h.record().depths[2], 3.0f);
    // Viewport row 0 is never filled.
    h.editor().setTopRow(4);
    h.editor().refreshGrid();
    QVERIFY(h.focus(f.Bbdep[0]));
    QVERIFY(f.Bbdep[0]->text().isEmpty());
  }

  // Enter in the bottom row scrolls by one and opens a record row while the focus stays in the
  // same box. After the first press the top row is 1, the bottom record row is 1 + 14 = 15, and
  // its number, counted from 1, is 16.
  void enterScrollsToRecordEnd() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.Bbdep[14]));
    h.enter(f.Bbdep[14]);
    QTRY_COMPARE(h.editor().topRow(), 1);
    QCOMPARE(h.record().rowSpan, 15);
    QVERIFY(f.VScroll1->isEnabled());
    QCOMPARE(f.VScroll1->maximum(), 15);
    QCOMPARE(f.Dno[14]->text(), QStringLiteral("16"));
    QCOMPARE(h.focused(), f.Bbdep[14]);
    // Another 785 presses bring the top row from 1 to 786. The bottom record row is then 786 + 14
    // = 800, the last one, which shows the number 801.
    for (int n = 1; n < 786; ++n) h.enter(f.Bbdep[14]);
    QCOMPARE(h.editor().topRow(), 786);
    QCOMPARE(h.record().rowSpan, 800);
    QCOMPARE(f.Dno[14]->text(), QStringLiteral("801"));
    QCOMPARE(f.VScroll1->maximum(), 800);
    QCOMPARE(f.VScroll1->value(), 800);
    // The record's end: Enter neither scrolls nor moves.
    h.enter(f.Bbdep[14]);
    QCOMPARE(h.editor().topRow(), 786);
    QCOMPARE(h.focused(), f.Bbdep[14]);
    // The arrows reach the rows Enter opened, up and down again.
    QVERIFY(h.focus(f.R0[0]));
    QTest::keyClick(f.R0[0], Qt::Key_Up);
    QCOMPARE(h.editor().topRow(), 785);
    QVERIFY(h.focus(f.R0[14]));
    QTest::keyClick(f.R0[14], Qt::Key_Down);
    QCOMPARE(h.editor().topRow(), 786);
    QTest::keyClick(f.R0[14], Qt::Key_Down);
    QCOMPARE(h.editor().topRow(), 786);
    QCOMPARE(h.record().rowSpan, 800);
  }

  // Enter may extend the row span but must not shorten it. The scroll to top row 11 puts record
  // row 25 at the bottom; taking that as the new span would cut 40 down to 25 and put the later
  // rows out of the scroll bar's reach.
  void enterRightAfterScrollingBackKeepsRange() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    h.record().rowSpan = 40;
    h.editor().setTopRow(10);
    h.editor().refreshGrid();
    f.OptNHoukou[1]->setChecked(true);
    QVERIFY(h.focus(f.R0[9 * 15 + 14]));
    h.enter(f.R0[9 * 15 + 14]);
    QTRY_COMPARE(h.focused(), f.Bbdep[14]);
    QCOMPARE(h.editor().topRow(), 11);
    QCOMPARE(h.record().rowSpan, 40);
    QCOMPARE(f.VScroll1->maximum(), 40);
  }

  void scrollBarMovesViewport() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    h.record().resistivity[30][2] = 7.25f;
    h.record().rowSpan = 60;
    h.editor().refreshGrid();
    // The value names the bottom row, so 14 + 25 = 39 puts record row 25 at the top. Record row 30
    // is then viewport row 5. Scrolling alone leaves the record unmodified.
    f.VScroll1->setValue(14 + 25);
    QCOMPARE(h.editor().topRow(), 25);
    QCOMPARE(f.R0[2 * 15 + 5]->text(), QStringLiteral("7.25"));
    QVERIFY(!h.record().modified);
  }

  void wheelOverGridScrolls() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.record().rowSpan = 60;
    h.editor().refreshGrid();
    QWidget* cell = h.f().R0[40];
    // A delta of -120 is one notch downwards. The event is sent to a grid box rather than to the
    // scroll bar, so the test covers the way from the box to the viewport. How many rows a notch
    // moves is left open; the bar only has to agree with the new top row.
    QWheelEvent down(QPointF(5, 5), cell->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(cell, &down);
    QVERIFY(h.editor().topRow() > 0);
    QCOMPARE(h.f().VScroll1->value(), h.editor().topRow() + 14);
  }

  // Typed into a grid box, then the wheel: the box is left as Enter leaves it before the grid
  // scrolls, and the focus follows its record row (what is typed next replaces that row's
  // value, as after Enter) or leaves the grid when the row scrolls out of view. No key ever
  // lands in the row that scrolled into the box.
  void typingAfterTheWheelStaysInItsRow_data() {
    // Here row is a record row, and positive notches scroll down. From top row 0, row 10 stays
    // visible while the new top is at most 10, and row 1 is gone once it reaches 2. The upward
    // case starts at top row 15, where row 20 stays visible down to a top row of 6.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("notches");
    QTest::addColumn<bool>("follows");
    QTest::newRow("row stays in view") << 10 << 1 << true;
    QTest::newRow("row scrolled out below the top") << 1 << 3 << false;
    QTest::newRow("wheel up, row stays in view") << 20 << -1 << true;
  }
  void typingAfterTheWheelStaysInItsRow() {
    QFETCH(int, row);
    QFETCH(int, notches);
    QFETCH(bool, follows);
    MainWindowHarness h;
    QVERIFY(h.start());
    MeasurementRecord& r = h.record();
    // Within a column each row gets a different value, such as 40.5 + i in column 4, so a key that
    // lands in the wrong row changes a value the test can recognise.
    for (int i = 0; i < 40; ++i) {
      r.depths[i] = float(i + 1);
      for (int c = 0; c < 10; ++c) r.resistivity[i][c] = float(10 * c + i) + 0.5f;
    }
    r.recountRows();
    h.editor().setTopRow(notches < 0 ? 15 : 0);
    h.editor().refreshGrid();
    const int top = h.editor().topRow();
    MainForm& f = h.f();
    QLineEdit* box = f.R0[4 * 15 + (row - top)];  // 15分後
    QVERIFY(h.focus(box));
    h.type(box, QStringLiteral("8.881"));
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    const int newTop = h.editor().topRow();
    // Without a scroll the checks below would prove nothing, since the box would still belong to
    // the row typed into.
    QVERIFY(newTop != top);
    QCOMPARE(r.resistivity[row][4], 8.88f);  // stored and rewritten as on Enter
    // The box stays where it is while the record moves under it. Had the wheel moved three rows
    // from top row 0, the box of record row 10 would now show row 13.
    const int nowInBox = newTop + (row - top);
    const float before = r.resistivity[nowInBox][4];
    QCOMPARE(box->text(), QString::fromStdString(format(before, "0.00")));
    QWidget* now = h.focused();
    if (follows) {
      QCOMPARE(now, f.R0[4 * 15 + (row - newTop)]);
      h.type(now, QStringLiteral("9"));
      QCOMPARE(r.resistivity[row][4], 9.0f);
    } else {
      // With its row out of view the focus must leave the grid altogether: the row commands are
      // off, and the 9 typed next changes neither the old row nor the one now in the box.
      QVERIFY(now != box);
      QVERIFY(!f.actRowInsert->isEnabled());
      h.type(now, QStringLiteral("9"));
      QCOMPARE(r.resistivity[row][4], 8.88f);
    }
    QCOMPARE(r.resistivity[nowInBox][4], before);
  }

  // Typing marks the record as modified at once, while the rounding to two decimals waits until
  // the box is left. The record then takes the rounded value, so it agrees with the text shown.
  void numericBoxesRewriteOnLeaving() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.R0[0]));
    h.type(f.R0[0], QStringLiteral("12.345"));
    QVERIFY(h.record().modified);
    QVERIFY(h.focus(f.R0[1]));
    QCOMPARE(f.R0[0]->text(), QStringLiteral("12.35"));
    QCOMPARE(h.record().resistivity[0][0], 12.35f);
    // Text that is not a number stores its leading number and shows it once left.
    h.type(f.R0[1], QStringLiteral("3.5abc"));
    QVERIFY(h.focus(f.R0[2]));
    QCOMPARE(f.R0[1]->text(), QStringLiteral("3.50"));
    QCOMPARE(h.record().resistivity[1][0], 3.5f);
    QVERIFY(h.focus(f.BVdep));
    // 30.125 is exact in binary and therefore a true half. It has to become 30.13; rounding halves
    // to even would give 30.12.
    MainWindowHarness::retype(f.BVdep, QStringLiteral("30.125"));
    QVERIFY(h.focus(f.GLHigt));
    QCOMPARE(f.BVdep->text(), QStringLiteral("30.13"));
    QCOMPARE(h.record().boringDepth, 30.13f);
    MainWindowHarness::retype(f.GLHigt, QStringLiteral("-1.5"));
    QVERIFY(h.focus(f.TestDate));
    QCOMPARE(f.GLHigt->text(), QStringLiteral("-1.50"));
    // The record gets the date without leading zeros while it is being typed, but the box is
    // rewritten only when left, so that the text doesn't change under the cursor.
    h.type(f.TestDate, QStringLiteral("2007/04/03"));
    QCOMPARE(h.record().testDate, std::string("2007/4/3"));
    QVERIFY(h.focus(f.TestPsn));
    QCOMPARE(f.TestDate->text(), QStringLiteral("2007/4/3"));
  }

  void waterLevelBoxes() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.WL[2]));
    // 999 stands for no level and clears the box during typing, without waiting for the focus to
    // leave. The record already held noWaterLevel, yet the entry still counts as a change.
    h.type(f.WL[2], QStringLiteral("999"));
    QVERIFY(f.WL[2]->text().isEmpty());
    QCOMPARE(h.record().waterLevels[2], noWaterLevel);
    QVERIFY(h.record().modified);
    h.type(f.WL[2], QStringLiteral("0"));
    QCOMPARE(h.record().waterLevels[2], 0.0f);
    QVERIFY(h.focus(f.WL[3]));
    QCOMPARE(f.WL[2]->text(), QStringLiteral("0.00"));
    QVERIFY(f.WL[3]->text().isEmpty());
    QVERIFY(h.focus(f.WL[4]));
    QVERIFY(f.WL[3]->text().isEmpty());  // an empty box stays empty
    QCOMPARE(h.record().waterLevels[3], noWaterLevel);
  }

  void textBoxesStore() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.Chosamei));
    h.type(f.Chosamei, QStringLiteral("地下水調査"));
    QCOMPARE(h.record().surveyName, std::string("地下水調査"));
    QVERIFY(h.focus(f.Tm[4]));
    MainWindowHarness::retype(f.Tm[4], QStringLiteral("20分後"));
    QCOMPARE(h.record().timeLabels[4], std::string("20分後"));
    QVERIFY(h.focus(f.TxtKiji));
    h.type(f.TxtKiji, QStringLiteral("晴れ"));
    QCOMPARE(h.record().notes, std::string("晴れ"));  // stored at once, not on leaving
    // The typing above has set the flag already. Clearing it makes the last check depend on the
    // click alone.
    h.record().modified = false;
    // The click is aimed near the left edge, at the check mark, because a check box wider than its
    // caption ignores clicks in the empty space beside it. The choice is kept in the settings, not
    // the record, but marks the record as modified all the same.
    QTest::mouseClick(f.ChkZuIchi, Qt::LeftButton, {}, QPoint(6, f.ChkZuIchi->height() / 2));
    QCOMPARE(h.state.settings.titleOnTop, std::int16_t(0));
    QVERIFY(h.record().modified);
  }

  void scaleBoxMustBeginWithOneSlash() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.CmbScl));
    f.CmbScl->lineEdit()->selectAll();
    h.type(f.CmbScl, QStringLiteral("200"));
    QCOMPARE(h.record().scaleText, std::string("200"));
    // The focus does reach TestDate first and is sent back afterwards, so the return has to be
    // waited for. The faulty text has been stored meanwhile.
    QVERIFY(h.focus(f.TestDate));
    QTRY_COMPARE(h.focused(), static_cast<QWidget*>(f.CmbScl));
    QCOMPARE(f.StatusBar1->currentMessage(), QStringLiteral("図の縮尺は「1/」で始めてください（例: 1/200）。"));
    f.CmbScl->lineEdit()->selectAll();
    h.type(f.CmbScl, QStringLiteral("1/250"));
    QCOMPARE(h.record().scaleDenominator, 250.0f);
    QVERIFY(h.focus(f.TestDate));
    // Gives a delayed return of the focus time to happen. Without the wait the comparison could
    // pass before the box took the focus back.
    QTest::qWait(20);
    QCOMPARE(h.focused(), f.TestDate);
    // Choosing from the list stores the choice.
    f.CmbScl->setCurrentIndex(0);
    QCOMPARE(h.record().scaleText, std::string("1/50"));
    QCOMPARE(h.record().scaleDenominator, 50.0f);
  }

  // A scale the chart cannot use is noted on leaving; a full-width scale becomes half-width.
  void scaleBoxNotesWhatTheChartCannotUse_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<float>("denominator");
    QTest::addColumn<bool>("noted");
    // Two separate rules meet here: the beginning 1/ decides whether the focus may leave, and the
    // denominator whether the chart can be drawn. 1/0 and 1/abc both store 0, so they are noted
    // but don't hold the focus.
    QTest::newRow("1/0") << "1/0" << "1/0" << 0.0f << true;
    QTest::newRow("1/abc") << "1/abc" << "1/abc" << 0.0f << true;
    QTest::newRow("１／２５０") << "１／２５０" << "1/250" << 250.0f << false;
    QTest::newRow("1/500") << "1/500" << "1/500" << 500.0f << false;
  }
  void scaleBoxNotesWhatTheChartCannotUse() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(float, denominator);
    QFETCH(bool, noted);
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.CmbScl));
    f.CmbScl->lineEdit()->selectAll();
    h.type(f.CmbScl, typed);
    QVERIFY(h.focus(f.TestDate));
    QCOMPARE(f.CmbScl->currentText(), shown);
    QCOMPARE(h.record().scaleText, shown.toStdString());
    QCOMPARE(h.record().scaleDenominator, denominator);
    QCOMPARE(f.StatusBar1->currentMessage().contains(QStringLiteral("解析図を描けません")), noted);
    QTest::qWait(20);
    QCOMPARE(h.focused(), static_cast<QWidget*>(f.TestDate));  // not trapped: it begins with "1/"
  }

  void commandsFollowFocusKind() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    struct Case {
      QWidget* box;
      bool rows;
      bool columns;
    };
    // Resistivity boxes allow row and column commands, depth and row-number boxes only row
    // commands, and the other boxes neither. Kinds alternate so that the commands have to be
    // switched off again as well as on.
    const Case cases[] = {{f.R0[20], true, true},  {f.Chosamei, false, false}, {f.Bbdep[3], true, false},
                          {f.WL[1], false, false}, {f.Dno[2], true, false},    {f.Tm[0], false, false},
                          {f.R0[149], true, true}, {f.ZuBan1, false, false}};
    for (const Case& c : cases) {
      QVERIFY(h.focus(c.box));
      QCOMPARE(f.CmdIns->isEnabled(), c.rows);
      QCOMPARE(f.CmdDel->isEnabled(), c.rows);
      QCOMPARE(f.actRowInsert->isEnabled(), c.rows);
      QCOMPARE(f.actRowDelete->isEnabled(), c.rows);
      for (QAction* a : {f.actColumnInsert, f.actColumnDelete, f.actColumnClear, f.actColumnCopy, f.actColumnPaste}) {
        QCOMPARE(a->isEnabled(), c.columns);
      }
    }
    // 37 = 2 * 15 + 7, hence column 2 and row 7. Depth and row-number boxes report column
    // constants of their own and leave focusCell() at the last resistivity box, which is why it is
    // still 37 at the end.
    QVERIFY(h.focus(f.R0[37]));
    QCOMPARE(h.editor().focusCol(), 2);
    QCOMPARE(h.editor().focusRow(), 7);
    QCOMPARE(h.editor().focusCell(), 37);
    QVERIFY(h.focus(f.Bbdep[4]));
    QCOMPARE(h.editor().focusCol(), GridEditor::kDepthColumn);
    QVERIFY(h.focus(f.Dno[6]));
    QCOMPARE(h.editor().focusCol(), GridEditor::kRowNumberColumn);
    QCOMPARE(h.editor().focusRow(), 6);
    QCOMPARE(h.editor().focusCell(), 37);
  }

  void quitWithoutChangesAsksNothing() {
    MainWindowHarness h;
    QVERIFY(h.start());
    QVERIFY(h.window->close());
    QVERIFY(h.prompts.shown.isEmpty());
    QVERIFY(QFileInfo::exists(h.path(QStringLiteral("KVRSET.INI"))));
  }

  void quitAfterTypingAsks() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.TxtKiji));
    h.type(f.TxtKiji, QStringLiteral("x"));
    // The answer must be queued before the trigger, because the question is asked and answered
    // within it. Refusing keeps the window, the text and the folder as they were: the settings
    // file is written only once the program really closes.
    h.prompts.yesNoAnswers = {false};
    f.actQuit->trigger();
    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown[0].caption, QStringLiteral("プログラムの終了"));
    QCOMPARE(h.prompts.shown[0].text, QStringLiteral("データが変更されています。終了しますか？"));
    QVERIFY(h.window->isVisible());
    QCOMPARE(f.TxtKiji->toPlainText(), QStringLiteral("x"));
    QVERIFY(!QFileInfo::exists(h.path(QStringLiteral("KVRSET.INI"))));
    h.prompts.yesNoAnswers = {true};
    f.actQuit->trigger();
    QTRY_VERIFY(!h.window->isVisible());
    QVERIFY(QFileInfo::exists(h.path(QStringLiteral("KVRSET.INI"))));
  }

  void settingsWrittenAtShutdownReadAtNextStart() {
    // Declared outside the inner block so that the folder outlives the first window and its
    // settings file is still there for the second. The block ends the first window before the next
    // one starts.
    QTemporaryDir folder;
    {
      MainWindowHarness h;
      QVERIFY(h.start(folder.path()));
      h.f().CmbScl->setCurrentIndex(5);  // 1/400
      QVERIFY(h.focus(h.f().Tm[9]));
      MainWindowHarness::retype(h.f().Tm[9], QStringLiteral("180分後"));
      // Choosing a scale and retyping a label both changed the record, so closing asks and needs a
      // yes.
      h.prompts.yesNoAnswers = {true};
      QVERIFY(h.window->close());
    }
    MainWindowHarness next;
    QVERIFY(next.start(folder.path()));
    QCOMPARE(next.f().CmbScl->currentText(), QStringLiteral("1/400"));
    QCOMPARE(next.f().Tm[9]->text(), QStringLiteral("180分後"));
  }

  void settingsWriteFailureStillCloses() {
    MainWindowHarness h;
    QVERIFY(h.start());
    // Changed only after start(), so the start is normal and just the write at shutdown fails, its
    // folder being absent. The user is informed, not asked, and the window closes regardless.
    h.state.appFolder = h.path(QStringLiteral("missing/folder")).toStdString();
    QVERIFY(h.window->close());
    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown[0].kind, QStringLiteral("inform"));
    QVERIFY(h.prompts.shown[0].text.startsWith(QStringLiteral("設定ファイルを書き込めませんでした。")));
    QVERIFY(!h.window->isVisible());
  }
};

// Supplies main() with the application object the widgets need and runs the private slots as
// tests. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
