/*
 * Steps the focus around the ring of whichever page order holds the box.
 */
#include "app/dialogs/FrmGrOptionNavigation.h"

#include <algorithm>
#include <span>

namespace kelvora {

std::optional<OptionBox> optionFocusStep(const OptionBox& from, OptionKey key) {
  for (std::span<const OptionBox> order : {std::span<const OptionBox>(kOptionTitleOrder),
                                           std::span<const OptionBox>(kOptionLinePageOrder)}) {
    const auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end()) continue;
    const auto n = order.size();
    const auto at = static_cast<std::size_t>(it - order.begin());
    // Adding n before subtracting keeps the unsigned index from wrapping: Up from 0 of 11 gives
    // 10, Down from 10 gives 0.
    return order[key == OptionKey::Up ? (at + n - 1) % n : (at + 1) % n];
  }
  return std::nullopt;
}

}  // namespace kelvora
