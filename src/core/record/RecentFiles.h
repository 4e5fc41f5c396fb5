#pragma once
// The list of surveys opened or saved last (ファイル → 最近使ったファイル), most recent first.
// It lives in a file of its own beside the settings file, so that KVRSET.INI keeps the layout
// other programs read: one full path per line, code page 932 with CR LF.

#include <string>
#include <vector>

#include "core/text/FileIO.h"

namespace kelvora {

inline constexpr const char* kRecentFilesName = "KVRRECNT.TXT";
inline constexpr std::size_t kMaxRecentFiles = 8;

// Longest path the list keeps, in bytes of the file: a longer line is no path of a survey.
inline constexpr std::size_t kMaxRecentPathBytes = 4096;

// The list file of the application folder (an existing one in any letter case); "" when there
// is no application folder to keep it in.
std::string recentFilesPath(const std::string& appFolder);

// The paths the file holds, most recent first: at most kMaxRecentFiles, each once, without
// empty lines, lines with characters that are not code page 932 or lines longer than
// kMaxRecentPathBytes. Reads no more of the file than that needs; a missing or unreadable
// file gives an empty list.
std::vector<std::string> readRecentFiles(const std::string& path);

// The list with path in front (moved there when it was in the list already), cut to
// kMaxRecentFiles. A path that the list file could not hold (empty, or with characters that
// are not code page 932) leaves the list as it is.
std::vector<std::string> withRecentFile(std::vector<std::string> list, const std::string& path);

// The list without path.
std::vector<std::string> withoutRecentFile(std::vector<std::string> list, const std::string& path);

// Writes the list to path safely.
WriteResult writeRecentFiles(const std::string& path, const std::vector<std::string>& list);

}  // namespace kelvora
