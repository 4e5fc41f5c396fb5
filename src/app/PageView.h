#pragma once
// The page of a preview window, shown at a zoom: whole page at opening, larger with Ctrl +
// wheel, Ctrl++ / Ctrl+- (about the pointer) and back with Ctrl+0, scrolled by the scroll bars,
// the wheel or dragging when it is larger than the window. Every zoom and scroll draws the part
// of the page that shows again through the drawing surface, so lines and text stay sharp.

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <array>
#include <functional>

#include "render/QPainterSurface.h"

namespace kelvora {

// Paints the page on a surface that spans the whole page at the zoom in millimetres (of the
// screen), its top-left corner at the surface's origin; zoom is the factor over the whole
// page at opening.
using ViewDrawer = std::function<void(QPainterSurface& surface, double zoom)>;

// The part of a page that a view shows: an image of viewSize logical pixels (in the screen's
// own pixels, pixelRatio per logical pixel) filled with background, with the page of
// pageRect (logical pixels of the view, at the zoom; its corner may lie left of or above the
// view) filled with pageColor and drawn through a surface of logicalDpi × pixelRatio.
QImage drawPageView(QSize viewSize, double pixelRatio, double logicalDpi, const QRectF& pageRect, double zoom,
                    QColor background, QColor pageColor, const ViewDrawer& draw);

class PageView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // The zoom factors of the steps Ctrl++ and Ctrl+- go through.
  static constexpr std::array<double, 8> kZoomSteps = {1.0, 1.25, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0};

  PageView(QColor background, QColor pageColor, QWidget* parent = nullptr);

  // The page's size in logical pixels at zoom 1 (the whole page as the window opens).
  void setPageSize(const QSizeF& wholePage);
  void setDrawer(ViewDrawer draw);

  double zoom() const { return zoom_; }
  // Zooms to factor (kept between whole page and the largest step) about a point of the view
  // (logical pixels of the viewport), which stays over the same point of the page.
  void setZoom(double factor, QPointF anchor);
  // The next step up or down about the pointer when it is over the view, else the centre.
  void zoomIn();
  void zoomOut();
  // The whole page in the window as it is now (zoom 1 when the window has its opening size).
  void showWholePage();
  // The zoom at which the whole page fits the view as it is now.
  double wholePageZoom() const;

  // The page's content changed (another page, other values): draw it again.
  void redraw();

  // What the view shows now, drawn for its zoom and scroll position (drawn on demand).
  const QImage& drawing();
  // How many times the page has been drawn.
  int drawCount() const { return drawCount_; }
  // Where the page lies in the viewport, logical pixels.
  QRectF pageRect() const;

  // The Ctrl++ (and Ctrl+=, Ctrl+; for keyboards without a + key), Ctrl+- and Ctrl+0 keys of
  // window, whichever of its controls has the focus.
  void addZoomKeys(QWidget& window);

 signals:
  void zoomChanged(double zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  QSizeF zoomedSize() const;
  void updateScrollBars();
  QPointF pointerOrCentre() const;
  void setCursorForPage();

  QColor background_, pageColor_;
  QSizeF wholePage_{1, 1};
  double zoom_ = 1.0;
  ViewDrawer draw_;
  QImage drawing_;
  bool stale_ = true;
  int drawCount_ = 0;
  int wheelAngle_ = 0;  // wheel turn not yet made a step (touchpads send small ones)
  bool dragging_ = false;
  QPoint dragFrom_;
};

}  // namespace kelvora
