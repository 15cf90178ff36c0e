#include "kernel/pocket/row_crossings_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kernel {
namespace {

// Two row segments of a set: the count line and one line per pair, in the
// C library's "%lf" (six decimals), written into memory.
TEST(RowCrossingsDump, WritesTheCountAndOneLinePerPair) {
  CrossingSet* set = NewCrossingSet(5);
  ASSERT_NE(set, nullptr);
  const Point2 pts[5] = {{0, 1}, {10, 1}, {2.5, -3}, {7.25, -3}, {9, 9}};
  for (int i = 0; i < 5; ++i) set->points[i] = pts[i];
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  ASSERT_NE(f, nullptr);
  DumpCrossingSet(set, f);
  DumpCrossingSet(nullptr, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, size),
            "n = 5\n"
            "0.000000\t1.000000\t10.000000\t1.000000\n"
            "2.500000\t-3.000000\t7.250000\t-3.000000\n");
  std::free(buffer);
  FreeCrossingSet(set);
}

}  // namespace
}  // namespace kernel
