// Test main shared by every test executable: headless Qt platform and a
// fresh dialog responder for each test. An exception that escapes the test
// framework (a listener, an environment, static set-up) ends the run with a
// failure instead of a silent pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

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
  try {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetResponder);
    return RUN_ALL_TESTS();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "test run ended by an exception: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "test run ended by an exception of unknown type\n");
  }
  return 1;
}
