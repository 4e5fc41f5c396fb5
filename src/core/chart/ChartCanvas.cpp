#include "core/chart/ChartCanvas.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

// The longest side of any paper the chart is drawn on (A0), for a surface without a size.
constexpr float kLongestPaperMm = 1189.0f;

}  // namespace

ChartCanvas::ChartCanvas(DrawingSurface& surface, float pageScale) : s_(surface), k_(pageScale) {
  const float side = std::max(std::fabs(s_.ScaleWidth()), std::fabs(s_.ScaleHeight())) / k_;
  paperMm_ = std::isfinite(side) && side > 0.0f ? side : kLongestPaperMm;
}

std::string_view ChartCanvas::onPaper(std::string_view text, float smallestPt, int lines) {
  return textOnPaper(s_, text, smallestPt * k_, paperMm_ * k_ * static_cast<float>(std::max(lines, 1)));
}

}  // namespace kelvora
