#pragma once
// A file's bytes mapped into memory read-only: only the pages a reader touches are read from
// the disk (a font's few tables and glyphs, not the whole file).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelvora {

class MappedFile {
 public:
  // Maps the regular file at the UTF-8 path; null when it cannot be opened or mapped, or its
  // size is not more than minBytes and at most maxBytes.
  static std::unique_ptr<MappedFile> open(const std::string& path, std::uint64_t minBytes, std::uint64_t maxBytes);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  MappedFile() = default;
  const void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kelvora
