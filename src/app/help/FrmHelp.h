#pragma once
// The help window: the usage notes of kvrreadme.txt in a text box. Modeless; the main window
// keeps one instance and brings it to the front.

#include <QWidget>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace kelvora {

struct AppState;

inline constexpr const char* kReadmeFileName = "kvrreadme.txt";

// The folders where the readme is looked for, in order: the application folder, the
// executable's folder (where the build puts it), then the installed data folder
// (share/kelvora, where the package puts it).
std::vector<std::string> helpReadmeFolders(const AppState& state);

// The text the help window shows: every line of the first readme found (in any letter case)
// followed by a line break, or the two-line notice when there is none.
QString helpText(const std::vector<std::string>& folders);

class FrmHelp : public QWidget {
  Q_OBJECT

 public:
  explicit FrmHelp(const std::vector<std::string>& readmeFolders, QWidget* parent = nullptr);

  QPlainTextEdit* text() const { return text_; }

 private:
  QPlainTextEdit* text_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace kelvora
