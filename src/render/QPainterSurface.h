#pragma once
// The drawing surface over a QPainter: a window's kept image, a printer page, a PDF, PNG or
// SVG page. Millimetres become device pixels through the device's resolution; pen widths
// are the device's own pixels (a printer dot on paper, a screen pixel in a window); face
// names are mapped to installed faces (render/FontMapping.h).

#include <QColor>
#include <QPainter>
#include <QPointF>

#include "core/draw/DrawingSurface.h"

class QPrinter;

namespace kelvora {

// Where the drawable area lies on the device.
struct SurfaceGeometry {
  double widthMm = 210.0;
  double heightMm = 297.0;
  double pixelsPerInch = 600.0;  // device pixels per inch along both axes
  QPointF originPx{0, 0};        // device position of the drawable area's top-left corner
};

// The printer's own printable area of its page, in millimetres from the paper's corner: the
// paper less the margins its description declares (not Qt's default page margins).
QRectF printerOwnPrintableAreaMm(const QPrinter& printer);

// The drawable area of a real printer's page: its own printable area, addressed from that
// area's corner at the printer's resolution. Puts the printer into full-page mode.
SurfaceGeometry printableAreaGeometry(QPrinter& printer);

class QPainterSurface : public DrawingSurface {
 public:
  // Begins painting on the device (on a printer this starts the print job). active() tells
  // whether the device could be painted on.
  QPainterSurface(QPaintDevice& device, const SurfaceGeometry& geometry, QColor background = Qt::white);
  ~QPainterSurface() override;

  bool active() const { return painter_.isActive(); }

  // Operations that lie wholly outside the page (with their pen width and a pixel for the
  // anti-aliased edge) are not passed to the painter: the picture is the same, and a chart
  // deeper than the page does not fill a PDF with segments no one sees. On by default; a
  // test turns it off to compare the two pictures.
  void setSkipOperationsOutsidePage(bool skip) { skipOutside_ = skip; }
  // How many operations were left out so far.
  int skippedOperations() const { return skipped_; }

  // Goes on to a new drawable area on the same device, painted by the same painter (the next
  // page of a document, which the caller has begun): millimetre units with the origin at its
  // top-left corner, as a new surface starts.
  void startPage(const SurfaceGeometry& geometry);

  // Draws an operation another surface of the same page size resolved (its device
  // millimetres are used).
  void drawResolved(const SurfaceOp& op) { draw(op); }

 protected:
  double deviceWidthMm() const override { return geometry_.widthMm; }
  double deviceHeightMm() const override { return geometry_.heightMm; }
  double devicePixelsPerMm() const override { return pxPerMm_; }
  TextExtentMm measureText(std::string_view line, const std::string& fontName, float sizePt) const override;
  void draw(const SurfaceOp& op) override;

 private:
  // Takes the drawable area: its units per pixel, its font resolution and its page.
  void setGeometry(const SurfaceGeometry& geometry);
  QFont fontFor(const std::string& fontName, float sizePt) const;
  QPointF toPx(double xMm, double yMm) const;
  QPen penFor(const SurfaceOp& op) const;
  // True when skipping is on and the device rectangle r, grown by marginPx on every side,
  // does not meet the page; counts the skipped operation.
  bool skipOutside(const QRectF& r, double marginPx);

  QPaintDevice& device_;
  SurfaceGeometry geometry_;
  QColor background_;
  double pxPerMm_ = 96.0 / 25.4;
  double fontDpiRatio_ = 1.0;  // our resolution ÷ the device's font resolution
  QRectF pagePx_;        // what can show: the drawable area and the device, in device pixels
  bool skipOutside_ = true;
  int skipped_ = 0;
  QPainter painter_;
};

// 24-bit RGB of the drawing rules (red + 256 × green + 65536 × blue) as a QColor.
inline QColor toQColor(Rgb c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace kelvora
