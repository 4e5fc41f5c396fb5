#include "render/QPainterSurface.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QPaintDevice>
#include <cmath>

#include "render/FontMapping.h"

namespace kelvora {

namespace {

// Device coordinates beyond this many pixels are held at it: a value far outside the page
// (a huge resistivity on a logarithmic axis) must not overflow the paint engines.
constexpr double kMaxPx = 1.0e6;

double clampPx(double v) { return v > kMaxPx ? kMaxPx : v < -kMaxPx ? -kMaxPx : v; }

// Text taller and pens wider than this many device pixels are drawn at it: a marker size or
// line width read from a damaged file must not make the font engine or rasteriser work for
// minutes.
constexpr double kMaxTextPx = 4000.0;
constexpr double kMaxPenPx = 1000.0;

bool finite(const SurfaceOp& op) {
  return std::isfinite(op.mmX1) && std::isfinite(op.mmY1) && std::isfinite(op.mmX2) && std::isfinite(op.mmY2);
}

}  // namespace

QPainterSurface::QPainterSurface(QPaintDevice& device, const SurfaceGeometry& geometry, QColor background)
    : device_(device), background_(background) {
  setGeometry(geometry);
  painter_.begin(&device);
  if (painter_.isActive()) {
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
  }
  resetUnits();
}

void QPainterSurface::startPage(const SurfaceGeometry& geometry) {
  setGeometry(geometry);
  resetUnits();
}

void QPainterSurface::setGeometry(const SurfaceGeometry& geometry) {
  geometry_ = geometry;
  pxPerMm_ = (geometry.pixelsPerInch > 0 ? geometry.pixelsPerInch : 96.0) / 25.4;
  const int fontDpi = device_.logicalDpiY();
  fontDpiRatio_ = fontDpi > 0 ? (pxPerMm_ * 25.4) / fontDpi : 1.0;
  // The page of this drawable area: its own rectangle and the device's (a new page of a
  // document may have another paper).
  pagePx_ = QRectF(geometry.originPx, QSizeF(geometry.widthMm * pxPerMm_, geometry.heightMm * pxPerMm_))
                .united(QRectF(0, 0, device_.width(), device_.height()));
}

QPainterSurface::~QPainterSurface() {
  if (painter_.isActive()) painter_.end();
}

QFont QPainterSurface::fontFor(const std::string& fontName, float sizePt) const {
  const double maxPt = kMaxTextPx * 72.0 / (pxPerMm_ * 25.4);
  const double pt = std::isfinite(sizePt) ? std::min<double>(sizePt, maxPt) : 1.0;
  return mappedFont(QString::fromStdString(fontName), pt * fontDpiRatio_);
}

QPointF QPainterSurface::toPx(double xMm, double yMm) const {
  return {clampPx(geometry_.originPx.x() + xMm * pxPerMm_), clampPx(geometry_.originPx.y() + yMm * pxPerMm_)};
}

QPen QPainterSurface::penFor(const SurfaceOp& op) const {
  QPen pen(toQColor(op.color));
  pen.setWidthF(std::min<double>(op.widthPx, kMaxPenPx));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  if (const auto dash = dashPattern(op.style, pen.widthF(), pxPerMm_)) {
    // Qt's dash pattern is in pen widths.
    const double unit = pen.widthF() > 0 ? pen.widthF() : 1;
    pen.setDashPattern({dash->on / unit, dash->off / unit});
  }
  return pen;
}

bool QPainterSurface::skipOutside(const QRectF& r, double marginPx) {
  if (!skipOutside_) return false;
  const bool outside = r.right() + marginPx < pagePx_.left() || r.left() - marginPx > pagePx_.right() ||
                       r.bottom() + marginPx < pagePx_.top() || r.top() - marginPx > pagePx_.bottom();
  if (outside) ++skipped_;
  return outside;
}

TextExtentMm QPainterSurface::measureText(std::string_view line, const std::string& fontName, float sizePt) const {
  const QFontMetricsF fm(fontFor(fontName, sizePt), &device_);
  const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  return {fm.horizontalAdvance(text) / pxPerMm_, fm.height() / pxPerMm_};
}

void QPainterSurface::draw(const SurfaceOp& op) {
  if (!painter_.isActive()) return;
  // A pen reaches half its width beyond the line (flat caps, square corners); anti-aliasing
  // touches one more pixel.
  constexpr double kEdgePx = 2.0;
  switch (op.kind) {
    case SurfaceOp::Kind::Segment: {
      if (!finite(op)) return;
      const QPen pen = penFor(op);
      // The segment cut to the coordinate limit keeps its course (clamping each end would not).
      double x1 = geometry_.originPx.x() + op.mmX1 * pxPerMm_, y1 = geometry_.originPx.y() + op.mmY1 * pxPerMm_;
      double x2 = geometry_.originPx.x() + op.mmX2 * pxPerMm_, y2 = geometry_.originPx.y() + op.mmY2 * pxPerMm_;
      if (!cutSegmentToSquare(x1, y1, x2, y2, kMaxPx)) return;
      const QPointF a(x1, y1), b(x2, y2);
      if (skipOutside(QRectF(a, b).normalized(), pen.widthF() / 2 + kEdgePx)) return;
      painter_.setPen(pen);
      painter_.drawLine(a, b);
      return;
    }
    case SurfaceOp::Kind::Box: {
      if (!finite(op)) return;
      const QPen pen = penFor(op);
      const QRectF r = QRectF(toPx(op.mmX1, op.mmY1), toPx(op.mmX2, op.mmY2)).normalized();
      if (skipOutside(r, pen.widthF() / 2 + kEdgePx)) return;
      painter_.setPen(pen);
      painter_.setBrush(Qt::NoBrush);
      painter_.drawRect(r);
      return;
    }
    case SurfaceOp::Kind::FilledBox: {
      if (!finite(op)) return;
      const QRectF r = QRectF(toPx(op.mmX1, op.mmY1), toPx(op.mmX2, op.mmY2)).normalized();
      if (skipOutside(r, kEdgePx)) return;
      painter_.fillRect(r, toQColor(op.color));
      return;
    }
    case SurfaceOp::Kind::Text: {
      if (!std::isfinite(op.mmX1) || !std::isfinite(op.mmY1)) return;
      const QFont font = fontFor(op.fontName, op.fontSizePt);
      const QFontMetricsF fm(font, &device_);
      const QPointF topLeft = toPx(op.mmX1, op.mmY1);
      const QString text = QString::fromStdString(op.text);
      // Glyphs may overhang their cell (bearings, accents): a whole line height of margin.
      // The width is measured only for a text that starts left of the page.
      const double width = topLeft.x() < pagePx_.left() ? fm.horizontalAdvance(text) : 0.0;
      if (skipOutside(QRectF(topLeft, QSizeF(width, fm.height())), fm.height() + kEdgePx)) return;
      painter_.setFont(font);
      painter_.setPen(toQColor(op.color));
      painter_.drawText(QPointF(topLeft.x(), topLeft.y() + fm.ascent()), text);
      return;
    }
    case SurfaceOp::Kind::Clear:
      painter_.fillRect(QRectF(toPx(0, 0), toPx(geometry_.widthMm, geometry_.heightMm)), background_);
      return;
    case SurfaceOp::Kind::EndPage:
      painter_.end();
      return;
  }
}

}  // namespace kelvora
