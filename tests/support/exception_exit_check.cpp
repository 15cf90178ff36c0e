// A test program whose test throws. Run with --gtest_catch_exceptions=0 (as
// under a debugger), the exception leaves the test framework: the shared
// test main must then end the run with exit code 1 and say why, rather than
// abort (CTest checks both, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ExceptionExit, Throws) { throw std::runtime_error("thrown by the test"); }

}  // namespace
