#pragma once

#include <ostream>

#include "core/record/MeasurementFile.h"
#include "core/record/MeasurementRecord.h"
#include "core/strata/StratumLink.h"

namespace kelvora::cli {

// Writes the JSON of the show command: the record as the program holds it after Open.
// "complete" is true only when the file was read whole and so was every other input
// (otherInputsWhole false: a settings file named that could not be read).
void writeRecordJson(std::ostream& out, const MeasurementRecord& record, const MeasurementRead& read,
                     bool otherInputsWhole = true);

// Writes {"layers": [...]} for slots 0..19 up to the first slot whose depth is 0.
void writeLayersJson(std::ostream& out, const MeasurementRecord& record);

}  // namespace kelvora::cli
