#pragma once
// The exchange dialog: the data-sheet values the record does not hold, remembered in
// KVXEXCH.INI, and the button that writes the JGS 1317 XML data sheet. Modeless; one instance.

#include <QDialog>
#include <array>
#include <optional>

#include "app/exchange/ExchangeNavigation.h"
#include "core/exchange/ExchangeFields.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kelvora {

struct AppState;
class UserPrompts;

class FrmBorExchange : public QDialog {
  Q_OBJECT

 public:
  // Builds the dialog and fills it: defaults from the record, then the memory file, then the
  // controls, the unit label, and the page 表題情報.
  FrmBorExchange(AppState& state, UserPrompts& prompts, QWidget* parent = nullptr);

  AppState& state() const { return state_; }

  // Puts every entry of the state's ExchangeFields and the conversion factor into the controls.
  void showExchangeFields();
  // Takes every control's text into the state's ExchangeFields and the conversion factor (its
  // leading number) into the record; a changed factor marks the record modified.
  // False, with the message shown and the factor box focused, when the factor is refused;
  // nothing is taken then.
  [[nodiscard]] bool collectExchangeFields();

  // The buttons.
  void clearFields();    // クリア: defaults again; the memory file is not touched
  void exportXml();      // XMLファイル作成 (and, when ticked, its PDF twin)
  void finish();         // 終了: collect, remember, close

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildTitlePage();
  QWidget* buildTestPage();
  QWidget* control(const ExchangeControl& c) const;
  bool controlOf(QObject* w, ExchangeControl& c) const;
  void fill();
  // 標高 still holds the remembered value, and that differs from the survey's 孔口標高.
  bool elevationCarriedOver() const;
  // Marks the 標高 box while it holds such a carried-over value.
  void markElevation();

  AppState& state_;
  UserPrompts& prompts_;
  QTabWidget* tabs_ = nullptr;
  std::array<QLineEdit*, kTitleInfoCount> hyodai_{};
  std::array<QComboBox*, kCodeChoiceCount> codes_{};
  std::array<QLineEdit*, kTestInfoCount + 1> shiken_{};  // [11] the conversion factor
  QLabel* unitLabel_ = nullptr;
  // Writes the PDF twin (chart and record sheet) beside the XML under its base name. Ticked
  // whenever the dialog opens; its state is not kept between runs.
  QCheckBox* pdfTwin_ = nullptr;
  // Lists the pair in the delivery's management file GRNDTST.XML of the folder above when the
  // XML is written into a boring folder (BRGnnnn) of a delivery with its twin. Ticked whenever
  // the dialog opens.
  QCheckBox* grndtst_ = nullptr;
  // What the memory file gave at opening: whether there was one, its 標高, and the survey its
  // texts were remembered for (none when not known).
  bool memoryFound_ = false;
  QString rememberedElevation_;
  std::optional<ExchangeSurvey> rememberedSurvey_;
};

// Opens the exchange dialog, or brings the open one to the front. For the main window's menu
// item データ交換ファイル and its toolbar button 交換データ.
FrmBorExchange* openExchangeDialog(AppState& state, UserPrompts& prompts, QWidget* parent);

}  // namespace kelvora
