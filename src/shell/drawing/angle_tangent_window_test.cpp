// Angle, relative-angle, parallel, perpendicular, tangent and bisector
// lines, tangent circles, arrows, leader notes, balloons and tolerance
// frames as a user makes them in the running program:
// the tab, the button, clicks on elements and free points of the drawing
// window, values typed into the input box; then the drawing saved, opened
// again and painted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/drawing/draw_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;

class AngleTangentWindow : public testing_support::DrawWindowTest {
 protected:
  // Direction of a line element in degrees, in [0, 360).
  static double Degrees(const tgDrawBase& e) {
    const double a = std::atan2(e.Line.Y2 - e.Line.Y1, e.Line.X2 - e.Line.X1) * 180 / M_PI;
    return a < 0 ? a + 360 : a;
  }
};

TEST_F(AngleTangentWindow, AngleLineFromATypedAngleAndTypedPoints) {
  TMDIChild& doc = NewDrawing();
  StartCommand(kLineTab, "LineAnglButton");
  EXPECT_EQ(form().CurrentCommand, 1040);
  EXPECT_EQ(Prompt(), Jp("角度を入力して下さい"));
  Type("30");
  EXPECT_EQ(Prompt(), Jp("始点を入力して下さい"));
  Type("10,10");
  Type("30,30");  // projected onto the 30-degree direction
  ASSERT_EQ(doc.ElementCount, 1);
  const tgDrawBase& e = doc.Elements[0];
  EXPECT_EQ(e.Kind, EK_LINE);
  EXPECT_DOUBLE_EQ(e.Line.X1, 10);
  EXPECT_NEAR(Degrees(e), 30, 1e-9);
  const double along = 20 * std::cos(M_PI / 6) + 20 * std::sin(M_PI / 6);
  EXPECT_NEAR(e.Line.X2, 10 + along * std::cos(M_PI / 6), 1e-9);
  EXPECT_EQ(Prompt(), Jp("角度を入力して下さい"));  // started again
}

TEST_F(AngleTangentWindow, RelativeParallelAndPerpendicularLinesFromAPickedLine) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,0", "40,0");
  ASSERT_EQ(doc.ElementCount, 1);

  StartCommand(kLineTab, "LineAnglIncButton");
  ClickAt(20, 0);  // picks the line
  EXPECT_EQ(Prompt(), Jp("相対角度を入力して下さい"));
  Type("181");
  EXPECT_EQ(responder().shown.size(), 1u);
  Type("60");
  EXPECT_EQ(Prompt(), Jp("始点座標を入力して下さい"));
  ClickAt(0, 30);
  ClickAt(20, 40);
  ASSERT_EQ(doc.ElementCount, 2);
  EXPECT_NEAR(Degrees(Last(doc)), 60, 1e-9);
  EXPECT_NEAR(Last(doc).Line.X1, Clicked(0, 30).x, 1e-9);

  StartCommand(kLineTab, "LineParaButton");
  EXPECT_EQ(Prompt(), Jp("平行基準直線を選択して下さい"));
  ClickAt(20, 0);
  EXPECT_EQ(Prompt(), Jp("始点座標を入力して下さい"));
  ClickAt(5, 20);
  EXPECT_EQ(Prompt(), Jp("終点座標を入力して下さい"));
  ClickAt(35, 25);
  ASSERT_EQ(doc.ElementCount, 3);
  EXPECT_NEAR(Last(doc).Line.Y1, Last(doc).Line.Y2, 1e-9);
  EXPECT_NEAR(Last(doc).Line.X2, Clicked(35, 25).x, 1e-9);

  StartCommand(kLineTab, "LineCrossButton");
  EXPECT_EQ(Prompt(), Jp("直角基準直線を選択して下さい"));
  ClickAt(20, 0);
  ClickAt(50, 10);
  ClickAt(55, 30);
  ASSERT_EQ(doc.ElementCount, 4);
  EXPECT_NEAR(Last(doc).Line.X1, Last(doc).Line.X2, 1e-9);
  EXPECT_NEAR(Last(doc).Line.Y2, Clicked(55, 30).y, 1e-9);
}

TEST_F(AngleTangentWindow, TangentLineAndBisector) {
  TMDIChild& doc = NewDrawing();
  StartCommand(kCircleTab, "CircleButton");
  Type("0,0");
  Type("10");
  Type("40,0");
  Type("10");
  ASSERT_EQ(doc.ElementCount, 2);

  StartCommand(kLineTab, "LineTouchButton");
  EXPECT_EQ(form().CurrentCommand, 1080);
  EXPECT_EQ(Prompt(), Jp("接線対象要素１を選択して下さい"));
  ClickAt(0, 10);
  ClickAt(40, 10);
  EXPECT_EQ(Prompt(), Jp("接線を選択して下さい"));
  ClickAt(20, 12);  // nearest the upper outer tangent
  ASSERT_EQ(doc.ElementCount, 3);
  const tgDrawBase& t = Last(doc);
  EXPECT_EQ(t.Kind, EK_LINE);
  EXPECT_NEAR(t.Line.X1, 0, 1e-9);
  EXPECT_NEAR(t.Line.Y1, 10, 1e-9);
  EXPECT_NEAR(t.Line.X2, 40, 1e-9);
  EXPECT_NEAR(t.Line.Y2, 10, 1e-9);

  TypedLine("-20,-40", "-20,40");
  StartCommand(kLineTab, "LineAnglCenterButton");
  EXPECT_EQ(Prompt(), Jp("中線対象直線１を選択して下さい"));
  ClickAt(20, 10);    // the tangent, right of the crossing at (-20, 10)
  ClickAt(-20, 30);   // the vertical line, above it
  EXPECT_EQ(Prompt(), Jp("終点座標を入力して下さい"));
  Type("0,40");       // typed: not projected
  const tgDrawBase& b = Last(doc);
  EXPECT_NEAR(b.Line.X1, -20, 1e-9);
  EXPECT_NEAR(b.Line.Y1, 10, 1e-9);
  EXPECT_NEAR(b.Line.X2, 0, 1e-9);
  EXPECT_NEAR(b.Line.Y2, 40, 1e-9);
  EXPECT_NEAR(doc.ReferenceAngle, M_PI / 4, 1e-9);
}

TEST_F(AngleTangentWindow, TangentCirclesAreSavedReopenedAndDrawn) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,0", "40,0");
  TypedLine("0,0", "0,40");
  TypedLine("40,0", "0,30");

  StartCommand(kCircleTab, "CircleTouchButton");
  EXPECT_EQ(form().CurrentCommand, 2010);
  ClickAt(20, 0);
  ClickAt(0, 20);
  EXPECT_EQ(Prompt(), Jp("半径を入力して下さい"));
  Type("5");
  EXPECT_EQ(Prompt(), Jp("接円を選択して下さい"));
  ClickAt(6, 6);
  ASSERT_EQ(doc.ElementCount, 4);
  const tgDrawBase& c = Last(doc);
  EXPECT_EQ(c.Kind, EK_CIRCLE);
  EXPECT_NEAR(c.Arc.Cx, 5, 1e-9);
  EXPECT_NEAR(c.Arc.Cy, 5, 1e-9);
  EXPECT_NEAR(c.Arc.R, 5, 1e-9);

  StartCommand(kCircleTab, "Circle3LButton");
  EXPECT_EQ(form().CurrentCommand, 2020);
  ClickAt(30, 0);
  ClickAt(0, 35);
  ClickAt(20, 15);
  EXPECT_EQ(Prompt(), Jp("接円を選択して下さい"));
  ClickAt(10, 1);  // on the incircle of the 3-4-5 triangle scaled by 10
  ASSERT_EQ(doc.ElementCount, 5);
  EXPECT_NEAR(Last(doc).Arc.Cx, 10, 1e-9);
  EXPECT_NEAR(Last(doc).Arc.Cy, 10, 1e-9);
  EXPECT_NEAR(Last(doc).Arc.R, 10, 1e-9);

  const std::string path = Path("tangent.ra8");
  responder().QueueDialogText(path);
  Choose("AcFileSaveAsItem");
  ASSERT_TRUE(std::filesystem::exists(path));
  Choose("FileCloseItem");
  ASSERT_EQ(ActiveDrawingWindow(), nullptr);
  responder().QueueDialogText(path);
  Choose("AcFileOpenItem");
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  TMDIChild& back = *ActiveDrawingWindow();
  ASSERT_EQ(back.ElementCount, 5);
  EXPECT_EQ(back.Elements[4].Kind, EK_CIRCLE);
  EXPECT_NEAR(back.Elements[4].Arc.R, 10, 1e-12);
  EXPECT_NEAR(back.Elements[3].Arc.Cx, 5, 1e-12);

  // The incircle is painted: nearly every point of it has ink (the three
  // lines alone would ink only the few near their touching points).
  Surface().Repaint();
  platform::Canvas& canvas = *DrawingWindowOf(back)->PaintBox1->GetCanvas();
  const platform::TColor background = canvas.GetPixel(2, Surface().Height() - 3);
  int inked = 0;
  for (int i = 0; i < 72; ++i) {
    const ScreenPoint p = WorldToScreen(back, 10 + 10 * std::cos(i * M_PI / 36), 10 + 10 * std::sin(i * M_PI / 36));
    bool any = false;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        any = any || canvas.GetPixel(static_cast<int>(std::lround(p.x)) + dx,
                                     static_cast<int>(std::lround(p.y)) + dy) != background;
    inked += any ? 1 : 0;
  }
  EXPECT_GT(inked, 60);
}

TEST_F(AngleTangentWindow, ArrowsLeaderNoteBalloonAndToleranceFrameFromTheNoteTab) {
  TMDIChild& doc = NewDrawing();
  StartCommand(kTextTab, "Arrow1Button");
  EXPECT_EQ(Prompt(), Jp("引き出し位置を入力して下さい"));
  Type("10,10");
  Type("40,30");
  StartCommand(kTextTab, "Arrow2Button");
  Type("10,50");
  Type("20,60");
  Type("40,60");
  StartCommand(kTextTab, "Arrow3Button");
  ClickAt(60, 10);
  ClickAt(70, 20);
  ClickAt(80, 20);
  ClickAt(90, 30);
  ASSERT_EQ(doc.ElementCount, 3);
  EXPECT_EQ(doc.Elements[0].Kind, EK_ARROW);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Arrow.V[0], 40);  // the end, then the leader point
  EXPECT_DOUBLE_EQ(doc.Elements[0].Arrow.V[2], 10);
  EXPECT_EQ(doc.Elements[1].Kind, EK_ARROW2);
  EXPECT_DOUBLE_EQ(doc.Elements[1].Arrow.V[4], 20);
  EXPECT_EQ(doc.Elements[2].Kind, EK_ARROW3);
  EXPECT_NEAR(doc.Elements[2].Arrow.V[2], Clicked(60, 10).x, 1e-9);

  StartCommand(kTextTab, "ArrowTextButton");
  Type("100,10");
  Type("120,20");
  EXPECT_EQ(Prompt(), Jp("注記文字を入力してください"));
  Type("C1");
  ASSERT_EQ(doc.ElementCount, 4);
  EXPECT_EQ(doc.Elements[3].Kind, EK_LEADER_TEXT);
  EXPECT_EQ(doc.ElementString(doc.Elements[3].Str1), "C1");

  StartCommand(kTextTab, "BaloonButton");
  Type("100,50");
  Type("120,70");
  EXPECT_EQ(Prompt(), Jp("風船直径を入力して下さい"));
  Type("12");
  Type("3,B");
  ASSERT_EQ(doc.ElementCount, 5);
  EXPECT_EQ(doc.Elements[4].Kind, EK_BALLOON);
  EXPECT_DOUBLE_EQ(doc.Elements[4].Balloon.V[4], 6);

  StartCommand(kTextTab, "KikaKousaButton");
  Type("150,10");
  Type("150,30");
  Type("170,30");
  Type("0.02,A");
  ASSERT_EQ(doc.ElementCount, 6);
  EXPECT_EQ(doc.Elements[5].Kind, EK_GEOM_TOLERANCE);
  EXPECT_EQ(doc.ElementString(doc.Elements[5].Str1), "0.02,A");

  std::vector<int> kinds;
  for (int i = 0; i < 6; ++i) kinds.push_back(doc.Elements[static_cast<std::size_t>(i)].Kind);
  const std::string path = Path("notes.ra8");
  responder().QueueDialogText(path);
  Choose("AcFileSaveAsItem");
  Choose("FileCloseItem");
  responder().QueueDialogText(path);
  Choose("AcFileOpenItem");
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  TMDIChild& back = *ActiveDrawingWindow();
  ASSERT_EQ(back.ElementCount, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.Elements[static_cast<std::size_t>(i)].Kind, kinds[static_cast<std::size_t>(i)]);
  EXPECT_EQ(back.ElementString(back.Elements[4].Str1), "3,B");
  EXPECT_DOUBLE_EQ(back.Elements[1].Arrow.V[5], 60);
  // The reopened arrow is painted along its whole length.
  Surface().Repaint();
  platform::Canvas& canvas = *DrawingWindowOf(back)->PaintBox1->GetCanvas();
  const platform::TColor background = canvas.GetPixel(2, Surface().Height() - 3);
  int inked = 0;
  for (int i = 1; i < 20; ++i) {
    const ScreenPoint p = WorldToScreen(back, 10 + 1.5 * i, 10 + 1.0 * i);
    bool any = false;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        any = any || canvas.GetPixel(static_cast<int>(std::lround(p.x)) + dx,
                                     static_cast<int>(std::lround(p.y)) + dy) != background;
    inked += any ? 1 : 0;
  }
  EXPECT_GT(inked, 16);
}

TEST_F(AngleTangentWindow, NotesPlacedAndChangedFromTheNoteTab) {
  TMDIChild& doc = NewDrawing();
  controls().TextSizeCombo->SetText("6");
  StartCommand(kTextTab, "TextButton");
  EXPECT_EQ(Prompt(), Jp("注記配置座標を入力して下さい"));
  Type("20,20");
  Type("ABC");
  ASSERT_EQ(doc.ElementCount, 1);
  EXPECT_EQ(doc.Elements[0].Kind, EK_TEXT);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Text.Size, 6);
  EXPECT_EQ(doc.ElementString(doc.Elements[0].Str1), "ABC");

  StartCommand(kTextTab, "TextChengeButton");
  ClickAt(21, 21);
  EXPECT_EQ(Prompt(), Jp("更新文字を入力してください"));
  EXPECT_EQ(controls().InputComboBox->Text(), "ABC");
  Type("XYZ");
  EXPECT_EQ(doc.ElementString(doc.Elements[0].Str1), "XYZ");

  controls().TextSizeCombo->SetText("8");
  StartCommand(kTextTab, "TextSizeChengeButton");
  ClickAt(21, 21);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Text.Size, 8);

  StartCommand(kTextTab, "TextAnglChengeButton");
  Type("45");
  ClickAt(21, 21);
  EXPECT_NEAR(doc.Elements[0].Text.Angle, M_PI / 4, 1e-12);

  StartCommand(kTextTab, "FontChengeButton");
  ClickAt(21, 21);
  EXPECT_EQ(doc.ElementString(doc.Elements[0].Str2), form().FontComboBoxValue);

  controls().TextSizeCombo->SetText("4");
  StartCommand(kTextTab, "TextSizeAllChengeButton");
  ClickAt(200, 200);  // the yes/no question: a left click answers yes
  EXPECT_DOUBLE_EQ(doc.Elements[0].Text.Size, 4);

  StartCommand(kTextTab, "BaloonButton");
  Type("100,100");
  Type("120,120");
  Type("10");
  Type("5");
  ASSERT_EQ(doc.ElementCount, 2);
  StartCommand(kTextTab, "BaloonEditButton");
  ClickAt(120, 125);
  Type("20");
  EXPECT_DOUBLE_EQ(doc.Elements[1].Balloon.V[4], 10);
  controls().ArrowMenu->Items()->Items(4)->Click();  // the round head, code 3
  StartCommand(kTextTab, "ArrowChengeButton");
  ClickAt(120, 125);
  EXPECT_EQ(doc.Elements[1].Balloon.Arrow, 3);
}

TEST_F(AngleTangentWindow, AnnotationsMovedFromTheNoteDimensionAndMarkTabs) {
  TMDIChild& doc = NewDrawing();
  StartCommand(kTextTab, "TextButton");
  Type("20,20");
  Type("ABC");
  StartCommand(kTextTab, "Arrow1Button");
  Type("10,60");
  Type("40,90");
  ASSERT_EQ(doc.ElementCount, 2);

  StartCommand(kTextTab, "TextMoveButton");
  EXPECT_EQ(Prompt(), Jp("移動する注記を選択して下さい"));
  ClickAt(21, 21);
  EXPECT_EQ(Prompt(), Jp("移動先の座標を入力して下さい"));
  Type("60,20");
  EXPECT_DOUBLE_EQ(doc.Elements[0].Text.X, 60);

  StartCommand(kDimTab, "DimMoveButton");
  EXPECT_EQ(Prompt(), Jp("移動する寸法線を選択して下さい"));
  ClickAt(61, 21);
  Type("80,20");
  EXPECT_DOUBLE_EQ(doc.Elements[0].Text.X, 80);

  StartCommand(kMarkTab, "KigouMoveButton");
  EXPECT_EQ(Prompt(), Jp("移動する記号を選択して下さい"));
  ClickAt(13, 63);  // on the arrow, nearest its leader point
  Type("5,50");
  EXPECT_DOUBLE_EQ(doc.Elements[1].Arrow.V[2], 5);
  EXPECT_DOUBLE_EQ(doc.Elements[1].Arrow.V[3], 50);
  EXPECT_DOUBLE_EQ(doc.Elements[1].Arrow.V[0], 40);  // the end stays
  EXPECT_EQ(doc.UndoStepNo, 5);
}

TEST_F(AngleTangentWindow, RoughnessAndFinishMarksFromTheMarkTab) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,20", "80,20");
  const char* grades[] = {"Arasa0Button", "Arasa1Button", "Arasa2Button", "Arasa3Button", "Arasa4Button"};
  for (int g = 0; g < 5; ++g) {
    StartCommand(kMarkTab, grades[g]);
    EXPECT_EQ(Prompt(), Jp("粗さ記号配置直線を選択して下さい"));
    ClickAt(40, 20);
    ClickAt(5 + 15 * g, 30);
    const tgDrawBase& m = Last(doc);
    EXPECT_EQ(m.Kind, EK_ROUGHNESS_MARK);
    EXPECT_EQ(m.Mark.MarkType, g);
  }
  ASSERT_EQ(doc.ElementCount, 6);

  auto field = [&](const char* name) { return dynamic_cast<platform::Edit*>(form().FindComponent(name)); };
  ASSERT_NE(field("SiageEdit"), nullptr);
  field("SiageEdit")->Type("Ra1.6");
  field("SiageHiEdit")->Type("3.2");
  const char* styles[] = {"Siage1Button", "Siage2Button", "Siage3Button"};
  for (int s = 0; s < 3; ++s) {
    StartCommand(kMarkTab, styles[s]);
    ClickAt(40, 20);
    ClickAt(10 + 25 * s, 60);
    EXPECT_EQ(Last(doc).Kind, EK_FINISH_MARK);
    EXPECT_EQ(Last(doc).Mark.MarkType, s);
  }
  const tgDrawBase& finish = Last(doc);
  EXPECT_EQ(doc.ElementString(finish.Str1), "Ra1.6");
  EXPECT_EQ(finish.Str2, -1);
  EXPECT_EQ(doc.ElementString(finish.Str3), "3.2");

  field("SiageEdit")->SetText("");
  field("SiageHiEdit")->SetText("");
  StartCommand(kMarkTab, "SiageSpoideButton");
  EXPECT_EQ(Prompt(), Jp("仕上げ精度引用する記号を選択してください"));
  ClickAt(60, 22);  // the mark stands on the line, above the foot of its position
  EXPECT_EQ(field("SiageEdit")->Text(), "Ra1.6");
  EXPECT_EQ(field("SiageHiEdit")->Text(), "3.2");

  field("SiageLoEdit")->SetText("0.4");
  StartCommand(kMarkTab, "SiageEditButton");
  ClickAt(60, 22);
  EXPECT_EQ(doc.ElementString(Last(doc).Str2), "0.4");
  EXPECT_EQ(doc.ElementString(Last(doc).Str1), "Ra1.6");
}

}  // namespace
}  // namespace qz
