#pragma once
// The record-sheet preview (プレビュー (データシート)): a modeless window that shows the
// measurement record sheet page by page, scaled into a client area of the paper's
// proportions, with 閉じる, 前ページ, 次ページ, 表示頁印刷 and 全頁印刷 over its top-left corner.
// Every drawing and every print recounts the record's rows and computes the change values
// afresh, so the window never shows or prints stale rows while the main window is in use.

#include <QImage>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <memory>

#include "app/PreviewWindow.h"
#include "app/sheet/SheetPrinter.h"
#include "core/AppState.h"
#include "core/sheet/RecordSheet.h"

class QPushButton;

namespace kelvora {

class UserPrompts;
class PageView;

class DataSheet : public QWidget {
  Q_OBJECT

 public:
  // Lays the preview out on the printer's paper (A4 landscape when no printer is installed)
  // and sizes itself; page 1 is drawn when the window is first shown. printer: the system's
  // when none is given.
  DataSheet(AppState& state, UserPrompts& prompts, QWidget* parent = nullptr,
            std::unique_ptr<SheetPrinter> printer = nullptr);
  ~DataSheet() override;

  // The buttons, by their Command1 index: 0 前ページ, 1 次ページ, 2 表示頁印刷, 3 全頁印刷, 4 閉じる.
  void command(int index);

  // Shows page 1 again with the record as it stands (the 測定記録 command while open).
  void restart();

  const SheetState& sheetState() const { return state_; }
  int pageShown() const { return state_.sheetFirstRow / rowsPerPage + 1; }
  float previewScale() const { return previewScale_; }
  QSizeF paperSizeMm() const { return paperMm_; }
  // What the window shows of the page at the zoom shown.
  const QImage& drawing();
  PageView& pageView() { return *view_; }
  SheetPrinter& printer() { return *printer_; }

  // 表示頁印刷 and 全頁印刷: the page shown, or every page as one job each (then the page
  // shown again). With no printer installed, offers one PDF file instead. True when every
  // page went out.
  bool printShownPage();
  bool printAllPages();

  // PDF保存, right of the five buttons: every page as one PDF file (A4 landscape, as the batch
  // tool writes it), from a dialog that starts in the survey's folder with the survey's
  // name; a failed write says why. True when the file was written.
  bool saveAllPagesAsPdf();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void fitToScreen();
  FrameWatch frameWatch_;
  void drawPreview();
  bool printPages(int first, int last);
  // Asks for a PDF file and writes the page (every page when none); after askFirst's question
  // when one is given.
  bool saveAsPdf(std::optional<int> page, const QString& askFirst, bool askBeforeReplacing = false);
  QString jobTitle(int page) const;

  AppState& app_;
  UserPrompts& prompts_;
  std::unique_ptr<SheetPrinter> printer_;
  SheetState state_;
  float previewScale_ = 1.0f;
  QSizeF paperMm_;
  bool drawn_ = false;
  QImage none_;
  PageView* view_ = nullptr;
  DerivedValues values_;  // the change values of the page shown, computed when it was drawn
  std::array<QPushButton*, 5> buttons_{};
  QPushButton* savePdfButton_ = nullptr;
};

// The 測定記録 command (menu 印刷 → 測定記録 and its toolbar button): opens the record-sheet
// preview on page 1, or, when it is open already, brings it to the front and shows page 1
// again; then warns when the printer's paper is not A4 landscape. The window belongs to
// parent and closes with it.
DataSheet* openRecordSheet(AppState& state, UserPrompts& prompts, QWidget* parent,
                           std::unique_ptr<SheetPrinter> printer = nullptr);

}  // namespace kelvora
