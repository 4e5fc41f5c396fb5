#pragma once
// Pages drawn through the drawing interface and written as a PDF document by the program
// itself, without a GUI toolkit: lines and boxes as vector paths, texts in the page faces
// (core/pdf/PageFonts.h) embedded as subsets of the glyphs used, with a map back to the
// characters so that the text can be searched and copied.
//
// Pen widths are device pixels at the document's resolution, as on every other surface, so
// a page looks as it does on a printer of that resolution.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/draw/DrawingSurface.h"

namespace kelvora {

class PageFonts;

// Runs every task and returns when all are done: side by side on other threads where the
// caller has them (the batch tool's workers), else one after the other.
using SideBySide = std::function<void(std::vector<std::function<void()>>& tasks)>;

class PdfPages {
 public:
  // Returns the bytes compressed as a zlib (FlateDecode) stream, or an empty string to store
  // them as they are. Without one every stream is compressed with libdeflate (core/pdf/Flate.h).
  using Compressor = std::function<std::string(std::string_view bytes)>;

  // pixelsPerInch: the resolution pen widths are pixels of (1..2400).
  explicit PdfPages(double pixelsPerInch = 600.0, PageFonts* fonts = nullptr);
  ~PdfPages();
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;

  void setTitle(std::string title) { title_ = std::move(title); }
  void setCreator(std::string creator) { creator_ = std::move(creator); }
  // Keeps every page's operations (see operations()), for drawing them again elsewhere.
  void keepOperations(bool keep) { keepOps_ = keep; }
  // Keeps where each text of a page names its face and glyphs, so that the pages can be
  // appended to another document (append()).
  void keepTextRuns(bool keep) { keepRuns_ = keep; }

  // Appends the pages of `later`, drawn on their own (on another thread, say) with the same
  // resolution and faces and keeping their text runs, as though they had been drawn here after
  // this document's pages: each of its faces and glyphs takes the number its first use would
  // have taken here, so the document's bytes are those of drawing every page here in order.
  // `later` is left without pages.
  void append(PdfPages& later);

  // Begins a page of the size in millimetres; the surface, in millimetres with the origin at
  // the page's top-left corner, stays valid until the next page begins or the document ends.
  // A side that is no positive number is that of A4 portrait; one longer than 200 inches (the
  // most PDF readers take) is held at 200 inches.
  DrawingSurface& beginPage(double widthMm, double heightMm);
  int pageCount() const { return static_cast<int>(pages_.size()); }

  // False once a text was drawn in a face that is not installed, or with a character its face
  // lacks: the document does not show that text as drawn (it is still written).
  bool complete() const { return complete_; }
  // True once a page was ended as a print job (EndDoc): nothing more can be drawn.
  bool ended() const { return ended_; }

  struct KeptPage {
    double widthMm = 0, heightMm = 0;
    std::deque<SurfaceOp> ops;
  };
  // A deque: a page's operations stay where they are as pages are added.
  using KeptPages = std::deque<KeptPage>;
  const KeptPages& operations() const { return kept_; }

  // The document's bytes (an empty string when it has no page). With `sideBySide` (and the
  // own compression), the pages' streams are compressed as its tasks.
  std::string finish(const Compressor& compress = {}, const SideBySide& sideBySide = {});

 private:
  class Surface;
  struct FaceUse;
  // A text of a page's content: where its face resource number and its glyph codes (four
  // hexadecimal digits each) stand.
  struct TextRun {
    std::size_t resourceAt = 0, resourceLength = 0;
    std::size_t codesAt = 0, codes = 0;
    std::size_t face = 0;  // in faces_
  };
  struct Page {
    double widthPt = 0, heightPt = 0;
    std::string content;
    std::vector<TextRun> runs;  // with keepTextRuns only
  };
  FaceUse* faceFor(const std::string& faceName);

  double pixelsPerInch_;
  PageFonts* fonts_;
  std::string title_, creator_ = "Kelvora";
  bool keepOps_ = false;
  bool keepRuns_ = false;
  bool complete_ = true;
  bool ended_ = false;
  std::vector<Page> pages_;
  KeptPages kept_;
  std::vector<std::unique_ptr<FaceUse>> faces_;
  std::unique_ptr<Surface> surface_;
};

}  // namespace kelvora
