// The Windows build of the batch tool (cross-built, run under Wine) writes what this build
// writes: the same JSON, KVR003, CSV and XML bytes, and the same PDF pages apart from their
// dates, for files in a folder and under a name written in Japanese. Runs when
// scripts/wine-tests.sh names the Windows tool and Wine (KELVORA_WINDOWS_CLI, KELVORA_WINE).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "core/text/FileIO.h"

namespace kelvora::test {
namespace {

namespace fs = std::filesystem;

struct Tool {
  std::vector<std::string> command;  // the program, and Wine before it
};

// Runs the tool in `folder` (inputs and outputs are named relative to it, so both builds see
// the same arguments) and returns its exit code and standard output.
CliRun runIn(const Tool& tool, const std::string& folder, const std::vector<std::string>& args) {
  CliRun run;
  const std::string outPath = folder + "/.stdout", errPath = folder + "/.stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<std::string> all = tool.command;
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readBytes(outPath);
  run.err = readBytes(errPath);
  fs::remove(outPath);
  fs::remove(errPath);
  return run;
}

// A PDF without what differs from run to run: its dates and its identifier.
std::string withoutDates(const std::string& pdf) {
  static const std::regex dates(R"(/(CreationDate|ModDate) ?\([^)]*\)|/ID ?\[[^\]]*\])");
  return std::regex_replace(pdf, dates, "/$1");
}

struct Case {
  const char* what;
  std::vector<std::string> args;
  const char* output;  // the file the command writes, "" for its standard output
};

TEST(WindowsBuild, WritesTheBytesOfTheLinuxBuild) {
  const char* windowsCli = std::getenv("KELVORA_WINDOWS_CLI");
  const char* wine = std::getenv("KELVORA_WINE");
  if (!windowsCli || !wine) GTEST_SKIP() << "scripts/wine-tests.sh runs this beside the Windows build";
  const Tool linuxTool{{KELVORA_CLI_PATH}};
  const Tool windowsTool{{wine, windowsCli}};

  // The same inputs for each build, in a folder of its own.
  TempFolder linuxDir, windowsDir;
  for (const TempFolder* dir : {&linuxDir, &windowsDir}) {
    fs::create_directories(dir->file("調査データ"));
    fs::copy_file(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX", dir->file("調査データ/ＢＶ－１.KVX"));
    fs::copy_file(std::string(KELVORA_EXAMPLES_DIR) + "/sample.CLM", dir->file("調査データ/sample.CLM"));
    fs::copy_file(std::string(KELVORA_FIXTURES_DIR) + "/strata/BED0400.XML", dir->file("BED0400.XML"));
    fs::copy_file(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX", dir->file("sample.KVX"));
    writeFileAtomically(dir->file("KVRSET.INI"), "");
    fs::create_directories(dir->file("out"));
  }
  const std::string kvx = "調査データ/ＢＶ－１.KVX";
  const std::vector<std::string> settings = {"--settings", "KVRSET.INI"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), settings.begin(), settings.end());
    return args;
  };
  const Case cases[] = {
      {"show", with({"show", kvx}), ""},
      {"show, a plain name", with({"show", "sample.KVX"}), ""},
      {"analyse", with({"analyse", kvx}), ""},
      {"convert", with({"convert", kvx, "-o", "out/変換.KVX"}), "out/変換.KVX"},
      {"csv", with({"csv", kvx, "-o", "out/グリッド.CSV"}), "out/グリッド.CSV"},
      {"xml", with({"xml", kvx, "-o", "out/データシート.XML"}), "out/データシート.XML"},
      {"strata of a CLM file", {"strata", "調査データ/sample.CLM"}, ""},
      {"strata of a boring exchange file", {"strata", "BED0400.XML"}, ""},
      {"chart", with({"chart", kvx, "-o", "out/解析図.pdf"}), "out/解析図.pdf"},
      {"sheet", with({"sheet", kvx, "-o", "out/記録.pdf"}), "out/記録.pdf"},
      {"package", with({"package", kvx, "-o", "out/納品"}), "out/納品/BRG0001/TS000001.XML"},
      {"package's PDF", {}, "out/納品/BRG0001/TS000001.PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.args.empty()) {
      const CliRun onLinux = runIn(linuxTool, linuxDir.path(), c.args);
      const CliRun onWindows = runIn(windowsTool, windowsDir.path(), c.args);
      ASSERT_EQ(onLinux.exitCode, 0) << onLinux.err;
      EXPECT_EQ(onWindows.exitCode, 0) << onWindows.err;
      EXPECT_EQ(onWindows.out, onLinux.out);
    }
    if (*c.output) {
      const std::string linuxBytes = readBytes(linuxDir.file(c.output));
      const std::string windowsBytes = readBytes(windowsDir.file(c.output));
      ASSERT_FALSE(linuxBytes.empty());
      if (std::string(c.output).ends_with(".pdf") || std::string(c.output).ends_with(".PDF")) {
        EXPECT_EQ(withoutDates(windowsBytes), withoutDates(linuxBytes));
      } else {
        EXPECT_EQ(windowsBytes, linuxBytes);
      }
    }
  }
}

}  // namespace
}  // namespace kelvora::test
