/*
 * Opens a file, checks its kind and size, maps the whole of it read-only and gives the view to an
 * object whose destructor unmaps it. Windows and POSIX have separate versions with one contract: a
 * failure at any step gives null, and the file itself is closed before open returns, as the
 * mapping lives on without it.
 */
#include "core/platform/MappedFile.h"

#include "core/platform/PathText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvora {

#ifdef _WIN32

std::unique_ptr<MappedFile> MappedFile::open(const std::string& path, std::uint64_t minBytes, std::uint64_t maxBytes) {
  const std::filesystem::path p = toPath(path);
  HANDLE file = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  // The sign is tested before the casts, which would turn a negative size into a huge one. The
  // lower bound is exclusive: with minBytes 12, a file of 12 bytes is refused and one of 13
  // passes.
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
      static_cast<std::uint64_t>(size.QuadPart) <= minBytes || static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
    CloseHandle(file);
    return nullptr;
  }
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  CloseHandle(file);
  if (!mapping) return nullptr;
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);  // the view keeps the mapping
  if (!view) return nullptr;
  std::unique_ptr<MappedFile> f(new MappedFile);
  f->data_ = view;
  f->size_ = static_cast<std::size_t>(size.QuadPart);
  return f;
}

MappedFile::~MappedFile() {
  if (data_) UnmapViewOfFile(data_);
}

#else

std::unique_ptr<MappedFile> MappedFile::open(const std::string& path, std::uint64_t minBytes, std::uint64_t maxBytes) {
  // Without blocking: a named pipe or a device must not hold the run up at its open; the
  // check below then refuses anything but a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Checked on the open descriptor, not the path, so the file tested is the one mapped even if the
  // path is replaced meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<std::uint64_t>(st.st_size) <= minBytes || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return nullptr;
  }
  void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  // mmap reports failure as MAP_FAILED, which is not null.
  if (p == MAP_FAILED) return nullptr;
  std::unique_ptr<MappedFile> f(new MappedFile);
  f->data_ = p;
  f->size_ = static_cast<std::size_t>(st.st_size);
  return f;
}

MappedFile::~MappedFile() {
  // munmap needs the length, so size_ must stay the size that was mapped.
  if (data_) munmap(const_cast<void*>(data_), size_);
}

#endif

}  // namespace kelvora
