#pragma once
// The delivery dialog (ファイル → 電子納品フォルダ作成): the surveys, the delivery's TEST folder,
// the document type files, each boring's position and whether this program's earlier pairs
// are replaced; then the batch tool's package run into the folder, with a progress dialog
// that stops between surveys, and a summary of what was written and what was skipped.
//
// The run is the batch tool's own (kelvora-cli package, a child process): the same folder
// lock, numbering, merge of the management file and stop between pairs.

#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProcess;
class QPushButton;
class QTableWidget;
class QTemporaryDir;

namespace kelvora {

struct AppState;
class UserPrompts;

// The batch tool beside the program, in the bin folder beside its folder, or in the build
// tree's cli folder; "" when none is there.
QString findBatchTool(const QString& programFolder);

// What a finished run wrote and skipped, from the batch tool's JSON summary and its messages.
struct DeliveryOutcome {
  bool started = false;   // the tool ran
  bool stopped = false;   // the run was cancelled
  int exitCode = 0;
  QStringList inputs;     // the surveys of the run, in order
  QJsonObject summary;    // the tool's summary; empty when it wrote none
  QStringList messages;   // the tool's error-stream lines, progress lines left out
};

// The summary the user reads (and copies): the folder, each survey written with its base name
// and warnings, each skipped one with why, the surveys a cancelled run never reached, and the
// tool's messages.
QString deliverySummaryText(const DeliveryOutcome& outcome);

class FrmDelivery : public QDialog {
  Q_OBJECT

 public:
  FrmDelivery(AppState& state, UserPrompts& prompts, QWidget* parent = nullptr);
  ~FrmDelivery() override;

  // The batch tool to run (found beside the program unless set).
  void setBatchTool(const QString& path) { tool_ = path; }

  // The surveys chosen, in order; adding one already listed does nothing.
  QStringList surveys() const;
  void addSurveys(const QStringList& files);

  // The buttons.
  void chooseSurveys();     // 追加: several *.KVX
  void addOpenSurvey();     // 開いている調査: the open survey's file (saved first)
  void removeSurvey();      // 削除: the selected surveys
  void chooseFolder();      // the TEST folder
  void chooseDtd(QLineEdit* box, const QString& name);
  // 作成: checks the choices (a message and nothing run when one is missing or a position row
  // is part-filled or not numbers) and starts the run. False when refused.
  bool startRun();
  // Cancel of the progress dialog: the tool is asked to stop after the pair it is writing.
  void cancelRun();

  bool running() const;
  // The outcome of the last run, once it has finished.
  const std::optional<DeliveryOutcome>& outcome() const { return outcome_; }
  // The summary dialog of the last run while it is open.
  QDialog* summaryDialog() const { return summary_; }
  QProgressDialog* progressDialog() const { return progress_; }

  // The CSV of the positions table as the run gives it to the tool: the header and one line
  // per row with every item filled ("" when no row is).
  QString positionsCsv() const;

 signals:
  void runFinished();

 private:
  void refreshPositions();
  void onProgressLine(const QString& line);
  void onFinished();
  void showSummary();

  AppState& state_;
  UserPrompts& prompts_;
  QString tool_;
  QListWidget* surveys_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QLineEdit* dtd_ = nullptr;
  QLineEdit* grndtstDtd_ = nullptr;
  QTableWidget* positions_ = nullptr;
  QCheckBox* replace_ = nullptr;
  QPushButton* make_ = nullptr;
  QProcess* process_ = nullptr;
  QPointer<QProgressDialog> progress_;
  QPointer<QDialog> summary_;
  QTemporaryDir* workDir_ = nullptr;
  QString stdoutText_, stderrRest_;
  DeliveryOutcome current_;
  std::optional<DeliveryOutcome> outcome_;
};

}  // namespace kelvora
