#pragma once
// Where the focus goes in the options dialog (オプション設定) on Enter, Down or Up: a pure
// function of the box and the key, so both orders are checked as a table.

#include <array>
#include <optional>

namespace kelvora {

struct OptionBox {
  enum class Kind { Tousui, Kenso };  // TxbTousui(0..9), TxbKenso(0..3)
  Kind kind = Kind::Tousui;
  int index = 0;
  bool operator==(const OptionBox&) const = default;
};

enum class OptionKey { Enter, Down, Up };

// The order of the page タイトル等: TxbTousui(0)..(7), (9), (8), then the factor TxbKenso(3).
inline constexpr std::array<OptionBox, 11> kOptionTitleOrder = {{
    {OptionBox::Kind::Tousui, 0}, {OptionBox::Kind::Tousui, 1}, {OptionBox::Kind::Tousui, 2},
    {OptionBox::Kind::Tousui, 3}, {OptionBox::Kind::Tousui, 4}, {OptionBox::Kind::Tousui, 5},
    {OptionBox::Kind::Tousui, 6}, {OptionBox::Kind::Tousui, 7}, {OptionBox::Kind::Tousui, 9},
    {OptionBox::Kind::Tousui, 8}, {OptionBox::Kind::Kenso, 3},
}};
// The order of the page 線と色: TxbKenso(0), (1), (2).
inline constexpr std::array<OptionBox, 3> kOptionLinePageOrder = {{
    {OptionBox::Kind::Kenso, 0}, {OptionBox::Kind::Kenso, 1}, {OptionBox::Kind::Kenso, 2},
}};

// Enter and Down go to the next box of the page's order, Up to the previous one, both in a
// ring. Nothing for a box that is in neither order.
std::optional<OptionBox> optionFocusStep(const OptionBox& from, OptionKey key);

}  // namespace kelvora
