/*
 * Moves the option values between a pending copy and the texts of the dialog's boxes, and judges
 * single values on the way. Showing and collecting use the same index-to-field mapping for titles
 * and the same box order for numbers, so both directions must change together. Number boxes are
 * collected without a range check, which is a separate call.
 */
#include "core/dialogs/OptionsForm.h"

#include <cmath>
#include <limits>

#include "core/text/NumberText.h"

namespace kelvora {

namespace {

// A template so that the const and non-const overloads share one mapping; auto& takes its
// constness from p.
template <typename Options>
auto& titleOf(Options& p, int i) {
  switch (i) {
    case 1: return p.stratumTitle;
    case 2: return p.waterLevelTitle;
    case 3: return p.chartKindTitles[0];
    case 4: return p.chartKindTitles[1];
    case 5: return p.chartKindTitles[2];
    case 6: return p.judgementTitle;
    case 7: return p.depthUnitLabel;
    case 8: return p.resistivityUnit;
    case 9: return p.noWaterLevelText;
    default: return p.startupChartName;
  }
}

}  // namespace

std::string& optionTitle(PendingOptions& p, int i) { return titleOf(p, i); }
const std::string& optionTitle(const PendingOptions& p, int i) { return titleOf(p, i); }

OptionTexts optionTexts(const PendingOptions& p) {
  OptionTexts t;
  for (int i = 0; i < kOptionTitleBoxes; ++i) t.titles[static_cast<std::size_t>(i)] = optionTitle(p, i);
  t.numbers[0] = format(p.frameLineWidths[0], "0");
  t.numbers[1] = format(p.frameLineWidths[1], "0");
  // The fraction is shown in per cent; in double, so that 0.95f gives 95 and not 94.99….
  t.numbers[2] = format(static_cast<double>(p.recoveryCriterion) * 100.0, "0");
  t.numbers[3] = shortestSingle(p.conversionFactor);
  return t;
}

void collectOptionTexts(const OptionTexts& t, PendingOptions& p) {
  // Assigns through the reference that optionTitle returns, straight into the field of p.
  for (int i = 0; i < kOptionTitleBoxes; ++i) optionTitle(p, i) = t.titles[static_cast<std::size_t>(i)];
  p.frameLineWidths[0] = toInt16HalfEven(typedLeadingNumber(t.numbers[0]));
  p.frameLineWidths[1] = toInt16HalfEven(typedLeadingNumber(t.numbers[1]));
  p.recoveryCriterion = static_cast<float>(typedLeadingNumber(t.numbers[2]) / 100.0);
  p.conversionFactor = static_cast<float>(typedLeadingNumber(t.numbers[3]));
}

std::string optionNumberOnLeaving(int i, std::string_view text) {
  return formatOnLeaving(text, i >= 0 && i < kFactorBox ? "0" : "");
}

bool optionNumberOutOfRange(int i, std::string_view text) {
  const double v = typedLeadingNumber(text);
  if (i < 0 || i >= kFactorBox) return false;
  if (!std::isfinite(v)) return true;
  // The limit applies after the division: 1e40 per cent is 1e38 and fits, 1e41 is 1e39 and does
  // not.
  if (i == 2) return std::fabs(v / 100.0) > static_cast<double>(std::numeric_limits<float>::max());
  const double r = roundHalfEven(v);
  return r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max();
}

std::string conversionCaption(std::string_view unit) { return "( " + std::string(unit) + " → Ω･ｍ )"; }

// The mask drops everything above the 24 colour bits first, so a value with bits only up there
// counts as black and becomes 65536.
std::int32_t storableJudgementColor(std::int32_t rgb) { return (rgb & 0xFFFFFF) == 0 ? 65536 : rgb & 0xFFFFFF; }

// Tested in single precision, so a number like 1e-50, which narrows to 0, is refused as well.
bool conversionFactorRefused(float factor) { return factor == 0.0f || !std::isfinite(factor); }

}  // namespace kelvora
