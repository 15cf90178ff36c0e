// The measuring commands as a user runs them: the 解析 tab, its buttons,
// clicks on the drawing, a tolerance typed into the input box, yes by a
// click, and what comes back: the reports (taken here by a stand-in for the
// information editor, through the commands' report seam), the message
// boxes, the document and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/dimension/dim_edit_dialog.h"
#include "commands/dimension/measure_report.h"
#include "document/mdi_child.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "platform/track_bar.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/info_report_sink.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;

constexpr double kPi = 3.141592653589793;

class MeasureWindow : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    InfoReportSeam() = [this](TMDIChild&, const std::string& report) { reports.push_back(report); };
  }
  void TearDown() override {
    InfoReportSeam() = {};
    ProgramWindowTest::TearDown();
  }

  MainWindowControls& controls() { return *form().Controls; }
  void Choose(const std::string& name) {
    if (TMDIChild* doc = ActiveDrawingWindow()) {
      DrawingWindowOf(*doc)->PaintBox1->SetFocus();
      platform::Application::ProcessMessages();
    }
    auto* m = dynamic_cast<platform::MenuItem*>(form().FindComponent(name));
    ASSERT_NE(m, nullptr) << name;
    ASSERT_TRUE(m->Visible() && m->Enabled()) << name;
    m->Click();
    platform::Application::ProcessMessages();
  }
  // The command's tab (the page that holds its button), then its button.
  void StartCommand(const char* button) {
    platform::ToolButton* b = controls().Button(button);
    ASSERT_NE(b, nullptr) << button;
    platform::PageControl& tabs = *controls().CommandPanel;
    for (int i = 0; i < tabs.PageCount(); ++i) {
      platform::Control* c = b;
      while (c && c != tabs.Pages(i)) c = c->Parent();
      if (c) {
        ASSERT_TRUE(tabs.Pages(i)->Enabled()) << button;
        tabs.ClickTab(i);
      }
    }
    ASSERT_TRUE(b->Enabled()) << button;
    b->Click();
  }
  TDrawingWindow& NewDrawing() {
    Choose("AcFileNewItem");
    TDrawingWindow* w = DrawingWindowOf(*ActiveDrawingWindow());
    w->SetBounds(0, 0, 600, 500);
    platform::Application::ProcessMessages();
    return *w;
  }
  // The drawing painted as it now is; every point the tests click is on screen.
  void Show(TDrawingWindow& w) {
    w.PaintBox1->Invalidate();
    platform::Application::ProcessMessages();
    for (const auto& [x, y] : {std::pair{-20.0, -5.0}, std::pair{160.0, 80.0}}) {
      const platform::TPoint p = ScreenOf(w, x, y);
      ASSERT_TRUE(p.x > 0 && p.y > 0 && p.x < w.PaintBox1->Width() && p.y < w.PaintBox1->Height()) << p.x << "," << p.y;
    }
  }
  platform::TPoint ScreenOf(TDrawingWindow& w, double x, double y) {
    const ScreenPoint p = WorldToScreen(w.Document(), x, y);
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
  }
  void ClickAt(TDrawingWindow& w, platform::TPoint p, platform::MouseButton button = platform::MouseButton::mbLeft) {
    w.PaintBox1->MouseMove(0, p.x - 1, p.y);
    w.PaintBox1->MouseMove(0, p.x, p.y);
    w.PaintBox1->MouseDown(button, button == platform::MouseButton::mbLeft ? platform::ssLeft : platform::ssRight,
                           p.x, p.y);
    w.PaintBox1->MouseUp(button, 0, p.x, p.y);
  }
  void ClickModel(TDrawingWindow& w, double x, double y) { ClickAt(w, ScreenOf(w, x, y)); }
  // Typed into the input box and entered.
  void TypeValue(const std::string& text) {
    platform::ComboBox& box = *controls().InputComboBox;
    box.SetFocus();
    for (const char ch : text) {
      char k = ch;
      if (box.OnKeyPress) box.OnKeyPress(&box, k);
      if (k) box.TypeText(box.Text() + k);
    }
    std::uint16_t key = platform::VK_RETURN;
    if (box.OnKeyDown) box.OnKeyDown(&box, key, 0);
  }
  std::string LastMessage() { return responder().shown.empty() ? std::string() : responder().shown.back().text; }

  int Line(TMDIChild& d, double x1, double y1, double x2, double y2) { return d.AddLine(0, 0, 1, x1, y1, x2, y2, 0); }
  void Rectangle(TMDIChild& d, double gap = 0) {
    Line(d, 0, 0, 100, 0);
    Line(d, 100, 0, 100, 50);
    Line(d, 100, 50, 0, 50);
    Line(d, 0, 50, 0, gap);
  }

  std::vector<std::string> reports;
};

// "面積:5,000.00mm2" and the like: the number after a label, separators dropped.
double NumberAfter(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label);
  if (at == std::string::npos) return NAN;
  std::string digits;
  for (std::size_t i = at + label.size(); i < report.size(); ++i) {
    const char c = report[i];
    if (c == ',') continue;
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') digits += c;
    else break;
  }
  return digits.empty() ? NAN : std::stod(digits);
}

TEST_F(MeasureWindow, AreaAndCentroidOfAPlateWithAHole) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  Rectangle(doc);
  doc.AddArc(0, 0, 1, 30, 25, 10, 0, kPi, 0);
  doc.AddArc(0, 0, 1, 30, 25, 10, kPi, 2 * kPi, 0);
  Show(w);

  StartCommand("AreaCalcButton");
  ClickModel(w, 60, 0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], Jp("面積:") + "5,000.00mm2\r\n     50.00cm2\r\n     0.01m2\r\n");
  ClickModel(w, 30, 35);
  ASSERT_EQ(reports.size(), 2u);
  const double hole = NumberAfter(reports[1], Jp("面積:"));
  EXPECT_NEAR(hole, 100 * kPi, 0.005);

  StartCommand("BalanceButton");
  ClickModel(w, 60, 0);
  ClickModel(w, 30, 15);
  ASSERT_EQ(reports.size(), 4u);
  const std::string head = Jp("重心:");
  ASSERT_EQ(reports[2].rfind(head, 0), 0u) << reports[2];
  // "重心:x,y" with five decimals each.
  const auto coordinates = [&](const std::string& r, double& x, double& y) {
    const std::string body = r.substr(head.size());
    x = std::stod(body.substr(0, body.find(',')));
    y = std::stod(body.substr(body.find(',') + 1));
  };
  double rx = 0, ry = 0, hx = 0, hy = 0;
  coordinates(reports[2], rx, ry);
  coordinates(reports[3], hx, hy);
  EXPECT_NEAR(rx, 50, 1e-6);
  EXPECT_NEAR(ry, 25, 1e-6);
  EXPECT_NEAR(hx, 30, 1e-3);
  EXPECT_NEAR(hy, 25, 1e-3);
  // The plate: 5,000 - 100 pi about the moments of the two contours, by hand.
  const double plate = 5000 - 100 * kPi;
  EXPECT_NEAR(5000 - hole, plate, 0.005);
  EXPECT_NEAR((5000 * rx - hole * hx) / (5000 - hole), (5000 * 50 - 100 * kPi * 30) / plate, 1e-3);
  // Each centroid is a point element, each its own undo step.
  ASSERT_EQ(doc.ElementCount, 8);
  EXPECT_EQ(doc.Elements[6].Kind, EK_POINT);
  EXPECT_NEAR(doc.Elements[6].Point.X, 50, 1e-6);
  Choose("UndoItem");
  EXPECT_TRUE(doc.IsDeleted(7));
  EXPECT_FALSE(doc.IsDeleted(6));
}

// Measuring does not take the machining side: with the MILL tab's tool on
// the right the centroid is the same, picked from inside or outside.
TEST_F(MeasureWindow, TheCentroidDoesNotDependOnTheMillingSide) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  Rectangle(doc);
  Show(w);
  auto button = [&](const char* name) -> platform::ToolButton& {
    platform::ToolButton* b = controls().Button(name);
    if (!b) b = dynamic_cast<platform::ToolButton*>(form().FindComponent(name));
    EXPECT_NE(b, nullptr) << name;
    return *b;
  };
  button("millGoButton").Click();
  button("millToRightButton").Click();
  ASSERT_TRUE(button("millToRightButton").Down());
  const double picks[][2] = {{60, 0.2}, {60, -0.2}, {100.2, 30}};
  for (const auto& pick : picks) {
    SCOPED_TRACE(testing::Message() << pick[0] << "," << pick[1]);
    responder().shown.clear();
    reports.clear();
    StartCommand("BalanceButton");
    ClickModel(w, pick[0], pick[1]);
    EXPECT_TRUE(responder().shown.empty()) << LastMessage();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], Jp("重心:") + "50.00000,25.00000\r\n");
  }
  button("millStopButton").Click();
}

TEST_F(MeasureWindow, OpenChainIsMeasuredButHasNoArea) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  Line(doc, 10, 10, 13, 10);
  Line(doc, 13, 10, 13, 14);
  Show(w);
  StartCommand("ContLengthButton");
  ClickModel(w, 11, 10.5);  // left of the first line: the chain runs on to the second
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], Jp("周長:") + "7.00000" + Jp("mm 要素数:") + "2\r\n");

  StartCommand("AreaCalcButton");
  ClickModel(w, 11, 10);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(LastMessage(), Jp("輪郭が閉じていません。"));
  StartCommand("BalanceButton");
  ClickModel(w, 13, 12);
  EXPECT_EQ(LastMessage(), Jp("輪郭が閉じていません。"));
  EXPECT_EQ(doc.ElementCount, 2);

  // A closed chain that crosses itself (a bow tie) has no area to balance.
  Line(doc, 40, 40, 60, 60);
  Line(doc, 60, 60, 60, 40);
  Line(doc, 60, 40, 40, 60);
  Line(doc, 40, 60, 40, 40);
  Show(w);
  StartCommand("BalanceButton");
  ClickModel(w, 60, 50);
  EXPECT_EQ(LastMessage(), Jp("システムエラ－ 'Balance'"));
  EXPECT_EQ(doc.ElementCount, 6) << "no centroid point";
}

TEST_F(MeasureWindow, GapIsRepairedThenMeasured) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  Rectangle(doc, 0.0004);  // the last side ends 0.0004 short of the first
  Show(w);
  StartCommand("ContDoctorButton");
  EXPECT_TRUE(form().RepeatOn);
  TypeValue("1.5");
  EXPECT_EQ(LastMessage(), Jp("許容値が範囲外です(0.001～1.0)"));
  TypeValue("0.001");
  ClickModel(w, 50, 0);
  EXPECT_EQ(LastMessage(), Jp("修復箇所=") + "1");
  // The corner is exact now (the lines may be written back in the
  // direction the contour ran).
  const auto hasEnd = [&](int i, double x, double y) {
    const LineBody& l = doc.Elements[static_cast<std::size_t>(i)].Line;
    return (l.X1 == x && l.Y1 == y) || (l.X2 == x && l.Y2 == y);
  };
  EXPECT_TRUE(hasEnd(3, 0, 0));
  EXPECT_TRUE(hasEnd(0, 0, 0));
  EXPECT_TRUE(hasEnd(2, 0, 50));
  StartCommand("AreaCalcButton");
  ClickModel(w, 50, 0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].substr(0, reports[0].find('\r')), Jp("面積:") + "5,000.00mm2");

  Choose("UndoItem");
  EXPECT_DOUBLE_EQ(doc.Elements[3].Line.Y2, 0.0004);
  EXPECT_DOUBLE_EQ(doc.Elements[3].Line.Y1, 50);
}

TEST_F(MeasureWindow, RepairJoinsWithinTheTypedTolerance) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  // Every corner misses by 0.05.
  Line(doc, 0, 0, 99.95, 0);
  Line(doc, 100, 0.05, 100, 49.95);
  Line(doc, 99.95, 50, 0.05, 50);
  Line(doc, 0, 49.95, 0, 0.05);
  Show(w);
  StartCommand("ContDoctorButton");
  TypeValue("0.01");
  ClickModel(w, 50, 0);
  EXPECT_EQ(LastMessage(), Jp("修復不可能な輪郭か輪郭が閉じていません。"));
  EXPECT_DOUBLE_EQ(doc.Elements[0].Line.X2, 99.95);
  TypeValue("0.1");
  ClickModel(w, 50, 0);
  EXPECT_EQ(LastMessage(), Jp("修復箇所=") + "4");
  for (int i = 0; i < 4; ++i) {
    const LineBody& l = doc.Elements[static_cast<std::size_t>(i)].Line;
    // Moved to the line crossings (to the last bits of the arithmetic).
    for (const double c : {l.X1, l.X2}) EXPECT_TRUE(std::fabs(c) < 1e-9 || std::fabs(c - 100) < 1e-9) << i << " " << c;
    for (const double c : {l.Y1, l.Y2}) EXPECT_TRUE(std::fabs(c) < 1e-9 || std::fabs(c - 50) < 1e-9) << i << " " << c;
  }
  Choose("UndoItem");
  EXPECT_DOUBLE_EQ(doc.Elements[0].Line.X2, 99.95);
  EXPECT_DOUBLE_EQ(doc.Elements[2].Line.X2, 0.05);
}

TEST_F(MeasureWindow, DuplicatesAreDeletedInOneUndoStep) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  Line(doc, 0, 0, 100, 0);
  Line(doc, 20, 0, 50, 0);   // lies on the first
  Line(doc, 100, 0, 0, 0);   // the first, reversed
  Line(doc, 50, 20, 150, 20);
  Line(doc, 0, 20, 100, 20);  // overlaps only
  doc.AddPoint(0, 10, 40, 0);
  doc.AddPoint(0, 10, 40, 0);
  Show(w);
  StartCommand("DuplicationFindButton");
  ClickModel(w, 70, 70);  // a click answers yes
  EXPECT_EQ(LastMessage(), Jp("重複要素 ") + "3" + Jp(" 個を削除しました。"));
  const bool deleted[] = {false, true, true, false, false, false, true};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(doc.IsDeleted(i), deleted[i]) << i;
  Choose("UndoItem");
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(doc.IsDeleted(i)) << i;

  StartCommand("DuplicationFindButton");
  ClickAt(w, ScreenOf(w, 70, 70), platform::MouseButton::mbRight);  // no
  EXPECT_EQ(responder().shown.size(), 1u);
  ClickModel(w, 70, 70);
  ClickModel(w, 70, 70);
  EXPECT_EQ(LastMessage(), Jp("このページで重複要素は見つかりませんでした。"));
}

TEST_F(MeasureWindow, DistancesAndCrossingAngle) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  doc.AddPoint(0, 0, 0, 0);
  doc.AddPoint(0, 30, 40, 0);
  Line(doc, 60, 30, 100, 30);
  Line(doc, 80, 10, 80, 50);
  Show(w);
  StartCommand("DistancecalcButton");
  ClickModel(w, 0, 0);
  ClickModel(w, 30, 40);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], Jp("距離 : ") + "50.00000 X30.00000 Y40.00000\r\n");

  // Lines are picked, not snapped to, with automatic points off.
  platform::ToolButton* autoPoint = controls().Button("AutoPointButton");
  ASSERT_NE(autoPoint, nullptr);
  ASSERT_TRUE(autoPoint->Down());
  autoPoint->Click();
  ASSERT_FALSE(autoPoint->Down());
  ClickModel(w, 90, 30);  // the right arm of the horizontal line
  ClickModel(w, 80, 40);  // the upper arm of the vertical one
  ASSERT_EQ(reports.size(), 2u) << LastMessage();
  EXPECT_EQ(reports[1], Jp("交差角度:") + "90.00000" + Jp("ﾟ") + "\r\n");

  ClickModel(w, 70, 30);
  ClickModel(w, 65, 30);  // the same line again
  EXPECT_EQ(LastMessage(), Jp("違う要素を選択して下さい。"));
  ClickModel(w, 30, 40);  // a point: its distance from the line
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[2], Jp("距離 : ") + "10.00000\r\n");
}

TEST_F(MeasureWindow, ElementReportsGoToTheTopOfTheInformationEditor) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  doc.AddPoint(3, 12, 8, 0);
  doc.AddLine(1, 2, 3, 40, 30, 40, 25, 0);
  doc.AddArc(0, 0, 1, 80, 20, 10, 0, kPi / 2, 0);
  doc.AddCircle(0, 0, 1, 120, 40, 2.5, 0);
  doc.UserOriginOn = 1;
  doc.UserOrigin = {10, 5};
  Show(w);
  StartCommand("CaeButton");
  ClickModel(w, 12, 8);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], Jp("要素:点,0\r\n座標:2.0,3.0\r\n属性:") + GetLangText(0x010734) + Jp("\r\n所属:P0,L0,G0\r\n"));
  doc.UserOriginOn = 0;
  ClickModel(w, 40, 27);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], Jp("要素:直線,1\r\n始点:40.0,30.0\r\n終点:40.0,25.0\r\n角度:270.0ﾟ\r\n長さ:5.0\r\n属性:") +
                            GetLangText(0x010712) + "," + GetLangText(0x010722) + "," + GetLangText(0x010732) +
                            Jp("\r\n所属:P0,L0,G0\r\n"));
  ClickModel(w, 80 + 10 * std::cos(0.7), 20 + 10 * std::sin(0.7));
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_NE(reports[2].find(Jp("始角:0.0ﾟ\r\n終角:90.0ﾟ\r\n弧長:15.70796\r\n")), std::string::npos) << reports[2];
  ClickModel(w, 122.5, 40);
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_NE(reports[3].find(Jp("半径:2.5 (5.0)")), std::string::npos);

  // The real editor of the window receives them newest first.
  InstallInfoReportSink(form());
  ClickModel(w, 12, 8);
  ClickModel(w, 40, 27);
  auto* memo = dynamic_cast<platform::Memo*>(form().FindComponent("InfoEditor"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Lines()[0], Jp("要素:直線,1"));
  EXPECT_EQ(memo->Lines()[7], Jp("要素:点,0"));
}

// A horizontal dimension of (x1, y) to (x2, y) with its dimension line at
// the height of the text position (tx, ty).
int HorizontalDim(TMDIChild& d, double x1, double x2, double y, double tx, double ty) {
  DimGeometry g;
  const double v[7] = {tx, ty, x1, y, x2, y, kPi / 2};
  for (int i = 0; i < 7; ++i) g.Values[i] = v[i];
  g.Flags[1] = g.Flags[2] = 1;
  return d.AddLinearDim(0, 1, g, "40", "", "", 0);
}

TEST_F(MeasureWindow, DimensionTextsAlignedCentredAndExtensionLinesHidden) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  const int reference = HorizontalDim(doc, 0, 40, 10, 20, 35);
  const int moved = HorizontalDim(doc, 60, 100, 10, 70, 20);
  const int outside = HorizontalDim(doc, 110, 150, 10, 160, 50);
  DimGeometry angle;
  const double av[8] = {40, 75, 20, 60, 0, kPi / 2, 0, 0};
  for (int i = 0; i < 8; ++i) angle.Values[i] = av[i];
  const int angular = doc.AddAngleDim(0, 1, angle, "90", "", "", 0);
  Show(w);

  StartCommand("DimFitButton");
  ClickModel(w, 30, 35);   // the reference's dimension line
  ClickModel(w, 90, 20);   // aligned onto it
  EXPECT_DOUBLE_EQ(doc.Elements[static_cast<std::size_t>(moved)].LinearDim.Y, 35);
  EXPECT_DOUBLE_EQ(doc.Elements[static_cast<std::size_t>(moved)].LinearDim.X, 70);
  const std::size_t shown = responder().shown.size();
  ClickModel(w, 20 + 20 * std::cos(0.8), 60 + 20 * std::sin(0.8));  // an angle dimension: another family
  ASSERT_EQ(responder().shown.size(), shown + 1);
  EXPECT_EQ(LastMessage(), Jp("基準と異なる要素です。"));
  EXPECT_DOUBLE_EQ(doc.Elements[static_cast<std::size_t>(angular)].AngleDim.V[0], 40);
  Choose("UndoItem");
  EXPECT_DOUBLE_EQ(doc.Elements[static_cast<std::size_t>(moved)].LinearDim.Y, 20);
  (void)reference;

  // Hide the second extension line by picking near it, then show it again.
  StartCommand("DimFootKillButton");
  ClickModel(w, 95, 20);
  EXPECT_EQ(doc.Elements[static_cast<std::size_t>(moved)].LinearDim.HideExt2, 1);
  EXPECT_EQ(doc.Elements[static_cast<std::size_t>(moved)].LinearDim.HideExt1, 0);
  ClickModel(w, 95, 20);
  EXPECT_EQ(doc.Elements[static_cast<std::size_t>(moved)].LinearDim.HideExt2, 0);

  // Centre all: the texts within their span move, the one outside stays.
  StartCommand("DimAllCenterButton");
  ClickModel(w, 70, 70);  // yes
  const LinearDimBody& m = doc.Elements[static_cast<std::size_t>(moved)].LinearDim;
  EXPECT_DOUBLE_EQ(m.Y, 20);
  EXPECT_LT(m.X, 80);
  EXPECT_GT(m.X, 70);
  EXPECT_DOUBLE_EQ(doc.Elements[static_cast<std::size_t>(outside)].LinearDim.X, 160);
  EXPECT_DOUBLE_EQ(doc.Elements[static_cast<std::size_t>(angular)].AngleDim.V[0], 20 + 25 * std::cos(kPi / 4));  // its text radius is 25
  Choose("UndoItem");  // one step for all
  EXPECT_DOUBLE_EQ(doc.Elements[static_cast<std::size_t>(moved)].LinearDim.X, 70);
  EXPECT_DOUBLE_EQ(doc.Elements[static_cast<std::size_t>(angular)].AngleDim.V[0], 40);
}

TEST_F(MeasureWindow, AutomaticDimensionsOfAHolePattern) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  doc.AddPoint(0, 30, 40, 0);
  doc.AddPoint(0, 30, 55, 0);
  doc.AddPoint(0, 10, 30, 0);
  doc.AddPoint(0, 150, 60, 0);  // outside the window
  Show(w);
  StartCommand("DimAutoButton");
  TypeValue("20,20");
  ClickModel(w, -15, -5);
  ClickModel(w, 90, 70);
  ASSERT_EQ(doc.ElementCount, 4 + 5);
  struct Dim {
    double Tx, Ty, Mx, My, Ex, Ey;
    std::string Text;
  };
  std::vector<Dim> dims;
  for (int i = 4; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    ASSERT_EQ(e.Kind, EK_DIM_BASELINE);
    const double* v = e.BaselineDim.V;
    dims.push_back({v[0], v[1], v[2], v[3], v[4], v[5], doc.ElementString(e.Str1)});
  }
  // The window's edges as the clicks gave them.
  const double top = dims[0].Ey, right = dims[1].Ex, left = dims[4].Ex;
  EXPECT_NEAR(top, 70, 1);
  // Q1: one x dimension for x = 10 (measured at the point nearer the axis), two y dimensions.
  EXPECT_DOUBLE_EQ(dims[0].Mx, 30);
  EXPECT_DOUBLE_EQ(dims[0].My, 40);
  EXPECT_DOUBLE_EQ(dims[0].Tx, 30);
  EXPECT_DOUBLE_EQ(dims[0].Ty, top + 10);
  EXPECT_EQ(dims[0].Text, " 10.00");  // right-aligned to "-10.00"
  EXPECT_DOUBLE_EQ(dims[1].My, 40);
  EXPECT_DOUBLE_EQ(dims[1].Tx, right + 10);
  EXPECT_DOUBLE_EQ(dims[1].Ty, 40);
  EXPECT_EQ(dims[1].Text, " 20.00");
  EXPECT_DOUBLE_EQ(dims[2].My, 55);
  EXPECT_DOUBLE_EQ(dims[2].Ty, 55);
  EXPECT_EQ(dims[2].Text, " 35.00");
  // Q2: the point left of the origin, its x text with a minus sign.
  EXPECT_DOUBLE_EQ(dims[3].Mx, 10);
  EXPECT_DOUBLE_EQ(dims[3].Tx, 10);
  EXPECT_EQ(dims[3].Text, "-10.00");
  EXPECT_DOUBLE_EQ(dims[4].Tx, left - 10);
  EXPECT_EQ(dims[4].Text, " 10.00");
  Choose("UndoItem");  // the whole run is one step
  for (int i = 4; i < doc.ElementCount; ++i) EXPECT_TRUE(doc.IsDeleted(i)) << i;
}

// A point straight below the origin stands at x = 0: its x text is a plain
// zero at every number of decimals, never "-0.0".
TEST_F(MeasureWindow, AutomaticDimensionsWriteNoNegativeZero) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  doc.AddPoint(0, 20, 5, 0);
  Show(w);
  const struct {
    const char* item;
    const char* x;
    const char* y;
  } rows[] = {{"DimRoundItem0", "0", "-15"},          {"MenuItem2", "0.0", "-15.0"},
              {"MenuItem3", "0.00", "-15.00"},        {"MenuItem4", "0.000", "-15.000"},
              {"MenuItem5", "0.0000", "-15.0000"},    {"MenuItem6", "0.00000", "-15.00000"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.item);
    platform::MenuItem* item = controls().Item(row.item);  // on the decimals button's menu
    ASSERT_NE(item, nullptr);
    item->Click();
    const int before = doc.ElementCount;
    StartCommand("DimAutoButton");
    TypeValue("20,20");
    ClickModel(w, -15, -5);
    ClickModel(w, 90, 70);
    ASSERT_EQ(doc.ElementCount, before + 2);
    std::vector<std::string> texts;
    for (int i = before; i < doc.ElementCount; ++i) {
      std::string t = doc.ElementString(doc.Elements[static_cast<std::size_t>(i)].Str1);
      t.erase(0, t.find_first_not_of(' '));
      texts.push_back(t);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{row.x, row.y}));
  }
}

// The dimension edit dialog, driven as the user does while it is shown.
TEST_F(MeasureWindow, EditDialogFillsIsoFitsAndWritesBack) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  DimGeometry g;
  g.Values[0] = 60;  // text position, centre, radius
  g.Values[1] = 40;
  g.Values[2] = 40;
  g.Values[3] = 20;
  g.Values[4] = 12.5;
  g.Flags[0] = g.Flags[1] = 1;
  const int dim = doc.AddDiameterDim(0, 1, g, Jp("φ25"), "", "", 0);
  Show(w);
  StartCommand("DimEditButton");

  std::string label, afterH7Hi, afterH7Lo;
  responder().QueueModal([&](platform::Form& f) {
    auto& d = dynamic_cast<TDimEditDlg&>(f);
    label = d.DataLabel->Caption();
    d.FitButtons[9]->Click();   // H7
    afterH7Hi = d.HiLimit->Text();
    afterH7Lo = d.LoLimit->Text();
    d.PageControl1->SetActivePage(d.ShaftTab);
    d.FitButtons[25 + 5]->Click();  // g6
    d.OkBtn->Click();
    return platform::mrNone;
  });
  ClickModel(w, 40 + 12.5 * std::cos(0.6), 20 + 12.5 * std::sin(0.6));
  ASSERT_EQ(responder().modal_forms.size(), 1u);
  EXPECT_EQ(label, Jp("実測値：25.00000"));
  EXPECT_EQ(afterH7Hi, "+0.021");
  EXPECT_EQ(afterH7Lo, "-0");
  const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(dim)];
  EXPECT_EQ(doc.ElementString(e.Str1), Jp("φ25g6"));
  EXPECT_EQ(doc.ElementString(e.Str3), "-0.007");
  EXPECT_EQ(doc.ElementString(e.Str2), "-0.02");
  EXPECT_EQ(doc.Modified, 1);

  // A size that is not a number: the conversion error, nothing changes.
  responder().QueueModal([&](platform::Form& f) {
    auto& d = dynamic_cast<TDimEditDlg&>(f);
    d.DimText->SetText("10.5.2");
    d.FitButtons[9]->Click();
    EXPECT_EQ(d.DimText->Text(), "10.5.2");
    d.CancelBtn->Click();
    return platform::mrNone;
  });
  ClickModel(w, 40 + 12.5 * std::cos(0.6), 20 + 12.5 * std::sin(0.6));
  EXPECT_EQ(LastMessage(), "'10.5.2' is not a valid floating point value");
  EXPECT_EQ(doc.ElementString(e.Str1), Jp("φ25g6"));
  EXPECT_EQ(doc.ElementString(e.Str3), "-0.007");
}

TEST_F(MeasureWindow, EditDialogSymbolsArrowsSlantAndExplode) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  const int dim = HorizontalDim(doc, 10, 50, 10, 30, 30);
  Show(w);
  StartCommand("DimEditButton");
  responder().QueueModal([&](platform::Form& f) {
    auto& d = dynamic_cast<TDimEditDlg&>(f);
    EXPECT_EQ(d.DataLabel->Caption(), Jp("実測値：") + "40.00000");
    d.PieAdd->Click();
    d.PulusMinusAdd->Click();
    d.LoLimit->SetText("-0.05");
    d.LeftArrowCombo->SetItemIndex(3);
    // The slider and the spinner of the oblique angle keep one value: the
    // slider's 20 reaches the spinner, the spinner's 15 the slider.
    EXPECT_TRUE(d.SlantTrack->Enabled());
    EXPECT_EQ(d.SlantTrack->Min(), -30);
    EXPECT_EQ(d.SlantTrack->Max(), 30);
    d.SlantTrack->SetPosition(20);
    EXPECT_EQ(d.SlantLevel->Value(), 20);
    d.SlantLevel->SetValue(15);
    EXPECT_EQ(d.SlantTrack->Position(), 15);
    d.OkBtn->Click();
    return platform::mrNone;
  });
  ClickModel(w, 20, 30);
  const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(dim)];
  EXPECT_EQ(doc.ElementString(e.Str1), Jp("φ40±"));
  EXPECT_EQ(doc.ElementString(e.Str2), "-0.05");
  EXPECT_EQ(e.Str3, -1);
  EXPECT_EQ(e.LinearDim.Arrow1, 6);  // item 3 is arrow code 6
  EXPECT_EQ(e.LinearDim.Oblique, -15);

  // 分解: the dimension becomes plain lines and texts (two undo steps).
  const int before = doc.ElementCount;
  responder().QueueModal([&](platform::Form& f) {
    dynamic_cast<TDimEditDlg&>(f).BrokenButton->Click();
    return platform::mrNone;
  });
  ClickModel(w, 20, 30);
  EXPECT_TRUE(doc.IsDeleted(dim));
  ASSERT_GT(doc.ElementCount, before);
  int lines = 0;
  std::vector<std::string> texts;
  for (int i = before; i < doc.ElementCount; ++i) {
    const tgDrawBase& p = doc.Elements[static_cast<std::size_t>(i)];
    if (p.Kind == EK_LINE) ++lines;
    if (p.Kind == EK_TEXT) texts.push_back(doc.ElementString(p.Str1));
  }
  EXPECT_GE(lines, 3);  // the dimension line and two extension lines
  EXPECT_NE(std::find(texts.begin(), texts.end(), Jp("φ40±")), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "-0.05"), texts.end());
  Choose("UndoItem");
  for (int i = before; i < doc.ElementCount; ++i) EXPECT_TRUE(doc.IsDeleted(i));
  EXPECT_TRUE(doc.IsDeleted(dim));
  Choose("UndoItem");
  EXPECT_FALSE(doc.IsDeleted(dim));
}

TEST_F(MeasureWindow, EditDialogDegreesMinutesSeconds) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  DimGeometry angle;
  const double av[8] = {60, 50, 30, 30, 0, 30.5 * kPi / 180, 0, 0};
  for (int i = 0; i < 8; ++i) angle.Values[i] = av[i];
  doc.AddAngleDim(0, 1, angle, "30.5", "", "", 0);
  Show(w);
  StartCommand("DimEditButton");
  std::string dms, label;
  responder().QueueModal([&](platform::Form& f) {
    auto& d = dynamic_cast<TDimEditDlg&>(f);
    label = d.DataLabel->Caption();
    d.Conv60->Click();
    dms = d.DimText->Text();
    d.CancelBtn->Click();
    return platform::mrNone;
  });
  const double r = std::hypot(30, 20);
  ClickModel(w, 30 + r * std::cos(0.3), 30 + r * std::sin(0.3));
  EXPECT_EQ(label, Jp("実測値：30.50000"));
  EXPECT_EQ(dms, "30" + Jp("ﾟ") + "30'0\"");
}

}  // namespace
}  // namespace qz
