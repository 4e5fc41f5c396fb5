#include "core/platform/Memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kelvora {

void growHeapsInLargeSteps() {
#ifdef __GLIBC__
  static const bool padded = mallopt(M_TOP_PAD, 4 << 20) == 1;
  (void)padded;
#endif
}

}  // namespace kelvora
