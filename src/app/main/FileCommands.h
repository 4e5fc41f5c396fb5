#pragma once
// The document commands of the main window: New, Open, Save and Save As, with their
// confirmations, the file dialogs, the reader and writer of the measurement file, the
// document's path and the window caption.

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kelvora {

struct AppState;
struct MainForm;
class GridEditor;
class UserPrompts;

// The absolute folder the file dialogs of a survey start from: the folder of the document's
// file, else that of the last file used, else the home folder.
QString surveyFolder(const AppState& state);

// The document's file with its extension replaced (".pdf", …), absolute, in surveyFolder; for a
// new document fallbackName in surveyFolder.
QString surveySiblingPath(const AppState& state, const QString& extension, const QString& fallbackName);

class FileCommands : public QObject {
  Q_OBJECT

 public:
  FileCommands(AppState& state, UserPrompts& prompts, MainForm& form, GridEditor& editor, QWidget& window,
               QObject* parent = nullptr);

  void newDocument();
  void openDocument();
  // Opens the file at path as Open does after its dialog (a file named when the program
  // starts), without asking anything first.
  void openPath(const QString& path);
  // Save and Save As return true when the file was written.
  bool saveDocument();
  bool saveDocumentAs();

  // Resets the record and the window to an empty document (New, and the end of start-up).
  void resetDocument();

  // Brings the header fields into line with the record (each shown text is stored back).
  void refreshHeaderFields();

  // Sets the window caption from the document's path.
  void updateCaption();

  // ファイル → 最近使ったファイル: opens the survey as 開く does (asking first about unsaved
  // changes); one that no longer exists is said so and taken off the list.
  void openRecentFile(const QString& path);
  // A survey dropped on the window: opens it as 開く does, asking first about unsaved changes.
  // True when it was opened.
  bool openDroppedFile(const QString& path);
  // The surveys opened or saved last, most recent first (read at start from the list file
  // beside the settings file, written there at every change).
  const std::vector<std::string>& recentFiles() const { return recent_; }
  void clearRecentFiles();

 private:
  // Open from step 3 on: the chosen file, or nothing when the dialog was cancelled.
  void loadDocument(const QString& chosen);
  bool writeTo(const QString& path);
  bool confirmRows();
  // Save As after the rows are confirmed: the dialog, then the write.
  bool saveToChosenFile();
  QString dialogFolder() const;
  // Puts path at the front of the recent files, writes their file and rebuilds the menu.
  void rememberFile(const std::string& path);
  void storeRecentFiles(std::vector<std::string> list);
  void showRecentFiles();

  AppState& state_;
  UserPrompts& prompts_;
  MainForm& f_;
  GridEditor& editor_;
  QWidget& window_;
  // The document came from a file read only in part: 上書保存 asks once before it replaces
  // that file with what could be read.
  bool readInPart_ = false;
  std::vector<std::string> recent_;
};

}  // namespace kelvora
