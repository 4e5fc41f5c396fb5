#include "FuzzTargets.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/record/MeasurementFile.h"
#include "core/record/SettingsFile.h"
#include "core/strata/StratumFile.h"
#include "core/text/Codec.h"

namespace kelvora::fuzz {
namespace {

std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

void measurementFile(const std::uint8_t* data, std::size_t size) {
  MeasurementRecord rec;
  rec.clearRecordForLoad();
  const MeasurementRead r = readMeasurementBytes(bytesOf(data, size), rec, "");
  rec.recountRows();
  require(rec.lastRow >= -1 && rec.lastRow <= kMaxRow);
  if (!r.complete) return;
  const std::string once = measurementFileText(rec).text;
  MeasurementRecord again;
  again.clearRecordForLoad();
  const MeasurementRead r2 = readMeasurementBytes(encodeCp932(once), again, "");
  again.recountRows();
  require(r2.complete);
  require(measurementFileText(again).text == once);
}

void settingsFile(const std::uint8_t* data, std::size_t size) {
  AppSettings settings;
  MeasurementRecord rec;
  applySettingsLines(splitLines(decodeCp932(bytesOf(data, size))), settings, rec);
  settingsLines(settings, rec, true);
}

void stratumFile(const std::uint8_t* data, std::size_t size) {
  const std::string text = decodeCp932(bytesOf(data, size));
  MeasurementRecord boring;
  readStratumText(text, false, boring);
  MeasurementRecord clm;
  readStratumText(text, true, clm);
  const std::string once = clmText(clm);
  MeasurementRecord again;
  readStratumText(once, true, again);
  require(clmText(again) == once);
}

}  // namespace kelvora::fuzz
