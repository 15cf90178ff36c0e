// Test main shared by every test executable: headless Qt platform and a
// fresh dialog responder for each test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dialogs.h"

namespace {
class ResetResponder : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    platform::SetDialogBackend(nullptr);
    platform::HeadlessResponder().Reset();
  }
};
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetResponder);
  return RUN_ALL_TESTS();
}
