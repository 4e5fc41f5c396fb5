#include "core/pdf/PageFonts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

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
  };
  const auto it = files.find(family);
  return it == files.end() ? std::string() : it->second;
}

std::vector<std::string> fontFilesIn(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string ext = it->path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only regular files (a named pipe is passed over without being opened).
    std::error_code kind;
    if ((ext == ".ttf" || ext == ".ttc") && it->is_regular_file(kind)) out.push_back(it->path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::vector<std::string> pageFamiliesFor(const std::string& faceName) {
#ifdef _WIN32
  return {faceName};
#else
  static const std::map<std::string, std::vector<std::string>> table = {
      {"ＭＳ Ｐゴシック", {"IPAPGothic", "IPAexGothic"}},
      {"ＭＳ ゴシック", {"IPAGothic", "IPAexGothic"}},
      {"ＭＳ 明朝", {"IPAMincho", "IPAexMincho"}},
      {"ＭＳ Ｐ明朝", {"IPAPMincho", "IPAexMincho"}},
      {"Times New Roman", {"Times New Roman", "Liberation Serif"}},
  };
  const auto it = table.find(faceName);
  return it == table.end() ? std::vector<std::string>{faceName} : it->second;
#endif
}

std::vector<std::string> defaultPageFontFolders() {
  std::vector<std::string> out;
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
  if (const char* windows = std::getenv("WINDIR")) out.push_back(std::string(windows) + "\\Fonts");
#endif
  return out;
}

struct PageFonts::State {
  std::vector<std::string> folders;
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const TrueTypeFont>> byFace;  // null: looked for, not found
  std::map<std::string, std::vector<std::vector<std::string>>> familiesByFile;  // files listed so far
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
  for (const std::string& family : pageFamiliesFor(faceName)) {
    const std::string usual = usualFile(family);
    for (const std::string& folder : d_->folders) {
      if (usual.empty()) break;
      const std::filesystem::path path = std::filesystem::path(folder) / usual;
      std::error_code ec;
      if (std::filesystem::is_regular_file(path, ec) && (found = TrueTypeFont::load(path.string(), family))) break;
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
        if (holds && (found = TrueTypeFont::load(file, family))) break;
      }
      if (found) break;
    }
    if (found) break;
  }
  d_->byFace[faceName] = found;
  return found;
}

}  // namespace kelvora
