#pragma once

#include <string>

namespace kelvora {

// The folder of the running executable (UTF-8), or "" when the system cannot tell.
std::string executableFolder();

}  // namespace kelvora
