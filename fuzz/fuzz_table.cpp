// libFuzzer entry point for the grid's CSV and tab-separated table reader.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  kelvora::fuzz::tableFile(data, size);
  return 0;
}
