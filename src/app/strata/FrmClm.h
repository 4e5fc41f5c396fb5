#pragma once
// The stratum layer editor 地層区分: the layer table of the record, ten rows at a time on two
// pages, the link to a stratum file, 開く / 保存 / 上書保存 of stratum files and the list of
// layer names that every name box offers (KVLITEM.TXT). Modal; every change of a box goes into
// the record at once.

#include <QDialog>
#include <array>
#include <optional>

#include "core/strata/LayerNameList.h"
#include "core/strata/StratumEditing.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelvora {

struct AppState;
class UserPrompts;

class FrmClm : public QDialog {
  Q_OBJECT

 public:
  // Reads (or first creates) the name list, then fills page 0 and the link from the record.
  FrmClm(AppState& state, UserPrompts& prompts, QWidget* parent = nullptr);

  int page() const { return page_; }
  int currentRow() const { return currentRow_; }
  const NameList& nameList() const { return names_; }

  // The buttons.
  void insertRow();          // 挿入
  void deleteRow();          // 削除
  void clearTable();         // クリア
  void openStratumFile();    // 開く
  // 開く of a file already chosen: read into the table and linked.
  void openStratumPath(const QString& path);
  // Files dropped on the window: the first, when it is a stratum file, a boring log or a
  // boring exchange XML, opens as 開く would (asking first about layer edits no file holds);
  // anything else is refused with a message; the others are named as not opened.
  void openDroppedFiles(const QStringList& files);
  bool saveStratumFile(bool overwrite);  // 保存 (false) and 上書保存 (true); true when written

  // Shows page 0 or 1 (the choice OptFNOsel); the shown texts are stored back.
  void showPage(int page);

  // 閉じる, Escape and the title bar: asks about layer edits that no file holds, then
  // rewrites the name list and closes.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void fill();
  // Shows slots of the current page in the rows; withoutDepthEmpty leaves the name of a slot
  // without depth unshown (at opening and after 開く).
  void showRows(bool withoutDepthEmpty);
  void rebuildNameLists();
  void leaveDepth(int row);
  void focusDepthOfCurrentRow();
  void leaveName(int row);
  // False when the user chose to stay (キャンセル, or a save that did not write).
  bool keepOrSaveLayers();
  // Links the survey to a stratum file (a changed link marks the survey modified) and shows it.
  void linkTo(const std::string& path);
  // Shows a text in the file box without taking it as the link.
  void showLinkText(const std::string& text);
  // A status note under the table (a depth that could not be read), cleared by the next note.
  void note(const QString& text);
  std::string documentFolder() const;
  std::optional<ClmControl> controlOf(QObject* w) const;
  QWidget* widgetOf(const ClmControl& c) const;
  int slotOf(int row) const { return editorSlot(page_, row); }

  AppState& state_;
  UserPrompts& prompts_;
  NameList names_;
  bool filling_ = false;
  int page_ = 0;
  int currentRow_ = 0;
  QLabel* depthCaption_ = nullptr;
  QLabel* nameCaption_ = nullptr;
  float enteredDepth_ = 0.0f;  // the current row's depth when its box was entered

  QLabel* note_ = nullptr;

  QLineEdit* ClmFName = nullptr;
  std::array<QLabel*, kEditorRows> LblNo{};
  std::array<QLineEdit*, kEditorRows> SouDep{};
  std::array<QComboBox*, kEditorRows> Kubun{};
  std::array<QPushButton*, 2> CmdInDl{};
  std::array<QRadioButton*, 2> OptFNOsel{};
  QPushButton* CmdClear = nullptr;
  QPushButton* CmdOpen = nullptr;
  std::array<QPushButton*, 2> CmdNewSave{};
  QPushButton* CmdCancel = nullptr;
};

// Opens the stratum editor modally over parent. For the main window's menu item 地層区分 and
// its toolbar button.
void openStratumEditor(AppState& state, UserPrompts& prompts, QWidget* parent);

}  // namespace kelvora
