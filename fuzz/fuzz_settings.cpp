// libFuzzer entry point for the settings file reader.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  kelvora::fuzz::settingsFile(data, size);
  return 0;
}
