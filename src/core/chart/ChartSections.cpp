#include "core/chart/ChartSections.h"

#include <cmath>

namespace kelvora {

namespace {

constexpr float kHeaderMm = 40.0f;          // column-title row and header table above the plot
constexpr float kNameAboveFrameMm = 7.0f;   // chart name's top above the frame (titleOnTop)
constexpr float kCreditAboveFrameMm = 4.0f; // credit text's top above the frame
// Plot heights are single-precision millimetres: a range that fits exactly must not be cut
// for a rounding error.
constexpr double kFitToleranceMm = 1e-3;
// A last section shorter than this is the rounding of a whole-metre end, not a page.
constexpr double kSliverM = 1e-4;

bool drawable(float fromM, float toM, float scaleDenominator) {
  return std::isfinite(fromM) && std::isfinite(toM) && toM > fromM && std::isfinite(scaleDenominator) &&
         scaleDenominator > 0.0f;
}

double neededMm(float fromM, float toM, float scaleDenominator) {
  return (static_cast<double>(toM) - fromM) * 1000.0 / scaleDenominator;
}

}  // namespace

float chartPlotRoomMm(const MeasurementRecord& record, const AppSettings& settings, float pageHeightMm) {
  const float above = settings.titleOnTop != 0 ? kNameAboveFrameMm : kCreditAboveFrameMm;
  return pageHeightMm - (static_cast<float>(record.format.bottomMargin) + 5.0f) - kHeaderMm - above -
         kChartTopClearanceMm;
}

ChartFit chartFit(const MeasurementRecord& record, const AppSettings& settings, float pageHeightMm) {
  ChartFit f;
  const auto [from, to] = chartDepthRange(record);
  f.range = {from, to};
  f.scaleDenominator = record.scaleDenominator;
  f.availableMm = chartPlotRoomMm(record, settings, pageHeightMm);
  if (!drawable(f.range.fromM, f.range.toM, f.scaleDenominator)) return f;
  const double needed = neededMm(f.range.fromM, f.range.toM, f.scaleDenominator);
  f.neededMm = static_cast<float>(needed);
  f.fits = needed <= f.availableMm + kFitToleranceMm;
  return f;
}

std::vector<DepthSection> chartSections(float fromM, float toM, float scaleDenominator, float plotRoomMm) {
  const std::vector<DepthSection> whole = {{fromM, toM}};
  if (!drawable(fromM, toM, scaleDenominator) || !std::isfinite(plotRoomMm)) return whole;
  if (neededMm(fromM, toM, scaleDenominator) <= plotRoomMm + kFitToleranceMm) return whole;
  // Whole metres a page holds.
  const double perPage = std::floor(static_cast<double>(plotRoomMm) * scaleDenominator / 1000.0 + 1e-9);
  if (perPage < 1.0) return whole;
  const double from = fromM, to = toM;
  if ((to - from) / perPage > kMaxChartSections) return whole;

  std::vector<DepthSection> sections;
  double start = from;
  double end = std::floor(from) + perPage;
  while (to - end > kSliverM) {
    sections.push_back({static_cast<float>(start), static_cast<float>(end)});
    start = end;
    end += perPage;
  }
  sections.push_back({static_cast<float>(start), toM});
  return sections;
}

std::vector<DepthSection> chartSections(const MeasurementRecord& record, const AppSettings& settings,
                                        float pageHeightMm) {
  const auto [from, to] = chartDepthRange(record);
  return chartSections(from, to, record.scaleDenominator, chartPlotRoomMm(record, settings, pageHeightMm));
}

}  // namespace kelvora
