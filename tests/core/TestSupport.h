#pragma once
// Helpers shared by the core tests: temporary folders, code page 932 fixtures and the output
// of command-line tools (the poppler tools that read the PDF files written).

#include <filesystem>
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

// The whole file as bytes ("" when it cannot be read).
std::string readBytes(const std::string& path);

// The whole code page 932 file as UTF-8.
std::string readCp932(const std::string& path);

// The text in single quotes for a shell command line (for paths without quotes in them).
std::string shellQuoted(const std::string& s);

// What a shell command prints on its standard output ("" when it cannot be run).
std::string toolOutput(const std::string& command);

}  // namespace kelvora::test
