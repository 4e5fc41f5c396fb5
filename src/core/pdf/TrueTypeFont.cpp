#include "core/pdf/TrueTypeFont.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>

#include "core/draw/Utf8Chars.h"
#include "core/platform/MappedFile.h"

namespace kelvora {

namespace {

// Font files are larger than measurement files: the Japanese faces are 6 to 10 MB, a
// collection of several faces some 30 MB.
constexpr std::size_t kMaxFontFileBytes = 64u * 1024u * 1024u;

std::uint16_t u16(std::string_view d, std::size_t at) {
  if (at + 2 > d.size()) return 0;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(d[at]) << 8) | static_cast<unsigned char>(d[at + 1]));
}
std::int16_t s16(std::string_view d, std::size_t at) { return static_cast<std::int16_t>(u16(d, at)); }
std::uint32_t u32(std::string_view d, std::size_t at) {
  return (static_cast<std::uint32_t>(u16(d, at)) << 16) | u16(d, at + 2);
}

void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}
void set16(std::string& s, std::size_t at, std::uint32_t v) {
  if (at + 2 > s.size()) return;
  s[at] = static_cast<char>((v >> 8) & 0xFF);
  s[at + 1] = static_cast<char>(v & 0xFF);
}
void set32(std::string& s, std::size_t at, std::uint32_t v) {
  set16(s, at, v >> 16);
  set16(s, at + 2, v & 0xFFFF);
}

std::uint32_t checksum(std::string_view t) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < t.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

// A name record's text as UTF-8: UTF-16BE for the Unicode and Windows platforms, one byte a
// character for the Macintosh one.
std::string nameText(std::string_view raw, std::uint16_t platform) {
  std::string out;
  if (platform == 1) {
    for (char ch : raw) appendUtf8(out, static_cast<unsigned char>(ch));
    return out;
  }
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
    char32_t c = u16(raw, i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < raw.size()) {
      const char32_t low = u16(raw, i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    appendUtf8(out, c);
  }
  return out;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// The offsets of the faces in a font file: one for a plain file, several for a collection.
std::vector<std::size_t> faceOffsets(std::string_view d) {
  if (d.size() >= 12 && d.substr(0, 4) == "ttcf") {
    std::vector<std::size_t> out;
    const std::uint32_t n = std::min<std::uint32_t>(u32(d, 8), 256);
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(u32(d, 12 + 4 * i));
    return out;
  }
  return {0};
}

// The family names (ids 1 and 16, every platform and language) of the face whose table
// directory starts at faceOffset.
std::vector<std::string> familyNames(std::string_view d, std::size_t faceOffset) {
  std::vector<std::string> out;
  const std::uint16_t count = u16(d, faceOffset + 4);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t rec = faceOffset + 12 + 16u * i;
    if (rec + 16 > d.size() || d.substr(rec, 4) != "name") continue;
    const std::size_t at = u32(d, rec + 8), len = u32(d, rec + 12);
    if (at > d.size() || len > d.size() - at) return out;
    const std::string_view name = d.substr(at, len);
    const std::uint16_t n = u16(name, 2);
    const std::size_t strings = u16(name, 4);
    for (std::uint16_t k = 0; k < n; ++k) {
      const std::size_t r = 6 + 12u * k;
      if (r + 12 > name.size()) break;
      const std::uint16_t platform = u16(name, r), id = u16(name, r + 6);
      if (id != 1 && id != 16) continue;
      const std::size_t off = strings + u16(name, r + 10), l = u16(name, r + 8);
      if (off > name.size() || l > name.size() - off) continue;
      std::string text = nameText(name.substr(off, l), platform);
      if (!text.empty() && std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
    }
  }
  return out;
}

}  // namespace

// The bytes of a font file: mapped into memory, so that only the pages of the tables and
// glyphs a document uses are ever read from the disk.
class TrueTypeFont::FileBytes {
 public:
  static std::unique_ptr<FileBytes> open(const std::string& path) {
    std::unique_ptr<MappedFile> mapped = MappedFile::open(path, 12, kMaxFontFileBytes);
    if (!mapped) return nullptr;
    std::unique_ptr<FileBytes> f(new FileBytes);
    f->mapped_ = std::move(mapped);
    return f;
  }
  std::string_view bytes() const { return mapped_->bytes(); }

 private:
  FileBytes() = default;
  std::unique_ptr<MappedFile> mapped_;
};

std::vector<std::vector<std::string>> TrueTypeFont::familiesOf(const std::string& path) {
  // Mapped, so that listing a folder of large faces reads only their name tables.
  std::vector<std::vector<std::string>> out;
  const std::unique_ptr<FileBytes> file = FileBytes::open(path);
  if (!file) return out;
  for (std::size_t offset : faceOffsets(file->bytes())) out.push_back(familyNames(file->bytes(), offset));
  return out;
}

std::shared_ptr<const TrueTypeFont> TrueTypeFont::load(const std::string& path, std::string_view family) {
  std::unique_ptr<FileBytes> file = FileBytes::open(path);
  if (!file) return nullptr;
  const std::string_view bytes = file->bytes();
  std::size_t chosen = SIZE_MAX;
  for (std::size_t offset : faceOffsets(bytes)) {
    if (family.empty()) {
      chosen = offset;
      break;
    }
    for (const std::string& name : familyNames(bytes, offset))
      if (sameName(name, family)) chosen = offset;
    if (chosen != SIZE_MAX) break;
  }
  if (chosen == SIZE_MAX) return nullptr;
  std::shared_ptr<TrueTypeFont> font(new TrueTypeFont);
  if (!font->parse(std::move(file), chosen)) return nullptr;
  return font;
}

std::string_view TrueTypeFont::table(const char* tag) const {
  for (const TableRecord& t : tables_)
    if (std::memcmp(t.tag, tag, 4) == 0) return bytes_.substr(t.offset, t.length);
  return {};
}

TrueTypeFont::TrueTypeFont() = default;
TrueTypeFont::~TrueTypeFont() = default;

bool TrueTypeFont::parse(std::unique_ptr<FileBytes> file, std::size_t faceOffset) {
  file_ = std::move(file);
  bytes_ = file_->bytes();
  const std::string_view d(bytes_);
  const std::uint16_t count = u16(d, faceOffset + 4);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t rec = faceOffset + 12 + 16u * i;
    if (rec + 16 > d.size()) return false;
    TableRecord t{};
    std::memcpy(t.tag, d.data() + rec, 4);
    t.offset = u32(d, rec + 8);
    t.length = u32(d, rec + 12);
    if (t.offset > d.size() || t.length > d.size() - t.offset) continue;  // a damaged entry is left out
    tables_.push_back(t);
  }
  const std::string_view head = table("head"), hhea = table("hhea"), maxp = table("maxp");
  glyf_ = table("glyf");
  loca_ = table("loca");
  hmtx_ = table("hmtx");
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || glyf_.empty() || loca_.empty() || hmtx_.size() < 4)
    return false;
  unitsPerEm_ = u16(head, 18);
  if (unitsPerEm_ < 16 || unitsPerEm_ > 16384) return false;
  for (int k = 0; k < 4; ++k) bbox_[k] = s16(head, 36 + 2 * k);
  longLoca_ = s16(head, 50) == 1;
  glyphCount_ = u16(maxp, 4);
  const std::size_t locaEntries = loca_.size() / (longLoca_ ? 4 : 2);
  if (glyphCount_ < 1 || locaEntries < 2) return false;
  glyphCount_ = std::min<int>(glyphCount_, static_cast<int>(locaEntries - 1));
  hmetricCount_ = std::min<int>(u16(hhea, 34), static_cast<int>(hmtx_.size() / 4));
  if (hmetricCount_ < 1) return false;
  ascent_ = s16(hhea, 4);
  descent_ = s16(hhea, 6);
  const std::string_view os2 = table("OS/2");
  if (ascent_ == 0 && descent_ == 0 && os2.size() >= 78) {
    ascent_ = u16(os2, 74);
    descent_ = -static_cast<int>(u16(os2, 76));
  }
  capHeight_ = os2.size() >= 90 && u16(os2, 0) >= 2 ? s16(os2, 88) : ascent_;
  // The embedding licence (fsType): restricted, bitmaps only, or no subsets (the PDF writer
  // embeds subsets only) forbid what the writer does.
  if (os2.size() >= 10) {
    const std::uint16_t fsType = u16(os2, 8);
    embeddable_ = (fsType & 0x000F) != 0x0002 && (fsType & 0x0300) == 0;
  }
  if (capHeight_ <= 0) capHeight_ = ascent_;

  // PostScript name (id 6); only the characters a PDF name may hold without escapes.
  const std::string_view name = table("name");
  for (std::uint16_t k = 0, n = u16(name, 2); k < n && psName_.empty(); ++k) {
    const std::size_t r = 6 + 12u * k;
    if (r + 12 > name.size()) break;
    if (u16(name, r + 6) != 6) continue;
    const std::size_t off = u16(name, 4) + static_cast<std::size_t>(u16(name, r + 10)), l = u16(name, r + 8);
    if (off > name.size() || l > name.size() - off) continue;
    for (char ch : nameText(name.substr(off, l), u16(name, r)))
      if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_') psName_ += ch;
  }
  if (psName_.empty()) psName_ = "KelvoraFace";

  // The character map: a full-Unicode table (format 12) where there is one, else the
  // basic-plane one (format 4).
  const std::string_view cmap = table("cmap");
  std::size_t best12 = 0, best4 = 0;
  for (std::uint16_t k = 0, n = u16(cmap, 2); k < n; ++k) {
    const std::size_t r = 4 + 8u * k;
    if (r + 8 > cmap.size()) break;
    const std::uint16_t platform = u16(cmap, r), encoding = u16(cmap, r + 2);
    const std::size_t at = u32(cmap, r + 4);
    if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
    const std::uint16_t format = u16(cmap, at);
    if (format == 12 && !best12) best12 = at;
    if (format == 4 && !best4) best4 = at;
  }
  const std::size_t cmapAt = static_cast<std::size_t>(cmap.data() - d.data());
  if (best12) {
    // A face maps some tens of thousands of characters in at most as many groups; more is a
    // damaged table.
    const std::uint32_t groups = std::min<std::uint32_t>(u32(cmap, best12 + 12), 1u << 18);
    const std::size_t groupsAt = best12 + 16;
    bool inOrder = groups > 0 && groupsAt <= cmap.size() && (cmap.size() - groupsAt) / 12 >= groups;
    if (inOrder) {
      // One pass over the groups as they lie, in bounds as checked above.
      const auto* at = reinterpret_cast<const unsigned char*>(cmap.data() + groupsAt);
      const auto word = [](const unsigned char* b) {
        return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
      };
      std::uint32_t previousLast = 0;
      for (std::uint32_t g = 0; inOrder && g < groups; ++g, at += 12) {
        const std::uint32_t first = word(at), last = word(at + 4);
        inOrder = last >= first && (g == 0 || first > previousLast);
        previousLast = last;
      }
    }
    if (inOrder) {
      groups12_ = cmap.substr(groupsAt, 12u * groups);
      groupCount12_ = groups;
    }
    for (std::uint32_t g = 0; !inOrder && g < groups; ++g) {
      const std::size_t at = best12 + 16 + 12u * g;
      if (at + 12 > cmap.size()) break;
      const char32_t first = u32(cmap, at), last = u32(cmap, at + 4);
      if (last < first) continue;
      cmap_.push_back({first, last, static_cast<std::int64_t>(u32(cmap, at + 8)) - first, 0, false});
    }
  } else if (best4) {
    const std::size_t segments = u16(cmap, best4 + 6) / 2;
    const std::size_t ends = best4 + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                      ranges = deltas + 2 * segments;
    for (std::size_t s = 0; s < segments; ++s) {
      const char32_t first = u16(cmap, starts + 2 * s), last = u16(cmap, ends + 2 * s);
      if (last < first || first == 0xFFFF) continue;
      const std::uint16_t rangeOffset = u16(cmap, ranges + 2 * s);
      const auto delta = static_cast<std::int64_t>(u16(cmap, deltas + 2 * s));
      const std::uint32_t arrayAt =
          rangeOffset ? static_cast<std::uint32_t>(cmapAt + ranges + 2 * s + rangeOffset) : 0u;
      cmap_.push_back({first, last, delta, arrayAt, true});
    }
  }
  const auto byFirst = [](const CmapRange& a, const CmapRange& b) { return a.first < b.first; };
  if (!std::is_sorted(cmap_.begin(), cmap_.end(), byFirst)) std::sort(cmap_.begin(), cmap_.end(), byFirst);
  if (cmap_.empty() && groupCount12_ == 0) return false;
  // The basic plane, a block of 256 characters at a time when a text first needs one, so
  // that laying out a text looks each character up directly and starting a face costs no
  // pass over the 65536 characters it might map. Each character once, whatever a damaged
  // map's ranges overlap: a range starts where the ones before it ended.
  basicPlane_.reset(static_cast<std::uint16_t*>(std::calloc(kBasicPlaneSize, sizeof(std::uint16_t))));
  if (!basicPlane_) return false;
  blockFilled_ = std::make_unique<std::atomic<bool>[]>(256);
  coveredAfter_.resize(cmap_.size());
  char32_t filled = 0;
  for (std::size_t i = 0; i < cmap_.size(); ++i) {
    const CmapRange& r = cmap_[i];
    if (r.last >= filled) filled = r.last >= 0xFFFF ? 0x10000 : r.last + 1;
    coveredAfter_[i] = filled;
  }
  return true;
}

std::uint16_t TrueTypeFont::glyphInRange(const CmapRange& r, char32_t c) const {
  std::int64_t glyph;
  if (r.glyphArrayAt) {
    glyph = u16(bytes_, r.glyphArrayAt + 2 * static_cast<std::size_t>(c - r.first));
    if (glyph != 0) glyph = (glyph + r.delta) & 0xFFFF;
  } else if (r.modulo) {
    glyph = (static_cast<std::int64_t>(c) + r.delta) & 0xFFFF;  // format 4 adds modulo 65536
  } else {
    glyph = static_cast<std::int64_t>(c) + r.delta;
  }
  return glyph > 0 && glyph < glyphCount_ ? static_cast<std::uint16_t>(glyph) : 0;
}

std::uint32_t TrueTypeFont::firstGroupEndingFrom(char32_t c) const {
  std::uint32_t lo = 0, hi = groupCount12_;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (u32(groups12_, 12u * mid + 4) < c) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

std::uint16_t TrueTypeFont::glyphInGroup(std::uint32_t group, char32_t c) const {
  const std::size_t at = 12u * group;
  const std::int64_t glyph = static_cast<std::int64_t>(c) + u32(groups12_, at + 8) - u32(groups12_, at);
  return glyph > 0 && glyph < glyphCount_ ? static_cast<std::uint16_t>(glyph) : 0;
}

void TrueTypeFont::fillBlock(unsigned block) const {
  const std::lock_guard<std::mutex> lock(fillMutex_);
  if (blockFilled_[block].load(std::memory_order_relaxed)) return;
  const char32_t lo = static_cast<char32_t>(block) << 8, hi = lo + 255;
  std::uint16_t* const plane = basicPlane_.get();
  const std::int64_t glyphs = glyphCount_;
  for (std::uint32_t g = groupCount12_ ? firstGroupEndingFrom(lo) : 0; g < groupCount12_; ++g) {
    const char32_t first = u32(groups12_, 12u * g), last = std::min<char32_t>(u32(groups12_, 12u * g + 4), hi);
    if (first > hi) break;
    const std::int64_t delta = static_cast<std::int64_t>(u32(groups12_, 12u * g + 8)) - first;
    for (char32_t c = std::max(first, lo); c <= last; ++c) {
      const std::int64_t glyph = c + delta;
      plane[c] = glyph > 0 && glyph < glyphs ? static_cast<std::uint16_t>(glyph) : 0;
    }
  }
  // The ranges before the first one that reaches beyond lo end before the block.
  std::size_t i =
      static_cast<std::size_t>(std::upper_bound(coveredAfter_.begin(), coveredAfter_.end(), lo) - coveredAfter_.begin());
  for (; i < cmap_.size() && cmap_[i].first <= hi; ++i) {
    const CmapRange& r = cmap_[i];
    const char32_t from = std::max({r.first, i ? coveredAfter_[i - 1] : char32_t{0}, lo});
    for (char32_t c = from; c <= r.last && c <= hi; ++c) basicPlane_[c] = glyphInRange(r, c);
  }
  blockFilled_[block].store(true, std::memory_order_release);
}

std::uint16_t TrueTypeFont::glyphFor(char32_t c) const {
  if (c < kBasicPlaneSize) {
    const unsigned block = static_cast<unsigned>(c >> 8);
    if (!blockFilled_[block].load(std::memory_order_acquire)) fillBlock(block);
    return basicPlane_[c];
  }
  return lookUp(c);
}

std::uint16_t TrueTypeFont::lookUp(char32_t c) const {
  if (groupCount12_) {
    const std::uint32_t g = firstGroupEndingFrom(c);
    return g < groupCount12_ && u32(groups12_, 12u * g) <= c ? glyphInGroup(g, c) : 0;
  }
  auto it = std::upper_bound(cmap_.begin(), cmap_.end(), c, [](char32_t v, const CmapRange& r) { return v < r.first; });
  if (it == cmap_.begin()) return 0;
  --it;
  if (c > it->last) return 0;
  return glyphInRange(*it, c);
}

int TrueTypeFont::advance(std::uint16_t glyph) const {
  const int g = std::min<int>(glyph, hmetricCount_ - 1);
  return u16(hmtx_, 4u * static_cast<std::size_t>(g));
}

std::string_view TrueTypeFont::glyphData(std::uint16_t glyph) const {
  if (glyph >= glyphCount_) return {};
  std::size_t from, to;
  if (longLoca_) {
    from = u32(loca_, 4u * glyph);
    to = u32(loca_, 4u * glyph + 4);
  } else {
    from = 2u * u16(loca_, 2u * glyph);
    to = 2u * u16(loca_, 2u * glyph + 2);
  }
  if (to <= from || to > glyf_.size()) return {};
  return glyf_.substr(from, to - from);
}

namespace {

// Calls f(offset of the component's glyph index) for each component of a composite glyph.
template <typename F>
void forEachComponent(std::string_view g, F f) {
  if (g.size() < 10 || s16(g, 0) >= 0) return;
  std::size_t at = 10;
  for (int guard = 0; guard < 1024 && at + 4 <= g.size(); ++guard) {
    const std::uint16_t flags = u16(g, at);
    f(at + 2);
    at += 4 + ((flags & 0x0001) ? 4 : 2);
    if (flags & 0x0008) at += 2;
    else if (flags & 0x0040) at += 4;
    else if (flags & 0x0080) at += 8;
    if (!(flags & 0x0020)) break;
  }
}

// Takes the hinting instructions out of a glyph's description: a simple glyph keeps its
// contours and points with an instruction length of 0, a composite its component records
// without the instructions after them. Hinting fits outlines to the pixels of a small screen
// size; a PDF reader draws the outlines as they are, and on paper or at 600 dpi they are what
// is seen. The instructions are close to half the bytes of the glyphs a page uses.
void dropInstructions(std::string& g) {
  if (g.size() < 10) return;
  const std::int16_t contours = s16(g, 0);
  if (contours >= 0) {
    const std::size_t lengthAt = 10 + 2 * static_cast<std::size_t>(contours);
    if (lengthAt + 2 > g.size()) return;
    const std::size_t length = std::min<std::size_t>(u16(g, lengthAt), g.size() - lengthAt - 2);
    g.erase(lengthAt + 2, length);
    set16(g, lengthAt, 0);
    return;
  }
  // Instructions follow the last component when a component's flags say so.
  bool instructions = false;
  std::size_t at = 10;
  for (int guard = 0; guard < 1024 && at + 4 <= g.size(); ++guard) {
    const std::uint16_t flags = u16(g, at);
    instructions = instructions || (flags & 0x0100);
    set16(g, at, flags & ~0x0100u);
    std::size_t next = at + 4 + ((flags & 0x0001) ? 4 : 2);
    if (flags & 0x0008) next += 2;
    else if (flags & 0x0040) next += 4;
    else if (flags & 0x0080) next += 8;
    if (!(flags & 0x0020)) {
      if (instructions && next < g.size()) g.resize(next);
      return;
    }
    at = next;
  }
}

}  // namespace

std::string TrueTypeFont::subset(std::vector<std::uint16_t>& glyphs) const {
  // The new number of each glyph of the face plus one (0: not in the subset), zeroed by
  // calloc: a page uses a few hundred of a Japanese face's thousands of glyphs, and only the
  // parts of the table they fall in are ever touched.
  const std::unique_ptr<std::int32_t[], FreeMemory> numberPlusOne(
      static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(glyphCount_), sizeof(std::int32_t))));
  if (!numberPlusOne) return {};
  const auto newId = [&](std::uint16_t g) { return numberPlusOne[g] - 1; };
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i] < glyphCount_ && newId(glyphs[i]) < 0) numberPlusOne[glyphs[i]] = static_cast<std::int32_t>(i) + 1;
  for (std::size_t i = 0; i < glyphs.size() && glyphs.size() < 65535; ++i) {
    forEachComponent(glyphData(glyphs[i]), [&](std::size_t at) {
      const std::uint16_t c = u16(glyphData(glyphs[i]), at);
      if (c < glyphCount_ && newId(c) < 0 && glyphs.size() < 65535) {
        numberPlusOne[c] = static_cast<std::int32_t>(glyphs.size()) + 1;
        glyphs.push_back(c);
      }
    });
  }
  const auto n = static_cast<std::uint32_t>(glyphs.size());

  std::string glyf, loca, hmtx;
  loca.reserve(4 * (n + 1));
  for (std::uint16_t g : glyphs) {
    put32(loca, static_cast<std::uint32_t>(glyf.size()));
    std::string data(glyphData(g));
    forEachComponent(data, [&](std::size_t at) {
      const std::uint16_t c = u16(data, at);
      set16(data, at, c < glyphCount_ && newId(c) >= 0 ? static_cast<std::uint32_t>(newId(c)) : 0u);
    });
    dropInstructions(data);
    glyf += data;
    while (glyf.size() % 4) glyf += '\0';
    put16(hmtx, static_cast<std::uint32_t>(advance(g)));
    const std::size_t lsbAt = g < hmetricCount_ ? 4u * g + 2 : 4u * hmetricCount_ + 2u * (g - hmetricCount_);
    put16(hmtx, u16(hmtx_, lsbAt));
  }
  put32(loca, static_cast<std::uint32_t>(glyf.size()));

  std::string head(table("head")), hhea(table("hhea")), maxp(table("maxp"));
  set32(head, 8, 0);    // checkSumAdjustment, set below
  set16(head, 50, 1);   // long offsets
  set16(hhea, 34, n);   // every glyph has its own advance
  set16(maxp, 4, n);
  std::string post(32, '\0');
  const std::string_view oldPost = table("post");
  if (oldPost.size() >= 32) post.assign(oldPost.substr(0, 32));
  set32(post, 0, 0x00030000);  // no glyph names

  struct Out {
    const char* tag;
    std::string data;
  };
  std::vector<Out> out;
  auto keep = [&](const char* tag) {
    const std::string_view t = table(tag);
    if (!t.empty()) out.push_back({tag, std::string(t)});
  };
  keep("OS/2");
  out.push_back({"glyf", std::move(glyf)});
  out.push_back({"head", std::move(head)});
  out.push_back({"hhea", std::move(hhea)});
  out.push_back({"hmtx", std::move(hmtx)});
  out.push_back({"loca", std::move(loca)});
  out.push_back({"maxp", std::move(maxp)});
  out.push_back({"post", std::move(post)});
  std::sort(out.begin(), out.end(), [](const Out& a, const Out& b) { return std::memcmp(a.tag, b.tag, 4) < 0; });

  const auto tables = static_cast<std::uint16_t>(out.size());
  std::uint16_t power = 1, log2 = 0;
  while (power * 2 <= tables) {
    power *= 2;
    ++log2;
  }
  std::string file;
  put32(file, 0x00010000);
  put16(file, tables);
  put16(file, power * 16u);
  put16(file, log2);
  put16(file, tables * 16u - power * 16u);
  std::size_t offset = 12 + 16u * tables;
  std::size_t headAt = 0;
  for (const Out& t : out) {
    file.append(t.tag, 4);
    put32(file, checksum(t.data));
    put32(file, static_cast<std::uint32_t>(offset));
    put32(file, static_cast<std::uint32_t>(t.data.size()));
    if (std::memcmp(t.tag, "head", 4) == 0) headAt = offset;
    offset += (t.data.size() + 3) & ~std::size_t{3};
  }
  for (const Out& t : out) {
    file += t.data;
    while (file.size() % 4) file += '\0';
  }
  if (headAt) set32(file, headAt + 8, 0xB1B0AFBAu - checksum(file));
  return file;
}

}  // namespace kelvora
