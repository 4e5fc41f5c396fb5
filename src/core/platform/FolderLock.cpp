#include "core/platform/FolderLock.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>

#include <vector>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kelvora {

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) {
  std::wstring path = wide(folder);
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  path += wide(kLockFileName);
  // Opened unshared, so a second opener is refused; deleted by the system when the handle
  // closes, also when the process is killed.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    // A lock file being deleted by the run that just gave it up is refused as denied.
    const bool lockFileThere = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (e == ERROR_SHARING_VIOLATION || (e == ERROR_ACCESS_DENIED && lockFileThere)) {
      state_ = State::InUse;
    } else {
      state_ = State::Failed;
      errorNumber_ = e == ERROR_PATH_NOT_FOUND || e == ERROR_FILE_NOT_FOUND ? ENOENT : EACCES;
    }
    return;
  }
  handle_ = h;
  state_ = State::Held;
}

void FolderLock::release() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  if (state_ == State::Held) state_ = State::Released;
}

#else

FolderLock::FolderLock(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    errorNumber_ = errno;
    return;
  }
  // An open file description of its own: a second lock of this process on the folder is
  // refused as another process's is.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) {
      state_ = State::InUse;
    } else {
      errorNumber_ = e;
    }
    return;
  }
  fd_ = fd;
  state_ = State::Held;
}

void FolderLock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor gives the lock up
  fd_ = -1;
  if (state_ == State::Held) state_ = State::Released;
}

#endif

FolderLock::~FolderLock() { release(); }

}  // namespace kelvora
