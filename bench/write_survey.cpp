// Files for the scripts that time whole programs (bench/compare-peers.sh):
//   kelvora-bench-survey survey OUT.KVX     the benchmarks' full 801-row survey, its whole
//                                           depth range on one page at 1/1000
//   kelvora-bench-survey curves IN.KVX OUT  the chart's curves of a measurement file as a
//                                           whitespace-separated table for other plotting
//                                           programs: depth, then one column per drawn curve
//   kelvora-bench-survey delivery DIR N     N full surveys (every depth section of the chart
//                                           drawn) in four borings as DIR/S1000.KVX …, as
//                                           the package benchmark delivers them

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "BenchRecords.h"
#include "core/chart/DerivedValues.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/FileIO.h"

namespace {

using namespace kelvora;

int writeSurvey(const std::string& out) {
  MeasurementRecord record = bench::fullSurveyOnOnePage();
  const MeasurementWrite w = writeMeasurementFile(out, record);
  if (!w.write.ok) {
    std::cerr << "kelvora-bench-survey: cannot write " << out << ": " << w.write.reason << "\n";
    return 1;
  }
  return 0;
}

int writeCurves(const std::string& in, const std::string& out) {
  MeasurementRecord record;
  record.applyStartupDefaults();
  if (readMeasurementFile(in, record).stop == ReadStop::CannotOpen) {
    std::cerr << "kelvora-bench-survey: cannot read " << in << "\n";
    return 1;
  }
  record.recountRows();
  AppSettings settings;
  settings.setFactoryDefaults();
  const int kind = record.format.plotKind >= 0 && record.format.plotKind <= 2 ? record.format.plotKind : 0;
  const DerivedValues v = computeDerivedValues(record, settings, kind);
  std::ostringstream f;
  int curves = 0;
  for (int row = 0; row <= record.lastRow && row < kRowCount; ++row) {
    if (!v.rowPlotted[row]) continue;
    f << record.depths[row];
    curves = 0;
    for (int k = 0; k < kTimeColumns; ++k) {
      if (!record.columnInUse(k) || record.format.columnStyles[k].drawn == 0) continue;
      f << ' ' << v.plotValues[row][k];
      ++curves;
    }
    f << '\n';
  }
  const WriteResult w = writeFileAtomically(out, f.str());
  if (!w.ok) {
    std::cerr << "kelvora-bench-survey: cannot write " << out << ": " << w.reason << "\n";
    return 1;
  }
  std::cout << curves << "\n";  // the number of curve columns, for the plotting script
  return 0;
}

int writeDelivery(const std::string& folder, const std::string& count) {
  const int n = std::atoi(count.c_str());
  if (n < 1) {
    std::cerr << "kelvora-bench-survey: delivery takes a number of surveys from 1\n";
    return 2;
  }
  for (int i = 0; i < n; ++i) {
    MeasurementRecord rec = bench::fullSurveyRecord();
    rec.boringNo = "No." + std::to_string(i % 4 + 1);
    rec.format.depthRange = {0.0f, 0.0f, rec.boringDepth};
    const std::string out = folder + "/S" + std::to_string(1000 + i) + ".KVX";
    const MeasurementWrite w = writeMeasurementFile(out, rec);
    if (!w.write.ok) {
      std::cerr << "kelvora-bench-survey: cannot write " << out << ": " << w.write.reason << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "survey" && argc == 3) return writeSurvey(argv[2]);
  if (mode == "curves" && argc == 4) return writeCurves(argv[2], argv[3]);
  if (mode == "delivery" && argc == 4) return writeDelivery(argv[2], argv[3]);
  std::cerr << "usage: kelvora-bench-survey survey OUT.KVX | curves IN.KVX OUT | delivery DIR N\n";
  return 2;
}
