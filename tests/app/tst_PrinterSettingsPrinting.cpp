// The printer settings on a real print system: a scheduler of the test's own with two PDF
// queues, one on A4 paper (the default printer) and one on A3. The second is chosen in the
// dialog with A3 landscape and two copies, the chart is printed, and the job is checked as it
// arrives: an A3 page with the content turned, two copies for the job in the scheduler. After
// a shutdown and a new start the same queue is current, and the record sheet warns that it is
// not set to A4 landscape; キャンセル after choosing the other queue in the list leaves it
// current.

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/chart/FrmView.h"
#include "app/dialogs/FrmPDialog.h"
#include "app/sheet/DataSheet.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"
#include "render/PrinterService.h"
#include "support/MainWindowHarness.h"
#include "support/PrintScheduler.h"

using namespace kelvora;
using test::runTool;

namespace {

// Runs `act` on the printer settings dialog once the command has opened it.
void onPrinterDialog(std::function<void(FrmPDialog&)> act) {
  QTimer::singleShot(0, [act] {
    FrmPDialog* d = nullptr;
    if (!QTest::qWaitFor([&] { return (d = qobject_cast<FrmPDialog*>(QApplication::activeModalWidget())) != nullptr; }))
      return;
    act(*d);
    if (d->isVisible()) d->close();
  });
}

int indexOf(QComboBox* box, const QString& text) { return box->findText(text, Qt::MatchExactly); }

// The grey level's ink extent of a page image, in pixels: columns and rows holding dark pixels.
QRect inkBox(const QImage& page) {
  int left = page.width(), right = -1, top = page.height(), bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 96) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

class TestPrinterSettingsPrinting : public QObject {
  Q_OBJECT

  test::PrintScheduler cups_;
  QString a4_, a3_;

  bool loadSample(AppState& state) {
    state.record.clearRecordForLoad();
    if (readMeasurementFile(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX", state.record).stop != ReadStop::None)
      return false;
    state.record.recountRows();
    return true;
  }

  // Prints the chart from its preview and returns the page that arrived on the queue.
  QString printChart(AppState& state, test::ScriptedPrompts& prompts, const QString& queue) {
    const QStringList before = cups_.pdfFiles(queue);
    FrmView view(state, prompts);
    view.show();
    view.activateWindow();
    if (!QTest::qWaitForWindowActive(&view)) return {};
    view.findChild<QPushButton*>(QStringLiteral("Command1_0"))->click();
    return cups_.waitForJobOn(queue, before).value_or(QString());
  }

 private slots:
  void initTestCase() {
    if (!test::PrintScheduler::available()) QSKIP("cupsd is not installed");
    QVERIFY(cups_.start());
    const QString tag = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    a4_ = QStringLiteral("KelvoraA4_") + tag;
    a3_ = QStringLiteral("KelvoraA3_") + tag;
    QVERIFY(cups_.addPdfQueue(a4_, QStringLiteral("A4"), QStringLiteral("棚 A4")));
    QVERIFY(cups_.addPdfQueue(a3_, QStringLiteral("A3"), QStringLiteral("棚 A3")));
    QVERIFY(cups_.setDefault(a4_));
  }

  void cleanupTestCase() { cups_.stop(); }

  void theChosenQueuePrintsAndStaysChosenAfterARestart() {
    test::MainWindowHarness h;
    QVERIFY(h.start());
    ensurePrinterStartedUp(h.state);  // the first use of the printer
    // Start-up took the default printer and its paper.
    QCOMPARE(QString::fromStdString(h.state.printer.deviceName()), a4_);
    QCOMPARE(h.state.printer.paperSize(), 9);
    QCOMPARE(QString::fromStdString(h.state.settings.printerName), a4_);

    bool seen = false;
    onPrinterDialog([&](FrmPDialog& d) {
      auto* names = d.findChild<QComboBox*>(QStringLiteral("CmbPrName"));
      QVERIFY(indexOf(names, a4_) >= 0);
      names->setCurrentIndex(indexOf(names, a3_));
      emit names->activated(names->currentIndex());
      // The A3 queue's own paper, and what the print system says of it.
      QCOMPARE(d.findChild<QComboBox*>(QStringLiteral("CmbPSize"))->currentText(), QStringLiteral("A3、297 x 420 mm"));
      QVERIFY(d.findChild<QLabel*>(QStringLiteral("LblSyurui"))->text().startsWith(QStringLiteral("種類:    ")));
      QCOMPARE(d.findChild<QLabel*>(QStringLiteral("LblBasyo"))->text(), QStringLiteral("場所:    棚 A3"));
      d.findChild<QRadioButton*>(QStringLiteral("OptPOri_1"))->click();
      auto* copies = d.findChild<QLineEdit*>(QStringLiteral("TxbBusu"));
      copies->setText(QStringLiteral("2"));
      emit copies->textEdited(copies->text());
      d.findChild<QPushButton*>(QStringLiteral("CmdOK"))->click();
      seen = true;
    });
    h.f().actPrinter->trigger();
    QVERIFY(seen);
    QCOMPARE(QString::fromStdString(h.state.printer.deviceName()), a3_);
    QCOMPARE(h.state.printer.paperSize(), 8);
    QCOMPARE(h.state.printer.orientation(), 2);
    QCOMPARE(h.state.printer.copies(), 2);

    QVERIFY(loadSample(h.state));
    const QString file = printChart(h.state, h.prompts, a3_);
    if (file.isEmpty()) QFAIL("the printed page did not arrive");

    // A3 paper; landscape arrives as a portrait sheet with the content turned.
    const QString info = *runTool(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QStringLiteral("842 x 1191 pts")), qPrintable(info));
    const int dpi = 30;
    const QString prefix = cups_.tempPath(QStringLiteral("page"));
    QVERIFY(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                                 QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                                                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), file,
                                                 prefix}));
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    QVERIFY(page.width() < page.height());
    // The chart's frame is 160 mm wide on the page it was drawn on: on the turned sheet that
    // width runs down the paper, and the chart's height (header, plot and scale) across it.
    const QRect ink = inkBox(page);
    const auto& f = h.state.record.format;
    const double chartHeightMm = (f.depthRange[2] - f.depthRange[1]) * 1000.0 / h.state.record.scaleDenominator + 40;
    const double mmPerPx = 25.4 / dpi;
    QVERIFY2(std::abs(ink.height() * mmPerPx - 160) < 25, qPrintable(QString::number(ink.height() * mmPerPx)));
    QVERIFY2(ink.width() * mmPerPx > chartHeightMm - 5, qPrintable(QString::number(ink.width() * mmPerPx)));

    // Two copies reached the paper, and the scheduler holds the job with two copies.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    const QString job = cups_.lastJobOn(a3_);
    QVERIFY2(!job.isEmpty(), qPrintable(cups_.pageLog()));
    QCOMPARE(cups_.jobAttribute(a3_, job, QStringLiteral("copies")), QStringLiteral("2"));

    // Shut down (the settings file is written) and start again on the same folder.
    const QString folder = h.dir.path();
    h.window->close();
    QVERIFY(!h.window->isVisible());
    AppState again;
    startApplication(again, folder.toStdString());
    ensurePrinterStartedUp(again);
    QCOMPARE(QString::fromStdString(again.printer.deviceName()), a3_);
    QCOMPARE(again.printer.paperSize(), 8);
    QCOMPARE(again.printer.orientation(), 2);
    QCOMPARE(again.printer.copies(), 1);  // copies are not remembered

    // The record sheet checks that printer's paper: A3 landscape is not its A4 landscape.
    QVERIFY(loadSample(again));
    test::ScriptedPrompts prompts;
    std::unique_ptr<DataSheet> sheet(openRecordSheet(again, prompts, nullptr));
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].caption, QStringLiteral("データシート印刷"));
    QCOMPARE(prompts.shown[0].text, QStringLiteral("用紙設定をしてください(Ａ４横)。"));
  }

  void cancelAfterChoosingTheOtherQueueLeavesTheFirstCurrent() {
    test::MainWindowHarness h;
    QVERIFY(h.start());
    ensurePrinterStartedUp(h.state);  // the first use of the printer
    h.state.settings.printerName = a3_.toStdString();
    h.state.applyingSavedPrinter = true;
    applyPrinterChoice(h.state);
    h.state.applyingSavedPrinter = false;
    QCOMPARE(QString::fromStdString(h.state.printer.deviceName()), a3_);

    bool seen = false;
    onPrinterDialog([&](FrmPDialog& d) {
      auto* names = d.findChild<QComboBox*>(QStringLiteral("CmbPrName"));
      QCOMPARE(names->currentText(), a3_);
      names->setCurrentIndex(indexOf(names, a4_));
      emit names->activated(names->currentIndex());
      QCOMPARE(QString::fromStdString(h.state.printer.deviceName()), a4_);
      d.findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
      seen = true;
    });
    h.f().toolButtons[6]->trigger();
    QVERIFY(seen);
    QCOMPARE(QString::fromStdString(h.state.printer.deviceName()), a3_);
    QCOMPARE(QString::fromStdString(h.state.settings.printerName), a3_);
  }
};

QTEST_MAIN(TestPrinterSettingsPrinting)
#include "tst_PrinterSettingsPrinting.moc"
