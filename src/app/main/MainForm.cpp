/*
 * Builds the controls of the main window and hands them back as a struct of plain pointers.
 * buildMainForm runs the steps in order: menus, toolbar, then header, grid, row buttons and bottom
 * area in one column, which a scroll area wraps as the central widget. The helpers fill members of
 * one shared MainForm, so a member is null until its step has run. Widgets start without a parent
 * and get one when their layout is attached; from then on Qt's object tree under the window owns
 * them, and the pointers hold while the window lives. No signal is connected here.
 */
#include "app/main/MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace kelvora {
namespace {

// Returns the widget with its own type, so creation, naming and assignment to a MainForm member
// fit in one expression. The object name is what findChild and style sheet selectors look up.
template <typename W>
W* named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}

// The & letter in the text becomes an Alt shortcut that moves the focus to buddy, so the field
// must exist before its label. The letters on the form differ from each other and from F, P, E and
// H of the menu bar; a letter used twice would be ambiguous and no longer jump straight to its
// field.
QLabel* buddyLabel(const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text);
  l->setBuddy(buddy);
  return l;
}

// The fixed width keeps the grid columns aligned whatever text a box holds. The caller passes the
// horizontal alignment alone; vertical centring is added here.
QLineEdit* cellBox(const QString& name, int widthPx, Qt::Alignment align = Qt::AlignRight) {
  auto* e = named(new QLineEdit, name);
  e->setFixedWidth(widthPx);
  e->setAlignment(align | Qt::AlignVCenter);
  return e;
}

// The menu owns the action it creates. The name must be plain ASCII, because it is read as
// Latin-1, while the visible text comes in as a QString.
QAction* menuItem(QMenu* menu, const QString& text, const char* name) {
  QAction* a = menu->addAction(text);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

// One toolbar button. key names both the action and its button, description becomes the action's
// text, and icon is the bare file name, so "new" is loaded from :/icons/new.svg.
struct ToolSpec {
  const char* key;
  const char* toolTip;
  const char* description;
  const char* icon;
};

// The order here is the order on the toolbar and the index into toolButtons. Inserting or moving
// an entry therefore shifts the buttons that handlers reach by index, and also the separator
// positions 4 and 7 in buildToolbar.
constexpr ToolSpec kToolSpecs[10] = {
    {"新規作成", "[ファイル]-[新規作成]", "新規作成", "new"},
    {"開く", "[ファイル]-[開く]", "ファイルを開く", "open"},
    {"保存", "[ファイル]-[保存]", "名前を付けて保存", "saveas"},
    {"上書保存", "[ファイル]-[上書保存]", "上書保存", "save"},
    {"描画", "[印刷]-[解析図]", "解析図の描画", "chart"},
    {"測定記録", "[印刷]-[測定記録]", "測定記録", "sheet"},
    {"プリンタ", "[印刷]-[プリンタ設定]", "プリンタ設定", "printer"},
    {"書式設定", "[編集]-[書式設定]", "解析図の書式設定", "format"},
    {"地層区分", "[編集]-[地層区分]", "地層区分の編集", "strata"},
    {"交換データ", "[編集]-[Bor交換データ]", "ボーリング交換データ", "exchange"},
};

// Creates and names the actions without connecting them. Within one menu each & letter is used
// once, so a single key press picks the command; keep that when adding an item.
void buildMenus(QMainWindow& window, MainForm& f) {
  QMenuBar* bar = window.menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
  file->setObjectName(QStringLiteral("mnuFile"));
  f.actNew = menuItem(file, QStringLiteral("新規作成(&N)"), "actNew");
  file->addSeparator();
  f.actOpen = menuItem(file, QStringLiteral("開く(&O)"), "actOpen");
  f.actSaveAs = menuItem(file, QStringLiteral("名前を付けて保存(&A)"), "actSaveAs");
  f.actSave = menuItem(file, QStringLiteral("上書保存(&S)"), "actSave");
  file->addSeparator();
  f.actCsvExport = menuItem(file, QStringLiteral("CSV書き出し(&E)"), "actCsvExport");
  f.actCsvImport = menuItem(file, QStringLiteral("CSV読み込み(&I)"), "actCsvImport");
  file->addSeparator();
  f.actDelivery = menuItem(file, QStringLiteral("電子納品フォルダ作成(&D)..."), "actDelivery");
  file->addSeparator();
  f.mnuRecent = file->addMenu(QStringLiteral("最近使ったファイル(&R)"));
  f.mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
  f.mnuRecent->setToolTipsVisible(true);  // each survey's folder
  file->addSeparator();
  f.actQuit = menuItem(file, QStringLiteral("終了(&Q)"), "actQuit");
  // The shortcuts every desktop program has.
  f.actNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  f.actOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  f.actSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  f.actSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

  QMenu* print = bar->addMenu(QStringLiteral("印刷(&P)"));
  print->setObjectName(QStringLiteral("mnuPrint"));
  f.actChart = menuItem(print, QStringLiteral("解析図(&G)"), "actChart");
  f.actChart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));  // the preview, which prints
  f.actRecordSheet = menuItem(print, QStringLiteral("測定記録(&D)"), "actRecordSheet");
  f.actChartFile = menuItem(print, QStringLiteral("解析図をファイルに保存(&E)..."), "actChartFile");
  print->addSeparator();
  f.actPrinter = menuItem(print, QStringLiteral("プリンタ設定(&F)"), "actPrinter");

  QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
  edit->setObjectName(QStringLiteral("mnuEdit"));
  f.actUndo = menuItem(edit, QStringLiteral("元に戻す(&U)"), "actUndo");
  f.actUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  f.actRedo = menuItem(edit, QStringLiteral("やり直し(&A)"), "actRedo");
  // Both common redo keys work. setShortcuts replaces the whole list, so a later setShortcut call
  // on this action would drop the second key.
  f.actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  edit->addSeparator();
  f.actChartFormat = menuItem(edit, QStringLiteral("解析図書式設定(&F)"), "actChartFormat");
  f.actStrata = menuItem(edit, QStringLiteral("地層区分(&S)"), "actStrata");
  edit->addSeparator();
  QMenu* direction = edit->addMenu(QStringLiteral("入力方向(&I)..."));
  direction->setObjectName(QStringLiteral("mnuDirection"));
  f.actDirectionDown = menuItem(direction, QStringLiteral("下へ(&D)"), "actDirectionDown");
  f.actDirectionRight = menuItem(direction, QStringLiteral("右へ(&R)"), "actDirectionRight");
  edit->addSeparator();
  QMenu* row = edit->addMenu(QStringLiteral("行(&R)"));
  row->setObjectName(QStringLiteral("mnuRow"));
  f.actRowInsert = menuItem(row, QStringLiteral("挿入(&I)"), "actRowInsert");
  f.actRowDelete = menuItem(row, QStringLiteral("削除(&D)"), "actRowDelete");
  QMenu* column = edit->addMenu(QStringLiteral("列(&C)"));
  column->setObjectName(QStringLiteral("mnuColumn"));
  f.actColumnInsert = menuItem(column, QStringLiteral("挿入(&I)"), "actColumnInsert");
  f.actColumnDelete = menuItem(column, QStringLiteral("削除(&D)"), "actColumnDelete");
  f.actColumnClear = menuItem(column, QStringLiteral("クリア(&L)"), "actColumnClear");
  f.actColumnCopy = menuItem(column, QStringLiteral("コピー(&C)"), "actColumnCopy");
  f.actColumnPaste = menuItem(column, QStringLiteral("貼り付け(&P)"), "actColumnPaste");
  f.actTableCopy = menuItem(edit, QStringLiteral("表のコピー(&Y)"), "actTableCopy");
  // Shift is part of this key, so plain Ctrl+C stays with the text box that has the focus.
  f.actTableCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  f.actTablePaste = menuItem(edit, QStringLiteral("表の貼り付け(&T)"), "actTablePaste");
  // A focused editable line edit claims Ctrl+V for its own paste before window shortcuts are
  // tried, unless an event filter steps in first. The same holds for the undo and redo keys above.
  f.actTablePaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  edit->addSeparator();
  f.actExchange = menuItem(edit, QStringLiteral("データ交換ファイル(&B)"), "actExchange");
  edit->addSeparator();
  f.actOptions = menuItem(edit, QStringLiteral("オプション(&O)"), "actOptions");

  QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  f.actHelp = menuItem(help, QStringLiteral("使用方法(&R)"), "actHelp");
  f.actAbout = menuItem(help, QStringLiteral("バージョン情報(&V)"), "actAbout");
}

// The toolbar actions are separate objects from the menu actions of the same purpose. Enabling,
// disabling or connecting one does nothing to the other, so both have to be handled.
void buildToolbar(QMainWindow& window, MainForm& f) {
  f.Toolbar1 = named(new QToolBar(QStringLiteral("Toolbar1")), QStringLiteral("Toolbar1"));
  f.Toolbar1->setMovable(false);
  f.Toolbar1->setFloatable(false);
  f.Toolbar1->setIconSize(QSize(24, 24));
  // Keeps a right click on the toolbar from reaching the main window's standard popup, where the
  // user could hide the toolbar.
  f.Toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
  window.addToolBar(Qt::TopToolBarArea, f.Toolbar1);
  for (int n = 0; n < 10; ++n) {
    const ToolSpec& s = kToolSpecs[n];
    // Separators between the file, print, and edit groups.
    if (n == 4 || n == 7) f.Toolbar1->addSeparator();
    // The window is the parent and owns the action; the toolbar merely shows it.
    auto* a = new QAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(s.icon))),
                          QString::fromUtf8(s.description), &window);
    // The keys are Japanese narrow literals, so they are decoded as UTF-8. Latin-1, enough for the
    // icon names, would garble them.
    a->setObjectName(QString::fromUtf8(s.key));
    a->setToolTip(QString::fromUtf8(s.toolTip));
    f.Toolbar1->addAction(a);
    // The button exists once addAction has run, so it is looked up afterwards. It gets the same
    // name as its action, which lets a search by widget type find it.
    if (QWidget* button = f.Toolbar1->widgetForAction(a)) button->setObjectName(QString::fromUtf8(s.key));
    f.toolButtons[n] = a;
  }
}

// Lays out a grid of eight columns: label and field pairs in columns 0 to 5, the input direction
// frame in 6 and 7. The fields are created first because the labels need them as buddies.
QWidget* buildHeader(MainForm& f, int cellWidthPx) {
  auto* header = new QWidget;
  auto* grid = new QGridLayout(header);
  grid->setContentsMargins(0, 0, 0, 0);

  f.Chosamei = named(new QLineEdit, QStringLiteral("Chosamei"));
  f.bvno = named(new QLineEdit, QStringLiteral("bvno"));
  f.BVdep = cellBox(QStringLiteral("BVdep"), cellWidthPx);
  f.GLHigt = cellBox(QStringLiteral("GLHigt"), cellWidthPx);
  f.CmbScl = named(new QComboBox, QStringLiteral("CmbScl"));
  f.CmbScl->setEditable(true);
  // Pressing Enter does not add the typed scale to the list of choices.
  f.CmbScl->setInsertPolicy(QComboBox::NoInsert);
  // The scale is the text typed: no completion from the list ("1/20" stays 1/20, not 1/200).
  f.CmbScl->setCompleter(nullptr);
  f.CmbScl->setMinimumWidth(cellWidthPx + 24);
  f.TestDate = named(new QLineEdit, QStringLiteral("TestDate"));
  f.TestPsn = named(new QLineEdit, QStringLiteral("TestPsn"));
  f.TxtKiji = named(new QPlainTextEdit, QStringLiteral("TxtKiji"));
  f.TxtKiji->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control, as in the single-line boxes, instead of entering a tab
  // character in the notes.
  f.TxtKiji->setTabChangesFocus(true);
  // Room for four lines plus 12 px for frame and margins: with a line spacing of 16 px the box is
  // 76 px high.
  f.TxtKiji->setFixedHeight(QFontMetrics(f.TxtKiji->font()).lineSpacing() * 4 + 12);

  grid->addWidget(buddyLabel(QStringLiteral("調査名(&N)"), f.Chosamei), 0, 0);
  grid->addWidget(f.Chosamei, 0, 1, 1, 7);

  grid->addWidget(buddyLabel(QStringLiteral("ボーリング番号(&B)"), f.bvno), 1, 0);
  grid->addWidget(f.bvno, 1, 1);
  grid->addWidget(buddyLabel(QStringLiteral("掘削深さ(&D)"), f.BVdep), 1, 2);
  // The field and its metre sign share one grid cell through a nested layout. Its widgets get
  // their parent when addLayout attaches it to the grid.
  auto* depthRow = new QHBoxLayout;
  depthRow->addWidget(f.BVdep);
  depthRow->addWidget(new QLabel(QStringLiteral("ｍ")));
  grid->addLayout(depthRow, 1, 3);
  grid->addWidget(buddyLabel(QStringLiteral("孔口標高(&G)"), f.GLHigt), 1, 4);
  auto* elevationRow = new QHBoxLayout;
  elevationRow->addWidget(f.GLHigt);
  elevationRow->addWidget(new QLabel(QStringLiteral("ｍ")));
  grid->addLayout(elevationRow, 1, 5);

  grid->addWidget(buddyLabel(QStringLiteral("図の縮尺(&S)"), f.CmbScl), 2, 0);
  grid->addWidget(f.CmbScl, 2, 1);
  grid->addWidget(buddyLabel(QStringLiteral("試験日(&T)"), f.TestDate), 2, 2);
  grid->addWidget(f.TestDate, 2, 3);
  grid->addWidget(buddyLabel(QStringLiteral("試験者(&M)"), f.TestPsn), 2, 4);
  grid->addWidget(f.TestPsn, 2, 5);

  auto* notesLabel = buddyLabel(QStringLiteral("記事(&X)"), f.TxtKiji);
  notesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(notesLabel, 3, 0);
  grid->addWidget(f.TxtKiji, 3, 1, 1, 5);

  auto* frame = named(new QGroupBox(QStringLiteral("入力方向")), QStringLiteral("Frame1"));
  auto* frameLayout = new QVBoxLayout(frame);
  f.OptNHoukou[0] = named(new QRadioButton(QStringLiteral("↓下へ(&R)")), QStringLiteral("OptNHoukou_0"));
  f.OptNHoukou[1] = named(new QRadioButton(QStringLiteral("→右へ(&C)")), QStringLiteral("OptNHoukou_1"));
  // The two radio buttons exclude each other because they share the frame as parent. Checking the
  // first gives the form a defined direction from the start: down.
  f.OptNHoukou[0]->setChecked(true);
  frameLayout->addWidget(f.OptNHoukou[0]);
  frameLayout->addWidget(f.OptNHoukou[1]);
  frameLayout->addStretch();
  // Starts beside the second line and spans three rows, ending level with the notes, whose span
  // stops at column 5 to leave room for it.
  grid->addWidget(frame, 1, 6, 3, 2);
  // Spare width goes to the field columns 1, 3 and 5 in the ratio 2:1:1; the label columns keep
  // their natural width.
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(3, 1);
  grid->setColumnStretch(5, 1);
  return header;
}

// Grid row 0 holds the water levels, row 1 the time labels, and the measurement rows start at row
// 2. Column 0 is the row number, column 1 the depth, and time column c sits at 2 + c. The boxes
// are a fixed viewport of kViewportRows rows beside a scroll bar, not one box per row of data.
QWidget* buildGrid(MainForm& f, int cellWidthPx) {
  auto* gridBox = new QWidget;
  auto* grid = new QGridLayout(gridBox);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(1);

  // Multiplying before dividing matters in integer arithmetic: 65 * 2 / 3 gives 43, whereas 2 / 3
  // taken first would give 0.
  const int numberWidthPx = cellWidthPx * 2 / 3;
  for (int c = 0; c < kTimeColumns; ++c) {
    f.WL[c] = cellBox(QStringLiteral("WL_%1").arg(c), cellWidthPx);
    f.Tm[c] = cellBox(QStringLiteral("Tm_%1").arg(c), cellWidthPx, Qt::AlignHCenter);
  }
  auto* wlLabel = buddyLabel(QStringLiteral("孔内水位(&W)"), f.WL[0]);
  grid->addWidget(wlLabel, 0, 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
  // Added row by row, so that Tab runs along the water levels, then along the labels.
  for (int c = 0; c < kTimeColumns; ++c) grid->addWidget(f.WL[c], 0, 2 + c);
  for (int c = 0; c < kTimeColumns; ++c) grid->addWidget(f.Tm[c], 1, 2 + c);
  auto* columnTitle = named(new QLabel(QStringLiteral("No.   深度(ｍ) ")), QStringLiteral("Label9"));
  grid->addWidget(columnTitle, 1, 0, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);

  for (int i = 0; i < kViewportRows; ++i) {
    f.Dno[i] = cellBox(QStringLiteral("Dno_%1").arg(i), numberWidthPx);
    // The user can select and copy the number but not type over it; setText from code still works.
    f.Dno[i]->setReadOnly(true);
    f.Bbdep[i] = cellBox(QStringLiteral("Bbdep_%1").arg(i), cellWidthPx);
    grid->addWidget(f.Dno[i], 2 + i, 0);
    grid->addWidget(f.Bbdep[i], 2 + i, 1);
    for (int c = 0; c < kTimeColumns; ++c) {
      // R0 is stored column by column. With 15 visible rows, column 2 and row 3 give 2 * 15 + 3 =
      // 33, so the box is R0_33 and lies at grid row 5, column 4. Code that turns a box back into
      // its cell must use k / kViewportRows for the column and k % kViewportRows for the row.
      const int k = c * kViewportRows + i;
      f.R0[k] = cellBox(QStringLiteral("R0_%1").arg(k), cellWidthPx);
      grid->addWidget(f.R0[k], 2 + i, 2 + c);
    }
  }
  f.VScroll1 = named(new QScrollBar(Qt::Vertical), QStringLiteral("VScroll1"));
  // Spans just the measurement rows, so the bar starts below the two heading rows. Its range is
  // not set here.
  grid->addWidget(f.VScroll1, 2, 2 + kTimeColumns, kViewportRows, 1);

  f.LblUnit = named(new QLabel, QStringLiteral("LblUnit"));
  grid->addWidget(f.LblUnit, 2 + kViewportRows, 2, 1, kTimeColumns, Qt::AlignRight);
  return gridBox;
}

}  // namespace

// Call once per window: the menu bar adds to what it already has, and setCentralWidget deletes the
// previous central widget, which would leave an older MainForm with dangling pointers.
MainForm buildMainForm(QMainWindow& window) {
  MainForm f;
  buildMenus(window, f);
  buildToolbar(window, f);

  auto* central = named(new QWidget, QStringLiteral("centralWidget"));
  auto* column = new QVBoxLayout(central);
  // Wide enough for a value such as 12345.67. If a digit is 7 px and the point 4 px, this gives 7
  // * 7 + 4 + 12 = 65 px, shared by header and grid so their boxes match.
  const int cellWidthPx = QFontMetrics(central->font()).horizontalAdvance(QStringLiteral("00000.00")) + 12;

  column->addWidget(buildHeader(f, cellWidthPx));
  // Aligned left so that a wider window leaves blank space on the right instead of pulling the
  // fixed-width columns apart.
  column->addWidget(buildGrid(f, cellWidthPx), 0, Qt::AlignLeft);

  auto* buttons = new QHBoxLayout;
  f.CmdIns = named(new QPushButton(QStringLiteral("行挿入(&I)")), QStringLiteral("CmdIns"));
  f.CmdDel = named(new QPushButton(QStringLiteral("行削除(&K)")), QStringLiteral("CmdDel"));
  buttons->addWidget(f.CmdIns);
  buttons->addWidget(f.CmdDel);
  buttons->addStretch();
  column->addLayout(buttons);

  auto* bottom = new QGridLayout;
  f.ZuBan1 = named(new QPlainTextEdit, QStringLiteral("ZuBan1"));
  f.ZuBan1->setTabChangesFocus(true);
  f.ZuBan1->setFixedHeight(QFontMetrics(f.ZuBan1->font()).lineSpacing() * 2 + 12);
  auto* chartNameLabel = buddyLabel(QStringLiteral("図名(&Z)"), f.ZuBan1);
  chartNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  f.ChkZuIchi = named(new QCheckBox(QStringLiteral("文字の位置 ：図の上(&O)")), QStringLiteral("ChkZuIchi"));
  f.User1 = named(new QLabel, QStringLiteral("User1"));
  f.User1->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  bottom->addWidget(chartNameLabel, 0, 0);
  bottom->addWidget(f.ZuBan1, 0, 1);
  bottom->addWidget(f.ChkZuIchi, 0, 2, Qt::AlignTop);
  bottom->addWidget(f.User1, 1, 0, 1, 3);
  bottom->setColumnStretch(1, 1);
  column->addLayout(bottom);
  // Takes the spare height, so the parts above stay together at the top of a tall window.
  column->addStretch();

  // The form keeps its layout at its natural size; on a screen too small for it, it scrolls.
  f.FormScroll = named(new QScrollArea, QStringLiteral("FormScroll"));
  // The scroll area takes ownership of central. It is handed over after its layout is in place,
  // since a widget given a layout later may not show up properly.
  f.FormScroll->setWidget(central);
  // Lets the form grow with the window; without it the form would stay at its size hint. Scroll
  // bars appear once the window is smaller than the form's minimum size.
  f.FormScroll->setWidgetResizable(true);
  f.FormScroll->setFrameShape(QFrame::NoFrame);
  // A click on the form's background leaves the focus in the box that has it.
  f.FormScroll->setFocusPolicy(Qt::NoFocus);
  window.setCentralWidget(f.FormScroll);
  // statusBar() creates the bar on first use, so this call is also what makes it exist.
  f.StatusBar1 = named(window.statusBar(), QStringLiteral("StatusBar1"));
  f.StatusBar1->setSizeGripEnabled(false);
  return f;
}

}  // namespace kelvora
