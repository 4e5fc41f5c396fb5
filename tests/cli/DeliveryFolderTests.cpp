// The delivery folder that `package` leaves: what its summary shows of hostile names, what a
// huge name costs (there and in the data sheet `xml` writes), and what a killed run or a
// second run at the same time leaves behind.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliTestSupport.h"
#include "DeliverableSurvey.h"
#include "MiniJson.h"
#include "core/exchange/ManagementFile.h"
#include "core/platform/FolderLock.h"
#include "core/record/MeasurementFile.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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

// --progress: one line per survey done with, written and skipped alike, in order, on the error
// stream; the JSON summary on standard output stays whole.
TEST(PackageProgress, OneLinePerSurveyDoneWith) {
  Folder f;
  const std::string bad = f.tmp.writeBytes("bad.KVX", "not a survey");
  const CliRun run = f.package({f.write("a.KVX", deliverableSurvey("一号孔", "No.1")), bad, f.write("c.KVX", deliverableSurvey("二号孔", "No.2"))},
                               {"--progress", "--json"});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  std::vector<std::string> lines;
  std::istringstream err(run.err);
  for (std::string line; std::getline(err, line);)
    if (line.rfind("kelvora-cli: progress ", 0) == 0) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"kelvora-cli: progress 1/3", "kelvora-cli: progress 2/3",
                                             "kelvora-cli: progress 3/3"}));
  EXPECT_EQ(run.out.find("progress"), std::string::npos);
  EXPECT_EQ(run.out.front(), '{');
  // Without the flag, no such line.
  Folder g;
  EXPECT_FALSE(contains(g.package({g.write("a.KVX", deliverableSurvey("一号孔", "No.1"))}).err, "progress"));
}

TEST(PackageSummary, ShowsControlCharactersEscapedAndLongNamesCutToTheirColumn) {
  Folder f;
  const std::string hostile = "警\a\x1b[31m赤\x1b[0m\r戻\n改\tt";
  const std::string longName(300, 'N');
  const std::vector<std::string> inputs = {f.write("a.KVX", deliverableSurvey(hostile, "No.\x1b]0;title\a1")),
                                           f.write("b.KVX", deliverableSurvey(longName, "No.2"))};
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
  const std::string in = f.write("huge.KVX", deliverableSurvey(std::string(kNameBytes, 'X'), "No.1"));
  const CliRun run = f.package({in});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_LT(run.out.size(), 1000u);
  EXPECT_LT(fs::file_size(f.out + "/BRG0001/TS000001.PDF"), 2u << 20);
  const auto sheetBytes = fs::file_size(f.out + "/BRG0001/TS000001.XML");
  EXPECT_GT(sheetBytes, kNameBytes);
  // The record holds the name once (and its file's text once more while it is read); the
  // data sheet goes to the disk as it is made.
  EXPECT_LT(run.peakKb * 1024, static_cast<long>(4 * kNameBytes)) << run.peakKb;

  const CliRun xml = runCli({"xml", in, "-o", f.tmp.file("one.XML"), "--settings", f.settings});
  ASSERT_EQ(xml.exitCode, 0) << xml.err;
  EXPECT_EQ(fs::file_size(f.tmp.file("one.XML")) + std::string("BRG0001").size(), sheetBytes);
  EXPECT_LT(xml.peakKb * 1024, static_cast<long>(4 * kNameBytes)) << xml.peakKb;
}

// The data sheet goes to the disk as it is made: beside the record, which holds the name once
// (and, while the file is read, its text once more), only a slice of the document is held.
TEST(CliXml, AHugeSurveyNameIsWrittenAsItIsMade) {
  Folder f;
  constexpr std::size_t kNameBytes = 24u << 20;
  const std::string in = f.write("huge.KVX", deliverableSurvey(std::string(kNameBytes, 'X'), "No.1"));
  const std::string out = f.tmp.writeBytes("TS000001.XML", "old sheet");
  const CliRun xml = runCli({"xml", in, "-o", out, "--settings", f.settings});
  ASSERT_EQ(xml.exitCode, 0) << xml.err;
  const std::string sheet = readBytes(out);
  EXPECT_EQ(sheet.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n", 0), 0u);
  EXPECT_TRUE(contains(sheet, ">" + std::string(kNameBytes, 'X') + "</"));
  EXPECT_EQ(filesUnder(f.tmp.path()), (std::vector<std::string>{"KVRSET.INI", "TS000001.XML", "huge.KVX"}));
  EXPECT_LT(xml.peakKb * 1024, static_cast<long>(5 * kNameBytes / 2)) << xml.peakKb;
}

// A data sheet that cannot be written whole leaves the file it would replace as it was, and
// no temporary beside it, and the tool says why.
TEST(CliXml, AFailedWriteLeavesTheSheetItWouldReplace) {
  Folder f;
  // A sheet of some megabytes: written in many pieces before the write fails.
  const std::string in = f.write("a.KVX", deliverableSurvey(std::string(3u << 20, 'X'), "No.1"));
  fs::create_directories(f.out);
  struct Case {
    const char* what;
    std::string out;
    bool refusedPartWay;  // the system refuses the write beyond 1 MB, as a full disk does
    bool unprivileged;    // run as a user the folder's protection binds
    const char* reason;
  };
  const Case cases[] = {
      {"a write refused part way", f.out + "/TS000001.XML", true, false, "File too large"},
      {"a folder of that name", f.out + "/BRG0001", false, false, "Is a directory"},
      {"a folder the user may not write", f.out + "/TS000001.XML", false, true, "Permission denied"},
  };
  const std::string old = f.tmp.writeBytes("TEST/TS000001.XML", "old sheet");
  fs::create_directories(f.out + "/BRG0001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unprivileged && !unprivilegedRunsHold()) continue;
    const std::vector<std::string> args = {"xml", in, "-o", c.out, "--settings", f.settings};
    CliRun run;
    if (c.unprivileged) {
      ::chmod(f.tmp.path().c_str(), 0755);
      ::chmod(f.out.c_str(), 0555);
      run = runCliUnprivileged(args);
      ::chmod(f.out.c_str(), 0755);
    } else if (c.refusedPartWay) {
      FileSizeLimit limit(1u << 20);
      run = runCli(args);
    } else {
      run = runCli(args);
    }
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "cannot write " + c.out + ": " + c.reason)) << run.err;
    EXPECT_EQ(readBytes(old), "old sheet");
    EXPECT_EQ(filesUnder(f.out), std::vector<std::string>{"TS000001.XML"});
    EXPECT_TRUE(fs::is_directory(f.out + "/BRG0001"));
  }
}

// ----- the management file -----

const std::string kFixtures = KELVORA_FIXTURES_DIR "/delivery/";

// A TEST folder that another program's run has delivered into: the fixture management file,
// with an in-situ test of that program and a lab test with two photos in BRG0002 (boring
// BV-2), and the boring BV-5 in BRG0005.
struct OthersFolder : Folder {
  const std::vector<std::string> othersFiles = {"BRG0002/TS000001.XML", "BRG0002/TS000001.PDF",
                                                "BRG0002/TS001001.XML", "BRG0002/TS001001.PDF",
                                                "BRG0002/TS001001_1.JPG", "BRG0002/TS001001_2.JPG",
                                                "BRG0005/TS000001.XML", "BRG0005/TS000001.PDF"};
  OthersFolder() {
    fs::create_directories(out + "/BRG0002");
    fs::create_directories(out + "/BRG0005");
    fs::copy_file(kFixtures + "GRNDTST.XML", out + "/GRNDTST.XML");
    for (const std::string& f : othersFiles) {
      std::ofstream(out + "/" + f, std::ios::binary) << "written by another program: " << f;
    }
  }
  void expectOthersUntouched() const {
    for (const std::string& f : othersFiles)
      EXPECT_EQ(readBytes(out + "/" + f), "written by another program: " + f) << f;
  }
};

XmlElement managementRoot(const std::string& path) {
  const ManagementRead r = readManagementFile(path);
  EXPECT_EQ(r.outcome, ManagementRead::Outcome::Read) << path;
  return r.root;
}

// The 試験情報 of the folder, or an empty element.
XmlElement boringListed(const XmlElement& root, const std::string& folder) {
  for (const XmlElement& e : root.children)
    if (e.name == "試験情報" && e.childText("フォルダ名") == folder) return e;
  return {};
}

std::vector<std::string> sheetsListed(const XmlElement& boring) {
  std::vector<std::string> out;
  for (const XmlElement& t : boring.children)
    if (t.name == "各種試験情報") out.push_back(t.childText("データシート交換用データファイル名"));
  return out;
}

bool wellFormed(const std::string& path) {
  return toolOutput("xmllint --noout " + shellQuoted(path) + " >/dev/null 2>&1 && echo ok") == "ok\n";
}
bool validAgainstTestLayout(const std::string& path) {
  return toolOutput("xmllint --noout --dtdvalid " + shellQuoted(kFixtures + "grndtst-layout.dtd") + " " +
                    shellQuoted(path) + " >/dev/null 2>&1 && echo ok") == "ok\n";
}

TEST(ManagementFile, APackageIntoANewFolderWritesOneThatListsEveryPair) {
  Folder f;
  MeasurementRecord first = deliverableSurvey("第1回", "No.1", 12);
  first.collarElevation = 7.18f;
  const std::vector<std::string> inputs = {f.write("a.KVX", first), f.write("b.KVX", deliverableSurvey("第2孔", "No.2")),
                                           f.write("c.KVX", deliverableSurvey("第2回", "No.1", 30))};
  const std::string dtd = f.tmp.writeBytes("GTST0120.DTD", "<!-- the user's copy -->");
  ASSERT_EQ(f.package(inputs, {"--grndtst-dtd", dtd}).exitCode, 0);
  EXPECT_EQ(readBytes(f.out + "/GTST0120.DTD"), readBytes(dtd));
  const std::string path = f.out + "/GRNDTST.XML";
  const std::string text = readCp932(path);
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE GRNDTEST SYSTEM "
                               "\"GTST0120.DTD\">\r\n<GRNDTEST DTD_version=\"1.20\">\r\n"))
      << text;
  EXPECT_TRUE(contains(text, "<適用要領基準>土木200406-01</適用要領基準>")) << text;
  EXPECT_TRUE(wellFormed(path));
  EXPECT_TRUE(validAgainstTestLayout(path)) << text;
  const XmlElement root = managementRoot(path);
  ASSERT_EQ(root.children.size(), 4u);
  EXPECT_EQ(root.children.back().name, "ソフトメーカ用TAG");
  const XmlElement one = boringListed(root, "BRG0001");
  EXPECT_EQ(one.childText("地点名"), "No.1");
  EXPECT_EQ(one.child("位置情報")->childText("標高"), "7.18");
  EXPECT_EQ(one.child("ボーリング交換用データファイル名"), nullptr);
  EXPECT_EQ(sheetsListed(one), (std::vector<std::string>{"TS000001.XML", "TS000002.XML"}));
  const XmlElement& test = one.children.back();
  const std::pair<const char*, const char*> expected[] = {
      {"電子データシートファイル名", "TS000002.PDF"}, {"試験コード", "B1317"}, {"基準番号", "JGS 1317-2003"},
      {"試験名称", "トレーサーによる地下水流動層検層"}, {"試験上端深度", "1.00"}, {"試験下端深度", "30.00"},
      {"試験開始年月日", "2026-10-14"}, {"試験終了年月日", "2026-10-14"}, {"試験者", "検層 太郎"}};
  for (const auto& [element, value] : expected) EXPECT_EQ(test.childText(element), value) << element;
  EXPECT_TRUE(test.childText("電子データシート作成ソフトウェア名").starts_with("Kelvora "));
  EXPECT_EQ(test.childText("データシート交換用データ作成ソフトウェア名"), test.childText("電子データシート作成ソフトウェア名"));
  EXPECT_EQ(sheetsListed(boringListed(root, "BRG0002")), std::vector<std::string>{"TS000001.XML"});
  for (const std::string& file : filesUnder(f.out)) {
    EXPECT_TRUE(!file.ends_with(".XML") || wellFormed(f.out + "/" + file)) << file;
  }
}

TEST(ManagementFile, AnotherProgramsEntriesAndFilesStayAsTheyWere) {
  OthersFolder f;
  const XmlElement before = managementRoot(f.out + "/GRNDTST.XML");
  const std::vector<std::string> inputs = {f.write("a.KVX", deliverableSurvey("二号孔の検層", "BV-2")),
                                           f.write("b.KVX", deliverableSurvey("七号孔の検層", "No.7")),
                                           f.write("c.KVX", deliverableSurvey("二号孔の再検層", " BV-2", 25))};
  const CliRun run = f.package(inputs);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  f.expectOthersUntouched();
  // BV-2 keeps its folder and takes the numbers after the other program's test; the new boring
  // takes the first folder no listed boring uses.
  for (const char* pair : {"BRG0002/TS000002", "BRG0002/TS000003", "BRG0001/TS000001"}) {
    EXPECT_TRUE(fs::exists(f.out + "/" + pair + ".PDF")) << pair;
    EXPECT_TRUE(contains(readCp932(f.out + "/" + pair + ".XML"),
                         "<フォルダ名>" + std::string(pair).substr(0, 7) + "</フォルダ名>")) << pair;
  }
  EXPECT_TRUE(contains(run.out, "BRG0002/TS000003  二号孔の再検層")) << run.out;

  const std::string path = f.out + "/GRNDTST.XML";
  EXPECT_TRUE(validAgainstTestLayout(path)) << readCp932(path);
  const XmlElement after = managementRoot(path);
  // In folder order: the new boring first; the others' elements exactly as before, ours added.
  ASSERT_EQ(after.children.size(), 5u);
  EXPECT_EQ(after.children[0], before.children[0]);
  EXPECT_EQ(after.children[1].childText("フォルダ名"), "BRG0001");
  EXPECT_EQ(after.children[1].childText("地点名"), "No.7");
  const XmlElement& two = after.children[2];
  const XmlElement& twoBefore = before.children[1];
  ASSERT_EQ(two.children.size(), twoBefore.children.size() + 2);
  for (std::size_t k = 0; k < twoBefore.children.size(); ++k) EXPECT_EQ(two.children[k], twoBefore.children[k]) << k;
  EXPECT_EQ(sheetsListed(two), (std::vector<std::string>{"TS000001.XML", "TS001001.XML", "TS000002.XML", "TS000003.XML"}));
  EXPECT_EQ(after.children[3], before.children[2]);
  EXPECT_EQ(after.children[4], before.children[3]);

  // --replace: this program's earlier pairs of the run's borings are written over in place and
  // those no longer made go, with their entries; nothing else moves.
  const CliRun again = f.package({f.write("d.KVX", deliverableSurvey("二号孔の三回目", "BV-2"))}, {"--replace"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  f.expectOthersUntouched();
  EXPECT_TRUE(contains(readCp932(f.out + "/BRG0002/TS000002.XML"), "二号孔の三回目"));
  EXPECT_FALSE(fs::exists(f.out + "/BRG0002/TS000003.XML"));
  EXPECT_FALSE(fs::exists(f.out + "/BRG0002/TS000003.PDF"));
  EXPECT_TRUE(fs::exists(f.out + "/BRG0001/TS000001.XML"));
  const XmlElement replaced = managementRoot(path);
  EXPECT_EQ(sheetsListed(replaced.children[2]), (std::vector<std::string>{"TS000001.XML", "TS001001.XML", "TS000002.XML"}));
  EXPECT_EQ(replaced.children[1], after.children[1]);
  EXPECT_EQ(replaced.children[3], before.children[2]);

  // Without it a new pair never writes over an earlier one: it takes the next number.
  const CliRun more = f.package({f.write("e.KVX", deliverableSurvey("二号孔の四回目", "BV-2"))});
  ASSERT_EQ(more.exitCode, 0) << more.err;
  EXPECT_TRUE(contains(readCp932(f.out + "/BRG0002/TS000002.XML"), "二号孔の三回目"));
  EXPECT_TRUE(contains(readCp932(f.out + "/BRG0002/TS000003.XML"), "二号孔の四回目"));
}

TEST(ManagementFile, OneThatCannotBeMergedIsLeftAsItIsAndNothingWritten) {
  const std::string fixture = readBytes(kFixtures + "GRNDTST.XML");
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  };
  std::string otherVersion = fixture, otherEncoding = fixture;
  otherVersion.replace(otherVersion.find("DTD_version=\"1.20\""), 18, "DTD_version=\"1.10\"");
  otherEncoding.replace(otherEncoding.find("Shift_JIS"), 9, "EUC-JP");
  const Case cases[] = {
      {"cut short", fixture.substr(0, fixture.size() / 2), "cannot be read whole"},
      {"not code page 932", fixture + "\x80\xff", "cannot be read whole"},
      {"another root", "<?xml version=\"1.0\"?>\r\n<DataSheet DTD_version=\"1.20\"/>\r\n", "not a management file (root DataSheet)"},
      {"another version", otherVersion, "DTD_version \"1.10\""},
      {"another encoding", otherEncoding, "EUC-JP"},
  };
  for (const Case& c : cases) {
    Folder f;
    fs::create_directories(f.out);
    f.tmp.writeBytes("TEST/GRNDTST.XML", c.bytes);
    const CliRun run = f.package({f.write("a.KVX", deliverableSurvey("検層", "BV-2"))});
    EXPECT_EQ(run.exitCode, 3) << c.what;
    EXPECT_TRUE(contains(run.err, "GRNDTST.XML")) << c.what << ": " << run.err;
    EXPECT_TRUE(contains(run.err, c.why)) << c.what << ": " << run.err;
    EXPECT_EQ(filesUnder(f.out), std::vector<std::string>{"GRNDTST.XML"}) << c.what;
    EXPECT_EQ(readBytes(f.out + "/GRNDTST.XML"), c.bytes) << c.what;
  }
}

// ----- each boring's position -----

TEST(PackagePositions, EachBoringTakesItsOwnPositionAndElevation) {
  Folder f;
  MeasurementRecord one = deliverableSurvey("一号孔", "No.1"), two = deliverableSurvey("二号孔", "No.2"), three = deliverableSurvey("三号孔", "No.3");
  one.collarElevation = 7.18f;
  two.collarElevation = 12.5f;
  const std::vector<std::string> inputs = {f.write("a.KVX", one), f.write("b.KVX", two), f.write("c.KVX", three)};
  // The exchange texts hold one position and one elevation, which no boring of several takes.
  std::string memoryLines;
  for (int i = 1; i <= 25; ++i)
    memoryLines += std::string(i == 4 ? "35" : i == 7 ? "139" : i == 11 ? "99.99" : "") + "\r\n";
  const std::string memory = f.tmp.writeCp932("KVXEXCH.INI", memoryLines);
  const std::string table = f.tmp.writeCp932(
      "positions.csv",
      "ボーリング番号,緯度_度,緯度_分,緯度_秒,経度_度,経度_分,経度_秒,測地系\r\n"
      "No.1,36,09,21.3920,136,05,55.8060,1\r\n"
      "\"No.2\",36,10,01.5,136,06,02.25,0\r\n");
  const CliRun run = f.package(inputs, {"--exchange", memory, "--positions", table, "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  struct Expected {
    const char* folder;
    const char* lat[3];
    const char* lon[3];
    const char* datum;
    const char* elevation;
  };
  const Expected expected[] = {{"BRG0001", {"36", "09", "21.3920"}, {"136", "05", "55.8060"}, "1", "7.18"},
                               {"BRG0002", {"36", "10", "01.5"}, {"136", "06", "02.25"}, "0", "12.50"},
                               {"BRG0003", {"", "", ""}, {"", "", ""}, "0", "0.00"}};
  const XmlElement root = managementRoot(f.out + "/GRNDTST.XML");
  const char* parts[] = {"_度", "_分", "_秒"};
  for (const Expected& e : expected) {
    const std::string sheet = readCp932(f.out + "/" + e.folder + "/TS000001.XML");
    const XmlElement boring = boringListed(root, e.folder);
    const XmlElement* place = boring.child("位置情報");
    ASSERT_NE(place, nullptr) << e.folder;
    for (int k = 0; k < 3; ++k) {
      const std::string lat = "緯度" + std::string(parts[k]), lon = "経度" + std::string(parts[k]);
      EXPECT_TRUE(contains(sheet, "<" + lat + ">" + e.lat[k] + "</" + lat + ">")) << e.folder << " " << lat;
      EXPECT_TRUE(contains(sheet, "<" + lon + ">" + e.lon[k] + "</" + lon + ">")) << e.folder << " " << lon;
      EXPECT_EQ(place->child("緯度")->childText(lat), e.lat[k]) << e.folder;
      EXPECT_EQ(place->child("経度")->childText(lon), e.lon[k]) << e.folder;
    }
    EXPECT_TRUE(contains(sheet, std::string("<測地系>") + e.datum + "</測地系>")) << e.folder;
    EXPECT_EQ(place->childText("測地系"), e.datum) << e.folder;
    EXPECT_TRUE(contains(sheet, std::string("<標高>") + e.elevation + "</標高>")) << e.folder;
    EXPECT_EQ(place->childText("標高"), e.elevation) << e.folder;
  }
  // The boring without a position is named as not deliverable yet.
  const auto doc = testjson::JsonReader::parse(run.out);
  EXPECT_EQ(doc["surveys"][2]["warnings"][0].text, "no position (緯度・経度): not deliverable yet") << run.out;
  EXPECT_EQ(doc["surveys"][0]["warnings"].size(), 0u);

  // Without a table, a run of one boring keeps the exchange texts' position; one of several
  // writes none.
  f.out = f.tmp.file("single");
  ASSERT_EQ(f.package({inputs[0]}, {"--exchange", memory}).exitCode, 0);
  EXPECT_TRUE(contains(readCp932(f.out + "/BRG0001/TS000001.XML"), "<緯度_度>35</緯度_度>"));
  EXPECT_TRUE(contains(readCp932(f.out + "/BRG0001/TS000001.XML"), "<標高>7.18</標高>"));
  f.out = f.tmp.file("several");
  const CliRun several = f.package({inputs[0], inputs[1]}, {"--exchange", memory});
  ASSERT_EQ(several.exitCode, 0);
  EXPECT_TRUE(contains(readCp932(f.out + "/BRG0002/TS000001.XML"), "<緯度_度></緯度_度>"));
  EXPECT_TRUE(contains(several.out, "not deliverable yet")) << several.out;

  // A table that cannot be read writes nothing.
  struct Bad {
    const char* text;
    const char* why;
  };
  const Bad bad[] = {{"番号,緯度\r\nNo.1,36\r\n", "line 1: not the header"},
                     {"ボーリング番号,緯度_度,緯度_分,緯度_秒,経度_度,経度_分,経度_秒,測地系\r\nNo.1,36,09\r\n", "line 2"},
                     {"ボーリング番号,緯度_度,緯度_分,緯度_秒,経度_度,経度_分,経度_秒,測地系\r\nNo.1,1,2,3,4,5,6,7\r\n", "line 2"}};
  for (const Bad& b : bad) {
    f.out = f.tmp.file("bad");
    const CliRun refused = f.package(inputs, {"--positions", f.tmp.writeCp932("bad.csv", b.text)});
    EXPECT_EQ(refused.exitCode, 3) << b.text;
    EXPECT_TRUE(contains(refused.err, b.why)) << refused.err;
    EXPECT_FALSE(fs::exists(f.out));
  }
}

// ----- check -----

TEST(CheckCommand, FindsNothingInACleanFolderAndEachFaultACheckerRejects) {
  Folder f;
  const std::string dtd = f.tmp.writeBytes("B1317_02.DTD", "<!-- the user's copy -->");
  const std::vector<std::string> inputs = {f.write("a.KVX", deliverableSurvey("一号孔", "No.1")), f.write("b.KVX", deliverableSurvey("二号孔", "No.2"))};
  ASSERT_EQ(f.package(inputs, {"--dtd", dtd, "--grndtst-dtd", dtd}).exitCode, 0);
  const std::string clean = f.out;
  const CliRun ok = runCli({"check", clean});
  EXPECT_EQ(ok.exitCode, 0) << ok.out;
  EXPECT_TRUE(contains(ok.out, "nothing a delivery check would reject")) << ok.out;
  EXPECT_TRUE(testjson::JsonReader::parse(runCli({"check", clean, "--json"}).out)["clean"].boolean);

  const std::string sheet = readBytes(clean + "/BRG0001/TS000001.XML");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> spoil;
    std::vector<std::pair<std::string, std::string>> faults;  // path and code, among those found
  };
  auto write = [](const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; };
  const Case cases[] = {
      {"a PDF missing", [](const std::string& d) { fs::remove(d + "/BRG0001/TS000001.PDF"); },
       {{"BRG0001/TS000001.XML", "pair-without-twin"}, {"BRG0001/TS000001.PDF", "entry-without-file"}}},
      {"a pair not listed",
       [&](const std::string& d) {
         fs::copy_file(d + "/BRG0001/TS000001.XML", d + "/BRG0001/TS000009.XML");
         fs::copy_file(d + "/BRG0001/TS000001.PDF", d + "/BRG0001/TS000009.PDF");
       },
       {{"BRG0001/TS000009.XML", "not-listed"}, {"BRG0001/TS000009.PDF", "not-listed"}}},
      {"a sheet in another boring's folder",
       [&](const std::string& d) {
         fs::remove(d + "/BRG0002/TS000001.XML");
         write(d + "/BRG0002/TS000001.XML", sheet);
       },
       {{"BRG0002/TS000001.XML", "wrong-folder-name"}}},
      {"the data sheet's DTD missing", [](const std::string& d) { fs::remove(d + "/BRG0001/B1317_02.DTD"); },
       {{"BRG0001/TS000001.XML", "dtd-missing"}}},
      {"the management file's DTD missing", [](const std::string& d) { fs::remove(d + "/GTST0120.DTD"); },
       {{"GRNDTST.XML", "dtd-missing"}}},
      {"names outside the patterns",
       [&](const std::string& d) {
         write(d + "/BRG0001/memo.txt", "x");
         fs::create_directories(d + "/photos");
         write(d + "/BRG0002/ts000001.xml", sheet);
       },
       {{"BRG0001/memo.txt", "name-outside-pattern"}, {"photos", "name-outside-pattern"},
        {"BRG0002/ts000001.xml", "name-outside-pattern"}}},
      {"a sheet cut short", [&](const std::string& d) { write(d + "/BRG0001/TS000001.XML", sheet.substr(0, 200)); },
       {{"BRG0001/TS000001.XML", "not-well-formed"}}},
      {"a sheet in UTF-8",
       [&](const std::string& d) {
         std::string utf8 = readCp932(d + "/BRG0001/TS000001.XML");
         utf8.replace(utf8.find("Shift_JIS"), 9, "UTF-8");
         write(d + "/BRG0001/TS000001.XML", utf8);
       },
       {{"BRG0001/TS000001.XML", "not-shift-jis"}}},
      {"a sheet of bytes outside code page 932",
       [&](const std::string& d) { write(d + "/BRG0001/TS000001.XML", sheet + "\x80\xA0"); },
       {{"BRG0001/TS000001.XML", "not-shift-jis"}}},
      {"no management file", [](const std::string& d) { fs::remove(d + "/GRNDTST.XML"); },
       {{"GRNDTST.XML", "no-management-file"}, {"BRG0001/TS000001.XML", "not-listed"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string spoilt = f.tmp.file("spoilt" + std::to_string(n++));
    fs::copy(clean, spoilt, fs::copy_options::recursive);
    c.spoil(spoilt);
    const CliRun run = runCli({"check", spoilt, "--json"});
    EXPECT_EQ(run.exitCode, 3) << c.what << "\n" << run.out;
    const auto doc = testjson::JsonReader::parse(run.out);
    EXPECT_FALSE(doc["clean"].boolean) << c.what;
    std::set<std::pair<std::string, std::string>> found;
    for (std::size_t k = 0; k < doc["faults"].size(); ++k)
      found.insert({doc["faults"][k]["path"].text, doc["faults"][k]["fault"].text});
    for (const auto& fault : c.faults)
      EXPECT_TRUE(found.count(fault)) << c.what << ": " << fault.first << " " << fault.second << "\n" << run.out;
    const CliRun text = runCli({"check", spoilt});
    EXPECT_EQ(text.exitCode, 3);
    EXPECT_TRUE(contains(text.out, c.faults.front().first + ": ")) << c.what << "\n" << text.out;
  }
  EXPECT_EQ(runCli({"check"}).exitCode, 2);
  EXPECT_EQ(runCli({"check", f.tmp.file("no-such-folder")}).exitCode, 3);
}

// ----- one run at a time -----

TEST(PackageLock, ARunIntoAFolderThatAnotherRunHoldsWritesNothing) {
  Folder f;
  const std::vector<std::string> inputs = {f.write("a.KVX", deliverableSurvey("検層A", "No.1")),
                                           f.write("b.KVX", deliverableSurvey("検層B", "No.2"))};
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
  EXPECT_EQ(filesUnder(f.out).size(), 5u);  // two pairs and the management file
}

// Two runs started together into one folder, each of different surveys of one boring: one
// after the other, or the second refused, but every pair of files from one survey.
TEST(PackageLock, TwoRunsAtOnceNeverMixTheirPairs) {
  Folder f;
  std::vector<std::string> first, second;
  for (int k = 0; k < 4; ++k) {
    first.push_back(f.write("a" + std::to_string(k) + ".KVX", deliverableSurvey("第一回" + std::to_string(k), "No.1")));
    second.push_back(f.write("b" + std::to_string(k) + ".KVX", deliverableSurvey("第二回" + std::to_string(k), "No.1")));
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
      if (!file.ends_with(".XML") || file == "GRNDTST.XML") continue;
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
// run wrote under its name, a management file that does not list exactly the pairs there are.
// Empty when every pair is whole, listed and numbered from 1 without gaps.
// killed: the run was killed by SIGKILL, which can stop it between any two system calls. No
// call names two files at once, so then one of these may be left of the pairs it was naming:
// the twin of one pair without its sheet, right after the last pair of its boring (the sheet's
// name completes a pair); whole pairs not yet listed, the last of their borings (a group of
// pairs is named before the management file listing them); the new management file under its
// unique temporary name (which its next write removes).
std::string faultsOf(const std::string& folder, const std::string& whole, bool killed = false) {
  std::string faults;
  std::map<std::string, std::set<int>> xml, pdf;
  for (const std::string& file : filesUnder(folder)) {
    const auto slash = file.find('/');
    const std::string boring = file.substr(0, slash), name = file.substr(slash + 1);
    const bool pairName = slash == 7 && boring.starts_with("BRG") && name.size() == 12 && name.starts_with("TS000") &&
                          (name.ends_with(".XML") || name.ends_with(".PDF"));
    if (file == "GRNDTST.XML" || (killed && file.starts_with(".GRNDTST.XML.kvtmp"))) continue;
    if (!pairName) {
      faults += "stray " + file + "; ";
      continue;
    }
    const int number = std::stoi(name.substr(5, 3));
    (name.ends_with(".XML") ? xml : pdf)[boring].insert(number);
    if (name.ends_with(".XML") && readBytes(folder + "/" + file) != readBytes(whole + "/" + file))
      faults += "other sheet " + file + "; ";
  }
  int cut = 0;  // twins the kill left without their sheet
  for (auto& [boring, numbers] : pdf) {
    std::set<int>& sheets = xml[boring];
    const int next = sheets.empty() ? 1 : *sheets.rbegin() + 1;
    if (killed && numbers.count(next) && !sheets.count(next)) {
      numbers.erase(next);
      ++cut;
    }
  }
  std::erase_if(xml, [](const auto& boring) { return boring.second.empty(); });
  std::erase_if(pdf, [](const auto& boring) { return boring.second.empty(); });
  if (xml != pdf) faults += "a sheet or a twin alone; ";
  // The management file lists exactly the pairs there are.
  const ManagementRead listed = readManagementFile(folder + "/GRNDTST.XML");
  if (listed.outcome == ManagementRead::Outcome::Read) {
    const ManagementFile management(listed.root);
    for (const std::string& boring : management.listedFolders())
      if (!xml.count(boring)) faults += "listed without pairs " + boring + "; ";
    for (const auto& [boring, numbers] : xml) {
      std::set<int> unlisted = numbers;
      for (int n : management.numbersListed(boring))
        if (!unlisted.erase(n)) faults += "listed without its pair in " + boring + "; ";
      // Not yet listed: the last pairs of the boring, none before a listed one.
      if (killed && !unlisted.empty() && std::all_of(unlisted.begin(), unlisted.end(), [&](int n) {
            return std::none_of(numbers.upper_bound(n), numbers.end(), [&](int m) { return !unlisted.count(m); });
          }))
        unlisted.clear();
      if (!unlisted.empty()) faults += "pairs not listed in " + boring + "; ";
    }
  } else if (!(xml.empty() || killed)) {  // killed in the first group, before any listing
    faults += "pairs without a management file; ";
  }
  if (cut > 1) faults += "more than one twin alone; ";
  for (const auto& [boring, numbers] : xml)
    if (!numbers.empty() && *numbers.rbegin() != static_cast<int>(numbers.size())) faults += "a gap in " + boring + "; ";
  return faults;
}

// Runs killed at random moments (a fixed seed, so a failure can be repeated): by SIGTERM, which
// the run honours between two pairs, and by SIGKILL, which nothing can catch. A stopped run
// leaves whole, listed pairs only; a killed one as well, but for what faultsOf allows of the
// one pair it was naming.
TEST(PackageKilled, LeavesOnlyWholePairsNumberedWithoutGaps) {
  Folder f;
  std::vector<std::string> inputs;
  for (int k = 0; k < 10; ++k)
    inputs.push_back(f.write("s" + std::to_string(k) + ".KVX",
                             deliverableSurvey("検層" + std::to_string(k), k % 3 == 0 ? "No.2" : "No.1", 20.0f + 3.0f * k)));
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
    // Without a management file the pairs of a run killed before it listed any stay (nothing
    // tells them from pairs whose listing was lost).
    if (!fs::exists(f.out + "/GRNDTST.XML")) continue;
    // The next run into the folder first mends what the kill left; replacing our pairs, it
    // then leaves the folder the whole run would have, which a delivery check finds clean
    // (but for the document type, which these runs do not copy).
    const CliRun again = f.package(inputs, {"--replace"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(faultsOf(f.out, whole), "") << "run " << k << " run again";
    const auto doc = testjson::JsonReader::parse(runCli({"check", f.out, "--json"}).out);
    for (std::size_t n = 0; n < doc["faults"].size(); ++n)
      EXPECT_EQ(doc["faults"][n]["fault"].text, "dtd-missing") << "run " << k << ": " << doc["faults"][n]["path"].text;
  }
}

// The faults a delivery check finds in a folder, but for the document type that these runs do
// not copy: "path fault; " each.
std::string checkFaults(const std::string& folder) {
  const auto doc = testjson::JsonReader::parse(runCli({"check", folder, "--json"}).out);
  std::string faults;
  for (std::size_t n = 0; n < doc["faults"].size(); ++n)
    if (doc["faults"][n]["fault"].text != "dtd-missing")
      faults += doc["faults"][n]["path"].text + " " + doc["faults"][n]["fault"].text + "; ";
  return faults;
}

// The order in which a run's names reach the disk, as strace saw the run's system calls:
// "problem; " for each boring folder that got a name which no sync of that folder made
// durable before the management file was named after it.
std::string unsyncedBeforeListing(const std::string& log, const std::string& out) {
  auto quoted = [](const std::string& line) {
    std::vector<std::string> texts;
    for (std::size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at + 1)) {
      const std::size_t end = line.find('"', at + 1);
      if (end == std::string::npos) break;
      texts.push_back(line.substr(at + 1, end - at - 1));
      at = end;
    }
    return texts;
  };
  auto folderOf = [](const std::string& path) { return fs::path(path).lexically_normal().parent_path().string(); };
  auto normal = [](const std::string& path) {
    std::string p = fs::path(path).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
  };
  const std::string listing = normal(out + "/GRNDTST.XML");
  std::map<std::string, std::string> pending;  // a call not finished yet, by thread
  std::map<int, std::string> folderFds;
  std::map<std::string, bool> durable;         // per boring folder: its names so far are synced
  std::string problems;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const std::string pid = line.substr(0, line.find(' '));
    std::string call = line.substr(std::min(line.size(), line.find_first_not_of(' ', pid.size())));
    bool started = false;  // a call seen at its start only
    if (call.find("<unfinished ...>") != std::string::npos) {
      pending[pid] = call;
      started = true;
      // A name is given when the call starts.
      if (call.rfind("fsync", 0) == 0 || call.rfind("openat", 0) == 0) continue;
    } else if (call.rfind("<... ", 0) == 0) {
      call = pending[pid] + call;
      if (call.rfind("fsync", 0) != 0 && call.rfind("openat", 0) != 0) continue;  // named at its start
    }
    const std::size_t eq = call.rfind(" = ");
    const long result = eq == std::string::npos ? -1 : std::atol(call.c_str() + eq + 3);
    const std::vector<std::string> paths = quoted(call);
    if (call.rfind("openat", 0) == 0) {
      // A file opened later may take a closed folder's number.
      if (result < 0 || paths.empty()) continue;
      if (call.find("O_DIRECTORY") != std::string::npos && call.find("O_TMPFILE") == std::string::npos)
        folderFds[static_cast<int>(result)] = normal(paths.back());
      else
        folderFds.erase(static_cast<int>(result));
    } else if (call.rfind("fsync", 0) == 0) {
      const int fd = std::atoi(call.c_str() + 6);
      if (result == 0 && folderFds.count(fd) && durable.count(folderFds[fd])) durable[folderFds[fd]] = true;
    } else if (!paths.empty() && (call.rfind("rename", 0) == 0 || call.rfind("linkat", 0) == 0 || call.rfind("unlink", 0) == 0)) {
      const std::string target = normal(paths.back());
      if (!started && result != 0) continue;  // a name that was not given
      if (target == listing) {
        for (const auto& [folder, synced] : durable)
          if (!synced) problems += folder.substr(folder.rfind('/') + 1) + " not synced; ";
      } else if (folderOf(target) != normal(out)) {
        durable[folderOf(target)] = false;
      }
    }
  }
  if (durable.empty()) problems += "no pair named; ";
  return problems;
}

// A pair's names reach the disk before the management file that lists it, in every boring
// folder: a power cut after the run never leaves a listed pair without its files, whether
// the pairs are new or replace earlier ones (which removes pairs, too).
TEST(PackageDurability, EveryBoringFolderIsSyncedBeforeTheManagementFileListsItsPairs) {
  std::string strace;
  if (const char* path = std::getenv("PATH")) {
    std::istringstream folders(path);
    for (std::string folder; strace.empty() && std::getline(folders, folder, ':');)
      if (!folder.empty() && ::access((folder + "/strace").c_str(), X_OK) == 0) strace = folder + "/strace";
  }
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  Folder f;
  const std::vector<std::string> three = {f.write("a.KVX", deliverableSurvey("一号", "No.1")), f.write("b.KVX", deliverableSurvey("二号", "No.2")),
                                          f.write("c.KVX", deliverableSurvey("三号", "No.2"))};
  struct Case {
    const char* what;
    std::vector<std::string> inputs, extra;
  };
  const std::vector<Case> cases = {
      {"new pairs in two borings", three, {}},
      {"replacing with fewer pairs", {three[0], three[1]}, {"--replace"}},
  };
  for (const Case& c : cases) {
    const std::string log = f.tmp.file(std::string("trace-") + (c.extra.empty() ? "new" : "replace"));
    std::vector<std::string> args = {"-f", "-qq", "-o", log, "-e", "trace=openat,fsync,rename,renameat,renameat2,linkat,unlink,unlinkat",
                                     KELVORA_CLI_PATH};
    const std::vector<std::string> package = f.packageArgs(c.inputs, c.extra);
    args.insert(args.end(), package.begin(), package.end());
    const CliRun run = runCliAt(strace, args);
    ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    EXPECT_EQ(unsyncedBeforeListing(readBytes(log), f.out), "") << c.what;
  }
}

// What a kill can leave in a folder of three pairs of one boring (or a replacement cut short),
// mended by the next run into it before it numbers its pairs; another program's files stay.
TEST(PackageKilled, TheNextRunMendsWhatAKillLeftBeforeItNumbers) {
  Folder f;
  const std::vector<std::string> firstTwo = {f.write("a.KVX", deliverableSurvey("一回目", "No.1")), f.write("b.KVX", deliverableSurvey("二回目", "No.1"))};
  const std::string third = f.write("c.KVX", deliverableSurvey("三回目", "No.1"));
  const std::string next = f.write("d.KVX", deliverableSurvey("次の回", "No.1"));
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string deadTemp = ".kvtmp" + std::to_string(ended) + "_1_1";
  auto writeBytesTo = [](const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; };
  struct Case {
    const char* what;
    std::function<void(const std::string& boring, const std::string& listedTwo)> spoil;  // listedTwo: the listing of two
    std::vector<std::string> extra;     // the next run's options
    std::vector<std::string> after;     // the boring's files after the next run
    std::string nextSheet;              // the one the next run wrote
    bool clean;                         // a delivery check then finds nothing
  };
  const std::vector<Case> cases = {
      {"the last twin without its sheet, not listed",
       [&](const std::string& b, const std::string& two) {
         fs::remove(b + "/TS000003.XML");
         writeBytesTo(f.out + "/GRNDTST.XML", two);
       },
       {}, {"TS000001", "TS000002", "TS000003"}, "TS000003", true},
      {"the last whole pair, not listed",
       [&](const std::string&, const std::string& two) { writeBytesTo(f.out + "/GRNDTST.XML", two); },
       {}, {"TS000001", "TS000002", "TS000003"}, "TS000003", true},
      {"temporaries of a writer that has ended",
       [&](const std::string& b, const std::string&) {
         writeBytesTo(f.out + "/.GRNDTST.XML" + deadTemp, "half");
         writeBytesTo(b + "/.TS000004.PDF" + deadTemp, "half");
       },
       {}, {"TS000001", "TS000002", "TS000003", "TS000004"}, "TS000004", true},
      {"a replacement cut short: a listed twin alone in the middle",
       [&](const std::string& b, const std::string&) { fs::remove(b + "/TS000002.XML"); },
       {"--replace"}, {"TS000001"}, "TS000001", true},
      {"without a management file, pairs whose listing was lost stay",
       [&](const std::string&, const std::string&) { fs::remove(f.out + "/GRNDTST.XML"); },
       {}, {"TS000001", "TS000002", "TS000003", "TS000004"}, "TS000004", false},
      {"another program's twin alone stays",
       [&](const std::string& b, const std::string&) {
         writeBytesTo(b + "/TS000004.PDF", "%PDF-1.4\n1 0 obj << /Producer (Other) /Creator (Other) >> endobj\n");
       },
       {}, {"TS000001", "TS000002", "TS000003", "TS000004", "TS000005"}, "TS000005", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(f.out);
    ASSERT_EQ(f.package(firstTwo).exitCode, 0);
    const std::string listedTwo = readBytes(f.out + "/GRNDTST.XML");
    const auto listedAt = fs::last_write_time(f.out + "/GRNDTST.XML");
    ASSERT_EQ(f.package({third}).exitCode, 0);
    const std::string boring = f.out + "/BRG0001";
    c.spoil(boring, listedTwo);
    // The listing of two keeps the time it was written at, before the third pair.
    if (readBytes(f.out + "/GRNDTST.XML") == listedTwo) fs::last_write_time(f.out + "/GRNDTST.XML", listedAt);
    EXPECT_NE(checkFaults(f.out), "");  // reported while no run has mended it

    const CliRun run = f.package({next}, c.extra);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> pairs;
    for (const std::string& file : filesUnder(boring)) {
      if (!file.ends_with(".XML")) continue;
      pairs.push_back(file.substr(0, 8));
      EXPECT_TRUE(fs::exists(boring + "/" + file.substr(0, 8) + ".PDF")) << file;
    }
    if (c.after.size() == 5) pairs.push_back("TS000004");  // the other program's lone twin
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, c.after);
    EXPECT_TRUE(contains(readCp932(boring + "/" + c.nextSheet + ".XML"), "次の回"));
    EXPECT_FALSE(fs::exists(f.out + "/.GRNDTST.XML" + deadTemp));
    EXPECT_FALSE(fs::exists(boring + "/.TS000004.PDF" + deadTemp));
    EXPECT_EQ(checkFaults(f.out).empty(), c.clean) << checkFaults(f.out);
  }
}

}  // namespace
}  // namespace kelvora::test
