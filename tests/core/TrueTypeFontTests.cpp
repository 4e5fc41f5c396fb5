// The page faces read from their files, and the subsets of their glyphs the PDF writer
// embeds: each subset must be a font program a PDF reader accepts as it is, with the face's
// own outlines and advances under the new glyph numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/draw/DrawingSurface.h"
#include "core/draw/Utf8Chars.h"
#include "core/pdf/PageFonts.h"
#include "core/pdf/TrueTypeFont.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvora::test {
namespace {

std::uint32_t be16(std::string_view d, std::size_t at) {
  if (at + 2 > d.size()) return 0;
  return (static_cast<unsigned char>(d[at]) << 8) | static_cast<unsigned char>(d[at + 1]);
}
std::uint32_t be32(std::string_view d, std::size_t at) { return (be16(d, at) << 16) | be16(d, at + 2); }

std::uint32_t sumOfWords(std::string_view d) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < d.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < d.size() ? static_cast<unsigned char>(d[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

// A font program read back table by table, as a PDF reader reads an embedded one.
struct Sfnt {
  struct Entry {
    std::string tag;
    std::uint32_t checksum = 0, offset = 0, length = 0;
  };
  std::string_view bytes;
  std::vector<Entry> directory;

  explicit Sfnt(std::string_view b) : bytes(b) {
    const std::uint32_t n = be16(b, 4);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::size_t r = 12 + 16 * i;
      if (r + 16 > b.size()) break;
      directory.push_back({std::string(b.substr(r, 4)), be32(b, r + 4), be32(b, r + 8), be32(b, r + 12)});
    }
  }
  std::string_view table(const std::string& tag) const {
    for (const Entry& e : directory)
      if (e.tag == tag && e.offset <= bytes.size() && e.length <= bytes.size() - e.offset)
        return bytes.substr(e.offset, e.length);
    return {};
  }
  bool longLoca() const { return be16(table("head"), 50) == 1; }
  std::size_t locaEntry(std::size_t glyph) const {
    return longLoca() ? be32(table("loca"), 4 * glyph) : 2 * be16(table("loca"), 2 * glyph);
  }
  std::string_view glyph(std::size_t g) const {
    const std::size_t from = locaEntry(g), to = locaEntry(g + 1);
    return to > from ? table("glyf").substr(from, to - from) : std::string_view();
  }
  int advance(std::size_t g) const {
    const std::size_t metrics = be16(table("hhea"), 34);
    return static_cast<int>(be16(table("hmtx"), 4 * std::min(g, metrics - 1)));
  }
};

bool isComposite(std::string_view glyph) { return glyph.size() >= 10 && be16(glyph, 0) >= 0x8000; }

// The glyphs a composite glyph is built from, in order: where each one's number is, and the number.
struct Component {
  std::size_t at;  // of its glyph number
  std::uint32_t glyph;
  std::size_t end;  // where its record ends
};
std::vector<Component> componentsOf(std::string_view glyph) {
  std::vector<Component> out;
  if (!isComposite(glyph)) return out;
  for (std::size_t at = 10; at + 4 <= glyph.size();) {
    const std::uint32_t flags = be16(glyph, at);
    const std::size_t number = at + 2;
    at += 4 + ((flags & 0x1) ? 4 : 2);
    at += (flags & 0x8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
    out.push_back({number, be16(glyph, number), at});
    if (!(flags & 0x20)) break;
  }
  return out;
}

// The path of a page face's file in the page font folders ("" when it is not installed).
std::string pageFontFile(const std::string& fileName) {
  for (const std::string& folder : defaultPageFontFolders()) {
    const std::filesystem::path p = std::filesystem::path(folder) / fileName;
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

struct Face {
  std::string path;
  std::shared_ptr<const TrueTypeFont> font;
  std::string bytes;  // the file, for comparing the subset with the face's own tables
};

Face loadFace(const std::string& fileName, const std::string& family) {
  Face f;
  f.path = pageFontFile(fileName);
  if (f.path.empty()) return f;
  f.font = TrueTypeFont::load(f.path, family);
  f.bytes = readBytes(f.path);
  return f;
}

// The glyphs of the text's characters after the missing glyph, each once, in their order.
std::vector<std::uint16_t> glyphsOf(const TrueTypeFont& font, std::string_view text) {
  std::vector<std::uint16_t> out{0};
  for (std::string_view ch : utf8Chars(text)) {
    const std::uint16_t g = font.glyphFor(codePointOf(ch));
    if (std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
  }
  return out;
}

// A glyph description as the subset holds it: the face's own without the hinting
// instructions (a simple glyph's instruction length 0, no instructions after a composite's
// components and no component flag announcing them).
std::string withoutInstructions(std::string_view g) {
  std::string out(g);
  if (out.size() < 10) return out;
  const auto contours = static_cast<std::int16_t>(be16(out, 0));
  if (contours >= 0) {
    const std::size_t at = 10 + 2 * static_cast<std::size_t>(contours);
    out.erase(at + 2, be16(out, at));
    out[at] = out[at + 1] = '\0';
    return out;
  }
  std::size_t end = 0;
  for (const Component& c : componentsOf(g)) {
    const std::size_t flagsAt = c.at - 2;
    out[flagsAt] = static_cast<char>(out[flagsAt] & ~0x01);  // WE_HAVE_INSTRUCTIONS, 0x0100
    end = c.end;
  }
  out.resize(end);
  return out;
}

// Everything a reader checks of a font program's structure, and that every glyph of the
// subset is the face's glyph it stands for, component numbers and hinting aside.
void expectWellFormedSubset(const Face& face, const std::vector<std::uint16_t>& glyphs, const std::string& program) {
  const Sfnt sub(program), own(face.bytes);
  ASSERT_GE(program.size(), 12u);
  EXPECT_EQ(program.size() % 4, 0u);
  EXPECT_EQ(be32(program, 0), 0x00010000u);
  const std::uint32_t tables = be16(program, 4);
  ASSERT_EQ(sub.directory.size(), tables);
  std::uint32_t power = 1, log2 = 0;
  while (power * 2 <= tables) power *= 2, ++log2;
  EXPECT_EQ(be16(program, 6), power * 16);
  EXPECT_EQ(be16(program, 8), log2);
  EXPECT_EQ(be16(program, 10), tables * 16 - power * 16);

  for (const char* tag : {"glyf", "head", "hhea", "hmtx", "loca", "maxp", "post"})
    EXPECT_FALSE(sub.table(tag).empty()) << tag;
  for (const char* tag : {"cvt ", "fpgm", "prep"}) EXPECT_TRUE(sub.table(tag).empty()) << tag << ": hinting kept";
  for (std::size_t i = 0; i < sub.directory.size(); ++i) {
    const Sfnt::Entry& e = sub.directory[i];
    if (i > 0) {
      EXPECT_LT(sub.directory[i - 1].tag, e.tag) << "directory not sorted by tag";
    }
    EXPECT_EQ(e.offset % 4, 0u) << e.tag;
    ASSERT_LE(std::size_t{e.offset} + e.length, program.size()) << e.tag;
    std::string data(program.substr(e.offset, e.length));
    if (e.tag == "head") data.replace(8, 4, 4, '\0');  // its checksum is taken with the adjustment zero
    EXPECT_EQ(e.checksum, sumOfWords(data)) << e.tag;
  }
  EXPECT_EQ(sumOfWords(program), 0xB1B0AFBAu);

  const std::size_t n = glyphs.size();
  EXPECT_EQ(be16(sub.table("maxp"), 4), n);
  EXPECT_EQ(be16(sub.table("hhea"), 34), n);
  ASSERT_TRUE(sub.longLoca());
  ASSERT_EQ(sub.table("loca").size(), 4 * (n + 1));
  for (std::size_t g = 0; g < n; ++g) EXPECT_LE(sub.locaEntry(g), sub.locaEntry(g + 1)) << "loca falls at " << g;
  EXPECT_EQ(sub.locaEntry(0), 0u);
  EXPECT_EQ(sub.locaEntry(n), sub.table("glyf").size());
  ASSERT_EQ(sub.table("hmtx").size(), 4 * n);

  std::map<std::uint16_t, std::size_t> firstNumber;
  for (std::size_t g = 0; g < n; ++g) firstNumber.emplace(glyphs[g], g);
  for (std::size_t g = 0; g < n; ++g) {
    EXPECT_EQ(sub.advance(g), face.font->advance(glyphs[g])) << "glyph " << g;
    EXPECT_EQ(sub.advance(g), own.advance(glyphs[g])) << "glyph " << g;
    const std::string theirsUnhinted = withoutInstructions(own.glyph(glyphs[g]));
    const std::string_view theirs = theirsUnhinted;
    std::string_view mine = sub.glyph(g);
    // Each glyph may be followed by the zeros that bring the next to a multiple of four.
    ASSERT_GE(mine.size(), theirs.size()) << "glyph " << g;
    ASSERT_LT(mine.size() - theirs.size(), 4u) << "glyph " << g;
    EXPECT_EQ(mine.substr(theirs.size()).find_first_not_of('\0'), std::string_view::npos) << "glyph " << g;
    mine = mine.substr(0, theirs.size());
    if (!isComposite(theirs)) {
      EXPECT_EQ(mine, theirs) << "outline of glyph " << g;
      continue;
    }
    // A composite: the same bytes but for the component numbers, which name the subset's
    // copies of the face's components.
    const std::vector<Component> newParts = componentsOf(mine), oldParts = componentsOf(theirs);
    ASSERT_EQ(newParts.size(), oldParts.size());
    std::string mineUnnumbered(mine), theirsUnnumbered(theirs);
    for (std::size_t k = 0; k < newParts.size(); ++k) {
      ASSERT_EQ(newParts[k].at, oldParts[k].at);
      ASSERT_LT(newParts[k].glyph, n);
      EXPECT_EQ(glyphs[newParts[k].glyph], oldParts[k].glyph);
      EXPECT_EQ(newParts[k].glyph, firstNumber[static_cast<std::uint16_t>(oldParts[k].glyph)]);
      mineUnnumbered.replace(newParts[k].at, 2, 2, '\0');
      theirsUnnumbered.replace(oldParts[k].at, 2, 2, '\0');
    }
    EXPECT_EQ(mineUnnumbered, theirsUnnumbered) << "composite glyph " << g;
  }
}

TEST(TrueTypeSubset, JapaneseFaceSubsetIsAWellFormedFontProgram) {
  const Face face = loadFace("ipagp.ttf", "IPAPGothic");
  if (!face.font) GTEST_SKIP() << "IPAPGothic is not installed";
  EXPECT_EQ(face.font->postScriptName(), "IPAPGothic");
  EXPECT_GT(face.font->glyphCount(), 1000);
  std::vector<std::uint16_t> glyphs = glyphsOf(*face.font, "地下水検層 JGS 1317 比抵抗ｱｲｳ（ｍ）");
  for (std::size_t i = 1; i < glyphs.size(); ++i) ASSERT_NE(glyphs[i], 0) << "character " << i << " has no glyph";
  const std::vector<std::uint16_t> asked = glyphs;
  const std::string program = face.font->subset(glyphs);
  // These glyphs are no composites: the subset holds exactly them.
  EXPECT_EQ(glyphs, asked);
  expectWellFormedSubset(face, glyphs, program);
}

TEST(TrueTypeSubset, SubsetOfTheMissingGlyphAlone) {
  const Face face = loadFace("ipagp.ttf", "IPAPGothic");
  if (!face.font) GTEST_SKIP() << "IPAPGothic is not installed";
  std::vector<std::uint16_t> glyphs{0};
  expectWellFormedSubset(face, glyphs, face.font->subset(glyphs));
  EXPECT_EQ(glyphs.size(), 1u);
}

TEST(TrueTypeSubset, CompositeGlyphsBringTheirComponentsUnderNewNumbers) {
  const Face face = loadFace("LiberationSerif-Regular.ttf", "Liberation Serif");
  if (!face.font) GTEST_SKIP() << "Liberation Serif is not installed";
  const Sfnt own(face.bytes);
  struct Case {
    const char* text;
    const char* what;
  };
  const Case cases[] = {
      {"é", "the accented letter alone: base letter and accent are appended"},
      {"eé", "the base letter asked for first keeps its number; only the accent is appended"},
      {"éÅèe", "components shared by several composites are appended once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint16_t> glyphs = glyphsOf(*face.font, c.text);
    const std::vector<std::uint16_t> asked = glyphs;
    bool anyComposite = false;
    std::set<std::uint16_t> needed(asked.begin(), asked.end());
    for (std::uint16_t g : asked)
      for (const Component& part : componentsOf(own.glyph(g))) {
        anyComposite = true;
        needed.insert(static_cast<std::uint16_t>(part.glyph));
      }
    ASSERT_TRUE(anyComposite) << "the face draws " << c.text << " without composites";

    const std::string program = face.font->subset(glyphs);
    ASSERT_GE(glyphs.size(), asked.size());
    EXPECT_TRUE(std::equal(asked.begin(), asked.end(), glyphs.begin())) << "the glyphs asked for keep their numbers";
    EXPECT_EQ(std::set<std::uint16_t>(glyphs.begin(), glyphs.end()), needed);
    EXPECT_EQ(std::set<std::uint16_t>(glyphs.begin(), glyphs.end()).size(), glyphs.size()) << "a glyph twice";
    expectWellFormedSubset(face, glyphs, program);
  }
}

TEST(TrueTypeFont, FacesOfTheDrawingRulesAreFoundByName) {
  struct Case {
    const char* faceName;
    const char* postScriptName;
  };
  const Case cases[] = {
      {kFontPGothic, "IPAPGothic"},
      {kFontGothic, "IPAGothic"},
      {kFontMincho, "IPAMincho"},
      {"Times New Roman", "LiberationSerif"},
  };
  PageFonts fonts;
  for (const Case& c : cases) {
    const auto face = fonts.face(c.faceName);
    if (!face) {
      std::printf("%s is not installed\n", c.faceName);
      continue;
    }
    EXPECT_EQ(face->postScriptName(), c.postScriptName) << c.faceName;
    EXPECT_NE(face->glyphFor(U'A'), 0) << c.faceName;
    EXPECT_EQ(fonts.face(c.faceName), face) << "read once";
  }
  EXPECT_EQ(fonts.face("No Such Face"), nullptr);
  EXPECT_EQ(PageFonts(std::vector<std::string>{}).face(kFontPGothic), nullptr);
}

// A face's full-Unicode character map (format 12) maps each character by the group that holds
// it. A sound map's groups are in order without overlaps and are looked up where they lie in
// the file; groups out of order or overlapping (a damaged map) map each character once, by the
// first group in character order that holds it, as before.
TEST(TrueTypeFont, TheFullUnicodeMapGivesEachCharacterTheGlyphOfItsGroup) {
  const std::string path = pageFontFile("ipagp.ttf");
  if (path.empty()) GTEST_SKIP() << "IPAPGothic is not installed";
  const std::string bytes = readBytes(path);
  // Where the format 12 subtable's groups are.
  std::size_t groupsAt = 0;
  std::uint32_t groups = 0;
  for (std::uint32_t i = 0, n = be16(bytes, 4); i < n; ++i) {
    const std::size_t r = 12 + 16 * i;
    if (bytes.compare(r, 4, "cmap") != 0) continue;
    const std::size_t cmap = be32(bytes, r + 8);
    for (std::uint32_t k = 0, m = be16(bytes, cmap + 2); k < m; ++k) {
      const std::size_t sub = cmap + be32(bytes, cmap + 4 + 8 * k + 4);
      if (be16(bytes, sub) != 12) continue;
      groupsAt = sub + 16;
      groups = be32(bytes, sub + 12);
    }
  }
  ASSERT_GT(groups, 10u) << "IPAPGothic has no format 12 map";
  struct Group {
    std::uint32_t first, last, glyph;
  };
  const auto groupAt = [&](const std::string& b, std::uint32_t g) {
    const std::size_t at = groupsAt + 12 * g;
    return Group{be32(b, at), be32(b, at + 4), be32(b, at + 8)};
  };
  const auto put = [&](std::string& b, std::uint32_t g, const Group& v) {
    const std::uint32_t words[3] = {v.first, v.last, v.glyph};
    for (int w = 0; w < 3; ++w)
      for (int k = 0; k < 4; ++k) b[groupsAt + 12 * g + 4 * w + k] = static_cast<char>(words[w] >> (24 - 8 * k));
  };
  // The glyphs of the basic plane as the groups of b say: each character by the first group
  // in character order that holds it.
  const auto expected = [&](const std::string& b, int glyphCount) {
    std::vector<Group> sorted;
    for (std::uint32_t g = 0; g < groups; ++g) sorted.push_back(groupAt(b, g));
    std::stable_sort(sorted.begin(), sorted.end(), [](const Group& x, const Group& y) { return x.first < y.first; });
    std::vector<int> glyph(0x10000, -1);
    for (const Group& g : sorted)
      for (std::uint32_t c = g.first; c <= g.last && c < 0x10000; ++c)
        if (glyph[c] < 0) {
          const std::int64_t v = std::int64_t{g.glyph} + c - g.first;
          glyph[c] = v > 0 && v < glyphCount ? static_cast<int>(v) : 0;
        }
    for (int& g : glyph) g = std::max(g, 0);
    return glyph;
  };
  // A group in the middle of the basic plane with a gap before it, after a group of more
  // than one character.
  std::uint32_t k = groups / 2;
  const auto fits = [&](std::uint32_t g) {
    const Group prev = groupAt(bytes, g - 1);
    return groupAt(bytes, g).first > prev.last + 1 && prev.last > prev.first && groupAt(bytes, g + 1).last < 0xFFFF;
  };
  while (k + 1 < groups && !fits(k)) ++k;
  ASSERT_LT(k + 1, groups);

  std::string swapped = bytes, overlapping = bytes;
  put(swapped, k, groupAt(bytes, k + 1));
  put(swapped, k + 1, groupAt(bytes, k));
  Group reaching = groupAt(bytes, k);
  reaching.first = groupAt(bytes, k - 1).last;  // over its predecessor's last character
  put(overlapping, k, reaching);
  TempFolder tmp;
  const struct {
    const char* name;
    const std::string& bytes;
  } cases[] = {{"as installed", bytes}, {"two groups out of order", swapped}, {"a group over its predecessor", overlapping}};
  for (const auto& c : cases) {
    const auto face = TrueTypeFont::load(tmp.writeBytes(std::string(c.name) + ".ttf", c.bytes));
    ASSERT_NE(face, nullptr) << c.name;
    const std::vector<int> want = expected(c.bytes, face->glyphCount());
    int wrong = 0;
    for (char32_t ch = 0; ch < 0x10000; ++ch)
      if (face->glyphFor(ch) != want[ch] && ++wrong <= 5)
        ADD_FAILURE() << c.name << ": U+" << std::hex << static_cast<std::uint32_t>(ch) << " gives glyph " << std::dec
                      << face->glyphFor(ch) << ", its group says " << want[ch];
    // Beyond the basic plane: a character of no group.
    EXPECT_EQ(face->glyphFor(0x10FFFF), 0) << c.name;
  }
}

TEST(TrueTypeFont, FilesThatAreNoTrueTypeFaceAreRefused) {
  TempFolder tmp;
  const std::string real = pageFontFile("ipagp.ttf");
  std::vector<std::string> paths = {tmp.file("missing.ttf"), tmp.writeBytes("empty.ttf", ""),
                                    tmp.writeBytes("text.ttf", std::string(4096, 'x'))};
  if (!real.empty()) {
    // The face's first kilobytes only: the table directory points past the end of the file.
    paths.push_back(tmp.writeBytes("cut.ttf", readBytes(real).substr(0, 2048)));
    EXPECT_EQ(TrueTypeFont::load(real, "No Such Family"), nullptr);
  }
  for (const std::string& p : paths) EXPECT_EQ(TrueTypeFont::load(p), nullptr) << p;
}

// A face file that is there but cannot be read is noted with the face that stood in for it,
// so that the batch tool can say so; a face that is merely not installed is not.
TEST(TrueTypeFont, ADamagedFaceFileIsNotedWithTheFaceThatStoodIn) {
  const std::string gothic = pageFontFile("ipagp.ttf");
  if (gothic.empty()) GTEST_SKIP() << "IPAPGothic is not installed";
  const struct {
    const char* what;
    bool cut, standIn;  // standIn: a whole copy of the face under another file name
    const char* usedFile;  // nullptr: nothing noted
  } cases[] = {
      {"cut, with a whole copy beside it", true, true, "whole.ttf"},
      {"cut, alone", true, false, ""},
      {"whole", false, true, nullptr},
      {"missing", false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder tmp;
    // Cut after its first 40 KB: the face's tables run past the end of the file.
    if (c.cut) tmp.writeBytes("ipagp.ttf", readBytes(gothic).substr(0, 40000));
    if (c.standIn) tmp.writeBytes("whole.ttf", readBytes(gothic));
    PageFonts fonts({tmp.path()});
    EXPECT_EQ(fonts.face(kFontPGothic) != nullptr, c.standIn);
    fonts.face(kFontPGothic);  // asked again: noted once
    const std::vector<UnusablePageFace> noted = fonts.unusableFaces();
    if (!c.usedFile) {
      EXPECT_TRUE(noted.empty());
      continue;
    }
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].faceName, kFontPGothic);
    EXPECT_EQ(noted[0].family, "IPAPGothic");
    EXPECT_EQ(noted[0].file, tmp.file("ipagp.ttf"));
    EXPECT_EQ(noted[0].usedFamily, *c.usedFile ? "IPAPGothic" : "");
    EXPECT_EQ(noted[0].usedFile, *c.usedFile ? tmp.file(c.usedFile) : "");
  }
}

// KELVORA_PAGE_FONT_DIRS names the folders searched instead of the built-in ones.
TEST(PageFonts, TheEnvironmentNamesTheFoldersSearchedInstead) {
  std::vector<std::string> builtIn;
  {
    const ScopedEnv unset("KELVORA_PAGE_FONT_DIRS", std::nullopt);
    builtIn = defaultPageFontFolders();
  }
#ifdef _WIN32
  const std::string list = "a;;b\\c;";
#else
  const std::string list = "a::b/c:";
#endif
  const struct {
    std::optional<std::string> value;
    std::vector<std::string> folders;
  } cases[] = {
      {list, {"a", "b" + std::string(1, list[4]) + "c"}},
      {std::string("only"), {"only"}},
      {std::string(""), builtIn},
      {std::nullopt, builtIn},
  };
  for (const auto& c : cases) {
    const ScopedEnv named("KELVORA_PAGE_FONT_DIRS", c.value);
    EXPECT_EQ(defaultPageFontFolders(), c.folders) << c.value.value_or("(not set)");
  }
}

// A face's embedding licence (the OS/2 table's fsType) decides whether the PDF writer may
// embed it; a face that forbids it is passed over for the next family of the face name.
TEST(TrueTypeFont, AFaceWhoseLicenceForbidsEmbeddingIsPassedOver) {
  const std::string real = pageFontFile("LiberationSerif-Regular.ttf");
  if (real.empty()) GTEST_SKIP() << "Liberation Serif is not installed";
  const std::string bytes = readBytes(real);
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]));
  };
  auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
  std::size_t os2 = 0;
  for (std::size_t k = 0; k < u16(4); ++k)
    if (bytes.compare(12 + 16 * k, 4, "OS/2") == 0) os2 = u32(12 + 16 * k + 8);
  ASSERT_GT(os2, 0u);

  struct Case {
    std::uint16_t fsType;
    bool embedded;
  };
  const Case cases[] = {
      {0x0000, true},   // installable
      {0x0004, true},   // preview and print
      {0x0008, true},   // editable
      {0x0002, false},  // restricted licence
      {0x0104, false},  // no subsetting: the writer embeds subsets only
      {0x0208, false},  // bitmaps only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fsType " << std::hex << c.fsType);
    TempFolder tmp;
    std::string patched = bytes;
    patched[os2 + 8] = static_cast<char>(c.fsType >> 8);
    patched[os2 + 9] = static_cast<char>(c.fsType & 0xFF);
    const std::string path = tmp.writeBytes("LiberationSerif-Regular.ttf", patched);
    const auto face = TrueTypeFont::load(path);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->mayBeEmbedded(), c.embedded);
    EXPECT_EQ(PageFonts({tmp.path()}).face("Times New Roman") != nullptr, c.embedded);
    // With the installed face after it, the face name is still drawn, by a face that may be embedded.
    const auto fallback = PageFonts({tmp.path(), std::filesystem::path(real).parent_path().string()}).face("Times New Roman");
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->mayBeEmbedded());
  }
}

#ifndef _WIN32
// A named pipe in a font folder (named like a face file) is refused at once: nobody writes to
// it, so opening it to read would wait for ever. The face is still found in the folder.
TEST(TrueTypeFont, ANamedPipeInAFontFolderIsPassedOver) {
  TempFolder tmp;
  const std::string pipe = tmp.file("a-pipe.ttf");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string real = pageFontFile("ipagp.ttf");
  if (!real.empty()) std::filesystem::copy_file(real, tmp.file("renamed.ttf"));
  const struct {
    const char* what;
    std::function<bool()> run;  // true when it did what it should
  } cases[] = {
      {"the face loader", [&] { return TrueTypeFont::load(pipe) == nullptr; }},
      {"the folder search",
       [&] { return (PageFonts(std::vector<std::string>{tmp.path()}).face(kFontPGothic) != nullptr) == !real.empty(); }},
  };
  for (const auto& c : cases) {
    std::packaged_task<bool()> task(c.run);
    std::future<bool> done = task.get_future();
    std::thread(std::move(task)).detach();
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // Let the blocked reader go: a writer at the other end ends its wait.
      const int writer = open(pipe.c_str(), O_WRONLY);
      if (writer >= 0) close(writer);
      done.wait();
      ADD_FAILURE() << c.what << " waited on the named pipe";
      continue;
    }
    EXPECT_TRUE(done.get()) << c.what;
  }
}
#endif

}  // namespace
}  // namespace kelvora::test
