// The delivery folder that `package` leaves: what its summary shows of hostile names, what a
// huge name costs, and what a killed run or a second run at the same time leaves behind.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CliTestSupport.h"
#include "core/platform/FolderLock.h"
#include "core/record/MeasurementFile.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A survey logged every metre from 1 m to `depthM`, with water levels, so that it can be
// delivered.
MeasurementRecord survey(const std::string& name, const std::string& boring, float depthM = 20) {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
  rec.resetForNew("地下水検層解析図");
  rec.surveyName = name;
  rec.boringNo = boring;
  rec.boringDepth = depthM;
  rec.scaleText = "1/200";
  rec.testDate = "2026/10/14";
  rec.tester = "検層 太郎";
  rec.format.depthRange = {0, 0, depthM};
  rec.timeLabels = {"投入前", "投入直後", "5分後", "10分後", "", "", "", "", "", "", ""};
  for (int r = 0; r < static_cast<int>(depthM); ++r) {
    rec.depths[r] = static_cast<float>(r + 1);
    rec.resistivity[r][0] = 5.5f;
    rec.resistivity[r][1] = 0.45f;
    rec.resistivity[r][2] = 0.8f;
    rec.resistivity[r][3] = 1.6f;
  }
  for (int c = 0; c < kGridColumns; ++c) rec.waterLevels[c] = c < 4 ? 2.5f : noWaterLevel;
  rec.recountRows();
  return rec;
}

struct Folder {
  TempFolder tmp;
  std::string settings = tmp.writeBytes("KVRSET.INI", "");
  std::string out = tmp.file("TEST");

  std::string write(const std::string& file, MeasurementRecord rec) {
    const std::string path = tmp.file(file);
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_TRUE(writeMeasurementFile(path, rec).write.ok) << path;
    return path;
  }
  std::vector<std::string> packageArgs(const std::vector<std::string>& inputs, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"package"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"-o", out, "--settings", settings});
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  CliRun package(const std::vector<std::string>& inputs, std::vector<std::string> extra = {}) {
    return runCli(packageArgs(inputs, std::move(extra)));
  }
};

// Every file under the folder, as paths relative to it, sorted.
std::vector<std::string> filesUnder(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) out.push_back(fs::relative(it->path(), folder).string());
  std::sort(out.begin(), out.end());
  return out;
}

// ----- the summary -----

TEST(PackageSummary, ShowsControlCharactersEscapedAndLongNamesCutToTheirColumn) {
  Folder f;
  const std::string hostile = "警\a\x1b[31m赤\x1b[0m\r戻\n改\tt";
  const std::string longName(300, 'N');
  const std::vector<std::string> inputs = {f.write("a.KVX", survey(hostile, "No.\x1b]0;title\a1")),
                                           f.write("b.KVX", survey(longName, "No.2"))};
  // The hostile name cannot be delivered (control characters), the long one can.
  const CliRun run = f.package(inputs);
  ASSERT_EQ(run.exitCode, 3) << run.err;
  for (char c : run.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  // Nothing but line feeds between the rows reaches the terminal.
  for (char c : run.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  EXPECT_TRUE(contains(run.out, "警\\u0007\\u001b[31m赤\\u001b[0m\\r戻\\n改\\tt")) << run.out;
  EXPECT_TRUE(contains(run.out, "No.\\u001b]0;title\\u00071")) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
  // The long name is cut to the column, with a mark where it was cut.
  EXPECT_TRUE(contains(run.out, std::string(39, 'N') + "…  No.2")) << run.out;
  EXPECT_FALSE(contains(run.out, std::string(40, 'N'))) << run.out;
}

// A survey name of many megabytes (what a damaged or hostile file can hold): the twin's title
// is cut as the page texts are, the summary shows the name cut to its column, and the data
// sheet is made without copies of the name beside the file's own bytes.
TEST(PackageSummary, AHugeSurveyNameCostsLittle) {
  Folder f;
  constexpr std::size_t kNameBytes = 24u << 20;
  const std::string in = f.write("huge.KVX", survey(std::string(kNameBytes, 'X'), "No.1"));
  const CliRun run = f.package({in});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_LT(run.out.size(), 1000u);
  EXPECT_LT(fs::file_size(f.out + "/BRG0001/TS000001.PDF"), 2u << 20);
  EXPECT_GT(fs::file_size(f.out + "/BRG0001/TS000001.XML"), kNameBytes);
  // The record holds the name once; the data sheet's bytes once more.
  EXPECT_LT(run.peakKb * 1024, static_cast<long>(5 * kNameBytes)) << run.peakKb;

  const CliRun xml = runCli({"xml", in, "-o", f.tmp.file("one.XML"), "--settings", f.settings});
  ASSERT_EQ(xml.exitCode, 0) << xml.err;
  EXPECT_EQ(fs::file_size(f.tmp.file("one.XML")), fs::file_size(f.out + "/BRG0001/TS000001.XML"));
  EXPECT_LT(xml.peakKb * 1024, static_cast<long>(4 * kNameBytes)) << xml.peakKb;
}

// ----- one run at a time -----

TEST(PackageLock, ARunIntoAFolderThatAnotherRunHoldsWritesNothing) {
  Folder f;
  const std::vector<std::string> inputs = {f.write("a.KVX", survey("検層A", "No.1")),
                                           f.write("b.KVX", survey("検層B", "No.2"))};
  fs::create_directories(f.out);
  {
    // Another run holds the folder.
    const FolderLock other(f.out);
    ASSERT_TRUE(other.held());
    const CliRun refused = f.package(inputs);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(contains(refused.err, "is in use by another run")) << refused.err;
    EXPECT_EQ(filesUnder(f.out), std::vector<std::string>{});
  }
  const CliRun run = f.package(inputs);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(filesUnder(f.out).size(), 4u);
}

// Two runs started together into one folder, each of different surveys of one boring: one
// after the other, or the second refused, but every pair of files from one survey.
TEST(PackageLock, TwoRunsAtOnceNeverMixTheirPairs) {
  Folder f;
  std::vector<std::string> first, second;
  for (int k = 0; k < 4; ++k) {
    first.push_back(f.write("a" + std::to_string(k) + ".KVX", survey("第一回" + std::to_string(k), "No.1")));
    second.push_back(f.write("b" + std::to_string(k) + ".KVX", survey("第二回" + std::to_string(k), "No.1")));
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    fs::remove_all(f.out);
    CliRun a, b;
    std::thread ta([&] { a = f.package(first); });
    std::thread tb([&] { b = f.package(second); });
    ta.join();
    tb.join();
    EXPECT_TRUE(a.exitCode == 0 || (a.exitCode == 1 && contains(a.err, "in use"))) << a.err;
    EXPECT_TRUE(b.exitCode == 0 || (b.exitCode == 1 && contains(b.err, "in use"))) << b.err;
    EXPECT_TRUE(a.exitCode == 0 || b.exitCode == 0);
    for (const std::string& file : filesUnder(f.out)) {
      if (!file.ends_with(".XML")) continue;
      const std::string xml = readCp932(f.out + "/" + file);
      const std::string pdf = toolOutput("pdftotext " + shellQuoted(f.out + "/" + file.substr(0, file.size() - 4) + ".PDF") + " -");
      const auto name = xml.find("<調査件名>");
      ASSERT_NE(name, std::string::npos) << file;
      const std::string surveyName = xml.substr(name + std::string("<調査件名>").size(), std::string("第一回0").size());
      EXPECT_TRUE(contains(pdf, surveyName)) << file << " " << surveyName;
    }
  }
}

// ----- a killed run -----

// Starts the batch tool with the arguments, its output thrown away; its process id.
pid_t startCli(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<std::string> copy = args;
    std::string exe = KELVORA_CLI_PATH;
    std::vector<char*> argv = {exe.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// What is wrong with a delivery folder left by a run: a file that is not one of a pair, a pair
// without its twin, a gap in a boring's numbers, a sheet that differs from the one the whole
// run wrote under its name. Empty when every pair is whole and numbered from 1 without gaps.
// With cutTwin, one twin may stand without its sheet, right after the last pair of its boring:
// what a run killed between the twin's name and its sheet's leaves (no system call names two
// files at once).
std::string faultsOf(const std::string& folder, const std::string& whole, bool cutTwin = false) {
  std::string faults;
  std::map<std::string, std::set<int>> xml, pdf;
  for (const std::string& file : filesUnder(folder)) {
    const auto slash = file.find('/');
    const std::string boring = file.substr(0, slash), name = file.substr(slash + 1);
    const bool pairName = slash == 7 && boring.starts_with("BRG") && name.size() == 12 && name.starts_with("TS000") &&
                          (name.ends_with(".XML") || name.ends_with(".PDF"));
    if (!pairName) {
      faults += "stray " + file + "; ";
      continue;
    }
    const int number = std::stoi(name.substr(5, 3));
    (name.ends_with(".XML") ? xml : pdf)[boring].insert(number);
    if (name.ends_with(".XML") && readBytes(folder + "/" + file) != readBytes(whole + "/" + file))
      faults += "other sheet " + file + "; ";
  }
  int twinsAlone = 0;
  for (auto& [boring, numbers] : pdf) {
    std::set<int>& sheets = xml[boring];
    const int next = sheets.empty() ? 1 : *sheets.rbegin() + 1;
    if (cutTwin && numbers.count(next) && !sheets.count(next)) {
      numbers.erase(next);
      ++twinsAlone;
    }
  }
  std::erase_if(xml, [](const auto& boring) { return boring.second.empty(); });
  std::erase_if(pdf, [](const auto& boring) { return boring.second.empty(); });
  if (xml != pdf) faults += "a sheet or a twin alone; ";
  if (twinsAlone > 1) faults += "more than one twin alone; ";
  for (const auto& [boring, numbers] : xml)
    if (!numbers.empty() && *numbers.rbegin() != static_cast<int>(numbers.size())) faults += "a gap in " + boring + "; ";
  return faults;
}

// Runs killed at random moments (a fixed seed, so a failure can be repeated): by SIGTERM, which
// the run honours between two pairs, and by SIGKILL, which nothing can catch. A stopped run
// leaves whole pairs only; a killed one whole pairs and at most the twin of the pair it was
// naming.
TEST(PackageKilled, LeavesOnlyWholePairsNumberedWithoutGaps) {
  Folder f;
  std::vector<std::string> inputs;
  for (int k = 0; k < 10; ++k)
    inputs.push_back(f.write("s" + std::to_string(k) + ".KVX",
                             survey("検層" + std::to_string(k), k % 3 == 0 ? "No.2" : "No.1", 20.0f + 3.0f * k)));
  const std::string whole = f.out;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(f.package(inputs).exitCode, 0);
  const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(faultsOf(whole, whole), "");

  std::mt19937 random(20261220);
  std::uniform_real_distribution<double> moment(0.0, runSeconds);
  for (int k = 0; k < 24; ++k) {
    f.out = f.tmp.file("killed" + std::to_string(k));
    const int signal = k % 2 == 0 ? SIGTERM : SIGKILL;
    const double delay = moment(random);
    const pid_t pid = startCli(f.packageArgs(inputs));
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    // The run catches SIGTERM before it writes anything.
    EXPECT_EQ(faultsOf(f.out, whole, signal == SIGKILL), "")
        << "run " << k << ", signal " << signal << " after " << delay << " s";
  }
}

}  // namespace
}  // namespace kelvora::test
