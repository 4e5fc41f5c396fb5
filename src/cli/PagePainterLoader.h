#pragma once

namespace kelvora::cli {

// Makes the page painter (pictures, and PDFs whose texts the page faces' files cannot show)
// available to the drawing commands; on Linux it is loaded only when first asked for.
void installPagePainter();

// Says on the error stream, for each page face whose file could not be read this run, which
// face (file) that was and what drew its texts instead.
void reportUnusablePageFaces();

}  // namespace kelvora::cli
