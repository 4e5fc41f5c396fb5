// kelvora-cli xml: the data sheet of a measurement file, with and without a memory file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/text/Codec.h"
#include "core/text/FileIO.h"

namespace {

namespace fs = std::filesystem;
using kelvora::decodeCp932;
using kelvora::encodeCp932;

// A folder for one test, with a random number in its name so that tests running side by side do
// not share files. The helpers take it by reference, because the destructor of a copy would delete
// the folder while it is still in use.
class TempFolder {
 public:
  TempFolder() : path_(fs::temp_directory_path() / ("kelvora-xml-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The overload with an error code does not throw when a file cannot be removed; an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Quotes a word for the shell, which keeps blanks and Japanese names whole. The text itself must
// not contain a single quote.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Runs the tool with an empty settings file, so the machine's own KVRSET.INI is not read.
int runCli(const TempFolder& tmp, const std::string& args) {
  // Written only when absent, so a test can put its own settings there before the first run.
  if (!fs::exists(tmp.file("KVRSET.INI"))) kelvora::writeFileAtomically(tmp.file("KVRSET.INI"), "");
  const std::string command = std::string(quoted(KELVORA_CLI_PATH)) + " " + args + " --settings " +
                              quoted(tmp.file("KVRSET.INI")) + " >" + quoted(tmp.file("out.txt")) + " 2>" +
                              quoted(tmp.file("err.txt"));
  // system returns a wait status, not the exit code, so the code has to be taken out of it. A
  // shell that did not exit normally gives -1, which matches none of the expected codes.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Decodes to UTF-8 so that the literals in this file can be searched for. A file that cannot be
// read gives an empty text, and the searches then fail.
std::string readText(const std::string& path) {
  std::string bytes;
  if (!kelvora::readFileBytes(path, bytes)) return {};
  return decodeCp932(bytes);
}

// What the tool printed (UTF-8).
std::string readPrinted(const std::string& path) {
  std::string bytes;
  kelvora::readFileBytes(path, bytes);
  return bytes;
}

// Checks a copy that declares Windows-31J, the registered name of code page 932. Under the name
// Shift_JIS a strict decoder can refuse that code page's extra characters, such as ①. A file
// without the expected declaration counts as malformed.
bool wellFormed(const TempFolder& tmp, const std::string& path) {
  std::string bytes;
  if (!kelvora::readFileBytes(path, bytes)) return false;
  const std::string from = R"(encoding="Shift_JIS")";
  const auto at = bytes.find(from);
  if (at == std::string::npos) return false;
  bytes.replace(at, from.size(), R"(encoding="Windows-31J")");
  const std::string copy = tmp.file("lint.xml");
  kelvora::writeFileAtomically(copy, bytes);
  return std::system(("xmllint --noout --nonet " + quoted(copy) + " 2>/dev/null").c_str()) == 0;
}

// Goes on behind each match, so matches do not overlap: "aa" is found twice in "aaaa". The part
// must not be empty, or the search would stay in one place.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

const std::string kSample = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";

TEST(CliXml, SampleSurveyGivesASensibleDataSheet) {
  TempFolder tmp;
  const std::string out = tmp.file("TS001001.XML");
  ASSERT_EQ(runCli(tmp, "xml " + quoted(kSample) + " -o " + quoted(out)), 0) << readPrinted(tmp.file("err.txt"));
  ASSERT_TRUE(wellFormed(tmp, out));
  const std::string xml = readText(out);
  // 3.5 m to 30 m every 0.5 m, each with the eight elapsed times 5 to 240 minutes.
  EXPECT_EQ(occurrences(xml, "<電気抵抗測定_測定記録>"), 54u);
  // 54 depths, from (30 - 3.5) / 0.5 + 1, with 8 times each make 432 entries.
  EXPECT_EQ(occurrences(xml, "<電気抵抗測定_測定_測定>"), 54u * 8);
  // Depths are positive in the summary but negative in the records. The effective depth is the
  // lower end less the water level before logging, 30.00 - 3.05 = 26.95. One entry spans a line
  // end, so the CRLF and the indentation are checked as well.
  for (const char* part : {"<調査件名>○○地区地下水調査業務</調査件名>", "<試験開始年月日>2026-10-14</試験開始年月日>",
                           "<地点名>No.1</地点名>", "<標高>125.40</標高>", "<上端深度>3.50</上端深度>",
                           "<下端深度>30.00</下端深度>", "<電気抵抗測定_孔内水位_検層前>-3.05<",
                           "<電気抵抗測定_孔内水位_検層後>-3.07<", "<電気抵抗測定_有効水深>26.95<",
                           "<電気抵抗測定_深度>-3.50</電気抵抗測定_深度>\r\n        <電気抵抗測定_投入前測定値>57.50<",
                           "<電気抵抗測定_測定_測定_経過時間>240<", "<コメント>食塩 2kg 投入。\r\n孔内洗浄後に測定。</コメント>"})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
}

TEST(CliXml, MemoryFileOverlaysTheDefaults) {
  TempFolder tmp;
  std::string memory;
  // The position of a line gives its meaning, so unused lines are written empty to keep the later
  // ones in place.
  for (int i = 1; i <= 25; ++i) {
    if (i == 1) memory += "地質調査株式会社\r\n";
    else if (i == 10) memory += "1,000分の1地形図を0.1mm単位で読み取り\r\n";
    else if (i == 11) memory += "88.00\r\n";
    else if (i == 16) memory += "01 測量（GPS測量含む）\r\n";
    else if (i == 19) memory += "0.050\r\n";
    else if (i == 25) memory += "晴れ\r\n";
    else memory += "\r\n";
  }
  ASSERT_TRUE(kelvora::writeFileAtomically(tmp.file("KVXEXCH.INI"), encodeCp932(memory)).ok);
  const std::string out = tmp.file("out.xml");
  ASSERT_EQ(runCli(tmp, "xml " + quoted(kSample) + " -o " + quoted(out) + " --exchange " + quoted(tmp.file("KVXEXCH.INI"))), 0);
  ASSERT_TRUE(wellFormed(tmp, out));
  const std::string xml = readText(out);
  for (const char* part : {"<調査業者名>地質調査株式会社<", "<経緯度取得方法_コード>01<",
                           "<経緯度取得方法_説明>1,000分の1地形図を0.1mm単位で読み取り<", "<標高>88.00<",
                           "<電気抵抗測定_塩ビ管内径>0.050<", "<電気抵抗測定_水の体積>0.0529<",
                           "<電気抵抗測定_天候>晴れ<", "<地点名>No.1<"})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
}

TEST(CliXml, FailuresWriteNothing) {
  TempFolder tmp;
  std::string sample;
  ASSERT_TRUE(kelvora::readFileBytes(kSample, sample));
  ASSERT_TRUE(kelvora::writeFileAtomically(tmp.file("cut.KVX"), sample.substr(0, sample.size() / 2)).ok);
  struct Case {
    const char* name;
    std::string args;
    int exitCode;
  };
  // The cases share this path, and its absence is checked after each run, so a file left by one
  // case is reported under that case's name.
  const std::string out = tmp.file("never.xml");
  const Case cases[] = {
      {"input read only in part", "xml " + quoted(tmp.file("cut.KVX")) + " -o " + quoted(out), 3},
      {"input missing", "xml " + quoted(tmp.file("none.KVX")) + " -o " + quoted(out), 3},
      {"memory file missing", "xml " + quoted(kSample) + " -o " + quoted(out) + " --exchange " + quoted(tmp.file("none.INI")), 3},
      {"no output named", "xml " + quoted(kSample), 2},
      {"two inputs", "xml " + quoted(kSample) + " " + quoted(kSample) + " -o " + quoted(out), 2},
      {"output folder missing", "xml " + quoted(kSample) + " -o " + quoted(tmp.file("no/such.xml")), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runCli(tmp, c.args), c.exitCode);
    EXPECT_FALSE(fs::exists(out));
    // The redirection empties err.txt at each start, so the message found here comes from this
    // case.
    EXPECT_FALSE(readPrinted(tmp.file("err.txt")).empty());
  }
}

TEST(CliXml, WarnsOfCharactersDeliveryForbids) {
  TempFolder tmp;
  // Holds a circled digit and half-width katakana. They bring a warning that names the element,
  // but the command still succeeds and the text is not changed.
  std::string memory = "①調査ｶﾌﾞｼｷｶﾞｲｼｬ\r\n";
  for (int i = 2; i <= 25; ++i) memory += i == 16 ? "02 地形図読み取り\r\n" : "\r\n";
  ASSERT_TRUE(kelvora::writeFileAtomically(tmp.file("m.ini"), encodeCp932(memory)).ok);
  const std::string out = tmp.file("out.xml");
  ASSERT_EQ(runCli(tmp, "xml " + quoted(kSample) + " -o " + quoted(out) + " --exchange " + quoted(tmp.file("m.ini"))), 0);
  EXPECT_NE(readPrinted(tmp.file("err.txt")).find("調査業者名"), std::string::npos);
  EXPECT_NE(readText(out).find("<調査業者名>①調査ｶﾌﾞｼｷｶﾞｲｼｬ</調査業者名>"), std::string::npos) << "kept as typed";
  EXPECT_TRUE(wellFormed(tmp, out));
}

}  // namespace
