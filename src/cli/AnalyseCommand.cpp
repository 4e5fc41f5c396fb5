// analyse: the derived values and the flow judgement of a measurement file, as the chart
// computes them before it draws.

#include <iostream>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "core/chart/DerivedValues.h"
#include "core/strata/StratumLink.h"

namespace kelvora::cli {
namespace {

// Matches exact lower-case names only; any other text gives nullopt, which runAnalyse turns into a
// usage error.
std::optional<int> kindNamed(const std::string& name) {
  if (name == "change") return kPlotChange;
  if (name == "measured") return kPlotMeasured;
  if (name == "recovery") return kPlotRecovery;
  return std::nullopt;
}

// lastRow is inclusive, so 2 writes three values and -1 writes an empty array; values must reach
// at least index lastRow.
template <typename Array>
void writeRows(JsonWriter& j, const char* key, const Array& values, int lastRow) {
  j.key(key).beginArray();
  for (int i = 0; i <= lastRow; ++i) j.value(values[i]);
  j.endArray();
}

// The row arrays all run from 0 to dv.lastRow, so one index means the same row in each of them.
// The judgement array is separate, with one object for each judged column.
void writeAnalysisJson(std::ostream& out, const DerivedValues& dv, const std::vector<ColumnJudgement>& judged,
                       bool complete) {
  JsonWriter j(out);
  j.beginObject();
  j.key("complete").value(complete);
  j.key("kind").value(dv.kind);
  j.key("lastRow").value(dv.lastRow);
  j.key("dataMax").value(dv.dataMax);
  j.key("axisMax").value(dv.axisMax);
  j.key("plotValues").beginArray();
  for (int i = 0; i <= dv.lastRow; ++i) {
    j.beginArray();
    for (int k = 0; k < kTimeColumns; ++k) j.value(dv.plotValues[i][k]);
    j.endArray();
  }
  j.endArray();
  writeRows(j, "flowClass", dv.flowClass, dv.lastRow);
  writeRows(j, "smoothedClass", dv.smoothedClass, dv.lastRow);
  writeRows(j, "flowDirection", dv.flowDirection, dv.lastRow);
  j.key("judgement").beginArray();
  for (const ColumnJudgement& c : judged) {
    j.beginObject().key("column").value(c.column).key("minute").value(c.minutes);
    j.key("levels").beginArray();
    for (int level : c.levels) j.value(level);
    j.endArray().endObject();
  }
  j.endArray();
  writeRows(j, "latentCount", dv.latentCount, dv.lastRow);
  j.endObject();
  out << '\n';
}

}  // namespace

// Bad arguments return before anything is read. After that the JSON is printed even when a read
// fell short, and the shortfall shows in "complete" and in the exit code.
int runAnalyse(const std::vector<std::string>& argv) {
  Args args(argv, {"--kind", "--settings"}, {});
  if (!args.ok()) return usageError(args.error());
  if (args.positional().size() != 1) return usageError("analyse takes one measurement file");
  std::optional<int> kind;
  if (const auto name = args.option("--kind")) {
    kind = kindNamed(*name);
    if (!kind) return usageError("--kind is change, measured or recovery");
  }
  // A settings file that cannot be read leaves the factory settings; the values are still
  // printed, as not complete.
  AppState state;
  // Settings and record are both loaded before the calculation, since computeDerivedValues and the
  // judgement pass read both from state.
  const bool settingsRead = startAsProgram(state, args.option("--settings"));
  const MeasurementRead read = openAsProgram(state, args.positional()[0]);
  reportUnopened(read, args.positional()[0]);
  // Without --kind the plot kind stored in the record's own format applies.
  DerivedValues dv = computeDerivedValues(state.record, state.settings, kind.value_or(state.record.format.plotKind));
  // The pass works on dv, so it has to follow computeDerivedValues and come before the writing.
  const std::vector<ColumnJudgement> judged = runJudgementPass(dv, state.record, state.settings);
  const bool complete = settingsRead && readWhole(read);
  writeAnalysisJson(std::cout, dv, judged, complete);
  std::cout.flush();
  return complete ? kExitOk : kExitInput;
}

}  // namespace kelvora::cli
