// libFuzzer entry point for the measurement file reader.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  kelvora::fuzz::measurementFile(data, size);
  return 0;
}
