#include "kernel/base/kernel_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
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

// Blocks of every class (1 to 512 bytes, each class carved in spans of its
// own) and blocks of malloc's beside them keep their contents through frees
// and reallocations from one class to another.
TEST(KernelMemory, BlocksOfEveryClassKeepTheirContents) {
  struct Block {
    unsigned char* p;
    size_t size;
  };
  std::vector<Block> blocks;
  auto fill = [](const Block& b, size_t seed) {
    for (size_t k = 0; k < b.size; ++k) b.p[k] = static_cast<unsigned char>(seed + k);
  };
  auto check = [](const Block& b, size_t seed) {
    for (size_t k = 0; k < b.size; ++k)
      if (b.p[k] != static_cast<unsigned char>(seed + k)) return false;
    return true;
  };
  for (size_t i = 0; i < 60000; ++i) {
    const size_t size = i % 7 == 6 ? 513 + i % 900 : 1 + (i * 37) % 512;
    Block b{static_cast<unsigned char*>(KernelAlloc(size)), size};
    ASSERT_NE(b.p, nullptr);
    fill(b, i);
    blocks.push_back(b);
  }
  for (size_t i = 0; i < blocks.size(); ++i) ASSERT_TRUE(check(blocks[i], i)) << i;
  for (size_t i = 0; i < blocks.size(); i += 3) {
    KernelFree(blocks[i].p);
    blocks[i].p = nullptr;
  }
  for (size_t i = 1; i < blocks.size(); i += 3) {
    const size_t size = 1 + (i * 53) % 700;
    auto* p = static_cast<unsigned char*>(KernelRealloc(blocks[i].p, size));
    ASSERT_NE(p, nullptr);
    const size_t kept = std::min(size, blocks[i].size);
    for (size_t k = 0; k < kept; ++k) ASSERT_EQ(p[k], static_cast<unsigned char>(i + k)) << i;
    blocks[i] = {p, size};
    fill(blocks[i], i * 3);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].p) {
      ASSERT_TRUE(check(blocks[i], i % 3 == 1 ? i * 3 : i)) << i;
    }
  }
  for (const Block& b : blocks) KernelFree(b.p);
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

// The same within one chunk: a run that shares its chunk with a block that
// stays alive, freed in a scrambled order, is carved again side by side (only
// the span the kept block sits in hands back its blocks in freeing order).
TEST(KernelMemory, FreedRunsBesideLiveBlocksOfTheirChunkAreCarvedAgainInOrder) {
  if (!KernelCarvesChunks()) GTEST_SKIP() << "blocks come from malloc under the address checker";
  void* keep = KernelAlloc(56);
  ASSERT_NE(keep, nullptr);
  constexpr size_t kCount = 30000;  // 1.7 MB: less than a chunk
  std::vector<char*> run(kCount);
  for (int round = 0; round < 3; ++round) {
    for (char*& b : run) ASSERT_NE(b = static_cast<char*>(KernelAlloc(56)), nullptr);
    size_t adjacent = 0;
    for (size_t i = 1; i < kCount; ++i)
      if (run[i] - run[i - 1] == 56) ++adjacent;
    EXPECT_GT(adjacent, kCount * 9 / 10) << round;
    for (size_t i = 0; i < kCount; ++i) KernelFree(run[(i * 7919) % kCount]);
  }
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

// Memory paged in ahead on another thread while blocks and arrays are taken
// on this one: every block and array keeps its own contents, before and
// after the prepared chunks and region are used, and a second preparation
// refills what the first gave away.
TEST(KernelMemory, MemoryPreparedOnAnotherThreadServesBlocksAndArrays) {
  constexpr size_t kBlocks = 60000;  // some 15 MiB: more than one new chunk
  std::vector<uint64_t*> blocks;
  std::vector<void*> arrays;
  auto take = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const size_t size = 16 + (i * 56) % 497;  // 16 to 512 bytes
      auto* b = static_cast<uint64_t*>(KernelAlloc(size));
      ASSERT_NE(b, nullptr);
      b[0] = blocks.size() * 2654435761u;
      b[size / 8 - 1] = ~b[0];
      blocks.push_back(b);
      if (i % 10000 == 0) {
        void* a = KernelAllocArray(size_t{1} << 20);
        ASSERT_NE(a, nullptr);
        std::memset(a, static_cast<int>(arrays.size() + 1), size_t{1} << 20);
        arrays.push_back(a);
      }
    }
  };
  std::thread prepare(PrepareKernelMemory);
  take(kBlocks);
  prepare.join();
  PrepareKernelMemory();
  take(kBlocks);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const size_t size = 16 + ((i % kBlocks) * 56) % 497;
    ASSERT_EQ(blocks[i][0], i * 2654435761u) << i;
    ASSERT_EQ(blocks[i][size / 8 - 1], ~(i * 2654435761u)) << i;
  }
  for (size_t k = 0; k < arrays.size(); ++k) {
    const auto* a = static_cast<const unsigned char*>(arrays[k]);
    ASSERT_EQ(a[0], k + 1);
    ASSERT_EQ(a[(size_t{1} << 20) - 1], k + 1);
    KernelFreeArray(arrays[k], size_t{1} << 20);
  }
  for (uint64_t* b : blocks) KernelFree(b);
}

// Working arrays cut side by side keep their contents, and two neighbours
// freed in either order join, so that an array of both their sizes takes
// their place again.
TEST(KernelMemory, WorkingArraysSideBySideJoinWhenFreed) {
  constexpr size_t kBytes = size_t{256} << 10;
  std::vector<unsigned char*> arrays;
  for (int i = 0; i < 4; ++i) {
    auto* p = static_cast<unsigned char*>(KernelAllocArray(kBytes));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x10 + i, kBytes);
    arrays.push_back(p);
  }
  for (int i = 0; i < 4; ++i)
    for (size_t k = 0; k < kBytes; k += 4096) ASSERT_EQ(arrays[i][k], 0x10 + i) << i;
  // Free ranges are cut in address order, so the second and third are
  // neighbours unless the second took the last of a range other arrays of
  // this process left.
  const bool neighbours = KernelCarvesChunks() && arrays[2] == arrays[1] + kBytes;
  for (int later_first = 0; later_first < 2; ++later_first) {
    KernelFreeArray(arrays[later_first ? 2 : 1], kBytes);
    KernelFreeArray(arrays[later_first ? 1 : 2], kBytes);
    auto* both = static_cast<unsigned char*>(KernelAllocArray(2 * kBytes));
    ASSERT_NE(both, nullptr);
    if (neighbours) {
      EXPECT_EQ(both, arrays[1]) << later_first;
    }
    std::memset(both, 0x77, 2 * kBytes);
    KernelFreeArray(both, 2 * kBytes);
    for (int i = 1; i <= 2; ++i) ASSERT_NE(arrays[i] = static_cast<unsigned char*>(KernelAllocArray(kBytes)), nullptr);
  }
  KernelFreeArray(arrays[1], kBytes);
  KernelFreeArray(arrays[2], kBytes);
  EXPECT_EQ(arrays[0][kBytes - 1], 0x10);
  EXPECT_EQ(arrays[3][0], 0x13);
  KernelFreeArray(arrays[0], kBytes);
  KernelFreeArray(arrays[3], kBytes);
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
