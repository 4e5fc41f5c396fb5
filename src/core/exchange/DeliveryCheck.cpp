/*
 * Compares a TEST folder with its management file in both directions and returns the mismatches as
 * faults. The file names listed for each boring folder are collected first; then the top folder
 * and the boring folders are walked, testing names, sheet and PDF pairs, listings and the content
 * of the data sheets. A fault does not end the run; at most it skips the remaining tests of the
 * file or folder concerned. Later steps depend on the collected lists, so the management file has
 * to be read before the walk.
 */
#include "core/exchange/DeliveryCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "core/exchange/ManagementFile.h"
#include "core/platform/FolderLock.h"
#include "core/text/FileIO.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

// Going through char8_t tells the path that the bytes are UTF-8. A plain narrow string would be
// read in the platform's own encoding, which on Windows can garble Japanese names.
fs::path toPath(const std::string& utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}
std::string nameOf(const fs::path& p) {
  const std::u8string s = p.filename().u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// Empty text is refused explicitly, because all_of is true for an empty range.
bool digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool boringFolderName(std::string_view n) { return n.size() == 7 && n.starts_with("BRG") && digits(n.substr(3)); }
bool dtdName(std::string_view n) { return n.size() > 4 && n.ends_with(".DTD"); }
// TSnnnmmm.XML or .PDF: a data sheet or its PDF.
bool sheetName(std::string_view n, const char* ext) {
  // Twelve is "TS", six digits and a four-character ending, as in TS001002.XML; the comparison is
  // case-sensitive.
  return n.size() == 12 && n.starts_with("TS") && digits(n.substr(2, 6)) && n.substr(8) == ext;
}
// A photo of a specimen: TSnnnmmm_k.JPG (or another picture ending).
bool photoName(std::string_view n) {
  const auto under = n.find('_');
  const auto dot = n.rfind('.');
  // "TS" and six digits put the underscore at index 8, and the dot must leave at least one
  // character after it. In TS001002_1.JPG the underscore is at 8 and the dot at 10, so the digit
  // between them is checked below.
  if (n.size() < 12 || !n.starts_with("TS") || under != 8 || dot == std::string_view::npos || dot <= under + 1) return false;
  const std::string_view ext = n.substr(dot);
  return digits(n.substr(2, 6)) && digits(n.substr(under + 1, dot - under - 1)) &&
         (ext == ".JPG" || ext == ".JPEG" || ext == ".TIF" || ext == ".PNG");
}

std::string trimmed(std::string_view t) {
  const auto first = t.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = t.find_last_not_of(" \t\r\n");
  return std::string(t.substr(first, last - first + 1));
}

// Every file name a boring's entries name (file-name elements and photo elements).
void namedFiles(const XmlElement& e, std::set<std::string>& out) {
  for (const XmlElement& c : e.children) {
    // Only elements without children can name a file; the recursion below reaches those nested
    // deeper. Empty values are dropped, and the set merges repeated names.
    if (c.children.empty() && (c.name.ends_with("ファイル名") || c.name == "試料供試体写真情報")) {
      const std::string value = trimmed(c.text);
      if (!value.empty()) out.insert(value);
    }
    namedFiles(c, out);
  }
}

// The text of the first element of that name anywhere below e, or nothing.
const XmlElement* findElement(const XmlElement& e, std::string_view name) {
  // Searches depth first in document order, so a match inside an earlier child comes before a
  // later sibling. The pointer refers into the tree and is valid only as long as the document is.
  for (const XmlElement& c : e.children) {
    if (c.name == name) return &c;
    if (const XmlElement* below = findElement(c, name)) return below;
  }
  return nullptr;
}

std::vector<std::string> sortedEntries(const fs::path& folder, bool folders) {
  std::vector<std::string> out;
  std::error_code ec;
  // Errors go to ec instead of being thrown: a folder that cannot be opened gives an empty list,
  // and one that fails midway gives the names read so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_directory(kind) == folders) out.push_back(nameOf(it->path()));
  }
  // Directory order is unspecified, so sorting is what makes the order of the faults repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

const char* deliveryFaultCode(DeliveryFault::Kind kind) {
  switch (kind) {
    case DeliveryFault::Kind::NoManagementFile: return "no-management-file";
    case DeliveryFault::Kind::PairWithoutTwin: return "pair-without-twin";
    case DeliveryFault::Kind::NotListed: return "not-listed";
    case DeliveryFault::Kind::EntryWithoutFile: return "entry-without-file";
    case DeliveryFault::Kind::WrongFolderName: return "wrong-folder-name";
    case DeliveryFault::Kind::DtdMissing: return "dtd-missing";
    case DeliveryFault::Kind::NameOutsidePattern: return "name-outside-pattern";
    case DeliveryFault::Kind::NotWellFormed: return "not-well-formed";
    case DeliveryFault::Kind::NotShiftJis: return "not-shift-jis";
  }
  return "";
}

std::vector<DeliveryFault> checkDeliveryFolder(const std::string& folder) {
  using Kind = DeliveryFault::Kind;
  std::vector<DeliveryFault> faults;
  const fs::path top = toPath(folder);
  const std::string managementName(kManagementFileName);

  // The management file: which files each boring folder's entries name.
  std::map<std::string, std::set<std::string>> listed;
  std::set<std::string> listedFolders;
  std::string bytes;
  const std::string managementPath = joinPath(folder, managementName);
  // When this fails, the lists stay empty and the walk still runs, so every sheet, PDF and photo
  // with a valid name is also reported as NotListed.
  if (!fileExists(managementPath) || !readFileBytes(managementPath, bytes)) {
    faults.push_back({Kind::NoManagementFile, managementName, {}});
  } else {
    const XmlDocumentRead doc = readXmlDocument(bytes);
    if (doc.outcome == XmlDocumentRead::Outcome::NotShiftJis) faults.push_back({Kind::NotShiftJis, managementName, doc.encoding});
    if (doc.outcome == XmlDocumentRead::Outcome::NotWellFormed) faults.push_back({Kind::NotWellFormed, managementName, {}});
    if (doc.outcome == XmlDocumentRead::Outcome::Read) {
      // A UTF-8 document was still parsed, so the fault is recorded and its entries are used all
      // the same.
      if (doc.encoding == "UTF-8") faults.push_back({Kind::NotShiftJis, managementName, doc.encoding});
      if (doc.root.name != kManagementRoot) faults.push_back({Kind::NoManagementFile, managementName, doc.root.name});
      if (!doc.doctypeSystem.empty() && !fileExists(joinPath(folder, doc.doctypeSystem)))
        faults.push_back({Kind::DtdMissing, managementName, doc.doctypeSystem});
      for (const XmlElement& b : doc.root.children) {
        if (b.name != "試験情報") continue;
        const std::string boring = trimmed(b.childText("フォルダ名"));
        listedFolders.insert(boring);
        // Entries that name the same folder add to one set.
        namedFiles(b, listed[boring]);
      }
    }
  }

  // The TEST folder itself holds the management file, document type files and boring folders.
  for (const std::string& name : sortedEntries(top, false)) {
    if (name == managementName || dtdName(name) || name == FolderLock::kLockFileName) continue;
    faults.push_back({Kind::NameOutsidePattern, name, {}});
  }
  const std::vector<std::string> folders = sortedEntries(top, true);
  // A listed folder that is absent gives one fault for the folder. Its files are not reported
  // singly, because the loop after this visits only folders that exist.
  for (const std::string& boring : listedFolders)
    if (std::find(folders.begin(), folders.end(), boring) == folders.end())
      faults.push_back({Kind::EntryWithoutFile, managementName, boring});

  for (const std::string& boring : folders) {
    // A folder with a wrong name is not entered, so it yields this one fault whatever it contains.
    if (!boringFolderName(boring)) {
      faults.push_back({Kind::NameOutsidePattern, boring, {}});
      continue;
    }
    const fs::path dir = top / toPath(boring);
    const std::vector<std::string> files = sortedEntries(dir, false);
    const std::set<std::string> present(files.begin(), files.end());
    // For a folder the management file does not mention, this creates an empty set, which makes
    // its files NotListed.
    const std::set<std::string>& names = listed[boring];
    for (const std::string& name : files) {
      const std::string rel = boring + "/" + name;
      if (name == FolderLock::kLockFileName) continue;
      if (dtdName(name)) continue;  // beside the data sheets that name it
      const bool sheet = sheetName(name, ".XML"), pdf = sheetName(name, ".PDF");
      if (!sheet && !pdf && !photoName(name)) {
        faults.push_back({Kind::NameOutsidePattern, rel, {}});
        continue;
      }
      // The first eight characters are the shared base name: TS001002.XML looks for TS001002.PDF,
      // and the next line looks the other way.
      if (sheet && !present.count(name.substr(0, 8) + ".PDF")) faults.push_back({Kind::PairWithoutTwin, rel, {}});
      if (pdf && !present.count(name.substr(0, 8) + ".XML")) faults.push_back({Kind::PairWithoutTwin, rel, {}});
      if (!names.count(name)) faults.push_back({Kind::NotListed, rel, {}});
      // PDFs and photos are judged by name alone; only data sheets are opened.
      if (!sheet) continue;
      std::string sheetBytes;
      if (!readFileBytes(joinPath(joinPath(folder, boring), name), sheetBytes)) {
        faults.push_back({Kind::NotWellFormed, rel, {}});
        continue;
      }
      const XmlDocumentRead doc = readXmlDocument(sheetBytes);
      if (doc.outcome == XmlDocumentRead::Outcome::NotShiftJis) {
        faults.push_back({Kind::NotShiftJis, rel, doc.encoding});
        continue;
      }
      if (doc.outcome == XmlDocumentRead::Outcome::NotWellFormed) {
        faults.push_back({Kind::NotWellFormed, rel, {}});
        continue;
      }
      if (doc.encoding == "UTF-8") faults.push_back({Kind::NotShiftJis, rel, doc.encoding});
      // A sheet's document type file is sought in its own boring folder, not in the TEST folder
      // above.
      if (!doc.doctypeSystem.empty() && !present.count(doc.doctypeSystem))
        faults.push_back({Kind::DtdMissing, rel, doc.doctypeSystem});
      // A sheet without this element gives no fault here. One in BRG0002 that says BRG0001 is
      // reported with BRG0001 as the detail.
      if (const XmlElement* f = findElement(doc.root, "フォルダ名"); f && trimmed(f->text) != boring)
        faults.push_back({Kind::WrongFolderName, rel, trimmed(f->text)});
    }
    // The reverse of the NotListed test: names that are listed but not present in the folder.
    for (const std::string& name : names)
      if (!present.count(name)) faults.push_back({Kind::EntryWithoutFile, boring + "/" + name, {}});
  }
  return faults;
}

}  // namespace kelvora
