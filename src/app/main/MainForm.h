#pragma once
// The controls of the main window, built and laid out once. Every widget's objectName is its
// control name (Chosamei, WL_3, R0_17, …); control arrays are indexed from 0.

#include <array>

#include "core/record/MeasurementRecord.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QStatusBar;
class QToolBar;
class QWidget;

namespace kelvora {

struct MainForm {
  // Header
  QLineEdit* Chosamei = nullptr;
  QLineEdit* bvno = nullptr;
  QLineEdit* BVdep = nullptr;
  QLineEdit* GLHigt = nullptr;
  QComboBox* CmbScl = nullptr;
  QLineEdit* TestDate = nullptr;
  QLineEdit* TestPsn = nullptr;
  QPlainTextEdit* TxtKiji = nullptr;
  std::array<QRadioButton*, 2> OptNHoukou{};

  // Grid
  std::array<QLineEdit*, kTimeColumns> WL{};
  std::array<QLineEdit*, kTimeColumns> Tm{};
  std::array<QLineEdit*, kViewportRows> Dno{};
  std::array<QLineEdit*, kViewportRows> Bbdep{};
  std::array<QLineEdit*, kTimeColumns * kViewportRows> R0{};  // index c × 15 + i
  QScrollBar* VScroll1 = nullptr;
  QLabel* LblUnit = nullptr;
  QPushButton* CmdIns = nullptr;
  QPushButton* CmdDel = nullptr;

  // Bottom
  QPlainTextEdit* ZuBan1 = nullptr;
  QCheckBox* ChkZuIchi = nullptr;
  QLabel* User1 = nullptr;
  // The status line: short notes on what a box did with its text (no modal box while typing).
  QStatusBar* StatusBar1 = nullptr;

  // Menu commands
  QAction* actNew = nullptr;
  QAction* actOpen = nullptr;
  QAction* actSaveAs = nullptr;
  QAction* actSave = nullptr;
  QAction* actCsvExport = nullptr;
  QAction* actCsvImport = nullptr;
  QAction* actDelivery = nullptr;  // 電子納品フォルダ作成: the delivery's TEST folder
  // ファイル → 最近使ったファイル: the surveys used last, filled by the file commands.
  QMenu* mnuRecent = nullptr;
  QAction* actQuit = nullptr;
  QAction* actChart = nullptr;
  QAction* actRecordSheet = nullptr;
  QAction* actChartFile = nullptr;  // 印刷 → 解析図をファイルに保存 (PDF, PNG, SVG)
  QAction* actPrinter = nullptr;
  QAction* actUndo = nullptr;
  QAction* actRedo = nullptr;
  QAction* actTableCopy = nullptr;
  QAction* actTablePaste = nullptr;
  QAction* actChartFormat = nullptr;
  QAction* actStrata = nullptr;
  QAction* actDirectionDown = nullptr;
  QAction* actDirectionRight = nullptr;
  QAction* actRowInsert = nullptr;
  QAction* actRowDelete = nullptr;
  QAction* actColumnInsert = nullptr;
  QAction* actColumnDelete = nullptr;
  QAction* actColumnClear = nullptr;
  QAction* actColumnCopy = nullptr;
  QAction* actColumnPaste = nullptr;
  QAction* actExchange = nullptr;
  QAction* actOptions = nullptr;
  QAction* actHelp = nullptr;
  QAction* actAbout = nullptr;

  // The scrolling area that holds the whole form below the toolbar.
  QScrollArea* FormScroll = nullptr;

  // Toolbar Toolbar1: ten buttons in order, each action named by its key.
  QToolBar* Toolbar1 = nullptr;
  std::array<QAction*, 10> toolButtons{};
};

// Builds the menus, the toolbar and the controls into window, in the composition of the
// main window: toolbar, header fields, input direction, grid with its scroll bar and unit,
// the row buttons, chart name, title position and credit line.
MainForm buildMainForm(QMainWindow& window);

}  // namespace kelvora
