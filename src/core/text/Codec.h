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
// The same appended to out; false when some character was written as "?".
bool appendCp932(std::string& out, std::string_view utf8);

// True when code page 932 holds every character of the UTF-8 text (encodeCp932 would write
// no "?" for it).
bool cp932Holds(std::string_view utf8);

// True when the bytes are UTF-8 throughout: no stray or missing continuation byte, no
// overlong form, no surrogate.
bool validUtf8(std::string_view bytes);

// Checks bytes for UTF-8 a block at a time (a character may straddle two blocks).
class Utf8Check {
 public:
  void feed(std::string_view s) {
    for (const char ch : s) {
      if (!ok_) return;
      const auto c = static_cast<unsigned char>(ch);
      if (need_ > 0) {
        if ((c & 0xC0) != 0x80) {
          ok_ = false;
          return;
        }
        cp_ = (cp_ << 6) | (c & 0x3F);
        if (--need_ == 0) {
          // Overlong forms and surrogates are not UTF-8.
          if ((length_ == 1 && cp_ < 0x80) || (length_ == 2 && cp_ < 0x800) ||
              (length_ == 3 && (cp_ < 0x10000 || cp_ > 0x10FFFF)) || (cp_ >= 0xD800 && cp_ <= 0xDFFF))
            ok_ = false;
        }
        continue;
      }
      if (c < 0x80) continue;
      if ((c & 0xE0) == 0xC0) {
        length_ = 1;
        cp_ = c & 0x1F;
      } else if ((c & 0xF0) == 0xE0) {
        length_ = 2;
        cp_ = c & 0x0F;
      } else if ((c & 0xF8) == 0xF0) {
        length_ = 3;
        cp_ = c & 0x07;
      } else {
        ok_ = false;
        return;
      }
      need_ = length_;
    }
  }
  // True when every byte fed was UTF-8 and no character is left unfinished.
  bool valid() const { return ok_ && need_ == 0; }

 private:
  bool ok_ = true;
  int need_ = 0;
  int length_ = 0;
  unsigned cp_ = 0;
};

}  // namespace kelvora
