/*
 * Reads the position table into a map keyed by boring number, writes such a table, and copies one
 * position into the exchange fields. Parsing decodes the bytes, splits them into lines, requires
 * the header first, then checks each row in full before storing it. The first bad line ends the
 * read, yet the rows accepted before it stay in the map, so a caller has to look at the outcome
 * before using the rows.
 */
#include "core/exchange/BoringPositions.h"

#include <vector>

#include "core/exchange/DeliveryNames.h"
#include "core/text/Codec.h"
#include "core/text/FileIO.h"

namespace kelvora {

namespace {

constexpr std::string_view kHeader = "ボーリング番号,緯度_度,緯度_分,緯度_秒,経度_度,経度_分,経度_秒,測地系";
constexpr int kDatumList = 2;  // the geodetic-datum list of the exchange dialog

// The items of one line: separated by ",", an item in double quotes may hold "," and "" for
// a quote; blanks around an item are dropped.
std::vector<std::string> itemsOf(std::string_view line) {
  // Starting with one item makes the count the number of unquoted commas plus one, so a trailing
  // comma yields an empty last item.
  std::vector<std::string> items(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        items.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        items.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  // The quotes are gone by now, so blanks just inside them are trimmed too.
  for (std::string& item : items) {
    const auto first = item.find_first_not_of(" \t");
    const auto last = item.find_last_not_of(" \t");
    item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
  }
  return items;
}

// The item of the datum list whose code (the text before its blank) is `code`, or -1.
int datumItem(std::string_view code) {
  // A list entry without a blank is compared whole, because substr takes npos as the rest of the
  // text.
  const auto items = codeListItems(kDatumList);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].substr(0, items[i].find(' ')) == code) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string boringPositionsBytes(const std::vector<std::array<std::string, 8>>& rows) {
  std::string out(kHeader);
  out += "\r\n";
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ',';
      const std::string& item = row[i];
      if (item.find_first_of("\",\r\n") == std::string::npos) {
        out += item;
        continue;
      }
      out += '"';
      for (const char ch : item) {
        // A quote inside an item is doubled, which itemsOf turns back into one.
        if (ch == '"') out += '"';
        out += ch;
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

BoringPositionsRead parseBoringPositions(std::string_view bytes) {
  BoringPositionsRead r;
  // A byte order mark left in place would become part of the first header item and make the header
  // comparison fail.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::string text = validUtf8(bytes) ? std::string(bytes) : decodeCp932(bytes);
  const std::vector<std::string> lines = splitLines(text);
  int number = 0;
  bool header = true;
  for (const std::string& line : lines) {
    // Counted before blank lines are skipped, so the reported number matches the line in the
    // user's file.
    ++number;
    if (line.find_first_not_of(" \t,") == std::string::npos) continue;
    if (header) {
      std::string joined;
      for (const std::string& item : itemsOf(line)) joined += (joined.empty() ? "" : ",") + item;
      if (joined != kHeader) {
        r.outcome = BoringPositionsRead::Outcome::OtherHeader;
        r.line = number;
        return r;
      }
      header = false;
      continue;
    }
    const std::vector<std::string> items = itemsOf(line);
    const std::string key = boringKey(items.empty() ? std::string() : items[0]);
    // The size is tested first, so items[7] is read only when it exists.
    const bool datumKnown = items.size() == 8 && datumItem(items[7]) >= 0;
    if (items.size() != 8 || key.empty() || r.byBoring.count(key) || !datumKnown) {
      r.outcome = BoringPositionsRead::Outcome::BadLine;
      r.line = number;
      return r;
    }
    BoringPosition p;
    for (int k = 0; k < 3; ++k) {
      p.latitude[k] = items[static_cast<std::size_t>(1 + k)];
      p.longitude[k] = items[static_cast<std::size_t>(4 + k)];
    }
    p.datum = items[7];
    r.byBoring.emplace(key, p);
  }
  if (header) {
    r.outcome = BoringPositionsRead::Outcome::OtherHeader;
    r.line = 1;
    return r;
  }
  r.outcome = BoringPositionsRead::Outcome::Read;
  return r;
}

BoringPositionsRead readBoringPositions(const std::string& path) {
  std::string bytes;
  if (!readFileBytes(path, bytes)) return {};
  return parseBoringPositions(bytes);
}

void applyBoringPosition(ExchangeFields& fields, const BoringPosition& position) {
  for (int k = 0; k < 3; ++k) {
    fields.titleInfo[static_cast<std::size_t>(3 + k)] = position.latitude[k];
    fields.titleInfo[static_cast<std::size_t>(6 + k)] = position.longitude[k];
  }
  // The field takes the whole list entry, not just the code; an unknown code leaves the earlier
  // choice standing.
  const int item = datumItem(position.datum);
  if (item >= 0) fields.codeChoice[kDatumList] = std::string(codeListItems(kDatumList)[static_cast<std::size_t>(item)]);
}

void clearBoringPosition(ExchangeFields& fields) {
  for (int k = 3; k <= 8; ++k) fields.titleInfo[static_cast<std::size_t>(k)].clear();
}

}  // namespace kelvora
