// libFuzzer entry point for the stratum file reader.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  kelvora::fuzz::stratumFile(data, size);
  return 0;
}
