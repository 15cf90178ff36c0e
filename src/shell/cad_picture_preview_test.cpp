// File > Open through the real main window: moving over DWG and DWF files
// shows the CAD library's picture of each in the open dialog's preview; a
// file the library cannot read keeps what was shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "cadlib/ci_draw.h"
#include "cadlib/ci_dxf_reader.h"
#include "cadlib/ci_shx_text.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "shell/main_form.h"
#include "shell/program_window_fixture.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

int PreviewInk(const platform::Bitmap& b) {
  int ink = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) ink += (b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return ink;
}

bool SamePreview(const platform::Bitmap& a, const platform::Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

// Ink in the middle third of the pane: the drawing is fitted, not a dot
// in a corner.
int MiddleInk(const platform::Bitmap& b) {
  int ink = 0;
  for (int y = b.Height() / 3; y < 2 * b.Height() / 3; ++y)
    for (int x = b.Width() / 3; x < 2 * b.Width() / 3; ++x) ink += (b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return ink;
}

class CadPicturePreviewTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
  void MoveOver(std::vector<std::string> moves) {
    platform::DialogAnswer answer;
    answer.selections = std::move(moves);
    answer.ok = false;  // cancelled: nothing opens
    responder().QueueDialog(answer);
    auto* a = dynamic_cast<platform::Action*>(form().FindComponent("AcFileOpen"));
    ASSERT_NE(a, nullptr);
    a->Execute();
    platform::Application::ProcessMessages();
  }
};

TEST_F(CadPicturePreviewTest, DwgAndDwfFilesPreviewThroughTheLibraryPicture) {
  const fs::path dwg = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/sample_2000.dwg";
  const fs::path text = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/2000/Text.dwg";
  const fs::path dwf = fs::path(QZ_SHARED_TESTDATA) / "dwf/aspose-cad-java/for_layers_test.dwf";
  for (const fs::path& f : {dwg, text, dwf})
    if (!fs::exists(f)) GTEST_SKIP() << "shared test data missing: " << f;
  // A copy with capitals, and a damaged file of each kind.
  fs::copy_file(dwf, Path("LAYERS.DWF"));
  std::ofstream(Path("broken.dwg")) << "AC1015 but nothing after it";
  std::ofstream(Path("broken.dwf")) << "(DWF V06.00)PK";
  const int before = form().MDIChildCount();

  MoveOver({dwg.string(), Path("broken.dwg"), dwf.string(), Path("broken.dwf"), Path("LAYERS.DWF"), text.string()});

  const auto& shots = responder().side_previews;
  ASSERT_EQ(6u, shots.size());
  // The DWG's lines, circle and text, fitted into the pane.
  EXPECT_GT(PreviewInk(shots[0]), 300);
  EXPECT_GT(MiddleInk(shots[0]), 20);
  // A file the library refuses keeps the picture shown.
  EXPECT_TRUE(SamePreview(shots[0], shots[1]));
  // The DWF sheet is another picture; its damaged namesake keeps it, the
  // capitals copy shows it again.
  EXPECT_GT(PreviewInk(shots[2]), 300);
  EXPECT_FALSE(SamePreview(shots[0], shots[2]));
  EXPECT_TRUE(SamePreview(shots[2], shots[3]));
  EXPECT_TRUE(SamePreview(shots[2], shots[4]));
  // A drawing of one multi-line text (a TrueType style) shows its letters,
  // fitted across the pane.
  int left = shots[5].Width(), right = -1;
  for (int y = 0; y < shots[5].Height(); ++y)
    for (int x = 0; x < shots[5].Width(); ++x)
      if ((shots[5].GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) left = std::min(left, x), right = std::max(right, x);
  EXPECT_GT(PreviewInk(shots[5]), 200);
  EXPECT_GT(right - left, shots[5].Width() / 2);
  // Letters, not a box standing for the text: columns between the words
  // and letters hold no ink.
  int blank = 0;
  for (int x = left; x <= right; ++x) {
    bool ink = false;
    for (int y = 0; y < shots[5].Height() && !ink; ++y) ink = (shots[5].GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    blank += !ink;
  }
  EXPECT_GT(blank, 5);  // a frame standing for the text would leave none
  EXPECT_EQ(before, form().MDIChildCount());
}

// A DWG that opens on its paper layout: the preview is the library's
// picture of the sheet, whose windows show the model cut to their frames
// (the same picture drawn by the library in the test, pixel for pixel).
TEST_F(CadPicturePreviewTest, APaperLayoutPreviewsItsSheetWithTheModelInItsWindows) {
  const fs::path dwg = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/2013/gh44-error.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "shared test data missing: " << dwg;
  MoveOver({dwg.string()});
  const auto& shots = responder().side_previews;
  ASSERT_EQ(1u, shots.size());
  const platform::Bitmap& shot = shots[0];

  auto image = cadlib::CreateCADImageFor(dwg.string());
  image->LoadFromFile(dwg.string());
  ASSERT_NE(image->CurrentLayout(), image->Converter()->GetLayout(0));
  cadlib::TciSHXFontList fonts(Path("Fonts"), "simplex.shx");
  cadlib::TciCADPicture sheet(*image, &fonts);
  cadlib::TciRasterDevice device(shot.Width(), shot.Height());
  sheet.DrawFitted(device);
  platform::Bitmap expected;
  device.ToBitmap(expected);
  EXPECT_GT(PreviewInk(shot), 1000);
  EXPECT_TRUE(SamePreview(shot, expected));
  // The model layout alone is another picture: the sheet is what shows.
  cadlib::TciCADPicture model(*image, &fonts);
  model.SetCurrentLayout(image->Converter()->GetLayout(0));
  model.DrawFitted(device);
  platform::Bitmap whole;
  device.ToBitmap(whole);
  EXPECT_FALSE(SamePreview(shot, whole));
}

}  // namespace
}  // namespace qz
