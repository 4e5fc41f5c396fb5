/*
 * Turns page drawers into PDF, PNG or SVG bytes and files, drawing a PDF with the program's own
 * writer first and turning to the installed painter when that writer reports its texts incomplete.
 * PageDocument gathers pages through appendPage or appendPagesOf until finish closes it and keeps
 * the bytes for later calls. renderPageFile handles a single page, so it can hand the same drawer
 * to the painter. The painter is shared by the process behind a mutex, while the deferral counters
 * belong to each thread.
 */
#include "core/pdf/PageDocument.h"

#include <cctype>
#include <cmath>
#include <mutex>

namespace kelvora {

namespace {

// A dot before the last slash belongs to a folder name: "out.v2/page" gives an empty string,
// "out.v2/Page.PDF" gives "pdf".
std::string lowerExtension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string e = path.substr(dot + 1);
  for (char& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return e;
}

struct PainterSlot {
  std::mutex mutex;
  PagePainter* painter = nullptr;
  std::function<PagePainter*()> maker;
};

PainterSlot& painterSlot() {
  static PainterSlot slot;
  return slot;
}

bool usableSize(double widthMm, double heightMm) {
  return std::isfinite(widthMm) && std::isfinite(heightMm) && widthMm > 0 && heightMm > 0 && widthMm < 10000 &&
         heightMm < 10000;
}

}  // namespace

std::optional<PageFileFormat> pageFormatForPath(const std::string& path) {
  const std::string e = lowerExtension(path);
  if (e == "pdf") return PageFileFormat::Pdf;
  if (e == "png") return PageFileFormat::Png;
  if (e == "svg") return PageFileFormat::Svg;
  return std::nullopt;
}

std::optional<PaperSize> paperByName(std::string_view name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (n == "A4") return PaperSize{210.0, 297.0};
  if (n == "A3") return PaperSize{297.0, 420.0};
  if (n == "B4") return PaperSize{257.0, 364.0};
  if (n == "B5") return PaperSize{182.0, 257.0};
  if (n == "LETTER") return PaperSize{215.9, 279.4};
  return std::nullopt;
}

void setPagePainter(PagePainter* painter) {
  PainterSlot& s = painterSlot();
  const std::lock_guard<std::mutex> lock(s.mutex);
  s.painter = painter;
}

void setPagePainterMaker(std::function<PagePainter*()> maker) {
  PainterSlot& s = painterSlot();
  const std::lock_guard<std::mutex> lock(s.mutex);
  s.maker = std::move(maker);
}

PagePainter* pagePainter() {
  PainterSlot& s = painterSlot();
  const std::lock_guard<std::mutex> lock(s.mutex);
  // The maker runs with the mutex held, so two threads cannot both make a painter. It must not
  // call these painter functions itself, because the mutex is not recursive.
  if (!s.painter && s.maker) {
    s.painter = s.maker();
    s.maker = nullptr;  // asked once: a painter that cannot be made is not tried again
  }
  return s.painter;
}

PagePainter* pagePainterIfMade() {
  PainterSlot& s = painterSlot();
  const std::lock_guard<std::mutex> lock(s.mutex);
  return s.painter;
}

namespace {
// A count rather than a flag, so that nested deferrals stay active until the outermost one ends.
thread_local int deferrals = 0;
// Only ever incremented; a deferral compares it with the value it saw at its start.
thread_local unsigned long long deferredDocuments = 0;
}  // namespace

PainterDeferral::PainterDeferral() : deferredBefore_(deferredDocuments) { ++deferrals; }
PainterDeferral::~PainterDeferral() { --deferrals; }
bool PainterDeferral::active() { return deferrals > 0; }
bool PainterDeferral::deferredAny() const { return deferredDocuments != deferredBefore_; }

// Under a deferral a document that needs the painter is drawn again elsewhere: its operations
// are not kept.
PageDocument::PageDocument(int dpi, bool keepForPainter)
    : dpi_(dpi), keepForPainter_(keepForPainter && !PainterDeferral::active()),
      own_(dpi >= 1 && dpi <= kMaxPageDpi ? dpi : 600) {
  own_.keepOperations(keepForPainter_);
}

bool PageDocument::appendPage(double widthMm, double heightMm, const PageDrawer& draw) {
  if (failed_ || finished_) return false;
  // The constructor gives own_ 600 dpi in place of a resolution out of range, so the test is on
  // dpi_ as requested: a document asked for 0 dpi fails at its first page.
  if (dpi_ < 1 || dpi_ > kMaxPageDpi || !usableSize(widthMm, heightMm)) {
    failed_ = true;
    return false;
  }
  DrawingSurface& surface = own_.beginPage(widthMm, heightMm);
  surface.Cls();
  draw(surface, widthMm, heightMm);
  // A drawer that ended the page (EndDoc) has ended the document with it.
  if (own_.ended()) {
    failed_ = true;
    return false;
  }
  ++pages_;
  return true;
}

std::unique_ptr<PageDocument> PageDocument::continuation() const {
  auto later = std::make_unique<PageDocument>(dpi_, false);
  // Set after construction, so that the pages keep what this document keeps even when a deferral
  // is active on the calling thread.
  later->keepForPainter_ = keepForPainter_;
  later->own_.keepOperations(keepForPainter_);
  later->own_.keepTextRuns(true);
  return later;
}

bool PageDocument::appendPagesOf(PageDocument& later) {
  if (failed_ || finished_) return false;
  if (later.failed_ || later.finished_ || later.dpi_ != dpi_) {
    failed_ = true;
    return false;
  }
  own_.append(later.own_);
  pages_ += later.pages_;
  // The pages now count here; marking the continuation finished makes its own finish() give
  // nothing and stops it from being appended twice.
  later.pages_ = 0;
  later.finished_ = true;
  return true;
}

std::optional<std::string> PageDocument::finish(const SideBySide& sideBySide) {
  if (!finished_) {
    finished_ = true;
    if (!failed_ && pages_ > 0) {
      own_.setTitle(title_);
      // finished_ is already set, so a deferred document stays without bytes even if finish() is
      // called again after the deferral ends; its pages have to be drawn into a new document.
      if (!own_.complete() && PainterDeferral::active()) {
        deferred_ = true;
        ++deferredDocuments;
        return std::nullopt;
      }
      if (!own_.complete() && keepForPainter_)
        if (PagePainter* painter = pagePainter()) bytes_ = painter->pdf(own_.operations(), dpi_, title_);
      // Reached when the painter was not needed, not available or gave nothing.
      if (!bytes_) bytes_ = own_.finish({}, sideBySide);
    }
  }
  if (failed_ || !bytes_ || bytes_->empty()) return std::nullopt;
  return bytes_;
}

WriteResult PageDocument::write(const std::string& path) {
  const auto bytes = finish();
  if (!bytes) return {false, 0, "the page could not be drawn"};
  return writeFileAtomically(path, *bytes);
}

std::optional<std::string> renderPageFile(PageFileFormat format, const PageSpec& page, const PageDrawer& draw) {
  if (page.dpi < 1 || page.dpi > kMaxPageDpi) return std::nullopt;
  if (format == PageFileFormat::Pdf) {
    // One page: when its texts need the painter, it draws the page again from the drawer.
    PageDocument doc(page.dpi, false);
    if (!doc.appendPage(page, draw)) return std::nullopt;
    // Under a deferral this is skipped and doc.finish() below counts the document as deferred. It
    // is also the fallback when the painter gives no bytes.
    if (doc.needsPainter() && !PainterDeferral::active())
      if (PagePainter* painter = pagePainter())
        if (auto bytes = painter->picture(PageFileFormat::Pdf, page, draw)) return bytes;
    return doc.finish();
  }
  // A picture is the painter's alone: not on a thread that must not start it.
  if (PainterDeferral::active()) {
    // Counted here because no PageDocument exists for a picture, so that deferredAny() reports it
    // too.
    ++deferredDocuments;
    return std::nullopt;
  }
  PagePainter* painter = pagePainter();
  if (!painter) return std::nullopt;
  return painter->picture(format, page, draw);
}

WriteResult writePageFile(const std::string& path, PageFileFormat format, const PageSpec& page, const PageDrawer& draw) {
  const auto bytes = renderPageFile(format, page, draw);
  if (!bytes) return {false, 0, "the page could not be drawn"};
  return writeFileAtomically(path, *bytes);
}

}  // namespace kelvora
