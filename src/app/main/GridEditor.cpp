#include "app/main/GridEditor.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/main/Messages.h"
#include "core/AppState.h"
#include "core/text/DateText.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

constexpr int kLastViewportRow = kViewportRows - 1;

std::string utf8(const QString& s) { return s.toStdString(); }

QString shown(float v) { return QString::fromStdString(format(v, "0.00")); }

// A grid value as its box shows it: "0.00", empty for 0.
QString cellText(float v) { return v == 0.0f ? QString() : shown(v); }

QString levelText(float v) { return v == noWaterLevel ? QString() : shown(v); }

// What a numeric box stores for its text: the number, or the leading number of a text that is
// not one (0 when it has none; for a water level no level); nothing for a number outside the
// single-precision range, which is not stored.
std::optional<float> storedNumber(BoxKind k, const TypedNumber& t) {
  switch (t.kind) {
    case TypedNumber::Kind::Empty: return k == BoxKind::WL ? noWaterLevel : 0.0f;
    case TypedNumber::Kind::Number: return static_cast<float>(t.value);
    case TypedNumber::Kind::NotANumber:
      if (k == BoxKind::WL && !t.hasLeadingNumber) return noWaterLevel;
      return static_cast<float>(t.value);
    case TypedNumber::Kind::OutOfRange: break;
  }
  return std::nullopt;
}

// A stored number as its box shows it.
QString displayed(BoxKind k, float v) {
  if (k == BoxKind::WL) return levelText(v);
  if (k == BoxKind::Bbdep || k == BoxKind::R0) return cellText(v);
  return shown(v);
}

}  // namespace

GridEditor::GridEditor(AppState& state, MainForm& form, QObject* parent)
    : QObject(parent), state_(state), f_(form) {
  watch(f_.Chosamei, {BoxKind::Chosamei});
  watch(f_.bvno, {BoxKind::Bvno});
  watch(f_.BVdep, {BoxKind::BVdep});
  watch(f_.GLHigt, {BoxKind::GLHigt});
  watch(f_.CmbScl, {BoxKind::CmbScl});
  watch(f_.TestDate, {BoxKind::TestDate});
  watch(f_.TestPsn, {BoxKind::TestPsn});
  watch(f_.TxtKiji, {BoxKind::TxtKiji});
  watch(f_.ZuBan1, {BoxKind::ZuBan1});
  for (int c = 0; c < kTimeColumns; ++c) {
    watch(f_.WL[c], {BoxKind::WL, c});
    watch(f_.Tm[c], {BoxKind::Tm, c});
  }
  for (int i = 0; i < kViewportRows; ++i) {
    watch(f_.Dno[i], {BoxKind::Dno, i});
    watch(f_.Bbdep[i], {BoxKind::Bbdep, i});
  }
  for (int k = 0; k < kTimeColumns * kViewportRows; ++k) watch(f_.R0[k], {BoxKind::R0, k});

  f_.VScroll1->setMinimum(kLastViewportRow);
  f_.VScroll1->setSingleStep(1);
  f_.VScroll1->setPageStep(5);
  bindSignals();
  setCommandsEnabled(false, false);
  // The row and column commands are enabled only while a grid box has the focus: a control
  // of the form that is no box (an input direction, the title position) disables them too.
  // Their own buttons keep them, or a click on one would disable it under the mouse.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || boxes_.contains(now) || now == f_.CmdIns || now == f_.CmdDel) return;
    if (now->window() == f_.CmdIns->window()) setCommandsEnabled(false, false);
  });
}

void GridEditor::watch(QWidget* w, BoxId box) {
  boxes_.insert(w, box);
  w->installEventFilter(this);
}

void GridEditor::bindSignals() {
  auto onText = [this](QLineEdit* e, BoxId box) {
    connect(e, &QLineEdit::textChanged, this, [this, box](const QString& t) { storeBox(box, t); });
  };
  onText(f_.Chosamei, {BoxKind::Chosamei});
  onText(f_.bvno, {BoxKind::Bvno});
  onText(f_.BVdep, {BoxKind::BVdep});
  onText(f_.GLHigt, {BoxKind::GLHigt});
  onText(f_.TestDate, {BoxKind::TestDate});
  onText(f_.TestPsn, {BoxKind::TestPsn});
  for (int c = 0; c < kTimeColumns; ++c) {
    onText(f_.WL[c], {BoxKind::WL, c});
    onText(f_.Tm[c], {BoxKind::Tm, c});
  }
  for (int i = 0; i < kViewportRows; ++i) onText(f_.Bbdep[i], {BoxKind::Bbdep, i});
  for (int k = 0; k < kTimeColumns * kViewportRows; ++k) onText(f_.R0[k], {BoxKind::R0, k});
  connect(f_.CmbScl, &QComboBox::editTextChanged, this, [this](const QString& t) {
    storeBox({BoxKind::CmbScl}, t);
    followScaleText(t);
  });
  connect(f_.TxtKiji, &QPlainTextEdit::textChanged, this,
          [this] { storeBox({BoxKind::TxtKiji}, f_.TxtKiji->toPlainText()); });
  connect(f_.ZuBan1, &QPlainTextEdit::textChanged, this,
          [this] { storeBox({BoxKind::ZuBan1}, f_.ZuBan1->toPlainText()); });
  connect(f_.ChkZuIchi, &QCheckBox::clicked, this, [this](bool on) {
    state_.settings.titleOnTop = on ? 1 : 0;
    state_.record.modified = true;
  });
  connect(f_.VScroll1, &QScrollBar::valueChanged, this, &GridEditor::onScrollBar);
  connect(f_.actDirectionDown, &QAction::triggered, this, [this] { f_.OptNHoukou[0]->setChecked(true); });
  connect(f_.actDirectionRight, &QAction::triggered, this, [this] { f_.OptNHoukou[1]->setChecked(true); });
}

void GridEditor::storeBox(BoxId box, const QString& text) {
  MeasurementRecord& r = state_.record;
  switch (box.kind) {
    case BoxKind::Chosamei: r.surveyName = utf8(text); break;
    case BoxKind::Bvno: r.boringNo = utf8(text); break;
    case BoxKind::TestPsn: r.tester = utf8(text); break;
    case BoxKind::ZuBan1: r.chartName = utf8(text); break;
    // Notes are stored on every change: a toolbar or menu command takes no focus, so a
    // store on leaving the box could save stale notes.
    case BoxKind::TxtKiji: r.notes = utf8(text); break;
    case BoxKind::Tm: r.timeLabels[box.index] = utf8(text); break;
    case BoxKind::TestDate: {
      const auto d = parseDate(utf8(text));
      r.testDate = d ? formatDateYmd(*d) : utf8(text);
      break;
    }
    case BoxKind::CmbScl:
      r.scaleText = utf8(text);
      r.scaleDenominator = scaleDenominatorOf(r.scaleText);
      break;
    case BoxKind::BVdep:
    case BoxKind::GLHigt:
    case BoxKind::WL:
    case BoxKind::Bbdep:
    case BoxKind::R0:
      storeNumber(box, text);
      return;
    case BoxKind::Dno: return;
  }
  r.modified = true;
}

float* GridEditor::numberField(BoxId box) {
  MeasurementRecord& r = state_.record;
  const int i = std::clamp(box.index, 0, kTimeColumns * kViewportRows - 1);
  switch (box.kind) {
    case BoxKind::BVdep: return &r.boringDepth;
    case BoxKind::GLHigt: return &r.collarElevation;
    case BoxKind::WL: return &r.waterLevels[std::min(i, kTimeColumns - 1)];
    case BoxKind::Bbdep: return &r.depths[topRow_ + std::min(i, kLastViewportRow)];
    case BoxKind::R0: return &r.resistivity[topRow_ + i % kViewportRows][i / kViewportRows];
    default: return nullptr;
  }
}

void GridEditor::storeNumber(BoxId box, const QString& text) {
  MeasurementRecord& r = state_.record;
  float* field = numberField(box);
  // "999" is no level, typed with half-width or full-width digits ("９９９").
  if (box.kind == BoxKind::WL && halfWidthNumberText(utf8(text)) == "999") {
    f_.WL[box.index]->clear();
    return;
  }
  const std::optional<float> typed = storedNumber(box.kind, typedNumber(utf8(text)));
  const float v = typed ? *typed : (field == enteredField_ ? enteredValue_ : *field);
  // The grid's cells mark the document changed only when their value changes; the header's
  // numbers on every change of their text.
  const bool cell = box.kind == BoxKind::Bbdep || box.kind == BoxKind::R0;
  if (!cell || v != *field) r.modified = true;
  *field = v;
}

void GridEditor::note(const QString& text) { f_.StatusBar1->showMessage(text); }

// A box whose text does not read as a number shows what is stored, and says why.
void GridEditor::leaveNumberBox(BoxId box) {
  auto* e = static_cast<QLineEdit*>(widget(box));
  const QString typed = e->text();
  const TypedNumber t = typedNumber(utf8(typed));
  if (t.kind == TypedNumber::Kind::Empty) return;
  if (t.kind == TypedNumber::Kind::Number) {
    e->setText(shown(static_cast<float>(t.value)));
    return;
  }
  const QString display = displayed(box.kind, *numberField(box));
  e->setText(display);
  note(t.kind == TypedNumber::Kind::OutOfRange ? messages::numberOutOfRangeNote(typed, display)
                                               : messages::notANumberNote(typed, display));
}

void GridEditor::showText(BoxId box, const QString& text) {
  QWidget* w = widget(box);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->setEditText(text);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(text);
  }
  // An unchanged text raises no change signal; the shown text is stored all the same.
  storeBox(box, text);
  if (box.kind == BoxKind::CmbScl) followScaleText(text);
}

// The scale list's position follows the text: the choice it names, or no choice (so that the
// Down arrow goes to the first one) for any other text.
void GridEditor::followScaleText(const QString& text) {
  QComboBox* c = f_.CmbScl;
  const int index = c->findText(text, Qt::MatchExactly);
  if (index == c->currentIndex()) return;
  QLineEdit* e = c->lineEdit();
  const int cursor = e ? e->cursorPosition() : 0;
  const QSignalBlocker quiet(c);
  c->setCurrentIndex(index);
  if (c->currentText() != text) c->setEditText(text);  // no choice empties the text
  if (e) e->setCursorPosition(cursor);
}

QWidget* GridEditor::widget(BoxId box) const {
  switch (box.kind) {
    case BoxKind::Chosamei: return f_.Chosamei;
    case BoxKind::Bvno: return f_.bvno;
    case BoxKind::BVdep: return f_.BVdep;
    case BoxKind::GLHigt: return f_.GLHigt;
    case BoxKind::CmbScl: return f_.CmbScl;
    case BoxKind::TestDate: return f_.TestDate;
    case BoxKind::TestPsn: return f_.TestPsn;
    case BoxKind::TxtKiji: return f_.TxtKiji;
    case BoxKind::ZuBan1: return f_.ZuBan1;
    case BoxKind::WL: return f_.WL[std::clamp(box.index, 0, kTimeColumns - 1)];
    case BoxKind::Tm: return f_.Tm[std::clamp(box.index, 0, kTimeColumns - 1)];
    case BoxKind::Bbdep: return f_.Bbdep[std::clamp(box.index, 0, kLastViewportRow)];
    case BoxKind::Dno: return f_.Dno[std::clamp(box.index, 0, kLastViewportRow)];
    case BoxKind::R0: return f_.R0[std::clamp(box.index, 0, kTimeColumns * kViewportRows - 1)];
  }
  return nullptr;
}

void GridEditor::setTopRow(int row) {
  topRow_ = std::clamp(row, 0, kMaxRow - kLastViewportRow);
}

InputDirection GridEditor::direction() const {
  return f_.OptNHoukou[1]->isChecked() ? InputDirection::Right : InputDirection::Down;
}

NavState GridEditor::navState() const {
  NavState s;
  s.direction = direction();
  s.topRow = topRow_;
  s.rowSpan = state_.record.rowSpan;
  for (int c = 0; c < kTimeColumns; ++c) s.labelled[c] = !f_.Tm[c]->text().isEmpty();
  return s;
}

void GridEditor::showRows() {
  refreshing_ = true;
  const MeasurementRecord& r = state_.record;
  for (int i = 0; i < kViewportRows; ++i) {
    f_.Dno[i]->setText(QString::number(topRow_ + i + 1));
    showText({BoxKind::Bbdep, i}, cellText(r.depths[topRow_ + i]));
  }
  for (int k = 0; k < kTimeColumns * kViewportRows; ++k) {
    showText({BoxKind::R0, k}, cellText(r.resistivity[topRow_ + k % kViewportRows][k / kViewportRows]));
  }
  refreshing_ = false;
}

void GridEditor::refreshGrid() {
  showRows();
  QScrollBar* bar = f_.VScroll1;
  const int rowSpan = state_.record.rowSpan;
  const int maximum = rowSpan < kViewportRows ? kLastViewportRow : std::min(static_cast<int>(rowSpan), kMaxRow);
  const bool blocked = bar->blockSignals(true);
  bar->setEnabled(rowSpan >= kViewportRows);
  bar->setMaximum(maximum);
  if (topRow_ + kLastViewportRow > maximum) {
    topRow_ = maximum - kLastViewportRow;
    showRows();
  }
  bar->setValue(topRow_ + kLastViewportRow);
  bar->blockSignals(blocked);
}

void GridEditor::onScrollBar(int value) {
  if (value - kLastViewportRow == topRow_) return;
  // A grid box being edited is left as Enter leaves it before its viewport row shows another
  // record row; the focus then follows its record row, or leaves the grid for the scroll bar
  // when that row is scrolled out of view, so that typing never lands in another row.
  const auto it = boxes_.constFind(QApplication::focusWidget());
  std::optional<BoxId> edited;
  int editedRow = 0;
  if (it != boxes_.constEnd() && (it->kind == BoxKind::Bbdep || it->kind == BoxKind::R0 || it->kind == BoxKind::Dno)) {
    edited = *it;
    editedRow = topRow_ + (it->kind == BoxKind::R0 ? it->index % kViewportRows : it->index);
    leaveFocusedGridBox();
  }
  setTopRow(value - kLastViewportRow);
  refreshGrid();
  if (!edited) return;
  const int i = editedRow - topRow_;
  if (i >= 0 && i <= kLastViewportRow) {
    BoxId followed = *edited;
    followed.index = edited->kind == BoxKind::R0 ? (edited->index / kViewportRows) * kViewportRows + i : i;
    following_ = true;
    focusBox(followed);
    following_ = false;
  } else {
    f_.VScroll1->setFocus(Qt::OtherFocusReason);
    setCommandsEnabled(false, false);
  }
}

// Scrolling shows other rows in the boxes: the focused grid box is left first, as any other
// move leaves it (its text rewritten or its note given), before its text is replaced.
void GridEditor::leaveFocusedGridBox() {
  const auto it = boxes_.constFind(QApplication::focusWidget());
  if (it == boxes_.constEnd()) return;
  if (it->kind == BoxKind::Bbdep || it->kind == BoxKind::R0) leaveBox(*it);
}

void GridEditor::refreshColumnHeaders() {
  const MeasurementRecord& r = state_.record;
  for (int c = 0; c < kTimeColumns; ++c) {
    showText({BoxKind::WL, c}, levelText(r.waterLevels[c]));
    showText({BoxKind::Tm, c}, QString::fromStdString(r.timeLabels[c]));
  }
}

void GridEditor::setCommandsEnabled(bool rows, bool columns) {
  f_.CmdIns->setEnabled(rows);
  f_.CmdDel->setEnabled(rows);
  f_.actRowInsert->setEnabled(rows);
  f_.actRowDelete->setEnabled(rows);
  for (QAction* a : {f_.actColumnInsert, f_.actColumnDelete, f_.actColumnClear, f_.actColumnCopy, f_.actColumnPaste}) {
    a->setEnabled(columns);
  }
}

void GridEditor::runDepthStep(int i) {
  const int a = topRow_ + i;
  if (i < 1 || a < 2) return;
  const auto step = autoDepthStep(i, topRow_, f_.Bbdep[i]->text().isEmpty(), f_.Bbdep[i - 1]->text().isEmpty(),
                                  state_.record.depths[a - 1], state_.record.depths[a - 2]);
  if (!step) return;
  showText({BoxKind::Bbdep, i}, shown(*step));
  state_.filledDepth = {a, state_.record.depths[a]};
}

void GridEditor::enterBox(BoxId box) {
  QWidget* w = widget(box);
  lastEntered_ = w;
  enteredField_ = numberField(box);
  if (enteredField_) enteredValue_ = *enteredField_;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->selectAll();
    // A mouse click places the caret after the focus arrives; select again once it has.
    QTimer::singleShot(0, e, [e] {
      if (e->hasFocus()) e->selectAll();
    });
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->lineEdit()) c->lineEdit()->selectAll();
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->moveCursor(QTextCursor::Start);
  }
  switch (box.kind) {
    case BoxKind::Dno:
      focusRow_ = box.index;
      focusCol_ = kRowNumberColumn;
      setCommandsEnabled(true, false);
      break;
    case BoxKind::Bbdep:
      if (!following_) runDepthStep(box.index);
      focusRow_ = box.index;
      focusCol_ = kDepthColumn;
      setCommandsEnabled(true, false);
      break;
    case BoxKind::R0:
      focusRow_ = box.index % kViewportRows;
      focusCell_ = box.index;
      focusCol_ = box.index / kViewportRows;
      setCommandsEnabled(true, true);
      if (!following_) runDepthStep(focusRow_);
      break;
    default:
      setCommandsEnabled(false, false);
      break;
  }
}

void GridEditor::leaveBox(BoxId box) {
  if (numberField(box)) {
    leaveNumberBox(box);
  } else if (box.kind == BoxKind::TestDate) {
    if (const auto d = parseDate(utf8(f_.TestDate->text()))) f_.TestDate->setText(QString::fromStdString(formatDateYmd(*d)));
  } else if (box.kind == BoxKind::CmbScl) {
    // Typed with a Japanese input method ("１／２５０"): the box takes the half-width form.
    const QString typed = f_.CmbScl->currentText();
    const QString half = QString::fromStdString(halfWidthNumberText(utf8(typed)));
    if (half != typed) showText({BoxKind::CmbScl}, half);
    // The scale must begin with "1/" before the box can be left.
    if (half.left(2) != QLatin1String("1/")) {
      note(messages::scaleNeedsPrefixNote());
      QTimer::singleShot(0, f_.CmbScl, [this] { f_.CmbScl->setFocus(Qt::OtherFocusReason); });
    } else if (const float d = state_.record.scaleDenominator; !(d > 0.0f) || !std::isfinite(d)) {
      note(messages::scaleUnusableNote(half));
    }
  }
}

void GridEditor::focusBox(BoxId box) {
  QWidget* w = widget(box);
  if (w->hasFocus()) {
    enterBox(box);
  } else {
    w->setFocus(Qt::OtherFocusReason);
  }
}

void GridEditor::focusRecordRow(int row, int column) {
  row = std::clamp(row, 0, kMaxRow);
  MeasurementRecord& r = state_.record;
  if (row > r.rowSpan) r.rowSpan = static_cast<std::int16_t>(row);
  if (row < topRow_ || row > topRow_ + kLastViewportRow) setTopRow(row);
  refreshGrid();
  focusBox({BoxKind::R0, std::clamp(column, 0, kTimeColumns - 1) * kViewportRows + (row - topRow_)});
}

void GridEditor::applyNavigation(const NavResult& r) {
  if (r.scroll != 0) {
    leaveFocusedGridBox();
    setTopRow(topRow_ + r.scroll);
    if (r.growRowSpan) {
      state_.record.rowSpan = static_cast<std::int16_t>(
          std::max<int>(state_.record.rowSpan, std::min(topRow_ + kLastViewportRow, kMaxRow)));
    }
    refreshGrid();
  }
  if (r.target) focusBox(*r.target);
}

bool GridEditor::handleKey(BoxId box, QKeyEvent* key) {
  NavKey nav;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: nav = NavKey::Enter; break;
    case Qt::Key_Down: nav = NavKey::Down; break;
    case Qt::Key_Up: nav = NavKey::Up; break;
    default: return false;
  }
  if (nav == NavKey::Enter && box.kind == BoxKind::ZuBan1 &&
      (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
    // Ctrl+Enter writes a line break into the chart name.
    f_.ZuBan1->textCursor().insertText(QStringLiteral("\n"));
    return true;
  }
  const NavResult r = navigate(box, nav, key->modifiers() & Qt::ShiftModifier, navState());
  if (!r.consumed) return false;
  applyNavigation(r);
  return true;
}

bool GridEditor::eventFilter(QObject* watched, QEvent* event) {
  const auto it = boxes_.constFind(watched);
  if (it == boxes_.constEnd()) return false;
  const BoxId box = *it;
  switch (event->type()) {
    case QEvent::KeyPress:
      return handleKey(box, static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Coming back from a menu, a message box or another window is not entering the box.
      const bool returning = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
      if (!(returning && lastEntered_ == watched)) enterBox(box);
      return false;
    }
    case QEvent::FocusOut: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) leaveBox(box);
      return false;
    }
    case QEvent::Wheel:
      // The wheel over the grid turns its scroll bar.
      if (box.kind == BoxKind::Bbdep || box.kind == BoxKind::R0 || box.kind == BoxKind::Dno) {
        if (f_.VScroll1->isEnabled()) QCoreApplication::sendEvent(f_.VScroll1, event);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace kelvora
