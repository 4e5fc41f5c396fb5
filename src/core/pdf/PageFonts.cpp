#include "core/pdf/PageFonts.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "core/platform/ExecutablePath.h"
#include "core/platform/PathText.h"
#include "core/platform/UserFolders.h"
#include "core/text/FileIO.h"

namespace kelvora {

namespace {

bool sameAscii(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The usual file of a family, so that finding a face reads no other font file.
std::string usualFile(const std::string& family) {
  static const std::map<std::string, std::string> files = {
      {"IPAPGothic", "ipagp.ttf"},       {"IPAGothic", "ipag.ttf"},      {"IPAMincho", "ipam.ttf"},
      {"IPAPMincho", "ipamp.ttf"},       {"IPAexGothic", "ipaexg.ttf"},  {"IPAexMincho", "ipaexm.ttf"},
      {"Liberation Serif", "LiberationSerif-Regular.ttf"}, {"Liberation Sans", "LiberationSans-Regular.ttf"},
      // The faces of a Japanese Windows, in its fonts folder.
      {"ＭＳ ゴシック", "msgothic.ttc"},  {"ＭＳ Ｐゴシック", "msgothic.ttc"}, {"ＭＳ 明朝", "msmincho.ttc"},
      {"ＭＳ Ｐ明朝", "msmincho.ttc"},   {"Times New Roman", "times.ttf"},
  };
  const auto it = files.find(family);
  return it == files.end() ? std::string() : it->second;
}

std::vector<std::string> fontFilesIn(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(toPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::string ext = fromPath(it->path().extension());
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only regular files (a named pipe is passed over without being opened).
    std::error_code kind;
    if ((ext == ".ttf" || ext == ".ttc") && it->is_regular_file(kind)) out.push_back(fromPath(it->path()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The face, or nothing when its licence forbids embedding it: the next family stands in.
std::shared_ptr<const TrueTypeFont> embeddable(std::shared_ptr<const TrueTypeFont> face) {
  return face && face->mayBeEmbedded() ? face : nullptr;
}

}  // namespace

std::vector<std::string> pageFamiliesFor(const std::string& faceName) {
  static const std::map<std::string, std::vector<std::string>> table = {
      {"ＭＳ Ｐゴシック", {"IPAPGothic", "IPAexGothic"}},
      {"ＭＳ ゴシック", {"IPAGothic", "IPAexGothic"}},
      {"ＭＳ 明朝", {"IPAMincho", "IPAexMincho"}},
      {"ＭＳ Ｐ明朝", {"IPAPMincho", "IPAexMincho"}},
      {"Times New Roman", {"Times New Roman", "Liberation Serif"}},
  };
  const auto it = table.find(faceName);
  std::vector<std::string> families = it == table.end() ? std::vector<std::string>{faceName} : it->second;
#ifdef _WIN32
  // The Windows face itself first; the IPA and Liberation faces where it is missing.
  if (families.front() != faceName) families.insert(families.begin(), faceName);
#endif
  return families;
}

std::vector<std::string> defaultPageFontFolders() {
  std::vector<std::string> out;
#ifdef _WIN32
  constexpr char kListSeparator = ';';
#else
  constexpr char kListSeparator = ':';
#endif
  // Folders named by the user's environment stand for all the others (an empty list for none).
  if (const std::string named = environmentValue("KELVORA_PAGE_FONT_DIRS"); !named.empty()) {
    std::size_t from = 0;
    while (from <= named.size()) {
      const std::size_t end = std::min(named.find(kListSeparator, from), named.size());
      if (end > from) out.push_back(named.substr(from, end - from));
      from = end + 1;
    }
    return out;
  }
#ifdef KELVORA_PAGE_FONT_DIRS
  const std::string list = KELVORA_PAGE_FONT_DIRS;
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t bar = std::min(list.find('|', from), list.size());
    if (bar > from) out.push_back(list.substr(from, bar - from));
    from = bar + 1;
  }
#endif
#ifdef _WIN32
  // The Windows fonts folder, then a "fonts" folder beside the program for the faces it lacks.
  if (const std::string system = systemFontFolder(); !system.empty()) out.push_back(system);
  if (const std::string program = executableFolder(); !program.empty()) out.push_back(joinPath(program, "fonts"));
#endif
  return out;
}

struct PageFonts::State {
  std::vector<std::string> folders;
  mutable std::mutex mutex;
  std::map<std::string, std::shared_ptr<const TrueTypeFont>> byFace;  // null: looked for, not found
  std::map<std::string, std::vector<std::vector<std::string>>> familiesByFile;  // files listed so far
  std::vector<UnusablePageFace> unusable;
};

PageFonts::PageFonts(std::vector<std::string> folders) : d_(std::make_unique<State>()) {
  d_->folders = std::move(folders);
}

PageFonts::~PageFonts() = default;

PageFonts& PageFonts::shared() {
  static PageFonts fonts;
  return fonts;
}

std::shared_ptr<const TrueTypeFont> PageFonts::face(const std::string& faceName) {
  std::lock_guard<std::mutex> lock(d_->mutex);
  const auto known = d_->byFace.find(faceName);
  if (known != d_->byFace.end()) return known->second;
  std::shared_ptr<const TrueTypeFont> found;
  std::string foundFamily, foundFile;
  std::vector<UnusablePageFace> unusable;
  // The face of a file, or nothing; a file that holds the family but cannot be read is noted.
  const auto read = [&](const std::string& path, const std::string& family) {
    auto face = TrueTypeFont::load(path, family);
    const bool noted = std::any_of(unusable.begin(), unusable.end(), [&](const UnusablePageFace& u) { return u.file == path; });
    if (!face && !noted) unusable.push_back({faceName, family, path, {}, {}});
    auto usable = embeddable(std::move(face));
    if (usable) {
      foundFamily = family;
      foundFile = path;
    }
    return usable;
  };
  for (const std::string& family : pageFamiliesFor(faceName)) {
    const std::string usual = usualFile(family);
    for (const std::string& folder : d_->folders) {
      if (usual.empty()) break;
      const std::string path = joinPath(folder, usual);
      if (fileExists(path) && (found = read(path, family))) break;
    }
    if (found) break;
    // Not where its package puts it: every font file of the folders, by its family names.
    for (const std::string& folder : d_->folders) {
      for (const std::string& file : fontFilesIn(folder)) {
        auto listed = d_->familiesByFile.find(file);
        if (listed == d_->familiesByFile.end()) listed = d_->familiesByFile.emplace(file, TrueTypeFont::familiesOf(file)).first;
        bool holds = false;
        for (const auto& names : listed->second)
          for (const std::string& n : names) holds = holds || sameAscii(n, family) || n == family;
        if (holds && (found = read(file, family))) break;
      }
      if (found) break;
    }
    if (found) break;
  }
  d_->byFace[faceName] = found;
  for (UnusablePageFace& u : unusable) {
    u.usedFamily = foundFamily;
    u.usedFile = foundFile;
    d_->unusable.push_back(std::move(u));
  }
  return found;
}

std::vector<UnusablePageFace> PageFonts::unusableFaces() const {
  std::lock_guard<std::mutex> lock(d_->mutex);
  return d_->unusable;
}

}  // namespace kelvora
