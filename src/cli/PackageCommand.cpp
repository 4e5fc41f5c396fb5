// The package command: the electronic delivery of many surveys in one run. For every survey
// the JGS 1317 data sheet (what `xml` writes) and its PDF twin (the chart, every depth section,
// then the record sheet) under one base name, in one folder per boring:
//   DIR/BRG0001/TS000001.XML, TS000001.PDF, TS000002.XML, …   DIR/BRG0002/…
// Boring folders are numbered in the order in which each boring number first appears, the
// tests in the order of the inputs within their boring. A survey that cannot be delivered is
// reported and skipped: nothing of it is written and its number goes to the next one.

#include <unistd.h>

#include <iostream>
#include <map>
#include <sstream>

#include "cli/BatchInputs.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "core/chart/ChartPages.h"
#include "core/exchange/DeliveryNames.h"
#include "core/exchange/DeliveryPdf.h"
#include "core/exchange/ExchangeXml.h"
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

// Display width in a terminal: East Asian wide characters take two columns.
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
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
    w += wide ? 2 : 1;
  }
  return w;
}

std::string summaryTable(const std::vector<SurveyResult>& results) {
  std::vector<std::vector<std::string>> rows = {
      {"base name", "survey name", "boring number", "rows", "chart pages", "sheet pages", "warnings"}};
  for (const SurveyResult& r : results) {
    std::string warnings;
    for (const std::string& w : r.warnings) warnings += (warnings.empty() ? "" : "; ") + w;
    if (!r.skipped.empty()) warnings = "skipped (" + r.input + "): " + r.skipped;
    const bool written = r.skipped.empty();
    rows.push_back({written ? r.baseName : "-", r.surveyName, r.boringNo, std::to_string(r.rows),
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

  // The output folder is made with the first boring folder, so a run that writes nothing
  // leaves nothing.
  std::string reason;
  OutputFolder outFolder(*out);

  const bool progress = isatty(STDERR_FILENO) != 0;
  std::map<std::string, BoringFolder> borings;
  int nextBoring = 1;
  int exit = kExitOk;
  std::vector<SurveyResult> results;
  const std::size_t total = inputs.files.size();
  for (std::size_t n = 0; n < total; ++n) {
    const std::string& in = inputs.files[n];
    SurveyResult r;
    r.input = in;
    auto skip = [&](const std::string& why) {
      r.skipped = why;
      std::cerr << "kelvora-cli: " << in << ": skipped: " << why << "\n";
      exit = combineExit(exit, kExitInput);
    };

    AppState state;
    // The settings file was found readable before the first survey.
    (void)startAsProgram(state, args.option("--settings"));
    const MeasurementRead read = openAsProgram(state, in);
    MeasurementRecord& rec = state.record;
    r.surveyName = rec.surveyName;
    r.boringNo = rec.boringNo;
    r.rows = rec.lastRow + 1;
    if (progress) std::cerr << "kelvora-cli: [" << n + 1 << "/" << total << "] " << in << "\n";

    if (!readWhole(read)) {
      skip(read.stop == ReadStop::CannotOpen ? "cannot open" : "read only in part");
      results.push_back(r);
      continue;
    }
    if (rec.waterLevels[0] == noWaterLevel) {
      skip("no water level before injection (投入前の孔内水位)");
      results.push_back(r);
      continue;
    }
    resetExchangeFields(state.exchange, rec);
    if (memory) loadExchangeMemoryFile(state.exchange, *memory);
    const SheetChecks checks = checkSheetFields(rec, state.exchange);
    if (!checks.clean()) {
      std::string why;
      if (!checks.undeliverable.empty())
        why = "characters the delivery rules forbid in " + joinNames(checks.undeliverable);
      if (!checks.mistyped.empty())
        why += (why.empty() ? "" : "; ") + std::string("values not of their kind in ") + joinNames(checks.mistyped);
      skip(why);
      results.push_back(r);
      continue;
    }

    // The chart scale as the main window takes it from the scale box; an empty scale is 1/200.
    rec.scaleDenominator = scaleDenominatorOf(rec.scaleText.empty() ? std::string_view("1/200") : rec.scaleText);
    const DeliveryPdf pdf = renderDeliveryPdf(rec, state.settings);
    if (pdf.bytes.empty()) {
      std::cerr << "kelvora-cli: " << in << ": the PDF could not be drawn; nothing written\n";
      exit = combineExit(exit, kExitWriteFailed);
      r.skipped = "the PDF could not be drawn";
      results.push_back(r);
      continue;
    }
    r.chartPages = pdf.chartPages;
    r.sheetPages = pdf.sheetPages;
    if (!pdf.fit.fits && pdf.chartPages == 1) r.warnings.push_back(chartFitWarning(pdf.fit));
    if (rec.lastRow < 0) r.warnings.push_back("no measurement rows");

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
        results.push_back(r);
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

    const std::string base = testBaseName(boring.tests + 1);
    const std::string xmlPath = joinPath(boring.path, base + ".XML");
    const std::string pdfPath = joinPath(boring.path, base + ".PDF");
    const ExchangeXmlWrite xml = writeExchangeXml(xmlPath, rec, state.exchange);
    WriteResult pdfWrite;
    if (xml.write.ok) {
      pdfWrite = writeFileAtomically(pdfPath, pdf.bytes);
      // The pair goes together: an XML without its twin is taken back.
      if (!pdfWrite.ok) removeQuietly(xmlPath);
    }
    if (!xml.write.ok || !pdfWrite.ok) {
      std::cerr << "kelvora-cli: cannot write " << (xml.write.ok ? pdfPath : xmlPath) << ": "
                << (xml.write.ok ? pdfWrite.reason : xml.write.reason) << "\n";
      exit = combineExit(exit, kExitWriteFailed);
      r.skipped = "could not be written";
      results.push_back(r);
      continue;
    }
    ++boring.tests;
    r.baseName = boringFolderName(boring.number) + "/" + base;
    if (!xml.lossless) r.warnings.push_back("some characters were written as ?");
    results.push_back(r);
  }

  // A folder this run made and left empty (its only surveys failed to write) goes again; when
  // it holds only the copied DTD, that goes with it.
  for (auto& [key, boring] : borings) {
    if (!boring.madeHere || boring.tests > 0) continue;
    removeQuietly(joinPath(boring.path, std::string(kExchangeDtdName)));
    removeQuietly(boring.path);  // only when empty
  }
  outFolder.dropIfUnused();

  printOut(args.flag("--json") ? summaryJson(*out, results, dtdPath.has_value()) : summaryTable(results));
  return exit;
}

}  // namespace kelvora::cli
