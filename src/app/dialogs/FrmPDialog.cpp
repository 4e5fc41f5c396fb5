/*
 * Shows the printer settings held by model_ and hands each user action to it. Every handler
 * follows the same path: it tells the model what was done, then showModel() redraws all the
 * controls from the model, so the widgets hold no settings of their own. showModel() blocks the
 * signals its own updates would send, or they would come back as user actions.
 * openPrinterSettings() is the entry: it chooses between this dialog and the system's print setup,
 * and applies the choice to the state once this dialog has closed.
 */
#include "app/dialogs/FrmPDialog.h"

#include <QComboBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/UserPrompts.h"
#include "core/AppState.h"
#include "core/printer/PrinterChoice.h"
#include "render/FontMapping.h"

namespace kelvora {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Size of the orientation frame, and where its sample box stands for each orientation
// (left, top, width, height), in twips inside the frame.
constexpr int kOrientationFrameTwips[2] = {2280, 1900};
// The landscape sample swaps the portrait one's sides: at 96 dpi, 420 by 555 twips is 28 by 37
// pixels, and 555 by 420 is 37 by 28.
constexpr int kPortraitSampleTwips[4] = {360, 620, 420, 555};
constexpr int kLandscapeSampleTwips[4] = {315, 675, 555, 420};

}  // namespace

// Its own inverse, so the same function turns copies into a bar value and back: 3 copies stand at
// 997, the up arrow moves the bar to 996, and that reads as 4 copies.
int copiesOnScrollBar(int value) { return 1000 - value; }

FrmPDialog::FrmPDialog(AppState& state, QWidget* parent) : QDialog(parent), model_(printerRun(state)) {
  setObjectName(QStringLiteral("FrmPDialog"));
  setWindowTitle(QStringLiteral("プリンタ設定"));
  // A fixed dialog frame: a close box, no size box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);
  // build() must come first, because showModel() writes to the widgets it creates.
  build();
  showModel();
}

void FrmPDialog::build() {
  // A twip is 1/1440 inch, so at 96 dpi 15 twips make one pixel and the 4200 twips of the printer
  // list become 280 pixels.
  const double pxPerTwip = logicalDpiX() / 1440.0;
  const auto twips = [pxPerTwip](int t) { return static_cast<int>(std::lround(t * pxPerTwip)); };
  const auto label = [](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
  };

  // プリンタ
  auto* printerFrame = new QGroupBox(QStringLiteral("プリンタ"));
  printerFrame->setObjectName(QStringLiteral("FraPrinter"));
  CmbPrName = new QComboBox;
  CmbPrName->setObjectName(QStringLiteral("CmbPrName"));
  CmbPrName->setMinimumWidth(twips(4200));
  // These bare captions stay until the model has a printer to show; showModel() then replaces them
  // with caption and value.
  LblSyurui = new QLabel(QStringLiteral("種類："));
  LblSyurui->setObjectName(QStringLiteral("LblSyurui"));
  LblBasyo = new QLabel(QStringLiteral("場所："));
  LblBasyo->setObjectName(QStringLiteral("LblBasyo"));
  LblPrNote = new QLabel;
  LblPrNote->setObjectName(QStringLiteral("LblPrNote"));
  LblPrNote->setWordWrap(true);
  LblPrNote->setStyleSheet(QStringLiteral("color: #a00000;"));
  for (QLabel* l : {LblSyurui, LblBasyo}) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* printerGrid = new QGridLayout(printerFrame);
  printerGrid->addWidget(label(QStringLiteral("名前(&N):"), CmbPrName), 0, 0);
  printerGrid->addWidget(CmbPrName, 0, 1);
  printerGrid->addWidget(LblSyurui, 1, 0, 1, 2);
  printerGrid->addWidget(LblBasyo, 2, 0, 1, 2);
  printerGrid->addWidget(LblPrNote, 3, 0, 1, 2);
  printerGrid->setColumnStretch(1, 1);

  // 用紙
  auto* paperFrame = new QGroupBox(QStringLiteral("用紙"));
  paperFrame->setObjectName(QStringLiteral("FraPaper"));
  CmbPSize = new QComboBox;
  CmbPSize->setObjectName(QStringLiteral("CmbPSize"));
  // The items carry no paper code. What goes to and from the model is the row number, so the rows
  // must keep the order of kPaperListCodes; the bin list below works the same way with
  // kBinListCodes.
  for (int code : kPaperListCodes) CmbPSize->addItem(qs(kPaperNames[static_cast<std::size_t>(code)]));
  CmbKyushi = new QComboBox;
  CmbKyushi->setObjectName(QStringLiteral("CmbKyushi"));
  for (int code : kBinListCodes) CmbKyushi->addItem(qs(kBinNames[static_cast<std::size_t>(code)]));
  TxbBusu = new QLineEdit;
  TxbBusu->setObjectName(QStringLiteral("TxbBusu"));
  TxbBusu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TxbBusu->setFixedWidth(twips(720));
  // The filter selects the text when the box is entered and tells the model when it is left.
  TxbBusu->installEventFilter(this);
  VScroll1 = new QScrollBar(Qt::Vertical);
  VScroll1->setObjectName(QStringLiteral("VScroll1"));
  // 999 at the top end, 1 at the bottom, so the up arrow adds a copy. Qt's scroll bar has its
  // minimum at the top and its up arrow subtracts: it holds the copies counted from the top.
  VScroll1->setRange(copiesOnScrollBar(999), copiesOnScrollBar(1));
  VScroll1->setSingleStep(1);
  VScroll1->setPageStep(10);
  VScroll1->setFixedSize(twips(255), TxbBusu->sizeHint().height());
  auto* copiesRow = new QHBoxLayout;
  // No spacing, so that the scroll bar sits against the copies box like a spin button.
  copiesRow->setSpacing(0);
  copiesRow->addWidget(TxbBusu);
  copiesRow->addWidget(VScroll1);
  copiesRow->addSpacing(twips(90));
  copiesRow->addWidget(new QLabel(QStringLiteral("部 (1-999)")));
  copiesRow->addStretch(1);
  auto* paperGrid = new QGridLayout(paperFrame);
  paperGrid->addWidget(label(QStringLiteral("サイズ(&Z):"), CmbPSize), 0, 0);
  paperGrid->addWidget(CmbPSize, 0, 1);
  paperGrid->addWidget(label(QStringLiteral("給紙方法(&S):"), CmbKyushi), 1, 0);
  paperGrid->addWidget(CmbKyushi, 1, 1);
  paperGrid->addWidget(label(QStringLiteral("部数(&C)"), TxbBusu), 2, 0);
  paperGrid->addLayout(copiesRow, 2, 1);
  paperGrid->setColumnStretch(1, 1);

  // 印刷の向き: the sample box stands at fixed places inside the frame.
  auto* orientationFrame = new QGroupBox(QStringLiteral("印刷の向き"));
  orientationFrame->setObjectName(QStringLiteral("FraOrientation"));
  orientationFrame->setFixedSize(twips(kOrientationFrameTwips[0]), twips(kOrientationFrameTwips[1]));
  // The radio buttons and the sample are children of the frame without a layout. That is why they
  // are moved by hand, and why each button needs adjustSize() to fit its caption.
  OptPOri[0] = new QRadioButton(QStringLiteral("縦(&P)"), orientationFrame);
  OptPOri[1] = new QRadioButton(QStringLiteral("横(&L)"), orientationFrame);
  for (int i = 0; i < 2; ++i) {
    OptPOri[i]->setObjectName(QStringLiteral("OptPOri_%1").arg(i));
    OptPOri[i]->move(twips(1080), twips(600 + 480 * i));
    OptPOri[i]->adjustSize();
  }
  LblPOri = new QLabel(QStringLiteral("A"), orientationFrame);
  LblPOri->setObjectName(QStringLiteral("LblPOri"));
  LblPOri->setAlignment(Qt::AlignCenter);
  LblPOri->setFont(mappedFont(QStringLiteral("Times New Roman"), 18));
  // A label does not paint its background by default; without this the white set below would not
  // show.
  LblPOri->setAutoFillBackground(true);
  QPalette sample = LblPOri->palette();
  sample.setColor(QPalette::Window, Qt::white);
  sample.setColor(QPalette::WindowText, Qt::black);
  LblPOri->setPalette(sample);
  LblPOri->setFrameShape(QFrame::Box);
  LblPOri->setLineWidth(1);

  CmdOK = new QPushButton(QStringLiteral("Ｏ　Ｋ (&O)"));
  CmdOK->setObjectName(QStringLiteral("CmdOK"));
  CmdOK->setDefault(true);
  CmdCancel = new QPushButton(QStringLiteral("キャンセル(&Q)"));
  CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
  // Keeps this button from becoming the default when it gets the focus, so ＯＫ remains the default.
  CmdCancel->setAutoDefault(false);
  for (QPushButton* b : {CmdOK, CmdCancel}) b->setMinimumWidth(twips(1400));

  auto* middle = new QHBoxLayout;
  middle->addWidget(paperFrame, 1);
  middle->addWidget(orientationFrame, 0, Qt::AlignTop);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CmdOK);
  buttons->addWidget(CmdCancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(printerFrame);
  top->addLayout(middle);
  top->addLayout(buttons);
  // Holds the dialog at the size its contents ask for, so it cannot be resized by hand but grows
  // and shrinks as the printer note appears and goes.
  top->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(CmbPrName, CmbPSize);
  setTabOrder(CmbPSize, CmbKyushi);
  setTabOrder(CmbKyushi, TxbBusu);
  setTabOrder(TxbBusu, OptPOri[0]);
  setTabOrder(OptPOri[0], OptPOri[1]);
  setTabOrder(OptPOri[1], CmdOK);
  setTabOrder(CmdOK, CmdCancel);

  // activated fires when the user picks an item, not when the program sets the index, so
  // showModel() cannot set off this handler.
  connect(CmbPrName, &QComboBox::activated, this, [this](int index) {
    model_.choosePrinter(index);
    showModel();
  });
  connect(CmbPSize, &QComboBox::activated, this, [this](int index) {
    model_.choosePaper(index);
    showModel();
  });
  connect(CmbKyushi, &QComboBox::activated, this, [this](int index) {
    model_.chooseBin(index);
    showModel();
  });
  for (int i = 0; i < 2; ++i) {
    connect(OptPOri[i], &QRadioButton::clicked, this, [this, i] {
      // The model counts orientations from 1: button 0 is 1, portrait, and button 1 is 2,
      // landscape.
      model_.chooseOrientation(i + 1);
      showModel();
    });
  }
  // textEdited reports typing only, not setText(). The model gets the whole text at each keystroke
  // and may answer with a different one, which showModel() then puts in the box.
  connect(TxbBusu, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.editCopies(text.toStdString());
    showModel();
  });
  // Unlike the signals above, valueChanged also fires when the program sets the value, so this
  // handler depends on the blocker in showModel().
  connect(VScroll1, &QScrollBar::valueChanged, this, [this](int value) {
    model_.moveCopiesScroll(copiesOnScrollBar(value));
    showModel();
  });
  connect(CmdOK, &QPushButton::clicked, this, [this] {
    // The model is told before the dialog closes, so its answer is settled by the time exec()
    // returns; キャンセル does the same with cancel().
    model_.accept();
    accept();
  });
  connect(CmdCancel, &QPushButton::clicked, this, [this] {
    model_.cancel();
    reject();
  });
}

// Shows the model without feeding the changes back as user actions.
void FrmPDialog::showModel() {
  // The blockers last until the end of the function. The radio buttons need none, because
  // setChecked() does not emit clicked.
  const QSignalBlocker b1(CmbPrName), b2(CmbPSize), b3(CmbKyushi), b4(TxbBusu), b5(VScroll1);
  const auto& names = model_.printerNames();
  // The list is filled again only when the number of printers differs from the number of items, so
  // the usual redraw after a keystroke leaves it alone.
  if (CmbPrName->count() != static_cast<int>(names.size())) {
    CmbPrName->clear();
    for (const std::string& n : names) CmbPrName->addItem(QString::fromStdString(n));
  }
  CmbPrName->setCurrentIndex(model_.printerIndex());
  if (model_.printerShown()) {
    LblSyurui->setText(QStringLiteral("種類:    ") + QString::fromStdString(model_.driverName()));
    LblBasyo->setText(QStringLiteral("場所:    ") + QString::fromStdString(model_.port()));
  }
  QString note;
  // Tested first, so that with no printer at all the user reads this note and not the one about a
  // missing earlier printer.
  if (model_.noPrinterInstalled()) {
    note = QStringLiteral("プリンタがインストールされていません。設定は変更できません。");
  } else if (model_.rememberedPrinterMissing()) {
    note = QStringLiteral("前回のプリンタ「%1」が見つかりません。")
               .arg(QString::fromStdString(model_.rememberedPrinterName()));
  }
  LblPrNote->setText(note);
  LblPrNote->setVisible(!note.isEmpty());
  CmbPSize->setCurrentIndex(model_.paperListIndex());
  CmbKyushi->setCurrentIndex(model_.binListIndex());
  const QString copies = QString::fromStdString(model_.copiesText());
  // Setting the text moves the cursor to the end, which would disturb someone typing in the middle
  // of the number, so an equal text is left alone.
  if (TxbBusu->text() != copies) TxbBusu->setText(copies);
  VScroll1->setValue(copiesOnScrollBar(model_.copiesScroll()));
  // The two buttons exclude each other, and the checked one cannot be unchecked directly. Going
  // from 1 to 2, the first call therefore has no effect, and checking the second button clears the
  // first.
  OptPOri[0]->setChecked(model_.orientation() == 1);
  OptPOri[1]->setChecked(model_.orientation() == 2);
  showOrientationSample();
  // Without a printer the settings are greyed out, but ＯＫ and キャンセル stay usable so the dialog can
  // still be closed.
  const bool usable = !model_.noPrinterInstalled();
  for (QWidget* w : std::initializer_list<QWidget*>{CmbPrName, CmbPSize, CmbKyushi, TxbBusu, VScroll1, OptPOri[0],
                                                    OptPOri[1]})
    w->setEnabled(usable);
}

// Any orientation other than 2 is drawn as portrait.
void FrmPDialog::showOrientationSample() {
  const double pxPerTwip = logicalDpiX() / 1440.0;
  const int* g = model_.orientation() == 2 ? kLandscapeSampleTwips : kPortraitSampleTwips;
  const auto px = [pxPerTwip](int t) { return static_cast<int>(std::lround(t * pxPerTwip)); };
  LblPOri->setGeometry(px(g[0]), px(g[1]), px(g[2]), px(g[3]));
}

void FrmPDialog::showEvent(QShowEvent* event) {
  // The base class places the dialog by its parent, so it must run before the move below or it
  // could undo the centring.
  QDialog::showEvent(event);
  // Centred on the screen, whatever window it belongs to.
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect area = s->availableGeometry();
    const QSize outer = frameGeometry().size();
    // Half of the space left over goes on each side: in an area 1920 wide, a dialog 520 wide
    // starts 700 from the left edge. The area's own origin is added because it need not be 0, for
    // instance on a second screen.
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
  }
}

// Escape answers as キャンセル does; only the window's close box leaves without either.
void FrmPDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Going through the button makes sure model_.cancel() runs; QDialog's own Escape handling
    // would just reject.
    CmdCancel->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool FrmPDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TxbBusu) {
    if (event->type() == QEvent::FocusIn) {
      // After the click that gave the focus has placed the cursor.
      QTimer::singleShot(0, TxbBusu, [this] { TxbBusu->selectAll(); });
    } else if (event->type() == QEvent::FocusOut) {
      // The model settles the typed copies first, and showModel() then shows the text it decided
      // on.
      model_.leaveCopies();
      showModel();
    }
  }
  // The focus events go on to the line edit, which needs them for its cursor and selection.
  return QDialog::eventFilter(watched, event);
}

void openPrinterSettings(AppState& state, UserPrompts& prompts, QWidget* parent) {
  // On this path the prompts object does the whole job, and applyPrinterChoice() is not called.
  if (!state.modernOS) {
    prompts.printSetup(parent);
    return;
  }
  {
    FrmPDialog dialog(state, parent);
    dialog.exec();
  }
  // Runs however the dialog was closed, as the result of exec() is not looked at. The inner block
  // has destroyed the dialog by then.
  applyPrinterChoice(state);
}

}  // namespace kelvora
