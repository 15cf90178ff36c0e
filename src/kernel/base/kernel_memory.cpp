#include "kernel/base/kernel_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kernel {

// Kernel records are small and come by the million: an offset of a large
// loop makes edges, curves, list nodes and marks for every source edge. They
// are carved from large blocks (chunks, 4 MiB on a 4 MiB boundary) mapped
// with huge pages (the first touch of each small page was what such runs
// spent most of their time on) and recycled through free lists per chunk
// and size class. Larger blocks go to malloc. A chunk is cut into spans of
// 64 KiB, each carved for one size class (classes step by 8 bytes, so a
// list node of 24 bytes takes 24 and an edge or curve of 80 takes 80): a
// block carries no header, its chunk is found from its address in a
// two-step table (no search) and its class from its span. A header of 16 bytes, as blocks had
// before, was a fifth of the memory of a large offset, and every byte of
// it was paged in fresh by the first call. Carved blocks are 8-byte
// aligned (no kernel record needs more).
//
// A block is taken from the lowest chunk that has a freed block of its class
// or room left, and a chunk whose last block is freed is carved again from
// its start. So the records of one offset fill a few chunks one after the
// other, and once it is freed the next offset carves the same memory in
// order again: with one free list over all chunks, repeated offsets took
// their records from wherever the last ones had been freed, scattered
// further with every run, and each run was slower than the one before.
// The same holds within a chunk: freed blocks and live counts are kept per
// span, a class takes its blocks from one span at a time (the lowest of its
// spans with freed blocks, else an empty one), and a span whose last block
// is freed is empty again, carved from its start by the next class that
// needs a span. An offset of a loop that stays alive shares its chunk with
// the loop's records; with free lists per chunk, each repeat took the
// records of that chunk in the order the last one had freed them.
// When the last small block is freed, all but a few chunks go back to the
// system. Like the record pools, this runs on one thread at a time. Under
// AddressSanitizer every block is a plain malloc so that misuse is still
// caught.
namespace {

using namespace memory_detail;

constexpr size_t kChunkBytes = size_t{1} << kChunkShift;
constexpr size_t kSpanBytes = size_t{1} << kSpanShift;
constexpr size_t kKeptChunks = 8;
constexpr size_t kHugePage = size_t{2} << 20;

// The rest of the carver's state (the part the common paths read is
// memory_detail::g_blocks).
struct Carver {
  std::vector<Chunk*> chunks;
  // Per class, bit i of word i / 64: chunk i may have a block of the class
  // (a freed one or room). Cleared when a look finds neither. A class's bit
  // is set whenever its run in that chunk holds a freed block, and
  // g_blocks.lowest has the chunk of its lowest bit.
  std::vector<uint64_t> open[kClassCount];
  // Per class, the first word that may have a bit set.
  size_t first_word[kClassCount];
};

// Constant-initialised, so that no call pays for a first-use guard.
constinit Carver g_carver{};

inline Carver& TheCarver() { return g_carver; }

// Enters the chunk at its address; false when no leaf can be made or the
// address lies beyond the table.
bool EnterChunk(Chunk* ch) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(ch->base);
  const uintptr_t t = at >> kTopShift;
  if (t >= kTopSlots) return false;
  if (!g_blocks.top[t]) {
    g_blocks.top[t] = static_cast<Chunk**>(std::calloc(kLeafSlots, sizeof(Chunk*)));
    if (!g_blocks.top[t]) return false;
  }
  g_blocks.top[t][(at >> kChunkShift) & (kLeafSlots - 1)] = ch;
  return true;
}

void LeaveChunk(const Chunk* ch) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(ch->base);
  g_blocks.top[at >> kTopShift][(at >> kChunkShift) & (kLeafSlots - 1)] = nullptr;
}

void MarkOpen(Carver& k, size_t c, Chunk* ch) {
  const size_t i = ch->number;
  const size_t w = i / 64;
  k.open[c][w] |= uint64_t{1} << (i % 64);
  if (w < k.first_word[c]) k.first_word[c] = w;
  if (!g_blocks.lowest[c] || i < g_blocks.lowest[c]->number) g_blocks.lowest[c] = ch;
}

// A chunk without live blocks is carved again from its start.
void ResetChunk(Carver& k, Chunk* ch) {
  ch->next_span = 0;
  ch->idle_spans = 0;
  for (uint32_t& n : ch->span_live) n = 0;
  for (FreeBlock*& f : ch->span_free) f = nullptr;
  for (uint64_t& m : ch->freed_spans) m = 0;
  for (ClassRun& r : ch->runs) r = ClassRun{kSpans, nullptr, nullptr};
  for (size_t c = 0; c < kClassCount; ++c) MarkOpen(k, c, ch);
}

// The last live block of a span is freed while its chunk holds others: the
// span's freed blocks are dropped and the span waits, empty, for the next
// class that needs one, to be carved from its start.
void IdleSpan(Carver& k, Chunk* ch, size_t s) {
  const size_t c = ch->span_class[s];
  ch->span_free[s] = nullptr;
  ch->freed_spans[c] &= ~(uint64_t{1} << s);
  ClassRun& r = ch->runs[c];
  if (r.span == s) r = ClassRun{kSpans, nullptr, nullptr};
  ch->idle_spans |= uint64_t{1} << s;
  if (static_cast<size_t>(__builtin_popcountll(ch->idle_spans)) == ch->next_span) {
    ResetChunk(k, ch);
    return;
  }
  // A chunk with all its spans given had its bits cleared for the classes
  // it held no block of; it has room for every class again.
  if (ch->next_span == kSpans)
    for (size_t cl = 0; cl < kClassCount; ++cl) MarkOpen(k, cl, ch);
}

// A mapping of bytes (a multiple of the huge page) that starts on a
// boundary of align (the huge page or a multiple of it), so that all of it
// can be paged in by the huge page; null when memory runs out.
void* MapHuge(size_t bytes, size_t align) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  if (reinterpret_cast<uintptr_t>(p) % align != 0) {
    // Not aligned by the system: map align more and trim both ends.
    munmap(p, bytes);
    if (bytes + align < bytes) return nullptr;
    p = mmap(nullptr, bytes + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    char* const raw = static_cast<char*>(p);
    const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
    char* const start = raw + (align - at % align) % align;
    if (start > raw) munmap(raw, static_cast<size_t>(start - raw));
    char* const end = start + bytes;
    if (end < raw + bytes + align) munmap(end, static_cast<size_t>(raw + bytes + align - end));
    p = start;
  }
#ifdef MADV_HUGEPAGE
  madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return p;
}

// Mappings paged in ahead of need by PrepareKernelMemory, which may run on
// another thread: each slot is handed over whole by an atomic exchange, so
// the allocating thread takes a slot's mapping or finds it empty, never a
// mapping still being paged in.
constexpr size_t kReservedChunks = 2;
constinit std::atomic<void*> g_reserved_chunks[kReservedChunks] = {};
constinit std::atomic<void*> g_reserved_region{nullptr};

void* TakeReserved(std::atomic<void*>* slots, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (void* p = slots[i].exchange(nullptr, std::memory_order_acquire)) return p;
  return nullptr;
}

// Maps `bytes` as MapHuge does, writes every small page once (the system
// gives huge pages where it can, else small ones) and puts the mapping into
// the empty slot; false when memory runs out or the slot is filled already.
bool ReserveMapping(std::atomic<void*>& slot, size_t bytes, size_t align) {
  if (slot.load(std::memory_order_relaxed)) return false;
  void* p = MapHuge(bytes, align);
  if (!p) return false;
  auto* const c = static_cast<volatile char*>(p);
  for (size_t at = 0; at < bytes; at += 4096) c[at] = 0;
  void* expected = nullptr;
  if (!slot.compare_exchange_strong(expected, p, std::memory_order_release)) {
    munmap(p, bytes);
    return false;
  }
  return true;
}

bool NewChunk(Carver& k) {
  void* p = TakeReserved(g_reserved_chunks, kReservedChunks);
  if (!p) p = MapHuge(kChunkBytes, kChunkBytes);
  if (!p) return false;
  auto* ch = static_cast<Chunk*>(std::calloc(1, sizeof(Chunk)));
  if (ch) {
    ch->base = static_cast<char*>(p);
    ch->number = k.chunks.size();
  }
  if (!ch || !EnterChunk(ch)) {
    std::free(ch);
    munmap(p, kChunkBytes);
    return false;
  }
  k.chunks.push_back(ch);
  const size_t words = (k.chunks.size() + 63) / 64;
  for (auto& bits : k.open) bits.resize(words, 0);
  ResetChunk(k, ch);
  return true;
}

// Nothing is carved out any more: a few chunks stay for the next run (they
// are paged in already), the rest go back to the system, and so do the
// kept mappings of working arrays.
void DropKeptArrays();

__attribute__((noinline)) void ReleaseChunks(Carver& k) {
  DropKeptArrays();
  while (k.chunks.size() > kKeptChunks) {
    Chunk* const ch = k.chunks.back();
    LeaveChunk(ch);
    munmap(ch->base, kChunkBytes);
    std::free(ch);
    k.chunks.pop_back();
  }
  const size_t words = (k.chunks.size() + 63) / 64;
  for (auto& bits : k.open) bits.assign(words, 0);
  for (size_t& w : k.first_word) w = 0;
  for (Chunk*& l : g_blocks.lowest) l = nullptr;
  for (Chunk* ch : k.chunks) ResetChunk(k, ch);
}

// The run's span has neither a freed block nor room: the run moves to the
// lowest other span of the class with freed blocks, else to an empty span
// (the lowest idle one, else the chunk's next); false when there is none.
bool OpenSpan(Chunk& ch, size_t c) {
  ClassRun& r = ch.runs[c];
  if (r.span < kSpans) ch.freed_spans[c] &= ~(uint64_t{1} << r.span);
  for (uint64_t& m = ch.freed_spans[c]; m != 0;) {
    const size_t s = static_cast<size_t>(__builtin_ctzll(m));
    if (ch.span_free[s]) {
      r = ClassRun{s, nullptr, nullptr};
      return true;
    }
    m &= ~(uint64_t{1} << s);
  }
  size_t s;
  if (ch.idle_spans != 0) {
    s = static_cast<size_t>(__builtin_ctzll(ch.idle_spans));
    ch.idle_spans &= ~(uint64_t{1} << s);
  } else if (ch.next_span < kSpans) {
    s = ch.next_span++;
  } else {
    // The class's bit in the chunk is cleared: a run with a span always
    // has its chunk's bit set.
    r = ClassRun{kSpans, nullptr, nullptr};
    return false;
  }
  ch.span_class[s] = static_cast<uint8_t>(c);
  char* const start = ch.base + s * kSpanBytes;
  r = ClassRun{s, start, start + kSpanBytes};
  return true;
}

}  // namespace

// Constant-initialised, so that no call pays for a first-use guard.
constinit Blocks memory_detail::g_blocks{};

// The first freed block of a span other than its run's (the class's bit
// may be clear).
void memory_detail::MarkFirstFreed(Chunk* ch, size_t span) {
  const size_t c = ch->span_class[span];
  ch->freed_spans[c] |= uint64_t{1} << span;
  MarkOpen(TheCarver(), c, ch);
}

// The search for a block of the class when the chunk of its lowest bit has
// none: the chunks from there up (a chunk found full for the class clears
// its bit), else a new chunk. The chunk a block is found in has the class's
// lowest bit.
void* memory_detail::CarveBlockSearch(size_t c) {
  Carver& k = TheCarver();
  std::vector<uint64_t>& bits = k.open[c];
  for (size_t w = k.first_word[c]; w < bits.size(); ++w) {
    while (bits[w]) {
      const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(bits[w]));
      Chunk* const ch = k.chunks[i];
      g_blocks.lowest[c] = ch;
      if (void* b = TakeFromRun(c, ch)) return b;
      if (OpenSpan(*ch, c)) return TakeFromRun(c, ch);
      bits[w] &= ~(uint64_t{1} << (i % 64));
    }
    k.first_word[c] = w + 1;
  }
  g_blocks.lowest[c] = nullptr;
  if (!NewChunk(k)) return nullptr;
  Chunk* const ch = k.chunks.back();
  OpenSpan(*ch, c);
  return TakeFromRun(c, ch);
}

// The last live block of a span, or of the carver, is freed.
void memory_detail::FreeLast(Chunk* ch, size_t span) {
  if (g_blocks.live == 0) ReleaseChunks(TheCarver());
  else IdleSpan(TheCarver(), ch, span);
}

void* memory_detail::AllocElse(size_t size) {
  if (size == 0) return KernelAlloc(32);
  return std::malloc(size);
}

bool KernelCarvesChunks() { return kCarve; }

void* KernelRealloc(void* block, size_t size) {
  if (size == 0) size = 32;
  if (!kCarve) return std::realloc(block, size);
  if (!block) return KernelAlloc(size);
  Chunk* const ch = ChunkOf(block);
  if (!ch) {
    if (size <= kClassCount * kClassStep) {
      void* fresh = KernelAlloc(size);
      if (!fresh) return nullptr;
      std::memcpy(fresh, block, size);
      std::free(block);
      return fresh;
    }
    return std::realloc(block, size);
  }
  const size_t c = ClassOfBlock(*ch, block);
  const size_t have = ClassBytes(c);
  if (size <= have && ClassOf(size) == c) return block;
  void* fresh = KernelAlloc(size);
  if (!fresh) return nullptr;
  std::memcpy(fresh, block, size < have ? size : have);
  KernelFree(block);
  return fresh;
}

namespace {

// Working arrays from 64 KiB up are cut from regions mapped with huge pages
// (8 MiB, or the array's size rounded up to the huge page when larger), in
// steps of 4 KiB: the first free range that holds the array, regions in the
// order they were mapped and ranges in address order; freed ranges are
// joined with their free neighbours. An offset makes the same arrays in the
// same order on every call, so a repeated call finds them where the last
// one had them, paged in already, and the arrays of one stage reuse the
// memory of those an earlier stage freed. Smaller arrays are malloc's.
// A region nothing is cut from any more is kept while the kept ones come
// to no more than 256 MiB, and once no kernel block is left, the first of
// them up to 16 MiB (the few chunks of the carver stay for the same
// reason): the arrays of an offset of ten thousand edges then find their
// memory paged in even when every record was freed between the calls.
constexpr size_t kArrayArenaFrom = size_t{64} << 10;
constexpr size_t kArrayGrain = size_t{4} << 10;
constexpr size_t kRegionBytes = size_t{8} << 20;
constexpr size_t kKeptArrayBytes = size_t{256} << 20;
constexpr size_t kIdleArrayBytes = size_t{16} << 20;

size_t RoundUp(size_t bytes, size_t step) { return (bytes + step - 1) / step * step; }

struct FreeRange {
  size_t offset, bytes;
};
struct ArrayRegion {
  char* base;
  size_t bytes;
  size_t used;                  // bytes handed out
  std::vector<FreeRange> free;  // in address order, no two adjacent
};
struct ArrayArena {
  std::vector<ArrayRegion> regions;  // in the order they were mapped
  size_t idle_bytes = 0;             // of the regions nothing is cut from
};
// Never destroyed: working arrays held by static objects of other files are
// freed at exit, in no set order with this file's statics.
ArrayArena& TheArrays() {
  static ArrayArena* const arena = new ArrayArena;
  return *arena;
}

// The first free range of the region that holds n bytes, cut from its start.
char* CutFromRegion(ArrayArena& a, ArrayRegion& r, size_t n) {
  for (size_t i = 0; i < r.free.size(); ++i) {
    FreeRange& f = r.free[i];
    if (f.bytes < n) continue;
    char* const p = r.base + f.offset;
    if (f.bytes == n) {
      r.free.erase(r.free.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      f.offset += n;
      f.bytes -= n;
    }
    if (r.used == 0) a.idle_bytes -= r.bytes;
    r.used += n;
    return p;
  }
  return nullptr;
}

void GiveToRegion(ArrayRegion& r, size_t offset, size_t n) {
  std::vector<FreeRange>& f = r.free;
  size_t i = 0;
  while (i < f.size() && f[i].offset < offset) ++i;
  const bool joins_before = i > 0 && f[i - 1].offset + f[i - 1].bytes == offset;
  const bool joins_after = i < f.size() && offset + n == f[i].offset;
  if (joins_before && joins_after) {
    f[i - 1].bytes += n + f[i].bytes;
    f.erase(f.begin() + static_cast<std::ptrdiff_t>(i));
  } else if (joins_before) {
    f[i - 1].bytes += n;
  } else if (joins_after) {
    f[i].offset = offset;
    f[i].bytes += n;
  } else {
    f.insert(f.begin() + static_cast<std::ptrdiff_t>(i), FreeRange{offset, n});
  }
  r.used -= n;
}

void UnmapRegion(ArrayArena& a, size_t i) {
  ArrayRegion& r = a.regions[i];
  if (r.used == 0) a.idle_bytes -= r.bytes;
  munmap(r.base, r.bytes);
  a.regions.erase(a.regions.begin() + static_cast<std::ptrdiff_t>(i));
}

// No kernel block is left: the idle regions beyond the first 16 MiB go.
void DropKeptArrays() {
  ArrayArena& a = TheArrays();
  size_t kept = 0;
  for (size_t i = 0; i < a.regions.size();) {
    if (a.regions[i].used == 0) {
      if (kept + a.regions[i].bytes > kIdleArrayBytes) {
        UnmapRegion(a, i);
        continue;
      }
      kept += a.regions[i].bytes;
    }
    ++i;
  }
}

}  // namespace

void* KernelAllocArray(size_t bytes) {
  if (!kCarve || bytes < kArrayArenaFrom) return std::malloc(bytes ? bytes : 1);
  if (bytes > static_cast<size_t>(-1) - kRegionBytes) return nullptr;
  const size_t n = RoundUp(bytes, kArrayGrain);
  ArrayArena& a = TheArrays();
  for (ArrayRegion& r : a.regions)
    if (char* p = CutFromRegion(a, r, n)) return p;
  const size_t region = std::max(kRegionBytes, RoundUp(n, kHugePage));
  void* base = region == kRegionBytes ? TakeReserved(&g_reserved_region, 1) : nullptr;
  if (!base) base = MapHuge(region, kHugePage);
  if (!base) return nullptr;
  a.regions.push_back({static_cast<char*>(base), region, 0, {FreeRange{0, region}}});
  a.idle_bytes += region;
  return CutFromRegion(a, a.regions.back(), n);
}

void KernelFreeArray(void* block, size_t bytes) {
  if (!block) return;
  if (!kCarve || bytes < kArrayArenaFrom) {
    std::free(block);
    return;
  }
  ArrayArena& a = TheArrays();
  auto* const p = static_cast<char*>(block);
  for (size_t i = 0; i < a.regions.size(); ++i) {
    ArrayRegion& r = a.regions[i];
    if (p < r.base || p >= r.base + r.bytes) continue;
    GiveToRegion(r, static_cast<size_t>(p - r.base), RoundUp(bytes, kArrayGrain));
    if (r.used == 0) {
      a.idle_bytes += r.bytes;
      if (a.idle_bytes > kKeptArrayBytes) UnmapRegion(a, i);
    }
    return;
  }
}

void PrepareKernelMemory() {
  if (!kCarve) return;
  for (std::atomic<void*>& slot : g_reserved_chunks) ReserveMapping(slot, kChunkBytes, kChunkBytes);
  ReserveMapping(g_reserved_region, kRegionBytes, kHugePage);
}

void KernelNoOp() {}

void** PoolNewSlots(int32_t n) {
  if (n <= 0) return nullptr;
  return static_cast<void**>(std::calloc(static_cast<size_t>(n), sizeof(void*)));
}

void PoolRelease(void*** slots, int32_t n, PoolCleanup cleanup) {
  if (*slots == nullptr) return;
  for (int32_t i = 0; i < n; ++i) {
    void* r = (*slots)[i];
    if (r == nullptr) continue;
    if (cleanup) cleanup(r);
    KernelFree(r);
  }
  std::free(*slots);
  *slots = nullptr;
}

void* PoolTakeParked(void*** slots, int32_t slot_count, int32_t* live_count, size_t size) {
  // A failed slot array only turns recycling off; taking still works.
  if (*live_count == 0 && *slots == nullptr) *slots = PoolNewSlots(slot_count);
  ++*live_count;
  if (*slots != nullptr) {
    for (int32_t i = 0; i < slot_count; ++i) {
      if ((*slots)[i] != nullptr) {
        void* r = (*slots)[i];
        (*slots)[i] = nullptr;
        return r;
      }
    }
  }
  void* r = KernelAlloc(size);
  if (r == nullptr) --*live_count;  // nothing was taken
  return r;
}

void PoolGiveBack(void* record, void*** slots, int32_t slot_count, int32_t* live_count, PoolCleanup cleanup) {
  if (record == nullptr) return;
  if (cleanup) cleanup(record);
  --*live_count;
  if (*live_count <= 0) {
    *live_count = 0;
    PoolRelease(slots, slot_count, cleanup);
    KernelFree(record);
    return;
  }
  if (*slots != nullptr) {
    for (int32_t i = 0; i < slot_count; ++i) {
      if ((*slots)[i] == nullptr) {
        (*slots)[i] = record;
        return;
      }
    }
  }
  KernelFree(record);
}

}  // namespace kernel
