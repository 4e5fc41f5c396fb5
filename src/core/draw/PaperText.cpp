#include "core/draw/PaperText.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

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

std::string_view textOnPaper(DrawingSurface& s, std::string_view text, float smallestSize, float paperSide) {
  const float sizeBefore = s.FontSize();
  s.FontSize(smallestSize);
  // Lines below the paper's side at the smallest line height cannot print.
  const float lineHeight = s.TextHeight("Ａ");
  const double maxLines = lineHeight > 0.0f ? std::floor(paperSide / lineHeight) + 1.0 : 1.0;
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
  for (std::size_t len = boundaryAtOrBefore(text, std::min<std::size_t>(256, limit));;) {
    if (len == 0) len = boundaryAfter(text, 0);
    if (s.TextWidth(text.substr(0, len)) > paperSide) {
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
      if (s.TextWidth(text.substr(0, mid)) > paperSide) {
        crosses = mid;
      } else {
        fits = mid;
      }
    }
  }
  s.FontSize(sizeBefore);
  return text.substr(0, crossed ? crosses : limit);
}

}  // namespace kelvora
