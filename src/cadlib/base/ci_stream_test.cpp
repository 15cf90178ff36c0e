#include "cadlib/base/ci_stream.h"

#include <gtest/gtest.h>

namespace cadlib {
namespace {

TEST(BufferedStream, CapacityWritesAndReads) {
  TMemoryStream mem;
  EXPECT_EQ(TBufferedStream(&mem, 10000).Capacity(), 16384);
  EXPECT_EQ(TBufferedStream(&mem, 0).Capacity(), 4096);
  EXPECT_EQ(TBufferedStream(&mem, 4096).Capacity(), 4096);

  std::string data(5000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 31);
  {
    TBufferedStream buf(&mem, 0);
    EXPECT_EQ(buf.Write(data.data(), 4096), 4096);
    EXPECT_EQ(mem.Bytes().size(), 0u);  // still in the buffer
    EXPECT_EQ(buf.Write(data.data() + 4096, 1), 1);
    EXPECT_EQ(mem.Bytes().size(), 4096u);  // the 4097th byte pushed the buffer out
    EXPECT_EQ(buf.Write(data.data() + 4097, 903), 903);
  }
  EXPECT_EQ(mem.Bytes(), data);  // the rest written when the buffer went away

  TMemoryStream out;
  {
    TBufferedStream buf(&out, 0);
    buf.Write("abc", 3);
    EXPECT_EQ(buf.Seek(0, soCurrent), 3);  // Seek writes the pending bytes first
    EXPECT_EQ(out.Bytes(), "abc");
  }

  mem.Seek(0, soBeginning);
  TBufferedStream in(&mem, 0);
  std::string back(5000, '\0');
  EXPECT_EQ(in.Read(back.data(), 6000), 5000);
  EXPECT_EQ(back, data);
  uint8_t b = 0;
  EXPECT_FALSE(in.GetByte(b));
  in.Seek(10, soBeginning);  // drops the buffered input
  ASSERT_TRUE(in.GetByte(b));
  EXPECT_EQ(b, uint8_t(data[10]));

  TMemoryStream empty;
  TBufferedStream none(&empty, 0);
  char c;
  EXPECT_EQ(none.Read(&c, 1), 0);
}

}  // namespace
}  // namespace cadlib
