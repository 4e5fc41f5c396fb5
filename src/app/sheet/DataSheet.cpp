#include "app/sheet/DataSheet.h"

#include <QDir>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <cmath>

#include "app/ButtonKeys.h"
#include "app/PageView.h"
#include "app/PreviewWindow.h"
#include "app/UserPrompts.h"
#include "app/main/FileCommands.h"
#include "app/main/Messages.h"
#include "core/record/FixedTables.h"
#include "render/FontMapping.h"
#include "render/QPainterSurface.h"

namespace kelvora {

namespace {

const QString kCaption = QStringLiteral("プレビュー (データシート)");
const QString kPrintCaption = QStringLiteral("データシート印刷");
const QString kPaperWarning = QStringLiteral("用紙設定をしてください(Ａ４横)。");

// The buttons from left to right, by their Command1 index.
constexpr std::array<int, 5> kButtonOrder = {4, 0, 1, 2, 3};

QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The PDF offered in place of a print: the measurement file's name with 測定記録 and .pdf, in
// its folder; the save folder for a record not saved yet.
QString pdfPresetPath(const AppState& state) {
  const QString current = QString::fromStdString(state.currentPath);
  if (current.isEmpty()) return QDir(surveyFolder(state)).filePath(QStringLiteral("測定記録.pdf"));
  const QFileInfo info(current);
  return info.dir().filePath(info.completeBaseName() + QStringLiteral("_測定記録.pdf"));
}

}  // namespace

DataSheet::DataSheet(AppState& state, UserPrompts& prompts, QWidget* parent, std::unique_ptr<SheetPrinter> printer)
    : QWidget(parent, Qt::Window),
      app_(state),
      prompts_(prompts),
      printer_(printer ? std::move(printer) : systemSheetPrinter(state)) {
  setObjectName(QStringLiteral("DataSheet"));
  setWindowTitle(kCaption);
  setAutoFillBackground(false);

  // The preview takes the printer's paper; without a printer, the sheet's own A4 landscape.
  paperMm_ = printer_->paper() ? printer_->paperSizeMm() : QSizeF(kSheetPage.widthMm(), kSheetPage.heightMm());
  if (!(paperMm_.width() > 0) || !(paperMm_.height() > 0)) paperMm_ = QSizeF(297, 210);

  // The page under the buttons, filling the window.
  view_ = new PageView(Qt::white, Qt::white, this);
  view_->setDrawer([this](QPainterSurface& surface, double zoom) {
    state_.sheetPenWidth = 2;
    state_.sheetFontScale = static_cast<float>(previewScale_ * zoom);
    // The page spans the whole paper in millimetres, origin at its top-left corner.
    surface.ScaleWidth(static_cast<float>(paperMm_.width()));
    surface.ScaleHeight(static_cast<float>(paperMm_.height()));
    drawRecordSheetPage(surface, app_.record, values_, state_);
    state_.sheetFontScale = previewScale_;
  });
  view_->addZoomKeys(*this);

  const double pxPerTwip = logicalDpiX() / 1440.0;
  auto twips = [&](int t) { return static_cast<int>(std::lround(t * pxPerTwip)); };
  const QFont buttonFont = mappedFont(QStringLiteral("ＭＳ ゴシック"), 9.75);
  int x = 0;
  for (int index : kButtonOrder) {
    auto* b = new QPushButton(fromView(kSheetButtonCaptions[static_cast<std::size_t>(index)]), this);
    b->setObjectName(QStringLiteral("Command1_%1").arg(index));
    b->setFont(buttonFont);
    b->setAutoDefault(false);
    const int w = std::max(twips(1100), b->sizeHint().width());
    b->setGeometry(x, 0, w, std::max(twips(330), b->sizeHint().height()));
    x += w;
    connect(b, &QPushButton::clicked, this, [this, index] { command(index); });
    buttons_[static_cast<std::size_t>(index)] = b;
  }

  // Beside the five buttons of the print-out: the whole sheet as one PDF file.
  savePdfButton_ = new QPushButton(QStringLiteral("PDF保存(&S)"), this);
  savePdfButton_->setObjectName(QStringLiteral("CmdSavePdf"));
  savePdfButton_->setFont(buttonFont);
  savePdfButton_->setAutoDefault(false);
  savePdfButton_->setToolTip(QStringLiteral("全ページを1つのPDFファイルに保存します"));
  {
    const int w = std::max(twips(1100), savePdfButton_->sizeHint().width());
    savePdfButton_->setGeometry(x, 0, w, std::max(twips(330), savePdfButton_->sizeHint().height()));
  }
  connect(savePdfButton_, &QPushButton::clicked, this, [this] { saveAllPagesAsPdf(); });

  pressButtonsOnEnter(this);

  state_.sheetTopMargin = 22;
  state_.sheetLeftMargin = 12;
  state_.sheetPenWidth = 2;
  fitToScreen();
}

DataSheet::~DataSheet() = default;

void DataSheet::fitToScreen() {
  frameWatch_.fitted(*this);
  previewScale_ = fitPreviewToScreen(*this, paperMm_);
  const double pxPerMm = logicalDpiX() / 25.4 * previewScale_;
  view_->setPageSize(QSizeF(paperMm_.width() * pxPerMm, paperMm_.height() * pxPerMm));
  view_->setGeometry(rect());
}

// The window manager frames the window only after it is shown: once the frame is known, the
// whole window (frame included) is fitted again to 0.9 × the screen's height and centred.
void DataSheet::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!frameWatch_.framedSinceFit(*this)) return;
  fitToScreen();
  if (drawn_) view_->redraw();
}

void DataSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(rect());
}

void DataSheet::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  connect(menu.addAction(QStringLiteral("拡大(&I)\tCtrl++")), &QAction::triggered, view_, &PageView::zoomIn);
  connect(menu.addAction(QStringLiteral("縮小(&O)\tCtrl+-")), &QAction::triggered, view_, &PageView::zoomOut);
  connect(menu.addAction(QStringLiteral("ページ全体(&W)\tCtrl+0")), &QAction::triggered, view_, &PageView::showWholePage);
  menu.addSeparator();
  connect(menu.addAction(QStringLiteral("全ページをPDFに保存(&S)...")), &QAction::triggered, this,
          [this] { saveAllPagesAsPdf(); });
  menu.exec(event->globalPos());
}

const QImage& DataSheet::drawing() { return drawn_ ? view_->drawing() : none_; }

void DataSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (drawn_) return;
  fitToScreen();
  drawPreview();
}

void DataSheet::drawPreview() {
  drawn_ = true;
  refreshSheetPaging(app_.record, state_);
  values_ = sheetChangeValues(app_.record, app_.settings);
  state_.sheetPenWidth = 2;
  state_.sheetFontScale = previewScale_;
  view_->redraw();
}

void DataSheet::command(int index) {
  switch (index) {
    // At either end the page is drawn again all the same: rows typed, deleted or emptied by
    // New in the main window since the last drawing must not stay on the screen.
    case 0:
      refreshSheetPaging(app_.record, state_);
      if (state_.sheetFirstRow != 0)
        state_.sheetFirstRow = static_cast<std::int16_t>(state_.sheetFirstRow - rowsPerPage);
      drawPreview();
      return;
    case 1:
      refreshSheetPaging(app_.record, state_);
      if (app_.record.lastRow >= state_.sheetFirstRow + rowsPerPage)
        state_.sheetFirstRow = static_cast<std::int16_t>(state_.sheetFirstRow + rowsPerPage);
      drawPreview();
      return;
    case 2:
      printShownPage();
      return;
    case 3:
      printAllPages();
      return;
    case 4:
      close();
      return;
    default:
      return;
  }
}

void DataSheet::restart() {
  state_.sheetFirstRow = 0;
  if (drawn_) drawPreview();
}

QString DataSheet::jobTitle(int page) const {
  const QString file = app_.currentPath.empty() ? QStringLiteral("新規データ")
                                                : QFileInfo(QString::fromStdString(app_.currentPath)).fileName();
  // The file name first: print queues and PDF printers shorten long titles from the end.
  return QStringLiteral("%1 測定記録 (%2/%3)").arg(file).arg(page).arg(state_.sheetPageCount);
}

bool DataSheet::printShownPage() {
  refreshSheetPaging(app_.record, state_);
  if (!printer_->paper())
    return saveAsPdf(pageShown(), QStringLiteral("プリンタがインストールされていません。\n測定記録をPDFファイルに保存しますか？"));
  return printPages(pageShown(), pageShown());
}

bool DataSheet::printAllPages() {
  refreshSheetPaging(app_.record, state_);
  if (!printer_->paper())
    return saveAsPdf(std::nullopt, QStringLiteral("プリンタがインストールされていません。\n測定記録をPDFファイルに保存しますか？"));
  return printPages(1, state_.sheetPageCount);
}

// Every page is its own job, as on the original's printer; a job that cannot start ends
// the run with a message instead of reporting the pages as printed.
bool DataSheet::printPages(int first, int last) {
  for (int page = first; page <= last; ++page) {
    if (!printer_->printPage(app_.record, app_.settings, page, jobTitle(page))) {
      prompts_.inform(this, kPrintCaption, messages::printFailed(printer_->name()), PromptIcon::Warning);
      return false;
    }
  }
  return true;
}

bool DataSheet::saveAllPagesAsPdf() {
  refreshSheetPaging(app_.record, state_);
  return saveAsPdf(std::nullopt, QString(), true);
}

bool DataSheet::saveAsPdf(std::optional<int> page, const QString& askFirst, bool askBeforeReplacing) {
  if (!askFirst.isEmpty() && !prompts_.askYesNo(this, kCaption, askFirst)) return false;
  const auto path = prompts_.saveFileName(this, QStringLiteral("PDFファイルに保存"), pdfPresetPath(app_),
                                          QStringLiteral("PDFファイル (*.pdf) (*.pdf);;すべてのファイル (*.*) (*.*)"));
  if (!path || path->isEmpty()) return false;
  // PDF保存 replaces a file only when the user says so, as the chart's save as a file does.
  if (askBeforeReplacing && QFileInfo::exists(*path) &&
      !prompts_.askYesNoDefaultNo(this, kCaption, messages::replaceFileQuestion(*path), PromptIcon::Warning))
    return false;
  const WriteResult w = saveRecordSheetAsPdf(path->toStdString(), app_.record, app_.settings, page);
  if (!w.ok) {
    prompts_.inform(this, kCaption, messages::pdfWriteFailed(*path, w), PromptIcon::Warning);
    return false;
  }
  return true;
}

DataSheet* openRecordSheet(AppState& state, UserPrompts& prompts, QWidget* parent,
                           std::unique_ptr<SheetPrinter> printer) {
  DataSheet* sheet = parent ? parent->findChild<DataSheet*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  if (sheet) {
    sheet->restart();
  } else {
    sheet = new DataSheet(state, prompts, parent, std::move(printer));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
  }
  sheet->show();
  sheet->raise();
  sheet->activateWindow();
  // The sheet is laid out for A4 landscape; the preview stays open whatever the paper.
  if (const auto paper = sheet->printer().paper(); paper && sheetPaperNeedsWarning(*paper))
    prompts.inform(sheet, kPrintCaption, kPaperWarning, PromptIcon::Warning);
  return sheet;
}

}  // namespace kelvora
