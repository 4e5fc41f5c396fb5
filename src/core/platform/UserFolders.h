#pragma once
// Folders of the user the program runs for.

#include <string>

namespace kelvora {

// The per-user folder of the program's settings, not created here: $XDG_CONFIG_HOME/kelvora or
// ~/.config/kelvora on Linux, %APPDATA%\Kelvora (the roaming application data folder) on
// Windows; "" when the system names no such folder.
std::string perUserSettingsFolder();

// True when this process may make files in the folder (an existing folder only). On Windows,
// where folder permissions are access lists, by making (and at once dropping) a file there.
bool folderIsWritable(const std::string& folder);

// The system's fonts folder (Windows); "" where the system has none of its own.
std::string systemFontFolder();

// The value of an environment variable as UTF-8 text; "" when it is not set.
std::string environmentValue(const char* name);

}  // namespace kelvora
