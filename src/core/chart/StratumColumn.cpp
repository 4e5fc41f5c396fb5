// The stratum column (地層区分): a boundary line at the bottom of every layer, its depth in
// the left half and the layer name in the right half, written vertically when it is Japanese
// and the layer is tall enough, otherwise on one or two lines.

#include <algorithm>
#include <cmath>
#include <string>

#include "core/chart/ChartParts.h"
#include "core/draw/Utf8Chars.h"
#include "core/text/NumberText.h"

namespace kelvora {

int digitCount(float v) {
  const float a = std::fabs(v);
  int n = 1;
  for (float limit = 10.0f; n < 8 && a >= limit; limit *= 10.0f) ++n;
  return n + (v < 0.0f ? 1 : 0);
}

namespace {

// A depth label at font size 9 with its decimal point at about x 5.5 mm.
void depthLabel(ChartCanvas& c, float depthM, float top) {
  c.size(9);
  c.printAt(5.5f - 1.6f * static_cast<float>(digitCount(depthM)), top, format(depthM, "0.00"));
}

std::string joinChars(const std::vector<std::string_view>& chars, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to && i < chars.size(); ++i) s += chars[i];
  return s;
}

void layerName(ChartContext& ctx, const std::string& name, float top, float bottom, float thicknessMm) {
  ChartCanvas& c = ctx.canvas;
  const auto chars = utf8Chars(name);
  const std::size_t n = chars.size();
  const float nf = static_cast<float>(n);
  if (codePointOf(chars[0]) > 126 && thicknessMm / nf > 3.5f) {
    const float pitch = thicknessMm / (nf + 1.0f);
    const float size = std::min(pitch / 0.4f, 9.0f);
    c.size(size);
    for (std::size_t k = 1; k <= n; ++k)
      c.printCentredTop(15, ctx.depthToY(top) - static_cast<float>(k) * pitch + 0.35f * size / 2.0f, chars[k - 1]);
    return;
  }
  auto lineAt = [&](float depthM, const std::string& text, float size) {
    c.printCentredTop(15, ctx.depthToY(depthM) + 0.35f * size / 2.0f, text);
  };
  if (n < 5) {
    const float size = (10.0f / (nf + 1.0f)) / 0.35f;
    c.size(size);
    lineAt((top + bottom) / 2.0f, name, size);
  } else {
    const float size = (n <= 6 ? 2.5f : 2.0f) / 0.35f;
    const std::size_t split = n <= 6 ? 3 : 4;
    c.size(size);
    lineAt((2.0f * top + bottom) / 3.0f, joinChars(chars, 0, split), size);
    lineAt((top + 2.0f * bottom) / 3.0f, joinChars(chars, split, n <= 6 ? n : 8), size);
  }
}

}  // namespace

void drawStratumColumn(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  const MeasurementRecord& r = ctx.record;
  const float from = ctx.depthFrom, to = ctx.depthTo;
  c.font(kFontPGothic);
  c.color(kBlack);
  c.width(ctx.setup.thinWidthPx);
  c.style(0);

  float top = from > 0.0f ? from : 0.0f;
  if (from < 0.0f) {
    const float y = ctx.depthToY(0);
    c.line(0, y, 20, y);
    depthLabel(c, 0.0f, y + 3.2f);
  } else if (from > 0.0f) {
    depthLabel(c, from, ctx.frameY[1] - 0.1f);
  }

  float previousThickness = 100.0f;
  for (int i = 0; i < kLayerCount && r.layerDepths[i] != 0.0f; ++i) {
    const float depth = r.layerDepths[i];
    // Layers that end above the plotted range, or begin at or below its end, are left out;
    // a layer reaching into the range from above is drawn from depth from.
    if (depth <= from || top >= to) {
      top = depth;
      continue;
    }
    const float layerTop = std::max(top, from);
    const float bottom = depth > to ? to : depth;
    const float t = (bottom - layerTop) * 1000.0f / ctx.scaleDenominator;
    const float y = ctx.depthToY(bottom);
    c.line(0, y, 20, y);
    const bool below = t < 3.4f || (previousThickness < 3.4f && t < 6.9f);
    depthLabel(c, bottom, below ? y - 0.1f : y + 3.2f);
    // Written upright or on one or two lines, a name is printed at 4.3 points at the smallest.
    if (!r.layerNames[i].empty()) layerName(ctx, std::string(c.onPaper(r.layerNames[i], 4.0f)), layerTop, bottom, t);
    previousThickness = t;
    top = depth;
  }
}

}  // namespace kelvora
