/*
 * Judges raw bytes as XML and by their encoding, and turns decoded exchange text into layer depths
 * and names. The encoding has to be settled first, because readBoringExchange expects UTF-8. That
 * function parses the text into a tree, lets the version choose the element names, and only then
 * clears the record and fills its slots, so an early return leaves the record as it was. The
 * helpers keep no state; what was left out or damaged is told in the returned result.
 */
#include "core/strata/BoringExchange.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/strata/StratumFile.h"
#include "core/text/NumberText.h"
#include "core/xml/XmlTree.h"

namespace kelvora {
namespace {

const char* const kRoot = "ボーリング情報";
const char* const kCore = "コア情報";

// The element names for one range of versions: the layer block and, as its direct children, its
// depth and its name.
struct LayerElements {
  const char* block;
  const char* depth;
  const char* name;
};

constexpr LayerElements kVersion4 = {"工学的地質区分名現場土質名", "工学的地質区分名現場土質名_下端深度",
                                     "工学的地質区分名現場土質名_工学的地質区分名現場土質名"};
constexpr LayerElements kVersion3 = {"岩石土区分", "岩石土区分_下端深度", "岩石土区分_岩石土名"};
constexpr LayerElements kVersion2 = {"土質岩種区分", "土質岩種区分_下端深度", "土質岩種区分_土質岩種区分1"};

bool named(const XmlNode& n, const char* name) { return n.kind == XmlNode::Kind::Element && n.name == name; }

// The first match among the direct children only. The pointer leads into the tree and is good as
// long as the tree lives; null is a normal answer that ownText accepts.
const XmlNode* child(const XmlNode& parent, const char* name) {
  for (const XmlNode& c : parent.children)
    if (named(c, name)) return &c;
  return nullptr;
}

std::string trimmed(const std::string& s) {
  const char* const blanks = " \t\r\n";
  const std::size_t first = s.find_first_not_of(blanks);
  // Text of blanks alone ends here, since substr would throw for a start at npos.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The element's own text on one line: its text and CDATA children only, without surrounding
// blanks, each line break or tab inside it a blank (a layer name is one line of the table).
// Entity references are left out, so no entity is ever expanded here; *leftOut is set when
// there was one.
std::string ownText(const XmlNode* element, bool* leftOut) {
  std::string text;
  if (!element) return text;
  for (const XmlNode& c : element->children) {
    if (c.kind == XmlNode::Kind::Text)
      text += c.text;
    else if (c.kind == XmlNode::Kind::EntityReference)
      *leftOut = true;
  }
  // Trimmed before the breaks are turned into blanks, so breaks at either end vanish.
  text = trimmed(text);
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is dropped and its LF becomes the blank, so the pair gives one blank,
    // not two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += (text[i] == '\r' || text[i] == '\n' || text[i] == '\t') ? ' ' : text[i];
  }
  return line;
}

// Tested from the newest down, so each range ends where the next begins: 3.1 fails the first test
// and takes kVersion3. Below 2.0 there is no set.
const LayerElements* elementsFor(double version) {
  if (version >= 4.0) return &kVersion4;
  if (version >= 3.0) return &kVersion3;
  if (version >= 2.0) return &kVersion2;
  return nullptr;
}


bool sameAsciiName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool externalEntitiesRefused() {
  const KelvoraXmlParser* parser = xmlParser();
  return parser && parser->externalEntitiesRefused() != 0;
}

// Each early return keeps what is known so far: UTF-8 after a byte-order mark, otherwise code page
// 932. A declared name then overrides both, so a mark followed by an unlisted encoding gives
// Other.
ExchangeEncoding exchangeEncodingOf(std::string_view bytes) {
  ExchangeEncoding e;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    e.kind = ExchangeEncoding::Kind::Utf8;
    bytes.remove_prefix(3);
  }
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || bytes.substr(start, 5) != "<?xml") return e;
  // Without a closing "?>" find gives npos, and min lets the declaration run to the end of the
  // bytes.
  const std::string_view declaration = bytes.substr(start, std::min(bytes.find("?>", start), bytes.size()) - start);
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return e;
  // The 8 steps over the word "encoding"; blanks are allowed on both sides of the equals sign.
  std::size_t i = declaration.find_first_not_of(" \t\r\n", key + 8);
  if (i == std::string_view::npos || declaration[i] != '=') return e;
  i = declaration.find_first_not_of(" \t\r\n", i + 1);
  if (i == std::string_view::npos || (declaration[i] != '"' && declaration[i] != '\'')) return e;
  // The value ends at the same kind of quote that opened it.
  const std::size_t end = declaration.find(declaration[i], i + 1);
  if (end == std::string_view::npos) return e;
  e.declared = std::string(declaration.substr(i + 1, end - i - 1));
  if (sameAsciiName(e.declared, "UTF-8")) {
    e.kind = ExchangeEncoding::Kind::Utf8;
  } else if (sameAsciiName(e.declared, "Shift_JIS") || sameAsciiName(e.declared, "Windows-31J") ||
             sameAsciiName(e.declared, "CP932")) {
    // A byte-order mark before a code page 932 declaration: the declaration is what counts.
    e.kind = ExchangeEncoding::Kind::CodePage932;
  } else {
    e.kind = ExchangeEncoding::Kind::Other;
  }
  return e;
}

bool startsLikeXml(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '<';
}

bool fileStartsLikeXml(const std::string& path) {
  // Going through u8string makes the path read as UTF-8 whatever the system's narrow encoding is.
  const std::filesystem::path p(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
  // Only a regular file is looked into: opening a named pipe nobody writes to would wait for ever.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  std::ifstream in(p, std::ios::binary);
  char head[4096];
  in.read(head, sizeof head);
  // A file shorter than the buffer sets the stream's fail state, yet gcount still gives the bytes
  // read. A failed open gives 0 bytes and so false.
  return startsLikeXml(std::string_view(head, static_cast<std::size_t>(in.gcount())));
}

BoringExchangeRead readBoringExchange(std::string_view utf8, MeasurementRecord& rec) {
  BoringExchangeRead result;
  if (!startsLikeXml(utf8) || utf8.size() > static_cast<std::size_t>(INT_MAX)) return result;

  const XmlTree tree = parseXmlTree(utf8, true, "DTD_version");
  if (tree.outcome == XmlTree::Outcome::ParserMissing) {
    result.outcome = BoringExchangeRead::Outcome::ParserMissing;
    return result;
  }
  if (tree.outcome != XmlTree::Outcome::Parsed || !tree.hasRoot || !named(tree.root, kRoot)) return result;
  const XmlNode& root = tree.root;
  // Damaged XML is not turned away here: the layers that reached the tree are still read, and the
  // flag tells the caller.
  result.wellFormed = tree.wellFormed;
  if (tree.hasRootAttribute) result.version = trimmed(tree.rootAttribute);
  // "4.00" becomes 4.0 and selects kVersion4; a missing version counts as 0 and selects nothing.
  const LayerElements* layer = elementsFor(result.version.empty() ? 0.0 : leadingNumber(result.version));
  if (!layer) {
    result.outcome = BoringExchangeRead::Outcome::VersionNotRead;
    return result;
  }
  result.outcome = BoringExchangeRead::Outcome::Read;
  // Cleared only after the last refusal. A readable document without layer blocks therefore leaves
  // an empty table.
  rec.clearLayers();
  // Declared outside both loops, so the blocks of a second core element go on after those of the
  // first.
  int slot = 0;
  for (const XmlNode& core : root.children) {
    if (!named(core, kCore)) continue;
    for (const XmlNode& block : core.children) {
      if (!named(block, layer->block)) continue;
      ++result.blocksFound;
      // Goes on instead of stopping, so that blocksFound counts the blocks beyond the table too:
      // 23 blocks fill 20 slots and report 23.
      if (slot >= kLayerCount) continue;
      rec.layerDepths[slot] = layerDepthOf(ownText(child(block, layer->depth), &result.entitiesLeftOut));
      rec.layerNames[slot] = ownText(child(block, layer->name), &result.entitiesLeftOut);
      ++slot;
    }
  }
  return result;
}

}  // namespace kelvora
