// Printing the chart on a real print system: a private CUPS scheduler with a PDF queue takes
// the job from the preview's 印刷 button; the page that arrives is checked for its count,
// its paper and the ink of the outer frame.

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>

#include "app/chart/FrmView.h"
#include "core/AppState.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"
#include "render/PrinterService.h"
#include "support/PrintScheduler.h"
#include "support/ScriptedPrompts.h"

using namespace kelvora;
using test::PrintScheduler;
using test::runTool;

class TestChartPrinting : public QObject {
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

  void printsOnePageOfTheChosenPaper_data() {
    QTest::addColumn<int>("paperCode");
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("A4") << 9 << QStringLiteral("595 x 842 pts");
    QTest::newRow("A3") << 8 << QStringLiteral("842 x 1191 pts");
  }

  void printsOnePageOfTheChosenPaper() {
    QFETCH(int, paperCode);
    QFETCH(QString, pageSize);
    AppState state;
    startUp(state, "");
    state.record.clearRecordForLoad();
    QCOMPARE(readMeasurementFile(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX", state.record).stop, ReadStop::None);
    state.record.recountRows();
    // The job's title carries the file name, as the record sheet's do: this run's job is the
    // file named with it.
    const QString token = QStringLiteral("kvchart%1").arg(QRandomGenerator::global()->bounded(100000000, 999999999));
    state.currentPath = (QStringLiteral("/surveys/") + token + QStringLiteral(".KVX")).toStdString();
    state.printer.attach(std::make_shared<QtPrintSystem>());
    QVERIFY(state.printer.makeCurrent(PrintScheduler::kQueue.toStdString()));
    QVERIFY(state.printer.setPaperSize(paperCode));
    QVERIFY(state.printer.setOrientation(1));
    const QStringList before = cups_.pdfFiles();

    test::ScriptedPrompts prompts;
    FrmView view(state, prompts);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.findChild<QPushButton*>(QStringLiteral("Command1_0"))->click();
    QVERIFY(prompts.shown.isEmpty());

    // The job's file has arrived and is complete.
    const auto file = cups_.waitForJob(before, token);
    if (!file) QFAIL("the printed page did not arrive");
    // The PDF queue names the file after the job's title, a blank as "_" and each byte past
    // ASCII as "_" and its octal value: the title is "<file> 解析図".
    QString title = token + QStringLiteral(".KVX_");
    for (const char b : QStringLiteral("解析図").toUtf8())
      title += QStringLiteral("_%1").arg(static_cast<unsigned char>(b), 3, 8, QLatin1Char('0'));
    QVERIFY2(QFileInfo(*file).fileName().startsWith(title), qPrintable(*file));

    const QString info = *runTool(QStringLiteral("pdfinfo"), {*file});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    QVERIFY2(info.contains(pageSize), qPrintable(info));

    // Ink along the outer frame, where the printer's printable area puts it.
    const int dpi = 100;
    const QString prefix = cups_.tempPath(QStringLiteral("page"));
    QVERIFY(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                                 QStringLiteral("-png"), QStringLiteral("-singlefile"), *file, prefix}));
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    QPrinter printer(QPrinter::HighResolution);
    QVERIFY(preparePrintJob(printer, state.printer));
    // The PDF queue's description declares no margins: the chart is drawn from the paper's
    // corner (not from Qt's default page margins of 3.53 mm).
    const QPointF origin(0, 0);
    const auto& f = state.record.format;
    const double plotHeight = (f.depthRange[2] - f.depthRange[1]) * 1000.0 / state.record.scaleDenominator;
    const double left = origin.x() + f.leftMargin, right = left + 160;
    const double bottom = origin.y() + view.pageSizeMm().height() - f.bottomMargin - 5, top = bottom - plotHeight - 40;
    auto inkNear = [&](double xMm, double yMm) {
      const int cx = qRound(xMm / 25.4 * dpi), cy = qRound(yMm / 25.4 * dpi);
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
          if (page.rect().contains(cx + dx, cy + dy) && qGray(page.pixel(cx + dx, cy + dy)) < 96) return true;
      return false;
    };
    for (int i = 1; i < 10; ++i) {
      const double y = top + (bottom - top) * i / 10.0, x = left + (right - left) * i / 10.0;
      QVERIFY2(inkNear(left, y), "left edge");
      QVERIFY2(inkNear(right, y), "right edge");
      QVERIFY2(inkNear(x, top), "top edge");
      QVERIFY2(inkNear(x, bottom), "bottom edge");
    }
    QVERIFY(!inkNear(right + 10, (top + bottom) / 2));
  }
};

QTEST_MAIN(TestChartPrinting)
#include "tst_ChartPrinting.moc"
