/*
 * Finds the next field by index arithmetic: the test boxes form a ring computed from their own
 * index, the first page goes through a lookup in kTitlePageOrder. The output argument is written
 * only when the result is true.
 */
#include "app/exchange/ExchangeNavigation.h"

#include <algorithm>

namespace kelvora {

namespace {
constexpr int kTestFields = 12;  // TxbShiken(0..10) and the conversion factor, TxbShiken(11)
}

bool exchangeFocusStep(const ExchangeControl& from, ExchangeKey key, ExchangeControl& to) {
  using Kind = ExchangeControl::Kind;
  if (from.kind == Kind::Test) {
    if (from.index < 0 || from.index >= kTestFields) return false;
    // Up adds 11 instead of subtracting 1, so the remainder never goes negative: from 0, (0 + 11)
    // % 12 = 11.
    const int step = key == ExchangeKey::Up ? kTestFields - 1 : 1;
    to = {Kind::Test, (from.index + step) % kTestFields};
    return true;
  }
  if (from.kind == Kind::Code && key != ExchangeKey::Enter) return false;
  const auto it = std::find(kTitlePageOrder.begin(), kTitlePageOrder.end(), from);
  if (it == kTitlePageOrder.end()) return false;
  const auto n = static_cast<int>(kTitlePageOrder.size());
  const int at = static_cast<int>(it - kTitlePageOrder.begin());
  if (key == ExchangeKey::Enter && at == n - 1) return false;
  const int next = key == ExchangeKey::Up ? (at + n - 1) % n : (at + 1) % n;
  to = kTitlePageOrder[static_cast<std::size_t>(next)];
  return true;
}

}  // namespace kelvora
