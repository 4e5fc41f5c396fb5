// The printer service's codes: Windows paper and bin codes against Qt's page sizes and paper
// sources, and the paper of the current printer when no printer is installed.

#include <QPrinter>
#include <QtTest>

#include "render/PrinterService.h"

using namespace kelvora;


// Checks the code tables in both directions, then the state a printer object keeps when no print
// service stands behind it. The paper rows run through mapsPaperCodes one at a time, while unknown
// codes and paper bins are checked together.
class TestPrinterService : public QObject {
  Q_OBJECT

 private slots:
  void mapsPaperCodes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QPageSize::PageSizeId>("size");
    // The way back can differ from the code put in, since two codes may share one size: 2 gives
    // Letter, and Letter gives 1.
    QTest::addColumn<int>("codeBack");
    QTest::newRow("Letter") << 1 << QPageSize::Letter << 1;
    QTest::newRow("Letter small") << 2 << QPageSize::Letter << 1;
    QTest::newRow("Tabloid") << 3 << QPageSize::Tabloid << 3;
    QTest::newRow("Legal") << 5 << QPageSize::Legal << 5;
    QTest::newRow("A3") << 8 << QPageSize::A3 << 8;
    QTest::newRow("A4") << 9 << QPageSize::A4 << 9;
    QTest::newRow("A4 small") << 10 << QPageSize::A4 << 9;
    QTest::newRow("A5") << 11 << QPageSize::A5 << 11;
    QTest::newRow("B4") << 12 << QPageSize::B4 << 12;
    QTest::newRow("JIS B5") << 13 << QPageSize::JisB5 << 13;
    QTest::newRow("Quarto") << 15 << QPageSize::Quarto << 15;
  }

  void mapsPaperCodes() {
    QFETCH(int, code);
    QFETCH(QPageSize::PageSizeId, size);
    QFETCH(int, codeBack);
    const auto page = pageSizeForPaperCode(code);
    QVERIFY(page);
    QCOMPARE(page->id(), size);
    QCOMPARE(paperCodeForPageSize(*page), codeBack);
  }

  void refusesUnknownCodes() {
    // 0 and -1 lie below the codes, and 16 follows directly after the last row of the table above.
    for (int code : {0, -1, 16, 256}) QVERIFY(!pageSizeForPaperCode(code));
    // A size without a code gives 0, which is itself refused as a paper code, so it cannot be
    // mistaken for a paper.
    QCOMPARE(paperCodeForPageSize(QPageSize(QPageSize::A0)), 0);
    // 12 and 13 fall in the gap between the accepted bins 11 and 14.
    for (int code : {0, 12, 13, 15, -3}) QVERIFY(!paperSourceForBinCode(code));
    QCOMPARE(*paperSourceForBinCode(1), int(QPrinter::Upper));
    QCOMPARE(*paperSourceForBinCode(4), int(QPrinter::Manual));
    QCOMPARE(*paperSourceForBinCode(7), int(QPrinter::Auto));
    QCOMPARE(*paperSourceForBinCode(11), int(QPrinter::LargeCapacity));
    QCOMPARE(*paperSourceForBinCode(14), int(QPrinter::Cassette));
  }

  void withoutAPrinterTheCurrentPrinterNamesThePaper() {
    CurrentPrinter none;  // no print service: no printer installed
    QVERIFY(!none.available());
    QCOMPARE(currentPaperSizeMm(none).toSize(), QSize(210, 297));
    // Paper 8 is A3, 297 x 420 mm, and orientation 2 is landscape, so the size reads 420 x 297
    // below. Both settings are accepted without a printer.
    QVERIFY(none.setPaperSize(8));
    QVERIFY(none.setOrientation(2));
    QCOMPARE(currentPaperSizeMm(none).toSize(), QSize(420, 297));
    QVERIFY(!none.setPaperSize(256));  // no page size: A3 stays
    QCOMPARE(currentPageSize(none).id(), QPageSize::A3);
    // The remembered paper is not enough to print: preparing a job still fails while no printer is
    // available.
    QPrinter printer;
    QVERIFY(!preparePrintJob(printer, none));
  }
};

QTEST_MAIN(TestPrinterService)
#include "tst_PrinterService.moc"
