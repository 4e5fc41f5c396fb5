// The values behind the chart format and options dialogs: what the boxes show, how a left box
// is rewritten, what ＯＫ refuses and writes, the option defaults shared with start-up, and the
// line sample drawn with the chart's pen rules.

#include <gtest/gtest.h>

#include <cmath>

#include "ChartTestSupport.h"
#include "core/AppState.h"
#include "core/chart/LineSample.h"
#include "core/dialogs/ChartFormatForm.h"
#include "core/dialogs/OptionsForm.h"
#include "core/record/FixedTables.h"

namespace kelvora {
namespace {

using namespace kelvora::testing;

TEST(OptionDefaults, StartUpGivesTheLiveSettingsTheFactoryOptions) {
  AppState state;
  // Both values are spoilt beforehand, so start-up has to set them itself; the factor lies in the
  // record and not in the settings.
  state.settings.stratumTitle = "x";
  state.record.format.conversionFactor = 3;
  startUp(state, "");
  EXPECT_EQ(currentOptions(state.settings, state.record), factoryOptions());
  PendingOptions p = currentOptions(state.settings, state.record);
  // Changes one option of each sort, a title and a colour, so that the comparison after
  // setOptionDefaults covers more than untouched values.
  p.chartKindTitles[1] = "changed";
  p.setJudgementColor(2, rgb(1, 2, 3));
  setOptionDefaults(p);
  EXPECT_EQ(p, factoryOptions());
  EXPECT_EQ(p.conversionFactor, 10.0f);
  // A colour value holds red in the lowest byte, then green, then blue: 33023 is 255 + 256 × 128,
  // which matches the components 255, 128, 0 below.
  EXPECT_EQ(p.judgementColors, (std::array<std::int32_t, 3>{65535, 33023, 255}));
  EXPECT_EQ(p.judgementRGB[1], (std::array<std::int16_t, 3>{255, 128, 0}));
}

TEST(OptionDefaults, AColourIsKeptAsItsValueAndItsComponents) {
  PendingOptions p;
  p.setJudgementColor(1, rgb(10, 20, 30));
  // Value and components are two copies of one colour, and setJudgementColor has to change them
  // together.
  EXPECT_EQ(p.judgementColors[1], 10 + 256 * 20 + 65536 * 30);
  EXPECT_EQ(p.judgementRGB[1], (std::array<std::int16_t, 3>{10, 20, 30}));
  // The valid indexes are 0 to 2.
  p.setJudgementColor(3, 0);  // no such colour: nothing changes
  EXPECT_EQ(p.judgementColors[1], 10 + 256 * 20 + 65536 * 30);
}

TEST(OptionsForm, ShowsTheWidthsWholeTheCriterionInPerCentAndTheFactorShortest) {
  PendingOptions p = factoryOptions();
  // 0.1 has no exact single value; the box must show the shortest text that stands for it and not
  // a long row of digits.
  p.conversionFactor = 0.1f;
  const OptionTexts t = optionTexts(p);
  EXPECT_EQ(t.titles[0], "地下水検層解析図");
  EXPECT_EQ(t.titles[8], "kΩ･cm");
  EXPECT_EQ(t.titles[9], "なし");
  // In order: thin width, thick width, criterion and factor. The criterion is kept as a fraction,
  // 0.95, and shown times 100.
  EXPECT_EQ(t.numbers, (std::array<std::string, 4>{"2", "3", "95", "0.1"}));
}

TEST(OptionsForm, CollectsTheBoxesAsOkReadsThem) {
  struct Case {
    std::array<std::string, 4> numbers;
    std::int16_t thin, thick;
    float criterion, factor;
  };
  const Case cases[] = {
      {{"2", "3", "95", "10"}, 2, 3, 0.95f, 10},
      {{"2.5", "3.5", "98", "0.25"}, 2, 4, 0.98f, 0.25f},  // halves to the even neighbour
      {{"", "abc", "9.5%", "12x"}, 0, 0, 0.095f, 12},     // no number is 0; the leading number counts
      {{"１", "４", "９７", "２．５"}, 1, 4, 0.97f, 2.5f},  // typed with a Japanese input method
  };
  for (const Case& c : cases) {
    // Each case starts from the factory options, so a field that collecting leaves alone can be
    // told from one it writes.
    PendingOptions p = factoryOptions();
    OptionTexts t = optionTexts(p);
    t.numbers = c.numbers;
    t.titles[8] = "m";
    collectOptionTexts(t, p);
    EXPECT_EQ(p.frameLineWidths[0], c.thin) << c.numbers[0];
    EXPECT_EQ(p.frameLineWidths[1], c.thick) << c.numbers[1];
    // Typed in per cent and stored as a fraction: "98" gives 0.98, and "9.5%" gives 0.095 from its
    // leading number.
    EXPECT_FLOAT_EQ(p.recoveryCriterion, c.criterion) << c.numbers[2];
    EXPECT_FLOAT_EQ(p.conversionFactor, c.factor) << c.numbers[3];
    EXPECT_EQ(p.resistivityUnit, "m");
    // The colours have no text box, so collecting the texts must leave them as they were.
    EXPECT_EQ(p.judgementColors, factoryOptions().judgementColors);
  }
}

TEST(OptionsForm, LeavingANumberBoxRewritesWidthsAndCriterionButNotTheFactor) {
  EXPECT_EQ(optionNumberOnLeaving(2, "97.6"), "98");
  EXPECT_EQ(optionNumberOnLeaving(0, " 2.4 "), "2");
  // Leaving a box rewrites only text that is a number as a whole, spaces aside. "3px" stays as
  // typed, although collecting would take its leading 3.
  EXPECT_EQ(optionNumberOnLeaving(1, "3px"), "3px");
  // The factor keeps its digits as typed; 10.50 is not shortened.
  EXPECT_EQ(optionNumberOnLeaving(kFactorBox, "10.50"), "10.50");
  EXPECT_EQ(conversionCaption("m"), "( m → Ω･ｍ )");
}

TEST(OptionsForm, NumbersTheirFieldsCannotHoldAreOutOfRange) {
  struct Case {
    int box;
    const char* text;
    bool outOfRange;
  };
  // The widths are 16-bit fields, so 32767 fits and 40000 does not. The criterion is divided by
  // 100 before it goes into a single, whose limit is about 3.4e38: 1e40 becomes 1e38 and fits,
  // 1e41 becomes 1e39 and does not. Text without a number counts as 0 and is in range.
  const Case cases[] = {
      {0, "1e40", true},  {0, "32767", false}, {1, "40000", true},    {1, "-32769", true},
      {1, "abc", false},  {2, "1e41", true},   {2, "1e40", false},    {2, "95", false},
      {kFactorBox, "1e40", false},  // refused by ＯＫ instead
  };
  for (const Case& c : cases) EXPECT_EQ(optionNumberOutOfRange(c.box, c.text), c.outOfRange) << c.box << " " << c.text;
}

TEST(OptionsForm, BlackIsKeptAsAColourTheSettingsFileHolds) {
  // The settings reader ignores a judgement colour of 0 and keeps the default, so black is moved
  // to the nearest value that survives, rgb(0, 0, 1), which is 65536. Other colours pass
  // unchanged.
  EXPECT_EQ(storableJudgementColor(0), rgb(0, 0, 1));
  EXPECT_EQ(storableJudgementColor(rgb(255, 0, 0)), rgb(255, 0, 0));
  EXPECT_EQ(storableJudgementColor(rgb(0, 0, 1)), rgb(0, 0, 1));
}

TEST(OptionsForm, RefusesAFactorOfZeroOrOutsideTheSingleRange) {
  EXPECT_TRUE(conversionFactorRefused(0.0f));
  // Negative zero compares equal to zero and is refused with it, while other negative factors are
  // allowed.
  EXPECT_TRUE(conversionFactorRefused(-0.0f));
  EXPECT_TRUE(conversionFactorRefused(INFINITY));
  EXPECT_FALSE(conversionFactorRefused(10.0f));
  EXPECT_FALSE(conversionFactorRefused(-1.0f));
  EXPECT_FALSE(conversionFactorRefused(0.001f));
}

TEST(OptionsForm, OkMarksTheRecordModifiedOnlyForTheUnitOrTheFactor) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*change)(PendingOptions&);
    bool modified;
  };
  const Case cases[] = {
      {"nothing", [](PendingOptions&) {}, false},
      {"a title", [](PendingOptions& p) { p.stratumTitle = "地層"; }, false},
      {"a colour", [](PendingOptions& p) { p.setJudgementColor(0, 0x123456); }, false},
      {"the unit", [](PendingOptions& p) { p.resistivityUnit = "Ω･m"; }, true},
      {"the factor", [](PendingOptions& p) { p.conversionFactor = 1; }, true},
  };
  for (const Case& c : cases) {
    // A new state for each case, so that a modified flag set by one case cannot pass into the
    // next.
    AppState state;
    startUp(state, "");
    PendingOptions p = currentOptions(state.settings, state.record);
    c.change(p);
    applyPendingOptions(p, state.settings, state.record);
    EXPECT_EQ(state.record.modified, c.modified) << c.name;
    // All options must have been taken over whatever the flag says: a title or colour is applied
    // too, but it belongs to the settings and leaves the record unmodified.
    EXPECT_EQ(currentOptions(state.settings, state.record), p) << c.name;
  }
}

TEST(ChartFormatForm, ShowsTheRecordAsTheDialogDoes) {
  MeasurementRecord r;
  r.applyStartupDefaults();
  r.resetForNew("");
  AppSettings s;
  r.format.plotMax = 5;
  // The first number tells whether only a part is drawn, 1 for a part and 0 for all depths; start
  // and end follow.
  r.format.depthRange = {1, 2.5f, 30};
  // The order is line style, colour index, line width, marker, marker size and drawn.
  r.format.columnStyles[3] = {2, 12, 3, "▲", 10, 0};
  r.format.columnStyles[4].colorIndex = 15;  // the palette's last colour has no name
  ChartFormatForm f = chartFormatForm(r, s);
  EXPECT_EQ(f.plotMax, "5.0");
  EXPECT_TRUE(f.partialRange);
  EXPECT_EQ(f.range, (std::array<std::string, 2>{"2.50", "30.00"}));
  EXPECT_EQ(f.ticks, (std::array<std::string, 3>{"10", "1", "5"}));
  EXPECT_EQ(f.bottomMargin, "30");
  EXPECT_EQ(f.columns[3].lineStyle, "2点線");
  EXPECT_EQ(f.columns[3].color, "12明るい赤");
  EXPECT_EQ(f.columns[3].size, "10.0");
  EXPECT_FALSE(f.columns[3].drawn);
  // Index 15 is shown as the last colour that has a name, 14.
  EXPECT_EQ(f.columns[4].color, "14明るい黄");
  EXPECT_EQ(f.columns[0].marker, "なし");
  EXPECT_TRUE(f.autoJudge);
  r.format.plotMax = 0;
  // A stored maximum of 0 stands for the automatic scale, and the box shows the word for it.
  EXPECT_EQ(chartFormatForm(r, s).plotMax, "自動");
}

TEST(ChartFormatForm, TheOpeningSetsTheRangeOfAllDepthsToTheWholeBoring) {
  MeasurementRecord r;
  r.boringDepth = 42.5f;
  r.format.depthRange = {0, 3, 7};
  // With the flag at 0 the stored 3 and 7 give way to 0 and the boring's depth. This happens on
  // opening and is no edit, so the record stays unmodified. A part chosen by the user, flag 1, is
  // left as it is.
  setWholeBoringRange(r);
  EXPECT_EQ(r.format.depthRange, (std::array<float, 3>{0, 0, 42.5f}));
  EXPECT_EQ(chartFormatForm(r, AppSettings{}).range, (std::array<std::string, 2>{"0.00", "42.50"}));
  EXPECT_FALSE(r.modified);
  r.format.depthRange = {1, 3, 7};
  setWholeBoringRange(r);
  EXPECT_EQ(r.format.depthRange, (std::array<float, 3>{1, 3, 7}));
}

TEST(ChartFormatForm, BoxesAreRewrittenWhenLeft) {
  struct Case {
    FormatBox box;
    const char* text;
    const char* shown;
  };
  // The plot maximum turns empty text, 0 and words into automatic, but leaves "5x" as typed. The
  // bottom margin never shows less than 13, so 5 and an empty box both become 13. A left margin of
  // 12.5 is shown as 13, not as the even 12.
  const Case cases[] = {
      {FormatBox::PlotMax, "5", "5.0"},        {FormatBox::PlotMax, "7.5", "7.5"},
      {FormatBox::PlotMax, "", "自動"},         {FormatBox::PlotMax, "0", "自動"},
      {FormatBox::PlotMax, "abc", "自動"},      {FormatBox::PlotMax, "5x", "5x"},
      {FormatBox::Range, "3", "3.00"},         {FormatBox::Range, "-1.5", "-1.50"},
      {FormatBox::Range, "深い", "深い"},       {FormatBox::Width, "2.6", "3"},
      {FormatBox::MarkerSize, "10", "10.0"},   {FormatBox::LeftMargin, "12.5", "13"},
      {FormatBox::BottomMargin, "5", "13"},    {FormatBox::BottomMargin, "", "13"},
      {FormatBox::BottomMargin, "20.4", "20"}, {FormatBox::BottomMargin, "13", "13"},
      {FormatBox::BottomMargin, "２５", "25"}, {FormatBox::PlotMax, "２０", "20.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatBoxOnLeaving(c.box, c.text), c.shown) << c.text;
}

TEST(ChartFormatForm, NumbersTheirFieldsCannotHoldAreOutOfRange) {
  struct Case {
    FormatBox box;
    const char* text;
    bool outOfRange;
  };
  // Whole-number boxes are judged after rounding, so a width of 32767.5 becomes 32768 and is too
  // large. The leading number counts, as in "99999abc", and so do full-width digits: "１e５" is
  // 100000. Range and marker size are singles, so 40000 fits there and 1e40 does not.
  const Case cases[] = {
      {FormatBox::BottomMargin, "1e40", true},   {FormatBox::LeftMargin, "40000", true},
      {FormatBox::LeftMargin, "32767", false},   {FormatBox::LeftMargin, "-32768", false},
      {FormatBox::Width, "32767.5", true},       {FormatBox::Width, "99999abc", true},
      {FormatBox::Width, "abc", false},          {FormatBox::PlotMax, "１e５", true},
      {FormatBox::PlotMax, "自動", false},        {FormatBox::Range, "1e40", true},
      {FormatBox::Range, "40000", false},        {FormatBox::MarkerSize, "-1e39", true},
      {FormatBox::MarkerSize, "1e38", false},    {FormatBox::Range, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(formatBoxOutOfRange(c.box, c.text), c.outOfRange) << c.text;
}

TEST(ChartFormatForm, OkWritesEveryFieldAndMarksModifiedOnlyAfterAnEdit) {
  struct Case {
    const char* plotMax;
    std::int16_t stored;
  };
  // The maximum is stored as a whole number with halves going to the even neighbour: 7.5 becomes 8
  // and 6.5 becomes 6. The word for automatic and an empty box are both stored as 0.
  const Case cases[] = {{"7.5", 8}, {"6.5", 6}, {"自動", 0}, {"", 0}, {"5.0", 5}};
  for (const Case& c : cases) {
    MeasurementRecord r;
    AppSettings s;
    ChartFormatForm f = chartFormatForm(r, s);
    f.plotMax = c.plotMax;
    f.plotKind = 2;
    f.partialRange = true;
    f.range = {"1.5", "20"};
    f.ticks = {"5", "0.6", "2.5"};
    f.legendPosition = 0;
    f.leftMargin = "40";
    f.bottomMargin = "13";
    // The list texts begin with the number that is stored: "1破線" gives line style 1 and
    // "13明るいマゼンタ" gives colour 13.
    f.columns[9] = {"1破線", "13明るいマゼンタ", "4", "◆", "7.5", false};
    f.autoJudge = false;
    f.flowDirection = true;
    // The second argument tells whether the user edited anything. The fields are written either
    // way; it decides only about the modified flag, as the second call shows.
    writeChartFormat(f, false, r, s);
    EXPECT_EQ(r.format.plotMax, c.stored) << c.plotMax;
    EXPECT_EQ(r.format.plotKind, 2);
    EXPECT_EQ(r.format.depthRange, (std::array<float, 3>{1, 1.5f, 20}));
    // 0.6 rounds to 1, and 2.5 to the even 2.
    EXPECT_EQ(r.format.depthTicks, (std::array<std::int16_t, 3>{5, 1, 2}));
    EXPECT_EQ(r.format.legendPosition, 0);
    EXPECT_EQ(r.format.leftMargin, 40);
    const ColumnStyle& st = r.format.columnStyles[9];
    EXPECT_EQ(st.lineStyle, 1);
    EXPECT_EQ(st.colorIndex, 13);
    EXPECT_EQ(st.lineWidth, 4);
    EXPECT_EQ(st.marker, "◆");
    EXPECT_EQ(st.markerSize, 7.5f);
    EXPECT_EQ(st.drawn, 0);
    EXPECT_EQ(s.autoJudge, 0);
    EXPECT_EQ(s.flowDirectionAnalysis, 1);
    EXPECT_FALSE(r.modified);
    writeChartFormat(f, true, r, s);
    EXPECT_TRUE(r.modified);
  }
}

TEST(ChartFormatForm, OkRefusesWhatTheChartCannotDraw) {
  struct Case {
    const char* name;
    bool partial;
    std::array<const char*, 2> range;
    std::array<const char*, 3> ticks;
    FormatRefusal refusal;
  };
  // The range is checked only when a part is drawn, and its end must lie below its start; an empty
  // end reads as 0. The three intervals are checked in either mode, after rounding, and each must
  // be at least 1: 0.5 rounds to 0 and is refused, 1.5 rounds to 2 and passes. When several rules
  // are broken, the first one found is reported, the range before the intervals.
  const Case cases[] = {
      {"a valid part", true, {"10", "20"}, {"10", "1", "5"}, FormatRefusal::None},
      {"end at the start", true, {"10", "10"}, {"10", "1", "5"}, FormatRefusal::RangeEnd},
      {"end above the start", true, {"10", "5"}, {"10", "1", "5"}, FormatRefusal::RangeEnd},
      {"an empty end", true, {"10", ""}, {"10", "1", "5"}, FormatRefusal::RangeEnd},
      {"all depths take any range", false, {"10", "5"}, {"10", "1", "5"}, FormatRefusal::None},
      {"main interval rounding to 0", false, {"0", "0"}, {"0.4", "1", "5"}, FormatRefusal::MainTicks},
      {"a half rounds to the even 0", false, {"0", "0"}, {"0.5", "1", "5"}, FormatRefusal::MainTicks},
      {"negative auxiliary interval", false, {"0", "0"}, {"10", "-1", "5"}, FormatRefusal::AuxTicks},
      {"empty label interval", false, {"0", "0"}, {"10", "1", "目盛"}, FormatRefusal::LabelTicks},
      {"1.5 rounds to 2", false, {"0", "0"}, {"1.5", "1", "5"}, FormatRefusal::None},
      {"full-width digits", true, {"１０", "２０"}, {"１０", "１", "５"}, FormatRefusal::None},
      {"the range comes first", true, {"3", "2"}, {"0", "0", "0"}, FormatRefusal::RangeEnd},
  };
  for (const Case& c : cases) {
    ChartFormatForm f;
    f.partialRange = c.partial;
    f.range = {c.range[0], c.range[1]};
    f.ticks = {c.ticks[0], c.ticks[1], c.ticks[2]};
    EXPECT_EQ(refusedChartFormat(f), c.refusal) << c.name;
  }
}

TEST(ChartFormatForm, ARowStandsForTheStyleItsControlsShow) {
  // The same reading as on ＯＫ, for a single row: the width 3.5 is rounded to 4, while the marker
  // size stays a single.
  const ColumnStyle s = columnStyleOf({"2点線", "12明るい赤", "3.5", "▲", "10.0", true});
  EXPECT_EQ(s.lineStyle, 2);
  EXPECT_EQ(s.colorIndex, 12);
  EXPECT_EQ(s.lineWidth, 4);
  EXPECT_EQ(s.marker, "▲");
  EXPECT_EQ(s.markerSize, 10.0f);
  EXPECT_EQ(s.drawn, 1);
}

// A sample box of 585 × 270 twips on a 96 dpi screen.
RecordingSurface sampleBox() { return RecordingSurface(585 / 1440.0 * 25.4, 270 / 1440.0 * 25.4, 96); }

TEST(LineSample, ALineAcrossTheBoxAndTheMarkerCentredBelowItsMiddle) {
  RecordingSurface s = sampleBox();
  const ColumnStyle style{1, 12, 3, "▲", 10, 1};
  drawLineSample(s, style, true);
  // Asserted and not only expected, because the lines below index these three operations.
  ASSERT_EQ(s.ops().size(), 3u);
  EXPECT_EQ(s.ops()[0].kind, SurfaceOp::Kind::Clear);
  const SurfaceOp& line = s.ops()[1];
  EXPECT_EQ(line.kind, SurfaceOp::Kind::Segment);
  // The box is 585 by 270 units. The line keeps 5 units from either side, so it ends at 580, and
  // runs at half the height, 135.
  EXPECT_EQ((std::array<float, 4>{line.x1, line.y1, line.x2, line.y2}), (std::array<float, 4>{5, 135, 580, 135}));
  EXPECT_EQ(line.color, paletteColor(12));
  EXPECT_EQ(line.widthPx, 3);
  EXPECT_EQ(line.style, 1);
  const SurfaceOp& marker = s.ops()[2];
  EXPECT_EQ(marker.kind, SurfaceOp::Kind::Text);
  EXPECT_EQ(marker.text, "▲");
  EXPECT_EQ(marker.fontName, kFontGothic);
  EXPECT_EQ(marker.fontSizePt, 10.0f);
  EXPECT_EQ(marker.color, paletteColor(12));
  // Centred on (293, 140): the marker's middle 5 units below the line's middle.
  EXPECT_NEAR(marker.x1 + s.TextWidth("▲") / 2, 293, 1e-3);
  // The text is placed by its upper left corner, so half its measured size is added to find its
  // centre.
  EXPECT_NEAR(marker.y1 + s.TextHeight("▲") / 2, 140, 1e-3);
  // 10 points are 10/72 inch = 200 twips high.
  EXPECT_NEAR(s.TextHeight("▲"), 200, 0.5);
}

TEST(LineSample, PenAndMarkerRulesAtTheEdges) {
  struct Case {
    const char* name;
    ColumnStyle style;
    bool labelled;
    std::size_t ops;  // clear, line, marker
    int widthPx;
  };
  // The last number is the width of the line in pixels. It is not checked for the unlabelled
  // column, where the only operation is the clearing.
  const Case cases[] = {
      {"width 0 draws 1 pixel", {0, 0, 0, "なし", 6, 1}, true, 2, 1},
      {"a negative width draws 1 pixel", {0, 0, -4, "○", 6, 1}, true, 3, 1},
      {"a negative size draws no marker", {0, 0, 2, "○", -3, 1}, true, 2, 2},
      {"size 0 draws no marker", {0, 0, 2, "○", 0, 1}, true, 2, 2},
      {"an unlabelled column is only cleared", {0, 0, 2, "○", 6, 1}, false, 1, 0},
  };
  for (const Case& c : cases) {
    RecordingSurface s = sampleBox();
    drawLineSample(s, c.style, c.labelled);
    ASSERT_EQ(s.ops().size(), c.ops) << c.name;
    // Without a line there is no second operation to look at.
    if (c.ops > 1) {
      EXPECT_EQ(s.ops()[1].widthPx, c.widthPx) << c.name;
    }
  }
}

TEST(LineSample, TheChartDrawsNoMarkerAtANegativeSize) {
  ChartFixture f(0, 20, 100);
  for (int i = 0; i < 3; ++i) {
    f.record.depths[static_cast<std::size_t>(i)] = 10.0f + static_cast<float>(i);
    f.record.resistivity[static_cast<std::size_t>(i)] = {5, 1, 2, 3};
  }
  // All columns get the same marker, so afterwards only the colour tells which column a marker
  // belongs to.
  for (auto& style : f.record.format.columnStyles) style.marker = "◆";
  // Only this column breaks the rules, with a negative marker size and a line width of 0; the
  // others serve as the comparison.
  f.record.format.columnStyles[2].markerSize = -6;
  f.record.format.columnStyles[2].lineWidth = 0;
  const RecordingSurface s = f.draw();
  int shown = 0, others = 0;
  for (const auto& t : textsEqual(s, "◆"))
    (t.color == paletteColor(f.record.format.columnStyles[2].colorIndex) ? shown : others) += 1;
  EXPECT_EQ(shown, 0);
  // Markers of the other columns must be there, or the count of 0 above would prove nothing.
  EXPECT_GT(others, 0);
  // The width of 0 must come out as at least one pixel on the chart as well, as it does in the
  // sample.
  for (const auto& l : pageLines(s)) EXPECT_GE(l.widthPx, 1);
}

}  // namespace
}  // namespace kelvora
