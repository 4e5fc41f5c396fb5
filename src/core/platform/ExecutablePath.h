#pragma once

#include <string>

namespace kelvora {

// The folder of the running executable (UTF-8), or "" when the system cannot tell.
std::string executableFolder();

// The program's installed data folder (share/kelvora beside the bin folder of an installation),
// found from the executable's folder so that a relocated installation finds it too; "" when
// the executable's folder is unknown. The folder need not exist.
std::string installedDataFolder();

}  // namespace kelvora
