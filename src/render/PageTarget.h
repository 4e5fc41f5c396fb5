#pragma once
// Drawn pages written as files with the page origin at the paper corner: one page as a PDF,
// PNG or SVG file of a paper size at a resolution, or a PDF document of several pages, each
// with its own paper and orientation.

#include <QPageSize>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/draw/DrawingSurface.h"
#include "core/pdf/PageDocument.h"
#include "core/text/FileIO.h"

class QByteArray;

namespace kelvora {

struct PageOptions {
  QPageSize paper{QPageSize::A4};
  bool landscape = false;
  int dpi = 600;  // device pixels per inch; pen widths are pixels at this resolution
};

// Width and height of the page in millimetres, turned for landscape.
QSizeF pageSizeMm(const PageOptions& page);

// The page as the program's own PDF writer takes it.
PageSpec pageSpecOf(const PageOptions& page);

// Installs the painter that draws pictures and the PDFs whose texts the page faces' files
// cannot show (core/pdf/PageDocument.h): Qt's image, SVG and PDF writers. Idempotent.
void installQtPagePainter();
// That painter itself.
PagePainter& qtPagePainter();

// The bytes of the page file, or nothing when the page could not be drawn (a resolution
// outside 1..2400 dpi, or an image too large to hold).
std::optional<QByteArray> renderPage(PageFileFormat format, const PageOptions& page, const PageDrawer& draw);

// Renders the page and writes it to path safely: a failure leaves any previous file.
WriteResult writePageFile(const std::string& path, PageFileFormat format, const PageOptions& page, const PageDrawer& draw);

// Makes the GUI application page output needs (fonts, images) when the process has none: on
// the offscreen platform when there is no display, with the batch tool's font configuration.
// Qt's notices below its critical messages are then kept off the error stream.
void ensurePageGuiApplication();

// A PDF document whose pages are appended in order, each of its own paper and orientation
// (an A4 portrait chart followed by A4 landscape record-sheet pages), at one resolution:
// PageDocument with Qt's paper sizes and byte arrays. Fonts are embedded. Nothing is written
// until write() or finish().
class PdfDocument {
 public:
  // dpi: device pixels per inch of every page (pen widths are pixels at it), 1..2400.
  explicit PdfDocument(int dpi = 600);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Draws one more page of the paper, turned when landscape, on a surface of the whole page in
  // millimetres. False when it could not be drawn (a bad resolution or paper, or a document
  // already finished); the document is then unusable and finish() gives nothing.
  bool appendPage(const QPageSize& paper, bool landscape, const PageDrawer& draw);
  bool appendPage(const PageOptions& page, const PageDrawer& draw) { return appendPage(page.paper, page.landscape, draw); }
  int pageCount() const;
  // The document title its readers show (the survey of a delivery's PDF twin); set it before
  // the first page.
  void setTitle(const std::string& title);

  // True when the pages go through Qt's PDF writer: a text needed a face or a character
  // the page faces' files do not hold.
  bool drawnByPainter() const;
  // The document as the core's page drawing takes it.
  PageDocument& pages();

  // Ends the document: its bytes, or nothing when it has no page or a page failed.
  std::optional<QByteArray> finish();
  // Ends the document and writes it to path safely: a failure leaves any previous file.
  WriteResult write(const std::string& path);

 private:
  struct State;
  std::unique_ptr<State> d_;
};

}  // namespace kelvora
