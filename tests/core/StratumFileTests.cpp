#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/strata/StratumFile.h"
#include "core/text/Codec.h"

namespace kelvora {
namespace {

// A record whose layer table holds a marker in every slot, to see what a read leaves.
MeasurementRecord markedRecord() {
  MeasurementRecord rec;
  for (int s = 0; s < kLayerSlots; ++s) rec.setLayer(s, {100.0f + static_cast<float>(s), "元"});
  return rec;
}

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
  std::string expected = "1.5,\"表土\"\r\n3,\"粘性土\"\r\n12.5,\"砂礫\"\r\n";
  for (int i = 0; i < 17; ++i) expected += "0,\"\"\r\n";
  EXPECT_EQ(clmText(rec), expected);

  test::TempFolder dir;
  const std::string path = dir.file("a.CLM");
  ASSERT_TRUE(writeStratumFile(path, rec).write.ok);
  EXPECT_EQ(test::readBytes(path), encodeCp932(expected));
  MeasurementRecord back = markedRecord();
  EXPECT_EQ(readStratumFile(path, back).kind, StratumFileKind::Clm);
  for (int s = 0; s < kLayerSlots; ++s) {
    EXPECT_EQ(back.layerDepths[s], rec.layerDepths[s]) << s;
    EXPECT_EQ(back.layerNames[s], rec.layerNames[s]) << s;
  }
}

TEST(StratumFile, WritesNothingWithoutAPathAndReportsAFailedWrite) {
  MeasurementRecord rec;
  EXPECT_TRUE(writeStratumFile("", rec).write.ok);
  test::TempFolder dir;
  EXPECT_FALSE(writeStratumFile(dir.file("none/a.CLM"), rec).write.ok);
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
  };
  std::string clm25;
  for (int i = 1; i <= 25; ++i) clm25 += std::to_string(i) + ",\"層" + std::to_string(i) + "\"\r\n";
  std::vector<StratumLayer> first20;
  for (int i = 1; i <= 20; ++i) first20.push_back({static_cast<float>(i), "層" + std::to_string(i)});
  std::string rzk21 = "RZK Lv305\r\n";
  for (int i = 1; i <= 21; ++i) rzk21 += "2000 " + std::to_string(i) + " 層" + std::to_string(i) + "\r\n";

  const Case cases[] = {
      {"CLM of 25 pairs yields the first 20", "a.CLM", clm25, StratumFileKind::Clm, first20},
      {"CLM by extension in any case", "b.clm", "2.5,\"砂\"\r\n", StratumFileKind::Clm, {{2.5f, "砂"}}},
      {"extension beginning with CLM", "c.CLMX", "2,\"砂\"", StratumFileKind::Clm, {{2.0f, "砂"}}},
      {"CLM pairs across line ends", "d.CLM", "1,\"a\",2\r\n\"b\"", StratumFileKind::Clm, {{1, "a"}, {2, "b"}}},
      {"CLM cut short keeps what was read", "e.CLM", "1,\"a\",2", StratumFileKind::Clm, {{1, "a"}, {2, ""}}},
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
    EXPECT_EQ(readStratumFile(path, rec).kind, c.kind);
    if (c.unchanged) {
      EXPECT_EQ(rec.layerDepths[0], 100.0f);
      EXPECT_EQ(rec.layerNames[20], "元");
      continue;
    }
    for (int s = 0; s < kLayerSlots; ++s) {
      const StratumLayer want = s < static_cast<int>(c.layers.size()) ? c.layers[s] : StratumLayer{};
      EXPECT_EQ(rec.layerDepths[s], want.depth) << "slot " << s;
      EXPECT_EQ(rec.layerNames[s], want.name) << "slot " << s;
    }
  }
  MeasurementRecord rec = markedRecord();
  EXPECT_EQ(readStratumFile(dir.file("missing.CLM"), rec).kind, StratumFileKind::CannotOpen);
  EXPECT_EQ(rec.layerDepths[0], 100.0f);
}

}  // namespace
}  // namespace kelvora
