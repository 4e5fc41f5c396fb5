#include "core/text/FileIO.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/text/Codec.h"

#ifndef _WIN32
#include <fcntl.h>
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

bool readFileBytes(const std::string& path, std::string& bytes) {
  std::error_code ec;
  const fs::path p = toPath(path);
  if (!fs::is_regular_file(p, ec)) return false;
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  bytes.clear();
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxInputFileBytes) return false;
  }
  return !in.bad();
}

WriteResult writeFileAtomically(const std::string& path, std::string_view bytes) {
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
  const fs::path temp = folder / toPath("." + fromPath(target.filename()) + ".tmp" + std::to_string(stamp) + "_" +
                                        std::to_string(counter++));
#ifdef _WIN32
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
#else
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    result.fail(errno);
    return result;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      result.fail(e);
      return result;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    result.fail(e);
    return result;
  }
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    result.fail(e);
    return result;
  }
#endif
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

LineFileRead readLineFile(const std::string& path) {
  LineFileRead r;
  std::string bytes;
  if (!readFileBytes(path, bytes)) return r;
  r.opened = true;
  r.lines = splitLines(decodeCp932(bytes, &r.clean));
  return r;
}

LineFileWrite writeLineFile(const std::string& path, const std::vector<std::string>& lines) {
  LineFileWrite w;
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  const std::string bytes = encodeCp932(text, &w.lossless);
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
