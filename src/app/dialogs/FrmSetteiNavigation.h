#pragma once
// Where the focus goes in the chart format dialog (作図書式設定) on Enter, Down or Up: a pure
// function of the control, the key and what the dialog shows, so the chain is checked as a table.

#include <array>
#include <optional>

namespace kelvora {

struct SetteiControl {
  enum class Kind {
    OptSakuzu,  // 0..2
    CmbMax,
    ChkTaisu,
    OptSindo,   // 0..1
    SkSindo,    // 0..1
    CmbMemori,  // 0..2
    OptHanrei,  // 0..3
    LftMgn,
    BtmMgn,
    CmbSensyu,  // 0..9 for every row below
    CmbColor,
    TxtFutosa,
    CmbMark,
    TxtOkisa,
    ChkSakuzu,
    ChkHantei,
    ChkFlwDir,
    CmdOK,
    CmdCansel,
  };
  Kind kind = Kind::OptSakuzu;
  int index = 0;
  bool operator==(const SetteiControl&) const = default;
};

enum class SetteiKey { Enter, Down, Up };

struct SetteiNavState {
  bool rangeEnabled = false;         // 部分 chosen: the depth-range boxes take the focus
  std::array<bool, 10> labelled{};   // TxtJikan(k) is not empty
};

// The control the key moves the focus to; nothing when the key does not move it there (the
// arrows of a list change its item, Enter on a button presses it). A move that would land on a
// disabled depth-range box goes on along the chain with the same key.
std::optional<SetteiControl> setteiFocusStep(const SetteiControl& from, SetteiKey key, const SetteiNavState& state);

}  // namespace kelvora
