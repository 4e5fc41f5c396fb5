/*
 * Checks how soil layers get from a boring exchange document into the layer slots of a
 * MeasurementRecord. Two tests go through readStratumFile with files on disk, so telling the kind
 * of file is covered as well; the last hands text straight to readBoringExchange and looks at its
 * outcome. The case loops start from a record with every slot already filled, because in a fresh
 * record a cleared slot and an untouched one would look the same. The reported kind or outcome is
 * then compared with what is left in the slots.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/strata/BoringExchange.h"
#include "core/strata/StratumFile.h"
#include "core/text/Codec.h"

namespace kelvora {
namespace {

std::string fixture(const std::string& name) { return std::string(KELVORA_FIXTURES_DIR) + "/strata/" + name; }

// Slot s starts at depth 100 + s, so slot 0 holds 100 and slot 3 holds 103. A 100 still there
// after a read shows that the table was left alone; a 0 shows that the reader cleared the slot.
MeasurementRecord markedRecord() {
  MeasurementRecord rec;
  for (int s = 0; s < kLayerSlots; ++s) rec.setLayer(s, {100.0f + static_cast<float>(s), "元"});
  return rec;
}

TEST(BoringExchange, ReadsTheLayerBlocksOfEachVersion) {
  struct Case {
    const char* file;
    StratumFileKind kind;
    std::string version;
    std::vector<StratumLayer> first;  // the first slots
    int layers;                       // slots with a layer; the rest cleared
    bool whole = true;
  };
  const Case cases[] = {
      // 4.00: the engineering-geology blocks, not the rock-soil block before them; 25 blocks, 20 taken;
      // names with code page 932 characters that a Shift_JIS decoder rejects.
      {"BED0400.XML", StratumFileKind::BoringExchange, "4.00",
       {{1.2f, "盛土"}, {2.4f, "①砂礫（髙位段丘堆積物）"}, {3.6f, "粘性土"}}, 20},
      {"BED0300.XML", StratumFileKind::BoringExchange, "3.00",
       {{1.5f, "表土"}, {4.8f, "髙位段丘礫層"}, {9.0f, "凝灰岩"}}, 3},
      // 2.x leaves names empty, or leaves the name element out.
      {"BED0210.XML", StratumFileKind::BoringExchange, "2.10",
       {{0.8f, "埋土"}, {3.25f, ""}, {7.0f, ""}, {12.4f, "シルト混り砂"}}, 4},
      {"BED0100.XML", StratumFileKind::BoringExchangeNotRead, "1.00", {}, 0},
      // Cut off inside the third block: the two whole blocks and the depth read so far remain.
      {"BEDCUT.XML", StratumFileKind::BoringExchange, "4.00", {{1.1f, "盛土"}, {3.4f, "粘性土"}, {6.0f, ""}}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MeasurementRecord rec = markedRecord();
    const StratumRead r = readStratumFile(fixture(c.file), rec);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.exchangeVersion, c.version);
    EXPECT_EQ(r.whole(), c.whole);
    if (c.kind == StratumFileKind::BoringExchangeNotRead) {
      EXPECT_FALSE(r.tableRead());
      EXPECT_EQ(rec.layerDepths[0], 100.0f) << "a version not read leaves the table";
      continue;
    }
    // Exact float comparison works here because the literals and the decimal text in the file
    // should both round to the nearest float. Reading through a less exact conversion would fail
    // these lines.
    for (std::size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_EQ(rec.layerDepths[i], c.first[i].depth) << i;
      EXPECT_EQ(rec.layerNames[i], c.first[i].name) << i;
    }
    // Both directions are checked at once: slots below c.layers must hold a depth and the rest
    // must be 0. For BED0300.XML slots 0 to 2 are filled, and slot 3 must have lost its mark of
    // 103.
    for (int s = 0; s < kLayerSlots; ++s) EXPECT_EQ(rec.layerDepths[s] != 0.0f, s < c.layers) << "slot " << s;
    // Slot 20 is the first one past the 20 layers taken from the longest file, so its name must be
    // cleared along with its depth.
    EXPECT_EQ(rec.layerNames[20], "");
  }
  MeasurementRecord rec;
  readStratumFile(fixture("BED0400.XML"), rec);
  EXPECT_EQ(rec.layerNames[19], "第20層");
  EXPECT_FLOAT_EQ(rec.layerDepths[19], 24.0f);
}

TEST(BoringExchange, IsKnownByContentWhateverItsNameAndNeverFetchesAnything) {
  test::TempFolder dir;
  // A DTD and an external entity that exist beside the file: neither may be read.
  dir.writeCp932("BED0400.DTD", "<!ENTITY secret \"外から読んだ\">\r\n<!ATTLIST ボーリング情報 DTD_version CDATA \"9.00\">\r\n");
  dir.writeCp932("secret.txt", "外から読んだ");
  // The depth has blanks around it and the name has line breaks and three entity references. The
  // expected 2.5 and 砂 show that both texts are trimmed and that a reference leaves nothing
  // behind, neither its value nor its name.
  const std::string body =
      "<コア情報><岩石土区分><岩石土区分_下端深度> 2.5 </岩石土区分_下端深度>"
      "<岩石土区分_岩石土名>\r\n  砂&secret;&local;&remote;\r\n</岩石土区分_岩石土名></岩石土区分></コア情報></ボーリング情報>\r\n";
  struct Case {
    const char* what;
    const char* name;
    std::string text;
  };
  const std::string local = "file://" + dir.file("secret.txt");
  const Case cases[] = {
      {"a lower-case name and an external DTD named in the DOCTYPE", "bed0001.xml",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE ボーリング情報 SYSTEM \"" + dir.file("BED0400.DTD") +
           "\">\r\n<ボーリング情報 DTD_version=\"3.00\">" + body},
      {"a BOR name, a DTD on the network and external entities", "x.BOR",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE ボーリング情報 SYSTEM \"http://127.0.0.1:9/BED.DTD\" [\r\n"
       "<!ENTITY local SYSTEM \"" + local + "\">\r\n<!ENTITY remote SYSTEM \"http://127.0.0.1:9/x\">\r\n"
       "<!ENTITY % p SYSTEM \"" + local + "\">\r\n%p;\r\n]>\r\n<ボーリング情報 DTD_version=\"3.00\">" + body},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeasurementRecord rec = markedRecord();
    const StratumRead r = readStratumFile(dir.writeCp932(c.name, c.text), rec);
    EXPECT_EQ(r.kind, StratumFileKind::BoringExchange);
    EXPECT_EQ(r.exchangeVersion, "3.00");
    EXPECT_EQ(rec.layerDepths[0], 2.5f);
    EXPECT_EQ(rec.layerNames[0], "砂") << "entities are not substituted";
    EXPECT_EQ(rec.layerDepths[1], 0.0f);
  }
}

TEST(BoringExchange, LeavesOtherXmlAndDamagedBytesToTheOtherRules) {
  struct Case {
    const char* what;
    std::string text;
    BoringExchangeRead::Outcome outcome;
    int wellFormed = 1;  // -1: whichever the parser's own limits decide
  };
  const Case cases[] = {
      {"another XML document", "<?xml version=\"1.0\"?><地下水検層データシート/>", BoringExchangeRead::Outcome::NotExchange},
      {"a boring log", "RZK Lv305\r\n2000 1 砂\r\n", BoringExchangeRead::Outcome::NotExchange},
      {"nothing", "", BoringExchangeRead::Outcome::NotExchange},
      {"only a tag opening", "<", BoringExchangeRead::Outcome::NotExchange},
      {"no version", "<ボーリング情報><コア情報/></ボーリング情報>", BoringExchangeRead::Outcome::VersionNotRead},
      {"a root left open", "<ボーリング情報 DTD_version=\"4.00\"><コア情報>", BoringExchangeRead::Outcome::Read, 0},
      {"a stray byte and a control character", std::string("<ボーリング情報 DTD_version=\"2.00\">\x01<コア情報>\xEF\xBF\xBD</コア情報></ボーリング情報>"),
       BoringExchangeRead::Outcome::Read, 0},
      {"a nested entity bomb",
       "<!DOCTYPE ボーリング情報 [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
       "<ボーリング情報 DTD_version=\"2.00\"><コア情報><土質岩種区分><土質岩種区分_下端深度>1</土質岩種区分_下端深度>"
       "<土質岩種区分_土質岩種区分1>&d;&d;&d;&d;</土質岩種区分_土質岩種区分1></土質岩種区分></コア情報></ボーリング情報>",
       BoringExchangeRead::Outcome::Read, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeasurementRecord rec = markedRecord();
    const BoringExchangeRead r = readBoringExchange(c.text, rec);
    EXPECT_EQ(r.outcome, c.outcome);
    if (c.wellFormed >= 0) {
      EXPECT_EQ(r.wellFormed, c.wellFormed != 0);
    }
    // Just the outcome Read may change the table. In the other cases the mark of 100 in slot 0
    // must survive.
    if (c.outcome != BoringExchangeRead::Outcome::Read) {
      EXPECT_EQ(rec.layerDepths[0], 100.0f);
    }
    // In the nested case a is 10 characters, b 100, c 1,000 and d 10,000, so four references to d
    // would give a name of 40,000. The marked name is 3 bytes, so cases that leave the slot alone
    // pass too.
    EXPECT_LT(rec.layerNames[0].size(), 100u) << "no entity is expanded";
  }
}

}  // namespace
}  // namespace kelvora
