#include "platform/bmp_codec.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "support/scratch_folder.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pixel colour at (x, y) for a round-trip image of the format: colours the
// format holds exactly.
TColor PatternColor(TPixelFormat f, int x, int y) {
  static const TColor standard[16] = {clBlack, clMaroon, clGreen, clOlive, clNavy,   clPurple, clTeal, clGray,
                                      clSilver, clRed,   clLime,  clYellow, clBlue,  clFuchsia, clAqua, clWhite};
  switch (f) {
    case TPixelFormat::pf1bit: return ((x * 7 + y * 3) % 5) < 2 ? clBlack : clWhite;
    case TPixelFormat::pf4bit: return standard[(x + 3 * y) % 16];
    case TPixelFormat::pf8bit: return RGB((x * 37 + y) % 200, 255 - (x * 37 + y) % 200, 90);
    default: return RGB(x * 11, y * 23, (x * y) & 0xFF);
  }
}

struct RoundTrip {
  const char* name;
  TPixelFormat format;
  int bits;
};

class BmpRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Odd sizes exercise the row padding of every depth.
TEST_P(BmpRoundTrip, SavesAndLoadsBackPixelForPixel) {
  const RoundTrip& rt = GetParam();
  for (auto [w, h] : {std::pair{13, 7}, std::pair{1, 1}, std::pair{33, 5}}) {
    Bitmap b(w, h, TPixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.SetPixel(x, y, PatternColor(rt.format, x, y));
    b.SetPixelFormat(rt.format);
    const Bytes file = WriteBmp(b);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[28], rt.bits);

    Bitmap back;
    std::string error;
    ASSERT_TRUE(ReadBmp(file, back, &error)) << error;
    EXPECT_EQ(back.Width(), w);
    EXPECT_EQ(back.Height(), h);
    EXPECT_EQ(back.PixelFormat(), rt.format);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(back.GetPixel(x, y), PatternColor(rt.format, x, y)) << w << "x" << h << " at " << x << "," << y;
    EXPECT_EQ(WriteBmp(back), file) << "saving the loaded image gives the same file";
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpRoundTrip,
                         ::testing::Values(RoundTrip{"bits1", TPixelFormat::pf1bit, 1},
                                           RoundTrip{"bits4", TPixelFormat::pf4bit, 4},
                                           RoundTrip{"bits8", TPixelFormat::pf8bit, 8},
                                           RoundTrip{"bits24", TPixelFormat::pf24bit, 24},
                                           RoundTrip{"bits32", TPixelFormat::pf32bit, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpFile, SavesAndLoadsThroughFiles) {
  const qz::testing::ScratchFolder folder("bmp");
  const auto path = folder / "codec_test.BMP";
  Bitmap b(20, 10, TPixelFormat::pf24bit);
  b.SetPixel(3, 4, clRed);
  std::string error;
  ASSERT_TRUE(b.SaveToFile(path, &error)) << error;
  Bitmap back;
  ASSERT_TRUE(back.LoadFromFile(path, &error)) << error;
  EXPECT_EQ(back.GetPixel(3, 4), clRed);
  EXPECT_EQ(back.GetPixel(4, 4), clWhite);
  std::filesystem::remove(path);

  EXPECT_FALSE(back.LoadFromFile(path, &error));
  EXPECT_NE(error.find("Cannot open"), std::string::npos) << error;
  EXPECT_EQ(back.Width(), 20) << "a failed load keeps the image";
}

// A BMP file written field by field, for the variants this program does not write.
struct BmpBuilder {
  Bytes b;
  void U8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void U16(unsigned v) { U8(v & 0xFF), U8(v >> 8); }
  void U32(std::uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  // File header and a 40-byte information header.
  BmpBuilder(int w, int h, unsigned bpp, unsigned compression, unsigned colors, std::uint32_t off_bits) {
    U8('B'), U8('M'), U32(0), U32(0), U32(off_bits);
    U32(40), U32(static_cast<std::uint32_t>(w)), U32(static_cast<std::uint32_t>(h)), U16(1), U16(bpp);
    U32(compression), U32(0), U32(3780), U32(3780), U32(colors), U32(0);
  }
};

TEST(BmpRead, TopDownFileKeepsItsRowOrder) {
  BmpBuilder f(1, 2, 24, 0, 0, 54);
  f.U8(0), f.U8(0), f.U8(255), f.U8(0);  // row 0 (top): red, padded
  f.U8(255), f.U8(0), f.U8(0), f.U8(0);  // row 1: blue
  f.b[22] = 0xFE, f.b[23] = f.b[24] = f.b[25] = 0xFF;  // height -2
  Bitmap b;
  std::string error;
  ASSERT_TRUE(ReadBmp(f.b, b, &error)) << error;
  EXPECT_EQ(b.GetPixel(0, 0), clRed);
  EXPECT_EQ(b.GetPixel(0, 1), clBlue);
}

TEST(BmpRead, Rle8AndRle4Decode) {
  // 4 × 2, bottom-up: row 1 (top) 1 1 2 2, row 0 (bottom) 0 1 0 1.
  BmpBuilder r8(4, 2, 8, 1, 3, 54 + 12);
  for (TColor c : {clBlack, clRed, clLime}) r8.U8(GetBValue(c)), r8.U8(GetGValue(c)), r8.U8(GetRValue(c)), r8.U8(0);
  const Bytes data8 = {0, 4, 0, 1, 0, 1, 0, 0,  // absolute run 0 1 0 1, end of line
                       2, 1, 2, 2, 0, 1};       // run 1 1, run 2 2, end of bitmap
  r8.b.insert(r8.b.end(), data8.begin(), data8.end());
  Bitmap b;
  std::string error;
  ASSERT_TRUE(ReadBmp(r8.b, b, &error)) << error;
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(b.GetPixel(0, 0), clRed);
  EXPECT_EQ(b.GetPixel(3, 0), clLime);
  EXPECT_EQ(b.GetPixel(0, 1), clBlack);
  EXPECT_EQ(b.GetPixel(1, 1), clRed);

  BmpBuilder r4(4, 1, 4, 2, 2, 54 + 8);
  for (TColor c : {clBlack, clWhite}) r4.U8(GetBValue(c)), r4.U8(GetGValue(c)), r4.U8(GetRValue(c)), r4.U8(0);
  const Bytes data4 = {4, 0x10, 0, 1};  // alternating 1 0 1 0
  r4.b.insert(r4.b.end(), data4.begin(), data4.end());
  ASSERT_TRUE(ReadBmp(r4.b, b, &error)) << error;
  EXPECT_EQ(b.GetPixel(0, 0), clWhite);
  EXPECT_EQ(b.GetPixel(1, 0), clBlack);
  EXPECT_EQ(b.GetPixel(2, 0), clWhite);
}

// Compressed files of the BMP suite (written by another program) give the
// pixels of the same picture stored uncompressed; where their data skips
// pixels (delta and early line ends), those have the first colour.
TEST(BmpRead, CompressedSuiteFilesGiveThePixelsOfTheirUncompressedTwins) {
  const std::string suite = std::string(QZ_SHARED_TESTDATA) + "/images/bmp/";
  struct Case {
    const char* compressed;
    const char* twin;
    bool skips;
  };
  const Case cases[] = {{"bmpsuite-good/pal8rle.bmp", "bmpsuite-good/pal8.bmp", false},
                        {"bmpsuite-good/pal4rle.bmp", "bmpsuite-good/pal4.bmp", false},
                        {"bmpsuite-questionable/pal8rletrns.bmp", "bmpsuite-good/pal8.bmp", true},
                        {"bmpsuite-questionable/pal4rletrns.bmp", "bmpsuite-good/pal4.bmp", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compressed);
    if (!std::filesystem::exists(suite + c.compressed)) GTEST_SKIP() << "outside test file missing: " << c.compressed;
    Bitmap rle, twin;
    std::string error;
    ASSERT_TRUE(rle.LoadFromFile(suite + c.compressed, &error)) << error;
    ASSERT_TRUE(twin.LoadFromFile(suite + c.twin, &error)) << error;
    ASSERT_EQ(rle.Width(), twin.Width());
    ASSERT_EQ(rle.Height(), twin.Height());
    ASSERT_FALSE(rle.Palette().empty());
    const TColor first = rle.Palette()[0];
    int same = 0, skipped = 0;
    for (int y = 0; y < rle.Height(); ++y)
      for (int x = 0; x < rle.Width(); ++x) {
        const TColor p = rle.GetPixel(x, y), q = twin.GetPixel(x, y);
        if (p == q) {
          ++same;
        } else if (c.skips && p == first) {
          ++skipped;
        } else {
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << p << " for " << q;
        }
      }
    EXPECT_EQ(same + skipped, rle.Width() * rle.Height());
    if (c.skips) {
      EXPECT_GT(skipped, 0);
    }
  }
}

TEST(BmpRead, SixteenBitFiveFiveFive) {
  BmpBuilder f(2, 1, 16, 0, 0, 54);
  f.U16(0x7C00), f.U16(0x001F);  // pure red, pure blue
  Bitmap b;
  std::string error;
  ASSERT_TRUE(ReadBmp(f.b, b, &error)) << error;
  EXPECT_EQ(b.GetPixel(0, 0), clRed);
  EXPECT_EQ(b.GetPixel(1, 0), clBlue);
}

TEST(BmpRead, EveryTruncationIsRefusedWithAMessage) {
  Bitmap src(9, 5, TPixelFormat::pf8bit);
  for (int x = 0; x < 9; ++x) src.SetPixel(x, 2, RGB(x * 20, 0, 0));
  const Bytes file = WriteBmp(src);
  for (size_t n = 0; n < file.size(); ++n) {
    Bitmap b(3, 3);
    std::string error;
    EXPECT_FALSE(ReadBmp(std::span(file.data(), n), b, &error)) << n;
    EXPECT_FALSE(error.empty()) << n;
    EXPECT_EQ(b.Width(), 3) << "a refused file leaves the image as it was";
  }
}

struct Malformed {
  const char* name;
  int width, height;
  unsigned bpp, compression;
  std::uint32_t off_bits;
  const char* message;  // part of the expected error
};

class BmpMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(BmpMalformed, IsRefusedClearly) {
  const Malformed& m = GetParam();
  BmpBuilder f(m.width, m.height, m.bpp, m.compression, 0, m.off_bits);
  f.b.resize(f.b.size() + 64, 0);
  Bitmap b;
  std::string error;
  EXPECT_FALSE(ReadBmp(f.b, b, &error));
  EXPECT_NE(error.find(m.message), std::string::npos) << error;
  EXPECT_TRUE(b.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpMalformed,
    ::testing::Values(Malformed{"zero_width", 0, 4, 24, 0, 54, "zero or negative"},
                      Malformed{"bad_depth", 4, 4, 7, 0, 54, "bits per pixel"},
                      // Claims a gigapixel image: refused before anything is allocated.
                      Malformed{"huge", 100000, 100000, 24, 0, 54, "too large"},
                      Malformed{"data_past_end", 4, 4, 24, 0, 100000, "truncated"},
                      Malformed{"rle_on_24_bits", 4, 4, 24, 1, 54, "RLE8"},
                      Malformed{"unknown_compression", 4, 4, 24, 9, 54, "compression"}),
    [](const auto& info) { return std::string(info.param.name); });

#if defined(__SANITIZE_ADDRESS__)
#define QZ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_UNDER_ASAN 1
#endif
#endif

// A header that claims the largest image the reader takes (8192 x 8192,
// 256 MiB of pixels) over 64 bytes of data is refused as cut short before
// the image is made: read in a child process whose address space may grow
// by no more than 64 MiB, where making the image would fail. Compressed
// data is walked whole first: runs that stop before the end of the bitmap
// are refused the same way.
TEST(BmpRead, AHugeImageOverAFewBytesIsRefusedWithoutMakingTheImage) {
#ifdef QZ_UNDER_ASAN
  GTEST_SKIP() << "an address-space limit and the sanitizer's shadow memory do not mix";
#else
  struct Case {
    int height;
    unsigned bpp, compression;
  };
  for (const Case& c : {Case{8192, 24, 0}, Case{-8192, 24, 0},  // bottom-up and top-down
                        Case{8192, 8, 1}, Case{8192, 4, 2}}) {    // RLE8, RLE4
    SCOPED_TRACE(c.compression);
    SCOPED_TRACE(c.height);
    BmpBuilder f(8192, c.height, c.bpp, c.compression, 2, 54 + 8);
    f.U32(0), f.U32(0x00FFFFFF);  // the colours of the indexed kinds
    // A few runs of 255 pixels and ends of lines, with no end of bitmap.
    for (int k = 0; k < 16; ++k) {
      f.U8(k % 4 == 3 ? 0 : 255);
      f.U8(k % 4 == 3 ? 0 : 1);
    }
    f.U32(0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The address space now in use, from /proc/self/statm (pages).
      unsigned long pages = 0;
      if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
      }
      if (pages == 0) _exit(4);
      const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (64u << 20);
      const rlimit r{limit, limit};
      if (setrlimit(RLIMIT_AS, &r) != 0) _exit(4);
      try {
        Bitmap b;
        std::string error;
        const bool read = ReadBmp(f.b, b, &error);
        _exit(!read && error.find("truncated") != std::string::npos && b.Empty() ? 0 : 1);
      } catch (const std::bad_alloc&) {
        _exit(3);
      }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reading child died: status " << status;
    EXPECT_NE(WEXITSTATUS(status), 3) << "the reader tried to make the image";
    EXPECT_NE(WEXITSTATUS(status), 4) << "the child could not limit its address space";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "not refused as cut short";
  }
#endif
}

TEST(BmpRead, RefusesWhatIsNotABitmap) {
  const Bytes text = {'h', 'e', 'l', 'l', 'o'};
  Bitmap b;
  std::string error;
  EXPECT_FALSE(b.LoadFromMemory(text, &error));
  EXPECT_EQ(error, "Not a BMP or JPEG image");
}

}  // namespace
}  // namespace platform
