// The printer steps of start-up wait for the first use of a printer: the window starts
// without asking the print service, and the first use (the chart preview, the printer
// settings, the record sheet, the settings file at shutdown) finds what start-up would have
// found.

#include <QAction>
#include <QTimer>
#include <QtTest>

#include "app/chart/FrmView.h"
#include "app/dialogs/FrmPDialog.h"
#include "app/sheet/DataSheet.h"
#include "core/printer/MemoryPrintSystem.h"
#include "core/text/FileIO.h"
#include "support/MainWindowHarness.h"

using namespace kelvora;

namespace {

// A print service that counts how often it is asked.
class CountingPrintSystem : public MemoryPrintSystem {
 public:
  mutable int asked = 0;
  std::vector<std::string> printerNames() const override {
    ++asked;
    return MemoryPrintSystem::printerNames();
  }
  std::string defaultPrinterName() const override {
    ++asked;
    return MemoryPrintSystem::defaultPrinterName();
  }
  std::optional<InstalledPrinter> printer(const std::string& deviceName) const override {
    ++asked;
    return MemoryPrintSystem::printer(deviceName);
  }
};

std::shared_ptr<CountingPrintSystem> twoPrinters() {
  auto sys = std::make_shared<CountingPrintSystem>();
  sys->printers = {{{"Office", "Acme Laser 5", "lpd://office", 9, 7, 1, 1}, {8, 9}, {7}},
                   {{"Plotter", "Acme Plot A3", "ipp://plotter", 8, 7, 1, 2}, {8}, {7}}};
  sys->defaultName = "Office";
  return sys;
}

std::vector<std::string> settingsLines(const QString& folder) {
  return readLineFile(joinPath(folder.toStdString(), "KVRSET.INI")).lines;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

class TestPrinterStartUp : public QObject {
  Q_OBJECT

 private slots:
  void theWindowStartsWithoutAskingThePrintService() {
    test::MainWindowHarness h;
    auto sys = twoPrinters();
    h.state.printer.attach(sys);
    QVERIFY(h.start());
    QCOMPARE(sys->asked, 0);
    QVERIFY(h.state.pendingPrinter.pending);
  }

  // Whatever comes first, the printer is the one start-up would have found: the system
  // default, or the remembered one when the settings file names it; asked for once.
  void theFirstUseFindsWhatStartUpWouldHaveFound_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("firstUse");  // 0 chart preview, 1 printer settings, 2 shutdown, 3 record sheet
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("paper");
    QTest::newRow("preview, no settings file") << QStringList{} << 0 << "Office" << 9;
    QTest::newRow("printer settings, remembered plotter")
        << QStringList{"ApliPrinter=Plotter", "ApliPSize=8", "ApliPBin=7", "ApliPOrient=2"} << 1 << "Plotter" << 8;
    QTest::newRow("shutdown, no settings file") << QStringList{} << 2 << "Office" << 9;
    QTest::newRow("record sheet, remembered plotter")
        << QStringList{"ApliPrinter=Plotter", "ApliPSize=8", "ApliPBin=7", "ApliPOrient=2"} << 3 << "Plotter" << 8;
    QTest::newRow("shutdown, remembered plotter")
        << QStringList{"ApliPrinter=Plotter", "ApliPSize=8", "ApliPBin=7", "ApliPOrient=2"} << 2 << "Plotter" << 8;
  }

  void theFirstUseFindsWhatStartUpWouldHaveFound() {
    QFETCH(QStringList, settings);
    QFETCH(int, firstUse);
    QFETCH(QString, device);
    QFETCH(int, paper);
    test::MainWindowHarness h;
    if (!settings.isEmpty()) {
      std::vector<std::string> lines;
      for (const QString& l : settings) lines.push_back(l.toStdString());
      QVERIFY(writeLineFile(joinPath(h.dir.path().toStdString(), "KVRSET.INI"), lines).write.ok);
    }
    auto sys = twoPrinters();
    h.state.printer.attach(sys);
    QVERIFY(h.start());
    QCOMPARE(sys->asked, 0);

    bool seen = false;
    if (firstUse == 0) {
      FrmView view(h.state, h.prompts, h.window.get());
      seen = true;
    } else if (firstUse == 1) {
      FrmPDialog dialog(h.state, h.window.get());
      seen = true;
    } else if (firstUse == 3) {
      DataSheet sheet(h.state, h.prompts, h.window.get());
      seen = true;
    } else {
      QVERIFY(h.window->close());
      const std::vector<std::string> lines = settingsLines(h.dir.path());
      QVERIFY(hasLine(lines, "ApliPrinter=" + device.toStdString()));
      QVERIFY(hasLine(lines, "ApliPSize=" + std::to_string(paper)));
      seen = true;
    }
    QVERIFY(seen);
    QVERIFY(!h.state.pendingPrinter.pending);
    QCOMPARE(QString::fromStdString(h.state.printer.deviceName()), device);
    QCOMPARE(h.state.printer.paperSize(), paper);
    QCOMPARE(QString::fromStdString(h.state.settings.printerName), device);
    // Asked once: a second use asks nothing more for the start-up steps.
    const int asked = sys->asked;
    QVERIFY(asked > 0);
    ensurePrinterStartedUp(h.state);
    QCOMPARE(sys->asked, asked);
  }
};

QTEST_MAIN(TestPrinterStartUp)
#include "tst_PrinterStartUp.moc"
