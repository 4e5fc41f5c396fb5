/*
 * Turns row and column buttons and menu actions into edits of the measurement record, aimed at the
 * grid box that last had the focus. GridEditor tells which box that was, the functions of
 * RowColumnEdits change the record, then the grid is redrawn from it and the focus handed back.
 * The edits leave the modified flag alone, so it is set here once a change has gone through.
 */
#include "app/main/RowColumnCommands.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

#include "app/UserPrompts.h"
#include "app/main/GridEditor.h"
#include "app/main/MainForm.h"
#include "app/main/Messages.h"
#include "app/main/RowColumnEdits.h"
#include "app/main/TableCommands.h"
#include "core/AppState.h"

namespace kelvora {

RowColumnCommands::RowColumnCommands(AppState& state, UserPrompts& prompts, MainForm& form, GridEditor& editor,
                                     QObject* parent)
    : QObject(parent), state_(state), prompts_(prompts), f_(form), editor_(editor) {
  // The form's buttons and actions must exist before this object is built, since the connections
  // are made once, here.
  connect(f_.CmdIns, &QPushButton::clicked, this, &RowColumnCommands::insertRow);
  connect(f_.actRowInsert, &QAction::triggered, this, &RowColumnCommands::insertRow);
  connect(f_.CmdDel, &QPushButton::clicked, this, &RowColumnCommands::deleteRow);
  connect(f_.actRowDelete, &QAction::triggered, this, &RowColumnCommands::deleteRow);
  connect(f_.actColumnInsert, &QAction::triggered, this, &RowColumnCommands::insertColumn);
  connect(f_.actColumnDelete, &QAction::triggered, this, &RowColumnCommands::deleteColumn);
  connect(f_.actColumnClear, &QAction::triggered, this, &RowColumnCommands::clearColumn);
  connect(f_.actColumnCopy, &QAction::triggered, this, &RowColumnCommands::copyColumn);
  connect(f_.actColumnPaste, &QAction::triggered, this, &RowColumnCommands::pasteColumn);
}

// Column commands stop at once on -1, so with the focus in a depth or row-number box they change
// nothing.
int RowColumnCommands::focusedTimeColumn() const {
  const int c = editor_.focusCol();
  return c >= 0 && c < kTimeColumns ? c : -1;
}

// The focus goes back to the box the command came from; a box that kept the focus (a menu
// command) is not entered again, one that lost it to a button is.
void RowColumnCommands::returnFocus(int viewportRow) {
  // The default is a resistivity box, found by its flat cell index; viewportRow counts only for
  // the depth and row-number boxes.
  BoxId box{BoxKind::R0, editor_.focusCell()};
  if (editor_.focusCol() == GridEditor::kDepthColumn) box = {BoxKind::Bbdep, viewportRow};
  if (editor_.focusCol() == GridEditor::kRowNumberColumn) box = {BoxKind::Dno, viewportRow};
  editor_.widget(box)->setFocus(Qt::OtherFocusReason);
}

namespace {

RowTarget rowTarget(int focusCol) {
  if (focusCol == GridEditor::kDepthColumn) return RowTarget::Depth;
  if (focusCol == GridEditor::kRowNumberColumn) return RowTarget::WholeRow;
  return RowTarget::Cell;
}

}  // namespace

void RowColumnCommands::insertRow() {
  // The constructor commits pending edits and the destructor commits this command's, which keeps
  // the two apart in the undo history. The destructor also runs on early returns.
  EditStep step(state_);
  // focusRow is a row of the viewport; the edit needs the record row it shows, which depends on
  // scrolling.
  const int a = editor_.recordRow(editor_.focusRow());
  insertRowAt(state_.record, a, rowTarget(editor_.focusCol()), editor_.focusCol());
  editor_.refreshGrid();
  state_.record.modified = true;
  returnFocus(editor_.focusRow());
}

void RowColumnCommands::deleteRow() {
  EditStep step(state_);
  const int a = editor_.recordRow(editor_.focusRow());
  const RowTarget target = rowTarget(editor_.focusCol());
  // False means the row lies beyond rowSpan: nothing moved, so neither a redraw nor the modified
  // flag is due.
  if (!deleteRowAt(state_.record, a, target, editor_.focusCol())) {
    returnFocus(editor_.focusRow());
    return;
  }
  editor_.refreshGrid();
  state_.record.modified = true;
  // deleteRowAt has already lowered rowSpan when the test below reads it. With 20 visible rows
  // from top row 10, it holds for a rowSpan of 29, which was 30 before the delete. The second
  // bound keeps row inside the viewport.
  int row = editor_.focusRow();
  // After a whole-row delete at the end of the range the focus stays on the row below,
  // which now holds the row that moved up.
  if (target == RowTarget::WholeRow && editor_.topRow() + kViewportRows - 1 == state_.record.rowSpan &&
      row < kViewportRows - 1) {
    ++row;
  }
  returnFocus(row);
}

void RowColumnCommands::insertColumn() {
  EditStep step(state_);
  const int c = focusedTimeColumn();
  if (c < 0) return;
  // The last column moves out of the grid: ask when it holds values.
  if (insertLosesLastColumn(state_.record) &&
      !prompts_.askYesNo(editor_.widget({BoxKind::R0, 0})->window(), messages::kColumnInsertCaption,
                         messages::columnInsertLosesQuestion(QString::fromStdString(state_.record.timeLabels[kTimeColumns - 1])),
                         PromptIcon::Warning)) {
    returnFocus(editor_.focusRow());
    return;
  }
  insertColumnAt(state_.record, c);
  editor_.refreshColumnHeaders();
  editor_.refreshGrid();
  state_.record.modified = true;
  returnFocus(editor_.focusRow());
}

void RowColumnCommands::deleteColumn() {
  EditStep step(state_);
  const int c = focusedTimeColumn();
  if (c < 0) return;
  deleteColumnAt(state_.record, c);
  editor_.refreshColumnHeaders();
  editor_.refreshGrid();
  state_.record.modified = true;
  returnFocus(editor_.focusRow());
}

void RowColumnCommands::clearColumn() {
  EditStep step(state_);
  const int c = focusedTimeColumn();
  if (c < 0) return;
  clearColumnAt(state_.record, c);
  editor_.refreshColumnHeaders();
  editor_.refreshGrid();
  state_.record.modified = true;
  returnFocus(editor_.focusRow());
}

// Only the clipboard column is written, which no grid box shows, so there is no redraw and
// modified stays as it was.
void RowColumnCommands::copyColumn() {
  const int c = focusedTimeColumn();
  if (c < 0) return;
  copyColumnAt(state_.record, c);
  returnFocus(editor_.focusRow());
}

void RowColumnCommands::pasteColumn() {
  EditStep step(state_);
  const int c = focusedTimeColumn();
  if (c < 0) return;
  // An empty clipboard leaves the grid and modified untouched. Labels and water levels are not
  // pasted, so the headers need no refresh.
  if (pasteColumnAt(state_.record, c)) {
    editor_.refreshGrid();
    state_.record.modified = true;
  }
  returnFocus(editor_.focusRow());
}

}  // namespace kelvora
