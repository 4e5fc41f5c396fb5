#pragma once
// A print system of the test's own for printing tests: a CUPS scheduler with its
// configuration, spool and socket in a temporary folder, and one cups-pdf queue as the
// default printer. The test process and the tools it starts talk to this scheduler only
// (CUPS_SERVER). The PDF queue puts each job into the PDF folder of the submitting user's
// home, which other test runs on the machine share: tests find their own jobs by title.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace kelvora::test {

// Runs a tool to its end; its standard output, or nothing when it failed.
inline std::optional<QString> runTool(const QString& program, const QStringList& args, int timeoutMs = 30000) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

class PrintScheduler {
 public:
  static inline const QString kQueue = QStringLiteral("KelvoraPDF");

  ~PrintScheduler() { stop(); }

  static bool available() {
    return !QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")})
                .isEmpty();
  }

  // Starts the scheduler and adds the queue; false (with a warning) when it cannot.
  bool start() {
    const QString cupsd =
        QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kvcups-XXXXXX"));
    if (cupsd.isEmpty() || !dir_->isValid()) return false;
    const QString root = dir_->path();
    for (const char* sub : {"spool", "cache", "state", "log", "tmp"})
      if (!QDir(root).mkpath(QString::fromLatin1(sub))) return false;
    QFile::setPermissions(root + QStringLiteral("/tmp"), QFileDevice::Permissions(0x7777));
    const QString socket = root + QStringLiteral("/cups.sock");
    if (!writeText(root + QStringLiteral("/cupsd.conf"),
                   QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultShared No\n"
                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                  "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                       .arg(socket)) ||
        !writeText(root + QStringLiteral("/cups-files.conf"),
                   QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                  "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                  "PageLog %1/log/page_log\nSystemGroup root\n")
                       .arg(root)) ||
        // Jobs of other schedulers on this machine land in the same PDF folder, some under
        // names made from their job numbers: start ours at a number of our own.
        !writeText(root + QStringLiteral("/cache/job.cache"),
                   QStringLiteral("NextJobId %1\n").arg(QRandomGenerator::global()->bounded(100000, 2000000000))))
      return false;
    cupsd_ = std::make_unique<QProcess>();
    cupsd_->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                          QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    if (!cupsd_->waitForStarted()) return false;
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    if (!QTest::qWaitFor([] {
          const auto out = runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, 5000);
          return out && out->contains(QStringLiteral("is running"));
        }, 15000))
      return false;
    if (!runTool(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), kQueue, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                  QStringLiteral("-m"), QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"), QStringLiteral("-o"),
                  QStringLiteral("printer-is-shared=false")}) ||
        !runTool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), kQueue}))
      return false;
    const passwd* user = getpwuid(getuid());
    outputFolder_ =
        (user && user->pw_dir ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath()) + QStringLiteral("/PDF");
    return true;
  }

  // Removes the queue and ends the scheduler, and the job files the test took.
  void stop() {
    for (const QString& f : taken_) QFile::remove(f);
    taken_.clear();
    if (cupsd_) {
      runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue}, 10000);
      cupsd_->terminate();
      if (!cupsd_->waitForFinished(10000)) cupsd_->kill();
      cupsd_->waitForFinished(5000);
      cupsd_.reset();
    }
  }

  const QString& outputFolder() const { return outputFolder_; }
  QString tempPath(const QString& name) const { return dir_->filePath(name); }

  QStringList pdfFiles() const {
    return QDir(outputFolder_).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
  }

  // Waits until a complete PDF (pdfinfo reads it only once it is whole) appears in the output
  // folder that is not among `before` and whose name contains `token` (any new one when
  // empty); its path, or nothing after the timeout (the queue and the scheduler's log are
  // written as a warning). The file is removed when the scheduler stops.
  std::optional<QString> waitForJob(const QStringList& before, const QString& token = QString(), int timeoutMs = 60000) {
    QString file;
    const bool arrived = QTest::qWaitFor(
        [&] {
          for (const QString& f : pdfFiles()) {
            if (before.contains(f) || taken_.contains(outputFolder_ + QLatin1Char('/') + f)) continue;
            if (!token.isEmpty() && !f.contains(token)) continue;
            file = outputFolder_ + QLatin1Char('/') + f;
            if (runTool(QStringLiteral("pdfinfo"), {file}, 5000)) return true;
          }
          return false;
        },
        timeoutMs);
    if (!arrived) {
      QFile log(dir_->filePath(QStringLiteral("log/error_log")));
      log.open(QIODevice::ReadOnly);
      qWarning("queue: %s\nscheduler log: %s",
               qPrintable(runTool(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-o"), QStringLiteral("-p")})
                              .value_or(QStringLiteral("(lpstat failed)"))),
               log.readAll().constData());
      return std::nullopt;
    }
    taken_ << file;
    return file;
  }

 private:
  static bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QProcess> cupsd_;
  QString outputFolder_;
  QStringList taken_;
};

}  // namespace kelvora::test
