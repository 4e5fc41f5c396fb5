/*
 * Fits a preview window to its screen and gives the page scale that follows, and draws a widget's
 * client area into an image at the screen's pixel density. FrameWatch compares the frame a fit
 * counted with the present one, so fitted() belongs with each fit and framedSinceFit() with the
 * check for another. Window sizes are logical pixels; the drawing multiplies them by the device
 * pixel ratio.
 */
#include "app/PreviewWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kelvora {

float fitPreviewToScreen(QWidget& window, const QSizeF& paperMm) {
  const QScreen* s = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  const QRect screenRect = s ? s->geometry() : QRect(0, 0, 1280, 1024);
  // Window frame as far as it is known (nothing before the window manager framed it).
  const QSize frame = window.frameGeometry().size() - window.geometry().size();
  const int outerHeight = static_cast<int>(std::lround(screenRect.height() * 0.9));
  const int clientHeight = std::max(1, outerHeight - frame.height());
  // On a screen 1080 high with no frame yet, A4 paper gives 972 high and 972 × 210 / 297 = 687
  // wide; at 96 dpi the scale returned is about 0.866.
  const int clientWidth =
      std::max(1, static_cast<int>(std::lround(clientHeight * paperMm.width() / paperMm.height())));
  window.resize(clientWidth, clientHeight);
  window.move(screenRect.x() + (screenRect.width() - clientWidth - frame.width()) / 2,
              screenRect.y() + (screenRect.height() - outerHeight) / 2);
  // Client width in twips over the page width in twips: surface mm per page mm.
  const double clientWidthMm = clientWidth / static_cast<double>(window.logicalDpiX()) * 25.4;
  return static_cast<float>(clientWidthMm / paperMm.width());
}

void FrameWatch::fitted(const QWidget& window) { frame_ = window.frameGeometry().size() - window.geometry().size(); }

bool FrameWatch::framedSinceFit(const QWidget& window) {
  if (refitted_ || !window.isVisible()) return false;
  const QSize frame = window.frameGeometry().size() - window.geometry().size();
  if ((frame.width() <= 0 && frame.height() <= 0) || frame == frame_) return false;
  refitted_ = true;
  return true;
}

QImage drawPreviewImage(const QWidget& window, QColor background, const std::function<void(QPainterSurface&)>& draw) {
  const double ratio = window.devicePixelRatioF() > 0 ? window.devicePixelRatioF() : 1.0;
  const QSize pixels(static_cast<int>(std::lround(window.width() * ratio)),
                     static_cast<int>(std::lround(window.height() * ratio)));
  const double dpi = window.logicalDpiX() * ratio;
  QImage image(pixels, QImage::Format_RGB32);
  image.fill(background);
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  SurfaceGeometry g;
  g.widthMm = pixels.width() / dpi * 25.4;
  g.heightMm = pixels.height() / dpi * 25.4;
  g.pixelsPerInch = dpi;
  {
    QPainterSurface surface(image, g, background);
    draw(surface);
  }
  // Set only after drawing: a QPainter opened on an image that already has a ratio scales its
  // coordinates by it, while g counts device pixels.
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace kelvora
