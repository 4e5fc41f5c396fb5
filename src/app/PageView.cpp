/*
 * Shows a page that can be zoomed and scrolled, painted from a cached image of the visible part.
 * The scroll bars hold the position and zoom_ the scale; pageRect() turns both into the page's
 * place in the view, and drawPageView() draws it there. Zooming, scrolling, resizing or a new page
 * or drawer marks the image stale, and the next paint renews it. Whoever changes zoom_ or the page
 * size must call updateScrollBars() before setting a scroll position, since the bars clamp to
 * their ranges.
 */
#include "app/PageView.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kelvora {

// Takes sizes in logical pixels and draws in device pixels. At 96 logical dpi and ratio 1.5, a
// view of 800 x 600 becomes an image of 1200 x 900 at 144 dpi, and a page 794 wide becomes 1191
// pixels, or 210 mm. The page's corner may lie outside the image when scrolled.
QImage drawPageView(QSize viewSize, double pixelRatio, double logicalDpi, const QRectF& pageRect, double zoom,
                    QColor background, QColor pageColor, const ViewDrawer& draw) {
  const double ratio = pixelRatio > 0 ? pixelRatio : 1.0;
  const QSize pixels(std::max(1, static_cast<int>(std::lround(viewSize.width() * ratio))),
                     std::max(1, static_cast<int>(std::lround(viewSize.height() * ratio))));
  const double dpi = logicalDpi * ratio;
  QImage image(pixels, QImage::Format_RGB32);
  image.fill(background);
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  const QRectF pagePx(pageRect.x() * ratio, pageRect.y() * ratio, pageRect.width() * ratio, pageRect.height() * ratio);
  if (pageColor != background) {
    QPainter fill(&image);
    fill.fillRect(pagePx, pageColor);
  }
  SurfaceGeometry g;
  g.widthMm = pagePx.width() / dpi * 25.4;
  g.heightMm = pagePx.height() / dpi * 25.4;
  g.pixelsPerInch = dpi;
  g.originPx = pagePx.topLeft();
  if (draw) {
    QPainterSurface surface(image, g, pageColor);
    draw(surface, zoom);
  }
  // Set last: a QPainter opened on an image with a ratio scales its coordinates by it, and the
  // fill and the geometry above are already in device pixels.
  image.setDevicePixelRatio(ratio);
  return image;
}

PageView::PageView(QColor background, QColor pageColor, QWidget* parent)
    : QAbstractScrollArea(parent), background_(background), pageColor_(pageColor) {
  setObjectName(QStringLiteral("PageView"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::NoFocus);  // the keys belong to the window's buttons
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(false);
}

void PageView::setPageSize(const QSizeF& wholePage) {
  // At least 1 each way, so that wholePageZoom() never divides by zero.
  wholePage_ = QSizeF(std::max(1.0, wholePage.width()), std::max(1.0, wholePage.height()));
  updateScrollBars();
  redraw();
}

void PageView::setDrawer(ViewDrawer draw) {
  draw_ = std::move(draw);
  redraw();
}

QSizeF PageView::zoomedSize() const { return wholePage_ * zoom_; }

// The centring offset is rounded down to a whole logical pixel. A page 1000 wide in a view of 600,
// scrolled to 150, starts at x = -150.
QRectF PageView::pageRect() const {
  const QSizeF size = zoomedSize();
  const QSize view = viewport()->size();
  // A page smaller than the view lies in its middle; a larger one follows the scroll bars.
  const double x = size.width() < view.width() ? std::floor((view.width() - size.width()) / 2)
                                               : -horizontalScrollBar()->value();
  const double y = size.height() < view.height() ? std::floor((view.height() - size.height()) / 2)
                                                 : -verticalScrollBar()->value();
  return QRectF(QPointF(x, y), size);
}

double PageView::wholePageZoom() const {
  // The view without scroll bars, as the whole page shows it.
  const QSize view = size();
  // The tighter direction decides. A view of 800 x 1120 and a page of 794 x 1123 give 1.008 and
  // 0.997; the smaller is within 0.01 of 1 and becomes exactly 1.
  const double fit = std::min(view.width() / wholePage_.width(), view.height() / wholePage_.height());
  // The opening size gives the whole page at zoom 1 within rounding.
  return std::abs(fit - 1.0) < 0.01 ? 1.0 : fit;
}

void PageView::updateScrollBars() {
  const QSizeF size = zoomedSize();
  const QSize view = viewport()->size();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  const int w = static_cast<int>(std::lround(size.width())), hgt = static_cast<int>(std::lround(size.height()));
  // A page that fits the whole area needs no scroll bars (the view may still be narrowed by
  // the bars of a larger zoom).
  const bool fitsWhole = w <= this->size().width() && hgt <= this->size().height();
  // The range is the part that does not fit: a page 1200 wide in a view of 800 scrolls from 0 to
  // 400, where its right edge meets the view's.
  h->setRange(0, fitsWhole ? 0 : std::max(0, w - view.width()));
  v->setRange(0, fitsWhole ? 0 : std::max(0, hgt - view.height()));
  h->setPageStep(view.width());
  v->setPageStep(view.height());
  h->setSingleStep(std::max(1, view.width() / 20));
  v->setSingleStep(std::max(1, view.height() / 20));
  setCursorForPage();
}

// Zooms so that the page point under anchor, given in viewport coordinates, stays there. From zoom
// 1 to 2 with anchor (100, 100) and no scrolling, that point moves to 200, so the bars go to 100.
// Near the page's edges the bars' ranges win and the point may shift.
void PageView::setZoom(double factor, QPointF anchor) {
  // A page larger than the view can shrink until it fits whole, a smaller one no further than zoom
  // 1.
  const double lowest = std::min(1.0, wholePageZoom());
  const double z = std::clamp(factor, lowest, kZoomSteps.back());
  if (std::abs(z - zoom_) < 1e-9) return;
  // The page point under the anchor, in page pixels at zoom 1.
  const QRectF before = pageRect();
  const QPointF onPage = (anchor - before.topLeft()) / zoom_;
  zoom_ = z;
  // The ranges first: the scroll bars may come or go with the new size.
  updateScrollBars();
  // The first call may show or hide a bar and so change the viewport's size; the second works out
  // the ranges from the new size.
  updateScrollBars();
  const QPointF wanted = onPage * zoom_ - anchor;  // scroll position that keeps the point
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(wanted.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(wanted.y())));
  redraw();
  emit zoomChanged(zoom_);
}

QPointF PageView::pointerOrCentre() const {
  const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
  if (viewport()->rect().contains(at)) return at;
  return QRectF(viewport()->rect()).center();
}

// Takes the first step above the current zoom, so kZoomSteps must ascend. The zoom may lie between
// steps after showWholePage(); at the last step nothing happens.
void PageView::zoomIn() {
  for (double step : kZoomSteps)
    if (step > zoom_ + 1e-6) {
      setZoom(step, pointerOrCentre());
      return;
    }
}

// Starts from the lowest zoom allowed and takes the largest step below the current one, so the
// last move out can end on the whole page instead of a step.
void PageView::zoomOut() {
  double target = std::min(1.0, wholePageZoom());
  for (double step : kZoomSteps)
    if (step < zoom_ - 1e-6) target = std::max(target, step);
  setZoom(target, pointerOrCentre());
}

void PageView::showWholePage() { setZoom(wholePageZoom(), QRectF(viewport()->rect()).center()); }

// Only marks the image and asks for a paint, so several changes before the next paint cost one
// drawing.
void PageView::redraw() {
  stale_ = true;
  viewport()->update();
}

// The size test also catches a viewport whose size changed without a redraw() call.
const QImage& PageView::drawing() {
  if (stale_ || drawing_.isNull() || drawing_.deviceIndependentSize().toSize() != viewport()->size()) {
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    drawing_ = drawPageView(viewport()->size(), ratio, logicalDpiX(), pageRect(), zoom_, background_, pageColor_, draw_);
    stale_ = false;
    ++drawCount_;
  }
  return drawing_;
}

void PageView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.drawImage(0, 0, drawing());
}

void PageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
  redraw();
}

// The cached image covers just the visible part, so a new scroll position needs a new drawing.
void PageView::scrollContentsBy(int, int) { redraw(); }

void PageView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // One notch (120) is one step; small turns add up.
  wheelAngle_ += event->angleDelta().y();
  const QPointF at = event->position();
  while (wheelAngle_ >= 120 || wheelAngle_ <= -120) {
    const bool in = wheelAngle_ > 0;
    wheelAngle_ += in ? -120 : 120;
    double target = zoom_;
    if (in) {
      for (double step : kZoomSteps)
        if (step > zoom_ + 1e-6) {
          target = step;
          break;
        }
    } else {
      target = std::min(1.0, wholePageZoom());
      for (double step : kZoomSteps)
        if (step < zoom_ - 1e-6) target = std::max(target, step);
    }
    setZoom(target, at);
  }
  event->accept();
}

void PageView::setCursorForPage() {
  const bool larger = horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
  // Tested first, because updateScrollBars() also comes here and may do so in the middle of a
  // drag.
  if (dragging_) {
    viewport()->setCursor(Qt::ClosedHandCursor);
  } else if (larger) {
    viewport()->setCursor(Qt::OpenHandCursor);
  } else {
    viewport()->unsetCursor();
  }
}

void PageView::mousePressEvent(QMouseEvent* event) {
  const bool larger = horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
  if (event->button() == Qt::LeftButton && larger) {
    dragging_ = true;
    dragFrom_ = event->position().toPoint();
    setCursorForPage();
    event->accept();
    return;
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    QAbstractScrollArea::mouseMoveEvent(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  const QPoint moved = at - dragFrom_;
  // Each move counts from the one before. Moving 10 to the right takes the bar from 50 to 40 and
  // the page from x = -50 to -40, so it follows the hand.
  dragFrom_ = at;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
  verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
  event->accept();
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_ && event->button() == Qt::LeftButton) {
    dragging_ = false;
    setCursorForPage();
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

bool PageView::viewportEvent(QEvent* event) {
  // The viewport's own resize comes with the scroll bars' coming and going.
  if (event->type() == QEvent::Resize) {
    updateScrollBars();
    redraw();
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// The actions are added to the window with a window-wide shortcut because the view itself takes no
// focus and would get no keys.
void PageView::addZoomKeys(QWidget& window) {
  auto key = [&](const QList<QKeySequence>& keys, auto slot) {
    auto* a = new QAction(&window);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, slot);
    window.addAction(a);
  };
  // The keys of the number pad too.
  key({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
       QKeySequence(Qt::CTRL | Qt::Key_Semicolon), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
      &PageView::zoomIn);
  key({QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
      &PageView::zoomOut);
  key({QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0))},
      &PageView::showWholePage);
}

}  // namespace kelvora
