#pragma once
// The texts of the exchange dialog: the data-sheet values that the measurement record does not
// hold (survey company, ordering body, position, test conditions), their defaults, the formats
// applied when a field is left, and the memory file KVXEXCH.INI that keeps them between runs.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/FileIO.h"
#include "core/text/NumberText.h"

namespace kelvora {

struct MeasurementRecord;

inline constexpr int kTitleInfoCount = 16;  // TxbHyodai(0..15), page 表題情報
inline constexpr int kCodeChoiceCount = 3;  // CmbCode(0..2), page 表題情報
inline constexpr int kTestInfoCount = 11;   // TxbShiken(0..10), page 試験情報

// Every entry is a text, bound index for index to one control of the dialog.
// titleInfo: 0 調査業者名, 1 発注機関名, 2 フォルダ名, 3..5 緯度 度/分/秒, 6..8 経度 度/分/秒,
// 9 緯度経度の取得方法の説明, 10 標高, 11..13 ローカル座標 Ｘ/Ｙ/ＤＬ, 14 試験方法スケッチファイル, 15 地点名.
// codeChoice: the selected item of 0 取得方法コード, 1 読み取り精度, 2 測地系.
// testInfo: 0 試験前水位, 1 試験後水位, 2..3 ストレーナ区間 from/to, 4 塩ビ管内径, 5 水温, 6 食塩濃度,
// 7 食塩投入量, 8 開始時刻, 9 終了時刻, 10 天候.
struct ExchangeFields {
  std::array<std::string, kTitleInfoCount> titleInfo{};
  std::array<std::string, kCodeChoiceCount> codeChoice{};
  std::array<std::string, kTestInfoCount> testInfo{};

  bool operator==(const ExchangeFields&) const = default;
};

// The items of the three code lists, in the order the lists show them. The data sheet carries
// only the leading code of the selected item.
inline constexpr std::array<std::string_view, 4> kPositionMethodItems = {
    "01 測量（GPS測量含む）", "02 地形図読み取り", "03 単独測位GPS", "09 その他の方法・不明"};
inline constexpr std::array<std::string_view, 5> kReadingPrecisionItems = {
    "0 整数部まで", "1 1/10秒まで", "2 1/100秒まで", "3 1/1,000秒まで", "4 1/10,000秒まで"};
inline constexpr std::array<std::string_view, 2> kGeodeticDatumItems = {"0 旧測地系", "1 新測地系"};

// The items of code list 0..2 (an index outside gives list 0).
std::span<const std::string_view> codeListItems(int list);

// The item a code list selects when nothing else is chosen: "02 地形図読み取り", "1 1/10秒まで",
// "0 旧測地系".
int defaultCodeItem(int list);

// The index of `text` among the items of code list `list`; the default item when the text is
// not one of them.
int codeItemIndex(int list, std::string_view text);

// The format pattern applied when titleInfo[i] / testInfo[i] is left; empty for a field that
// keeps its text as typed (and for an index outside the arrays).
std::string_view titleInfoPattern(int i);
std::string_view testInfoPattern(int i);

// A water level (m below ground) as a signed height against the ground surface: 3.5 gives
// "-3.50", -0.2 gives "+0.20"; a level not measured (999) gives "".
std::string waterLevelHeightText(float levelM);

// Empties every entry and sets the defaults from the record and the fixed texts: 調査業者名 the
// credit text, 地点名 the boring number, 標高 the collar elevation, the water levels before
// (column 0) and after (the last time column with a measured level) the test, the strainer
// interval 0 to the boring depth, 塩ビ管内径 "0.040", 水温/食塩濃度/食塩投入量 "0.0", both times
// "0:00", the three code lists their default items.
void resetExchangeFields(ExchangeFields& fields, const MeasurementRecord& record);

// The memory file: in the application folder, exactly 25 raw lines, one field's text each:
// lines 1..15 titleInfo[0..14], lines 16..18 codeChoice[0..2], lines 19..25 testInfo[4..10].
inline constexpr std::string_view kExchangeMemoryFileName = "KVXEXCH.INI";
inline constexpr int kExchangeMemoryLineCount = 25;

// The 25 lines of the memory file for these fields. A line break inside a text (which would
// shift every later line) is written as a blank.
std::vector<std::string> exchangeMemoryLines(const ExchangeFields& fields);

// Takes memory lines into their fields. Lines beyond the 25th are ignored; fields whose line is
// missing keep what they hold; a code line that is not an item of its list selects the default
// item of that list.
void applyExchangeMemoryLines(ExchangeFields& fields, const std::vector<std::string>& lines);

struct ExchangeMemoryRead {
  bool found = false;   // a memory file existed and was opened
  bool clean = true;    // false when it held bytes that are not code page 932
  int lineCount = 0;    // lines the file held, counted up to 26 (one more than it takes)
};

// The memory file of an application folder: KVXEXCH.INI found in any letter case, or the path
// it is created at when there is none.
std::string exchangeMemoryPath(const std::string& appFolder);

// Reads the memory file of the application folder into the fields when it exists; otherwise
// leaves them as they are.
ExchangeMemoryRead loadExchangeMemory(ExchangeFields& fields, const std::string& appFolder);

// Reads the memory file at `path` (any name) the same way.
ExchangeMemoryRead loadExchangeMemoryFile(ExchangeFields& fields, const std::string& path);

// Writes the 25 lines to the memory file of the application folder, replacing it as a whole.
// A failed write leaves the previous file.
LineFileWrite saveExchangeMemory(const ExchangeFields& fields, const std::string& appFolder);

// The survey the memory file's texts were last remembered for (終了 writes it beside the
// memory file): its 緯度 and 経度 were typed for that survey's boring. Kept in a file of its
// own, KVXEXCH.SVY (two raw lines: the survey name and the boring number), so that the memory
// file keeps its 25 lines.
inline constexpr std::string_view kExchangeSurveyFileName = "KVXEXCH.SVY";

struct ExchangeSurvey {
  std::string surveyName;
  std::string boringNo;
  bool operator==(const ExchangeSurvey&) const = default;
};

ExchangeSurvey exchangeSurveyOf(const MeasurementRecord& record);

// The survey file of the application folder (found in any letter case); nothing when there is
// none or it cannot be read.
std::optional<ExchangeSurvey> loadExchangeSurvey(const std::string& appFolder);
LineFileWrite saveExchangeSurvey(const ExchangeSurvey& survey, const std::string& appFolder);

// True when a 標高 text does not give the record's collar elevation as "0.00" shows it: a
// number that rounds to another value, or a text that is not the number at all.
bool elevationDiffersFromRecord(std::string_view elevationText, const MeasurementRecord& record);

}  // namespace kelvora
