#pragma once
// The row and column commands of the main window: they act on the grid box that last had
// the focus, refresh the grid and give the focus back to that box.

#include <QObject>

namespace kelvora {

struct AppState;
struct MainForm;
class GridEditor;
class UserPrompts;

class RowColumnCommands : public QObject {
  Q_OBJECT

 public:
  RowColumnCommands(AppState& state, UserPrompts& prompts, MainForm& form, GridEditor& editor,
                    QObject* parent = nullptr);

  void insertRow();
  void deleteRow();
  void insertColumn();
  void deleteColumn();
  void clearColumn();
  void copyColumn();
  void pasteColumn();

 private:
  void returnFocus(int viewportRow);
  int focusedTimeColumn() const;  // -1 when the focus was not in a resistivity box

  AppState& state_;
  UserPrompts& prompts_;
  MainForm& f_;
  GridEditor& editor_;
};

}  // namespace kelvora
