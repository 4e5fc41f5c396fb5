#pragma once
// Code page 932 (Shift_JIS as Windows writes it) <-> UTF-8, at the file boundary only, by one
// table in the source (Cp932Table.inc): the same text and bytes on every platform.

#include <string>
#include <string_view>

namespace kelvora {

// Decodes code page 932 bytes to UTF-8. A byte sequence that is not code page 932
// becomes U+FFFD and decoding goes on; *clean (when given) is set to false then.
std::string decodeCp932(std::string_view bytes, bool* clean = nullptr);

// Encodes UTF-8 text to code page 932. A character that code page 932 cannot hold
// becomes "?" and *lossless (when given) is set to false. Characters that only differ
// from a code page 932 one by the mapping of another platform (〜 U+301C, − U+2212 …)
// are written as that character, and count as held.
std::string encodeCp932(std::string_view utf8, bool* lossless = nullptr);

// True when code page 932 holds every character of the UTF-8 text (encodeCp932 would write
// no "?" for it).
bool cp932Holds(std::string_view utf8);

}  // namespace kelvora
