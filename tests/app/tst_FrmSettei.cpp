// The chart format dialog: its opening, the rewrites of left boxes, the immediate reactions,
// the line samples, ＯＫ and キャンセル, the refused values, the Enter / Down / Up chain as a
// table and through the keys, and its opening from the main window.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/dialogs/FrmSettei.h"
#include "app/dialogs/FrmSetteiNavigation.h"
#include "core/AppState.h"
#include "core/draw/RecordingSurface.h"
#include "core/record/FixedTables.h"
#include "support/MainWindowHarness.h"
#include "support/DialogHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

using Kind = SetteiControl::Kind;

// The table is indexed by the enumerator's integer value, so the names must stand in the order of
// the Kind enumerators. The focus table compares controls through these texts, so two kinds
// sharing one name would count as equal there.
const char* kindName(Kind k) {
  static const char* const names[] = {"OptSakuzu", "CmbMax",   "ChkTaisu",  "OptSindo", "SkSindo",   "CmbMemori", "OptHanrei",
                                      "LftMgn",    "BtmMgn",   "CmbSensyu", "CmbColor", "TxtFutosa", "CmbMark",   "TxtOkisa",
                                      "ChkSakuzu", "ChkHantei", "ChkFlwDir", "CmdOK",   "CmdCansel"};
  return names[static_cast<int>(k)];
}

// Turns a focus target into text, so that QCOMPARE can compare two of them and print both when
// they differ: CmbMax with index 0 becomes "CmbMax(0)", and no target becomes "(stays)".
QString nameOf(const std::optional<SetteiControl>& c) {
  if (!c) return QStringLiteral("(stays)");
  return QStringLiteral("%1(%2)").arg(QString::fromLatin1(kindName(c->kind))).arg(c->index);
}

}  // namespace

// Drives the real dialog through its child widgets, found by object name, and then looks at the
// AppState held by the harness. A test that needs special values puts them into h_.state first and
// calls open() afterwards, because the boxes are filled from the record as the dialog opens. Qt
// Test runs init() before and cleanup() after each test function, and does so again for each data
// row.
class TestFrmSettei : public QObject {
  Q_OBJECT

 private:
  test::DialogHarness<FrmSettei> h_;

  FrmSettei& open() { return h_.open(); }
  template <typename W>
  W* child(const QString& name) const { return h_.child<W>(name); }
  QLineEdit* edit(const QString& name) const { return child<QLineEdit>(name); }
  QComboBox* combo(const QString& name) const { return child<QComboBox>(name); }
  QCheckBox* check(const QString& name) const { return child<QCheckBox>(name); }
  QRadioButton* option(const QString& name) const { return child<QRadioButton>(name); }

  static bool focus(QWidget* w) { return MainWindowHarness::focus(w); }
  static void typeAndLeave(QWidget* w, const QString& text) { test::typeAndLeave(w, text); }

 private slots:
  void init() { h_.reset(); }
  // Runs after a failed test too, so a dialog left open by a check that returned early does not
  // reach the next test.
  void cleanup() { h_.dialog.reset(); }

  // Checks setteiFocusStep() by itself, without a dialog: the state it needs is built by hand for
  // each row. The tests further down send real keys for a few of the same steps.
  void focusChain() {
    struct Case {
      SetteiControl from;
      SetteiKey key;
      bool rangeEnabled;
      int lastLabelled;  // time columns 0..lastLabelled have labels
      // Empty when the key moves the focus nowhere.
      std::optional<SetteiControl> to;
    };
    const auto E = SetteiKey::Enter, D = SetteiKey::Down, U = SetteiKey::Up;
    using C = SetteiControl;
    // Enter and Down are separate chains: from OptSakuzu 0, Enter leaves the group for CmbMax
    // while Down goes to button 1. Up is not always the reverse of Down either: Down from
    // TxtFutosa 9 reaches TxtOkisa 0, but Up from there goes to TxtFutosa 3. The columns run from
    // 0 to 9, so the row with index 10 is outside them and expects no move.
    const Case cases[] = {
        {{Kind::OptSakuzu, 0}, E, true, 9, C{Kind::CmbMax, 0}},
        {{Kind::OptSakuzu, 1}, E, true, 9, C{Kind::CmbMax, 0}},
        {{Kind::OptSakuzu, 0}, D, true, 9, C{Kind::OptSakuzu, 1}},
        {{Kind::OptSakuzu, 1}, D, true, 9, C{Kind::OptSakuzu, 2}},
        {{Kind::OptSakuzu, 0}, U, true, 9, C{Kind::ChkSakuzu, 9}},
        {{Kind::OptSakuzu, 1}, U, true, 9, C{Kind::OptSakuzu, 0}},
        {{Kind::OptSakuzu, 2}, E, true, 9, C{Kind::OptSindo, 0}},
        {{Kind::OptSakuzu, 2}, D, true, 9, C{Kind::OptSindo, 0}},
        {{Kind::OptSakuzu, 2}, U, true, 9, C{Kind::OptSakuzu, 1}},
        {{Kind::CmbMax, 0}, E, true, 9, C{Kind::OptSindo, 0}},
        {{Kind::CmbMax, 0}, D, true, 9, std::nullopt},
        {{Kind::ChkTaisu, 0}, E, true, 9, C{Kind::OptSindo, 0}},
        {{Kind::OptSindo, 0}, E, true, 9, C{Kind::CmbMemori, 0}},
        {{Kind::OptSindo, 0}, D, true, 9, C{Kind::OptSindo, 1}},
        {{Kind::OptSindo, 0}, U, true, 9, C{Kind::OptSakuzu, 2}},
        {{Kind::OptSindo, 1}, E, true, 9, C{Kind::SkSindo, 0}},
        {{Kind::OptSindo, 1}, D, true, 9, C{Kind::SkSindo, 0}},
        {{Kind::OptSindo, 1}, U, true, 9, C{Kind::OptSindo, 0}},
        {{Kind::SkSindo, 0}, E, true, 9, C{Kind::SkSindo, 1}},
        {{Kind::SkSindo, 0}, D, true, 9, C{Kind::SkSindo, 1}},
        {{Kind::SkSindo, 0}, U, true, 9, C{Kind::OptSindo, 1}},
        {{Kind::SkSindo, 1}, E, true, 9, C{Kind::CmbMemori, 0}},
        {{Kind::SkSindo, 1}, D, true, 9, C{Kind::OptHanrei, 0}},
        {{Kind::SkSindo, 1}, U, true, 9, C{Kind::SkSindo, 0}},
        // 全て chosen: the disabled range boxes are passed over along the chain.
        {{Kind::OptSindo, 1}, E, false, 9, C{Kind::CmbMemori, 0}},
        {{Kind::OptSindo, 1}, D, false, 9, C{Kind::OptHanrei, 0}},
        {{Kind::OptHanrei, 0}, U, false, 9, C{Kind::OptSindo, 1}},
        {{Kind::OptHanrei, 0}, U, true, 9, C{Kind::SkSindo, 0}},
        {{Kind::CmbMemori, 0}, E, true, 9, C{Kind::CmbMemori, 1}},
        {{Kind::CmbMemori, 1}, E, true, 9, C{Kind::CmbMemori, 2}},
        {{Kind::CmbMemori, 2}, E, true, 9, C{Kind::LftMgn, 0}},
        {{Kind::CmbMemori, 2}, U, true, 9, std::nullopt},
        {{Kind::OptHanrei, 2}, E, true, 9, C{Kind::OptHanrei, 3}},
        {{Kind::OptHanrei, 3}, E, true, 9, C{Kind::OptHanrei, 0}},
        {{Kind::OptHanrei, 1}, D, true, 9, C{Kind::OptHanrei, 2}},
        {{Kind::OptHanrei, 3}, D, true, 9, C{Kind::TxtFutosa, 0}},
        {{Kind::OptHanrei, 2}, U, true, 9, C{Kind::OptHanrei, 1}},
        {{Kind::LftMgn, 0}, E, true, 9, C{Kind::BtmMgn, 0}},
        {{Kind::LftMgn, 0}, D, true, 9, C{Kind::BtmMgn, 0}},
        {{Kind::LftMgn, 0}, U, true, 9, C{Kind::CmbMemori, 2}},
        {{Kind::BtmMgn, 0}, E, true, 9, C{Kind::CmdOK, 0}},
        {{Kind::BtmMgn, 0}, D, true, 9, C{Kind::CmdOK, 0}},
        {{Kind::BtmMgn, 0}, U, true, 9, C{Kind::LftMgn, 0}},
        {{Kind::CmbSensyu, 4}, E, true, 9, C{Kind::CmbColor, 4}},
        {{Kind::CmbSensyu, 4}, D, true, 9, std::nullopt},
        {{Kind::CmbColor, 4}, E, true, 9, C{Kind::TxtFutosa, 4}},
        {{Kind::TxtFutosa, 4}, E, true, 9, C{Kind::CmbMark, 4}},
        {{Kind::TxtFutosa, 4}, D, true, 9, C{Kind::TxtFutosa, 5}},
        {{Kind::TxtFutosa, 9}, D, true, 9, C{Kind::TxtOkisa, 0}},
        {{Kind::TxtFutosa, 4}, U, true, 9, C{Kind::TxtFutosa, 3}},
        {{Kind::TxtFutosa, 0}, U, true, 9, C{Kind::OptHanrei, 3}},
        {{Kind::CmbMark, 4}, E, true, 9, C{Kind::TxtOkisa, 4}},
        {{Kind::TxtOkisa, 4}, E, true, 9, C{Kind::ChkSakuzu, 4}},
        {{Kind::TxtOkisa, 4}, D, true, 9, C{Kind::TxtOkisa, 5}},
        {{Kind::TxtOkisa, 9}, D, true, 9, C{Kind::OptSakuzu, 0}},
        {{Kind::TxtOkisa, 4}, U, true, 9, C{Kind::TxtOkisa, 3}},
        {{Kind::TxtOkisa, 0}, U, true, 9, C{Kind::TxtFutosa, 3}},
        // The last rows: on to the next labelled row, else back to the top.
        {{Kind::ChkSakuzu, 4}, E, true, 9, C{Kind::CmbSensyu, 5}},
        {{Kind::ChkSakuzu, 8}, E, true, 9, C{Kind::CmbSensyu, 9}},
        {{Kind::ChkSakuzu, 9}, E, true, 9, C{Kind::OptSakuzu, 0}},
        {{Kind::ChkSakuzu, 4}, E, true, 4, C{Kind::OptSakuzu, 0}},
        {{Kind::ChkSakuzu, 3}, E, true, 4, C{Kind::CmbSensyu, 4}},
        {{Kind::ChkSakuzu, 4}, D, true, 9, std::nullopt},
        {{Kind::ChkHantei, 0}, E, true, 9, std::nullopt},
        {{Kind::CmdOK, 0}, E, true, 9, std::nullopt},
        {{Kind::TxtOkisa, 10}, E, true, 9, std::nullopt},
    };
    for (const Case& c : cases) {
      SetteiNavState s;
      s.rangeEnabled = c.rangeEnabled;
      // Sets an unbroken run of labels from column 0. With lastLabelled 4, Enter on ChkSakuzu 4
      // finds no label at column 5 and returns to OptSakuzu 0; with 9 it goes on to CmbSensyu 5.
      for (int k = 0; k <= c.lastLabelled; ++k) s.labelled[static_cast<std::size_t>(k)] = true;
      const QString where = nameOf(c.from) + QStringLiteral(" key %1").arg(static_cast<int>(c.key));
      // The same suffix is added to both sides, so it cannot change the result; it only makes a
      // failure name the row and key. The first mismatch ends the test, and the rows after it are
      // not tried.
      QCOMPARE(nameOf(setteiFocusStep(c.from, c.key, s)) + " from " + where, nameOf(c.to) + " from " + where);
    }
  }

  void opensOnTheRecord() {
    h_.state->record.format.plotMax = 5;
    // In order: line style 1, colour 12, width 3, marker, marker size 10, and 0 for a column that
    // is not plotted. The checks below find each of them in the boxes with suffix _2.
    h_.state->record.format.columnStyles[2] = {1, 12, 3, "▲", 10, 0};
    h_.state->record.format.resistivityUnit = "Ω･m";
    FrmSettei& d = open();
    QCOMPARE(d.windowTitle(), QStringLiteral("作図書式設定"));
    QVERIFY(d.isModal());
    QCOMPARE(combo("CmbMax")->currentText(), QStringLiteral("5.0"));
    QCOMPARE(child<QLabel>("Label10")->text(), QStringLiteral("Ω･m"));
    QCOMPARE(combo("CmbSensyu_2")->currentText(), QStringLiteral("1破線"));
    QCOMPARE(combo("CmbColor_2")->currentText(), QStringLiteral("12明るい赤"));
    QCOMPARE(edit("TxtFutosa_2")->text(), QStringLiteral("3"));
    QCOMPARE(combo("CmbMark_2")->currentText(), QStringLiteral("▲"));
    QCOMPARE(edit("TxtOkisa_2")->text(), QStringLiteral("10.0"));
    QVERIFY(!check("ChkSakuzu_2")->isChecked());
    QCOMPARE(edit("TxtJikan_2")->text(), QStringLiteral("5分後"));
    QCOMPARE(combo("CmbMark_0")->count(), 12);
    QCOMPARE(combo("CmbColor_0")->count(), 15);
    // Filling the boxes from the record must not count as an edit.
    QVERIFY(!d.formatChanged());
  }

  void allDepthsTakeTheWholeBoringEvenWhenCancelled() {
    h_.state->record.boringDepth = 42.5f;
    // The first element is the choice (0 the whole boring, 1 a part), followed by the start and
    // end depths. The 3 and 7 differ from the expected 0 and 42.5, so the test sees them being
    // replaced.
    h_.state->record.format.depthRange = {0, 3, 7};
    FrmSettei& d = open();
    QCOMPARE(edit("SkSindo_0")->text(), QStringLiteral("0.00"));
    QCOMPARE(edit("SkSindo_1")->text(), QStringLiteral("42.50"));
    QVERIFY(!edit("SkSindo_0")->isEnabled());
    QVERIFY(!edit("SkSindo_1")->isEnabled());
    child<QPushButton>("CmdCansel")->click();
    QVERIFY(!d.isVisible());
    // With the whole boring chosen, the range goes into the record without ＯＫ, so キャンセル does not
    // bring back 3 and 7. The record is still not marked as modified.
    QCOMPARE(h_.state->record.format.depthRange, (std::array<float, 3>{0, 0, 42.5f}));
    QVERIFY(!h_.state->record.modified);
  }

  void theMaximumAsTypedAndLeft_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    // A half is rounded to the even neighbour when stored: 7.5 gives 8 and 6.5 gives 6. The box
    // goes on showing the typed fraction, so the shown and stored values differ here. Automatic is
    // stored as 0.
    QTest::newRow("7.5 to the even 8") << "7.5" << "7.5" << 8;
    QTest::newRow("6.5 to the even 6") << "6.5" << "6.5" << 6;
    QTest::newRow("empty is automatic") << "" << "自動" << 0;
    QTest::newRow("letters are automatic") << "abc" << "自動" << 0;
    QTest::newRow("a whole number") << "20" << "20.0" << 20;
  }
  void theMaximumAsTypedAndLeft() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    // None of the rows stores 5, so each one is a real change and formatChanged() has to report
    // it.
    h_.state->record.format.plotMax = 5;
    open();
    typeAndLeave(combo("CmbMax"), typed);
    QCOMPARE(combo("CmbMax")->currentText(), shown);
    QVERIFY(h_.dialog->formatChanged());
    child<QPushButton>("CmdOK")->click();
    QCOMPARE(int(h_.state->record.format.plotMax), stored);
    QVERIFY(h_.state->record.modified);
  }

  void boxesAreRewrittenWhenLeftAndSelectedWhenEntered() {
    open();
    // A bottom margin of 5 is not kept: leaving the box turns it into 13, and ＯＫ stores that 13.
    typeAndLeave(edit("BtmMgn"), "5");
    QCOMPARE(edit("BtmMgn")->text(), QStringLiteral("13"));
    typeAndLeave(edit("TxtOkisa_0"), "8");
    QCOMPARE(edit("TxtOkisa_0")->text(), QStringLiteral("8.0"));
    // The width is a whole number, so 2.6 is rounded to 3 as the box is left, not only when it is
    // stored.
    typeAndLeave(edit("TxtFutosa_0"), "2.6");
    QCOMPARE(edit("TxtFutosa_0")->text(), QStringLiteral("3"));
    QVERIFY(focus(edit("LftMgn")));
    // QTRY_COMPARE keeps polling while events run, so the selection may be made a little after the
    // focus has arrived.
    QTRY_COMPARE(edit("LftMgn")->selectedText(), QStringLiteral("35"));
    QVERIFY(focus(combo("CmbMax")));
    QTRY_COMPARE(combo("CmbMax")->lineEdit()->selectedText(), QStringLiteral("自動"));
    child<QPushButton>("CmdOK")->click();
    QCOMPARE(h_.state->record.format.bottomMargin, std::int16_t(13));
    QCOMPARE(h_.state->record.format.columnStyles[0].markerSize, 8.0f);
    QCOMPARE(h_.state->record.format.columnStyles[0].lineWidth, std::int16_t(3));
  }

  // A number its field cannot hold would reach the chart clamped or infinite (a 32767 mm margin
  // leaves no room to draw): the box shows again what it held, and ＯＫ stores that.
  void numbersTheFieldsCannotHoldAreNotTaken_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    // The margins and the width are 16-bit integers, so 40000 and 1e6 are beyond their limit of
    // 32767. The marker size is a float, which ends near 3.4e38, so 1e40 would become infinite
    // there.
    QTest::newRow("bottom margin") << "BtmMgn" << "1e40";
    QTest::newRow("left margin") << "LftMgn" << "40000";
    QTest::newRow("width") << "TxtFutosa_2" << "1e6";
    QTest::newRow("marker size") << "TxtOkisa_2" << "1e40";
  }
  void numbersTheFieldsCannotHoldAreNotTaken() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    h_.state->record.format.plotMax = 5;
    open();
    QWidget* w = h_.dialog->findChild<QWidget*>(box);
    QVERIFY(w);
    // Reads either sort of box. Whatever is not a combo box is taken to be a line edit, so a data
    // row naming another type of widget would dereference null here.
    auto text = [w] {
      if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
      return qobject_cast<QLineEdit*>(w)->text();
    };
    const QString before = text();
    // A copy, not a reference: it has to keep the values from before ＯＫ for the comparison below.
    const ChartFormat stored = h_.state->record.format;
    typeAndLeave(w, typed);
    QCOMPARE(text(), before);
    child<QPushButton>("CmdOK")->click();
    const ChartFormat& f = h_.state->record.format;
    // The same five fields are compared for each row, so a refused number must not show up in a
    // neighbouring field either.
    QCOMPARE(f.bottomMargin, stored.bottomMargin);
    QCOMPARE(f.leftMargin, stored.leftMargin);
    QCOMPARE(f.plotMax, stored.plotMax);
    QCOMPARE(f.columnStyles[2].lineWidth, stored.columnStyles[2].lineWidth);
    QCOMPARE(f.columnStyles[2].markerSize, stored.columnStyles[2].markerSize);
  }

  // Kind 2 clears columns 0 and 1, and kind 1 then leaves them clear. Column 1 is ticked again by
  // hand so that kind 0 has something to clear; column 0, ticked when the dialog opened under the
  // default kind, stays clear on the return to kind 0.
  void plotKindsUntickTheEarlyColumnsAndNeverTickThem() {
    open();
    QVERIFY(check("ChkSakuzu_0")->isChecked());
    check("ChkSakuzu_1")->setChecked(true);
    QTest::mouseClick(option("OptSakuzu_2"), Qt::LeftButton);
    QVERIFY(!check("ChkSakuzu_0")->isChecked());
    QVERIFY(!check("ChkSakuzu_1")->isChecked());
    QTest::mouseClick(option("OptSakuzu_1"), Qt::LeftButton);
    QVERIFY(!check("ChkSakuzu_0")->isChecked());
    QVERIFY(!check("ChkSakuzu_1")->isChecked());
    check("ChkSakuzu_1")->setChecked(true);
    QTest::mouseClick(option("OptSakuzu_0"), Qt::LeftButton);
    QVERIFY(!check("ChkSakuzu_1")->isChecked());
    QVERIFY(!check("ChkSakuzu_0")->isChecked());
  }

  void theRangeBoxesFollowTheRangeChoice() {
    h_.state->record.boringDepth = 30;
    // A part of the boring, from 5 to 10 m. Choosing the whole boring below replaces both numbers
    // with 0 and the boring depth of 30.
    h_.state->record.format.depthRange = {1, 5, 10};
    open();
    QVERIFY(edit("SkSindo_0")->isEnabled());
    QCOMPARE(edit("SkSindo_0")->text(), QStringLiteral("5.00"));
    QTest::mouseClick(option("OptSindo_0"), Qt::LeftButton);
    QCOMPARE(edit("SkSindo_0")->text(), QStringLiteral("0.00"));
    QCOMPARE(edit("SkSindo_1")->text(), QStringLiteral("30.00"));
    QVERIFY(!edit("SkSindo_1")->isEnabled());
    // Enter and Down pass over the disabled boxes.
    QVERIFY(focus(option("OptSindo_1")));
    // The button has the focus but is not the chosen one, since focus alone chooses nothing. The
    // range boxes are therefore still disabled, and Enter goes to CmbMemori_0; after the click
    // that chooses it, the same key goes to SkSindo_0.
    QTest::keyClick(option("OptSindo_1"), Qt::Key_Return);
    QTRY_VERIFY(combo("CmbMemori_0")->hasFocus());
    QTest::mouseClick(option("OptSindo_1"), Qt::LeftButton);
    QVERIFY(edit("SkSindo_1")->isEnabled());
    QVERIFY(focus(option("OptSindo_1")));
    QTest::keyClick(option("OptSindo_1"), Qt::Key_Return);
    QTRY_VERIFY(edit("SkSindo_0")->hasFocus());
  }

  void aMarkerRedrawsItsSample() {
    FrmSettei& d = open();
    // Kept as an image from before the edits, for comparison with the redrawn sample.
    const QImage before = child<QLabel>("PicSampl_3")->pixmap().toImage();
    QVERIFY(focus(combo("CmbMark_3")));
    for (int i = 0; i < 8; ++i) QTest::keyClick(combo("CmbMark_3"), Qt::Key_Down);  // なし → ▲
    QCOMPARE(combo("CmbMark_3")->currentText(), QStringLiteral("▲"));
    typeAndLeave(edit("TxtOkisa_3"), "10");
    QVERIFY(d.formatChanged());
    QVERIFY(child<QLabel>("PicSampl_3")->pixmap().toImage() != before);
    // The sample's size is 585 by 270 twips; dividing by 1440 gives inches and multiplying by 25.4
    // gives millimetres, about 10.3 by 4.8 mm.
    RecordingSurface s(585 / 1440.0 * 25.4, 270 / 1440.0 * 25.4, 96);
    d.drawSample(3, s);
    const auto& ops = s.ops();
    // The count guards the indexing below: ops[1] carries the column's colour and ops[2] is the
    // marker, drawn as text.
    QCOMPARE(ops.size(), std::size_t(3));
    QCOMPARE(ops[1].color, paletteColor(2));  // the fourth column's colour, 02緑
    QCOMPARE(ops[2].text, std::string("▲"));
    QCOMPARE(ops[2].fontSizePt, 10.0f);
    // The recorded position is the text's top left corner, so half its width and height are added
    // to get the centre, expected at (293, 140). A marker 200 wide would start at x = 193.
    QVERIFY(std::fabs(ops[2].x1 + s.TextWidth("▲") / 2 - 293) < 1e-3);
    QVERIFY(std::fabs(ops[2].y1 + s.TextHeight("▲") / 2 - 140) < 1e-3);
    // A column without a label has an empty sample.
    h_.state->record.timeLabels[3].clear();
    open();
    RecordingSurface empty(585 / 1440.0 * 25.4, 270 / 1440.0 * 25.4, 96);
    h_.dialog->drawSample(3, empty);
    QCOMPARE(empty.ops().size(), std::size_t(1));
  }

  void enterRunsTheChainThroughTheLastRows() {
    // Makes a gap at row 6 while the labels after it are left alone. Enter on row 5 must go back
    // to the top and not jump the gap to row 7.
    h_.state->record.timeLabels[6].clear();
    open();
    QVERIFY(focus(check("ChkSakuzu_4")));
    QTest::keyClick(check("ChkSakuzu_4"), Qt::Key_Return);
    QTRY_VERIFY(combo("CmbSensyu_5")->hasFocus());
    QVERIFY(focus(check("ChkSakuzu_5")));
    QTest::keyClick(check("ChkSakuzu_5"), Qt::Key_Return);
    QTRY_VERIFY(option("OptSakuzu_0")->hasFocus());
    QVERIFY(focus(check("ChkSakuzu_9")));
    QTest::keyClick(check("ChkSakuzu_9"), Qt::Key_Return);
    QTRY_VERIFY(option("OptSakuzu_0")->hasFocus());
    QVERIFY(check("ChkSakuzu_9")->isChecked());  // Enter does not toggle the box
    QTest::keyClick(option("OptSakuzu_0"), Qt::Key_Up);
    QTRY_VERIFY(check("ChkSakuzu_9")->hasFocus());
    QVERIFY(option("OptSakuzu_0")->isChecked());  // moving the focus chooses nothing
    QVERIFY(h_.dialog->isVisible());
    // The chain ends on ＯＫ, and Enter there presses it.
    typeAndLeave(edit("LftMgn"), "42");
    QVERIFY(focus(edit("BtmMgn")));
    QTest::keyClick(edit("BtmMgn"), Qt::Key_Return);
    QTRY_VERIFY(child<QPushButton>("CmdOK")->hasFocus());
    // In a QDialog an Enter that the focused box does not take presses the default button. The
    // first Enter must only move the focus to ＯＫ; the second one closes the dialog.
    QVERIFY(h_.dialog->isVisible());
    QTest::keyClick(child<QPushButton>("CmdOK"), Qt::Key_Return);
    QTRY_VERIFY(!h_.dialog->isVisible());
    // The typed 42 in the record shows that the dialog closed through ＯＫ and not by being
    // cancelled.
    QCOMPARE(h_.state->record.format.leftMargin, std::int16_t(42));
  }

  void okWithoutAnEditLeavesModified() {
    h_.state->record.boringDepth = 12;
    open();
    // Copied after open(), because opening may itself rewrite the depth range to the whole boring,
    // here 0 to 12. A copy taken earlier could differ for that reason alone.
    const MeasurementRecord before = h_.state->record;
    child<QPushButton>("CmdOK")->click();
    QVERIFY(!h_.dialog->isVisible());
    QVERIFY(!h_.state->record.modified);
    QCOMPARE(h_.state->record.format.columnStyles[4].colorIndex, before.format.columnStyles[4].colorIndex);
    QCOMPARE(h_.state->record.format.depthRange, before.format.depthRange);
  }

  void theLogScaleIsWrittenWhenClicked() {
    open();
    QTest::mouseClick(check("ChkTaisu"), Qt::LeftButton);
    // Written at the click, before ＯＫ. キャンセル therefore does not take it back, and the record is
    // not marked as modified.
    QCOMPARE(h_.state->record.format.logScale, std::int16_t(1));
    child<QPushButton>("CmdCansel")->click();
    QCOMPARE(h_.state->record.format.logScale, std::int16_t(1));
    QVERIFY(!h_.state->record.modified);
  }

  void theJudgementSwitchesGoToTheSettingsWithoutModified() {
    open();
    // Clicked on the box itself: the check boxes run across the column.
    for (const char* name : {"ChkFlwDir", "ChkHantei"})
      QTest::mouseClick(check(name), Qt::LeftButton, {}, QPoint(8, check(name)->height() / 2));
    // These two switches belong to the settings, not to the record's format, so clicking them is
    // no format change.
    QVERIFY(!h_.dialog->formatChanged());
    child<QPushButton>("CmdOK")->click();
    QCOMPARE(h_.state->settings.flowDirectionAnalysis, std::int16_t(1));
    QCOMPARE(h_.state->settings.autoJudge, std::int16_t(0));
    QVERIFY(!h_.state->record.modified);
  }

  void okRefusesWhatTheChartCannotDraw_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The 5 is measured against the start of 10 that the test puts into the record.
    QTest::newRow("range end above its start")
        << "SkSindo_1" << "5" << "作図深度（部分）の終わりの深度が、始まりの深度より深くありません。\n始まりより深い深度を入力してください。";
    QTest::newRow("main interval 0") << "CmbMemori_0" << "0" << "深度目盛間隔の主目盛線が 0 以下です。\n1 ｍ以上の間隔を入力してください。";
    // 0.4 m is refused with the same message as 0, and in the next row letters are treated
    // likewise.
    QTest::newRow("auxiliary interval 0.4") << "CmbMemori_1" << "0.4" << "深度目盛間隔の補助目盛線が 0 以下です。\n1 ｍ以上の間隔を入力してください。";
    QTest::newRow("label interval letters") << "CmbMemori_2" << "x" << "深度目盛間隔の目盛値が 0 以下です。\n1 ｍ以上の間隔を入力してください。";
    // Stored as 0 it would draw the automatic maximum: refused, and kept as typed to be mended.
    QTest::newRow("maximum 1e40") << "CmbMax" << "1e40" << "最大値が大きすぎて記録できません。\n32767 以下の値か「自動」を入力してください。";
  }
  void okRefusesWhatTheChartCannotDraw() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // A partial range keeps the SkSindo boxes enabled, so the first row can type into one of them.
    h_.state->record.format.depthRange = {1, 10, 20};
    open();
    QWidget* w = h_.dialog->findChild<QWidget*>(box);
    typeAndLeave(w, text);
    // A second, acceptable edit. ＯＫ has to check everything before it writes anything: after the
    // refusal the record must still hold the left margin of 35, not 40.
    typeAndLeave(edit("LftMgn"), "40");
    child<QPushButton>("CmdOK")->click();
    QCOMPARE(h_.prompts.shown.size(), 1);
    QCOMPARE(h_.prompts.shown[0].caption, QStringLiteral("作図書式設定"));
    QCOMPARE(h_.prompts.shown[0].text, message);
    QVERIFY(h_.dialog->isVisible());
    // The focus returns to the refused box. For an editable combo box, focus on its inner line
    // edit counts as well.
    QTRY_VERIFY(w->hasFocus() || (qobject_cast<QComboBox*>(w) && qobject_cast<QComboBox*>(w)->lineEdit()->hasFocus()));
    // Only the maximum is required to keep the refused text, so that it can be corrected in place.
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable() && box == QLatin1String("CmbMax"))
      QCOMPARE(c->currentText(), text);
    QCOMPARE(h_.state->record.format.leftMargin, std::int16_t(35));  // nothing written
    QCOMPARE(h_.state->record.format.depthRange, (std::array<float, 3>{1, 10, 20}));
    QVERIFY(!h_.state->record.modified);
  }

  void opensFromTheMenuAndTheToolbar() {
    // Uses a main window of its own with its own prompts; the h_ of the other tests is not
    // involved.
    MainWindowHarness h;
    QVERIFY(h.start());
    for (QAction* a : {h.f().actChartFormat, h.f().toolButtons[7]}) {
      bool sawModal = false;
      // Must be queued before trigger(), which does not return until the modal dialog closes. The
      // timer fires inside the dialog's event loop, notes what it sees and rejects the dialog;
      // without it the test would hang there.
      QTimer::singleShot(0, [&] {
        auto* d = h.window->findChild<FrmSettei*>();
        sawModal = d && d->isModal() && d->isVisible();
        if (d) d->reject();
      });
      a->trigger();
      QVERIFY(sawModal);
      // The dialog must be gone from the window's children once it has closed, so the second pass
      // finds a new one and not a leftover.
      QVERIFY(!h.window->findChild<FrmSettei*>());
    }
    QVERIFY(h.prompts.shown.isEmpty());
  }
};

// Supplies main() with a QApplication. The moc file is included after it because a class with
// Q_OBJECT declared in a .cpp file needs its generated code in that same file.
QTEST_MAIN(TestFrmSettei)
#include "tst_FrmSettei.moc"
