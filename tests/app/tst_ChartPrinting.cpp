// Printing the chart on a real print system: a private CUPS scheduler with a PDF queue takes
// the job from the preview's 印刷 button; the page that arrives is checked for its count,
// its paper and the ink of the outer frame.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <pwd.h>
#include <unistd.h>

#include "app/chart/FrmView.h"
#include "core/AppState.h"
#include "core/record/MeasurementFile.h"
#include "render/PrinterService.h"
#include "support/ScriptedPrompts.h"

using namespace kelvora;

namespace {

const QString kQueue = QStringLiteral("KelvoraPDF");

// Runs a tool to its end; its standard output, or nothing when it failed.
std::optional<QString> run(const QString& program, const QStringList& args, int timeoutMs = 30000) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool writeText(const QString& path, const QString& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

QStringList pdfFiles(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
}

}  // namespace

class TestChartPrinting : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QProcess> cupsd_;
  QString outputFolder_;
  QStringList created_;

  bool schedulerRunning() {
    const auto out = run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, 5000);
    return out && out->contains(QStringLiteral("is running"));
  }

 private slots:
  void initTestCase() {
    const QString cupsd =
        QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    if (cupsd.isEmpty()) QSKIP("cupsd is not installed");

    // A scheduler of our own: its configuration, spool and socket in a temporary folder.
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kvcups-XXXXXX"));
    QVERIFY(dir_->isValid());
    const QString root = dir_->path();
    for (const char* sub : {"spool", "cache", "state", "log", "tmp"}) QVERIFY(QDir(root).mkpath(QString::fromLatin1(sub)));
    QFile::setPermissions(root + QStringLiteral("/tmp"), QFileDevice::Permissions(0x7777));
    const QString socket = root + QStringLiteral("/cups.sock");
    QVERIFY(writeText(root + QStringLiteral("/cupsd.conf"),
                      QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultShared No\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                          .arg(socket)));
    QVERIFY(writeText(root + QStringLiteral("/cups-files.conf"),
                      QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                     "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                     "PageLog %1/log/page_log\nSystemGroup root\n")
                          .arg(root)));
    // Jobs of other schedulers on this machine (another test run) land in the same PDF folder
    // under names made from their job numbers: start ours at a number of our own.
    QVERIFY(writeText(root + QStringLiteral("/cache/job.cache"),
                      QStringLiteral("NextJobId %1\n").arg(QRandomGenerator::global()->bounded(100000, 2000000000))));
    cupsd_ = std::make_unique<QProcess>();
    cupsd_->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                          QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    QVERIFY(cupsd_->waitForStarted());
    // This process and the tools it starts talk to that scheduler only.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    QVERIFY(QTest::qWaitFor([&] { return schedulerRunning(); }, 15000));
    QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), kQueue, QStringLiteral("-E"), QStringLiteral("-v"),
                                            QStringLiteral("cups-pdf:/"), QStringLiteral("-m"),
                                            QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"), QStringLiteral("-o"),
                                            QStringLiteral("printer-is-shared=false")}));
    QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), kQueue}));
    QVERIFY(installedPrinterNames().contains(kQueue));
    // The PDF queue puts each job into the PDF folder of the submitting user's home, as the
    // user database names it (whatever HOME says).
    const passwd* user = getpwuid(getuid());
    outputFolder_ = (user && user->pw_dir ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath()) + QStringLiteral("/PDF");
  }

  void cleanupTestCase() {
    for (const QString& f : created_) QFile::remove(f);
    if (cupsd_) {
      run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue}, 10000);
      cupsd_->terminate();
      if (!cupsd_->waitForFinished(10000)) cupsd_->kill();
      cupsd_->waitForFinished(5000);
    }
  }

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
    state.printer.attach(std::make_shared<QtPrintSystem>());
    QVERIFY(state.printer.makeCurrent(kQueue.toStdString()));
    QVERIFY(state.printer.setPaperSize(paperCode));
    QVERIFY(state.printer.setOrientation(1));
    const QStringList before = pdfFiles(outputFolder_);

    test::ScriptedPrompts prompts;
    FrmView view(state, prompts);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.findChild<QPushButton*>(QStringLiteral("Command1_0"))->click();
    QVERIFY(prompts.shown.isEmpty());

    // The job's file has arrived and is complete (pdfinfo reads a PDF only once it is whole).
    QString file;
    const bool arrived = QTest::qWaitFor(
        [&] {
          for (const QString& f : pdfFiles(outputFolder_)) {
            if (before.contains(f)) continue;
            file = outputFolder_ + QLatin1Char('/') + f;
            return run(QStringLiteral("pdfinfo"), {file}, 5000).has_value();
          }
          return false;
        },
        60000);
    if (!file.isEmpty()) created_ << file;
    if (!arrived) {
      QFile log(dir_->filePath(QStringLiteral("log/error_log")));
      log.open(QIODevice::ReadOnly);
      qWarning("queue: %s\nscheduler log: %s",
               qPrintable(run(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-o"), QStringLiteral("-p")})
                              .value_or(QStringLiteral("(lpstat failed)"))),
               log.readAll().constData());
      QFAIL("the printed page did not arrive");
    }

    const QString info = *run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    QVERIFY2(info.contains(pageSize), qPrintable(info));

    // Ink along the outer frame, where the printer's printable area puts it.
    const int dpi = 100;
    const QString prefix = dir_->filePath(QStringLiteral("page"));
    QVERIFY(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                             QStringLiteral("-png"), QStringLiteral("-singlefile"), file, prefix}));
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    QPrinter printer(QPrinter::HighResolution);
    QVERIFY(preparePrintJob(printer, state.printer));
    const QPointF origin = printer.pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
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
