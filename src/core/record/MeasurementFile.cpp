/*
 * Turns a MeasurementRecord into delimited text and back. Reading decodes the bytes, takes the
 * first item as the version tag, or as the survey name when it is no known tag, and lets the
 * layout functions pull the remaining items in fixed order through one ItemReader. That reader
 * holds the shared failure state, which becomes the stop position in the result. Writing produces
 * a single layout, whose item order has to stay in step with the tagged reading code. Text is
 * UTF-8 in between; code page 932 exists only at the byte boundary.
 */
#include "core/record/MeasurementFile.h"

#include "core/text/Codec.h"
#include "core/text/DelimitedItems.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

// Reads items in order and remembers where and why the first failure happened. After a
// failure every further read fails too, so the layout code reads straight through.
class ItemReader {
 public:
  explicit ItemReader(std::string_view text) : in_(text) {}

  bool ok() const { return stop_ == ReadStop::None; }
  ReadStop stop() const { return stop_; }
  int stopItem() const { return stopItem_; }
  int stopLine() const { return stopLine_; }

  // Assigns out only on success, so after a failure the field keeps what the record held before.
  // The other typed reads do the same.
  bool text(std::string& out) {
    if (!ok()) return false;
    std::string v;
    if (!in_.readText(v)) return fail(ReadStop::EndOfFile);
    out = std::move(v);
    return true;
  }

  bool single(float& out) {
    double v = 0;
    if (!number(v)) return false;
    out = static_cast<float>(v);
    return true;
  }

  bool int16(std::int16_t& out) {
    double v = 0;
    if (!number(v)) return false;
    const double r = roundHalfEven(v);
    // The check follows the rounding and precedes the cast, because converting a double outside
    // the target range is undefined. 32767.4 rounds to 32767 and passes; 32767.5 rounds to 32768
    // and stops the read.
    if (r < -32768.0 || r > 32767.0) return fail(ReadStop::OutOfRange);
    out = static_cast<std::int16_t>(r);
    return true;
  }

  // An item that may be missing: a failure here is not a failure of the file.
  bool optionalInt16(std::int16_t& out) {
    if (!ok()) return false;
    std::int16_t v = 0;
    // Returns without calling fail(), so ok() stays true and the file can still count as complete.
    if (!in_.readInt16(v)) return false;
    out = v;
    return true;
  }

  // Reads made through this bypass the failure state: an error there leaves stop() unchanged.
  DelimitedReader& raw() { return in_; }

  bool fail(ReadStop why) {
    if (ok()) {
      stop_ = why;
      // An item missing at the end was never counted, hence the 1: after 7 items read, the stop is
      // at item 8. A malformed item has already been counted, so its number stands.
      stopItem_ = in_.itemsRead() + (why == ReadStop::EndOfFile ? 1 : 0);
      stopLine_ = in_.line();
    }
    return false;
  }

 private:
  bool number(double& out) {
    if (!ok()) return false;
    auto item = in_.next();
    if (!item) return fail(ReadStop::EndOfFile);
    // Quotes mark a text, so a quoted 12 is refused even though its content would parse.
    if (item->quoted) return fail(ReadStop::NotANumber);
    auto v = parseNumberItem(item->text);
    if (!v) return fail(ReadStop::NotANumber);
    out = *v;
    return true;
  }

  DelimitedReader in_;
  ReadStop stop_ = ReadStop::None;
  int stopItem_ = 0;
  int stopLine_ = 0;
};

// Lines 1 (after the version item) to 8, the rows, the format lines and the style lines:
// the part that "KVR003", "KVR002" and "KVR001" share.
void readTaggedBody(ItemReader& in, MeasurementRecord& rec, MeasurementVersion version) {
  in.text(rec.surveyName);
  in.text(rec.boringNo);
  in.single(rec.boringDepth);
  in.single(rec.collarElevation);
  in.text(rec.scaleText);
  in.int16(rec.format.leftMargin);
  in.int16(rec.format.bottomMargin);
  // Starts at -1 so that a failed read leaves the row loop below with nothing to do. The file
  // stores the index of the last row, not a count: 800 means 801 rows, and -1 none.
  std::int16_t lastRow = -1;
  if (in.int16(lastRow)) {
    if (lastRow > kMaxRow) {
      in.fail(ReadStop::OutOfRange);
    } else {
      rec.lastRow = lastRow;
    }
  }
  in.text(rec.testDate);
  in.text(rec.tester);
  in.text(rec.chartName);
  in.text(rec.notes);
  std::string folderPart, pathPart;
  if (in.text(folderPart) && in.text(pathPart)) {
    // "KVR001" splits the link over two items that are joined here. In the later layouts the first
    // item is read only to keep the position, and its content is dropped.
    rec.stratumFilePath = version == MeasurementVersion::KVR001 ? folderPart + pathPart : pathPart;
  }
  for (int c = 0; c < kTimeColumns; ++c) in.single(rec.waterLevels[c]);
  for (int c = 0; c < kTimeColumns; ++c) in.text(rec.timeLabels[c]);
  for (int r = 0; r <= lastRow && in.ok(); ++r) {
    in.single(rec.depths[r]);
    for (int c = 0; c < kTimeColumns; ++c) in.single(rec.resistivity[r][c]);
  }
  ChartFormat& f = rec.format;
  in.int16(f.plotKind);
  in.int16(f.plotMax);
  for (int k = 0; k < 3; ++k) in.single(f.depthRange[k]);
  for (int k = 0; k < 3; ++k) in.int16(f.depthTicks[k]);
  in.int16(f.legendPosition);
  for (int c = 0; c < kTimeColumns; ++c) {
    ColumnStyle& s = f.columnStyles[c];
    in.int16(s.lineStyle);
    in.int16(s.colorIndex);
    in.int16(s.lineWidth);
    in.text(s.marker);
    in.single(s.markerSize);
    in.int16(s.drawn);
  }
}

// The old exchange block of "KVR002": read and discarded; any error ends it quietly.
void skipOldExchangeBlock(DelimitedReader& in) {
  double a, b, c;
  if (!in.readNumber(a) || !in.readNumber(b) || !in.readNumber(c)) return;
  for (int k = 0; k < 101; ++k) {
    std::string t;
    if (!in.readNumber(a) || !in.readNumber(b) || !in.readText(t)) return;
  }
}

// The untagged layout has no version item, so the first item, already consumed by the caller, is
// the survey name. Values are stored column by column here, not row by row as in the tagged
// layouts.
void readOldest(ItemReader& in, MeasurementRecord& rec, const std::string& firstItem) {
  rec.surveyName = firstItem;
  in.text(rec.boringNo);
  in.single(rec.boringDepth);
  std::int16_t rows = 0, columns = 0, offset = 0;
  // This is a count, unlike the last-row index of the tagged layouts, so 801 is still valid and
  // becomes lastRow 800 below.
  if (in.int16(rows) && (rows < 0 || rows > kRowCount)) in.fail(ReadStop::OutOfRange);
  if (in.int16(columns) && (columns < 0 || columns > kTimeColumns)) in.fail(ReadStop::OutOfRange);
  in.single(rec.waterLevels[0]);
  in.int16(offset);
  // Must come before the loops: after a range failure rows and columns still hold the rejected
  // numbers, which would index past the arrays.
  if (!in.ok()) return;
  rec.lastRow = static_cast<std::int16_t>(rows - 1);
  for (int c = 1; c < kTimeColumns; ++c) rec.waterLevels[c] = noWaterLevel;
  for (int r = 0; r < rows; ++r) {
    // Depths are not stored but derived, rising from the bottom in steps of 0.25. With boringDepth
    // 50 and offset 2, row 0 gets 49.5 and row 1 gets 49.25.
    rec.depths[r] = static_cast<float>(static_cast<double>(rec.boringDepth) - 0.25 * (offset + r));
  }
  rec.format.depthRange = {0.0f, 0.0f, rec.boringDepth};
  rec.format.logScale = 0;
  // clearRecordForLoad() does not touch the labels, so a label left from the previous document
  // would make an absent column count as in use.
  for (int c = columns; c < kTimeColumns; ++c) {
    rec.timeLabels[c].clear();
    for (int r = 0; r < rows; ++r) rec.resistivity[r][c] = 0.0f;
  }
  for (int c = 0; c < columns && in.ok(); ++c) {
    in.text(rec.timeLabels[c]);
    for (int r = 0; r < rows; ++r) in.single(rec.resistivity[r][c]);
  }
}

}  // namespace

const char* versionName(MeasurementVersion v) {
  switch (v) {
    case MeasurementVersion::KVR003: return "KVR003";
    case MeasurementVersion::KVR002: return "KVR002";
    case MeasurementVersion::KVR001: return "KVR001";
    case MeasurementVersion::Oldest: return "oldest";
    case MeasurementVersion::Unknown: break;
  }
  return "";
}

namespace {

// The items of a decoded measurement file; result holds whether the decoding was clean.
MeasurementItemsRead readDecodedItems(const std::string& text, MeasurementItemsRead result, MeasurementRecord& rec) {
  ItemReader in(text);
  std::string first;
  // When not even one item can be read, the version stays Unknown and the switch below reads
  // nothing more.
  if (in.text(first)) {
    if (first == "KVR003") result.version = MeasurementVersion::KVR003;
    else if (first == "KVR002") result.version = MeasurementVersion::KVR002;
    else if (first == "KVR001") result.version = MeasurementVersion::KVR001;
    else result.version = MeasurementVersion::Oldest;
  }
  switch (result.version) {
    case MeasurementVersion::KVR003:
      readTaggedBody(in, rec, result.version);
      in.int16(rec.format.logScale);
      in.text(rec.format.resistivityUnit);
      in.single(rec.format.conversionFactor);
      break;
    case MeasurementVersion::KVR002:
      readTaggedBody(in, rec, result.version);
      in.int16(rec.format.logScale);
      // The block is the last thing read, so nothing depends on where the skipping ends. Unit and
      // conversion factor are not in this layout and keep the record's values.
      if (in.ok()) skipOldExchangeBlock(in.raw());
      break;
    case MeasurementVersion::KVR001:
      readTaggedBody(in, rec, result.version);
      in.optionalInt16(rec.format.logScale);
      break;
    case MeasurementVersion::Oldest:
      readOldest(in, rec, first);
      break;
    case MeasurementVersion::Unknown:
      break;
  }
  result.stop = in.stop();
  result.stopItem = in.stopItem();
  result.stopLine = in.stopLine();
  // Undecodable bytes alone make the read incomplete, even when each item was read and stop is
  // None.
  result.complete = in.ok() && result.clean;
  rec.modified = false;
  return result;
}

}  // namespace

MeasurementItemsRead readMeasurementItems(std::string_view bytes, MeasurementRecord& rec) {
  MeasurementItemsRead result;
  const std::string text = decodeCp932(bytes, &result.clean);
  return readDecodedItems(text, result, rec);
}

MeasurementItemsRead readMeasurementItems(std::string&& bytes, MeasurementRecord& rec) {
  MeasurementItemsRead result;
  const std::string text = decodeCp932(bytes, &result.clean);
  // Swapping with an empty temporary gives the buffer up, whereas clear() may keep its capacity.
  // The decoded text is a string of its own and does not depend on it.
  std::string().swap(bytes);
  return readDecodedItems(text, result, rec);
}

// The order of items mirrors readTaggedBody() followed by the three closing items of "KVR003". An
// item added, removed or moved here needs the same change there, since items are recognised by
// position alone.
MeasurementText measurementFileText(const MeasurementRecord& rec) {
  DelimitedWriter out;
  const ChartFormat& f = rec.format;
  out.text("KVR003").text(rec.surveyName).text(rec.boringNo).single(rec.boringDepth).single(rec.collarElevation).endLine();
  out.text(rec.scaleText).integer(f.leftMargin).integer(f.bottomMargin).integer(rec.lastRow).endLine();
  out.text(rec.testDate).text(rec.tester).endLine();
  out.text(rec.chartName).endLine();
  out.text(rec.notes).endLine();
  // The empty text fills the place of the folder item, which the reader consumes before the path.
  out.text("").text(rec.stratumFilePath).endLine();
  for (int c = 0; c < kTimeColumns; ++c) out.single(rec.waterLevels[c]);
  out.endLine();
  for (int c = 0; c < kTimeColumns; ++c) out.text(rec.timeLabels[c]);
  out.endLine();
  const int last = rec.lastRow > kMaxRow ? kMaxRow : rec.lastRow;
  // With lastRow -1 no row line is written, and the format lines follow the labels directly.
  for (int r = 0; r <= last; ++r) {
    out.single(rec.depths[r]);
    for (int c = 0; c < kTimeColumns; ++c) out.single(rec.resistivity[r][c]);
    out.endLine();
  }
  out.integer(f.plotKind).integer(f.plotMax).single(f.depthRange[0]).single(f.depthRange[1]).single(f.depthRange[2]).endLine();
  out.integer(f.depthTicks[0]).integer(f.depthTicks[1]).integer(f.depthTicks[2]).integer(f.legendPosition).endLine();
  for (const ColumnStyle& s : f.columnStyles) {
    out.integer(s.lineStyle).integer(s.colorIndex).integer(s.lineWidth).text(s.marker).single(s.markerSize).integer(s.drawn).endLine();
  }
  out.integer(f.logScale).text(f.resistivityUnit).single(f.conversionFactor).endLine();
  return {out.str(), out.quotesReplaced()};
}

// Checks the texts one by one before encoding, because the lossless flag of a write tells only
// that something was lost, not where. A text field added to the file has to be added here too.
std::vector<MeasurementTextField> unencodableFields(const MeasurementRecord& rec) {
  using S = MeasurementTextField::Source;
  std::vector<MeasurementTextField> found;
  auto check = [&](const std::string& text, S source, int index = 0) {
    if (!cp932Holds(text)) found.push_back({source, index});
  };
  check(rec.surveyName, S::SurveyName);
  check(rec.boringNo, S::BoringNo);
  check(rec.scaleText, S::ScaleText);
  check(rec.testDate, S::TestDate);
  check(rec.tester, S::Tester);
  check(rec.chartName, S::ChartName);
  check(rec.notes, S::Notes);
  check(rec.stratumFilePath, S::StratumLink);
  for (int c = 0; c < kTimeColumns; ++c) check(rec.timeLabels[c], S::TimeLabel, c);
  for (int c = 0; c < kTimeColumns; ++c) check(rec.format.columnStyles[c].marker, S::Marker, c);
  check(rec.format.resistivityUnit, S::Unit);
  return found;
}

MeasurementWrite writeMeasurementFile(const std::string& path, MeasurementRecord& rec) {
  MeasurementWrite w;
  MeasurementText t = measurementFileText(rec);
  w.quotesReplaced = t.quotesReplaced;
  // A loss does not stop the write: the file is still written, and modified is cleared if that
  // succeeds.
  const std::string bytes = encodeCp932(t.text, &w.lossless);
  w.write = writeFileAtomically(path, bytes);
  if (w.write.ok) rec.modified = false;
  return w;
}

}  // namespace kelvora
