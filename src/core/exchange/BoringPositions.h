#pragma once
// The position of each boring of a delivery, as the user gives it in a small table: a CSV file
// (UTF-8 or code page 932) with the header line
//   ボーリング番号,緯度_度,緯度_分,緯度_秒,経度_度,経度_分,経度_秒,測地系
// and one line per boring. The data sheet and the management file take 緯度, 経度 and 測地系
// from it; 標高 comes from each boring's own 孔口標高.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/ExchangeFields.h"

namespace kelvora {

struct BoringPosition {
  std::string latitude[3], longitude[3];  // degrees, minutes, seconds as typed
  std::string datum;                      // the 測地系 code: "0" 旧測地系, "1" 世界測地系 …
};

struct BoringPositionsRead {
  enum class Outcome { Read, CannotOpen, OtherHeader, BadLine };
  Outcome outcome = Outcome::CannotOpen;
  int line = 0;  // the line (from 1) where reading stopped, for OtherHeader and BadLine
  std::map<std::string, BoringPosition> byBoring;  // by boringKey of the boring number
};

// The table's lines; a line with another number of items, a 測地系 that is no code of the
// list, or a boring given twice is a BadLine. Blank lines are passed over.
BoringPositionsRead parseBoringPositions(std::string_view bytes);
BoringPositionsRead readBoringPositions(const std::string& path);

// The table as a file that parseBoringPositions reads back: the header line, then a line per
// row (the boring number, then 緯度_度 … 測地系 as typed), an item in double quotes where it
// holds a comma, a quote or a line end; UTF-8 with CR LF.
std::string boringPositionsBytes(const std::vector<std::array<std::string, 8>>& rows);

// Writes the position into the exchange fields (titleInfo 3..8 and the 測地系 choice).
void applyBoringPosition(ExchangeFields& fields, const BoringPosition& position);
// Empties the position of the exchange fields (titleInfo 3..8).
void clearBoringPosition(ExchangeFields& fields);

}  // namespace kelvora
