#pragma once
// A zlib stream (RFC 1950 around RFC 1951 deflate) of bytes, for the compressed streams of the
// PDF writer: matches of earlier bytes found through hash chains and coded with the fixed
// Huffman codes, which suits the page descriptions and font programs of chart and sheet pages.

#include <string>
#include <string_view>

namespace kelvora {

std::string zlibCompress(std::string_view bytes);

}  // namespace kelvora
