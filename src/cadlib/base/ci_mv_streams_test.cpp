#include "cadlib/base/ci_mv_streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cadlib/fonts/ci_shx_test_support.h"
#include "platform/binary_stream.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

TEST(CiMvStreams, MemoryStreamReadsWritesAndSeeks) {
  TciMemoryStream s;
  EXPECT_EQ(s.Write("hello", 5), 5);
  EXPECT_EQ(s.GetSize(), 5);
  EXPECT_GE(s.GetCapacity(), 5);
  s.Seek(-3, soEnd);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 3);
  EXPECT_STREQ(buf, "llo");
  s.SetSize(2);
  EXPECT_EQ(s.GetPosition(), 2);
  EXPECT_EQ(s.Read(buf, 8), 0);
}

// The mapped file ends at the stream's size however far the mapping grew.
TEST(CiMvStreams, FileMapStreamCreatesGrowsAndKeepsTheFileSize) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  const std::string file = (dir / "map.bin").string();
  std::string big(200000, 'x');
  {
    TFileMapStream s(file, fmCreate);
    EXPECT_FALSE(s.ReadOnly());
    s.Write("head", 4);
    s.Write(big.data(), int64_t(big.size()));
    EXPECT_EQ(s.GetCapacity() % 65536, 0);
    s.Flush();
  }
  EXPECT_EQ(fs::file_size(file), 4 + big.size());
  {
    TFileMapStream s(file, fmOpenReadWrite);
    EXPECT_EQ(s.GetSize(), int64_t(4 + big.size()));
    s.Write("HE", 2);  // inside the file: its size stays
  }
  EXPECT_EQ(fs::file_size(file), 4 + big.size());
  {
    TFileMapStream s(file, fmOpenRead);
    EXPECT_TRUE(s.ReadOnly());
    char head[4];
    ASSERT_EQ(s.Read(head, 4), 4);
    EXPECT_EQ(std::string(head, 4), "HEad");
    EXPECT_THROW(s.Write("x", 1), EStreamError);
  }
  {
    TFileMapStream s(file, fmOpenReadWrite);
    s.SetSize(10);  // cut
  }
  EXPECT_EQ(fs::file_size(file), 10u);
  std::string back;
  ASSERT_TRUE(platform::LoadFileBytes(file, back));
  EXPECT_EQ(back.substr(0, 4), "HEad");

  TFileMapStream d(file, fmOpenRead);
  d.SetDelta(5000);
  EXPECT_EQ(d.GetDelta(), 8192u);
}

TEST(CiMvStreams, FileMapStreamErrors) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  try {
    TFileMapStream s((dir / "missing.bin").string(), fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "\"" + (dir / "missing.bin").string() + "\" file opening failure");
  }
  EXPECT_THROW(TFileMapStream((dir / "no" / "such" / "x.bin").string(), fmCreate), EFCreateError);
  // An empty file opens without a mapping.
  ASSERT_TRUE(platform::SaveFileBytes((dir / "empty.bin").string(), ""));
  TFileMapStream e((dir / "empty.bin").string(), fmOpenRead);
  EXPECT_EQ(e.GetSize(), 0);
}

TEST(CiMvStreams, ClipboardStreamReadsInPlaceOrGivesItsBlockAway) {
  // Written into, then handed over: the block holds the bytes and the
  // stream keeps its size, now over that block.
  std::unique_ptr<TciGlobalMemory> block;
  {
    TClipboardStream out;
    out.Write("clip board", 10);
    block.reset(out.Handle());
    EXPECT_EQ(out.Handle(), block.get());
    EXPECT_EQ(out.GetSize(), 10);
    EXPECT_EQ(out.Memory(), block->Bytes.data());
  }  // the stream does not free the block
  ASSERT_EQ(block->Bytes.size(), 10u);
  EXPECT_EQ(std::string(block->Bytes.begin(), block->Bytes.end()), "clip board");

  // Read in place over a block; writes stay inside it, growth raises.
  TClipboardStream in(block.get());
  EXPECT_EQ(in.GetSize(), 10);
  char buf[4] = {};
  EXPECT_EQ(in.Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "clip");
  in.Seek(0, soBeginning);
  in.Write("C", 1);
  EXPECT_EQ(block->Bytes[0], 'C');
  in.Seek(0, soEnd);
  EXPECT_THROW(in.Write("!", 1), EStreamError);
  EXPECT_EQ(block->Bytes.size(), 10u);
}

}  // namespace
}  // namespace cadlib
