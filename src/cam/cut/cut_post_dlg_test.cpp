#include "cam/cut/cut_post_dlg.h"

#include <gtest/gtest.h>

#include "cam/cut/core_info_dlg.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "platform/std_controls.h"

namespace qz {
namespace {

// Values no post may hold are refused with their message and leave the
// image as it was.
TEST(CutPostDialog, BadValuesAreRefusedAndTheImageKept) {
  const struct {
    const char* Field;
    const char* Text;
    const char* Message;
  } cases[] = {
      {"EditWireOffset", "5.01", "ワイヤオフセットの値がおかしい。(0～5)"},
      {"EditWireOffset", "abc", "ワイヤオフセットの値がおかしい。(0～5)"},
      {"EditOffsetNumber", "1.5", "補正番号がおかしい。"},
      {"EditOffsetNumber", "1000", "補正番号がおかしい。"},
      {"EditTabLength", "-1", "停止後の残り長さがおかしい。(0～1000)"},
      {"EditDigits", "5", "小数桁数がおかしい。(2～4)"},
      {"EditDigits", "0", "小数桁数がおかしい。(2～4)"},
      {"EditTaperHeight", "1000.5", "テーパー高さがおかしい。(0～1000)"},
  };
  for (const auto& c : cases) {
    CutPostImage() = MakeDefaultCutPost();
    TCutPostDlg dialog;
    dialog.FillFromImage();
    dialog.Field(c.Field)->SetText(c.Text);
    EXPECT_EQ(dialog.StoreToImage(), c.Message) << c.Field << " " << c.Text;
    EXPECT_TRUE(CutPostImage().Image() == MakeDefaultCutPost().Image()) << c.Field << " " << c.Text;
  }
  // The edge values are posts' values.
  TCutPostDlg dialog;
  dialog.FillFromImage();
  dialog.Field("EditWireOffset")->SetText("5");
  dialog.Field("EditTabLength")->SetText("0");
  EXPECT_EQ(dialog.StoreToImage(), "");
  EXPECT_EQ(CutPostImage().WireOffset(0), 5.0);
  EXPECT_EQ(CutPostImage().Check(), "");
  // A post that stores 0 decimals writes three: the box says 3, and OK
  // keeps three.
  CutPostImage().SetU8(2292, 0);
  TCutPostDlg zero;
  zero.FillFromImage();
  EXPECT_EQ(zero.Field("EditDigits")->Text(), "3");
  EXPECT_EQ(zero.StoreToImage(), "");
  EXPECT_EQ(CutPostImage().Digits(), 3);
  CutPostImage() = MakeDefaultCutPost();
}

// The coreless pitch: a positive number no larger than the wire's width.
TEST(CoreInfoDialog, ThePitchIsAtMostTwiceTheWireOffset) {
  CutCam() = CutCamState{};
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {{"0.24", ""},
               {"0.241", "ピッチはワイヤオフセットの２倍以下にして下さい。"},
               {"0", "ピッチの値がおかしい。"},
               {"x", "ピッチの値がおかしい。"},
               {"nan", "ピッチの値がおかしい。"}};
  for (const auto& c : cases) {
    TCoreInfoDlg dialog;
    dialog.Prepare(0.12);
    dialog.PitchEdit()->SetText(c.Text);
    EXPECT_EQ(dialog.CheckAndStore(), c.Message) << c.Text;
  }
  // The accepted pitch is offered next time.
  TCoreInfoDlg dialog;
  dialog.Prepare(0.12);
  EXPECT_EQ(dialog.PitchEdit()->Text(), "0.24");
  CutCam() = CutCamState{};
}

}  // namespace
}  // namespace qz
