#include "core/platform/SafeWrite.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/platform/PathText.h"
#include "core/platform/Process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace kelvora {
namespace fs = std::filesystem;

void WriteResult::fail(int systemError) {
  ok = false;
  errorNumber = systemError;
  reason = std::generic_category().message(systemError);
}

namespace {

// Named temporary files of the safe write: "." + target name + ".kvtmp" + the writer's
// process id + "_" + a number unique within that process. The id lets a later write tell a
// dead writer's leftover from a live writer's file.
constexpr std::string_view kTempMark = ".kvtmp";

std::string tempPrefix(const std::string& targetName) { return "." + targetName + std::string(kTempMark); }

std::string uniqueTempName(const std::string& targetName) {
  static std::atomic<unsigned long> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return tempPrefix(targetName) + std::to_string(currentProcessId()) + "_" + std::to_string(stamp) + "_" +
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
    if (pid == currentProcessId() || !processHasEnded(pid)) continue;
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

// Adds bytes to a writer's buffer; the buffer goes out through `out` when full, and a large
// piece at once, without a copy. False when a write failed.
template <typename Out>
bool appendBuffered(std::string& buffer, std::string_view bytes, Out out) {
  if (buffer.size() + bytes.size() <= SafeWriter::kBufferBytes) {
    buffer += bytes;
    return true;
  }
  if (!buffer.empty()) {
    if (!out(std::string_view(buffer))) return false;
    buffer.clear();
  }
  if (bytes.size() >= SafeWriter::kBufferBytes) return out(bytes);
  buffer += bytes;
  return true;
}

}  // namespace

#ifdef _WIN32

namespace {

// The C library's error number nearest to a Windows error, for the messages both builds share.
int errorNumberOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_BAD_PATHNAME: return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    default: return EIO;
  }
}

void failWith(WriteResult& result, DWORD error) {
  result.fail(errorNumberOf(error));
  // The system's own text, for the batch tool's reason.
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n > 0 && text) {
    std::wstring w(text, n);
    while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
    result.reason = fromPath(fs::path(w));
  }
  if (text) LocalFree(text);
}

// The file a link (symbolic link or junction) at p leads to, by the system's own resolution;
// the path itself when it is no link. A dangling link fails (ELOOP): there is no file to keep.
bool followLinks(fs::path& p, WriteResult& result) {
  const DWORD attributes = GetFileAttributesW(p.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    failWith(result, GetLastError());
    if (result.errorNumber == ENOENT) result.fail(ELOOP);
    return false;
  }
  std::wstring buf(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (n == 0 || n >= buf.size()) {
    failWith(result, error);
    return false;
  }
  buf.resize(n);
  // "\\?\C:\..." -> "C:\...", "\\?\UNC\server\..." -> "\\server\..."
  if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    buf.replace(0, 8, L"\\\\");
  } else if (buf.rfind(L"\\\\?\\", 0) == 0 && buf.size() > 6 && buf[5] == L':') {
    buf.erase(0, 4);
  }
  p = fs::path(buf);
  return true;
}

// Writes all bytes to an open file; 0 or the system's error.
DWORD writeAllTo(HANDLE h, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      return GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    done += written;
  }
  return 0;
}

// Flushes an open file to the disk and closes it; 0 or the system's error.
DWORD flushAndClose(HANDLE h) {
  DWORD error = FlushFileBuffers(h) ? 0 : GetLastError();
  if (!CloseHandle(h) && error == 0) error = GetLastError();
  return error;
}

HANDLE createNewFile(const fs::path& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}



// Checks a target before it is replaced: links followed, a folder, a device or a read-only
// file refused. `attributes` gets the old file's attributes (INVALID_FILE_ATTRIBUTES when
// there is none yet).
bool checkTarget(fs::path& target, DWORD& attributes, WriteResult& result) {
  if (target.empty()) {
    result.fail(ENOENT);
    return false;
  }
  if (!followLinks(target, result)) return false;
  attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
      failWith(result, error);
      return false;
    }
    return true;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    result.fail(EISDIR);
  } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
    result.fail(EINVAL);
  } else if (attributes & FILE_ATTRIBUTE_READONLY) {
    result.fail(EACCES);
  } else {
    return true;
  }
  return false;
}

// Gives the flushed temporary file the target's name: ReplaceFileW over an existing file (it
// keeps the target's attributes, security and creation time), MoveFileExW (write-through)
// where there is none. The temporary stays where it was when this fails.
WriteResult replaceWith(const fs::path& temp, const fs::path& target, DWORD attributes) {
  WriteResult result;
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && !ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      failWith(result, error);
      return result;
    }
    exists = false;  // removed meanwhile: the new file takes its place
  }
  if (!exists && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failWith(result, GetLastError());
    return result;
  }
  if (exists) {
    // The attributes a user sets (hidden, archive, system …), where the replacement lost them
    // (some file systems and Wine do).
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;
    const DWORD now = GetFileAttributesW(target.c_str());
    if (now != INVALID_FILE_ATTRIBUTES && (now & kKept) != (attributes & kKept)) {
      const DWORD wanted = (now & ~kKept & ~FILE_ATTRIBUTE_NORMAL) | (attributes & kKept);
      SetFileAttributesW(target.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
    }
  }
  result.ok = true;
  return result;
}

}  // namespace

struct SafeWriter::Open {
  fs::path target;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // the old file's; INVALID_FILE_ATTRIBUTES when new
  HANDLE file = INVALID_HANDLE_VALUE;
  fs::path temp;  // the named temporary, until it replaces the target
};

SafeWriter::SafeWriter(const std::string& path, TempFile) : open_(std::make_unique<Open>()) {
  Open& o = *open_;
  o.target = toPath(path);
  if (!checkTarget(o.target, o.attributes, state_)) return;
  fs::path folder = o.target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string name = fromPath(o.target.filename());
  removeStaleTemporaries(folder, name);
  const fs::path temp = folder / toPath(uniqueTempName(name));
  o.file = createNewFile(temp);
  if (o.file == INVALID_HANDLE_VALUE) {
    failWith(state_, GetLastError());
    return;
  }
  o.temp = temp;
  state_.ok = true;
}

bool SafeWriter::writeOut(std::string_view bytes) {
  if (const DWORD error = writeAllTo(open_->file, bytes); error != 0) {
    failWith(state_, error);
    return false;
  }
  return true;
}

WriteResult SafeWriter::finish() {
  Open& o = *open_;
  WriteResult result;
  const DWORD error = flushAndClose(o.file);
  o.file = INVALID_HANDLE_VALUE;
  if (error != 0) {
    failWith(result, error);
    discard();
    return result;
  }
  result = replaceWith(o.temp, o.target, o.attributes);
  if (result.ok) o.temp.clear();
  discard();
  return result;
}

void SafeWriter::discard() {
  Open& o = *open_;
  if (o.file != INVALID_HANDLE_VALUE) CloseHandle(o.file);
  o.file = INVALID_HANDLE_VALUE;
  if (!o.temp.empty()) DeleteFileW(o.temp.c_str());
  o.temp.clear();
}

StagedFile::StagedFile(const std::string& folder) : folder_(folder.empty() ? "." : folder) {
  const fs::path temp = toPath(folder_) / toPath(uniqueTempName("staged"));
  HANDLE h = createNewFile(temp);
  if (h == INVALID_HANDLE_VALUE) {
    failWith(writing_, GetLastError());
    return;
  }
  handle_ = h;
  tempPath_ = fromPath(temp);
  writing_.ok = true;
}

bool StagedFile::writeOut(std::string_view bytes) {
  if (const DWORD error = writeAllTo(static_cast<HANDLE>(handle_), bytes); error != 0) {
    failWith(writing_, error);
    return false;
  }
  return true;
}

bool StagedFile::writeAt(std::size_t offset, std::string_view bytes) {
  const HANDLE h = static_cast<HANDLE>(handle_);
  LARGE_INTEGER at{}, zero{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD error = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) ? writeAllTo(h, bytes) : GetLastError();
  // Back to the end, where the next append goes.
  if (!SetFilePointerEx(h, zero, nullptr, FILE_END) && error == 0) error = GetLastError();
  if (error != 0) {
    failWith(writing_, error);
    return false;
  }
  return true;
}

bool StagedFile::finishWriting() {
  const DWORD error = flushAndClose(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  if (error != 0) {
    failWith(writing_, error);
    return false;
  }
  return true;
}

WriteResult StagedFile::prepare(const std::string& path, bool sweepStale) {
  (void)sweepStale;  // nothing is swept here: the temporary stays where it was written
  WriteResult result;
  if (!staged_.ok || tempPath_.empty() || prepared_) {
    result.fail(staged_.errorNumber ? staged_.errorNumber : EINVAL);
    return result;
  }
  fs::path target = toPath(path);
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  if (!checkTarget(target, attributes, result)) return result;
  target_ = fromPath(target);
  targetAttributes_ = attributes;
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
  result = replaceWith(toPath(tempPath_), toPath(target_), static_cast<DWORD>(targetAttributes_));
  if (result.ok) tempPath_.clear();
  return result;
}

bool StagedFile::nameableIn(const std::string& folder) const {
  auto volumeOf = [](const std::string& path) {
    std::wstring volume(MAX_PATH + 1, L'\0');
    if (!GetVolumePathNameW(toPath(path).c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return std::wstring();
    volume.resize(wcslen(volume.c_str()));
    return volume;
  };
  const std::wstring here = volumeOf(folder_), there = volumeOf(folder);
  return !here.empty() && CompareStringOrdinal(here.c_str(), -1, there.c_str(), -1, TRUE) == CSTR_EQUAL;
}

void StagedFile::discard() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  if (!tempPath_.empty()) DeleteFileW(toPath(tempPath_).c_str());
  tempPath_.clear();
}

void syncFolderEntries(const std::string&) {}

#else

namespace {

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

// Writes all bytes; the system's error number, or 0.
int writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Puts what was written on the disk; the system's error number, or 0 (also where the file
// cannot be synced at all).
int syncFile(int fd) {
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

// Opens a new named temporary beside `target` (in `folder`), write only; its path in `temp`.
// The descriptor, or -1 with the system's error in `error`.
int openNamedTemp(const fs::path& folder, const fs::path& target, fs::path& temp, int& error) {
  temp = folder / toPath(uniqueTempName(fromPath(target.filename())));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    temp.clear();
  }
  return fd;
}

// Copies an unnamed file that could not be given a name (no /proc, and no right to link by
// descriptor) into a named temporary beside the target, synced and with the old file's owner
// and mode; the system's error number, or 0 with the temporary's path in `temp`.
int copyIntoNamedTemp(int from, const fs::path& folder, const fs::path& target, const std::optional<struct stat>& old,
                      fs::path& temp) {
  int error = 0;
  const int to = openNamedTemp(folder, target, temp, error);
  if (to < 0) return error;
  std::string block(SafeWriter::kBufferBytes, '\0');
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(from, block.data(), block.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    if ((error = writeAll(to, std::string_view(block.data(), static_cast<std::size_t>(n)))) != 0) break;
    at += n;
  }
  if (error == 0) error = syncFile(to);
  if (error == 0) keepOwnerAndMode(to, old);
  if (::close(to) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    temp.clear();
  }
  return error;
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

StagedFile::StagedFile(const std::string& folder) : folder_(folder.empty() ? "." : folder) {
  const fs::path dir = toPath(folder_);
#ifdef O_TMPFILE
  fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd_ >= 0) {
    writing_.ok = true;
    return;
  }
#endif
  // Without unnamed files the content waits under a name of its own; those a killed writer
  // left go first.
  removeStaleTemporaries(dir, "staged");
  const fs::path temp = dir / toPath(uniqueTempName("staged"));
  fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    writing_.fail(errno);
    return;
  }
  tempPath_ = fromPath(temp);
  writing_.ok = true;
}

bool StagedFile::writeOut(std::string_view bytes) {
  if (const int e = writeAll(fd_, bytes); e != 0) {
    writing_.fail(e);
    return false;
  }
  return true;
}

bool StagedFile::writeAt(std::size_t offset, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writing_.fail(n < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool StagedFile::finishWriting() {
  int e = syncFile(fd_);
  if (!tempPath_.empty()) {
    // A named temporary is named by its path: the descriptor goes.
    if (::close(fd_) != 0 && e == 0) e = errno;
    fd_ = -1;
  }
  if (e != 0) {
    writing_.fail(e);
    return false;
  }
  return true;
}

WriteResult StagedFile::prepare(const std::string& path, bool sweepStale) {
  WriteResult result;
  if (!staged_.ok || prepared_ || (fd_ < 0 && tempPath_.empty())) {
    result.fail(staged_.errorNumber ? staged_.errorNumber : EINVAL);
    return result;
  }
  fs::path target = toPath(path);
  std::optional<struct stat> old;
  if (!checkTarget(target, old, result)) return result;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  if (sweepStale) removeStaleTemporaries(folder, fromPath(target.filename()));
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

bool StagedFile::nameableIn(const std::string& folder) const {
  struct stat here {}, there {};
  return ::stat(toPath(folder_).c_str(), &here) == 0 && ::stat(toPath(folder).c_str(), &there) == 0 &&
         here.st_dev == there.st_dev;
}

void StagedFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(toPath(tempPath_).c_str());
  tempPath_.clear();
}

struct SafeWriter::Open {
  fs::path target;  // links followed
  fs::path folder;
  std::optional<struct stat> old;  // the file replaced, if there is one
  int fd = -1;
  bool unnamed = false;  // fd is an O_TMPFILE file
  fs::path temp;         // the named temporary, until it replaces the target
};

SafeWriter::SafeWriter(const std::string& path, TempFile temp) : open_(std::make_unique<Open>()) {
  Open& o = *open_;
  o.target = toPath(path);
  if (!checkTarget(o.target, o.old, state_)) return;
  o.folder = o.target.parent_path().empty() ? fs::path(".") : o.target.parent_path();
  removeStaleTemporaries(o.folder, fromPath(o.target.filename()));
#ifdef O_TMPFILE
  // Read as well as written, so that it can be copied under a name should linking it fail.
  if (temp == TempFile::Unnamed) o.fd = ::open(o.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  o.unnamed = o.fd >= 0;
#else
  (void)temp;
#endif
  if (o.fd < 0) {
    int error = 0;
    o.fd = openNamedTemp(o.folder, o.target, o.temp, error);
    if (o.fd < 0) {
      state_.fail(error);
      return;
    }
  }
  state_.ok = true;
}

bool SafeWriter::writeOut(std::string_view bytes) {
  if (const int e = writeAll(open_->fd, bytes); e != 0) {
    state_.fail(e);
    return false;
  }
  return true;
}

WriteResult SafeWriter::finish() {
  Open& o = *open_;
  WriteResult result;
  int error = syncFile(o.fd);
  if (error == 0) keepOwnerAndMode(o.fd, o.old);
  if (error == 0 && o.unnamed) {
    // A unique name for the complete file, then the rename over the target.
    const fs::path named = o.folder / toPath(uniqueTempName(fromPath(o.target.filename())));
    if (linkUnnamedFile(o.fd, named)) {
      o.temp = named;
    } else {
      error = copyIntoNamedTemp(o.fd, o.folder, o.target, o.old, o.temp);
    }
  }
  const int fd = o.fd;
  o.fd = -1;
  if (::close(fd) != 0 && error == 0 && !o.unnamed) error = errno;
  if (error == 0 && ::rename(o.temp.c_str(), o.target.c_str()) != 0) error = errno;
  if (error != 0) {
    result.fail(error);
    discard();
    return result;
  }
  o.temp.clear();
  syncFolder(o.folder);
  result.ok = true;
  return result;
}

void SafeWriter::discard() {
  Open& o = *open_;
  if (o.fd >= 0) ::close(o.fd);
  o.fd = -1;
  if (!o.temp.empty()) ::unlink(o.temp.c_str());
  o.temp.clear();
}

void syncFolderEntries(const std::string& folder) { syncFolder(toPath(folder.empty() ? std::string(".") : folder)); }

#endif

SafeWriter::~SafeWriter() {
  if (!done_) discard();
}

void SafeWriter::append(std::string_view bytes) {
  if (!state_.ok || done_ || bytes.empty()) return;
  appendBuffered(buffer_, bytes, [this](std::string_view b) { return writeOut(b); });
}

WriteResult SafeWriter::commit() {
  if (done_) {
    WriteResult again;
    again.fail(EINVAL);
    return again;
  }
  done_ = true;
  if (state_.ok && !buffer_.empty()) writeOut(buffer_);
  std::string().swap(buffer_);
  if (!state_.ok) {
    discard();
    return state_;
  }
  state_ = finish();
  return state_;
}

WriteResult writeFileAtomically(const std::string& path, std::string_view bytes, TempFile temp) {
  SafeWriter writer(path, temp);
  writer.append(bytes);
  return writer.commit();
}

StagedFile::StagedFile(const std::string& folder, std::string_view bytes) : StagedFile(folder) {
  append(bytes);
  stage();
}

StagedFile::~StagedFile() { discard(); }

StagedFile::StagedFile(StagedFile&& other) noexcept
    : folder_(std::move(other.folder_)), writing_(std::move(other.writing_)), buffer_(std::move(other.buffer_)),
      appended_(other.appended_), stagedOnce_(other.stagedOnce_), staged_(std::move(other.staged_)),
      handle_(other.handle_), fd_(other.fd_), tempPath_(std::move(other.tempPath_)), target_(std::move(other.target_)),
      prepared_(other.prepared_), targetAttributes_(other.targetAttributes_) {
  other.handle_ = nullptr;
  other.fd_ = -1;
  other.tempPath_.clear();
  other.prepared_ = false;
  other.writing_ = WriteResult{};
}

void StagedFile::append(std::string_view bytes) {
  if (!writing_.ok || stagedOnce_ || bytes.empty()) return;
  appended_ += bytes.size();
  appendBuffered(buffer_, bytes, [this](std::string_view b) { return writeOut(b); });
}

bool StagedFile::patch(std::size_t offset, std::string_view bytes) {
  if (!writing_.ok || stagedOnce_ || offset > appended_ || bytes.size() > appended_ - offset) return false;
  if (!buffer_.empty()) {
    if (!writeOut(buffer_)) return false;
    buffer_.clear();
  }
  return writeAt(offset, bytes);
}

bool StagedFile::startWriteBack() {
  if (!writing_.ok || stagedOnce_) return false;
  if (!buffer_.empty()) {
    if (!writeOut(buffer_)) return false;
    buffer_.clear();
  }
#if !defined(_WIN32) && defined(SYNC_FILE_RANGE_WRITE)
  // Only a start: a failure here is told by the sync that stage() makes.
  (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  return true;
}

const WriteResult& StagedFile::stage() {
  if (stagedOnce_) return staged_;
  stagedOnce_ = true;
  if (writing_.ok && !buffer_.empty()) writeOut(buffer_);
  std::string().swap(buffer_);
  if (writing_.ok) finishWriting();
  if (!writing_.ok) {
    staged_ = writing_;
    discard();
    return staged_;
  }
  staged_.ok = true;
  return staged_;
}

WriteResult StagedFile::commit(const std::string& path, bool syncFolder) {
  const WriteResult prepared = prepare(path);
  return prepared.ok ? name(syncFolder) : prepared;
}

}  // namespace kelvora
