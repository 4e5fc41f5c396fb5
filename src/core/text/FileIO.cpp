/*
 * Moves whole files in and out of memory and turns code page 932 line files into UTF-8 lines and
 * back. Reading a line file goes from LineReader's constructor, which opens the file and sizes the
 * buffer, through next, which calls refill for another block whenever data_ runs empty, and then
 * decodes one line. Writing runs the other way: the lines are joined and encoded in memory before
 * writeFileAtomically gets the bytes. The readers take regular files only and count bytes as they
 * go, so the size limit holds even when the size asked for beforehand was wrong or unknown.
 */
#include "core/text/FileIO.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/platform/PathText.h"
#include "core/text/Codec.h"

namespace kelvora {
namespace fs = std::filesystem;

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only A to Z are folded, byte by byte; the bytes of other UTF-8 characters must match exactly, so
// an accented letter differs from its capital.
bool equalsAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

}  // namespace

bool readFileBytes(const std::string& path, std::string& bytes, bool* tooLarge) {
  bytes.clear();
  const bool ok = readFileChunks(
      path,
      [&](std::string_view block) {
        bytes.append(block);
        return true;
      },
      tooLarge);
  // A read can fail after some blocks were appended, so the partial content is dropped and a
  // failed call leaves bytes empty.
  if (!ok) bytes.clear();
  return ok;
}

bool readFileChunks(const std::string& path, const std::function<bool(std::string_view)>& take, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  std::error_code ec;
  const fs::path p = toPath(path);
  // Only a regular file: a named pipe or a device would block the open or never end.
  if (!fs::is_regular_file(p, ec)) return false;
  // An error in asking for the size is not a refusal: the running total in the loop still enforces
  // the limit.
  if (const auto size = fs::file_size(p, ec); !ec && size > kMaxInputFileBytes) {
    if (tooLarge) *tooLarge = true;
    return false;
  }
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::string block(65536, '\0');
  std::size_t total = 0;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    if (n == 0) break;
    total += n;
    if (total > kMaxInputFileBytes) {
      // The file grew while it was read.
      if (tooLarge) *tooLarge = true;
      return false;
    }
    // A stop asked for by take counts as success, so the result is true although the rest was not
    // read.
    if (!take(std::string_view(block.data(), n))) return true;
  }
  // A short last block sets the fail and end flags too; only the bad flag tells a read error from
  // the normal end.
  return !in.bad();
}

namespace {

// The position of the first CR or LF in bytes (their size when there is none).
std::size_t lineEndIn(std::string_view bytes) {
  // The CR is searched only in front of the first LF: in "ab\r\ncd" the LF is at 3, the CR is
  // looked for in the first 3 bytes, and the result is 2.
  const auto* begin = bytes.data();
  const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', bytes.size()));
  const std::size_t beforeLf = lf ? static_cast<std::size_t>(lf - begin) : bytes.size();
  const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', beforeLf));
  return cr ? static_cast<std::size_t>(cr - begin) : beforeLf;
}

}  // namespace

LineReader::LineReader(const std::string& path, std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {
  std::error_code ec;
  const fs::path p = toPath(path);
  if (!fs::is_regular_file(p, ec)) return;
  const auto size = fs::file_size(p, ec);
  if (!ec && size > kMaxInputFileBytes) {
    tooLarge_ = true;
    return;
  }
  file_ = std::make_unique<std::ifstream>(p, std::ios::binary);
  if (!*file_) {
    file_.reset();
    return;
  }
  // Reads of 64 KiB, or of the whole file when it is smaller (a settings file of a few
  // hundred bytes gets no 64 KiB buffer to clear).
  constexpr std::size_t kChunk = 65536, kLeast = 4096;
  // The one extra byte lets the first read of a small file run into its end, so the next refill
  // stops without reading again. A 300-byte file gets 4096 bytes, a 10000-byte file 10001.
  buffer_.resize(ec ? kChunk : static_cast<std::size_t>(std::clamp<std::uintmax_t>(size + 1, kLeast, kChunk)));
  opened_ = true;
}

// With no file_, refill reports the end as soon as the given bytes are used up. The file size
// limit is not applied here.
LineReader::LineReader(InMemory source, std::size_t maxLineBytes)
    : maxLineBytes_(maxLineBytes), opened_(true), data_(source.bytes) {}

LineReader::~LineReader() = default;

// Overwrites the buffer that data_ points into, so it may be called only when data_ is empty.
bool LineReader::refill() {
  if (!file_ || !*file_) return false;
  file_->read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  const auto n = static_cast<std::size_t>(file_->gcount());
  if (n == 0) return false;
  bytesRead_ += n;
  if (bytesRead_ > kMaxInputFileBytes) {
    // The file grew while it was read: it ends where the limit is.
    tooLarge_ = true;
    file_.reset();
    return false;
  }
  data_ = std::string_view(buffer_.data(), n);
  return true;
}

bool LineReader::next(std::string& line, bool skipEmpty) {
  if (!opened_ || ended_) return false;
  raw_.clear();
  bool started = false;  // some byte of this line (or its end) was taken
  bool overlong = false;
  for (;;) {
    if (data_.empty() && !refill()) {
      ended_ = true;
      if (!started) return false;
      break;
    }
    // A CR has already ended the previous line, and its LF may come only with the next block. The
    // flag carries this across refills, so CR LF is one line end wherever the blocks divide.
    if (afterCr_) {
      afterCr_ = false;
      if (data_.front() == '\n') {
        data_.remove_prefix(1);
        continue;
      }
    }
    if (skipEmpty && !started) {
      // Line ends before the line's first byte end empty lines only.
      std::size_t ends = 0;
      while (ends < data_.size() && (data_[ends] == '\r' || data_[ends] == '\n')) ++ends;
      if (ends > 0) {
        afterCr_ = data_[ends - 1] == '\r';
        data_.remove_prefix(ends);
        continue;
      }
    }
    const std::size_t i = lineEndIn(data_);
    if (i > 0) started = true;
    // Bytes beyond the room are dropped, but the scan goes on to the line's end, so the next call
    // starts at a new line. With a limit of 10 and 8 bytes held, a piece of 5 adds 2 and marks the
    // line overlong.
    const std::size_t room = maxLineBytes_ > raw_.size() ? maxLineBytes_ - raw_.size() : 0;
    if (i > room) overlong = true;
    raw_.append(data_.data(), std::min(i, room));
    if (i < data_.size()) {
      afterCr_ = data_[i] == '\r';
      data_.remove_prefix(i + 1);
      break;
    }
    // No line end in this block: the line goes on in the next one, and raw_ keeps what was
    // gathered so far.
    data_ = {};
  }
  if (overlong) {
    cut_ = true;
    // Keep whole characters: a lead byte whose trail byte was cut goes too.
    std::size_t i = 0;
    // The walk must start at the first byte, because a trail byte can have a value in the lead
    // range too. For 82 A0 82 it stops at 2 and drops the lone last byte.
    while (i < raw_.size()) {
      const auto b = static_cast<unsigned char>(raw_[i]);
      const std::size_t n = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
      if (i + n > raw_.size()) break;
      i += n;
    }
    raw_.resize(i);
  }
  if (raw_.empty()) {
    line.clear();
  } else {
    bool clean = true;
    line = decodeCp932(raw_, &clean);
    if (!clean) clean_ = false;
  }
  return true;
}

// Empty lines in the middle are kept: "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

LineFileRead readLineFile(const std::string& path, std::size_t maxLines, std::size_t maxLineBytes) {
  LineFileRead r;
  LineReader in(path, maxLineBytes);
  r.tooLarge = in.tooLarge();
  if (!in.opened()) return r;
  r.opened = true;
  std::string line;
  while (r.lines.size() < maxLines && in.next(line)) r.lines.push_back(line);
  r.clean = in.clean();
  return r;
}

// All lines are encoded as one text, so a single lossless answer covers them all. The 2 added to
// each size is its CR LF.
std::string lineFileBytes(const std::vector<std::string>& lines, bool* lossless) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return encodeCp932(text, lossless);
}

// Characters that cannot be encoded do not stop the write; lossless and the write's result have to
// be checked separately.
LineFileWrite writeLineFile(const std::string& path, const std::vector<std::string>& lines) {
  LineFileWrite w;
  const std::string bytes = lineFileBytes(lines, &w.lossless);
  w.write = writeFileAtomically(path, bytes);
  return w;
}

// The error code overload makes a failed query read as false instead of throwing.
bool fileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(toPath(path), ec);
}

std::string findFileAnyCase(const std::string& folder, const std::string& name) {
  // The name as the folder spells it: a file system that ignores letter case (Windows) finds
  // the asked spelling too, but the file keeps its own.
  const std::string exact = joinPath(folder, name);
  const bool exactFound = fileExists(exact);
  std::error_code ec;
  fs::directory_iterator it(toPath(folder.empty() ? std::string(".") : folder), ec);
  // A folder that cannot be listed may still hold a file that can be reached by name, so the
  // direct check decides.
  if (ec) return exactFound ? exact : std::string();
  std::string other;
  for (const auto& entry : it) {
    std::error_code e2;
    const std::string candidate = fromPath(entry.path().filename());
    if (candidate == name && exactFound) return exact;
    // The first match in listing order is only remembered, as an entry with the exact spelling may
    // still follow and wins.
    if (other.empty() && equalsAnyCase(candidate, name) && entry.is_regular_file(e2)) other = candidate;
  }
  if (!other.empty()) return joinPath(folder, other);
  return exactFound ? exact : std::string();
}

// A name that is itself an absolute path replaces the folder, as the path operator / does.
std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return fromPath(toPath(folder) / toPath(name));
}

std::string parentFolder(const std::string& path) { return fromPath(toPath(path).parent_path()); }

}  // namespace kelvora
