#pragma once
// Where the focus goes in the exchange dialog when Enter, Down or Up is pressed. A pure function
// of the field and the key, so the orders can be checked as a table.

#include <array>

namespace kelvora {

// The fields of the two pages as the focus chain names them.
struct ExchangeControl {
  enum class Kind { Title, Code, Test };  // TxbHyodai(i), CmbCode(i), TxbShiken(i)
  Kind kind = Kind::Title;
  int index = 0;
  bool operator==(const ExchangeControl&) const = default;
};

enum class ExchangeKey { Enter, Down, Up };

// The order of the first page: TxbHyodai(15), (0)..(8), CmbCode(0), TxbHyodai(9), CmbCode(1),
// CmbCode(2), TxbHyodai(10)..(14).
inline constexpr std::array<ExchangeControl, 19> kTitlePageOrder = {{
    {ExchangeControl::Kind::Title, 15}, {ExchangeControl::Kind::Title, 0},  {ExchangeControl::Kind::Title, 1},
    {ExchangeControl::Kind::Title, 2},  {ExchangeControl::Kind::Title, 3},  {ExchangeControl::Kind::Title, 4},
    {ExchangeControl::Kind::Title, 5},  {ExchangeControl::Kind::Title, 6},  {ExchangeControl::Kind::Title, 7},
    {ExchangeControl::Kind::Title, 8},  {ExchangeControl::Kind::Code, 0},   {ExchangeControl::Kind::Title, 9},
    {ExchangeControl::Kind::Code, 1},   {ExchangeControl::Kind::Code, 2},   {ExchangeControl::Kind::Title, 10},
    {ExchangeControl::Kind::Title, 11}, {ExchangeControl::Kind::Title, 12}, {ExchangeControl::Kind::Title, 13},
    {ExchangeControl::Kind::Title, 14},
}};

// The field the key moves the focus to, or nothing when the key is not a move there (the
// arrows of a code list change its selection; Enter in the last field of the first page stays).
// First page: Enter and Down go to the next field, Up to the previous one; Down in
// TxbHyodai(14) wraps to TxbHyodai(15), Up in TxbHyodai(15) to TxbHyodai(14). Second page:
// TxbShiken(0)..(11) in a ring, both directions.
bool exchangeFocusStep(const ExchangeControl& from, ExchangeKey key, ExchangeControl& to);

}  // namespace kelvora
