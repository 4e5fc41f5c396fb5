/*
 * Fills the texts of the exchange dialog with defaults from a record and carries part of them
 * between runs as lines known only by their position. A reset empties every entry, so it has to
 * come before the remembered lines are applied, not after. Those lines then replace most defaults,
 * the elevation among them, which is why a separate check compares that text with the record
 * again. The boring number, water levels and strainer interval are not remembered and keep what
 * the reset gave them. A second small file names the survey the texts belong to.
 */
#include "core/exchange/ExchangeFields.h"

#include <algorithm>

#include "core/record/FixedTables.h"
#include "core/record/MeasurementRecord.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

constexpr std::array<std::string_view, kTitleInfoCount> kTitlePatterns = {
    "", "", "", "0", "0", "0.0000", "0", "0", "0.0000", "", "0.00", "0.000", "0.000", "0.00", "", ""};
constexpr std::array<std::string_view, kTestInfoCount> kTestPatterns = {
    "+0.00;-0.00", "+0.00;-0.00", "0.00", "0.00", "0.000", "0.0", "0.0", "0.0", "", "", ""};

// Memory lines 1..15 hold titleInfo[0..14]; 16..18 codeChoice[0..2]; 19..25 testInfo[4..10].
constexpr int kTitleLines = 15;
// testInfo[0..3], the water levels and the strainer interval, are set anew by each reset and stay
// out of the memory file.
constexpr int kFirstRememberedTest = 4;

// Each break character becomes its own blank, so a CR LF pair leaves two.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

std::span<const std::string_view> codeListItems(int list) {
  switch (list) {
    case 1: return kReadingPrecisionItems;
    case 2: return kGeodeticDatumItems;
    default: return kPositionMethodItems;
  }
}

int defaultCodeItem(int list) { return list == 2 ? 0 : 1; }

// The whole item text has to match: "09" alone is not found in list 0 and gives index 1, the
// default, not index 3.
int codeItemIndex(int list, std::string_view text) {
  const auto items = codeListItems(list);
  const auto it = std::find(items.begin(), items.end(), text);
  return it == items.end() ? defaultCodeItem(list) : static_cast<int>(it - items.begin());
}

std::string_view titleInfoPattern(int i) {
  return i >= 0 && i < kTitleInfoCount ? kTitlePatterns[static_cast<std::size_t>(i)] : std::string_view{};
}

std::string_view testInfoPattern(int i) {
  return i >= 0 && i < kTestInfoCount ? kTestPatterns[static_cast<std::size_t>(i)] : std::string_view{};
}

std::string waterLevelHeightText(float levelM) {
  // The marker is compared exactly; without this test an unmeasured level would come out as a
  // height of "-999.00".
  if (levelM == noWaterLevel) return {};
  return format(-static_cast<double>(levelM), "+0.00;-0.00");
}

void resetExchangeFields(ExchangeFields& fields, const MeasurementRecord& record) {
  fields = ExchangeFields{};
  fields.titleInfo[0] = std::string(kCreditText);
  fields.titleInfo[10] = format(record.collarElevation, "0.00");
  fields.titleInfo[15] = record.boringNo;
  for (int list = 0; list < kCodeChoiceCount; ++list)
    fields.codeChoice[static_cast<std::size_t>(list)] =
        std::string(codeListItems(list)[static_cast<std::size_t>(defaultCodeItem(list))]);

  // After the test: the level of the last time column that has one, else the level before.
  float after = record.waterLevels[0];
  // Later columns overwrite earlier ones: levels 3.5, 999, 4.2 and 999 from there on leave 4.2,
  // shown as "-4.20". With no level in any column both texts stay empty.
  for (int c = 1; c < kTimeColumns; ++c)
    if (record.waterLevels[static_cast<std::size_t>(c)] != noWaterLevel) after = record.waterLevels[static_cast<std::size_t>(c)];
  fields.testInfo[0] = waterLevelHeightText(record.waterLevels[0]);
  fields.testInfo[1] = waterLevelHeightText(after);
  fields.testInfo[2] = "0.00";
  fields.testInfo[3] = format(record.boringDepth, "0.00");
  fields.testInfo[4] = "0.040";
  fields.testInfo[5] = "0.0";
  fields.testInfo[6] = "0.0";
  fields.testInfo[7] = "0.0";
  fields.testInfo[8] = "0:00";
  fields.testInfo[9] = "0:00";
}

std::vector<std::string> exchangeMemoryLines(const ExchangeFields& fields) {
  std::vector<std::string> lines;
  lines.reserve(kExchangeMemoryLineCount);
  for (int i = 0; i < kTitleLines; ++i) lines.push_back(oneLine(fields.titleInfo[static_cast<std::size_t>(i)]));
  for (const auto& c : fields.codeChoice) lines.push_back(oneLine(c));
  // Seven lines, testInfo[4..10], after 15 titles and 3 codes make the 25 of
  // kExchangeMemoryLineCount. A change to this order or number has to be made in
  // applyExchangeMemoryLines too.
  for (int i = kFirstRememberedTest; i < kTestInfoCount; ++i)
    lines.push_back(oneLine(fields.testInfo[static_cast<std::size_t>(i)]));
  return lines;
}

void applyExchangeMemoryLines(ExchangeFields& fields, const std::vector<std::string>& lines) {
  // The upper bound also protects the arrays: a line index of 25 would lead to testInfo[11], one
  // past the end.
  const int n = std::min(static_cast<int>(lines.size()), kExchangeMemoryLineCount);
  for (int line = 0; line < n; ++line) {
    const std::string& text = lines[static_cast<std::size_t>(line)];
    if (line < kTitleLines) {
      fields.titleInfo[static_cast<std::size_t>(line)] = text;
    } else if (line < kTitleLines + kCodeChoiceCount) {
      const int list = line - kTitleLines;
      // Stores the list's own item, not the line read, so the choice is one the list can show.
      fields.codeChoice[static_cast<std::size_t>(list)] =
          std::string(codeListItems(list)[static_cast<std::size_t>(codeItemIndex(list, text))]);
    } else {
      // Index 18, the first line after the codes, gives 18 - 15 - 3 + 4 = 4; index 24 gives 10,
      // the last entry.
      fields.testInfo[static_cast<std::size_t>(line - kTitleLines - kCodeChoiceCount + kFirstRememberedTest)] = text;
    }
  }
}

std::string exchangeMemoryPath(const std::string& appFolder) {
  const std::string name(kExchangeMemoryFileName);
  // An existing file keeps its own spelling, so that saving replaces it where letter case matters
  // instead of adding a second one.
  std::string found = findFileAnyCase(appFolder, name);
  return found.empty() ? joinPath(appFolder, name) : found;
}

ExchangeMemoryRead loadExchangeMemoryFile(ExchangeFields& fields, const std::string& path) {
  ExchangeMemoryRead r;
  if (!fileExists(path)) return r;
  // One line more than the memory holds tells a longer file from a complete one.
  const LineFileRead read = readLineFile(path, kExchangeMemoryLineCount + 1);
  // A file that exists but cannot be opened is reported as not found, and the fields stay
  // untouched.
  if (!read.opened) return r;
  r.found = true;
  r.clean = read.clean;
  r.lineCount = static_cast<int>(read.lines.size());
  // Lines are applied even when the file was not clean or is too short; the caller learns of it
  // from r.clean and r.lineCount.
  applyExchangeMemoryLines(fields, read.lines);
  return r;
}

ExchangeMemoryRead loadExchangeMemory(ExchangeFields& fields, const std::string& appFolder) {
  const std::string path = findFileAnyCase(appFolder, std::string(kExchangeMemoryFileName));
  if (path.empty()) return {};
  return loadExchangeMemoryFile(fields, path);
}

LineFileWrite saveExchangeMemory(const ExchangeFields& fields, const std::string& appFolder) {
  return writeLineFile(exchangeMemoryPath(appFolder), exchangeMemoryLines(fields));
}

ExchangeSurvey exchangeSurveyOf(const MeasurementRecord& record) { return {record.surveyName, record.boringNo}; }

std::optional<ExchangeSurvey> loadExchangeSurvey(const std::string& appFolder) {
  const std::string path = findFileAnyCase(appFolder, std::string(kExchangeSurveyFileName));
  if (path.empty()) return std::nullopt;
  const LineFileRead read = readLineFile(path, 2);
  // Both lines must be present and clean, so a survey name is not returned without its boring
  // number.
  if (!read.opened || !read.clean || read.lines.size() != 2) return std::nullopt;
  return ExchangeSurvey{read.lines[0], read.lines[1]};
}

LineFileWrite saveExchangeSurvey(const ExchangeSurvey& survey, const std::string& appFolder) {
  std::string path = findFileAnyCase(appFolder, std::string(kExchangeSurveyFileName));
  if (path.empty()) path = joinPath(appFolder, std::string(kExchangeSurveyFileName));
  // A line break inside a text would shift the boring number: written as a blank.
  auto oneLine = [](std::string t) {
    for (char& c : t)
      if (c == '\r' || c == '\n') c = ' ';
    return t;
  };
  return writeLineFile(path, {oneLine(survey.surveyName), oneLine(survey.boringNo)});
}

bool elevationDiffersFromRecord(std::string_view elevationText, const MeasurementRecord& record) {
  const std::string shown = format(record.collarElevation, "0.00");
  const TypedNumber t = typedNumber(std::string(elevationText));
  if (t.kind != TypedNumber::Kind::Number) return true;
  // Compared as two-decimal texts, so finer digits do not count: against a collar of 12.34,
  // "12.341" becomes "12.34" and gives false, "12.35" gives true.
  return format(t.value, "0.00") != shown;
}

}  // namespace kelvora
