#pragma once
// Whole-file reads and safe whole-file writes, and the raw-line text files.
// Paths are UTF-8 texts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// Files larger than this are not measurement, settings or stratum files: reading refuses them.
constexpr std::size_t kMaxInputFileBytes = 64u * 1024u * 1024u;

// Reads the whole file into bytes. False when it cannot be opened or read (or is too large).
bool readFileBytes(const std::string& path, std::string& bytes);

struct WriteResult {
  bool ok = false;
  int errorNumber = 0;  // the system's error number (errno) when ok is false; 0 when unknown
  std::string reason;   // the system's reason text when ok is false (not shown as it is: the
                        // app turns errorNumber into its own message)

  // Marks the write failed with the system's error number.
  void fail(int systemError);
};

// Writes bytes to a temporary file beside `path` and renames it over `path` only when the
// whole content is on disk. A failure leaves any previous file at `path` untouched.
WriteResult writeFileAtomically(const std::string& path, std::string_view bytes);

// Splits decoded text into lines at CR LF, CR or LF; a final line end adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

struct LineFileRead {
  bool opened = false;
  bool clean = true;  // false when some bytes were not code page 932 (they read as U+FFFD)
  std::vector<std::string> lines;  // UTF-8
};

// Reads a code page 932 raw-line file.
LineFileRead readLineFile(const std::string& path);

struct LineFileWrite {
  WriteResult write;
  bool lossless = true;  // false when some character had to be written as "?"
};

// Writes UTF-8 lines as a code page 932 file, each line ending in CR LF, safely.
LineFileWrite writeLineFile(const std::string& path, const std::vector<std::string>& lines);

bool fileExists(const std::string& path);

// The path of `name` in `folder` matched in any letter case ("kvrset.ini" finds KVRSET.INI);
// an exact match wins. Empty when there is none.
std::string findFileAnyCase(const std::string& folder, const std::string& name);

// Joins a folder and a file name with the platform separator.
std::string joinPath(const std::string& folder, const std::string& name);

// The folder part of a path ("" when it has none).
std::string parentFolder(const std::string& path);

}  // namespace kelvora
