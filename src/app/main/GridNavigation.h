#pragma once
// Keyboard navigation of the main window's entry form as a pure function of the box that
// has the focus, the key, the input direction and the viewport position. The window only
// carries out the result (scroll, grow the scroll range, move the focus).

#include <array>
#include <optional>

namespace kelvora {

// The boxes of the entry form. index is c for WL and Tm, the viewport row i for Bbdep and
// Dno, and k = c × 15 + i for R0.
enum class BoxKind { Chosamei, Bvno, BVdep, GLHigt, CmbScl, TestDate, TestPsn, TxtKiji, ZuBan1, WL, Tm, Bbdep, R0, Dno };

struct BoxId {
  BoxKind kind = BoxKind::Chosamei;
  int index = 0;
  friend bool operator==(const BoxId&, const BoxId&) = default;
};

enum class NavKey { Enter, Down, Up };
enum class InputDirection { Down, Right };

struct NavState {
  InputDirection direction = InputDirection::Down;
  int topRow = 0;    // record row in viewport row 0
  int rowSpan = 14;  // highest record row the viewport may reach
  std::array<bool, 10> labelled{};  // time column c has a label
};

struct NavResult {
  bool consumed = false;    // the key is taken (nothing is typed, no default handling)
  int scroll = 0;           // rows to scroll: +1 down, -1 up, 0 none
  bool growRowSpan = false; // after scrolling, rowSpan = max(rowSpan, topRow + 14)
  // The box that receives the focus; nothing: the focus stays. After a scroll by Enter the
  // target is entered again even when it already has the focus (text selected, depth step).
  std::optional<BoxId> target;
};

// What a key does in a box. shift tells whether Shift is held (the scale box moves with the
// arrows only then). A key the box does not handle gives an unconsumed, empty result.
NavResult navigate(BoxId box, NavKey key, bool shift, const NavState& state);

// The automatic depth step on entering viewport row i (record row a = topRow + i): when
// i ≥ 1, a ≥ 2, the depth box of the row is empty and the one above is not, the new depth is
// depths[a-1] + (depths[a-1] - depths[a-2]). Nothing otherwise.
std::optional<float> autoDepthStep(int viewportRow, int topRow, bool depthBoxEmpty, bool depthBoxAboveEmpty,
                                   float depthAbove, float depthTwoAbove);

}  // namespace kelvora
