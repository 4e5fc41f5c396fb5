#pragma once
// Whole-file reads and safe whole-file writes, and the raw-line text files.
// Paths are UTF-8 texts.

#include <cstddef>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/SafeWrite.h"

namespace kelvora {

// Files larger than this are not measurement, settings or stratum files: reading refuses them.
constexpr std::size_t kMaxInputFileBytes = 64u * 1024u * 1024u;

// Reads the whole file into bytes. False when it cannot be opened or read, or is larger than
// kMaxInputFileBytes (then *tooLarge, when given, is set to true; otherwise to false).
bool readFileBytes(const std::string& path, std::string& bytes, bool* tooLarge = nullptr);

// Passes the file's bytes to take one block at a time (at most 64 KB, in order), holding no
// more than that block, so a reader keeps only what it takes from them; take returns false to
// stop there. False when the file cannot be opened or read, or is larger than
// kMaxInputFileBytes (then *tooLarge, when given, is set to true; otherwise to false).
bool readFileChunks(const std::string& path, const std::function<bool(std::string_view)>& take,
                    bool* tooLarge = nullptr);

// Splits decoded text into lines at CR LF, CR or LF; a final line end adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

// Longest raw line a line reader keeps, in bytes; the rest of a longer line is skipped.
constexpr std::size_t kMaxLineBytes = 64u * 1024u;

// Reads a code page 932 raw-line file (or bytes) one line at a time, holding no more than one
// line of at most maxLineBytes bytes (cut at a character boundary) and a fixed read buffer,
// whatever the size of the file. Lines end at CR LF, CR or LF; a final line end adds no
// empty line. A file larger than kMaxInputFileBytes is not opened.
class LineReader {
 public:
  // Bytes held by the caller, who keeps them alive while the reader is used.
  struct InMemory {
    std::string_view bytes;
  };

  // Reads the file at path.
  explicit LineReader(const std::string& path, std::size_t maxLineBytes = kMaxLineBytes);
  explicit LineReader(InMemory source, std::size_t maxLineBytes = kMaxLineBytes);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool opened() const { return opened_; }
  bool tooLarge() const { return tooLarge_; }
  // Decodes the next line to UTF-8; false at the end of the file (or when it cannot be read).
  // With skipEmpty, empty lines before it are passed over at the speed of a byte scan.
  bool next(std::string& line, bool skipEmpty = false);
  // False once some bytes read so far were not code page 932 (they read as U+FFFD).
  bool clean() const { return clean_; }
  // True when some line was longer than maxLineBytes and was cut.
  bool cut() const { return cut_; }

 private:
  bool refill();

  std::size_t maxLineBytes_;
  std::unique_ptr<std::ifstream> file_;
  std::size_t bytesRead_ = 0;
  bool opened_ = false, tooLarge_ = false, clean_ = true, cut_ = false, ended_ = false, afterCr_ = false;
  std::string buffer_;     // the read buffer of a file
  std::string_view data_;  // what is left of the buffer or of the caller's bytes
  std::string raw_;        // the raw bytes of the line being read
};

struct LineFileRead {
  bool opened = false;
  bool clean = true;  // false when some bytes were not code page 932 (they read as U+FFFD)
  bool tooLarge = false;  // the file is larger than kMaxInputFileBytes and was not read
  std::vector<std::string> lines;  // UTF-8
};

// Most lines a line file reader keeps unless it names its own bound (a readme is far shorter).
constexpr std::size_t kMaxLines = 100000;

// Reads the first maxLines lines of a code page 932 raw-line file, each cut to maxLineBytes
// bytes; the rest of the file is not read. The readers of line files bound what they keep
// with it: the settings file its 101 lines, the exchange memory its 25 lines.
LineFileRead readLineFile(const std::string& path, std::size_t maxLines = kMaxLines,
                          std::size_t maxLineBytes = kMaxLineBytes);

struct LineFileWrite {
  WriteResult write;
  bool lossless = true;  // false when some character had to be written as "?"
};

// Writes UTF-8 lines as a code page 932 file, each line ending in CR LF, safely.
LineFileWrite writeLineFile(const std::string& path, const std::vector<std::string>& lines);
// The bytes writeLineFile writes for the lines; *lossless (when given) as there.
std::string lineFileBytes(const std::vector<std::string>& lines, bool* lossless = nullptr);

bool fileExists(const std::string& path);

// The path of `name` in `folder` matched in any letter case ("kvrset.ini" finds KVRSET.INI);
// an exact match wins. Empty when there is none.
std::string findFileAnyCase(const std::string& folder, const std::string& name);

// Joins a folder and a file name with the platform separator.
std::string joinPath(const std::string& folder, const std::string& name);

// The folder part of a path ("" when it has none).
std::string parentFolder(const std::string& path);

}  // namespace kelvora
