#pragma once
// The chart format dialog (作図書式設定): what the chart plots and how, the depth range and
// scale, the legend position, each time column's line style, colour, width and marker with a
// line sample, the margins and the two judgement switches. Modal; ＯＫ writes, キャンセル does
// not (the log-scale box writes when clicked; the opening sets the range of 全て to the whole
// boring).

#include <QDialog>
#include <array>
#include <map>

#include "app/dialogs/FrmSetteiNavigation.h"
#include "core/dialogs/ChartFormatForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelvora {

struct AppState;
class DrawingSurface;
class UserPrompts;

class FrmSettei : public QDialog {
  Q_OBJECT

 public:
  // Builds the dialog and opens it on the record's chart format (see setWholeBoringRange).
  FrmSettei(AppState& state, UserPrompts& prompts, QWidget* parent = nullptr);

  // What the controls show now.
  ChartFormatForm form() const;
  // An edit of a control that shows the chart format has been made since the opening.
  bool formatChanged() const { return formatChanged_; }

  // Draws the sample of row k from the row's controls on a surface (its box uses this too).
  void drawSample(int k, DrawingSurface& surface) const;
  // Redraws the sample of every row.
  void drawLineSamples();

  // The control of the focus chain, or nullptr.
  QWidget* control(const SetteiControl& c) const;

  // ＯＫ: refuses a range or interval the chart cannot draw (message, focus on the box, the
  // dialog stays open); otherwise writes and closes.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildLeftColumn();
  QWidget* buildStyleFrame();
  void connectReactions();
  void setTabChain();
  void showForm(const ChartFormatForm& form);
  void showWholeBoring();
  void setRangeEnabled(bool enabled);
  void rewriteOnLeaving(QObject* box);
  bool controlOf(QObject* w, SetteiControl& c) const;
  void markChanged() { formatChanged_ = true; }
  void styleEdited();
  void refuse(FormatRefusal refusal);

  AppState& state_;
  UserPrompts& prompts_;
  bool formatChanged_ = false;
  std::map<QObject*, QString> enteredText_;  // each number box's text when it was last entered

  std::array<QRadioButton*, 3> OptSakuzu{};
  QComboBox* CmbMax = nullptr;
  QLabel* Label10 = nullptr;
  QCheckBox* ChkTaisu = nullptr;
  std::array<QRadioButton*, 2> OptSindo{};
  std::array<QLineEdit*, 2> SkSindo{};
  std::array<QComboBox*, 3> CmbMemori{};
  std::array<QRadioButton*, 4> OptHanrei{};
  QLineEdit* LftMgn = nullptr;
  QLineEdit* BtmMgn = nullptr;
  QCheckBox* ChkHantei = nullptr;
  QCheckBox* ChkFlwDir = nullptr;
  std::array<QLineEdit*, kTimeColumns> TxtJikan{};
  std::array<QLabel*, kTimeColumns> PicSampl{};
  std::array<QComboBox*, kTimeColumns> CmbSensyu{};
  std::array<QComboBox*, kTimeColumns> CmbColor{};
  std::array<QLineEdit*, kTimeColumns> TxtFutosa{};
  std::array<QComboBox*, kTimeColumns> CmbMark{};
  std::array<QLineEdit*, kTimeColumns> TxtOkisa{};
  std::array<QCheckBox*, kTimeColumns> ChkSakuzu{};
  QPushButton* CmdOK = nullptr;
  QPushButton* CmdCansel = nullptr;
};

// Opens the chart format dialog modally; for 編集 → 解析図書式設定 and the toolbar button 書式設定.
void openChartFormatDialog(AppState& state, UserPrompts& prompts, QWidget* parent);

}  // namespace kelvora
