#pragma once
// Prompts for widget tests: every question is answered from a script and recorded.

#include <QColor>
#include <QList>
#include <QString>
#include <deque>

#include "app/UserPrompts.h"

namespace kelvora::test {

class ScriptedPrompts : public UserPrompts {
 public:
  struct Shown {
    QString kind;     // "yesno", "yesnocancel", "inform", "open", "openmany", "folder", "save",
                      // "color", "printsetup"
    QString caption;
    QString text;     // message text, the preset folder or path of a file dialog, or the
                      // colour a colour dialog opens on ("#rrggbb")
    QString filter;
    bool defaultNo = false;  // a question whose default button (Enter) is No
  };

  // Answers, used in order; a question with no answer left gets No, Cancel or nothing.
  std::deque<bool> yesNoAnswers;
  std::deque<PromptAnswer> yesNoCancelAnswers;
  std::deque<std::optional<QString>> fileAnswers;
  std::deque<std::optional<QColor>> colorAnswers;
  // Answers of the dialogs for several files (an empty list: cancelled).
  std::deque<QStringList> filesAnswers;
  // The filter entry a save dialog that reports it returns with its file (0 when none left).
  std::deque<int> filterAnswers;
  QList<Shown> shown;

  bool askYesNo(QWidget*, const QString& caption, const QString& text, PromptIcon) override {
    shown.append({"yesno", caption, text, {}});
    if (yesNoAnswers.empty()) return false;
    const bool a = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return a;
  }
  PromptAnswer askYesNoCancel(QWidget*, const QString& caption, const QString& text, PromptIcon) override {
    shown.append({"yesnocancel", caption, text, {}});
    if (yesNoCancelAnswers.empty()) return PromptAnswer::Cancel;
    const PromptAnswer a = yesNoCancelAnswers.front();
    yesNoCancelAnswers.pop_front();
    return a;
  }
  bool askYesNoDefaultNo(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) override {
    const bool a = askYesNo(parent, caption, text, icon);
    shown.last().defaultNo = true;
    return a;
  }
  void inform(QWidget*, const QString& caption, const QString& text, PromptIcon) override {
    shown.append({"inform", caption, text, {}});
  }
  std::optional<QString> openFileName(QWidget*, const QString& caption, const QString& folder,
                                      const QString& filter) override {
    shown.append({"open", caption, folder, filter});
    return nextFile();
  }
  std::optional<QStringList> openFileNames(QWidget*, const QString& caption, const QString& folder,
                                           const QString& filter) override {
    shown.append({"openmany", caption, folder, filter});
    if (filesAnswers.empty()) return std::nullopt;
    const QStringList a = filesAnswers.front();
    filesAnswers.pop_front();
    if (a.isEmpty()) return std::nullopt;
    return a;
  }
  // The folder dialog takes its answer from fileAnswers.
  std::optional<QString> folderName(QWidget*, const QString& caption, const QString& folder) override {
    shown.append({"folder", caption, folder, {}});
    return nextFile();
  }
  std::optional<QString> saveFileName(QWidget*, const QString& caption, const QString& presetPath,
                                      const QString& filter) override {
    shown.append({"save", caption, presetPath, filter});
    return nextFile();
  }
  std::optional<SaveChoice> saveFileChoice(QWidget*, const QString& caption, const QString& presetPath,
                                           const QString& filter) override {
    shown.append({"save", caption, presetPath, filter});
    const auto path = nextFile();
    int index = 0;
    if (!filterAnswers.empty()) {
      index = filterAnswers.front();
      filterAnswers.pop_front();
    }
    if (!path) return std::nullopt;
    return SaveChoice{*path, index};
  }
  std::optional<QColor> chooseColor(QWidget*, const QColor& initial) override {
    shown.append({"color", {}, initial.name(), {}});
    if (colorAnswers.empty()) return std::nullopt;
    auto a = colorAnswers.front();
    colorAnswers.pop_front();
    return a;
  }
  void printSetup(QWidget*) override { shown.append({"printsetup", {}, {}, {}}); }

 private:
  std::optional<QString> nextFile() {
    if (fileAnswers.empty()) return std::nullopt;
    const bool chosen = fileAnswers.front().has_value();
    const QString name = chosen ? *fileAnswers.front() : QString();
    fileAnswers.pop_front();
    if (!chosen) return std::nullopt;
    return name;
  }
};

}  // namespace kelvora::test
