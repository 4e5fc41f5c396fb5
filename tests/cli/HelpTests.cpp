// The batch tool's help: `COMMAND --help` for every command, the option lists that agree with
// what each command takes, and the README's synopsis of the batch tool, which must say
// exactly what `--help` says.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "CliTestSupport.h"

namespace kelvora {
namespace {

using test::runCli;

// Runs of blanks (line breaks included) as one blank, none at the ends.
std::string squeezed(const std::string& s) {
  std::string out;
  for (char c : s) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::size_t indentOf(const std::string& line) { return line.find_first_not_of(' '); }

// The option names in a text: "-o", "--settings" … ("--sections | --section N" gives both).
std::set<std::string> optionNames(const std::string& text) {
  static const std::regex option(R"((^|[\s\[|,(])(--?[a-z][a-z-]*))");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    names.insert((*it)[2]);
  return names;
}

// What `kelvora-cli COMMAND --help` says: its usage forms (without "kelvora-cli ") and its
// options as (names, takes a value).
struct CommandHelp {
  std::vector<std::string> usage;
  std::vector<std::pair<std::vector<std::string>, bool>> options;
};

CommandHelp parseHelp(const std::string& text) {
  CommandHelp h;
  bool inOptions = false;
  for (const std::string& l : lines(text)) {
    if (l.rfind("usage: kelvora-cli ", 0) == 0) {
      h.usage.push_back(squeezed(l.substr(19)));
    } else if (l.rfind("       kelvora-cli ", 0) == 0 && !inOptions) {
      h.usage.push_back(squeezed(l.substr(19)));
    } else if (l == "options:") {
      inOptions = true;
    } else if (inOptions && l.rfind("  -", 0) == 0) {
      // "  -o, --output OUT.KVX   what it does": the names, then maybe a value, then two blanks.
      const std::string spec = l.substr(2, l.find("  ", 2) - 2);
      std::vector<std::string> names;
      bool value = false;
      std::istringstream words(spec);
      for (std::string w; words >> w;) {
        if (w.back() == ',') w.pop_back();
        if (w[0] == '-') names.push_back(w);
        else value = true;
      }
      h.options.emplace_back(names, value);
    }
  }
  return h;
}

// The command names the top-level help lists, with their usage forms.
std::map<std::string, std::vector<std::string>> topLevelForms() {
  std::map<std::string, std::vector<std::string>> forms;
  const test::CliRun r = runCli({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  bool inCommands = false;
  for (const std::string& l : lines(r.out)) {
    if (l == "commands:") {
      inCommands = true;
    } else if (inCommands && l.empty()) {
      break;
    } else if (inCommands && indentOf(l) == 2) {
      const std::string form = squeezed(l);
      forms[form.substr(0, form.find(' '))].push_back(form);
    }
  }
  return forms;
}

// The README's synopsis of the batch tool: in the first indented block under "## The batch
// tool", a line "    kelvora-cli COMMAND …" begins a form, a line indented by eight blanks
// goes on with it, and a line indented further describes the command.
std::map<std::string, std::vector<std::string>> readmeForms() {
  const std::string readme = test::readBytes(std::string(KELVORA_SOURCE_DIR) + "/README.md");
  EXPECT_FALSE(readme.empty());
  std::map<std::string, std::vector<std::string>> forms;
  bool inSection = false, inBlock = false;
  std::string* current = nullptr;
  std::string command;
  for (const std::string& l : lines(readme)) {
    if (l.rfind("## ", 0) == 0) {
      if (inBlock) break;
      inSection = l == "## The batch tool";
      continue;
    }
    if (!inSection) continue;
    if (l.empty()) {
      if (inBlock) break;
      continue;
    }
    const std::size_t indent = indentOf(l);
    if (indent < 4) {
      if (inBlock) break;
      continue;
    }
    inBlock = true;
    if (indent == 4 && l.rfind("    kelvora-cli ", 0) == 0) {
      const std::string form = l.substr(16);
      current = nullptr;
      if (form.rfind("-", 0) == 0) continue;  // the tool's own --help and --version
      command = form.substr(0, form.find(' '));
      forms[command].push_back(form);
      current = &forms[command].back();
    } else if (indent == 8 && current) {
      *current += " " + l;
    } else if (indent < 8) {
      ADD_FAILURE() << "README synopsis line not a form, its continuation or a description: " << l;
    }
  }
  for (auto& [name, list] : forms)
    for (std::string& f : list) f = squeezed(f);
  return forms;
}

TEST(CliHelp, EveryCommandPrintsItsUsageAndOptions) {
  const auto commands = topLevelForms();
  ASSERT_GE(commands.size(), 9u);
  for (const auto& [name, forms] : commands) {
    SCOPED_TRACE(name);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{name, "--help"}, {name, "-h"}, {name, "some.KVX", "--help"}, {"help", name}}) {
      const test::CliRun r = runCli(args);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.err, "");
      const CommandHelp h = parseHelp(r.out);
      EXPECT_EQ(h.usage, forms) << "the top-level --help and " << name << " --help list other forms";
      EXPECT_FALSE(h.options.empty()) << r.out;
    }
  }
}

TEST(CliHelp, TheOptionsListedAreTheOptionsTheUsageShowsAndTheCommandTakes) {
  test::TempFolder dir;
  for (const auto& [name, forms] : topLevelForms()) {
    SCOPED_TRACE(name);
    const CommandHelp h = parseHelp(runCli({name, "--help"}).out);
    std::set<std::string> inUsage;
    for (const std::string& f : h.usage) inUsage.merge(optionNames(f));
    std::set<std::string> listedFirst;
    for (const auto& [names, takesValue] : h.options) {
      ASSERT_FALSE(names.empty());
      if (names[0] != "--help") listedFirst.insert(names[0]);
      for (const std::string& option : names) {
        if (option == "--help") continue;
        // The command knows the option: it may refuse the run for other reasons, but not this
        // option; and a value option without its value is refused as such.
        std::vector<std::string> args{name, option};
        if (takesValue) args.push_back(dir.file("value"));
        const test::CliRun r = runCli(args);
        EXPECT_EQ(r.err.find("unknown option"), std::string::npos) << option << ": " << r.err;
        if (takesValue) {
          const test::CliRun bare = runCli({name, "in.KVX", option});
          EXPECT_NE(bare.err.find("needs a value"), std::string::npos) << option << ": " << bare.err;
        }
      }
    }
    EXPECT_EQ(listedFirst, inUsage) << "the options listed and those of the usage lines differ";
  }
}

TEST(CliHelp, TheReadmeSynopsisSaysWhatEachCommandsHelpSays) {
  const auto readme = readmeForms();
  const auto help = topLevelForms();
  std::set<std::string> readmeNames, helpNames;
  for (const auto& [name, forms] : readme) readmeNames.insert(name);
  for (const auto& [name, forms] : help) helpNames.insert(name);
  EXPECT_EQ(readmeNames, helpNames) << "README and --help name other commands";
  for (const auto& [name, forms] : help) {
    SCOPED_TRACE(name);
    const CommandHelp h = parseHelp(runCli({name, "--help"}).out);
    const auto it = readme.find(name);
    if (it == readme.end()) continue;
    EXPECT_EQ(it->second, h.usage) << "README's synopsis of " << name << " and `kelvora-cli " << name
                                   << " --help` disagree";
  }
}

// The manual page lists every command the tool has, and no other.
TEST(CliHelp, TheManualPageNamesEveryCommand) {
  const std::string page = test::readBytes(std::string(KELVORA_SOURCE_DIR) + "/packaging/kelvora-cli.1");
  ASSERT_FALSE(page.empty());
  std::set<std::string> inPage;
  bool inCommands = false;
  std::string previous;
  for (const std::string& l : lines(page)) {
    if (l.rfind(".SH ", 0) == 0) inCommands = l == ".SH COMMANDS";
    if (inCommands && previous == ".TP" && l.rfind(".B ", 0) == 0) inPage.insert(l.substr(3));
    previous = l;
  }
  std::set<std::string> inHelp;
  for (const auto& [name, forms] : topLevelForms()) inHelp.insert(name);
  EXPECT_EQ(inPage, inHelp) << "packaging/kelvora-cli.1 and --help name other commands";
}

}  // namespace
}  // namespace kelvora
