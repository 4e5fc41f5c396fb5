#include "core/strata/StratumFile.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "core/strata/BoringExchange.h"
#include "core/text/Codec.h"
#include "core/text/DelimitedItems.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Field k of a line whose fields are separated by single blanks; "" when there are fewer.
std::string field(const std::string& line, int k) {
  std::size_t start = 0;
  for (int i = 0; i < k; ++i) {
    const std::size_t blank = line.find(' ', start);
    if (blank == std::string::npos) return {};
    start = blank + 1;
  }
  const std::size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Reads up to 20 layers; false when the file breaks off before its end (an item where a depth
// belongs that is not a number, or a depth without its name): the layers before stay.
bool readClm(const std::string& text, MeasurementRecord& rec) {
  rec.clearLayers();
  DelimitedReader in(text);
  for (int slot = 0; slot < kLayerCount; ++slot) {
    double depth = 0;
    std::string name;
    if (in.atEnd()) return true;
    if (!in.readNumber(depth)) return false;
    rec.layerDepths[slot] = static_cast<float>(depth);
    if (!in.readText(name)) return false;
    rec.layerNames[slot] = name;
  }
  return true;
}

// The next line of a boring log (false at its end); with skipEmpty the next line that is not
// empty.
using NextLine = std::function<bool(std::string&, bool skipEmpty)>;

bool isSeparator(const std::string& line) { return line.compare(0, 2, "-1") == 0; }

// Reads the layers after the first line; only the line in hand is held.
void readQxm(const NextLine& next, MeasurementRecord& rec) {
  rec.clearLayers();
  std::string line;
  // Lines 2..21 are skipped; line 22 holds the first layer.
  for (int skipped = 0; skipped < 20; ++skipped)
    if (!next(line, false)) return;
  if (!next(line, false)) return;
  for (int slot = 0; slot < kLayerCount; ++slot) {
    rec.layerDepths[slot] = layerDepthOf(field(line, 0));
    rec.layerNames[slot] = field(line, 1);
    // The next layer stands on the line after the next separator ("-1…"); two separators
    // in a row end the list.
    do {
      if (!next(line, true)) return;
    } while (!isSeparator(line));
    if (!next(line, false) || isSeparator(line)) return;
  }
}

void readRzk(const NextLine& next, MeasurementRecord& rec) {
  rec.clearLayers();
  std::string line;
  for (int slot = 0; slot < kLayerCount && next(line, true);) {
    if (line.compare(0, 4, "2000") != 0) continue;
    rec.layerDepths[slot] = layerDepthOf(field(line, 1));
    rec.layerNames[slot] = field(line, 2);
    ++slot;
  }
}

// Reads a boring log by its first line; the table is left as it was when it names no variant.
StratumFileKind readBoringLog(const NextLine& next, MeasurementRecord& rec) {
  std::string first;
  next(first, false);
  if (first == "QXM Lv305") {
    readQxm(next, rec);
    return StratumFileKind::QxmLv305;
  }
  if (first == "RZK Lv305" || first == "RZK Lv305 2004") {
    readRzk(next, rec);
    return StratumFileKind::RzkLv305;
  }
  return StratumFileKind::NotRecognised;
}

}  // namespace

float layerDepthOf(std::string_view text) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(leadingNumber(text), -kLargest, kLargest));
}

bool isClmPath(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::string ext = dot == std::string::npos ? path : path.substr(dot + 1);
  if (ext.size() < 3) return false;
  return upperAscii(ext[0]) == 'C' && upperAscii(ext[1]) == 'L' && upperAscii(ext[2]) == 'M';
}

namespace {

// A delivery's boring exchange document, known by its content before the boring-log lines;
// nothing when the text is none.
std::optional<StratumRead> readExchange(std::string_view text, MeasurementRecord& rec) {
  const BoringExchangeRead x = readBoringExchange(text, rec);
  if (x.outcome == BoringExchangeRead::Outcome::NotExchange) return std::nullopt;
  StratumRead r;
  r.kind = x.outcome == BoringExchangeRead::Outcome::Read            ? StratumFileKind::BoringExchange
           : x.outcome == BoringExchangeRead::Outcome::ParserMissing ? StratumFileKind::BoringExchangeParserMissing
                                                                     : StratumFileKind::BoringExchangeNotRead;
  r.damaged = !x.wellFormed;
  r.entitiesLeftOut = x.entitiesLeftOut;
  r.exchangeVersion = x.version;
  return r;
}

}  // namespace

StratumRead readStratumText(const std::string& text, bool clm, MeasurementRecord& rec) {
  StratumRead r;
  if (clm) {
    r.damaged = !readClm(text, rec);
    r.kind = StratumFileKind::Clm;
    return r;
  }
  if (auto x = readExchange(text, rec)) return *x;
  std::size_t pos = 0;
  r.kind = readBoringLog(
      [&](std::string& line, bool skipEmpty) {
        if (skipEmpty) {
          // Passes over the ends of empty lines (a CR LF pair is one such end).
          while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
        }
        if (pos >= text.size()) return false;
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        line.assign(text, pos, stop - pos);
        pos = stop;
        if (pos < text.size()) pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
        return true;
      },
      rec);
  return r;
}

namespace {

StratumRead readBoringLogFrom(LineReader& in, MeasurementRecord& rec) {
  StratumRead r;
  if (!in.opened()) return r;
  r.kind = readBoringLog([&](std::string& line, bool skipEmpty) { return in.next(line, skipEmpty); }, rec);
  r.clean = in.clean();
  return r;
}

}  // namespace

StratumRead readStratumBytes(std::string_view bytes, bool clm, MeasurementRecord& rec) {
  if (clm) {
    StratumRead r;
    r.damaged = !readClm(decodeCp932(bytes, &r.clean), rec);
    r.kind = StratumFileKind::Clm;
    return r;
  }
  if (startsLikeXml(bytes)) {
    // Decoded by the encoding the declaration names: code page 932 (also when it names none)
    // or UTF-8 as it is; a document in any other encoding is not read.
    const ExchangeEncoding encoding = exchangeEncodingOf(bytes);
    if (encoding.kind == ExchangeEncoding::Kind::Other) {
      StratumRead r;
      r.kind = StratumFileKind::XmlEncodingNotRead;
      r.xmlEncoding = encoding.declared;
      return r;
    }
    bool clean = true;
    std::string text;
    if (encoding.kind == ExchangeEncoding::Kind::Utf8) {
      text = std::string(bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes);
    } else {
      text = decodeCp932(bytes, &clean);
    }
    if (auto x = readExchange(text, rec)) {
      x->clean = clean;
      x->xmlEncoding = encoding.declared;
      return *x;
    }
  }
  LineReader in(LineReader::InMemory{bytes});
  return readBoringLogFrom(in, rec);
}

StratumRead readStratumFile(const std::string& path, MeasurementRecord& rec) {
  if (isClmPath(path)) {
    std::string bytes;
    if (!readFileBytes(path, bytes)) return {};
    return readStratumBytes(bytes, true, rec);
  }
  // An exchange document is parsed whole; a boring log is read line by line, only as far as
  // its layers go.
  if (fileStartsLikeXml(path)) {
    std::string bytes;
    if (!readFileBytes(path, bytes)) return {};
    return readStratumBytes(bytes, false, rec);
  }
  LineReader in(path);
  return readBoringLogFrom(in, rec);
}

std::vector<int> unencodableLayerSlots(const MeasurementRecord& rec) {
  std::vector<int> slots;
  for (int slot = 0; slot < kLayerCount; ++slot) {
    bool lossless = true;
    encodeCp932(rec.layerNames[slot], &lossless);
    if (!lossless) slots.push_back(slot);
  }
  return slots;
}

std::string clmText(const MeasurementRecord& rec, int* quotesReplaced) {
  DelimitedWriter out;
  for (int slot = 0; slot < kLayerCount; ++slot) out.single(rec.layerDepths[slot]).text(rec.layerNames[slot]).endLine();
  if (quotesReplaced) *quotesReplaced = out.quotesReplaced();
  return out.str();
}

StratumWrite writeStratumFile(const std::string& path, const MeasurementRecord& rec) {
  StratumWrite w;
  if (path.empty()) {
    w.write.ok = true;
    return w;
  }
  const std::string bytes = encodeCp932(clmText(rec, &w.quotesReplaced), &w.lossless);
  w.write = writeFileAtomically(path, bytes);
  return w;
}

}  // namespace kelvora
