#pragma once
// A print system of the test's own for printing tests: a CUPS scheduler with its
// configuration, spool and socket in a temporary folder, and one cups-pdf queue as the
// default printer. The test process and the tools it starts talk to this scheduler only
// (CUPS_SERVER). The PDF queue puts each job into the PDF folder of the submitting user's
// home, which other test runs on the machine share: tests find their own jobs by title.
// Further PDF queues (addPdfQueue) put their jobs into folders of their own where the PDF
// backend can be given a configuration for them.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>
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
  // The default queue, named apart for each test process so that its jobs go into a folder of
  // this scheduler alone, whatever other test runs print at the same time.
  static inline const QString kQueue = QStringLiteral("KelvoraPDF%1").arg(QCoreApplication::applicationPid());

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
    const passwd* user = getpwuid(getuid());
    sharedFolder_ =
        (user && user->pw_dir ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath()) + QStringLiteral("/PDF");
    outputFolder_ = sharedFolder_;
    if (!addPdfQueue(kQueue, QStringLiteral("A4"), QString()) || !setDefault(kQueue)) return false;
    queues_.removeAll(kQueue);
    outputFolder_ = outputFolder(kQueue);
    return true;
  }

  // Removes the queue and ends the scheduler, and the job files the test took.
  void stop() {
    for (const QString& f : taken_) QFile::remove(f);
    taken_.clear();
    if (cupsd_) {
      for (const QString& q : QStringList(kQueue) + queues_) runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q}, 10000);
      cupsd_->terminate();
      if (!cupsd_->waitForFinished(10000)) cupsd_->kill();
      cupsd_->waitForFinished(5000);
      cupsd_.reset();
    }
    for (const QString& f : backendConfigs_) QFile::remove(f);
    backendConfigs_.clear();
    queues_.clear();
  }

  // Adds a PDF queue with its default paper ("A4", "A3") and location. Its jobs go into a
  // folder of this scheduler alone when the PDF backend can be given a configuration for the
  // queue (it reads one named after the queue from its fixed configuration folder), otherwise
  // into the shared PDF folder.
  bool addPdfQueue(const QString& name, const QString& paper, const QString& location) {
    const QString config = backendConfig(name);
    const QString out = tempPath(QStringLiteral("pdf-") + name);
    if (!QFile::exists(config) && QDir().mkpath(out) &&
        writeText(config, QStringLiteral("Out %1\nLog %2\nLogType 1\nLabel 2\n").arg(out, tempPath(QStringLiteral("log")))))
      backendConfigs_ << config;
    if (!runTool(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + name,
                  QStringLiteral("-m"), QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"), QStringLiteral("-L"), location,
                  QStringLiteral("-o"), QStringLiteral("PageSize=") + paper, QStringLiteral("-o"),
                  QStringLiteral("printer-is-shared=false")}))
      return false;
    queues_ << name;
    return true;
  }

  bool setDefault(const QString& name) { return runTool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}).has_value(); }

  // Where an added queue's jobs arrive: its own folder, or the shared one.
  QString outputFolder(const QString& queue) const {
    return backendConfigs_.contains(backendConfig(queue)) ? tempPath(QStringLiteral("pdf-") + queue) : sharedFolder_;
  }

  // The scheduler's page log: a line per job (queue, user, job number, time, "total", …).
  QString pageLog() const {
    QFile f(tempPath(QStringLiteral("log/page_log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  // The number of the last job the page log names for the queue; "" when none within the time.
  QString lastJobOn(const QString& queue, int timeoutMs = 10000) const {
    QString job;
    const bool logged = QTest::qWaitFor(
        [&] {
          for (const QString& line : pageLog().split(QLatin1Char('\n'))) {
            const QStringList items = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (items.size() > 2 && items[0] == queue) job = items[2];
          }
          return !job.isEmpty();
        },
        timeoutMs);
    return logged ? job : QString();
  }

  // An attribute of a job as the scheduler reports it (ipptool's Get-Job-Attributes over the
  // scheduler's socket); "" when it cannot be asked.
  QString jobAttribute(const QString& queue, const QString& jobId, const QString& attribute) const {
    const QString test = tempPath(QStringLiteral("job-attribute.test"));
    if (!writeText(test, QStringLiteral("{\n  OPERATION Get-Job-Attributes\n  GROUP operation-attributes-tag\n"
                                        "  ATTR charset attributes-charset utf-8\n"
                                        "  ATTR naturalLanguage attributes-natural-language en\n"
                                        "  ATTR uri printer-uri $uri\n  ATTR integer job-id %1\n"
                                        "  ATTR keyword requested-attributes %2\n  STATUS successful-ok\n"
                                        "  DISPLAY %2\n}\n")
                             .arg(jobId, attribute)))
      return {};
    // The socket as the address's host, its slashes escaped; the answer comes as
    // comma-separated lines, the attribute's name over its value.
    const QString host = QString::fromLatin1(QUrl::toPercentEncoding(tempPath(QStringLiteral("cups.sock"))));
    const auto out = runTool(QStringLiteral("ipptool"),
                             {QStringLiteral("-c"), QStringLiteral("ipp://%1/printers/%2").arg(host, queue), test});
    if (!out) return {};
    const QStringList lines = out->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.size() == 2 && lines[0].trimmed() == attribute ? lines[1].trimmed() : QString();
  }

  const QString& outputFolder() const { return outputFolder_; }
  QString tempPath(const QString& name) const { return dir_->filePath(name); }

  QStringList pdfFiles() const { return pdfFilesIn(outputFolder_); }
  QStringList pdfFiles(const QString& queue) const { return pdfFilesIn(outputFolder(queue)); }

  // Waits until a complete PDF (pdfinfo reads it only once it is whole) appears in the output
  // folder that is not among `before` and whose name contains `token` (any new one when
  // empty); its path, or nothing after the timeout (the queue and the scheduler's log are
  // written as a warning). The file is removed when the scheduler stops.
  std::optional<QString> waitForJob(const QStringList& before, const QString& token = QString(), int timeoutMs = 60000) {
    return waitForJobIn(outputFolder_, before, token, timeoutMs);
  }
  // The same for an added queue, in its folder.
  std::optional<QString> waitForJobOn(const QString& queue, const QStringList& before, int timeoutMs = 60000) {
    return waitForJobIn(outputFolder(queue), before, QString(), timeoutMs);
  }

 private:
  static QString backendConfig(const QString& queue) {
    return QStringLiteral("/etc/cups/cups-pdf-") + queue + QStringLiteral(".conf");
  }

  static QStringList pdfFilesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
  }

  std::optional<QString> waitForJobIn(const QString& folder, const QStringList& before, const QString& token,
                                      int timeoutMs) {
    QString file;
    const bool arrived = QTest::qWaitFor(
        [&] {
          for (const QString& f : pdfFilesIn(folder)) {
            if (before.contains(f) || taken_.contains(folder + QLatin1Char('/') + f)) continue;
            if (!token.isEmpty() && !f.contains(token)) continue;
            file = folder + QLatin1Char('/') + f;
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

  static bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QProcess> cupsd_;
  QString outputFolder_;
  QStringList taken_;
  QStringList queues_;          // the added PDF queues
  QString sharedFolder_;         // the PDF backend's own folder, for queues without a configuration
  QStringList backendConfigs_;  // the PDF backend's configurations written for them
};

}  // namespace kelvora::test
