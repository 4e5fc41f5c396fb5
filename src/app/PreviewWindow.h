#pragma once
// What the two preview windows (the chart's and the record sheet's) share: their size and
// place on the screen (their page is a PageView), and the drawing of a small sample box.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <functional>

#include "render/QPainterSurface.h"

class QWidget;

namespace kelvora {

// Sizes and centres a preview window on its screen: outer height 0.9 × the screen height and a
// client area of the paper's proportions (the window frame as far as it is known). Returns
// the client width over the paper width, both in millimetres: the preview's page scale.
float fitPreviewToScreen(QWidget& window, const QSizeF& paperMm);

// The window manager frames a window only after it is shown, so the first fit cannot count
// the frame. A preview notes the frame each fit counted and asks, when it moves, whether a
// frame has appeared since: then it fits again, once, so that the whole window is 0.9 × the
// screen's height and centred.
class FrameWatch {
 public:
  void fitted(const QWidget& window);
  bool framedSinceFit(const QWidget& window);

 private:
  QSize frame_;
  bool refitted_ = false;
};

// A drawing of the window's client area in the screen's own pixels (a high-density screen
// has several per logical pixel), cleared to background; draw paints it through a surface of
// the whole client area in millimetres.
QImage drawPreviewImage(const QWidget& window, QColor background, const std::function<void(QPainterSurface&)>& draw);

}  // namespace kelvora
