#include "cadlib/base/ci_logger.h"

#include <gtest/gtest.h>

#include <vector>

namespace cadlib {
namespace {

struct LogRecorder : TciLogger {
  std::vector<TciLogParam> seen;
  void FileLogging(const TciLogParam& p) override { seen.push_back(p); }
};

TEST(Loggers, RegisterLogAndUnregister) {
  LogRecorder a, b;
  EXPECT_FALSE(UnRegisterLoger(&a));
  FileLoging(loOpen, nullptr, "nobody listens", 1);

  RegisterLogger(&a);
  RegisterLogger(&b);
  RegisterLogger(&a);
  int sender = 0;
  FileLoging(loSave, &sender, "file.dxf", 42);
  ASSERT_EQ(a.seen.size(), 2u);  // registered twice: told twice
  ASSERT_EQ(b.seen.size(), 1u);
  EXPECT_EQ(b.seen[0].Operation, loSave);
  EXPECT_EQ(b.seen[0].Sender, &sender);
  EXPECT_EQ(b.seen[0].Message, "file.dxf");
  EXPECT_EQ(b.seen[0].Value, 42u);

  LogRecorder stranger;
  EXPECT_FALSE(UnRegisterLoger(&stranger));
  EXPECT_TRUE(LoggersExist());
  EXPECT_TRUE(UnRegisterLoger(&a));
  EXPECT_TRUE(UnRegisterLoger(&b));
  EXPECT_TRUE(LoggersExist());
  EXPECT_TRUE(UnRegisterLoger(&a));
  EXPECT_FALSE(LoggersExist());  // the last one took the registry with it
  EXPECT_EQ(RegisterLogger(&b), 0);
  EXPECT_TRUE(UnRegisterLoger(&b));
}

}  // namespace
}  // namespace cadlib
