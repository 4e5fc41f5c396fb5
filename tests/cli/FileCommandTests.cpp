/*
 * Runs the batch tool through runCli and checks what a caller sees: exit code, standard output,
 * error text and files written. The cases agree on the codes: 0 for a complete run, 1 for an
 * output that cannot be written, 2 for wrong usage, 3 for input read only in part. They share the
 * read-only sample file and nothing else; tests that create files use a TempFolder of their own.
 */
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "core/text/Codec.h"

namespace kelvora {
namespace {

using test::runCli;

// The show, convert and csv tests all pin values from this one file, so an edit to the sample can
// break each of them.
const std::string kSample = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(CliShow, PrintsTheSampleSurveyAsJson) {
  const auto run = runCli({"show", kSample});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Rows count from zero here: depths start at 3.5 and step by 0.5, so row 53 is 3.5 + 53 * 0.5 =
  // 30, the depth of the last layer checked below.
  for (const char* part : {"{\"version\":\"KVR003\",\"complete\":true,", "\"surveyName\":\"○○地区地下水調査業務\"",
                           "\"chartName\":\"地下水検層解析図\\r\\n（No.1孔）\"", "\"lastRow\":53,\"rowSpan\":53,",
                           "\"waterLevels\":[3.05,3.02,", "\"timeLabels\":[\"投入前\",\"投入直後\",\"5分後\"",
                           "\"depths\":[3.5,4,4.5,", "\"depthTicks\":[10,1,5]", "\"resistivityUnit\":\"kΩ･cm\"",
                           "\"columnStyles\":[{\"lineStyle\":0,\"colorIndex\":0,\"lineWidth\":2,\"marker\":\"なし\","
                           "\"markerSize\":6,\"drawn\":1}",
                           "\"layers\":[{\"depth\":1.5,\"name\":\"表土\"},"}) {
    EXPECT_TRUE(contains(run.out, part)) << part;
  }
  // The closing brackets matter: they pin this layer as the last one and the layer list as the
  // last member of its object.
  EXPECT_TRUE(contains(run.out, "{\"depth\":30,\"name\":\"泥岩\"}]}"));
}

TEST(CliShow, ReportsAPartReadWithExitThreeAndStillPrints) {
  test::TempFolder dir;
  const std::string bytes = test::readBytes(kSample);
  const std::string cut = dir.writeBytes("cut.KVX", bytes.substr(0, bytes.size() / 2));
  const auto run = runCli({"show", cut});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_TRUE(contains(run.out, "\"complete\":false")) << run.out;
  EXPECT_TRUE(contains(run.out, "\"layers\":[]")) << "a part read follows no stratum link";
  // A file that is not there reads as nothing: the empty record, not complete.
  const auto missing = runCli({"show", dir.file("none.KVX")});
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_TRUE(contains(missing.out, "{\"version\":null,\"complete\":false,")) << missing.out;
  EXPECT_TRUE(contains(missing.err, "no such file")) << missing.err;
}

TEST(CliConvert, WritesTheCurrentLayoutAndRefusesPartReads) {
  test::TempFolder dir;
  // The old layout keeps one line per series, a label and then its readings. Conversion turns that
  // into one line per depth.
  const std::string old = dir.writeBytes(
      "old.KVX", encodeCp932("\"旧調査\",\"B-9\",30,2,2,2.5,0\r\n\"前\",5,5.1\r\n\"直後\",0.5,0.6\r\n"));
  const auto run = runCli({"convert", old, "-o", dir.file("new.KVX")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string out = decodeCp932(test::readBytes(dir.file("new.KVX")));
  // rfind with position 0 can match only at the start, so this tests a prefix without searching
  // the rest.
  EXPECT_EQ(out.rfind("\"KVR003\",\"旧調査\",\"B-9\",30,0\r\n\"1/200\",35,30,1\r\n", 0), 0u) << out;
  // The first readings of both series, 5 and 0.5, meet on the row for depth 30, and eight zeros
  // fill the row up to ten values. The second readings, 5.1 and 0.6, follow at 29.75.
  EXPECT_TRUE(contains(out, "\r\n30,5,0.5,0,0,0,0,0,0,0,0\r\n29.75,5.1,0.6,"));

  const auto same = runCli({"convert", kSample, "-o", dir.file("same.KVX")});
  ASSERT_EQ(same.exitCode, 0) << same.err;
  // The sample is already in the current layout, so converting it must give back the same bytes,
  // line ends and number formats included.
  EXPECT_EQ(test::readBytes(dir.file("same.KVX")), test::readBytes(kSample));

  const std::string cut = dir.writeBytes("cut.KVX", test::readBytes(kSample).substr(0, 300));
  EXPECT_EQ(runCli({"convert", cut, "-o", dir.file("cut-out.KVX")}).exitCode, 3);
  // Besides the exit code, no data may reach the output, or a shortened record could later pass
  // for a whole one.
  EXPECT_TRUE(test::readBytes(dir.file("cut-out.KVX")).empty());
  // The parent folders do not exist and the tool is not expected to create them.
  EXPECT_EQ(runCli({"convert", kSample, "-o", dir.file("no/such/dir/x.KVX")}).exitCode, 1);
}

TEST(CliCsv, WritesTheGridTableAsTheWindowDoesAndRefusesPartReads) {
  test::TempFolder dir;
  const auto run = runCli({"csv", kSample, "-o", dir.file("sample.CSV")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string text = decodeCp932(test::readBytes(dir.file("sample.CSV")));
  EXPECT_EQ(text.rfind("No.,深度(m),投入前,投入直後,5分後,", 0), 0u) << text.substr(0, 80);
  // The water level row has no depth of its own, hence the empty second cell.
  EXPECT_TRUE(contains(text, "\r\n孔内水位,,3.05,3.02,"));
  // The table numbers its rows from 1, so row 54 is the one that show calls lastRow 53.
  EXPECT_TRUE(contains(text, "\r\n54,30.00,"));
  const std::string cut = dir.writeBytes("cut.KVX", test::readBytes(kSample).substr(0, 300));
  EXPECT_EQ(runCli({"csv", cut, "-o", dir.file("cut.CSV")}).exitCode, 3);
  EXPECT_TRUE(test::readBytes(dir.file("cut.CSV")).empty());
  EXPECT_EQ(runCli({"csv", kSample, "-o", ""}).exitCode, 2);
}

TEST(CliStrata, PrintsTheLayersOfEachKind) {
  test::TempFolder dir;
  const std::string bor = dir.writeBytes("a.BOR", encodeCp932("RZK Lv305\r\n2000 1.50 粘性土 x\r\n2000 4.2 砂\r\n"));
  const auto run = runCli({"strata", bor});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Comparing the whole output also proves that the trailing x is dropped and 1.50 is printed as
  // 1.5.
  EXPECT_EQ(run.out, "{\"layers\":[{\"depth\":1.5,\"name\":\"粘性土\"},{\"depth\":4.2,\"name\":\"砂\"}]}\n");
  const std::string other = dir.writeBytes("b.BOR", "RZK Lv305 2005\r\n");
  EXPECT_EQ(runCli({"strata", other}).exitCode, 3);

  const std::string fixtures = std::string(KELVORA_FIXTURES_DIR) + "/strata/";
  const auto bed = runCli({"strata", fixtures + "BED0300.XML"});
  ASSERT_EQ(bed.exitCode, 0) << bed.err;
  EXPECT_EQ(bed.out,
            "{\"layers\":[{\"depth\":1.5,\"name\":\"表土\"},{\"depth\":4.8,\"name\":\"髙位段丘礫層\"},"
            "{\"depth\":9,\"name\":\"凝灰岩\"}]}\n");
  const auto old = runCli({"strata", fixtures + "BED0100.XML"});
  EXPECT_EQ(old.exitCode, 3);
  EXPECT_TRUE(contains(old.err, "1.00")) << old.err;
  const auto cut = runCli({"strata", fixtures + "BEDCUT.XML"});
  EXPECT_EQ(cut.exitCode, 3) << "a damaged file is read only in part";
  EXPECT_TRUE(contains(cut.out, "\"name\":\"粘性土\"")) << cut.out;

  // An entity reference is never expanded: the file was read only in part, and says why. An
  // encoding that is not read is named.
  const std::string layer = "<コア情報><工学的地質区分名現場土質名><工学的地質区分名現場土質名_下端深度>2</工学的地質区分名現場土質名_下端深度>"
                            "<工学的地質区分名現場土質名_工学的地質区分名現場土質名>A&xxe;B</工学的地質区分名現場土質名_工学的地質区分名現場土質名>"
                            "</工学的地質区分名現場土質名></コア情報></ボーリング情報>";
  // The layer text closes the root element, so each caller has to open it first. Here the entity
  // is declared as x; expanding it would give the name AxB.
  const auto entity = runCli({"strata", dir.writeBytes("BED1.XML", encodeCp932("<!DOCTYPE ボーリング情報 [<!ENTITY xxe \"x\">]>"
                                                                                "<ボーリング情報 DTD_version=\"4.00\">" + layer))});
  EXPECT_EQ(entity.exitCode, 3);
  EXPECT_TRUE(contains(entity.err, "entity")) << entity.err;
  // The content is plain ASCII, so it is the declared encoding name alone that leads to the
  // refusal.
  const auto euc = runCli({"strata", dir.writeBytes("BED2.XML", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a/>")});
  EXPECT_EQ(euc.exitCode, 3);
  EXPECT_TRUE(contains(euc.err, "\"EUC-JP\"")) << euc.err;
  const auto utf8 = runCli({"strata", dir.writeBytes("BED3.XML", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                                  "<ボーリング情報 DTD_version=\"4.00\">" + layer)});
  EXPECT_EQ(utf8.exitCode, 3) << "the entity again";
  // The text on both sides of the reference is kept and only the reference drops out: A&xxe;B
  // becomes AB.
  EXPECT_TRUE(contains(utf8.out, "\"name\":\"AB\"")) << utf8.out;
}

TEST(CliUsage, AnswersHelpVersionAndUsageErrors) {
  const auto help = runCli({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(contains(help.out, "show FILE.KVX"));
  const auto version = runCli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(contains(version.out, "kelvora-cli 1."));
  // In order: no command, an unknown one, a missing file, one file too many, convert without -o,
  // an unknown option, and an option lacking its value.
  const std::vector<std::vector<std::string>> bad = {
      {}, {"frobnicate"}, {"show"}, {"show", "a", "b"}, {"convert", kSample}, {"show", kSample, "--bogus"},
      {"show", kSample, "--settings"}};
  for (const auto& args : bad) {
    const auto run = runCli(args);
    // The first case has no arguments, so args[0] may be read only after the empty check.
    EXPECT_EQ(run.exitCode, 2) << (args.empty() ? "" : args[0]);
    EXPECT_FALSE(run.err.empty());
  }
}

TEST(CliSettings, TakesTheSharedValuesFromTheSettingsFileGiven) {
  test::TempFolder dir;
  const std::string settings = dir.writeBytes("s.INI", encodeCp932("Tani2=Ω･m\r\nBEDcoefficient=1\r\n"));
  const std::string old = dir.writeBytes("old.KVX", encodeCp932("\"x\",\"y\",30,1,1,2.5,0\r\n\"前\",5\r\n"));
  const auto run = runCli({"show", old, "--settings", settings});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The unit text appears nowhere in the old record and differs from the sample's kΩ･cm, which
  // shows that the settings file was used.
  EXPECT_TRUE(contains(run.out, "\"resistivityUnit\":\"Ω･m\",\"conversionFactor\":1")) << run.out;
}

}  // namespace
}  // namespace kelvora
