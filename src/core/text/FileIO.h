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

struct WriteResult {
  bool ok = false;
  int errorNumber = 0;  // the system's error number (errno) when ok is false; 0 when unknown
  std::string reason;   // the system's reason text when ok is false (not shown as it is: the
                        // app turns errorNumber into its own message)

  // Marks the write failed with the system's error number.
  void fail(int systemError);
};

// How the safe write holds the new content until it replaces the target.
enum class TempFile {
  Unnamed,  // an unnamed file (O_TMPFILE) where the file system has them, else a named one
  Named,    // always a named file "." + name + ".kvtmp" + writer's process id + "_" + …
};

// Replaces the file at `path` with `bytes` safely: the content goes to a temporary file in
// the target's folder and replaces the target (by rename) only when it is complete and on
// disk, so a failure or a killed run never leaves a mixed or lost file. An unnamed temporary
// file leaves nothing behind when the run is killed; a named one of a writer that no longer
// runs is removed by the next write of the same target. A symbolic link at `path` is
// followed and its target replaced. The old file's permission bits are kept (a new file gets
// 0666 less the umask). A target that is a folder fails with EISDIR; one this user may not
// write (or, for a privileged user, one that is read-only for everyone) fails with EACCES and
// is left as it is.
WriteResult writeFileAtomically(const std::string& path, std::string_view bytes, TempFile temp = TempFile::Unnamed);

// A file written safely in two steps, for files that must appear together: the content goes
// to a temporary file in the folder and is synced at once (the slow part); naming it then is
// quick, so several staged files appear one right after the other. Naming is itself two steps:
// prepare does every check of the target and all that may fail (the rules of
// writeFileAtomically apply), and name gives the name in one system call: a new file is linked
// to its name at once (no other name ever stands in the folder), an existing one is replaced by
// a rename. So files that must appear together are all prepared before the first is named.
// A staged file never named leaves nothing (where the file system has unnamed files; else its
// named temporary is removed when the object goes, or by a later write of a killed writer's
// target).
class StagedFile {
 public:
  StagedFile(const std::string& folder, std::string_view bytes);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;

  // ok when the content is on the disk, waiting for its name.
  const WriteResult& staged() const { return staged_; }
  // Checks that the content may take the name `path` (in the staging folder) and readies all
  // but the name itself; nothing is named yet. Once only.
  WriteResult prepare(const std::string& path);
  // Gives the prepared content its name (replacing any file there). Without syncFolder the
  // new name reaches the disk with the folder's next sync (a later name's).
  WriteResult name(bool syncFolder = true);
  // prepare, then name.
  WriteResult commit(const std::string& path, bool syncFolder = true);

 private:
  void discard();
  std::string folder_;
  WriteResult staged_;
  int fd_ = -1;           // the unnamed file, while not named
  std::string tempPath_;  // the named temporary, while not named
  std::string target_;    // the prepared name (links followed); empty until prepared
  bool prepared_ = false;
};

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
