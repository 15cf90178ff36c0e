#include "kernel/kernel_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Blocks of every size keep their contents through growth and shrinking,
// small and large alike, and freed blocks are handed out again.
TEST(KernelMemory, ReallocKeepsContentsAcrossSizes) {
  const size_t sizes[] = {1, 16, 17, 100, 512, 513, 4000, 300, 8, 70000, 24};
  unsigned char* p = static_cast<unsigned char*>(KernelAlloc(sizes[0]));
  ASSERT_NE(p, nullptr);
  p[0] = 1;
  size_t filled = 1;
  for (size_t i = 1; i < sizeof sizes / sizeof sizes[0]; ++i) {
    const size_t n = sizes[i];
    p = static_cast<unsigned char*>(KernelRealloc(p, n));
    ASSERT_NE(p, nullptr);
    const size_t kept = filled < n ? filled : n;
    for (size_t k = 0; k < kept; ++k) ASSERT_EQ(p[k], static_cast<unsigned char>(k * 7 + 1)) << n << " " << k;
    for (size_t k = 0; k < n; ++k) p[k] = static_cast<unsigned char>(k * 7 + 1);
    filled = n;
  }
  KernelFree(p);
  void* q = KernelRealloc(nullptr, 40);  // a null block is a new one
  ASSERT_NE(q, nullptr);
  KernelFree(q);
}

TEST(KernelMemory, ManySmallBlocksStayApartAndAreReused) {
  std::vector<unsigned*> blocks;
  for (unsigned i = 0; i < 200000; ++i) {
    auto* b = static_cast<unsigned*>(KernelAlloc(sizeof(unsigned) * (1 + i % 40)));
    ASSERT_NE(b, nullptr);
    for (unsigned k = 0; k <= i % 40; ++k) b[k] = i;
    blocks.push_back(b);
  }
  for (unsigned i = 0; i < blocks.size(); ++i)
    for (unsigned k = 0; k <= i % 40; ++k) ASSERT_EQ(blocks[i][k], i);
  for (size_t i = 0; i < blocks.size(); i += 2) KernelFree(blocks[i]);
  for (size_t i = 0; i < blocks.size(); i += 2) {
    blocks[i] = static_cast<unsigned*>(KernelAlloc(sizeof(unsigned) * (1 + i % 40)));
    for (unsigned k = 0; k <= i % 40; ++k) blocks[i][k] = static_cast<unsigned>(i);
  }
  for (unsigned i = 0; i < blocks.size(); ++i)
    for (unsigned k = 0; k <= i % 40; ++k) ASSERT_EQ(blocks[i][k], i);
  for (unsigned* b : blocks) KernelFree(b);
}

// A run that frees its records in any order and makes as many again (while
// older blocks stay alive) gets the same memory back, in address order: a
// later run must not find its records scattered by the frees of the last.
TEST(KernelMemory, FreedRunsAreCarvedAgainInOrder) {
  if (!KernelCarvesChunks()) GTEST_SKIP() << "blocks come from malloc under the address checker";
  void* keep = KernelAlloc(48);
  ASSERT_NE(keep, nullptr);
  constexpr size_t kCount = 300000;
  std::vector<char*> run(kCount);
  for (char*& b : run) ASSERT_NE(b = static_cast<char*>(KernelAlloc(48)), nullptr);
  const std::ptrdiff_t stride = run[1] - run[0];  // a block and its header, carved side by side
  ASSERT_GE(stride, 48);
  const char* highest = *std::max_element(run.begin(), run.end());
  // Freed in a scrambled order (a fixed permutation).
  std::vector<size_t> order(kCount);
  for (size_t i = 0; i < kCount; ++i) order[i] = (i * 7919) % kCount;
  for (size_t i : order) KernelFree(run[i]);
  for (char*& b : run) ASSERT_NE(b = static_cast<char*>(KernelAlloc(48)), nullptr);
  size_t adjacent = 0;
  for (size_t i = 1; i < kCount; ++i)
    if (run[i] - run[i - 1] == stride) ++adjacent;
  EXPECT_GT(adjacent, kCount / 2);
  EXPECT_LE(*std::max_element(run.begin(), run.end()), highest);
  for (char* b : run) KernelFree(b);
  KernelFree(keep);
}

// Working arrays keep their contents as they grow past the size from which
// they get mappings of their own, and shrink and free without harm.
TEST(KernelMemory, WorkingArraysKeepTheirContentsAcrossTheMappingSize) {
  KernelArray<int64_t> a;
  for (int64_t i = 0; i < 600000; ++i) a.push_back(i * 3 + 1);  // grows past 1 MiB through many sizes
  for (int64_t i = 0; i < 600000; i += 997) ASSERT_EQ(a[static_cast<size_t>(i)], i * 3 + 1);
  KernelArray<int64_t> b(a.begin(), a.begin() + 1000);  // a small one beside it
  a.resize(100);
  a.shrink_to_fit();
  for (int64_t i = 0; i < 100; ++i) ASSERT_EQ(a[static_cast<size_t>(i)], i * 3 + 1);
  EXPECT_EQ(b[999], 999 * 3 + 1);
  void* p = KernelAllocArray(size_t{3} << 20);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, size_t{3} << 20);
  KernelFreeArray(p, size_t{3} << 20);
  // The next array of that size gets the mapping just freed, paged in already.
  void* q = KernelAllocArray(size_t{3} << 20);
  ASSERT_NE(q, nullptr);
  if (KernelCarvesChunks()) {
    EXPECT_EQ(q, p);
  }
  std::memset(q, 0x33, size_t{3} << 20);
  KernelFreeArray(q, size_t{3} << 20);
  KernelFreeArray(nullptr, 10);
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
