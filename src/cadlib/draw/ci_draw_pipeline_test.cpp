// The picture's drawing pipeline, entity by entity: which layers hide
// what (an insert on a switched-off layer still shows what its block puts
// on other layers), the widest line drawn, entities smaller than a pixel
// and a half drawn as one pixel, and the progress notifications of
// loading. Expectations come from the drawings' own geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_line_pattern.h"
#include "cadlib/model/ci_shape_outline.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/model/ci_texts.h"
#include "platform/shell_open.h"
#include "support/bundled_font.h"
#include "support/scratch_folder.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

using citest::kWhite;
using citest::kFonts;

// Pixels other than the background in the square of side 2r + 1 round the
// device point of (x, y).
int InkNear(const TciCADPicture& pic, const TciRasterDevice& d, double x, double y, int r = 2) {
  const TciDevPoint p = pic.View.ToDevice({x, y, 0});
  const int cx = int(std::lround(p.X)), cy = int(std::lround(p.Y));
  int n = 0;
  for (int yy = cy - r; yy <= cy + r; ++yy)
    for (int xx = cx - r; xx <= cx + r; ++xx)
      if (xx >= 0 && yy >= 0 && xx < d.Width() && yy < d.Height()) n += d.GetPixel(xx, yy) != kWhite;
  return n;
}

int CountPixels(const TciRasterDevice& d, uint32_t pixel) {
  int n = 0;
  for (uint32_t p : d.Pixels()) n += p == pixel;
  return n;
}

std::string Layer(const std::string& name, int color, int flags) {
  return "0\nLAYER\n2\n" + name + "\n70\n" + std::to_string(flags) + "\n62\n" + std::to_string(color) +
         "\n6\nCONTINUOUS\n";
}

std::string Line(const std::string& layer, double x1, double y1, double x2, double y2, int color = 256) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "0\nLINE\n8\n%s\n62\n%d\n10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n",
                layer.c_str(), color, x1, y1, x2, y2);
  return buf;
}

std::string Insert(const std::string& layer, double x, double y) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "0\nINSERT\n8\n%s\n2\nB\n10\n%g\n20\n%g\n30\n0\n", layer.c_str(), x, y);
  return buf;
}

// An insert on a switched-off layer shows what its block puts on visible
// layers; what the block puts on layer 0 takes the insert's layer and is
// hidden with it. A frozen layer hides an insert with all it holds, and an
// entity on a switched-off layer is hidden.
TEST(CiPipeline, AnInsertOnAHiddenLayerShowsItsEntitiesOnVisibleLayers) {
  const std::string dxf =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n5\n" + Layer("0", 7, 0) + Layer("OFF", -1, 0) +
      Layer("ON", 1, 0) + Layer("ICE", 3, 1) + Layer("DARK", -5, 0) + "0\nENDTAB\n0\nENDSEC\n" +
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n" + Line("ON", 0, 0, 10, 0) +
      Line("0", 0, 5, 10, 5) + Line("DARK", 0, 8, 10, 8) + "0\nENDBLK\n0\nENDSEC\n" +
      "0\nSECTION\n2\nENTITIES\n" + Insert("OFF", 0, 0) + Insert("ICE", 0, 20) + Insert("ON", 0, 40) +
      Line("OFF", 0, 60, 10, 60) + Line("ON", 0, 70, 10, 70) + "0\nENDSEC\n0\nEOF\n";
  TciCADdxfImage image;
  image.LoadFromStream(dxf);
  TciCADPicture pic(image);
  TciRasterDevice d(200, 400);
  pic.DrawFitted(d);
  struct Case {
    const char* what;
    double y;
    bool shown;
  };
  const Case cases[] = {
      {"insert on OFF: its line on ON", 0, true},
      {"insert on OFF: its line on layer 0 (takes OFF)", 5, false},
      {"insert on OFF: its line on DARK (switched off itself)", 8, false},
      {"insert on frozen ICE: its line on ON", 20, false},
      {"insert on frozen ICE: its line on layer 0", 25, false},
      {"insert on ON: its line on ON", 40, true},
      {"insert on ON: its line on layer 0 (takes ON)", 45, true},
      {"line on OFF", 60, false},
      {"line on ON", 70, true},
  };
  for (const Case& c : cases) EXPECT_EQ(InkNear(pic, d, 5, c.y) > 0, c.shown) << c.what;
}

// Attribute definitions are drawn while the drawing's attribute display
// is normal ($ATTMODE 1) and passed over when it is off ($ATTMODE 0);
// other texts stay.
TEST(CiPipeline, AttributesHideWhenTheAttributeModeIsOff) {
  auto drawing = [](int attMode) {
    return "0\nSECTION\n2\nHEADER\n9\n$ATTMODE\n70\n" + std::to_string(attMode) +
           "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nATTDEF\n8\n0\n10\n0\n20\n0\n30\n0\n40\n5\n1\nVALUE\n3\nPROMPT\n2\nTAG\n70\n0\n"
           "0\nTEXT\n8\n0\n10\n0\n20\n20\n30\n0\n40\n5\n1\nTEXT\n" +
           Line("0", 0, 40, 30, 40) + "0\nENDSEC\n0\nEOF\n";
  };
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    TciCADdxfImage image;
    image.LoadFromStream(drawing(mode));
    ASSERT_EQ(int(image.Converter()->HeadVars.AttMode), mode);
    TciCADPicture pic(image);
    std::multiset<int> kinds;
    pic.OnEntity = [&](TciDXFEntity* e, const TciCADIterate&) { kinds.insert(int(e->GetEntType())); };
    TciRasterDevice d(200, 200);
    pic.DrawFitted(d);
    EXPECT_EQ(kinds.count(int(ekAttdef)), mode == 1 ? 1u : 0u);
    EXPECT_EQ(kinds.count(int(ekText)), 1u);
    EXPECT_EQ(kinds.count(int(ekLine)), 1u);
  }
}

// The after-draw handler runs once at the end of every drawing of a
// layout, with the device already holding the drawing; a picture without
// a layout draws nothing and calls nobody.
TEST(CiPipeline, TheAfterDrawHandlerSeesTheFinishedDrawing) {
  const std::string dxf = "0\nSECTION\n2\nENTITIES\n" + Line("0", 0, 0, 10, 0) + Line("0", 0, 10, 10, 10) +
                          "0\nENDSEC\n0\nEOF\n";
  TciCADdxfImage image;
  image.LoadFromStream(dxf);
  TciCADPicture pic(image);
  TciRasterDevice d(100, 100);
  int calls = 0, drawnThen = -1, inkThen = -1;
  pic.SetOnAfterDraw([&](TciCADPicture& p) {
    ++calls;
    EXPECT_EQ(&p, &pic);
    drawnThen = p.EntitiesDrawn();
    inkThen = InkNear(p, d, 5, 10);
  });
  pic.DrawFitted(d);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(drawnThen, 2);
  EXPECT_GT(inkThen, 0);
  pic.DrawFitted(d);
  EXPECT_EQ(calls, 2);
  TciCADPicture empty;
  empty.SetOnAfterDraw([&](TciCADPicture&) { ++calls; });
  empty.Draw(d);
  EXPECT_EQ(calls, 2);
}

// A line weight times the factor is drawn at most 8.875 mm wide: 0.25 mm
// at 4 pixels per millimetre is one pixel, 10 mm is 35.5 pixels (not 40).
TEST(CiPipeline, LineWeightsAreCappedAtTheWidestLine) {
  TciCADdxfImage image;
  image.LoadFromStream("0\nSECTION\n2\nENTITIES\n" + Line("0", 0, 0, 100, 0) + Line("0", 0, 100, 100, 100) +
                       "0\nENDSEC\n0\nEOF\n");
  TciDXFBlock* model = image.CurrentLayout()->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 2);
  TciDXFEntity* thin = model->GetEntity(0);
  TciDXFEntity* wide = model->GetEntity(1);
  TciCADPicture pic(image);
  pic.PixelsPerMillimetre = 4;
  struct Case {
    double mm, pixels;
  };
  for (const Case& c : {Case{0.25, 1}, Case{2.11, 8.44}, Case{8.875, 35.5}, Case{10, 35.5}, Case{100, 35.5}}) {
    thin->SetLineWeight(c.mm);
    EXPECT_NEAR(pic.GetEntLineWeight(thin, nullptr), c.pixels, 1e-9) << c.mm;
  }
  EXPECT_DOUBLE_EQ(pic.ApplyLineWeightFactor(12), TciCADPicture::cnstMaxLineWeight);
  // Drawn: the 10 mm line is as thick as one of 8.875 mm.
  pic.ShowLineWeight = true;
  // Ink across each line, in the middle of its length.
  auto thickness = [&](double mm) {
    wide->SetLineWeight(mm);
    thin->SetLineWeight(0.25);
    TciRasterDevice d(300, 300);
    pic.DrawFitted(d);
    auto across = [&](double y) {
      const TciDevPoint p = pic.View.ToDevice({50, y, 0});
      int n = 0;
      for (int yy = int(p.Y) - 40; yy <= int(p.Y) + 40; ++yy)
        if (yy >= 0 && yy < d.Height()) n += d.GetPixel(int(std::lround(p.X)), yy) != kWhite;
      return n;
    };
    return std::pair<int, int>(across(100), across(0));
  };
  const auto [capped, thinAtCap] = thickness(8.875);
  const auto [ten, thinAtTen] = thickness(10);
  const auto [lesser, thinAtLesser] = thickness(7);
  EXPECT_NEAR(capped, 36, 2);  // a round pen of 36 pixels
  EXPECT_EQ(ten, capped);
  EXPECT_LT(lesser, capped - 4);  // 28 pixels: below the cap the weight counts
  EXPECT_LE(thinAtCap, 2);
  EXPECT_EQ(thinAtTen, thinAtCap);
  EXPECT_EQ(thinAtLesser, thinAtCap);
}

// A long line makes the scale (0.1 pixels per unit); the entities under
// test sit in the middle, far from it.
std::string Tiny(const std::string& entities) {
  return "0\nSECTION\n2\nENTITIES\n" + Line("0", 0, 0, 1000, 0) + Line("0", 0, 1000, 1000, 1000) + entities +
         "0\nENDSEC\n0\nEOF\n";
}

// Entities shown smaller than a pixel and a half each way are one pixel;
// the same pixel in the same colour twice in a row is drawn once, in
// another colour again. The selection matrix shows which entity drew it.
TEST(CiPipeline, EntitiesBelowAPixelAndAHalfAreOnePixel) {
  struct Case {
    const char* what;
    std::string entities;
    int red, green;  // pixels of each colour
    int owner;       // entity (index in the model) the pixel is selected for; -1 none
  };
  // At 0.1 pixel per unit: 12 units are 1.2 pixels, 25 units 2.5.
  // Boxes whose top-left corner is the same pixel: (500, 500) to the
  // right of it.
  const Case cases[] = {
      {"a red line of 1.2 pixels", Line("0", 500, 500, 512, 500, 1), 1, 0, 2},
      {"a red line of 1.2 by 1.2 pixels", Line("0", 500, 500, 512, 512, 1), 1, 0, 2},
      {"a red line of 2.5 pixels is drawn in full", Line("0", 500, 500, 525, 500, 1), 3, 0, 2},
      {"a red line 2.5 pixels high is drawn in full", Line("0", 500, 500, 500, 525, 1), 3, 0, 2},
      {"red twice on one pixel: drawn once, selected for the first",
       Line("0", 500, 500, 510, 500, 1) + Line("0", 500, 500, 505, 500, 1), 1, 0, 2},
      {"red then green on one pixel: drawn twice, the second shows",
       Line("0", 500, 500, 510, 500, 1) + Line("0", 500, 500, 505, 500, 3), 0, 1, 3},
  };
  for (const Case& c : cases) {
    TciCADdxfImage image;
    image.LoadFromStream(Tiny(c.entities));
    TciCADPicture pic(image);
    TciRasterDevice d(101, 101);
    TciSelectionMatrix m(101, 101);
    pic.SelectionMatrix = &m;
    pic.DrawFitted(d);
    EXPECT_EQ(CountPixels(d, WinColorToPixel(0x0000FF)), c.red) << c.what;
    EXPECT_EQ(CountPixels(d, WinColorToPixel(0x00FF00)), c.green) << c.what;
    // Which of the small entities the selection matrix names, anywhere.
    m.SetSearchMode(smPoint);
    TciDXFBlock* model = image.CurrentLayout()->GetPaperSpaceBlock();
    std::set<const TciDXFEntity*> named;
    for (int y = 0; y < 101; ++y)
      for (int x = 0; x < 101; ++x)
        if (auto* e = static_cast<const TciDXFEntity*>(m.GetElementInMatrix(x, y)); e && e != model->GetEntity(0) && e != model->GetEntity(1))
          named.insert(e);
    EXPECT_EQ(named, std::set<const TciDXFEntity*>{model->GetEntity(c.owner)}) << c.what;
  }
}

// A circle of 1e16 pixels' radius leaves a chord no angle a double tells
// from none: it is drawn with the most chords, so the top of it crosses
// the device as a level line (four chords would cross it as a corner).
TEST(CiPipeline, AHugeCircleIsDrawnWithTheMostChords) {
  TciCADdxfImage image;
  image.LoadFromStream("0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n-1e16\n30\n0\n40\n1e16\n"
                       "0\nENDSEC\n0\nEOF\n");
  TciCADPicture pic(image);
  TciRasterDevice d(101, 101);
  pic.View.Scale = 1;
  pic.View.OffsetX = 50;
  pic.View.OffsetY = 50;
  pic.Draw(d);
  int ink = 0, offRow = 0;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x)
      if (d.GetPixel(x, y) != kWhite) ++ink, offRow += std::abs(y - 50) > 1;
  EXPECT_GE(ink, 95);
  EXPECT_EQ(offRow, 0);
}

// A dashed line, an insert and an empty or flattened text are never a
// pixel: their gaps, their blocks and their nothing stand.
TEST(CiPipeline, DashedLinesInsertsAndEmptyTextsAreNotOnePixel) {
  TciCADdxfImage image;
  image.LoadFromStream(
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n"
      "0\nLTYPE\n2\nDASHED\n70\n0\n3\n__ __\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n74\n0\n49\n-0.25\n74\n0\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\n0\n6\nDASHED\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
      "0\nENDSEC\n0\nEOF\n");
  TciDXFBlock* model = image.CurrentLayout()->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 2);
  ASSERT_FALSE(model->GetEntity(0)->GetLines()->IsSolid());
  EXPECT_FALSE(model->GetEntity(0)->IsOnePixelOptimisationValid());
  EXPECT_TRUE(model->GetEntity(1)->IsOnePixelOptimisationValid());
  // An insert with a continuous pen neither: its block is walked.
  TciDXFInsert insert;
  ASSERT_TRUE(insert.GetLines()->IsSolid());
  EXPECT_FALSE(insert.IsOnePixelOptimisationValid());
  // Texts: only a measured one (its box is then its size) that shows
  // something.
  TciCADdxfImage texts;
  texts.LoadFromStream(
      "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\nA\n"
      "0\nENDSEC\n0\nEOF\n");
  TciDXFBlock* tm = texts.CurrentLayout()->GetPaperSpaceBlock();
  ASSERT_EQ(tm->GetCount(), 1);
  auto* a = dynamic_cast<TciDXFText*>(tm->GetEntity(0));
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->IsOnePixelOptimisationValid()) << "not measured yet";
  TciSHXFontList fonts(kFonts.string(), "simplex.shx");
  MeasureTexts(texts.Converter(), &fonts);
  ASSERT_TRUE(a->IsMeasured());
  EXPECT_TRUE(a->IsOnePixelOptimisationValid());
  a->XScale = 0;
  EXPECT_FALSE(a->IsOnePixelOptimisationValid());
  a->XScale = 1;
  a->Text.clear();
  EXPECT_FALSE(a->IsOnePixelOptimisationValid());
}

// ---- complex line types ----

// Ink of the picture of a 12-unit line of the line type, and the largest
// distance (pixels) of any ink from the line.
struct LineInk {
  int ink = 0;
  double farthest = 0;
};
LineInk DrawLineOfType(TciDXFConverter* conv, const std::string& ltype) {
  TciDXFEntity* line = conv->GetLayout(0)->GetPaperSpaceBlock()->GetEntity(0);
  line->SetLineType(conv->LTypeByName(ltype));
  TciSHXFontList fonts(kFonts.string(), "simplex.shx");
  TciCADPicture pic(conv);
  pic.SetFonts(&fonts);
  TciRasterDevice d(600, 600);
  pic.DrawFitted(d);
  LineInk r;
  const TciDevPoint o = pic.View.ToDevice({0, 0, 0});
  // The short upright line at the start gives the picture its height.
  for (int y = 0; y < d.Height(); ++y)
    for (int x = int(o.X) + 3; x < d.Width(); ++x)
      if (d.GetPixel(x, y) != kWhite) ++r.ink, r.farthest = std::max(r.farthest, std::fabs(y - o.Y));
  return r;
}

// The shapes of a built-in complex line type come from the program's own
// ciShapes.shx and stand along the line; without them only the dashes
// are drawn.
TEST(CiPipeline, ComplexLineTypesDrawTheirShapesAlongTheLine) {
  // A drawing made here: a 12-unit line and a short upright one.
  TciDXFConverter conv;
  for (const auto& [a, b] : {std::pair<TFPoint, TFPoint>{{0, 0, 0}, {12, 0, 0}}, {{0, -3, 0}, {0, 3, 0}}}) {
    auto* l = new TciDXFLine;
    l->Point = a;
    l->Point1 = b;
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(l);
    l->Loaded(&conv);
  }
  ASSERT_EQ(GenerateLineTypesEx(&conv, "", true), 8 + 18);
  for (const char* name : {"MET", "KAMEN", "OBR", "ELcable"}) {
    const LineInk with = DrawLineOfType(&conv, name);
    TciLines& lines = conv.LTypeByName(name)->Lines();
    const std::vector<TciLines::TMark> marks = lines.Marks;
    lines.Marks.clear();
    const LineInk without = DrawLineOfType(&conv, name);
    lines.Marks = marks;
    EXPECT_GT(with.ink, without.ink + 20) << name << ": the shapes are drawn";
    EXPECT_LE(without.farthest, 1) << name;
    // Off the line, and near it (the picture is 600 pixels high).
    EXPECT_GT(with.farthest, 1) << name;
    EXPECT_LT(with.farthest, 150) << name;
  }
}

// A drawing read from a file gets its shape style too.
TEST(CiPipeline, ComplexLineTypesOfAReadDrawingFindTheirShapeStyle) {
  TciCADdxfImage image;
  image.LoadFromStream("0\nSECTION\n2\nENTITIES\n" + Line("0", 0, 0, 12, 0) + "0\nENDSEC\n0\nEOF\n");
  ASSERT_EQ(GenerateLineTypesEx(image.Converter(), "", true), 7 + 18);  // "CONTINUOUS" was there
  TciDXFStyle* style = image.Converter()->StyleByPrimaryFont("ciShapes.shx");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(image.Converter()->LTypeByName("MET")->GetLines()->Marks[0].StyleHandle, style->GetHandle());
}

// A complex line type read from a DXF file keeps its shape: number,
// style, scale, rotation and offsets, and draws it.
TEST(CiPipeline, ComplexLineTypeOfAFileKeepsAndDrawsItsShape) {
  TciCADdxfImage image;
  image.LoadFromStream(
      "0\nSECTION\n2\nTABLES\n"
      "0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n5\n30\n2\nSHP\n70\n1\n40\n0\n41\n1\n3\nciShapes.shx\n0\nENDTAB\n"
      "0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n5\n40\n2\nPOLES\n70\n0\n3\n-- o --\n72\n65\n73\n3\n40\n3\n"
      "49\n2\n74\n0\n49\n-0.5\n74\n4\n75\n5\n340\n30\n46\n0.2\n50\n15\n44\n0.1\n45\n-0.1\n49\n-0.5\n74\n0\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
      Line("0", 0, 0, 12, 0) + Line("0", 0, -3, 0, 3) + "0\nENDSEC\n0\nEOF\n");
  TciDXFLineType* lt = image.Converter()->LTypeByName("POLES");
  ASSERT_NE(lt, nullptr);
  const TciLines& lines = *lt->GetLines();
  EXPECT_EQ(lines.Elements, (std::vector<double>{2, -0.5, -0.5}));
  ASSERT_EQ(lines.Marks.size(), 1u);
  const TciLines::TMark& m = lines.Marks[0];
  EXPECT_EQ(m.Index, 1u);
  EXPECT_EQ(m.Flags, 4);
  EXPECT_EQ(m.ShapeNumber, 5);
  EXPECT_EQ(m.StyleHandle, 0x30u);
  EXPECT_DOUBLE_EQ(m.Scale, 0.2);
  EXPECT_DOUBLE_EQ(m.Rotation, 15);
  EXPECT_DOUBLE_EQ(m.XOffset, 0.1);
  EXPECT_DOUBLE_EQ(m.YOffset, -0.1);
  const LineInk with = DrawLineOfType(image.Converter(), "POLES");
  TciLines copy = lines;
  lt->Lines().Marks.clear();
  const LineInk without = DrawLineOfType(image.Converter(), "POLES");
  lt->Lines() = copy;
  EXPECT_GT(with.ink, without.ink + 20);
}

// ---- complex line types made by ezdxf ----

// ezdxf compiles line-type definitions as AutoCAD's .lin files give them:
// "GASX" puts the text "GAS" (style SIMPLEX, height 0.1) on its 0.2 gap,
// moved by (-0.1, -0.05) and turned with the line; "SHPX" puts shape 5 of
// ciShapes.shx (scale 0.2, turned by 15 degrees) on its first 0.5 gap,
// moved by (0.1, -0.1). A line of four repeats of "GASX" runs along x.
const char kComplexLtypeScript[] = R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
doc.header['$LTSCALE'] = 1.0
doc.styles.add('SIMPLEX', font='simplex.shx')
doc.styles.add('SHP', font='ciShapes.shx')
doc.linetypes.add('GASX', pattern='A,.5,-.2,["GAS",SIMPLEX,S=.1,R=0.0,X=-0.1,Y=-.05],-.25', description='gas', length=0.95)
doc.linetypes.add('SHPX', pattern='A,1.0,-.5,[5,ciShapes.shx,S=.2,X=.1,Y=-.1,R=15],-.5', description='shp', length=2.0)
doc.modelspace().add_line((0, 0), (3.8, 0), dxfattribs={'linetype': 'GASX'})
doc.saveas(sys.argv[1])
)";

struct Box2 {
  double left = 1e300, bottom = 1e300, right = -1e300, top = -1e300;
  void Add(double x, double y) {
    left = std::min(left, x), right = std::max(right, x);
    bottom = std::min(bottom, y), top = std::max(top, y);
  }
};

Box2 OutlineBox(const TciOutlines& outlines) {
  Box2 b;
  for (const auto& line : outlines)
    for (const TFPoint& p : line) b.Add(p.X, p.Y);
  return b;
}

// Dash 0.5, gap 0.25 (a repeat of 0.75): a LINE 10.4 long at y = 0; a
// block of a line 5.2 long inserted at twice its size at y = -2; two
// polylines (0, y) - (10.4, y) - (20.8, y), at y = -4 as they are and at
// y = -6 with line-type generation (flag 128).
const char kFittedDashesScript[] = R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
doc.linetypes.new('DASHED2', dxfattribs={'description': 'dash', 'pattern': [0.75, 0.5, -0.25]})
msp = doc.modelspace()
msp.add_line((0, 0), (10.4, 0), dxfattribs={'linetype': 'DASHED2'})
b = doc.blocks.new('HALF')
b.add_line((0, 0), (5.2, 0), dxfattribs={'linetype': 'DASHED2'})
msp.add_blockref('HALF', (0, -2), dxfattribs={'xscale': 2, 'yscale': 2})
for y, gen in ((-4, False), (-6, True)):
    p = msp.add_lwpolyline([(0, y), (10.4, y), (20.8, y)], dxfattribs={'linetype': 'DASHED2'})
    if gen:
        p.dxf.flags = p.dxf.flags | 128
doc.saveas(sys.argv[1])
)";

// A line fits whole repeats between two equal end dashes: 13 repeats
// leave (10.4 - 13 x 0.75 + 0.5) / 2 = 0.575 for each end. Inside an
// insert scaled by 2 the dashes keep their own size, so the 10.4 the
// insert makes is dashed as the plain line is. A polyline starts the
// pattern afresh on each segment (a dash at each end of both), unless it
// has line-type generation: then 27 repeats run on across the vertex,
// with end dashes of (20.8 - 27 x 0.75 + 0.5) / 2 = 0.525, and the vertex
// at 10.4 falls in the gap from 10.275 to 10.525.
TEST(CiPipeline, LineTypesFitWholeRepeatsBetweenEqualEndDashes) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kFittedDashesScript);
  EZDXF_MADE_OR_SKIP(made);
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  TciCADPicture pic(image);
  TciRasterDevice d(2400, 1200);
  pic.DrawFitted(d);
  auto inked = [&](double x, double y) {
    const TciDevPoint p = pic.View.ToDevice({x, y, 0});
    const int px = int(std::lround(p.X)), py = int(std::lround(p.Y));
    for (int dy = -1; dy <= 1; ++dy)
      if (px >= 0 && px < d.Width() && py + dy >= 0 && py + dy < d.Height() && d.GetPixel(px, py + dy) != kWhite)
        return true;
    return false;
  };
  ASSERT_GT(pic.View.Scale, 80) << "a unit must span many pixels";
  // The plain line and the scaled insert: the end dashes of 0.575, the
  // gaps after and before them, and the same ink all along.
  for (double y : {0.0, -2.0}) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(inked(0.03, y));
    EXPECT_TRUE(inked(0.54, y));
    EXPECT_FALSE(inked(0.70, y));
    EXPECT_FALSE(inked(9.70, y));
    EXPECT_TRUE(inked(9.86, y));
    EXPECT_TRUE(inked(10.33, y));
  }
  int differ = 0;
  for (double x = 0; x <= 10.4; x += 0.01) differ += inked(x, 0) != inked(x, -2);
  EXPECT_LE(differ, 3);
  // The polylines at their middle vertex.
  EXPECT_TRUE(inked(10.33, -4));
  EXPECT_TRUE(inked(10.4, -4));
  EXPECT_TRUE(inked(10.47, -4));
  EXPECT_FALSE(inked(10.33, -6));
  EXPECT_FALSE(inked(10.4, -6));
  EXPECT_FALSE(inked(10.47, -6));
  EXPECT_TRUE(inked(0.5, -6));
  EXPECT_FALSE(inked(0.6, -6));
}

// The pattern of a line type made by ezdxf makes the outlines of its text
// and shape itself, where the definition puts them; laid along a turned
// line they stand at the end of their element of each repeat, turned with
// the line; the picture draws them there.
TEST(CiPipeline, ComplexLineTypeOfEzdxfPlacesItsTextAndShapeWhereTheDefinitionSays) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) GTEST_SKIP() << "python3-ezdxf missing";
  const qz::testing::ScratchFolder scratch("ltype-ezdxf");
  const std::string file = (scratch / "ltypes.dxf").string();
  const auto run = platform::RunProgram({py, "-c", kComplexLtypeScript, file});
  ASSERT_TRUE(run.ok) << run.message;
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TciCADdxfImage image;
  image.LoadFromStream(text);
  TciDXFConverter* conv = image.Converter();
  TciSHXFontList fonts(kFonts.string(), "simplex.shx");

  // The text: one outline record after the dash and the gap it stands on.
  TciDXFLineType* gas = conv->LTypeByName("GASX");
  ASSERT_NE(gas, nullptr);
  TciLinePattern p = LinePatternOf(*gas->GetLines());
  ASSERT_EQ(p.GetElementsCount(), 3);
  EXPECT_EQ(p.GetElement(1)->Flags, 2);
  EXPECT_EQ(p.GetElement(1)->Text, "GAS");
  EXPECT_EQ(p.GetElement(3), nullptr);
  p.Loaded(conv, &fonts);
  ASSERT_EQ(p.SimpleElements.size(), 4u);
  const SimpleElement& mark = p.SimpleElements[2];
  EXPECT_EQ(mark.Kind, 1) << "SHX outlines, turned with the line";
  EXPECT_EQ(mark.Element, 1u);
  EXPECT_EQ(p.SimpleElements[1].Length, -0.2);
  // Text of height 0.1 from (-0.1, -0.05): capitals from the baseline to
  // the height, three letters wide.
  const Box2 b = OutlineBox(mark.Outlines);
  EXPECT_NEAR(b.left, -0.1, 0.02);
  EXPECT_NEAR(b.bottom, -0.05, 0.005);
  EXPECT_NEAR(b.top, 0.05, 0.005);
  EXPECT_GT(b.right - b.left, 0.15);
  EXPECT_LT(b.right - b.left, 0.35);
  EXPECT_NEAR(p.MaxSizeOfPatterns(), 0.95 + (b.right - b.left) + (b.top - b.bottom), 1e-9);

  // Laid from the start along a line at 30 degrees: four dashes, and the
  // text at 0.7 + 0.95 n along it, turned by 30 degrees.
  p.SetUniform(true);
  const double a = 30 * std::acos(-1.0) / 180, ca = std::cos(a), sa = std::sin(a);
  const TFPoint end{3.8 * ca, 3.8 * sa, 0};
  std::vector<TFPoint> out;
  p.Line({0, 0, 0}, end, out);
  std::vector<TFPoint> want;
  auto along = [&](double s, double x, double y) {
    want.push_back({s * ca + x * ca - y * sa, s * sa + x * sa + y * ca, 0});
  };
  for (int n = 0; n < 4; ++n) {
    along(0.95 * n, 0, 0);
    along(0.95 * n + 0.5, 0, 0);
    for (const auto& line : mark.Outlines)
      for (std::size_t k = 1; k < line.size(); ++k) {
        along(0.95 * n + 0.7, line[k - 1].X, line[k - 1].Y);
        along(0.95 * n + 0.7, line[k].X, line[k].Y);
      }
  }
  ASSERT_EQ(out.size(), want.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i].X, want[i].X, 1e-9) << i;
    EXPECT_NEAR(out[i].Y, want[i].Y, 1e-9) << i;
  }

  // The shape: shape 5 of ciShapes.shx as its file defines it, scaled by
  // 0.2, turned by 15 degrees and moved to (0.1, -0.1).
  TciLinePattern shp = LinePatternOf(*conv->LTypeByName("SHPX")->GetLines());
  shp.Loaded(conv, &fonts);
  ASSERT_EQ(shp.SimpleElements.size(), 4u);
  EXPECT_EQ(shp.SimpleElements[2].Kind, 1);
  TciDXFShape unit;
  unit.ShapeNumber = 5;
  unit.Height = 1;
  const TciOutlines raw = ShapeOutline(&fonts, conv, unit);
  const TciOutlines& placed = shp.SimpleElements[2].Outlines;
  ASSERT_FALSE(raw.empty());
  ASSERT_EQ(placed.size(), raw.size());
  const double r15 = 15 * std::acos(-1.0) / 180;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    ASSERT_EQ(placed[i].size(), raw[i].size());
    for (std::size_t k = 0; k < raw[i].size(); ++k) {
      const double x = 0.2 * raw[i][k].X, y = 0.2 * raw[i][k].Y;
      EXPECT_NEAR(placed[i][k].X, 0.1 + x * std::cos(r15) - y * std::sin(r15), 1e-9);
      EXPECT_NEAR(placed[i][k].Y, -0.1 + x * std::sin(r15) + y * std::cos(r15), 1e-9);
    }
  }

  // The picture lays the pattern fitted: 4 whole repeats between end
  // dashes of (3.8 - 4 x 0.95 + 0.5) / 2 = 0.25, so each text stands 0.2
  // after its dash, at 0.45 + 0.95 n. Every pixel off the line lies in one
  // of the four text boxes, and each box has ink.
  TciCADPicture pic(conv);
  pic.SetFonts(&fonts);
  TciRasterDevice d(800, 200);
  pic.DrawFitted(d);
  std::vector<std::pair<TciDevPoint, TciDevPoint>> boxes;
  for (int n = 0; n < 4; ++n) {
    const double at = 0.95 * n + 0.45;
    boxes.push_back({pic.View.ToDevice({at + b.left, b.top, 0}), pic.View.ToDevice({at + b.right, b.bottom, 0})});
  }
  const double lineY = pic.View.ToDevice({0, 0, 0}).Y;
  std::vector<int> ink(4, 0);
  int astray = 0;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) {
      if (d.GetPixel(x, y) == kWhite || std::fabs(y - lineY) <= 1) continue;
      bool in = false;
      for (std::size_t k = 0; k < boxes.size(); ++k)
        if (x >= boxes[k].first.X - 2 && x <= boxes[k].second.X + 2 && y >= boxes[k].first.Y - 2 &&
            y <= boxes[k].second.Y + 2)
          ++ink[k], in = true;
      astray += in ? 0 : 1;
    }
  EXPECT_EQ(astray, 0);
  for (int k = 0; k < 4; ++k) EXPECT_GT(ink[k], 20) << k;
}

// ---- progress of loading ----

struct Notification {
  TciProgressStage stage;
  int percent;
  std::string message;
};

// A drawing of n lines: about eight groups a line.
std::string ManyLines(int n) {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; ++i) s += Line("0", 0, i, 10, i);
  return s + "0\nENDSEC\n0\nEOF\n";
}

void ExpectStartRunEnd(const std::vector<Notification>& got, const std::string& what) {
  ASSERT_GE(got.size(), 3u) << what;
  EXPECT_EQ(got.front().stage, psStarting) << what;
  EXPECT_EQ(got.front().percent, 0) << what;
  EXPECT_EQ(got.back().stage, psEnding) << what;
  EXPECT_EQ(got.back().percent, 100) << what;
  int last = 0;
  for (std::size_t i = 1; i + 1 < got.size(); ++i) {
    EXPECT_EQ(got[i].stage, psRunning) << what;
    EXPECT_GE(got[i].percent, last) << what;
    EXPECT_LE(got[i].percent, 100) << what;
    last = got[i].percent;
  }
  EXPECT_GT(last, 0) << what;
}

TEST(CiProgress, LoadingNotifiesStartRunningAndEndThrottledTo256Milliseconds) {
  const std::string dxf = ManyLines(20000);
  // A clock that moves a window on at every reading: every running
  // notification passes.
  {
    TciCADdxfImage image;
    uint32_t now = 0;
    image.TickCount = [&now] { return now += 256; };
    std::vector<Notification> got;
    image.OnProgress = [&](TciCADImage& sender, TciProgressStage stage, int percent, const std::string& message) {
      EXPECT_EQ(&sender, &image);
      got.push_back({stage, percent, message});
    };
    image.LoadFromStream(dxf);
    ExpectStartRunEnd(got, "clock moving");
    EXPECT_GT(got.size(), 20u);  // one every 4096 groups of some 160,000
    for (const Notification& n : got) EXPECT_EQ(n.message, "");
    EXPECT_EQ(image.ProgressMessage, sLoadEntities);
    EXPECT_EQ(image.Converter()->GetLayout(0)->GetPaperSpaceBlock()->GetCount(), 20000);
  }
  // A clock inside one 256 ms window: no running notification passes,
  // the start and the end do.
  {
    TciCADdxfImage image;
    image.TickCount = [] { return uint32_t(0x1234500); };
    std::vector<TciProgressStage> stages;
    image.OnProgress = [&](TciCADImage&, TciProgressStage stage, int, const std::string&) {
      stages.push_back(stage);
    };
    image.LoadFromStream(dxf);
    EXPECT_EQ(stages, (std::vector<TciProgressStage>{psStarting, psEnding}));
  }
  // Switched off: nothing.
  {
    TciCADdxfImage image;
    image.ProgressEnabled = false;
    int calls = 0;
    image.OnProgress = [&](TciCADImage&, TciProgressStage, int, const std::string&) { ++calls; };
    image.LoadFromStream(dxf);
    EXPECT_EQ(calls, 0);
  }
}

TEST(CiProgress, AFailedLoadStillEnds) {
  // A DWG file of release 2000 whose sections are not there.
  TciCADdwgImage dwg;
  std::vector<TciProgressStage> stages;
  dwg.OnProgress = [&](TciCADImage&, TciProgressStage stage, int, const std::string&) { stages.push_back(stage); };
  EXPECT_THROW(dwg.LoadFromStream("AC1015" + std::string(0x200, '\0')), std::exception);
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.front(), psStarting);
  EXPECT_EQ(stages.back(), psEnding);
}

TEST(CiProgress, ADwgFileNotifiesAsItsObjectsAndGroupsAreRead) {
  const fs::path file = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/2004/material.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "outside samples absent: " << file;
  auto image = CreateCADImageFor(file.string());
  uint32_t now = 0;
  image->TickCount = [&now] { return now += 256; };
  std::vector<Notification> got;
  image->OnProgress = [&](TciCADImage&, TciProgressStage stage, int percent, const std::string& message) {
    got.push_back({stage, percent, message});
  };
  image->LoadFromFile(file.string());
  ExpectStartRunEnd(got, file.string());
  // Both halves of the reading move the position: the objects (below
  // half way) and the groups they make (from half way on).
  bool objects = false, groups = false;
  for (const Notification& n : got)
    if (n.stage == psRunning) (n.percent < 50 ? objects : groups) = true;
  EXPECT_TRUE(objects);
  EXPECT_TRUE(groups);
}

// ---- texts drawn as the drawing stores them, files made by ezdxf ----
//
// Attributes shown by the drawing's attribute mode, the "\U+" and "\M+"
// escapes of single-line texts, attribute definitions and attributes, the
// backward and upside-down flags of texts and of their styles, the codes a
// drawing being imported cannot show, and the diameter sign of a TrueType
// face that lacks the empty set, each checked by its ink.

// One entity of a kind at the origin, 10 high, between two lines that fix
// the extents (so that every variant is drawn at the same scale); or, for
// ATTMODE, an insert with a visible attribute at y 0 and an invisible one
// at y 15, both 5 high, and a plain text at y -15.
const char kTextDrawingScript[] = R"(
import sys, ezdxf
path, version, kind, text, style, gen, attmode = sys.argv[1:8]
doc = ezdxf.new(version)
doc.header['$ATTMODE'] = int(attmode)
if version == 'R2000':
    doc.header['$DWGCODEPAGE'] = 'ANSI_932'
for name, flags in (('BACK', 2), ('UPSIDE', 4)):
    doc.styles.add(name, font='simplex.shx').dxf.generation_flags = flags
doc.styles.add('BIG', font='simplex.shx').dxf.bigfont = 'cibigfont.shx'
doc.styles.add('TT', font='arial.ttf')
msp = doc.modelspace()
for y in (-30, 30):
    msp.add_line((-60, y), (60, y))
attribs = dict(height=10, style=style, text_generation_flag=int(gen))
if kind == 'TEXT':
    msp.add_text(text, dxfattribs=attribs)
elif kind == 'ATTDEF':
    msp.add_attdef(text, (0, 0), dxfattribs=attribs)
elif kind == 'ATTRIB':
    doc.blocks.new('B').add_point((0, 0))
    msp.add_blockref('B', (0, 0)).add_attrib('T', text, (0, 0), dxfattribs=attribs)
elif kind == 'ATTMODE':
    block = doc.blocks.new('B')
    block.add_attdef('SHOWN', (0, 0), dxfattribs=dict(height=5, flags=0))
    block.add_attdef('HIDDEN', (0, 15), dxfattribs=dict(height=5, flags=1))
    ref = msp.add_blockref('B', (0, 0))
    ref.add_attrib('SHOWN', text, (0, 0), dxfattribs=dict(height=5))
    ref.add_attrib('HIDDEN', text, (0, 15), dxfattribs=dict(height=5, flags=1))
    msp.add_text(text, dxfattribs=dict(height=5, insert=(0, -15)))
doc.saveas(path, encoding='cp932' if version == 'R2000' else 'utf8')
)";

struct TextDrawing {
  std::string version = "R2000", kind = "TEXT", text, style = "STANDARD";
  int generation = 0, attMode = 1;
  bool import = false;
};

class EzdxfTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    py_ = platform::FindProgram("/usr/bin/python3");
    if (py_.empty() || !platform::RunProgram({py_, "-c", "import ezdxf"}).ok) GTEST_SKIP() << "python3-ezdxf missing";
  }

  // The drawing ezdxf writes, read.
  std::unique_ptr<TciCADImage> Read(const TextDrawing& t) {
    const std::string file = (scratch_ / ("t" + std::to_string(count_++) + ".dxf")).string();
    const auto run = platform::RunProgram({py_, "-c", kTextDrawingScript, file, t.version, t.kind, t.text, t.style,
                                           std::to_string(t.generation), std::to_string(t.attMode)});
    EXPECT_TRUE(run.ok) << run.message;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = std::make_unique<TciCADdxfImage>();
    image->LoadFromStream(bytes);
    if (t.import) image->Converter()->ImportMode = imImport;
    return image;
  }

  // The drawing drawn with the shipped fonts; `axis` receives the device
  // point of the origin.
  TciRasterDevice Draw(const TextDrawing& t, TciDevPoint* axis = nullptr) {
    auto image = Read(t);
    TciCADPicture pic(*image, &fonts_);
    pic.IsWithoutBorder = true;
    TciRasterDevice d(480, 240);
    pic.DrawFitted(d);
    if (axis) *axis = pic.View.ToDevice({0, 0, 0});
    last_ = pic.View;
    return d;
  }

  // Ink in the box (world units) of the last drawing.
  static int InkIn(const TciRasterDevice& d, const TciView& v, double l, double b, double r, double t) {
    const TciDevPoint p0 = v.ToDevice({l, t, 0}), p1 = v.ToDevice({r, b, 0});
    int n = 0;
    for (int y = int(std::floor(p0.Y)); y <= int(std::ceil(p1.Y)); ++y)
      for (int x = int(std::floor(p0.X)); x <= int(std::ceil(p1.X)); ++x)
        if (x >= 0 && y >= 0 && x < d.Width() && y < d.Height()) n += d.GetPixel(x, y) != kWhite;
    return n;
  }

  // The share of `mirrored`'s ink that `plain` has mirrored about the
  // column (vertical) or row through `axis`, a pixel of slack across.
  static double MirrorMatch(const TciRasterDevice& plain, const TciRasterDevice& mirrored, const TciDevPoint& axis,
                            bool vertical) {
    int ink = 0, matched = 0;
    for (int y = 0; y < mirrored.Height(); ++y)
      for (int x = 0; x < mirrored.Width(); ++x) {
        if (mirrored.GetPixel(x, y) == kWhite) continue;
        // The frame lines are their own mirror across; up and down they
        // are left out.
        ++ink;
        const int mx = vertical ? int(std::lround(2 * axis.X - x)) : x;
        const int my = vertical ? y : int(std::lround(2 * axis.Y - y));
        bool hit = false;
        for (int k = -1; k <= 1 && !hit; ++k) {
          const int px = vertical ? mx + k : mx, py = vertical ? my : my + k;
          hit = px >= 0 && py >= 0 && px < plain.Width() && py < plain.Height() && plain.GetPixel(px, py) != kWhite;
        }
        matched += hit;
      }
    return ink == 0 ? 0 : double(matched) / ink;
  }

  std::string py_;
  const qz::testing::ScratchFolder scratch_{"ezdxf-texts"};
  TciSHXFontList fonts_{kFonts.string(), "simplex.shx"};
  TciView last_;
  int count_ = 0;
};

// $ATTMODE 0 hides every attribute, 1 shows the visible ones; 2 shows
// them as 1 does: an invisible attribute is never drawn. Plain texts show
// whatever the mode.
TEST_F(EzdxfTexts, AttributesHaveInkExactlyWhenTheAttributeModeShowsThem) {
  struct Case {
    int mode;
    bool visibleShown;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE(c.mode);
    TextDrawing t;
    t.kind = "ATTMODE";
    t.text = "HHHH";
    t.attMode = c.mode;
    const TciRasterDevice d = Draw(t);
    EXPECT_EQ(InkIn(d, last_, 0, -1, 20, 6) > 0, c.visibleShown);
    EXPECT_EQ(InkIn(d, last_, 0, 14, 20, 21), 0) << "the invisible attribute";
    EXPECT_GT(InkIn(d, last_, 0, -16, 20, -9), 0) << "the plain text";
  }
}

// An escape inks as the character it stands for, in texts, attribute
// definitions (their tag) and attributes, in the system page and in
// UTF-8 drawings, any case; one cut short by the end is dropped.
TEST_F(EzdxfTexts, EscapesInkAsTheCharactersTheyStandFor) {
  struct Case {
    const char* what;
    TextDrawing escaped, plain;
  };
  const Case cases[] = {
      {"\\U+ in a text", {"R2000", "TEXT", "A\\U+00B1B"}, {"R2000", "TEXT", "A%%pB"}},
      {"\\u+ in lower case", {"R2000", "TEXT", "A\\u+00b1B"}, {"R2000", "TEXT", "A%%pB"}},
      {"\\U+ in a UTF-8 drawing", {"R2018", "TEXT", "A\\U+00B1B"}, {"R2018", "TEXT", "A\xC2\xB1" "B"}},
      {"\\U+ in an attribute definition's tag", {"R2000", "ATTDEF", "A\\U+00B1B"}, {"R2000", "ATTDEF", "A%%pB"}},
      {"\\U+ in an attribute", {"R2000", "ATTRIB", "A\\U+00B1B"}, {"R2000", "ATTRIB", "A%%pB"}},
      {"\\M+ in the system page with a big font", {"R2000", "TEXT", "A\\M+193FA", "BIG"},
       {"R2000", "TEXT", "A\xE6\x97\xA5", "BIG"}},
      {"\\M+ in a UTF-8 drawing with a big font", {"R2018", "TEXT", "A\\M+193FA", "BIG"},
       {"R2018", "TEXT", "A\xE6\x97\xA5", "BIG"}},
      {"an escape cut short", {"R2000", "TEXT", "AB\\U+00B"}, {"R2000", "TEXT", "AB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TciRasterDevice escaped = Draw(c.escaped), plain = Draw(c.plain);
    EXPECT_GT(InkIn(plain, last_, 0, -5, 60, 15), 60);
    EXPECT_EQ(escaped.Pixels(), plain.Pixels());
  }
}

// A backward text is the mirror of the plain one about its start point,
// an upside-down one about its base line; a style's flags mirror its texts
// as the text's own flags do, and both together mirror once.
TEST_F(EzdxfTexts, BackwardAndUpsideDownTextsAreMirrorsByTheirOwnFlagsOrTheirStyles) {
  TextDrawing plain{"R2000", "TEXT", "RFL7"};
  TciDevPoint axis;
  const TciRasterDevice upright = Draw(plain, &axis);
  ASSERT_GT(InkIn(upright, last_, 0, 0, 60, 10), 100);
  struct Case {
    const char* what;
    const char* style;
    int generation;
    bool backward;
  };
  const Case cases[] = {
      {"text backward", "STANDARD", 2, true},        {"style backward", "BACK", 0, true},
      {"text and style backward", "BACK", 2, true},  {"text upside down", "STANDARD", 4, false},
      {"style upside down", "UPSIDE", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextDrawing t = plain;
    t.style = c.style;
    t.generation = c.generation;
    const TciRasterDevice mirrored = Draw(t);
    EXPECT_NE(mirrored.Pixels(), upright.Pixels());
    EXPECT_GT(MirrorMatch(upright, mirrored, axis, c.backward), 0.97);
    EXPECT_GT(MirrorMatch(mirrored, upright, axis, c.backward), 0.97);
    // On the side the flag turns it to.
    if (c.backward) {
      EXPECT_GT(InkIn(mirrored, last_, -60, 0, -1, 10), 100);
    } else {
      EXPECT_GT(InkIn(mirrored, last_, 0, -10, 60, -1), 100);
    }
  }
}

// While a drawing is imported, "%%127" and "%%179" are a question mark and
// "%%220" a "U"; a drawing only viewed shows the characters of those
// numbers.
TEST_F(EzdxfTexts, CodesAnImportCannotShowBecomeTheirStandIns) {
  struct Case {
    const char* code;
    const char* standIn;
    const char* character;  // the number's own character
  };
  const Case cases[] = {
      {"A%%127B", "A?B", "A\x7F" "B"},
      {"A%%179B", "A?B", "A\xC2\xB3" "B"},
      {"A%%220B", "AUB", "A\xC3\x9C" "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TextDrawing coded{"R2018", "TEXT", c.code}, standIn{"R2018", "TEXT", c.standIn},
        character{"R2018", "TEXT", c.character};
    coded.import = standIn.import = true;
    const TciRasterDevice imported = Draw(coded);
    EXPECT_EQ(imported.Pixels(), Draw(standIn).Pixels());
    coded.import = false;
    const TciRasterDevice viewed = Draw(coded);
    EXPECT_EQ(viewed.Pixels(), Draw(character).Pixels());
    if (c.standIn == std::string("AUB")) {
      EXPECT_NE(viewed.Pixels(), imported.Pixels());
    }
  }
}

// The diameter sign "%%c" (the empty set) in a TrueType face that lacks
// it is drawn as the letter O with stroke of that face.
TEST_F(EzdxfTexts, TheEmptySetOfAFaceWithoutItIsTheOWithStroke) {
  const qz::testing::BundledFont font;  // M PLUS 1 Code: U+00D8, no U+2205
  TextDrawing diameter{"R2018", "TEXT", "%%c10", "TT"}, stroke{"R2018", "TEXT", "\xC3\x98" "10", "TT"},
      digits{"R2018", "TEXT", "10", "TT"};
  const TciRasterDevice d = Draw(diameter);
  EXPECT_EQ(d.Pixels(), Draw(stroke).Pixels());
  EXPECT_GT(citest::Ink(d), citest::Ink(Draw(digits)) + 50);
}

}  // namespace
}  // namespace cadlib
