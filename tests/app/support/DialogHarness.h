#pragma once
// A modal dialog for widget tests, built on a fresh AppState after start-up with scripted
// prompts, shown and active; and typing into its boxes as a user does.

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "core/AppState.h"
#include "support/MainWindowHarness.h"
#include "support/ScriptedPrompts.h"

namespace kelvora::test {

template <typename Dialog>
struct DialogHarness {
  std::unique_ptr<AppState> state;
  ScriptedPrompts prompts;
  std::unique_ptr<Dialog> dialog;

  // A new state as start-up leaves it without a settings file, no dialog, no answers.
  void reset() {
    dialog.reset();
    state = std::make_unique<AppState>();
    startUp(*state, "");
    prompts = ScriptedPrompts{};
  }

  // Builds the dialog on the state (the previous one goes) and waits until it is active.
  Dialog& open() {
    dialog = std::make_unique<Dialog>(*state, prompts);
    dialog->show();
    dialog->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(dialog.get())); }();
    return *dialog;
  }

  // The dialog's control of that name; fails the test when there is none.
  template <typename W>
  W* child(const QString& name) const {
    W* w = dialog->template findChild<W*>(name);
    [&] { QVERIFY2(w, qPrintable(name)); }();
    return w;
  }
};

// Replaces the text of a line box or an editable list by typing, as a user who selected it all.
inline void retypeBox(QWidget* w, const QString& text) {
  QVERIFY(MainWindowHarness::focus(w));
  QLineEdit* e = qobject_cast<QLineEdit*>(w);
  if (!e) e = qobject_cast<QComboBox*>(w)->lineEdit();
  e->selectAll();
  QTest::keyClick(w, Qt::Key_Delete);
  MainWindowHarness::type(w, text);
}

// Retypes the box, then leaves it with Tab.
inline void typeAndLeave(QWidget* w, const QString& text) {
  retypeBox(w, text);
  QTest::keyClick(w, Qt::Key_Tab);
  QTRY_VERIFY(!w->hasFocus());
}

}  // namespace kelvora::test
