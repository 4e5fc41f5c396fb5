// libFuzzer entry point for the exchange memory file reader.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  kelvora::fuzz::exchangeMemoryFile(data, size);
  return 0;
}
