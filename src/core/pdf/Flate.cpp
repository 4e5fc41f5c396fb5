#include "core/pdf/Flate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace kelvora {

namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using CompressorPtr = std::unique_ptr<libdeflate_compressor, CompressorFree>;

// The compressors made so far, by level, lent to one call at a time: the threads share them,
// so a call costs no allocation of the tables. Not kept per thread: the Windows build's
// run-time can end a thread's storage before the destructors of what the thread kept there,
// which then free what is gone.
class CompressorPool {
 public:
  CompressorPtr take(int level) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      auto& idle = idle_[static_cast<std::size_t>(level)];
      if (!idle.empty()) {
        CompressorPtr c = std::move(idle.back());
        idle.pop_back();
        return c;
      }
    }
    return CompressorPtr(libdeflate_alloc_compressor(level));
  }
  void give(int level, CompressorPtr c) {
    const std::lock_guard<std::mutex> lock(mutex_);
    idle_[static_cast<std::size_t>(level)].push_back(std::move(c));
  }

 private:
  std::mutex mutex_;
  std::array<std::vector<CompressorPtr>, 13> idle_;
};

CompressorPool& compressors() {
  static CompressorPool pool;
  return pool;
}

// A compressor of the pool while one lives.
class LentCompressor {
 public:
  explicit LentCompressor(int level) : level_(level), c_(compressors().take(level)) {}
  ~LentCompressor() {
    if (c_) compressors().give(level_, std::move(c_));
  }
  LentCompressor(const LentCompressor&) = delete;
  LentCompressor& operator=(const LentCompressor&) = delete;
  libdeflate_compressor* get() const { return c_.get(); }

 private:
  int level_;
  CompressorPtr c_;
};

}  // namespace

std::string zlibCompress(std::string_view bytes, int level) {
  level = std::clamp(level, 1, 12);
  const LentCompressor c(level);
  if (!c.get() || bytes.empty()) return {};
  // Into a buffer of the bound's size that nothing clears first: only the pages the
  // compressed stream fills are ever touched, and the result holds just its own bytes.
  const std::size_t bound = libdeflate_zlib_compress_bound(c.get(), bytes.size());
  const std::unique_ptr<char[]> buffer(new char[bound]);
  const std::size_t n = libdeflate_zlib_compress(c.get(), bytes.data(), bytes.size(), buffer.get(), bound);
  return std::string(buffer.get(), n);
}

}  // namespace kelvora
