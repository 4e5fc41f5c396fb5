#include "render/PageTarget.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cmath>

#include "core/pdf/PdfPages.h"
#include "render/QPainterSurface.h"
#include <QGuiApplication>
#include "render/FontMapping.h"

namespace kelvora {

namespace {

constexpr int kMaxDpi = 2400;
// An image page larger than this many pixels is refused rather than allocated.
constexpr double kMaxImagePixels = 400.0e6;

std::string lowerExtension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string e = path.substr(dot + 1);
  for (char& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return e;
}

SurfaceGeometry wholePage(const PageOptions& page) {
  const QSizeF mm = pageSizeMm(page);
  SurfaceGeometry g;
  g.widthMm = mm.width();
  g.heightMm = mm.height();
  g.pixelsPerInch = page.dpi;
  return g;
}

void drawWholePage(QPaintDevice& device, const PageOptions& page, const PageDrawer& draw) {
  const SurfaceGeometry g = wholePage(page);
  QPainterSurface surface(device, g);
  if (!surface.active()) return;
  surface.Cls();
  draw(surface, g.widthMm, g.heightMm);
}

WriteResult writeBytes(const std::string& path, const std::optional<QByteArray>& bytes) {
  if (!bytes) return {false, 0, "the page could not be drawn"};
  return writeFileAtomically(path, std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
}

}  // namespace

std::optional<PageFileFormat> pageFormatForPath(const std::string& path) {
  const std::string e = lowerExtension(path);
  if (e == "pdf") return PageFileFormat::Pdf;
  if (e == "png") return PageFileFormat::Png;
  if (e == "svg") return PageFileFormat::Svg;
  return std::nullopt;
}

QSizeF pageSizeMm(const PageOptions& page) {
  const QSizeF s = page.paper.size(QPageSize::Millimeter);
  return page.landscape ? s.transposed() : s;
}

std::optional<QByteArray> renderPage(PageFileFormat format, const PageOptions& page, const PageDrawer& draw) {
  if (page.dpi < 1 || page.dpi > kMaxDpi || !page.paper.isValid()) return std::nullopt;
  const QSizeF mm = pageSizeMm(page);
  const QSize px(static_cast<int>(std::lround(mm.width() / 25.4 * page.dpi)),
                 static_cast<int>(std::lround(mm.height() / 25.4 * page.dpi)));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  switch (format) {
    case PageFileFormat::Pdf: {
      PdfDocument pdf(page.dpi);
      if (!pdf.appendPage(page, draw)) return std::nullopt;
      return pdf.finish();
    }
    case PageFileFormat::Png: {
      if (static_cast<double>(px.width()) * px.height() > kMaxImagePixels) return std::nullopt;
      QImage image(px, QImage::Format_RGB32);
      if (image.isNull()) return std::nullopt;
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

void ensurePageGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  usePageFontConfiguration();
  static int argc = 1;
  static char name[] = "kelvora";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

// The pages are drawn by the program's own PDF writer, with the page faces read from their
// files. When a text needs a face that is not installed or a character its face lacks, the
// pages drawn so far are drawn again, operation by operation, through the painter of a
// QPdfWriter, which finds a face for every character, and the document goes on there.
struct PdfDocument::State {
  int dpi;
  std::unique_ptr<PdfPages> own;
  std::vector<QPageLayout> layouts;  // of the pages drawn so far
  bool painted = false;              // drawn through the painter
  QByteArray bytes;
  QBuffer buffer{&bytes};
  std::unique_ptr<QPdfWriter> pdf;
  std::unique_ptr<QPainterSurface> surface;
  int pages = 0;
  bool failed = false;
  bool finished = false;
  std::string title;

  // Begins the painter's page of the layout (the first one starts the writer).
  bool beginPaintedPage(const QPageLayout& layout, const SurfaceGeometry& g) {
    if (!pdf) {
      ensurePageGuiApplication();
      buffer.open(QIODevice::WriteOnly);
      pdf = std::make_unique<QPdfWriter>(&buffer);
      pdf->setCreator(QStringLiteral("Kelvora"));
      if (!title.empty()) pdf->setTitle(QString::fromStdString(title));
      pdf->setResolution(dpi);
      pdf->setPageLayout(layout);
      surface = std::make_unique<QPainterSurface>(*pdf, g);
      return surface->active();
    }
    if (!pdf->setPageLayout(layout) || !pdf->newPage()) return false;
    surface->startPage(g);
    return true;
  }

  // Goes on with the painter: the own writer's pages drawn again through it.
  bool switchToPainter() {
    painted = true;
    const auto& kept = own->operations();
    for (std::size_t i = 0; i < kept.size() && i < layouts.size(); ++i) {
      SurfaceGeometry g;
      g.widthMm = kept[i].widthMm;
      g.heightMm = kept[i].heightMm;
      g.pixelsPerInch = dpi;
      if (!beginPaintedPage(layouts[i], g)) return false;
      for (const SurfaceOp& op : kept[i].ops) surface->drawResolved(op);
    }
    own.reset();
    return surface && surface->active();
  }
};

PdfDocument::PdfDocument(int dpi) : d_(std::make_unique<State>()) { d_->dpi = dpi; }

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const { return d_->pages; }

void PdfDocument::setTitle(const std::string& title) { d_->title = title; }

bool PdfDocument::appendPage(const QPageSize& paper, bool landscape, const PageDrawer& draw) {
  State& d = *d_;
  if (d.failed || d.finished) return false;
  if (d.dpi < 1 || d.dpi > kMaxDpi || !paper.isValid()) {
    d.failed = true;
    return false;
  }
  const PageOptions page{paper, landscape, d.dpi};
  const QPageLayout layout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
  const SurfaceGeometry g = wholePage(page);
  if (!d.painted) {
    if (!d.own) {
      d.own = std::make_unique<PdfPages>(d.dpi);
      d.own->setTitle(d.title);
      d.own->keepOperations(true);
    }
    DrawingSurface& surface = d.own->beginPage(g.widthMm, g.heightMm);
    surface.Cls();
    draw(surface, g.widthMm, g.heightMm);
    // A drawer that ended the page (EndDoc) has ended the document with it.
    if (d.own->ended()) {
      d.failed = true;
      return false;
    }
    d.layouts.push_back(layout);
    ++d.pages;
    if (!d.own->complete() && !d.switchToPainter()) {
      d.failed = true;
      return false;
    }
    return true;
  }
  if (!d.beginPaintedPage(layout, g)) {
    d.failed = true;
    return false;
  }
  d.surface->Cls();
  draw(*d.surface, g.widthMm, g.heightMm);
  if (!d.surface->active()) {
    d.failed = true;
    return false;
  }
  ++d.pages;
  return true;
}

bool PdfDocument::drawnByPainter() const { return d_->painted; }

std::optional<QByteArray> PdfDocument::finish() {
  State& d = *d_;
  if (!d.finished) {
    d.finished = true;
    if (d.own) {
      const std::string bytes = d.own->finish([](std::string_view raw) {
        const QByteArray packed = qCompress(reinterpret_cast<const uchar*>(raw.data()), static_cast<qsizetype>(raw.size()), 1);
        // qCompress puts the length before the zlib stream.
        return packed.size() > 4 ? std::string(packed.constData() + 4, static_cast<std::size_t>(packed.size() - 4)) : std::string();
      });
      d.bytes = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
      d.own.reset();
    } else {
      d.surface.reset();  // ends the painter: the writer completes the file
      d.pdf.reset();
      d.buffer.close();
    }
  }
  if (d.failed || d.pages == 0 || d.bytes.isEmpty()) return std::nullopt;
  return d.bytes;
}

WriteResult PdfDocument::write(const std::string& path) { return writeBytes(path, finish()); }

}  // namespace kelvora
