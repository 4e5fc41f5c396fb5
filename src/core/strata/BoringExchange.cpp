#include "core/strata/BoringExchange.h"

#include <libxml/parser.h>
#include <libxml/xmlversion.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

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
// Entity references are left out, so no entity is ever expanded here.
std::string ownText(const xmlNode* element) {
  std::string text;
  if (!element) return text;
  for (const xmlNode* c = element->children; c; c = c->next) {
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
      text += reinterpret_cast<const char*>(c->content);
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

// While a document is parsed: no external entity or DTD is loaded from anywhere, and libxml2
// writes no message of its own to the terminal. The previous handlers come back afterwards.
class QuietIsolatedParse {
 public:
  QuietIsolatedParse()
      : loader_(xmlGetExternalEntityLoader()),
        generic_(xmlGenericError),
        genericContext_(xmlGenericErrorContext),
        structured_(xmlStructuredError),
        structuredContext_(xmlStructuredErrorContext) {
    xmlSetExternalEntityLoader(refuseExternal);
    xmlSetGenericErrorFunc(nullptr, quietGeneric);
    xmlSetStructuredErrorFunc(nullptr, quietStructured);
  }
  ~QuietIsolatedParse() {
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
    xmlSetGenericErrorFunc(genericContext_, generic_);
    xmlSetExternalEntityLoader(loader_);
  }
  QuietIsolatedParse(const QuietIsolatedParse&) = delete;
  QuietIsolatedParse& operator=(const QuietIsolatedParse&) = delete;

 private:
  xmlExternalEntityLoader loader_;
  xmlGenericErrorFunc generic_;
  void* genericContext_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

}  // namespace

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

  xmlInitParser();
  const QuietIsolatedParse isolation;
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
      rec.layerDepths[slot] = layerDepthOf(ownText(child(block, layer->depth)));
      rec.layerNames[slot] = ownText(child(block, layer->name));
      ++slot;
    }
  }
  xmlFreeDoc(doc);
  return result;
}

}  // namespace kelvora
