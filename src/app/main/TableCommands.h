#pragma once
// The main window's spreadsheet commands: undo and redo of its edits, the block paste of
// tab-separated cells into the grid or the water levels, the copy of the whole table, and the
// CSV file written and read. Each edit of a box (until it is left), each row or column command,
// each paste and each CSV read is one step of the record's EditHistory.

#include <QObject>
#include <optional>

#include "core/record/GridTable.h"

class QMainWindow;
class QWidget;

namespace kelvora {

struct AppState;
struct MainForm;
class FileCommands;
class GridEditor;
class UserPrompts;

class TableCommands : public QObject {
  Q_OBJECT

 public:
  TableCommands(AppState& state, UserPrompts& prompts, MainForm& form, GridEditor& editor, FileCommands& files,
                QMainWindow& window, QObject* parent = nullptr);

  void undo();
  void redo();
  // Pastes the clipboard's cells at the grid or water-level box that has the focus (a row
  // number: its row from the depth on); nothing, with a note, when no such box has it.
  void pasteTable();
  // Pastes cells at an anchor (the clipboard's text as the block) and shows the note.
  PasteResult pasteAt(const PasteAnchor& anchor, const QString& text);
  void copyTable();
  void exportCsv();
  void importCsv();
  // CSV読み込み of a file already chosen (a CSV dropped on the window): from the question on.
  void importCsvFrom(const QString& path);

  // The note the last paste or CSV read left in the status line.
  QString lastNote() const { return lastNote_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWidget* w);
  std::optional<PasteAnchor> anchorOf(QObject* box) const;
  void pasteInto(QObject* box);
  void showNote(const QString& text);
  // Shows the whole record again after an undo, a redo, a paste or a CSV read, keeping the
  // modified flag that the step decided (showing a value stores it back).
  void showRecord(bool headerToo);

  AppState& state_;
  UserPrompts& prompts_;
  MainForm& f_;
  GridEditor& editor_;
  FileCommands& files_;
  QMainWindow& window_;
  QString lastNote_;
};

// Makes one undo step of a command: what was typed before it is committed first, and what the
// command changed becomes its own step when the guard goes.
class EditStep {
 public:
  explicit EditStep(AppState& state);
  ~EditStep();
  EditStep(const EditStep&) = delete;
  EditStep& operator=(const EditStep&) = delete;

 private:
  AppState& state_;
};

}  // namespace kelvora
