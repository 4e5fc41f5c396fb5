#pragma once
// Drawn pages as files: a PDF document of pages of their own paper each, written by the
// program's own PDF writer, and one page as a PDF, PNG or SVG file. Pictures (PNG, SVG), and a
// PDF whose texts need a face or character the page faces' files lack, are drawn by the GUI
// toolkit's painter, which the layer above installs (setPagePainter); without one a PDF is
// still written by the own writer (the missing characters show as empty boxes) and a picture
// cannot be made.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/draw/DrawingSurface.h"
#include "core/pdf/PdfPages.h"
#include "core/text/FileIO.h"

namespace kelvora {

enum class PageFileFormat { Pdf, Png, Svg };

// The format named by a path's extension (.pdf, .png, .svg in any letter case).
std::optional<PageFileFormat> pageFormatForPath(const std::string& path);

// A paper in millimetres, portrait.
struct PaperSize {
  double widthMm = 210.0;
  double heightMm = 297.0;
};
inline constexpr PaperSize kA4Paper{210.0, 297.0};

// The papers the batch tool offers by name (A4, A3, B4, B5 — the JIS B sizes — and Letter, in
// any letter case).
std::optional<PaperSize> paperByName(std::string_view name);

// A page: its paper, turned when landscape, and the resolution pen widths are pixels of.
struct PageSpec {
  PaperSize paper;
  bool landscape = false;
  int dpi = 600;
  double widthMm() const { return landscape ? paper.heightMm : paper.widthMm; }
  double heightMm() const { return landscape ? paper.widthMm : paper.heightMm; }
};

// Highest resolution of a page (pixels per inch).
inline constexpr int kMaxPageDpi = 2400;

// Draws on a surface of the whole page in millimetre units; gets the page size in mm.
using PageDrawer = std::function<void(DrawingSurface& surface, double widthMm, double heightMm)>;

// What the GUI toolkit's painter draws for this layer.
class PagePainter {
 public:
  virtual ~PagePainter() = default;
  // A PDF of the kept pages, drawn again operation by operation, titled `title`.
  virtual std::optional<std::string> pdf(const PdfPages::KeptPages& pages, int dpi,
                                         const std::string& title) = 0;
  // One page as a PNG or SVG picture, or as a PDF drawn through the painter.
  virtual std::optional<std::string> picture(PageFileFormat format, const PageSpec& page, const PageDrawer& draw) = 0;
  // The installed family the painter draws texts of a face name of the drawing rules in
  // ("" when it cannot tell).
  virtual std::string familyDrawnFor(const std::string& faceName) {
    (void)faceName;
    return {};
  }
};

// The painter of this process (none until the layer above installs one). A function that
// makes it on first use may be installed instead, so that a program that never needs it never
// loads the toolkit.
void setPagePainter(PagePainter* painter);
void setPagePainterMaker(std::function<PagePainter*()> maker);
PagePainter* pagePainter();
// The painter if one was installed or made so far; never makes one.
PagePainter* pagePainterIfMade();

// While one lives, documents finished on this thread do not ask the painter (a worker thread
// must not start the GUI toolkit): one that needs it gives nothing and says so
// (PageDocument::deferredToPainter, deferredAny), to be drawn again where the painter may be
// used; so does a picture (renderPageFile of a PNG or SVG).
class PainterDeferral {
 public:
  PainterDeferral();
  ~PainterDeferral();
  PainterDeferral(const PainterDeferral&) = delete;
  PainterDeferral& operator=(const PainterDeferral&) = delete;
  static bool active();
  // True once a document finished on this thread while this one lived was deferred.
  bool deferredAny() const;

 private:
  unsigned long long deferredBefore_;
};

// A PDF document whose pages are appended in order, each of its own paper, at one resolution.
// Fonts are embedded. Nothing is written until write() or finish().
class PageDocument {
 public:
  // dpi: device pixels per inch of every page (pen widths are pixels at it), 1..2400.
  // keepForPainter: every page's operations are kept, so that the painter can draw them again
  // when a text turns out to need it; a caller that can draw the pages again itself (one page
  // whose drawer it holds) leaves that out and saves the copies. A document made while a
  // PainterDeferral lives keeps none: one that needs the painter is drawn again elsewhere.
  explicit PageDocument(int dpi = 600, bool keepForPainter = true);
  PageDocument(const PageDocument&) = delete;
  PageDocument& operator=(const PageDocument&) = delete;

  // Draws one more page of widthMm × heightMm on a surface of the whole page in millimetres.
  // False when it could not be drawn (a bad resolution or size, a drawer that ended the
  // document, or a document already finished); the document is then unusable.
  bool appendPage(double widthMm, double heightMm, const PageDrawer& draw);
  bool appendPage(const PageSpec& page, const PageDrawer& draw) { return appendPage(page.widthMm(), page.heightMm(), draw); }
  int pageCount() const { return pages_; }

  // A document for pages drawn on their own (on another thread, say) to be appended to this
  // one afterwards by appendPagesOf: of this one's resolution, keeping what it keeps for the
  // painter.
  std::unique_ptr<PageDocument> continuation() const;
  // Appends the pages of a continuation of this document, as though they had been drawn here
  // after its own: the document's bytes are the same. False, and this document unusable, when
  // one of them could not be drawn.
  bool appendPagesOf(PageDocument& later);

  // The document title its readers show; set it before the first page.
  void setTitle(const std::string& title) { title_ = title; }
  // True when some text needs a face or character the page faces' files lack: finish() then
  // asks the painter.
  bool needsPainter() const { return !own_.complete(); }

  // Ends the document: its bytes, or nothing when it has no page, a page failed, or it needs
  // the painter while a PainterDeferral lives. With `sideBySide`, the pages' streams are
  // compressed as its tasks.
  std::optional<std::string> finish(const SideBySide& sideBySide = {});
  bool deferredToPainter() const { return deferred_; }
  // Ends the document and writes it to path safely: a failure leaves any previous file.
  WriteResult write(const std::string& path);

 private:
  int dpi_;
  bool keepForPainter_;
  PdfPages own_;
  std::string title_;
  int pages_ = 0;
  bool failed_ = false;
  bool finished_ = false;
  bool deferred_ = false;
  std::optional<std::string> bytes_;
};

// The bytes of one page file, or nothing when the page could not be drawn (a resolution
// outside 1..2400 dpi, a picture without a painter, or one too large to hold).
std::optional<std::string> renderPageFile(PageFileFormat format, const PageSpec& page, const PageDrawer& draw);

// Renders the page and writes it to path safely: a failure leaves any previous file.
WriteResult writePageFile(const std::string& path, PageFileFormat format, const PageSpec& page, const PageDrawer& draw);

}  // namespace kelvora
