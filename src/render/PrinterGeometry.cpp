// Where a printer's drawable area lies: kept apart from the surface so that a program that
// only writes files does not load the printing libraries.

#include <QPrinter>

#include "render/QPainterSurface.h"

namespace kelvora {

SurfaceGeometry printableAreaGeometry(QPrinter& printer) {
  printer.setFullPage(false);
  const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
  SurfaceGeometry g;
  g.widthMm = area.width();
  g.heightMm = area.height();
  g.pixelsPerInch = printer.resolution();
  return g;
}

}  // namespace kelvora
