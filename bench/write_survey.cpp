// Writes the benchmarks' full 801-row survey, on one page at 1/1000, as a measurement file,
// for the scripts that time whole programs on it (bench/compare-peers.sh).
//   kelvora-bench-survey OUT.KVX

#include <iostream>

#include "BenchRecords.h"
#include "core/record/MeasurementFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kelvora-bench-survey OUT.KVX\n";
    return 2;
  }
  kelvora::MeasurementRecord record = kelvora::bench::fullSurveyOnOnePage();
  const kelvora::MeasurementWrite w = kelvora::writeMeasurementFile(argv[1], record);
  if (!w.write.ok) {
    std::cerr << "kelvora-bench-survey: cannot write " << argv[1] << ": " << w.write.reason << "\n";
    return 1;
  }
  return 0;
}
