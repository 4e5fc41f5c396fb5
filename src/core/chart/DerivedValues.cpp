#include "core/chart/DerivedValues.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>

#include "core/text/NumberText.h"

namespace kelvora {
namespace {

// A double result stored in single precision. A value beyond the single-precision range is
// held as the largest finite value of its sign, so that no infinity reaches the axis or the
// sums (an infinite axis maximum would never end its tick loop); a NaN, which finite inputs
// cannot give, is held as 0.
float toSingle(double v) {
  if (std::isnan(v)) return 0.0f;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

int signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

int clampKind(int kind) { return std::clamp(kind, kPlotChange, kPlotRecovery); }

// The first n characters of a UTF-8 text (fewer when the text is shorter).
std::string_view firstCharacters(std::string_view text, int n) {
  std::size_t pos = 0;
  for (int count = 0; count < n && pos < text.size(); ++count) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return text.substr(0, pos);
}

int wholeMinutes(std::string_view text) {
  const double v = roundHalfEven(leadingNumber(text));
  if (!(v >= -2e9 && v <= 2e9)) return 0;  // no minute; keeps the cast defined
  return static_cast<int>(v);
}

void computePlotValues(DerivedValues& dv, const MeasurementRecord& rec) {
  for (int k = 0; k < kTimeColumns; ++k) {
    if (!rec.columnInUse(k)) continue;
    for (int i = 0; i <= dv.lastRow; ++i) {
      const auto& r = rec.resistivity[i];
      double v = 0;
      switch (dv.kind) {
        case kPlotChange:
          v = k <= 1 ? r[k] : static_cast<double>(r[k]) - static_cast<double>(r[1]);
          break;
        case kPlotMeasured:
          v = r[k];
          break;
        default:
          // A row without its value before injection has no ratio; it stays 0 and is marked.
          v = (k == 0 || r[0] == 0.0f) ? 0.0 : static_cast<double>(r[k]) / static_cast<double>(r[0]);
          break;
      }
      dv.plotValues[i][k] = toSingle(v);
    }
  }
}

void computeDataMax(DerivedValues& dv, const MeasurementRecord& rec) {
  float m = 1.0f;
  for (int k = 0; k < kTimeColumns; ++k) {
    if (!rec.columnInUse(k)) continue;
    if (dv.kind == kPlotRecovery && k == 0) continue;
    for (int i = 0; i <= dv.lastRow; ++i) {
      if (dv.ratioUndefined[i]) continue;
      m = std::max(m, dv.plotValues[i][k]);
    }
  }
  dv.dataMax = std::ceil(m);
}

void computeFlowSums(DerivedValues& dv, const MeasurementRecord& rec) {
  const auto& pv = dv.plotValues;
  for (int k = 3; k < kTimeColumns; ++k) {
    if (!rec.columnInUse(k)) continue;
    for (int i = 1; i <= dv.lastRow - 1; ++i) {
      double d = 0;
      const double above = pv[i - 1][k], here = pv[i][k], below = pv[i + 1][k];
      if (pv[i][k - 1] < pv[i][k] && signOf(above - here) == signOf(here - below)) {
        d = toSingle(above - here) *
            static_cast<double>(signOf(static_cast<double>(rec.depths[i - 1]) - rec.depths[i]));
      }
      // The sum at column 2 and at an empty column is 0, so a gap restarts the sum.
      dv.flowSum[i][k] = toSingle(static_cast<double>(dv.flowSum[i][k - 1]) + d);
    }
  }
}

}  // namespace

std::vector<int> flowClassesOf(const std::vector<float>& sums) {
  std::vector<int> out(sums.size(), 0);
  if (sums.size() < 2) return out;
  const auto [a, b] = std::minmax_element(sums.begin(), sums.end());
  const float lower = 0.2f * *a;
  const float upper = 0.3f * *b;
  for (std::size_t i = 0; i < sums.size(); ++i) out[i] = sums[i] < lower ? -1 : (sums[i] > upper ? 1 : 0);
  return out;
}

std::vector<int> neighbourFilter(const std::vector<int>& c) {
  const std::size_t n = c.size();
  std::vector<int> out(n, 0);
  if (n < 2) return out;
  out[0] = c[0] == c[1] ? c[0] : 0;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (c[i] != c[i - 1] && c[i] != c[i + 1])
      out[i] = c[i - 1] == c[i + 1] ? c[i - 1] : 0;
    else
      out[i] = c[i];
  }
  out[n - 1] = c[n - 1] == c[n - 2] ? c[n - 1] : 0;
  return out;
}

std::vector<int> directionCodes(const std::vector<int>& sc) {
  const std::size_t n = sc.size();
  std::vector<int> out(n, kDirectionNone);
  if (n < 2) return out;
  // nextClass[i]: the first non-zero class in rows i..n-1, 0 when none.
  std::vector<int> nextClass(n + 1, 0);
  for (std::size_t i = n; i-- > 0;) nextClass[i] = sc[i] != 0 ? sc[i] : nextClass[i + 1];
  int previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int code = kDirectionNone;
    if (sc[i] == 1) {
      code = kDirectionUp;
      previous = 1;
    } else if (sc[i] == -1) {
      code = kDirectionDown;
      previous = -1;
    } else if (previous == 1) {
      code = kDirectionLeft;
    } else if (previous == -1) {
      code = kDirectionRight;
    } else {
      const int ahead = nextClass[i + 1];
      code = ahead == -1 ? kDirectionLeft : (ahead == 1 ? kDirectionRight : kDirectionNone);
    }
    out[i] = code;
  }
  return out;
}

DerivedValues computeDerivedValues(const MeasurementRecord& record, const AppSettings&, int kind) {
  DerivedValues dv;
  dv.kind = clampKind(kind);
  dv.lastRow = std::clamp<int>(record.lastRow, -1, kMaxRow);

  for (int i = 0; i <= dv.lastRow; ++i) {
    dv.ratioUndefined[i] = dv.kind == kPlotRecovery && record.resistivity[i][0] == 0.0f;
    dv.rowPlotted[i] = record.resistivity[i][1] != 0.0f && !dv.ratioUndefined[i];
  }
  computePlotValues(dv, record);
  computeDataMax(dv, record);
  dv.axisMax = axisMaxFor(dv, record);

  for (int k = 3; k < kTimeColumns; ++k)
    if (record.columnInUse(k)) dv.lastFlowColumn = k;
  // The flow-direction steps read the rows on both sides of rows 0 and lastRow; with fewer
  // than two rows in use there is no profile, and every sum, class and code stays 0.
  if (dv.lastRow < 1) return dv;
  computeFlowSums(dv, record);
  const std::size_t rows = static_cast<std::size_t>(dv.lastRow) + 1;
  std::vector<float> sums(rows, 0.0f);
  if (dv.lastFlowColumn >= 0)
    for (std::size_t i = 0; i < rows; ++i) sums[i] = dv.flowSum[i][dv.lastFlowColumn];
  const std::vector<int> classes = flowClassesOf(sums);
  const std::vector<int> smoothed = neighbourFilter(classes);
  const std::vector<int> codes = directionCodes(smoothed);
  std::copy(classes.begin(), classes.end(), dv.flowClass.begin());
  std::copy(smoothed.begin(), smoothed.end(), dv.smoothedClass.begin());
  std::copy(codes.begin(), codes.end(), dv.flowDirection.begin());
  return dv;
}

float axisMaxFor(const DerivedValues& values, const MeasurementRecord& record) {
  if (record.format.plotMax > 0 && values.kind != kPlotRecovery) return record.format.plotMax;
  return values.dataMax;
}

int elapsedMinutes(const MeasurementRecord& record, int col) {
  if (col < 2 || col >= kTimeColumns) return 0;
  const std::string& label = record.timeLabels[col];
  if (label.empty()) return 0;
  const int two = wholeMinutes(firstCharacters(label, 2));
  if (isJudgedMinute(two)) return two;
  return wholeMinutes(firstCharacters(label, 3));
}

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

namespace {

// judgeCell for a column whose minute is already read; row and column are in range.
int judgeAtMinute(DerivedValues& values, const MeasurementRecord& record, const AppSettings& settings, int row,
                  int col, int minutes) {
  const float v = values.plotValues[row][col];
  // The thresholds are in Ω·m: the change is converted with the record's factor.
  const float c = toSingle(static_cast<double>(v) * record.format.conversionFactor);
  int level = kLevelNone;
  bool latent = false;
  switch (minutes) {
    case 30:
      if (c >= 1.0f) {
        level = kLevelLatent;
        latent = true;
      }
      if (c >= 2.0f) level = kLevelSemiDetermined;
      if (c >= 10.0f) level = kLevelDetermined;
      break;
    case 60: {
      if (c >= 2.0f) {
        level = kLevelLatent;
        latent = true;
      }
      if (c >= 5.0f) level = kLevelSemiDetermined;
      // Back at the criterion share of the value before injection. A row without that value
      // has nothing to come back to and is not judged recovered.
      const float before = record.resistivity[row][0];
      const float target = toSingle(static_cast<double>(before) * settings.recoveryCriterion);
      if (before != 0.0f && record.resistivity[row][col] >= target) level = kLevelDetermined;
      break;
    }
    case 120:
      if (c >= 3.0f) {
        level = kLevelLatent;
        latent = true;
      }
      if (v >= 1.0f) level = kLevelSemiDetermined;
      break;
    case 240:
      if (c >= 5.0f) {
        level = kLevelLatent;
        latent = true;
      }
      break;
  }
  if (latent) ++values.latentCount[row];
  return level;
}

}  // namespace

int judgeCell(DerivedValues& values, const MeasurementRecord& record, const AppSettings& settings, int row,
              int col) {
  if (row < 0 || row > values.lastRow || row > kMaxRow) return kLevelNone;
  const int minutes = elapsedMinutes(record, col);
  if (!isJudgedMinute(minutes)) return kLevelNone;
  return judgeAtMinute(values, record, settings, row, col, minutes);
}

std::vector<ColumnJudgement> runJudgementPass(DerivedValues& values, const MeasurementRecord& record,
                                              const AppSettings& settings) {
  values.latentCount.fill(0);
  std::vector<ColumnJudgement> out;
  if (values.kind != kPlotChange || settings.autoJudge == 0) return out;
  for (int k = 2; k < kTimeColumns; ++k) {
    const int minutes = elapsedMinutes(record, k);
    if (!isJudgedMinute(minutes)) continue;
    ColumnJudgement j;
    j.column = k;
    j.minutes = minutes;
    j.levels.reserve(static_cast<std::size_t>(values.lastRow + 1));
    for (int i = 0; i <= values.lastRow; ++i) j.levels.push_back(judgeAtMinute(values, record, settings, i, k, minutes));
    out.push_back(std::move(j));
  }
  return out;
}

}  // namespace kelvora
