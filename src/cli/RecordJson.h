#pragma once

#include <string>

#include "core/record/MeasurementFile.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora::cli {

// The JSON of the show command: the record as the program holds it after Open.
std::string recordJson(const MeasurementRecord& record, const MeasurementRead& read);

// {"layers": [...]} for slots 0..19 up to the first slot whose depth is 0.
std::string layersJson(const MeasurementRecord& record);

}  // namespace kelvora::cli
