// Kernel memory calls and the fixed-size record pool. Every kernel record is
// allocated through these; out of memory gives null, never an exception.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kernel {

/// malloc; a size of 0 allocates 32 bytes. Null when memory runs out.
void* KernelAlloc(size_t size);
/// realloc; null when memory runs out (the old block stays valid).
void* KernelRealloc(void* block, size_t size);
void KernelFree(void* block);
void KernelNoOp();
/// False where every block comes from malloc itself (under the address
/// checker, so that it sees each block on its own).
bool KernelCarvesChunks();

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
