/*
 * Checks what reading a stratum file does to the layer table, and that CLM text is written and
 * read back unchanged. CLM is known by its extension and the other kinds by their content; the
 * rule of the kind then fills the table from slot 0 with up to twenty layers. Tables filled with
 * marks before a read show which slots it overwrote, cleared or left. Flags in the result tell of
 * damage, a cut-off file or entities left out, and are tested together with the table.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/strata/BoringExchange.h"
#include "core/strata/StratumFile.h"
#include "core/text/Codec.h"

namespace kelvora {
namespace {

// A record whose layer table holds a marker in every slot, to see what a read leaves.
MeasurementRecord markedRecord() {
  MeasurementRecord rec;
  // The depths run from 100 to 120, outside the values expected from the files below, so a
  // leftover cannot pass for a depth that was read.
  for (int s = 0; s < kLayerSlots; ++s) rec.setLayer(s, {100.0f + static_cast<float>(s), "元"});
  return rec;
}

std::string fixture(const std::string& name) { return std::string(KELVORA_FIXTURES_DIR) + "/strata/" + name; }

std::string qxmFile(const std::vector<std::string>& fromLine22) {
  std::string t = "QXM Lv305\r\n";
  for (int i = 2; i <= 21; ++i) t += "header " + std::to_string(i) + "\r\n";
  for (const auto& l : fromLine22) t += l + "\r\n";
  return t;
}

TEST(StratumFile, WritesTwentyClmLinesAndReadsThemBack) {
  MeasurementRecord rec;
  rec.setLayer(0, {1.5f, "表土"});
  rec.setLayer(1, {3.0f, "粘性土"});
  rec.setLayer(2, {12.5f, "砂礫"});
  // Depths are written without trailing zeros, and the text is filled up to twenty lines with
  // empty pairs.
  std::string expected = "1.5,\"表土\"\r\n3,\"粘性土\"\r\n12.5,\"砂礫\"\r\n";
  for (int i = 0; i < 17; ++i) expected += "0,\"\"\r\n";
  EXPECT_EQ(clmText(rec), expected);

  test::TempFolder dir;
  const std::string path = dir.file("a.CLM");
  ASSERT_TRUE(writeStratumFile(path, rec).write.ok);
  EXPECT_EQ(test::readBytes(path), encodeCp932(expected));
  // Starting from marks shows that the read also clears the slots the file leaves empty, and slot
  // 20, for which the file has no line.
  MeasurementRecord back = markedRecord();
  EXPECT_EQ(readStratumFile(path, back).kind, StratumFileKind::Clm);
  for (int s = 0; s < kLayerSlots; ++s) {
    EXPECT_EQ(back.layerDepths[s], rec.layerDepths[s]) << s;
    EXPECT_EQ(back.layerNames[s], rec.layerNames[s]) << s;
  }
}

TEST(StratumFile, WritesNothingWithoutAPathAndReportsAFailedWrite) {
  MeasurementRecord rec;
  // An empty path is no failure: nothing is to be written, so ok stays true.
  EXPECT_TRUE(writeStratumFile("", rec).write.ok);
  test::TempFolder dir;
  EXPECT_FALSE(writeStratumFile(dir.file("none/a.CLM"), rec).write.ok);
  // A quote delimits the name in a CLM line, so both quotes inside the name have to be replaced,
  // and they are counted.
  rec.layerNames[0] = "\"砂\"";
  rec.layerDepths[0] = 1;
  const StratumWrite w = writeStratumFile(dir.file("q.CLM"), rec);
  EXPECT_EQ(w.quotesReplaced, 2);
}

TEST(StratumFile, ReadsEachKindByItsRule) {
  struct Case {
    const char* what;
    const char* name;
    std::string content;
    StratumFileKind kind;
    std::vector<StratumLayer> layers;  // slots from 0; the rest must be cleared
    bool unchanged = false;            // the table keeps its marks
    bool damaged = false;              // reported as read only up to a damaged place
  };
  std::string clm25;
  for (int i = 1; i <= 25; ++i) clm25 += std::to_string(i) + ",\"層" + std::to_string(i) + "\"\r\n";
  std::vector<StratumLayer> first20;
  for (int i = 1; i <= 20; ++i) first20.push_back({static_cast<float>(i), "層" + std::to_string(i)});
  // The 21st record must be dropped, not put into slot 20, which exists but is no part of the
  // twenty layers.
  std::string rzk21 = "RZK Lv305\r\n";
  for (int i = 1; i <= 21; ++i) rzk21 += "2000 " + std::to_string(i) + " 層" + std::to_string(i) + "\r\n";

  const Case cases[] = {
      {"CLM of 25 pairs yields the first 20", "a.CLM", clm25, StratumFileKind::Clm, first20},
      {"CLM by extension in any case", "b.clm", "2.5,\"砂\"\r\n", StratumFileKind::Clm, {{2.5f, "砂"}}},
      {"extension beginning with CLM", "c.CLMX", "2,\"砂\"", StratumFileKind::Clm, {{2.0f, "砂"}}},
      {"CLM pairs across line ends", "d.CLM", "1,\"a\",2\r\n\"b\"", StratumFileKind::Clm, {{1, "a"}, {2, "b"}}},
      {"CLM cut short keeps what was read", "e.CLM", "1,\"a\",2", StratumFileKind::Clm, {{1, "a"}, {2, ""}}, false, true},
      {"CLM with a depth beyond single precision", "o.CLM", "1,\"a\",1e40,\"b\"\r\n", StratumFileKind::Clm, {{1, "a"}},
       false, true},
      {"CLM with a word where a depth belongs", "p.CLM", "1,\"a\"\r\n\"x\",\"b\"\r\n", StratumFileKind::Clm, {{1, "a"}},
       false, true},
      {"RZK Lv305 2004 layer records", "f.GAN",
       "RZK Lv305 2004\r\n1000 header\r\n2000 1.50 粘性土 x y\r\nother\r\n2000 4.20 砂質土 z\r\n", StratumFileKind::RzkLv305,
       {{1.5f, "粘性土"}, {4.2f, "砂質土"}}},
      {"RZK Lv305 under a BOR name", "g.BOR", "RZK Lv305\r\n2000 3 礫\r\n", StratumFileKind::RzkLv305, {{3, "礫"}}},
      {"RZK with more than 20 records", "h.BOR", rzk21, StratumFileKind::RzkLv305, first20},
      {"RZK record with too few fields", "i.BOR", "RZK Lv305\r\n2000 5.5\r\n2000\r\n", StratumFileKind::RzkLv305,
       {{5.5f, ""}, {0, ""}}},
      {"QXM first layer on line 22, second after a separator, then two separators", "j.BOR",
       qxmFile({"2.5 表土 a", "detail", "-1", "6.0 粘土", "-1", "-1", "9 never"}), StratumFileKind::QxmLv305,
       {{2.5f, "表土"}, {6.0f, "粘土"}}},
      {"QXM ending at the end of the file", "k.BOR", qxmFile({"2.5 表土", "-1", "7 砂"}), StratumFileKind::QxmLv305,
       {{2.5f, "表土"}, {7, "砂"}}},
      {"QXM shorter than 22 lines clears the table", "l.BOR", "QXM Lv305\r\nx\r\n", StratumFileKind::QxmLv305, {}},
      {"an unknown first line leaves the table", "m.BOR", "RZK Lv305 2005\r\n2000 1 a\r\n",
       StratumFileKind::NotRecognised, {}, true},
      {"an empty file that is no CLM leaves the table", "n.GAN", "", StratumFileKind::NotRecognised, {}, true},
  };
  test::TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.writeCp932(c.name, c.content);
    MeasurementRecord rec = markedRecord();
    const StratumRead read = readStratumFile(path, rec);
    EXPECT_EQ(read.kind, c.kind);
    EXPECT_EQ(read.damaged, c.damaged);
    // An unrecognised file must not touch the table, so the first and the last slot are looked at
    // for their marks.
    if (c.unchanged) {
      EXPECT_EQ(rec.layerDepths[0], 100.0f);
      EXPECT_EQ(rec.layerNames[20], "元");
      continue;
    }
    for (int s = 0; s < kLayerSlots; ++s) {
      // Slots past the listed layers must be empty, not marked: a recognised file replaces the
      // whole table, even when it holds no layer.
      const StratumLayer want = s < static_cast<int>(c.layers.size()) ? c.layers[s] : StratumLayer{};
      EXPECT_EQ(rec.layerDepths[s], want.depth) << "slot " << s;
      EXPECT_EQ(rec.layerNames[s], want.name) << "slot " << s;
    }
  }
  MeasurementRecord rec = markedRecord();
  EXPECT_EQ(readStratumFile(dir.file("missing.CLM"), rec).kind, StratumFileKind::CannotOpen);
  EXPECT_EQ(rec.layerDepths[0], 100.0f);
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
    // The cut file is recognised and its layers are kept, yet whole() is false, which is how a
    // caller can tell that the table is incomplete.
    EXPECT_EQ(r.whole(), c.whole);
    if (c.kind == StratumFileKind::BoringExchangeNotRead) {
      EXPECT_FALSE(r.tableRead());
      EXPECT_EQ(rec.layerDepths[0], 100.0f) << "a version not read leaves the table";
      continue;
    }
    for (std::size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_EQ(rec.layerDepths[i], c.first[i].depth) << i;
      EXPECT_EQ(rec.layerNames[i], c.first[i].name) << i;
    }
    // A depth other than 0 stands for a layer, which works because no layer expected here lies at
    // 0. Both directions are checked, so a missing layer and a leftover mark each fail.
    for (int s = 0; s < kLayerSlots; ++s) EXPECT_EQ(rec.layerDepths[s] != 0.0f, s < c.layers) << "slot " << s;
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
  // The name refers to three entities and has line ends and spaces around it; an entity that was
  // expanded to text would show up beside 砂.
  const std::string body =
      "<コア情報><岩石土区分><岩石土区分_下端深度> 2.5 </岩石土区分_下端深度>"
      "<岩石土区分_岩石土名>\r\n  砂&secret;&local;&remote;\r\n</岩石土区分_岩石土名></岩石土区分></コア情報></ボーリング情報>\r\n";
  struct Case {
    const char* what;
    const char* name;
    std::string text;
  };
  // The URL points at a file that does exist, so a loader that followed it would succeed and be
  // noticed.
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
  MeasurementRecord rec;
  // Line ends, tabs and spaces between words shrink to one space, and a CDATA section counts as
  // text. A block without a depth still takes a slot, at depth 0.
  readBoringExchange("<ボーリング情報 DTD_version=\"4.00\"><コア情報><工学的地質区分名現場土質名>"
                     "<工学的地質区分名現場土質名_工学的地質区分名現場土質名> 砂\r\n礫\t混り <![CDATA[土]]>"
                     "</工学的地質区分名現場土質名_工学的地質区分名現場土質名></工学的地質区分名現場土質名></コア情報></ボーリング情報>",
                     rec);
  EXPECT_EQ(rec.layerNames[0], "砂 礫 混り 土") << "a name is one line";
  EXPECT_EQ(rec.layerDepths[0], 0.0f) << "no depth element";
}

TEST(BoringExchange, LeavesOtherXmlAndDamagedBytesToTheOtherRules) {
  struct Case {
    const char* what;
    std::string text;
    BoringExchangeRead::Outcome outcome;
    int wellFormed = 1;  // -1: whichever the parser's own limits decide
  };
  // Outcome and wellFormed are separate answers: the root left open is still Read, as its version
  // is known, but it is not well formed. The nested entities would grow tenfold at each level, to
  // 10,000 characters for d and 40,000 for its four uses.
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
    // Each outcome but Read leaves the table as it was, so that another rule can still be tried on
    // the text.
    if (c.outcome != BoringExchangeRead::Outcome::Read) {
      EXPECT_EQ(rec.layerDepths[0], 100.0f);
    }
    // The limit leaves room for the mark or a short name, but not for a single use of d.
    EXPECT_LT(rec.layerNames[0].size(), 100u) << "no entity is expanded";
  }
}

// A version 4 document of one layer, its depth and name as given, after the declaration.
std::string exchangeDocument(const std::string& declaration, const std::string& depth, const std::string& name,
                             const std::string& doctype = "") {
  // The optional doctype goes between the declaration and the root, where XML requires it.
  return declaration + doctype +
         "<ボーリング情報 DTD_version=\"4.00\"><コア情報><工学的地質区分名現場土質名>"
         "<工学的地質区分名現場土質名_下端深度>" + depth + "</工学的地質区分名現場土質名_下端深度>"
         "<工学的地質区分名現場土質名_工学的地質区分名現場土質名>" + name +
         "</工学的地質区分名現場土質名_工学的地質区分名現場土質名></工学的地質区分名現場土質名></コア情報></ボーリング情報>\r\n";
}

// The bytes are decoded by the encoding the declaration names; an entity reference, never
// expanded, makes the read partial instead of losing its text without a word.
TEST(BoringExchange, DecodesByTheDeclaredEncodingAndSaysWhatEntitiesLeftOut) {
  const std::string entities = "<!DOCTYPE ボーリング情報 [<!ENTITY xxe \"粘土\"><!ENTITY dep \"3.5\">]>";
  struct Case {
    const char* what;
    std::string bytes;
    StratumFileKind kind;
    float depth;
    const char* name;
    bool readWhole;  // the table holds all that the file says
    // The name as the declaration spells it, empty when there is no declaration.
    const char* encoding;
  };
  // A UTF-8 declaration or byte-order mark selects UTF-8; the Shift_JIS names, or no declaration
  // at all, select code page 932, which has 髙 and ①. EUC-JP is refused before the table is
  // touched, so its marks are what is expected. An entity simply drops out: A&xxe;B becomes AB,
  // and &dep; leaves a depth of 0 with the name kept.
  const Case cases[] = {
      {"UTF-8 declared", exchangeDocument("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "2.5", "砂礫"),
       StratumFileKind::BoringExchange, 2.5f, "砂礫", true, "UTF-8"},
      {"utf-8 in single quotes", exchangeDocument("<?xml version='1.0' encoding='utf-8' ?>", "2.5", "砂礫"),
       StratumFileKind::BoringExchange, 2.5f, "砂礫", true, "utf-8"},
      {"a UTF-8 byte-order mark without a declaration", "\xEF\xBB\xBF" + exchangeDocument("", "1", "盛土"),
       StratumFileKind::BoringExchange, 1.0f, "盛土", true, ""},
      {"Shift_JIS", encodeCp932(exchangeDocument("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", "2", "髙①")),
       StratumFileKind::BoringExchange, 2.0f, "髙①", true, "Shift_JIS"},
      {"windows-31j", encodeCp932(exchangeDocument("<?xml version=\"1.0\" encoding=\"windows-31j\"?>", "2", "砂")),
       StratumFileKind::BoringExchange, 2.0f, "砂", true, "windows-31j"},
      {"CP932", encodeCp932(exchangeDocument("<?xml version=\"1.0\" encoding=\"CP932\"?>", "2", "砂")),
       StratumFileKind::BoringExchange, 2.0f, "砂", true, "CP932"},
      {"no declaration", encodeCp932(exchangeDocument("", "2", "砂")), StratumFileKind::BoringExchange, 2.0f, "砂", true, ""},
      {"EUC-JP, refused by name", exchangeDocument("<?xml version=\"1.0\" encoding=\"EUC-JP\"?>", "2", "x"),
       StratumFileKind::XmlEncodingNotRead, 100.0f, "元", false, "EUC-JP"},
      {"an entity in a name", encodeCp932(exchangeDocument("", "2", "A&xxe;B", entities)), StratumFileKind::BoringExchange,
       2.0f, "AB", false, ""},
      {"an entity as the depth", encodeCp932(exchangeDocument("", "&dep;", "砂", entities)),
       StratumFileKind::BoringExchange, 0.0f, "砂", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeasurementRecord rec = markedRecord();
    const StratumRead r = readStratumBytes(c.bytes, false, rec);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.xmlEncoding, c.encoding);
    // Both conditions count: a refused encoding reads no table, and an entity left out makes the
    // read partial.
    EXPECT_EQ(r.tableRead() && r.whole(), c.readWhole);
    // The expectation is taken from the title: a new case must have the word entity in it exactly
    // when an entity is left out.
    EXPECT_EQ(r.entitiesLeftOut, std::string(c.what).find("entity") != std::string::npos);
    EXPECT_EQ(rec.layerDepths[0], c.depth);
    EXPECT_EQ(rec.layerNames[0], c.name);
  }
}

// The loader that refuses external entities is in place before the first read and stays in
// place while documents are read on several threads at once, as the batch tool reads them.
TEST(BoringExchange, RefusesExternalEntitiesForTheWholeProcessOnEveryThread) {
  // Asked before this test reads anything, so the answer does not depend on a read made here.
  EXPECT_TRUE(externalEntitiesRefused());
  const std::string doc = encodeCp932(exchangeDocument("", "2", "砂"));
  // Atomic because four threads may set it at once; it changes only from false to true, so the
  // order does not matter.
  std::atomic<bool> replaced = false;
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        // Each read fills a record of its own; the threads share just the document, which is not
        // changed, and the flag. Four threads with 50 reads make 200 checks.
        MeasurementRecord rec;
        readStratumBytes(doc, false, rec);
        if (!externalEntitiesRefused()) replaced = true;
      }
    });
  }
  // Joining comes before the flag is judged, as a running reader could still set it, and a thread
  // object destroyed while joinable would end the program.
  for (std::thread& t : readers) t.join();
  EXPECT_FALSE(replaced);
  EXPECT_TRUE(externalEntitiesRefused());
}

}  // namespace
}  // namespace kelvora
