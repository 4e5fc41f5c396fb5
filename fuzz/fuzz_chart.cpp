// libFuzzer entry point for drawing the chart page of a measurement file.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  kelvora::fuzz::chartPage(data, size);
  return 0;
}
