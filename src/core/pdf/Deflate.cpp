#include "core/pdf/Deflate.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kelvora {

namespace {

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 4;    // match candidates tried at each position
constexpr int kNiceMatch = 32;  // a match this long ends the search

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                             33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits into a buffer sized for the worst case (a fixed-code literal is at most 9 bits), so
// the inner loop never grows a string.
class BitWriter {
 public:
  explicit BitWriter(std::size_t inputBytes) : buffer_(inputBytes * 9 / 8 + 64) {}
  // Appends the n low bits of v, least significant first.
  void put(std::uint32_t v, int n) {
    bits_ |= static_cast<std::uint64_t>(v) << count_;
    count_ += n;
    if (count_ >= 32) {
      std::uint8_t* p = buffer_.data() + size_;
      p[0] = static_cast<std::uint8_t>(bits_);
      p[1] = static_cast<std::uint8_t>(bits_ >> 8);
      p[2] = static_cast<std::uint8_t>(bits_ >> 16);
      p[3] = static_cast<std::uint8_t>(bits_ >> 24);
      size_ += 4;
      bits_ >>= 32;
      count_ -= 32;
    }
  }
  // The bytes written, the last one padded with zero bits.
  void appendTo(std::string& out) {
    while (count_ > 0) {
      buffer_[size_++] = static_cast<std::uint8_t>(bits_);
      bits_ >>= 8;
      count_ -= 8;
    }
    out.append(reinterpret_cast<const char*>(buffer_.data()), size_);
  }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t size_ = 0;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

// The fixed codes, bit-reversed for the writer, and the length and distance symbols, looked
// up rather than computed for every symbol.
struct Tables {
  std::uint16_t literal[288];
  std::uint8_t literalBits[288];
  std::uint8_t lengthSymbol[kMaxMatch + 1];  // length → index into kLengthBase
  std::uint8_t distanceSymbol[512];          // distance 1..256 directly, larger ones by (d - 1) >> 7
  std::uint8_t distanceCode[30];             // the 5-bit code, bit-reversed

  static std::uint32_t reversed(std::uint32_t c, int n) {
    std::uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((c >> i) & 1u) << (n - 1 - i);
    return r;
  }

  Tables() {
    for (int sym = 0; sym < 288; ++sym) {
      std::uint32_t c;
      int n;
      if (sym < 144) c = 0x30 + sym, n = 8;
      else if (sym < 256) c = 0x190 + (sym - 144), n = 9;
      else if (sym < 280) c = sym - 256, n = 7;
      else c = 0xC0 + (sym - 280), n = 8;
      literal[sym] = static_cast<std::uint16_t>(reversed(c, n));
      literalBits[sym] = static_cast<std::uint8_t>(n);
    }
    for (int len = kMinMatch; len <= kMaxMatch; ++len) {
      int l = 28;
      while (kLengthBase[l] > len) --l;
      lengthSymbol[len] = static_cast<std::uint8_t>(l);
    }
    for (int d = 0; d < 30; ++d) distanceCode[d] = static_cast<std::uint8_t>(reversed(static_cast<std::uint32_t>(d), 5));
    auto symbolOf = [](int distance) {
      int d = 29;
      while (kDistanceBase[d] > distance) --d;
      return static_cast<std::uint8_t>(d);
    };
    for (int d = 1; d <= 256; ++d) distanceSymbol[d] = symbolOf(d);
    for (int k = 2; k < 256; ++k) distanceSymbol[256 + k] = symbolOf((k << 7) + 1);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

void literalCode(BitWriter& w, const Tables& t, int symbol) { w.put(t.literal[symbol], t.literalBits[symbol]); }

void match(BitWriter& w, const Tables& t, int length, int distance) {
  const int l = t.lengthSymbol[length];
  literalCode(w, t, 257 + l);
  if (kLengthExtra[l]) w.put(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  const int d = distance <= 256 ? t.distanceSymbol[distance] : t.distanceSymbol[256 + ((distance - 1) >> 7)];
  w.put(t.distanceCode[d], 5);
  if (kDistanceExtra[d]) w.put(static_cast<std::uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

std::uint32_t adler32(std::string_view bytes) {
  std::uint32_t a = 1, b = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // 5552 bytes keep the sums within 32 bits before the modulo.
    const std::size_t end = std::min(bytes.size(), i + 5552);
    for (; i < end; ++i) {
      a += static_cast<unsigned char>(bytes[i]);
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return (b << 16) | a;
}

std::uint32_t hashAt(const unsigned char* p) {
  return ((static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]) * 2654435761u) >>
         (32 - kHashBits);
}

}  // namespace

std::string zlibCompress(std::string_view bytes) {
  std::string out;
  out += static_cast<char>(0x78);  // deflate, 32 KiB window
  out += static_cast<char>(0x01);  // fastest, no dictionary (0x7801 is a multiple of 31)
  BitWriter w(bytes.size());
  const Tables& t = tables();
  w.put(1, 1);  // the final block
  w.put(1, 2);  // with the fixed codes

  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const int n = static_cast<int>(bytes.size());
  // The match tables are the thread's own and kept from one stream to the next (a document
  // has a stream a page and several a face): fresh ones would be new memory, touched page by
  // page, every time. The chain links need no clearing: they are followed only from heads of
  // this stream, and each link is written before it is followed.
  thread_local std::vector<std::int32_t> head, prev;
  head.assign(std::size_t{1} << kHashBits, -1);
  prev.resize(kWindow);
  auto insert = [&](int pos) {
    if (pos + kMinMatch > n) return;
    const std::uint32_t h = hashAt(data + pos);
    prev[pos & (kWindow - 1)] = head[h];
    head[h] = pos;
  };
  int i = 0;
  while (i < n) {
    int bestLength = 0, bestDistance = 0;
    if (i + kMinMatch <= n) {
      const int limit = std::min(kMaxMatch, n - i);
      int candidate = head[hashAt(data + i)];
      for (int chain = 0; candidate >= 0 && i - candidate <= kWindow && chain < kMaxChain; ++chain) {
        if (data[candidate + bestLength] == data[i + bestLength] && data[candidate] == data[i] &&
            data[candidate + 1] == data[i + 1]) {
          int l = 0;
          while (l < limit && data[candidate + l] == data[i + l]) ++l;
          if (l > bestLength) {
            bestLength = l;
            bestDistance = i - candidate;
            if (l == limit || l >= kNiceMatch) break;
          }
        }
        const int next = prev[candidate & (kWindow - 1)];
        if (next >= candidate) break;  // the slot was reused by a later position
        candidate = next;
      }
    }
    if (bestLength >= kMinMatch) {
      match(w, t, bestLength, bestDistance);
      // The positions inside a long match are not looked up again later: only its start and
      // its last bytes are remembered, as the fast zlib levels do.
      if (bestLength <= 16) {
        for (int k = 0; k < bestLength; ++k) insert(i + k);
      } else {
        insert(i);
        for (int k = bestLength - 3; k < bestLength; ++k) insert(i + k);
      }
      i += bestLength;
    } else {
      literalCode(w, t, data[i]);
      insert(i);
      ++i;
    }
  }
  literalCode(w, t, 256);  // end of block
  w.appendTo(out);
  const std::uint32_t sum = adler32(bytes);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((sum >> shift) & 0xFF);
  return out;
}

}  // namespace kelvora
