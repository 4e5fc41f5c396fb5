#pragma once
// A main window for widget tests: a fresh AppState with its own application folder in a
// temporary directory, scripted prompts, the window shown and active.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "app/main/AppStartUp.h"
#include "app/main/GridEditor.h"
#include "app/main/KVRmain.h"
#include "core/AppState.h"
#include "support/ScriptedPrompts.h"

namespace kelvora::test {

struct MainWindowHarness {
  QTemporaryDir dir;
  AppState state;
  ScriptedPrompts prompts;
  std::unique_ptr<KVRmain> window;

  // Starts as the program does, from the settings file in folder (dir when empty).
  bool start(const QString& folder = QString()) {
    startApplication(state, (folder.isEmpty() ? dir.path() : folder).toStdString());
    window = std::make_unique<KVRmain>(state, prompts);
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window.get());
  }

  MainForm& f() { return window->form(); }
  GridEditor& editor() { return window->editor(); }
  MeasurementRecord& record() { return state.record; }

  QString path(const QString& name) const { return dir.filePath(name); }

  // Gives the focus to a widget and waits until it has it.
  static bool focus(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([w] { return w->hasFocus(); });
  }

  // The widget that has the focus now.
  static QWidget* focused() { return QApplication::focusWidget(); }

  // Types text into the focused widget, one key event per character (Japanese included).
  static void type(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }

  // Replaces a line box's text by typing, as a user who selected it all would.
  static void retype(QLineEdit* e, const QString& text) {
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    type(e, text);
  }

  static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
};

}  // namespace kelvora::test
