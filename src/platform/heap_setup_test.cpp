#include "platform/heap_setup.h"

#include <gtest/gtest.h>

#include <cstddef>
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

}  // namespace
