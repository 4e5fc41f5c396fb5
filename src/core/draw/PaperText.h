#pragma once
// Cutting a user's text to what can reach the paper, before it is measured or drawn.

#include <cstddef>
#include <string_view>

#include "core/draw/DrawingSurface.h"

namespace kelvora {

// The longest user text a drawing hands to the surface, in bytes.
inline constexpr std::size_t kMaxPaperTextBytes = 4096;

// The part of a text that can reach the paper when it is printed on the surface at
// smallestSize (the smallest font size it is printed at, as FontSize takes it) or larger: the
// whole text unless, even at that size, it runs beyond paperSide (the paper's longer side, in
// the surface's units) or has more lines than that side holds; then the text up to and
// including the character that crosses (whole UTF-8 characters). What lies beyond cannot
// print, so every text that fits is drawn exactly as it is, and the time of a page does not
// depend on how long a text is. A text of more than kMaxPaperTextBytes bytes is cut there
// whatever it measures (only zero-width characters could still fit). The surface's font size
// is left as it was.
std::string_view textOnPaper(DrawingSurface& surface, std::string_view text, float smallestSize, float paperSide);

}  // namespace kelvora
