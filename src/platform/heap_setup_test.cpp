#include "platform/heap_setup.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<unsigned char, FreeDeleter>;

bool AllZero(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

// The heap after the reserve: zeroed blocks of the element store's chunk size
// (fresh and reused after dirty ones were freed), blocks over the mapping
// threshold, and a second call, all as malloc promises.
TEST(HeapSetup, BlocksKeepTheirPromisesAfterTheReserve) {
  platform::PrepareHeap();
  platform::PrepareHeap();
  constexpr std::size_t kChunk = 10000 * 104;
  for (int round = 0; round < 2; ++round) {
    std::vector<Block> blocks;
    for (int i = 0; i < 40; ++i) {
      blocks.emplace_back(static_cast<unsigned char*>(std::calloc(kChunk, 1)));
      ASSERT_NE(blocks.back(), nullptr);
      ASSERT_TRUE(AllZero(blocks.back().get(), kChunk)) << "round " << round << ", block " << i;
      std::memset(blocks.back().get(), 0xA5, kChunk);  // dirty for the next round
    }
  }
  Block big(static_cast<unsigned char*>(std::malloc(std::size_t{48} << 20)));
  ASSERT_NE(big, nullptr);
  std::memset(big.get(), 1, std::size_t{48} << 20);
  EXPECT_EQ(big.get()[(std::size_t{48} << 20) - 1], 1);
}

// RssAnon of /proc/self/status in KiB; -1 where there is none.
long AnonResidentKb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "RssAnon:", 8) == 0) kb = std::strtol(line + 8, nullptr, 10);
  std::fclose(f);
  return kb;
}

// Memory the program touched and freed goes back to the kernel; the reserve
// stays for the next drawing, and blocks keep their promises afterwards.
TEST(HeapSetup, FreeMemoryGoesBackAndTheReserveStays) {
  platform::PrepareHeap();
  if (mallinfo2().keepcost < (std::size_t{128} << 20)) GTEST_SKIP() << "the heap has no reserve here";
  constexpr std::size_t kTouched = std::size_t{24} << 20;
  {
    Block used(static_cast<unsigned char*>(std::malloc(kTouched)));
    ASSERT_NE(used, nullptr);
    std::memset(used.get(), 0x5A, kTouched);
  }
  const long before = AnonResidentKb();
  if (before < 0) GTEST_SKIP() << "no /proc/self/status";
  platform::ReturnFreeHeap();
  const long after = AnonResidentKb();
  EXPECT_GE(before - after, 16 * 1024) << "KiB given back: " << before - after;
  EXPECT_GE(mallinfo2().keepcost, std::size_t{128} << 20) << "the reserve is grown again";
  Block again(static_cast<unsigned char*>(std::calloc(kTouched, 1)));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(AllZero(again.get(), kTouched));
}

// The heap's free top mapped ahead in one call, as much as asked: the pages
// are there at once, blocks taken from them keep
// malloc's promises, and blocks in use are left as they are.
TEST(HeapSetup, PopulatedTopIsMappedInOneCall) {
  platform::PrepareHeap();
  platform::ReturnFreeHeap();  // a fresh top, whatever other tests left
  if (mallinfo2().keepcost < (std::size_t{128} << 20)) GTEST_SKIP() << "the heap has no reserve here";
  Block kept(static_cast<unsigned char*>(std::malloc(4096)));
  ASSERT_NE(kept, nullptr);
  std::memset(kept.get(), 0x3C, 4096);
  const long rss = AnonResidentKb();
  if (rss < 0) GTEST_SKIP() << "no /proc/self/status";
  constexpr std::size_t kAsked = std::size_t{8} << 20;
  platform::PopulateHeap(kAsked);
  const long grown = AnonResidentKb() - rss;
  EXPECT_GE(grown, 7 * 1024) << "KiB mapped";
  EXPECT_LE(grown, 9 * 1024) << "KiB mapped";
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(kept.get()[i], 0x3C);
  Block block(static_cast<unsigned char*>(std::calloc(kAsked / 2, 1)));
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(AllZero(block.get(), kAsked / 2));
}

}  // namespace
