// The landed windows where they followed their rules only in part: the scale list follows the
// scale text, New selects the input direction ↓, Enter on a focused command button presses it.
#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "app/chart/FrmView.h"
#include "app/exchange/FrmBorExchange.h"
#include "core/record/MeasurementFile.h"
#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

// Presses an arrow in the scale box; the scale that results.
std::string arrow(MainWindowHarness& h, Qt::Key key) {
  QTest::keyClick(h.f().CmbScl, key);
  return h.record().scaleText;
}

}  // namespace

class TestMainDivergences : public QObject {
  Q_OBJECT

 private slots:
  void scaleListFollowsTheText() {
    MainWindowHarness h;
    QVERIFY(h.start());
    QComboBox* box = h.f().CmbScl;
    // Start-up: "1/200" is chosen, so Down gives the next choice.
    QCOMPARE(box->currentText(), QStringLiteral("1/200"));
    QCOMPARE(box->currentIndex(), 2);
    QVERIFY(h.focus(box));
    QCOMPARE(arrow(h, Qt::Key_Down), std::string("1/250"));
    QCOMPARE(h.record().scaleDenominator, 250.0f);
    // Open of a file with "1/500".
    MeasurementRecord r;
    r.scaleText = "1/500";
    r.resistivity[0][0] = 1.0f;
    r.recountRows();
    const QString path = h.path(QStringLiteral("s500.KVX"));
    QVERIFY(writeMeasurementFile(path.toStdString(), r).write.ok);
    h.record().modified = false;
    h.prompts.fileAnswers = {path};
    h.f().actOpen->trigger();
    QCOMPARE(box->currentIndex(), 6);
    QVERIFY(h.focus(box));
    QCOMPARE(arrow(h, Qt::Key_Up), std::string("1/400"));
    // New keeps the scale; the list is still at it.
    h.prompts.yesNoAnswers = {true};
    h.f().actNew->trigger();
    QCOMPARE(box->currentText(), QStringLiteral("1/400"));
    QCOMPARE(box->currentIndex(), 5);
    // Typed "1/250", then Down and Up.
    QVERIFY(h.focus(box));
    box->lineEdit()->selectAll();
    h.type(box, QStringLiteral("1/250"));
    QCOMPARE(box->currentIndex(), 3);
    QCOMPARE(arrow(h, Qt::Key_Down), std::string("1/300"));
    QCOMPARE(arrow(h, Qt::Key_Up), std::string("1/250"));
    QCOMPARE(h.record().scaleDenominator, 250.0f);
    // A text that is no choice selects none: Down goes to the first choice.
    box->lineEdit()->selectAll();
    h.type(box, QStringLiteral("1/123"));
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->currentText(), QStringLiteral("1/123"));
    QCOMPARE(h.record().scaleDenominator, 123.0f);
    QCOMPARE(arrow(h, Qt::Key_Down), std::string("1/50"));
  }

  void newSelectsDownward() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.f().actDirectionRight->trigger();
    QVERIFY(h.f().OptNHoukou[1]->isChecked());
    h.f().actNew->trigger();
    QVERIFY(h.f().OptNHoukou[0]->isChecked());
    QCOMPARE(h.editor().direction(), InputDirection::Down);
  }

  // Enter (and Space) on the focused 行挿入 / 行削除 runs the command on the cell left last.
  void enterOnTheRowButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("行挿入 Enter") << "CmdIns" << int(Qt::Key_Return);
    QTest::newRow("行挿入 keypad Enter") << "CmdIns" << int(Qt::Key_Enter);
    QTest::newRow("行削除 Enter") << "CmdDel" << int(Qt::Key_Return);
    QTest::newRow("行削除 Space") << "CmdDel" << int(Qt::Key_Space);
  }
  void enterOnTheRowButtons() {
    QFETCH(QString, button);
    QFETCH(int, key);
    MainWindowHarness h;
    QVERIFY(h.start());
    for (int row = 0; row < 5; ++row) h.record().resistivity[row][0] = 1.0f + row;
    h.editor().refreshGrid();
    QVERIFY(h.focus(h.f().R0[1]));
    auto* b = h.window->findChild<QPushButton*>(button);
    QVERIFY(h.focus(b));
    QTest::keyClick(b, Qt::Key(key));
    const bool insert = button == QLatin1String("CmdIns");
    QCOMPARE(h.record().resistivity[1][0], insert ? 0.0f : 3.0f);
    QCOMPARE(h.record().resistivity[2][0], insert ? 2.0f : 4.0f);
    QTRY_COMPARE(MainWindowHarness::focused(), static_cast<QWidget*>(h.f().R0[1]));
  }

  void enterOnThePreviewButtons() {
    MainWindowHarness h;
    QVERIFY(h.start());
    {
      FrmView view(h.state, h.prompts);
      view.show();
      view.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&view));
      auto* print = view.findChild<QPushButton*>(QStringLiteral("Command1_0"));
      QVERIFY(h.focus(print));
      h.prompts.shown.clear();
      if (h.state.printer.available()) QSKIP("a printer is installed on this machine");
      QTest::keyClick(print, Qt::Key_Return);  // no printer: the PDF question, answered No
      QCOMPARE(h.prompts.shown.size(), 1);
      QCOMPARE(h.prompts.shown[0].caption, QStringLiteral("プレビュー"));
      auto* close = view.findChild<QPushButton*>(QStringLiteral("Command1_1"));
      QVERIFY(h.focus(close));
      QTest::keyClick(close, Qt::Key_Return);
      QTRY_VERIFY(!view.isVisible());
    }
  }

  void enterOnTheExchangeButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("asked");  // the prompt kind the button leads to, or "" for none
    QTest::addColumn<bool>("closes");
    QTest::newRow("クリア") << "CmdClear" << "" << false;
    QTest::newRow("XMLファイル作成") << "CmdBEDfile" << "save" << false;
    QTest::newRow("終了") << "CmdOK" << "" << true;
    QTest::newRow("キャンセル") << "CmdCancel" << "" << true;
  }
  void enterOnTheExchangeButtons() {
    QFETCH(QString, button);
    QFETCH(QString, asked);
    QFETCH(bool, closes);
    MainWindowHarness h;
    QVERIFY(h.start());
    QPointer<FrmBorExchange> d = openExchangeDialog(h.state, h.prompts, h.window.get());
    QVERIFY(QTest::qWaitForWindowActive(d));
    auto* b = d->findChild<QPushButton*>(button);
    d->findChild<QLineEdit*>(QStringLiteral("TxbHyodai_1"))->setText(QStringLiteral("typed"));
    QVERIFY(h.focus(b));
    h.prompts.shown.clear();
    h.prompts.fileAnswers = {std::nullopt};
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(h.prompts.shown.isEmpty() ? QString() : h.prompts.shown[0].kind, asked);
    if (closes) {
      QTRY_VERIFY(d.isNull() || !d->isVisible());
    } else {
      QVERIFY(d->isVisible());
      if (button == QLatin1String("CmdClear"))
        QVERIFY(d->findChild<QLineEdit*>(QStringLiteral("TxbHyodai_1"))->text().isEmpty());
      d->close();
    }
  }
};

QTEST_MAIN(TestMainDivergences)
#include "tst_main_divergences.moc"
