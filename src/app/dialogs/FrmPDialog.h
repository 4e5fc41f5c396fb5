#pragma once
// The printer settings dialog プリンタ設定: the printer, its paper size, bin, copies and
// orientation. Its rules are PrinterDialogModel's; this window shows the model and passes the
// user's actions on. Modal, centred on the screen.

#include <QDialog>

#include "core/printer/PrinterDialogModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace kelvora {

struct AppState;
class UserPrompts;

class FrmPDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens on the state's printer choice and current printer (see PrinterDialogModel).
  explicit FrmPDialog(AppState& state, QWidget* parent = nullptr);

  const PrinterDialogModel& model() const { return model_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void showModel();
  void showOrientationSample();

  PrinterDialogModel model_;
  QComboBox* CmbPrName = nullptr;
  QLabel* LblSyurui = nullptr;
  QLabel* LblBasyo = nullptr;
  QLabel* LblPrNote = nullptr;
  QComboBox* CmbPSize = nullptr;
  QComboBox* CmbKyushi = nullptr;
  QLineEdit* TxbBusu = nullptr;
  QScrollBar* VScroll1 = nullptr;
  QRadioButton* OptPOri[2] = {nullptr, nullptr};
  QLabel* LblPOri = nullptr;
  QPushButton* CmdOK = nullptr;
  QPushButton* CmdCancel = nullptr;
};

// The copies scroll bar VScroll1 runs from 999 at its top end to 1 at its bottom end; the Qt
// scroll bar holds the value counted from its top. This turns one into the other, both ways.
int copiesOnScrollBar(int value);

// The command プリンタ設定: with modernOS, the dialog, modal, then applyPrinterChoice;
// otherwise the system's print-setup dialog, which touches neither the choice nor the
// current printer.
void openPrinterSettings(AppState& state, UserPrompts& prompts, QWidget* parent);

}  // namespace kelvora
