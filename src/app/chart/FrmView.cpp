/*
 * Shows the analysis chart in a modal preview window, and prints it or writes it to a file.
 * fitToScreen sizes the window and derives pageScale_; the page view then calls the drawer set in
 * the constructor with its zoom, which paints the record and settings held in the shared AppState.
 * The paper size is read once by the constructor, and its height also decides the fit warning and
 * the printed page. saveChartToFile does not depend on the window: it reads the paper size itself
 * and takes just the state, the prompts and a parent.
 */
#include "app/chart/FrmView.h"

#include <QFileInfo>
#include <QMoveEvent>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <cmath>

#include "app/ButtonKeys.h"
#include "app/PageView.h"
#include "app/PreviewWindow.h"
#include "app/UserPrompts.h"
#include "app/main/FileCommands.h"
#include "app/main/Messages.h"
#include "core/chart/ChartPage.h"
#include "core/chart/ChartSections.h"
#include "core/chart/ChartPages.h"
#include "render/ChartPrinting.h"
#include "render/FontMapping.h"
#include "render/PrinterService.h"
#include "render/QPainterSurface.h"

namespace kelvora {

namespace {

const QString kCaption = QStringLiteral("プレビュー");

// The PDF beside the survey's file, named after it; a new survey's in the folder last used.
QString pdfPresetPath(const AppState& state) { return surveySiblingPath(state, QStringLiteral(".pdf"), QString()); }

}  // namespace

// The view is made before the buttons and the label, because Qt stacks later siblings above
// earlier ones and these lie over the page. The fit comes last: it resizes the window and sets the
// view's page size, so view_ and pageMm_ must be ready.
FrmView::FrmView(AppState& state, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts) {
  setObjectName(QStringLiteral("FrmView"));
  setWindowTitle(kCaption);
  // Only minimise and close: without the customise hint the window manager adds its own
  // buttons, the maximise button among them.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(true);

  ensurePrinterStartedUp(state_);
  pageMm_ = currentPaperSizeMm(state_.printer);
  // Written as a negation so that NaN fails too. A4 stands in, because the fit divides by both the
  // width and the height.
  if (!(pageMm_.width() > 0) || !(pageMm_.height() > 0)) pageMm_ = QSizeF(210, 297);

  // The page under the buttons, filling the window.
  const QColor background = palette().color(QPalette::Window);
  view_ = new PageView(background, background, this);
  // The drawer reads pageScale_, the record and the settings when it runs, so a later fit or
  // changed data shows at the next drawing. A page scale of 0.866 at zoom 2 draws at 1.732.
  view_->setDrawer([this](QPainterSurface& surface, double zoom) {
    ChartPageSetup setup;
    setup.pageScale = static_cast<float>(pageScale_ * zoom);
    setup.pageHeightMm = static_cast<float>(pageMm_.height());
    setup.thinWidthPx = 1;
    setup.thickWidthPx = 2;
    drawAnalysisChart(surface, state_.record, state_.settings, setup);
  });
  view_->addZoomKeys(*this);

  // The two buttons of 1100 × 330 twips lie over the drawing's top left corner.
  const double pxPerTwip = logicalDpiX() / 1440.0;
  // A twip is 1/1440 inch: at 96 dpi 1100 twips are 73 pixels and 330 are 22. The second button
  // starts at 1095 twips, also 73 pixels, so the two meet without a gap.
  auto twips = [&](int t) { return static_cast<int>(std::lround(t * pxPerTwip)); };
  const QFont buttonFont = mappedFont(QStringLiteral("ＭＳ ゴシック"), 9.75);
  printButton_ = new QPushButton(QStringLiteral("印刷(&P)"), this);
  printButton_->setObjectName(QStringLiteral("Command1_0"));
  closeButton_ = new QPushButton(QStringLiteral("閉じる(&C)"), this);
  closeButton_->setObjectName(QStringLiteral("Command1_1"));
  printButton_->setGeometry(0, 0, twips(1100), twips(330));
  closeButton_->setGeometry(twips(1095), 0, twips(1100), twips(330));
  for (QPushButton* b : {printButton_, closeButton_}) {
    b->setFont(buttonFont);
    // Push buttons in a QDialog are auto-default, which would let Enter press one that does not
    // have the focus.
    b->setAutoDefault(false);
  }
  // The warning line right of the buttons, over the top of the drawing.
  fitLabel_ = new QLabel(this);
  fitLabel_->setObjectName(QStringLiteral("LblFit"));
  fitLabel_->setWordWrap(true);
  fitLabel_->setStyleSheet(QStringLiteral("QLabel { color: #c00000; background: #fff4d0; border: 1px solid #c00000; padding: 2px; }"));
  fitLabel_->move(twips(2250), 0);
  fitLabel_->hide();
  connect(printButton_, &QPushButton::clicked, this, [this] { printChart(); });
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
  pressButtonsOnEnter(this);

  fitToScreen();
}

// The frame is noted before the fit, so that frameWatch_ holds the size the fit is about to count.
// For A4 at 96 dpi and a client area of 687 × 972, pxPerMm is about 3.27 and the page is 687 ×
// 971.6 pixels: zoom 1 fills the window.
void FrmView::fitToScreen() {
  frameWatch_.fitted(*this);
  pageScale_ = fitPreviewToScreen(*this, pageMm_);
  const double pxPerMm = logicalDpiX() / 25.4 * pageScale_;
  view_->setPageSize(QSizeF(pageMm_.width() * pxPerMm, pageMm_.height() * pxPerMm));
  view_->setGeometry(rect());
}

// Once the window manager has framed the window, the whole window is fitted again.
void FrmView::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // fitToScreen moves the window and can bring another move event; framedSinceFit has answered
  // true once by then and answers false from there on, so this does not repeat.
  if (!frameWatch_.framedSinceFit(*this)) return;
  fitToScreen();
  // Before the first show there is nothing to draw again; showEvent makes the first drawing.
  if (drawn_) drawPreview();
}

void FrmView::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The page keeps its scale: a smaller window scrolls over it.
  view_->setGeometry(rect());
}

// Until drawPreview has run this gives none_, so that asking for the image does not start the
// view's drawing on demand.
const QImage& FrmView::drawing() { return drawn_ ? view_->drawing() : none_; }

void FrmView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // The text after the tab is only displayed in the menu's shortcut column; the keys themselves
  // are set up by addZoomKeys in the constructor.
  connect(menu.addAction(QStringLiteral("拡大(&I)\tCtrl++")), &QAction::triggered, view_, &PageView::zoomIn);
  connect(menu.addAction(QStringLiteral("縮小(&O)\tCtrl+-")), &QAction::triggered, view_, &PageView::zoomOut);
  connect(menu.addAction(QStringLiteral("ページ全体(&W)\tCtrl+0")), &QAction::triggered, view_, &PageView::showWholePage);
  menu.addSeparator();
  connect(menu.addAction(QStringLiteral("ファイルに保存(&S)...")), &QAction::triggered, this,
          [this] { saveChartToFile(state_, prompts_, this); });
  menu.exec(event->globalPos());
}

void FrmView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event also comes when a minimised window is restored; the fit, the first drawing and
  // the warning below happen once.
  if (drawn_) return;
  fitToScreen();
  drawPreview();
  // A scale the chart cannot use draws nothing: say why instead of showing a blank page.
  const float denominator = state_.record.scaleDenominator;
  // The negated comparison catches zero, negative values and NaN; isfinite catches infinity.
  if (!(denominator > 0.0f) || !std::isfinite(denominator)) {
    prompts_.inform(this, kCaption, messages::scaleCannotBeDrawn(QString::fromStdString(state_.record.scaleText)),
                    PromptIcon::Warning);
  }
}

// Marks the view's page for drawing and works out anew whether the chart fits the paper height, so
// the warning follows the record and settings as they are now.
void FrmView::drawPreview() {
  drawn_ = true;
  view_->redraw();
  const ChartFit fit = chartFit(state_.record, state_.settings, static_cast<float>(pageMm_.height()));
  fitWarning_ = fit.fits ? QString() : QString::fromStdString(chartFitWarning(fit));
  fitLabel_->setText(fitWarning_);
  fitLabel_->setVisible(!fit.fits);
  if (!fit.fits) {
    // The label takes the width right of the buttons: in a window 687 wide with the label at 150
    // that is 533 pixels, and never less than 80. Its height follows from the text wrapped at that
    // width.
    const int w = std::max(80, width() - fitLabel_->x() - 4);
    fitLabel_->setFixedSize(w, fitLabel_->heightForWidth(w));
    fitLabel_->raise();
  }
  update();
}

// True only when the chart was printed or the PDF written; a declined question, a cancelled dialog
// and a failure all give false. The PDF is offered only when no printer is available, not after a
// failed job.
bool FrmView::printChart() {
  const float pageHeight = static_cast<float>(pageMm_.height());
  if (state_.printer.available()) {
    QPrinter printer(QPrinter::HighResolution);
    // The job's title names the survey, as the record sheet's jobs do: the file name first,
    // since print queues shorten long titles from the end.
    const QString file = state_.currentPath.empty() ? QStringLiteral("新規データ")
                                                    : QFileInfo(QString::fromStdString(state_.currentPath)).fileName();
    printer.setDocName(QStringLiteral("%1 解析図").arg(file));
    // The chart is not drawn when the job cannot be prepared; both failures give the same message.
    if (!preparePrintJob(printer, state_.printer) || !printChartOn(printer, state_, pageHeight)) {
      const QString name = printer.printerName().isEmpty() ? QString::fromStdString(state_.printer.deviceName())
                                                           : printer.printerName();
      prompts_.inform(this, kCaption, messages::printFailed(name), PromptIcon::Warning);
      return false;
    }
    return true;
  }
  if (!prompts_.askYesNo(this, kCaption,
                         QStringLiteral("プリンタがインストールされていません。\n解析図をPDFファイルに保存しますか？")))
    return false;
  const auto path = prompts_.saveFileName(this, QStringLiteral("PDFファイルに保存"), pdfPresetPath(state_),
                                          QStringLiteral("PDFファイル (*.pdf) (*.pdf);;すべてのファイル (*.*) (*.*)"));
  if (!path || path->isEmpty()) return false;
  const WriteResult w = saveChartAsPdf(path->toStdString(), state_, pageHeight);
  if (!w.ok) {
    prompts_.inform(this, kCaption, messages::pdfWriteFailed(*path, w), PromptIcon::Warning);
    return false;
  }
  return true;
}

// The suffix is compared in lower case, so "a.PDF" stays as typed for PDF. A suffix of another
// page format is replaced ("a.pdf" becomes "a.png"), and any other is taken as part of the name:
// "No.12" becomes "No.12.pdf".
QString withPageFileExtension(const QString& path, PageFileFormat format) {
  const QString wanted = format == PageFileFormat::Png   ? QStringLiteral(".png")
                         : format == PageFileFormat::Svg ? QStringLiteral(".svg")
                                                         : QStringLiteral(".pdf");
  const QFileInfo info(path);
  const QString suffix = info.suffix().toLower();
  if (suffix == wanted.mid(1)) return path;
  if (suffix == QLatin1String("pdf") || suffix == QLatin1String("png") || suffix == QLatin1String("svg"))
    return path.left(path.size() - suffix.size() - 1) + wanted;
  return path + wanted;
}

namespace {

const QString kChartFileCaption = QStringLiteral("解析図をファイルに保存");
// The order is tied to saveChartToFile, which reads index 1 as PNG, 2 as SVG and anything else as
// PDF.
const QString kChartFileFilter = QStringLiteral("PDFファイル (*.pdf);;PNG画像 (*.png);;SVG画像 (*.svg)");

// A name for the file of a survey not saved yet: its survey name, without the characters a
// file name cannot hold, or 解析図.
QString unsavedSurveyName(const AppState& state) {
  // Each forbidden or control character becomes an underscore, so "A/B:1" gives "A_B_1". A name of
  // spaces only is empty after trimming and gets the fallback.
  QString name = QString::fromStdString(state.record.surveyName).trimmed();
  static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
  for (QChar& c : name)
    if (forbidden.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
  return name.isEmpty() ? QStringLiteral("解析図") : name;
}

}  // namespace

bool saveChartToFile(AppState& state, UserPrompts& prompts, QWidget* parent) {
  const float denominator = state.record.scaleDenominator;
  // Checked before the dialog opens, so nobody picks a name for a chart that cannot be drawn.
  if (!(denominator > 0.0f) || !std::isfinite(denominator)) {
    prompts.inform(parent, kChartFileCaption,
                   messages::scaleCannotBeDrawn(QString::fromStdString(state.record.scaleText)), PromptIcon::Warning);
    return false;
  }
  ensurePrinterStartedUp(state);
  QSizeF pageMm = currentPaperSizeMm(state.printer);
  if (!(pageMm.width() > 0) || !(pageMm.height() > 0)) pageMm = QSizeF(210, 297);
  const QString preset =
      surveySiblingPath(state, QStringLiteral(".pdf"), unsavedSurveyName(state) + QStringLiteral(".pdf"));
  const auto choice = prompts.saveFileChoice(parent, kChartFileCaption, preset, kChartFileFilter);
  if (!choice || choice->path.isEmpty()) return false;
  const PageFileFormat format = choice->filterIndex == 1   ? PageFileFormat::Png
                                : choice->filterIndex == 2 ? PageFileFormat::Svg
                                                           : PageFileFormat::Pdf;
  const QString path = withPageFileExtension(choice->path, format);
  // Asked here because the dialog does not, and after the extension is settled, since the file
  // written may differ from the name chosen. Answering No ends the save without returning to the
  // dialog.
  if (QFileInfo::exists(path) &&
      !prompts.askYesNoDefaultNo(parent, kChartFileCaption, messages::replaceFileQuestion(path), PromptIcon::Warning))
    return false;
  const WriteResult w = saveChartAs(path.toStdString(), format, state, static_cast<float>(pageMm.height()));
  if (!w.ok) {
    prompts.inform(parent, kChartFileCaption, messages::pageFileWriteFailed(path, w), PromptIcon::Warning);
    return false;
  }
  return true;
}

void openChartPreview(AppState& state, UserPrompts& prompts, QWidget* parent) {
  // The view keeps references to state and prompts and lives only for this call, as exec returns
  // when the window closes.
  FrmView view(state, prompts, parent);
  view.exec();
}

}  // namespace kelvora
