/*
 * Runs the options dialog on a private copy of the options. The constructor makes the boxes, lays
 * them on two tab pages and fills them from pending_; typing stays in the boxes until accept()
 * collects it, while a picked colour or the defaults go into pending_ at once. The event filter
 * moves the focus between boxes and, through leaveNumberBox(), tidies or restores a number when
 * its box is left. The live settings and record are written in accept() alone, after the
 * conversion factor has passed its check, so closing by キャンセル leaves them as they were.
 */
#include "app/dialogs/FrmGrOption.h"

#include <QApplication>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ButtonKeys.h"
#include "app/QtText.h"
#include "app/UserPrompts.h"
#include "app/main/Messages.h"
#include "core/AppState.h"
#include "core/record/FixedTables.h"
#include "render/QPainterSurface.h"

namespace kelvora {

namespace {

const char* const kCaption = "オプション設定";


// The box has no parent yet; the page layout that takes it in later gives it one, and with that
// its owner.
QLineEdit* lineEdit(const QString& name, int minWidth) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setMinimumWidth(minWidth);
  return e;
}

// With a buddy, the letter after & becomes a shortcut that moves the focus to that box. Texts
// without a buddy, such as the pixel units and the colour captions, have no box that could take
// the focus.
QLabel* label(const char* text, QWidget* buddy = nullptr) {
  auto* l = new QLabel(QString::fromUtf8(text));
  if (buddy) l->setBuddy(buddy);
  return l;
}

}  // namespace

FrmGrOption::FrmGrOption(AppState& state, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts) {
  setObjectName(QStringLiteral("FrmGrOption"));
  setWindowTitle(QString::fromUtf8(kCaption));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setModal(true);

  // The boxes must exist before the pages are built, since buildTitlePage() and buildLinePage()
  // only place them. The three extra Kenso entries are the colour swatches, made narrower.
  for (int i = 0; i < kOptionTitleBoxes; ++i)
    TxbTousui[static_cast<std::size_t>(i)] = lineEdit(QStringLiteral("TxbTousui_%1").arg(i), 260);
  for (int i = 0; i < kOptionNumberBoxes + 3; ++i)
    TxbKenso[static_cast<std::size_t>(i)] = lineEdit(QStringLiteral("TxbKenso_%1").arg(i), i < kOptionNumberBoxes ? 80 : 60);

  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("SSTab1"));
  tabs_->addTab(buildTitlePage(), QStringLiteral("タイトル等(&T)"));
  tabs_->addTab(buildLinePage(), QStringLiteral("線と色(&S)"));

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(QString::fromLatin1(name));
    // Without this, a QPushButton in a dialog can become the default button and be pressed by an
    // Enter meant for a box.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* initialize = button("CmdInitialize", "初期値に戻す(&D)");
  buttons->addStretch();
  QPushButton* ok = button("CmdOK", "ＯＫ(&O)");
  QPushButton* cancel = button("CmdCancel", "キャンセル(&Q)");
  connect(initialize, &QPushButton::clicked, this, &FrmGrOption::restoreDefaults);
  connect(ok, &QPushButton::clicked, this, &FrmGrOption::accept);
  connect(cancel, &QPushButton::clicked, this, &FrmGrOption::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);

  // Title box 8 holds the resistivity unit, so the caption beside the factor follows it as the
  // user types. The lambda uses unitCaption_, which buildTitlePage() creates, so the pages must be
  // built first.
  connect(TxbTousui[8], &QLineEdit::textChanged, this,
          [this](const QString& unit) { unitCaption_->setText(qs(conversionCaption(utf8(unit)))); });

  // Tab follows the Enter order of each page, then the page's other controls and the buttons.
  QWidget* previous = nullptr;
  // Links each widget to the one passed just before, so the order of the calls below is the Tab
  // order. It must run after the widgets are in the dialog's layout, because setTabOrder needs
  // both in the same window.
  auto chain = [&previous](QWidget* w) {
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  };
  for (const OptionBox& b : kOptionTitleOrder) chain(box(b));
  for (const OptionBox& b : kOptionLinePageOrder) chain(box(b));
  for (QPushButton* b : CmdColChange) chain(b);
  for (QPushButton* b : {initialize, ok, cancel}) chain(b);
  // The swatches at 4 to 6 are left out: they hold no typed number and are in neither focus order.
  for (int i = 0; i < kOptionNumberBoxes; ++i) TxbKenso[static_cast<std::size_t>(i)]->installEventFilter(this);
  for (QLineEdit* e : TxbTousui) e->installEventFilter(this);

  // Enter presses the button that has the focus; the boxes take Enter themselves.
  pressButtonsOnEnter(this);

  pending_ = currentOptions(state_.settings, state_.record);
  showPending();
  tabs_->setCurrentIndex(0);
  TxbTousui[0]->setFocus();
}

// Puts title box i in row i and the conversion factor in the row after them. The factor is a Kenso
// box although it stands on this page, which is why this page's focus order ends with a Kenso
// entry.
QWidget* FrmGrOption::buildTitlePage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  const char* const labels[kOptionTitleBoxes] = {"起動時図名 (&N)",       "地層区分タイトル (&F)", "孔内水位タイトル (&W)",
                                                 "図種別タイトル (&1)",   "図種別タイトル (&2)",   "図種別タイトル (&3)",
                                                 "判定タイトル (&J)",     "深度単位 (&V)",         "比抵抗単位 (&R)",
                                                 "水位なし時表示 (&B)"};
  for (int i = 0; i < kOptionTitleBoxes; ++i) {
    QLineEdit* e = TxbTousui[static_cast<std::size_t>(i)];
    grid->addWidget(label(labels[i], e), i, 0);
    grid->addWidget(e, i, 1, 1, 2);
  }
  QLineEdit* factor = TxbKenso[kFactorBox];
  grid->addWidget(label("比抵抗値換算係数 (&C)", factor), kOptionTitleBoxes, 0);
  grid->addWidget(factor, kOptionTitleBoxes, 1);
  unitCaption_ = new QLabel;
  unitCaption_->setObjectName(QStringLiteral("LblUnit"));
  grid->addWidget(unitCaption_, kOptionTitleBoxes, 2);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(kOptionTitleBoxes + 1, 1);
  return page;
}

// Rows 0 to 2 take number boxes 0 to 2, and rows 3 to 5 take swatches 4 to 6. Box 3 is skipped
// here because it is the factor on the other page.
QWidget* FrmGrOption::buildLinePage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  const char* const labels[] = {"枠の細線の太さ (&F)", "枠の太線の太さ (&B)", "還元判定基準 (&R)"};
  const char* const units[] = {"ピクセル", "ピクセル", "％"};
  for (int i = 0; i < 3; ++i) {
    QLineEdit* e = TxbKenso[static_cast<std::size_t>(i)];
    grid->addWidget(label(labels[i], e), i, 0);
    grid->addWidget(e, i, 1);
    grid->addWidget(label(units[i]), i, 2);
  }
  const char* const colorLabels[] = {"潜在流動表示色", "準確定流動表示色", "確定流動表示色"};
  const char* const changeCaptions[] = {"変更(&P)", "変更(&M)", "変更(&K)"};
  for (int i = 0; i < 3; ++i) {
    QLineEdit* swatch = TxbKenso[static_cast<std::size_t>(4 + i)];
    // A disabled swatch takes neither focus nor typing; its colour changes through the button
    // beside it.
    swatch->setEnabled(false);
    auto* change = new QPushButton(QString::fromUtf8(changeCaptions[i]));
    change->setObjectName(QStringLiteral("CmdColChange_%1").arg(i));
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, [this, i] { changeColor(i); });
    CmdColChange[static_cast<std::size_t>(i)] = change;
    grid->addWidget(label(colorLabels[i]), 3 + i, 0);
    grid->addWidget(swatch, 3 + i, 1);
    grid->addWidget(change, 3 + i, 2, Qt::AlignLeft);
  }
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(6, 1);
  return page;
}

void FrmGrOption::showPending() {
  const OptionTexts t = optionTexts(pending_);
  for (std::size_t i = 0; i < t.titles.size(); ++i) TxbTousui[i]->setText(qs(t.titles[i]));
  for (std::size_t i = 0; i < t.numbers.size(); ++i) TxbKenso[i]->setText(qs(t.numbers[i]));
  for (int i = 0; i < 3; ++i) showSwatch(i);
  // Set directly as well, because textChanged does not fire when box 8 already shows the same
  // text, for instance an empty unit on the first showing.
  unitCaption_->setText(qs(conversionCaption(pending_.resistivityUnit)));
}

void FrmGrOption::showSwatch(int i) {
  QLineEdit* swatch = TxbKenso[static_cast<std::size_t>(4 + i)];
  QPalette p = swatch->palette();
  const QColor c = toQColor(pending_.judgementColors[static_cast<std::size_t>(i)]);
  // The swatch is disabled, so it is painted from the Disabled group; setting just the active
  // colours would leave it grey.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, QPalette::Base, c);
  swatch->setPalette(p);
}

void FrmGrOption::restoreDefaults() {
  setOptionDefaults(pending_);
  showPending();
}

void FrmGrOption::changeColor(int i) {
  if (i < 0 || i > 2) return;
  const auto chosen = prompts_.chooseColor(this, toQColor(pending_.judgementColors[static_cast<std::size_t>(i)]));
  // A cancelled colour dialog returns nothing, and both the pending colour and the swatch stay.
  if (!chosen) return;
  pending_.setJudgementColor(i, storableJudgementColor(rgb(chosen->red(), chosen->green(), chosen->blue())));
  showSwatch(i);
}

QLineEdit* FrmGrOption::box(const OptionBox& b) const {
  // A negative index turns into a huge unsigned value and fails the range tests, giving nullptr.
  // Kenso 4 gives nullptr too, as swatches do not count as boxes.
  const auto i = static_cast<std::size_t>(b.index);
  if (b.kind == OptionBox::Kind::Tousui) return i < TxbTousui.size() ? TxbTousui[i] : nullptr;
  return i < static_cast<std::size_t>(kOptionNumberBoxes) ? TxbKenso[i] : nullptr;
}

// The reverse of box(): finds a widget by its pointer and writes its kind and index into b. On
// false, b is left untouched; a null widget matches nothing, so accept() can pass the focus widget
// unchecked.
bool FrmGrOption::boxOf(QObject* w, OptionBox& b) const {
  for (int i = 0; i < kOptionTitleBoxes; ++i)
    if (TxbTousui[static_cast<std::size_t>(i)] == w) return b = {OptionBox::Kind::Tousui, i}, true;
  for (int i = 0; i < kOptionNumberBoxes; ++i)
    if (TxbKenso[static_cast<std::size_t>(i)] == w) return b = {OptionBox::Kind::Kenso, i}, true;
  return false;
}

bool FrmGrOption::eventFilter(QObject* watched, QEvent* event) {
  OptionBox from;
  if (!boxOf(watched, from)) return QDialog::eventFilter(watched, event);
  auto* edit = static_cast<QLineEdit*>(watched);
  switch (event->type()) {
    case QEvent::FocusIn:
      // Queued, so that the click that brought the focus does not undo the selection.
      QTimer::singleShot(0, edit, &QLineEdit::selectAll);
      // Kept so that leaveNumberBox() can bring this text back if the new number is out of range.
      if (from.kind == OptionBox::Kind::Kenso) enteredText_[from.index] = edit->text();
      break;
    case QEvent::FocusOut:
      if (from.kind == OptionBox::Kind::Kenso) leaveNumberBox(from.index);
      break;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Combinations such as Shift+Down stay with the line edit. The keypad flag is ignored so
      // that the keypad's Enter works like the main one.
      if (key->modifiers() & ~Qt::KeypadModifier) break;
      OptionKey k;
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) k = OptionKey::Enter;
      else if (key->key() == Qt::Key_Down) k = OptionKey::Down;
      else if (key->key() == Qt::Key_Up) k = OptionKey::Up;
      else break;
      if (const auto to = optionFocusStep(from, k))
        if (QLineEdit* target = box(*to)) target->setFocus(Qt::TabFocusReason);
      // The key is consumed here; otherwise Enter would travel on to the dialog. Focus events are
      // passed on instead, since the line edit needs them for its cursor.
      return true;
    }
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

void FrmGrOption::leaveNumberBox(int i) {
  if (i < 0 || i >= kOptionNumberBoxes) return;
  QLineEdit* edit = TxbKenso[static_cast<std::size_t>(i)];
  // A number its field cannot hold is not taken: the box shows again what it held on entering.
  if (optionNumberOutOfRange(i, utf8(edit->text()))) {
    if (const auto it = enteredText_.find(i); it != enteredText_.end()) edit->setText(it->second);
    return;
  }
  // A number within range is rewritten in the form optionNumberOnLeaving() gives, and the box is
  // touched only when that differs from what it shows.
  const QString shown = qs(optionNumberOnLeaving(i, utf8(edit->text())));
  if (shown != edit->text()) edit->setText(shown);
}

void FrmGrOption::accept() {
  // A box left by a keyboard shortcut is taken as when the focus leaves it.
  OptionBox focused;
  if (boxOf(QApplication::focusWidget(), focused) && focused.kind == OptionBox::Kind::Kenso)
    leaveNumberBox(focused.index);
  OptionTexts t;
  for (std::size_t i = 0; i < t.titles.size(); ++i) t.titles[i] = utf8(TxbTousui[i]->text());
  for (std::size_t i = 0; i < t.numbers.size(); ++i) t.numbers[i] = utf8(TxbKenso[i]->text());
  // Collected before the factor is checked, so after a refusal pending_ already holds the typed
  // values while the live settings are still unchanged.
  collectOptionTexts(t, pending_);
  if (conversionFactorRefused(pending_.conversionFactor)) {
    prompts_.inform(this, QString::fromUtf8(kCaption),
                    messages::conversionFactorRefusedText(),
                    PromptIcon::Warning);
    // The factor box may be on the hidden page, so its page is brought to the front before the box
    // gets the focus.
    tabs_->setCurrentIndex(0);
    TxbKenso[kFactorBox]->setFocus(Qt::OtherFocusReason);
    TxbKenso[kFactorBox]->selectAll();
    return;
  }
  applyPendingOptions(pending_, state_.settings, state_.record);
  QDialog::accept();
}

// Blocks until the dialog closes. The result of exec() is not passed on, since accept() has
// already written any changes into state.
void openOptionsDialog(AppState& state, UserPrompts& prompts, QWidget* parent) {
  FrmGrOption dialog(state, prompts, parent);
  dialog.exec();
}

}  // namespace kelvora
