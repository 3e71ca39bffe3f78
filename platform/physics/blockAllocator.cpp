#include "platform/physics/blockAllocator.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform::detail {

void* allocateLargeBlock(std::size_t bytes) {
  void* p = std::aligned_alloc(kHugePage, bytes);
  if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without huge pages it is still memory
#endif
  return p;
}

void freeLargeBlock(void* p) { std::free(p); }

}  // namespace platform::detail
