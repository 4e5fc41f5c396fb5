#include "core/strata/BoringExchange.h"

#include <libxml/parser.h>
#include <libxml/xmlversion.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/strata/StratumFile.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

const char* const kRoot = "ボーリング情報";
const char* const kCore = "コア情報";

struct LayerElements {
  const char* block;
  const char* depth;
  const char* name;
};

constexpr LayerElements kVersion4 = {"工学的地質区分名現場土質名", "工学的地質区分名現場土質名_下端深度",
                                     "工学的地質区分名現場土質名_工学的地質区分名現場土質名"};
constexpr LayerElements kVersion3 = {"岩石土区分", "岩石土区分_下端深度", "岩石土区分_岩石土名"};
constexpr LayerElements kVersion2 = {"土質岩種区分", "土質岩種区分_下端深度", "土質岩種区分_土質岩種区分1"};

bool named(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

const xmlNode* child(const xmlNode* parent, const char* name) {
  for (const xmlNode* c = parent->children; c; c = c->next)
    if (named(c, name)) return c;
  return nullptr;
}

std::string trimmed(const std::string& s) {
  const char* const blanks = " \t\r\n";
  const std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The element's own text on one line: its text and CDATA children only, without surrounding
// blanks, each line break or tab inside it a blank (a layer name is one line of the table).
// Entity references are left out, so no entity is ever expanded here; *leftOut is set when
// there was one.
std::string ownText(const xmlNode* element, bool* leftOut) {
  std::string text;
  if (!element) return text;
  for (const xmlNode* c = element->children; c; c = c->next) {
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
      text += reinterpret_cast<const char*>(c->content);
    else if (c->type == XML_ENTITY_REF_NODE)
      *leftOut = true;
  }
  text = trimmed(text);
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += (text[i] == '\r' || text[i] == '\n' || text[i] == '\t') ? ' ' : text[i];
  }
  return line;
}

const LayerElements* elementsFor(double version) {
  if (version >= 4.0) return &kVersion4;
  if (version >= 3.0) return &kVersion3;
  if (version >= 2.0) return &kVersion2;
  return nullptr;
}


xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }
void quietGeneric(void*, const char*, ...) {}
#if LIBXML_VERSION >= 21200
void quietStructured(void*, const xmlError*) {}
#else
void quietStructured(void*, xmlErrorPtr) {}
#endif

// Installed once, before main() and so before any thread starts: libxml2 keeps one loader of
// external entities for every thread, so a loader swapped around each parse would race with
// the parses of other threads. No external entity or DTD is ever loaded from anywhere.
const bool kRefusingLoaderInstalled = [] {
  xmlInitParser();
  xmlSetExternalEntityLoader(refuseExternal);
  return true;
}();

// While a document is parsed, libxml2 writes no message of its own to the terminal (its error
// handlers are the calling thread's own). The previous handlers come back afterwards.
class QuietParse {
 public:
  QuietParse()
      : generic_(xmlGenericError),
        genericContext_(xmlGenericErrorContext),
        structured_(xmlStructuredError),
        structuredContext_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, quietGeneric);
    xmlSetStructuredErrorFunc(nullptr, quietStructured);
  }
  ~QuietParse() {
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
    xmlSetGenericErrorFunc(genericContext_, generic_);
  }
  QuietParse(const QuietParse&) = delete;
  QuietParse& operator=(const QuietParse&) = delete;

 private:
  xmlGenericErrorFunc generic_;
  void* genericContext_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

bool sameAsciiName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool externalEntitiesRefused() { return kRefusingLoaderInstalled && xmlGetExternalEntityLoader() == refuseExternal; }

ExchangeEncoding exchangeEncodingOf(std::string_view bytes) {
  ExchangeEncoding e;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    e.kind = ExchangeEncoding::Kind::Utf8;
    bytes.remove_prefix(3);
  }
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || bytes.substr(start, 5) != "<?xml") return e;
  const std::string_view declaration = bytes.substr(start, std::min(bytes.find("?>", start), bytes.size()) - start);
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return e;
  std::size_t i = declaration.find_first_not_of(" \t\r\n", key + 8);
  if (i == std::string_view::npos || declaration[i] != '=') return e;
  i = declaration.find_first_not_of(" \t\r\n", i + 1);
  if (i == std::string_view::npos || (declaration[i] != '"' && declaration[i] != '\'')) return e;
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
  const std::filesystem::path p(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
  // Only a regular file is looked into: opening a named pipe nobody writes to would wait for ever.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  std::ifstream in(p, std::ios::binary);
  char head[4096];
  in.read(head, sizeof head);
  return startsLikeXml(std::string_view(head, static_cast<std::size_t>(in.gcount())));
}

BoringExchangeRead readBoringExchange(std::string_view utf8, MeasurementRecord& rec) {
  BoringExchangeRead result;
  if (!startsLikeXml(utf8) || utf8.size() > static_cast<std::size_t>(INT_MAX)) return result;

  const QuietParse quiet;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) return result;
  // No network, no DTD loading, no entity substitution (XML_PARSE_NOENT and XML_PARSE_DTDLOAD
  // stay off); RECOVER keeps the tree built before a damaged place; the text is UTF-8 whatever
  // the declaration says.
  const int options = XML_PARSE_NONET | XML_PARSE_RECOVER | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                      XML_PARSE_IGNORE_ENC;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", options);
  const bool wellFormed = ctxt->wellFormed != 0;
  xmlFreeParserCtxt(ctxt);
  if (!doc) return result;

  const xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || !named(root, kRoot)) {
    xmlFreeDoc(doc);
    return result;
  }
  result.wellFormed = wellFormed;
  if (xmlChar* v = xmlGetNoNsProp(root, reinterpret_cast<const xmlChar*>("DTD_version"))) {
    result.version = trimmed(reinterpret_cast<const char*>(v));
    xmlFree(v);
  }
  const LayerElements* layer = elementsFor(result.version.empty() ? 0.0 : leadingNumber(result.version));
  if (!layer) {
    result.outcome = BoringExchangeRead::Outcome::VersionNotRead;
    xmlFreeDoc(doc);
    return result;
  }
  result.outcome = BoringExchangeRead::Outcome::Read;
  rec.clearLayers();
  int slot = 0;
  for (const xmlNode* core = root->children; core; core = core->next) {
    if (!named(core, kCore)) continue;
    for (const xmlNode* block = core->children; block; block = block->next) {
      if (!named(block, layer->block)) continue;
      ++result.blocksFound;
      if (slot >= kLayerCount) continue;
      rec.layerDepths[slot] = layerDepthOf(ownText(child(block, layer->depth), &result.entitiesLeftOut));
      rec.layerNames[slot] = ownText(child(block, layer->name), &result.entitiesLeftOut);
      ++slot;
    }
  }
  xmlFreeDoc(doc);
  return result;
}

}  // namespace kelvora
