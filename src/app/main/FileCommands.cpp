#include "app/main/FileCommands.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "app/UserPrompts.h"
#include "app/main/GridEditor.h"
#include "app/main/MainForm.h"
#include "app/main/Messages.h"
#include "core/AppState.h"
#include "core/record/MeasurementFile.h"
#include "core/text/FileIO.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

FileCommands::FileCommands(AppState& state, UserPrompts& prompts, MainForm& form, GridEditor& editor,
                           QWidget& window, QObject* parent)
    : QObject(parent), state_(state), prompts_(prompts), f_(form), editor_(editor), window_(window) {
  connect(f_.actNew, &QAction::triggered, this, &FileCommands::newDocument);
  connect(f_.actOpen, &QAction::triggered, this, &FileCommands::openDocument);
  connect(f_.actSaveAs, &QAction::triggered, this, &FileCommands::saveDocumentAs);
  connect(f_.actSave, &QAction::triggered, this, &FileCommands::saveDocument);
  // Toolbar: the button "保存" runs Save As, "上書保存" runs Save.
  connect(f_.toolButtons[0], &QAction::triggered, this, &FileCommands::newDocument);
  connect(f_.toolButtons[1], &QAction::triggered, this, &FileCommands::openDocument);
  connect(f_.toolButtons[2], &QAction::triggered, this, &FileCommands::saveDocumentAs);
  connect(f_.toolButtons[3], &QAction::triggered, this, &FileCommands::saveDocument);
}

void FileCommands::updateCaption() { window_.setWindowTitle(messages::windowCaption(qs(state_.currentPath))); }

QString FileCommands::dialogFolder() const {
  const std::string& known = state_.currentPath.empty() ? state_.savePath : state_.currentPath;
  if (!known.empty()) return qs(parentFolder(known));
  return QDir::homePath();
}

void FileCommands::newDocument() {
  if (state_.record.modified &&
      !prompts_.askYesNo(&window_, messages::kNewCaption, messages::kContinueQuestion)) {
    return;
  }
  resetDocument();
  if (f_.Chosamei->text().isEmpty()) {
    f_.Chosamei->setFocus(Qt::OtherFocusReason);
  } else {
    f_.bvno->setFocus(Qt::OtherFocusReason);
  }
}

void FileCommands::resetDocument() {
  MeasurementRecord& r = state_.record;
  r.resetForNew(state_.settings.startupChartName);
  editor_.showText({BoxKind::Bvno}, QString());
  editor_.showText({BoxKind::BVdep}, QStringLiteral("0.00"));
  editor_.showText({BoxKind::GLHigt}, QStringLiteral("0.00"));
  editor_.showText({BoxKind::ZuBan1}, qs(state_.settings.startupChartName));
  editor_.showText({BoxKind::TestDate}, QString());
  editor_.showText({BoxKind::TestPsn}, QString());
  editor_.showText({BoxKind::TxtKiji}, QString());
  editor_.setTopRow(0);
  r.rowSpan = 14;
  state_.currentPath.clear();
  state_.savePath.clear();
  updateCaption();
  editor_.refreshColumnHeaders();
  editor_.refreshGrid();
  r.modified = false;
  state_.edits.reset(r);
}

void FileCommands::refreshHeaderFields() {
  const MeasurementRecord& r = state_.record;
  editor_.showText({BoxKind::Chosamei}, qs(r.surveyName));
  editor_.showText({BoxKind::Bvno}, qs(r.boringNo));
  editor_.showText({BoxKind::BVdep}, qs(format(r.boringDepth, "0.00")));
  editor_.showText({BoxKind::CmbScl}, r.scaleText.empty() ? QStringLiteral("1/200") : qs(r.scaleText));
  editor_.showText({BoxKind::GLHigt}, qs(format(r.collarElevation, "0.00")));
  editor_.showText({BoxKind::TestDate}, qs(r.testDate));
  editor_.showText({BoxKind::TestPsn}, qs(r.tester));
  editor_.showText({BoxKind::ZuBan1}, qs(r.chartName));
  editor_.showText({BoxKind::TxtKiji}, qs(r.notes));
}

void FileCommands::openDocument() {
  if (state_.record.modified &&
      !prompts_.askYesNo(&window_, messages::kOpenCaption, messages::kContinueQuestion)) {
    return;
  }
  loadDocument(prompts_.openFileName(&window_, QString(), dialogFolder(), messages::kMeasurementFilter));
}

void FileCommands::openPath(const QString& path) { loadDocument(path); }

void FileCommands::loadDocument(const std::optional<QString>& chosen) {
  MeasurementRead read;
  read.complete = true;
  bool existed = false;
  if (chosen) {
    state_.record.clearRecordForLoad();
    state_.currentPath = chosen->toStdString();
    existed = fileExists(state_.currentPath);
    read = readMeasurementFile(state_.currentPath, state_.record);
  }
  MeasurementRecord& r = state_.record;
  r.recountRows();
  if (!state_.currentPath.empty()) updateCaption();
  refreshHeaderFields();
  editor_.refreshColumnHeaders();
  editor_.setTopRow(0);
  editor_.refreshGrid();
  f_.LblUnit->setText(qs(r.format.resistivityUnit));
  f_.bvno->setFocus(Qt::OtherFocusReason);
  r.modified = false;
  state_.edits.reset(r);
  // The window shows what was read before it says that the file was read only in part.
  if (const QString text = messages::readIncomplete(qs(state_.currentPath), read, existed); !text.isEmpty()) {
    prompts_.inform(&window_, messages::kOpenCaption, text, PromptIcon::Warning);
  }
}

bool FileCommands::writeTo(const QString& path) {
  const MeasurementWrite w = writeMeasurementFile(path.toStdString(), state_.record);
  if (!w.write.ok) {
    prompts_.inform(&window_, messages::kSaveCaption, messages::writeFailed(path, w.write.reason),
                    PromptIcon::Critical);
    return false;
  }
  state_.edits.markSaved(state_.record);
  if (const QString text = messages::writeChangedText(w); !text.isEmpty()) {
    prompts_.inform(&window_, messages::kSaveCaption, text, PromptIcon::Information);
  }
  return true;
}

bool FileCommands::saveDocument() {
  state_.record.recountRows();
  if (state_.currentPath.empty()) return saveDocumentAs();
  state_.savePath = state_.currentPath;
  return writeTo(qs(state_.savePath));
}

bool FileCommands::saveDocumentAs() {
  state_.record.recountRows();
  // Preset to the document's file; a new document starts in the folder last used.
  const QString preset = state_.currentPath.empty() ? dialogFolder() : qs(state_.currentPath);
  const auto chosen = prompts_.saveFileName(&window_, QString(), preset, messages::kMeasurementFilter);
  if (!chosen) return false;
  state_.savePath = chosen->toStdString();
  if (!writeTo(*chosen)) return false;
  state_.currentPath = state_.savePath;
  updateCaption();
  return true;
}

}  // namespace kelvora
