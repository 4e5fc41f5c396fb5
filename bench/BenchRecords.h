#pragma once
// The record the benchmarks work on: every one of the 801 rows and all ten time columns in
// use, 0.25 m apart, with two flow layers whose values grow with time (so the flow sums,
// classes and judgement have work to do), header texts, a two-line note and water levels.

#include <cmath>

#include "core/record/MeasurementRecord.h"

namespace kelvora::bench {

inline MeasurementRecord fullSurveyRecord() {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
  rec.resetForNew("地下水検層解析図");
  rec.surveyName = "○○地区地下水調査業務";
  rec.boringNo = "No.1";
  rec.testDate = "2026/10/14";
  rec.tester = "検層 太郎";
  rec.notes = "食塩 2kg 投入。\r\n孔内洗浄後に測定。";
  rec.boringDepth = 200.25f;
  rec.timeLabels = {"投入前", "投入直後", "5分後", "10分後", "20分後", "30分後", "60分後", "90分後", "120分後",
                    "240分後", ""};
  for (int r = 0; r < kRowCount; ++r) {
    const float depth = 0.25f * static_cast<float>(r + 1);
    rec.depths[r] = depth;
    const float layer =
        std::exp(-std::pow((depth - 50.0f) / 4.0f, 2.0f)) + std::exp(-std::pow((depth - 140.0f) / 6.0f, 2.0f));
    rec.resistivity[r][0] = 5.4f + 0.002f * static_cast<float>(r % 17);
    rec.resistivity[r][1] = 0.45f;
    for (int c = 2; c < kTimeColumns; ++c)
      rec.resistivity[r][c] = 0.45f + 0.01f * static_cast<float>(c) + layer * 0.6f * static_cast<float>(c);
  }
  for (int c = 0; c < kTimeColumns; ++c) rec.waterLevels[c] = 3.0f + 0.01f * static_cast<float>(c);
  rec.recountRows();
  return rec;
}

// The full survey with its whole depth range on one page (scale 1/1000): 801 points on each
// of ten curves, as a chart program would draw them side by side.
inline MeasurementRecord fullSurveyOnOnePage() {
  MeasurementRecord rec = fullSurveyRecord();
  rec.scaleText = "1/1000";
  rec.scaleDenominator = 1000;
  rec.format.depthRange = {1, 0, 200.25f};
  return rec;
}

}  // namespace kelvora::bench
