/*
 * Keeps a list of names in order of last use and carries it to and from its text file.
 * loadNameList supplies the list, useLayerName reorders it in memory, offeredNames drops the empty
 * entries for display, and a reordering reaches the file only through saveNameList.
 */
#include "core/strata/LayerNameList.h"

#include <algorithm>

#include "core/text/Codec.h"
#include "core/text/DelimitedItems.h"

namespace kelvora {

NameList defaultNameList() {
  return {"粘性土", "砂質土", "礫混り土", "軟岩", "中硬岩", "硬岩", "移動層", "不動層", "移動岩塊", "基岩"};
}

void useLayerName(NameList& list, const std::string& text) {
  if (text.empty() || text == list[0]) return;
  auto old = std::find(list.begin(), list.end(), text);
  // A new name takes the last place. After the ten defaults that place is empty, so no name is
  // lost.
  if (old == list.end()) old = list.end() - 1;
  // Shifts the entries before old one place down over it, back to front. With A, B, C and text C,
  // the list becomes A, A, B and then C, A, B.
  std::move_backward(list.begin(), old, old + 1);
  list[0] = text;
}

std::vector<std::string> offeredNames(const NameList& list) {
  std::vector<std::string> names;
  for (const auto& n : list)
    if (!n.empty()) names.push_back(n);
  return names;
}

std::string nameListText(const NameList& list, int* quotesReplaced) {
  DelimitedWriter out;
  for (const auto& n : list)
    if (!n.empty()) out.text(n).endLine();
  if (quotesReplaced) *quotesReplaced = out.quotesReplaced();
  return out.str();
}

std::string nameListPath(const std::string& appFolder) {
  const std::string name(kNameListFileName);
  const std::string existing = findFileAnyCase(appFolder, name);
  return existing.empty() ? joinPath(appFolder, name) : existing;
}

NameListLoad loadNameList(const std::string& appFolder) {
  NameListLoad load;
  load.names = defaultNameList();
  load.path = nameListPath(appFolder);
  if (!fileExists(load.path)) {
    load.created = true;
    load.createWrite = writeFileAtomically(load.path, encodeCp932(nameListText(load.names)));
    if (!load.createWrite.ok) return load;
  }
  // Only as far as the 20 names go: one quoted name a line, read line by line.
  LineReader in(load.path);
  if (!in.opened()) return load;
  // The defaults are emptied first, so a file with fewer names is not filled up with them.
  load.names = {};
  std::size_t count = 0;
  std::string line;
  // count runs on across lines, so several names on one line take successive entries.
  while (count < load.names.size() && in.next(line, true)) {
    DelimitedReader items(line);
    while (count < load.names.size() && items.readText(load.names[count])) ++count;
  }
  return load;
}

NameListWrite saveNameList(const std::string& appFolder, const NameList& list) {
  NameListWrite w;
  w.path = nameListPath(appFolder);
  const std::string bytes = encodeCp932(nameListText(list, &w.quotesReplaced), &w.lossless);
  w.write = writeFileAtomically(w.path, bytes);
  return w;
}

}  // namespace kelvora
