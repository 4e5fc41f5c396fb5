// The package command: the electronic delivery of many surveys in one run. For every survey
// the JGS 1317 data sheet (what `xml` writes) and its PDF twin (the chart, every depth section,
// then the record sheet) under one base name, in one folder per boring:
//   DIR/BRG0001/TS000001.XML, TS000001.PDF, TS000002.XML, …   DIR/BRG0002/…
// Boring folders are numbered in the order in which each boring number first appears, the
// tests in the order of the inputs within their boring. A survey that cannot be delivered is
// reported and skipped: nothing of it is written and its number goes to the next one.

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <atomic>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "cli/BatchInputs.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "core/chart/ChartPages.h"
#include "core/exchange/DeliveryNames.h"
#include "core/exchange/DeliveryPdf.h"
#include "core/exchange/ExchangeXml.h"
#include "core/platform/FolderLock.h"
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
    const auto b = static_cast<unsigned char>(utf8[i]);
    std::size_t n = 1;
    char32_t c = b;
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
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    std::size_t n = 1;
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
    for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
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
  std::string path;
  bool made = false;       // exists (made by this run or found)
  bool madeHere = false;   // this run created it
  int tests = 0;           // the surveys written into it
};

// One survey of a run: read and checked, then (when deliverable) drawn.
struct PackagedSurvey {
  SurveyResult result;
  bool deliverable = false;
  std::unique_ptr<AppState> state;
  DeliveryPdf pdf;
  std::string xml;  // the data sheet's bytes
  bool xmlLossless = true;
};

// A survey about to be read: the program started as for it (the settings file was found
// readable before the first survey).
PackagedSurvey startSurvey(const std::string& in, const std::optional<std::string>& settings) {
  PackagedSurvey p;
  p.result.input = in;
  p.state = std::make_unique<AppState>();
  (void)startAsProgram(*p.state, settings);
  return p;
}

// Reads the survey as the program opens it and checks that it can be delivered; the reason
// in result.skipped when not.
void checkSurvey(PackagedSurvey& p, const std::optional<std::string>& memory) {
  SurveyResult& r = p.result;
  const std::string& in = r.input;
  AppState& state = *p.state;
  const MeasurementRead read = openAsProgram(state, in);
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

// Reads and checks the surveys and draws the PDF twins and the data sheets of the deliverable
// ones on worker threads, one for each processor the run may use, while the caller numbers and
// writes those before them: reading, drawing and writing overlap, and no survey waits for a
// slow one beside it. The workers keep at most `ahead` surveys done or in hand beyond the one
// the caller takes next, so memory stays bounded however many surveys are delivered.
class SurveyPipeline {
 public:
  SurveyPipeline(const std::vector<std::string>& inputs, const std::optional<std::string>& settings,
                 const std::optional<std::string>& memory, std::size_t threads)
      : inputs_(inputs), settings_(settings), memory_(memory), ahead_(2 * threads), slots_(ahead_) {
#ifdef __GLIBC__
    // Each thread's heap grows in steps of some megabytes: in small ones the memory manager
    // spends more time changing page protections, under a lock all threads share, than the
    // drawing takes. What it keeps at the top of each heap stays small beside the surveys in
    // hand (64 MB a thread held 450 MB on 15 cores for no gain in time).
    static const bool padded = mallopt(M_TOP_PAD, 4 << 20) == 1;
    (void)padded;
#endif
    for (std::size_t t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
  }
  ~SurveyPipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  SurveyPipeline(const SurveyPipeline&) = delete;
  SurveyPipeline& operator=(const SurveyPipeline&) = delete;

  // Survey n (taken in order 0, 1, …), read, checked and drawn.
  PackagedSurvey take(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_[n % ahead_];
    changed_.wait(lock, [&] { return slot.ready && slot.index == n; });
    PackagedSurvey p = std::move(slot.survey);
    slot.ready = false;
    taken_ = n + 1;
    lock.unlock();
    changed_.notify_all();
    return p;
  }

 private:
  struct Slot {
    bool ready = false;
    std::size_t index = 0;
    PackagedSurvey survey;
  };

  void work() {
    for (;;) {
      std::size_t n;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || next_ >= inputs_.size() || next_ < taken_ + ahead_; });
        if (stopping_ || next_ >= inputs_.size()) return;
        n = next_++;
      }
      PackagedSurvey p = startSurvey(inputs_[n], settings_);
      checkSurvey(p, memory_);
      if (p.deliverable) {
        const PainterDeferral noPainterHere;
        p.pdf = renderDeliveryPdf(p.state->record, p.state->settings);
        p.xml = exchangeXmlBytes(p.state->record, p.state->exchange, &p.xmlLossless);
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        Slot& slot = slots_[n % ahead_];
        slot.survey = std::move(p);
        slot.index = n;
        slot.ready = true;
      }
      changed_.notify_all();
    }
  }

  const std::vector<std::string>& inputs_;
  const std::optional<std::string> settings_, memory_;
  const std::size_t ahead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::size_t next_ = 0;   // the next survey a worker takes up
  std::size_t taken_ = 0;  // the surveys the caller has taken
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

// Puts every pair's two files on the disk side by side, each under no name yet.
void stageSideBySide(std::vector<PlannedPair>& pairs) {
  auto stage = [](PlannedPair& pair) {
    pair.xml.emplace(pair.boring->path, pair.survey->xml);
    if (pair.xml->staged().ok) pair.pdf.emplace(pair.boring->path, pair.survey->pdf.bytes);
  };
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < pairs.size(); ++k) threads.emplace_back(stage, std::ref(pairs[k]));
  if (!pairs.empty()) stage(pairs[0]);
  for (std::thread& t : threads) t.join();
}

// Names a staged pair as the next test of its boring. Both names are checked and readied
// first, so that between the two names nothing but one system call stands: the twin is named,
// then the data sheet right after it, whose name completes the pair (a run killed between the
// two leaves the last twin of a boring without its sheet, and never a sheet without its twin).
// When the sheet cannot take its name the twin is taken back. The folder's sync comes once,
// after both names. The path that failed and why, or empty.
std::pair<std::string, std::string> namePair(PlannedPair& pair, int number) {
  const std::string xmlPath = pairPath(*pair.boring, number, ".XML");
  const std::string pdfPath = pairPath(*pair.boring, number, ".PDF");
  if (!pair.xml->staged().ok) return {xmlPath, pair.xml->staged().reason};
  if (!pair.pdf->staged().ok) return {pdfPath, pair.pdf->staged().reason};
  if (const WriteResult w = pair.xml->prepare(xmlPath); !w.ok) return {xmlPath, w.reason};
  if (const WriteResult w = pair.pdf->prepare(pdfPath); !w.ok) return {pdfPath, w.reason};
  if (const WriteResult w = pair.pdf->name(false); !w.ok) return {pdfPath, w.reason};
  if (const WriteResult w = pair.xml->name(); !w.ok) {
    removeQuietly(pdfPath);
    return {xmlPath, w.reason};
  }
  return {};
}

}  // namespace

int runPackage(const std::vector<std::string>& argv) {
  Args args(argv, {"-o", "--output", "--exchange", "--settings", "--dtd"}, {"--json"});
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

  const bool progress = isatty(STDERR_FILENO) != 0;
  std::map<std::string, BoringFolder> borings;
  int nextBoring = 1;
  int exit = kExitOk;
  std::vector<SurveyResult> results;
  const std::size_t total = inputs.files.size();

  // The surveys are read, checked and drawn (PDF twin and XML bytes) on the processors the
  // run may use, ahead of the writing; they are taken in order, a group of one per processor
  // at a time, numbered and written in order, so numbering, messages and the summary are
  // those of one survey after the other.
  const std::size_t threads = std::min(total, static_cast<std::size_t>(usableCores()));
  SurveyPipeline pipeline(inputs.files, args.option("--settings"), memory, threads);
  const std::size_t groupSize = threads;
  for (std::size_t first = 0; first < total && !stopRequested(); first += groupSize) {
    const std::size_t last = std::min(total, first + groupSize);
    std::vector<PackagedSurvey> batch;
    for (std::size_t n = first; n < last; ++n) batch.push_back(pipeline.take(n));
    // In order: messages, the boring folders, and each pair's number were every write to
    // succeed.
    std::vector<PlannedPair> pairs;
    for (std::size_t n = first; n < last; ++n) {
      PackagedSurvey& p = batch[n - first];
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

      // The boring's folder, numbered when its first deliverable survey comes.
      const std::string key = boringKey(rec.boringNo);
      auto [it, fresh] = borings.try_emplace(key);
      BoringFolder& boring = it->second;
      if (fresh) {
        boring.number = nextBoring++;
        boring.path = joinPath(*out, boringFolderName(boring.number));
      }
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
    }

    stageSideBySide(pairs);

    // In order: each pair takes the next number of its boring when it is named, so that a
    // pair that cannot be written leaves no gap; a request to stop is honoured between two
    // pairs, never inside one.
    for (PlannedPair& pair : pairs) {
      SurveyResult& r = pair.survey->result;
      BoringFolder& boring = *pair.boring;
      if (stopRequested()) {
        r.skipped = "not written: the run was stopped";
        continue;
      }
      const int number = boring.tests + 1;
      const auto [failedPath, failure] = namePair(pair, number);
      if (!failedPath.empty()) {
        std::cerr << "kelvora-cli: cannot write " << failedPath << ": " << failure << "\n";
        exit = combineExit(exit, kExitWriteFailed);
        r.skipped = "could not be written";
        continue;
      }
      ++boring.tests;
      r.baseName = boringFolderName(boring.number) + "/" + testBaseName(boring.tests);
      if (!pair.survey->xmlLossless) r.warnings.push_back("some characters were written as ?");
    }
    for (PackagedSurvey& p : batch) results.push_back(p.result);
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
