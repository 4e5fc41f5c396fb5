/*
 * Holds the table of commands and the functions that work from its texts. Each entry ties a name
 * to its usage lines, its options and the function that runs it. The option specs are more than
 * help text: commandHelp prints them, and unlistedOption parses them to learn which names exist
 * and which take a value. A spec must therefore keep its form, with the names first, each
 * beginning with a dash and parted by commas, and the value after them.
 */
#include "cli/Commands.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace kelvora::cli {
namespace {

// Options that several commands take are kept once, so their help reads the same everywhere.
const OptionHelp kSettings{"--settings FILE",
                           "start from this settings file instead of KVRSET.INI of the application folder"};
const OptionHelp kExchange{"--exchange KVXEXCH.INI",
                           "the exchange dialog's memory file that gives the data sheet's other texts"};
const OptionHelp kOutDir{"--out-dir DIR", "write one output per input into DIR, named after the input"};
const OptionHelp kDpi{"--dpi N", "pixels per inch of a PNG page and of the lines given in pixels (600)"};

}  // namespace

const std::vector<Command>& commands() {
  // Built on the first call and shared by all later ones, so the reference stays valid. A new
  // option needs two places: the entry here and the lists the command gives to Args. Left out
  // here, unlistedOption reports it; left out there, Args calls it unknown.
  static const std::vector<Command> list = {
      {"show", "show FILE.KVX [--settings FILE]", "print the record as JSON", {kSettings}, runShow},
      {"convert", "convert IN.KVX -o OUT.KVX [--settings FILE]",
       "write the record in the current layout (KVR003)",
       {{"-o, --output OUT.KVX", "the measurement file to write"}, kSettings},
       runConvert},
      {"csv", "csv IN.KVX -o OUT.CSV [--settings FILE]", "write the grid as a CSV file (Shift_JIS, CR LF)",
       {{"-o, --output OUT.CSV", "the CSV file to write"}, kSettings},
       runCsv},
      {"strata", "strata FILE [--settings FILE]",
       "print the layers of a CLM, BOR, GAN or boring exchange XML (BED*.XML) file as JSON",
       {kSettings},
       runStrata},
      {"analyse", "analyse FILE.KVX [--kind change|measured|recovery] [--settings FILE]",
       "print the plotted values and the flow judgement as JSON",
       {{"--kind change|measured|recovery", "the plot kind to compute (the file's own kind)"}, kSettings},
       runAnalyse},
      {"xml",
       "xml IN.KVX -o OUT.XML [--exchange KVXEXCH.INI] [--settings FILE]\n"
       "xml IN.KVX|FOLDER ... --out-dir DIR [--exchange KVXEXCH.INI] [--settings FILE]",
       "write the JGS 1317 XML data sheet (Shift_JIS)",
       {{"-o, --output OUT.XML", "the data sheet to write"}, kOutDir, kExchange, kSettings},
       runXml},
      {"chart",
       "chart FILE.KVX -o OUT.pdf|OUT.png|OUT.svg [--settings FILE] [--paper A4|A3|B4|B5|Letter] [--landscape] "
       "[--dpi N] [--sections | --section N]\n"
       "chart FILE.KVX|FOLDER ... --out-dir DIR [--format pdf|png|svg] [--settings FILE] "
       "[--paper A4|A3|B4|B5|Letter] [--landscape] [--dpi N] [--sections | --section N]",
       "draw the analysis chart page",
       {{"-o, --output OUT.pdf|OUT.png|OUT.svg", "the page to write; the name's ending gives the format"},
        kOutDir,
        {"--format pdf|png|svg", "the format of the pages written into --out-dir (pdf)"},
        kSettings,
        {"--paper A4|A3|B4|B5|Letter", "the paper of the page (A4)"},
        {"--landscape", "turn the paper"},
        kDpi,
        {"--sections", "a chart deeper than its page: every whole-metre depth section as a page of one PDF"},
        {"--section N", "only depth section N (from 1)"}},
       runChart},
      {"sheet",
       "sheet FILE.KVX -o OUT.pdf|OUT.png|OUT.svg [--page N] [--settings FILE] [--dpi N]\n"
       "sheet FILE.KVX|FOLDER ... --out-dir DIR [--format pdf|png|svg] [--page N] [--settings FILE] [--dpi N]",
       "draw the measurement record sheet (A4 landscape)",
       {{"-o, --output OUT.pdf|OUT.png|OUT.svg", "the sheet to write; the name's ending gives the format"},
        kOutDir,
        {"--format pdf|png|svg", "the format of the sheets written into --out-dir (pdf)"},
        {"--page N", "only page N (a PDF holds every page without it; a PNG or SVG page 1)"},
        kSettings,
        kDpi},
       runSheet},
      {"package",
       "package IN.KVX|FOLDER ... -o DIR [--exchange KVXEXCH.INI] [--settings FILE] [--dtd FILE] "
       "[--grndtst-dtd FILE] [--positions FILE] [--replace] [--json] [--progress]",
       "write the electronic delivery: DIR/BRGnnnn/TS000mmm.XML and .PDF, and DIR/GRNDTST.XML",
       {{"-o, --output DIR", "the delivery's TEST folder to write into"},
        kExchange,
        kSettings,
        {"--dtd FILE", "copy this document type file beside the XML files under the name they give"},
        {"--grndtst-dtd FILE", "copy this document type file beside GRNDTST.XML as GTST0120.DTD"},
        {"--positions FILE", "each boring's 緯度, 経度 and 測地系: a CSV with the header ボーリング番号,緯度_度,"
                             "緯度_分,緯度_秒,経度_度,経度_分,経度_秒,測地系"},
        {"--replace", "write over the pairs this program wrote before for the borings of the run"},
        {"--json", "print the summary as JSON"},
        {"--progress", "print \"kelvora-cli: progress N/M\" on the error stream as each survey is done with"}},
       runPackage},
      {"check", "check DIR [--json]",
       "list what a delivery check would reject in a TEST folder (exit 3 when anything)",
       {{"--json", "print the faults as JSON"}},
       runCheck},
  };
  return list;
}

// Puts the text together from the command's entry alone. A command with two forms, such as xml,
// gets one line for each form, the second indented under the first.
std::string commandHelp(const Command& command) {
  std::string text;
  const char* prefix = "usage: ";
  const std::string usage = command.usage;
  // Cuts the usage text at its line breaks. For the last line find gives npos, which min turns
  // into the length of the text; start then becomes length + 1 and ends the loop.
  for (std::size_t start = 0; start <= usage.size();) {
    const std::size_t end = std::min(usage.find('\n', start), usage.size());
    text += prefix;
    text += "kelvora-cli " + usage.substr(start, end - start) + "\n";
    // Seven spaces, as wide as "usage: ", so that the later forms line up with the first.
    prefix = "       ";
    start = end + 1;
  }
  text += "\n";
  text += command.summary;
  text += "\n\noptions:\n";
  // --help has a line of its own below without being in the options, so the width starts from it.
  // As width is the longest spec, the padding further down cannot fall below 2; a spec longer than
  // width would make the unsigned subtraction wrap round.
  std::size_t width = std::strlen("--help");
  for (const OptionHelp& o : command.options) width = std::max(width, std::strlen(o.spec));
  auto line = [&](const char* spec, const char* what) {
    text += "  ";
    text += spec;
    // For check, --json and --help are both 6 long, so each gets 6 + 2 - 6 = 2 spaces. strlen
    // counts bytes, so the columns line up as long as the specs are plain ASCII.
    text += std::string(width + 2 - std::strlen(spec), ' ');
    text += what;
    text += "\n";
  };
  for (const OptionHelp& o : command.options) line(o.spec, o.text);
  line("--help", "this text");
  return text;
}

bool asksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // What follows "--" is not looked at, so a --help after it does not count.
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// Walks the arguments the way Args does, but takes its knowledge of the options from the help
// entries. It returns the argument as typed, with any "=value" still on it, so a message can quote
// it.
std::string unlistedOption(const Command& command, const std::vector<std::string>& args) {
  // The names of an option's spec come before its value: "-o, --output OUT.KVX".
  auto lookUp = [&](const std::string& name, bool& takesValue) {
    // Splits each spec at blanks: words with a leading dash are names, and any other word means
    // that the option takes a value. "-o, --output OUT.KVX" gives -o and --output with a value;
    // "--landscape" gives one name without.
    for (const OptionHelp& o : command.options) {
      std::istringstream words(o.spec);
      std::vector<std::string> names;
      bool value = false;
      for (std::string w; words >> w;) {
        // Without this the name would be kept as "-o," and -o would not be found.
        if (!w.empty() && w.back() == ',') w.pop_back();
        if (!w.empty() && w[0] == '-') names.push_back(w);
        else value = true;
      }
      if (std::find(names.begin(), names.end(), name) != names.end()) {
        takesValue = value;
        return true;
      }
    }
    return false;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Positional arguments and a lone "-" are passed over, matching the way Args tells them from
    // options.
    if (a.size() < 2 || a[0] != '-') continue;
    // As in Args, only names with two dashes split at "=". Otherwise eq is npos, and substr(0,
    // npos) keeps the whole argument as the name.
    const std::size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, eq);
    bool takesValue = false;
    if (!lookUp(name, takesValue)) return a;
    // Skips the value that stands as the next argument, so that one with a leading dash is not
    // judged as an option. After --dpi=300 the value is already used up and the next argument is
    // read in its own right.
    if (takesValue && eq == std::string::npos) ++i;
  }
  return {};
}

}  // namespace kelvora::cli
