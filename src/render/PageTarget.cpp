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

void drawWholePage(QPaintDevice& device, const PageOptions& page, const PageDrawer& draw) {
  const QSizeF mm = pageSizeMm(page);
  SurfaceGeometry g;
  g.widthMm = mm.width();
  g.heightMm = mm.height();
  g.pixelsPerInch = page.dpi;
  QPainterSurface surface(device, g);
  if (!surface.active()) return;
  surface.Cls();
  draw(surface, g.widthMm, g.heightMm);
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
      QPdfWriter pdf(&buffer);
      pdf.setCreator(QStringLiteral("Kelvora"));
      pdf.setResolution(page.dpi);
      pdf.setPageLayout(QPageLayout(page.paper, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                    QMarginsF(0, 0, 0, 0)));
      drawWholePage(pdf, page, draw);
      break;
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
  const auto bytes = renderPage(format, page, draw);
  if (!bytes) return {false, 0, "the page could not be drawn"};
  return writeFileAtomically(path, std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
}

}  // namespace kelvora
