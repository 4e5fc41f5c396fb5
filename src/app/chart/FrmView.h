#pragma once
// The chart preview (プレビュー): the analysis chart scaled into a window whose client area has
// the proportions of the printer page, with 印刷 and 閉じる over its top left corner. The page
// opens whole and zooms (Ctrl + wheel, Ctrl++ / Ctrl+-, Ctrl+0), drawn again at every zoom.
// 印刷 draws the same page on the printer at full size.

#include <QDialog>
#include <QImage>
#include <QSizeF>

#include "app/PreviewWindow.h"
#include "core/AppState.h"
#include "core/pdf/PageDocument.h"

class QLabel;
class QPushButton;

namespace kelvora {

class UserPrompts;
class PageView;

class FrmView : public QDialog {
  Q_OBJECT

 public:
  // Takes the printer page from the current printer (its paper code and orientation when no
  // printer is installed) and sizes itself; the chart is drawn when the window is first shown.
  FrmView(AppState& state, UserPrompts& prompts, QWidget* parent = nullptr);

  // What the window shows of the page at the zoom shown (empty until the window has been
  // shown).
  const QImage& drawing();
  PageView& pageView() { return *view_; }
  // Surface millimetres per page millimetre of the preview drawing.
  float pageScale() const { return pageScale_; }
  // The printer page the preview took when it opened, in millimetres.
  QSizeF pageSizeMm() const { return pageMm_; }
  // The line over the drawing when the chart runs off the page ("解析図が用紙に収まりません" with
  // the range, the scale and the heights needed and available); empty when it fits.
  QString fitWarning() const { return fitWarning_; }

  // The action of 印刷: the chart at full size on the current printer, as one job. When no
  // printer is installed, offers to save the page as a PDF file instead. True when a page
  // was printed or saved.
  bool printChart();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void fitToScreen();
  void drawPreview();

  AppState& state_;
  UserPrompts& prompts_;
  QSizeF pageMm_;
  float pageScale_ = 1.0f;
  FrameWatch frameWatch_;
  bool drawn_ = false;
  QImage none_;
  PageView* view_;
  QPushButton* printButton_;
  QPushButton* closeButton_;
  QLabel* fitLabel_;
  QString fitWarning_;
};

// 印刷 → 解析図をファイルに保存: the chart page the printer would print, as a PDF, PNG or SVG
// file (the type by the filter chosen), the same page the batch tool writes. The dialog starts
// in the survey's folder with the survey's name; an existing file is replaced only when the
// user agrees; a failed write says why. True when the file was written.
bool saveChartToFile(AppState& state, UserPrompts& prompts, QWidget* parent);

// path with the extension of format (".pdf", ".png", ".svg"): one of the three replaced, any
// other kept and the right one added.
QString withPageFileExtension(const QString& path, PageFileFormat format);

// Shows the chart preview modally; returns when it is closed. Called by the menu
// 印刷 → 解析図 and the toolbar button 描画.
void openChartPreview(AppState& state, UserPrompts& prompts, QWidget* parent);

}  // namespace kelvora
