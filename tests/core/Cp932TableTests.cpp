// The code page 932 table gives the same text and the same bytes on every platform: those the
// Linux build has always read and written (through the C library's conversion), which every
// stored file relies on. Windows' own conversion differs (0x80 would read U+0080, ¥ would be
// written "?"), so both builds run these tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <iconv.h>
#endif

#include "core/draw/Utf8Chars.h"
#include "core/text/Codec.h"

namespace kelvora {
namespace {

std::uint64_t fnv(std::uint64_t h, std::string_view s) {
  for (const unsigned char c : s) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

// Every single byte alone and every lead byte 0x80-0xFF with every second byte, each decoded
// on its own, with its clean flag.
template <class Visit>
void forEveryUnit(Visit visit) {
  for (int b = 0; b < 0x100; ++b) visit(std::string(1, static_cast<char>(b)));
  for (int lead = 0x80; lead < 0x100; ++lead)
    for (int trail = 0; trail < 0x100; ++trail) visit(std::string{static_cast<char>(lead), static_cast<char>(trail)});
}

// Every character outside ASCII (surrogates left out), as UTF-8.
template <class Visit>
void forEveryCharacter(Visit visit) {
  for (char32_t c = 0x80; c < 0x110000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    std::string u;
    appendUtf8(u, c);
    visit(c, u);
  }
}

// Digests of what the Linux build gave through the C library's conversion before the table,
// for every unit and every character.
constexpr std::uint64_t kDecodeDigest = 0xd216be7e227564f4ull;
constexpr std::uint64_t kEncodeDigest = 0x75de0d02e204c063ull;

TEST(Cp932Table, DecodesEveryByteAndPairAsTheLinuxBuildAlwaysHas) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  forEveryUnit([&](const std::string& unit) {
    bool clean = true;
    h = fnv(h, decodeCp932(unit, &clean));
    h = fnv(h, clean ? "|1" : "|0");
  });
  EXPECT_EQ(h, kDecodeDigest);
}

TEST(Cp932Table, EncodesEveryCharacterAsTheLinuxBuildAlwaysHas) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  forEveryCharacter([&](char32_t, const std::string& u) {
    bool lossless = true;
    h = fnv(h, encodeCp932(u, &lossless));
    h = fnv(h, lossless ? "|1" : "|0");
  });
  EXPECT_EQ(h, kEncodeDigest);
}

TEST(Cp932Table, GivesTheNamedSingleBytesAndCharactersWithTwoCodesAsTheLinuxBuild) {
  const std::string bad = "\xEF\xBF\xBD";
  struct Decoded {
    std::string bytes;
    std::string text;
  };
  const Decoded decoded[] = {
      {"\x80", bad},  // Windows' conversion reads U+0080
      {"\xA0", bad},
      {"\xFD", bad},
      {"\xFE", bad},
      {"\xFF", bad},
      {"\xA1", "｡"},
      {"\xDF", "ﾟ"},
      {"\x5C", "\\"},
      {"\x7E", "~"},
      {"\x87\x90", "≒"},  // NEC row 13 and JIS row 2 give the same character
      {"\x81\xE0", "≒"},
      {"\x87\x54", "Ⅰ"},  // NEC row 13 and the IBM extensions
      {"\xFA\x4A", "Ⅰ"},
      {"\xED\x40", "纊"},  // NEC's copy of an IBM extension and the IBM code
      {"\xFA\x5C", "纊"},
      {"\xEE\xF9", "￢"},
      {"\xFA\x54", "￢"},
      {"\x81\xCA", "￢"},
  };
  for (const Decoded& d : decoded) EXPECT_EQ(decodeCp932(d.bytes), d.text) << testing::PrintToString(d.bytes);

  struct Encoded {
    const char* text;
    std::string bytes;
  };
  const Encoded encoded[] = {
      {"¥", "\x5C"},  // Windows' conversion writes "?"
      {"‾", "\x7E"},
      {"≒", "\x81\xE0"},  // JIS row 2 before NEC row 13
      {"∵", "\x81\xE6"},
      {"√", "\x81\xE3"},
      {"Ⅰ", "\x87\x54"},  // NEC row 13 before the IBM extensions
      {"№", "\x87\x82"},
      {"㈱", "\x87\x8A"},
      {"ⅰ", "\xFA\x40"},  // the IBM extensions before NEC's copies of them
      {"纊", "\xFA\x5C"},
      {"髙", "\xFB\xFC"},
      {"＇", "\xFA\x56"},
      {"￢", "\x81\xCA"},
      {"〜", "\x81\x60"},  // other platforms' forms of code page 932 characters
      {"−", "\x81\x7C"},
      {"‖", "\x81\x61"},
      {"—", "\x81\x5C"},
      {"¢", "\x81\x91"},
      {"£", "\x81\x92"},
      {"¬", "\x81\xCA"},
  };
  for (const Encoded& e : encoded) {
    bool lossless = false;
    EXPECT_EQ(encodeCp932(e.text, &lossless), e.bytes) << e.text;
    EXPECT_TRUE(lossless) << e.text;
  }
}

#ifndef _WIN32
// Where the digests above came from, unit by unit: the C library's conversion of this machine
// (a failure names the unit).
std::string systemConversion(iconv_t cd, const std::string& in, bool& ok) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buf[16];
  char* src = const_cast<char*>(in.data());
  char* dst = buf;
  std::size_t srcLeft = in.size();
  std::size_t dstLeft = sizeof buf;
  ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) && srcLeft == 0;
  return ok ? std::string(buf, static_cast<std::size_t>(dst - buf)) : std::string();
}

TEST(Cp932Table, AgreesWithTheCLibrarysConversionUnitByUnit) {
  const iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
  const iconv_t toCp932 = iconv_open("CP932", "UTF-8");
  ASSERT_NE(toUtf8, reinterpret_cast<iconv_t>(-1));
  ASSERT_NE(toCp932, reinterpret_cast<iconv_t>(-1));
  int differences = 0;
  forEveryUnit([&](const std::string& unit) {
    bool ok = false;
    const std::string expected = systemConversion(toUtf8, unit, ok);
    bool clean = false;
    const std::string got = decodeCp932(unit, &clean);
    if (ok && (!clean || got != expected) && ++differences <= 10)
      ADD_FAILURE() << testing::PrintToString(unit) << " reads " << got << ", the C library " << expected;
  });
  forEveryCharacter([&](char32_t c, const std::string& u) {
    bool ok = false;
    const std::string expected = systemConversion(toCp932, u, ok);
    // A character the C library drops without a trace (a tag, a variation selector) has no
    // code: the codec writes "?" and says so.
    ok = ok && !expected.empty() && expected.size() <= 2;
    bool lossless = false;
    const std::string got = encodeCp932(u, &lossless);
    if (ok && (!lossless || got != expected) && ++differences <= 10)
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << " writes "
                    << testing::PrintToString(got) << ", the C library " << testing::PrintToString(expected);
    if (!ok && lossless && ++differences <= 10)
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << " has no code in the C library";
  });
  EXPECT_EQ(differences, 0);
  iconv_close(toUtf8);
  iconv_close(toCp932);
}
#endif

}  // namespace
}  // namespace kelvora
