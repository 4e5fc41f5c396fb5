// Keys and clicks in the main window that must reach what the user means: the scale as typed,
// a click on the form's background, a full-width "no level", the note when a scroll leaves a
// box, Ctrl+V in a row-number box, and an access key for every menu item.
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>

#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

bool rowCommandsEnabled(MainForm& f) {
  return f.CmdIns->isEnabled() && f.CmdDel->isEnabled() && f.actRowInsert->isEnabled() && f.actRowDelete->isEnabled();
}

// The letter after "&" in a caption (0 when it has none).
QChar accessKey(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return QChar();
}

void checkAccessKeys(QMenu* menu) {
  QSet<QChar> taken;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const QChar key = accessKey(a->text());
    QVERIFY2(!key.isNull(), qPrintable(menu->title() + QStringLiteral(" → ") + a->text() + QStringLiteral(": no access key")));
    QVERIFY2(!taken.contains(key), qPrintable(menu->title() + QStringLiteral(" → ") + a->text() + QStringLiteral(": key taken twice")));
    taken.insert(key);
    if (a->menu()) checkAccessKeys(a->menu());
  }
}

}  // namespace

class TestMainWindowKeys : public QObject {
  Q_OBJECT

 private slots:
  // The scale box keeps what was typed; the list offers no completion of it.
  void scaleIsStoredAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("denominator");
    QTest::newRow("1/20") << "1/20" << 20.0f;
    QTest::newRow("1/3") << "1/3" << 3.0f;
    QTest::newRow("1/25") << "1/25" << 25.0f;
    QTest::newRow("1/5") << "1/5" << 5.0f;
  }
  void scaleIsStoredAsTyped() {
    QFETCH(QString, typed);
    QFETCH(float, denominator);
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.CmbScl));
    f.CmbScl->lineEdit()->selectAll();
    h.type(f.CmbScl, typed);
    h.enter(f.CmbScl);
    QTRY_COMPARE(h.focused(), static_cast<QWidget*>(f.TestDate));
    QCOMPARE(f.CmbScl->currentText(), typed);
    QCOMPARE(h.record().scaleText, typed.toStdString());
    QCOMPARE(h.record().scaleDenominator, denominator);
  }

  // A click where no control is leaves the focus in its box, and the row and column
  // commands as that box decided; a control that is no box disables them.
  void clickOnTheBackgroundKeepsTheFocus() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QWidget* background = f.FormScroll->widget();
    const QPoint empty(background->width() - 3, background->height() - 3);
    QVERIFY(background->childAt(empty) == nullptr);
    struct Case {
      QWidget* box;
      bool rows;
    };
    for (const Case& c : {Case{f.R0[20], true}, Case{f.Chosamei, false}, Case{f.Dno[3], true}}) {
      QVERIFY(h.focus(c.box));
      QTest::mouseClick(background, Qt::LeftButton, Qt::NoModifier, empty);
      QTest::qWait(20);
      QCOMPARE(h.focused(), c.box);
      QCOMPARE(rowCommandsEnabled(f), c.rows);
    }
    QVERIFY(h.focus(f.R0[20]));
    QTest::mouseClick(f.FormScroll->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::qWait(20);
    QCOMPARE(h.focused(), f.R0[20]);
    QVERIFY(rowCommandsEnabled(f));
    // A typed key still goes to the box.
    f.R0[20]->selectAll();
    QTest::keyClick(h.focused(), Qt::Key_7);
    QCOMPARE(f.R0[20]->text(), QStringLiteral("7"));
    QCOMPARE(h.record().resistivity[5][1], 7.0f);
    for (QWidget* other : {static_cast<QWidget*>(f.OptNHoukou[1]), static_cast<QWidget*>(f.ChkZuIchi)}) {
      QVERIFY(h.focus(f.R0[20]));
      QVERIFY(rowCommandsEnabled(f));
      QVERIFY(h.focus(other));
      QVERIFY(!rowCommandsEnabled(f));
      QVERIFY(!f.actColumnInsert->isEnabled());
    }
  }

  // "999" in any width is no level: the box is cleared and the record holds 999.
  void noLevelInEitherWidth_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("half-width") << "999";
    QTest::newRow("full-width") << "９９９";
  }
  void noLevelInEitherWidth() {
    QFETCH(QString, typed);
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    h.record().waterLevels[2] = 3.5f;
    QVERIFY(h.focus(f.WL[2]));
    f.WL[2]->selectAll();
    h.type(f.WL[2], typed);
    QVERIFY(f.WL[2]->text().isEmpty());
    QCOMPARE(h.record().waterLevels[2], noWaterLevel);
    QVERIFY(h.focus(f.WL[3]));
    QVERIFY(f.WL[2]->text().isEmpty());
    QCOMPARE(h.record().waterLevels[2], noWaterLevel);
  }

  // A text that is not a number is noted when its box is left, in the bottom row as in any
  // other: the scroll from the bottom or the top row leaves the box first.
  void scrollingLeavesTheBoxWithItsNote_data() {
    QTest::addColumn<int>("viewportRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");
    const QString notANumber = QStringLiteral("「abc」は数値として読めない");
    const QString tooLarge = QStringLiteral("「1e40」は大きすぎて記録できない");
    QTest::newRow("row 5, Enter, abc") << 5 << int(Qt::Key_Return) << "abc" << notANumber;
    QTest::newRow("row 14, Enter, abc") << 14 << int(Qt::Key_Return) << "abc" << notANumber;
    QTest::newRow("row 14, Enter, 1e40") << 14 << int(Qt::Key_Return) << "1e40" << tooLarge;
    QTest::newRow("row 14, Down, abc") << 14 << int(Qt::Key_Down) << "abc" << notANumber;
    QTest::newRow("row 0, Up, 1e40") << 0 << int(Qt::Key_Up) << "1e40" << tooLarge;
  }
  void scrollingLeavesTheBoxWithItsNote() {
    QFETCH(int, viewportRow);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, note);
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    // Rows below and above the viewport, so that the arrows scroll too.
    h.record().rowSpan = 40;
    h.record().resistivity[10 + viewportRow][0] = 4.0f;
    h.editor().setTopRow(10);
    h.editor().refreshGrid();
    const int topBefore = h.editor().topRow();
    QLineEdit* box = f.R0[viewportRow];
    QVERIFY(h.focus(box));
    f.StatusBar1->clearMessage();
    box->selectAll();
    h.type(box, typed);
    QTest::keyClick(box, Qt::Key(key));
    QTRY_VERIFY2(f.StatusBar1->currentMessage().contains(note), qPrintable(f.StatusBar1->currentMessage()));
    // The record row typed into keeps what leaving the box stored: 0 for a text without a
    // number, the value before for one out of range.
    const float expected = typed == QStringLiteral("abc") ? 0.0f : 4.0f;
    QCOMPARE(h.record().resistivity[10 + viewportRow][0], expected);
    if (viewportRow != 5) QVERIFY(h.editor().topRow() != topBefore);
  }

  // Ctrl+V in a row-number box pastes at its row from the depth on; where no grid box has the
  // focus it pastes nothing, however recently a grid box had it.
  void pasteInARowNumberBoxPastesAtItsRow() {
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    QVERIFY(h.focus(f.R0[0]));  // a grid box entered before
    QGuiApplication::clipboard()->setText(QStringLiteral("4.5\t10\t20\r\n"));
    QVERIFY(h.focus(f.Dno[9]));
    QTest::keyClick(f.Dno[9], Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.record().depths[9], 4.5f);
    QCOMPARE(h.record().resistivity[9][0], 10.0f);
    QCOMPARE(h.record().resistivity[9][1], 20.0f);
    QCOMPARE(h.record().resistivity[0][0], 0.0f);
    QCOMPARE(h.record().depths[0], 0.0f);
    QTRY_COMPARE(h.focused(), f.Dno[9]);

    const MeasurementRecord before = h.record();
    QVERIFY(h.focus(f.R0[0]));
    QVERIFY(h.focus(f.ChkZuIchi));
    QTest::keyClick(f.ChkZuIchi, Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(20);
    QCOMPARE(h.record().resistivity[0][0], before.resistivity[0][0]);
    QCOMPARE(h.record().depths[0], before.depths[0]);
    QCOMPARE(h.focused(), static_cast<QWidget*>(f.ChkZuIchi));
  }

  // Every item of every menu has its own access key within its menu.
  void everyMenuItemHasItsOwnAccessKey() {
    MainWindowHarness h;
    QVERIFY(h.start());
    for (QAction* top : h.window->menuBar()->actions()) {
      QVERIFY(!accessKey(top->text()).isNull());
      if (top->menu()) checkAccessKeys(top->menu());
      if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(h.f().actRedo->text(), QStringLiteral("やり直し(&A)"));
  }
};

QTEST_MAIN(TestMainWindowKeys)
#include "tst_main_window_keys.moc"
