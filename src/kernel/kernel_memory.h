// Kernel memory calls and the fixed-size record pool. Every kernel record is
// allocated through these; out of memory gives null, never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace kernel {

/// malloc (blocks up to 512 bytes are 8-byte aligned, larger ones 16); a
/// size of 0 allocates 32 bytes. Null when memory runs out.
void* KernelAlloc(size_t size);
/// realloc; null when memory runs out (the old block stays valid).
void* KernelRealloc(void* block, size_t size);
void KernelFree(void* block);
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
/// A parked record when there is one, else a new allocation of size bytes.
void* PoolTake(void*** slots, int32_t slot_count, int32_t* live_count, size_t size);
/// Gives a record back (clean-up first); nothing for null.
void PoolGive(void* record, void*** slots, int32_t slot_count, int32_t* live_count, PoolCleanup cleanup);

/// One pool's state bundled (slots, slot count, live count).
struct RecordPool {
  void** slots = nullptr;
  int32_t slot_count = 0;
  int32_t live_count = 0;
};

}  // namespace kernel
