/*
 * Streams a measurement record as one JSON object, straight to the output and ended by a newline.
 * Keys appear in the order of the calls, so the sequence here is the layout a reader sees. The
 * full record and the layers-only form share one helper for the layers, which adds its key to an
 * object the caller has already opened and leaves that object open for the caller to close.
 */
#include "cli/RecordJson.h"

#include "cli/CliSupport.h"
#include "cli/Json.h"

namespace kelvora::cli {
namespace {

void writeLayers(JsonWriter& j, const MeasurementRecord& rec) {
  j.key("layers").beginArray();
  // The slot bound is tested before the depth, so a record with every slot filled is not read past
  // its end. The first zero depth ends the list: depths 2.5, 0, 7 give just the 2.5 layer.
  for (int slot = 0; slot < kLayerCount && rec.layerDepths[slot] != 0.0f; ++slot) {
    j.beginObject().key("depth").value(rec.layerDepths[slot]).key("name").value(rec.layerNames[slot]).endObject();
  }
  j.endArray();
}

}  // namespace

void writeRecordJson(std::ostream& out, const MeasurementRecord& rec, const MeasurementRead& read,
                     bool otherInputsWhole) {
  JsonWriter j(out);
  const ChartFormat& f = rec.format;
  j.beginObject();
  j.key("version");
  // The key is already out, so both branches must supply a value; an unknown version becomes null.
  if (read.version == MeasurementVersion::Unknown) {
    j.null();
  } else {
    j.value(versionName(read.version));
  }
  j.key("complete").value(otherInputsWhole && readWhole(read));
  j.key("surveyName").value(rec.surveyName);
  j.key("boringNo").value(rec.boringNo);
  j.key("boringDepth").value(rec.boringDepth);
  j.key("collarElevation").value(rec.collarElevation);
  j.key("scaleText").value(rec.scaleText);
  j.key("testDate").value(rec.testDate);
  j.key("tester").value(rec.tester);
  j.key("chartName").value(rec.chartName);
  j.key("notes").value(rec.notes);
  j.key("stratumFilePath").value(rec.stratumFilePath);
  // The casts hand value() an int whatever type the field is stored in.
  j.key("leftMargin").value(static_cast<int>(f.leftMargin));
  j.key("bottomMargin").value(static_cast<int>(f.bottomMargin));
  j.key("lastRow").value(static_cast<int>(rec.lastRow));
  j.key("rowSpan").value(static_cast<int>(rec.rowSpan));
  j.key("waterLevels").beginArray();
  // Index c means the same time column here, in timeLabels and in each resistivity row.
  for (int c = 0; c < kTimeColumns; ++c) j.value(rec.waterLevels[c]);
  j.endArray();
  j.key("timeLabels").beginArray();
  for (int c = 0; c < kTimeColumns; ++c) j.value(rec.timeLabels[c]);
  j.endArray();
  j.key("depths").beginArray();
  // lastRow is an index, not a count: 4 writes five depths, and the resistivity loop uses the same
  // bound so that row r matches in both arrays.
  for (int r = 0; r <= rec.lastRow; ++r) j.value(rec.depths[r]);
  j.endArray();
  j.key("resistivity").beginArray();
  for (int r = 0; r <= rec.lastRow; ++r) {
    j.beginArray();
    for (int c = 0; c < kTimeColumns; ++c) j.value(rec.resistivity[r][c]);
    j.endArray();
  }
  j.endArray();
  j.key("plotKind").value(static_cast<int>(f.plotKind));
  j.key("plotMax").value(static_cast<int>(f.plotMax));
  j.key("depthRange").beginArray();
  for (float v : f.depthRange) j.value(v);
  j.endArray();
  j.key("depthTicks").beginArray();
  for (auto v : f.depthTicks) j.value(static_cast<int>(v));
  j.endArray();
  j.key("legendPosition").value(static_cast<int>(f.legendPosition));
  j.key("columnStyles").beginArray();
  for (const ColumnStyle& s : f.columnStyles) {
    j.beginObject();
    j.key("lineStyle").value(static_cast<int>(s.lineStyle));
    j.key("colorIndex").value(static_cast<int>(s.colorIndex));
    j.key("lineWidth").value(static_cast<int>(s.lineWidth));
    j.key("marker").value(s.marker);
    j.key("markerSize").value(s.markerSize);
    j.key("drawn").value(static_cast<int>(s.drawn));
    j.endObject();
  }
  j.endArray();
  j.key("logScale").value(static_cast<int>(f.logScale));
  j.key("resistivityUnit").value(f.resistivityUnit);
  j.key("conversionFactor").value(f.conversionFactor);
  writeLayers(j, rec);
  j.endObject();
  out << '\n';
}

void writeLayersJson(std::ostream& out, const MeasurementRecord& rec) {
  JsonWriter j(out);
  j.beginObject();
  writeLayers(j, rec);
  j.endObject();
  out << '\n';
}

}  // namespace kelvora::cli
