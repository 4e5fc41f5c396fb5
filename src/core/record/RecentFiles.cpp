#include "core/record/RecentFiles.h"

#include <algorithm>

#include "core/text/Codec.h"

namespace kelvora {

namespace {

bool holdable(const std::string& path) {
  return !path.empty() && path.size() <= kMaxRecentPathBytes && path.find_first_of("\r\n") == std::string::npos &&
         cp932Holds(path);
}

}  // namespace

std::string recentFilesPath(const std::string& appFolder) {
  if (appFolder.empty()) return {};
  const std::string found = findFileAnyCase(appFolder, kRecentFilesName);
  return found.empty() ? joinPath(appFolder, kRecentFilesName) : found;
}

std::vector<std::string> readRecentFiles(const std::string& path) {
  std::vector<std::string> list;
  if (path.empty()) return list;
  // A line longer than a path is cut by the reader and then left out; the bound on lines
  // read keeps a huge or hostile file from costing more than a few reads.
  LineReader reader(path, kMaxRecentPathBytes + 1);
  if (!reader.opened()) return list;
  std::string line;
  for (std::size_t lines = 0; lines < 4 * kMaxRecentFiles && list.size() < kMaxRecentFiles; ++lines) {
    const bool cutBefore = reader.cut();
    if (!reader.next(line)) break;
    const bool cut = reader.cut() && !cutBefore;
    if (cut || line.size() > kMaxRecentPathBytes || line.empty() ||
        line.find("\xEF\xBF\xBD") != std::string::npos)  // U+FFFD: bytes that are not code page 932
      continue;
    if (std::find(list.begin(), list.end(), line) == list.end()) list.push_back(line);
  }
  return list;
}

std::vector<std::string> withRecentFile(std::vector<std::string> list, const std::string& path) {
  if (!holdable(path)) return list;
  list = withoutRecentFile(std::move(list), path);
  list.insert(list.begin(), path);
  if (list.size() > kMaxRecentFiles) list.resize(kMaxRecentFiles);
  return list;
}

std::vector<std::string> withoutRecentFile(std::vector<std::string> list, const std::string& path) {
  list.erase(std::remove(list.begin(), list.end(), path), list.end());
  return list;
}

WriteResult writeRecentFiles(const std::string& path, const std::vector<std::string>& list) {
  std::vector<std::string> lines;
  for (const std::string& p : list)
    if (holdable(p) && lines.size() < kMaxRecentFiles) lines.push_back(p);
  return writeLineFile(path, lines).write;
}

}  // namespace kelvora
