// The program links the XML parser: the core's XML reading uses it from the start.

#include "core/xml/XmlTree.h"

extern "C" const KelvoraXmlParser* kelvora_xml_parser(void);

namespace {

const bool kInstalled = [] {
  kelvora::setXmlParserSource(kelvora_xml_parser);
  return true;
}();

}  // namespace
