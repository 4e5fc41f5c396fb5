// Printing the record sheet on a real print system: a private CUPS scheduler with a PDF
// queue takes the jobs of the preview's 全頁印刷; each page arrives as a job of its own on A4
// (the PDF queue delivers a landscape page as portrait A4 with the content turned, as it
// comes out of a printer), with the frame's ink where the sheet puts it.

#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "app/sheet/DataSheet.h"
#include "core/AppState.h"
#include "core/sheet/RecordSheet.h"
#include "render/PrinterService.h"
#include "render/SheetPrinting.h"
#include "support/PrintScheduler.h"
#include "support/ScriptedPrompts.h"

using namespace kelvora;
using test::PrintScheduler;
using test::runTool;

class TestSheetPrinting : public QObject {
  Q_OBJECT

 private:
  PrintScheduler cups_;

 private slots:
  void initTestCase() {
    if (!PrintScheduler::available()) QSKIP("cupsd is not installed");
    QVERIFY(cups_.start());
    QVERIFY(installedPrinterNames().contains(PrintScheduler::kQueue));
  }

  void cleanupTestCase() { cups_.stop(); }

  void printsEveryPageAsAnA4JobOfItsOwn() {
    AppState state;
    startUp(state, "");
    for (int i = 0; i <= 89; ++i) {  // three pages
      state.record.depths[i] = static_cast<float>(i + 1);
      state.record.resistivity[i][0] = 50;
      state.record.resistivity[i][1] = 10;
      for (int k = 2; k < kTimeColumns; ++k) state.record.resistivity[i][k] = 10 + static_cast<float>(k);
    }
    state.record.recountRows();
    // The job titles carry the file name: this run's jobs are the files named with it.
    const QString token = QStringLiteral("kvsheet%1").arg(QRandomGenerator::global()->bounded(100000000, 999999999));
    state.currentPath = (QStringLiteral("/surveys/") + token + QStringLiteral(".KVX")).toStdString();
    state.printer.attach(std::make_shared<QtPrintSystem>());
    QVERIFY(state.printer.makeCurrent(PrintScheduler::kQueue.toStdString()));
    QVERIFY(state.printer.setPaperSize(9));
    QVERIFY(state.printer.setOrientation(2));

    test::ScriptedPrompts prompts;
    DataSheet* sheet = openRecordSheet(state, prompts, nullptr);
    std::unique_ptr<DataSheet> owner(sheet);
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QVERIFY(prompts.shown.isEmpty());  // A4 landscape: no warning
    sheet->findChild<QPushButton*>(QStringLiteral("Command1_1"))->click();
    QCOMPARE(sheet->pageShown(), 2);
    sheet->findChild<QPushButton*>(QStringLiteral("Command1_3"))->click();
    QVERIFY2(prompts.shown.isEmpty(), prompts.shown.isEmpty() ? "" : qPrintable(prompts.shown[0].text));
    QCOMPARE(sheet->pageShown(), 2);

    QStringList files;
    for (int i = 0; i < 3; ++i) {
      const auto f = cups_.waitForJob({}, token);
      if (!f) QFAIL("a printed page did not arrive");
      files << *f;
    }
    // The jobs in the order they were sent: the PDF queue names each file after its job number.
    const auto jobNumber = [](const QString& f) {
      return QRegularExpression(QStringLiteral("job_(\\d+)")).match(f).captured(1).toLongLong();
    };
    std::sort(files.begin(), files.end(), [&](const QString& a, const QString& b) { return jobNumber(a) < jobNumber(b); });
    for (const QString& file : files) {
      const QString info = runTool(QStringLiteral("pdfinfo"), {file}).value_or(QString());
      QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
      QVERIFY2(info.contains(QStringLiteral("595 x 842 pts")), qPrintable(info));
    }

    // The frame's ink on page 1, where the printable area and its left shift put it on the
    // landscape page, turned: the landscape page's top runs down the portrait page's left
    // edge, so a point (x, y) of the landscape page lies at (y, 297 − x) on the portrait one.
    // The PDF queue's description declares no margins: the printable area is the whole
    // paper (Qt's page layout would add 3.53 mm of its own), so the frame starts 12 mm from
    // the left and 22 mm from the top.
    QPrinter printer(QPrinter::HighResolution);
    QVERIFY(preparePrintJob(printer, state.printer));
    const QPointF area(0, 0);
    const double shift = sheetPrintShiftMm(static_cast<float>(halfUnprintableWidthMm(printer)));
    const double left = area.x() + 12 - shift, top = area.y() + 22;
    const int dpi = 100;
    const QString prefix = cups_.tempPath(QStringLiteral("page"));
    QVERIFY(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                                 QStringLiteral("-png"), QStringLiteral("-singlefile"), files[0], prefix}));
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    auto inkNear = [&](double frameX, double frameY) {
      const double x = top + frameY, y = 297 - (left + frameX);
      const int cx = qRound(x / 25.4 * dpi), cy = qRound(y / 25.4 * dpi);
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
          if (page.rect().contains(cx + dx, cy + dy) && qGray(page.pixel(cx + dx, cy + dy)) < 96) return true;
      return false;
    };
    for (int i = 1; i < 10; ++i) {
      QVERIFY2(inkNear(0, 174 * i / 10.0), "left edge");
      QVERIFY2(inkNear(275, 174 * i / 10.0), "right edge");
      QVERIFY2(inkNear(275 * i / 10.0, 0), "top edge");
      QVERIFY2(inkNear(275 * i / 10.0, 174), "bottom edge");
    }
    QVERIFY(!inkNear(-6, 87));
    QVERIFY(!inkNear(137.5, 180));
  }
};

QTEST_MAIN(TestSheetPrinting)
#include "tst_SheetPrinting.moc"
