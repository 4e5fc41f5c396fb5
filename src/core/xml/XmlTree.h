#pragma once
// XML documents read into a plain tree, by the parser a program provides: linked in (the
// window application, tests), or a module the batch tool loads only when a command meets XML,
// so that a run that reads no XML never loads the parser's libraries.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/xml/XmlParserInterface.h"

namespace kelvora {

struct XmlNode {
  enum class Kind { Element, Text, EntityReference };
  Kind kind = Kind::Element;
  std::string name;  // an element's local name, an entity reference's name
  std::string text;  // a text node's characters (text and CDATA alike)
  std::vector<std::pair<std::string, std::string>> attributes;  // local name, value
  std::vector<XmlNode> children;
};

struct XmlTree {
  enum class Outcome {
    Parsed,         // a document came out (see wellFormed)
    NotParsed,      // no document: not XML at all, or too large
    ParserMissing,  // the program's XML parser could not be had (it said why)
  };
  Outcome outcome = Outcome::NotParsed;
  bool wellFormed = false;
  bool hasRoot = false;
  XmlNode root;
  std::string doctypeSystem;  // "" when none
  bool hasRootAttribute = false;
  std::string rootAttribute;  // the value of the root attribute asked for
};

// Parses UTF-8 text (see KelvoraXmlParser::parse). rootAttribute, when not null, names an
// attribute of the root (without namespace) to report, DTD defaults included.
XmlTree parseXmlTree(std::string_view utf8, bool recover, const char* rootAttribute = nullptr);

// Where the parser comes from: asked once, on the first parse, from whichever thread; a null
// answer is not asked again. Installed before any parse.
using XmlParserSource = const KelvoraXmlParser* (*)();
void setXmlParserSource(XmlParserSource source);

// The parser, made on first use; null when it cannot be had.
const KelvoraXmlParser* xmlParser();

}  // namespace kelvora
