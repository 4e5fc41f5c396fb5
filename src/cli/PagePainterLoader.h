#pragma once

namespace kelvora::cli {

// Makes the page painter (pictures, and PDFs whose texts the page faces' files cannot show)
// available to the drawing commands; on Linux it is loaded only when first asked for.
void installPagePainter();

}  // namespace kelvora::cli
