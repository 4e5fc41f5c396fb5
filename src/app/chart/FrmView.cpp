#include "app/chart/FrmView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <cmath>

#include "app/ButtonKeys.h"
#include "app/UserPrompts.h"
#include "app/main/FileCommands.h"
#include "app/main/Messages.h"
#include "core/chart/ChartPage.h"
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

FrmView::FrmView(AppState& state, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts) {
  setObjectName(QStringLiteral("FrmView"));
  setWindowTitle(kCaption);
  setWindowFlags((windowFlags() | Qt::WindowCloseButtonHint) & ~Qt::WindowMaximizeButtonHint &
                 ~Qt::WindowContextHelpButtonHint);
  setModal(true);

  pageMm_ = chosenPaperSizeMm(state_.settings);
  if (!(pageMm_.width() > 0) || !(pageMm_.height() > 0)) pageMm_ = QSizeF(210, 297);

  // The two buttons of 1100 × 330 twips lie over the drawing's top left corner.
  const double pxPerTwip = logicalDpiX() / 1440.0;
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
    b->setAutoDefault(false);
  }
  connect(printButton_, &QPushButton::clicked, this, [this] { printChart(); });
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
  pressButtonsOnEnter(this);

  fitToScreen();
}

void FrmView::fitToScreen() {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect screenRect = s ? s->geometry() : QRect(0, 0, 1280, 1024);
  // Window frame as far as it is known (nothing before the window manager framed it).
  const QSize frame = frameGeometry().size() - geometry().size();
  const int outerHeight = static_cast<int>(std::lround(screenRect.height() * 0.9));
  const int clientHeight = std::max(1, outerHeight - frame.height());
  const int clientWidth =
      std::max(1, static_cast<int>(std::lround(clientHeight * pageMm_.width() / pageMm_.height())));
  resize(clientWidth, clientHeight);
  move(screenRect.x() + (screenRect.width() - clientWidth - frame.width()) / 2,
       screenRect.y() + (screenRect.height() - outerHeight) / 2);
  // Client width in twips over the page width in twips: surface mm per page mm.
  const double clientWidthMm = clientWidth / static_cast<double>(logicalDpiX()) * 25.4;
  pageScale_ = static_cast<float>(clientWidthMm / pageMm_.width());
}

void FrmView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (drawn_) return;
  fitToScreen();
  drawPreview();
  // A scale the chart cannot use draws nothing: say why instead of showing a blank page.
  const float denominator = state_.record.scaleDenominator;
  if (!(denominator > 0.0f) || !std::isfinite(denominator)) {
    prompts_.inform(this, kCaption, messages::scaleCannotBeDrawn(QString::fromStdString(state_.record.scaleText)),
                    PromptIcon::Warning);
  }
}

void FrmView::drawPreview() {
  drawn_ = true;
  // Drawn in the screen's own pixels (a high-density screen has several per logical pixel).
  const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
  const QSize pixels(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
  const double dpi = logicalDpiX() * ratio;
  drawing_ = QImage(pixels, QImage::Format_RGB32);
  drawing_.fill(palette().color(QPalette::Window));
  drawing_.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  drawing_.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  SurfaceGeometry g;
  g.widthMm = pixels.width() / dpi * 25.4;
  g.heightMm = pixels.height() / dpi * 25.4;
  g.pixelsPerInch = dpi;
  {
    QPainterSurface surface(drawing_, g, palette().color(QPalette::Window));
    ChartPageSetup setup;
    setup.pageScale = pageScale_;
    setup.pageHeightMm = static_cast<float>(pageMm_.height());
    setup.thinWidthPx = 1;
    setup.thickWidthPx = 2;
    drawAnalysisChart(surface, state_.record, state_.settings, setup);
  }
  drawing_.setDevicePixelRatio(ratio);
  update();
}

void FrmView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  if (!drawing_.isNull()) p.drawImage(0, 0, drawing_);
}

bool FrmView::printChart() {
  const float pageHeight = static_cast<float>(pageMm_.height());
  if (anyPrinterInstalled()) {
    QPrinter printer(QPrinter::HighResolution);
    if (!applyPrinterChoiceTo(printer, state_.settings) || !printChartOn(printer, state_, pageHeight)) {
      const QString name = printer.printerName().isEmpty() ? QString::fromStdString(state_.settings.printerName)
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

void openChartPreview(AppState& state, UserPrompts& prompts, QWidget* parent) {
  FrmView view(state, prompts, parent);
  view.exec();
}

}  // namespace kelvora
