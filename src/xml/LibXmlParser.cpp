// The XML parser behind the core's XML reading: libxml2, reporting each document's tree to
// the core through the plain C interface of core/xml/XmlParserInterface.h. Linked into the
// window application and the tests; the batch tool loads it as a module of its own
// (kelvora-cli-xml) only when a command meets an XML document, so that its other runs never
// load libxml2 and the libraries it brings (ICU, lzma, zlib).

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <climits>

#include "core/xml/XmlParserInterface.h"

#if defined(_WIN32)
#define KELVORA_XML_EXPORT __declspec(dllexport)
#else
#define KELVORA_XML_EXPORT __attribute__((visibility("default")))
#endif

namespace {

xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }
void quietGeneric(void*, const char*, ...) {}
#if LIBXML_VERSION >= 21200
void quietStructured(void*, const xmlError*) {}
#else
void quietStructured(void*, xmlErrorPtr) {}
#endif

// Installed once, when the program starts or the module is loaded, before any parse and so
// before any thread parses: libxml2 keeps one loader of external entities for every thread,
// so a loader swapped around each parse would race with the parses of other threads. No
// external entity or DTD is ever loaded from anywhere.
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

const char* nameOf(const xmlChar* name) { return name ? reinterpret_cast<const char*>(name) : ""; }

void report(const xmlNode* node, const KelvoraXmlEvents& e) {
  e.element(e.context, nameOf(node->name));
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
    e.attribute(e.context, nameOf(a->name), v ? reinterpret_cast<const char*>(v) : "");
    if (v) xmlFree(v);
  }
  for (const xmlNode* c = node->children; c; c = c->next) {
    switch (c->type) {
      case XML_ELEMENT_NODE: report(c, e); break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (c->content) e.text(e.context, reinterpret_cast<const char*>(c->content));
        break;
      case XML_ENTITY_REF_NODE: e.entityReference(e.context, nameOf(c->name)); break;
      default: break;
    }
  }
  e.endElement(e.context);
}

int parse(const char* utf8, size_t size, int recover, const char* rootAttribute, const KelvoraXmlEvents* events) {
  if (size > static_cast<size_t>(INT_MAX)) return 0;
  const QuietParse quiet;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) return 0;
  // No network, no DTD loading, no entity substitution (XML_PARSE_NOENT and XML_PARSE_DTDLOAD
  // stay off); RECOVER keeps the tree built before a damaged place; the text is UTF-8 whatever
  // the declaration says.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC |
                      (recover ? XML_PARSE_RECOVER : 0);
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, utf8, static_cast<int>(size), nullptr, "UTF-8", options);
  const bool wellFormed = ctxt->wellFormed != 0;
  xmlFreeParserCtxt(ctxt);
  if (!doc) return 0;
  if (doc->intSubset && doc->intSubset->SystemID)
    events->doctypeSystem(events->context, reinterpret_cast<const char*>(doc->intSubset->SystemID));
  if (const xmlNode* root = xmlDocGetRootElement(doc)) {
    if (rootAttribute) {
      if (xmlChar* v = xmlGetNoNsProp(root, reinterpret_cast<const xmlChar*>(rootAttribute))) {
        events->rootAttribute(events->context, reinterpret_cast<const char*>(v));
        xmlFree(v);
      }
    }
    report(root, *events);
  }
  xmlFreeDoc(doc);
  return kKelvoraXmlDocument | (wellFormed ? kKelvoraXmlWellFormed : 0);
}

int externalEntitiesRefused() {
  return kRefusingLoaderInstalled && xmlGetExternalEntityLoader() == refuseExternal ? 1 : 0;
}

const KelvoraXmlParser kParser = {kKelvoraXmlInterfaceVersion, parse, externalEntitiesRefused};

}  // namespace

extern "C" KELVORA_XML_EXPORT const KelvoraXmlParser* kelvora_xml_parser(void) { return &kParser; }
