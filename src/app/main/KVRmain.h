#pragma once
// The main window: the program's entry form, its menus and toolbar, and the shutdown path.
// The grid editor, the row and column commands and the file commands are its handlers.

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "app/help/FrmHelp.h"
#include "app/main/MainForm.h"

namespace kelvora {

struct AppState;
class UserPrompts;
class GridEditor;
class RowColumnCommands;
class FileCommands;
class TableCommands;

class KVRmain : public QMainWindow {
  Q_OBJECT

 public:
  // Shows the start state of the window from state (startUp has run): the scale choices, the
  // credit line, the unit, the remembered scale, an empty survey name, the title position
  // and the empty document.
  KVRmain(AppState& state, UserPrompts& prompts, QWidget* parent = nullptr);
  ~KVRmain() override;

  MainForm& form() { return f_; }
  GridEditor& editor() { return *editor_; }
  RowColumnCommands& rowColumnCommands() { return *rowColumn_; }
  FileCommands& fileCommands() { return *files_; }
  TableCommands& tableCommands() { return *table_; }

  // The help window while it is open.
  FrmHelp* helpWindow() const { return help_; }

  // The settings file of the application folder (an existing one in any letter case).
  QString settingsPath() const;

  // Brings the caption's mark for unsaved changes into line with the record's `modified`.
  // Runs whenever the event loop has handled what was queued, so every change of the flag
  // (typing, a command, a dialog, undo back to the saved state, a save) shows at once.
  void showModifiedMark();

  // Files dropped on the window: the first opens by its kind (a survey as 開く, a CSV as
  // CSV読み込み, each with its question); anything else is refused with a message; the others
  // are named as not opened.
  void openDroppedFiles(const QStringList& files);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void connectCommands();
  void fitToScreen();
  void showStartState();
  void showHelp();
  void showAbout();

  AppState& state_;
  UserPrompts& prompts_;
  MainForm f_;
  std::unique_ptr<GridEditor> editor_;
  std::unique_ptr<RowColumnCommands> rowColumn_;
  std::unique_ptr<FileCommands> files_;
  std::unique_ptr<TableCommands> table_;
  QPointer<FrmHelp> help_;
  bool fitted_ = false;
};

}  // namespace kelvora
