// The batch tool's contract across its commands: exit 2 for arguments it cannot take, exit
// 3 for inputs it cannot read (a settings file named but missing, a file over the size
// limit, a named pipe), JSON of the empty record for a missing file, and output of any size
// as a stream.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CliTestSupport.h"
#include "core/text/FileIO.h"

namespace kelvora {
namespace {

using test::runCli;

const std::string kSample = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

struct Case {
  std::vector<std::string> args;
  int exitCode;
  const char* message;  // a part of the message on stderr
};

void expectRuns(const std::vector<Case>& cases, const test::TempFolder& dir) {
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const test::CliRun r = runCli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    // Nothing is written when the run fails.
    for (const char* out : {"out.KVX", "out.XML", "out.pdf", "out.CSV"})
      EXPECT_FALSE(std::filesystem::exists(dir.file(out))) << out;
  }
}

TEST(CliContract, RefusesEmptyOptionValuesAsUsageErrors) {
  test::TempFolder dir;
  std::vector<Case> cases;
  for (const std::string o : {"-o", "--output"}) {
    cases.push_back({{"convert", kSample, o, ""}, 2, "needs a value"});
    cases.push_back({{"xml", kSample, o, ""}, 2, "needs a value"});
    cases.push_back({{"chart", kSample, o, ""}, 2, "needs a value"});
    cases.push_back({{"csv", kSample, o, ""}, 2, "needs a value"});
    cases.push_back({{"sheet", kSample, o, ""}, 2, "needs a value"});
    cases.push_back({{"package", kSample, o, ""}, 2, "needs a value"});
  }
  cases.push_back({{"convert", kSample, "--output="}, 2, "needs a value"});
  cases.push_back({{"show", kSample, "--settings", ""}, 2, "needs a value"});
  cases.push_back({{"xml", kSample, "-o", dir.file("out.XML"), "--exchange", ""}, 2, "needs a value"});
  expectRuns(cases, dir);
}

TEST(CliContract, ASettingsFileNamedButUnreadableIsAnInputError) {
  test::TempFolder dir;
  const std::string missing = dir.file("none.INI");
  const std::string folder = dir.path();
  std::vector<Case> cases;
  for (const std::string& settings : {missing, folder}) {
    const char* why = settings == missing ? "no such file" : "a folder";
    cases.push_back({{"show", kSample, "--settings", settings}, 3, why});
    cases.push_back({{"analyse", kSample, "--settings", settings}, 3, why});
    cases.push_back({{"convert", kSample, "-o", dir.file("out.KVX"), "--settings", settings}, 3, why});
    cases.push_back({{"xml", kSample, "-o", dir.file("out.XML"), "--settings", settings}, 3, why});
    cases.push_back({{"chart", kSample, "-o", dir.file("out.pdf"), "--settings", settings}, 3, why});
    cases.push_back({{"csv", kSample, "-o", dir.file("out.CSV"), "--settings", settings}, 3, why});
    cases.push_back({{"sheet", kSample, "-o", dir.file("out.pdf"), "--settings", settings}, 3, why});
    cases.push_back({{"package", kSample, "-o", dir.file("out.pdf"), "--settings", settings}, 3, why});
    cases.push_back({{"strata", std::string(KELVORA_EXAMPLES_DIR) + "/sample.CLM", "--settings", settings}, 3, why});
  }
  expectRuns(cases, dir);
}

// show and analyse print their JSON all the same, as not complete: the record read with the
// factory settings, or the empty record when the measurement file is missing too.
TEST(CliContract, AnUnreadableSettingsFileStillPrintsTheJsonAsNotComplete) {
  test::TempFolder dir;
  const std::string missing = dir.file("none.INI");
  struct Run {
    std::vector<std::string> args;
    const char* part;  // a part of the JSON that shows what was read
  };
  const Run runs[] = {
      {{"show", kSample, "--settings", missing}, "\"surveyName\":\"○○地区地下水調査業務\""},
      {{"show", dir.file("none.KVX"), "--settings", missing}, "\"surveyName\":\"\""},
      {{"analyse", kSample, "--settings", missing}, "\"lastRow\":"},
      {{"analyse", kSample, "--settings", dir.path()}, "\"judgement\":["},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.args[0] + " " + r.args[1] + " " + r.args[3]);
    const test::CliRun run = runCli(r.args);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_TRUE(contains(run.err, "--settings")) << run.err;
    EXPECT_TRUE(contains(run.out, "\"complete\":false")) << run.out;
    EXPECT_TRUE(contains(run.out, r.part)) << run.out;
    EXPECT_EQ(run.out.back(), '\n');
  }
}

// Without a runtime folder (as under cron or ssh) the pictures say nothing on the error
// stream: Qt's notices about its own set-up are not the tool's.
TEST(CliContract, PicturesLeaveQtNoticesOffTheErrorStream) {
  test::TempFolder dir;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = runtime ? runtime : "";
  unsetenv("XDG_RUNTIME_DIR");
  for (const char* command : {"chart", "sheet"}) {
    for (const char* ending : {".png", ".svg"}) {
      const std::string out = dir.file(std::string(command) + ending);
      SCOPED_TRACE(out);
      const test::CliRun r = runCli({command, kSample, "-o", out, "--dpi", "50"});
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(std::filesystem::exists(out));
    }
  }
  if (runtime) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(CliContract, ANamedPipeAsInputIsRefusedWithoutWaitingForAWriter) {
  test::TempFolder dir;
  const std::string pipe = dir.file("pipe.KVX");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string settings = dir.writeBytes("KVRSET.INI", "");
  // A run that opens the pipe waits for a writer: the test plays one now and then, so that
  // such a run ends, and notes that it happened.
  std::atomic<bool> done{false};
  std::atomic<bool> opened{false};
  std::thread writer([&] {
    while (!done) {
      const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);  // succeeds only while a reader has it open
      if (fd >= 0) {
        opened = true;
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const std::vector<Case> cases = {
      {{"show", pipe, "--settings", settings}, 3, "not a regular file"},
      {{"convert", pipe, "-o", dir.file("out.KVX"), "--settings", settings}, 3, "not a regular file"},
      {{"strata", pipe}, 3, "not a regular file"},
      {{"show", kSample, "--settings", pipe}, 3, "not a regular file"},
  };
  expectRuns(cases, dir);
  done = true;
  writer.join();
  EXPECT_FALSE(opened) << "a run opened the named pipe";
}

TEST(CliContract, SaysAnInputIsTooLargeWithTheLimit) {
  test::TempFolder dir;
  const std::string huge = dir.writeBytes("huge.KVX", "");
  std::filesystem::resize_file(huge, kMaxInputFileBytes + 1);  // sparse
  const std::string settings = dir.writeBytes("KVRSET.INI", "");
  const std::vector<Case> cases = {
      {{"show", huge, "--settings", settings}, 3, "too large"},
      {{"analyse", huge, "--settings", settings}, 3, "64 MiB"},
      {{"convert", huge, "-o", dir.file("out.KVX"), "--settings", settings}, 3, "too large"},
      {{"xml", kSample, "-o", dir.file("out.XML"), "--exchange", huge, "--settings", settings}, 3, "too large"},
      {{"strata", huge}, 3, "too large"},
      {{"show", kSample, "--settings", huge}, 3, "too large"},
  };
  expectRuns(cases, dir);
  const test::CliRun show = runCli({"show", huge, "--settings", settings});
  EXPECT_FALSE(contains(show.err, "cannot open")) << show.err;
  EXPECT_TRUE(contains(show.out, "\"complete\":false")) << show.out;
}

TEST(CliContract, WritesTheJsonOfAHugeRecordAsAStream) {
  test::TempFolder dir;
  // 64 MB of NUL bytes read as the survey name of the oldest layout: each byte becomes six
  // bytes of JSON, so holding the JSON would take six times the file.
  const std::string nul = dir.writeBytes("nul.KVX", std::string(kMaxInputFileBytes - 1, '\0'));
  const std::string settings = dir.writeBytes("KVRSET.INI", "");
  const test::CliRun r = runCli({"show", nul, "--settings", settings}, dir.file("out.json"));
  EXPECT_EQ(r.exitCode, 3);
  const auto size = std::filesystem::file_size(dir.file("out.json"));
  EXPECT_GT(size, 6 * (kMaxInputFileBytes - 1));
  EXPECT_LT(r.peakKb * 1024, static_cast<long>(size)) << r.peakKb;
}

}  // namespace
}  // namespace kelvora
