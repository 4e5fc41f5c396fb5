/*
 * Gives the core tests their scratch files, short-lived changes to process-wide settings, and what
 * command-line tools produce. Paths are held as std::string and turned into filesystem paths where
 * a stream or folder needs them. Constructors change state and destructors put it back, so
 * overlapping objects must end in reverse order, as nested scopes do. renderPdfPage builds on the
 * helpers above it: it quotes its paths, runs the tool through toolOutput and reads the resulting
 * file with readBytes.
 */
#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "core/platform/PathText.h"
#include "core/text/Codec.h"

namespace kelvora::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // The clock's count keeps runs apart; the counter keeps apart folders made within one clock
  // tick, and is atomic so that threads get different numbers.
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path p = fs::temp_directory_path() /
                     ("kelvora-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  fs::create_directories(p);
  path_ = fromPath(p);
}

TempFolder::~TempFolder() {
  // The error_code overload reports a failed removal here instead of throwing out of a destructor,
  // which would end the process.
  std::error_code ec;
  fs::remove_all(toPath(path_), ec);
}

std::string TempFolder::file(const std::string& name) const { return fromPath(toPath(path_) / toPath(name)); }

std::string TempFolder::writeCp932(const std::string& name, const std::string& utf8) const {
  return writeBytes(name, encodeCp932(utf8));
}

std::string TempFolder::writeBytes(const std::string& name, const std::string& bytes) const {
  const std::string p = file(name);
  // Binary mode keeps Windows from turning \n into \r\n. The stream closes on return, before the
  // caller can open the path.
  std::ofstream out(toPath(p), std::ios::binary);
  out << bytes;
  return p;
}

namespace {
void setEnv(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // An empty value removes the variable on Windows, so "" and nullopt act alike there.
  _putenv_s(name, value ? value->c_str() : "");
#else
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
#endif
}
}  // namespace

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
  // The old value is copied before setEnv, which may overwrite the storage getenv points to.
  if (const char* old = std::getenv(name)) old_ = old;
  setEnv(name, value);
}

ScopedEnv::~ScopedEnv() { setEnv(name_, old_); }

#ifndef _WIN32
FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  saved_ = limit.rlim_cur;
  // Only the soft limit is lowered, never above the hard one, so the destructor can raise it again
  // without privileges.
  limit.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(bytes), limit.rlim_max);
  // The write is refused and reported; without this the signal would end the process.
  savedHandler_ = ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(saved_);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, savedHandler_);
}
#endif

std::string readBytes(const std::string& path) {
  std::ifstream in(toPath(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string readCp932(const std::string& path) { return decodeCp932(readBytes(path)); }

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

bool checkingToolsRun() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

std::string toolOutput(const std::string& command) {
  std::string out;
#ifdef _WIN32
  FILE* p = _popen(command.c_str(), "r");
#else
  FILE* p = popen(command.c_str(), "r");
#endif
  if (!p) return out;
  // Reads until the command's output ends; closing the pipe then waits for the command itself.
  char buf[4096];
  std::size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
#ifdef _WIN32
  _pclose(p);
#else
  pclose(p);
#endif
  return out;
}

GreyPage renderPdfPage(const std::string& pdf, int page, int dpi, const std::string& prefix) {
  const std::string n = std::to_string(page);
  toolOutput("pdftoppm -r " + std::to_string(dpi) + " -gray -f " + n + " -l " + n + " -singlefile " + shellQuoted(pdf) +
             " " + shellQuoted(prefix));
  const std::string bytes = readBytes(prefix + ".pgm");
  std::istringstream in(bytes);
  std::string magic;
  int maxValue = 0;
  GreyPage g;
  in >> magic >> g.width >> g.height >> maxValue;
  // One whitespace byte ends the header. Skipping more would swallow pixels whose values look like
  // spaces.
  in.get();
  if (!in || magic != "P5" || maxValue != 255) return {};
  g.pixels = bytes.substr(static_cast<std::size_t>(in.tellg()));
  // Too few pixels give an empty image, since GreyPage::at checks only width and height before
  // indexing.
  if (g.pixels.size() < static_cast<std::size_t>(g.width) * g.height) return {};
  return g;
}

}  // namespace kelvora::test
