#pragma once
// The installed faces behind the face names of the drawing rules, for writing PDF pages
// without a GUI toolkit: ＭＳ Ｐゴシック is IPAPGothic, ＭＳ 明朝 IPAMincho and so on (the
// faces the window and the printer use for them too), read from the page font folders.

#include <memory>
#include <string>
#include <vector>

#include "core/pdf/TrueTypeFont.h"

namespace kelvora {

// The installed families that stand for a face name of the drawing rules, in the order they
// are tried.
std::vector<std::string> pageFamiliesFor(const std::string& faceName);

// The folders searched for page faces: the build's list, and the system's fonts folder and the
// "fonts" folder beside the program on Windows. When the environment variable
// KELVORA_PAGE_FONT_DIRS names folders (separated as in PATH: ':' on Linux, ';' on Windows),
// those are searched instead.
std::vector<std::string> defaultPageFontFolders();

// A face whose file is in a page font folder but cannot be read (truncated, broken tables).
struct UnusablePageFace {
  std::string faceName;  // the drawing rules' face name, e.g. ＭＳ Ｐゴシック
  std::string family;    // the installed family that file holds, e.g. IPAPGothic
  std::string file;      // the file that could not be read
  std::string usedFamily;  // the family read from the page font folders instead; "" when none
  std::string usedFile;    // its file
};

// Faces by face name, each read once per process and shared. Safe to use from several
// threads.
class PageFonts {
 public:
  explicit PageFonts(std::vector<std::string> folders = defaultPageFontFolders());
  ~PageFonts();
  PageFonts(const PageFonts&) = delete;
  PageFonts& operator=(const PageFonts&) = delete;

  // The process's faces from the default folders.
  static PageFonts& shared();

  // The face standing for the face name, or nothing when none of its families is installed
  // as a TrueType outline font in the folders.
  std::shared_ptr<const TrueTypeFont> face(const std::string& faceName);

  // The faces looked for so far whose files could not be read, in the order they were met.
  std::vector<UnusablePageFace> unusableFaces() const;

 private:
  struct State;
  std::unique_ptr<State> d_;
};

}  // namespace kelvora
