// The options dialog: its opening copy, the rewrites and the unit caption, ＯＫ, キャンセル and
// 初期値に戻す, the colour buttons up to the chart, the refused factor, both focus orders as a
// table and through the keys, and the main window's unit label afterwards.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/dialogs/FrmGrOption.h"
#include "app/dialogs/FrmGrOptionNavigation.h"
#include "core/AppState.h"
#include "core/chart/ChartPage.h"
#include "core/draw/RecordingSurface.h"
#include "core/record/FixedTables.h"
#include "support/MainWindowHarness.h"
#include "support/DialogHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

// Drives the options dialog through its widgets and checks how far each change has got: the
// dialog's pending copy, the settings and record in the state, or the chart drawn from them. Most
// cases call open() on the state in h_, work on boxes found by object name and end with ＯＫ or
// キャンセル. State values must be set before open(), because the boxes are filled from them, and the
// lookup helpers need h_.dialog, so they come after it. The main window cases queue their steps on
// a timer, since the command that opens the dialog returns only once it is closed.
QString nameOf(const std::optional<OptionBox>& b) {
  if (!b) return QStringLiteral("(none)");
  return QStringLiteral("%1(%2)")
      .arg(b->kind == OptionBox::Kind::Tousui ? QStringLiteral("TxbTousui") : QStringLiteral("TxbKenso"))
      .arg(b->index);
}

// The number of filled boxes of a colour on the chart of the record (bars and legend boxes).
int filledBoxesIn(AppState& state, Rgb color) {
  // The chart is drawn afresh on each call from the state's record and settings, so a colour that
  // is still pending in the dialog cannot be counted here.
  RecordingSurface s;
  drawAnalysisChart(s, state.record, state.settings, ChartPageSetup{});
  int n = 0;
  // The && binds tighter than the ?:, so an operation adds 1 only if it is a filled box and has
  // exactly this colour.
  for (const SurfaceOp& op : s.ops()) n += op.kind == SurfaceOp::Kind::FilledBox && op.color == color ? 1 : 0;
  return n;
}

}  // namespace

class TestFrmGrOption : public QObject {
  Q_OBJECT

 private:
  test::DialogHarness<FrmGrOption> h_;

  FrmGrOption& open() { return h_.open(); }
  // The index becomes part of the object name, so tousui(8) looks for TxbTousui_8. findChild gives
  // null for a name that does not exist, and the callers use the result unchecked.
  QLineEdit* tousui(int i) const { return h_.dialog->findChild<QLineEdit*>(QStringLiteral("TxbTousui_%1").arg(i)); }
  QLineEdit* kenso(int i) const { return h_.dialog->findChild<QLineEdit*>(QStringLiteral("TxbKenso_%1").arg(i)); }
  QPushButton* button(const QString& name) const { return h_.dialog->findChild<QPushButton*>(name); }
  QTabWidget* tabs() const { return h_.dialog->findChild<QTabWidget*>(QStringLiteral("SSTab1")); }

  static void typeAndLeave(QLineEdit* e, const QString& text) { test::typeAndLeave(e, text); }

 private slots:
  void init() { h_.reset(); }
  // Qt Test calls this after each test function and each data row, also when a check has failed
  // and returned early, so no dialog stays open into the next one.
  void cleanup() { h_.dialog.reset(); }

  void focusOrders() {
    using K = OptionBox::Kind;
    struct Case {
      OptionBox from;
      OptionKey key;
      std::optional<OptionBox> to;
    };
    const auto E = OptionKey::Enter, D = OptionKey::Down, U = OptionKey::Up;
    // The orders do not follow the box numbers: the first page runs 0 to 7, then 9, 8, TxbKenso 3
    // and back to 0, while the second is a ring of TxbKenso 0, 1 and 2. Enter and Down go forward,
    // Up goes back, and a box outside both orders gives no step.
    const Case cases[] = {
        {{K::Tousui, 0}, E, OptionBox{K::Tousui, 1}}, {{K::Tousui, 6}, D, OptionBox{K::Tousui, 7}},
        {{K::Tousui, 7}, E, OptionBox{K::Tousui, 9}}, {{K::Tousui, 9}, E, OptionBox{K::Tousui, 8}},
        {{K::Tousui, 8}, D, OptionBox{K::Kenso, 3}},  {{K::Kenso, 3}, E, OptionBox{K::Tousui, 0}},
        {{K::Tousui, 0}, U, OptionBox{K::Kenso, 3}},  {{K::Tousui, 8}, U, OptionBox{K::Tousui, 9}},
        {{K::Tousui, 9}, U, OptionBox{K::Tousui, 7}}, {{K::Kenso, 3}, U, OptionBox{K::Tousui, 8}},
        {{K::Kenso, 0}, E, OptionBox{K::Kenso, 1}},   {{K::Kenso, 1}, D, OptionBox{K::Kenso, 2}},
        {{K::Kenso, 2}, E, OptionBox{K::Kenso, 0}},   {{K::Kenso, 0}, U, OptionBox{K::Kenso, 2}},
        {{K::Kenso, 4}, E, std::nullopt},             {{K::Tousui, 10}, E, std::nullopt},
    };
    for (const Case& c : cases) {
      const QString from = nameOf(c.from) + QStringLiteral(" key %1").arg(static_cast<int>(c.key));
      // The same suffix stands on both sides, so it cannot change the outcome but names the
      // failing row in the message. A missing step is compared as the text (none).
      QCOMPARE(nameOf(optionFocusStep(c.from, c.key)) + " from " + from, nameOf(c.to) + " from " + from);
    }
  }

  void opensOnTheLiveOptionsAndOkWithoutAChangeKeepsThem() {
    h_.state->settings.stratumTitle = "土質";
    h_.state->settings.recoveryCriterion = 0.9f;
    h_.state->record.format.conversionFactor = 0.5f;
    // The snapshot is taken after the three values are set and before the dialog exists, so the
    // comparison after ＯＫ shows whether showing and reading back the boxes altered a value, such
    // as 0.9 shown as 90.
    const PendingOptions before = currentOptions(h_.state->settings, h_.state->record);
    FrmGrOption& d = open();
    QCOMPARE(d.windowTitle(), QStringLiteral("オプション設定"));
    QVERIFY(d.isModal());
    QCOMPARE(tabs()->currentIndex(), 0);
    QCOMPARE(tabs()->tabText(0), QStringLiteral("タイトル等(&T)"));
    QCOMPARE(tousui(1)->text(), QStringLiteral("土質"));
    QCOMPARE(kenso(0)->text(), QStringLiteral("2"));
    QCOMPARE(kenso(2)->text(), QStringLiteral("90"));
    QCOMPARE(kenso(3)->text(), QStringLiteral("0.5"));
    QCOMPARE(h_.dialog->findChild<QLabel*>("LblUnit")->text(), QStringLiteral("( kΩ･cm → Ω･ｍ )"));
    // The swatch is a disabled box, so its colour has to be read from the Disabled group of the
    // palette.
    QCOMPARE(kenso(6)->palette().color(QPalette::Disabled, QPalette::Base), QColor(255, 0, 0));
    QVERIFY(!kenso(6)->isEnabled());
    button("CmdOK")->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(currentOptions(h_.state->settings, h_.state->record), before);
    QVERIFY(!h_.state->record.modified);
    QVERIFY(h_.prompts.shown.isEmpty());
  }

  void theCriterionIsRoundedInPerCentAndStoredAsAFraction() {
    open();
    // The width and criterion boxes are on the second page, which must be in front before they can
    // take the focus.
    tabs()->setCurrentIndex(1);
    typeAndLeave(kenso(2), "97.6");
    QCOMPARE(kenso(2)->text(), QStringLiteral("98"));
    typeAndLeave(kenso(0), "2.6");
    QCOMPARE(kenso(0)->text(), QStringLiteral("3"));
    // Text that is no number stays in the width box as typed, and ＯＫ stores it as width 0, hence
    // the {3, 0} below.
    typeAndLeave(kenso(1), "太い");
    QCOMPARE(kenso(1)->text(), QStringLiteral("太い"));
    button("CmdOK")->click();
    QCOMPARE(h_.state->settings.recoveryCriterion, 0.98f);
    QCOMPARE(h_.state->settings.frameLineWidths, (std::array<std::int16_t, 2>{3, 0}));
    // Widths and criterion belong to the settings, so changing them does not mark the record as
    // modified; the unit and the factor, which are in the record, do.
    QVERIFY(!h_.state->record.modified);
  }

  // A width typed as 1e40 was stored as a 32767-pixel pen: a number its field cannot hold is
  // not taken, whether the box is left or ＯＫ is pressed by its access key from inside it.
  void numbersTheFieldsCannotHoldAreNotTaken_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leave");
    // The widths are 16-bit, so 99999 is past their limit of 32767. A float ends near 3.4e38, so
    // 1e45 per cent is still too large after division by 100.
    QTest::newRow("thin frame line, left") << 0 << "1e40" << true;
    QTest::newRow("thick frame line, OK from inside") << 1 << "99999" << false;
    QTest::newRow("criterion, left") << 2 << "1e45" << true;
  }
  void numbersTheFieldsCannotHoldAreNotTaken() {
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(bool, leave);
    h_.state->settings.frameLineWidths = {2, 3};
    h_.state->settings.recoveryCriterion = 0.95f;
    open();
    tabs()->setCurrentIndex(1);
    const QString before = kenso(box)->text();
    if (leave) {
      typeAndLeave(kenso(box), typed);
      QCOMPARE(kenso(box)->text(), before);
    } else {
      test::retypeBox(kenso(box), typed);
    }
    // Alt+O goes to the box itself, so in the row that does not leave it the refused text is still
    // there when ＯＫ is carried out.
    QTest::keyClick(kenso(box), Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!h_.dialog->isVisible());
    QCOMPARE(h_.state->settings.frameLineWidths, (std::array<std::int16_t, 2>{2, 3}));
    QCOMPARE(h_.state->settings.recoveryCriterion, 0.95f);
  }

  void aNewUnitShowsAtOnceAndInTheMainWindowAfterOk() {
    MainWindowHarness h;
    QVERIFY(h.start());
    QString captionWhileTyping;
    // Queued before the trigger, so it runs in the event loop of the modal dialog. The caption is
    // copied out there because it has to be seen before ＯＫ closes the dialog.
    QTimer::singleShot(0, [&] {
      auto* d = h.window->findChild<FrmGrOption*>();
      QVERIFY(d && d->isModal());
      QVERIFY(QTest::qWaitForWindowActive(d));
      auto* unit = d->findChild<QLineEdit*>("TxbTousui_8");
      QVERIFY(MainWindowHarness::focus(unit));
      MainWindowHarness::retype(unit, "m");
      captionWhileTyping = d->findChild<QLabel*>("LblUnit")->text();
      d->findChild<QPushButton*>("CmdOK")->click();
    });
    h.f().actOptions->trigger();
    QCOMPARE(captionWhileTyping, QStringLiteral("( m → Ω･ｍ )"));
    QCOMPARE(h.f().LblUnit->text(), QStringLiteral("m"));
    QCOMPARE(h.record().format.resistivityUnit, std::string("m"));
    QVERIFY(h.record().modified);  // the unit is saved in the measurement file
  }

  void cancelLeavesTheUnitLabelAsTheRecordHasIt() {
    MainWindowHarness h;
    QVERIFY(h.start());
    // Writing the field directly neither refreshes the main window's label nor sets the modified
    // flag. The label can therefore match afterwards only if the command reads it from the record
    // again, even on キャンセル.
    h.record().format.resistivityUnit = "Ω･m";  // as an opened file might have left it
    QTimer::singleShot(0, [&] {
      auto* d = h.window->findChild<FrmGrOption*>();
      QVERIFY(d);
      d->findChild<QLineEdit*>("TxbTousui_8")->setText("x");
      d->findChild<QPushButton*>("CmdCancel")->click();
    });
    h.f().actOptions->trigger();
    QCOMPARE(h.f().LblUnit->text(), QStringLiteral("Ω･m"));
    QVERIFY(!h.record().modified);
  }

  void defaultsAreAppliedOnlyByOk() {
    PendingOptions changed = factoryOptions();
    changed.judgementTitle = "判定";
    changed.frameLineWidths = {1, 5};
    changed.resistivityUnit = "Ω･m";
    changed.conversionFactor = 1;
    changed.recoveryCriterion = 0.8f;
    changed.setJudgementColor(0, rgb(0, 0, 255));
    applyPendingOptions(changed, h_.state->settings, h_.state->record);
    // Cleared so that the later checks of this flag speak of the dialog alone and not of this
    // preparation.
    h_.state->record.modified = false;

    open();
    button("CmdInitialize")->click();
    QCOMPARE(h_.dialog->pending(), factoryOptions());
    QCOMPARE(kenso(3)->text(), QStringLiteral("10"));
    QCOMPARE(tousui(8)->text(), QStringLiteral("kΩ･cm"));
    // Swatch boxes start at TxbKenso 4, so this one shows colour 0, which was blue in the changed
    // options.
    QCOMPARE(kenso(4)->palette().color(QPalette::Disabled, QPalette::Base), QColor(255, 255, 0));
    button("CmdCancel")->click();
    QCOMPARE(currentOptions(h_.state->settings, h_.state->record), changed);
    QVERIFY(!h_.state->record.modified);

    open();
    button("CmdInitialize")->click();
    button("CmdOK")->click();
    QCOMPARE(currentOptions(h_.state->settings, h_.state->record), factoryOptions());
    QCOMPARE(h_.state->record.format.conversionFactor, 10.0f);
    QVERIFY(h_.state->record.modified);
  }

  void aNewColourReachesTheChartOnlyAfterOk() {
    MeasurementRecord& r = h_.state->record;
    r.boringDepth = 20;
    r.format.depthRange = {1, 0, 20};
    for (int i = 0; i < 3; ++i) {
      r.depths[static_cast<std::size_t>(i)] = 10.0f + static_cast<float>(i);
      r.resistivity[static_cast<std::size_t>(i)] = {5, 1, 1, 1, 1, 2.5f, 1, 1, 1, 1, 0};  // 確定流動 at 30 minutes
    }
    const Rgb green = rgb(0, 200, 0);
    QCOMPARE(filledBoxesIn(*h_.state, green), 0);

    // キャンセル has to come first: after ＯＫ green is on the chart, and both the check for zero boxes
    // and the red starting colour would fail in a second round.
    for (const bool ok : {false, true}) {
      open();
      h_.prompts.shown.clear();
      h_.prompts.colorAnswers = {QColor(0, 200, 0)};
      tabs()->setCurrentIndex(1);
      QTest::mouseClick(button("CmdColChange_2"), Qt::LeftButton);
      QCOMPARE(h_.prompts.shown.size(), 1);
      QCOMPARE(h_.prompts.shown[0].kind, QStringLiteral("color"));
      QCOMPARE(h_.prompts.shown[0].text, QStringLiteral("#ff0000"));  // opened on the swatch's colour
      QCOMPARE(kenso(6)->palette().color(QPalette::Disabled, QPalette::Base), QColor(0, 200, 0));
      QCOMPARE(h_.dialog->pending().judgementRGB[2], (std::array<std::int16_t, 3>{0, 200, 0}));
      QCOMPARE(filledBoxesIn(*h_.state, green), 0);
      button(ok ? "CmdOK" : "CmdCancel")->click();
      QCOMPARE(filledBoxesIn(*h_.state, green) > 0, ok);
    }
    QCOMPARE(h_.state->settings.judgementColors[2], green);
    QCOMPARE(h_.state->settings.judgementRGB[2], (std::array<std::int16_t, 3>{0, 200, 0}));

    // A cancelled colour dialog changes nothing.
    open();
    // An empty answer stands for a colour dialog that was cancelled.
    h_.prompts.colorAnswers = {std::nullopt};
    h_.dialog->changeColor(0);
    QCOMPARE(h_.dialog->pending().judgementColors[0], h_.state->settings.judgementColors[0]);
  }

  void okRefusesAFactorTheSheetCannotUse_data() {
    QTest::addColumn<QString>("factor");
    QTest::newRow("zero") << "0";
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "係数";
    QTest::newRow("beyond single precision") << "1e39";
  }
  void okRefusesAFactorTheSheetCannotUse() {
    QFETCH(QString, factor);
    open();
    QLineEdit* box = kenso(3);
    box->setText(factor);
    // A valid change made next to the refused factor: the old chart name checked below shows that
    // ＯＫ stores nothing at all when it refuses one value.
    tousui(0)->setText("変えた図名");
    // ＯＫ is pressed from the second page, so the checks can tell that the refusal brings the first
    // page, where the factor box is, back to the front.
    tabs()->setCurrentIndex(1);
    button("CmdOK")->click();
    QCOMPARE(h_.prompts.shown.size(), 1);
    QCOMPARE(h_.prompts.shown[0].caption, QStringLiteral("オプション設定"));
    QCOMPARE(h_.prompts.shown[0].text, QStringLiteral("比抵抗値換算係数が 0 か、数値ではありません。\n0 以外の数値を入力してください。"));
    QVERIFY(h_.dialog->isVisible());
    QCOMPARE(tabs()->currentIndex(), 0);
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(h_.state->record.format.conversionFactor, 10.0f);
    QCOMPARE(h_.state->settings.startupChartName, std::string("地下水検層解析図"));
    box->setText("0.1");
    button("CmdOK")->click();
    QVERIFY(!h_.dialog->isVisible());
    QCOMPARE(h_.state->record.format.conversionFactor, 0.1f);
    QVERIFY(h_.state->record.modified);
  }

  void enterAndArrowsFollowThePageOrders() {
    open();
    QVERIFY(MainWindowHarness::focus(tousui(7)));
    QTest::keyClick(tousui(7), Qt::Key_Return);
    QTRY_VERIFY(tousui(9)->hasFocus());
    QTest::keyClick(tousui(9), Qt::Key_Down);
    QTRY_VERIFY(tousui(8)->hasFocus());
    QTest::keyClick(tousui(8), Qt::Key_Return);
    QTRY_VERIFY(kenso(3)->hasFocus());
    // Arriving by key also selects the whole text, so typing replaces the old value.
    QTRY_COMPARE(kenso(3)->selectedText(), QStringLiteral("10"));
    QTest::keyClick(kenso(3), Qt::Key_Return);
    QTRY_VERIFY(tousui(0)->hasFocus());
    QTest::keyClick(tousui(0), Qt::Key_Up);
    QTRY_VERIFY(kenso(3)->hasFocus());
    tabs()->setCurrentIndex(1);
    QVERIFY(MainWindowHarness::focus(kenso(2)));
    QTest::keyClick(kenso(2), Qt::Key_Return);
    QTRY_VERIFY(kenso(0)->hasFocus());
    QVERIFY(h_.dialog->isVisible());  // Enter is no ＯＫ
  }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFrmGrOption)
#include "tst_FrmGrOption.moc"
