#include "render/element_preview.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/clipboard_files.h"
#include "render/render_test_support.h"
#include "shell/window/main_form.h"

namespace qz {
namespace {

// The paste preview reads "DERO8.DAT" from the program folder with the
// paste's own reader: it shows what the paste would add, or nothing.
class ClipboardPreviewTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "qzpreviewXXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    form_.ProgramFolder = dir_.string() + "/";
    MainForm = &form_;
  }
  void TearDown() override {
    MainForm = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  TMainForm form_;
};

TEST_F(ClipboardPreviewTest, ShowsThePasteAtTheCursorOrNothingForADamagedFile) {
  ASSERT_TRUE(WriteStrokeClipboardFile({{false, 0, 0, 20, 0}, {false, 0, 0, 0, 10}}, 3));
  DrawClipboardPreview(window, 10, 5);
  // One pixel per millimetre, the origin at (500, 400), y up.
  EXPECT_EQ(Only(Take(), "LineTo"), (std::vector<std::string>{"LineTo 530,395", "LineTo 510,385"}));

  std::string bytes;
  {
    std::ifstream in(dir_ / "DERO8.DAT", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (const std::string& damaged : {bytes.substr(0, bytes.size() - 3), bytes + std::string(30, '\xFF')}) {
    std::ofstream(dir_ / "DERO8.DAT", std::ios::binary | std::ios::trunc) << damaged;
    DrawClipboardPreview(window, 10, 5);
    EXPECT_EQ(Count(Take(), "LineTo"), 0);
  }
  std::filesystem::remove(dir_ / "DERO8.DAT");
  DrawClipboardPreview(window, 10, 5);
  EXPECT_EQ(Count(Take(), "LineTo"), 0);
}

}  // namespace
}  // namespace qz
