// Electronic delivery with the batch tool: charts deeper than the page (chart --sections,
// --section N), several surveys in one run (chart, sheet and xml with --out-dir), and the
// package command with its folder layout, its PDF twins, its skips and exit codes.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "DeliverableSurvey.h"
#include "MiniJson.h"
#include "core/exchange/ManagementFile.h"
#include "core/record/MeasurementFile.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora::test {
namespace {

namespace fs = std::filesystem;
using testjson::JsonReader;

// A deliverable survey of `depthM` metres, measured at a fifth time too, with a flow layer at
// 60 % of the depth.
MeasurementRecord survey(const std::string& name, const std::string& boring, float depthM) {
  MeasurementRecord rec = deliverableSurvey(name, boring, depthM);
  rec.timeLabels[4] = "30分後";
  for (int r = 0; r < static_cast<int>(depthM); ++r) {
    const bool layer = std::abs(static_cast<float>(r + 1) - 0.6f * depthM) < 2.5f;
    for (int c = 2; c <= 4; ++c) rec.resistivity[r][c] = layer ? 0.45f + 1.2f * static_cast<float>(c) : 0.46f;
  }
  rec.waterLevels[4] = 2.5f;
  rec.recountRows();
  return rec;
}

struct Delivery {
  TempFolder tmp;
  std::string settings = tmp.writeBytes("KVRSET.INI", "");

  std::string write(const std::string& file, MeasurementRecord rec) {
    const std::string path = tmp.file(file);
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_TRUE(writeMeasurementFile(path, rec).write.ok) << path;
    return path;
  }
  CliRun run(std::vector<std::string> args) {
    args.insert(args.end(), {"--settings", settings});
    return runCli(args);
  }
};

std::string pdfInfo(const std::string& path, const std::string& options = "") {
  return toolOutput("pdfinfo " + options + " " + shellQuoted(path) + " 2>/dev/null");
}
std::string pdfText(const std::string& path, int first = 0, int last = 0) {
  const std::string pages = first > 0 ? " -f " + std::to_string(first) + " -l " + std::to_string(last) : "";
  return toolOutput("pdftotext" + pages + " " + shellQuoted(path) + " - 2>/dev/null");
}
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// pdffonts lists at least one font and every one embedded (the column emb, fifth from the end).
bool everyFontEmbedded(const std::string& pdf) {
  std::istringstream lines(toolOutput("pdffonts " + shellQuoted(pdf)));
  std::string line;
  int fonts = 0;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2) continue;  // the heading and its rule
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    if (w.size() < 6 || w[w.size() - 5] != "yes") return false;
    ++fonts;
  }
  return fonts > 0;
}

// Every file under the folder, as paths relative to it, sorted.
std::vector<std::string> filesUnder(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(fs::relative(it->path(), folder).string());
  std::sort(out.begin(), out.end());
  return out;
}

// ----- chart sections -----

TEST(ChartSectionsCommand, WarnsWhenTheChartRunsOffThePageAndDrawsEverySection) {
  Delivery d;
  const std::string deep = d.write("deep.KVX", survey("深い孔の調査", "B-7", 50));
  const std::string shallow = d.write("shallow.KVX", survey("浅い孔", "B-8", 30));

  const CliRun plain = d.run({"chart", deep, "-o", d.tmp.file("deep.pdf")});
  EXPECT_EQ(plain.exitCode, 0);
  for (const char* part : {"解析図が用紙に収まりません", "0.00～50.00 m", "1/200", "250.0 mm", "210.0 mm", "--sections"})
    EXPECT_TRUE(contains(plain.err, part)) << part << "\n" << plain.err;
  EXPECT_TRUE(contains(pdfInfo(d.tmp.file("deep.pdf")), "Pages:           1\n"));

  const CliRun all = d.run({"chart", deep, "-o", d.tmp.file("sections.pdf"), "--sections"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_FALSE(contains(all.err, "解析図が用紙に収まりません")) << all.err;
  const std::string pdf = d.tmp.file("sections.pdf");
  EXPECT_TRUE(contains(pdfInfo(pdf), "Pages:           2\n"));
  // The second page is the section 42 to 50 m with the whole header.
  const std::string second = pdfText(pdf, 2, 2);
  for (const char* part : {"深い孔の調査", "調 査 名", "B-7", "45", "50"}) EXPECT_TRUE(contains(second, part)) << part;
  EXPECT_FALSE(contains(second, "\n40\n")) << second;

  EXPECT_FALSE(contains(d.run({"chart", shallow, "-o", d.tmp.file("shallow.pdf")}).err, "解析図"));
  EXPECT_TRUE(contains(pdfInfo(d.tmp.file("shallow.pdf")), "Pages:           1\n"));

  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"chart", deep, "-o", d.tmp.file("s2.png"), "--section", "2", "--dpi", "30"}, 0},
      {{"chart", deep, "-o", d.tmp.file("s1.svg"), "--section", "1", "--dpi", "30"}, 0},
      {{"chart", deep, "-o", d.tmp.file("s3.png"), "--section", "3", "--dpi", "30"}, 2},
      {{"chart", deep, "-o", d.tmp.file("s0.png"), "--section", "0"}, 2},
      {{"chart", deep, "-o", d.tmp.file("all.png"), "--sections"}, 2},
      {{"chart", deep, "-o", d.tmp.file("both.pdf"), "--sections", "--section", "1"}, 2},
  };
  for (const auto& k : cases) EXPECT_EQ(d.run(k.args).exitCode, k.exitCode) << k.args[3];
  EXPECT_GT(readBytes(d.tmp.file("s2.png")).size(), 100u);
  EXPECT_GT(readBytes(d.tmp.file("s1.svg")).size(), 100u);
  for (const char* none : {"s3.png", "s0.png", "all.png", "both.pdf"}) EXPECT_FALSE(fs::exists(d.tmp.file(none))) << none;
}

// ----- several inputs in one run -----

TEST(SeveralInputs, ChartSheetAndXmlWriteOneFileNamedAfterEachInput) {
  Delivery d;
  const std::string a = d.write("in/A01.KVX", survey("調査A", "No.1", 20));
  const std::string b = d.write("in/b02.kvx", survey("調査B", "No.2", 25));
  d.tmp.writeBytes("in/readme.txt", "not a survey");
  const std::string out = d.tmp.file("out");

  EXPECT_EQ(d.run({"chart", d.tmp.file("in"), "--out-dir", out}).exitCode, 0);
  EXPECT_EQ(d.run({"chart", a, b, "--out-dir", d.tmp.file("png"), "--format", "png", "--dpi", "30"}).exitCode, 0);
  EXPECT_EQ(d.run({"xml", d.tmp.file("in"), "--out-dir", out}).exitCode, 0);
  EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"A01.XML", "A01.pdf", "b02.XML", "b02.pdf"}));
  EXPECT_EQ(d.run({"sheet", d.tmp.file("in"), "--out-dir", d.tmp.file("sheets")}).exitCode, 0);
  EXPECT_EQ(d.run({"sheet", a, b, "--out-dir", d.tmp.file("sheets"), "--format", "svg", "--dpi", "30"}).exitCode, 0);
  EXPECT_EQ(filesUnder(d.tmp.file("sheets")), (std::vector<std::string>{"A01.pdf", "A01.svg", "b02.pdf", "b02.svg"}));
  EXPECT_TRUE(contains(pdfText(d.tmp.file("sheets/A01.pdf")), "地下水検層測定記録"));
  EXPECT_EQ(filesUnder(d.tmp.file("png")), (std::vector<std::string>{"A01.png", "b02.png"}));
  EXPECT_TRUE(contains(pdfText(d.tmp.file("out/b02.pdf")), "調査B"));
  // Each output as the one-input command writes it.
  ASSERT_EQ(d.run({"xml", b, "-o", d.tmp.file("single.XML")}).exitCode, 0);
  EXPECT_EQ(readBytes(d.tmp.file("out/b02.XML")), readBytes(d.tmp.file("single.XML")));
}

// Many inputs are drawn side by side on the machine's cores; what the run prints, its exit code
// and every file are still those of the inputs run one after the other.
TEST(SeveralInputs, SideBySideTheRunPrintsWritesAndExitsAsOneInputAfterTheOther) {
  const ScopedEnv epoch("SOURCE_DATE_EPOCH", "1000000000");
  Delivery d;
  std::vector<std::string> inputs;
  for (int i = 0; i < 12; ++i) {
    // Every fourth survey is deeper than its page (a warning from chart).
    const float depth = i % 4 == 3 ? 60.0f : 20.0f + static_cast<float>(i);
    MeasurementRecord rec = survey("調査" + std::to_string(i), "No.1", depth);
    // A character the page faces lack: this chart and sheet are drawn by the Qt module, on
    // the main thread.
    if (i == 7) rec.timeLabels[2] = "∑5分後";
    inputs.push_back(d.write("in/S" + std::to_string(10 + i) + ".KVX", rec));
  }
  const std::string whole = readBytes(inputs[5]);
  d.tmp.writeBytes("in/S15.KVX", whole.substr(0, whole.size() / 2));  // read only in part
  struct Command {
    const char* name;
    const char* extension;
  };
  for (const Command& c : {Command{"chart", ".pdf"}, Command{"sheet", ".pdf"}, Command{"xml", ".XML"}}) {
    SCOPED_TRACE(c.name);
    const std::string out = d.tmp.file(std::string("out-") + c.name);
    fs::create_directories(out + "/S18" + c.extension);  // a folder where an output goes: cannot be written
    const CliRun all = d.run({c.name, d.tmp.file("in"), "--out-dir", out});
    std::string messages;
    int exit = 0;
    for (const std::string& in : inputs) {
      const std::string base = fs::path(in).stem().string();
      const std::string single = d.tmp.file(std::string("single-") + c.name + "-" + base + c.extension);
      const std::string target = base == "S18" ? out + "/S18" + c.extension : single;
      const CliRun one = d.run({c.name, in, "-o", target});
      messages += one.err;
      exit = exit == 1 || one.exitCode == 1 ? 1 : exit == 3 || one.exitCode == 3 ? 3 : one.exitCode;
      if (one.exitCode != 0) continue;
      if (base == "S17" && std::string(c.name) != "xml") {
        // Qt's writer dates its files and orders their faces itself: the same text, not
        // always the same bytes.
        EXPECT_TRUE(contains(pdfText(out + "/S17.pdf"), "∑5分後"));
        continue;
      }
      EXPECT_EQ(readBytes(out + "/" + base + c.extension), readBytes(single)) << base;
    }
    EXPECT_EQ(all.err, messages);
    EXPECT_EQ(all.exitCode, exit);
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_FALSE(fs::exists(out + "/S15" + std::string(c.extension)));
  }
}

TEST(SeveralInputs, UsageFaultsWriteNothingAndABadInputLeavesTheOthers) {
  Delivery d;
  const std::string a = d.write("x/S.KVX", survey("調査A", "No.1", 20));
  const std::string same = d.write("y/s.KVX", survey("調査B", "No.1", 20));
  const std::string whole = readBytes(a);
  const std::string cut = d.tmp.writeBytes("cut.KVX", whole.substr(0, whole.size() / 2));
  fs::create_directories(d.tmp.file("empty"));
  d.tmp.writeBytes("empty/note.txt", "");
  const std::string out = d.tmp.file("out");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"chart", a, same, "--out-dir", out}, 2},           // both would be S.pdf
      {{"xml", a, same, "-o", d.tmp.file("a.XML")}, 2},    // several inputs need a folder
      {{"chart", a, "-o", d.tmp.file("a.pdf"), "--out-dir", out}, 2},
      {{"chart", d.tmp.file("x"), "-o", d.tmp.file("a.pdf")}, 2},
      {{"chart", a, "-o", d.tmp.file("a.pdf"), "--format", "png"}, 2},
      {{"xml", d.tmp.file("empty"), "--out-dir", out}, 3},
  };
  for (const auto& k : cases) EXPECT_EQ(d.run(k.args).exitCode, k.exitCode) << k.args[1] << " " << k.args[2];
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(d.tmp.file("a.pdf")));

  EXPECT_EQ(d.run({"xml", cut, a, "--out-dir", out}).exitCode, 3);
  EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"S.XML"}));
}

// An output that names one of the inputs (as given, or by another spelling of its path) would
// replace the survey it is made from: a usage fault, and the survey stays as it was.
TEST(SeveralInputs, AnOutputThatIsAnInputIsRefusedAndTheSurveyKept) {
  Delivery d;
  const std::string a = d.write("x/S.KVX", survey("調査A", "No.1", 20));
  const std::string asXml = d.write("x/T.XML", survey("調査T", "No.1", 20));
  const std::string asPdf = d.write("x/U.pdf", survey("調査U", "No.1", 20));
  const std::string other = d.write("x/V.KVX", survey("調査V", "No.1", 20));
  const std::vector<std::string> inputs = {a, asXml, asPdf, other};
  std::vector<std::string> before;
  for (const std::string& f : inputs) before.push_back(readBytes(f));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"xml", a, "-o", a}, 2},
      {{"csv", a, "-o", d.tmp.file("x/./S.KVX")}, 2},
      {{"sheet", asPdf, "-o", asPdf}, 2},
      {{"xml", other, asXml, "--out-dir", d.tmp.file("x")}, 2},  // T.XML would be written over T.XML
  };
  for (const auto& k : cases) EXPECT_EQ(d.run(k.args).exitCode, k.exitCode) << k.args[0] << " " << k.args[1];
  for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(readBytes(inputs[i]), before[i]) << inputs[i];
  EXPECT_FALSE(fs::exists(d.tmp.file("x/V.XML")));
}

// ----- package -----

// Three surveys of two borings, the second boring first appearing in the middle, and one that
// is 50 m deep, so its chart takes two pages.
struct TwoBorings : Delivery {
  std::vector<std::string> inputs = {write("s1.KVX", survey("第1回検層", "No.1", 30)),
                                     write("s2.KVX", survey("第2孔の検層", "No.2", 50)),
                                     write("s3.KVX", survey("第2回検層", "　No.1 ", 20))};
  std::string memory = tmp.writeCp932("KVXEXCH.INI", [] {
    std::string lines;
    for (int i = 1; i <= 25; ++i) lines += (i == 1 ? std::string("株式会社ケルボラ調査") : i == 21 ? "3.5" : "") + "\r\n";
    return lines;
  }());
  std::string out = tmp.file("delivery");
  CliRun package(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"package"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"-o", out, "--exchange", memory});
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  }
};

TEST(PackageCommand, WritesEachBoringsFolderWithTheDataSheetAndItsPdfTwin) {
  TwoBorings p;
  const std::string dtd = p.tmp.writeBytes("my.dtd", "<!ELEMENT x ANY>\n");
  const CliRun run = p.package({"--dtd", dtd});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(contains(run.err, "must sit beside")) << run.err;
  EXPECT_EQ(filesUnder(p.out),
            (std::vector<std::string>{"BRG0001", "BRG0001/B1317_02.DTD", "BRG0001/TS000001.PDF", "BRG0001/TS000001.XML",
                                      "BRG0001/TS000002.PDF", "BRG0001/TS000002.XML", "BRG0002",
                                      "BRG0002/B1317_02.DTD", "BRG0002/TS000001.PDF", "BRG0002/TS000001.XML",
                                      "GRNDTST.XML"}));
  EXPECT_EQ(readBytes(p.out + "/BRG0002/B1317_02.DTD"), readBytes(dtd));

  struct Expected {
    std::string input, base, survey, boring;
    int chartPages, sheetPages;
  };
  const Expected expected[] = {{p.inputs[0], "BRG0001/TS000001", "第1回検層", "No.1", 1, 1},
                               {p.inputs[2], "BRG0001/TS000002", "第2回検層", "No.1", 1, 1},  // blanks around it
                               {p.inputs[1], "BRG0002/TS000001", "第2孔の検層", "No.2", 2, 2}};
  for (const auto& e : expected) {
    // The XML byte for byte as the xml command writes it, but for the folder it names: the
    // one it was written to,
    const std::string single = p.tmp.file("single.XML");
    ASSERT_EQ(p.run({"xml", e.input, "-o", single, "--exchange", p.memory}).exitCode, 0);
    std::string expectedXml = readCp932(single);
    const std::string noFolder = "<フォルダ名></フォルダ名>";
    ASSERT_TRUE(contains(expectedXml, noFolder));
    expectedXml.replace(expectedXml.find(noFolder), noFolder.size(), "<フォルダ名>" + e.base.substr(0, 7) + "</フォルダ名>");
    // and for the elevation: the boring's own 孔口標高, not the remembered exchange text.
    const std::string noElevation = "<標高></標高>";
    ASSERT_TRUE(contains(expectedXml, noElevation));
    expectedXml.replace(expectedXml.find(noElevation), noElevation.size(), "<標高>0.00</標高>");
    EXPECT_EQ(readCp932(p.out + "/" + e.base + ".XML"), expectedXml) << e.base;

    const std::string pdf = p.out + "/" + e.base + ".PDF";
    const std::string info = pdfInfo(pdf, "-f 1 -l 99");
    EXPECT_TRUE(contains(info, "Pages:           " + std::to_string(e.chartPages + e.sheetPages) + "\n")) << info;
    EXPECT_TRUE(contains(info, "Title:           " + e.survey + " " + e.boring + "\n")) << info;
    EXPECT_TRUE(contains(info, "Encrypted:       no")) << info;
    // The chart's sections on A4 portrait, then the record sheet's pages on A4 landscape.
    for (int page = 1; page <= e.chartPages + e.sheetPages; ++page) {
      const std::string label = "Page    " + std::to_string(page);
      const bool chart = page <= e.chartPages;
      EXPECT_TRUE(contains(info, label + (chart ? " size:  595 x 842 pts (A4)" : " size:  842 x 595 pts (A4)")))
          << label << "\n" << info;
      EXPECT_TRUE(contains(info, label + " rot:   0\n")) << info;
    }
    const std::string chartText = pdfText(pdf, 1, e.chartPages);
    for (const std::string& part : {e.survey, std::string("調 査 名"), std::string("判定(分後)")})
      EXPECT_TRUE(contains(chartText, part)) << e.base << " " << part;
    EXPECT_FALSE(contains(chartText, "地下水検層測定記録")) << e.base;
    const std::string sheetText = pdfText(pdf, e.chartPages + 1, e.chartPages + e.sheetPages);
    for (const std::string& part : {std::string("地下水検層測定記録"), e.survey, "(1/" + std::to_string(e.sheetPages) + ")"})
      EXPECT_TRUE(contains(sheetText, part)) << e.base << " " << part << "\n" << sheetText;
    EXPECT_TRUE(everyFontEmbedded(pdf)) << pdf;
  }
  EXPECT_TRUE(contains(readCp932(p.out + "/BRG0001/TS000001.XML"), "<調査業者名>株式会社ケルボラ調査</調査業者名>"));

  // The summary: base name, survey name, boring number, rows, chart pages, sheet pages.
  EXPECT_TRUE(contains(run.out, "base name")) << run.out;
  EXPECT_TRUE(contains(run.out, "BRG0002/TS000001  第2孔の検層")) << run.out;
  EXPECT_TRUE(contains(run.out, "50    2            2")) << run.out;  // rows, chart pages, sheet pages
  // Again into the same folder, the earlier pairs replaced.
  const CliRun json = p.package({"--json", "--replace"});
  ASSERT_EQ(json.exitCode, 0);
  EXPECT_TRUE(contains(json.err, "B1317_02.DTD")) << json.err;  // the notice without --dtd
  const auto doc = JsonReader::parse(json.out);
  ASSERT_EQ(doc["surveys"].size(), 3u);
  EXPECT_EQ(doc["surveys"][1]["baseName"].text, "BRG0002/TS000001");
  EXPECT_EQ(doc["surveys"][1]["rows"].asInt(), 50);
  EXPECT_EQ(doc["surveys"][1]["chartPages"].asInt(), 2);
  EXPECT_EQ(doc["surveys"][1]["sheetPages"].asInt(), 2);
  EXPECT_EQ(doc["surveys"][2]["baseName"].text, "BRG0001/TS000002");
  EXPECT_TRUE(doc["surveys"][2]["written"].boolean);
}

// Two runs on the same surveys with SOURCE_DATE_EPOCH set write the same bytes: the PDFs take
// their date from it and their identifier from their content.
TEST(PackageCommand, TwoRunsWithSourceDateEpochWriteTheSameBytes) {
  const ScopedEnv epoch("SOURCE_DATE_EPOCH", "1000000000");
  TwoBorings p;
  const std::string first = p.out;
  ASSERT_EQ(p.package().exitCode, 0);
  p.out = p.tmp.file("again");
  ASSERT_EQ(p.package().exitCode, 0);
  const std::vector<std::string> files = filesUnder(first);
  ASSERT_EQ(files, filesUnder(p.out));
  for (const std::string& f : files) {
    if (fs::is_directory(first + "/" + f)) continue;
    EXPECT_EQ(readBytes(first + "/" + f), readBytes(p.out + "/" + f)) << f;
  }
  EXPECT_TRUE(contains(pdfInfo(first + "/BRG0001/TS000001.PDF", "-isodates"), "CreationDate:    2001-09-09T01:46:40"));
  const std::string chart = p.tmp.file("chart.pdf"), again = p.tmp.file("again.pdf");
  ASSERT_EQ(p.run({"chart", p.inputs[0], "-o", chart}).exitCode, 0);
  ASSERT_EQ(p.run({"chart", p.inputs[0], "-o", again}).exitCode, 0);
  EXPECT_EQ(readBytes(chart), readBytes(again));
  EXPECT_NE(readBytes(chart), "");
}

TEST(PackageCommand, SkipsSurveysThatCannotBeDeliveredWithoutUsingTheirNumbers) {
  Delivery d;
  MeasurementRecord noLevel = survey("水位なし", "No.1", 20);
  noLevel.waterLevels[0] = noWaterLevel;
  MeasurementRecord forbidden = survey("①工区の検層", "No.1", 20);
  const std::string good = d.write("a.KVX", survey("良い検層", "No.1", 20));
  const std::string whole = readBytes(good);
  const std::vector<std::string> inputs = {
      d.tmp.writeBytes("b_cut.KVX", whole.substr(0, whole.size() / 2)), d.write("c.KVX", noLevel),
      d.write("d.KVX", forbidden), good, d.tmp.file("missing.KVX"), d.write("e.KVX", survey("次の検層", "No.1", 20))};
  const std::string out = d.tmp.file("delivery");
  std::vector<std::string> args = {"package"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  args.insert(args.end(), {"-o", out, "--json"});
  const CliRun run = d.run(args);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"BRG0001", "BRG0001/TS000001.PDF", "BRG0001/TS000001.XML",
                                                       "BRG0001/TS000002.PDF", "BRG0001/TS000002.XML", "GRNDTST.XML"}));
  EXPECT_TRUE(contains(pdfText(out + "/BRG0001/TS000002.PDF"), "次の検層"));
  for (const char* part : {"b_cut.KVX: skipped: read only in part", "c.KVX: skipped: no water level before injection",
                           "d.KVX: skipped: characters the delivery rules forbid in 調査件名", "missing.KVX: skipped: cannot open"})
    EXPECT_TRUE(contains(run.err, part)) << part << "\n" << run.err;
  const auto doc = JsonReader::parse(run.out);
  ASSERT_EQ(doc["surveys"].size(), 6u);
  EXPECT_FALSE(doc["surveys"][2]["written"].boolean);
  EXPECT_EQ(doc["surveys"][3]["baseName"].text, "BRG0001/TS000001");

  // Values not of their kind in the remembered exchange texts: every survey is skipped.
  std::string lines;
  for (int i = 1; i <= 25; ++i) lines += std::string(i == 21 ? "abc" : i == 23 ? "25:99" : "") + "\r\n";
  const std::string memory = d.tmp.writeCp932("bad.INI", lines);
  const std::string out2 = d.tmp.file("delivery2");
  const CliRun mistyped = d.run({"package", good, "-o", out2, "--exchange", memory});
  EXPECT_EQ(mistyped.exitCode, 3);
  EXPECT_TRUE(contains(mistyped.err, "values not of their kind in 電気抵抗測定_食塩濃度, 電気抵抗測定_測定開始時間"))
      << mistyped.err;
  EXPECT_EQ(filesUnder(out2), std::vector<std::string>{});
}

// Empty cells inside the data rows are delivered as measured zeros: package and xml name
// them on the error stream (and package in its summary), and still write.
TEST(PackageCommand, NamesEmptyCellsInsideTheDataAndStillWrites) {
  Delivery d;
  MeasurementRecord holed = survey("空欄のある検層", "No.1", 20);
  holed.resistivity[6][3] = 0.0f;  // row 7, 10分後
  holed.depths[9] = 0.0f;          // row 10, depth
  const std::string in = d.write("a.KVX", holed);
  const std::string warning = "empty cells in the data rows are written as measured 0.00: row 7 10分後, row 10 depth (2 in all)";
  const std::string out = d.tmp.file("delivery");
  const CliRun run = d.run({"package", in, "-o", out, "--json"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(contains(run.err, "a.KVX: " + warning)) << run.err;
  const auto doc = JsonReader::parse(run.out);
  ASSERT_EQ(doc["surveys"].size(), 1u);
  ASSERT_EQ(doc["surveys"][0]["warnings"].size(), 1u);
  EXPECT_EQ(doc["surveys"][0]["warnings"][0].text, warning);
  EXPECT_TRUE(fs::exists(out + "/BRG0001/TS000001.XML"));

  const std::string xml = d.tmp.file("a.XML");
  const CliRun single = d.run({"xml", in, "-o", xml});
  EXPECT_EQ(single.exitCode, 0) << single.err;
  EXPECT_TRUE(contains(single.err, "warning: " + in + ": " + warning)) << single.err;
  EXPECT_TRUE(fs::exists(xml));
  // A survey without holes says nothing of the kind.
  const CliRun clean = d.run({"xml", d.write("b.KVX", survey("検層", "No.1", 20)), "-o", d.tmp.file("b.XML")});
  EXPECT_FALSE(contains(clean.err, "empty cells")) << clean.err;
}

TEST(PackageCommand, AFailedWriteLeavesNothingHalfWritten) {
  // The PDF of the pair cannot replace what stands at its name: its XML is taken back, the
  // next survey of that boring takes the same number (and fails the same way), the other
  // boring goes on.
  {
    TwoBorings p;
    fs::create_directories(p.out + "/BRG0001/TS000001.PDF");
    const CliRun run = p.package();
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "cannot write")) << run.err;
    EXPECT_FALSE(fs::exists(p.out + "/BRG0001/TS000001.XML"));
    EXPECT_EQ(filesUnder(p.out), (std::vector<std::string>{"BRG0001", "BRG0001/TS000001.PDF", "BRG0002",
                                                           "BRG0002/TS000001.PDF", "BRG0002/TS000001.XML",
                                                           "GRNDTST.XML"}));
    // The management file lists the pair that was written, and nothing of the one that was not.
    const ManagementRead listed = readManagementFile(p.out + "/GRNDTST.XML");
    ASSERT_EQ(listed.outcome, ManagementRead::Outcome::Read);
    const ManagementFile management(listed.root);
    EXPECT_EQ(management.listedFolders(), (std::set<std::string>{"BRG0002"}));
    EXPECT_EQ(management.numbersListed("BRG0002"), (std::set<int>{1}));
  }
  // An output folder that cannot be made: nothing at all.
  {
    TwoBorings p;
    const std::string file = p.tmp.writeBytes("plain", "x");
    p.out = file + "/delivery";
    EXPECT_EQ(p.package().exitCode, 1);
    EXPECT_EQ(readBytes(file), "x");
  }
}

TEST(PackageCommand, AReadOnlyOutputFolderLeavesNothingBehind) {
  // The protection holds only for a user other than root: as root the tool runs as nobody.
  if (!unprivilegedRunsHold()) GTEST_SKIP() << "nobody cannot reach the batch tool in this build tree";
  TwoBorings p;
  chmod(p.tmp.path().c_str(), 0755);
  fs::create_directories(p.out);
  chmod(p.out.c_str(), 0555);
  std::vector<std::string> args = {"package"};
  args.insert(args.end(), p.inputs.begin(), p.inputs.end());
  args.insert(args.end(), {"-o", p.out, "--exchange", p.memory, "--settings", p.settings});
  const CliRun run = runCliUnprivileged(args);
  chmod(p.out.c_str(), 0755);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(contains(run.err, "cannot make the folder")) << run.err;
  EXPECT_EQ(filesUnder(p.out), std::vector<std::string>{});
}

// True when some font of the PDF is not one of the IPA faces: the one that drew a character
// they lack (its text alone would read back even from a missing-glyph box).
bool drawsWithAFaceBesideIpa(const std::string& pdf) {
  std::istringstream lines(toolOutput("pdffonts " + shellQuoted(pdf)));
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n)
    if (n >= 2 && !line.empty() && line.find("IPA") == std::string::npos) return true;
  return false;
}

TEST(PackageCommand, ACharacterThePageFacesLackStillReachesThePdf) {
  // "∑" is a character of code page 932 that the IPA faces do not hold: the page goes
  // through the Qt module, which finds a face for it. In a package that happens for the one
  // survey, on the main thread, while the others are drawn side by side; every twin keeps its
  // number and its texts.
  Delivery d;
  MeasurementRecord sum = survey("総和の検層", "No.1", 20);
  sum.timeLabels[2] = "∑5分後";
  const std::vector<std::string> inputs = {d.write("a.KVX", survey("前の検層", "No.1", 20)), d.write("b.KVX", sum),
                                           d.write("c.KVX", survey("後の検層", "No.1", 20))};
  const std::string chart = d.tmp.file("sum.pdf");
  ASSERT_EQ(d.run({"chart", inputs[1], "-o", chart}).exitCode, 0);
  EXPECT_TRUE(contains(pdfText(chart), "∑5分後")) << pdfText(chart);
  EXPECT_TRUE(drawsWithAFaceBesideIpa(chart));

  const std::string out = d.tmp.file("delivery");
  std::vector<std::string> args = {"package"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  args.insert(args.end(), {"-o", out});
  const CliRun run = d.run(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::pair<const char*, const char*> twins[] = {{"/BRG0001/TS000001.PDF", "前の検層"},
                                                       {"/BRG0001/TS000002.PDF", "∑5分後"},
                                                       {"/BRG0001/TS000003.PDF", "後の検層"}};
  for (const auto& [file, text] : twins) {
    const std::string pdf = pdfText(out + file);
    EXPECT_TRUE(contains(pdf, text)) << file << "\n" << pdf;
  }
  EXPECT_TRUE(contains(pdfText(out + "/BRG0001/TS000002.PDF"), "総和の検層"));
  EXPECT_TRUE(drawsWithAFaceBesideIpa(out + "/BRG0001/TS000002.PDF"));
  EXPECT_FALSE(drawsWithAFaceBesideIpa(out + "/BRG0001/TS000001.PDF"));
}

// The surveys are drawn a few per processor ahead of the writing: the memory a run holds
// does not grow with the number of surveys delivered. On two processors, as `taskset -c 0,1`
// starts the tool, so that the count of threads does not depend on the machine.
TEST(PackageCommand, MemoryStaysBoundedHoweverManySurveys) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "fewer than two processors";
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int c = 0, n = 0; c < CPU_SETSIZE && n < 2; ++c)
    if (CPU_ISSET(c, &before)) CPU_SET(c, &two), ++n;
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  Delivery d;
  const std::string one = d.write("one.KVX", survey("長い検層", "No.1", 200));
  auto peakOf = [&](int surveys) {
    const std::string in = d.tmp.file("in" + std::to_string(surveys));
    fs::create_directories(in);
    for (int i = 0; i < surveys; ++i) fs::copy_file(one, in + "/S" + std::to_string(1000 + i) + ".KVX");
    const CliRun run = d.run({"package", in, "-o", d.tmp.file("out" + std::to_string(surveys))});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.peakKb;
  };
  const long few = peakOf(8), many = peakOf(80);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_LT(many, few + 4 * 1024) << "KB for 8 surveys: " << few;
}

TEST(PackageCommand, RefusesBadArgumentsBeforeWritingAnything) {
  TwoBorings p;
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"package", p.inputs[0]}, 2},
      {{"package", "-o", p.out}, 2},
      {{"package", p.inputs[0], "-o", p.out, "--dtd", p.tmp.file("missing.dtd")}, 3},
      {{"package", p.inputs[0], "-o", p.out, "--exchange", p.tmp.file("missing.INI")}, 3},
      {{"package", p.tmp.file("no-such-folder/"), "-o", p.out}, 3},
  };
  for (const auto& k : cases) EXPECT_EQ(p.run(k.args).exitCode, k.exitCode) << k.args.back();
  EXPECT_FALSE(fs::exists(p.out));
}

}  // namespace
}  // namespace kelvora::test
