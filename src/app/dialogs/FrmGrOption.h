#pragma once
// The options dialog (オプション設定): the chart's titles and unit texts, the conversion factor,
// the frame line widths, the recovery criterion and the judgement colours, on two pages. It
// edits a pending copy of the options; ＯＫ applies it, キャンセル drops it.

#include <QDialog>
#include <array>
#include <map>

#include "app/dialogs/FrmGrOptionNavigation.h"
#include "core/dialogs/OptionsForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kelvora {

struct AppState;
class UserPrompts;

class FrmGrOption : public QDialog {
  Q_OBJECT

 public:
  // Opens on a copy of the live options, showing the page タイトル等.
  FrmGrOption(AppState& state, UserPrompts& prompts, QWidget* parent = nullptr);

  const PendingOptions& pending() const { return pending_; }

  // Shows the pending copy in every box, swatch and the unit caption.
  void showPending();
  // 初期値に戻す: the factory values into the pending copy, shown; nothing is applied.
  void restoreDefaults();
  // 変更 of colour i: the colour dialog on the swatch's colour; a chosen colour goes into the
  // pending copy and its swatch.
  void changeColor(int i);

  QLineEdit* box(const OptionBox& b) const;

  // ＯＫ: collects the boxes; refuses a conversion factor the chart cannot use (message, focus
  // on the box, the dialog stays open); otherwise applies the pending copy and closes.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildTitlePage();
  QWidget* buildLinePage();
  bool boxOf(QObject* w, OptionBox& b) const;
  void showSwatch(int i);
  void leaveNumberBox(int i);  // TxbKenso(i) is left: its text rewritten, or restored

  AppState& state_;
  UserPrompts& prompts_;
  PendingOptions pending_;
  QTabWidget* tabs_ = nullptr;
  std::array<QLineEdit*, kOptionTitleBoxes> TxbTousui{};
  std::array<QLineEdit*, kOptionNumberBoxes + 3> TxbKenso{};  // [4..6] the colour swatches
  std::array<QPushButton*, 3> CmdColChange{};
  QLabel* unitCaption_ = nullptr;
  std::map<int, QString> enteredText_;  // each number box's text when it was last entered
};

// Opens the options dialog modally; for オプション. The caller shows the unit again afterwards.
void openOptionsDialog(AppState& state, UserPrompts& prompts, QWidget* parent);

}  // namespace kelvora
