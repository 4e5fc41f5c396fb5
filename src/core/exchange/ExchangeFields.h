#pragma once
// The texts of the exchange dialog (filled in by the data-exchange work).

#include <string>

namespace kelvora {

struct ExchangeFields {};

}  // namespace kelvora
