#pragma once
// The options of the options dialog (オプション設定) as one value: the chart titles and unit
// texts, the conversion factor, the frame line widths, the recovery criterion and the three
// judgement colours. The dialog edits such a copy; ＯＫ applies it to the live settings.
// Its factory values are the one table of option defaults: start-up gives them to the live
// settings before the settings file is read, and 初期値に戻す gives them to the dialog's copy.

#include <array>
#include <cstdint>
#include <string>

namespace kelvora {

struct AppSettings;
struct MeasurementRecord;

struct PendingOptions {
  std::string startupChartName;                // 起動時図名
  std::string stratumTitle;                    // 地層区分タイトル
  std::string waterLevelTitle;                 // 孔内水位タイトル
  std::array<std::string, 3> chartKindTitles;  // 図種別タイトル, index = plotKind
  std::string judgementTitle;                  // 判定タイトル
  std::string depthUnitLabel;                  // 深度単位
  std::string resistivityUnit;                 // 比抵抗単位 (held in the record)
  std::string noWaterLevelText;                // 水位なし時表示
  float conversionFactor = 0;                  // 比抵抗値換算係数 to Ω·m (held in the record)
  std::array<std::int16_t, 2> frameLineWidths{};  // thin, thick, pixels
  float recoveryCriterion = 0;                    // 還元判定基準, a fraction (0.95 = 95 %)
  // Latent, semi-determined and determined flow, as red + 256 × green + 65536 × blue and as
  // their red, green and blue components.
  std::array<std::int32_t, 3> judgementColors{};
  std::array<std::array<std::int16_t, 3>, 3> judgementRGB{};

  // Sets judgement colour j (0..2; others are ignored) and its components from an RGB value.
  void setJudgementColor(int j, std::int32_t rgb);

  bool operator==(const PendingOptions&) const = default;
};

// The factory values: the defaults of the settings file's keys for these options.
const PendingOptions& factoryOptions();

// 初期値に戻す: every field of p takes its factory value.
void setOptionDefaults(PendingOptions& p);

// The options as the live settings and the record hold them now (the dialog's opening copy).
PendingOptions currentOptions(const AppSettings& settings, const MeasurementRecord& record);

// Copies every option of p that AppSettings holds into settings (not the unit and factor).
void applyOptionSettings(const PendingOptions& p, AppSettings& settings);

// ＯＫ: copies every field of p into the live settings and the record's unit and factor. The
// unit and the factor are saved in the measurement file, so a change of either marks the
// record modified; the other options are not part of it.
void applyPendingOptions(const PendingOptions& p, AppSettings& settings, MeasurementRecord& record);

}  // namespace kelvora
