#pragma once

namespace kelvora::cli {

// Makes the XML parser available to the core's readers: the module beside the tool (or in
// the installed module folder), loaded when a command first meets an XML document; on
// systems without the module the parser linked into the tool.
void installXmlParser();

}  // namespace kelvora::cli
