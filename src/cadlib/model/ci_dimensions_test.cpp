#include "cadlib/model/ci_dimensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/acis/ci_acis.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_inserts.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using dwgtest::CorpusDir;
using dwgtest::ReadAll;

double Dist(const TFPoint& a, const TFPoint& b) {
  return std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
}

template <class T>
std::vector<T*> Of(TciDXFEntity* block) {
  std::vector<T*> out;
  for (int i = 0; block && i < block->GetCount(); ++i)
    if (auto* e = dynamic_cast<T*>(block->GetEntity(i)); e && e->ClassType() == T::StaticClass())
      out.push_back(e);
  return out;
}

bool HasLine(TciDXFEntity* block, const TFPoint& a, const TFPoint& b, double tol) {
  for (TciDXFLine* l : Of<TciDXFLine>(block))
    if ((Dist(l->Point, a) <= tol && Dist(l->Point1, b) <= tol) ||
        (Dist(l->Point, b) <= tol && Dist(l->Point1, a) <= tol))
      return true;
  return false;
}

// A drawing with one horizontal dimension: origins (0,0) and (100,0), the
// dimension line through (100,20), the text at (50,20).
struct TDrawing {
  TciDXFConverter conv;
  TciDXFDimension* Add(int flags, const std::string& text = "") {
    auto* d = new TciDXFDimension;
    d->SetConverter(&conv);
    d->SetFlags(flags);
    d->DefPoint3 = {0, 0, 0};
    d->DefPoint4 = {100, 0, 0};
    d->DefPoint = {100, 20, 0};
    d->TextPoint = {50, 20, 0};
    d->Text = text;
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(d);
    return d;
  }
  TDrawing() {
    TciDXFDimensionStyle* s = conv.DimensionStyleByName("STANDARD");
    s->SetEXO(0.0625);
    s->SetEXE(0.18);
    s->SetDEC(4);
    s->SetLFAC(1);
    s->SetConverter(&conv);
  }
};

TEST(DimensionBlocks, LinearDimensionGetsExtensionLinesDimensionLineArrowsAndText) {
  TDrawing dr;
  TciDXFDimension* d = dr.Add(0);
  ASSERT_TRUE(GenerateDimensionBlock(d, &dr.conv));
  TciDXFBlock* b = d->GetBlock();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetName().rfind("*ciDim", 0), 0u) << b->GetName();
  EXPECT_TRUE(IsInternalDimension(d));
  // Extension lines start DIMEXO off the origins and pass the dimension
  // line (through the definition point) by DIMEXE.
  EXPECT_TRUE(HasLine(b, {100, 0.0625, 0}, {100, 20.18, 0}, 1e-9));
  EXPECT_TRUE(HasLine(b, {0, 0.0625, 0}, {0, 20.18, 0}, 1e-9));
  // Arrows sit on the dimension line's ends, pointing outwards.
  std::vector<TFPoint> tips;
  for (TciDXFInsert* ins : Of<TciDXFInsert>(b))
    if (ins->GetBlock()->GetName() == "_CLOSEDFILLED") {
      tips.push_back(ins->Point);
      EXPECT_DOUBLE_EQ(ins->Scale.X, 0.18);
      const double toward = ins->Point.X > 50 ? 0 : 180;
      EXPECT_NEAR(ins->Angle, toward, 1e-9);
    }
  ASSERT_EQ(tips.size(), 2u);
  EXPECT_NEAR(std::min(Dist(tips[0], {0, 20, 0}), Dist(tips[1], {0, 20, 0})), 0, 1e-9);
  EXPECT_NEAR(std::min(Dist(tips[0], {100, 20, 0}), Dist(tips[1], {100, 20, 0})), 0, 1e-9);
  // Every piece of the dimension line runs at Y = 20.
  int pieces = 0;
  for (TciDXFLine* l : Of<TciDXFLine>(b))
    if (std::fabs(l->Point.Y - l->Point1.Y) < 1e-12 && std::fabs(l->Point.Y - 20) < 1e-9) ++pieces;
  EXPECT_GE(pieces, 1);
  auto texts = Of<TciDXFText>(b);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Text, "100,0000");
  // Definition points on DEFPOINTS.
  auto points = Of<TciDXFPoint>(b);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0]->GetLayer()->GetName(), "DEFPOINTS");
  EXPECT_EQ(Dist(points[0]->Point, {100, 0, 0}), 0);
  EXPECT_EQ(Dist(points[1]->Point, {0, 0, 0}), 0);
  EXPECT_EQ(Dist(d->Point, {0, 0, 0}), 0);
}

TEST(DimensionBlocks, TextOverrideSuppressionAndKindsThatAreNotGenerated) {
  struct Case {
    std::string text;
    std::string shown;
  };
  for (const Case& c : {Case{"ABC", "ABC"}, Case{"L=<>", "L=100,0000"}}) {
    TDrawing dr;
    TciDXFDimension* d = dr.Add(0, c.text);
    ASSERT_TRUE(GenerateDimensionBlock(d, &dr.conv));
    auto texts = Of<TciDXFText>(d->GetBlock());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, c.shown);
  }
  {
    TDrawing dr;
    TciDXFDimension* angular = dr.Add(2);
    EXPECT_FALSE(GenerateDimensionBlock(angular, &dr.conv));
    EXPECT_EQ(angular->GetBlock(), nullptr);
    // A text point on the definition point gives nothing either.
    TciDXFDimension* d = dr.Add(0);
    d->TextPoint = d->DefPoint;
    EXPECT_FALSE(GenerateDimensionBlock(d, &dr.conv));
  }
  {
    // A block the file drew is kept.
    TDrawing dr;
    TciDXFDimension* d = dr.Add(0);
    TciDXFBlock* stored = dr.conv.AddBlock("*D5");
    ASSERT_TRUE(d->SetBlock(stored));
    EXPECT_FALSE(IsInternalDimension(d));
    EXPECT_FALSE(GenerateDimensionBlock(d, &dr.conv));
    EXPECT_EQ(stored->GetCount(), 0);
  }
  {
    // DIMSE1 hides the extension line at the second origin; DIMSD1 the
    // half and the arrow on that side.
    TDrawing dr;
    TciDXFDimension* d = dr.Add(0);
    d->ApplyDStyle({{75, 1}, {281, 1}});
    ASSERT_TRUE(GenerateDimensionBlock(d, &dr.conv));
    TciDXFBlock* b = d->GetBlock();
    EXPECT_FALSE(HasLine(b, {100, 0.0625, 0}, {100, 20.18, 0}, 1e-9));
    EXPECT_TRUE(HasLine(b, {0, 0.0625, 0}, {0, 20.18, 0}, 1e-9));
    int arrows = 0;
    for (TciDXFInsert* ins : Of<TciDXFInsert>(b))
      if (ins->GetBlock()->GetName() == "_CLOSEDFILLED") {
        ++arrows;
        EXPECT_NEAR(Dist(ins->Point, {0, 20, 0}), 0, 1e-9);
      }
    EXPECT_EQ(arrows, 1);
    for (TciDXFLine* l : Of<TciDXFLine>(b))
      EXPECT_FALSE(l->Point.X > 99 && l->Point1.X > 99 && std::fabs(l->Point.Y - 20) < 1e-9);
  }
}

TEST(DimensionBlocks, DimensionsShareTheArrowAndLineEndBlocksAndTakeNamesOfTheirOwn) {
  TDrawing dr;
  dr.conv.AddBlock("*ciDim1");
  TciDXFDimension* a = dr.Add(0);
  TciDXFDimension* b = dr.Add(1);
  ASSERT_TRUE(GenerateDimensionBlock(a, &dr.conv));
  ASSERT_TRUE(GenerateDimensionBlock(b, &dr.conv));
  EXPECT_NE(a->GetBlock()->GetName(), "*ciDim1");
  EXPECT_NE(a->GetBlock()->GetName(), b->GetBlock()->GetName());
  int arrowBlocks = 0, endBlocks = 0;
  for (int i = 0; i < dr.conv.Blocks()->GetCount(); ++i) {
    const std::string n = dr.conv.Blocks()->GetEntity(i)->GetName();
    arrowBlocks += n == "_CLOSEDFILLED";
    endBlocks += n == cnstDimLineEndBlock;
  }
  EXPECT_EQ(arrowBlocks, 1);
  EXPECT_EQ(endBlocks, 1);
  // A second generation empties the block first.
  const int count = a->GetBlock()->GetCount();
  ASSERT_TRUE(GenerateDimensionBlock(a, &dr.conv));
  EXPECT_EQ(a->GetBlock()->GetCount(), count);
}

// How the text and arrows share a short dimension line. Horizontal
// dimensions from (0,0) to (L,0), the line at Y = 1, the definition point
// at the right end.
struct TFit {
  TDrawing dr;
  TciDXFDimension* d;
  double asz, gap;
  explicit TFit(double L, int flags = 0) {
    d = dr.Add(flags);
    d->DefPoint4 = {L, 0, 0};
    d->DefPoint = {L, 1, 0};
    d->TextPoint = {L / 2, 1, 0};
    std::unique_ptr<TciDXFDimensionProperties> st(DimensionActualStyle(d, &dr.conv));
    asz = st->GetASZ();
    gap = std::fabs(st->GetGAP());
  }
  TciDXFText* Text() {
    auto t = Of<TciDXFText>(d->GetBlock());
    return t.size() == 1 ? t[0] : nullptr;
  }
  // True when the arrows point at the line from outside.
  bool ArrowsOutside() {
    for (TciDXFInsert* ins : Of<TciDXFInsert>(d->GetBlock()))
      if (ins->GetBlock()->GetName() == "_CLOSEDFILLED" && ins->Point.X > d->DefPoint.X / 2)
        return std::fabs(std::fmod(ins->Angle, 360.0) - 180) < 1e-9;
    return false;
  }
  // The furthest reach of the drawn lines right of the definition point.
  double ReachRight() {
    double r = 0;
    for (TciDXFLine* l : Of<TciDXFLine>(d->GetBlock()))
      r = std::max({r, l->Point.X - d->DefPoint.X, l->Point1.X - d->DefPoint.X});
    return r;
  }
};

TEST(DimensionBlocks, ShortDimensionsMoveTheirArrowsAndTextOutside) {
  {
    // Room for both: the text in the middle, arrows inside.
    TFit f(100);
    ASSERT_TRUE(GenerateDimensionBlock(f.d, &f.dr.conv));
    EXPECT_FALSE(f.ArrowsOutside());
    EXPECT_NEAR(f.Text()->Point.X, 50, 1e-9);
  }
  {
    // Room for the arrows, not for the text beside them: arrows outside,
    // each with a stem of two arrow sizes; the text stays between.
    TFit f(1.3);
    ASSERT_TRUE(GenerateDimensionBlock(f.d, &f.dr.conv));
    EXPECT_TRUE(f.ArrowsOutside());
    EXPECT_NEAR(f.Text()->Point.X, 0.65, 1e-9);
    EXPECT_NEAR(f.ReachRight(), 2 * f.asz, 1e-9);
  }
  {
    // Less than a unit but more than three arrows: the arrows stay
    // inside and the text goes beyond the definition point's end, after
    // the line goes on an arrow size.
    TFit f(0.9);
    ASSERT_TRUE(GenerateDimensionBlock(f.d, &f.dr.conv));
    EXPECT_FALSE(f.ArrowsOutside());
    TciDXFText* t = f.Text();
    ASSERT_TRUE(t);
    EXPECT_GT(t->Point.X, 0.9 + f.asz + f.gap);
    EXPECT_NEAR(t->Point.Y, 1, 1e-9);
    EXPECT_NEAR(f.ReachRight(), f.asz, 1e-9);
  }
  {
    // Not even three arrows: both outside, the text beyond the stem.
    TFit f(0.5);
    ASSERT_TRUE(GenerateDimensionBlock(f.d, &f.dr.conv));
    EXPECT_TRUE(f.ArrowsOutside());
    EXPECT_GT(f.Text()->Point.X, 0.5 + 2 * f.asz + f.gap);
  }
  {
    // A steep line gets a level landing line before the moved text.
    TDrawing dr;
    TciDXFDimension* d = dr.Add(1);
    d->DefPoint3 = {0, 0, 0};
    d->DefPoint4 = {0.4, 0.4, 0};
    d->DefPoint = {0.4 - 0.7, 0.4 + 0.7, 0};
    d->TextPoint = {-0.3, 0.9, 0};
    ASSERT_TRUE(GenerateDimensionBlock(d, &dr.conv));
    int level = 0;
    for (TciDXFLine* l : Of<TciDXFLine>(d->GetBlock()))
      level += std::fabs(l->Point.Y - l->Point1.Y) < 1e-12 && std::fabs(l->Point.X - l->Point1.X) > 1e-9;
    EXPECT_EQ(level, 1);
    auto texts = Of<TciDXFText>(d->GetBlock());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Rotation, 0);
  }
}

TEST(DimensionBlocks, AUserPlacedAlignedTextFitsByWhereItStands) {
  // Flags 129: the dimension line runs at Y = 1 from X = 0 to X = L; the
  // text stays where the user put it.
  struct Case {
    const char* what;
    double L;
    TFPoint text;
    bool arrowsOutside;
    int lineGaps;  // breaks of the dimension line round the text
    bool joinsAlong, joinsUp;  // extra lines to a text beyond the end
  };
  const Case cases[] = {
      {"across a long line: broken round it", 100, {50, 1, 0}, false, 1, false, false},
      {"above a long line: the line whole", 100, {50, 3, 0}, false, 0, false, false},
      {"across a short line: arrows outside", 1.1, {0.55, 1, 0}, true, 0, false, false},
      {"beyond the end, above: joined to it", 100, {110, 3, 0}, false, 0, true, true},
      {"beyond a line of less than three arrows", 0.5, {3, 1, 0}, true, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFit f(c.L, 129);
    f.d->TextPoint = c.text;
    ASSERT_TRUE(GenerateDimensionBlock(f.d, &f.dr.conv));
    EXPECT_EQ(f.ArrowsOutside(), c.arrowsOutside);
    ASSERT_TRUE(f.Text());
    EXPECT_NEAR(f.Text()->Point.X, c.text.X, 1e-9);
    EXPECT_NEAR(f.Text()->Point.Y, c.text.Y, 1e-9);
    // The pieces of the line at Y = 1 between its ends, and what joins a
    // text beyond the end.
    std::vector<std::pair<double, double>> pieces;
    bool along = false, up = false;
    for (TciDXFLine* l : Of<TciDXFLine>(f.d->GetBlock())) {
      const double x0 = std::min(l->Point.X, l->Point1.X), x1 = std::max(l->Point.X, l->Point1.X);
      const bool level = std::fabs(l->Point.Y - 1) < 1e-9 && std::fabs(l->Point1.Y - 1) < 1e-9;
      if (level && x0 > -1e-9 && x1 < c.L + 1e-9) pieces.emplace_back(x0, x1);
      if (level && std::fabs(x1 - c.text.X) < 1e-9 && x0 >= c.L - 1e-9) along = true;
      if (std::fabs(l->Point.X - c.text.X) < 1e-9 && std::fabs(l->Point1.X - c.text.X) < 1e-9) {
        up = true;
        // Up to the text's box, not into it.
        EXPECT_NEAR(std::max(l->Point.Y, l->Point1.Y), c.text.Y - f.Text()->Height / 2, 1e-9);
      }
    }
    std::sort(pieces.begin(), pieces.end());
    int gaps = 0;
    for (std::size_t i = 1; i < pieces.size(); ++i) gaps += pieces[i].first > pieces[i - 1].second + 1e-9;
    EXPECT_EQ(gaps, c.lineGaps);
    if (c.lineGaps) {
      ASSERT_EQ(pieces.size(), 2u);
      EXPECT_LT(pieces[0].second, c.text.X);
      EXPECT_GT(pieces[1].first, c.text.X);
    }
    EXPECT_EQ(along, c.joinsAlong);
    EXPECT_EQ(up, c.joinsUp);
  }
}

TEST(DimensionBlocks, AUserPlacedAlignedTextAcrossTheLineIsLiftedByDimtad) {
  // Flags 129, the line at Y = +-1 from X = 0 to X = L (the extension
  // lines run from Y = 0 towards it); h is half the text's height.
  struct Case {
    const char* what;
    double L, side;  // side: +1 the line above the origins, -1 below
    int tad;
    TFPoint text;
    double wantY;  // in half heights from the text's own Y (NAN: stays)
    int lineGaps;
  };
  const Case cases[] = {
      {"centred: stays, the line broken", 100, 1, pvCenter, {50, 1, 0}, 0, 1},
      {"JIS: stays", 100, 1, pvJIS, {50, 1, 0}, 0, 1},
      {"above: the box's bottom on the line, the line whole", 100, 1, pvAbove, {50, 1, 0}, 1, 0},
      {"outside: the same way, away from the origins", 100, 1, pvOutSide, {50, 1, 0}, 1, 0},
      {"above, below the origins: still up", 100, -1, pvAbove, {50, -1, 0}, 1, 0},
      {"outside, below the origins: down", 100, -1, pvOutSide, {50, -1, 0}, -1, 0},
      {"above a short line, arrows outside", 1.1, 1, pvAbove, {0.55, 1, 0}, 1, 0},
      {"beside the line: not lifted", 100, 1, pvAbove, {50, 3, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFit f(c.L, 129);
    f.d->DefPoint = {c.L, c.side, 0};
    f.d->TextPoint = c.text;
    TciDXFDimensionStyle* st = f.dr.conv.DimensionStyleByName("STANDARD");
    st->SetTAD(c.tad);
    ASSERT_TRUE(GenerateDimensionBlock(f.d, &f.dr.conv));
    TciDXFText* t = f.Text();
    ASSERT_TRUE(t);
    const double h = t->Height / 2;
    EXPECT_NEAR(t->Point.X, c.text.X, 1e-9);
    // Across the line the lift is the far corner's distance: the half
    // height from a text centred on it.
    EXPECT_NEAR(t->Point.Y, c.text.Y + c.wantY * h, 1e-9);
    int gaps = 0;
    std::vector<std::pair<double, double>> pieces;
    for (TciDXFLine* l : Of<TciDXFLine>(f.d->GetBlock()))
      if (std::fabs(l->Point.Y - c.side) < 1e-9 && std::fabs(l->Point1.Y - c.side) < 1e-9)
        pieces.emplace_back(std::min(l->Point.X, l->Point1.X), std::max(l->Point.X, l->Point1.X));
    std::sort(pieces.begin(), pieces.end());
    for (std::size_t i = 1; i < pieces.size(); ++i) gaps += pieces[i].first > pieces[i - 1].second + 1e-9;
    EXPECT_EQ(gaps, c.lineGaps);
  }
  // A text off the middle of the line rises by its far corner's distance:
  // its box then stands on the line.
  TFit f(100, 129);
  f.d->TextPoint = {50, 0.95, 0};
  f.dr.conv.DimensionStyleByName("STANDARD")->SetTAD(pvAbove);
  ASSERT_TRUE(GenerateDimensionBlock(f.d, &f.dr.conv));
  ASSERT_TRUE(f.Text());
  EXPECT_NEAR(f.Text()->Point.Y - f.Text()->Height / 2, 1, 1e-9);
}

TEST(DimensionBlocks, AMeasuredTextDecidesTheFit) {
  // A 2-unit line holds the estimated text with its arrows; a font whose
  // characters are twice as wide leaves the arrows no room inside.
  TFit estimated(2), measured(2);
  ASSERT_TRUE(GenerateDimensionBlock(estimated.d, &estimated.dr.conv));
  EXPECT_FALSE(estimated.ArrowsOutside());
  int calls = 0;
  const TciRunMeasurer wide = [&](const TciMTextFormat&, const std::string& text) {
    ++calls;
    TciRunMetrics m;
    m.Advance = 1.5 * double(text.size());
    return m;
  };
  ASSERT_TRUE(GenerateDimensionBlock(measured.d, &measured.dr.conv, wide));
  EXPECT_GT(calls, 0);
  EXPECT_TRUE(measured.ArrowsOutside());
  // The blocks made here are made again with the measure.
  TFit again(2);
  ASSERT_TRUE(GenerateDimensionBlock(again.d, &again.dr.conv));
  EXPECT_FALSE(again.ArrowsOutside());
  EXPECT_EQ(RegenerateInternalDimensionBlocks(&again.dr.conv, wide), 1);
  EXPECT_TRUE(again.ArrowsOutside());
}

// ---------------------------------------------------------------------------
// The samples: a block made from a dimension's points and style matches
// the block the drawing program stored for it.

TEST(DimensionBlocks, RegeneratedBlocksMatchTheStoredBlocksOfTheSamples) {
  const fs::path dir = CorpusDir();
  int compared = 0;
  for (const char* name : {"example_2000.dxf", "example_2018.dxf", "example_r14.dxf",
                           "2013/gh109_1.dxf", "2000/entities-2d.dxf", "2000/TS1.dxf",
                           "r10/entities.dxf", "2018/LiveSection1.dxf"}) {
    if (!fs::exists(dir / name)) continue;
    SCOPED_TRACE(name);
    TciDXFConverter conv;
    LoadDXF(conv, ReadAll(dir / name));
    TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
    for (TciDXFDimension* d : Of<TciDXFDimension>(model)) {
      const int kind = d->GetFlags() & ~(32 | 64);
      TciDXFBlock* stored = d->GetBlock();
      if ((kind != 0 && kind != 1) || !stored) continue;
      SCOPED_TRACE(stored->GetName());
      auto copy = std::make_unique<TciDXFDimension>();
      copy->SetConverter(&conv);
      copy->SetFlags(d->GetFlags());
      copy->DefPoint = d->DefPoint;
      copy->TextPoint = d->TextPoint;
      copy->DefPoint3 = d->DefPoint3;
      copy->DefPoint4 = d->DefPoint4;
      copy->RotationAngle = d->RotationAngle;
      copy->Text = d->Text;
      copy->DimStyleName = d->DimStyleName;
      copy->CopyProperties(d);
      ASSERT_TRUE(GenerateDimensionBlock(copy.get(), &conv));
      TciDXFBlock* made = copy->GetBlock();
      const double tol = 1e-6;
      // The kinds of the stored block: lines, arrows, a text, points.
      EXPECT_FALSE(Of<TciDXFLine>(stored).empty());
      EXPECT_FALSE(Of<TciDXFLine>(made).empty());
      EXPECT_FALSE(Of<TciDXFText>(made).empty());
      // Every extension line made is one the drawing stored.
      int extensionLines = 0;
      std::unique_ptr<TciDXFDimensionProperties> st(DimensionActualStyle(copy.get(), &conv));
      for (TciDXFLine* l : Of<TciDXFLine>(made)) {
        const bool alongDefinition =
            std::fabs((l->Point1.X - l->Point.X) * (d->DefPoint.Y - d->DefPoint4.Y) -
                      (l->Point1.Y - l->Point.Y) * (d->DefPoint.X - d->DefPoint4.X)) <
            1e-9 * std::max(1.0, Dist(l->Point, l->Point1) * Dist(d->DefPoint, d->DefPoint4));
        if (Dist(d->DefPoint, d->DefPoint4) > 1e-6 && alongDefinition &&
            Dist(l->Point, l->Point1) > st->GetEXE()) {
          EXPECT_TRUE(HasLine(stored, l->Point, l->Point1, tol))
              << l->Point.X << "," << l->Point.Y << " " << l->Point1.X << "," << l->Point1.Y;
          ++extensionLines;
        }
      }
      EXPECT_GE(extensionLines, 1);
      // The arrows' tips are the stored arrows' tips.
      std::vector<TFPoint> storedTips;
      for (TciDXFInsert* ins : Of<TciDXFInsert>(stored)) storedTips.push_back(ins->Point);
      for (auto* s : Of<TciDXFSolid>(stored))
        for (const TFPoint& p : {s->Point, s->Point1, s->Point2, s->Point3}) storedTips.push_back(p);
      if (!storedTips.empty())
        for (TciDXFInsert* ins : Of<TciDXFInsert>(made)) {
          if (ins->GetBlock()->GetName() == cnstDimLineEndBlock) continue;
          double best = 1e300;
          for (const TFPoint& p : storedTips) best = std::min(best, Dist(p, ins->Point));
          EXPECT_LE(best, tol);
        }
      // The definition points are stored ones.
      for (TciDXFPoint* p : Of<TciDXFPoint>(made)) {
        double best = 1e300;
        for (TciDXFPoint* q : Of<TciDXFPoint>(stored)) best = std::min(best, Dist(p->Point, q->Point));
        EXPECT_LE(best, tol);
      }
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no dimension samples";
  EXPECT_GE(compared, 10);
}

// A dimension's block stands where its entities are drawn: unlike an
// insert of the same block, its base point is not taken off.
TEST(DimensionBlocks, ADimensionsBlockIsPlacedWithoutItsBasePoint) {
  auto block = [](const std::string& name) {
    return "0\nBLOCK\n2\n" + name + "\n70\n1\n10\n10\n20\n10\n30\n0\n" +
           "0\nLINE\n10\n10\n20\n10\n11\n20\n21\n10\n0\nENDBLK\n";
  };
  const std::string blocks = "0\nSECTION\n2\nBLOCKS\n" + block("*D1") + block("PLAIN") + "0\nENDSEC\n";
  // An angular dimension: its stored block is kept as it is.
  const std::string entities =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nDIMENSION\n2\n*D1\n10\n1\n20\n1\n11\n5\n21\n5\n13\n0\n23\n0\n14\n3\n24\n0\n70\n34\n"
      "0\nINSERT\n2\nPLAIN\n10\n0\n20\n0\n0\nENDSEC\n";
  TciDXFConverter conv;
  LoadDXF(conv, blocks + entities + "0\nEOF\n");
  auto dims = Of<TciDXFDimension>(conv.GetLayout(0)->GetPaperSpaceBlock());
  auto inserts = Of<TciDXFInsert>(conv.GetLayout(0)->GetPaperSpaceBlock());
  ASSERT_EQ(dims.size(), 1u);
  ASSERT_EQ(inserts.size(), 1u);
  ASSERT_NE(dims[0]->GetBlock(), nullptr);
  ASSERT_EQ(dims[0]->GetBlock()->GetName(), "*D1");
  const TFRect dim = dims[0]->GetBox(), ins = inserts[0]->GetBox();
  EXPECT_NEAR(dim.Left, 10, 1e-9);
  EXPECT_NEAR(dim.Right, 20, 1e-9);
  EXPECT_NEAR(dim.Top, 10, 1e-9);
  EXPECT_NEAR(ins.Left, 0, 1e-9);
  EXPECT_NEAR(ins.Right, 10, 1e-9);
  EXPECT_NEAR(ins.Top, 0, 1e-9);
}

// ezdxf draws a linear dimension (its block rendered) whose clones'
// insertion point (12) is (5,7), and an insert of that block at (5,7)
// scaled 2 by 3 and turned by 30 degrees. It reports, for each in turn,
// the count of lines it draws and their ends.
const char kPlacedDimensionScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2018', setup=True)
msp = doc.modelspace()
d = msp.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(100, 0), dimstyle='EZDXF')
d.render()
d.dimension.dxf.insert = (5, 7, 0)
msp.add_blockref(d.dimension.dxf.geometry, (5, 7), dxfattribs={'xscale': 2, 'yscale': 3, 'rotation': 30})
doc.saveas(out)
nums = []
for e in ezdxf.readfile(out).modelspace():
    lines = [v for v in e.virtual_entities() if v.dxftype() == 'LINE']
    nums.append(len(lines))
    for l in lines:
        nums += [l.dxf.start.x, l.dxf.start.y, l.dxf.end.x, l.dxf.end.y]
open(report, 'w').write(' '.join(repr(float(v)) for v in nums))
)";

// A dimension's block is placed as an insert: at its clones' insertion
// point, as ezdxf draws it from a DXF file; with the scale and turn a DWG
// file gives, where ezdxf's insert of the same block draws it.
TEST(DimensionBlocks, ADimensionsBlockStandsAtItsInsertionPointScaledAndTurned) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kPlacedDimensionScript);
  EZDXF_MADE_OR_SKIP(made);
  std::vector<std::vector<std::array<double, 4>>> drawn;  // ezdxf's: the dimension's, the insert's
  for (std::size_t i = 0; i < made.numbers.size();) {
    const std::size_t n = std::size_t(made.numbers[i++]);
    ASSERT_LE(i + 4 * n, made.numbers.size());
    drawn.emplace_back();
    for (std::size_t k = 0; k < n; ++k, i += 4)
      drawn.back().push_back({made.numbers[i], made.numbers[i + 1], made.numbers[i + 2], made.numbers[i + 3]});
  }
  ASSERT_EQ(drawn.size(), 2u);
  ASSERT_GE(drawn[0].size(), 3u);
  ASSERT_EQ(drawn[0].size(), drawn[1].size());
  auto image = citest::Load(made.file);
  TciDXFConverter* conv = image->Converter();
  auto dims = Of<TciDXFDimension>(conv->GetLayout(0)->GetPaperSpaceBlock());
  ASSERT_EQ(dims.size(), 1u);
  TciDXFDimension* d = dims[0];
  ASSERT_NE(d->GetBlock(), nullptr);
  ASSERT_EQ(d->GetBlock()->GetName(), "*D1");
  // The lines of the dimension's block as the walk draws them.
  auto walk = [&] {
    std::vector<std::array<double, 4>> lines;
    TciCADIterate rec;
    conv->Params = &rec;
    d->Invoke(conv, [&](TciDXFEntity* e) {
      if (auto* l = dynamic_cast<TciDXFLine*>(e); l && rec.Insert == d) {
        const TFPoint a = FPointXMat(l->Point, rec.Matrix), b = FPointXMat(l->Point1, rec.Matrix);
        lines.push_back({a.X, a.Y, b.X, b.Y});
      }
      return 1;
    }, nullptr);
    conv->Params = nullptr;
    return lines;
  };
  const double eps = 200 * 1e-9;
  auto same = [&](const std::vector<std::array<double, 4>>& ours, const std::vector<std::array<double, 4>>& theirs) {
    ASSERT_EQ(ours.size(), theirs.size());
    for (const auto& t : theirs) {
      const bool found = std::any_of(ours.begin(), ours.end(), [&](const std::array<double, 4>& o) {
        return std::fabs(o[0] - t[0]) < eps && std::fabs(o[1] - t[1]) < eps && std::fabs(o[2] - t[2]) < eps &&
               std::fabs(o[3] - t[3]) < eps;
      });
      EXPECT_TRUE(found) << t[0] << "," << t[1] << " " << t[2] << "," << t[3];
    }
  };
  {
    SCOPED_TRACE("at the clones' insertion point");
    EXPECT_DOUBLE_EQ(d->Point.X, 5);
    EXPECT_DOUBLE_EQ(d->Point.Y, 7);
    same(walk(), drawn[0]);
  }
  {
    SCOPED_TRACE("scaled and turned as a DWG file gives them");
    d->Scale = {2, 3, 1};
    d->SetAngle(30);
    d->Loaded(conv);
    same(walk(), drawn[1]);
  }
}

// ezdxf writes, without their blocks, the two horizontal dimensions of
// origins 100 apart and a dimension line 20 above them (DIMEXO 0.0625,
// DIMEXE 0.18, DIMASZ 0.25, DIMTXT 0.7), at DIMSCALE 1 and 2, and reports what its own
// renderer draws for each: the two extension lines, the two arrows (point
// and scale) and the text's height.
const char kRenderedDimensionsScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
def make(render):
    doc = ezdxf.new('R2018', setup=True)
    msp = doc.modelspace()
    dims = []
    for scale, y in ((1, 20), (2, 60)):
        d = msp.add_linear_dim(base=(100, y), p1=(0, y - 20), p2=(100, y - 20), dimstyle='Standard',
                               override={'dimexo': 0.0625, 'dimexe': 0.18, 'dimasz': 0.25, 'dimtxt': 0.7, 'dimdec': 4,
                                         'dimscale': scale})
        if render:
            d.render()
        else:
            d.commit()
        dims.append(d.dimension)
    return doc, dims
make(False)[0].saveas(out)
nums = []
for d in make(True)[1]:
    block = d.get_geometry_block()
    lines = [e for e in block if e.dxftype() == 'LINE']
    arrows = [e for e in block if e.dxftype() == 'INSERT']
    text = [e for e in block if e.dxftype() == 'MTEXT'][0]
    for l in lines[:2]:
        nums += [l.dxf.start.x, l.dxf.start.y, l.dxf.end.x, l.dxf.end.y]
    for a in arrows[:2]:
        nums += [a.dxf.insert.x, a.dxf.insert.y, a.dxf.xscale]
    nums += [text.dxf.char_height]
open(report, 'w').write(' '.join(repr(float(v)) for v in nums))
)";

// The generator draws a dimension where ezdxf's renderer does: the
// dimension line through the definition point, the extension lines
// passing it by DIMEXE, and every size times DIMSCALE.
TEST(DimensionBlocks, TheGeneratorDrawsWhereEzdxfsRendererDraws) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kRenderedDimensionsScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers.size(), 30u);
  auto image = citest::Load(made.file);
  auto dims = Of<TciDXFDimension>(image->Converter()->GetLayout(0)->GetPaperSpaceBlock());
  ASSERT_EQ(dims.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "DIMSCALE 1" : "DIMSCALE 2");
    const double* f = &made.numbers[15 * k];
    TciDXFBlock* b = dims[k]->GetBlock();
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 2; ++i)
      EXPECT_TRUE(HasLine(b, {f[4 * i], f[4 * i + 1], 0}, {f[4 * i + 2], f[4 * i + 3], 0}, 1e-9))
          << f[4 * i] << "," << f[4 * i + 1] << " " << f[4 * i + 2] << "," << f[4 * i + 3];
    std::vector<TciDXFInsert*> arrows;
    for (TciDXFInsert* ins : Of<TciDXFInsert>(b))
      if (ins->GetBlock()->GetName() != cnstDimLineEndBlock) arrows.push_back(ins);
    ASSERT_EQ(arrows.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      const double* a = &f[8 + 3 * i];
      const bool found = std::any_of(arrows.begin(), arrows.end(), [&](TciDXFInsert* ins) {
        return Dist(ins->Point, {a[0], a[1], 0}) < 1e-9 && std::fabs(ins->Scale.X - a[2]) < 1e-12;
      });
      EXPECT_TRUE(found) << a[0] << "," << a[1] << " scale " << a[2];
    }
    auto texts = Of<TciDXFText>(b);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0]->Height, f[14]);
    EXPECT_EQ(texts[0]->Text, "100,0000");
  }
}

TEST(DimensionBlocks, ADimensionWhoseBlockIsMissingGetsOneWhenRead) {
  const std::string dim =
      "0\nDIMENSION\n8\nA\n2\n*D99\n10\n100\n20\n20\n11\n50\n21\n20\n13\n0\n23\n0\n14\n100\n24\n0\n70\n0\n";
  const std::string angular =
      "0\nDIMENSION\n2\n*D98\n10\n1\n20\n1\n11\n5\n21\n5\n13\n0\n23\n0\n14\n3\n24\n0\n70\n2\n";
  TciDXFConverter conv;
  LoadDXF(conv, "0\nSECTION\n2\nENTITIES\n" + dim + angular + "0\nENDSEC\n0\nEOF\n");
  auto dims = Of<TciDXFDimension>(conv.GetLayout(0)->GetPaperSpaceBlock());
  ASSERT_EQ(dims.size(), 2u);
  ASSERT_TRUE(dims[0]->GetBlock());
  EXPECT_EQ(dims[0]->GetBlock()->GetName().rfind("*ciDim", 0), 0u);
  EXPECT_EQ(dims[1]->GetBlock(), nullptr);
  // The walk reaches the generated lines.
  int lines = 0;
  TciCADIterate rec;
  conv.Params = &rec;
  conv.ExpandInserts = true;
  conv.GetLayout(0)->Iterate(&conv, [&](TciDXFEntity* e) {
    lines += e->GetEntType() == ekLine;
    return 0;
  }, nullptr);
  conv.Params = nullptr;
  EXPECT_GE(lines, 3);
  // The box of the dimension covers its extension lines.
  const TFRect box = dims[0]->GetBox();
  EXPECT_LE(box.Left, 1e-6);
  EXPECT_GE(box.Right, 100 - 1e-6);
  EXPECT_GE(box.Top, 20);
}

// DSTYLE overrides as values of the dimension's style: an arrow size is a
// size whatever its sign; line weights in hundredths of a millimetre,
// the "by" values kept.
TEST(DimensionBlocks, OverridesBecomeTheValuesOfTheActualStyle) {
  TDrawing dr;
  TciDXFDimension* d = dr.Add(0);
  d->ApplyDStyle({{40, 2.5}, {41, -0.18}, {73, 1}, {174, 1}, {371, 50}});
  std::unique_ptr<TciDXFDimensionProperties> p(DimensionActualStyle(d, &dr.conv));
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->GetScale(), 2.5);
  EXPECT_DOUBLE_EQ(p->GetASZ(), 0.18);
  EXPECT_TRUE(p->GetDIMTIH());
  EXPECT_EQ(p->GetTIX(), 1);
  EXPECT_DOUBLE_EQ(p->GetLWD(), 0.5);
  d->ApplyDStyle({{371, -2}});
  p.reset(DimensionActualStyle(d, &dr.conv));
  EXPECT_DOUBLE_EQ(p->GetLWD(), -2);
}

// A dimension that names no style is in the drawing's current one.
TEST(DimensionBlocks, ADimensionWithoutAStyleTakesTheDrawingsCurrentOne) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DIMSTYLE\n2\nWIDE\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nDIMSTYLE\n0\nDIMSTYLE\n2\nSTANDARD\n70\n0\n"
      "0\nDIMSTYLE\n2\nWIDE\n70\n0\n41\n5\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nDIMENSION\n5\n40\n10\n100\n20\n20\n11\n50\n21\n20\n13\n0\n23\n0\n14\n100\n24\n0\n70\n0\n"
      "0\nDIMENSION\n5\n41\n3\nSTANDARD\n10\n100\n20\n20\n11\n50\n21\n20\n13\n0\n23\n0\n14\n100\n24\n0\n70\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, text);
  auto dims = Of<TciDXFDimension>(conv.GetLayout(0)->GetPaperSpaceBlock());
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(dims[0]->DimStyleName, "WIDE");
  EXPECT_EQ(dims[1]->DimStyleName, "STANDARD");
}

// ---------------------------------------------------------------------------
// The dimension's own variables: the override or else the style's value.

// The DSTYLE pairs of a dimension's extended data, framed as the drawing
// formats frame them; fails when the frame is not there.
std::vector<std::pair<int, double>> DStylePairs(TciDXFDimension* d, bool* written = nullptr) {
  TciCADExtendedData data;
  const bool ok = d->GetExtData(data);
  if (written) *written = ok;
  std::vector<std::pair<int, double>> pairs;
  const int n = data.GetDataCount();
  if (n == 0) return pairs;
  EXPECT_GE(n, 4);
  EXPECT_EQ(data.GetDataString(0), "ACAD");
  EXPECT_EQ(data.GetDataString(1), "DSTYLE");
  EXPECT_EQ(data.GetDataString(2), "{");
  EXPECT_EQ(data.GetDataString(n - 1), "}");
  for (int i = 3; i + 1 < n - 1; i += 2) {
    EXPECT_EQ(data.GetDataCode(i), 1070);
    const int code = data.GetDataInt16(i);
    double v = 0;
    switch (data.GetDataType(i + 1)) {
      case edtDouble: v = data.GetDataDouble(i + 1); break;
      case edtInt64: v = double(data.GetDataInt64(i + 1)); break;
      default: v = data.GetDataInt16(i + 1); break;
    }
    pairs.emplace_back(code, v);
  }
  return pairs;
}

// Each variable: the style answers until the dimension overrides it; the
// setter makes one DSTYLE pair (in the file's units) that the extended
// data, the XML overrides and the generator's style all take, also when
// the value is the style's own.
TEST(DimensionVariables, ASetterMakesOneOverrideAndTheGetterAnswersIt) {
  struct TCase {
    const char* name;
    int code;
    double styleValue, newValue, dstyleValue;
    void (*setStyle)(TciDXFDimensionStyle*, double);
    double (*get)(TciDXFDimension*);
    void (*set)(TciDXFDimension*, double);
  };
  const TCase cases[] = {
      {"arrow size", 41, 2.5, 1, 1, [](TciDXFDimensionStyle* s, double v) { s->SetASZ(v); },
       [](TciDXFDimension* d) { return d->GetArrowSize(); }, [](TciDXFDimension* d, double v) { d->SetArrowSize(v); }},
      {"extension", 44, 0.18, 0.5, 0.5, [](TciDXFDimensionStyle* s, double v) { s->SetEXE(v); },
       [](TciDXFDimension* d) { return d->GetExtLineExt(); }, [](TciDXFDimension* d, double v) { d->SetExtLineExt(v); }},
      {"offset", 42, 0.0625, 2, 2, [](TciDXFDimensionStyle* s, double v) { s->SetEXO(v); },
       [](TciDXFDimension* d) { return d->GetExtLineOffset(); },
       [](TciDXFDimension* d, double v) { d->SetExtLineOffset(v); }},
      {"gap", 147, 0.0625, 0.25, 0.25, [](TciDXFDimensionStyle* s, double v) { s->SetGAP(v); },
       [](TciDXFDimension* d) { return d->GetTextOffset(); }, [](TciDXFDimension* d, double v) { d->SetTextOffset(v); }},
      {"text height", 140, 0.18, 3.5, 3.5, [](TciDXFDimensionStyle* s, double v) { s->SetTXT(v); },
       [](TciDXFDimension* d) { return d->GetTextHeight(); }, [](TciDXFDimension* d, double v) { d->SetTextHeight(v); }},
      {"factor", 144, 1, 25.4, 25.4, [](TciDXFDimensionStyle* s, double v) { s->SetLFAC(v); },
       [](TciDXFDimension* d) { return d->GetMeasurementsScale(); },
       [](TciDXFDimension* d, double v) { d->SetMeasurementsScale(v); }},
      {"decimals", 271, 4, 2, 2, [](TciDXFDimensionStyle* s, double v) { s->SetDEC(int32_t(v)); },
       [](TciDXFDimension* d) { return double(d->GetPrecision()); },
       [](TciDXFDimension* d, double v) { d->SetPrecision(int32_t(v)); }},
      {"text inside", 174, 0, 1, 1, [](TciDXFDimensionStyle* s, double v) { s->SetTIX(int32_t(v)); },
       [](TciDXFDimension* d) { return double(d->GetForceText()); },
       [](TciDXFDimension* d, double v) { d->SetForceText(int32_t(v)); }},
      {"text above", 77, 0, 1, 1, [](TciDXFDimensionStyle* s, double v) { s->SetTAD(int32_t(v)); },
       [](TciDXFDimension* d) { return double(d->GetTextPosVert()); },
       [](TciDXFDimension* d, double v) { d->SetTextPosVert(int32_t(v)); }},
      {"suppress line 1", 281, 0, 1, 1, [](TciDXFDimensionStyle* s, double v) { s->SetDIMSD1(v != 0); },
       [](TciDXFDimension* d) { return double(d->GetDIMSD1()); }, [](TciDXFDimension* d, double v) { d->SetDIMSD1(v != 0); }},
      {"suppress extension 2", 76, 1, 0, 0, [](TciDXFDimensionStyle* s, double v) { s->SetDIMSE2(v != 0); },
       [](TciDXFDimension* d) { return double(d->GetDIMSE2()); }, [](TciDXFDimension* d, double v) { d->SetDIMSE2(v != 0); }},
      {"text colour", 178, 0, 1, 1,
       [](TciDXFDimensionStyle* s, double v) { s->SetCLRT(MakeColorCAD(acIndexColor, uint32_t(v))); },
       [](TciDXFDimension* d) { return double(ConvertColorCADToIndexColor(d->GetDIMCLRT(), false)); },
       [](TciDXFDimension* d, double v) { d->SetDIMCLRT(MakeColorCAD(acIndexColor, uint32_t(v))); }},
      // Weights: millimetres here, hundredths in the DSTYLE data.
      {"line weight", 371, -1, 0.35, 35, [](TciDXFDimensionStyle* s, double v) { s->SetLWD(v); },
       [](TciDXFDimension* d) { return d->GetDIMLWD(); }, [](TciDXFDimension* d, double v) { d->SetDIMLWD(v); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool sameAsStyle : {false, true}) {
      SCOPED_TRACE(sameAsStyle ? "the style's value" : "a value of its own");
      TDrawing dr;
      TciDXFDimensionStyle* style = dr.conv.DimensionStyleByName("STANDARD");
      c.setStyle(style, c.styleValue);
      TciDXFDimension* d = dr.Add(0);
      EXPECT_DOUBLE_EQ(c.get(d), c.styleValue);
      bool written = true;
      EXPECT_TRUE(DStylePairs(d, &written).empty());
      EXPECT_FALSE(written);

      const double v = sameAsStyle ? c.styleValue : c.newValue;
      c.set(d, v);
      c.set(d, v);  // a second time changes the pair, adds none
      EXPECT_DOUBLE_EQ(c.get(d), v);
      // The style keeps its value: the override is the dimension's alone.
      TciDXFDimension* other = dr.Add(0);
      EXPECT_DOUBLE_EQ(c.get(other), c.styleValue);

      const double dstyle = sameAsStyle ? c.styleValue : c.dstyleValue;
      ASSERT_NE(d->GetProperties(), nullptr);
      EXPECT_EQ(std::bitset<32>(d->GetProperties()->GetPropertiesInit()).count(), 1u);
      const auto pairs = DStylePairs(d, &written);
      EXPECT_TRUE(written);
      ASSERT_EQ(pairs.size(), 1u);
      EXPECT_EQ(pairs[0].first, c.code);
      EXPECT_DOUBLE_EQ(pairs[0].second, dstyle);
    }
  }
}

// The extended data holds the named overrides in the drawing formats'
// order, then codes the library has no variable for, as the file gave
// them; those change no variable.
TEST(DimensionVariables, ExtendedDataOrderAndCodesWithoutAVariable) {
  TDrawing dr;
  dr.conv.DimensionStyleByName("STANDARD")->SetTXT(2.5);
  TciDXFDimension* d = dr.Add(0);
  d->ApplyDStyle({{146, 0.75}, {147, 0.5}, {288, 1}, {40, 2}, {9999, 3}});
  EXPECT_DOUBLE_EQ(d->GetTextHeight(), 2.5);
  EXPECT_DOUBLE_EQ(d->GetTextOffset(), 0.5);
  const std::vector<std::pair<int, double>> expected = {{40, 2}, {147, 0.5}, {146, 0.75}, {288, 1}, {9999, 3}};
  EXPECT_EQ(DStylePairs(d), expected);
  // Only codes without a variable still make DSTYLE data.
  TciDXFDimension* e = dr.Add(0);
  e->ApplyDStyle({{146, 0.75}});
  EXPECT_EQ(e->GetProperties(), nullptr);
  bool written = false;
  EXPECT_EQ(DStylePairs(e, &written), (std::vector<std::pair<int, double>>{{146, 0.75}}));
  EXPECT_TRUE(written);
}

// The override properties: made by the first setter, answering from the
// style the dimension names (also when the name changes), the style
// keeping its own values; copies answer from their own style.
TEST(DimensionProperties, OverridesAnswerFromTheNamedStyle) {
  TDrawing dr;
  TciDXFDimensionStyle* wide = dr.conv.DimensionStyleByName("WIDE");
  wide->SetASZ(2.5);
  wide->SetGAP(0.3);
  TciDXFDimensionStyle* narrow = dr.conv.DimensionStyleByName("NARROW");
  narrow->SetASZ(0.5);
  narrow->SetGAP(0.1);
  TciDXFDimension* d = dr.Add(0);
  d->DimStyleName = "WIDE";
  EXPECT_EQ(d->GetProperties(), nullptr);
  EXPECT_DOUBLE_EQ(d->GetArrowSize(), 2.5);
  d->SetArrowSize(1);
  TciDXFDimensionProperties* p = d->GetProperties();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(d->GetActualDimStyle(), p);
  EXPECT_EQ(p->GetOwnerStyle(), wide);
  EXPECT_EQ(p->GetPropertiesInit(), 1u << vnDIMASZ);
  EXPECT_DOUBLE_EQ(d->GetArrowSize(), 1);
  EXPECT_DOUBLE_EQ(wide->GetASZ(), 2.5);
  EXPECT_EQ(DStylePairs(d), (std::vector<std::pair<int, double>>{{41, 1.0}}));

  // Another style by name: the override stays, the rest is that style's,
  // changes of it included.
  d->DimStyleName = "NARROW";
  EXPECT_DOUBLE_EQ(d->GetArrowSize(), 1);
  EXPECT_DOUBLE_EQ(d->GetTextOffset(), 0.1);
  EXPECT_EQ(d->GetProperties()->GetOwnerStyle(), narrow);
  narrow->SetGAP(0.2);
  EXPECT_DOUBLE_EQ(d->GetTextOffset(), 0.2);

  // A copy in WIDE: the same overrides, the rest from WIDE; the copy's
  // properties are its own.
  TciDXFDimension* e = dr.Add(0);
  e->DimStyleName = "WIDE";
  e->CopyProperties(d);
  ASSERT_NE(e->GetProperties(), nullptr);
  EXPECT_NE(e->GetProperties(), d->GetProperties());
  EXPECT_EQ(e->GetProperties()->GetOwnerStyle(), wide);
  EXPECT_DOUBLE_EQ(e->GetArrowSize(), 1);
  EXPECT_DOUBLE_EQ(e->GetTextOffset(), 0.3);
  e->SetArrowSize(4);
  EXPECT_DOUBLE_EQ(d->GetArrowSize(), 1);
  // A copy of a dimension without overrides has none.
  e->CopyProperties(dr.Add(0));
  EXPECT_EQ(e->GetProperties(), nullptr);
  EXPECT_DOUBLE_EQ(e->GetArrowSize(), 2.5);

  // A style set drops every override.
  d->SetStyle(wide);
  EXPECT_DOUBLE_EQ(d->GetArrowSize(), 2.5);
  bool written = true;
  EXPECT_TRUE(DStylePairs(d, &written).empty());
  EXPECT_FALSE(written);
}

// A true colour stays a true colour on the dimension and in the block it
// draws; the DSTYLE data, which holds index colours only, writes the
// nearest index colour.
TEST(DimensionProperties, TrueColoursStayTrueColours) {
  TDrawing dr;
  TciDXFDimension* d = dr.Add(0);
  const TciColorCAD rgb = MakeColorCAD(acRGBColor, 0x2080C0);
  d->SetDIMCLRT(rgb);
  EXPECT_EQ(d->GetDIMCLRT().Active, acRGBColor);
  EXPECT_EQ(d->GetDIMCLRT().Color, 0x2080C0u);
  EXPECT_EQ(DStylePairs(d), (std::vector<std::pair<int, double>>{
                                {178, double(ConvertColorCADToIndexColor(rgb, false))}}));
  ASSERT_TRUE(GenerateDimensionBlock(d, &dr.conv));
  const auto texts = Of<TciDXFText>(d->GetBlock());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->GetColorCAD().Active, acRGBColor);
  EXPECT_EQ(texts[0]->GetColorCAD().Color, 0x2080C0u);
}

TEST(DimensionVariables, TextAlignmentThroughTheTwoSwitches) {
  const struct {
    int set, read;
    bool tih, toh;
  } cases[] = {{0, 0, true, true}, {1, 1, false, false}, {2, 2, false, true}, {5, 0, true, true}, {-1, 0, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    TDrawing dr;
    TciDXFDimension* d = dr.Add(0);
    d->SetTextAlign(c.set);
    EXPECT_EQ(d->GetTextAlign(), c.read);
    EXPECT_EQ(d->GetDIMTIH(), c.tih);
    EXPECT_EQ(d->GetDIMTOH(), c.toh);
  }
}

// The names of the arrow blocks a generated block inserts, in order.
std::vector<std::string> GeneratedArrows(TciDXFDimension* d, TciDXFConverter* conv) {
  std::vector<std::string> names;
  if (!GenerateDimensionBlock(d, conv)) return names;
  for (TciDXFInsert* i : Of<TciDXFInsert>(d->GetBlock()))
    if (i->GetBlock() && i->GetBlock()->GetName().rfind('_', 0) == 0) names.push_back(i->GetBlock()->GetName());
  return names;
}

// Arrow kinds set on the dimension: the first alone, then the second,
// alike or different; the generator draws what the getters answer.
TEST(DimensionVariables, ArrowKindsOfTheTwoHeads) {
  const struct {
    uint8_t styleKind, first, second;
    const char *block1, *block2;
  } cases[] = {
      {3, 6, 6, "_OPEN", "_OPEN"},  // alike
      {3, 6, 2, "_OPEN", "_CLOSED"},  // different
      {3, 0, 0, "_CLOSEDFILLED", "_CLOSEDFILLED"},
      {0, 5, 3, "_OBLIQUE", "_DOT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second));
    TDrawing dr;
    TciDXFDimensionStyle* style = dr.conv.DimensionStyleByName("STANDARD");
    style->SetDIMBLKT(c.styleKind);
    TciDXFDimension* d = dr.Add(0);
    EXPECT_EQ(d->GetDimArrowType1(), c.styleKind);
    d->SetDimArrowType1(c.first);
    d->SetDimArrowType2(c.second);
    EXPECT_TRUE(d->GetDIMSAH());
    EXPECT_EQ(d->GetDimArrowType1(), c.first);
    EXPECT_EQ(d->GetDimArrowType2(), c.second);
    EXPECT_EQ(d->GetArrowType1(), c.first);
    EXPECT_EQ(d->GetArrowType2(), c.second);
    // The style is not touched.
    EXPECT_EQ(style->GetDIMBLKT(), c.styleKind);
    EXPECT_FALSE(style->GetDIMSAH());
    const std::vector<std::string> expected = {c.block1, c.block2};
    EXPECT_EQ(GeneratedArrows(d, &dr.conv), expected);
    // The arrow overrides travel as block-record handles.
    for (const auto& [code, value] : DStylePairs(d)) {
      if (code >= 342 && code <= 344) {
        EXPECT_GT(value, 0) << code;
      }
    }
  }
}

// The first arrow set to closed filled on a dimension without separate
// heads: the second keeps the old DIMBLK kind, DIMBLK becomes 0.
TEST(DimensionVariables, FirstArrowAloneKeepsTheOldKindForTheSecond) {
  TDrawing dr;
  dr.conv.DimensionStyleByName("STANDARD")->SetDIMBLKT(3);
  TciDXFDimension* d = dr.Add(0);
  ASSERT_FALSE(d->GetDIMSAH());
  d->SetDimArrowType1(0);
  EXPECT_TRUE(d->GetDIMSAH());
  EXPECT_EQ(d->GetDIMBLK1T(), 0);
  EXPECT_EQ(d->GetDIMBLK2T(), 3);
  EXPECT_EQ(d->GetDIMBLKT(), 0);
  ASSERT_NE(d->GetDIMBLK2(), nullptr);
  EXPECT_EQ(d->GetDIMBLK2()->GetName(), "_DOT");
}

// Kind 255 drops an arrow override; a new style drops every override;
// arrow kinds need the drawing to find their blocks in.
TEST(DimensionVariables, ClearingOverrides) {
  TDrawing dr;
  TciDXFDimension* d = dr.Add(0);
  d->SetDIMBLKT(6);
  d->SetArrowSize(4);
  EXPECT_EQ(d->GetDIMBLKT(), 6);
  ASSERT_NE(dr.conv.BlockByName("_OPEN"), nullptr);
  d->SetDIMBLKT(255);
  EXPECT_EQ(d->GetDIMBLKT(), 0);
  EXPECT_EQ(DStylePairs(d), (std::vector<std::pair<int, double>>{{41, 4}}));
  // Byte 30 is no kind: it sets kind 0, the closed filled block.
  d->SetArrowType(30);
  ASSERT_NE(d->GetDIMBLK(), nullptr);
  EXPECT_EQ(d->GetDIMBLK()->GetName(), "_CLOSEDFILLED");

  TciDXFDimensionStyle* wide = dr.conv.DimensionStyleByName("WIDE");
  wide->SetASZ(7);
  d->SetStyle(wide);
  EXPECT_EQ(d->DimStyleName, "WIDE");
  EXPECT_EQ(d->GetProperties()->GetPropertiesInit(), 0u);
  EXPECT_DOUBLE_EQ(d->GetArrowSize(), 7);

  // Without a converter a kind has no block to name: nothing changes.
  TciDXFDimension loose;
  loose.SetDIMBLKT(6);
  EXPECT_EQ(loose.GetProperties(), nullptr);
  EXPECT_EQ(loose.GetDIMBLKT(), 0);
  loose.SetArrowSize(3);
  EXPECT_DOUBLE_EQ(loose.GetArrowSize(), 3);
}

// The text style override names the style by handle; the generator's
// style takes it.
TEST(DimensionVariables, TextStyleByHandle) {
  TDrawing dr;
  TciDXFStyle* narrow = dr.conv.StyleByName("NARROW");
  ASSERT_NE(narrow, nullptr);
  TciDXFDimension* d = dr.Add(0);
  d->SetTextStyle(narrow);
  EXPECT_EQ(d->GetTextStyle(), narrow);
  std::unique_ptr<TciDXFDimensionProperties> p(DimensionActualStyle(d, &dr.conv));
  EXPECT_EQ(p->GetTXSTY(), narrow);
  // The style gets a handle to be named by when it has none.
  const auto pairs = DStylePairs(d);
  EXPECT_NE(narrow->GetHandle(), 0u);
  EXPECT_EQ(pairs, (std::vector<std::pair<int, double>>{{340, double(narrow->GetHandle())}}));
  d->SetTextStyle(nullptr);
  EXPECT_EQ(d->GetTextStyle(), nullptr);
}

// ---------------------------------------------------------------------------
// Multiple inserts and ACIS bodies from DXF.

TEST(DxfInserts, ColumnAndRowCountsMakeAMultipleInsert) {
  const std::string text =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nINSERT\n2\nB\n10\n0\n20\n0\n70\n3\n71\n2\n44\n10\n45\n5\n"
      "0\nINSERT\n2\nB\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, text);
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 2);
  auto* m = dynamic_cast<TciCADMInsert*>(model->GetEntity(0));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetNumCols(), 3);
  EXPECT_EQ(m->GetNumRows(), 2);
  EXPECT_EQ(m->ColSpacing, 10);
  EXPECT_EQ(m->RowSpacing, 5);
  EXPECT_EQ(m->GetBlock()->GetName(), "B");
  // The far cell's line ends at (21, 6).
  EXPECT_NEAR(m->GetBox().Right, 21, 1e-9);
  EXPECT_NEAR(m->GetBox().Top, 6, 1e-9);
  EXPECT_EQ(model->GetEntity(1)->ClassType(), TciDXFInsert::StaticClass());
  // The walk draws the block once per cell.
  int lines = 0;
  TciCADIterate rec;
  conv.Params = &rec;
  conv.ExpandInserts = true;
  conv.GetLayout(0)->Iterate(&conv, [&](TciDXFEntity* e) {
    lines += e->GetEntType() == ekLine;
    return 0;
  }, nullptr);
  conv.Params = nullptr;
  EXPECT_EQ(lines, 7);
}

TEST(DxfAcis, RegionsAndSolidsOfTheSamplesShowTheirEdges) {
  const fs::path file = CorpusDir() / "example_2000.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "no sample";
  TciDXFConverter conv;
  LoadDXF(conv, ReadAll(file));
  const TFRect ext{conv.HeadVars.ExtMin.X, conv.HeadVars.ExtMax.Y, 0, conv.HeadVars.ExtMax.X,
                   conv.HeadVars.ExtMin.Y, 0};
  int bodies = 0;
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; i < model->GetCount(); ++i) {
    auto* a = dynamic_cast<TciDXFACISEntity*>(model->GetEntity(i));
    if (!a) continue;
    ++bodies;
    SCOPED_TRACE(a->EntName());
    ASSERT_TRUE(a->Root());
    EXPECT_FALSE(a->Root()->Bodies.empty());
    EXPECT_GT(a->GetCount(), 0);
    // The wireframe lies within the drawing's stated extents.
    const TFRect b = a->GetBox();
    EXPECT_GE(b.Left, ext.Left - 1e-6);
    EXPECT_LE(b.Right, ext.Right + 1e-6);
    EXPECT_GE(b.Bottom, ext.Bottom - 1e-6);
    EXPECT_LE(b.Top, ext.Top + 1e-6);
  }
  EXPECT_EQ(bodies, 3);
  // The walk reaches the edges.
  int inBodies = 0;
  TciCADIterate rec;
  conv.Params = &rec;
  conv.GetLayout(0)->Iterate(&conv, [&](TciDXFEntity* e) {
    inBodies += dynamic_cast<TciDXFACISEntity*>(e->GetOwner()) != nullptr;
    return 0;
  }, nullptr);
  conv.Params = nullptr;
  EXPECT_GT(inBodies, 0);
}

}  // namespace
}  // namespace cadlib
