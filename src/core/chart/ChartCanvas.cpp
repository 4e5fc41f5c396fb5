#include "core/chart/ChartCanvas.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

// The longest side of any paper the chart is drawn on (A0), for a surface without a size.
constexpr float kLongestPaperMm = 1189.0f;

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The largest character boundary of text at or before byte position i.
std::size_t boundaryAtOrBefore(std::string_view text, std::size_t i) {
  if (i >= text.size()) return text.size();
  while (i > 0 && continuationByte(text[i])) --i;
  return i;
}

// The smallest character boundary of text after byte position i.
std::size_t boundaryAfter(std::string_view text, std::size_t i) {
  if (i >= text.size()) return text.size();
  ++i;
  while (i < text.size() && continuationByte(text[i])) ++i;
  return i;
}

}  // namespace

ChartCanvas::ChartCanvas(DrawingSurface& surface, float pageScale) : s_(surface), k_(pageScale) {
  const float side = std::max(std::fabs(s_.ScaleWidth()), std::fabs(s_.ScaleHeight())) / k_;
  paperMm_ = std::isfinite(side) && side > 0.0f ? side : kLongestPaperMm;
}

std::string_view ChartCanvas::onPaper(std::string_view text, float smallestPt) {
  const float sizeBefore = s_.FontSize();
  size(smallestPt);
  // Lines below the paper's side at the smallest line height cannot print.
  const float lineMm = heightMm("Ａ");
  const double maxLines = lineMm > 0.0f ? std::floor(paperMm_ / lineMm) + 1.0 : 1.0;
  std::size_t limit = boundaryAtOrBefore(text, kMaxPaperTextBytes);
  double lines = 1;
  for (std::size_t i = 0; i < limit; ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    if (text[i] == '\r' && i + 1 < limit && text[i + 1] == '\n') ++i;
    if (++lines > maxLines) {
      limit = i;
      break;
    }
  }

  // Widths grow with the prefix: measure prefixes of doubling length until one crosses the
  // paper, then search between the last that fits and it for the first crossing character.
  std::size_t fits = 0;
  std::size_t crosses = limit;
  bool crossed = false;
  for (std::size_t len = boundaryAtOrBefore(text, std::min<std::size_t>(256, limit));; ) {
    if (len == 0) len = boundaryAfter(text, 0);
    if (widthMm(text.substr(0, len)) > paperMm_) {
      crosses = len;
      crossed = true;
      break;
    }
    fits = len;
    if (len >= limit) break;
    len = std::min(limit, boundaryAtOrBefore(text, len * 2));
    if (len <= fits) len = boundaryAfter(text, fits);
  }
  if (crossed) {
    while (boundaryAfter(text, fits) < crosses) {
      std::size_t mid = boundaryAtOrBefore(text, fits + (crosses - fits) / 2);
      if (mid <= fits) mid = boundaryAfter(text, fits);
      if (widthMm(text.substr(0, mid)) > paperMm_) {
        crosses = mid;
      } else {
        fits = mid;
      }
    }
  }
  s_.FontSize(sizeBefore);
  return text.substr(0, crossed ? crosses : limit);
}

}  // namespace kelvora
