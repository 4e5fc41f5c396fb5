#include "core/text/FileIO.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <system_error>

#include "core/text/Codec.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace kelvora {
namespace fs = std::filesystem;

namespace {

fs::path toPath(const std::string& utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string fromPath(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

}  // namespace

void WriteResult::fail(int systemError) {
  ok = false;
  errorNumber = systemError;
  reason = std::generic_category().message(systemError);
}

bool readFileBytes(const std::string& path, std::string& bytes, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  std::error_code ec;
  const fs::path p = toPath(path);
  if (!fs::is_regular_file(p, ec)) return false;
  if (const auto size = fs::file_size(p, ec); !ec && size > kMaxInputFileBytes) {
    if (tooLarge) *tooLarge = true;
    return false;
  }
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  bytes.clear();
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxInputFileBytes) {
      // The file grew while it was read.
      if (tooLarge) *tooLarge = true;
      bytes.clear();
      return false;
    }
  }
  return !in.bad();
}

bool readFileChunks(const std::string& path, const std::function<bool(std::string_view)>& take, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  std::error_code ec;
  const fs::path p = toPath(path);
  // Only a regular file: a named pipe or a device would block the open or never end.
  if (!fs::is_regular_file(p, ec)) return false;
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
    if (!take(std::string_view(block.data(), n))) return true;
  }
  return !in.bad();
}

#ifdef _WIN32

WriteResult writeFileAtomically(const std::string& path, std::string_view bytes, TempFile) {
  WriteResult result;
  const fs::path target = toPath(path);
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    result.fail(EISDIR);
    return result;
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path temp = folder / toPath("." + fromPath(target.filename()) + ".kvtmp" + std::to_string(stamp) + "_" +
                                        std::to_string(counter++));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      result.fail(errno);
      return result;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      result.fail(ENOSPC);
      return result;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    result.fail(ec.value());
    std::error_code ignored;
    fs::remove(temp, ignored);
    return result;
  }
  result.ok = true;
  return result;
}

StagedFile::StagedFile(const std::string& folder, std::string_view bytes) : folder_(folder) {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path dir = toPath(folder);
  if (dir.empty()) dir = ".";
  const fs::path temp = dir / toPath(".kvstage" + std::to_string(stamp) + "_" + std::to_string(counter++));
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  if (!out) {
    staged_.fail(errno ? errno : EACCES);
    return;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  const bool good = static_cast<bool>(out);
  out.close();
  tempPath_ = fromPath(temp);
  if (!good) {
    discard();
    staged_.fail(ENOSPC);
    return;
  }
  staged_.ok = true;
}

WriteResult StagedFile::prepare(const std::string& path) {
  WriteResult result;
  if (!staged_.ok || tempPath_.empty() || prepared_) {
    result.fail(staged_.errorNumber ? staged_.errorNumber : EINVAL);
    return result;
  }
  std::error_code ec;
  if (fs::is_directory(toPath(path), ec)) {
    result.fail(EISDIR);
    return result;
  }
  target_ = path;
  prepared_ = true;
  result.ok = true;
  return result;
}

WriteResult StagedFile::name(bool) {
  WriteResult result;
  if (!prepared_ || tempPath_.empty()) {
    result.fail(EINVAL);
    return result;
  }
  std::error_code ec;
  fs::rename(toPath(tempPath_), toPath(target_), ec);
  if (ec) {
    result.fail(ec.value());
    return result;
  }
  tempPath_.clear();
  result.ok = true;
  return result;
}

void StagedFile::discard() {
  if (tempPath_.empty()) return;
  std::error_code ec;
  fs::remove(toPath(tempPath_), ec);
  tempPath_.clear();
}

#else

namespace {

// Named temporary files of the safe write: "." + target name + ".kvtmp" + the writer's
// process id + "_" + a number unique within that process. The id lets a later write tell a
// dead writer's leftover from a live writer's file.
constexpr std::string_view kTempMark = ".kvtmp";

std::string tempPrefix(const std::string& targetName) { return "." + targetName + std::string(kTempMark); }

std::string uniqueTempName(const std::string& targetName) {
  static std::atomic<unsigned long> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return tempPrefix(targetName) + std::to_string(::getpid()) + "_" + std::to_string(stamp) + "_" +
         std::to_string(counter++);
}

// Removes the named temporaries of earlier writes of this target whose writing process no
// longer runs. A live writer's file (or one whose writer cannot be told) is left alone.
void removeStaleTemporaries(const fs::path& folder, const std::string& targetName) {
  const std::string prefix = tempPrefix(targetName);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const auto& entry : it) {
    const std::string name = fromPath(entry.path().filename());
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::size_t i = prefix.size();
    long long pid = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 1000000000LL) pid = pid * 10 + (name[i++] - '0');
    if (i == prefix.size() || i >= name.size() || name[i] != '_' || pid <= 0 || pid >= 1000000000LL) continue;
    if (static_cast<pid_t>(pid) == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

// The file a path names after following symbolic links (the link's own text, relative to
// the link's folder); the path itself when it is no link. A dangling link gives the file it
// points to, which the write creates. False after too many links (a loop).
bool followLinks(fs::path& p, int& error) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || !fs::is_symlink(st)) return true;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) {
      error = ec.value();
      return false;
    }
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  error = ELOOP;
  return false;
}

// True when this process's user may replace an existing file: the system says so, and for a
// privileged user, who may write anything, the file is not read-only for everyone (a file the
// user made read-only stays so).
bool mayReplace(const fs::path& target, const struct stat& st) {
  if (::access(target.c_str(), W_OK) != 0) return false;
  return ::geteuid() != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Writes all bytes and syncs them; the system's error number, or 0.
int writeAllAndSync(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  return 0;
}

// Gives the new file the old one's owner (where allowed) and permission bits.
void keepOwnerAndMode(int fd, const std::optional<struct stat>& old) {
  if (!old) return;
  if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(fd, old->st_uid, old->st_gid);
  }
  (void)::fchmod(fd, old->st_mode & 07777);
}

void syncFolder(const fs::path& folder) {
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  (void)::fsync(dfd);
  ::close(dfd);
}

// Gives an unnamed (O_TMPFILE) file the name `name`; fails with EEXIST when the name is taken.
bool linkUnnamedFile(int fd, const fs::path& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

// The unnamed way: an O_TMPFILE file in the folder, given a unique name only when complete
// and synced, and renamed over the target at once. Returns false (and leaves nothing) when
// the file system has no unnamed files or cannot link one; `result` then stays unset.
bool writeThroughUnnamedFile(const fs::path& folder, const fs::path& target, std::string_view bytes,
                             const std::optional<struct stat>& old, WriteResult& result) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (const int e = writeAllAndSync(fd, bytes); e != 0) {
    ::close(fd);
    result.fail(e);
    return true;
  }
  keepOwnerAndMode(fd, old);
  const fs::path named = folder / toPath(uniqueTempName(fromPath(target.filename())));
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  bool linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0;
  if (!linked && errno != EEXIST) linked = ::linkat(fd, "", AT_FDCWD, named.c_str(), AT_EMPTY_PATH) == 0;
  ::close(fd);
  if (!linked) return false;
  if (::rename(named.c_str(), target.c_str()) != 0) {
    result.fail(errno);
    ::unlink(named.c_str());
    return true;
  }
  syncFolder(folder);
  result.ok = true;
  return true;
#else
  (void)folder, (void)target, (void)bytes, (void)old, (void)result;
  return false;
#endif
}

void writeThroughNamedFile(const fs::path& folder, const fs::path& target, std::string_view bytes,
                           const std::optional<struct stat>& old, WriteResult& result) {
  const fs::path temp = folder / toPath(uniqueTempName(fromPath(target.filename())));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    result.fail(errno);
    return;
  }
  if (const int e = writeAllAndSync(fd, bytes); e != 0) {
    ::close(fd);
    ::unlink(temp.c_str());
    result.fail(e);
    return;
  }
  keepOwnerAndMode(fd, old);
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    result.fail(e);
    return;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    result.fail(e);
    return;
  }
  syncFolder(folder);
  result.ok = true;
}

// Checks a target before it is replaced, as writeFileAtomically does: links followed, a
// folder, a device or a file this user may not write refused. The old file's state in `old`.
bool checkTarget(fs::path& target, std::optional<struct stat>& old, WriteResult& result) {
  if (target.empty()) {
    result.fail(ENOENT);
    return false;
  }
  int linkError = 0;
  if (!followLinks(target, linkError)) {
    result.fail(linkError);
    return false;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      result.fail(EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      result.fail(EINVAL);
      return false;
    }
    if (!mayReplace(target, st)) {
      result.fail(EACCES);
      return false;
    }
    old = st;
  } else if (errno != ENOENT) {
    result.fail(errno);
    return false;
  }
  return true;
}

}  // namespace

StagedFile::StagedFile(const std::string& folder, std::string_view bytes) : folder_(folder.empty() ? "." : folder) {
  const fs::path dir = toPath(folder_);
#ifdef O_TMPFILE
  const int unnamed = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    if (const int e = writeAllAndSync(unnamed, bytes); e != 0) {
      ::close(unnamed);
      staged_.fail(e);
      return;
    }
    fd_ = unnamed;
    staged_.ok = true;
    return;
  }
#endif
  // Without unnamed files the content waits under a name of its own; those a killed writer
  // left go first.
  removeStaleTemporaries(dir, "staged");
  const fs::path temp = dir / toPath(uniqueTempName("staged"));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    staged_.fail(errno);
    return;
  }
  tempPath_ = fromPath(temp);
  const int e = writeAllAndSync(fd, bytes);
  if (::close(fd) != 0 && e == 0) {
    staged_.fail(errno);
    discard();
    return;
  }
  if (e != 0) {
    staged_.fail(e);
    discard();
    return;
  }
  staged_.ok = true;
}

WriteResult StagedFile::prepare(const std::string& path) {
  WriteResult result;
  if (!staged_.ok || prepared_ || (fd_ < 0 && tempPath_.empty())) {
    result.fail(staged_.errorNumber ? staged_.errorNumber : EINVAL);
    return result;
  }
  fs::path target = toPath(path);
  std::optional<struct stat> old;
  if (!checkTarget(target, old, result)) return result;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  removeStaleTemporaries(folder, fromPath(target.filename()));
  if (old) {
    // An existing file is replaced by a rename, from a name of the content's own given now,
    // so that naming is the rename alone.
    if (fd_ >= 0) {
      keepOwnerAndMode(fd_, old);
      const fs::path named = folder / toPath(uniqueTempName(fromPath(target.filename())));
      if (!linkUnnamedFile(fd_, named)) {
        result.fail(errno);
        return result;
      }
      ::close(fd_);
      fd_ = -1;
      tempPath_ = fromPath(named);
    } else {
      (void)::chmod(toPath(tempPath_).c_str(), old->st_mode & 07777);
    }
  }
  target_ = fromPath(target);
  prepared_ = true;
  result.ok = true;
  return result;
}

WriteResult StagedFile::name(bool syncAfter) {
  WriteResult result;
  if (!prepared_ || (fd_ < 0 && tempPath_.empty())) {
    result.fail(EINVAL);
    return result;
  }
  const fs::path target = toPath(target_);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  if (fd_ >= 0) {
    // A new name is linked at once: no other name ever stands in the folder, killed or not.
    // The link refuses a name that is taken; one that another writer gave since prepare is
    // replaced as any file there is.
    if (!linkUnnamedFile(fd_, target)) {
      if (errno != EEXIST) {
        result.fail(errno);
        return result;
      }
      const fs::path named = folder / toPath(uniqueTempName(fromPath(target.filename())));
      if (!linkUnnamedFile(fd_, named)) {
        result.fail(errno);
        return result;
      }
      if (::rename(named.c_str(), target.c_str()) != 0) {
        result.fail(errno);
        ::unlink(named.c_str());
        return result;
      }
    }
    ::close(fd_);
    fd_ = -1;
  } else {
    if (::rename(toPath(tempPath_).c_str(), target.c_str()) != 0) {
      result.fail(errno);
      return result;
    }
    tempPath_.clear();
  }
  if (syncAfter) syncFolder(folder);
  result.ok = true;
  return result;
}

void StagedFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(toPath(tempPath_).c_str());
  tempPath_.clear();
}

WriteResult writeFileAtomically(const std::string& path, std::string_view bytes, TempFile temp) {
  WriteResult result;
  fs::path target = toPath(path);
  if (target.empty()) {
    result.fail(ENOENT);
    return result;
  }
  int linkError = 0;
  if (!followLinks(target, linkError)) {
    result.fail(linkError);
    return result;
  }
  std::optional<struct stat> old;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      result.fail(EISDIR);
      return result;
    }
    if (!S_ISREG(st.st_mode)) {
      // A device, pipe or socket is not replaced by a file.
      result.fail(EINVAL);
      return result;
    }
    if (!mayReplace(target, st)) {
      result.fail(EACCES);
      return result;
    }
    old = st;
  } else if (errno != ENOENT) {
    result.fail(errno);
    return result;
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string name = fromPath(target.filename());
  removeStaleTemporaries(folder, name);
  if (temp == TempFile::Unnamed && writeThroughUnnamedFile(folder, target, bytes, old, result)) return result;
  writeThroughNamedFile(folder, target, bytes, old, result);
  return result;
}

#endif

StagedFile::~StagedFile() { discard(); }

StagedFile::StagedFile(StagedFile&& other) noexcept
    : folder_(std::move(other.folder_)), staged_(std::move(other.staged_)), fd_(other.fd_),
      tempPath_(std::move(other.tempPath_)), target_(std::move(other.target_)), prepared_(other.prepared_) {
  other.fd_ = -1;
  other.tempPath_.clear();
  other.prepared_ = false;
}

WriteResult StagedFile::commit(const std::string& path, bool syncFolder) {
  const WriteResult prepared = prepare(path);
  return prepared.ok ? name(syncFolder) : prepared;
}

namespace {

// The position of the first CR or LF in bytes (their size when there is none).
std::size_t lineEndIn(std::string_view bytes) {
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
  if (const auto size = fs::file_size(p, ec); !ec && size > kMaxInputFileBytes) {
    tooLarge_ = true;
    return;
  }
  file_ = std::make_unique<std::ifstream>(p, std::ios::binary);
  if (!*file_) {
    file_.reset();
    return;
  }
  buffer_.resize(65536);
  opened_ = true;
}

LineReader::LineReader(InMemory source, std::size_t maxLineBytes)
    : maxLineBytes_(maxLineBytes), opened_(true), data_(source.bytes) {}

LineReader::~LineReader() = default;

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
    const std::size_t room = maxLineBytes_ > raw_.size() ? maxLineBytes_ - raw_.size() : 0;
    if (i > room) overlong = true;
    raw_.append(data_.data(), std::min(i, room));
    if (i < data_.size()) {
      afterCr_ = data_[i] == '\r';
      data_.remove_prefix(i + 1);
      break;
    }
    data_ = {};
  }
  if (overlong) {
    cut_ = true;
    // Keep whole characters: a lead byte whose trail byte was cut goes too.
    std::size_t i = 0;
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

LineFileWrite writeLineFile(const std::string& path, const std::vector<std::string>& lines) {
  LineFileWrite w;
  const std::string bytes = lineFileBytes(lines, &w.lossless);
  w.write = writeFileAtomically(path, bytes);
  return w;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(toPath(path), ec);
}

std::string findFileAnyCase(const std::string& folder, const std::string& name) {
  const std::string exact = joinPath(folder, name);
  if (fileExists(exact)) return exact;
  std::error_code ec;
  fs::directory_iterator it(toPath(folder.empty() ? std::string(".") : folder), ec);
  if (ec) return {};
  for (const auto& entry : it) {
    std::error_code e2;
    if (!entry.is_regular_file(e2)) continue;
    const std::string candidate = fromPath(entry.path().filename());
    if (equalsAnyCase(candidate, name)) return joinPath(folder, candidate);
  }
  return {};
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return fromPath(toPath(folder) / toPath(name));
}

std::string parentFolder(const std::string& path) { return fromPath(toPath(path).parent_path()); }

}  // namespace kelvora
