/*
 * Reads, edits and writes the XML file that lists borings and their tests, and adds one finished
 * XML and PDF pair to it. Bytes are decoded and parsed into a tree of XmlElement, whose texts stay
 * as markup so that unknown references survive a round trip. ManagementFile searches and changes
 * that tree, and managementFileBytes turns it back into code page 932. listPairInManagementFile
 * ties this together: it checks the names, takes the folder lock, reads, puts the test and writes,
 * in that order.
 */
#include "core/exchange/ManagementFile.h"

#include <algorithm>
#include <climits>

#include "core/exchange/DeliveryNames.h"
#include "core/exchange/ExchangeFields.h"
#include "core/exchange/ExchangeXml.h"
#include "core/platform/FolderLock.h"
#include "core/record/MeasurementRecord.h"
#include "core/strata/BoringExchange.h"
#include "core/strata/StratumLink.h"
#include "core/text/NumberText.h"
#include "core/text/Codec.h"
#include "core/text/FileIO.h"
#include "core/xml/XmlTree.h"

namespace kelvora {

namespace {

// The lookups match on these names and the entry builders write them, so changing one would leave
// entries in existing files unfound.
constexpr std::string_view kBoring = "試験情報";
constexpr std::string_view kTest = "各種試験情報";
constexpr std::string_view kFolder = "フォルダ名";
constexpr std::string_view kSite = "地点名";
constexpr std::string_view kSheetFile = "データシート交換用データファイル名";
constexpr std::string_view kPdfFile = "電子データシートファイル名";
constexpr std::string_view kSheetSoftware = "データシート交換用データ作成ソフトウェア名";
constexpr std::string_view kMakerTag = "ソフトメーカ用TAG";

std::string escapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        // The cast keeps the bytes of multi-byte UTF-8 characters: where char is signed they are
        // negative and would be dropped as control characters.
        if (c == '\t' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

// The quotes are replaced after escapedText has run; the other way round the "&" of "&quot;" would
// be escaped again.
std::string escapedAttribute(std::string_view text) {
  std::string out;
  for (char c : escapedText(text)) {
    if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Markup back to text: the five predefined references and character references; any other
// reference is kept as it stands.
std::string unescaped(std::string_view markup) {
  std::string out;
  // One pass, with the output never scanned again: "&amp;lt;" becomes "&lt;" and not "<".
  for (std::size_t i = 0; i < markup.size(); ++i) {
    if (markup[i] != '&') {
      out += markup[i];
      continue;
    }
    const auto semi = markup.find(';', i);
    if (semi == std::string_view::npos) {
      // Without a closing semicolon nothing more can be a reference, so the rest is taken
      // literally.
      out += markup.substr(i);
      break;
    }
    const std::string_view ref = markup.substr(i + 1, semi - i - 1);
    if (ref == "amp") out += '&';
    else if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else out += markup.substr(i, semi - i + 1);
    // Stops on the semicolon; the loop's increment then steps past it.
    i = semi;
  }
  return out;
}

std::string trimmed(std::string_view t) {
  const auto first = t.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = t.find_last_not_of(" \t\r\n");
  return std::string(t.substr(first, last - first + 1));
}

// Copies a parsed node and, by recursion, its descendants. Text is escaped again, because
// XmlElement::text holds markup that writeElement puts out as it stands; attribute values stay
// plain and are escaped on writing.
XmlElement elementOf(const XmlNode& node) {
  XmlElement e;
  e.name = node.name;
  e.attributes = node.attributes;
  std::string text;
  for (const XmlNode& c : node.children) {
    switch (c.kind) {
      case XmlNode::Kind::Element: e.children.push_back(elementOf(c)); break;
      case XmlNode::Kind::Text: text += escapedText(c.text); break;
      // An entity reference goes back in by name, so it is written as it was read and not lost.
      case XmlNode::Kind::EntityReference: text += "&" + c.name + ";"; break;
    }
  }
  // Blanks between child elements are layout, not content.
  e.text = e.children.empty() ? text : trimmed(text);
  return e;
}

// The encoding the declaration names, in upper case ("" when none).
std::string declaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return {};
  const auto end = bytes.find("?>");
  const std::string_view decl = bytes.substr(0, end);
  const auto at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  // Either quote character may open the value, and the same one must close it:
  // encoding='Shift_JIS' gives SHIFT_JIS. An unclosed value counts as no encoding.
  const auto quote = decl.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return {};
  const auto close = decl.find(decl[quote], quote + 1);
  if (close == std::string_view::npos) return {};
  std::string name(decl.substr(quote + 1, close - quote - 1));
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

// True for the names of code page 932 in a declaration, and for none (the delivery's files
// are Shift_JIS).
bool cp932Encoding(const std::string& upper) {
  return upper.empty() || upper == "SHIFT_JIS" || upper == "WINDOWS-31J" || upper == "CP932" || upper == "MS932" ||
         upper == "SJIS";
}

// Writes the element and its descendants with CR LF line ends, two blanks per level. The text must
// already be markup, as xmlLeaf and elementOf leave it.
void writeElement(const XmlElement& e, int level, std::string& out) {
  const std::string indent(static_cast<std::size_t>(level) * 2, ' ');
  std::string open = "<" + e.name;
  for (const auto& [k, v] : e.attributes) open += " " + k + "=\"" + escapedAttribute(v) + "\"";
  open += ">";
  // A childless element stays on one line, since a line break or indent inside it would become
  // part of its value.
  if (e.children.empty()) {
    out += indent + open + e.text + "</" + e.name + ">\r\n";
    return;
  }
  out += indent + open + e.text + "\r\n";
  for (const XmlElement& c : e.children) writeElement(c, level + 1, out);
  out += indent + "</" + e.name + ">\r\n";
}

// The number of an in-situ test's file name (TS000001.XML → 1; TS000001_1.JPG → 1), or nothing
// for any other name (a lab test's TS001001.XML is NNN = 001).
std::optional<int> testNumberOf(std::string_view file);

}  // namespace

std::optional<int> inSituTestNumber(std::string_view fileName) { return testNumberOf(fileName); }

namespace {

std::optional<int> testNumberOf(std::string_view file) {
  // Only the first eight characters are looked at, so any ending is accepted; the length check
  // also keeps the indexing below in range.
  if (file.size() < 8 || (file[0] != 'T' && file[0] != 't') || (file[1] != 'S' && file[1] != 's')) return std::nullopt;
  int n = 0;
  for (std::size_t i = 2; i < 8; ++i) {
    if (file[i] < '0' || file[i] > '9') return std::nullopt;
    n = n * 10 + (file[i] - '0');
  }
  // Leaves 1 to 999: TS000012.XML gives 12, while TS001001.XML reads as 1001 and is refused, as is
  // TS000000.XML.
  if (n >= 1000 || n == 0) return std::nullopt;
  return n;
}

// Compares the boringKey of both names, so spellings that share a key count as one site.
bool sameSite(std::string_view a, std::string_view b) { return boringKey(a) == boringKey(b); }

}  // namespace

const XmlElement* XmlElement::child(std::string_view childName) const {
  for (const XmlElement& c : children)
    if (c.name == childName) return &c;
  return nullptr;
}

// The pointer leads into the children vector and is good only until that vector grows or shrinks.
XmlElement* XmlElement::child(std::string_view childName) {
  for (XmlElement& c : children)
    if (c.name == childName) return &c;
  return nullptr;
}

// Gives plain text, with the references resolved. A missing child and an empty one both give "".
std::string XmlElement::childText(std::string_view childName) const {
  const XmlElement* c = child(childName);
  return c ? unescaped(c->text) : std::string();
}

// Takes plain text and escapes it here; passing markup would escape it twice.
XmlElement xmlLeaf(std::string_view name, std::string_view value) {
  XmlElement e;
  e.name = std::string(name);
  e.text = escapedText(value);
  return e;
}

XmlDocumentRead readXmlDocument(std::string_view bytes) {
  XmlDocumentRead r;
  std::string utf8;
  // Set before anything can fail, so that parseManagementFile can name the encoding in its detail.
  r.encoding = declaredEncoding(bytes);
  const std::string& encoding = r.encoding;
  if (cp932Encoding(encoding)) {
    bool clean = true;
    // Bytes that do not decode cleanly end the read here, so a damaged text is never merged and
    // written back.
    utf8 = decodeCp932(bytes, &clean);
    if (!clean) {
      r.outcome = XmlDocumentRead::Outcome::NotShiftJis;
      return r;
    }
  } else if (encoding == "UTF-8") {
    utf8.assign(bytes);
  } else {
    r.outcome = XmlDocumentRead::Outcome::NotShiftJis;
    return r;
  }
  if (utf8.size() > static_cast<std::size_t>(INT_MAX)) return r;

  const XmlTree tree = parseXmlTree(utf8, false);
  // All three must hold; otherwise the outcome keeps its initial value and the root stays empty.
  if (tree.outcome == XmlTree::Outcome::Parsed && tree.wellFormed && tree.hasRoot) {
    r.outcome = XmlDocumentRead::Outcome::Read;
    r.root = elementOf(tree.root);
    r.doctypeSystem = tree.doctypeSystem;
  }
  return r;
}

ManagementRead parseManagementFile(std::string_view bytes) {
  ManagementRead r;
  // Stands until a later check replaces it, so each early return below already carries a failure
  // outcome.
  r.outcome = ManagementRead::Outcome::Unreadable;
  XmlDocumentRead doc = readXmlDocument(bytes);
  if (doc.outcome != XmlDocumentRead::Outcome::Read) {
    // The detail names the encoding only when that is what was refused; for other failures it
    // stays empty.
    if (!cp932Encoding(doc.encoding) && doc.encoding != "UTF-8") r.detail = doc.encoding;
    return r;
  }
  r.root = std::move(doc.root);
  if (r.root.name != kManagementRoot) {
    r.outcome = ManagementRead::Outcome::OtherRoot;
    r.detail = r.root.name;
    return r;
  }
  std::string version;
  // Blanks around the version are ignored in the comparison, but the detail reports it as found. A
  // root without the attribute gives "" here.
  for (const auto& [k, v] : r.root.attributes)
    if (k == "DTD_version") version = v;
  if (trimmed(version) != kManagementVersion) {
    r.outcome = ManagementRead::Outcome::OtherVersion;
    r.detail = version;
    return r;
  }
  r.outcome = ManagementRead::Outcome::Read;
  return r;
}

ManagementRead readManagementFile(const std::string& path) {
  // No file gives a default ManagementRead, while a file that is there but cannot be read gives
  // Unreadable.
  if (!fileExists(path)) return {};
  std::string bytes;
  if (!readFileBytes(path, bytes)) {
    ManagementRead r;
    r.outcome = ManagementRead::Outcome::Unreadable;
    return r;
  }
  return parseManagementFile(bytes);
}

// The smallest tree putTest can work on: the basic information first and the maker's tag last,
// before which new borings are inserted.
XmlElement newManagementRoot() {
  XmlElement root;
  root.name = std::string(kManagementRoot);
  root.attributes.emplace_back("DTD_version", std::string(kManagementVersion));
  XmlElement basics;
  basics.name = "基礎情報";
  basics.children.push_back(xmlLeaf("適用要領基準", "土木200406-01"));
  root.children.push_back(std::move(basics));
  root.children.push_back(xmlLeaf(kMakerTag, ""));
  return root;
}

// The output is declared and encoded as Shift_JIS whatever the tree was read from, so a UTF-8 file
// changes its encoding when it is written back. lossless is passed on to encodeCp932.
std::string managementFileBytes(const XmlElement& root, bool* lossless) {
  std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE " + root.name + " SYSTEM \"" +
                     std::string(kManagementDtdName) + "\">\r\n";
  writeElement(root, 0, text);
  return encodeCp932(text, lossless);
}

std::string kelvoraSoftwareName() {
  return std::string(kKelvoraSoftwarePrefix) + std::to_string(KELVORA_VERSION_MAJOR) + "." +
         std::to_string(KELVORA_VERSION_MINOR) + "." + std::to_string(KELVORA_VERSION_PATCH);
}

// Gives the bare file name of the linked strata file, or "" when the link does not resolve or the
// file does not start like XML; boringEntry then leaves the element out.
std::string boringExchangeFileOf(const MeasurementRecord& record, const std::string& surveyFolder) {
  const std::string strata = resolveStratumLink(record.stratumFilePath, surveyFolder);
  if (strata.empty() || !fileStartsLikeXml(strata)) return {};
  const auto slash = strata.find_last_of("/\\");
  return slash == std::string::npos ? strata : strata.substr(slash + 1);
}

DeliveredBoring deliveredBoring(const ExchangeFields& f, const std::string& folderName,
                                const std::string& boringExchangeFile) {
  DeliveredBoring b;
  b.siteName = f.titleInfo[15];
  b.folderName = folderName;
  b.boringExchangeFile = boringExchangeFile;
  // Degrees, minutes and seconds lie side by side: entries 3 to 5 are the latitude, 6 to 8 the
  // longitude.
  for (int k = 0; k < 3; ++k) {
    b.latitude[k] = f.titleInfo[static_cast<std::size_t>(3 + k)];
    b.longitude[k] = f.titleInfo[static_cast<std::size_t>(6 + k)];
  }
  // Only the first character of the choice is the code; substr(0, 1) of an empty choice is "" and
  // does not throw.
  b.datum = f.codeChoice[2].substr(0, 1);
  b.elevation = f.titleInfo[10];
  return b;
}

DeliveredTest deliveredTest(const MeasurementRecord& rec, const std::string& baseName) {
  DeliveredTest t;
  t.baseName = baseName;
  t.software = kelvoraSoftwareName();
  t.testCode = std::string(kSheetTestCode);
  t.standardNo = std::string(kSheetStandardNo);
  t.testName = std::string(kSheetTestName);
  // With no rows, or a lastRow outside the grid, both depths stay empty.
  if (rec.lastRow >= 0 && rec.lastRow < kRowCount) {
    float shallow = rec.depths[0], deep = rec.depths[0];
    // Takes the least and greatest depth, because the grid may be typed from either end: rows
    // 12.5, 12.0, 11.5 give top 11.50 and bottom 12.50.
    for (int r = 0; r <= rec.lastRow; ++r) {
      shallow = std::min(shallow, rec.depths[static_cast<std::size_t>(r)]);
      deep = std::max(deep, rec.depths[static_cast<std::size_t>(r)]);
    }
    t.topDepth = format(shallow, "0.00");
    t.bottomDepth = format(deep, "0.00");
  }
  t.startDate = t.endDate = sheetDateText(rec.testDate);
  t.tester = rec.tester;
  return t;
}

// Expects xmlPath as test folder, boring folder, sheet file. The management file lies in the test
// folder, two levels above the sheet.
ManagementUpdate listPairInManagementFile(const std::string& xmlPath, const MeasurementRecord& record,
                                          const ExchangeFields& fields, const std::string& surveyFolder) {
  ManagementUpdate u;
  const std::string boringFolder = parentFolder(xmlPath);
  const std::string testFolder = parentFolder(boringFolder);
  auto nameOf = [](const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  const std::string sheet = nameOf(xmlPath), boring = nameOf(boringFolder);
  // Seven characters are "BRG" and four digits, as in BRG0001. The comparison is case-sensitive,
  // so brg0001 does not pass.
  const bool boringName = boring.size() == 7 && boring.starts_with("BRG") &&
                          boring.find_first_not_of("0123456789", 3) == std::string::npos;
  // Twelve characters are "TS", six digits and ".XML".
  const bool sheetName = sheet.size() == 12 && sheet.starts_with("TS") && sheet.ends_with(".XML") &&
                         sheet.substr(2, 6).find_first_not_of("0123456789") == std::string::npos;
  const std::string base = sheet.substr(0, 8);
  // The entry names both the XML and the PDF, so the PDF must already be in the folder. Leaving
  // here keeps the default outcome and an empty path, and touches nothing.
  if (!boringName || !sheetName || testFolder.empty() || !fileExists(joinPath(boringFolder, base + ".PDF"))) return u;
  u.path = joinPath(testFolder, std::string(kManagementFileName));
  // Held until the function returns, so that reading, changing and writing are one step. Without
  // it two writers could read the same list and the later one would drop the other's entry.
  FolderLock lock(testFolder);
  if (!lock.held()) {
    u.outcome = ManagementUpdate::Outcome::InUse;
    return u;
  }
  const ManagementRead read = readManagementFile(u.path);
  // Only a missing file may be started afresh. One that exists but is not understood is left as it
  // is, since writing a new tree would wipe out its entries.
  if (read.outcome != ManagementRead::Outcome::Missing && read.outcome != ManagementRead::Outcome::Read) {
    u.outcome = ManagementUpdate::Outcome::CannotMerge;
    return u;
  }
  ManagementFile management(read.outcome == ManagementRead::Outcome::Read ? read.root : newManagementRoot());
  management.putTest(deliveredBoring(fields, boring, boringExchangeFileOf(record, surveyFolder)),
                     deliveredTest(record, base));
  const WriteResult w = writeFileAtomically(u.path, managementFileBytes(management.root()));
  u.outcome = w.ok ? ManagementUpdate::Outcome::Listed : ManagementUpdate::Outcome::WriteFailed;
  u.reason = w.reason;
  return u;
}

XmlElement boringEntry(const DeliveredBoring& b) {
  XmlElement e;
  e.name = std::string(kBoring);
  e.children.push_back(xmlLeaf(kSite, b.siteName));
  e.children.push_back(xmlLeaf(kFolder, b.folderName));
  // The one optional element: it is left out rather than written empty.
  if (!b.boringExchangeFile.empty()) e.children.push_back(xmlLeaf("ボーリング交換用データファイル名", b.boringExchangeFile));
  XmlElement position;
  position.name = "位置情報";
  XmlElement lon, lat;
  lon.name = "経度";
  lat.name = "緯度";
  const char* parts[] = {"_度", "_分", "_秒"};
  for (int k = 0; k < 3; ++k) {
    lon.children.push_back(xmlLeaf("経度" + std::string(parts[k]), b.longitude[k]));
    lat.children.push_back(xmlLeaf("緯度" + std::string(parts[k]), b.latitude[k]));
  }
  position.children.push_back(std::move(lon));
  position.children.push_back(std::move(lat));
  position.children.push_back(xmlLeaf("測地系", b.datum));
  position.children.push_back(xmlLeaf("標高", b.elevation));
  e.children.push_back(std::move(position));
  return e;
}

XmlElement testEntry(const DeliveredTest& t) {
  XmlElement e;
  e.name = std::string(kTest);
  // Both file names come from the same base name: TS000001 gives TS000001.PDF and TS000001.XML.
  e.children = {xmlLeaf(kPdfFile, t.baseName + ".PDF"),
                xmlLeaf("電子データシート作成ソフトウェア名", t.software),
                xmlLeaf(kSheetFile, t.baseName + ".XML"),
                xmlLeaf(kSheetSoftware, t.software),
                xmlLeaf("試験コード", t.testCode),
                xmlLeaf("基準番号", t.standardNo),
                xmlLeaf("試験名称", t.testName),
                xmlLeaf("試験上端深度", t.topDepth),
                xmlLeaf("試験下端深度", t.bottomDepth),
                xmlLeaf("試験開始年月日", t.startDate),
                xmlLeaf("試験終了年月日", t.endDate),
                xmlLeaf("試験者", t.tester)};
  return e;
}

// The first boring whose site matches decides. "" means that no boring matches or that its folder
// name is empty.
std::string ManagementFile::folderOfSite(std::string_view siteName) const {
  for (const XmlElement& b : root_.children)
    if (b.name == kBoring && sameSite(b.childText(kSite), siteName)) return trimmed(b.childText(kFolder));
  return {};
}

std::set<std::string> ManagementFile::listedFolders() const {
  std::set<std::string> out;
  for (const XmlElement& b : root_.children)
    if (b.name == kBoring) out.insert(trimmed(b.childText(kFolder)));
  return out;
}

std::set<int> ManagementFile::numbersListed(std::string_view folder) const {
  std::set<int> out;
  for (const XmlElement& b : root_.children) {
    if (b.name != kBoring || trimmed(b.childText(kFolder)) != folder) continue;
    for (const XmlElement& t : b.children) {
      if (t.name != kTest) continue;
      // Takes the number from every element whose name ends in ファイル名, so a number is in use even
      // if only its PDF is listed; the set counts an XML and PDF pair once.
      for (const XmlElement& f : t.children)
        if (auto n = testNumberOf(trimmed(unescaped(f.text))); n && f.name.ends_with("ファイル名")) out.insert(*n);
    }
  }
  return out;
}

// Unlike numbersListed, looks only at the data sheet's file name and at tests whose sheet software
// starts with the prefix. A number listed twice appears twice.
std::vector<int> ManagementFile::numbersWrittenBy(std::string_view folder, std::string_view softwarePrefix) const {
  std::vector<int> out;
  for (const XmlElement& b : root_.children) {
    if (b.name != kBoring || trimmed(b.childText(kFolder)) != folder) continue;
    for (const XmlElement& t : b.children) {
      if (t.name != kTest || !trimmed(t.childText(kSheetSoftware)).starts_with(softwarePrefix)) continue;
      if (auto n = testNumberOf(trimmed(t.childText(kSheetFile)))) out.push_back(*n);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The names must match exactly, including case, after blanks around the listed one are cut.
bool ManagementFile::lists(std::string_view folder, std::string_view fileName) const {
  for (const XmlElement& b : root_.children) {
    if (b.name != kBoring || trimmed(b.childText(kFolder)) != folder) continue;
    for (const XmlElement& t : b.children) {
      if (t.name != kTest) continue;
      for (const XmlElement& f : t.children)
        if (f.name.ends_with("ファイル名") && trimmed(unescaped(f.text)) == fileName) return true;
    }
  }
  return false;
}

// The pointer is invalid once a boring is inserted into or erased from the root.
XmlElement* ManagementFile::boringOf(std::string_view folder) {
  for (XmlElement& b : root_.children)
    if (b.name == kBoring && trimmed(b.childText(kFolder)) == folder) return &b;
  return nullptr;
}

// Adds the test or replaces the entry with the same sheet name. The boring's own data is used only
// when its folder is not listed yet; an existing boring keeps its site, position and other
// elements.
void ManagementFile::putTest(const DeliveredBoring& boring, const DeliveredTest& test) {
  XmlElement* b = boringOf(boring.folderName);
  if (!b) {
    // In folder order among the listed borings, before the maker's tag at the end.
    auto& list = root_.children;
    // Stays at the end when neither a later folder nor the maker's tag is found. With BRG0001 and
    // BRG0003 listed, BRG0002 goes in before BRG0003.
    auto at = list.end();
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->name == kMakerTag || (it->name == kBoring && trimmed(it->childText(kFolder)) > boring.folderName)) {
        at = it;
        break;
      }
    }
    // Inserting may move the whole list, so the pointer is taken from the iterator that insert
    // returns.
    b = &*list.insert(at, boringEntry(boring));
  }
  const std::string sheet = test.baseName + ".XML";
  for (XmlElement& t : b->children) {
    if (t.name == kTest && trimmed(t.childText(kSheetFile)) == sheet) {
      // Replaced in place, so the test keeps its position among the others and writing a sheet
      // again adds no second entry.
      t = testEntry(test);
      return;
    }
  }
  b->children.push_back(testEntry(test));
}

void ManagementFile::removeTest(std::string_view folder, std::string_view baseName) {
  XmlElement* b = boringOf(folder);
  if (!b) return;
  const std::string sheet = std::string(baseName) + ".XML";
  auto& tests = b->children;
  tests.erase(std::remove_if(tests.begin(), tests.end(),
                             [&](const XmlElement& t) { return t.name == kTest && trimmed(t.childText(kSheetFile)) == sheet; }),
              tests.end());
  // A boring left without tests is taken out too. This check runs even if no test matched, so a
  // boring that had none before goes as well.
  if (std::none_of(tests.begin(), tests.end(), [](const XmlElement& t) { return t.name == kTest; })) {
    auto& list = root_.children;
    // Erasing tests does not move the boring itself, so b still points into the list and its
    // distance from the start is its index.
    list.erase(list.begin() + (b - list.data()));
  }
}

}  // namespace kelvora
