#include "core/record/AppSettings.h"

namespace kelvora {

void AppSettings::setFactoryDefaults() {
  stratumTitle = "地層区分";
  waterLevelTitle = "孔内水位";
  depthUnitLabel = "(GL-m)";
  chartKindTitles = {"比抵抗値変化量(kΩ･cm)", "比抵抗測定値(kΩ･cm)", "比抵抗値回復率(％)"};
  judgementTitle = "判定(分後)";
  startupChartName = "地下水検層解析図";
  titleOnTop = 1;
  noWaterLevelText = "なし";
  judgementColors = {65535, 33023, 255};
  judgementRGB = {{{255, 255, 0}, {255, 128, 0}, {255, 0, 0}}};
  recoveryCriterion = 0.95f;
  frameLineWidths = {2, 3};
  autoJudge = 1;
  flowDirectionAnalysis = 0;
}

}  // namespace kelvora
