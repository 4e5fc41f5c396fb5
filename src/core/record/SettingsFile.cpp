/*
 * Turns key=value lines into settings and record values, and back. readSettings loads the lines
 * and hands them to applySettingsLines, which writes each recognised value straight into the
 * caller's objects; a key the file lacks leaves its field as it was, so defaults must be in place
 * before reading. Judgement colours are settled only after the last line, since they may come from
 * either of two sets of keys. writeSettings sends the lines of settingsLines to the file, and the
 * key names must agree in both directions.
 */
#include "core/record/SettingsFile.h"

#include <string_view>

#include "core/text/NumberText.h"

namespace kelvora {
namespace {

// Bounds both the file read in readSettings and the loop in applySettingsLines, which may also be
// given a longer list directly.
constexpr std::size_t kLinesConsidered = 101;

std::int16_t wholeNumber(const std::string& v) { return toInt16HalfEven(leadingNumber(v)); }

// Old keys that set one component of a judgement colour: {key, colour, component}.
struct ComponentKey {
  std::string_view key;
  int colour;
  int component;
};
// Colour is the index into judgementColors and component the index within judgementRGB, red first:
// "JunKakuteiGrn" sets judgementRGB[1][1].
constexpr ComponentKey kComponentKeys[] = {
    {"SenzaiRed", 0, 0},     {"SenzaiGrn", 0, 1},     {"SenzaiBlu", 0, 2},
    {"JunKakuteiRed", 1, 0}, {"JunKakuteiGrn", 1, 1}, {"JunKakuteiBlu", 1, 2},
    {"KakuteiRed", 2, 0},    {"KakuteiGrn", 2, 1},    {"KakuteiBlu", 2, 2},
};

}  // namespace

PrinterKeysRead applySettingsLines(const std::vector<std::string>& lines, AppSettings& s, MeasurementRecord& rec) {
  PrinterKeysRead printerKeys;
  // An old file gives a judgement colour only by its components; it stands in for the colour
  // key it does not have.
  bool colourKey[3] = {false, false, false};
  // One component key is enough to set a colour's flag; components without a key keep the values
  // the settings held before.
  bool componentKey[3] = {false, false, false};
  const std::size_t count = lines.size() < kLinesConsidered ? lines.size() : kLinesConsidered;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    if (line.empty()) break;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Keys are compared exactly, including letter case and spaces, so "scale=" or "Scale ="
    // matches nothing. When a key occurs twice, the later line wins.
    const std::string key = line.substr(0, eq);
    const std::size_t eq2 = line.find('=', eq + 1);
    // "Column=A=B" gives the value "A", and "Column=" gives an empty one, which still overwrites
    // the field.
    const std::string value = line.substr(eq + 1, eq2 == std::string::npos ? std::string::npos : eq2 - eq - 1);

    if (key == "Scale") {
      rec.scaleDenominator = scaleDenominatorOf(value);
    } else if (key == "Column") {
      s.stratumTitle = value;
    } else if (key == "Siken0") {
      s.waterLevelTitle = value;
    } else if (key == "Tani1") {
      s.depthUnitLabel = value;
    } else if (key == "Tani2") {
      rec.format.resistivityUnit = value;
    } else if (key == "Sakuzuchi0" || key == "Sakuzuchi1" || key == "Sakuzuchi2") {
      s.chartKindTitles[static_cast<std::size_t>(key.back() - '0')] = value;
    } else if (key == "Zumei1") {
      s.judgementTitle = value;
    } else if (key == "Zuban1") {
      s.startupChartName = value;
    } else if (key == "ZuIchi") {
      s.titleOnTop = wholeNumber(value);
    } else if (key == "Suiinasi") {
      s.noWaterLevelText = value;
    } else if (key.size() == 6 && key.compare(0, 5, "Jikan") == 0 && key[5] >= '0' && key[5] <= '9') {
      // The length and digit tests keep the index within 0..9.
      rec.timeLabels[static_cast<std::size_t>(key[5] - '0')] = value;
    } else if (key == "HanteiColor1" || key == "HanteiColor2" || key == "HanteiColor3") {
      // The keys count from 1 and the array from 0: "HanteiColor2" gives j = 1.
      const std::size_t j = static_cast<std::size_t>(key.back() - '1');
      s.judgementColors[j] = toInt32HalfEven(leadingNumber(value));
      colourKey[j] = true;
    } else if (key == "Kangen") {
      s.recoveryCriterion = static_cast<float>(leadingNumber(value));
    } else if (key == "LineWidth1") {
      s.frameLineWidths[0] = wholeNumber(value);
    } else if (key == "LineWidth2") {
      s.frameLineWidths[1] = wholeNumber(value);
    } else if (key == "AutoJudge") {
      s.autoJudge = wholeNumber(value);
    } else if (key == "FlawAnalys") {
      s.flowDirectionAnalysis = wholeNumber(value);
    } else if (key == "BEDcoefficient") {
      rec.format.conversionFactor = static_cast<float>(leadingNumber(value));
    } else if (key == "ApliPrinter") {
      s.printerName = value;
      // Marks that the key was present, even when its value is empty.
      printerKeys.printerName = true;
    } else if (key == "ApliPSize") {
      s.paperSize = wholeNumber(value);
      printerKeys.paperSize = true;
    } else if (key == "ApliPBin") {
      s.paperBin = wholeNumber(value);
      printerKeys.paperBin = true;
    } else if (key == "ApliPOrient") {
      s.orientation = wholeNumber(value);
      printerKeys.orientation = true;
    } else {
      for (const auto& c : kComponentKeys) {
        if (key == c.key) {
          s.judgementRGB[c.colour][c.component] = wholeNumber(value);
          componentKey[c.colour] = true;
        }
      }
    }
  }
  for (int j = 0; j < 3; ++j) {
    // Rebuilds in two cases: the colour is 0, even if its own key said so, or only component keys
    // were read, where the colour still held is an earlier one. With "SenzaiGrn=128" alone and
    // earlier components {255, 255, 0}, colour 0 becomes 255 + 256 × 128 = 33023.
    if (s.judgementColors[j] == 0 || (!colourKey[j] && componentKey[j])) {
      const auto& c = s.judgementRGB[j];
      s.judgementColors[j] = c[0] + 256 * c[1] + 65536 * c[2];
    }
  }
  return printerKeys;
}

std::vector<std::string> settingsLines(const AppSettings& s, const MeasurementRecord& rec, bool modernOS) {
  std::vector<std::string> out;
  out.reserve(35);
  // The "1/" belongs to the value, so on reading scaleDenominatorOf receives text such as "1/200".
  out.push_back("Scale=1/" + format(rec.scaleDenominator, "0"));
  out.push_back("Column=" + s.stratumTitle);
  out.push_back("Siken0=" + s.waterLevelTitle);
  out.push_back("Tani1=" + s.depthUnitLabel);
  out.push_back("Tani2=" + rec.format.resistivityUnit);
  for (int k = 0; k < 3; ++k) out.push_back("Sakuzuchi" + std::to_string(k) + "=" + s.chartKindTitles[k]);
  out.push_back("Zumei1=" + s.judgementTitle);
  out.push_back("Zuban1=" + s.startupChartName);
  out.push_back("ZuIchi=" + format(s.titleOnTop, "0"));
  out.push_back("Suiinasi=" + s.noWaterLevelText);
  // The reader accepts exactly one digit after "Jikan", so this numbering works only while
  // kTimeColumns is at most 10.
  for (int c = 0; c < kTimeColumns; ++c) out.push_back("Jikan" + std::to_string(c) + "=" + rec.timeLabels[c]);
  // Only the combined colours are written, not the component keys, so reading this file back takes
  // the components only for a colour of 0.
  for (int j = 0; j < 3; ++j) out.push_back("HanteiColor" + std::to_string(j + 1) + "=" + format(s.judgementColors[j], "0"));
  out.push_back("Kangen=" + format(s.recoveryCriterion, "0.00"));
  out.push_back("LineWidth1=" + format(s.frameLineWidths[0], "0"));
  out.push_back("LineWidth2=" + format(s.frameLineWidths[1], "0"));
  out.push_back("AutoJudge=" + format(s.autoJudge, "0"));
  out.push_back("FlawAnalys=" + format(s.flowDirectionAnalysis, "0"));
  out.push_back("BEDcoefficient=" + format(rec.format.conversionFactor, "0.00"));
  // Without these lines, a later read of the file leaves all four PrinterKeysRead flags false.
  if (modernOS) {
    out.push_back("ApliPrinter=" + s.printerName);
    out.push_back("ApliPSize=" + format(s.paperSize, "0"));
    out.push_back("ApliPBin=" + format(s.paperBin, "0"));
    out.push_back("ApliPOrient=" + format(s.orientation, "0"));
  }
  return out;
}

SettingsRead readSettings(const std::string& path, AppSettings& settings, MeasurementRecord& record) {
  SettingsRead r;
  LineFileRead file = readLineFile(path, kLinesConsidered);
  // Returns before settings or record are touched, with opened still false and clean still at its
  // initial true; check opened first.
  if (!file.opened) return r;
  r.opened = true;
  r.clean = file.clean;
  // The lines are applied even when clean is false; that flag only informs the caller.
  r.printerKeys = applySettingsLines(file.lines, settings, record);
  return r;
}

LineFileWrite writeSettings(const std::string& path, const AppSettings& settings, const MeasurementRecord& record,
                            bool modernOS) {
  // The lines come from the current values alone, so unknown keys and old component keys of an
  // earlier file are not carried over.
  return writeLineFile(path, settingsLines(settings, record, modernOS));
}

}  // namespace kelvora
