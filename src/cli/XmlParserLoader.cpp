// Where the batch tool's XML parser comes from: its module, loaded on first use, so that a
// run that reads no XML (a chart of a survey without a boring exchange file) never loads
// libxml2 and the libraries behind it.

#include "cli/XmlParserLoader.h"

#ifdef KELVORA_CLI_XML_MODULE
#include <string>

#include "cli/CliSupport.h"
#include "core/platform/ExecutablePath.h"
#include "core/platform/Module.h"
#include "core/text/FileIO.h"
#include "core/xml/XmlTree.h"
#endif

namespace kelvora::cli {

#ifdef KELVORA_CLI_XML_MODULE
namespace {

const KelvoraXmlParser* loadModule() {
  const std::string name = KELVORA_CLI_XML_MODULE;
  const std::string folder = executableFolder();
  std::string error;
  for (const std::string& path : {joinPath(folder, name), joinPath(joinPath(folder, KELVORA_MODULE_FROM_BIN), name)}) {
    if (!fileExists(path)) continue;
    if (auto entry = reinterpret_cast<KelvoraXmlParserEntry>(loadModuleFunction(path, KELVORA_XML_PARSER_ENTRY, error))) {
      const KelvoraXmlParser* parser = entry();
      if (parser && parser->interfaceVersion == kKelvoraXmlInterfaceVersion) return parser;
      error = path + ": a module of another version of the tool";
      break;
    }
  }
  errOut() << "kelvora-cli: the XML module (" << name << ") cannot be loaded"
           << (error.empty() ? std::string(": not installed beside the tool") : ": " + error)
           << "; XML documents are not read\n";
  return nullptr;
}

}  // namespace
#endif

void installXmlParser() {
#ifdef KELVORA_CLI_XML_MODULE
  setXmlParserSource(loadModule);
#endif
}

}  // namespace kelvora::cli
