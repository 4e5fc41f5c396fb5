#include "core/exchange/ExchangeXml.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/record/MeasurementRecord.h"
#include "core/text/Codec.h"
#include "core/text/DateText.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

constexpr std::string_view kRoot = "トレーサーによる地下水流動層検層データシート情報";
constexpr double kPi = 3.1416;  // the data sheet's own constant, not a library value of π

// Character data of one element: "&", "<", ">" as entity references; line breaks as CR LF (the
// file's line end); other control characters, which XML cannot hold, left out.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r':
        out += "\r\n";
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        break;
      case '\n': out += "\r\n"; break;
      default:
        if (c == '\t' || static_cast<unsigned char>(c) >= 0x20) out += c;
        break;
    }
  }
  return out;
}

// Where a slice of a long text that starts at `at` ends: after about kSlice bytes, on a whole
// character, and never between the CR and LF of one line break.
constexpr std::size_t kSlice = 64 * 1024;
std::size_t sliceEnd(std::string_view text, std::size_t at) {
  std::size_t end = std::min(text.size(), at + kSlice);
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n') ++end;
  return end;
}

// True when `holds` is true of every slice of the text: a test of each character, made on a
// long text without encoding it whole.
template <typename Test>
bool everySlice(std::string_view text, Test holds) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = sliceEnd(text, at);
    if (!holds(text.substr(at, end - at))) return false;
    at = end;
  }
  return true;
}

// The document as it is made: as UTF-8 lines, or as the file's bytes (code page 932, CR LF),
// each line encoded as soon as it is made and a long value in slices. The bytes are either
// kept (the only whole copy held however long a text of the record is) or handed to a sink as
// they are encoded, so that only a slice is held.
class Document {
 public:
  enum class Output { Lines, Bytes };
  explicit Document(Output output) : output_(output) {}
  explicit Document(std::function<void(std::string_view)> sink) : output_(Output::Bytes), sink_(std::move(sink)) {}

  void line(int level, std::string_view text) {
    begin(level);
    put(text);
    end();
  }
  void empty() {
    begin(0);
    end();
  }
  void open(int level, std::string_view tag) {
    if (output_ == Output::Bytes) return element(level, "<", tag, {}, {});
    line(level, "<" + std::string(tag) + ">");
  }
  void close(int level, std::string_view tag) {
    if (output_ == Output::Bytes) return element(level, "</", tag, {}, {});
    line(level, "</" + std::string(tag) + ">");
  }
  // A leaf whose value is a text of the record or the dialog.
  void text(int level, std::string_view tag, std::string_view value) {
    begin(level);
    put("<" + std::string(tag) + ">");
    everySlice(value, [this](std::string_view slice) {
      put(escaped(slice));
      return true;
    });
    put("</" + std::string(tag) + ">");
    end();
  }
  // A leaf whose value the writer composed (a number, a fixed text).
  void raw(int level, std::string_view tag, std::string_view value) {
    if (output_ == Output::Bytes) return element(level, "<", tag, value, tag);
    line(level, "<" + std::string(tag) + ">" + std::string(value) + "</" + std::string(tag) + ">");
  }
  std::vector<std::string> takeLines() { return std::move(lines_); }
  std::string takeBytes() { return std::move(bytes_); }
  bool lossless() const { return lossless_; }

 private:
  void begin(int level) { current_.assign(static_cast<std::size_t>(level) * 2, ' '); }
  // Adds whole UTF-8 characters to the line being made.
  void put(std::string_view utf8) {
    current_ += utf8;
    if (output_ == Output::Bytes && current_.size() >= kSlice) flush();
  }
  void flush() {
    if (sink_) {
      // Encoded into one buffer kept for the document's lines.
      encoded_.clear();
      lossless_ = appendCp932(encoded_, current_) && lossless_;
      sink_(encoded_);
    } else {
      lossless_ = appendCp932(bytes_, current_) && lossless_;
    }
    current_.clear();
  }
  void end() {
    if (output_ == Output::Lines) {
      lines_.push_back(std::move(current_));
    } else {
      flush();
      emit("\r\n");
    }
    current_.clear();
  }
  // A line of one element's tags (and value) as bytes: the tags' code page 932 forms are made
  // once for the document, the value is encoded as it comes; the line goes out whole.
  void element(int level, std::string_view mark, std::string_view tag, std::string_view value,
               std::string_view closing) {
    std::string& out = sink_ ? encoded_ : bytes_;
    if (sink_) out.clear();
    out.append(static_cast<std::size_t>(level) * 2, ' ');
    out += mark;
    out += encodedTag(tag);
    out += '>';
    if (!closing.empty()) {
      lossless_ = appendCp932(out, value) && lossless_;
      out += "</";
      out += encodedTag(closing);
      out += '>';
    }
    out += "\r\n";
    if (sink_) sink_(out);
  }
  // A tag is mostly the same text where it stands each time: it is looked up by where it
  // stands and taken when its text is the one kept there, else encoded and kept.
  const std::string& encodedTag(std::string_view tag) {
    TagSlot& slot = tags_[(reinterpret_cast<std::uintptr_t>(tag.data()) >> 3) % tags_.size()];
    if (slot.at != tag.data() || slot.name != tag) {
      slot.at = tag.data();
      slot.name.assign(tag);
      slot.bytes.clear();
      lossless_ = appendCp932(slot.bytes, tag) && lossless_;
    }
    return slot.bytes;
  }
  void emit(std::string_view bytes) {
    if (sink_) {
      sink_(bytes);
    } else {
      bytes_ += bytes;
    }
  }

  Output output_;
  std::string current_, encoded_;
  struct TagSlot {
    const char* at = nullptr;
    std::string name, bytes;
  };
  std::array<TagSlot, 256> tags_;
  std::vector<std::string> lines_;
  std::string bytes_;
  std::function<void(std::string_view)> sink_;
  bool lossless_ = true;
};


// The first n characters (not bytes) of a UTF-8 text.
std::string leadingCharacters(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < n; ++count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

std::string twoPlaces(double v) { return format(v, "0.00"); }

void buildExchangeXml(const MeasurementRecord& record, const ExchangeFields& fields, Document& doc) {
  const auto& title = fields.titleInfo;
  const auto& test = fields.testInfo;
  const int lastRow = record.lastRow;
  const bool hasRows = lastRow >= 0 && lastRow < kRowCount;

  // Shallow to deep whichever way the grid was typed; equal ends count as typed deep to shallow.
  bool ascending = false;
  std::string topDepth;
  std::string bottomDepth;
  if (hasRows) {
    const float first = record.depths[0];
    const float last = record.depths[static_cast<std::size_t>(lastRow)];
    ascending = last > first;
    topDepth = twoPlaces(ascending ? first : last);
    bottomDepth = twoPlaces(ascending ? last : first);
  }

  const int lastElapsedColumn = lastSheetColumn(record);

  std::string effectiveDepth;
  std::string waterVolume;
  if (record.waterLevels[0] != noWaterLevel) {
    const float depthM = record.boringDepth - record.waterLevels[0];
    const double diameterM = leadingNumber(test[4]);
    effectiveDepth = twoPlaces(depthM);
    waterVolume = format(kPi * (diameterM / 2) * (diameterM / 2) * depthM, "0.0000");
  }

  doc.line(0, R"(<?xml version="1.0" encoding="Shift_JIS"?>)");
  doc.line(0, "<!DOCTYPE " + std::string(kRoot) + " SYSTEM \"" + std::string(kExchangeDtdName) + "\">");
  doc.line(0, "<" + std::string(kRoot) + R"( DTD_version="02">)");
  doc.empty();
  doc.line(1, R"(<標題情報 DTD_version="02">)");
  doc.raw(2, "試験コード", kSheetTestCode);
  doc.raw(2, "試験名称", kSheetTestName);
  doc.raw(2, "規格番号", "");
  doc.raw(2, "基準番号", kSheetStandardNo);
  doc.text(2, "調査件名", record.surveyName);
  doc.text(2, "試験開始年月日", sheetDateText(record.testDate));
  doc.text(2, "試験終了年月日", sheetDateText(record.testDate));
  doc.text(2, "試験者", record.tester);
  doc.text(2, "調査業者名", title[0]);
  doc.text(2, "発注機関名称", title[1]);
  doc.open(2, "位置情報");
  doc.text(3, "地点名", title[15]);
  doc.text(3, "フォルダ名", title[2]);
  doc.open(3, "経度");
  doc.text(4, "経度_度", title[6]);
  doc.text(4, "経度_分", title[7]);
  doc.text(4, "経度_秒", title[8]);
  doc.close(3, "経度");
  doc.open(3, "緯度");
  doc.text(4, "緯度_度", title[3]);
  doc.text(4, "緯度_分", title[4]);
  doc.text(4, "緯度_秒", title[5]);
  doc.close(3, "緯度");
  doc.open(3, "経緯度取得方法");
  doc.text(4, "経緯度取得方法_コード", leadingCharacters(fields.codeChoice[0], 2));
  doc.text(4, "経緯度取得方法_説明", title[9]);
  doc.close(3, "経緯度取得方法");
  doc.text(3, "経緯度読取精度", leadingCharacters(fields.codeChoice[1], 1));
  doc.text(3, "測地系", leadingCharacters(fields.codeChoice[2], 1));
  doc.text(3, "標高", title[10]);
  static constexpr std::array<std::string_view, 3> kCoordinateNames = {"X", "Y", "D.L."};
  for (std::size_t k = 0; k < kCoordinateNames.size(); ++k) {
    const std::string& value = title[11 + k];
    if (value.empty()) continue;
    doc.open(3, "ローカル座標");
    doc.raw(4, "座標定義", kCoordinateNames[k]);
    doc.text(4, "座標", value);
    doc.close(3, "ローカル座標");
  }
  doc.raw(3, "上端深度", topDepth);
  doc.raw(3, "下端深度", bottomDepth);
  doc.close(2, "位置情報");
  doc.close(1, "標題情報");
  doc.empty();
  doc.open(1, "試験情報");
  doc.open(2, "電気抵抗測定");
  doc.open(3, "電気抵抗測定_試験条件");
  doc.raw(4, "電気抵抗測定_ボーリング掘進長", twoPlaces(record.boringDepth));
  doc.text(4, "電気抵抗測定_孔内水位_検層前", test[0]);
  doc.text(4, "電気抵抗測定_孔内水位_検層後", test[1]);
  doc.raw(4, "電気抵抗測定_有効水深", effectiveDepth);
  doc.open(4, "電気抵抗測定_ストレーナー区間");
  doc.text(5, "電気抵抗測定_ストレーナー区間_上端深度", test[2]);
  doc.text(5, "電気抵抗測定_ストレーナー区間_下端深度", test[3]);
  doc.close(4, "電気抵抗測定_ストレーナー区間");
  doc.text(4, "電気抵抗測定_塩ビ管内径", test[4]);
  doc.raw(4, "電気抵抗測定_水の体積", waterVolume);
  doc.text(4, "電気抵抗測定_水温", test[5]);
  doc.text(4, "電気抵抗測定_食塩濃度", test[6]);
  doc.text(4, "電気抵抗測定_食塩投入量", test[7]);
  doc.text(4, "電気抵抗測定_天候", test[10]);
  doc.text(4, "電気抵抗測定_測定開始時間", test[8]);
  doc.text(4, "電気抵抗測定_測定終了時間", test[9]);
  doc.close(3, "電気抵抗測定_試験条件");

  if (hasRows) {
    const float factor = record.format.conversionFactor;
    // The elapsed time of each column, the same in every row.
    std::vector<std::string> elapsed(static_cast<std::size_t>(std::max(lastElapsedColumn + 1, 0)));
    for (int c = 2; c <= lastElapsedColumn; ++c)
      elapsed[static_cast<std::size_t>(c)] = format(leadingNumber(record.timeLabels[static_cast<std::size_t>(c)]), "0");
    for (int k = 0; k <= lastRow; ++k) {
      const auto r = static_cast<std::size_t>(ascending ? k : lastRow - k);
      const auto& values = record.resistivity[r];
      // Single-precision products, as the record holds its values.
      const float before = values[0] * factor;
      const float after = values[1] * factor;
      doc.open(3, "電気抵抗測定_測定記録");
      doc.raw(4, "電気抵抗測定_測定番号", format(k + 1, "0"));
      doc.raw(4, "電気抵抗測定_深度", twoPlaces(-record.depths[r]));
      doc.raw(4, "電気抵抗測定_投入前測定値", twoPlaces(before));
      doc.raw(4, "電気抵抗測定_投入直後測定値", twoPlaces(after));
      for (int c = 2; c <= lastElapsedColumn; ++c) {
        const auto col = static_cast<std::size_t>(c);
        const float measured = values[col] * factor;
        const float change = (values[col] - values[1]) * factor;
        doc.open(4, "電気抵抗測定_測定_測定");
        doc.raw(5, "電気抵抗測定_測定_測定_経過時間", elapsed[col]);
        doc.raw(5, "電気抵抗測定_測定_測定_測定値", twoPlaces(measured));
        doc.raw(5, "電気抵抗測定_測定_測定_変化量", twoPlaces(change));
        doc.close(4, "電気抵抗測定_測定_測定");
      }
      doc.close(3, "電気抵抗測定_測定記録");
    }
  }
  doc.close(2, "電気抵抗測定");
  doc.close(1, "試験情報");
  if (!record.notes.empty()) {
    doc.empty();
    doc.text(1, "コメント", record.notes);
  }
  doc.empty();
  doc.line(0, "</" + std::string(kRoot) + ">");
}

}  // namespace

std::string sheetDateText(const std::string& testDate) {
  const auto d = parseDate(testDate);
  return d ? formatDateIso(*d) : testDate;
}

std::vector<std::string> exchangeXmlLines(const MeasurementRecord& record, const ExchangeFields& fields) {
  Document doc(Document::Output::Lines);
  buildExchangeXml(record, fields, doc);
  return doc.takeLines();
}

std::string exchangeXmlBytes(const MeasurementRecord& record, const ExchangeFields& fields, bool* lossless) {
  Document doc(Document::Output::Bytes);
  buildExchangeXml(record, fields, doc);
  if (lossless) *lossless = doc.lossless();
  return doc.takeBytes();
}

bool exchangeXmlTo(const std::function<void(std::string_view)>& sink, const MeasurementRecord& record,
                   const ExchangeFields& fields) {
  Document doc(sink);
  buildExchangeXml(record, fields, doc);
  return doc.lossless();
}

ExchangeXmlWrite writeExchangeXml(const std::string& path, const MeasurementRecord& record,
                                  const ExchangeFields& fields) {
  ExchangeXmlWrite w;
  // Each slice goes to the disk as it is encoded; the file is replaced once the whole is there.
  SafeWriter out(path);
  if (out.state().ok) w.lossless = exchangeXmlTo([&out](std::string_view bytes) { out.append(bytes); }, record, fields);
  w.write = out.commit();
  return w;
}

namespace {

// The entries in the order the document writes them; the sketch file name (titleInfo[14]) is
// not written, and the weather (testInfo[10]) comes before the two times.
constexpr int kTitleInfoDocumentOrder[] = {0, 1, 15, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11, 12, 13};
constexpr int kTestInfoDocumentOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 8, 9};
constexpr int kStartTimeIndex = 8, kEndTimeIndex = 9;

}  // namespace

std::string_view sheetElementName(const SheetField& field) {
  static constexpr std::array<std::string_view, kTitleInfoCount> kTitleElements = {
      "調査業者名", "発注機関名称", "フォルダ名", "緯度_度", "緯度_分", "緯度_秒", "経度_度", "経度_分",
      "経度_秒", "経緯度取得方法_説明", "標高", "座標", "座標", "座標", "", "地点名"};
  static constexpr std::array<std::string_view, kTestInfoCount> kTestElements = {
      "電気抵抗測定_孔内水位_検層前", "電気抵抗測定_孔内水位_検層後", "電気抵抗測定_ストレーナー区間_上端深度",
      "電気抵抗測定_ストレーナー区間_下端深度", "電気抵抗測定_塩ビ管内径", "電気抵抗測定_水温",
      "電気抵抗測定_食塩濃度", "電気抵抗測定_食塩投入量", "電気抵抗測定_測定開始時間",
      "電気抵抗測定_測定終了時間", "電気抵抗測定_天候"};
  const auto i = static_cast<std::size_t>(field.index);
  switch (field.source) {
    case SheetField::Source::TitleInfo: return i < kTitleElements.size() ? kTitleElements[i] : std::string_view{};
    case SheetField::Source::TestInfo: return i < kTestElements.size() ? kTestElements[i] : std::string_view{};
    case SheetField::Source::SurveyName: return "調査件名";
    case SheetField::Source::TestDate: return "試験開始年月日";
    case SheetField::Source::Tester: return "試験者";
    case SheetField::Source::Notes: return "コメント";
  }
  return {};
}

namespace {

bool deliverableSlice(std::string_view utf8) {
  bool lossless = true;
  const std::string bytes = encodeCp932(utf8, &lossless);
  if (!lossless) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      if (b < 0x20 && b != '\t' && b != '\r' && b != '\n') return false;
      if (b == 0x7F) return false;
      continue;
    }
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (!lead) return false;  // half-width katakana and the unassigned single bytes
    // Row 13 (NEC specials: ①, Ⅰ, ㈱ …), the NEC-selected and IBM extensions (0xED, 0xEE,
    // 0xFA..0xFC: 髙, ⅰ …) and the user-defined area (0xF0..0xF9) are not JIS X 0208.
    if (b == 0x87 || b >= 0xED) return false;
    ++i;
  }
  return true;
}

}  // namespace

bool deliverableText(std::string_view utf8) { return everySlice(utf8, deliverableSlice); }

namespace {

// The fields of the data sheet in the order of the document that fail a text test.
template <typename Test>
std::vector<SheetField> sheetFieldsWhere(const MeasurementRecord& record, const ExchangeFields& fields, Test fails) {
  using S = SheetField::Source;
  std::vector<SheetField> found;
  auto check = [&](std::string_view text, S source, int index) {
    if (fails(text)) found.push_back({source, index});
  };
  check(record.surveyName, S::SurveyName, 0);
  check(record.testDate, S::TestDate, 0);
  check(record.tester, S::Tester, 0);
  for (int i : kTitleInfoDocumentOrder) check(fields.titleInfo[static_cast<std::size_t>(i)], S::TitleInfo, i);
  for (int i : kTestInfoDocumentOrder) check(fields.testInfo[static_cast<std::size_t>(i)], S::TestInfo, i);
  check(record.notes, S::Notes, 0);
  return found;
}

}  // namespace

std::vector<SheetField> undeliverableFields(const MeasurementRecord& record, const ExchangeFields& fields) {
  return sheetFieldsWhere(record, fields, [](std::string_view t) { return !deliverableText(t); });
}

std::vector<SheetField> unencodableSheetFields(const MeasurementRecord& record, const ExchangeFields& fields) {
  return sheetFieldsWhere(record, fields, [](std::string_view t) { return !everySlice(t, cp932Holds); });
}

std::vector<SheetField> unencodableMemoryFields(const ExchangeFields& fields) {
  std::vector<SheetField> found;
  for (int i = 0; i < kTitleInfoCount - 1; ++i)
    if (!cp932Holds(fields.titleInfo[static_cast<std::size_t>(i)])) found.push_back({SheetField::Source::TitleInfo, i});
  for (int i = 4; i < kTestInfoCount; ++i)
    if (!cp932Holds(fields.testInfo[static_cast<std::size_t>(i)])) found.push_back({SheetField::Source::TestInfo, i});
  return found;
}

bool timeOfDayText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  const auto colon = text.find(':');
  if (colon != 1 && colon != 2) return false;
  if (text.size() != colon + 3) return false;
  auto digits = [&](std::size_t from, std::size_t n) {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  const int hours = digits(0, colon), minutes = digits(colon + 1, 2);
  return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
}

std::vector<SheetField> mistypedFields(const ExchangeFields& fields) {
  using S = SheetField::Source;
  std::vector<SheetField> found;
  auto number = [&](const std::string& text, std::string_view pattern, S source, int index) {
    if (!pattern.empty() && !text.empty() && !parseNumberItem(text)) found.push_back({source, index});
  };
  for (int i : kTitleInfoDocumentOrder)
    number(fields.titleInfo[static_cast<std::size_t>(i)], titleInfoPattern(i), S::TitleInfo, i);
  for (int i : kTestInfoDocumentOrder) {
    const std::string& text = fields.testInfo[static_cast<std::size_t>(i)];
    if (i == kStartTimeIndex || i == kEndTimeIndex) {
      if (!text.empty() && !timeOfDayText(text)) found.push_back({S::TestInfo, i});
    } else {
      number(text, testInfoPattern(i), S::TestInfo, i);
    }
  }
  return found;
}

int lastSheetColumn(const MeasurementRecord& record) {
  int last = 0;
  for (int c = 3; c < kTimeColumns; ++c)
    if (!record.timeLabels[static_cast<std::size_t>(c)].empty()) last = c;
  return last;
}

std::vector<SheetCell> emptySheetCells(const MeasurementRecord& record) {
  std::vector<SheetCell> found;
  const int lastRow = std::min<int>(record.lastRow, kMaxRow);
  // Inside the data: up to the last written column that holds a value in a data row (labelled
  // columns never measured end the block), and always the values before and after injection.
  int lastColumn = 1;
  for (int c = lastSheetColumn(record); c > 1 && lastColumn == 1; --c)
    for (int r = 0; r <= lastRow; ++r)
      if (record.resistivity[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != 0.0f) {
        lastColumn = c;
        break;
      }
  for (int r = 0; r <= lastRow; ++r) {
    const auto row = static_cast<std::size_t>(r);
    if (record.depths[row] == 0.0f) found.push_back({r, -1});
    for (int c = 0; c <= lastColumn; ++c)
      if (record.resistivity[row][static_cast<std::size_t>(c)] == 0.0f) found.push_back({r, c});
  }
  return found;
}

std::string emptySheetCellsWarning(const MeasurementRecord& record) {
  const std::vector<SheetCell> cells = emptySheetCells(record);
  if (cells.empty()) return {};
  std::string text = "empty cells in the data rows are written as measured 0.00: ";
  constexpr std::size_t kNamed = 5;
  for (std::size_t i = 0; i < cells.size() && i < kNamed; ++i) {
    const SheetCell& c = cells[i];
    text += (i ? ", row " : "row ") + std::to_string(c.row + 1) + " " +
            (c.column < 0 ? std::string("depth") : record.timeLabels[static_cast<std::size_t>(c.column)]);
  }
  if (cells.size() > kNamed) text += ", ...";
  return text + " (" + std::to_string(cells.size()) + " in all)";
}

SheetChecks checkSheetFields(const MeasurementRecord& record, const ExchangeFields& fields) {
  return {undeliverableFields(record, fields), mistypedFields(fields)};
}

}  // namespace kelvora
