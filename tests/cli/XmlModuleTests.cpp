// The batch tool reads XML through its XML module, loaded only when a command meets an XML
// document: a survey whose linked stratum file is a boring exchange document gets its layers
// through it, and a tool without the module says so, reads everything else as before, and
// checks no delivery folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "CliTestSupport.h"
#include "core/text/FileIO.h"

namespace kelvora::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The sample survey, its stratum link turned to a boring exchange document beside it.
struct SurveyWithExchangeStrata {
  TempFolder dir;
  std::string settings = dir.writeBytes("KVRSET.INI", "");
  std::string survey;
  std::string exchange = dir.file("BED0400.XML");
  SurveyWithExchangeStrata() {
    std::string bytes = readBytes(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX");
    const std::size_t at = bytes.find("sample.CLM");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) bytes.replace(at, 10, "BED0400.XML");
    survey = dir.writeBytes("survey.KVX", bytes);
    fs::copy_file(std::string(KELVORA_FIXTURES_DIR) + "/strata/BED0400.XML", exchange);
  }
};

constexpr const char* kFirstLayer = "\"layers\":[{\"depth\":1.2,\"name\":\"盛土\"}";
constexpr const char* kModuleMissing =
    "kelvora-cli: the XML module (kelvora-cli-xml.so) cannot be loaded: not installed beside the tool; "
    "XML documents are not read\n";

TEST(XmlModule, TheLinkedExchangeDocumentIsReadThroughItForTheRecordAndTheChart) {
  SurveyWithExchangeStrata s;
  const CliRun show = runCli({"show", s.survey});
  ASSERT_EQ(show.exitCode, 0) << show.err;
  EXPECT_TRUE(contains(show.out, kFirstLayer)) << show.out;
  const std::string pdf = s.dir.file("chart.pdf");
  const CliRun chart = runCli({"chart", s.survey, "-o", pdf, "--settings", s.settings});
  ASSERT_EQ(chart.exitCode, 0) << chart.err;
  EXPECT_EQ(chart.err, "");
  EXPECT_TRUE(contains(toolOutput("pdftotext " + shellQuoted(pdf) + " - 2>/dev/null"), "盛土"))
      << "the chart lacks the layers of the exchange document";

  // A package reads its surveys side by side: the module is loaded on a worker.
  std::string memory;
  for (int i = 1; i <= 25; ++i) memory += (i == 1 ? "Kelvora" : "") + std::string("\r\n");
  const std::string exchange = s.dir.writeBytes("KVXEXCH.INI", memory);
  const std::string delivery = s.dir.file("delivery");
  const CliRun package = runCli({"package", s.survey, s.survey, "-o", delivery, "--exchange", exchange, "--settings", s.settings});
  ASSERT_EQ(package.exitCode, 0) << package.err;
  int charts = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(delivery, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".PDF") continue;
    ++charts;
    EXPECT_TRUE(contains(toolOutput("pdftotext -f 1 -l 1 " + shellQuoted(it->path().string()) + " - 2>/dev/null"), "盛土"))
        << it->path() << " lacks the layers of the exchange document";
  }
  EXPECT_EQ(charts, 2);
}

TEST(XmlModule, WithoutItTheToolSaysSoWhenItMeetsXmlAndReadsTheRestAsBefore) {
  SurveyWithExchangeStrata s;
  const std::string alone = s.dir.file("kelvora-cli");
  fs::copy_file(KELVORA_CLI_PATH, alone);

  const CliRun strata = runCliAt(alone, {"strata", s.exchange});
  EXPECT_EQ(strata.exitCode, 3);
  EXPECT_EQ(strata.out, "{\"layers\":[]}\n");
  EXPECT_EQ(strata.err, std::string(kModuleMissing) + "kelvora-cli: " + s.exchange +
                            ": XML, which is not read without the XML module\n");

  // The survey itself is read; its layers stay empty, and the run says why.
  const CliRun show = runCliAt(alone, {"show", s.survey});
  EXPECT_EQ(show.exitCode, 0);
  EXPECT_TRUE(contains(show.out, "\"layers\":[]")) << show.out;
  EXPECT_EQ(show.err, kModuleMissing);

  // A delivery folder is not checked at all, rather than every document in it reported as not
  // well-formed.
  const std::string delivery = s.dir.file("delivery");
  fs::create_directory(delivery);
  fs::copy_file(std::string(KELVORA_FIXTURES_DIR) + "/delivery/GRNDTST.XML", delivery + "/GRNDTST.XML");
  const CliRun check = runCliAt(alone, {"check", delivery});
  EXPECT_EQ(check.exitCode, 3);
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.err, std::string(kModuleMissing) + "kelvora-cli: " + delivery +
                           ": not checked: its XML documents are not read without the XML module\n");

  // A run that meets no XML needs no module and says nothing.
  const std::string sample = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";
  const CliRun chart = runCliAt(alone, {"chart", sample, "-o", s.dir.file("sample.pdf"), "--settings", s.settings});
  EXPECT_EQ(chart.exitCode, 0);
  EXPECT_EQ(chart.err, "");
  EXPECT_TRUE(fileExists(s.dir.file("sample.pdf")));
}

}  // namespace
}  // namespace kelvora::test
