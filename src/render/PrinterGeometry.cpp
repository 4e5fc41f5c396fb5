// Where a printer's drawable area lies: kept apart from the surface so that a program that
// only writes files does not load the printing libraries.

#include <QPrinter>

#include "render/QPainterSurface.h"

namespace kelvora {

QRectF printerOwnPrintableAreaMm(const QPrinter& printer) {
  // The printer's own margins (its description's printable area), not the page layout's:
  // Qt's layout adds default margins of its own (10 pt) that the printer does not have.
  QPageLayout layout = printer.pageLayout();
  layout.setUnits(QPageLayout::Millimeter);
  const QMarginsF m = layout.minimumMargins();
  const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
  return paper.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
}

SurfaceGeometry printableAreaGeometry(QPrinter& printer) {
  // Full-page mode: the painter addresses the paper from its corner, and the drawing starts
  // at the corner of the printer's own printable area.
  printer.setFullPage(true);
  const QRectF area = printerOwnPrintableAreaMm(printer);
  SurfaceGeometry g;
  g.widthMm = area.width();
  g.heightMm = area.height();
  g.pixelsPerInch = printer.resolution();
  g.originPx = QPointF(area.left(), area.top()) * (g.pixelsPerInch / 25.4);
  return g;
}

}  // namespace kelvora
