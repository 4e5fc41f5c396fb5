#pragma once
// Every message box and common dialog of the program goes through this interface, so that
// tests can answer them. Captions, texts and filters are passed exactly as the system has them.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QDateTime;
class QFileDialog;
class QWidget;

namespace kelvora {

enum class PromptIcon { None, Information, Warning, Critical, Question };

enum class PromptAnswer { Yes, No, Cancel };

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;

  // A message box with Yes and No; true for Yes.
  virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text,
                        PromptIcon icon = PromptIcon::Question) = 0;

  // A message box with Yes, No and Cancel (Escape and closing the box are Cancel). The
  // default asks Yes or No only, for prompts that have no third button.
  virtual PromptAnswer askYesNoCancel(QWidget* parent, const QString& caption, const QString& text,
                                      PromptIcon icon = PromptIcon::Question) {
    return askYesNo(parent, caption, text, icon) ? PromptAnswer::Yes : PromptAnswer::No;
  }

  // As askYesNo, with No as the button a stray Enter presses: for a question whose Yes drops
  // unsaved work. The default form asks as askYesNo does.
  virtual bool askYesNoDefaultNo(QWidget* parent, const QString& caption, const QString& text,
                                 PromptIcon icon = PromptIcon::Question) {
    return askYesNo(parent, caption, text, icon);
  }

  // A message box with OK only.
  virtual void inform(QWidget* parent, const QString& caption, const QString& text,
                      PromptIcon icon = PromptIcon::Information) = 0;

  // The file-open dialog. filter is a Qt filter list ("desc (pattern);;…"); a name that does
  // not exist is accepted. Nothing when cancelled.
  virtual std::optional<QString> openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                              const QString& filter) = 0;

  // The file-open dialog for several existing files at once. Nothing when cancelled. The
  // default form asks for one file.
  virtual std::optional<QStringList> openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                                   const QString& filter) {
    const auto one = openFileName(parent, caption, folder, filter);
    if (!one) return std::nullopt;
    return QStringList{*one};
  }

  // The folder dialog, starting in folder; a folder that does not exist yet may be named (it
  // is made by whoever writes into it). Nothing when cancelled. The default form has no such
  // dialog and answers nothing.
  virtual std::optional<QString> folderName(QWidget* parent, const QString& caption, const QString& folder) {
    (void)parent;
    (void)caption;
    (void)folder;
    return std::nullopt;
  }

  // The file-save dialog with a preset name (or, when presetPath is a folder, starting there
  // with no name); no overwrite question, no default extension. Nothing when cancelled.
  virtual std::optional<QString> saveFileName(QWidget* parent, const QString& caption, const QString& presetPath,
                                              const QString& filter) = 0;

  // The file-save dialog as saveFileName, also telling which entry of the filter list was
  // chosen (0 for the first): for a file whose type the filter decides. The default form
  // reports the first entry.
  struct SaveChoice {
    QString path;
    int filterIndex = 0;
  };
  virtual std::optional<SaveChoice> saveFileChoice(QWidget* parent, const QString& caption, const QString& presetPath,
                                                   const QString& filter) {
    const auto path = saveFileName(parent, caption, presetPath, filter);
    if (!path) return std::nullopt;
    return SaveChoice{*path, 0};
  }

  // The colour dialog. Nothing when cancelled.
  virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;

  // The system's print-setup dialog. What it changes is the system's business: the program's
  // printer choice and current printer are not touched, and its Cancel is no error.
  virtual void printSetup(QWidget* parent) = 0;
};

// A Qt filter list whose patterns match in any letter case ("desc (*.KVX)" becomes
// "desc (*.[Kk][Vv][Xx])"): file names from Windows machines carry their extensions in either
// case, and the dialog's patterns match case-sensitively here. Descriptions stay as given.
QString anyCaseFileFilter(const QString& filter);

// A file's modification time as Qt's own file dialog shows it: "2026/12/20 9:29", as Japanese
// Windows shows it.
QString fileDialogTime(const QDateTime& time);

// Makes a file dialog Qt's own (where the system's is not Windows' own) with modification
// times as fileDialogTime gives them and its columns wide enough for a name, a size, a type
// and a time at any scale of the screen, and the dialog wide enough for them.
void prepareFileDialog(QFileDialog& dialog);

// The real dialogs (Qt widgets); their filters match in any letter case, with the changed
// patterns hidden from view.
class QtUserPrompts : public UserPrompts {
 public:
  bool askYesNo(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) override;
  PromptAnswer askYesNoCancel(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) override;
  bool askYesNoDefaultNo(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) override;
  void inform(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) override;
  std::optional<QString> openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                      const QString& filter) override;
  std::optional<QStringList> openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                           const QString& filter) override;
  std::optional<QString> folderName(QWidget* parent, const QString& caption, const QString& folder) override;
  std::optional<QString> saveFileName(QWidget* parent, const QString& caption, const QString& presetPath,
                                      const QString& filter) override;
  std::optional<SaveChoice> saveFileChoice(QWidget* parent, const QString& caption, const QString& presetPath,
                                           const QString& filter) override;
  std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;
  void printSetup(QWidget* parent) override;
};

}  // namespace kelvora
