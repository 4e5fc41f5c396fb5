/*
 * Builds the factory option values once and carries options between a PendingOptions copy and the
 * live AppSettings and MeasurementRecord. One copying template serves both directions:
 * currentOptions fills a copy from the settings, and applyOptionSettings writes it back. The
 * resistivity unit and conversion factor lie in record.format, so currentOptions and
 * applyPendingOptions move these two themselves.
 */
#include "core/record/PendingOptions.h"

#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora {

void PendingOptions::setJudgementColor(int j, std::int32_t rgb) {
  if (j < 0 || j > 2) return;
  const auto i = static_cast<std::size_t>(j);
  // The mask drops anything above 24 bits, so the value kept matches the three components below:
  // 33023 is stored as it is and splits into {255, 128, 0}.
  judgementColors[i] = rgb & 0xFFFFFF;
  judgementRGB[i] = {static_cast<std::int16_t>(rgb & 0xFF), static_cast<std::int16_t>((rgb >> 8) & 0xFF),
                     static_cast<std::int16_t>((rgb >> 16) & 0xFF)};
}

const PendingOptions& factoryOptions() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid; setOptionDefaults copies from it.
  static const PendingOptions defaults = [] {
    PendingOptions p;
    p.startupChartName = "地下水検層解析図";
    p.stratumTitle = "地層区分";
    p.waterLevelTitle = "孔内水位";
    p.chartKindTitles = {"比抵抗値変化量(kΩ･cm)", "比抵抗測定値(kΩ･cm)", "比抵抗値回復率(％)"};
    p.judgementTitle = "判定(分後)";
    p.depthUnitLabel = "(GL-m)";
    p.resistivityUnit = "kΩ･cm";
    p.noWaterLevelText = "なし";
    p.conversionFactor = 10.0f;
    p.frameLineWidths = {2, 3};
    p.recoveryCriterion = 0.95f;
    // The colours as their components, the RGB values made from them.
    const std::array<std::array<int, 3>, 3> rgb = {{{255, 255, 0}, {255, 128, 0}, {255, 0, 0}}};
    for (int j = 0; j < 3; ++j) {
      const auto& c = rgb[static_cast<std::size_t>(j)];
      p.setJudgementColor(j, c[0] + 256 * c[1] + 65536 * c[2]);
    }
    return p;
  }();
  return defaults;
}

void setOptionDefaults(PendingOptions& p) { p = factoryOptions(); }

namespace {

// The options AppSettings holds, copied field by field; PendingOptions names them alike.
template <typename From, typename To>
void copySettingsOptions(const From& from, To& to) {
  // A field added here is carried both into the dialog's copy and back, so it must exist under the
  // same name in both types.
  to.startupChartName = from.startupChartName;
  to.stratumTitle = from.stratumTitle;
  to.waterLevelTitle = from.waterLevelTitle;
  to.chartKindTitles = from.chartKindTitles;
  to.judgementTitle = from.judgementTitle;
  to.depthUnitLabel = from.depthUnitLabel;
  to.noWaterLevelText = from.noWaterLevelText;
  to.frameLineWidths = from.frameLineWidths;
  to.recoveryCriterion = from.recoveryCriterion;
  to.judgementColors = from.judgementColors;
  to.judgementRGB = from.judgementRGB;
}

}  // namespace

PendingOptions currentOptions(const AppSettings& s, const MeasurementRecord& record) {
  PendingOptions p;
  copySettingsOptions(s, p);
  p.resistivityUnit = record.format.resistivityUnit;
  p.conversionFactor = record.format.conversionFactor;
  return p;
}

void applyOptionSettings(const PendingOptions& p, AppSettings& s) { copySettingsOptions(p, s); }

void applyPendingOptions(const PendingOptions& p, AppSettings& settings, MeasurementRecord& record) {
  applyOptionSettings(p, settings);
  ChartFormat& f = record.format;
  // Compared as stored: a factor read back from the box as the same single is no change.
  if (f.resistivityUnit != p.resistivityUnit || !(f.conversionFactor == p.conversionFactor)) record.modified = true;
  // Assigned only after the comparison above, which needs the record's old values. An unchanged
  // pair leaves modified as it was; it is not cleared here.
  f.resistivityUnit = p.resistivityUnit;
  f.conversionFactor = p.conversionFactor;
}

}  // namespace kelvora
