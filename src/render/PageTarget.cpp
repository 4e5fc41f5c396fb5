/*
 * Renders page drawings to PDF, PNG or SVG bytes and connects Qt to the core's page documents.
 * renderPage paints pictures itself but hands a PDF to the core's renderPageFile, for which
 * QtPagePainter is installed as the painter. PdfDocument wraps a core PageDocument that collects
 * pages until finish turns them into bytes. Painting through QtPagePainter first makes sure that a
 * Qt application object exists, because fonts need one.
 */
#include "render/PageTarget.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontInfo>
#include <QImage>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QGuiApplication>
#include <cstdio>
#include <cmath>

#include "core/pdf/PageDocument.h"
#include "core/pdf/PdfPages.h"
#include "render/FontMapping.h"
#include "render/QPainterSurface.h"

namespace kelvora {

namespace {

constexpr int kMaxDpi = 2400;
// An image page larger than this many pixels is refused rather than allocated.
constexpr double kMaxImagePixels = 400.0e6;

SurfaceGeometry wholePage(const PageOptions& page) {
  const QSizeF mm = pageSizeMm(page);
  SurfaceGeometry g;
  g.widthMm = mm.width();
  g.heightMm = mm.height();
  g.pixelsPerInch = page.dpi;
  return g;
}

// The surface lives only inside this function, so it is destroyed before the caller saves the
// image or closes the buffer it was painting into.
void drawWholePage(QPaintDevice& device, const PageOptions& page, const PageDrawer& draw) {
  const SurfaceGeometry g = wholePage(page);
  QPainterSurface surface(device, g);
  if (!surface.active()) return;
  surface.Cls();
  draw(surface, g.widthMm, g.heightMm);
}

// Nothing is written when there are no bytes, so a failed drawing leaves a file already at the
// path as it was.
WriteResult writeBytes(const std::string& path, const std::optional<QByteArray>& bytes) {
  if (!bytes) return {false, 0, "the page could not be drawn"};
  return writeFileAtomically(path, std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
}

}  // namespace

QSizeF pageSizeMm(const PageOptions& page) {
  const QSizeF s = page.paper.size(QPageSize::Millimeter);
  return page.landscape ? s.transposed() : s;
}

std::optional<QByteArray> renderPage(PageFileFormat format, const PageOptions& page, const PageDrawer& draw) {
  // Checked before any size is computed, so the pixel counts below come from a valid paper and a
  // resolution of 1 to 2400 dpi.
  if (page.dpi < 1 || page.dpi > kMaxDpi || !page.paper.isValid()) return std::nullopt;
  const QSizeF mm = pageSizeMm(page);
  // Millimetres to inches to pixels, each side rounded by itself: A4 portrait at 600 dpi is 210 /
  // 25.4 * 600 = 4960.6, so 4961 wide, and 7016 high.
  const QSize px(static_cast<int>(std::lround(mm.width() / 25.4 * page.dpi)),
                 static_cast<int>(std::lround(mm.height() / 25.4 * page.dpi)));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  switch (format) {
    case PageFileFormat::Pdf: {
      // The painter must be in place before the core is asked, since the core may need it for this
      // page.
      installQtPagePainter();
      const auto pdf = renderPageFile(PageFileFormat::Pdf, pageSpecOf(page), draw);
      if (!pdf) return std::nullopt;
      return QByteArray(pdf->data(), static_cast<qsizetype>(pdf->size()));
    }
    case PageFileFormat::Png: {
      // Multiplied as doubles, because the product of two ints could overflow. A4 at 600 dpi has
      // about 34.8 million pixels and passes; at 2400 dpi it has about 557 million and is refused.
      if (static_cast<double>(px.width()) * px.height() > kMaxImagePixels) return std::nullopt;
      QImage image(px, QImage::Format_RGB32);
      if (image.isNull()) return std::nullopt;
      // An inch is 0.0254 m, so 600 dpi is stored as 23622 dots per metre; readers of the PNG get
      // the paper size back from it.
      const int dotsPerMeter = static_cast<int>(std::lround(page.dpi / 0.0254));
      image.setDotsPerMeterX(dotsPerMeter);
      image.setDotsPerMeterY(dotsPerMeter);
      image.fill(Qt::white);
      drawWholePage(image, page, draw);
      if (!image.save(&buffer, "PNG")) return std::nullopt;
      break;
    }
    case PageFileFormat::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(px);
      // The view box equals the size in pixels, so one drawing unit is one dot at the page's
      // resolution.
      svg.setViewBox(QRect(QPoint(0, 0), px));
      svg.setResolution(page.dpi);
      svg.setTitle(QStringLiteral("Kelvora"));
      drawWholePage(svg, page, draw);
      break;
    }
  }
  buffer.close();
  if (bytes.isEmpty()) return std::nullopt;
  return bytes;
}

WriteResult writePageFile(const std::string& path, PageFileFormat format, const PageOptions& page, const PageDrawer& draw) {
  return writeBytes(path, renderPage(format, page, draw));
}

namespace {

// Qt's own notices (a runtime folder not set, as under cron or ssh; a platform plugin's
// remarks) are not the batch tool's to tell: a failed output is reported by the tool itself.
// Only Qt's critical and fatal messages reach the error stream.
void keepQtNoticesQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtCriticalMsg && type != QtFatalMsg) return;
  const QByteArray text = message.toLocal8Bit();
  std::fprintf(stderr, "kelvora-cli: Qt: %s\n", text.constData());
}

}  // namespace

// The order matters: the message handler, the platform choice and the font configuration must all
// be set before the application object is constructed, which reads them. When an application
// already exists, nothing is touched and its own settings stand.
void ensurePageGuiApplication() {
  if (QCoreApplication::instance()) return;
  qInstallMessageHandler(keepQtNoticesQuiet);
  // Without a display to connect to, a windowing platform plugin could not start; the offscreen
  // one needs none. A platform the user named is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  usePageFontConfiguration();
  // QGuiApplication keeps references to argc and argv, so they must live as long as the
  // application does; hence the statics.
  static int argc = 1;
  static char name[] = "kelvora";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

PageSpec pageSpecOf(const PageOptions& page) {
  // The paper is passed unturned with the orientation as a flag, unlike pageSizeMm, which swaps
  // the sides itself. Swapping here as well would turn a landscape page twice.
  const QSizeF mm = page.paper.size(QPageSize::Millimeter);
  PageSpec spec;
  spec.paper = {mm.width(), mm.height()};
  spec.landscape = page.landscape;
  spec.dpi = page.dpi;
  return spec;
}

namespace {

// The document settings every PDF through Qt's writer takes.
void setUpPdfWriter(QPdfWriter& pdf, int dpi, const std::string& title) {
  pdf.setCreator(QStringLiteral("Kelvora"));
  if (!title.empty()) pdf.setTitle(QString::fromStdString(title));
  pdf.setResolution(dpi);
}

// One page through the painter of a QPdfWriter.
std::optional<QByteArray> paintedPdfPage(const PageOptions& page, const PageDrawer& draw) {
  QByteArray bytes;
  {
    // The inner scope destroys the writer and then the buffer before bytes is read, so the end of
    // the PDF has been written by then.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    setUpPdfWriter(pdf, page.dpi, {});
    pdf.setPageLayout(QPageLayout(page.paper, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0)));
    drawWholePage(pdf, page, draw);
  }
  if (bytes.isEmpty()) return std::nullopt;
  return bytes;
}

// Qt's writers behind the core's page files: pictures drawn directly, and PDFs of kept
// operations drawn again through the painter of a QPdfWriter, which finds a face for every
// character.
class QtPagePainter : public PagePainter {
 public:
  std::optional<std::string> pdf(const PdfPages::KeptPages& pages, int dpi,
                                 const std::string& title) override {
    ensurePageGuiApplication();
    QByteArray bytes;
    {
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QPdfWriter pdf(&buffer);
      setUpPdfWriter(pdf, dpi, title);
      // Declared after the writer so that it is destroyed first: a painter must end before the
      // device it paints on goes away.
      std::unique_ptr<QPainterSurface> surface;
      for (const PdfPages::KeptPage& page : pages) {
        // QPageLayout wants the paper in portrait plus an orientation, so the shorter side is
        // given as the width: a kept page of 297 by 210 mm becomes 210 by 297 mm paper in
        // landscape. A square page counts as portrait.
        const bool landscape = page.widthMm > page.heightMm;
        const QPageSize paper(QSizeF(std::min(page.widthMm, page.heightMm), std::max(page.widthMm, page.heightMm)),
                              QPageSize::Millimeter);
        const QPageLayout layout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0));
        SurfaceGeometry g;
        g.widthMm = page.widthMm;
        g.heightMm = page.heightMm;
        g.pixelsPerInch = dpi;
        // The first page's layout must be set before painting begins, since opening the surface
        // starts that page. Later pages set the layout first and then call newPage, because the
        // layout takes effect from the next page on.
        if (!surface) {
          pdf.setPageLayout(layout);
          surface = std::make_unique<QPainterSurface>(pdf, g);
          if (!surface->active()) return std::nullopt;
        } else {
          if (!pdf.setPageLayout(layout) || !pdf.newPage()) return std::nullopt;
          surface->startPage(g);
        }
        for (const SurfaceOp& op : page.ops) surface->drawResolved(op);
        // Checked after each page, so a painter that stopped part way yields no document instead
        // of a shortened one.
        if (!surface->active()) return std::nullopt;
      }
    }
    if (bytes.isEmpty()) return std::nullopt;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }

  std::optional<std::string> picture(PageFileFormat format, const PageSpec& page, const PageDrawer& draw) override {
    ensurePageGuiApplication();
    const QPageSize paper(QSizeF(page.paper.widthMm, page.paper.heightMm), QPageSize::Millimeter);
    const PageOptions options{paper, page.landscape, page.dpi};
    // A PDF is painted directly here, because renderPage would pass it back to the core's
    // renderPageFile instead of painting it.
    const auto bytes = format == PageFileFormat::Pdf ? paintedPdfPage(options, draw) : renderPage(format, options, draw);
    if (!bytes) return std::nullopt;
    return std::string(bytes->constData(), static_cast<std::size_t>(bytes->size()));
  }

  std::string familyDrawnFor(const std::string& faceName) override {
    ensurePageGuiApplication();
    // QFontInfo reports the family Qt matched, which can differ from the one the font asked for;
    // the size of 10 points serves only to make a font.
    return QFontInfo(mappedFont(QString::fromStdString(faceName), 10.0)).family().toStdString();
  }
};

}  // namespace

PagePainter& qtPagePainter() {
  // Made on first use, so it exists even when another file's static initialisation asks for it
  // early.
  static QtPagePainter painter;
  return painter;
}

void installQtPagePainter() {
  // The static initialiser runs once however often and from whichever thread this is called; the
  // comma expression makes the registration yield a value to store.
  static const bool installed = (setPagePainter(&qtPagePainter()), true);
  (void)installed;
}

namespace {
// A program that links the drawing library has its painter from the start, so that the core's
// page documents (the exchange dialog's PDF twin) find it wherever they are made.
const bool kPainterInstalled = (installQtPagePainter(), true);
}  // namespace

struct PdfDocument::State {
  explicit State(int dpi) : pages(dpi) {}
  PageDocument pages;
  // The result of the first finish, kept for later calls; empty when that failed.
  std::optional<QByteArray> bytes;
  bool finished = false;
};

PdfDocument::PdfDocument(int dpi) : d_(std::make_unique<State>(dpi)) { installQtPagePainter(); }

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const { return d_->pages.pageCount(); }

void PdfDocument::setTitle(const std::string& title) { d_->pages.setTitle(title); }

PageDocument& PdfDocument::pages() { return d_->pages; }

bool PdfDocument::appendPage(const QPageSize& paper, bool landscape, const PageDrawer& draw) {
  if (!paper.isValid()) {
    // An invalid paper ends the document as any page that cannot be drawn does.
    d_->pages.appendPage(0, 0, draw);
    return false;
  }
  // Only the page's millimetre sizes are taken from this spec. The document's resolution was fixed
  // by the constructor.
  const PageSpec spec = pageSpecOf(PageOptions{paper, landscape, 600});
  return d_->pages.appendPage(spec.widthMm(), spec.heightMm(), draw);
}

bool PdfDocument::drawnByPainter() const { return d_->pages.needsPainter() && pagePainter() != nullptr; }

std::optional<QByteArray> PdfDocument::finish() {
  State& d = *d_;
  // The pages are finished once and the outcome is kept, so write after finish saves the same
  // bytes, and a document that failed stays failed.
  if (!d.finished) {
    d.finished = true;
    if (const auto bytes = d.pages.finish()) d.bytes = QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
  }
  return d.bytes;
}

WriteResult PdfDocument::write(const std::string& path) { return writeBytes(path, finish()); }

}  // namespace kelvora
