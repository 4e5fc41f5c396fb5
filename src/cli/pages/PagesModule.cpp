// The batch tool's pictures and its PDFs with characters the page faces' files lack need Qt;
// this module holds that part, so that the tool loads Qt only when a run needs it. It is
// loaded from beside the tool or from the installed library folder, never from elsewhere.

#include "render/PageTarget.h"

extern "C" __attribute__((visibility("default"))) kelvora::PagePainter* kelvora_cli_page_painter() {
  return &kelvora::qtPagePainter();
}
