#include "core/pdf/Flate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>

namespace kelvora {

namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using CompressorPtr = std::unique_ptr<libdeflate_compressor, CompressorFree>;

}  // namespace

std::string zlibCompress(std::string_view bytes, int level) {
  level = std::clamp(level, 1, 12);
  thread_local std::array<CompressorPtr, 13> compressors;
  CompressorPtr& c = compressors[static_cast<std::size_t>(level)];
  if (!c) c.reset(libdeflate_alloc_compressor(level));
  if (!c || bytes.empty()) return {};
  // Into a buffer of the bound's size that nothing clears first: only the pages the
  // compressed stream fills are ever touched, and the result holds just its own bytes.
  const std::size_t bound = libdeflate_zlib_compress_bound(c.get(), bytes.size());
  const std::unique_ptr<char[]> buffer(new char[bound]);
  const std::size_t n = libdeflate_zlib_compress(c.get(), bytes.data(), bytes.size(), buffer.get(), bound);
  return std::string(buffer.get(), n);
}

}  // namespace kelvora
