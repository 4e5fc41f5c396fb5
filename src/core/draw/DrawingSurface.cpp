/*
 * Turns drawing calls in user units into operations that also carry device millimetres, and hands
 * each to the subclass's draw. Scale, font, colour and pen position are state kept between calls,
 * so the result of a call depends on what was set before it. Text is measured in millimetres and
 * converted back to user units to move the pen. Two free helpers work out dash lengths and trim
 * segments that reach far off the page.
 */
#include "core/draw/DrawingSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvora {

namespace {

std::vector<std::string_view> splitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Runs one step past the end so that the last line is pushed too. An empty text therefore gives
  // one empty line, and a final line break gives an extra empty one.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      // Skips the second half of a CR LF pair, which would otherwise count as a blank line.
      if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

}  // namespace

double DrawingSurface::unitMm(int mode) const {
  switch (mode) {
    case 1: return 25.4 / 1440.0;
    case 2: return 25.4 / 72.0;
    case 3: return 1.0 / devicePixelsPerMm();
    case 5: return 25.4;
    case 6: return 1.0;
    case 7: return 10.0;
    // Zero marks a mode without a fixed unit, which ScaleMode then ignores, leaving the current
    // scale untouched.
    default: return 0.0;
  }
}

void DrawingSurface::ScaleMode(int mode) {
  const double u = unitMm(mode);
  if (u <= 0) return;
  scaleMode_ = mode;
  left_ = 0;
  top_ = 0;
  width_ = static_cast<float>(deviceWidthMm() / u);
  height_ = static_cast<float>(deviceHeightMm() / u);
  mmPerUnitX_ = u;
  mmPerUnitY_ = u;
}

void DrawingSurface::ScaleWidth(float v) {
  if (!(v != 0.0f)) return;
  width_ = v;
  // The sign is kept: a negative width gives negative millimetres per unit, and x then grows to
  // the left.
  mmPerUnitX_ = deviceWidthMm() / v;
  scaleMode_ = kScaleUser;
}

void DrawingSurface::ScaleHeight(float v) {
  if (!(v != 0.0f)) return;
  height_ = v;
  mmPerUnitY_ = deviceHeightMm() / v;
  scaleMode_ = kScaleUser;
}

void DrawingSurface::Scale(float x1, float y1, float x2, float y2) {
  // Both axes are checked before either is changed, so a rejected call never leaves a half-set
  // scale. With Scale(0, 100, 100, 0), y = 100 is the top edge and y = 0 the bottom.
  if (!(x2 != x1) || !(y2 != y1)) return;
  ScaleWidth(x2 - x1);
  ScaleHeight(y2 - y1);
  left_ = x1;
  top_ = y1;
}

SurfaceOp DrawingSurface::resolved(SurfaceOp::Kind kind, float x1, float y1, float x2, float y2) const {
  SurfaceOp op;
  op.kind = kind;
  op.x1 = x1;
  op.y1 = y1;
  op.x2 = x2;
  op.y2 = y2;
  op.mmX1 = toMmX(x1);
  op.mmY1 = toMmY(y1);
  op.mmX2 = toMmX(x2);
  op.mmY2 = toMmY(y2);
  op.color = foreColor_;
  op.widthPx = drawWidth_;
  // Only the operation falls back to solid; DrawStyle() still returns the number that was set.
  op.style = (drawStyle_ >= 0 && drawStyle_ <= 2) ? drawStyle_ : 0;
  return op;
}

void DrawingSurface::Line(float x1, float y1, float x2, float y2, std::optional<Rgb> color, LineShape shape) {
  const SurfaceOp::Kind kind = shape == LineShape::Box         ? SurfaceOp::Kind::Box
                               : shape == LineShape::FilledBox ? SurfaceOp::Kind::FilledBox
                                                               : SurfaceOp::Kind::Segment;
  SurfaceOp op = resolved(kind, x1, y1, x2, y2);
  // A colour given here holds for this one operation and leaves ForeColor as it was.
  if (color) op.color = *color & 0xFFFFFF;
  draw(op);
  penX_ = x2;
  penY_ = y2;
}

void DrawingSurface::LineFromPen(float x2, float y2, std::optional<Rgb> color) { Line(penX_, penY_, x2, y2, color); }

void DrawingSurface::Print(std::string_view text, bool continuing) {
  const auto lines = splitTextLines(text);
  const float startX = penX_;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    // The pen goes after the line's last character, or to the next line: only the one measure
    // it needs is taken.
    const double widthMm = last && continuing ? measureText(lines[i], fontName_, fontSizePt_).width : 0;
    const double heightMm = last && continuing ? 0 : lineHeight(lines[i], fontName_, fontSizePt_);
    SurfaceOp op = resolved(SurfaceOp::Kind::Text, startX, penY_, startX, penY_);
    op.text = std::string(lines[i]);
    op.fontName = fontName_;
    op.fontSizePt = fontSizePt_;
    // An empty line draws nothing but still moves the pen down by its height.
    if (!lines[i].empty()) draw(op);
    if (last && continuing) {
      penX_ = startX + static_cast<float>(widthMm / mmPerUnitX_);
    } else {
      penY_ += static_cast<float>(heightMm / mmPerUnitY_);
      penX_ = last ? left_ : startX;
    }
  }
}

float DrawingSurface::TextWidth(std::string_view text) const {
  double w = 0;
  for (auto line : splitTextLines(text)) w = std::max(w, measureText(line, fontName_, fontSizePt_).width);
  return static_cast<float>(w / mmPerUnitX_);
}

float DrawingSurface::TextHeight(std::string_view text) const {
  double h = 0;
  for (auto line : splitTextLines(text)) h += lineHeight(line, fontName_, fontSizePt_);
  return static_cast<float>(h / mmPerUnitY_);
}

void DrawingSurface::Cls() {
  // These corners span the whole drawable area in whatever unit is current, even after the origin
  // was moved.
  draw(resolved(SurfaceOp::Kind::Clear, left_, top_, left_ + width_, top_ + height_));
  penX_ = left_;
  penY_ = top_;
}

std::optional<DashPx> dashPattern(int style, double penPx, double pxPerMm) {
  if (style != 1 && style != 2) return std::nullopt;
  const double onMm = style == 1 ? 1.5 : 0.12;
  const double offMm = style == 1 ? 0.75 : 0.4;
  const double unit = penPx > 0 ? penPx : 1;
  // Lengths are compared in pen widths, with one as the least. A dotted pen 3 px wide at 10 px per
  // mm would get 1.2 px on, which is raised to 3, and keeps its 4 px off.
  return DashPx{std::max(onMm * pxPerMm / unit, 1.0) * unit, std::max(offMm * pxPerMm / unit, 1.0) * unit};
}

bool cutSegmentToSquare(double& x1, double& y1, double& x2, double& y2, double limit) {
  if (std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)}) <= limit) return true;
  const double dx = x2 - x1, dy = y2 - y1;
  // Liang–Barsky: the segment is x1 + t·dx, y1 + t·dy for t in [enter, leave].
  const double p[4] = {-dx, dx, -dy, dy};
  // The sides are numbered 0 left, 1 right, 2 top, 3 bottom. A negative q means the start point
  // lies outside that side.
  const double q[4] = {x1 + limit, limit - x1, y1 + limit, limit - y1};
  double enter = 0, leave = 1;
  int enterSide = -1, leaveSide = -1;
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this side, so it is either wholly outside it or not limited by
    // it, and dividing by p would fail.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    // Keeps the latest entry and the earliest exit. From (-30, 0) to (10, 0) with limit 10, side 0
    // gives t = 20 / 40 = 0.5, so the cut start is (-10, 0). A side left at -1 means that end
    // needs no cut.
    if (p[k] < 0 && t > enter) enter = t, enterSide = k;
    if (p[k] > 0 && t < leave) leave = t, leaveSide = k;
  }
  // Entering after leaving means the segment passes beside the square.
  if (!(enter <= leave)) return false;
  // The end on a side of the square lies on it exactly: with ends very far off, t·dx alone
  // would lose the side's position to rounding.
  auto onSide = [&](double t, int side, double& x, double& y) {
    x = x1 + t * dx;
    y = y1 + t * dy;
    if (side == 0 || side == 2) (side == 0 ? x : y) = -limit;
    if (side == 1 || side == 3) (side == 1 ? x : y) = limit;
  };
  // The new ends are built in copies because onSide still reads x1 and y1; writing the first end
  // back early would shift the second.
  double ax = x1, ay = y1, bx = x2, by = y2;
  if (enterSide >= 0) onSide(enter, enterSide, ax, ay);
  if (leaveSide >= 0) onSide(leave, leaveSide, bx, by);
  x1 = ax, y1 = ay, x2 = bx, y2 = by;
  return true;
}

// Changes no scale, font or pen position itself.
void DrawingSurface::EndDoc() { draw(resolved(SurfaceOp::Kind::EndPage, 0, 0, 0, 0)); }

}  // namespace kelvora
