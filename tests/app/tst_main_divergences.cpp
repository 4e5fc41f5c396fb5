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
#include "render/PrinterService.h"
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

};

QTEST_MAIN(TestMainDivergences)
#include "tst_main_divergences.moc"
