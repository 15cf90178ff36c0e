#include "platform/heap_setup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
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

#ifndef QZ_OWN_ALLOCATOR
namespace {
// The block below the first huge page (see GrowReserve).
void* volatile heapFiller = nullptr;
bool prepared = false;
// The end of the pages PopulateHeap has mapped: the heap keeps them until it
// is trimmed (ReturnFreeHeap), so a later call maps only what lies beyond.
std::uintptr_t populatedEnd = 0;

void GrowReserve() {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  // The heap is grown by this reserve at once; its pages cost nothing until
  // they are touched.
  constexpr std::size_t kReserve = std::size_t{256} << 20;
  // The first part of the reserve keeps small pages: the program's own
  // start-up blocks, scattered over it, would otherwise hold whole huge
  // pages while the program idles.
  constexpr std::size_t kSmallPagesFirst = std::size_t{16} << 20;
  // Blocks up to this size come from the heap (glibc maps anything over
  // 128 KiB on its own at first, and a mapping is faulted in anew each time),
  // and freed memory stays there unless far more than the reserve is free.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
  if (heapFiller) {
    std::free(heapFiller);
    heapFiller = nullptr;
  }
  auto* const start = static_cast<char*>(sbrk(0));
  // A block of the reserve beyond the free top makes malloc grow the heap by
  // just that (not mapped on its own, no padding: the new top's header lands
  // at the end, the only page written); freed, it goes back to the top.
  // (Through a volatile pointer: the compiler may drop an unused pair.)
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TOP_PAD, 0);
  void* volatile grow = std::malloc(mallinfo2().keepcost + kReserve);
  std::free(grow);
  mallopt(M_TOP_PAD, 128 << 10);  // glibc's own values again
  mallopt(M_MMAP_MAX, 65536);
  auto* const end = static_cast<char*>(sbrk(0));
  // Another allocator (a checker's) or a heap that could not grow: as it is.
  if (start == reinterpret_cast<char*>(-1) || end < start + kReserve / 2) return;
  // Huge pages from the first 2 MiB boundary in the top to the last; the
  // kernel gives one only where no small page was touched yet. A block that
  // fills the top below the boundary, kept and never written, makes the
  // next blocks start on it.
  const auto top = reinterpret_cast<std::uintptr_t>(end) - mallinfo2().keepcost;
  const auto first = (top + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = reinterpret_cast<std::uintptr_t>(end) & ~(kHugePage - 1);
  if (last <= first + kSmallPagesFirst) return;
  madvise(reinterpret_cast<void*>(first + kSmallPagesFirst), last - first - kSmallPagesFirst, MADV_HUGEPAGE);
  if (first - top >= 64) heapFiller = std::malloc(first - top - sizeof(std::size_t));
}
}  // namespace
#endif

void PrepareHeap() {
#ifndef QZ_OWN_ALLOCATOR
  if (prepared) return;
  prepared = true;
  GrowReserve();
#endif
}

void PopulateHeap(std::size_t bytes) {
#if !defined(QZ_OWN_ALLOCATOR) && defined(MADV_POPULATE_WRITE)
  if (!prepared || bytes == 0) return;
  constexpr std::size_t kPage = 4096;
  // The free top of the heap: the blocks the next allocations take.
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t top = end - mallinfo2().keepcost;
  std::uintptr_t from = (top + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t to = std::min<std::uintptr_t>((from + bytes) & ~(kPage - 1), end & ~(kPage - 1));
  // The pages an earlier call mapped are there still (the kernel would walk
  // them again for nothing); a kernel without the call refuses it and the
  // pages come one fault at a time as before.
  if (populatedEnd > from && populatedEnd <= end) from = populatedEnd;
  if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0)
    populatedEnd = to;
#else
  (void)bytes;
#endif
}

void ReturnFreeHeap() {
#ifndef QZ_OWN_ALLOCATOR
  // The heap gives back all it holds free, its top down to the last block in
  // use (the touched pages of the reserve with it), then grows the reserve
  // anew: untouched, it costs nothing.
  malloc_trim(0);
  populatedEnd = 0;
  if (prepared) GrowReserve();
#endif
}

}  // namespace platform
