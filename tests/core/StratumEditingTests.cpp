/*
 * Pins down the logic behind editing a layer table, without a window: the list of used names and
 * its file, typed depths, the shifting of slots, the choice of a save path, the check for unsaved
 * layers and the keyboard focus steps. Names and depths end up in a MeasurementRecord, whose slots
 * go to and come from CLM text, so what that text can hold limits what the editing may accept. The
 * tests that touch the disk work in temporary folders of their own, and no test depends on
 * another.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TestSupport.h"
#include "core/strata/LayerNameList.h"
#include "core/strata/StratumEditing.h"
#include "core/strata/StratumFile.h"
#include "core/text/Codec.h"

namespace kelvora {
namespace {

NameList fullList() {
  NameList l;
  for (int i = 0; i < kNameListSize; ++i) l[static_cast<std::size_t>(i)] = "名" + std::to_string(i);
  return l;
}

TEST(LayerNameList, MovesAUsedNameToTheFront) {
  struct Case {
    const char* what;
    NameList before;
    std::string text;
    std::vector<std::string> offered;  // what the boxes offer afterwards
    std::string last;                  // entry 19 afterwards
  };
  const NameList defaults = defaultNameList();
  const Case cases[] = {
      {"a listed name moves to the front, the others keep their order", defaults, "砂質土",
       {"砂質土", "粘性土", "礫混り土", "軟岩", "中硬岩", "硬岩", "移動層", "不動層", "移動岩塊", "基岩"}, ""},
      {"the first name changes nothing", defaults, "粘性土",
       {"粘性土", "砂質土", "礫混り土", "軟岩", "中硬岩", "硬岩", "移動層", "不動層", "移動岩塊", "基岩"}, ""},
      {"a new name goes in front of a short list", defaults, "玉石混り砂礫",
       {"玉石混り砂礫", "粘性土", "砂質土", "礫混り土", "軟岩", "中硬岩", "硬岩", "移動層", "不動層", "移動岩塊", "基岩"}, ""},
      {"an empty box changes nothing", fullList(), "", offeredNames(fullList()), "名19"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameList l = c.before;
    useLayerName(l, c.text);
    EXPECT_EQ(offeredNames(l), c.offered);
    EXPECT_EQ(l[19], c.last);
  }
  NameList full = fullList();
  useLayerName(full, "玉石混り砂礫");
  EXPECT_EQ(full[0], "玉石混り砂礫");
  EXPECT_EQ(full[1], "名0");
  EXPECT_EQ(full[19], "名18") << "a new name with a full list drops the last";
  // Taking the name in entry 19 moves it instead of dropping one: the nineteen before it shift
  // down by one, so 名17 ends up last.
  useLayerName(full, "名18");
  EXPECT_EQ(full[0], "名18");
  EXPECT_EQ(full[1], "玉石混り砂礫");
  EXPECT_EQ(full[19], "名17");
}

TEST(LayerNameList, IsCreatedWhenMissingReadUpToTwentyAndRewrittenInListOrder) {
  test::TempFolder dir;
  const NameListLoad first = loadNameList(dir.path());
  EXPECT_TRUE(first.created);
  EXPECT_TRUE(first.createWrite.ok);
  EXPECT_EQ(first.names, defaultNameList());
  EXPECT_EQ(test::readBytes(dir.file("KVLITEM.TXT")),
            encodeCp932("\"粘性土\"\r\n\"砂質土\"\r\n\"礫混り土\"\r\n\"軟岩\"\r\n\"中硬岩\"\r\n\"硬岩\"\r\n\"移動層\"\r\n"
                        "\"不動層\"\r\n\"移動岩塊\"\r\n\"基岩\"\r\n"));

  // After the move below, 硬岩 stands in entry 5, so it is the name missing from the list when it is
  // read again.
  NameList l = first.names;
  useLayerName(l, "砂質土");
  l[5] = "";  // an empty entry is not saved
  const NameListWrite w = saveNameList(dir.path(), l);
  ASSERT_TRUE(w.write.ok);
  const NameListLoad again = loadNameList(dir.path());
  EXPECT_FALSE(again.created);
  EXPECT_EQ(offeredNames(again.names),
            (std::vector<std::string>{"砂質土", "粘性土", "礫混り土", "軟岩", "中硬岩", "移動層", "不動層", "移動岩塊", "基岩"}));

  // Found in any letter case; a file of 25 names gives the first 20.
  test::TempFolder other;
  std::string text;
  for (int i = 1; i <= 25; ++i) text += "\"層" + std::to_string(i) + "\"\r\n";
  other.writeCp932("kvlitem.txt", text);
  const NameListLoad many = loadNameList(other.path());
  EXPECT_FALSE(many.created);
  EXPECT_EQ(many.names[0], "層1");
  EXPECT_EQ(many.names[19], "層20");
  // Saving writes to the file that was found, in its own letter case, so no second list appears
  // beside it.
  EXPECT_EQ(saveNameList(other.path(), many.names).path, other.file("kvlitem.txt"));

  // A folder that cannot be written: the defaults, and the failed write reported.
  const NameListLoad none = loadNameList(dir.file("no/such/folder"));
  EXPECT_TRUE(none.created);
  EXPECT_FALSE(none.createWrite.ok);
  EXPECT_NE(none.createWrite.errorNumber, 0);
  EXPECT_EQ(none.names, defaultNameList());
  EXPECT_FALSE(saveNameList(dir.file("no/such/folder"), l).write.ok);
}

// A depth is read from the front of the text: 12m gives 12, and text without a number gives 0.
// What exceeds single precision stops at its largest value, with the sign kept.
TEST(StratumEditing, DepthsStayWithinWhatAClmFileHolds) {
  const std::pair<const char*, float> cases[] = {{"2.5", 2.5f},  {"12m", 12.0f}, {"abc", 0.0f},
                                                 {"1e40", std::numeric_limits<float>::max()},
                                                 {"-1e999", -std::numeric_limits<float>::max()}};
  for (const auto& [text, depth] : cases) EXPECT_EQ(layerDepthOf(text), depth) << text;
  MeasurementRecord r;
  // The cap matters because a CLM depth beyond single precision ends the read as damaged; the
  // capped value must survive being written as text and parsed again.
  r.setLayer(0, {layerDepthOf("1e40"), "深い"});
  MeasurementRecord back;
  readStratumText(clmText(r), true, back);
  EXPECT_EQ(back.layerDepths[0], std::numeric_limits<float>::max());
  EXPECT_EQ(back.layerNames[0], "深い");
}

TEST(StratumEditing, RowCaptionsAndSlots) {
  // The caption shows slot + 1 with the & before its last digit, which marks the key: slot 9 is
  // number 10 and gives (1&0). Ten rows to a page keep these keys distinct.
  const std::pair<int, const char*> captions[] = {{0, "(&1)"}, {8, "(&9)"}, {9, "(1&0)"}, {10, "(1&1)"},
                                                  {11, "(1&2)"}, {18, "(1&9)"}, {19, "(2&0)"}};
  for (const auto& [slot, caption] : captions) EXPECT_EQ(rowCaption(slot), caption) << slot;
  EXPECT_EQ(editorSlot(0, 3), 3);
  EXPECT_EQ(editorSlot(1, 0), 10);
  EXPECT_EQ(editorSlot(1, 9), 19);
}

TEST(StratumEditing, InsertAndDeleteShiftThroughTheSpareSlot) {
  MeasurementRecord r;
  for (int s = 0; s < 5; ++s) r.setLayer(s, {static_cast<float>(s + 1), "層" + std::to_string(s)});
  // Slots from 3 on move down by one and slot 3 keeps its own values, so 層3 with depth 4 stands in
  // both 3 and 4.
  insertLayerSlot(r, 3);
  const std::vector<std::string> afterInsert = {"層0", "層1", "層2", "層3", "層3", "層4", ""};
  for (std::size_t s = 0; s < afterInsert.size(); ++s) EXPECT_EQ(r.layerNames[s], afterInsert[s]) << s;
  EXPECT_EQ(r.layerDepths[4], 4.0f);
  EXPECT_EQ(r.layerDepths[5], 5.0f);
  deleteLayerSlot(r, 3);
  for (int s = 0; s < 5; ++s) EXPECT_EQ(r.layerNames[s], "層" + std::to_string(s)) << s;
  // Delete moves the later slots up, so the empty slot behind the last layer follows and clears
  // slot 5.
  EXPECT_EQ(r.layerDepths[5], 0.0f);

  // A full table pushes its last layer into the spare slot, and 削除 brings it back.
  for (int s = 0; s < kLayerCount; ++s) r.setLayer(s, {static_cast<float>(s + 1), "L" + std::to_string(s)});
  // Twenty layers fill slots 0 to 19; slot 20 lies behind the table and has room for the one layer
  // pushed out.
  insertLayerSlot(r, 3);
  EXPECT_EQ(r.layerNames[20], "L19");
  EXPECT_EQ(r.layerNames[19], "L18");
  deleteLayerSlot(r, 3);
  EXPECT_EQ(r.layerNames[19], "L19");
  // The delete must also empty the spare slot, or a second one would bring L19 in again.
  EXPECT_EQ(r.layerNames[20], "");
  EXPECT_EQ(r.layerDepths[20], 0.0f);
}

TEST(StratumEditing, SaveNamesAlwaysLeadToAClmFile) {
  struct Start {
    // The first is the link as the record keeps it, the second the file it leads to, empty when
    // there is none.
    std::string stored, linked;
    bool overwrite;
    bool askName;
    std::string path;
  };
  const Start starts[] = {
      {"/d/A.BOR", "/d/A.BOR", true, true, "/d/A.CLM"},    // 上書保存 of a boring log proposes the CLM name
      {"/d/A.BOR", "/d/A.BOR", false, true, "/d/A.CLM"},
      {"/d/BED0001.XML", "/d/BED0001.XML", true, true, "/d/BED0001.CLM"},
      {"/d/A", "/d/A", true, true, "/d/A.CLM"},            // a boring log without extension
      {"/d/x.y/A", "/d/x.y/A", true, true, "/d/x.y/A.CLM"},
      {"/d/A.clm", "/d/A.clm", true, false, "/d/A.clm"},   // 上書保存 writes over a linked CLM file
      {"/d/A.CLM", "/d/A.CLM", false, true, "/d/A.CLM"},   // 保存 asks, proposing it
      {"/d/gone.BOR", "", true, true, "/d/gone.BOR"},      // no such file: propose the link
      {"", "", true, true, ""},
  };
  // Among these cases asking is skipped just for an overwrite whose linked file is already CLM. A
  // CLM link keeps its own spelling, while the extension of another linked file is swapped for
  // CLM.
  for (const Start& s : starts) {
    const StratumSaveStart got = startStratumSave(s.stored, s.linked, s.overwrite);
    EXPECT_EQ(got.askName, s.askName) << s.stored;
    EXPECT_EQ(got.path, s.path) << s.stored;
  }
  // What follows the last dot of the file name is replaced, and a dot in a folder name does not
  // count, with either kind of slash. Unlike above, clm becomes CLM.
  const std::pair<const char*, const char*> names[] = {
      {"B.txt", "B.CLM"}, {"B", "B.CLM"}, {"B.CLM", "B.CLM"}, {"B.clm", "B.CLM"}, {"B.", "B.CLM"},
      {"/d/x.y/B", "/d/x.y/B.CLM"}, {"/d/B.tar.gz", "/d/B.tar.CLM"}, {"C:\\d.x\\B", "C:\\d.x\\B.CLM"}};
  for (const auto& [chosen, written] : names) EXPECT_EQ(clmSaveName(chosen), written) << chosen;
}

TEST(StratumEditing, KnowsWhetherTheLinkedFileHoldsTheTable) {
  test::TempFolder dir;
  MeasurementRecord r;
  r.clearLayers();
  EXPECT_TRUE(layersHeldByLinkedFile(r, dir.path())) << "an empty table loses nothing";
  // Neither name can be stored as it stands: a quote would end the field, and 𠮷 is not in code
  // page 932.
  r.setLayer(0, {1.5f, "砂\"礫\""});
  r.setLayer(1, {3.256f, "𠮷"});
  EXPECT_FALSE(layersHeldByLinkedFile(r, dir.path())) << "no link";
  r.stratumFilePath = dir.file("a.CLM");
  EXPECT_FALSE(layersHeldByLinkedFile(r, dir.path())) << "a link to no file";
  ASSERT_TRUE(writeStratumFile(r.stratumFilePath, r).write.ok);
  EXPECT_TRUE(layersHeldByLinkedFile(r, dir.path())) << "what the file could hold counts as held";
  // 3.256 is shown as 3.26, so rounding the depth to two decimals is no change.
  r.layerDepths[1] = 3.26f;
  EXPECT_TRUE(layersHeldByLinkedFile(r, dir.path())) << "the depth as shown";
  r.layerNames[2] = "名だけ";
  EXPECT_TRUE(layersHeldByLinkedFile(r, dir.path())) << "a name without a depth is no layer";
  r.layerDepths[2] = 4;
  EXPECT_FALSE(layersHeldByLinkedFile(r, dir.path()));
  r.stratumFilePath = dir.writeCp932("b.BOR", "RZK Lv305 2005\r\n");
  EXPECT_FALSE(layersHeldByLinkedFile(r, dir.path())) << "a file of no known layout holds nothing";
  // A relative link is found from the document's folder.
  r.stratumFilePath = "a.CLM";
  // Taking the third layer out again leaves the two that a.CLM holds.
  r.setLayer(2, {});
  EXPECT_TRUE(layersHeldByLinkedFile(r, dir.path()));
  EXPECT_TRUE(sameFile(dir.file("a.CLM"), dir.path() + "/./a.CLM"));
  EXPECT_FALSE(sameFile(dir.file("a.CLM"), dir.file("b.BOR")));
  EXPECT_FALSE(sameFile(dir.file("a.CLM"), dir.file("none.CLM")));
}

TEST(StratumEditing, FocusStepsOfEnterAndTheArrows) {
  using K = ClmControl::Kind;
  struct Case {
    ClmControl from;
    ClmKey key;
    std::optional<ClmControl> to;
  };
  // Enter walks from a depth to the name in its row and on to the depth in the next row; after row
  // 9 it returns to row 0. Up and Down step through the depths, wrapping both ways, but give
  // nothing from a name. An empty result means that the key moves no focus here.
  const Case cases[] = {
      {{K::SouDep, 0}, ClmKey::Enter, ClmControl{K::Kubun, 0}},
      {{K::SouDep, 9}, ClmKey::Enter, ClmControl{K::Kubun, 9}},
      {{K::Kubun, 4}, ClmKey::Enter, ClmControl{K::SouDep, 5}},
      {{K::Kubun, 9}, ClmKey::Enter, ClmControl{K::SouDep, 0}},
      {{K::SouDep, 4}, ClmKey::Down, ClmControl{K::SouDep, 5}},
      {{K::SouDep, 9}, ClmKey::Down, ClmControl{K::SouDep, 0}},
      {{K::SouDep, 0}, ClmKey::Up, ClmControl{K::SouDep, 9}},
      {{K::SouDep, 5}, ClmKey::Up, ClmControl{K::SouDep, 4}},
      {{K::ClmFName, 0}, ClmKey::Enter, ClmControl{K::SouDep, 0}},
      {{K::ClmFName, 0}, ClmKey::Down, ClmControl{K::SouDep, 0}},
      {{K::ClmFName, 0}, ClmKey::Up, ClmControl{K::OptFNOsel, 0}},
      {{K::Kubun, 3}, ClmKey::Down, std::nullopt},
      {{K::Kubun, 3}, ClmKey::Up, std::nullopt},
      {{K::OptFNOsel, 1}, ClmKey::Enter, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clmFocusStep(c.from, c.key), c.to) << static_cast<int>(c.from.kind) << " " << c.from.row << " key "
                                                 << static_cast<int>(c.key);
  }
}

}  // namespace
}  // namespace kelvora
