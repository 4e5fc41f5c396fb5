#pragma once
// FlateDecode streams of the PDF writer: zlib streams (RFC 1950 around RFC 1951 deflate)
// made by libdeflate.

#include <string>
#include <string_view>

namespace kelvora {

// The compression levels the PDF writer uses (libdeflate's 1 fastest .. 12 smallest), chosen
// by measuring the streams of the 801-row chart page and the 27-page record sheet
// (bench_core_pdf): level 1 packs the page descriptions to 14 % of their size, level 4 to
// 13 % in twice the time, level 10 to 10.5 % in 65 times the time; the font subsets (glyph
// outlines) shrink to 78 % at level 1 and to 76 % at best. Level 1 for both.
inline constexpr int kPageContentFlateLevel = 1;
inline constexpr int kFontProgramFlateLevel = 1;

// The bytes as a zlib stream at the level (clamped to 1..12), or an empty string when they
// cannot be compressed (libdeflate gives up on no input and on bytes that do not shrink).
// Compressors are kept for reuse by every thread, so a call costs no allocation of their tables.
std::string zlibCompress(std::string_view bytes, int level);

}  // namespace kelvora
