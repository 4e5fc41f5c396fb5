/*
 * Runs the batch tool's analyse command on the sample measurement and checks its exit code and the
 * JSON it prints. Each test writes a settings file into its own temporary folder, and the runs
 * that reach the analysis get it through --settings, so AutoJudge is under the test's control. The
 * output is parsed and its arrays are checked against lastRow, the index of the last row. Analyse
 * results are matched to depths by row index, with the depths taken from a separate run of show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "MiniJson.h"

namespace kelvora {
namespace {

using test::CliRun;
using test::TempFolder;
using test::runCli;
using testjson::Json;
using testjson::JsonReader;

const std::string kSample = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";

// Depths of the sample's rows, from show.
std::vector<double> sampleDepths(const std::string& settings) {
  // The same settings file as the analyse run is passed, so both runs read the sample alike and
  // row i means the same row in both.
  const Json rec = JsonReader::parse(runCli({"show", kSample, "--settings", settings}).out);
  std::vector<double> depths;
  for (const Json& d : rec["depths"].items) depths.push_back(d.number);
  return depths;
}

TEST(AnalyseCommand, JudgesBothFlowLayersOfTheSample) {
  TempFolder tmp;
  // The factory settings, whatever an application folder on this machine holds.
  const std::string settings = tmp.writeBytes("KVRSET.INI", "AutoJudge=1\r\n");
  const CliRun r = runCli({"analyse", kSample, "--settings", settings});
  ASSERT_EQ(r.exitCode, 0);
  const Json j = JsonReader::parse(r.out);
  EXPECT_TRUE(j["complete"].boolean);
  EXPECT_EQ(j["kind"].asInt(), 0);
  const int lastRow = j["lastRow"].asInt();
  // lastRow is an index, so the arrays below hold lastRow + 1 entries; at least two rows are
  // required.
  ASSERT_GE(lastRow, 1);
  EXPECT_EQ(j["plotValues"].size(), static_cast<std::size_t>(lastRow + 1));
  for (const Json& row : j["plotValues"].items) EXPECT_EQ(row.size(), 10u);
  for (const char* key : {"flowClass", "smoothedClass", "flowDirection", "latentCount"})
    EXPECT_EQ(j[key].size(), static_cast<std::size_t>(lastRow + 1)) << key;
  EXPECT_GE(j["dataMax"].number, 1.0);
  EXPECT_EQ(j["axisMax"].number, j["dataMax"].number);  // the sample's axis is automatic

  // Every judged column reads one of the four minutes, in increasing column order.
  const Json& judged = j["judgement"];
  ASSERT_FALSE(judged.items.empty());
  // Starting at 1 with a strict comparison means the first judged column must be 2 or higher, and
  // a repeated or falling column number fails.
  int previousColumn = 1;
  for (const Json& c : judged.items) {
    EXPECT_GT(c["column"].asInt(), previousColumn);
    previousColumn = c["column"].asInt();
    const int m = c["minute"].asInt();
    EXPECT_TRUE(m == 30 || m == 60 || m == 120 || m == 240) << m;
    EXPECT_EQ(c["levels"].size(), static_cast<std::size_t>(lastRow + 1));
  }

  // Rows reaching the latent threshold lie in the two flow layers and in both of them.
  const std::vector<double> depths = sampleDepths(settings);
  // An assertion rather than an expectation, because the loop below indexes depths by analyse's
  // row numbers.
  ASSERT_EQ(depths.size(), static_cast<std::size_t>(lastRow + 1));
  bool upper = false, lower = false;
  for (int i = 0; i <= lastRow; ++i) {
    if (j["latentCount"][i].asInt() == 0) continue;
    const double d = depths[i];
    EXPECT_TRUE((d >= 7.5 && d <= 11) || (d >= 17.5 && d <= 21.5)) << "latent hit at " << d << " m";
    // The bands here are narrower than the allowed ones above: a hit at 7.8 m is accepted but does
    // not count as finding the upper layer, while one at 9 m does both.
    upper = upper || (d >= 8.5 && d <= 10);
    lower = lower || (d >= 18.5 && d <= 20.5);
  }
  EXPECT_TRUE(upper);
  EXPECT_TRUE(lower);
  // Judged rows are marked in the judgement of every minute too.
  for (const Json& c : judged.items) {
    bool any = false;
    for (const Json& level : c["levels"].items) any = any || level.asInt() > 0;
    EXPECT_TRUE(any) << "minute " << c["minute"].asInt();
  }
}

// Pairs the word given to --kind with the number expected in the JSON.
struct KindCase {
  const char* kind;
  int expected;
};

TEST(AnalyseCommand, OtherKindsAreNotJudged) {
  TempFolder tmp;
  // Automatic judgement is switched on, so an empty judgement below is due to the kind and not to
  // the settings.
  const std::string settings = tmp.writeBytes("KVRSET.INI", "AutoJudge=1\r\n");
  for (const KindCase c : {KindCase{"measured", 1}, KindCase{"recovery", 2}}) {
    const CliRun r = runCli({"analyse", kSample, "--kind", c.kind, "--settings", settings});
    ASSERT_EQ(r.exitCode, 0) << c.kind;
    const Json j = JsonReader::parse(r.out);
    EXPECT_EQ(j["kind"].asInt(), c.expected);
    EXPECT_TRUE(j["judgement"].items.empty()) << c.kind;
    for (const Json& n : j["latentCount"].items) EXPECT_EQ(n.asInt(), 0) << c.kind;
    if (c.expected == 2) {
      // Ratios: column 0 is not plotted, and the sample recovers to about its starting value.
      for (const Json& row : j["plotValues"].items) EXPECT_EQ(row[0].number, 0.0);
      // A ratio of about 1 means full recovery, so a maximum above 2 would suggest that plain
      // values were plotted instead.
      EXPECT_LE(j["dataMax"].number, 2.0);
    }
  }
}

TEST(AnalyseCommand, AutomaticJudgementOffGivesNoJudgement) {
  TempFolder tmp;
  const std::string settings = tmp.writeBytes("KVRSET.INI", "AutoJudge=0\r\n");
  // The kind is not one of the two that go unjudged in the test above, which leaves AutoJudge=0 as
  // the reason for the empty result.
  const CliRun r = runCli({"analyse", kSample, "--kind", "change", "--settings", settings});
  ASSERT_EQ(r.exitCode, 0);
  const Json j = JsonReader::parse(r.out);
  EXPECT_TRUE(j["judgement"].items.empty());
  for (const Json& n : j["latentCount"].items) EXPECT_EQ(n.asInt(), 0);
}

TEST(AnalyseCommand, PartlyReadFileStillPrintsItsValues) {
  TempFolder tmp;
  const std::string settings = tmp.writeBytes("KVRSET.INI", "AutoJudge=1\r\n");
  const std::string whole = test::readBytes(kSample);
  // Guards against an unreadable sample, which would make the cut file empty and test something
  // else.
  ASSERT_GT(whole.size(), 100u);
  // Multiplying before dividing keeps the cut near two thirds: 300 bytes give 200.
  const std::string cut = tmp.writeBytes("cut.KVX", whole.substr(0, whole.size() * 2 / 3));
  const CliRun r = runCli({"analyse", cut, "--settings", settings});
  // Exit code 3 reports the incomplete input, yet the JSON is still printed and its row count
  // still agrees with lastRow.
  EXPECT_EQ(r.exitCode, 3);
  const Json j = JsonReader::parse(r.out);
  EXPECT_FALSE(j["complete"].boolean);
  EXPECT_EQ(j["plotValues"].size(), static_cast<std::size_t>(j["lastRow"].asInt() + 1));
}

struct FailCase {
  std::vector<std::string> args;
  int exitCode;
};

TEST(AnalyseCommand, RefusesBadArgumentsAndMissingFiles) {
  TempFolder tmp;
  const std::string settings = tmp.writeBytes("KVRSET.INI", "");
  // In order: no file, two files, an unknown kind, --kind without its value, and an unknown
  // option. The last argument labels a failing case.
  const FailCase cases[] = {
      {{"analyse"}, 2},
      {{"analyse", kSample, kSample}, 2},
      {{"analyse", kSample, "--kind", "ratio"}, 2},
      {{"analyse", kSample, "--kind"}, 2},
      {{"analyse", kSample, "--colour", "red"}, 2},
  };
  for (const auto& c : cases) {
    const CliRun r = runCli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
    // A refused command line leaves standard output empty, so a caller never takes a refusal for a
    // result.
    EXPECT_TRUE(r.out.empty()) << c.args.back();
  }
  // A measurement file that is not there prints the analysis of the empty record.
  const CliRun missing = runCli({"analyse", tmp.file("none.KVX"), "--settings", settings});
  EXPECT_EQ(missing.exitCode, 3);
  // rfind() with position 0 tests the start of the text: it can match just there, so "complete"
  // has to be the first key.
  EXPECT_EQ(missing.out.rfind("{\"complete\":false,", 0), 0u) << missing.out;
}

}  // namespace
}  // namespace kelvora
