/*
 * Turns the parser's stream of callbacks into an XmlTree. parseXmlTree obtains the parser through
 * xmlParser, hands it a table of TreeBuilder functions with the builder as their context, and
 * reads the outcome from the returned flags. Between callbacks, the builder's stack of open
 * elements tells where the next node belongs.
 */
#include "core/xml/XmlTree.h"

#include <atomic>
#include <climits>
#include <mutex>

namespace kelvora {

namespace {

std::atomic<XmlParserSource> parserSource{nullptr};

struct TreeBuilder {
  XmlTree& tree;
  // The pointers stay valid although children sit in vectors: nodes are added only to the
  // innermost open element, so a reallocation moves its ended children, never an element on this
  // stack.
  std::vector<XmlNode*> open;  // the elements begun and not ended, innermost last

  static TreeBuilder& of(void* context) { return *static_cast<TreeBuilder*>(context); }

  static void doctypeSystem(void* context, const char* systemId) { of(context).tree.doctypeSystem = systemId; }
  static void element(void* context, const char* name) {
    TreeBuilder& b = of(context);
    XmlNode* node;
    if (b.open.empty()) {
      b.tree.hasRoot = true;
      node = &b.tree.root;
    } else {
      node = &b.open.back()->children.emplace_back();
    }
    node->kind = XmlNode::Kind::Element;
    node->name = name;
    b.open.push_back(node);
  }
  static void attribute(void* context, const char* name, const char* value) {
    TreeBuilder& b = of(context);
    if (!b.open.empty()) b.open.back()->attributes.emplace_back(name, value);
  }
  static void child(void* context, XmlNode::Kind kind, const char* name, const char* text) {
    TreeBuilder& b = of(context);
    // Text outside every open element has no parent and is dropped.
    if (b.open.empty()) return;
    XmlNode& node = b.open.back()->children.emplace_back();
    node.kind = kind;
    node.name = name;
    node.text = text;
  }
  static void text(void* context, const char* characters) { child(context, XmlNode::Kind::Text, "", characters); }
  static void entityReference(void* context, const char* name) {
    child(context, XmlNode::Kind::EntityReference, name, "");
  }
  static void endElement(void* context) {
    TreeBuilder& b = of(context);
    if (!b.open.empty()) b.open.pop_back();
  }
  static void rootAttribute(void* context, const char* value) {
    TreeBuilder& b = of(context);
    b.tree.hasRootAttribute = true;
    b.tree.rootAttribute = value;
  }
};

}  // namespace

void setXmlParserSource(XmlParserSource source) { parserSource.store(source); }

const KelvoraXmlParser* xmlParser() {
  static std::mutex mutex;
  static const KelvoraXmlParser* parser = nullptr;
  static bool asked = false;
  const std::lock_guard<std::mutex> lock(mutex);
  if (!asked) {
    // Set before the source is called, so a null answer, a wrong interface version or a source not
    // yet installed is final for the process. The lock is held through the call, so a source must
    // not call xmlParser itself.
    asked = true;
    if (const XmlParserSource source = parserSource.load()) {
      const KelvoraXmlParser* made = source();
      if (made && made->interfaceVersion == kKelvoraXmlInterfaceVersion) parser = made;
    }
  }
  return parser;
}

XmlTree parseXmlTree(std::string_view utf8, bool recover, const char* rootAttribute) {
  XmlTree tree;
  const KelvoraXmlParser* parser = xmlParser();
  if (!parser) {
    tree.outcome = XmlTree::Outcome::ParserMissing;
    return tree;
  }
  // The tree goes back with its default outcome, NotParsed.
  if (utf8.size() > static_cast<std::size_t>(INT_MAX)) return tree;
  TreeBuilder builder{tree, {}};
  const KelvoraXmlEvents events{&builder,
                                TreeBuilder::doctypeSystem,
                                TreeBuilder::element,
                                TreeBuilder::attribute,
                                TreeBuilder::text,
                                TreeBuilder::entityReference,
                                TreeBuilder::endElement,
                                TreeBuilder::rootAttribute};
  const int flags = parser->parse(utf8.data(), utf8.size(), recover ? 1 : 0, rootAttribute, &events);
  // A fresh tree, so that nodes or a DOCTYPE reported before the parser gave up do not reach the
  // caller.
  if (!(flags & kKelvoraXmlDocument)) return XmlTree{};
  tree.outcome = XmlTree::Outcome::Parsed;
  tree.wellFormed = (flags & kKelvoraXmlWellFormed) != 0;
  return tree;
}

}  // namespace kelvora
