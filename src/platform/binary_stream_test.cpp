#include "platform/binary_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sys/resource.h>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(BinaryStream, WritesLittleEndianAndReadsItBack) {
  BinaryWriter w;
  w.WriteU8(0xAB);
  w.WriteI8(-2);
  w.WriteU16(0x1234);
  w.WriteI16(-3);
  w.WriteU32(0x11223344);
  w.WriteI32(std::numeric_limits<std::int32_t>::min());
  w.WriteU64(0x0102030405060708ULL);
  w.WriteI64(-5);
  w.WriteFloat(1.5f);
  w.WriteDouble(-0.1);
  w.WriteCString(Jp("部品"));
  ASSERT_TRUE(w.WritePrefixedString(Jp("表示"), 2));
  ASSERT_TRUE(w.WritePrefixedString("", 2));
  ASSERT_TRUE(w.WritePrefixedString("abc", 1));
  ASSERT_TRUE(w.WritePrefixedString("abcd", 4));
  w.WriteBytes("xyz", 3);

  const std::string& d = w.data();
  EXPECT_EQ(d.substr(2, 2), std::string("\x34\x12", 2));
  EXPECT_EQ(d.substr(6, 4), std::string("\x44\x33\x22\x11", 4));
  EXPECT_EQ(d.substr(30, 4), std::string("\x00\x00\xC0\x3F", 4));
  EXPECT_EQ(d.substr(34, 8), std::string("\x9A\x99\x99\x99\x99\x99\xB9\xBF", 8));

  BinaryReader r(d);
  EXPECT_EQ(r.ReadU8(), 0xAB);
  EXPECT_EQ(r.ReadI8(), -2);
  EXPECT_EQ(r.ReadU16(), 0x1234);
  EXPECT_EQ(r.ReadI16(), -3);
  EXPECT_EQ(r.ReadU32(), 0x11223344u);
  EXPECT_EQ(r.ReadI32(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(r.ReadU64(), 0x0102030405060708ULL);
  EXPECT_EQ(r.ReadI64(), -5);
  EXPECT_EQ(r.ReadFloat(), 1.5f);
  EXPECT_EQ(r.ReadDouble(), -0.1);
  EXPECT_EQ(r.ReadCString(), Jp("部品"));
  EXPECT_EQ(r.ReadPrefixedString(2), Jp("表示"));
  EXPECT_EQ(r.ReadPrefixedString(2), "");
  EXPECT_EQ(r.ReadPrefixedString(1), "abc");
  EXPECT_EQ(r.ReadPrefixedString(4), "abcd");
  EXPECT_EQ(r.ReadBytes(3), "xyz");
  EXPECT_TRUE(r.good());
  EXPECT_TRUE(r.eof());
}

TEST(BinaryStream, PrefixedStringLayoutIsLengthTextNul) {
  BinaryWriter w;
  ASSERT_TRUE(w.WritePrefixedString("AB"));
  EXPECT_EQ(w.data(), std::string("\x02\x00" "AB\x00", 5));
  EXPECT_FALSE(w.WritePrefixedString(std::string(300, 'x'), 1));
  EXPECT_FALSE(w.WritePrefixedString(std::string(0x8000, 'x'), 2));
  EXPECT_FALSE(w.WritePrefixedString("x", 3));
  EXPECT_EQ(w.size(), 5u) << "refused texts write nothing";
}

TEST(BinaryStream, ShortReadsFailAndGiveZeros) {
  struct Case {
    const char* name;
    std::string bytes;
    std::function<bool(BinaryReader&)> read;  // true when the value read is the zero/empty one
  };
  const std::vector<Case> cases = {
      {"u32 from 3 bytes", std::string("\x01\x02\x03", 3), [](BinaryReader& r) { return r.ReadU32() == 0; }},
      {"double from 7 bytes", std::string(7, '\x7F'), [](BinaryReader& r) { return r.ReadDouble() == 0.0; }},
      {"u16 from nothing", "", [](BinaryReader& r) { return r.ReadU16() == 0; }},
      {"c string without NUL", "abc", [](BinaryReader& r) { return r.ReadCString().empty(); }},
      {"prefixed text past the end", std::string("\x05\x00" "ab", 4),
       [](BinaryReader& r) { return r.ReadPrefixedString().empty(); }},
      {"prefixed text without NUL", std::string("\x02\x00" "abX", 5),
       [](BinaryReader& r) { return r.ReadPrefixedString().empty(); }},
      {"negative length", std::string("\xFF\xFF" "ab", 4),
       [](BinaryReader& r) { return r.ReadPrefixedString().empty(); }},
      {"huge 32-bit length", std::string("\xFF\xFF\xFF\x7F" "ab", 6),
       [](BinaryReader& r) { return r.ReadPrefixedString(4).empty(); }},
      {"raw bytes", "ab", [](BinaryReader& r) { return r.ReadBytes(3).empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BinaryReader r(c.bytes);
    EXPECT_TRUE(c.read(r));
    EXPECT_FALSE(r.good());
    EXPECT_LE(r.position(), r.size());
    // The failed state sticks: nothing more is read, even bytes that exist.
    EXPECT_EQ(r.ReadU8(), 0);
    EXPECT_FALSE(r.good());
  }
}

TEST(BinaryStream, ShortRawReadZeroFillsTheBuffer) {
  BinaryReader r(std::string("ab", 2));
  char buf[4] = {'q', 'q', 'q', 'q'};
  EXPECT_FALSE(r.ReadBytes(buf, 4));
  EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));
}

TEST(BinaryStream, SeekAndSkipStayInside) {
  BinaryReader r(std::string("\x01\x02\x03\x04", 4));
  EXPECT_TRUE(r.Seek(2));
  EXPECT_EQ(r.ReadU8(), 3);
  EXPECT_TRUE(r.Seek(4));
  EXPECT_TRUE(r.eof());
  EXPECT_TRUE(r.good());
  EXPECT_FALSE(r.Skip(1));
  EXPECT_FALSE(r.good());
  BinaryReader s(std::string("\x01", 1));
  EXPECT_FALSE(s.Seek(9));
  EXPECT_FALSE(s.good());
}

class BinaryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qz-bin-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t EntryCount() { return static_cast<size_t>(std::distance(fs::directory_iterator(root_), {})); }
  fs::path root_;
};

TEST_F(BinaryFileTest, SavesAndLoadsFiles) {
  BinaryWriter w;
  w.WriteI32(7);
  w.WriteCString("QZDRAW V8");
  std::string path = root_.string() + "\\DRAW.ra8";
  ASSERT_TRUE(w.SaveToFile(path));
  EXPECT_EQ(Slurp(root_ / "DRAW.ra8"), w.data());
  BinaryReader r;
  ASSERT_TRUE(r.OpenFile(root_.string() + "\\draw.RA8"));  // any case
  EXPECT_EQ(r.ReadI32(), 7);
  EXPECT_EQ(r.ReadCString(), "QZDRAW V8");
  EXPECT_TRUE(r.good());
  // Saving under another case replaces the file that is there.
  ASSERT_TRUE(SaveFileBytes(root_.string() + "/draw.ra8", "new"));
  EXPECT_EQ(Slurp(root_ / "DRAW.ra8"), "new");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(BinaryFileTest, MissingFilesFailCleanly) {
  BinaryReader r;
  EXPECT_FALSE(r.OpenFile(root_.string() + "/missing.ra8"));
  EXPECT_FALSE(r.good());
  EXPECT_EQ(r.ReadI32(), 0);
  std::string bytes = "stale";
  EXPECT_FALSE(LoadFileBytes(root_.string() + "/missing.ra8", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(SaveFileBytes(root_.string() + "/no/such/folder/x.ra8", "x"));
  EXPECT_FALSE(SaveFileBytes("", "x"));
}

TEST_F(BinaryFileTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  fs::path target = root_ / "keep.ra8";
  std::ofstream(target, std::ios::binary) << "old contents";
  // Limit the size of files this process may write, so the write fails
  // part-way (works even for root).
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool saved = SaveFileBytes(target.string(), std::string(1000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(Slurp(target), "old contents");
  EXPECT_EQ(EntryCount(), 1u);
  // A folder in the way is a failure too, not a crash.
  fs::create_directories(root_ / "dir.ra8");
  EXPECT_FALSE(SaveFileBytes((root_ / "dir.ra8").string(), "x"));
  EXPECT_EQ(EntryCount(), 2u);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Keeps what it is given, refusing after `limit` calls.
struct RecordingSink : ByteSink {
  std::string bytes;
  int calls = 0;
  int limit = 1 << 30;
  bool Put(std::string_view b) override {
    if (++calls > limit) return false;
    bytes.append(b);
    return true;
  }
};

void WriteMixed(BinaryWriter& w) {
  for (int i = 0; i < 50; ++i) {
    w.WriteU8(static_cast<std::uint8_t>(i));
    w.WriteI16(static_cast<std::int16_t>(-i * 300));
    w.WriteU32(0xA1B2C3D4u + static_cast<std::uint32_t>(i));
    w.WriteDouble(i * 0.1);
    w.WriteCString(std::string(static_cast<std::size_t>(i % 7), 'c'));
    w.WritePrefixedString("text", 2);
    w.WriteBytes("raw", 3);
  }
}

TEST(BinaryStream, AStreamingWriterHandsOnExactlyTheBytesOfAMemoryWriter) {
  BinaryWriter memory;
  WriteMixed(memory);
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}}) {
    RecordingSink sink;
    BinaryWriter streamed(sink, chunk);
    WriteMixed(streamed);
    EXPECT_EQ(streamed.size(), memory.size()) << chunk;
    EXPECT_LT(streamed.data().size(), chunk + 8) << "held back more than a chunk";
    ASSERT_TRUE(streamed.Flush());
    EXPECT_TRUE(streamed.data().empty());
    EXPECT_EQ(sink.bytes, memory.data()) << chunk;
  }
  // A sink that refuses makes every later flush fail.
  RecordingSink refusing;
  refusing.limit = 2;
  BinaryWriter w(refusing, 16);
  WriteMixed(w);
  EXPECT_FALSE(w.Flush());
  EXPECT_EQ(refusing.calls, 3);  // nothing is offered after the refusal
  EXPECT_EQ(refusing.bytes, memory.data().substr(0, refusing.bytes.size()));
  EXPECT_EQ(w.size(), memory.size());
}

// The same reads on a reader over memory and on one over a file; the file
// is larger than the reader's window, with texts that straddle its edges.
TEST_F(BinaryFileTest, AFileReaderReadsAsTheMemoryReaderAcrossItsWindow) {
  BinaryWriter w;
  std::string longText(300 * 1024, 'x');  // longer than a window
  for (int i = 0; i < 40000; ++i) {
    w.WriteI32(i);
    w.WriteCString(std::to_string(i));
    w.WritePrefixedString(std::string(static_cast<std::size_t>(i % 13), 'p'), 2);
    if (i % 10000 == 5000) w.WriteCString(longText);
  }
  w.WriteBytes("tail-without-nul", 16);
  const std::string path = (root_ / "big.bin").string();
  ASSERT_TRUE(w.SaveToFile(path));
  ASSERT_GT(w.size(), 3u * 256 * 1024);

  BinaryReader memory(w.data());
  BinaryReader file;
  ASSERT_TRUE(file.OpenFile(path));
  ASSERT_EQ(file.size(), memory.size());
  auto both = [&](auto read) {
    const auto a = read(memory);
    const auto b = read(file);
    EXPECT_EQ(a, b);
    EXPECT_EQ(memory.position(), file.position());
    EXPECT_EQ(memory.good(), file.good());
  };
  for (int i = 0; i < 40000; ++i) {
    both([](BinaryReader& r) { return r.ReadI32(); });
    both([](BinaryReader& r) { return r.ReadCString(); });
    both([](BinaryReader& r) { return r.ReadPrefixedString(2); });
    if (i % 10000 == 5000) both([](BinaryReader& r) { return r.ReadCString().size(); });
  }
  // Back to the start and forward again, then a text without its NUL.
  both([](BinaryReader& r) { return r.Seek(4); });
  both([](BinaryReader& r) { return r.ReadCString(); });
  both([&](BinaryReader& r) { return r.Seek(r.size() - 16); });
  both([](BinaryReader& r) { return r.ReadCString(); });
  EXPECT_FALSE(file.good());
  EXPECT_EQ(file.ReadI32(), 0);
}

TEST_F(BinaryFileTest, AFileThatShrinksWhileReadFailsAsAShortRead) {
  const std::string path = (root_ / "shrinks.bin").string();
  ASSERT_TRUE(SaveFileBytes(path, std::string(600 * 1024, 'a')));
  BinaryReader r;
  ASSERT_TRUE(r.OpenFile(path));
  EXPECT_EQ(r.ReadU8(), 'a');
  fs::resize_file(root_ / "shrinks.bin", 1000);
  EXPECT_FALSE(r.Skip(500 * 1024));
  EXPECT_FALSE(r.good());
  EXPECT_EQ(r.ReadU8(), 0);
}

TEST_F(BinaryFileTest, AnUncommittedAtomicFileLeavesTheOldOne) {
  const fs::path target = root_ / "keep.ra8";
  std::ofstream(target, std::ios::binary) << "old contents";
  {
    AtomicFileWriter file;
    ASSERT_TRUE(file.Open(target.string()));
    EXPECT_TRUE(file.Write("half of the new"));
    EXPECT_EQ(EntryCount(), 2u);  // the temporary beside it
  }
  EXPECT_EQ(Slurp(target), "old contents");
  EXPECT_EQ(EntryCount(), 1u);
  AtomicFileWriter file;
  ASSERT_TRUE(file.Open(target.string()));
  EXPECT_TRUE(file.Write("new ") && file.Write("contents"));
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(Slurp(target), "new contents");
  EXPECT_EQ(EntryCount(), 1u);
  EXPECT_FALSE(file.Commit());  // nothing open any more
}

}  // namespace
}  // namespace platform
