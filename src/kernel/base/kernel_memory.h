// Kernel memory calls and the fixed-size record pool. Every kernel record is
// allocated through these; out of memory gives null, never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace kernel {

namespace memory_detail {

// The carver's state that allocation and freeing read on their common path
// (kernel_memory.cpp has the rest and describes the scheme): it sits here so
// that those paths are inline in their callers.
constexpr size_t kClassStep = 8;
constexpr size_t kClassCount = 64;  // payloads up to 512 bytes
constexpr size_t kChunkShift = 22;  // chunks of 4 MiB on a 4 MiB boundary
constexpr size_t kSpanShift = 16;   // spans of 64 KiB, one class each
constexpr size_t kSpans = size_t{1} << (kChunkShift - kSpanShift);
constexpr size_t kLeafBits = 9;
constexpr size_t kLeafSlots = size_t{1} << kLeafBits;
constexpr size_t kTopShift = kChunkShift + kLeafBits;
constexpr size_t kTopSlots = size_t{1} << (47 - kTopShift);

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCarve = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCarve = false;
#else
constexpr bool kCarve = true;
#endif
#else
constexpr bool kCarve = true;
#endif

struct FreeBlock {
  FreeBlock* next;
};

// The span a class takes its blocks from in one chunk, and the room left
// in it. A run without a span has span kSpans, whose free list is always
// empty.
struct ClassRun {
  size_t span;
  char* cursor;
  char* end;
};

// Blocks are counted and freed per span, so that a span whose blocks are
// all freed is carved again from its start even while other spans of its
// chunk hold live blocks: repeated runs then take their blocks in the same
// order, and not in the order an earlier run happened to free them.
struct Chunk {
  char* base;
  size_t number;        // place among the chunks (lowest first)
  size_t next_span;     // spans below are carved for a class
  uint64_t idle_spans;  // spans below next_span without live blocks
  uint8_t span_class[kSpans];
  uint32_t span_live[kSpans + 1];
  FreeBlock* span_free[kSpans + 1];
  uint64_t freed_spans[kClassCount];  // per class, spans with freed blocks
  ClassRun runs[kClassCount];
};

struct Blocks {
  // Per class, the chunk of the class's lowest open bit (null when none is
  // set): the chunk the next block of the class is looked for in first.
  Chunk* lowest[kClassCount];
  size_t live;  // carved blocks
  // The chunk of an address in two steps: this table by address >> 31 (a
  // slot for every 2 GiB of a 47-bit address space, zeros until used)
  // leads to a leaf of 512 slots, one per 4 MiB.
  Chunk** top[kTopSlots];
};
extern Blocks g_blocks;

inline size_t ClassOf(size_t size) { return (size + kClassStep - 1) / kClassStep - 1; }
inline size_t ClassBytes(size_t c) { return (c + 1) * kClassStep; }

// The chunk holding the block, or null for a block of malloc's.
inline Chunk* ChunkOf(const void* block) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(block);
  const uintptr_t t = at >> kTopShift;
  if (t >= kTopSlots) return nullptr;
  Chunk* const* leaf = g_blocks.top[t];
  if (!leaf) return nullptr;
  return leaf[(at >> kChunkShift) & (kLeafSlots - 1)];
}

inline size_t SpanOfBlock(const void* block) {
  return (reinterpret_cast<uintptr_t>(block) >> kSpanShift) & (kSpans - 1);
}

inline size_t ClassOfBlock(const Chunk& ch, const void* block) { return ch.span_class[SpanOfBlock(block)]; }

// A block of the class from the run's span (a freed one, or the next in
// the span), or null.
inline void* TakeFromRun(size_t c, Chunk* ch) {
  ClassRun& r = ch->runs[c];
  const size_t s = r.span;
  if (FreeBlock* f = ch->span_free[s]) {
    ch->span_free[s] = f->next;
    // The next take of this class reads that block's link: fetch it now.
    if (f->next) __builtin_prefetch(f->next, 1);
    ++ch->span_live[s];
    ++g_blocks.live;
    return f;
  }
  const size_t bytes = ClassBytes(c);
  if (static_cast<size_t>(r.end - r.cursor) >= bytes) {
    char* const b = r.cursor;
    r.cursor += bytes;
    ++ch->span_live[s];
    ++g_blocks.live;
    return b;
  }
  return nullptr;
}

// The rare steps, out of line.
void* CarveBlockSearch(size_t c);
void* AllocElse(size_t size);
void FreeLast(Chunk* ch, size_t span);
void MarkFirstFreed(Chunk* ch, size_t span);

}  // namespace memory_detail

/// malloc (blocks up to 512 bytes are 8-byte aligned, larger ones 16); a
/// size of 0 allocates 32 bytes. Null when memory runs out.
///
/// A block up to 512 bytes comes from the lowest chunk that has a freed
/// block of its class or room for one. The chunk of the class's lowest bit
/// nearly always has one: that step is made here, and the search is called
/// only when it fails, so the same block is taken as by the search alone.
inline void* KernelAlloc(size_t size) {
  using namespace memory_detail;
  if (!kCarve || size == 0 || size > kClassCount * kClassStep) return AllocElse(size);
  const size_t c = ClassOf(size);
  if (Chunk* const ch = g_blocks.lowest[c])
    if (void* b = TakeFromRun(c, ch)) return b;
  return CarveBlockSearch(c);
}

/// realloc; null when memory runs out (the old block stays valid).
void* KernelRealloc(void* block, size_t size);

inline void KernelFree(void* block) {
  using namespace memory_detail;
  Chunk* const ch = kCarve ? ChunkOf(block) : nullptr;
  if (!ch) {
    std::free(block);  // null too
    return;
  }
  const size_t s = SpanOfBlock(block);
  if (--g_blocks.live == 0 || --ch->span_live[s] == 0) {
    FreeLast(ch, s);
    return;
  }
  FreeBlock* const head = ch->span_free[s];
  auto* f = static_cast<FreeBlock*>(block);
  f->next = head;
  ch->span_free[s] = f;
  // A class's open bit is set whenever a span of it holds a freed block (the
  // span its run takes from has the bit already, and is looked at first).
  if (!head && ch->runs[ch->span_class[s]].span != s) MarkFirstFreed(ch, s);
}

/// Maps and pages in the memory a process's first offset of some 10,000
/// edges takes (two chunks and one array region, 16 MiB), for the
/// allocator to use when it first needs a chunk or region: the first call
/// then no longer waits for the system to clear fresh pages (half its time
/// on a virtual machine). Safe to run on another thread while the kernel is
/// in use; a second call adds nothing while the first's memory is still
/// unused. The program does not call it: its pages would stay resident
/// while the program idles.
void PrepareKernelMemory();

void KernelNoOp();
/// False where every block comes from malloc itself (under the address
/// checker, so that it sees each block on its own).
bool KernelCarvesChunks();

/// Memory for a working array (see KernelArray): from 64 KiB up it is cut
/// from kept regions mapped with huge pages, below that malloc's. Regions
/// nothing is cut from are kept (up to 256 MiB, and the first 16 MiB of them
/// once no kernel block is left). Null when memory runs out. Free with the
/// same size.
void* KernelAllocArray(size_t bytes);
void KernelFreeArray(void* block, size_t bytes);

/// std::vector's allocator over KernelAllocArray: the large working arrays
/// of one offset (indexes over a million edges) are paged in by the huge
/// page, not by the small page (each small page's first touch costs more
/// than the work done on it).
template <class T>
struct KernelArrayAllocator {
  using value_type = T;
  KernelArrayAllocator() = default;
  template <class U>
  KernelArrayAllocator(const KernelArrayAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* p = KernelAllocArray(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) { KernelFreeArray(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const KernelArrayAllocator<U>&) const {
    return true;
  }
};
template <class T>
using KernelArray = std::vector<T, KernelArrayAllocator<T>>;

using PoolCleanup = void (*)(void* record);

/// Array of n null record pointers; null for n <= 0 or out of memory.
void** PoolNewSlots(int32_t n);
/// Cleans up and frees every parked record, frees the array, nulls *slots.
void PoolRelease(void*** slots, int32_t n, PoolCleanup cleanup);
/// PoolTake and PoolGive for a pool with slots (and PoolGive's rare cases).
void* PoolTakeParked(void*** slots, int32_t slot_count, int32_t* live_count, size_t size);
void PoolGiveBack(void* record, void*** slots, int32_t slot_count, int32_t* live_count, PoolCleanup cleanup);

/// A parked record when there is one, else a new allocation of size bytes.
inline void* PoolTake(void*** slots, int32_t slot_count, int32_t* live_count, size_t size) {
  if (slot_count != 0) return PoolTakeParked(slots, slot_count, live_count, size);
  void* r = KernelAlloc(size);  // a pool without slots parks nothing
  if (r) ++*live_count;
  return r;
}
/// Gives a record back (clean-up first); nothing for null.
inline void PoolGive(void* record, void*** slots, int32_t slot_count, int32_t* live_count, PoolCleanup cleanup) {
  if (slot_count != 0 || !record) {
    PoolGiveBack(record, slots, slot_count, live_count, cleanup);
    return;
  }
  if (cleanup) cleanup(record);
  if (--*live_count <= 0) {
    *live_count = 0;
    PoolRelease(slots, 0, nullptr);
  }
  KernelFree(record);
}

/// One pool's state bundled (slots, slot count, live count).
struct RecordPool {
  void** slots = nullptr;
  int32_t slot_count = 0;
  int32_t live_count = 0;
};

}  // namespace kernel
