#pragma once
// A print scheduler of a test's own: its configuration, spool, logs and socket in a temporary
// folder, CUPS_SERVER pointing this process (and the tools it starts) at it, and PDF queues
// whose jobs land in folders of their own. Stopped, with its queues removed, when it goes.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class QProcess;

namespace kelvora::test {

// Runs a tool to its end: its standard output, or nothing when it failed.
std::optional<QString> runTool(const QString& program, const QStringList& args, int timeoutMs = 30000);

class PrivateCups {
 public:
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Starts the scheduler and waits until it runs. False, with the reason, when it cannot.
  bool start(QString* why);

  // Adds a PDF queue with its default paper ("A4", "A3") and location. Its jobs are written
  // into outputFolder(name), a folder of this scheduler alone, when the PDF backend can be
  // given a configuration for the queue; otherwise into the submitting user's PDF folder,
  // shared with every other PDF queue of the machine.
  bool addPdfQueue(const QString& name, const QString& paper, const QString& location);
  bool setDefault(const QString& name);

  // Where the queue's jobs arrive, and whether that folder is the queue's own.
  QString outputFolder(const QString& name) const;
  bool ownFolder(const QString& name) const;

  // Waits until a new, complete PDF (one that pdfinfo reads) is in the queue's folder, not
  // one of `before`; its path, or "" after the timeout.
  QString waitForNewPdf(const QString& queue, const QStringList& before, int timeoutMs = 60000) const;
  // The PDF files in the queue's folder, newest first.
  QStringList pdfFiles(const QString& queue) const;

  // The scheduler's page log (one line per job: queue, user, job, time, "total", copies, …).
  QString pageLog() const;
  // An attribute of a job as the scheduler reports it (ipptool's Get-Job-Attributes over the
  // scheduler's socket); "" when it cannot be asked.
  QString jobAttribute(const QString& queue, const QString& jobId, const QString& attribute) const;
  // The queue state and the scheduler's error log, for a failure message.
  QString diagnostics() const;

  QString path(const QString& name) const;

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QProcess> cupsd_;
  QStringList queues_;
  QStringList backendConfigs_;  // PDF backend configurations written for the queues
};

}  // namespace kelvora::test
