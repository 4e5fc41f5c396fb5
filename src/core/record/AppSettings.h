#pragma once
// Application-wide settings, kept between runs in the settings file KVRSET.INI.
// The four values shared with the record (time labels, scale denominator, resistivity unit,
// conversion factor) live once, in the MeasurementRecord.

#include <array>
#include <cstdint>
#include <string>

namespace kelvora {

// The constructor gives every field except the printer choice its factory value; the options
// of the options dialog take theirs from the one table of core/record/PendingOptions.h.
struct AppSettings {
  std::string stratumTitle;
  std::string waterLevelTitle;
  std::string depthUnitLabel;
  std::array<std::string, 3> chartKindTitles;  // index = plotKind
  std::string judgementTitle;
  std::string startupChartName;
  std::int16_t titleOnTop = 1;
  std::string noWaterLevelText;
  std::array<std::int32_t, 3> judgementColors{};                // latent, semi-determined, determined
  std::array<std::array<std::int16_t, 3>, 3> judgementRGB{};    // red, green, blue of each
  float recoveryCriterion = 0;                                  // fraction
  std::array<std::int16_t, 2> frameLineWidths{};                // thin, thick, pixels
  std::int16_t autoJudge = 1;
  std::int16_t flowDirectionAnalysis = 0;

  // The printer choice: device name and the printer's paper size, bin and orientation codes.
  std::string printerName;
  std::int16_t paperSize = 9;
  std::int16_t paperBin = 7;
  std::int16_t orientation = 1;
  std::int16_t copies = 1;  // not stored

  AppSettings() { setFactoryDefaults(); }

  // Every field except the printer choice takes its factory value.
  void setFactoryDefaults();
};

}  // namespace kelvora
