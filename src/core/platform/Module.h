#pragma once
// Program modules loaded at run time (a shared object on Linux, a DLL on Windows).

#include <string>

namespace kelvora {

// Loads the module at the UTF-8 path and returns the address of its exported function
// `symbol`; null (with the system's reason in `error`) when either cannot be had. The module
// stays loaded for the rest of the run.
void* loadModuleFunction(const std::string& path, const char* symbol, std::string& error);

}  // namespace kelvora
