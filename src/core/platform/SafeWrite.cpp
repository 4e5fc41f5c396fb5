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

// Writes all bytes to a new file and flushes them to the disk; 0 or the system's error.
DWORD writeNewFile(const fs::path& temp, std::string_view bytes) {
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = 0;
  std::size_t done = 0;
  while (done < bytes.size() && error == 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    done += written;
  }
  if (error == 0 && !FlushFileBuffers(h)) error = GetLastError();
  if (!CloseHandle(h) && error == 0) error = GetLastError();
  if (error != 0) DeleteFileW(temp.c_str());
  return error;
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

WriteResult writeFileAtomically(const std::string& path, std::string_view bytes, TempFile) {
  WriteResult result;
  fs::path target = toPath(path);
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  if (!checkTarget(target, attributes, result)) return result;
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string name = fromPath(target.filename());
  removeStaleTemporaries(folder, name);
  const fs::path temp = folder / toPath(uniqueTempName(name));
  if (const DWORD error = writeNewFile(temp, bytes); error != 0) {
    failWith(result, error);
    return result;
  }
  result = replaceWith(temp, target, attributes);
  if (!result.ok) DeleteFileW(temp.c_str());
  return result;
}

StagedFile::StagedFile(const std::string& folder, std::string_view bytes) : folder_(folder.empty() ? "." : folder) {
  const fs::path temp = toPath(folder_) / toPath(uniqueTempName("staged"));
  if (const DWORD error = writeNewFile(temp, bytes); error != 0) {
    failWith(staged_, error);
    return;
  }
  tempPath_ = fromPath(temp);
  staged_.ok = true;
}

WriteResult StagedFile::prepare(const std::string& path) {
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

void StagedFile::discard() {
  if (!tempPath_.empty()) DeleteFileW(toPath(tempPath_).c_str());
  tempPath_.clear();
}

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
      tempPath_(std::move(other.tempPath_)), target_(std::move(other.target_)), prepared_(other.prepared_),
      targetAttributes_(other.targetAttributes_) {
  other.fd_ = -1;
  other.tempPath_.clear();
  other.prepared_ = false;
}

WriteResult StagedFile::commit(const std::string& path, bool syncFolder) {
  const WriteResult prepared = prepare(path);
  return prepared.ok ? name(syncFolder) : prepared;
}

}  // namespace kelvora
