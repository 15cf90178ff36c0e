#include "cadlib/model/ci_entity_samples.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_styles.h"

namespace cadlib {
namespace {

// The events a sample raised, in order: (before, code) or (after, code).
struct Events {
  std::vector<std::pair<bool, int>> list;
  void Watch(TciDXFEntitySample& s) {
    s.OnBeforeChange = [this](TciDXFEntitySampleCustom*, int code) { list.emplace_back(true, code); };
    s.OnAfterChange = [this](TciDXFEntitySampleCustom*, int code) { list.emplace_back(false, code); };
  }
};

TEST(EntitySample, WithoutADrawingItReadsTheDefaultHeaderAndChangesNothing) {
  TciDXFEntitySample s;
  Events ev;
  ev.Watch(s);
  EXPECT_EQ(s.GetLayer(), nullptr);
  EXPECT_EQ(s.GetLineType(), nullptr);
  EXPECT_EQ(s.GetColorCAD().Color, 256u);
  EXPECT_EQ(s.GetLineTypeScale(), 1.0);
  EXPECT_EQ(s.GetLineWeight(), -1.0);
  EXPECT_DOUBLE_EQ(s.GetFontHeight(), 0.18);
  EXPECT_DOUBLE_EQ(s.GetFilletRadius(), 0.5);
  TciDXFLayer layer;
  layer.SetName("Walls");
  s.SetLayer(&layer);
  s.SetColorCAD(MakeColorCAD(acIndexColor, 1));
  s.SetLineWeight(0.5);
  s.SetFontHeight(3);
  s.SetDimTextAlign(1);
  s.SetDimBlk1(3);
  EXPECT_TRUE(ev.list.empty());
  EXPECT_EQ(s.GetColorCAD().Color, 256u);
  EXPECT_DOUBLE_EQ(s.GetFontHeight(), 0.18);
  EXPECT_EQ(s.GetDimTextAlign(), 0);
  // The background picture is the sample's own: it is taken, with its
  // events, until the sample is loaded without a drawing.
  TciDXFImageEnt image;
  s.SetBackGroundImage(&image);
  EXPECT_EQ(s.GetBackGroundImage(), &image);
  EXPECT_EQ(ev.list, (std::vector<std::pair<bool, int>>{{true, prtBackGroundImage}, {false, prtBackGroundImage}}));
  s.Loaded(nullptr);
  EXPECT_EQ(s.GetBackGroundImage(), nullptr);
}

TEST(EntitySample, SettersChangeTheDrawingsCurrentPropertiesBetweenTheirEvents) {
  TciDXFConverter c;
  c.InitializeSectionsBegin();
  c.InitializeSectionsEnd();
  TciDXFEntitySample s;
  s.SetConverter(&c);
  Events ev;
  ev.Watch(s);
  TciDXFLayer* walls = c.LayerByName("Walls");
  s.SetLayer(walls);
  EXPECT_EQ(c.HeadVars.CLayer, "Walls");
  EXPECT_EQ(s.GetLayer(), walls);
  // A frozen layer and nil are refused, without events.
  TciDXFLayer* frozen = c.LayerByName("Frozen");
  frozen->SetFrozen(true);
  const std::size_t events = ev.list.size();
  s.SetLayer(frozen);
  s.SetLayer(nullptr);
  s.SetTextStyle(nullptr);
  s.SetDimStyle(nullptr);
  EXPECT_EQ(ev.list.size(), events);
  EXPECT_EQ(c.HeadVars.CLayer, "Walls");

  s.SetLineType(c.LTypeByName("CONTINUOUS"));
  EXPECT_EQ(c.HeadVars.CELType, "CONTINUOUS");
  EXPECT_EQ(s.GetLineType(), c.LTypeByName("CONTINUOUS"));
  s.SetLineType(nullptr);
  EXPECT_EQ(c.HeadVars.CELType, "");
  s.SetLineTypeScale(-2.5);
  EXPECT_EQ(c.HeadVars.CELTScale, 2.5);
  s.SetLineWeight(-2);
  EXPECT_EQ(c.HeadVars.CELWeight, -2.0);
  s.SetColorCAD(MakeColorCAD(acIndexColor, 3));
  EXPECT_EQ(c.HeadVars.CEColor.Color, 3u);
  s.SetFontHeight(-5);
  EXPECT_EQ(c.HeadVars.TextSize, 5.0);
  s.SetFilletRadius(2);
  s.SetPointDisplayMode(34);
  s.SetPointDisplaySize(0.25);
  EXPECT_EQ(c.HeadVars.FilletRadius, 2.0);
  EXPECT_EQ(c.HeadVars.PointDisplayMode, 34);
  EXPECT_EQ(c.HeadVars.PointDisplaySize, 0.25);
  const std::vector<std::pair<bool, int>> want = {
      {true, prtLayer}, {false, prtLayer}, {true, prtLineType}, {false, prtLineType},
      {true, prtLineType}, {false, prtLineType}, {true, prtLineTypeScale}, {false, prtLineTypeScale},
      {true, prtLineWeight}, {false, prtLineWeight}, {true, prtColor}, {false, prtColor},
      {true, prtTextSize}, {false, prtTextSize}, {true, prtFilletRadius}, {false, prtFilletRadius},
      {true, prtPointDisplayMode}, {false, prtPointDisplayMode}, {true, prtPointDisplaySize},
      {false, prtPointDisplaySize}};
  EXPECT_EQ(ev.list, want);
  // The header changes between the events: the before event still sees
  // the old value.
  double seen = 0;
  s.OnBeforeChange = [&seen, &c](TciDXFEntitySampleCustom*, int) { seen = c.HeadVars.TextSize; };
  s.SetFontHeight(7);
  EXPECT_EQ(seen, 5.0);
  EXPECT_EQ(s.GetFontHeight(), 7.0);
}

TEST(EntitySample, TextAndDimensionStylesAndTheirVariables) {
  TciDXFConverter c;
  c.InitializeSectionsBegin();
  TciDXFEntitySample s;
  s.SetConverter(&c);
  TciDXFStyle* iso = c.StyleByName("ISO");
  iso->SetPrimaryFont("fonts/isocp.shx");
  s.SetTextStyle(iso);
  EXPECT_EQ(c.HeadVars.TextStyle, "ISO");
  EXPECT_EQ(s.GetTextStyle(), iso);
  EXPECT_EQ(s.GetFontName(), "isocp");
  iso->FontName = "Arial";
  EXPECT_EQ(s.GetFontName(), "Arial");

  // A dimension style becomes current with its variables and its text
  // style's name; without a text style $DIMTXSTY is "STANDARD".
  TciDXFDimensionStyle* dim = c.DimensionStyleByName("ARCH");
  dim->Props.Txt = 4;
  dim->Props.Tih = false;
  dim->SetTXSTY(iso);
  s.SetDimStyle(dim);
  EXPECT_EQ(c.HeadVars.DimStyle, "ARCH");
  EXPECT_EQ(c.HeadVars.DimTextStyle, "ISO");
  EXPECT_EQ(c.HeadVars.DimProps.Txt, 4.0);
  EXPECT_EQ(s.GetDimStyle(), dim);
  TciDXFDimensionStyle* bare = c.DimensionStyleByName("BARE");
  bare->SetTXSTY(nullptr);
  s.SetDimStyle(bare);
  EXPECT_EQ(c.HeadVars.DimTextStyle, "STANDARD");
  s.SetDimStyle(dim);

  // Dimension setters change the header and the current style alike.
  s.SetDimTextHeight(-2.5);
  s.SetArrowSize(-0.3);
  s.SetDimPrecision(2);
  s.SetDimTextPosVert(pvAbove);
  s.SetDimTextColor(MakeColorCAD(acIndexColor, 5));
  for (const TciDimStyle* d : {&c.HeadVars.DimProps, &dim->Props}) {
    EXPECT_EQ(d->Txt, 2.5);
    EXPECT_EQ(d->Asz, 0.3);
    EXPECT_EQ(d->Dec, 2);
    EXPECT_EQ(d->Tad, int32_t(pvAbove));
    EXPECT_EQ(d->ClrT.Color, 5u);
  }
  EXPECT_EQ(bare->Props.Txt, TciDimStyle().Txt);  // not the current style
  EXPECT_EQ(s.GetDimTextPosVert(), pvAbove);

  // Text alignment: 1 both off, 2 inside off and outside on, anything
  // else both on.
  struct Case { int set, get; bool tih, toh; };
  for (const Case& k : {Case{1, 1, false, false}, Case{2, 2, false, true}, Case{0, 0, true, true},
                        Case{7, 0, true, true}}) {
    s.SetDimTextAlign(k.set);
    EXPECT_EQ(s.GetDimTextAlign(), k.get) << k.set;
    EXPECT_EQ(dim->Props.Tih, k.tih) << k.set;
    EXPECT_EQ(dim->Props.Toh, k.toh) << k.set;
  }
}

TEST(EntitySample, AnArrowKindBringsItsBlockIntoTheDrawing) {
  TciDXFConverter c;
  c.InitializeSectionsBegin();
  TciDXFEntitySample s;
  s.SetConverter(&c);
  TciDXFDimensionStyle* dim = c.DimensionStyleByName("STANDARD");
  Events ev;
  ev.Watch(s);
  ASSERT_EQ(c.BlockByName("_DOT"), nullptr);
  s.SetDimBlk1(3);  // a dot
  TciDXFBlock* dot = c.BlockByName("_DOT");
  ASSERT_NE(dot, nullptr);
  EXPECT_GT(dot->GetCount(), 0);  // the arrow's geometry
  EXPECT_EQ(s.GetDimBlk1(), 3);
  EXPECT_EQ(dim->GetBlocks(vnDIMBLK1), dot);
  // A second arrow of the kind takes the same block.
  const int blocks = c.Blocks()->GetCount();
  s.SetDimLrBlk(3);
  EXPECT_EQ(c.Blocks()->GetCount(), blocks);
  EXPECT_EQ(s.GetDimLrBlk(), 3);
  EXPECT_EQ(dim->GetBlocks(vnDIMLRBLK), dot);
  EXPECT_EQ(ev.list, (std::vector<std::pair<bool, int>>{
                         {true, prtArrowType1}, {false, prtArrowType1}, {true, prtArrowTypeL}, {false, prtArrowTypeL}}));
}

}  // namespace
}  // namespace cadlib
