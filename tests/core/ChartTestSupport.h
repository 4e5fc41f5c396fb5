#pragma once
// Reading a recorded chart page back in page units: millimetres from the left frame edge and
// above the plot bottom (the chart is drawn at page scale 1, so a surface y is minus the
// page y).

#include <cmath>
#include <string>
#include <vector>

#include "core/chart/ChartPage.h"
#include "core/draw/RecordingSurface.h"
#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora::testing {

struct PageLine {
  float x1, y1, x2, y2;
  int widthPx, style;
  Rgb color;
  SurfaceOp::Kind kind;
};

struct PageText {
  std::string text;
  float left, top;  // page mm; top is above the plot bottom
  std::string font;
  float sizePt;
  Rgb color;
};

inline std::vector<PageLine> pageLines(const RecordingSurface& s, SurfaceOp::Kind kind = SurfaceOp::Kind::Segment) {
  std::vector<PageLine> out;
  for (const auto& op : s.ops())
    if (op.kind == kind) out.push_back({op.x1, -op.y1, op.x2, -op.y2, op.widthPx, op.style, op.color, op.kind});
  return out;
}

inline std::vector<PageText> pageTexts(const RecordingSurface& s) {
  std::vector<PageText> out;
  for (const auto& op : s.ops())
    if (op.kind == SurfaceOp::Kind::Text) out.push_back({op.text, op.x1, -op.y1, op.fontName, op.fontSizePt, op.color});
  return out;
}

inline std::vector<PageText> textsEqual(const RecordingSurface& s, const std::string& text) {
  std::vector<PageText> out;
  for (const auto& t : pageTexts(s))
    if (t.text == text) out.push_back(t);
  return out;
}

inline bool near(float a, float b, float tol = 1e-3f) { return std::fabs(a - b) <= tol; }

// A segment between the two points, in either direction.
inline bool hasSegment(const std::vector<PageLine>& lines, float x1, float y1, float x2, float y2, float tol = 1e-3f) {
  for (const auto& l : lines) {
    if (near(l.x1, x1, tol) && near(l.y1, y1, tol) && near(l.x2, x2, tol) && near(l.y2, y2, tol)) return true;
    if (near(l.x1, x2, tol) && near(l.y1, y2, tol) && near(l.x2, x1, tol) && near(l.y2, y1, tol)) return true;
  }
  return false;
}

inline const PageLine* findSegment(const std::vector<PageLine>& lines, float x1, float y1, float x2, float y2,
                                   float tol = 1e-3f) {
  for (const auto& l : lines)
    if (near(l.x1, x1, tol) && near(l.y1, y1, tol) && near(l.x2, x2, tol) && near(l.y2, y2, tol)) return &l;
  return nullptr;
}
// The result points into the list: a temporary list would leave it dangling.
const PageLine* findSegment(std::vector<PageLine>&& lines, float x1, float y1, float x2, float y2,
                            float tol = 1e-3f) = delete;

// Fixed metrics of the recording surface in page mm.
inline float widthAt(const std::string& text, float sizePt) {
  return static_cast<float>(RecordingSurface::textWidthMm(text, sizePt));
}
inline float heightAt(float sizePt) { return static_cast<float>(RecordingSurface::emMm(sizePt)); }

// A new document with a depth range and scale, every column unused but for the labels given.
struct ChartFixture {
  MeasurementRecord record;
  AppSettings settings;
  ChartFixture(float from = 0, float to = 20, float denominator = 100) {
    record.applyStartupDefaults();
    record.resetForNew(settings.startupChartName);
    record.scaleDenominator = denominator;
    record.format.depthRange = {1, from, to};
  }
  float plotHeight() const { return (record.format.depthRange[2] - record.format.depthRange[1]) * 1000.0f / record.scaleDenominator; }
  float depthToY(float d) const {
    return plotHeight() - (d - record.format.depthRange[1]) * 1000.0f / record.scaleDenominator;
  }
  RecordingSurface draw(ChartPageSetup setup = {}, std::optional<DepthSection> section = std::nullopt) {
    RecordingSurface s;
    drawAnalysisChart(s, record, settings, setup, section);
    return s;
  }
};

}  // namespace kelvora::testing
