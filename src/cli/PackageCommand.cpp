// The package command: the electronic delivery of many surveys in one run. For every survey
// the JGS 1317 data sheet (what `xml` writes) and its PDF twin (the chart, every depth section,
// then the record sheet) under one base name, in one folder per boring:
//   DIR/BRG0001/TS000001.XML, TS000001.PDF, TS000002.XML, …   DIR/BRG0002/…
// and the management file GRNDTST.XML listing them, merged into the one the folder holds.
// A boring the management file lists keeps its folder; the others take the next free folder
// numbers in the order in which each boring number first appears; tests take the numbers
// after the highest their folder uses, in the order of the inputs (with --replace, first the
// numbers of this program's earlier pairs of those borings). A survey that cannot be
// delivered is reported and skipped: nothing of it is written and its number goes to the next.

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "cli/BatchInputs.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "core/chart/ChartPages.h"
#include "core/exchange/BoringPositions.h"
#include "core/exchange/DeliveryNames.h"
#include "core/exchange/DeliveryPdf.h"
#include "core/exchange/ExchangeXml.h"
#include "core/exchange/ManagementFile.h"
#include "core/strata/BoringExchange.h"
#include "core/platform/FolderLock.h"
#include "core/platform/Memory.h"
#include "core/platform/Process.h"
#include "core/platform/StopRequest.h"
#include "core/platform/UsableCores.h"
#include "core/strata/StratumLink.h"
#include "core/text/Codec.h"
#include "core/text/NumberText.h"

namespace kelvora::cli {

namespace {

std::string joinNames(const std::vector<SheetField>& fields) {
  std::string out;
  for (const SheetField& f : fields) {
    if (!out.empty()) out += ", ";
    out += sheetElementName(f);
  }
  return out;
}

// One line of the summary.
struct SurveyResult {
  std::string input;
  std::string baseName;  // BRG0001/TS000001; empty when skipped or not written
  std::string surveyName, boringNo;
  int rows = 0, chartPages = 0, sheetPages = 0;
  std::vector<std::string> warnings;
  std::string skipped;   // why nothing was written; empty when written
};

// The terminal width of one character: East Asian wide characters take two columns.
int characterWidth(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                    (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
  return wide ? 2 : 1;
}

// The character that starts at byte i of a UTF-8 text, and in n the bytes it takes (cut short
// at the text's end); a byte that starts no sequence stands for itself.
char32_t characterAt(std::string_view utf8, std::size_t i, std::size_t& n) {
  const auto b = static_cast<unsigned char>(utf8[i]);
  char32_t c = b;
  n = 1;
  if (b >= 0xF0) {
    n = 4;
    c = b & 0x07;
  } else if (b >= 0xE0) {
    n = 3;
    c = b & 0x0F;
  } else if (b >= 0xC0) {
    n = 2;
    c = b & 0x1F;
  }
  n = std::min(n, utf8.size() - i);
  for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
  return c;
}

// The widest a survey name or a boring number stands in the summary table, in columns.
constexpr int kNameColumns = 40;

// A text as the summary shows it: control characters escaped as the JSON escapes them (\n,
// \r, \t, \u001b …), so they never reach the terminal as they are, and the text cut to
// maxColumns terminal columns with "…" where it was cut (0: not cut). Only what is shown is
// looked at, so a huge name costs no more than a short one.
std::string summaryCell(std::string_view utf8, int maxColumns = 0) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  int width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = 1;
    const char32_t c = characterAt(utf8, i, n);
    const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
    std::string shown;
    if (control) {
      switch (c) {
        case '\n': shown = "\\n"; break;
        case '\r': shown = "\\r"; break;
        case '\t': shown = "\\t"; break;
        default:
          shown = std::string("\\u00") + kHex[(c >> 4) & 0xF] + kHex[c & 0xF];
      }
    } else {
      shown.assign(utf8.substr(i, n));
    }
    const int w = control ? static_cast<int>(shown.size()) : characterWidth(c);
    // Room is left for the mark of the cut unless this is the last character.
    const bool last = i + n >= utf8.size();
    if (maxColumns > 0 && width + w > (last ? maxColumns : maxColumns - 1)) {
      out += "…";
      return out;
    }
    out += shown;
    width += w;
    i += n;
  }
  return out;
}

// Display width in a terminal of a text holding no control characters.
int displayWidth(const std::string& utf8) {
  int w = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = 1;
    const char32_t c = characterAt(utf8, i, n);
    i += n;
    w += characterWidth(c);
  }
  return w;
}

std::string summaryTable(const std::vector<SurveyResult>& results) {
  std::vector<std::vector<std::string>> rows = {
      {"base name", "survey name", "boring number", "rows", "chart pages", "sheet pages", "warnings"}};
  for (const SurveyResult& r : results) {
    std::string warnings;
    for (const std::string& w : r.warnings) warnings += (warnings.empty() ? "" : "; ") + summaryCell(w);
    if (!r.skipped.empty()) warnings = "skipped (" + summaryCell(r.input) + "): " + summaryCell(r.skipped);
    const bool written = r.skipped.empty();
    rows.push_back({written ? r.baseName : "-", summaryCell(r.surveyName, kNameColumns),
                    summaryCell(r.boringNo, kNameColumns), std::to_string(r.rows),
                    written ? std::to_string(r.chartPages) : "-", written ? std::to_string(r.sheetPages) : "-",
                    warnings});
  }
  std::vector<int> widths(rows.front().size(), 0);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], displayWidth(row[c]));
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(static_cast<std::size_t>(widths[c] - displayWidth(row[c]) + 2), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string summaryJson(const std::string& folder, const std::vector<SurveyResult>& results, bool dtdCopied) {
  std::ostringstream text;
  JsonWriter j(text);
  j.beginObject().key("folder").value(folder).key("dtd").value(dtdCopied).key("surveys").beginArray();
  for (const SurveyResult& r : results) {
    j.beginObject().key("input").value(r.input).key("written").value(r.skipped.empty());
    if (r.skipped.empty()) {
      j.key("baseName").value(r.baseName);
    } else {
      j.key("baseName").null().key("skipped").value(r.skipped);
    }
    j.key("surveyName").value(r.surveyName).key("boringNo").value(r.boringNo).key("rows").value(r.rows);
    j.key("chartPages").value(r.chartPages).key("sheetPages").value(r.sheetPages).key("warnings").beginArray();
    for (const std::string& w : r.warnings) j.value(w);
    j.endArray().endObject();
  }
  j.endArray().endObject();
  return text.str() + "\n";
}

// A boring's folder in the delivery, made when its first survey is written.
struct BoringFolder {
  int number = 0;
  std::string name;        // BRGnnnn
  std::string path;
  bool made = false;       // exists (made by this run or found)
  bool madeHere = false;   // this run created it
  int tests = 0;           // the surveys written into it
  DeliveredBoring entry;   // as its first data sheet describes it
  std::set<int> used;      // test numbers the folder or the management file already uses
  std::vector<int> ours;   // with --replace: numbers of our earlier pairs, to be written over
  std::size_t reused = 0;  // how many of those this run wrote over

  // The number the next pair takes: one of our earlier pairs' (with --replace), else the one
  // after the highest used.
  int nextNumber() const {
    if (reused < ours.size()) return ours[reused];
    return used.empty() ? 1 : *used.rbegin() + 1;
  }
};

// One survey of a run: read and checked, then (when deliverable) drawn.
struct PackagedSurvey {
  SurveyResult result;
  bool deliverable = false;
  std::unique_ptr<AppState> state;
  DeliveryPdf pdf;
  std::unique_ptr<StagedFile> xml;          // the data sheet, on the disk as it was made, unnamed
  std::size_t folderAt = std::string::npos;  // where in it the folder's stand-in stands
  bool xmlLossless = true;
};

// What the data sheet made ahead of the writer names as its folder, of the length of every
// folder name BRGnnnn; the writer puts the folder's own name in its place.
constexpr std::string_view kFolderStandIn = "BRG0000";

// Makes a survey's data sheet straight into a staged file in `folder`, so that it is never held
// whole. With `standInAt`: where the folder's stand-in stands in it, for the writer to put the
// folder's name there (npos when it is not found). Its element is the only "<フォルダ名>" tag
// (a text of the record holds no "<") and one line, which the document hands over whole.
std::unique_ptr<StagedFile> stageSheet(const std::string& folder, PackagedSurvey& p, const MeasurementRecord& record,
                                       std::size_t* standInAt) {
  static const std::string open = encodeCp932("<フォルダ名>");
  static const std::string element = open + std::string(kFolderStandIn) + encodeCp932("</フォルダ名>");
  auto sheet = std::make_unique<StagedFile>(folder);
  std::size_t written = 0;
  if (standInAt) *standInAt = std::string::npos;
  p.xmlLossless = exchangeXmlTo(
      [&](std::string_view bytes) {
        if (standInAt && *standInAt == std::string::npos) {
          if (const std::size_t at = bytes.find(element); at != std::string_view::npos) *standInAt = written + at + open.size();
        }
        sheet->append(bytes);
        written += bytes.size();
      },
      record, p.state->exchange);
  // A sheet made ahead goes to the disk while the writer is busy with those before it: naming
  // it then has little to wait for (the folder's name patched in later is synced with it).
  if (standInAt) sheet->startWriteBack();
  return sheet;
}

// A survey about to be read: the program started as for it (the settings file was found
// readable before the first survey).
PackagedSurvey startSurvey(const std::string& in, const std::optional<std::string>& settings) {
  PackagedSurvey p;
  p.result.input = in;
  p.state = std::make_unique<AppState>();
  (void)startAsProgram(*p.state, settings);
  return p;
}

// Where each boring's position comes from: the table given with --positions, else (for a run
// of one boring) the exchange texts.
struct PositionSource {
  const std::map<std::string, BoringPosition>* table = nullptr;
  bool oneBoring = true;
};

constexpr const char* kNoPositionWarning = "no position (緯度・経度): not deliverable yet";

// A survey read as the program opens it by the look for a second boring, kept for drawing.
struct OpenedSurvey {
  std::unique_ptr<AppState> state;
  MeasurementRead read;
};

// Checks that the survey, read as the program opens it (`read`, where it was read ahead; else
// read here), can be delivered; the reason in result.skipped when not. 標高 is the boring's own
// 孔口標高, 緯度 and 経度 its row of the positions table.
void checkSurvey(PackagedSurvey& p, const MeasurementRead* readAhead, const std::optional<std::string>& memory,
                 const PositionSource& positions) {
  SurveyResult& r = p.result;
  const std::string& in = r.input;
  AppState& state = *p.state;
  const MeasurementRead read = readAhead ? *readAhead : openAsProgram(state, in);
  MeasurementRecord& rec = state.record;
  r.surveyName = rec.surveyName;
  r.boringNo = rec.boringNo;
  r.rows = rec.lastRow + 1;
  if (!readWhole(read)) {
    r.skipped = read.stop == ReadStop::CannotOpen ? "cannot open" : "read only in part";
    return;
  }
  if (rec.waterLevels[0] == noWaterLevel) {
    r.skipped = "no water level before injection (投入前の孔内水位)";
    return;
  }
  resetExchangeFields(state.exchange, rec);
  if (memory) loadExchangeMemoryFile(state.exchange, *memory);
  state.exchange.titleInfo[10] = format(rec.collarElevation, "0.00");
  const BoringPosition* position = nullptr;
  if (positions.table) {
    const auto row = positions.table->find(boringKey(rec.boringNo));
    if (row != positions.table->end()) position = &row->second;
  }
  if (position) {
    applyBoringPosition(state.exchange, *position);
  } else if (positions.table || !positions.oneBoring) {
    clearBoringPosition(state.exchange);
    r.warnings.push_back(kNoPositionWarning);
  }
  const SheetChecks checks = checkSheetFields(rec, state.exchange);
  if (!checks.clean()) {
    std::string why;
    if (!checks.undeliverable.empty()) why = "characters the delivery rules forbid in " + joinNames(checks.undeliverable);
    if (!checks.mistyped.empty())
      why += (why.empty() ? "" : "; ") + std::string("values not of their kind in ") + joinNames(checks.mistyped);
    r.skipped = why;
    return;
  }
  // The chart scale as the main window takes it from the scale box; an empty scale is 1/200.
  rec.scaleDenominator = scaleDenominatorOf(rec.scaleText.empty() ? std::string_view("1/200") : rec.scaleText);
  p.deliverable = true;
}

// The bytes of a record's texts.
std::size_t textBytes(const MeasurementRecord& r) {
  std::size_t n = r.surveyName.size() + r.boringNo.size() + r.scaleText.size() + r.testDate.size() + r.tester.size() +
                  r.chartName.size() + r.notes.size() + r.stratumFilePath.size() + r.format.resistivityUnit.size();
  for (const std::string& t : r.timeLabels) n += t.size();
  for (const std::string& t : r.layerNames) n += t.size();
  for (const ColumnStyle& c : r.format.columnStyles) n += c.marker.size();
  return n;
}

// A survey whose texts are longer has its data sheet made after its twin on the same worker,
// from the record itself, instead of beside it from a copy: a copy of a huge text costs more
// memory than the time it saves.
constexpr std::size_t kCopiedTextBytes = 1u << 20;

// What a worker's heap is readied for: what drawing a survey of 801 rows takes, with room.
constexpr std::size_t kWorkerHeapBytes = 24u << 20;

// Reads and checks the surveys and draws the PDF twins of the deliverable
// ones on worker threads, one for each processor the run may use, while the caller numbers and
// writes those before them: reading, drawing and writing overlap, and no survey waits for a
// slow one beside it. The workers keep at most `ahead` surveys done or in hand beyond the one
// the caller takes next, so memory stays bounded however many surveys are delivered.
class SurveyPipeline {
 public:
  SurveyPipeline(const std::vector<std::string>& inputs, const std::optional<std::string>& settings,
                 const std::optional<std::string>& memory, const PositionSource& positions, std::size_t threads,
                 const std::string& stagingFolder, bool lookForSecondBoring)
      : inputs_(inputs), settings_(settings), memory_(memory), positions_(positions), stagingFolder_(stagingFolder),
        lookForSecondBoring_(lookForSecondBoring),
        ahead_(2 * threads),
        slots_(ahead_) {
    if (lookForSecondBoring_) {
      opened_.resize(std::min(ahead_, inputs_.size()));
      lookers_ = threads;
    }
    growHeapsInLargeSteps();
    {
      // Each worker readies its heap for its drawing in one step before it starts.
      const ThreadHeapGrowth growth;
      for (std::size_t t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [&] { return grown_ == threads; });
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      started_ = true;
    }
    work_.notify_all();
  }
  ~SurveyPipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  SurveyPipeline(const SurveyPipeline&) = delete;
  SurveyPipeline& operator=(const SurveyPipeline&) = delete;

  // Survey n (taken in order 0, 1, …), read, checked and drawn.
  PackagedSurvey take(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_[n % ahead_];
    ready_.wait(lock, [&] { return slot.ready && slot.index == n; });
    PackagedSurvey p = std::move(slot.survey);
    slot.ready = false;
    taken_ = n + 1;
    lock.unlock();
    // Its slot is free for the survey after those in hand. Every worker waiting is woken, as
    // one waiting for its parts would not take up the survey.
    work_.notify_all();
    return p;
  }

 private:
  // A survey in hand or done, made where it stays until the caller takes it.
  struct Slot {
    bool ready = false;
    std::size_t index = 0;
    int partsLeft = 0;
    PackagedSurvey survey;
  };

  void work() {
    // The caller names the files as they come: it has the processor first.
    lowerThisThreadsPriority();
    ThreadHeapGrowth::growThisThreadsHeap(kWorkerHeapBytes);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++grown_;
    }
    ready_.notify_one();
    {
      // Nothing else is allocated until every heap is grown (and large blocks are mapped
      // again).
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [&] { return started_ || stopping_; });
    }
    if (lookForSecondBoring_ && !lookForSecondBoring()) return;
    for (;;) {
      std::size_t n;
      std::optional<SheetJob> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] {
          // A worker stays until every survey is drawn: the last ones still hand out parts.
          return stopping_ || !parts_.empty() || !sheets_.empty() || (next_ >= inputs_.size() && drawing_ == 0) ||
                 (next_ < inputs_.size() && next_ < taken_ + ahead_);
        });
        if (stopping_) return;
        if (!parts_.empty()) {
          const Part part = takePart(nullptr);
          lock.unlock();
          runPart(part);
          continue;
        }
        if (!sheets_.empty()) {
          job.emplace(std::move(sheets_.front()));
          sheets_.pop_front();
        } else if (next_ >= inputs_.size()) {
          return;
        } else {
          n = next_++;
          ++drawing_;
        }
      }
      if (job) {
        makeSheet(*job);
        continue;
      }
      drawSurvey(n);
      bool allDrawn = false;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        allDrawn = --drawing_ == 0 && next_ >= inputs_.size();
      }
      if (allDrawn) work_.notify_all();  // the workers waiting may go
    }
  }

  // Reads, checks and draws survey n, whose data sheet goes to the next worker free.
  void drawSurvey(std::size_t n) {
    std::optional<SheetJob> job;
    Slot& slot = slots_[n % ahead_];  // free: the caller took the survey before it
    PackagedSurvey& p = slot.survey;
    // A survey read ahead (by the look for a second boring) is not read again.
    OpenedSurvey ahead;
    if (n < opened_.size()) ahead = std::move(opened_[n]);
    const bool readAhead = ahead.state != nullptr;
    if (readAhead) {
      p = PackagedSurvey{};
      p.result.input = inputs_[n];
      p.state = std::move(ahead.state);
    } else {
      p = startSurvey(inputs_[n], settings_);
    }
    checkSurvey(p, readAhead ? &ahead.read : nullptr, memory_, positions_);
    if (!p.deliverable) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        slot.index = n;
        slot.partsLeft = 1;
      }
      finish(slot);
      return;
    }
    // The data sheet names a stand-in for the folder, which is known only in order: the
    // writer puts the folder's name in its place.
    p.state->exchange.titleInfo[2] = kFolderStandIn;
    if (textBytes(p.state->record) > kCopiedTextBytes) {
      // Texts this long are not copied: the data sheet follows the twin, from the record.
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        slot.index = n;
        slot.partsLeft = 1;
      }
      {
        const PainterDeferral noPainterHere;
        p.pdf = renderDeliveryPdf(p.state->record, p.state->settings, sideBySideFor(n));
      }
      p.xml = stageSheet(stagingFolder_, p, p.state->record, &p.folderAt);
      finish(slot);
      return;
    }
    // The data sheet is made beside the twin, by the next worker free, from a copy of the
    // record with its rows counted as the twin's drawing counts them (the drawing recounts
    // the record it is given).
    {
      SheetJob sheet{n, std::make_unique<MeasurementRecord>(p.state->record)};
      sheet.record->recountRows();
      const std::lock_guard<std::mutex> lock(mutex_);
      slot.index = n;
      slot.partsLeft = 2;
      sheets_.push_back(std::move(sheet));
    }
    work_.notify_all();
    {
      const PainterDeferral noPainterHere;
      p.pdf = renderDeliveryPdf(p.state->record, p.state->settings, sideBySideFor(n));
    }
    // Its own data sheet, when no other worker has taken it up.
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const auto mine = std::find_if(sheets_.begin(), sheets_.end(), [&](const SheetJob& j) { return j.n == n; });
      if (mine != sheets_.end()) {
        job.emplace(std::move(*mine));
        sheets_.erase(mine);
      }
    }
    if (job) makeSheet(*job);
    finish(slot);
  }

  // Whether the surveys are of one boring at most, which the positions of a run without a
  // positions table depend on: the workers read the surveys as the program opens them, side
  // by side, until every one is read or a second boring is found; those the pipeline takes
  // first stay read, so that they are not read again. Each worker goes on once every one is
  // done; false when the run stops meanwhile.
  bool lookForSecondBoring() {
    for (;;) {
      std::size_t n;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (several_ || looked_ >= inputs_.size()) break;
        n = looked_++;
      }
      OpenedSurvey look{std::make_unique<AppState>(), {}};
      (void)startAsProgram(*look.state, settings_);
      look.read = openAsProgram(*look.state, inputs_[n]);
      std::string key = boringKey(look.state->record.boringNo);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!firstBoring_) firstBoring_ = std::move(key);
        else if (*firstBoring_ != key) several_ = true;
      }
      if (n < opened_.size()) opened_[n] = std::move(look);  // this worker's alone
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (--lookers_ == 0) {
      positions_.oneBoring = !several_;
      lookedOver_ = true;
      lock.unlock();
      work_.notify_all();
      return true;
    }
    work_.wait(lock, [&] { return lookedOver_ || stopping_; });
    return lookedOver_;
  }

  // A task of a survey's drawing (a part of its long record sheet, some of its pages'
  // compression), handed out by the worker drawing it: the survey's number, and the count of
  // its set's tasks not yet done.
  struct Part {
    std::function<void()>* task = nullptr;
    std::size_t survey = 0;
    std::size_t* left = nullptr;
  };

  // Under the lock: the next part waiting of the set counting down `mine`, else of the
  // earliest survey (the writer takes the surveys in order). There is one.
  Part takePart(const std::size_t* mine) {
    auto next = parts_.begin();
    for (auto it = parts_.begin(); it != parts_.end(); ++it) {
      if (mine && it->left == mine) {
        next = it;
        break;
      }
      if (it->survey < next->survey) next = it;
    }
    const Part part = *next;
    parts_.erase(next);
    return part;
  }

  void runPart(const Part& part) {
    (*part.task)();
    bool last = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      last = --*part.left == 0;
    }
    if (last) work_.notify_all();  // the worker waiting for the set
  }

  // Runs the tasks of survey n, which this worker draws, on the next workers free and on this
  // one: they come before every other job, as the survey waits for them. While the last of
  // them is done elsewhere, this worker does the parts of other surveys.
  void sideBySide(std::vector<std::function<void()>>& tasks, std::size_t n) {
    std::size_t left = tasks.size();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (std::function<void()>& task : tasks) parts_.push_back({&task, n, &left});
    }
    work_.notify_all();
    for (;;) {
      Part part;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return left == 0 || !parts_.empty(); });
        if (left == 0) return;
        part = takePart(&left);
      }
      runPart(part);
    }
  }
  SideBySide sideBySideFor(std::size_t n) {
    return [this, n](std::vector<std::function<void()>>& tasks) { sideBySide(tasks, n); };
  }

  // A survey's data sheet to be made: its number and the record as drawn.
  struct SheetJob {
    std::size_t n = 0;
    std::unique_ptr<MeasurementRecord> record;
  };

  void makeSheet(const SheetJob& job) {
    Slot& slot = slots_[job.n % ahead_];
    PackagedSurvey& p = slot.survey;
    p.xml = stageSheet(stagingFolder_, p, *job.record, &p.folderAt);
    finish(slot);
  }

  // One part of a survey is done (its check and twin, its data sheet): ready once all are.
  void finish(Slot& slot) {
    bool ready = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ready = slot.ready = --slot.partsLeft == 0;
    }
    if (ready) ready_.notify_one();  // the writer, the one thread waiting for surveys
  }

  const std::vector<std::string>& inputs_;
  const std::optional<std::string> settings_, memory_;
  PositionSource positions_;  // oneBoring set by the look for a second boring
  const std::string stagingFolder_;  // where the workers make the data sheets
  const bool lookForSecondBoring_;
  std::vector<OpenedSurvey> opened_;  // surveys that look read, by input; each taken once
  std::size_t looked_ = 0;            // the surveys it took up
  std::size_t lookers_ = 0;           // the workers still looking
  std::optional<std::string> firstBoring_;
  bool several_ = false;     // a second boring was found
  bool lookedOver_ = false;  // every worker is done looking: positions_ holds the answer
  const std::size_t ahead_;
  std::mutex mutex_;
  // The workers wait on work_ (for a job, for the start, for their parts), the writer on
  // ready_ (for a survey, for the heaps): each is woken only for what it waits for.
  std::condition_variable work_, ready_;
  std::vector<Slot> slots_;
  std::deque<Part> parts_;       // parts of surveys' drawings waiting for a worker
  std::deque<SheetJob> sheets_;  // data sheets waiting for a worker
  std::size_t next_ = 0;   // the next survey a worker takes up
  std::size_t drawing_ = 0;  // the surveys being drawn
  std::size_t taken_ = 0;  // the surveys the caller has taken
  std::size_t grown_ = 0;  // the workers whose heaps are grown
  bool started_ = false;   // every heap is grown: the workers go on
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// A survey's pair of files about to be written into its boring's folder: both files staged
// (on the disk, without their names) side by side, then named in order.
struct PlannedPair {
  PackagedSurvey* survey = nullptr;
  BoringFolder* boring = nullptr;
  std::optional<StagedFile> xml, pdf;
};

std::string pairPath(const BoringFolder& boring, int number, const char* extension) {
  return joinPath(boring.path, testBaseName(number) + extension);
}

// Threads that put files on the disk for the writer, made once for the run: a thread made for
// every file would cost a stack mapped and unmapped each time.
class StagingThreads {
 public:
  explicit StagingThreads(std::size_t count) {
    for (std::size_t t = 0; t < count; ++t) threads_.emplace_back([this] { run(); });
  }
  ~StagingThreads() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  StagingThreads(const StagingThreads&) = delete;
  StagingThreads& operator=(const StagingThreads&) = delete;

  // One thread is woken for the task: waking every idle one would have them all contend for
  // the lock while the writer waits to go on (milliseconds with twenty threads).
  void add(std::function<void()> task) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
      ++pending_;
    }
    work_.notify_one();
  }
  // Until every task added is done.
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
      if (--pending_ == 0) done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;  // a task was added, or the threads are to end
  std::condition_variable done_;  // every task added is done
  std::deque<std::function<void()>> tasks_;
  std::size_t pending_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Puts a group's pairs on the disk side by side as they come: the boring's folder goes into
// the pair's data sheet (known only in order; the sheet itself was made on the disk ahead)
// and both files are put on the disk, synced, under no name yet, after which the twin's bytes
// are let go (there, not on the writer); the group's management file goes on the disk beside
// them.
class SideBySideStaging {
 public:
  explicit SideBySideStaging(StagingThreads& threads) : threads_(threads) {}
  ~SideBySideStaging() { wait(); }
  SideBySideStaging(const SideBySideStaging&) = delete;
  SideBySideStaging& operator=(const SideBySideStaging&) = delete;

  // The pair stays where it is until wait() returns. Its two files are put on the disk side
  // by side: the twin waits for no sync of the sheet's. (Should the sheet fail, the twin,
  // never named, leaves nothing.)
  void stage(PlannedPair& pair) {
    threads_.add([&pair] {
      PackagedSurvey& p = *pair.survey;
      // The folder's name over the stand-in; a name of another length, or a folder the sheet
      // cannot be named in from where it was made, has the sheet made again there.
      const std::string& folder = pair.boring->name;
      const bool put = p.xml && p.folderAt != std::string::npos && folder.size() == kFolderStandIn.size() &&
                       p.xml->nameableIn(pair.boring->path) && p.xml->patch(p.folderAt, folder);
      if (!put) p.xml = stageSheet(pair.boring->path, p, p.state->record, nullptr);
      p.xml->stage();
      pair.xml.emplace(std::move(*p.xml));
      p.xml.reset();
    });
    threads_.add([&pair] {
      PackagedSurvey& p = *pair.survey;
      pair.pdf.emplace(pair.boring->path, p.pdf.bytes);
      std::string().swap(p.pdf.bytes);
    });
    begun_ = true;
  }
  void alongside(std::function<void()> work) {
    threads_.add(std::move(work));
    begun_ = true;
  }
  // Until everything begun is on the disk (or failed).
  void wait() {
    if (begun_) threads_.wait();
    begun_ = false;
  }

 private:
  StagingThreads& threads_;
  bool begun_ = false;
};

// Makes the names of the first `count` pairs reach the disk, one sync per boring folder they
// went into, side by side, so that the management file named next never lists a pair whose
// names a power cut could still take (its own name syncs only the delivery folder).
void syncNamedPairs(const std::vector<PlannedPair>& pairs, std::size_t count) {
  std::set<std::string> folders;
  for (std::size_t k = 0; k < count && k < pairs.size(); ++k) folders.insert(pairs[k].boring->path);
  std::vector<std::thread> threads;
  for (auto it = std::next(folders.begin(), folders.empty() ? 0 : 1); it != folders.end(); ++it)
    threads.emplace_back([folder = *it] { syncFolderEntries(folder); });
  if (!folders.empty()) syncFolderEntries(*folders.begin());
  for (std::thread& t : threads) t.join();
}

// Writes the management file as the merge now stands (staged, then named at once). False,
// with a message, when it cannot be written.
bool writeManagementFile(const std::string& folder, const ManagementFile& management) {
  const std::string path = joinPath(folder, std::string(kManagementFileName));
  StagedFile staged(folder, managementFileBytes(management.root()));
  WriteResult w = staged.staged();
  if (w.ok) w = staged.commit(path);
  if (!w.ok) std::cerr << "kelvora-cli: cannot write " << path << ": " << w.reason << "\n";
  return w.ok;
}

// The in-situ test numbers that the files of a folder use (TS000001.XML, TS000001_1.JPG …).
std::set<int> numbersInFolder(const std::string& folder) {
  std::set<int> out;
  std::error_code ec;
  const std::u8string path(folder.begin(), folder.end());
  for (std::filesystem::directory_iterator it(std::filesystem::path(path), ec), end; !ec && it != end;
       it.increment(ec)) {
    // A folder or a device at a pair's name is no file of another program: writing there fails.
    if (!it->is_regular_file(ec)) continue;
    const std::u8string name = it->path().filename().u8string();
    if (const auto n = inSituTestNumber(std::string(name.begin(), name.end()))) out.insert(*n);
  }
  return out;
}

// Names a staged pair as the next test of its boring. Both names are checked and readied
// first, so that between the two names nothing but one system call stands: the twin is named,
// then the data sheet right after it, whose name completes the pair (a run killed between the
// two leaves the last twin of a boring without its sheet, and never a sheet without its twin).
// A pair written over an earlier one withdraws the earlier sheet first, so that a replacement
// cut short leaves a twin alone (which the next run removes), never a new twin beside an old
// sheet. When a name cannot be given the twin goes as well, so nothing of the number is left
// but a whole pair. The path that failed and why, or empty. The boring's folder is not synced
// here: syncNamedPairs does it once for a group, before the management file lists the pairs.
std::pair<std::string, std::string> namePair(PlannedPair& pair, int number) {
  const std::string xmlPath = pairPath(*pair.boring, number, ".XML");
  const std::string pdfPath = pairPath(*pair.boring, number, ".PDF");
  if (!pair.xml->staged().ok) return {xmlPath, pair.xml->staged().reason};
  if (!pair.pdf->staged().ok) return {pdfPath, pair.pdf->staged().reason};
  // The folder's dead writers' temporaries went when the run began (recoverCutPairs), and the
  // run holds the delivery: no sweep of the whole folder before each name.
  if (const WriteResult w = pair.xml->prepare(xmlPath, false); !w.ok) return {xmlPath, w.reason};
  if (const WriteResult w = pair.pdf->prepare(pdfPath, false); !w.ok) return {pdfPath, w.reason};
  const bool replacing = fileExists(xmlPath);
  if (replacing) removeQuietly(xmlPath);
  if (const WriteResult w = pair.pdf->name(false); !w.ok) {
    if (replacing) removeQuietly(pdfPath);
    return {pdfPath, w.reason};
  }
  if (const WriteResult w = pair.xml->name(false); !w.ok) {
    removeQuietly(pdfPath);
    return {xmlPath, w.reason};
  }
  return {};
}

// Whether a PDF was written by this program: its document information names it as the
// producer or the creator (a literal or a UTF-16 hex text beginning "Kelvora").
bool pdfIsOurs(const std::string& path) {
  std::string bytes;
  if (!readFileBytes(path, bytes)) return false;
  const std::string hexMark = "FEFF004B0065006C0076006F00720061";  // BOM + "Kelvora"
  for (const std::string key : {"/Producer", "/Creator"}) {
    for (std::size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
      std::size_t i = at + key.size();
      while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
      if (bytes.compare(i, 8, "(Kelvora") == 0) return true;
      if (i < bytes.size() && bytes[i] == '<') {
        std::string hex;
        for (++i; i < bytes.size() && bytes[i] != '>' && hex.size() < hexMark.size(); ++i)
          if (bytes[i] != ' ' && bytes[i] != '\r' && bytes[i] != '\n')
            hex += static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[i])));
        if (hex == hexMark) return true;
      }
    }
  }
  return false;
}

// Removes the safe write's named temporaries (".NAME.kvtmp" + process id + "_" …) in a folder
// whose writing process no longer runs.
void removeDeadTemporaries(const std::string& folder) {
  std::error_code ec;
  const std::u8string path(folder.begin(), folder.end());
  std::vector<std::filesystem::path> dead;
  for (std::filesystem::directory_iterator it(std::filesystem::path(path), ec), end; !ec && it != end; it.increment(ec)) {
    const std::u8string name8 = it->path().filename().u8string();
    const std::string name(name8.begin(), name8.end());
    const std::size_t mark = name.rfind(".kvtmp");
    if (name.empty() || name[0] != '.' || mark == std::string::npos || mark == 0) continue;
    std::size_t i = mark + 6;
    long long pid = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 1000000000LL) pid = pid * 10 + (name[i++] - '0');
    if (i == mark + 6 || i >= name.size() || name[i] != '_' || pid <= 0 || pid >= 1000000000LL) continue;
    if (pid == currentProcessId() || !processHasEnded(pid)) continue;
    dead.push_back(it->path());
  }
  for (const auto& p : dead) std::filesystem::remove(p, ec);
}

// Mends what a run killed while naming a pair can leave in a delivery folder, before the
// numbers in use are read (the folder is held, so no other run of ours writes in it):
// - a twin of ours without its sheet goes (the sheet's name would have completed the pair;
//   a replacement cut short leaves the same), with any entry that lists it;
// - the last pairs of a boring, ours and whole but not listed, and named since the management
//   file was last written, go (from the highest number down, up to the first that is listed,
//   older or not ours): the run that wrote them was stopped before it could list them or
//   report them, and the listing's fields (taken from the measurement record) cannot be had
//   back whole from the data sheet; as the last of their boring, their going leaves no gap.
//   Without a management file nothing tells such pairs from delivered ones whose listing was
//   lost, so then they stay (the delivery check reports them);
// - the temporaries of writers that no longer run go.
// Files of other programs are left as they are. True when the management file must be
// written again (an entry went).
bool recoverCutPairs(const std::string& out, ManagementFile& management) {
  removeDeadTemporaries(out);
  bool changed = false;
  std::error_code ec;
  const std::string listingPath = joinPath(out, std::string(kManagementFileName));
  const std::u8string listing8(listingPath.begin(), listingPath.end());
  const auto listedAt = std::filesystem::last_write_time(std::filesystem::path(listing8), ec);
  const bool haveListing = !ec;
  ec.clear();
  auto namedSinceListing = [&](const std::string& path) {
    std::error_code e;
    const std::u8string p(path.begin(), path.end());
    const auto at = std::filesystem::last_write_time(std::filesystem::path(p), e);
    return haveListing && !e && at >= listedAt;
  };
  const std::u8string top(out.begin(), out.end());
  std::vector<std::string> borings;
  for (std::filesystem::directory_iterator it(std::filesystem::path(top), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (!it->is_directory(kind)) continue;
    const std::u8string name = it->path().filename().u8string();
    const std::string boring(name.begin(), name.end());
    if (boring.size() == 7 && boring.starts_with("BRG")) borings.push_back(boring);
  }
  for (const std::string& boring : borings) {
    const std::string folder = joinPath(out, boring);
    removeDeadTemporaries(folder);
    std::set<int> sheets, twins;
    const std::u8string dir(folder.begin(), folder.end());
    for (std::filesystem::directory_iterator it(std::filesystem::path(dir), ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code kind;
      if (!it->is_regular_file(kind)) continue;
      const std::u8string name8 = it->path().filename().u8string();
      const std::string name(name8.begin(), name8.end());
      if (name.size() != 12 || name.compare(0, 2, "TS") != 0) continue;
      const auto n = inSituTestNumber(name);
      if (!n || testBaseName(*n) != name.substr(0, 8)) continue;
      if (name.ends_with(".XML")) sheets.insert(*n);
      if (name.ends_with(".PDF")) twins.insert(*n);
    }
    const std::set<int> listed = management.numbersListed(boring);
    for (int n : twins) {
      const std::string pdf = joinPath(folder, testBaseName(n) + ".PDF");
      if (sheets.count(n) || !pdfIsOurs(pdf)) continue;
      removeQuietly(pdf);
      if (listed.count(n)) {
        management.removeTest(boring, testBaseName(n));
        changed = true;
      }
    }
    for (auto last = sheets.rbegin(); last != sheets.rend(); ++last) {
      const std::string pdf = joinPath(folder, testBaseName(*last) + ".PDF");
      const std::string sheet = joinPath(folder, testBaseName(*last) + ".XML");
      if (!twins.count(*last) || listed.count(*last) || !namedSinceListing(sheet) || !pdfIsOurs(pdf)) break;
      removeQuietly(sheet);
      removeQuietly(pdf);
    }
  }
  return changed;
}

}  // namespace

int runPackage(const std::vector<std::string>& argv) {
  Args args(argv, {"-o", "--output", "--exchange", "--settings", "--dtd", "--grndtst-dtd", "--positions"},
            {"--json", "--replace", "--progress"});
  if (!args.ok()) return usageError(args.error());
  auto out = args.option("-o");
  if (!out) out = args.option("--output");
  if (args.positional().empty() || !out || out->empty())
    return usageError("package takes IN.KVX|FOLDER ... -o DIR");

  const InputFiles inputs = expandInputs(args.positional());
  for (const std::string& f : inputs.emptyFolders) std::cerr << "kelvora-cli: " << f << ": no measurement files (*.KVX)\n";
  if (inputs.files.empty()) {
    std::cerr << "kelvora-cli: no measurement files to package; nothing written\n";
    return kExitInput;
  }

  // Inputs every survey shares are checked before anything is written.
  if (AppState probe; !startAsProgram(probe, args.option("--settings"))) return kExitInput;
  const auto memory = args.option("--exchange");
  if (memory) {
    ExchangeFields probe;
    const ExchangeMemoryRead m = loadExchangeMemoryFile(probe, *memory);
    if (!m.found || !m.clean) {
      std::cerr << "kelvora-cli: " << (m.found ? *memory + ": read only in part" : unreadableInput(*memory))
                << "; nothing written\n";
      return kExitInput;
    }
  }
  std::string dtd;
  const auto dtdPath = args.option("--dtd");
  if (dtdPath && !readFileBytes(*dtdPath, dtd)) {
    std::cerr << "kelvora-cli: cannot open " << *dtdPath << "; nothing written\n";
    return kExitInput;
  }
  // Each boring's position: from the table when one is given; else the exchange texts hold
  // the position of a run's only boring.
  PositionSource positions;
  BoringPositionsRead table;
  if (const auto path = args.option("--positions")) {
    table = readBoringPositions(*path);
    if (table.outcome != BoringPositionsRead::Outcome::Read) {
      std::string why = unreadableInput(*path);
      if (table.outcome == BoringPositionsRead::Outcome::OtherHeader)
        why = *path + ": line " + std::to_string(table.line) + ": not the header " +
              "ボーリング番号,緯度_度,緯度_分,緯度_秒,経度_度,経度_分,経度_秒,測地系";
      if (table.outcome == BoringPositionsRead::Outcome::BadLine)
        why = *path + ": line " + std::to_string(table.line) +
              ": not eight items, a boring given twice, or a 測地系 that is no code";
      std::cerr << "kelvora-cli: " << why << "; nothing written\n";
      return kExitInput;
    }
    positions.table = &table.byBoring;
  }
  // Without a table, whether the run holds one boring only is found by the pipeline's workers.
  const bool lookForSecondBoring = !positions.table && inputs.files.size() > 1;

  std::string grndtstDtd;
  const auto grndtstDtdPath = args.option("--grndtst-dtd");
  if (grndtstDtdPath && !readFileBytes(*grndtstDtdPath, grndtstDtd)) {
    std::cerr << "kelvora-cli: cannot open " << *grndtstDtdPath << "; nothing written\n";
    return kExitInput;
  }
  if (!dtdPath) {
    std::cerr << "kelvora-cli: notice: each XML names the document type " << kExchangeDtdName
              << ", which must sit beside it before delivery (--dtd FILE copies it there)\n";
  }

  // The output folder is held for the whole run, so that a second run into it at the same
  // time is refused instead of mixing its pairs with ours; one this run made and left empty
  // goes again at the end, so a run that writes nothing leaves nothing.
  std::string reason;
  OutputFolder outFolder(*out);
  catchStopRequests();
  if (!outFolder.make()) return kExitWriteFailed;
  FolderLock lock(*out);
  if (!lock.held()) {
    if (lock.state() == FolderLock::State::InUse)
      std::cerr << "kelvora-cli: " << *out << " is in use by another run of the program; nothing written\n";
    else
      std::cerr << "kelvora-cli: cannot use the folder " << *out << ": " << std::generic_category().message(lock.errorNumber())
                << "; nothing written\n";
    outFolder.dropIfUnused();
    return kExitWriteFailed;
  }

  // The management file is read before anything is written: one that cannot be merged
  // leaves the run writing nothing.
  const std::string managementPath = joinPath(*out, std::string(kManagementFileName));
  const ManagementRead listed = readManagementFile(managementPath);
  if (listed.outcome != ManagementRead::Outcome::Missing && listed.outcome != ManagementRead::Outcome::Read) {
    std::string why = "cannot be read whole";
    if (listed.outcome == ManagementRead::Outcome::OtherRoot) why = "is not a management file (root " + listed.detail + ")";
    if (listed.outcome == ManagementRead::Outcome::OtherVersion)
      why = "is of DTD_version \"" + listed.detail + "\", not " + std::string(kManagementVersion);
    if (!listed.detail.empty() && listed.outcome == ManagementRead::Outcome::Unreadable)
      why = "is in the encoding " + listed.detail + ", which cannot be read";
    std::cerr << "kelvora-cli: " << managementPath << " " << why << "; it is left as it is and nothing written\n";
    lock.release();
    outFolder.dropIfUnused();
    return kExitInput;
  }
  ManagementFile management(listed.outcome == ManagementRead::Outcome::Read ? listed.root : newManagementRoot());
  if (recoverCutPairs(*out, management) && !writeManagementFile(*out, management)) {
    lock.release();
    return kExitWriteFailed;
  }
  const bool replace = args.flag("--replace");
  if (grndtstDtdPath) {
    const std::string path = joinPath(*out, std::string(kManagementDtdName));
    if (const WriteResult w = writeFileAtomically(path, grndtstDtd); !w.ok) {
      std::cerr << "kelvora-cli: cannot write " << path << ": " << w.reason << "\n";
      return kExitWriteFailed;
    }
  }

  const bool progress = standardErrorIsTerminal();
  // For a program that runs this one: a line "kelvora-cli: progress N/M" on the error stream
  // whenever survey N of M is done with (written, skipped or not written).
  const bool progressLines = args.flag("--progress");
  std::size_t done = 0;
  const auto reportDone = [&](std::size_t count) {
    if (!progressLines) return;
    for (std::size_t k = 0; k < count; ++k)
      std::cerr << "kelvora-cli: progress " << ++done << "/" << inputs.files.size() << "\n";
    std::cerr.flush();
  };
  std::map<std::string, BoringFolder> borings;
  std::set<std::string> takenFolders;
  int nextBoring = 1;
  int exit = kExitOk;
  std::vector<SurveyResult> results;
  const std::size_t total = inputs.files.size();

  // The surveys are read, checked and drawn (PDF twin and data sheet) on the processors the
  // run may use, ahead of the writing; they are taken in order, a group of one per processor
  // at a time, numbered and written in order, so numbering, messages and the summary are
  // those of one survey after the other. A run of fewer surveys than processors has a worker
  // on each all the same: they draw the parts of the surveys' long sheets, and the data sheets
  // beside the twins.
  const std::size_t threads = static_cast<std::size_t>(usableCores());
  SurveyPipeline pipeline(inputs.files, args.option("--settings"), memory, positions, threads, *out,
                          lookForSecondBoring);
  const std::size_t groupSize = std::min(total, 2 * threads);
  StagingThreads stagingThreads(groupSize + 1);
  for (std::size_t first = 0; first < total && !stopRequested(); first += groupSize) {
    const std::size_t last = std::min(total, first + groupSize);
    std::vector<PackagedSurvey> batch;  // stays where it is: the pairs point into it
    batch.reserve(last - first);
    // In order: messages, the boring folders, and each pair's number were every write to
    // succeed.
    // Each pair goes on the disk as soon as its folder is known, while the rest of the group
    // is still drawn.
    std::vector<PlannedPair> pairs;
    pairs.reserve(last - first);
    SideBySideStaging staging(stagingThreads);
    for (std::size_t n = first; n < last; ++n) {
      PackagedSurvey& p = batch.emplace_back(pipeline.take(n));
      SurveyResult& r = p.result;
      if (progress) std::cerr << "kelvora-cli: [" << n + 1 << "/" << total << "] " << summaryCell(r.input) << "\n";
      if (!p.deliverable) {
        std::cerr << "kelvora-cli: " << summaryCell(r.input) << ": skipped: " << r.skipped << "\n";
        exit = combineExit(exit, kExitInput);
        continue;
      }
      // A twin that needs the painter is drawn here, where the GUI toolkit may start.
      if (p.pdf.deferredToPainter) p.pdf = renderDeliveryPdf(p.state->record, p.state->settings);
      const MeasurementRecord& rec = p.state->record;
      const DeliveryPdf& pdf = p.pdf;
      if (pdf.bytes.empty()) {
        std::cerr << "kelvora-cli: " << summaryCell(r.input) << ": the PDF could not be drawn; nothing written\n";
        exit = combineExit(exit, kExitWriteFailed);
        r.skipped = "the PDF could not be drawn";
        continue;
      }
      r.chartPages = pdf.chartPages;
      r.sheetPages = pdf.sheetPages;
      if (!pdf.fit.fits && pdf.chartPages == 1) r.warnings.push_back(chartFitWarning(pdf.fit));
      if (rec.lastRow < 0) r.warnings.push_back("no measurement rows");
      if (std::string empty = emptySheetCellsWarning(rec); !empty.empty()) {
        std::cerr << "kelvora-cli: warning: " << r.input << ": " << empty << "\n";
        r.warnings.push_back(std::move(empty));
      }

      // The boring's folder, chosen when its first deliverable survey comes: the one the
      // management file lists for it, else the next number no listed boring uses.
      const std::string key = boringKey(rec.boringNo);
      auto [it, fresh] = borings.try_emplace(key);
      BoringFolder& boring = it->second;
      if (fresh) {
        boring.name = management.folderOfSite(p.state->exchange.titleInfo[15]);
        if (boring.name.empty()) {
          const std::set<std::string> listed = management.listedFolders();
          while (listed.count(boringFolderName(nextBoring)) || takenFolders.count(boringFolderName(nextBoring))) ++nextBoring;
          boring.name = boringFolderName(nextBoring++);
        }
        takenFolders.insert(boring.name);
        boring.path = joinPath(*out, boring.name);
        boring.entry = deliveredBoring(p.state->exchange, boring.name, boringExchangeFileOf(p.state->record, parentFolder(r.input)));
        boring.used = numbersInFolder(boring.path);
        for (int n : management.numbersListed(boring.name)) boring.used.insert(n);
        if (replace) boring.ours = management.numbersWrittenBy(boring.name, kKelvoraSoftwarePrefix);
      }
      // The data sheet names the folder it is written to (put in it with the pair's files,
      // side by side with the others of the group).
      p.state->exchange.titleInfo[2] = boring.name;
      if (!boring.made) {
        const bool existed = isFolder(boring.path);
        if (!makeFolder(boring.path, reason)) {
          std::cerr << "kelvora-cli: cannot make the folder " << boring.path << ": " << reason << "\n";
          exit = combineExit(exit, kExitWriteFailed);
          r.skipped = "the folder could not be made";
          continue;
        }
        boring.made = true;
        boring.madeHere = !existed;
        if (dtdPath) {
          const WriteResult w = writeFileAtomically(joinPath(boring.path, std::string(kExchangeDtdName)), dtd);
          if (!w.ok) {
            std::cerr << "kelvora-cli: cannot write " << joinPath(boring.path, std::string(kExchangeDtdName)) << ": "
                      << w.reason << "\n";
            exit = combineExit(exit, kExitWriteFailed);
          }
        }
      }
      PlannedPair pair;
      pair.survey = &p;
      pair.boring = &boring;
      pairs.push_back(std::move(pair));
      staging.stage(pairs.back());
    }

    // The group's pairs are named one right after the other, in order, and the management
    // file listing them right after the last: the numbers each pair takes when every name is
    // given are planned first, so that the management file is made once for the group and put
    // on the disk with the pairs' files, side by side, and nothing slow stands between the
    // first name and the last. A request to stop is honoured between two groups of pairs.
    std::vector<int> planned;
    {
      std::map<const BoringFolder*, std::pair<std::size_t, int>> next;  // our numbers used, highest used
      for (const PlannedPair& pair : pairs) {
        const BoringFolder& boring = *pair.boring;
        auto [at, fresh] = next.try_emplace(&boring, boring.reused, boring.used.empty() ? 0 : *boring.used.rbegin());
        auto& [reused, highest] = at->second;
        planned.push_back(reused < boring.ours.size() ? boring.ours[reused++] : ++highest);
      }
    }
    ManagementFile withGroup = management;
    for (std::size_t k = 0; k < pairs.size(); ++k)
      withGroup.putTest(pairs[k].boring->entry, deliveredTest(pairs[k].survey->state->record, testBaseName(planned[k])));
    std::optional<StagedFile> listing;
    staging.alongside([&] {
      if (!pairs.empty()) listing.emplace(*out, managementFileBytes(withGroup.root()));
    });
    staging.wait();
    if (stopRequested()) {
      for (PlannedPair& pair : pairs) pair.survey->result.skipped = "not written: the run was stopped";
      for (PackagedSurvey& p : batch) results.push_back(p.result);
      reportDone(batch.size());
      break;
    }

    // Records a pair that took its name.
    auto named = [&](PlannedPair& pair, int number) {
      SurveyResult& r = pair.survey->result;
      BoringFolder& boring = *pair.boring;
      ++boring.tests;
      if (boring.reused < boring.ours.size()) ++boring.reused;
      boring.used.insert(number);
      r.baseName = boring.name + "/" + testBaseName(number);
      if (!pair.survey->xmlLossless) r.warnings.push_back("some characters were written as ?");
    };
    // A pair that could not take its name. True when it was to replace an earlier pair, which
    // it has withdrawn: the entry of that pair is then taken out of the management file, which
    // the caller writes again.
    auto failed = [&](PlannedPair& pair, int number, const std::string& path, const std::string& why) {
      std::cerr << "kelvora-cli: cannot write " << path << ": " << why << "\n";
      exit = combineExit(exit, kExitWriteFailed);
      pair.survey->result.skipped = "could not be written";
      const BoringFolder& boring = *pair.boring;
      if (!management.numbersListed(boring.name).count(number) || fileExists(pairPath(boring, number, ".XML"))) return false;
      management.removeTest(boring.name, testBaseName(number));
      return true;
    };
    auto listingFailed = [&](const WriteResult& w) {
      std::cerr << "kelvora-cli: cannot write " << managementPath << ": " << w.reason << "\n";
      exit = combineExit(exit, kExitWriteFailed);
    };
    // Everything of the management file's name that may fail is done before the first pair
    // is named, so that only its one system call follows the group's last name.
    WriteResult listed;
    if (listing) {
      listed = listing->staged();
      if (listed.ok) listed = listing->prepare(managementPath);
    }
    std::size_t k = 0;
    bool withdrawn = false;
    for (; k < pairs.size(); ++k) {
      const auto [failedPath, failure] = namePair(pairs[k], planned[k]);
      if (!failedPath.empty()) {
        withdrawn = failed(pairs[k], planned[k], failedPath, failure);
        break;
      }
      named(pairs[k], planned[k]);
    }
    syncNamedPairs(pairs, k);
    if (k == pairs.size()) {
      if (!pairs.empty()) {
        if (listed.ok) listed = listing->name();
        if (!listed.ok) listingFailed(listed);
        management = std::move(withGroup);
      }
    } else {
      // A pair could not take its name: the numbers after it in its boring change, so the
      // management file is made again for the pairs named so far, and the rest of the group
      // is named one pair at a time, each with the management file listing it.
      listing.reset();
      for (std::size_t done = 0; done < k; ++done)
        management.putTest(pairs[done].boring->entry,
                           deliveredTest(pairs[done].survey->state->record, testBaseName(planned[done])));
      if ((k > 0 || withdrawn) && !writeManagementFile(*out, management)) exit = combineExit(exit, kExitWriteFailed);
      for (++k; k < pairs.size(); ++k) {
        PlannedPair& pair = pairs[k];
        const int number = pair.boring->nextNumber();
        ManagementFile withPair = management;
        withPair.putTest(pair.boring->entry, deliveredTest(pair.survey->state->record, testBaseName(number)));
        StagedFile one(*out, managementFileBytes(withPair.root()));
        WriteResult w = one.staged();
        if (w.ok) w = one.prepare(managementPath);
        const auto [failedPath, failure] = namePair(pair, number);
        if (!failedPath.empty()) {
          if (failed(pair, number, failedPath, failure) && !writeManagementFile(*out, management))
            exit = combineExit(exit, kExitWriteFailed);
          continue;
        }
        named(pair, number);
        management = std::move(withPair);
        syncFolderEntries(pair.boring->path);
        if (w.ok) w = one.name();
        if (!w.ok) listingFailed(w);
      }
    }
    for (PackagedSurvey& p : batch) results.push_back(p.result);
    reportDone(batch.size());
  }

  // With --replace: our earlier pairs of this run's borings that no new pair wrote over go,
  // with their entries (the pairs first, so the management file never lists a missing one).
  if (replace && !stopRequested()) {
    bool removed = false;
    for (auto& [key, boring] : borings) {
      for (std::size_t k = boring.reused; k < boring.ours.size(); ++k) {
        const int number = boring.ours[k];
        removeQuietly(pairPath(boring, number, ".XML"));
        removeQuietly(pairPath(boring, number, ".PDF"));
        management.removeTest(boring.name, testBaseName(number));
        removed = true;
      }
      if (boring.reused < boring.ours.size()) syncFolderEntries(boring.path);
    }
    if (removed && !writeManagementFile(*out, management)) exit = combineExit(exit, kExitWriteFailed);
  }

  // A folder this run made and left empty (its only surveys failed to write) goes again; when
  // it holds only the copied DTD, that goes with it.
  for (auto& [key, boring] : borings) {
    if (!boring.madeHere || boring.tests > 0) continue;
    removeQuietly(joinPath(boring.path, std::string(kExchangeDtdName)));
    removeQuietly(boring.path);  // only when empty
  }
  lock.release();
  outFolder.dropIfUnused();

  printOut(args.flag("--json") ? summaryJson(*out, results, dtdPath.has_value()) : summaryTable(results));
  // Stopped: the folder holds whole pairs only; the run ends as the request asked.
  endAsRequested();
  return exit;
}

}  // namespace kelvora::cli
