#include "kernel/kernel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kernel {

// Kernel records are small and come by the million: an offset of a large
// loop makes edges, curves, list nodes and marks for every source edge. They
// are carved from large blocks (chunks) mapped with huge pages (the first
// touch of each small page was what such runs spent most of their time on)
// and recycled through free lists per chunk and size class. Larger blocks
// go to malloc. Every block carries a 16-byte header naming its class and
// chunk, so KernelFree and KernelRealloc know where a block came from.
//
// A block is taken from the lowest chunk that has a freed block of its class
// or room left, and a chunk whose last block is freed is carved again from
// its start. So the records of one offset fill a few chunks one after the
// other, and once it is freed the next offset carves the same memory in
// order again: with one free list over all chunks, repeated offsets took
// their records from wherever the last ones had been freed, scattered
// further with every run, and each run was slower than the one before.
// When the last small block is freed, all but a few chunks go back to the
// system. Like the record pools, this runs on one thread at a time. Under
// AddressSanitizer every block is a plain malloc so that misuse is still
// caught.
namespace {

constexpr size_t kHeader = 16;
constexpr size_t kClassStep = 16;
constexpr size_t kClassCount = 32;                  // payloads up to 512 bytes
constexpr uint32_t kLargeClass = 0xFFFFFFFFu;
constexpr size_t kChunkBytes = size_t{4} << 20;
constexpr size_t kKeptChunks = 8;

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

struct Header {
  uint32_t size_class;
  uint32_t chunk;
  uint64_t unused;
};
static_assert(sizeof(Header) == kHeader);

struct FreeBlock {
  FreeBlock* next;
};

struct Chunk {
  char* base;
  char* cursor;
  size_t live;
  FreeBlock* free_lists[kClassCount];
};

struct Carver {
  std::vector<Chunk> chunks;
  // Per class, bit i of word i / 64: chunk i may have a block of the class
  // (a freed one or room). Cleared when a look finds neither.
  std::vector<uint64_t> open[kClassCount];
  // Per class, the first word that may have a bit set.
  size_t first_word[kClassCount] = {};
  size_t live = 0;
};

// Constant-initialised, so that no call pays for a first-use guard.
constinit Carver g_carver;

inline Carver& TheCarver() { return g_carver; }

size_t ClassOf(size_t size) { return (size + kClassStep - 1) / kClassStep - 1; }
size_t ClassBytes(size_t c) { return kHeader + (c + 1) * kClassStep; }

void MarkOpen(Carver& k, size_t c, size_t chunk) {
  const size_t w = chunk / 64;
  k.open[c][w] |= uint64_t{1} << (chunk % 64);
  if (w < k.first_word[c]) k.first_word[c] = w;
}

// A chunk without live blocks is carved again from its start.
void ResetChunk(Carver& k, size_t i) {
  Chunk& ch = k.chunks[i];
  ch.cursor = ch.base;
  ch.live = 0;
  for (FreeBlock*& f : ch.free_lists) f = nullptr;
  for (size_t c = 0; c < kClassCount; ++c) MarkOpen(k, c, i);
}

bool NewChunk(Carver& k) {
  if (k.chunks.size() >= 0xFFFFFFFFu) return false;
  void* p = mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
#ifdef MADV_HUGEPAGE
  madvise(p, kChunkBytes, MADV_HUGEPAGE);
#endif
  Chunk ch{};
  ch.base = ch.cursor = static_cast<char*>(p);
  k.chunks.push_back(ch);
  const size_t words = (k.chunks.size() + 63) / 64;
  for (auto& bits : k.open) bits.resize(words, 0);
  ResetChunk(k, k.chunks.size() - 1);
  return true;
}

// Nothing is carved out any more: a few chunks stay for the next run (they
// are paged in already), the rest go back to the system, and so do the
// kept mappings of working arrays.
void DropKeptArrays();

void ReleaseChunks(Carver& k) {
  DropKeptArrays();
  while (k.chunks.size() > kKeptChunks) {
    munmap(k.chunks.back().base, kChunkBytes);
    k.chunks.pop_back();
  }
  const size_t words = (k.chunks.size() + 63) / 64;
  for (auto& bits : k.open) bits.assign(words, 0);
  for (size_t& w : k.first_word) w = 0;
  for (size_t i = 0; i < k.chunks.size(); ++i) ResetChunk(k, i);
}

// The block's header written and the counts raised.
inline void* TakeBlock(Carver& k, char* base, size_t c, size_t i) {
  auto* h = reinterpret_cast<Header*>(base);
  h->size_class = static_cast<uint32_t>(c);
  h->chunk = static_cast<uint32_t>(i);
  ++k.chunks[i].live;
  ++k.live;
  return base + kHeader;
}

// The search below from its first step on (a chunk found empty for the
// class clears its bit, a new chunk may be mapped).
__attribute__((noinline)) void* CarveBlockSearch(size_t size) {
  Carver& k = TheCarver();
  const size_t c = ClassOf(size), bytes = ClassBytes(c);
  std::vector<uint64_t>& bits = k.open[c];
  char* base = nullptr;
  size_t i = 0;
  for (size_t w = k.first_word[c]; w < bits.size() && !base; ++w) {
    while (bits[w]) {
      i = w * 64 + static_cast<size_t>(__builtin_ctzll(bits[w]));
      Chunk& ch = k.chunks[i];
      if (FreeBlock* f = ch.free_lists[c]) {
        ch.free_lists[c] = f->next;
        // The next take of this class reads that block's link: fetch it now.
        if (f->next) __builtin_prefetch(f->next, 1);
        base = reinterpret_cast<char*>(f) - kHeader;
        break;
      }
      if (static_cast<size_t>(ch.base + kChunkBytes - ch.cursor) >= bytes) {
        base = ch.cursor;
        ch.cursor += bytes;
        break;
      }
      bits[w] &= ~(uint64_t{1} << (i % 64));
    }
    if (!base) k.first_word[c] = w + 1;
  }
  if (!base) {
    if (!NewChunk(k)) return nullptr;
    i = k.chunks.size() - 1;
    Chunk& ch = k.chunks[i];
    base = ch.cursor;
    ch.cursor += bytes;
  }
  return TakeBlock(k, base, c, i);
}

// A block from the lowest chunk that has a freed block of the class or room
// for one. The first chunk the search looks at nearly always has one: that
// step is made here, inline, and the search is called only when it fails,
// so the same block is taken as by the search alone.
inline void* CarveBlock(size_t size) {
  Carver& k = TheCarver();
  const size_t c = ClassOf(size);
  const size_t w = k.first_word[c];
  const std::vector<uint64_t>& bits = k.open[c];
  if (w < bits.size() && bits[w]) {
    const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(bits[w]));
    Chunk& ch = k.chunks[i];
    if (FreeBlock* f = ch.free_lists[c]) {
      ch.free_lists[c] = f->next;
      if (f->next) __builtin_prefetch(f->next, 1);
      return TakeBlock(k, reinterpret_cast<char*>(f) - kHeader, c, i);
    }
    const size_t bytes = ClassBytes(c);
    if (static_cast<size_t>(ch.base + kChunkBytes - ch.cursor) >= bytes) {
      char* base = ch.cursor;
      ch.cursor += bytes;
      return TakeBlock(k, base, c, i);
    }
  }
  return CarveBlockSearch(size);
}

void* LargeBlock(size_t size) {
  auto* base = static_cast<char*>(std::malloc(size + kHeader));
  if (!base) return nullptr;
  reinterpret_cast<Header*>(base)->size_class = kLargeClass;
  return base + kHeader;
}

Header* HeaderOf(void* block) { return reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader); }

}  // namespace

bool KernelCarvesChunks() { return kCarve; }

void* KernelAlloc(size_t size) {
  if (size == 0) size = 32;
  if (!kCarve) return std::malloc(size);
  return size <= kClassCount * kClassStep ? CarveBlock(size) : LargeBlock(size);
}

void* KernelRealloc(void* block, size_t size) {
  if (size == 0) size = 32;
  if (!kCarve) return std::realloc(block, size);
  if (!block) return KernelAlloc(size);
  Header* h = HeaderOf(block);
  if (h->size_class == kLargeClass) {
    if (size <= kClassCount * kClassStep) {
      void* fresh = CarveBlock(size);
      if (!fresh) return nullptr;
      std::memcpy(fresh, block, size);
      std::free(h);
      return fresh;
    }
    auto* base = static_cast<char*>(std::realloc(h, size + kHeader));
    return base ? base + kHeader : nullptr;
  }
  const size_t have = (h->size_class + 1) * kClassStep;
  if (size <= have && ClassOf(size) == h->size_class) return block;
  void* fresh = KernelAlloc(size);
  if (!fresh) return nullptr;
  std::memcpy(fresh, block, size < have ? size : have);
  KernelFree(block);
  return fresh;
}

void KernelFree(void* block) {
  if (!kCarve) {
    std::free(block);
    return;
  }
  if (!block) return;
  Header* h = HeaderOf(block);
  if (h->size_class == kLargeClass) {
    std::free(h);
    return;
  }
  Carver& k = TheCarver();
  const size_t i = h->chunk, c = h->size_class;
  Chunk& ch = k.chunks[i];
  if (--k.live == 0) {
    ReleaseChunks(k);
    return;
  }
  if (--ch.live == 0) {
    ResetChunk(k, i);
    return;
  }
  auto* f = static_cast<FreeBlock*>(block);
  f->next = ch.free_lists[c];
  ch.free_lists[c] = f;
  MarkOpen(k, c, i);
}

namespace {

constexpr size_t kArrayMapFrom = size_t{1} << 20;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kKeptArrayBytes = size_t{256} << 20;

size_t ArrayMapBytes(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Mappings of working arrays: those in use with their sizes, and those
// freed and kept for the next array (an offset makes its arrays afresh on
// every call, and a fresh mapping is paged in again; a kept one is not).
struct ArrayMap {
  void* base;
  size_t bytes;
};
struct ArrayMaps {
  std::vector<ArrayMap> used, kept;
  size_t kept_bytes = 0;
};
// Never destroyed: working arrays held by static objects of other files are
// freed at exit, in no set order with this file's statics.
ArrayMaps& TheArrays() {
  static ArrayMaps* const maps = new ArrayMaps;
  return *maps;
}

void DropKeptArrays() {
  ArrayMaps& a = TheArrays();
  for (const ArrayMap& m : a.kept) munmap(m.base, m.bytes);
  a.kept.clear();
  a.kept_bytes = 0;
}

}  // namespace

void* KernelAllocArray(size_t bytes) {
  if (!kCarve || bytes < kArrayMapFrom) return std::malloc(bytes ? bytes : 1);
  const size_t mapped = ArrayMapBytes(bytes);
  if (mapped < bytes) return nullptr;
  // The smallest kept mapping that holds the array without wasting more
  // than its own size.
  ArrayMaps& a = TheArrays();
  size_t best = a.kept.size();
  for (size_t i = 0; i < a.kept.size(); ++i)
    if (a.kept[i].bytes >= mapped && a.kept[i].bytes <= 2 * mapped &&
        (best == a.kept.size() || a.kept[i].bytes < a.kept[best].bytes))
      best = i;
  ArrayMap m{nullptr, mapped};
  if (best < a.kept.size()) {
    m = a.kept[best];
    a.kept_bytes -= m.bytes;
    a.kept.erase(a.kept.begin() + static_cast<std::ptrdiff_t>(best));
  } else {
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, mapped, MADV_HUGEPAGE);
#endif
    m.base = p;
  }
  a.used.push_back(m);
  return m.base;
}

void KernelFreeArray(void* block, size_t bytes) {
  if (!block) return;
  if (!kCarve || bytes < kArrayMapFrom) {
    std::free(block);
    return;
  }
  ArrayMaps& a = TheArrays();
  ArrayMap m{block, ArrayMapBytes(bytes)};
  for (size_t i = a.used.size(); i-- > 0;)
    if (a.used[i].base == block) {
      m = a.used[i];
      a.used.erase(a.used.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  // Kept while they fit, the oldest going first.
  while (!a.kept.empty() && a.kept_bytes + m.bytes > kKeptArrayBytes) {
    munmap(a.kept.front().base, a.kept.front().bytes);
    a.kept_bytes -= a.kept.front().bytes;
    a.kept.erase(a.kept.begin());
  }
  if (m.bytes > kKeptArrayBytes) {
    munmap(m.base, m.bytes);
    return;
  }
  a.kept.push_back(m);
  a.kept_bytes += m.bytes;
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

void* PoolTake(void*** slots, int32_t slot_count, int32_t* live_count, size_t size) {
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

void PoolGive(void* record, void*** slots, int32_t slot_count, int32_t* live_count, PoolCleanup cleanup) {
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
