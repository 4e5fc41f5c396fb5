#pragma once
// A TrueType face (glyph outlines, a .ttf file or one face of a .ttc collection) read for
// writing PDF pages: its character map, advances and vertical metrics for laying out text,
// and a subset of its glyphs as a font program to embed.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class TrueTypeFont {
 public:
  // Reads the face of the file whose family name (any language of its name table) is
  // `family`, or its first face when family is empty. Nothing when the file cannot be read,
  // holds no such face, or is no TrueType outline font (a CFF-based OpenType file).
  static std::shared_ptr<const TrueTypeFont> load(const std::string& path, std::string_view family = {});
  // The family names of every face of the file (a collection has several), each face's names
  // in one entry; empty when the file is no font this class reads.
  static std::vector<std::vector<std::string>> familiesOf(const std::string& path);

  // The glyph of a character, 0 (the missing glyph) when the face has none.
  std::uint16_t glyphFor(char32_t c) const;
  // Advance of a glyph in font units.
  int advance(std::uint16_t glyph) const;
  int unitsPerEm() const { return unitsPerEm_; }
  // Typographic ascent (positive) and descent (negative) in font units, as text layout
  // uses them: a line is ascent − descent high.
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  int capHeight() const { return capHeight_; }
  // The bounding box of all glyphs in font units: xMin, yMin, xMax, yMax.
  const int* boundingBox() const { return bbox_; }
  // The face's PostScript name (letters, digits and "-" only), for the PDF font name.
  const std::string& postScriptName() const { return psName_; }
  int glyphCount() const { return glyphCount_; }

  // False when the face's embedding licence (the OS/2 table's fsType) forbids embedding it
  // as the PDF writer does (a subset of its outlines): restricted licence, bitmaps only, or
  // no subsetting.
  bool mayBeEmbedded() const { return embeddable_; }

  // A font program holding the given glyphs as glyphs 0, 1, 2, … in that order (glyphs[0]
  // should be 0, the missing glyph), with the glyphs their composites are built from appended
  // after them. Their advances and outlines are the face's own, without hinting: the glyphs'
  // instructions and the hinting tables (cvt, fpgm, prep) are left out, as PDF readers draw
  // the outlines unhinted. The glyph list is extended with the appended glyphs.
  std::string subset(std::vector<std::uint16_t>& glyphs) const;

 ~TrueTypeFont();
  TrueTypeFont(const TrueTypeFont&) = delete;
  TrueTypeFont& operator=(const TrueTypeFont&) = delete;

 private:
  class FileBytes;
  TrueTypeFont();
  bool parse(std::unique_ptr<FileBytes> file, std::size_t faceOffset);
  std::string_view table(const char* tag) const;
  std::string_view glyphData(std::uint16_t glyph) const;
  std::uint16_t lookUp(char32_t c) const;  // through the character map's ranges

  struct TableRecord {
    char tag[4];
    std::uint32_t offset, length;
  };
  std::unique_ptr<FileBytes> file_;
  std::string_view bytes_;  // the whole file
  std::vector<TableRecord> tables_;
  // cmap segments: for a format 4 or 12 subtable, ranges of characters and their glyphs.
  struct CmapRange {
    char32_t first, last;
    std::int64_t delta;          // glyph = c + delta (format 4 without glyph array; format 12)
    std::uint32_t glyphArrayAt;  // format 4 with a glyph array: byte offset of first's glyph
    bool modulo;                 // format 4: the sum wraps at 65536
  };
  std::vector<CmapRange> cmap_;
  std::vector<char32_t> coveredAfter_;  // the characters below it that cmap_[0..i] cover
  std::uint16_t glyphInRange(const CmapRange& r, char32_t c) const;
  // A format 12 map whose groups are in order without overlaps (as every sound face's are) is
  // looked up where it lies in the file, so that opening a face copies none of its groups;
  // cmap_ is then empty. Each group is 12 bytes: first and last character, first glyph.
  std::string_view groups12_;
  std::uint32_t groupCount12_ = 0;
  std::uint32_t firstGroupEndingFrom(char32_t c) const;  // the first group whose last is >= c
  std::uint16_t glyphInGroup(std::uint32_t group, char32_t c) const;
  // The glyph of each character below U+10000, filled a block of 256 characters at a time on
  // first use (from any thread, under fillMutex_); a block's flag is set once it is filled.
  // Zeroed by calloc, so that the blocks no text needs take no memory.
  struct FreeMemory {
    void operator()(void* p) const { std::free(p); }
  };
  static constexpr char32_t kBasicPlaneSize = 0x10000;
  mutable std::unique_ptr<std::uint16_t[], FreeMemory> basicPlane_;
  mutable std::unique_ptr<std::atomic<bool>[]> blockFilled_;
  mutable std::mutex fillMutex_;
  void fillBlock(unsigned block) const;
  std::string_view hmtx_, loca_, glyf_;
  int hmetricCount_ = 0;
  bool longLoca_ = false;
  int glyphCount_ = 0;
  int unitsPerEm_ = 1000;
  int ascent_ = 800, descent_ = -200, capHeight_ = 700;
  int bbox_[4] = {0, 0, 0, 0};
  std::string psName_;
  bool embeddable_ = true;
};

}  // namespace kelvora
