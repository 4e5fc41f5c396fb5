#include "core/chart/DerivedValues.h"

namespace kelvora {

DerivedValues computeDerivedValues(const MeasurementRecord&, const AppSettings&, int kind) {
  DerivedValues v;
  v.kind = kind < 0 ? 0 : (kind > 2 ? 2 : kind);
  return v;
}

float axisMaxFor(const DerivedValues& values, const MeasurementRecord&) { return values.dataMax; }

int elapsedMinutes(const MeasurementRecord&, int) { return 0; }

bool isJudgedMinute(int minutes) { return minutes == 30 || minutes == 60 || minutes == 120 || minutes == 240; }

int judgementSubColumn(int minutes) {
  switch (minutes) {
    case 30: return 0;
    case 60: return 1;
    case 120: return 2;
    case 240: return 3;
    default: return -1;
  }
}

int judgeCell(DerivedValues&, const MeasurementRecord&, const AppSettings&, int, int) { return kLevelNone; }

std::vector<ColumnJudgement> runJudgementPass(DerivedValues& values, const MeasurementRecord&, const AppSettings&) {
  values.latentCount.fill(0);
  return {};
}

}  // namespace kelvora
