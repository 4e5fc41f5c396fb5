#pragma once
// The list of layer names that every name box of the stratum editor offers, most recently used
// first, and its file KVLITEM.TXT in the application folder (one quoted name per line).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/FileIO.h"

namespace kelvora {

inline constexpr int kNameListSize = 20;
inline constexpr std::string_view kNameListFileName = "KVLITEM.TXT";

// 20 names, most recently used first; an empty entry is never offered and never saved.
using NameList = std::array<std::string, kNameListSize>;

// 粘性土, 砂質土, 礫混り土, 軟岩, 中硬岩, 硬岩, 移動層, 不動層, 移動岩塊, 基岩, then empty entries.
NameList defaultNameList();

// Leaving a name box with text: when text differs from entry 0 it becomes entry 0, and the
// other entries follow in their old order, without text's old place when it was in the list,
// otherwise without the last entry. An empty text leaves the list as it is (it would only push
// a name out of the list without adding one).
void useLayerName(NameList& nameList, const std::string& text);

// The names a box offers: the non-empty entries in list order.
std::vector<std::string> offeredNames(const NameList& nameList);

// The file text: every non-empty entry in double quotes, one per line ending in CR LF.
// *quotesReplaced (when given) counts double quotes written as ”.
std::string nameListText(const NameList& nameList, int* quotesReplaced = nullptr);

// KVLITEM.TXT of appFolder: an existing one in any letter case, else the name in capitals.
std::string nameListPath(const std::string& appFolder);

struct NameListLoad {
  NameList names;
  std::string path;
  bool created = false;     // the file was missing and was written with the ten default names
  WriteResult createWrite;  // the result of that write (the defaults are used when it failed)
};

// The list at the editor's opening: the file is created with the ten default names when it
// does not exist, then read line by line up to its 20th name. A file that cannot be read gives
// the defaults.
NameListLoad loadNameList(const std::string& appFolder);

struct NameListWrite {
  std::string path;
  WriteResult write;
  bool lossless = true;   // false when a character had to be written as "?"
  int quotesReplaced = 0;
};

// Rewrites the file with the list's non-empty entries, safely.
NameListWrite saveNameList(const std::string& appFolder, const NameList& nameList);

}  // namespace kelvora
