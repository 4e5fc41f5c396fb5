#pragma once
// A drawing surface that keeps every operation it is given, for tests and benchmarks.
//
// Fixed text metrics, so that tests can state exact positions: with em = size in points
// × 25.4 ÷ 72 millimetres, a half-width character (ASCII, half-width katakana) is 0.5 em
// wide, every other character 1 em; a line is 1 em high, whatever the font.

#include <vector>

#include "core/draw/DrawingSurface.h"

namespace kelvora {

class RecordingSurface : public DrawingSurface {
 public:
  // A drawable area of the given size in millimetres at pixelsPerInch (A4 portrait at
  // 600 dpi by default), in millimetre units with the origin at its top-left corner.
  explicit RecordingSurface(double widthMm = 210.0, double heightMm = 297.0, double pixelsPerInch = 600.0);

  const std::vector<SurfaceOp>& ops() const { return ops_; }
  void clearRecording() { ops_.clear(); }

  // The fixed metrics above, for tests that compute an expected position.
  static double emMm(float sizePt) { return sizePt * 25.4 / 72.0; }
  static double textWidthMm(std::string_view line, float sizePt);

 protected:
  double deviceWidthMm() const override { return widthMm_; }
  double deviceHeightMm() const override { return heightMm_; }
  double devicePixelsPerMm() const override { return pixelsPerInch_ / 25.4; }
  TextExtentMm measureText(std::string_view line, const std::string& fontName, float sizePt) const override;
  void draw(const SurfaceOp& op) override { ops_.push_back(op); }

 private:
  double widthMm_, heightMm_, pixelsPerInch_;
  std::vector<SurfaceOp> ops_;
};

}  // namespace kelvora
