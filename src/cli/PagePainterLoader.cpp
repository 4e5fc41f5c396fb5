// Where the batch tool's page painter comes from: the Qt module loaded on first use (Linux),
// or the drawing library linked into the tool (other systems).

#include "cli/PagePainterLoader.h"

#include <iostream>

#include "core/pdf/PageDocument.h"
#include "core/pdf/PageFonts.h"
#include "core/platform/ExecutablePath.h"
#include "core/text/FileIO.h"

#ifdef KELVORA_CLI_PAGES_MODULE
#include "core/platform/Module.h"
#else
#include "render/PageTarget.h"
#endif

namespace kelvora::cli {

namespace {

#ifdef KELVORA_CLI_PAGES_MODULE
PagePainter* loadModule() {
  const std::string name = KELVORA_CLI_PAGES_MODULE;
  const std::string folder = executableFolder();
  std::string error;
  for (const std::string& path : {joinPath(folder, name), joinPath(joinPath(folder, KELVORA_MODULE_FROM_BIN), name)}) {
    if (!fileExists(path)) continue;
    using Entry = PagePainter* (*)();
    if (auto entry = reinterpret_cast<Entry>(loadModuleFunction(path, "kelvora_cli_page_painter", error)))
      return entry();
  }
  std::cerr << "kelvora-cli: the Qt page module (" << name << ") cannot be loaded"
            << (error.empty() ? std::string(": not installed beside the tool") : ": " + error) << "\n";
  return nullptr;
}
#endif

}  // namespace

void installPagePainter() {
#ifdef KELVORA_CLI_PAGES_MODULE
  setPagePainterMaker(loadModule);
#else
  installQtPagePainter();
#endif
}

void reportUnusablePageFaces() {
  for (const UnusablePageFace& u : PageFonts::shared().unusableFaces()) {
    std::string instead = u.usedFamily.empty() ? std::string() : u.usedFamily + " (" + u.usedFile + ")";
    // None of the page folders' faces stood in: the painter, if it drew, used one of its own.
    if (instead.empty())
      if (PagePainter* painter = pagePainterIfMade()) instead = painter->familyDrawnFor(u.faceName);
    std::cerr << "kelvora-cli: the page face " << u.family << " (" << u.file << ") for " << u.faceName
              << " cannot be read; "
              << (instead.empty() ? std::string("no other face was used for its texts")
                                  : instead + " was used instead")
              << "\n";
  }
}

}  // namespace kelvora::cli
