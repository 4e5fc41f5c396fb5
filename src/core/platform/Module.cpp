/*
 * Loads a shared library and looks up one function in it by name, returning its address, or null
 * with the reason in error. On success the library is left loaded, which keeps the returned
 * address valid.
 */
#include "core/platform/Module.h"

#include "core/platform/PathText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kelvora {

void* loadModuleFunction(const std::string& path, const char* symbol, std::string& error) {
#ifdef _WIN32
  // Only the module's own folder and the system's are searched for the DLLs it needs.
  HMODULE module = LoadLibraryExW(toPath(path).c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!module) {
    error = path + ": cannot be loaded (system error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  if (FARPROC f = GetProcAddress(module, symbol)) return reinterpret_cast<void*>(f);
#else
  // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of at a later call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    error = why ? why : path + ": cannot be loaded";
    return nullptr;
  }
  if (void* f = dlsym(module, symbol)) return f;
#endif
  error = path + ": no " + symbol + " in it";
  return nullptr;
}

}  // namespace kelvora
