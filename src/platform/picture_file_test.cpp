// Picture files by extension: the formats read through the library decode to
// the pixels of the same picture written by another program as BMP.
#include "platform/picture_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "support/scratch_folder.h"

#include <zlib.h>

namespace platform {
namespace {

std::string Fixture(const std::string& name) { return std::string(QZ_SOURCE_DIR) + "/src/platform/testdata/pictures/" + name; }
std::string Suite(const std::string& name) {
  return std::string(QZ_SHARED_TESTDATA) + "/images/bmp/bmpsuite-good/" + name;
}

// Largest difference of one colour channel over the whole picture.
int MaxChannelDifference(const Bitmap& a, const Bitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TColor p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      for (int shift = 0; shift <= 16; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
    }
  return worst;
}

TEST(PictureFile, EachFormatGivesThePixelsOfTheSamePictureAsBmp) {
  struct Case {
    const char* File;
    std::string Truth;  // the same picture as a BMP
    int Tolerance;
  };
  const Case cases[] = {
      {"rgb24.png", Suite("rgb24.bmp"), 0},
      {"pal8.gif", Suite("pal8.bmp"), 0},
      {"twosizes.ico", Fixture("icon48.bmp"), 0},  // the largest image of the icon
      {"half.png", Fixture("half_on_face.bmp"), 1},  // laid over the dialog face
      {"rgb24.tif", Suite("rgb24.bmp"), 0},            // LZW-compressed RGB
      {"pal8.tif", Suite("pal8.bmp"), 0},              // uncompressed, with a palette
  };
  std::string missing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    if (!std::filesystem::exists(c.Truth)) {
      missing += " " + c.Truth;
      continue;
    }
    Bitmap truth, read;
    ASSERT_TRUE(truth.LoadFromFile(c.Truth));
    std::string error;
    ASSERT_TRUE(ReadPictureFile(Fixture(c.File), read, &error)) << error;
    ASSERT_EQ(read.Width(), truth.Width());
    ASSERT_EQ(read.Height(), truth.Height());
    EXPECT_LE(MaxChannelDifference(read, truth), c.Tolerance);
  }
  if (!missing.empty()) GTEST_SKIP() << "shared test data missing:" << missing;
}

TEST(PictureFile, TheExtensionChoosesTheReaderNotTheContent) {
  const qz::testing::ScratchFolder scratch("picture-file");
  const std::filesystem::path& dir = scratch.path();
  auto copy = [&](const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, dir / to, std::filesystem::copy_options::overwrite_existing);
    return (dir / to).string();
  };
  Bitmap out(3, 2);
  std::string error;
  // A PNG named .gif or .bmp is no picture of that kind; the bitmap stays.
  for (const char* name : {"png.gif", "png.bmp", "png.jpg", "png.tif"}) {
    EXPECT_FALSE(ReadPictureFile(copy(Fixture("rgb24.png"), name), out, &error)) << name;
    EXPECT_EQ(out.Width(), 3) << name;
  }
  // Upper-case extensions are the same formats; unknown ones are refused.
  EXPECT_TRUE(ReadPictureFile(copy(Fixture("rgb24.png"), "UPPER.PNG"), out, &error)) << error;
  EXPECT_EQ(out.Width(), 127);
  Bitmap keep(3, 2);
  EXPECT_FALSE(ReadPictureFile(copy(Fixture("rgb24.png"), "picture.tga"), keep, &error));
  EXPECT_NE(error.find(".tga"), std::string::npos);
  EXPECT_FALSE(ReadPictureFile(copy(Fixture("rgb24.png"), "noextension"), keep, &error));
  EXPECT_FALSE(ReadPictureFile((dir / "missing.png").string(), keep, &error));
  EXPECT_EQ(keep.Width(), 3);
  for (const char* e : {".bmp", "JPG", ".jpeg", ".png", ".Gif", "ico", ".tif", ".TIFF"})
    EXPECT_TRUE(IsPictureFileExtension(e)) << e;
  for (const char* e : {"", ".", ".tga", ".wmf", ".pngx"}) EXPECT_FALSE(IsPictureFileExtension(e)) << e;
}

// Without the library's decoder installed (a program that links no Qt GUI)
// the library's formats are refused with the reason and the bitmap kept;
// the own BMP codec still reads. Installing it again reads the PNG.
TEST(PictureFile, WithoutTheLibraryDecoderItsFormatsAreRefused) {
  struct Restore {
    ~Restore() { UsePictureLibrary(); }
  } restore;
  SetPictureDecoder(nullptr);
  Bitmap keep(3, 2);
  std::string error;
  EXPECT_FALSE(ReadPictureFile(Fixture("rgb24.png"), keep, &error));
  EXPECT_EQ(error, "No reader for pictures of the format png");
  EXPECT_EQ(keep.Width(), 3);
  EXPECT_TRUE(IsPictureFileExtension(".png"));
  EXPECT_TRUE(ReadPictureFile(Fixture("icon48.bmp"), keep, &error)) << error;
  UsePictureLibrary();
  Bitmap read;
  EXPECT_TRUE(ReadPictureFile(Fixture("rgb24.png"), read, &error)) << error;
  EXPECT_EQ(read.Width(), 127);
}

TEST(PictureFile, DamagedAndOversizedPicturesAreRefused) {
  std::ifstream in(Fixture("rgb24.png"), std::ios::binary);
  std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(png.size(), 100u);
  Bitmap out(3, 2);
  // Cut inside the image data.
  const std::vector<std::uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  EXPECT_FALSE(ReadPictureBytes(".png", cut, out));
  EXPECT_FALSE(ReadPictureBytes(".png", {}, out));
  // A sound header that claims 40000 x 40000 pixels: refused before any
  // pixel is decoded.
  std::vector<std::uint8_t> huge = png;
  const std::uint8_t side[4] = {0x00, 0x00, 0x9C, 0x40};
  std::copy(side, side + 4, huge.begin() + 16);
  std::copy(side, side + 4, huge.begin() + 20);
  const uLong crc = crc32(crc32(0, nullptr, 0), huge.data() + 12, 17);
  for (int i = 0; i < 4; ++i) huge[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  std::string error;
  EXPECT_FALSE(ReadPictureBytes(".png", huge, out, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_EQ(out.Width(), 3) << "a refused picture leaves the bitmap as it was";
  // A chunk after the image data that claims more bytes than the file holds
  // (2 GB here) is refused as damaged, not read.
  std::vector<std::uint8_t> overlong = png;
  const std::uint8_t chunk[] = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'k', 0, 'v'};
  overlong.insert(overlong.end() - 12, chunk, chunk + sizeof chunk);
  error.clear();
  EXPECT_FALSE(ReadPictureBytes(".png", overlong, out, &error));
  EXPECT_EQ(error, "The picture file is damaged");
  // TIFF and GIF files cut short, or holding only their headers, are refused
  // with the reader's reason; the bitmap stays as it was.
  for (const char* name : {"rgb24.tif", "pal8.tif", "pal8.gif"}) {
    SCOPED_TRACE(name);
    std::ifstream f(Fixture(name), std::ios::binary);
    const std::vector<std::uint8_t> whole((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::string ext = std::string(name).substr(std::string(name).rfind('.'));
    for (std::size_t keepBytes : {whole.size() / 3, std::size_t(16), std::size_t(4)}) {
      Bitmap untouched(3, 2);
      std::string why;
      EXPECT_FALSE(ReadPictureBytes(ext, std::span(whole.data(), keepBytes), untouched, &why)) << keepBytes;
      EXPECT_FALSE(why.empty());
      EXPECT_EQ(untouched.Width(), 3);
    }
  }
  // The limit is the caller's: a drawing's picture may be larger than a
  // dialog's.
  {
    std::ifstream f(Fixture("rgb24.tif"), std::ios::binary);
    const std::vector<std::uint8_t> tif((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Bitmap small;
    EXPECT_FALSE(ReadPictureBytes(".tif", tif, small, &error, 127 * 64 - 1));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_TRUE(ReadPictureBytes(".tif", tif, small, &error, 127 * 64)) << error;
  }
  // Bytes after the end chunk are not looked at.
  std::vector<std::uint8_t> trailing = png;
  trailing.insert(trailing.end(), chunk, chunk + sizeof chunk);
  EXPECT_TRUE(ReadPictureBytes(".png", trailing, out, &error)) << error;
}

}  // namespace
}  // namespace platform
