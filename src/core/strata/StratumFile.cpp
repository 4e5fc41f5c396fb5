#include "core/strata/StratumFile.h"

#include <algorithm>
#include <limits>
#include <vector>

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

void readClm(const std::string& text, MeasurementRecord& rec) {
  rec.clearLayers();
  DelimitedReader in(text);
  for (int slot = 0; slot < kLayerCount; ++slot) {
    double depth = 0;
    std::string name;
    if (!in.readNumber(depth)) break;
    rec.layerDepths[slot] = static_cast<float>(depth);
    if (!in.readText(name)) break;
    rec.layerNames[slot] = name;
  }
}

void readQxm(const std::vector<std::string>& lines, MeasurementRecord& rec) {
  rec.clearLayers();
  // Lines 2..21 are skipped; line 22 (index 21) holds the first layer.
  std::size_t i = 21;
  int slot = 0;
  while (i < lines.size() && slot < kLayerCount) {
    const std::string& line = lines[i];
    rec.layerDepths[slot] = layerDepthOf(field(line, 0));
    rec.layerNames[slot] = field(line, 1);
    ++slot;
    // The next layer stands on the line after the next separator ("-1…"); two separators
    // in a row end the list.
    ++i;
    while (i < lines.size() && lines[i].compare(0, 2, "-1") != 0) ++i;
    if (i >= lines.size()) break;
    ++i;
    if (i < lines.size() && lines[i].compare(0, 2, "-1") == 0) break;
  }
}

void readRzk(const std::vector<std::string>& lines, MeasurementRecord& rec) {
  rec.clearLayers();
  int slot = 0;
  for (std::size_t i = 1; i < lines.size() && slot < kLayerCount; ++i) {
    const std::string& line = lines[i];
    if (line.compare(0, 4, "2000") != 0) continue;
    rec.layerDepths[slot] = layerDepthOf(field(line, 1));
    rec.layerNames[slot] = field(line, 2);
    ++slot;
  }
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

StratumRead readStratumText(const std::string& text, bool clm, MeasurementRecord& rec) {
  StratumRead r;
  if (clm) {
    readClm(text, rec);
    r.kind = StratumFileKind::Clm;
    return r;
  }
  // A delivery's boring exchange file is known by its content before the boring-log lines.
  const BoringExchangeRead x = readBoringExchange(text, rec);
  if (x.outcome != BoringExchangeRead::Outcome::NotExchange) {
    r.kind = x.outcome == BoringExchangeRead::Outcome::Read ? StratumFileKind::BoringExchange
                                                             : StratumFileKind::BoringExchangeNotRead;
    r.damaged = !x.wellFormed;
    r.exchangeVersion = x.version;
    return r;
  }
  const std::vector<std::string> lines = splitLines(text);
  const std::string first = lines.empty() ? std::string() : lines[0];
  if (first == "QXM Lv305") {
    readQxm(lines, rec);
    r.kind = StratumFileKind::QxmLv305;
  } else if (first == "RZK Lv305" || first == "RZK Lv305 2004") {
    readRzk(lines, rec);
    r.kind = StratumFileKind::RzkLv305;
  } else {
    r.kind = StratumFileKind::NotRecognised;
  }
  return r;
}

StratumRead readStratumFile(const std::string& path, MeasurementRecord& rec) {
  std::string bytes;
  if (!readFileBytes(path, bytes)) return StratumRead{};
  bool clean = true;
  const std::string text = decodeCp932(bytes, &clean);
  StratumRead r = readStratumText(text, isClmPath(path), rec);
  r.clean = clean;
  return r;
}

std::string clmText(const MeasurementRecord& rec, int* quotesReplaced) {
  DelimitedWriter out;
  for (int slot = 0; slot < kLayerCount; ++slot) out.single(rec.layerDepths[slot]).text(rec.layerNames[slot]).endLine();
  if (quotesReplaced) *quotesReplaced = out.quotesReplaced();
  return out.str();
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
