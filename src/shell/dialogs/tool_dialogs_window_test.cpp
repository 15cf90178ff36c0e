// The Tools menu's conversion dialogs through the real main window: each
// opens from its menu item, makes its strokes or elements, and what it
// makes reaches a drawing that survives being saved and opened again.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/tools/stroke_font.h"
#include "document/mdi_child.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/panel_text_strokes.h"
#include "platform/code_page.h"
#include "platform/font_map.h"
#include "platform/track_bar.h"
#include "platform/status_bar.h"
#include "platform/string_grid.h"
#include "platform/actions.h"
#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/graphic_controls.h"
#include "platform/paths.h"
#include "platform/scroll_box.h"
#include "support/cursor_recorder.h"
#include "platform/keys.h"
#include "platform/application.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "shell/dialogs/cad_panel_view.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/program_window_fixture.h"
#include "support/deadline.h"

namespace qz {
namespace {

using platform::Jp;

class ToolDialogsWindow : public testing_support::ProgramWindowTest {
 protected:
  platform::MenuItem* Item(const char* name) {
    return dynamic_cast<platform::MenuItem*>(FindMainComponent(form(), name));
  }
  void Choose(const char* name) {
    platform::MenuItem* m = Item(name);
    ASSERT_NE(m, nullptr) << name;
    ASSERT_TRUE(m->Enabled()) << name;
    m->Click();
    platform::Application::ProcessMessages();
  }
  template <class T>
  static T* In(platform::Form& f, const char* name) {
    auto* c = dynamic_cast<T*>(f.FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static TCADPanel& PanelOf(platform::Form& f) { return In<TCADPanelView>(f, "CADPanel")->Panel; }
  void Type(const std::string& text) {
    form().Controls->InputComboBox->SetText(text);
    form().Controls->InputComboBox->KeyDown(platform::VK_RETURN, 0);
  }
  TMDIChild& NewDrawing() {
    Choose("AcFileNewItem");
    TMDIChild* doc = ActiveDrawingWindow();
    EXPECT_NE(doc, nullptr);
    return *doc;
  }
  /// Edit > Paste of "DERO8.DAT" at a typed point.
  void PasteAt(const std::string& point) {
    Choose("PasteItem");
    Type(point);
  }
  /// Saves the active drawing, closes it and opens it again.
  TMDIChild& SaveAndReopen(const std::string& name) {
    const std::string path = Path(name);
    responder().QueueDialogText(path);
    Choose("AcFileSaveAsItem");
    Choose("FileCloseItem");
    EXPECT_EQ(ActiveDrawingWindow(), nullptr);
    responder().QueueDialogText(path);
    Choose("AcFileOpenItem");
    EXPECT_NE(ActiveDrawingWindow(), nullptr);
    return *ActiveDrawingWindow();
  }
  static std::vector<tgDrawBase> Live(const TMDIChild& doc, int kind) {
    std::vector<tgDrawBase> out;
    for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
      const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
      if (!doc.IsDeleted(i) && e.Kind == kind) out.push_back(e);
    }
    return out;
  }
  bool ClipboardExists() const { return std::filesystem::exists(dir_ / "DERO8.DAT"); }
};

TEST_F(ToolDialogsWindow, StrokeFontTextGoesThroughTheClipboardIntoADrawingThatReopens) {
  ASSERT_TRUE(Item("VectorFontItem")->Enabled());
  TCADPanel expected;
  responder().QueueModal([&](platform::Form& f) {
    EXPECT_EQ(f.Caption(), Jp("ベクトル文字作成"));
    EXPECT_EQ(In<platform::Edit>(f, "TextEdit")->Text(), Jp("ここに文字を入力して下さい。"));
    EXPECT_EQ(In<platform::Edit>(f, "PitchEdit")->Text(), "3.2");
    In<platform::Edit>(f, "TextEdit")->SetText(Jp("図A"));
    In<platform::Edit>(f, "PitchEdit")->SetText("5");
    In<platform::Button>(f, "DrawLineButton")->Click();
    LayoutStrokeTextOnLine(expected, BuiltInStrokeFont(), Jp("図A"), {3.2, 3.2, 0}, 0, 5);
    EXPECT_EQ(PanelOf(f).GetEntityCount(), expected.GetEntityCount());
    In<platform::Button>(f, "OkButton")->Click();
    return platform::mrNone;
  });
  Choose("VectorFontItem");
  ASSERT_EQ(responder().modal_forms.back(), "VectorFontDlg");
  ASSERT_TRUE(ClipboardExists());
  const int strokes = expected.GetEntityCount();
  ASSERT_GT(strokes, 10);

  NewDrawing();
  PasteAt("100,50");
  TMDIChild& doc = SaveAndReopen("strokes.ra8");
  const std::vector<tgDrawBase> lines = Live(doc, EK_LINE), points = Live(doc, EK_POINT);
  ASSERT_EQ(static_cast<int>(lines.size()), strokes);
  ASSERT_EQ(points.size(), 1u) << "the reference point";
  EXPECT_DOUBLE_EQ(points[0].Point.X, 100);
  EXPECT_DOUBLE_EQ(points[0].Point.Y, 50);
  for (int i = 0; i < strokes; ++i) {
    double x1, y1, x2, y2;
    expected.GetLine(i, x1, y1, x2, y2);
    const tgDrawBase& e = lines[static_cast<std::size_t>(i)];
    EXPECT_NEAR(e.Line.X1, 100 + x1, 1e-9);
    EXPECT_NEAR(e.Line.Y1, 50 + y1, 1e-9);
    EXPECT_NEAR(e.Line.X2, 100 + x2, 1e-9);
    EXPECT_NEAR(e.Line.Y2, 50 + y2, 1e-9);
    // Every stroke stays inside its character's cell: 図 in x 0-3.2, A in 5-8.2.
    EXPECT_GE(std::min(e.Line.X1, e.Line.X2), 100 - 1e-9);
    EXPECT_LE(std::max(e.Line.X1, e.Line.X2), 108.2 + 1e-9);
    EXPECT_LE(std::max(e.Line.Y1, e.Line.Y2), 53.2 + 1e-9);
  }
}

TEST_F(ToolDialogsWindow, StrokeFontTextBeepsAtBadFieldsAndWritesNothingWithoutStrokes) {
  struct Case {
    const char* what;
    const char* tab;
    const char* field;
    const char* text;
  } const cases[] = {
      {"letters in the width", "OnLineTab", "WidthEdit", "abc"},
      {"an empty pitch", "OnLineTab", "PitchEdit", ""},
      {"a number with a tail", "OnLineTab", "AnglEdit", "10x"},
      {"letters in the radius", "OnArcTab", "RadiusEdit", "r32"},
      {"an end angle that is no number", "OnArcTab", "EaEdit", "1e999"},
      {"one character on the arc", "OnArcTab", "TextEdit", "A"},
      {"an empty text", "OnLineTab", "TextEdit", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    responder().Reset();
    int panelAfterDraw = -1;
    responder().QueueModal([&](platform::Form& f) {
      // A good layout first, so that the bad one has something to clear.
      In<platform::Edit>(f, "TextEdit")->SetText("AB");
      In<platform::Button>(f, "DrawLineButton")->Click();
      EXPECT_GT(PanelOf(f).GetEntityCount(), 0);
      const std::string before = In<platform::Edit>(f, c.field)->Text();
      In<platform::Edit>(f, c.field)->SetText(c.text);
      const bool arc = std::string(c.tab) == "OnArcTab";
      In<platform::Button>(f, arc ? "DrawArcButton" : "DrawLineButton")->Click();
      panelAfterDraw = PanelOf(f).GetEntityCount();
      EXPECT_EQ(responder().beeps, 1);
      In<platform::Button>(f, "OkButton")->Click();  // an empty panel: a beep, the dialog stays
      EXPECT_EQ(responder().beeps, 2);
      In<platform::Edit>(f, c.field)->SetText(before);
      In<platform::Button>(f, "Button2")->Click();
      return platform::mrNone;
    });
    Choose("VectorFontItem");
    EXPECT_EQ(panelAfterDraw, 0) << "the panel was cleared first";
    EXPECT_FALSE(ClipboardExists());
  }
}

TEST_F(ToolDialogsWindow, OutlineTextIsScaledByThePointSizeIntoADrawingThatReopens) {
  if (platform::ResolveFontName("DejaVu Sans").family != "DejaVu Sans")
    GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core, scripts/install-deps) is not installed";
  ASSERT_TRUE(Item("TTypeItem")->Enabled());
  TPanelTrueType tt;
  tt.TTFont = {"DejaVu Sans", 12, 0, 0};
  tt.SetTTInterval(110);
  TCADPanel expected;
  responder().QueueModal([&](platform::Form& f) {
    EXPECT_EQ(f.Caption(), Jp("袋文字作成"));
    EXPECT_GT(PanelOf(f).GetEntityCount(), 0) << "the default text in the default font, shown at once";
    In<platform::Edit>(f, "ThisTextEdit")->SetText("Ab");
    platform::DialogAnswer font;
    font.font = tt.TTFont;
    responder().QueueDialog(font);
    In<platform::Button>(f, "FontSelectButton")->Click();
    TextToStrokes(expected, tt, u"Ab");
    EXPECT_EQ(PanelOf(f).GetEntityCount(), expected.GetEntityCount());
    // A bar moved redraws at once: fewer chords per curve.
    In<platform::TrackBar>(f, "PrecisionTrackBar")->SetPosition(2);
    tt.SetPrecision(2);
    expected.ClearEntities();
    TextToStrokes(expected, tt, u"Ab");
    EXPECT_EQ(PanelOf(f).GetEntityCount(), expected.GetEntityCount());
    // Typing alone does not redraw: OK writes what the panel shows.
    In<platform::Edit>(f, "ThisTextEdit")->SetText("xyz");
    In<platform::Button>(f, "OKBtn")->Click();
    return platform::mrNone;
  });
  Choose("TTypeItem");
  ASSERT_EQ(responder().modal_forms.back(), "TtTextDlg");
  ASSERT_TRUE(ClipboardExists());
  const int strokes = expected.GetEntityCount();
  ASSERT_GT(strokes, 20);

  NewDrawing();
  PasteAt("10,20");
  TMDIChild& doc = SaveAndReopen("outline.ra8");
  const std::vector<tgDrawBase> lines = Live(doc, EK_LINE);
  ASSERT_EQ(static_cast<int>(lines.size()), strokes);
  for (int i = 0; i < strokes; ++i) {
    double x1, y1, x2, y2;
    expected.GetLine(i, x1, y1, x2, y2);
    const tgDrawBase& e = lines[static_cast<std::size_t>(i)];
    // 12 points: one tenth of the panel's coordinates.
    EXPECT_NEAR(e.Line.X1, 10 + x1 / 10, 1e-9);
    EXPECT_NEAR(e.Line.Y1, 20 + y1 / 10, 1e-9);
    EXPECT_NEAR(e.Line.X2, 10 + x2 / 10, 1e-9);
    EXPECT_NEAR(e.Line.Y2, 20 + y2 / 10, 1e-9);
  }
}

TEST_F(ToolDialogsWindow, OutlineTextWithoutStrokesBeepsAndLeavesTheClipboardFile) {
  if (platform::ResolveFontName("DejaVu Sans").family != "DejaVu Sans")
    GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core, scripts/install-deps) is not installed";
  // A font without the character, and an empty text: a beep, nothing written.
  for (const std::string& text : {Jp("漢"), std::string()}) {
    responder().Reset();
    responder().QueueModal([&](platform::Form& f) {
      In<platform::Edit>(f, "ThisTextEdit")->SetText(text);
      platform::DialogAnswer font;
      font.font = {"DejaVu Sans", 12, 0, 0};
      responder().QueueDialog(font);
      In<platform::Button>(f, "FontSelectButton")->Click();
      if (!text.empty()) {
        EXPECT_EQ(PanelOf(f).GetEntityCount(), 0);
      }
      In<platform::Button>(f, "OKBtn")->Click();
      EXPECT_EQ(responder().beeps, 1);
      In<platform::Button>(f, "CancelBtn")->Click();
      return platform::mrNone;
    });
    Choose("TTypeItem");
    EXPECT_FALSE(ClipboardExists());
  }
}

TEST_F(ToolDialogsWindow, ProjectionOfARevolvedLineBecomesANewPageThatReopens) {
  auto* action = dynamic_cast<platform::Action*>(FindMainComponent(form(), "AcProjection"));
  ASSERT_NE(action, nullptr);
  action->Update();
  EXPECT_FALSE(action->Enabled()) << "no drawing open";
  TMDIChild& doc = NewDrawing();
  action->Update();
  EXPECT_TRUE(Item("ProjectionItem")->Enabled());
  // A line off the axis, drawn with the line command the program starts
  // with, on a layer renamed to revolve about Z in steps of 30 degrees.
  Type("10,0");
  Type("20,5");
  form().Controls->InputComboBox->KeyDown(platform::VK_ESCAPE, 0);
  ASSERT_EQ(Live(doc, EK_LINE).size(), 1u);
  responder().QueueDialogText("ZR,0,360,30");
  form().LayerGrid->DblClickCell(1, 0);
  ASSERT_EQ(doc.Pages[0].Layers[0].Name, "ZR,0,360,30");

  responder().QueueModal([&](platform::Form& f) {
    EXPECT_EQ(f.Caption(), Jp("投影変換"));
    EXPECT_EQ(In<platform::StatusBar>(f, "StatusBar1")->SimpleText(), "Conversion Count=40");
    EXPECT_EQ(In<platform::Edit>(f, "Edit1")->Text(), "-60");
    EXPECT_EQ(In<platform::Edit>(f, "Edit2")->Text(), "-30");
    // A bar moved one step turns the view by 10 degrees and converts again.
    In<platform::TrackBar>(f, "TrackBarZ")->SetPosition(-2);
    EXPECT_EQ(In<platform::Edit>(f, "Edit3")->Text(), "-20");
    In<platform::TrackBar>(f, "TrackBarZ")->SetPosition(-3);
    // Without sweep lines only the 13 copies and the axes are left.
    In<platform::CheckBox>(f, "ShowSweepCheck")->Click();
    EXPECT_EQ(In<platform::StatusBar>(f, "StatusBar1")->SimpleText(), "Conversion Count=16");
    In<platform::CheckBox>(f, "ShowSweepCheck")->Click();
    In<platform::Button>(f, "OkBtn")->Click();
    return platform::mrNone;
  });
  Choose("ProjectionItem");
  ASSERT_EQ(responder().modal_forms.back(), "ProjectionDlg");
  ASSERT_EQ(doc.PageCount(), 2);
  EXPECT_EQ(doc.CurrentPage, 1);

  TMDIChild& again = SaveAndReopen("projection.ra8");
  ASSERT_EQ(again.PageCount(), 2);
  EXPECT_EQ(again.Pages[1].Name, "Projection -60, -30, -30");
  int onPage1 = 0;
  std::vector<int> axisPens;
  for (const tgDrawBase& e : Live(again, EK_LINE))
    if (e.Page == 1) {
      ++onPage1;
      if (axisPens.size() < 3) axisPens.push_back(e.Color);
    }
  EXPECT_EQ(onPage1, 40);
  EXPECT_EQ(axisPens, (std::vector<int>{3, 2, 1}));
}

TEST_F(ToolDialogsWindow, ProjectionTellsOfBadLayerNamesAndCancelLeavesTheDrawing) {
  TMDIChild& doc = NewDrawing();
  Type("10,0");
  Type("20,5");
  form().Controls->InputComboBox->KeyDown(platform::VK_ESCAPE, 0);
  struct Case {
    const char* layer;
    std::string message;
    const char* count;
  } const cases[] = {
      {"ZR,0,360", Jp("Z軸回転のパラメータが範囲外です。"), "Conversion Count=3"},
      {"Layer A", "'A' is not a valid floating point value", ""},
      // A step turning away from the sweep's end: it never got there.
      {"ZR,0,90,-10", Jp("Z軸回転のパラメータが範囲外です。"), "Conversion Count=3"},
      {"YR,10,350,-0.5", Jp("Y軸回転のパラメータが範囲外です。"), "Conversion Count=3"},
      // Steps too small to move the angle, or more copies than the panel
      // holds: refused before the first copy instead of copying for ever.
      {"ZR,100,10,1e-14", Jp("Z軸回転のパラメータが範囲外です。"), "Conversion Count=3"},
      {"ZR,0,90,1e-20", Jp("Z軸回転のパラメータが範囲外です。"), "Conversion Count=3"},
      {"XR,100,1e-10,1e-17", Jp("X軸回転のパラメータが範囲外です。"), "Conversion Count=3"},
  };
  for (const Case& c : cases) {
    responder().Reset();
    responder().QueueDialogText(c.layer);
    form().LayerGrid->DblClickCell(1, 0);
    std::string count = "unset";
    responder().QueueModal([&](platform::Form& f) {
      count = In<platform::StatusBar>(f, "StatusBar1")->SimpleText();
      In<platform::Button>(f, "CancelBtn")->Click();
      return platform::mrNone;
    });
    In<platform::StatusBar>(*dynamic_cast<platform::Form*>(form().FindComponent("ProjectionDlg")), "StatusBar1")
        ->SetSimpleText("");
    {
      testing::Deadline limit(std::string("the projection of a layer named ") + c.layer, std::chrono::seconds(20));
      Choose("ProjectionItem");
    }
    ASSERT_FALSE(responder().shown.empty()) << c.layer;
    EXPECT_EQ(responder().shown[0].text, c.message);
    EXPECT_EQ(count, c.count) << c.layer;
    EXPECT_EQ(doc.PageCount(), 1);
    EXPECT_EQ(Live(doc, EK_LINE).size(), 1u);
  }
}

// A picture for the tracer: a filled disc of radius 30 about (60, 80) and a
// filled rectangle, black on white.
void WriteSketch(const std::string& path) {
  platform::Bitmap bmp(200, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x)
      if ((x - 60) * (x - 60) + (y - 80) * (y - 80) <= 900 || (x >= 120 && x <= 180 && y >= 40 && y <= 120))
        bmp.SetPixel(x, y, 0);
  ASSERT_TRUE(bmp.SaveToFile(platform::ToNativePath(path)));
}

TEST_F(ToolDialogsWindow, TracingAPictureMakesANewDrawingOfItsOutlinesThatReopens) {
  ASSERT_TRUE(Item("TraceItem")->Enabled());
  const std::string picture = Path("sketch.bmp");
  WriteSketch(picture);
  // A drawing of the traced drawing's name is there already.
  { std::ofstream(Path("sketch.RA8")) << "keep"; }
  responder().QueueModal([&](platform::Form& f) {
    EXPECT_EQ(f.Caption(), Jp("画像トレース"));
    responder().QueueDialogText(picture);
    // The extraction runs under the hourglass.
    const std::vector<int> opening = testing::CursorsDuring([&] { In<platform::Button>(f, "OpenButton")->Click(); });
    EXPECT_EQ(opening, (std::vector<int>{platform::crHourGlass, platform::crDefault}));
    EXPECT_EQ(f.Caption(), "sketch.bmp");
    EXPECT_TRUE(In<platform::Image>(f, "VectorView")->Visible());
    EXPECT_EQ(In<platform::Image>(f, "VectorView")->PictureWidth(), 200);
    // The trace runs under the hourglass.
    const std::vector<int> cursors = testing::CursorsDuring([&] { In<platform::Button>(f, "SendButton")->Click(); });
    EXPECT_FALSE(cursors.empty());
    if (!cursors.empty()) {
      EXPECT_EQ(cursors.front(), platform::crHourGlass);
      EXPECT_EQ(cursors.back(), platform::crDefault);
    }
    return platform::mrNone;
  });
  Choose("TraceItem");
  ASSERT_EQ(responder().modal_forms.back(), "TraceDlg");
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  EXPECT_EQ(platform::ExtractFileName(ActiveDrawingWindow()->Caption), "sketch.RA8");
  auto check = [](const TMDIChild& doc) {
    int round = 0, straight = 0;
    for (const int kind : {EK_CIRCLE, EK_ARC})
      for (const tgDrawBase& e : Live(doc, kind))
        if (std::hypot(e.Arc.Cx - 6.0, e.Arc.Cy - 8.0) < 0.3) {
          ++round;
          EXPECT_NEAR(e.Arc.R, 3.0, 0.1) << "the disc's radius within a pixel";
        }
    for (const tgDrawBase& e : Live(doc, EK_LINE)) straight += e.Line.X1 > 11.5;
    EXPECT_GE(round, 1);
    EXPECT_GE(straight, 4) << "the rectangle's sides";
  };
  check(*ActiveDrawingWindow());
  // After an edit, Save asks for a name instead of replacing that drawing.
  ActiveDrawingWindow()->Modified = 1;
  platform::Application::Idle();
  const std::size_t dialogs = responder().file_dialogs.size();
  responder().QueueDialogCancel();
  Choose("AcFileSaveItem");
  EXPECT_EQ(responder().file_dialogs.size(), dialogs + 1);
  std::ifstream kept(Path("sketch.RA8"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
  const int elements = ActiveDrawingWindow()->ElementCount;
  TMDIChild& again = SaveAndReopen("traced.ra8");
  EXPECT_EQ(again.ElementCount, elements);
  check(again);
}

// A picture larger than the dialog scrolls in its scroll box (the bars
// and the wheel reach every part of it); a smaller one is centred.
TEST_F(ToolDialogsWindow, TracingDialogScrollsALargePictureAndCentresASmallOne) {
  platform::Bitmap large(1600, 1200);
  ASSERT_TRUE(large.SaveToFile(platform::ToNativePath(Path("large.bmp"))));
  WriteSketch(Path("sketch.bmp"));
  responder().QueueModal([&](platform::Form& f) {
    auto* box = In<platform::ScrollBox>(f, "ScrollBox");
    auto* view = In<platform::Image>(f, "VectorView");
    EXPECT_NE(box, nullptr);
    if (!box) return platform::mrCancel;
    responder().QueueDialogText(Path("large.bmp"));
    In<platform::Button>(f, "OpenButton")->Click();
    EXPECT_EQ(box->HorzRange(), 1600);
    EXPECT_EQ(box->VertRange(), 1200);
    EXPECT_EQ(box->HorzMax(), 1600 - box->ClientWidth());
    EXPECT_EQ(box->VertMax(), 1200 - box->ClientHeight());
    EXPECT_EQ(view->Left(), 0);
    EXPECT_EQ(view->Top(), 0);
    // The wheel scrolls down, the bars reach the bottom-right corner.
    box->MouseWheel(0, -120, {0, 0});
    EXPECT_EQ(box->VertPosition(), platform::ScrollBox::kWheelStep);
    EXPECT_EQ(view->Top(), -platform::ScrollBox::kWheelStep);
    box->ScrollTo(100000, 100000);
    EXPECT_EQ(view->Left() + view->Width(), box->ClientWidth());
    EXPECT_EQ(view->Top() + view->Height(), box->ClientHeight());
    // A picture of 200 x 160 in the middle of the box, nothing to scroll.
    responder().QueueDialogText(Path("sketch.bmp"));
    In<platform::Button>(f, "OpenButton")->Click();
    EXPECT_EQ(box->HorzMax(), 0);
    EXPECT_EQ(box->VertMax(), 0);
    EXPECT_EQ(view->Left(), (box->ClientWidth() - 200) / 2);
    EXPECT_EQ(view->Top(), (box->ClientHeight() - 160) / 2);
    In<platform::Button>(f, "CloseButton")->Click();
    return platform::mrNone;
  });
  Choose("TraceItem");
  ASSERT_EQ(responder().modal_forms.back(), "TraceDlg");
}

TEST_F(ToolDialogsWindow, TracingRefusesPicturesTooSmallTooLargeOrEmptyAndAddsNothing) {
  // 3 x 3 pixels; a header claiming 20,000 x 20,000 pixels; one of 0 x 0.
  platform::Bitmap small(3, 3);
  ASSERT_TRUE(small.SaveToFile(platform::ToNativePath(Path("small.bmp"))));
  auto header = [](std::int32_t w, std::int32_t h) {
    std::string b = "BM";
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF); };
    auto u16 = [&](std::uint16_t v) { b += static_cast<char>(v & 0xFF); b += static_cast<char>(v >> 8); };
    u32(54 + 64), u32(0), u32(54);
    u32(40), u32(static_cast<std::uint32_t>(w)), u32(static_cast<std::uint32_t>(h)), u16(1), u16(24), u32(0), u32(0),
        u32(3780), u32(3780), u32(0), u32(0);
    return b + std::string(64, '\xFF');
  };
  ASSERT_TRUE(platform::SaveFileBytes(Path("huge.bmp"), header(20000, 20000)));
  ASSERT_TRUE(platform::SaveFileBytes(Path("empty.bmp"), header(0, 0)));
  // A PNG named by hand in the open dialog: the reader takes BMP and JPEG.
  ASSERT_TRUE(platform::SaveFileBytes(Path("sketch.png"), std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0')));
  for (const char* name : {"small.bmp", "huge.bmp", "empty.bmp", "sketch.png"}) {
    SCOPED_TRACE(name);
    responder().Reset();
    const int windows = form().MDIChildCount();
    responder().QueueModal([&](platform::Form& f) {
      responder().QueueDialogText(Path(name));
      In<platform::Button>(f, "OpenButton")->Click();
      EXPECT_EQ(responder().shown.size(), 1u) << "one message";
      In<platform::Button>(f, "SendButton")->Click();  // nothing to send: a beep
      In<platform::Button>(f, "CloseButton")->Click();
      return platform::mrNone;
    });
    Choose("TraceItem");
    ASSERT_FALSE(responder().shown.empty());
    if (std::string(name) == "small.bmp") {
      EXPECT_EQ(responder().shown[0].text, Jp("画像が小さ過ぎます。"));
    } else {
      // Told in Japanese with the file's name, not the reader's English alone.
      EXPECT_EQ(responder().shown[0].text.rfind(Path(name) + "\n" +
                                                    Jp("画像を読み込めませんでした。読み込めるのは BMP と JPEG の画像です。"),
                                                0),
                0u)
          << responder().shown[0].text;
    }
    EXPECT_EQ(form().MDIChildCount(), windows) << "no drawing was made";
  }
}

TEST_F(ToolDialogsWindow, TracingATooSmallPictureAfterAnotherSendsNeitherPicture) {
  WriteSketch(Path("sketch.bmp"));
  platform::Bitmap small(3, 3);
  ASSERT_TRUE(small.SaveToFile(platform::ToNativePath(Path("small.bmp"))));
  const int windows = form().MDIChildCount();
  responder().QueueModal([&](platform::Form& f) {
    responder().QueueDialogText(Path("sketch.bmp"));
    In<platform::Button>(f, "OpenButton")->Click();
    responder().QueueDialogText(Path("small.bmp"));
    In<platform::Button>(f, "OpenButton")->Click();
    EXPECT_EQ(f.Caption(), "small.bmp");
    const int beeps = responder().beeps;
    In<platform::Button>(f, "SendButton")->Click();
    EXPECT_EQ(responder().beeps, beeps + 1) << "nothing of this picture to send";
    In<platform::Button>(f, "CloseButton")->Click();
    return platform::mrNone;
  });
  Choose("TraceItem");
  EXPECT_EQ(form().MDIChildCount(), windows) << "no drawing named after the small picture";
}

TEST_F(ToolDialogsWindow, DialogControlsDoNotShadowTheMainWindowsOwn) {
  // The dialogs belong to the main window; a look-up of a main-window
  // control by name must still find the main window's.
  for (const char* name : {"LineButton"}) {
    platform::Component* c = FindMainComponent(form(), name);
    ASSERT_NE(c, nullptr) << name;
    auto* owner = dynamic_cast<platform::Form*>(c->Owner());
    EXPECT_TRUE(owner == nullptr || owner == &form()) << name << " found in a dialog";
  }
}

// The previews of ベクトル文字, 袋文字作成 and 投影変換 zoom with the wheel
// about the pointer and pan while the middle button is held, as the open
// dialog's preview does.
TEST_F(ToolDialogsWindow, PreviewsZoomWithTheWheelAndPanWithTheMiddleButton) {
  TMDIChild& doc = NewDrawing();
  Type("10,0");
  Type("20,5");
  form().Controls->InputComboBox->KeyDown(platform::VK_ESCAPE, 0);
  ASSERT_EQ(Live(doc, EK_LINE).size(), 1u);
  auto zoomAndPan = [&](platform::Form& f) {
    auto* view = In<TCADPanelView>(f, "CADPanel");
    ASSERT_NE(view, nullptr);
    const TCADPanel& panel = view->Panel;
    ASSERT_GT(panel.GetEntityCount(), 0);
    const int cx = view->Width() / 2, cy = view->Height() / 2;
    view->MouseMove(0, cx, cy);
    const double scale = panel.Scale;
    view->MouseWheel(0, 120, view->ClientToScreen({cx, cy}));
    EXPECT_NEAR(panel.Scale, scale * 1.5, scale * 1e-9) << "one notch zooms in once";
    view->MouseWheel(0, -120, view->ClientToScreen({cx, cy}));
    EXPECT_NEAR(panel.Scale, scale, scale * 1e-9);
    double x0, y0;
    panel.ScreenToWorld(cx, cy, x0, y0);
    view->MouseDown(platform::MouseButton::mbMiddle, 0, cx, cy);
    view->MouseMove(0, cx + 30, cy + 20);
    view->MouseUp(platform::MouseButton::mbMiddle, 0, cx + 30, cy + 20);
    double x1, y1;
    panel.ScreenToWorld(cx + 30, cy + 20, x1, y1);
    EXPECT_NEAR(x1, x0, 0.28 / panel.Scale) << "the drawing followed the pointer";
    EXPECT_NEAR(y1, y0, 0.28 / panel.Scale);
    EXPECT_FALSE(panel.Panning);
  };
  responder().QueueModal([&](platform::Form& f) {
    In<platform::Button>(f, "DrawLineButton")->Click();
    zoomAndPan(f);
    return platform::mrCancel;
  });
  Choose("VectorFontItem");
  responder().QueueModal([&](platform::Form& f) {
    zoomAndPan(f);
    return platform::mrCancel;
  });
  Choose("TTypeItem");
  responder().QueueModal([&](platform::Form& f) {
    zoomAndPan(f);
    return platform::mrCancel;
  });
  Choose("ProjectionItem");
  EXPECT_EQ(responder().modal_forms.size(), 3u);
}

}  // namespace
}  // namespace qz
