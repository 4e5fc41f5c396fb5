// Page faces whose files cannot be read: the commands that write PDFs say which face that was
// and what drew its texts instead, and still write their files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "core/pdf/PageFonts.h"
#include "core/platform/SafeWrite.h"
#include "core/text/FileIO.h"

namespace kelvora::test {
namespace {

const std::string kSample = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";

// The installed file of a page face, from the build's page font folders ("" when none holds it).
std::string installedFace(const std::string& file) {
  const ScopedEnv builtIn("KELVORA_PAGE_FONT_DIRS", std::nullopt);
  for (const std::string& folder : defaultPageFontFolders())
    if (fileExists(joinPath(folder, file))) return joinPath(folder, file);
  return {};
}

#ifdef _WIN32
const std::string kListSeparator = ";";
#else
const std::string kListSeparator = ":";
#endif

struct Case {
  const char* what;
  bool withStandIn;  // a whole copy of IPAPGothic in a second folder
  std::vector<std::string> args;  // IN, OUT, DIR, SET stand for the sample, a PDF, a folder, the settings
};

TEST(PageFaces, ADamagedFaceIsNamedWithWhatDrewItsTextsInstead) {
  const std::string gothic = installedFace("ipagp.ttf");
  if (gothic.empty()) GTEST_SKIP() << "IPAPGothic is not installed";
  const std::string whole = readBytes(gothic);
  ASSERT_GT(whole.size(), 100000u);

  const std::vector<Case> cases = {
      {"chart", false, {"chart", "IN", "-o", "OUT", "--settings", "SET"}},
      {"chart with a stand-in", true, {"chart", "IN", "-o", "OUT", "--settings", "SET"}},
      {"sheet", false, {"sheet", "IN", "-o", "OUT", "--settings", "SET"}},
      {"chart of several inputs", false, {"chart", "IN", "IN2", "--out-dir", "DIR", "--settings", "SET"}},
      {"sheet of several inputs", true, {"sheet", "IN", "IN2", "--out-dir", "DIR", "--settings", "SET"}},
      {"package", false, {"package", "IN", "-o", "DIR", "--settings", "SET"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder tmp;
    // A face cut off after its first 40 KB: its tables run past the end of the file.
    const std::string fonts = tmp.file("fonts");
    ASSERT_TRUE(std::filesystem::create_directory(fonts));
    const std::string damaged = joinPath(fonts, "ipagp.ttf");
    ASSERT_TRUE(writeFileAtomically(damaged, whole.substr(0, 40000)).ok);
    const std::string more = tmp.file("more"), whole = joinPath(more, "ipagp.ttf");
    if (c.withStandIn) {
      ASSERT_TRUE(std::filesystem::create_directory(more));
      ASSERT_TRUE(writeFileAtomically(whole, readBytes(gothic)).ok);
    }
    const std::string in = tmp.writeBytes("S01.KVX", readBytes(kSample));
    const std::string in2 = tmp.writeBytes("S02.KVX", readBytes(kSample));
    const std::string out = tmp.file("out.pdf"), dir = tmp.file("out");
    const std::string settings = tmp.writeBytes("KVRSET.INI", "");
    std::vector<std::string> args;
    for (const std::string& a : c.args)
      args.push_back(a == "IN" ? in : a == "IN2" ? in2 : a == "OUT" ? out : a == "DIR" ? dir : a == "SET" ? settings : a);

    const ScopedEnv folders("KELVORA_PAGE_FONT_DIRS", c.withStandIn ? fonts + kListSeparator + more : fonts);
    const CliRun run = runCli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string said = "kelvora-cli: the page face IPAPGothic (" + damaged + ") for ＭＳ Ｐゴシック cannot be read; ";
    const std::size_t at = run.err.find(said);
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::string rest = run.err.substr(at + said.size(), run.err.find('\n', at) - at - said.size());
    if (c.withStandIn) {
      EXPECT_EQ(rest, "IPAPGothic (" + whole + ") was used instead");
    } else {
      // The Qt module drew the texts in a face it found itself, which it names.
      EXPECT_NE(rest.find(" was used instead"), std::string::npos) << rest;
      EXPECT_GT(rest.size(), std::string(" was used instead").size()) << rest;
    }
    // Said once, however many documents used the face.
    EXPECT_EQ(run.err.find(said, at + 1), std::string::npos) << run.err;
  }
}

TEST(PageFaces, SoundFacesAreNotMentioned) {
  const std::string gothic = installedFace("ipagp.ttf");
  if (gothic.empty()) GTEST_SKIP() << "the IPA faces are not installed";
  TempFolder tmp;
  const std::string fonts = tmp.file("fonts");
  ASSERT_TRUE(std::filesystem::create_directory(fonts));
  ASSERT_TRUE(writeFileAtomically(joinPath(fonts, "ipagp.ttf"), readBytes(gothic)).ok);
  const ScopedEnv folders("KELVORA_PAGE_FONT_DIRS", fonts);
  const CliRun run = runCli({"chart", kSample, "-o", tmp.file("out.pdf"), "--settings", tmp.writeBytes("KVRSET.INI", "")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("page face"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kelvora::test
