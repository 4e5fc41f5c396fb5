#include "app/main/TableCommands.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "app/UserPrompts.h"
#include "app/main/FileCommands.h"
#include "app/main/GridEditor.h"
#include "app/main/MainForm.h"
#include "app/main/Messages.h"
#include "core/AppState.h"

namespace kelvora {
namespace {

const QString kCsvFilter = QStringLiteral("CSVファイル (*.CSV);;すべてのファイル (*.*)");
const QString kCsvExportCaption = QStringLiteral("CSV書き出し");
const QString kCsvImportCaption = QStringLiteral("CSV読み込み");
const QString kPasteCaption = QStringLiteral("表の貼り付け");

// A box of the grid as messages name it: "7行目の「10分後」", "7行目の「深度」", "孔内水位の「5分後」".
QString gridCellName(const GridCell& c, const MeasurementRecord& r) {
  const QString label = c.column < 0 ? QStringLiteral("深度")
                                     : QString::fromStdString(r.timeLabels[static_cast<std::size_t>(std::min(c.column, kTimeColumns - 1))]);
  if (c.waterLevel) return QStringLiteral("孔内水位の「%1」").arg(label);
  return messages::cellName(c.row, label);
}

QString pasteNote(const PasteResult& r, const MeasurementRecord& record) {
  QString text = QStringLiteral("貼り付け: %1 個のセルを取り込みました（数値でないため飛ばしたセル %2 個、表の外にはみ出したセル %3 個）。")
                     .arg(r.taken)
                     .arg(r.skipped)
                     .arg(r.leftOut);
  if (!r.skippedCells.empty()) {
    QStringList names;
    for (const GridCell& c : r.skippedCells) names << gridCellName(c, record);
    text += QLatin1Char(' ') + messages::pasteSkippedCellsNote(names);
  }
  return text;
}

QString badLinesText(const TableRead& read) {
  QStringList named;
  for (const BadTableLine& l : read.badLines) named << messages::tableLineName(l.line, l.gridNo);
  return messages::csvBadLinesText(named, read.badLineCount);
}

QString badCellsText(const TableRead& read, const MeasurementRecord& record) {
  QStringList named;
  for (const BadTableCell& c : read.badCells) {
    const int gridNo = c.cell.waterLevel ? 0 : c.cell.row + 1;
    QString cell = gridCellName(c.cell, record);
    // "7行目の「10分後」" names the grid row already given in the line's name: keep the column.
    if (!c.cell.waterLevel) cell = cell.mid(cell.indexOf(QStringLiteral("の「")));
    named << messages::tableLineName(c.line, gridNo) + cell;
  }
  return messages::csvBadCellsText(named, read.badCellCount);
}

}  // namespace

EditStep::EditStep(AppState& state) : state_(state) { state_.edits.commit(state_.record); }
EditStep::~EditStep() { state_.edits.commit(state_.record); }

TableCommands::TableCommands(AppState& state, UserPrompts& prompts, MainForm& form, GridEditor& editor,
                             FileCommands& files, QMainWindow& window, QObject* parent)
    : QObject(parent), state_(state), prompts_(prompts), f_(form), editor_(editor), files_(files), window_(window) {
  QWidget* const header[] = {f_.Chosamei, f_.bvno,    f_.BVdep,  f_.GLHigt, f_.CmbScl,
                             f_.TestDate, f_.TestPsn, f_.TxtKiji, f_.ZuBan1};
  for (QWidget* w : header) watch(w);
  for (int c = 0; c < kTimeColumns; ++c) {
    watch(f_.WL[c]);
    watch(f_.Tm[c]);
  }
  for (int i = 0; i < kViewportRows; ++i) {
    watch(f_.Dno[i]);
    watch(f_.Bbdep[i]);
  }
  for (QLineEdit* e : f_.R0) watch(e);

  connect(f_.actUndo, &QAction::triggered, this, &TableCommands::undo);
  connect(f_.actRedo, &QAction::triggered, this, &TableCommands::redo);
  connect(f_.actTableCopy, &QAction::triggered, this, &TableCommands::copyTable);
  connect(f_.actTablePaste, &QAction::triggered, this, &TableCommands::pasteTable);
  connect(f_.actCsvExport, &QAction::triggered, this, &TableCommands::exportCsv);
  connect(f_.actCsvImport, &QAction::triggered, this, &TableCommands::importCsv);
}

void TableCommands::watch(QWidget* w) {
  w->installEventFilter(this);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
  }
}

std::optional<PasteAnchor> TableCommands::anchorOf(QObject* box) const {
  if (!box) return std::nullopt;
  for (int c = 0; c < kTimeColumns; ++c)
    if (box == f_.WL[c]) return PasteAnchor{true, 0, c};
  // A row number's paste fills its row from the depth on, as a depth box's does.
  for (int i = 0; i < kViewportRows; ++i)
    if (box == f_.Bbdep[i] || box == f_.Dno[i]) return PasteAnchor{false, editor_.recordRow(i), -1};
  for (int k = 0; k < kTimeColumns * kViewportRows; ++k)
    if (box == f_.R0[k]) return PasteAnchor{false, editor_.recordRow(k % kViewportRows), k / kViewportRows};
  return std::nullopt;
}

bool TableCommands::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      // The box left before has rewritten its text by now: its step ends here, before this
      // box is entered (and takes its automatic depth, which belongs to this box's step).
      state_.edits.commit(state_.record);
      return false;
    case QEvent::FocusOut: {
      // Leaving for a button or another window ends the step too, once the box has
      // rewritten its text.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        QTimer::singleShot(0, this, [this] { state_.edits.commit(state_.record); });
      }
      return false;
    }
    case QEvent::KeyPress: {
      // The boxes' own undo and paste give way to the window's: one history for the whole form,
      // and a spreadsheet's block lands in the grid rather than in one box.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Undo)) {
        undo();
        return true;
      }
      if (key->matches(QKeySequence::Redo) || (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_Y)) {
        redo();
        return true;
      }
      if (key->matches(QKeySequence::Paste) && anchorOf(watched)) {
        pasteInto(watched);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void TableCommands::showRecord(bool headerToo) {
  MeasurementRecord& r = state_.record;
  const bool modified = r.modified;
  if (headerToo) files_.refreshHeaderFields();
  editor_.refreshColumnHeaders();
  editor_.refreshGrid();
  r.modified = modified;
}

void TableCommands::undo() {
  if (!state_.edits.undo(state_.record)) return;
  showRecord(true);
  state_.edits.resync(state_.record);
}

void TableCommands::redo() {
  if (!state_.edits.redo(state_.record)) return;
  showRecord(true);
  state_.edits.resync(state_.record);
}

void TableCommands::showNote(const QString& text) {
  lastNote_ = text;
  f_.StatusBar1->showMessage(text);
}

PasteResult TableCommands::pasteAt(const PasteAnchor& anchor, const QString& text) {
  EditStep step(state_);
  Table block = parseDelimitedText(text.toStdString());
  MeasurementRecord& r = state_.record;
  const PasteResult result = pasteBlock(r, anchor, block);
  if (!anchor.waterLevels && !block.empty()) {
    // The grid scrolls as far as the deepest row the paste reached.
    const int deepest = std::min(anchor.row + static_cast<int>(block.size()) - 1, kMaxRow);
    if (deepest > r.rowSpan) r.rowSpan = static_cast<std::int16_t>(deepest);
  }
  if (result.changed()) showRecord(false);
  showNote(pasteNote(result, r));
  return result;
}

// The menu item pastes at the box of the window that has the focus (a menu opened over it
// leaves it so); with no grid box focused nothing is pasted.
void TableCommands::pasteTable() { pasteInto(window_.focusWidget()); }

void TableCommands::pasteInto(QObject* box) {
  const auto anchor = anchorOf(box);
  if (!anchor) {
    showNote(QStringLiteral("貼り付け先の表の欄（深度・測定値・孔内水位）を選んでから貼り付けてください。"));
    return;
  }
  pasteAt(*anchor, QGuiApplication::clipboard()->text());
  if (auto* w = qobject_cast<QWidget*>(box)) w->setFocus(Qt::OtherFocusReason);
}

void TableCommands::copyTable() {
  QGuiApplication::clipboard()->setText(QString::fromStdString(tabSeparatedText(gridTable(state_.record))));
  showNote(QStringLiteral("表をクリップボードにコピーしました。"));
}

void TableCommands::exportCsv() {
  // The survey's name with .CSV beside it; a new survey starts in the folder last used.
  const QString preset = state_.currentPath.empty() ? surveyFolder(state_)
                                                    : surveySiblingPath(state_, QStringLiteral(".CSV"), QString());
  const auto chosen = prompts_.saveFileName(&window_, kCsvExportCaption, preset, kCsvFilter);
  if (!chosen) return;
  const CsvWrite w = writeCsvFile(chosen->toStdString(), state_.record);
  if (!w.write.ok) {
    prompts_.inform(&window_, kCsvExportCaption, messages::writeFailed(*chosen, w.write), PromptIcon::Critical);
    return;
  }
  if (!w.lossless) {
    prompts_.inform(&window_, kCsvExportCaption,
                    QStringLiteral("シフトJISで書けない文字があったため、「?」として書き出しました。"),
                    PromptIcon::Information);
  }
  showNote(QStringLiteral("CSVファイルに書き出しました: %1").arg(QDir::toNativeSeparators(*chosen)));
}

void TableCommands::importCsv() {
  const auto chosen = prompts_.openFileName(&window_, kCsvImportCaption, surveyFolder(state_), kCsvFilter);
  if (!chosen) return;
  importCsvFrom(*chosen);
}

void TableCommands::importCsvFrom(const QString& path) {
  const std::optional<QString> chosen = path;
  // The file is read into a copy first: a file without one line of the table (a picture, a
  // survey file chosen by mistake) would empty the grid, so it is refused before the
  // question, and the grid stays as it is.
  MeasurementRecord trial = state_.record;
  const TableRead read = readCsvFile(chosen->toStdString(), trial);
  if (!read.opened) {
    prompts_.inform(&window_, kCsvImportCaption,
                    QStringLiteral("ファイルを読み込めませんでした。\n%1").arg(QDir::toNativeSeparators(*chosen)),
                    PromptIcon::Warning);
    return;
  }
  if (read.takenLines == 0) {
    prompts_.inform(&window_, kCsvImportCaption,
                    QStringLiteral("このファイルには表の行がないため、読み込みませんでした。\n%1")
                        .arg(QDir::toNativeSeparators(*chosen)),
                    PromptIcon::Warning);
    return;
  }
  if (gridHoldsData(state_.record) &&
      !prompts_.askYesNo(&window_, kCsvImportCaption,
                         QStringLiteral("表に入力されているデータを、CSVファイルの内容で置き換えます。よろしいですか？"))) {
    return;
  }
  {
    EditStep step(state_);
    state_.record = std::move(trial);
    editor_.setTopRow(0);
    showRecord(false);
  }
  if (read.badLineCount > 0 || read.badCellCount > 0) {
    QString text;
    if (read.badLineCount > 0) text = badLinesText(read);
    if (read.badCellCount > 0) {
      if (!text.isEmpty()) text += QStringLiteral("\n\n");
      text += badCellsText(read, state_.record);
    }
    prompts_.inform(&window_, kCsvImportCaption, text, PromptIcon::Warning);
  }
  showNote(QStringLiteral("CSVファイルを読み込みました: %1").arg(QDir::toNativeSeparators(*chosen)));
}

}  // namespace kelvora
