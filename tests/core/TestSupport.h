#pragma once
// Helpers shared by the core tests: temporary folders, code page 932 fixtures and the output
// of command-line tools (the poppler tools that read the PDF files written).

#include <filesystem>
#include <optional>
#include <string>

namespace kelvora::test {

// A fresh folder under the system's temporary folder, removed when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // The path of a file in the folder.
  std::string file(const std::string& name) const;
  // Writes UTF-8 text as code page 932 bytes to a file in the folder and returns its path.
  std::string writeCp932(const std::string& name, const std::string& utf8) const;
  // Writes bytes as they are.
  std::string writeBytes(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

#ifndef _WIN32
// While it stands, no file this process (or a program it starts) writes may grow past `bytes`:
// a write beyond fails with EFBIG, as one on a full disk fails, without filling a disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long long saved_ = 0;
  void (*savedHandler_)(int) = nullptr;
};
#endif

// The whole file as bytes ("" when it cannot be read).
std::string readBytes(const std::string& path);

// The whole code page 932 file as UTF-8.
std::string readCp932(const std::string& path);

// The text in single quotes for a shell command line (for paths without quotes in them).
std::string shellQuoted(const std::string& s);

// True where this machine's checking tools (poppler's pdftotext, pdftoppm, pdfinfo and
// pdffonts; xmllint) can be run: the Linux build. The Windows build runs under Wine without
// them; the batch tool's checks compare its documents with the Linux build's byte for byte.
bool checkingToolsRun();

#define KELVORA_SKIP_WITHOUT_CHECKING_TOOLS()                                                     \
  if (!::kelvora::test::checkingToolsRun())                                                       \
  GTEST_SKIP() << "poppler's tools and xmllint run on Linux only"

// What a shell command prints on its standard output ("" when it cannot be run).
std::string toolOutput(const std::string& command);

// A grey image of one PDF page, one byte a pixel from black 0 to white 255.
struct GreyPage {
  int width = 0, height = 0;
  std::string pixels;
  int at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height
               ? static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x])
               : 255;
  }
  bool dark(int x, int y) const { return at(x, y) < 128; }
};

// Page `page` (from 1) of the PDF file drawn by pdftoppm at the resolution, through the
// files prefix.pgm; an empty image when it cannot be drawn.
GreyPage renderPdfPage(const std::string& pdf, int page, int dpi, const std::string& prefix);

}  // namespace kelvora::test
