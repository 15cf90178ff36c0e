// The native writer streams its bytes into the file and the reader takes
// the file a window at a time: a large drawing comes out as the bytes the
// formatter makes in memory, reads back to the same file, and a write that
// fails part-way leaves the previous file.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>

#include "files/drawing_file_v7.h"
#include "files/drawing_file_v8.h"
#include "files/files_test_fixture.h"
#include "files/native_drawing_io.h"
#include "files/sample_drawing_test_util.h"
#include "platform/binary_stream.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

class NativeStreamingTest : public FilesTest {
 protected:
  // Several megabytes: the sample drawing's kinds, many lines and texts of
  // every length up to a few hundred bytes, so records straddle the chunks.
  void FillLargeDrawing(TMDIChild& d) {
    FillSampleDrawing(d);
    for (int i = 0; i < 60000; ++i) {
      d.AddLine(i % 16, i % 6, 1, i, 0, i + 0.5, 10, 0);
      if (i % 3 == 0)
        d.AddText(i % 16, i, 5, 0, 2.5, std::string(1 + static_cast<std::size_t>(i % 400), 'T'), "",
                  0, 0);
    }
  }

  std::string Formatted(const TMDIChild& d, NativeVersion v) {
    platform::BinaryWriter memory;
    FormatNativeDrawing(d, v, memory);
    return memory.data();
  }

  std::size_t Entries() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(dir_), {}));
  }
};

TEST_F(NativeStreamingTest, TheStreamedFileHoldsTheFormattedBytes) {
  struct Case {
    const char* name;
    int fill;  // 0 empty, 1 sample, 2 large
  };
  for (const Case c : {Case{"empty", 0}, Case{"sample", 1}, Case{"large", 2}}) {
    TMDIChild d;
    if (c.fill == 1) FillSampleDrawing(d);
    if (c.fill == 2) FillLargeDrawing(d);
    ASSERT_EQ(1, WriteDrawingV8(d, Path("s.ra8"))) << c.name;
    EXPECT_EQ(Bytes(Path("s.ra8")), Formatted(d, NativeVersion::V8)) << c.name;
    ASSERT_EQ(1, WriteDrawingV7(d, Path("s.ro7"))) << c.name;
    EXPECT_EQ(Bytes(Path("s.ro7")), Formatted(d, NativeVersion::V7)) << c.name;
    if (c.fill == 2) {
      EXPECT_GT(Bytes(Path("s.ra8")).size(), 3u * platform::BinaryWriter::kStreamChunk);
    }
  }
}

TEST_F(NativeStreamingTest, ALargeFileReadsBackToTheSameBytes) {
  TMDIChild d;
  FillLargeDrawing(d);
  ASSERT_EQ(1, WriteDrawingV8(d, Path("a.ra8")));
  TMDIChild back;
  ASSERT_EQ(1, ReadDrawingV8(back, Path("a.ra8")));
  EXPECT_EQ(back.ElementCount, d.ElementCount);
  ASSERT_EQ(1, WriteDrawingV8(back, Path("b.ra8")));
  EXPECT_EQ(Bytes(Path("a.ra8")), Bytes(Path("b.ra8")));
}

TEST_F(NativeStreamingTest, AWriteThatFailsPartWayLeavesThePreviousFile) {
  TMDIChild small;
  FillSampleDrawing(small);
  ASSERT_EQ(1, WriteDrawingV8(small, Path("k.ra8")));
  const std::string before = Bytes(Path("k.ra8"));
  TMDIChild large;
  FillLargeDrawing(large);
  large.Modified = 1;
  // Files of this process may not grow past two chunks: the third flush fails.
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 2 * platform::BinaryWriter::kStreamChunk + 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int written = WriteDrawingV8(large, Path("k.ra8"));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(0, written);
  EXPECT_EQ(before, Bytes(Path("k.ra8")));
  EXPECT_EQ(1u, Entries()) << "the temporary file is left behind";
  EXPECT_EQ(1, large.Modified);
  ASSERT_FALSE(responder().shown.empty());
  // The file and why: past the size this process may write (EFBIG).
  EXPECT_EQ(Path("k.ra8") + "\n" + platform::Jp("保存に失敗しました！") + "\n" +
                platform::Jp("ファイルの大きさが上限を超えました。"),
            responder().shown.back().text);
}

}  // namespace
}  // namespace qz
