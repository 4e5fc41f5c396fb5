#pragma once
// A survey that a delivery can take whole, for the tests of the package and its window.

#include <string>

#include "core/record/MeasurementRecord.h"

namespace kelvora::test {

// A survey logged every metre from 1 m to `depthM`, with water levels, so that it can be
// delivered.
inline MeasurementRecord deliverableSurvey(const std::string& name, const std::string& boring, float depthM = 20) {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
  rec.resetForNew("地下水検層解析図");
  rec.surveyName = name;
  rec.boringNo = boring;
  rec.boringDepth = depthM;
  rec.scaleText = "1/200";
  rec.testDate = "2026/10/14";
  rec.tester = "検層 太郎";
  rec.format.depthRange = {0, 0, depthM};
  rec.timeLabels = {"投入前", "投入直後", "5分後", "10分後", "", "", "", "", "", "", ""};
  for (int r = 0; r < static_cast<int>(depthM); ++r) {
    rec.depths[r] = static_cast<float>(r + 1);
    rec.resistivity[r][0] = 5.5f;
    rec.resistivity[r][1] = 0.45f;
    rec.resistivity[r][2] = 0.8f;
    rec.resistivity[r][3] = 1.6f;
  }
  for (int c = 0; c < kGridColumns; ++c) rec.waterLevels[c] = c < 4 ? 2.5f : noWaterLevel;
  rec.recountRows();
  return rec;
}

}  // namespace kelvora::test
