/*
 * Turns the focused box and a key into a NavResult, touching no widget and keeping nothing between
 * calls. Enter goes to enterKey and the other keys to arrowKey; both pick the next box by its kind
 * and leave the grid's edge rows to helpers that may ask for a one-row scroll. Enter may ask for a
 * larger scroll range there, while the arrows stay within rowSpan. The depth step is separate and
 * works from the two depths above.
 */
#include "app/main/GridNavigation.h"

#include "core/record/MeasurementRecord.h"

namespace kelvora {
namespace {

constexpr int kLastViewportRow = kViewportRows - 1;

NavResult moveTo(BoxId target) {
  NavResult r;
  r.consumed = true;
  r.target = target;
  return r;
}

// Consumed but without a target: the key is swallowed and the focus stays, whereas an empty
// NavResult leaves the key to default handling.
NavResult stay() {
  NavResult r;
  r.consumed = true;
  return r;
}

// Enter in the bottom viewport row: scroll one row (growing the scroll range) and enter
// target again, unless the viewport already ends at the record's last row.
NavResult enterScroll(BoxId target, const NavState& s) {
  if (s.topRow + kLastViewportRow >= kMaxRow) return stay();
  NavResult r = moveTo(target);
  r.scroll = 1;
  r.growRowSpan = true;
  return r;
}

// An arrow in a grid column: the box above or below, or a scroll within rowSpan at the edge.
NavResult arrowInColumn(BoxId box, int row, NavKey key, const NavState& s) {
  if (key == NavKey::Down) {
    if (row < kLastViewportRow) return moveTo({box.kind, box.index + 1});
    NavResult r = stay();
    // With rowSpan 20, topRow 5 still scrolls (5 + 14 = 19), bringing row 20 to the bottom; at
    // topRow 6 the key is only swallowed.
    if (s.topRow + kLastViewportRow < s.rowSpan) r.scroll = 1;
    return r;
  }
  if (row > 0) return moveTo({box.kind, box.index - 1});
  NavResult r = stay();
  if (s.topRow > 0) r.scroll = -1;
  return r;
}

NavResult enterKey(BoxId box, const NavState& s) {
  const bool down = s.direction == InputDirection::Down;
  switch (box.kind) {
    case BoxKind::Chosamei: return moveTo({BoxKind::Bvno});
    case BoxKind::Bvno: return moveTo({BoxKind::BVdep});
    case BoxKind::BVdep: return moveTo({BoxKind::GLHigt});
    case BoxKind::GLHigt: return moveTo({BoxKind::CmbScl});
    case BoxKind::CmbScl: return moveTo({BoxKind::TestDate});
    case BoxKind::TestDate: return moveTo({BoxKind::TestPsn});
    case BoxKind::TestPsn: return moveTo({BoxKind::TxtKiji});
    case BoxKind::ZuBan1: return moveTo({BoxKind::Chosamei});
    case BoxKind::WL:
      if (down) return moveTo({BoxKind::Tm, box.index});
      return box.index < 9 ? moveTo({BoxKind::WL, box.index + 1}) : moveTo({BoxKind::Tm, 0});
    case BoxKind::Tm:
      // The top cell of column c has index c × 15, so Tm 3 leads to R0 45.
      if (down) return moveTo({BoxKind::R0, box.index * kViewportRows});
      return box.index < 9 ? moveTo({BoxKind::Tm, box.index + 1}) : moveTo({BoxKind::Bbdep, 0});
    case BoxKind::Bbdep:
      if (!down) return moveTo({BoxKind::R0, box.index});
      if (box.index < kLastViewportRow) return moveTo({BoxKind::Bbdep, box.index + 1});
      return enterScroll(box, s);
    case BoxKind::R0: {
      // R0 47 splits into column 3 and viewport row 2.
      const int c = box.index / kViewportRows;
      const int i = box.index % kViewportRows;
      if (down) {
        if (i < kLastViewportRow) return moveTo({BoxKind::R0, box.index + 1});
        return enterScroll(box, s);
      }
      // The test c < 9 must come first, as it keeps labelled[c + 1] inside its ten entries. The
      // first unlabelled column ends the row, even if a later one has a label.
      if (c < 9 && s.labelled[c + 1]) return moveTo({BoxKind::R0, box.index + kViewportRows});
      if (i < kLastViewportRow) return moveTo({BoxKind::Bbdep, i + 1});
      // The row ends at the bottom edge: after the scroll the same depth box shows the next record
      // row.
      return enterScroll({BoxKind::Bbdep, kLastViewportRow}, s);
    }
    case BoxKind::TxtKiji:
    case BoxKind::Dno: break;
  }
  return {};
}

NavResult arrowKey(BoxId box, NavKey key, bool shift, const NavState& s) {
  const bool down = key == NavKey::Down;
  switch (box.kind) {
    case BoxKind::Chosamei: return moveTo(down ? BoxId{BoxKind::Bvno} : BoxId{BoxKind::ZuBan1});
    case BoxKind::Bvno: return moveTo(down ? BoxId{BoxKind::BVdep} : BoxId{BoxKind::Chosamei});
    case BoxKind::BVdep: return moveTo(down ? BoxId{BoxKind::GLHigt} : BoxId{BoxKind::Bvno});
    case BoxKind::GLHigt: return moveTo(down ? BoxId{BoxKind::CmbScl} : BoxId{BoxKind::BVdep});
    case BoxKind::CmbScl:
      if (!shift) return {};  // the plain arrows move in the list of scales
      return moveTo(down ? BoxId{BoxKind::TestDate} : BoxId{BoxKind::GLHigt});
    case BoxKind::TestDate: return moveTo(down ? BoxId{BoxKind::TestPsn} : BoxId{BoxKind::CmbScl});
    case BoxKind::TestPsn: return moveTo(down ? BoxId{BoxKind::WL, 0} : BoxId{BoxKind::TestDate});
    case BoxKind::ZuBan1:
      return moveTo(down ? BoxId{BoxKind::Chosamei} : BoxId{BoxKind::R0, kTimeColumns * kViewportRows - 1});
    case BoxKind::WL:
      if (down) return moveTo({BoxKind::Tm, box.index});
      if (box.index == 0) return moveTo({BoxKind::Bbdep, kLastViewportRow});
      // One less than the top of column c is the bottom of the column before it: WL 3 goes to R0
      // 44, column 2, row 14. WL 0 would give -1, hence the separate case above.
      return moveTo({BoxKind::R0, box.index * kViewportRows - 1});
    case BoxKind::Tm:
      return moveTo(down ? BoxId{BoxKind::R0, box.index * kViewportRows} : BoxId{BoxKind::WL, box.index});
    case BoxKind::Bbdep: return arrowInColumn(box, box.index, key, s);
    case BoxKind::R0: return arrowInColumn(box, box.index % kViewportRows, key, s);
    case BoxKind::TxtKiji:
    case BoxKind::Dno: break;
  }
  return {};
}

}  // namespace

NavResult navigate(BoxId box, NavKey key, bool shift, const NavState& state) {
  if (key == NavKey::Enter) return enterKey(box, state);
  return arrowKey(box, key, shift, state);
}

std::optional<float> autoDepthStep(int viewportRow, int topRow, bool depthBoxEmpty, bool depthBoxAboveEmpty,
                                   float depthAbove, float depthTwoAbove) {
  const int a = topRow + viewportRow;
  // The step needs a depth box above it in the viewport and two earlier record rows: topRow 0 with
  // viewport row 1 gives a = 1 and no step.
  if (viewportRow < 1 || a < 2) return std::nullopt;
  if (!depthBoxEmpty || depthBoxAboveEmpty) return std::nullopt;
  // Depths 2.5 and then 3.0 above give 3.5.
  return depthAbove + (depthAbove - depthTwoAbove);
}

}  // namespace kelvora
