// Test fixture of the loop-layer tests: every edge and loop a test makes is
// freed by its end. Header only, for tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "kernel/loop/loop_records.h"

namespace kernel::test {

class LiveLoopRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    edges_ = EdgeLiveCount();
    loops_ = LoopLiveCount();
  }
  void TearDown() override {
    EXPECT_EQ(EdgeLiveCount(), edges_);
    EXPECT_EQ(LoopLiveCount(), loops_);
  }
  int32_t edges_ = 0, loops_ = 0;
};

}  // namespace kernel::test
