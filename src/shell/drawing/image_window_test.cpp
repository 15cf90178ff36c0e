// Raster images as a user handles them in the running program: the edit
// tab's picture buttons, clicks on the drawing window, the picture chosen
// in the open dialog; then the drawing saved, opened again and painted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/drawing/draw_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;

const std::string kImages = std::string(QZ_SHARED_TESTDATA) + "/images/";

class ImageWindow : public testing_support::DrawWindowTest {};

TEST_F(ImageWindow, InsertedMovedResizedSavedReopenedAndDrawn) {
  TMDIChild& doc = NewDrawing();
  // A file that is no picture at all is reported once and adds nothing.
  const std::string broken = Path("broken.jpg");
  { std::FILE* f = std::fopen(broken.c_str(), "wb"); std::fputs("not a picture", f); std::fclose(f); }
  StartCommand(kEditTab, "SetPicButton");
  EXPECT_EQ(form().CurrentCommand, 6200);
  EXPECT_EQ(Prompt(), Jp("挿入位置を入力して下さい"));
  responder().QueueDialogText(broken);
  Type("0,0");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, Jp("画像ファイルを読み込めません。"));
  EXPECT_EQ(doc.ElementCount, 0);
  // A BMP whose headers are whole but whose rows end early (8 x 8 pixels of
  // 24 bits, 192 bytes of rows, 100 there) is damaged: the same message.
  {
    std::string b(54 + 100, '\0');
    const std::uint32_t fields[][2] = {{2, 54 + 192}, {10, 54}, {14, 40}, {18, 8}, {22, 8}, {38, 3780}};
    b[0] = 'B', b[1] = 'M', b[26] = 1, b[28] = 24;
    for (const auto& f : fields)
      for (int k = 0; k < 4; ++k) b[f[0] + k] = static_cast<char>((f[1] >> (8 * k)) & 0xFF);
    const std::string cut = Path("cut.bmp");
    std::FILE* f = std::fopen(cut.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    responder().QueueDialogText(cut);
    Type("0,0");
    ASSERT_EQ(responder().shown.size(), 2u);
    EXPECT_EQ(responder().shown[1].text, Jp("画像ファイルを読み込めません。"));
    EXPECT_EQ(doc.ElementCount, 0);
  }

  // pal8.bmp: 127 x 64 pixels at 2835 pixels per metre (72 DPI).
  const std::string picture = kImages + "bmp/bmpsuite-good/pal8.bmp";
  if (!std::filesystem::exists(picture) || !std::filesystem::exists(kImages + "jpeg/libjpeg-turbo/testorig.jpg"))
    GTEST_SKIP() << "shared test data missing: " << kImages;
  responder().QueueDialogText(picture);
  Type("10,20");
  ASSERT_EQ(doc.ElementCount, 1);
  const tgDrawBase& e = doc.Elements[0];
  EXPECT_EQ(e.Kind, EK_IMAGE);
  EXPECT_EQ(e.Image.Dpi, 72);
  EXPECT_EQ(e.Image.WidthPx, 127);
  EXPECT_DOUBLE_EQ(e.Image.X2, 10 + 127 * 25.4 / 72);
  EXPECT_DOUBLE_EQ(e.Image.Y2, 20 + 64 * 25.4 / 72);
  Surface().Repaint();

  StartCommand(kEditTab, "MovePicButton");
  EXPECT_EQ(Prompt(), Jp("移動する画像を選択して下さい"));
  ClickAt(10, 30);  // on its left edge
  EXPECT_EQ(Prompt(), Jp("移動先座標を入力して下さい"));
  Type("0,0");
  EXPECT_DOUBLE_EQ(doc.Elements[0].Image.X1, 0);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Image.Y2, 64 * 25.4 / 72);

  StartCommand(kEditTab, "ResizePicButton");
  ClickAt(0, 10);
  EXPECT_EQ(Prompt(), Jp("対角を入力して下さい"));
  ClickAt(80, 40);
  EXPECT_NEAR(doc.Elements[0].Image.X2, Clicked(80, 40).x, 1e-9);
  EXPECT_NEAR(doc.Elements[0].Image.Y2, Clicked(80, 40).y, 1e-9);

  StartCommand(kEditTab, "ResizePic2Button");
  ClickAt(0, 10);
  EXPECT_EQ(Prompt(), Jp("対辺を入力して下さい"));
  ClickAt(127, 200);  // wide and high: the width follows the height
  const ImageBody& r = doc.Elements[0].Image;
  EXPECT_NEAR((r.Y2 - r.Y1) / (r.X2 - r.X1), 64.0 / 127.0, 1e-12);

  StartCommand(kEditTab, "ChangePiclButton");
  responder().QueueDialogText(kImages + "jpeg/libjpeg-turbo/testorig.jpg");
  ClickAt(0, 10);
  EXPECT_EQ(doc.Elements[0].Image.WidthPx, 227);
  EXPECT_EQ(doc.Elements[0].Image.Dpi, 96);

  const ImageBody kept = doc.Elements[0].Image;
  TMDIChild* back = SaveCloseAndReopen("picture.ra8");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->ElementCount, 1);
  const tgDrawBase& b = back->Elements[0];
  EXPECT_EQ(b.Kind, EK_IMAGE);
  EXPECT_EQ(back->ElementString(b.Str1), kImages + "jpeg/libjpeg-turbo/testorig.jpg");
  EXPECT_DOUBLE_EQ(b.Image.X2, kept.X2);
  EXPECT_DOUBLE_EQ(b.Image.Y2, kept.Y2);
  EXPECT_EQ(b.Image.HeightPx, 149);
  // The picture is painted over its rectangle.
  Surface().Repaint();
  int inked = 0;
  for (int i = 1; i < 10; ++i)
    for (int j = 1; j < 10; ++j)
      inked += InkAt(kept.X1 + (kept.X2 - kept.X1) * i / 10, kept.Y1 + (kept.Y2 - kept.Y1) * j / 10) ? 1 : 0;
  EXPECT_GT(inked, 70);
}

}  // namespace
}  // namespace qz
