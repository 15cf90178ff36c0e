#include "commands/draw/image_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands/draw/draw_test_fixture.h"

namespace qz {
namespace {

using testing::DrawTest;

const std::string kImages = std::string(QZ_SHARED_TESTDATA) + "/images/";

// A 24-bit BMP file: its two headers and its rows of black pixels.
std::string BmpFile(std::int32_t width, std::int32_t height, std::int32_t ppm) {
  const std::size_t stride = (static_cast<std::size_t>(std::max(width, 0)) * 3 + 3) / 4 * 4;
  const std::size_t rows = static_cast<std::size_t>(height < 0 ? -std::int64_t(height) : height);
  std::string b(54 + stride * rows, '\0');
  b[0] = 'B', b[1] = 'M';
  auto put = [&b](std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); };  // little-endian
  put(2, static_cast<std::int32_t>(b.size()));
  put(10, 54);
  put(14, 40);
  put(18, width);
  put(22, height);
  b[26] = 1;   // planes
  b[28] = 24;  // bits per pixel
  put(38, ppm);
  put(42, ppm);
  return b;
}

TEST(PictureInfo, ResolutionAndSizeFromTheHeaderOrTheDecodedJpeg) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    int dpi, width, height;
  };
  const Case cases[] = {
      {"a.bmp", BmpFile(960, 480, 3780), true, 96, 960, 480},
      {"a.BmP", BmpFile(10, 20, 2835), true, 72, 10, 20},
      {"a.bmp", BmpFile(10, 20, 0), true, 96, 10, 20},
      {"a.bmp", BmpFile(10, 20, 400000), true, 96, 10, 20},  // 10160 DPI
      {"a.bmp", BmpFile(10, 20, 393710), true, 10000, 10, 20},  // 10000.2 DPI, truncated first
      {"a.bmp", BmpFile(10, 20, 394), true, 10, 10, 20},        // 10.0076 DPI
      {"a.bmp", BmpFile(1, 1, 3780), true, 96, 1, 1},
      {"a.bmp", BmpFile(60000, 1, 3780), true, 96, 60000, 1},
      {"a.bmp", BmpFile(7, -5, 3780), true, 96, 7, 5},  // top-down
      {"a.bmp", BmpFile(0, 5, 3780), false, 0, 0, 0},
      {"a.bmp", BmpFile(5, 5, 3780).substr(0, 53), false, 0, 0, 0},
      // Headers intact, pixels cut short: damaged, not a picture of invented pixels.
      {"a.bmp", BmpFile(5, 5, 3780).substr(0, 54), false, 0, 0, 0},
      {"a.bmp", BmpFile(5, 5, 3780).substr(0, 54 + 16 * 5 - 1), false, 0, 0, 0},
      {"a.bmp", BmpFile(5, -5, 3780).substr(0, 54 + 16 * 2), false, 0, 0, 0},
      {"a.png", BmpFile(5, 5, 3780), false, 0, 0, 0},
      {"a.jpg", "not a picture", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PictureInfo info;
    ASSERT_EQ(PictureInfoFromBytes(c.name, c.bytes, info), c.ok) << c.name << " " << c.width;
    if (!c.ok) continue;
    EXPECT_EQ(info.Dpi, c.dpi) << c.width;
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);
  }
}

TEST(PictureInfo, OutsideSampleFiles) {
  if (!std::filesystem::is_directory(kImages)) GTEST_SKIP() << "shared test data missing: " << kImages;
  struct Case {
    const char* file;
    int dpi, width, height;
  };
  // Sizes and resolutions as `file` and the BMP suite's own description give them.
  const Case cases[] = {
      {"bmp/bmpsuite-good/pal8.bmp", 72, 127, 64},
      {"bmp/bmpsuite-good/pal8-0.bmp", 96, 127, 64},
      {"bmp/bmpsuite-good/pal8topdown.bmp", 72, 127, 64},
      {"bmp/bmpsuite-good/pal8os2.bmp", 96, 127, 64},
      {"jpeg/libjpeg-turbo/testorig.jpg", 96, 227, 149},
  };
  for (const Case& c : cases) {
    PictureInfo info;
    ASSERT_TRUE(ReadPictureInfo(kImages + c.file, info)) << c.file;
    EXPECT_EQ(info.Dpi, c.dpi) << c.file;
    EXPECT_EQ(info.Width, c.width) << c.file;
    EXPECT_EQ(info.Height, c.height) << c.file;
  }
  PictureInfo info;
  EXPECT_FALSE(ReadPictureInfo(kImages + "no such.bmp", info));
  // The suite's file that ends 800 bytes into its pixel rows, headers whole.
  EXPECT_FALSE(ReadPictureInfo(kImages + "bmp/bmpsuite-bad/shortfile.bmp", info));
}

class Images : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    testing::LoadLanguageTexts(MainForm->MessageTable, "draw-images");
    folder_ = std::filesystem::temp_directory_path() /
              ("qz_images_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    DrawTest::TearDown();
  }
  std::string Bmp(const std::string& name, std::int32_t w, std::int32_t h, std::int32_t ppm) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << BmpFile(w, h, ppm);
    return path;
  }
  int Insert(double x, double y, const std::string& path) {
    Start(6200);
    responder().QueueDialogText(path);
    Click(x, y);
    return Count() - 1;
  }
  std::filesystem::path folder_;
};

TEST_F(Images, InsertedAtItsResolutionOrRefused) {
  const std::string big = Bmp("big.bmp", 960, 480, 3780);
  Start(6200);
  EXPECT_EQ(Prompt(), "挿入位置を入力して下さい");
  responder().QueueDialogText(big);
  Click(10, 20);
  ASSERT_EQ(Count(), 1);
  const tgDrawBase& e = el(0);
  EXPECT_EQ(e.Kind, EK_IMAGE);
  EXPECT_EQ(e.Color, 26);
  EXPECT_DOUBLE_EQ(e.Image.X2, 264);
  EXPECT_DOUBLE_EQ(e.Image.Y2, 147);
  EXPECT_EQ(e.Image.Dpi, 96);
  EXPECT_EQ(doc().ElementString(e.Str1), big);
  EXPECT_EQ(Prompt(), "挿入位置を入力して下さい");

  const int shown = static_cast<int>(responder().shown.size());
  Insert(0, 0, Bmp("short.bmp", 5, 5, 0));
  std::filesystem::resize_file(folder_ / "short.bmp", 20);
  Insert(0, 0, (folder_ / "short.bmp").string());
  Insert(0, 0, (folder_ / "missing.jpg").string());
  std::filesystem::resize_file(folder_ / "big.bmp", 54 + 2880 * 200);  // cut inside its rows
  Insert(0, 0, big);
  EXPECT_EQ(static_cast<int>(responder().shown.size()), shown + 3);  // once each
  EXPECT_EQ(Messages().back(), "画像ファイルを読み込めません。");
  const int beeps = Beeps();
  Insert(0, 0, (folder_ / "picture.png").string());
  EXPECT_EQ(Beeps(), beeps + 1);
  Start(6200);
  Click(0, 0);  // the dialog left: nothing
  EXPECT_EQ(Count(), 2);  // the first one and the 5 x 5 picture
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(1));
}

TEST_F(Images, MovedGivenAnotherFileAndResized) {
  const int i = Insert(10, 20, Bmp("a.bmp", 100, 100, 3780));
  const double side = 100 * 25.4 / 96;
  Start(6210);
  EXPECT_EQ(Prompt(), "移動する画像を選択して下さい");
  Pick(i, 11, 21);
  At(CE_VALUE, 50, 60);  // a typed pair is taken
  EXPECT_DOUBLE_EQ(el(i).Image.X1, 50);
  EXPECT_DOUBLE_EQ(el(i).Image.Y2, 60 + side);

  Start(6220);
  Pick(i, 51, 61);
  responder().QueueDialogText(Bmp("b.bmp", 200, 50, 2835));
  Start(6220);
  Pick(i, 51, 61);
  EXPECT_EQ(el(i).Image.WidthPx, 200);
  EXPECT_EQ(el(i).Image.Dpi, 72);
  EXPECT_DOUBLE_EQ(el(i).Image.X2, 50 + side);  // the rectangle stays
  EXPECT_NE(doc().ElementString(el(i).Str1).find("b.bmp"), std::string::npos);

  Start(6230);
  Pick(i, 51, 61);
  const int beeps = Beeps();
  At(CE_VALUE, 100, 100);  // typed: beeps
  Click(40, 100);          // left of the first corner: beeps
  EXPECT_EQ(Beeps(), beeps + 2);
  Click(90, 70);
  EXPECT_DOUBLE_EQ(el(i).Image.X2, 90);
  EXPECT_DOUBLE_EQ(el(i).Image.Y2, 70);
  EXPECT_TRUE(PreviewsBalanced());

  // 200 x 50 pixels: a = 0.25; the first corner is (50, 60).
  Start(6240);
  Pick(i, 51, 61);
  Click(90, 100);  // a < 40/40: the width follows the height
  EXPECT_DOUBLE_EQ(el(i).Image.Y2, 100);
  EXPECT_DOUBLE_EQ(el(i).Image.X2, 210);
  Start(6240);
  Pick(i, 51, 61);
  Click(150, 62);  // a > 2/100: the height follows the width
  EXPECT_DOUBLE_EQ(el(i).Image.X2, 150);
  EXPECT_DOUBLE_EQ(el(i).Image.Y2, 85);
  Start(6240);
  Pick(i, 51, 61);
  Click(90, 70);  // exactly the proportions: the second branch, x2 = P.x
  EXPECT_DOUBLE_EQ(el(i).Image.X2, 90);
  EXPECT_DOUBLE_EQ(el(i).Image.Y2, 70);
  doc().UndoStep();
  EXPECT_DOUBLE_EQ(el(i).Image.X2, 150);
}

}  // namespace
}  // namespace qz
