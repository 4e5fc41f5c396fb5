/*
 * Runs cupsd as a child process and drives it through the CUPS command line tools, each started by
 * runTool and judged by its exit code. A successful start comes first: it creates the temporary
 * folder the other paths hang on and sets CUPS_SERVER, through which the tools find this
 * scheduler. After that, queues are added, pdfFiles is taken as a snapshot before printing, and
 * waitForNewPdf compares the folder with it. The list of backend configurations written here
 * decides which folder a queue's jobs are looked for in, and what the destructor deletes.
 */
#include "support/PrivateCups.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

namespace kelvora::test {

namespace {

// The PDF backend reads a configuration of a queue's own from its fixed configuration folder,
// named after the queue (its device URI cups-pdf:/NAME).
const QString kBackendConfigFolder = QStringLiteral("/etc/cups");

bool writeText(const QString& path, const QString& text) {
  QFile f(path);
  // write gives -1 on an error and 0 for an empty text, so an empty file counts as written.
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// An unreadable file and an empty one both give "".
QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The PDF folder of the user who submits the jobs, as the user database names it.
QString sharedPdfFolder() {
  const passwd* user = getpwuid(getuid());
  return (user && user->pw_dir ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath()) + QStringLiteral("/PDF");
}

}  // namespace

// A tool that cannot start, runs past the timeout, crashes or exits with a code other than 0 gives
// nothing. Success without output gives an empty string that still counts as a value, which is why
// callers of lpadmin test has_value and not the text.
std::optional<QString> runTool(const QString& program, const QStringList& args, int timeoutMs) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Defined here, where QProcess is a complete type; the header only declares it, and the unique_ptr
// member needs the full type to delete it.
PrivateCups::PrivateCups() = default;

PrivateCups::~PrivateCups() {
  if (cupsd_) {
    // Queues go while the scheduler still runs, since lpadmin needs it to answer.
    for (const QString& q : queues_) runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q}, 10000);
    cupsd_->terminate();
    if (!cupsd_->waitForFinished(10000)) cupsd_->kill();
    cupsd_->waitForFinished(5000);
  }
  // These lie outside the temporary folder, so they do not go with it.
  for (const QString& f : backendConfigs_) QFile::remove(f);
}

QString PrivateCups::path(const QString& name) const { return dir_ ? dir_->filePath(name) : QString(); }

bool PrivateCups::start(QString* why) {
  const QString cupsd =
      QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
  if (cupsd.isEmpty()) {
    *why = QStringLiteral("cupsd is not installed");
    return false;
  }
  dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kvcups-XXXXXX"));
  if (!dir_->isValid()) {
    *why = QStringLiteral("no temporary folder");
    return false;
  }
  const QString root = dir_->path();
  for (const char* sub : {"spool", "cache", "state", "log", "tmp"}) QDir(root).mkpath(QString::fromLatin1(sub));
  // One hex digit each for owner, user, group and other: 7 is read, write and execute.
  QFile::setPermissions(root + QStringLiteral("/tmp"), QFileDevice::Permissions(0x7777));
  const QString socket = root + QStringLiteral("/cups.sock");
  bool ok = writeText(root + QStringLiteral("/cupsd.conf"),
                      QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultShared No\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                          .arg(socket));
  // Each further file is written only if the ones before it succeeded, so one check below covers
  // all three.
  ok = ok && writeText(root + QStringLiteral("/cups-files.conf"),
                       QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                      "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                      "PageLog %1/log/page_log\nSystemGroup root\n")
                           .arg(root));
  // Jobs of other schedulers that still write into a shared PDF folder are named after their
  // job numbers: start ours at a number of our own.
  ok = ok && writeText(root + QStringLiteral("/cache/job.cache"),
                       QStringLiteral("NextJobId %1\n").arg(QRandomGenerator::global()->bounded(100000, 2000000000)));
  if (!ok) {
    *why = QStringLiteral("cannot write the scheduler's configuration");
    return false;
  }
  cupsd_ = std::make_unique<QProcess>();
  // With -f cupsd stays in the foreground, so it remains this QProcess's own child and terminate
  // in the destructor reaches it.
  cupsd_->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                        QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
  if (!cupsd_->waitForStarted()) {
    *why = QStringLiteral("cupsd did not start");
    return false;
  }
  // Must be set before the first lpstat below, which inherits it; otherwise the tool would ask the
  // machine's usual scheduler.
  qputenv("CUPS_SERVER", socket.toLocal8Bit());
  const bool running = QTest::qWaitFor(
      [] {
        // A started process does not yet answer on its socket, so lpstat is repeated. Its "is not
        // running" does not contain "is running" and keeps the wait going.
        const auto out = runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, 5000);
        return out && out->contains(QStringLiteral("is running"));
      },
      15000);
  if (!running) *why = QStringLiteral("the scheduler does not answer");
  return running;
}

bool PrivateCups::addPdfQueue(const QString& name, const QString& paper, const QString& location) {
  const QString config = kBackendConfigFolder + QStringLiteral("/cups-pdf-") + name + QStringLiteral(".conf");
  const QString out = path(QStringLiteral("pdf-") + name);
  // A configuration that already exists is left as it is and not listed, so it is not deleted
  // later and the queue counts as having no folder of its own. The folder is made before the
  // configuration that names it.
  if (!QFile::exists(config) && QDir().mkpath(out) &&
      writeText(config, QStringLiteral("Out %1\nLog %2\nLogType 1\nLabel 2\n").arg(out, path(QStringLiteral("log")))))
    backendConfigs_ << config;
  // The -E has to follow -p: there it enables the queue and lets it accept jobs, while before -p
  // it asks for encryption.
  const bool ok = runTool(QStringLiteral("lpadmin"),
                          {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                           QStringLiteral("cups-pdf:/") + name, QStringLiteral("-m"),
                           QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"), QStringLiteral("-L"), location,
                           QStringLiteral("-o"), QStringLiteral("PageSize=") + paper, QStringLiteral("-o"),
                           QStringLiteral("printer-is-shared=false")})
                      .has_value();
  if (ok) queues_ << name;
  return ok;
}

bool PrivateCups::setDefault(const QString& name) {
  return runTool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}).has_value();
}

// True only for a configuration this object wrote: for a queue "A" that is
// /etc/cups/cups-pdf-A.conf.
bool PrivateCups::ownFolder(const QString& name) const {
  return backendConfigs_.contains(kBackendConfigFolder + QStringLiteral("/cups-pdf-") + name + QStringLiteral(".conf"));
}

QString PrivateCups::outputFolder(const QString& name) const {
  return ownFolder(name) ? path(QStringLiteral("pdf-") + name) : sharedPdfFolder();
}

QStringList PrivateCups::pdfFiles(const QString& queue) const {
  // Bare file names without the folder; the `before` list of waitForNewPdf must have the same
  // form.
  return QDir(outputFolder(queue)).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
}

QString PrivateCups::waitForNewPdf(const QString& queue, const QStringList& before, int timeoutMs) const {
  QString file;
  const bool arrived = QTest::qWaitFor(
      [&] {
        for (const QString& f : pdfFiles(queue)) {
          if (before.contains(f)) continue;
          file = outputFolder(queue) + QLatin1Char('/') + f;
          // The newest file not in `before` decides this round; while pdfinfo cannot read it, the
          // wait goes on and lists the folder again.
          return runTool(QStringLiteral("pdfinfo"), {file}, 5000).has_value();
        }
        return false;
      },
      timeoutMs);
  // After a timeout `file` may still name an incomplete PDF, so the result depends on `arrived`.
  return arrived ? file : QString();
}

QString PrivateCups::jobAttribute(const QString& queue, const QString& jobId, const QString& attribute) const {
  const QString test = path(QStringLiteral("job-attribute.test"));
  if (!writeText(test, QStringLiteral("{\n  OPERATION Get-Job-Attributes\n  GROUP operation-attributes-tag\n"
                                      "  ATTR charset attributes-charset utf-8\n"
                                      "  ATTR naturalLanguage attributes-natural-language en\n"
                                      "  ATTR uri printer-uri $uri\n  ATTR integer job-id %1\n"
                                      "  ATTR keyword requested-attributes %2\n  STATUS successful-ok\n"
                                      "  DISPLAY %2\n}\n")
                           .arg(jobId, attribute)))
    return {};
  // The scheduler's socket as the host of the address, its slashes escaped; the answer comes
  // as comma-separated lines, the attribute's name over its value.
  const QString host = QString::fromLatin1(QUrl::toPercentEncoding(path(QStringLiteral("cups.sock"))));
  // ipptool puts the address given here in place of $uri in the test file, and -c selects the
  // comma-separated output.
  const auto out = runTool(QStringLiteral("ipptool"),
                           {QStringLiteral("-c"), QStringLiteral("ipp://%1/printers/%2").arg(host, queue), test});
  if (!out) return {};
  const QStringList lines = out->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Exactly a heading and one value are accepted: "job-state" over "9" gives "9", while a missing
  // value, a further row or another heading gives "".
  return lines.size() == 2 && lines[0].trimmed() == attribute ? lines[1].trimmed() : QString();
}

QString PrivateCups::pageLog() const { return readText(path(QStringLiteral("log/page_log"))); }

QString PrivateCups::diagnostics() const {
  return QStringLiteral("queue: %1\nscheduler log: %2")
      .arg(runTool(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-o"), QStringLiteral("-p")})
               .value_or(QStringLiteral("(lpstat failed)")),
           readText(path(QStringLiteral("log/error_log"))));
}

}  // namespace kelvora::test
