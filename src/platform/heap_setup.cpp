#include "platform/heap_setup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define QZ_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QZ_OWN_ALLOCATOR 1
#endif

namespace platform {

void PrepareHeap() {
#ifndef QZ_OWN_ALLOCATOR
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  // The heap grows in steps of this reserve; its pages cost nothing until
  // they are touched.
  constexpr std::size_t kReserve = std::size_t{96} << 20;
  // Blocks up to this size come from the heap (glibc maps anything over
  // 128 KiB on its own at first, and a mapping is faulted in anew each time).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
  mallopt(M_TOP_PAD, static_cast<int>(kReserve));
  auto* const start = static_cast<char*>(sbrk(0));
  // A block just larger than the free top of the heap makes malloc grow the
  // heap by the reserve now; freed, it goes back to the top.
  const struct mallinfo2 info = mallinfo2();
  // (Through a volatile pointer: the compiler may drop an unused pair.)
  void* volatile grow = std::malloc(info.keepcost + 4096);
  std::free(grow);
  auto* const end = static_cast<char*>(sbrk(0));
  if (start == reinterpret_cast<char*>(-1) || end <= start) return;
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = reinterpret_cast<std::uintptr_t>(end) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace platform
