/*
 * Builds and runs the modal form for the chart format: what is plotted, the depth range, tick
 * intervals, legend place, margins and one style row per time column. The constructor makes the
 * controls, connects them, then fills them from a ChartFormatForm made of the record and settings.
 * Edits stay in the controls until accept() reads them back with form(), has them checked and
 * hands them to writeChartFormat; the log-scale box is the exception and writes on its click. An
 * event filter on the inputs rewrites number boxes when they are left and turns Enter and the
 * arrows into the focus steps of setteiFocusStep.
 */
#include "app/dialogs/FrmSettei.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/ButtonKeys.h"
#include "app/PreviewWindow.h"
#include "app/QtText.h"
#include "app/UserPrompts.h"
#include "core/AppState.h"
#include "core/chart/LineSample.h"
#include "core/record/FixedTables.h"
#include "core/text/NumberText.h"
#include "render/QPainterSurface.h"

namespace kelvora {

namespace {

using Kind = SetteiControl::Kind;

const char* const kCaption = "作図書式設定";


template <std::size_t N>
void addItems(QComboBox* box, const std::array<std::string_view, N>& items) {
  for (std::string_view item : items) box->addItem(qs(item));
}

// NoInsert keeps Enter in an editable box from adding the typed text to its list. The box has no
// parent yet; the layout it is added to gives it one.
QComboBox* comboBox(const QString& name, bool editable) {
  auto* c = new QComboBox;
  c->setObjectName(name);
  c->setEditable(editable);
  if (editable) c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}

QLineEdit* lineEdit(const QString& name, int widthPx) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setFixedWidth(widthPx);
  return e;
}

QRadioButton* radio(const QString& name, const char* caption) {
  auto* b = new QRadioButton(QString::fromUtf8(caption));
  b->setObjectName(name);
  return b;
}

// Shows a list text: the item when the list has it, else (a marker from a file that the list
// does not offer) the text added as an item of its own, so that ＯＫ keeps it.
void showListText(QComboBox* box, const std::string& text) {
  const QString t = qs(text);
  // An added item is found again by findText on a later call, so the same text is not added twice.
  // When it is added to a list of 5 items, count() becomes 6 and i is 5, the new last index.
  int i = box->findText(t);
  if (i < 0 && !box->isEditable()) {
    box->addItem(t);
    i = box->count() - 1;
  }
  if (box->isEditable()) box->setEditText(t);
  else box->setCurrentIndex(i);
}

// The message of a refused value, naming its box.
QString refusalText(FormatRefusal r) {
  switch (r) {
    case FormatRefusal::RangeEnd:
      return QStringLiteral("作図深度（部分）の終わりの深度が、始まりの深度より深くありません。\n"
                            "始まりより深い深度を入力してください。");
    case FormatRefusal::MainTicks:
      return QStringLiteral("深度目盛間隔の主目盛線が 0 以下です。\n1 ｍ以上の間隔を入力してください。");
    case FormatRefusal::AuxTicks:
      return QStringLiteral("深度目盛間隔の補助目盛線が 0 以下です。\n1 ｍ以上の間隔を入力してください。");
    case FormatRefusal::LabelTicks:
      return QStringLiteral("深度目盛間隔の目盛値が 0 以下です。\n1 ｍ以上の間隔を入力してください。");
    case FormatRefusal::PlotMax:
      return QStringLiteral("最大値が大きすぎて記録できません。\n%1 以下の値か「自動」を入力してください。").arg(32767);
    case FormatRefusal::None: break;
  }
  // Reached for None, which has no message; accept() does not call refuse() with it.
  return {};
}

}  // namespace

// The order matters: both columns and the two buttons must exist and lie in the dialog's layout
// before connectReactions() and setTabChain() use them, and setTabOrder works only between widgets
// of one window.
FrmSettei::FrmSettei(AppState& state, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts) {
  setObjectName(QStringLiteral("FrmSettei"));
  setWindowTitle(QString::fromUtf8(kCaption));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setModal(true);

  CmdOK = new QPushButton(QStringLiteral("ＯＫ(&O)"));
  CmdOK->setObjectName(QStringLiteral("CmdOK"));
  CmdCansel = new QPushButton(QStringLiteral("キャンセル(&Q)"));
  CmdCansel->setObjectName(QStringLiteral("CmdCansel"));
  connect(CmdOK, &QPushButton::clicked, this, &FrmSettei::accept);
  connect(CmdCansel, &QPushButton::clicked, this, &FrmSettei::reject);

  auto* right = new QVBoxLayout;
  right->addWidget(buildStyleFrame());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CmdOK);
  buttons->addWidget(CmdCansel);
  right->addStretch();
  right->addLayout(buttons);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(buildLeftColumn());
  layout->addLayout(right, 1);

  connectReactions();
  setTabChain();

  // The opening: the range of 全て is the whole boring in the record itself, then the form.
  setWholeBoringRange(state_.record);
  // The form is made after the whole-boring range has been set in the record, so it is built from
  // the new range. It must be shown before drawLineSamples(), which reads the styles and time
  // labels back from the controls.
  showForm(chartFormatForm(state_.record, state_.settings));
  Label10->setText(qs(state_.record.format.resistivityUnit));
  drawLineSamples();
  // Filling the controls does not count as an edit: the connected signals clicked, activated and
  // textEdited come from the user's actions, not from setChecked, setCurrentIndex or setText. The
  // flag starts false here whatever the opening did.
  formatChanged_ = false;
}

// Each set of radio buttons has a group box of its own. Radio buttons under one parent exclude one
// another, so putting two sets in the same box would let a choice of legend position clear the
// choice of plotted value.
QWidget* FrmSettei::buildLeftColumn() {
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);

  auto* sakuzu = new QGroupBox(QStringLiteral("作図値"));
  sakuzu->setObjectName(QStringLiteral("FraSakuzu"));
  auto* g = new QGridLayout(sakuzu);
  // The position in this list is the plotKind of the form: showForm() checks the button by that
  // index and form() returns it. Reordering the captions would change the meaning of stored
  // values.
  const char* const kinds[] = {"変化量(&V)", "測定値(&M)", "回復率(&R)"};
  for (int i = 0; i < 3; ++i) {
    OptSakuzu[static_cast<std::size_t>(i)] = radio(QStringLiteral("OptSakuzu_%1").arg(i), kinds[i]);
    g->addWidget(OptSakuzu[static_cast<std::size_t>(i)], i, 0);
  }
  CmbMax = comboBox(QStringLiteral("CmbMax"), true);
  addItems(CmbMax, kPlotMaxChoices);
  CmbMax->setMinimumContentsLength(5);
  auto* maxLabel = new QLabel(QStringLiteral("最大値(&F)"));
  maxLabel->setBuddy(CmbMax);
  Label10 = new QLabel;
  Label10->setObjectName(QStringLiteral("Label10"));
  ChkTaisu = new QCheckBox(QStringLiteral("対数目盛(&G)"));
  ChkTaisu->setObjectName(QStringLiteral("ChkTaisu"));
  g->addWidget(maxLabel, 0, 1);
  g->addWidget(CmbMax, 0, 2);
  g->addWidget(Label10, 0, 3);
  g->addWidget(ChkTaisu, 1, 1, 1, 3);
  g->setColumnStretch(3, 1);
  v->addWidget(sakuzu);

  auto* sindo = new QGroupBox(QStringLiteral("作図深度"));
  sindo->setObjectName(QStringLiteral("FraSindo"));
  auto* sg = new QGridLayout(sindo);
  OptSindo[0] = radio(QStringLiteral("OptSindo_0"), "全て(&A)");
  OptSindo[1] = radio(QStringLiteral("OptSindo_1"), "部分(&P)");
  sg->addWidget(OptSindo[0], 0, 0);
  sg->addWidget(OptSindo[1], 0, 1, 1, 3);
  for (int i = 0; i < 2; ++i) SkSindo[static_cast<std::size_t>(i)] = lineEdit(QStringLiteral("SkSindo_%1").arg(i), 70);
  sg->addWidget(SkSindo[0], 1, 0);
  sg->addWidget(new QLabel(QStringLiteral("～")), 1, 1);
  sg->addWidget(SkSindo[1], 1, 2);
  sg->addWidget(new QLabel(QStringLiteral("ｍ")), 1, 3);
  sg->setColumnStretch(4, 1);
  v->addWidget(sindo);

  auto* memori = new QGroupBox(QStringLiteral("深度目盛間隔"));
  memori->setObjectName(QStringLiteral("FraMemori"));
  auto* mg = new QGridLayout(memori);
  // refuse() relies on this order: 0 is the main tick box, 1 the auxiliary one and 2 the one for
  // the tick values.
  const char* const tickLabels[] = {"主目盛線(&W)", "補助目盛線(&S)", "目盛値(&X)"};
  for (int i = 0; i < 3; ++i) {
    QComboBox* c = comboBox(QStringLiteral("CmbMemori_%1").arg(i), true);
    addItems(c, kDepthTickChoices);
    c->setMinimumContentsLength(4);
    CmbMemori[static_cast<std::size_t>(i)] = c;
    auto* l = new QLabel(QString::fromUtf8(tickLabels[i]));
    l->setBuddy(c);
    mg->addWidget(l, i, 0);
    mg->addWidget(c, i, 1);
    mg->addWidget(new QLabel(QStringLiteral("ｍ毎")), i, 2);
  }
  mg->setColumnStretch(3, 1);
  v->addWidget(memori);

  auto* hanrei = new QGroupBox(QStringLiteral("凡例位置"));
  hanrei->setObjectName(QStringLiteral("FraHanrei"));
  auto* hg = new QGridLayout(hanrei);
  // The index is the form's legendPosition and also gives the cell: row i / 2, column i % 2. Index
  // 2, 左下, falls in row 1, column 0, so the buttons lie as the corners they name.
  const char* const positions[] = {"左上(&U)", "右上(&I)", "左下(&J)", "右下(&K)"};
  for (int i = 0; i < 4; ++i) {
    OptHanrei[static_cast<std::size_t>(i)] = radio(QStringLiteral("OptHanrei_%1").arg(i), positions[i]);
    hg->addWidget(OptHanrei[static_cast<std::size_t>(i)], i / 2, i % 2);
  }
  v->addWidget(hanrei);

  auto* margin = new QGroupBox(QStringLiteral("マージン"));
  margin->setObjectName(QStringLiteral("FraMargin"));
  auto* ng = new QGridLayout(margin);
  LftMgn = lineEdit(QStringLiteral("LftMgn"), 50);
  BtmMgn = lineEdit(QStringLiteral("BtmMgn"), 50);
  auto* left = new QLabel(QStringLiteral("左(&L)"));
  left->setBuddy(LftMgn);
  auto* bottom = new QLabel(QStringLiteral("下(&B)"));
  bottom->setBuddy(BtmMgn);
  ng->addWidget(left, 0, 0);
  ng->addWidget(LftMgn, 0, 1);
  ng->addWidget(new QLabel(QStringLiteral("mm")), 0, 2);
  ng->addWidget(bottom, 0, 3);
  ng->addWidget(BtmMgn, 0, 4);
  ng->addWidget(new QLabel(QStringLiteral("mm")), 0, 5);
  ng->setColumnStretch(6, 1);
  v->addWidget(margin);

  ChkHantei = new QCheckBox(QStringLiteral("自動判定(&H)"));
  ChkHantei->setObjectName(QStringLiteral("ChkHantei"));
  ChkFlwDir = new QCheckBox(QStringLiteral("流動方向解析(&Y)"));
  ChkFlwDir->setObjectName(QStringLiteral("ChkFlwDir"));
  v->addWidget(ChkHantei);
  v->addWidget(ChkFlwDir);
  v->addStretch();
  return column;
}

// Lays out one grid row per time column under the heading row. Columns 0 to 2 hold the access key,
// the time label and the sample and have no heading, so the headings start at column 3.
QWidget* FrmSettei::buildStyleFrame() {
  auto* frame = new QGroupBox(QStringLiteral("線種、記号と色"));
  frame->setObjectName(QStringLiteral("FraSensyu"));
  auto* g = new QGridLayout(frame);
  g->setVerticalSpacing(3);
  const char* const headings[] = {"線種", "色", "太さ", "記号", "ポイント", "作図"};
  for (int h = 0; h < 6; ++h) g->addWidget(new QLabel(QString::fromUtf8(headings[h])), 0, 3 + h, Qt::AlignLeft);

  // The sample box is 585 × 270 twips.
  const double pxPerTwip = logicalDpiX() / 1440.0;
  // A twip is 1/1440 inch, so the size follows the screen's resolution: at 96 dpi, 585 × 270 twips
  // become 39 × 18 pixels.
  const QSize sampleSize(static_cast<int>(std::lround(kSampleWidth * pxPerTwip)),
                         static_cast<int>(std::lround(kSampleHeight * pxPerTwip)));
  for (int k = 0; k < kTimeColumns; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const int row = k + 1;
    // Access keys run 1 to 9 and then 0, since (9 + 1) % 10 is 0 for the tenth row. The label's
    // buddy is the line style list, so the key puts the focus there.
    auto* access = new QLabel(QStringLiteral("(&%1)").arg((k + 1) % 10));
    // The time label is shown but not edited here: it takes no focus and has the window's colour
    // as its background. Whether its text is empty still matters, both to the sample and to the
    // step that Enter takes to the next row.
    TxtJikan[i] = lineEdit(QStringLiteral("TxtJikan_%1").arg(k), 70);
    TxtJikan[i]->setReadOnly(true);
    TxtJikan[i]->setFocusPolicy(Qt::NoFocus);
    QPalette grey = TxtJikan[i]->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    TxtJikan[i]->setPalette(grey);
    PicSampl[i] = new QLabel;
    PicSampl[i]->setObjectName(QStringLiteral("PicSampl_%1").arg(k));
    PicSampl[i]->setFixedSize(sampleSize);
    CmbSensyu[i] = comboBox(QStringLiteral("CmbSensyu_%1").arg(k), false);
    addItems(CmbSensyu[i], kLineStyleNames);
    CmbColor[i] = comboBox(QStringLiteral("CmbColor_%1").arg(k), false);
    addItems(CmbColor[i], kColorNames);
    TxtFutosa[i] = lineEdit(QStringLiteral("TxtFutosa_%1").arg(k), 40);
    CmbMark[i] = comboBox(QStringLiteral("CmbMark_%1").arg(k), false);
    addItems(CmbMark[i], kMarkerNames);
    TxtOkisa[i] = lineEdit(QStringLiteral("TxtOkisa_%1").arg(k), 50);
    ChkSakuzu[i] = new QCheckBox;
    ChkSakuzu[i]->setObjectName(QStringLiteral("ChkSakuzu_%1").arg(k));
    access->setBuddy(CmbSensyu[i]);
    g->addWidget(access, row, 0);
    g->addWidget(TxtJikan[i], row, 1);
    g->addWidget(PicSampl[i], row, 2);
    g->addWidget(CmbSensyu[i], row, 3);
    g->addWidget(CmbColor[i], row, 4);
    g->addWidget(TxtFutosa[i], row, 5);
    g->addWidget(CmbMark[i], row, 6);
    g->addWidget(TxtOkisa[i], row, 7);
    g->addWidget(ChkSakuzu[i], row, 8, Qt::AlignHCenter);
  }
  return frame;
}

// Connects the user's edits to markChanged() or styleEdited(). ChkHantei and ChkFlwDir are not
// connected, so clicking them leaves formatChanged_ as it is, though form() does report them.
void FrmSettei::connectReactions() {
  for (int i = 0; i < 3; ++i) {
    // The tick is taken off on the click alone. showForm() checks the button without a click, so a
    // form that opens on such a kind keeps its stored ticks, and the user may tick the rows again
    // afterwards.
    connect(OptSakuzu[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
      markChanged();
      // Change and recovery rate have nothing to show immediately after injection, and the
      // recovery rate nothing before it; the clicks only untick.
      if (i == 0 || i == 2) ChkSakuzu[1]->setChecked(false);
      if (i == 2) ChkSakuzu[0]->setChecked(false);
    });
  }
  // The write goes straight to the record, so キャンセル does not take it back. ＯＫ reads the same box
  // once more through form().
  connect(ChkTaisu, &QCheckBox::clicked, this, [this](bool on) {
    markChanged();
    state_.record.format.logScale = on ? 1 : 0;
  });
  // Choosing 全て overwrites whatever range was typed with the whole boring and locks the boxes.
  // Going back to 部分 unlocks them with those depths, not with the earlier ones.
  connect(OptSindo[0], &QRadioButton::clicked, this, [this] {
    markChanged();
    showWholeBoring();
    setRangeEnabled(false);
  });
  connect(OptSindo[1], &QRadioButton::clicked, this, [this] {
    markChanged();
    setRangeEnabled(true);
  });
  // An editable list changes in two ways, by picking an item and by typing, and each has its own
  // signal. Listening to one alone would miss edits made the other way.
  for (QComboBox* c : {CmbMax, CmbMemori[0], CmbMemori[1], CmbMemori[2]}) {
    connect(c, &QComboBox::activated, this, &FrmSettei::markChanged);
    connect(c->lineEdit(), &QLineEdit::textEdited, this, &FrmSettei::markChanged);
  }
  for (QLineEdit* e : {SkSindo[0], SkSindo[1], LftMgn, BtmMgn})
    connect(e, &QLineEdit::textEdited, this, &FrmSettei::markChanged);
  for (QRadioButton* b : OptHanrei) connect(b, &QRadioButton::clicked, this, &FrmSettei::markChanged);
  for (int k = 0; k < kTimeColumns; ++k) {
    const auto i = static_cast<std::size_t>(k);
    for (QComboBox* c : {CmbSensyu[i], CmbColor[i], CmbMark[i]})
      connect(c, &QComboBox::activated, this, &FrmSettei::styleEdited);
    for (QLineEdit* e : {TxtFutosa[i], TxtOkisa[i]}) connect(e, &QLineEdit::textEdited, this, &FrmSettei::styleEdited);
    connect(ChkSakuzu[i], &QCheckBox::clicked, this, &FrmSettei::markChanged);
  }
}

// The signals do not tell which row they came from, so the samples of all rows are drawn again.
// ChkSakuzu goes to markChanged() instead, because drawSample() does not read it.
void FrmSettei::styleEdited() {
  drawLineSamples();
  markChanged();
}

// Tab follows this list: the left column from top to bottom, then the style rows, then the
// buttons. It is separate from the chain of Enter and the arrows: Tab goes from OptSakuzu 0 to
// OptSakuzu 1, Enter to CmbMax. A new control needs a place here for its Tab order and for the
// event filter, and an entry in control() and controlOf().
void FrmSettei::setTabChain() {
  std::vector<QWidget*> chain;
  for (QWidget* w : OptSakuzu) chain.push_back(w);
  chain.push_back(CmbMax);
  chain.push_back(ChkTaisu);
  for (QWidget* w : OptSindo) chain.push_back(w);
  for (QWidget* w : SkSindo) chain.push_back(w);
  for (QWidget* w : CmbMemori) chain.push_back(w);
  for (QWidget* w : OptHanrei) chain.push_back(w);
  chain.push_back(LftMgn);
  chain.push_back(BtmMgn);
  chain.push_back(ChkHantei);
  chain.push_back(ChkFlwDir);
  for (std::size_t k = 0; k < kTimeColumns; ++k)
    for (QWidget* w : std::initializer_list<QWidget*>{CmbSensyu[k], CmbColor[k], TxtFutosa[k], CmbMark[k], TxtOkisa[k], ChkSakuzu[k]})
      chain.push_back(w);
  chain.push_back(CmdOK);
  chain.push_back(CmdCansel);
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  for (QWidget* w : chain)
    if (w != CmdOK && w != CmdCansel) w->installEventFilter(this);
  // Enter on a button that has the focus presses it (the chain ends on ＯＫ); every other
  // control takes Enter itself.
  for (QPushButton* b : {CmdOK, CmdCansel}) b->setAutoDefault(false);
  pressButtonsOnEnter(this);
}

// plotKind must be 0 to 2 and legendPosition 0 to 3, as both index the button arrays directly. The
// setters used here raise none of the connected edit signals.
void FrmSettei::showForm(const ChartFormatForm& form) {
  OptSakuzu[static_cast<std::size_t>(form.plotKind)]->setChecked(true);
  ChkTaisu->setChecked(form.logScale);
  CmbMax->setEditText(qs(form.plotMax));
  OptSindo[form.partialRange ? 1 : 0]->setChecked(true);
  for (std::size_t i = 0; i < 2; ++i) SkSindo[i]->setText(qs(form.range[i]));
  setRangeEnabled(form.partialRange);
  for (std::size_t i = 0; i < 3; ++i) CmbMemori[i]->setEditText(qs(form.ticks[i]));
  OptHanrei[static_cast<std::size_t>(form.legendPosition)]->setChecked(true);
  LftMgn->setText(qs(form.leftMargin));
  BtmMgn->setText(qs(form.bottomMargin));
  ChkHantei->setChecked(form.autoJudge);
  ChkFlwDir->setChecked(form.flowDirection);
  for (std::size_t k = 0; k < kTimeColumns; ++k) {
    const ColumnStyleTexts& row = form.columns[k];
    // The labels come from the record, not from the form. form() does not give them back, since
    // the dialog cannot change them.
    TxtJikan[k]->setText(qs(state_.record.timeLabels[k]));
    showListText(CmbSensyu[k], row.lineStyle);
    showListText(CmbColor[k], row.color);
    TxtFutosa[k]->setText(qs(row.width));
    showListText(CmbMark[k], row.marker);
    TxtOkisa[k]->setText(qs(row.size));
    ChkSakuzu[k]->setChecked(row.drawn);
  }
}

// Texts are taken as they stand, without a check; accept() passes the result to refusedChartFormat
// before anything is written. Where no button of a set is checked, the field keeps the default of
// ChartFormatForm.
ChartFormatForm FrmSettei::form() const {
  ChartFormatForm f;
  for (int i = 0; i < 3; ++i)
    if (OptSakuzu[static_cast<std::size_t>(i)]->isChecked()) f.plotKind = i;
  f.plotMax = utf8(CmbMax->currentText());
  f.logScale = ChkTaisu->isChecked();
  f.partialRange = OptSindo[1]->isChecked();
  for (std::size_t i = 0; i < 2; ++i) f.range[i] = utf8(SkSindo[i]->text());
  for (std::size_t i = 0; i < 3; ++i) f.ticks[i] = utf8(CmbMemori[i]->currentText());
  for (int i = 0; i < 4; ++i)
    if (OptHanrei[static_cast<std::size_t>(i)]->isChecked()) f.legendPosition = i;
  f.leftMargin = utf8(LftMgn->text());
  f.bottomMargin = utf8(BtmMgn->text());
  for (std::size_t k = 0; k < kTimeColumns; ++k) {
    ColumnStyleTexts& row = f.columns[k];
    row.lineStyle = utf8(CmbSensyu[k]->currentText());
    row.color = utf8(CmbColor[k]->currentText());
    row.width = utf8(TxtFutosa[k]->text());
    row.marker = utf8(CmbMark[k]->currentText());
    row.size = utf8(TxtOkisa[k]->text());
    row.drawn = ChkSakuzu[k]->isChecked();
  }
  f.autoJudge = ChkHantei->isChecked();
  f.flowDirection = ChkFlwDir->isChecked();
  return f;
}

void FrmSettei::showWholeBoring() {
  SkSindo[0]->setText(QStringLiteral("0.00"));
  SkSindo[1]->setText(qs(format(state_.record.boringDepth, "0.00")));
}

void FrmSettei::setRangeEnabled(bool enabled) {
  for (QLineEdit* e : SkSindo) e->setEnabled(enabled);
}

// Reads the controls rather than the record, so the sample shows edits that ＯＫ has not yet
// written. The last argument tells whether the row has a time label. A row number out of range
// draws nothing.
void FrmSettei::drawSample(int k, DrawingSurface& surface) const {
  if (k < 0 || k >= kTimeColumns) return;
  const auto i = static_cast<std::size_t>(k);
  ColumnStyleTexts row;
  row.lineStyle = utf8(CmbSensyu[i]->currentText());
  row.color = utf8(CmbColor[i]->currentText());
  row.width = utf8(TxtFutosa[i]->text());
  row.marker = utf8(CmbMark[i]->currentText());
  row.size = utf8(TxtOkisa[i]->text());
  drawLineSample(surface, columnStyleOf(row), !TxtJikan[i]->text().isEmpty());
}

void FrmSettei::drawLineSamples() {
  for (int k = 0; k < kTimeColumns; ++k) {
    QLabel* box = PicSampl[static_cast<std::size_t>(k)];
    box->setPixmap(QPixmap::fromImage(drawPreviewImage(*box, Qt::white, [&](QPainterSurface& s) { drawSample(k, s); })));
  }
}

// Called when the focus leaves a control, and by accept() for the one that still has it. Handles
// the maximum, range, margin, width and marker size boxes; for any other object, such as a tick
// interval list, it does nothing.
void FrmSettei::rewriteOnLeaving(QObject* box) {
  // A number the field cannot hold is not taken: the box shows again what it held on entering.
  auto restoreIfOutOfRange = [this](QObject* b, const QString& text, FormatBox kind, auto setText) {
    // True means that the number was refused, even if no entered text is on record; the box then
    // stays as typed. Either way the caller must not go on to rewrite it.
    if (!formatBoxOutOfRange(kind, utf8(text))) return false;
    if (const auto it = enteredText_.find(b); it != enteredText_.end()) setText(it->second);
    return true;
  };
  auto rewrite = [&](QLineEdit* e, FormatBox kind) {
    if (restoreIfOutOfRange(e, e->text(), kind, [e](const QString& t) { e->setText(t); })) return;
    const QString shown = qs(formatBoxOnLeaving(kind, utf8(e->text())));
    // Setting a text clears the selection and the undo history and moves the cursor, so a text
    // that is already in its final form is left alone.
    if (shown != e->text()) e->setText(shown);
  };
  if (box == CmbMax || box == CmbMax->lineEdit()) {
    // A maximum too large to hold stays as typed: ＯＫ refuses it and says why.
    if (formatBoxOutOfRange(FormatBox::PlotMax, utf8(CmbMax->currentText()))) return;
    const QString shown = qs(formatBoxOnLeaving(FormatBox::PlotMax, utf8(CmbMax->currentText())));
    if (shown != CmbMax->currentText()) CmbMax->setEditText(shown);
    return;
  }
  for (QLineEdit* e : SkSindo)
    if (box == e) return rewrite(e, FormatBox::Range);
  if (box == LftMgn) return rewrite(LftMgn, FormatBox::LeftMargin);
  if (box == BtmMgn) return rewrite(BtmMgn, FormatBox::BottomMargin);
  for (std::size_t k = 0; k < kTimeColumns; ++k) {
    if (box == TxtFutosa[k]) return rewrite(TxtFutosa[k], FormatBox::Width);
    if (box == TxtOkisa[k]) return rewrite(TxtOkisa[k], FormatBox::MarkerSize);
  }
}

// Turns the kind and index used by the focus chain into the widget. Kinds with a single control
// ignore the index.
QWidget* FrmSettei::control(const SetteiControl& c) const {
  const auto i = static_cast<std::size_t>(c.index);
  // A negative index becomes a huge unsigned number in the cast, so the one comparison turns away
  // both ends: -1 and 3 both give nullptr for the three OptSakuzu buttons.
  auto at = [i](const auto& controls) -> QWidget* { return i < controls.size() ? controls[i] : nullptr; };
  switch (c.kind) {
    case Kind::OptSakuzu: return at(OptSakuzu);
    case Kind::CmbMax: return CmbMax;
    case Kind::ChkTaisu: return ChkTaisu;
    case Kind::OptSindo: return at(OptSindo);
    case Kind::SkSindo: return at(SkSindo);
    case Kind::CmbMemori: return at(CmbMemori);
    case Kind::OptHanrei: return at(OptHanrei);
    case Kind::LftMgn: return LftMgn;
    case Kind::BtmMgn: return BtmMgn;
    case Kind::CmbSensyu: return at(CmbSensyu);
    case Kind::CmbColor: return at(CmbColor);
    case Kind::TxtFutosa: return at(TxtFutosa);
    case Kind::CmbMark: return at(CmbMark);
    case Kind::TxtOkisa: return at(TxtOkisa);
    case Kind::ChkSakuzu: return at(ChkSakuzu);
    case Kind::ChkHantei: return ChkHantei;
    case Kind::ChkFlwDir: return ChkFlwDir;
    case Kind::CmdOK: return CmdOK;
    case Kind::CmdCansel: return CmdCansel;
  }
  return nullptr;
}

// The reverse of control(): tries the kinds and indices in turn until one gives this widget. The
// counts must keep up with the arrays, because a control past its count is not recognised and
// loses its focus steps and its rewriting. When nothing matches, c is left as it was.
bool FrmSettei::controlOf(QObject* w, SetteiControl& c) const {
  constexpr std::array<std::pair<Kind, int>, 19> kinds = {{
      {Kind::OptSakuzu, 3}, {Kind::CmbMax, 1}, {Kind::ChkTaisu, 1}, {Kind::OptSindo, 2}, {Kind::SkSindo, 2},
      {Kind::CmbMemori, 3}, {Kind::OptHanrei, 4}, {Kind::LftMgn, 1}, {Kind::BtmMgn, 1}, {Kind::CmbSensyu, 10},
      {Kind::CmbColor, 10}, {Kind::TxtFutosa, 10}, {Kind::CmbMark, 10}, {Kind::TxtOkisa, 10}, {Kind::ChkSakuzu, 10},
      {Kind::ChkHantei, 1}, {Kind::ChkFlwDir, 1}, {Kind::CmdOK, 1}, {Kind::CmdCansel, 1},
  }};
  for (const auto& [kind, count] : kinds)
    for (int i = 0; i < count; ++i)
      if (control({kind, i}) == w) return c = {kind, i}, true;
  return false;
}

// Watches the inputs of the chain. Focus events are noted and then passed on, so the control still
// handles them; a key that is used up here returns true and does not reach the control.
bool FrmSettei::eventFilter(QObject* watched, QEvent* event) {
  SetteiControl from;
  if (!controlOf(watched, from)) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn: {
      // Entering a number box selects its text; queued, so that the click that brought the
      // focus does not undo the selection.
      QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
      if (watched == CmbMax) edit = CmbMax->lineEdit();
      // The two range boxes are left out of this selection, but their text is still remembered
      // below.
      const bool selects = edit && watched != SkSindo[0] && watched != SkSindo[1];
      if (selects) QTimer::singleShot(0, edit, &QLineEdit::selectAll);
      // Kept before the user types, so that rewriteOnLeaving() can put it back if the new number
      // is out of range. The next entry into the same box replaces it.
      if (edit) enteredText_[watched] = edit->text();
      break;
    }
    case QEvent::FocusOut: rewriteOnLeaving(watched); break;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      // A key with Shift, Ctrl or Alt is left to the control. The keypad flag is let through,
      // because Enter on the number pad carries it.
      if (key->modifiers() & ~Qt::KeypadModifier) break;
      SetteiKey k;
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) k = SetteiKey::Enter;
      else if (key->key() == Qt::Key_Down) k = SetteiKey::Down;
      else if (key->key() == Qt::Key_Up) k = SetteiKey::Up;
      else break;
      SetteiNavState nav;
      // The two range boxes are enabled and disabled together by setRangeEnabled(), so the first
      // one speaks for both.
      nav.rangeEnabled = SkSindo[0]->isEnabled();
      for (std::size_t i = 0; i < kTimeColumns; ++i) nav.labelled[i] = !TxtJikan[i]->text().isEmpty();
      if (const auto to = setteiFocusStep(from, k, nav)) {
        if (QWidget* target = control(*to)) target->setFocus(Qt::TabFocusReason);
        // The key is used up once there is a step, so the control does not also act on it, for
        // instance an arrow in a set of radio buttons.
        return true;
      }
      // Enter is consumed even where it does not move; the arrows of a list change its item.
      if (k == SetteiKey::Enter) return true;
      break;
    }
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

// Shows the message first and then puts the focus on the box at fault with its text selected, so
// that typing replaces the value. The combo boxes named here were built editable, which is why
// their lineEdit() can be used.
void FrmSettei::refuse(FormatRefusal refusal) {
  prompts_.inform(this, QString::fromUtf8(kCaption), refusalText(refusal), PromptIcon::Warning);
  QWidget* box = nullptr;
  switch (refusal) {
    case FormatRefusal::RangeEnd: box = SkSindo[1]; break;
    case FormatRefusal::MainTicks: box = CmbMemori[0]; break;
    case FormatRefusal::AuxTicks: box = CmbMemori[1]; break;
    case FormatRefusal::LabelTicks: box = CmbMemori[2]; break;
    case FormatRefusal::PlotMax: box = CmbMax; break;
    case FormatRefusal::None: return;
  }
  box->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(box)) e->selectAll();
  if (auto* c = qobject_cast<QComboBox*>(box)) c->lineEdit()->selectAll();
}

void FrmSettei::accept() {
  // A box left by a keyboard shortcut is rewritten as when the focus leaves it.
  if (QWidget* focused = QApplication::focusWidget()) rewriteOnLeaving(focused);
  // Read after the rewriting above, so the check and the write see the same texts that the boxes
  // show. A refusal returns before anything is written and leaves the dialog open.
  const ChartFormatForm f = form();
  if (const FormatRefusal r = refusedChartFormat(f); r != FormatRefusal::None) {
    refuse(r);
    return;
  }
  writeChartFormat(f, formatChanged_, state_.record, state_.settings);
  QDialog::accept();
}

// The result of exec() is not needed: by the time it returns, accept() has already written to the
// state, or the form has been dropped.
void openChartFormatDialog(AppState& state, UserPrompts& prompts, QWidget* parent) {
  FrmSettei dialog(state, prompts, parent);
  dialog.exec();
}

}  // namespace kelvora
