/*
 * Decides where Enter, Down and Up move the focus in the chart format dialog, working on control
 * kinds and indices rather than on widgets. setteiFocusStep checks the starting index, takes one
 * step from the table in step(), and repeats it while it lands on a disabled range box. An empty
 * result means that the key moves nothing, and the dialog's event filter settles what becomes of
 * it. Nothing is kept between calls.
 */
#include "app/dialogs/FrmSetteiNavigation.h"

namespace kelvora {

namespace {

using Kind = SetteiControl::Kind;

// One step of the chain as the dialog's table gives it, before disabled boxes are skipped.
std::optional<SetteiControl> step(const SetteiControl& from, SetteiKey key, const SetteiNavState& state) {
  const int i = from.index;
  // A key that is neither Enter nor Down is taken as Up.
  const bool enter = key == SetteiKey::Enter, down = key == SetteiKey::Down;
  switch (from.kind) {
    case Kind::OptSakuzu:
      // The third choice goes straight to OptSindo 0 on Enter, passing over the maximum box that
      // the first two lead to.
      if (i == 2) {
        if (enter || down) return SetteiControl{Kind::OptSindo, 0};
        return SetteiControl{Kind::OptSakuzu, 1};
      }
      if (enter) return SetteiControl{Kind::CmbMax, 0};
      if (down) return SetteiControl{Kind::OptSakuzu, i + 1};
      return i == 0 ? SetteiControl{Kind::ChkSakuzu, 9} : SetteiControl{Kind::OptSakuzu, 0};
    case Kind::CmbMax:
    case Kind::ChkTaisu:
      if (enter) return SetteiControl{Kind::OptSindo, 0};
      return std::nullopt;
    case Kind::OptSindo:
      if (i == 0) {
        if (enter) return SetteiControl{Kind::CmbMemori, 0};
        return down ? SetteiControl{Kind::OptSindo, 1} : SetteiControl{Kind::OptSakuzu, 2};
      }
      if (enter || down) return SetteiControl{Kind::SkSindo, 0};
      return SetteiControl{Kind::OptSindo, 0};
    case Kind::SkSindo:
      if (i == 0) {
        if (enter || down) return SetteiControl{Kind::SkSindo, 1};
        return SetteiControl{Kind::OptSindo, 1};
      }
      if (enter) return SetteiControl{Kind::CmbMemori, 0};
      return down ? SetteiControl{Kind::OptHanrei, 0} : SetteiControl{Kind::SkSindo, 0};
    case Kind::CmbMemori:
      if (!enter) return std::nullopt;
      return i < 2 ? SetteiControl{Kind::CmbMemori, i + 1} : SetteiControl{Kind::LftMgn, 0};
    case Kind::OptHanrei:
      // Enter goes round the four buttons, from 3 back to 0, and so does not leave the set; the
      // arrows do, at either end.
      if (enter) return SetteiControl{Kind::OptHanrei, (i + 1) % 4};
      if (down) return i < 3 ? SetteiControl{Kind::OptHanrei, i + 1} : SetteiControl{Kind::TxtFutosa, 0};
      return i > 0 ? SetteiControl{Kind::OptHanrei, i - 1} : SetteiControl{Kind::SkSindo, 0};
    case Kind::LftMgn:
      return enter || down ? SetteiControl{Kind::BtmMgn, 0} : SetteiControl{Kind::CmbMemori, 2};
    case Kind::BtmMgn:
      return enter || down ? SetteiControl{Kind::CmdOK, 0} : SetteiControl{Kind::LftMgn, 0};
    case Kind::CmbSensyu:
      if (enter) return SetteiControl{Kind::CmbColor, i};
      return std::nullopt;
    case Kind::CmbColor:
      if (enter) return SetteiControl{Kind::TxtFutosa, i};
      return std::nullopt;
    case Kind::TxtFutosa:
      if (enter) return SetteiControl{Kind::CmbMark, i};
      if (down) return i < 9 ? SetteiControl{Kind::TxtFutosa, i + 1} : SetteiControl{Kind::TxtOkisa, 0};
      return i > 0 ? SetteiControl{Kind::TxtFutosa, i - 1} : SetteiControl{Kind::OptHanrei, 3};
    case Kind::CmbMark:
      if (enter) return SetteiControl{Kind::TxtOkisa, i};
      return std::nullopt;
    case Kind::TxtOkisa:
      if (enter) return SetteiControl{Kind::ChkSakuzu, i};
      if (down) return i < 9 ? SetteiControl{Kind::TxtOkisa, i + 1} : SetteiControl{Kind::OptSakuzu, 0};
      // Up from the first row goes to the width box of the fourth row, as the dialog always had it.
      return i > 0 ? SetteiControl{Kind::TxtOkisa, i - 1} : SetteiControl{Kind::TxtFutosa, 3};
    case Kind::ChkSakuzu:
      if (!enter) return std::nullopt;
      // Enter walks a row from left to right and then enters the next one if it has a label. With
      // rows 0 to 3 labelled, Enter on ChkSakuzu 3 finds labelled[4] false and returns to
      // OptSakuzu 0. Testing i < 9 first keeps i + 1 within the ten rows.
      if (i < 9 && state.labelled[static_cast<std::size_t>(i + 1)]) return SetteiControl{Kind::CmbSensyu, i + 1};
      return SetteiControl{Kind::OptSakuzu, 0};
    case Kind::ChkHantei:
    case Kind::ChkFlwDir:
    case Kind::CmdOK:
    case Kind::CmdCansel:
      break;
  }
  return std::nullopt;
}

// Guards step(), which builds neighbouring indices from i without checking it. Kinds with a single
// control accept only 0.
bool indexValid(const SetteiControl& c) {
  const int i = c.index;
  switch (c.kind) {
    case Kind::OptSakuzu:
    case Kind::CmbMemori: return i >= 0 && i <= 2;
    case Kind::OptSindo:
    case Kind::SkSindo: return i >= 0 && i <= 1;
    case Kind::OptHanrei: return i >= 0 && i <= 3;
    case Kind::CmbSensyu:
    case Kind::CmbColor:
    case Kind::TxtFutosa:
    case Kind::CmbMark:
    case Kind::TxtOkisa:
    case Kind::ChkSakuzu: return i >= 0 && i <= 9;
    default: return i == 0;
  }
}

}  // namespace

std::optional<SetteiControl> setteiFocusStep(const SetteiControl& from, SetteiKey key, const SetteiNavState& state) {
  if (!indexValid(from)) return std::nullopt;
  // With the range disabled, Down from OptSindo 1 gives SkSindo 0, then SkSindo 1, then OptHanrei
  // 0. Repeating the same key keeps the direction.
  std::optional<SetteiControl> to = step(from, key, state);
  // Both range boxes lie on one stretch of the chain: at most two steps pass over them.
  for (int guard = 0; guard < 3 && to && to->kind == Kind::SkSindo && !state.rangeEnabled; ++guard)
    to = step(*to, key, state);
  return to;
}

}  // namespace kelvora
