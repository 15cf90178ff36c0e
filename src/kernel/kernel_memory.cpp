#include "kernel/kernel_memory.h"

#include <cstdlib>

namespace kernel {

void* KernelAlloc(size_t size) { return std::malloc(size == 0 ? 32 : size); }

void* KernelRealloc(void* block, size_t size) { return std::realloc(block, size == 0 ? 32 : size); }

void KernelFree(void* block) { std::free(block); }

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
