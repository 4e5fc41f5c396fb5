#include "render/PageTarget.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cmath>

#include "render/QPainterSurface.h"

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

// The writer and its painter live from the first page to the end of the document; each
// later page takes its paper before the writer moves on to it.
struct PdfDocument::State {
  int dpi;
  QByteArray bytes;
  QBuffer buffer{&bytes};
  std::unique_ptr<QPdfWriter> pdf;
  std::unique_ptr<QPainterSurface> surface;
  int pages = 0;
  bool failed = false;
  bool finished = false;
  QString title;
};

PdfDocument::PdfDocument(int dpi) : d_(std::make_unique<State>()) { d_->dpi = dpi; }

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const { return d_->pages; }

void PdfDocument::setTitle(const std::string& title) { d_->title = QString::fromStdString(title); }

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
  if (!d.pdf) {
    d.buffer.open(QIODevice::WriteOnly);
    d.pdf = std::make_unique<QPdfWriter>(&d.buffer);
    d.pdf->setCreator(QStringLiteral("Kelvora"));
    if (!d.title.isEmpty()) d.pdf->setTitle(d.title);
    d.pdf->setResolution(d.dpi);
    d.pdf->setPageLayout(layout);
    d.surface = std::make_unique<QPainterSurface>(*d.pdf, g);
    if (!d.surface->active()) {
      d.failed = true;
      return false;
    }
  } else {
    if (!d.pdf->setPageLayout(layout) || !d.pdf->newPage()) {
      d.failed = true;
      return false;
    }
    d.surface->startPage(g);
  }
  d.surface->Cls();
  draw(*d.surface, g.widthMm, g.heightMm);
  // A drawer that ended the page (EndDoc) has ended the document with it.
  if (!d.surface->active()) {
    d.failed = true;
    return false;
  }
  ++d.pages;
  return true;
}

std::optional<QByteArray> PdfDocument::finish() {
  State& d = *d_;
  if (!d.finished) {
    d.finished = true;
    d.surface.reset();  // ends the painter: the writer completes the file
    d.pdf.reset();
    d.buffer.close();
  }
  if (d.failed || d.pages == 0 || d.bytes.isEmpty()) return std::nullopt;
  return d.bytes;
}

WriteResult PdfDocument::write(const std::string& path) { return writeBytes(path, finish()); }

}  // namespace kelvora
