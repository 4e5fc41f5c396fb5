#pragma once
// The entry form of the main window bound to the record: every box stores what it shows at
// once, leaving a numeric box rewrites it in its display pattern, Enter and the arrows move
// along fixed chains (GridNavigation), the 15-row viewport scrolls over the record's rows,
// and the box that last had the focus tells the row and column commands what to act on.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app/main/GridNavigation.h"
#include "app/main/MainForm.h"

class QKeyEvent;
class QWidget;

namespace kelvora {

struct AppState;

class GridEditor : public QObject {
  Q_OBJECT

 public:
  // focusCol values for the depth and row-number boxes.
  static constexpr int kDepthColumn = 99;
  static constexpr int kRowNumberColumn = 88;

  GridEditor(AppState& state, MainForm& form, QObject* parent = nullptr);

  // Shows record rows topRow..topRow+14 and sets the scroll bar: disabled with maximum 14
  // while rowSpan < 15, otherwise enabled with maximum rowSpan; a view past the maximum
  // moves up to end there. Showing a value stores it back as shown.
  void refreshGrid();

  // Water levels ("0.00", empty for 999) and time labels from the record.
  void refreshColumnHeaders();

  // Shows text in a box and stores it into the record as the box's binding does.
  void showText(BoxId box, const QString& text);

  // The viewport position (record row of viewport row 0).
  int topRow() const { return topRow_; }
  void setTopRow(int row);

  int focusRow() const { return focusRow_; }
  int focusCol() const { return focusCol_; }
  int focusCell() const { return focusCell_; }

  InputDirection direction() const;

  // The widget of a box.
  QWidget* widget(BoxId box) const;

  // Gives the focus to a box; when it already has it, entering it runs again.
  void focusBox(BoxId box);

  // Scrolls record row `row` into view (the editor's range grows to it when needed) and gives
  // the focus to its cell of time column `column`.
  void focusRecordRow(int row, int column);

  // The record row shown in a viewport row.
  int recordRow(int viewportRow) const { return topRow_ + viewportRow; }

  // The navigation state of the moment.
  NavState navState() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void bindSignals();
  void watch(QWidget* w, BoxId box);
  void storeBox(BoxId box, const QString& text);
  // The record's number behind a numeric box (nullptr for the other boxes).
  float* numberField(BoxId box);
  void storeNumber(BoxId box, const QString& text);
  void leaveNumberBox(BoxId box);
  void note(const QString& text);
  void followScaleText(const QString& text);
  void enterBox(BoxId box);
  void leaveBox(BoxId box);
  bool handleKey(BoxId box, QKeyEvent* key);
  void applyNavigation(const NavResult& r);
  void showRows();
  void runDepthStep(int viewportRow);
  void setCommandsEnabled(bool rows, bool columns);
  void onScrollBar(int value);
  void leaveFocusedGridBox();

  AppState& state_;
  MainForm& f_;
  QHash<QObject*, BoxId> boxes_;
  QPointer<QWidget> lastEntered_;
  int topRow_ = 0;
  int focusRow_ = 0;
  int focusCol_ = 0;
  int focusCell_ = 0;
  bool refreshing_ = false;
  // The focus follows an edited record row across a scroll (no depth step on that entry).
  bool following_ = false;
  // The number of the numeric box last entered, as it was then: a typed number out of range
  // puts it back.
  float* enteredField_ = nullptr;
  float enteredValue_ = 0.0f;
};

}  // namespace kelvora
