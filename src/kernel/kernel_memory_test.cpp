#include "kernel/kernel_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kernel {
namespace {

std::vector<void*> g_cleaned;
void Record(void* r) { g_cleaned.push_back(r); }

TEST(KernelMemory, ZeroSizeAllocIsUsable) {
  void* p = KernelAlloc(0);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xAB, 32);
  KernelFree(p);
  KernelFree(nullptr);
}

TEST(RecordPool, WithoutSlotsEveryTakeAllocates) {
  g_cleaned.clear();
  void** slots = nullptr;
  int32_t live = 0;
  void* a = PoolTake(&slots, 0, &live, 16);
  EXPECT_EQ(live, 1);
  void* b = PoolTake(&slots, 0, &live, 16);
  EXPECT_EQ(live, 2);
  EXPECT_EQ(slots, nullptr);
  PoolGive(a, &slots, 0, &live, Record);
  EXPECT_EQ(live, 1);
  PoolGive(b, &slots, 0, &live, Record);
  EXPECT_EQ(live, 0);
  EXPECT_EQ(g_cleaned.size(), 2u);
  PoolGive(nullptr, &slots, 0, &live, Record);
  EXPECT_EQ(live, 0);
}

TEST(RecordPool, SlotsRecycleUntilLastUserLeaves) {
  g_cleaned.clear();
  void** slots = nullptr;
  int32_t live = 0;
  void* a = PoolTake(&slots, 2, &live, 16);
  void* b = PoolTake(&slots, 2, &live, 16);
  ASSERT_NE(slots, nullptr);
  PoolGive(a, &slots, 2, &live, Record);
  EXPECT_EQ(live, 1);
  void* c = PoolTake(&slots, 2, &live, 16);
  EXPECT_EQ(c, a);  // the parked block comes back
  EXPECT_EQ(live, 2);
  PoolGive(b, &slots, 2, &live, Record);
  PoolGive(c, &slots, 2, &live, Record);
  EXPECT_EQ(live, 0);
  EXPECT_EQ(slots, nullptr);
  // a once, b on give and again on release, c once.
  EXPECT_EQ(g_cleaned.size(), 4u);
}

}  // namespace
}  // namespace kernel
