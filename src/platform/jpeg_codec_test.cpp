#include "platform/jpeg_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/shell_open.h"
#include "support/scratch_folder.h"

namespace platform {
namespace {

Bitmap Picture(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(x * 255 / w, y * 255 / h, (x + y) % 2 ? 60 : 70));
  return b;
}

double MeanError(const Bitmap& a, const Bitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TColor p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      sum += std::abs(int(GetRValue(p)) - int(GetRValue(q))) + std::abs(int(GetGValue(p)) - int(GetGValue(q))) +
             std::abs(int(GetBValue(p)) - int(GetBValue(q)));
    }
  return sum / (3.0 * a.Width() * a.Height());
}

// The outside JPEGs (Pillow's and libjpeg-turbo's samples) decode at the
// pixel size ImageMagick's identify gives. A file identify reads only with
// a warning (cut short, junk before a marker) may be decoded or refused; one
// identify cannot read (12-bit samples) must be refused with a message.
TEST(Jpeg, OutsideFilesDecodeAtTheSizeIdentifyGives) {
  const std::filesystem::path root = QZ_SHARED_TESTDATA "/images/jpeg";
  const std::string identify = FindProgram("identify");
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "outside test files missing: " << root;
  if (identify.empty()) GTEST_SKIP() << "ImageMagick's identify missing: it is the oracle";
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (e.is_regular_file() && (ext == ".jpg" || ext == ".jpeg")) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  const qz::testing::ScratchFolder folder("jpeg-identify");
  int decoded = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const auto out = folder / "size.txt", err = folder / "messages.txt";
    // ImageMagick keeps any files of its own in the scratch folder.
    const auto r = RunProgram({"/bin/sh", "-c",
                               "MAGICK_TEMPORARY_PATH=\"$4\" exec \"$0\" -format '%w %h' \"$1[0]\" > \"$2\" 2> \"$3\"",
                               identify, file.string(), out.string(), err.string(), folder.path().string()});
    int w = 0, h = 0;
    std::ifstream(out) >> w >> h;
    std::ifstream errIn(err);
    const std::string messages((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
    const bool unreadable = !r.ok || w <= 0 || h <= 0 || messages.find("error/") != std::string::npos;
    const bool damaged = messages.find("Premature end") != std::string::npos ||
                         messages.find("Corrupt JPEG") != std::string::npos;
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bitmap b;
    std::string error;
    const bool read = ReadJpeg(bytes, b, &error);
    if (unreadable) {
      EXPECT_FALSE(read) << "identify: " << messages;
      EXPECT_FALSE(error.empty());
      continue;
    }
    if (!damaged) {
      EXPECT_TRUE(read) << error;
    }
    if (!read) continue;
    ++decoded;
    EXPECT_EQ(b.Width(), w);
    EXPECT_EQ(b.Height(), h);
  }
  EXPECT_GE(decoded, 10);
}

TEST(Jpeg, SavesAndLoadsBackClose) {
  const Bitmap src = Picture(41, 29);
  std::vector<std::uint8_t> file;
  std::string error;
  ASSERT_TRUE(WriteJpeg(src, 90, file, &error)) << error;
  ASSERT_TRUE(LooksLikeJpeg(file));
  Bitmap back;
  ASSERT_TRUE(ReadJpeg(file, back, &error)) << error;
  EXPECT_EQ(back.Width(), 41);
  EXPECT_EQ(back.Height(), 29);
  EXPECT_EQ(back.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_LT(MeanError(src, back), 4.0);

  // Through files, with the encoder's default quality; chosen by content.
  const qz::testing::ScratchFolder folder("jpeg");
  const auto path = folder / "codec_test.jpg";
  ASSERT_TRUE(src.SaveJpegToFile(path, 75, &error)) << error;
  Bitmap loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path, &error)) << error;
  EXPECT_EQ(loaded.Width(), 41);
  EXPECT_LT(MeanError(src, loaded), 8.0);
}

// A capture made black and white stays so in its JPEG file, even where
// colours were drawn on it afterwards.
TEST(Jpeg, ImagesOfFewColoursAreSavedInTheirColours) {
  Bitmap b(32, 32);
  b.SetMonochrome(true);
  b.GetCanvas().Brush.Color = RGB(230, 200, 40);  // bright: white in black and white
  b.GetCanvas().Pen.Color = RGB(90, 0, 0);        // dark: black
  b.GetCanvas().Rectangle(0, 0, 32, 32);
  std::vector<std::uint8_t> file;
  std::string error;
  ASSERT_TRUE(WriteJpeg(b, 95, file, &error)) << error;
  Bitmap back;
  ASSERT_TRUE(ReadJpeg(file, back, &error)) << error;
  const TColor inside = back.GetPixel(16, 16), edge = back.GetPixel(0, 16);
  EXPECT_GT(GetRValue(inside) + GetGValue(inside) + GetBValue(inside), 3 * 240u);
  EXPECT_LT(GetRValue(edge) + GetGValue(edge) + GetBValue(edge), 3 * 60u);
  EXPECT_NEAR(int(GetRValue(inside)), int(GetBValue(inside)), 8) << "no colour left";
}

TEST(Jpeg, TruncatedFilesAreRefusedWithAMessage) {
  std::vector<std::uint8_t> file;
  std::string error;
  ASSERT_TRUE(WriteJpeg(Picture(64, 48), 80, file, &error));
  for (size_t n = 0; n < file.size(); n += 7) {
    Bitmap b(2, 2);
    EXPECT_FALSE(ReadJpeg(std::span(file.data(), n), b, &error)) << n;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(b.Width(), 2) << "a refused file leaves the image as it was";
  }
  // Cut inside the compressed scan: libjpeg would pad it out with grey.
  Bitmap b;
  EXPECT_FALSE(ReadJpeg(std::span(file.data(), file.size() * 9 / 10), b, &error));
  EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

TEST(Jpeg, DamagedDataIsRefused) {
  std::vector<std::uint8_t> file;
  std::string error;
  ASSERT_TRUE(WriteJpeg(Picture(16, 16), 80, file, &error));
  std::vector<std::uint8_t> broken(file.begin(), file.begin() + 20);
  broken.resize(file.size(), 0xAB);  // headers cut by garbage
  Bitmap b;
  EXPECT_FALSE(ReadJpeg(broken, b, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(b.Empty());

  const std::vector<std::uint8_t> not_jpeg = {0xFF, 0xD9, 0xFF};
  EXPECT_FALSE(ReadJpeg(not_jpeg, b, &error));
  EXPECT_NE(error.find("not a JPEG"), std::string::npos) << error;

  EXPECT_FALSE(WriteJpeg(Bitmap(), 75, file, &error));
}

}  // namespace
}  // namespace platform
