/*
 * Carries out the document commands and keeps the record, the window and the recent files list in
 * step. Every way of opening ends in loadDocument, which reads the file, refills the boxes and
 * restarts the undo history; every way of saving confirms the rows and ends in writeTo. The
 * record's modified flag, the window's mark and the undo history must change together, and only
 * after the boxes are filled, because showing a text also stores it. Changes to the recent list
 * pass through storeRecentFiles, which rebuilds the menu.
 */
#include "app/main/FileCommands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QWidget>

#include "app/UserPrompts.h"
#include "app/main/GridEditor.h"
#include "app/main/MainForm.h"
#include "app/main/Messages.h"
#include "app/main/RowsInUse.h"
#include "core/AppState.h"
#include "core/record/MeasurementFile.h"
#include "core/record/RecentFiles.h"
#include "core/strata/StratumLink.h"
#include "core/text/FileIO.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

// Reads the bytes as UTF-8, which is also what toStdString produces on the way back.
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
  // The buttons are known by position only: index 2 is Save As and 3 is Save, so a new order in
  // toolButtons would change what they run.
  connect(f_.toolButtons[2], &QAction::triggered, this, &FileCommands::saveDocumentAs);
  connect(f_.toolButtons[3], &QAction::triggered, this, &FileCommands::saveDocument);
  // Needs the application folder, so startApplication must have run before this object is built.
  recent_ = readRecentFiles(recentFilesPath(state_.appFolder));
  showRecentFiles();
}

void FileCommands::showRecentFiles() {
  QMenu* menu = f_.mnuRecent;
  if (!menu) return;
  menu->clear();
  // An empty list shows as the menu item greyed.
  menu->setEnabled(!recent_.empty());
  if (recent_.empty()) return;
  for (std::size_t i = 0; i < recent_.size(); ++i) {
    const QString path = qs(recent_[i]);
    const QFileInfo file(path);
    QString name = file.fileName();
    // A single & in a menu text marks the access key and is not shown, so A&B.dat is written as
    // A&&B.dat.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The first entry, i = 0, gets the access key 1. The number is filled in before the name, so a
    // file name that contains %2 itself is left as it is.
    QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
    a->setObjectName(QStringLiteral("actRecent_%1").arg(i));
    a->setToolTip(QDir::toNativeSeparators(file.absolutePath()));
    a->setData(path);
    connect(a, &QAction::triggered, this, [this, path] { openRecentFile(path); });
  }
  menu->addSeparator();
  QAction* clear = menu->addAction(QStringLiteral("一覧を消去(&C)"));
  clear->setObjectName(QStringLiteral("actRecentClear"));
  connect(clear, &QAction::triggered, this, &FileCommands::clearRecentFiles);
}

void FileCommands::storeRecentFiles(std::vector<std::string> list) {
  // Saving the file that already heads the list leaves it equal, and then nothing is written to
  // disk. The menu is rebuilt in either case, which is harmless.
  if (list != recent_) {
    recent_ = std::move(list);
    // The list is a convenience: a folder that cannot be written keeps it for this run only.
    if (const std::string file = recentFilesPath(state_.appFolder); !file.empty()) writeRecentFiles(file, recent_);
  }
  showRecentFiles();
}

void FileCommands::rememberFile(const std::string& path) { storeRecentFiles(withRecentFile(recent_, path)); }

void FileCommands::clearRecentFiles() { storeRecentFiles({}); }

void FileCommands::openRecentFile(const QString& path) {
  // isFile is also false for a folder, so an entry whose path has become one is taken off the list
  // too.
  if (!QFileInfo(path).isFile()) {
    prompts_.inform(&window_, messages::kOpenCaption,
                    QStringLiteral("ファイルが見つかりません。\n%1\n最近使ったファイルの一覧から外しました。")
                        .arg(QDir::toNativeSeparators(path)),
                    PromptIcon::Warning);
    storeRecentFiles(withoutRecentFile(recent_, path.toStdString()));
    return;
  }
  // The question about unsaved changes is asked there, after the file is known to exist, so the
  // user is not asked to give up edits for a missing file.
  openDroppedFile(path);
}

// The result tells whether loadDocument ran. A file that could be read only in part still gives
// true; loadDocument shows its own warning.
bool FileCommands::openDroppedFile(const QString& path) {
  if (state_.record.modified &&
      !prompts_.askYesNoDefaultNo(&window_, messages::kOpenCaption, messages::kContinueQuestion)) {
    return false;
  }
  loadDocument(path);
  return true;
}

// The caption as the rules give it, with the platform's mark for unsaved changes ("*" after
// it on Windows and Linux) shown while `modified` is set.
void FileCommands::updateCaption() {
  window_.setWindowTitle(messages::windowCaption(qs(state_.currentPath)) + QStringLiteral("[*]"));
}

QString surveyFolder(const AppState& state) {
  const std::string& known = state.currentPath.empty() ? state.savePath : state.currentPath;
  if (!known.empty()) {
    const QFileInfo file(qs(known));
    // A remembered folder that has since been removed is passed over, so the dialogs do not start
    // in a place that is gone.
    if (file.absoluteDir().exists()) return file.absolutePath();
  }
  return QDir::homePath();
}

QString surveySiblingPath(const AppState& state, const QString& extension, const QString& fallbackName) {
  const QDir folder(surveyFolder(state));
  if (state.currentPath.empty()) return folder.filePath(fallbackName);
  // completeBaseName drops only the last extension: site.2.dat with .pdf becomes site.2.pdf.
  return folder.filePath(QFileInfo(qs(state.currentPath)).completeBaseName() + extension);
}

QString FileCommands::dialogFolder() const { return surveyFolder(state_); }

void FileCommands::newDocument() {
  if (state_.record.modified &&
      !prompts_.askYesNoDefaultNo(&window_, messages::kNewCaption, messages::kContinueQuestion)) {
    return;
  }
  resetDocument();
  // resetDocument does not rewrite the survey name box. If a name is still there, the next thing
  // to type is the boring number, so the focus goes to that box.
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
  // Set before refreshGrid, which takes the scroll bar's range and enabled state from the row
  // span.
  r.rowSpan = 14;
  // At start and after New the input direction is ↓.
  f_.OptNHoukou[0]->setChecked(true);
  state_.currentPath.clear();
  state_.savePath.clear();
  readInPart_ = false;
  updateCaption();
  editor_.refreshColumnHeaders();
  editor_.refreshGrid();
  // Each header text shown above was stored back into the record and marked it modified. The flag
  // can therefore be cleared only after the last refresh, and the undo history is restarted after
  // that, from the finished empty record.
  r.modified = false;
  window_.setWindowModified(false);
  state_.edits.reset(r);
  // Holds the row and value of the depth last filled in automatically. It refers to the old
  // document's rows and would mislead confirmRows, which passes it on, if it were kept.
  state_.filledDepth = {};
}

// The texts go through showText, which stores them again, so the depth and the elevation are held
// in the record as their two-decimal texts read. The calls also set the modified flag, which the
// caller has to clear afterwards.
void FileCommands::refreshHeaderFields() {
  const MeasurementRecord& r = state_.record;
  editor_.showText({BoxKind::Chosamei}, qs(r.surveyName));
  editor_.showText({BoxKind::Bvno}, qs(r.boringNo));
  editor_.showText({BoxKind::BVdep}, qs(format(r.boringDepth, "0.00")));
  // A file without a scale gets 1/200 in the record as well as in the box, because storing the
  // text also sets the scale's denominator.
  editor_.showText({BoxKind::CmbScl}, r.scaleText.empty() ? QStringLiteral("1/200") : qs(r.scaleText));
  editor_.showText({BoxKind::GLHigt}, qs(format(r.collarElevation, "0.00")));
  editor_.showText({BoxKind::TestDate}, qs(r.testDate));
  editor_.showText({BoxKind::TestPsn}, qs(r.tester));
  editor_.showText({BoxKind::ZuBan1}, qs(r.chartName));
  editor_.showText({BoxKind::TxtKiji}, qs(r.notes));
}

void FileCommands::openDocument() {
  if (state_.record.modified &&
      !prompts_.askYesNoDefaultNo(&window_, messages::kOpenCaption, messages::kContinueQuestion)) {
    return;
  }
  // A cancelled dialog changes nothing: the edits stay, still unsaved, with their undo history.
  const auto chosen = prompts_.openFileName(&window_, QString(), dialogFolder(), messages::kMeasurementFilter);
  if (!chosen) return;
  loadDocument(*chosen);
}

void FileCommands::openPath(const QString& path) { loadDocument(path); }

void FileCommands::loadDocument(const QString& chosen) {
  state_.record.clearRecordForLoad();
  // Kept absolute: a name given relative to the working folder (at start-up) would send
  // every later dialog and derived file name somewhere else.
  state_.currentPath = (chosen.isEmpty() ? chosen : QFileInfo(chosen).absoluteFilePath()).toStdString();
  // Asked separately from the read so that a missing file can be told from one read in part. A
  // missing file is not added to the recent list and leaves readInPart_ false, so a later Save to
  // that path asks no overwrite question.
  const bool existed = fileExists(state_.currentPath);
  const MeasurementRead read = readMeasurementFile(state_.currentPath, state_.record);
  readInPart_ = existed && !read.complete;
  if (existed) rememberFile(state_.currentPath);
  MeasurementRecord& r = state_.record;
  r.recountRows();
  if (!state_.currentPath.empty()) updateCaption();
  refreshHeaderFields();
  editor_.refreshColumnHeaders();
  // refreshGrid fills the boxes from the current top row on, so the view returns to the first row
  // before it runs.
  editor_.setTopRow(0);
  editor_.refreshGrid();
  f_.LblUnit->setText(qs(r.format.resistivityUnit));
  // Moving the focus can make the box being left rewrite its text, which marks the record
  // modified. That is why this comes before the flag is cleared.
  f_.bvno->setFocus(Qt::OtherFocusReason);
  r.modified = false;
  window_.setWindowModified(false);
  state_.edits.reset(r);
  state_.filledDepth = {};
  // The window shows what was read before it says that the file was read only in part.
  if (const QString text = messages::readIncomplete(qs(state_.currentPath), read, existed); !text.isEmpty()) {
    prompts_.inform(&window_, messages::kOpenCaption, text, PromptIcon::Warning);
  }
  if (const QString text = messages::linkedStratumIncomplete(read); !text.isEmpty()) {
    prompts_.inform(&window_, messages::kOpenCaption, text, PromptIcon::Warning);
  }
}

bool FileCommands::writeTo(const QString& path) {
  // Characters the file cannot hold are named before anything is written.
  if (const auto fields = unencodableFields(state_.record); !fields.empty()) {
    QStringList labels;
    for (const MeasurementTextField& f : fields) labels << messages::fieldLabel(f);
    if (!prompts_.askYesNo(&window_, messages::kSaveCaption, messages::unencodableQuestion(labels), PromptIcon::Warning)) {
      return false;
    }
  }
  const MeasurementWrite w = writeMeasurementFile(path.toStdString(), state_.record);
  if (!w.write.ok) {
    prompts_.inform(&window_, messages::kSaveCaption, messages::writeFailed(path, w.write),
                    PromptIcon::Critical);
    // Returning before markSaved keeps the document unsaved, and the path does not enter the
    // recent list.
    return false;
  }
  state_.edits.markSaved(state_.record);
  // The mark is taken from the record's flag after markSaved, so the window and the record cannot
  // disagree.
  window_.setWindowModified(state_.record.modified);
  // Made absolute as in loadDocument, so opening and saving a file put it on the list in the same
  // form.
  rememberFile(QFileInfo(path).absoluteFilePath().toStdString());
  if (const QString text = messages::writeChangedQuotes(w); !text.isEmpty()) {
    prompts_.inform(&window_, messages::kSaveCaption, text, PromptIcon::Information);
  }
  return true;
}

// Rows typed after an empty row would be left out of the file: ask first; No writes nothing
// and puts the focus into the empty row.
bool FileCommands::confirmRows() {
  if (confirmRowsInUse(state_.record, prompts_, &window_, messages::kSaveCaption, state_.filledDepth)) return true;
  // Rows count from 0 here: with lastRow at 4 the focus goes to row 5, which the grid numbers as
  // 6.
  editor_.focusRecordRow(state_.record.lastRow + 1, 0);
  return false;
}

bool FileCommands::saveDocument() {
  if (!confirmRows()) return false;
  // The rows are confirmed by now. Going through saveDocumentAs instead would confirm them a
  // second time.
  if (state_.currentPath.empty()) return saveToChosenFile();
  if (readInPart_) {
    if (!prompts_.askYesNoDefaultNo(&window_, messages::kSaveCaption,
                                    messages::overwriteReadInPartQuestion(qs(state_.currentPath)), PromptIcon::Warning)) {
      // No does not cancel the save; it leads to the dialog, so the partly read file can stay as
      // it is and the document go elsewhere.
      return saveToChosenFile();
    }
    readInPart_ = false;
  }
  state_.savePath = state_.currentPath;
  return writeTo(qs(state_.savePath));
}

bool FileCommands::saveDocumentAs() { return confirmRows() && saveToChosenFile(); }

bool FileCommands::saveToChosenFile() {
  // Preset to the document's file; a new document starts in the folder last used.
  const QString preset = state_.currentPath.empty() ? dialogFolder() : qs(state_.currentPath);
  const auto chosen = prompts_.saveFileName(&window_, QString(), preset, messages::kMeasurementFilter);
  if (!chosen) return false;
  state_.savePath = chosen->toStdString();
  // The document takes the new path and caption only once the file is written. After a failure, or
  // a No to the question about characters, it still belongs to its former file and keeps its
  // readInPart_ flag.
  if (!writeTo(*chosen)) return false;
  readInPart_ = false;
  state_.currentPath = state_.savePath;
  updateCaption();
  return true;
}

}  // namespace kelvora
