#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "TestSupport.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;

using Reader = void (*)(const std::uint8_t*, std::size_t);

void feed(Reader reader, const std::string& bytes) {
  reader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

struct Corpus {
  const char* folder;
  Reader reader;
};

const Corpus kCorpora[] = {
    {"measurement", fuzz::measurementFile},
    {"settings", fuzz::settingsFile},
    {"stratum", fuzz::stratumFile},
    {"chart", fuzz::chartPage},
    {"exchange", fuzz::exchangeMemoryFile},
    {"table", fuzz::tableFile},
};

void PrintTo(const Corpus& c, std::ostream* os) { *os << c.folder; }

// The shortest of a few runs of a reader over bytes, in milliseconds: a case the machine
// slowed once is not slow.
double bestMs(Reader reader, const std::string& bytes, int runs) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    feed(reader, bytes);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// No input of a corpus (a few hundred bytes at most) may take longer than this many times the
// chart page of the sample survey, the heaviest work a real file asks for. Measured against
// that page, the bound holds in a sanitizer build, under Wine and on a busy machine alike;
// the work of an input that grows with the values it holds (a depth scale of 95 km) passes it.
constexpr double kSlowCaseFactor = 50.0;

double sampleChartMs() {
  static const double ms = bestMs(fuzz::chartPage, test::readBytes(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX"), 5);
  return ms;
}

// One test per corpus, so that ctest replays them side by side.
class CorpusReplay : public ::testing::TestWithParam<Corpus> {};

TEST_P(CorpusReplay, ReplaysTheFuzzCorpus) {
  const Corpus& c = GetParam();
  const fs::path dir = fs::path(KELVORA_FUZZ_CORPUS_DIR) / c.folder;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  const double limitMs = kSlowCaseFactor * sampleChartMs();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = test::readBytes(entry.path().string());
    if (bestMs(c.reader, bytes, 1) > limitMs) {
      EXPECT_LE(bestMs(c.reader, bytes, 3), limitMs)
          << "ms for a case of " << bytes.size() << " bytes; the sample chart takes " << sampleChartMs() << " ms";
    }
    ++files;
  }
  EXPECT_GT(files, 0) << c.folder;
}

INSTANTIATE_TEST_SUITE_P(ReaderRobustness, CorpusReplay, ::testing::ValuesIn(kCorpora),
                         [](const ::testing::TestParamInfo<Corpus>& info) { return std::string(info.param.folder); });

TEST(ReaderRobustness, SurvivesEveryTruncationOfTheSampleFiles) {
  const struct {
    const char* file;
    Reader reader;
  } samples[] = {{"sample.KVX", fuzz::measurementFile}, {"sample.CLM", fuzz::stratumFile},
                 {"sample.CLM", fuzz::settingsFile}};
  for (const auto& s : samples) {
    const std::string bytes = test::readBytes(std::string(KELVORA_EXAMPLES_DIR) + "/" + s.file);
    ASSERT_FALSE(bytes.empty()) << s.file;
    for (std::size_t n = 0; n <= bytes.size(); ++n) feed(s.reader, bytes.substr(0, n));
  }
}

TEST(ReaderRobustness, SurvivesHostileBytes) {
  const std::string hostile[] = {
      std::string(1, '"'), std::string(5000, ','), std::string(5000, '\n'), std::string("\x81\x81\x81\xff\xfe", 5),
      "\"KVR003\"," + std::string(100000, '9'), "\"KVR003\",\"a\",\"b\",1e38,-1e38\r\n\"1/200\",32767,-32768,800\r\n",
      "\"KVR003\",\"a\",\"b\",1,1\r\n\"x\",1,1,-5\r\n", std::string("\0\0\0", 3),
      "\"x\",\"y\",30,801,10,1,0\r\n", "\"x\",\"y\",30,-3,-2,1,0\r\n", "\"x\",\"y\",30,800,10,1,-32768\r\n"};
  for (const auto& h : hostile) {
    for (const auto& c : kCorpora) feed(c.reader, h);
  }
}

TEST(ReaderRobustness, DrawsTheChartOfExtremeRecords) {
  std::string styles;
  for (int c = 0; c < 10; ++c) styles += "2,32767,32767,\"●\",3e38,1\r\n";
  const std::string head = "\"KVR003\",\"a\",\"b\",3e38,-3e38\r\n\"1/0.0001\",-32768,32767,2\r\n\"x\",\"y\"\r\n"
                           "\"\"\r\n\"\"\r\n\"\",\"\"\r\n-3e38,3e38,0,1,1,1,1,1,1,1\r\n"
                           "\"投入前\",\"投入直後\",\"30分後\",\"60分後\",\"120分後\",\"240分後\",\"1\",\"2\",\"3\",\"4\"\r\n"
                           "3e38,3e38,1e-38,3e38,-3e38,1,2,3,4,5,6\r\n-3e38,-3e38,3e38,1e-38,3e38,1,2,3,4,5,6\r\n"
                           "1e-38,1,1,1,1,1,1,1,1,1,1\r\n";
  for (const char* format : {"0,32767,1,-3e38,3e38\r\n1,1,1,0\r\n", "2,0,0,0,3e38\r\n32767,32767,32767,3\r\n",
                             "1,-5,1,3e38,-3e38\r\n-1,-1,-1,-7\r\n"}) {
    for (const char* tail : {"1,\"u\",3e38\r\n", "0,\"u\",-3e38\r\n"}) {
      feed(fuzz::chartPage, head + format + styles + tail);
    }
  }
}

// The layer split holds: nothing under src/core reaches for Qt, the drawing surfaces of
// render/ or the windows of app/.
TEST(LayerSplit, CoreIncludesNoQtRenderOrAppHeader) {
  const std::regex forbidden(R"(#\s*include\s*[<"](Q[A-Za-z]|qt|render/|app/))");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KELVORA_SOURCE_DIR) / "src" / "core")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      EXPECT_FALSE(std::regex_search(line, forbidden)) << entry.path() << ":" << n << ": " << line;
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

// Inside the core each folder builds only on the folders below it, from the system calls at
// the bottom to the run's state (AppState, the files directly in src/core) at the top. A new
// folder takes its place in this list before it may be included.
TEST(LayerSplit, CoreFoldersIncludeNoneAboveThem) {
  const std::vector<std::string> order = {"platform", "xml",    "draw",     "text",    "pdf",    "record", "printer",
                                          "strata",   "chart",  "sheet",    "exchange", "dialogs", ""};
  const auto rank = [&](const std::string& folder) {
    const auto it = std::find(order.begin(), order.end(), folder);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
  };
  const fs::path core = fs::path(KELVORA_SOURCE_DIR) / "src" / "core";
  const std::regex include(R"(#\s*include\s*"core/(([^/"]+)/)?[^/"]+")");
  int includes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(core)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), core);
    const std::string folder = relative.has_parent_path() ? relative.begin()->string() : "";
    ASSERT_GE(rank(folder), 0) << "core/" << folder << " has no place in the layer order";
    std::ifstream in(entry.path());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      ++includes;
      const std::string target = m[2].str();
      if (target == folder) continue;
      EXPECT_GE(rank(target), 0) << relative << ":" << n << " includes core/" << target << ", which has no place in the layer order";
      EXPECT_LT(rank(target), rank(folder)) << relative << ":" << n << " reaches up: " << line;
    }
  }
  EXPECT_GT(includes, 0);
}

// Every call into POSIX, Linux or Windows lives in core/platform: no other folder of src
// includes a system header (standard C and C++ headers are the same everywhere).
TEST(LayerSplit, OnlyThePlatformLayerIncludesSystemHeaders) {
  const std::regex system(
      R"(#\s*include\s*[<"]((sys|linux|asm|arpa|netinet|net|mach)/|(unistd|fcntl|dlfcn|signal|pthread|dirent|pwd|grp|termios|)"
      R"(poll|spawn|iconv|malloc|sched|libgen|fnmatch|glob|syslog|langinfo|semaphore|mqueue|utime|io|direct|process|)"
      R"(win[a-z0-9_]*|shlobj|shellapi|shlwapi|knownfolders|objbase|ole2|tlhelp32|psapi|fileapi|handleapi|)"
      R"(processthreadsapi|synchapi|libloaderapi|stringapiset)\.h[>"]))",
      std::regex::icase);
  const fs::path src = fs::path(KELVORA_SOURCE_DIR) / "src";
  const fs::path platform = src / "core" / "platform";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const auto [end, rest] = std::mismatch(platform.begin(), platform.end(), entry.path().begin(), entry.path().end());
    if (end == platform.end()) continue;
    std::ifstream in(entry.path());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      EXPECT_FALSE(std::regex_search(line, system)) << entry.path() << ":" << n << ": " << line;
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace kelvora
