// Inserts placed by a matrix of their own and multi-line texts that own
// their block.
#include "cadlib/model/ci_svg_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cadlib/model/ci_acad_tables.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib {
namespace {

TFMatrix ScaleMove(double k, double dx, double dy) {
  TFMatrix m = cnstIdentityMat;
  m.M[0][0] = m.M[1][1] = k;
  m.M[3][0] = dx;
  m.M[3][1] = dy;
  return m;
}

bool SameMatrix(const TFMatrix& a, const TFMatrix& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (a.M[r][c] != b.M[r][c]) return false;
  return true;
}

TEST(SVGInsert, TheGivenMatrixPlacesTheBlockWhateverThePointScaleAndAngle) {
  TciDXFConverter conv;
  TciDXFBlock* b = conv.AddBlock("PIECE");
  auto* l = new TciDXFLine;
  l->SetConverter(&conv);
  l->Point1 = {1, 0, 0};
  b->AddEntity(l);
  TciSVGInsert ins;
  ins.SetConverter(&conv);
  ASSERT_TRUE(ins.SetBlock(b));
  EXPECT_FALSE(ins.HasInitMatrix());
  EXPECT_TRUE(SameMatrix(ins.GetMatrix(), cnstIdentityMat));
  const TFMatrix m = ScaleMove(2, 5, 5);
  ins.SetInitMatrix(m);
  ins.Point = {100, 100, 0};
  ins.Scale = {3, 3, 3};
  ins.SetAngle(90);
  EXPECT_TRUE(SameMatrix(ins.GetMatrix(), m));
  const TFRect box = ins.GetBox();
  EXPECT_DOUBLE_EQ(box.Left, 5);
  EXPECT_DOUBLE_EQ(box.Right, 7);
  EXPECT_DOUBLE_EQ(box.Top, 5);
  // The identity after a matrix keeps that matrix.
  ins.SetInitMatrix(cnstIdentityMat);
  EXPECT_TRUE(SameMatrix(ins.GetInitMatrix(), m));
  // A copy takes its own copy of the matrix.
  TciSVGInsert copy;
  copy.AssignEntity(ins);
  EXPECT_TRUE(SameMatrix(copy.GetMatrix(), m));
  EXPECT_EQ(copy.GetBlock(), b);
  ins.SetInitMatrix(ScaleMove(4, 0, 0));
  EXPECT_TRUE(SameMatrix(copy.GetMatrix(), m));
}

TEST(SVGMText, OwnsItsBlockAndCopiesTheEntitiesOfAnother) {
  TciDXFConverter conv;
  TciSVGMText source, target;
  source.SetConverter(&conv);
  target.SetConverter(&conv);
  for (const TciSVGMText* m : {&source, &target}) {
    ASSERT_NE(m->GetOwnBlock(), nullptr);
    EXPECT_EQ(m->GetBlock(), m->GetOwnBlock());
    EXPECT_EQ(m->GetOwnBlock()->GetName().rfind("SVGMText_", 0), 0u);
    EXPECT_DOUBLE_EQ(m->Point.X, 0);
  }
  EXPECT_NE(source.GetOwnBlock()->GetName(), target.GetOwnBlock()->GetName());
  EXPECT_EQ(conv.BlockByName(source.GetOwnBlock()->GetName()), nullptr);  // private
  auto* text = new TciDXFText;
  text->Text = "run";
  text->Height = 2.5;
  text->Point = {1, 2, 0};
  text->SetColorCAD(MakeColorCAD(acIndexColor, 5));
  auto* line = new TciDXFLine;
  line->Point = {0, -1, 0};
  line->Point1 = {4, -1, 0};
  line->SetColorCAD(MakeColorCAD(acIndexColor, 2));
  source.GetOwnBlock()->AddEntity(text);
  source.GetOwnBlock()->AddEntity(line);
  source.SetInitMatrix(ScaleMove(0.5, 1, 1));
  const std::string ownName = target.GetOwnBlock()->GetName();
  EXPECT_EQ(target.CopyItems(source), 2);
  EXPECT_TRUE(target.NeedsDelayedLoad());
  TciDXFBlock* b = target.GetOwnBlock();
  EXPECT_EQ(b->GetName(), ownName);
  EXPECT_EQ(target.GetBlock(), b);
  ASSERT_EQ(b->GetCount(), 2);
  auto* t = dynamic_cast<TciDXFText*>(b->GetEntity(0));
  auto* l = dynamic_cast<TciDXFLine*>(b->GetEntity(1));
  ASSERT_TRUE(t && l);
  EXPECT_NE(t, text);
  EXPECT_EQ(t->Text, "run");
  EXPECT_DOUBLE_EQ(t->Height, 2.5);
  EXPECT_DOUBLE_EQ(t->Point.Y, 2);
  EXPECT_EQ(t->GetColorCAD().Color, 5u);
  EXPECT_NE(l, line);
  EXPECT_DOUBLE_EQ(l->Point1.X, 4);
  EXPECT_DOUBLE_EQ(l->Point.Y, -1);
  EXPECT_EQ(l->GetColorCAD().Color, 2u);
  EXPECT_TRUE(SameMatrix(target.GetMatrix(), ScaleMove(0.5, 1, 1)));
  target.DoDelayedLoad(&conv);
  EXPECT_FALSE(target.NeedsDelayedLoad());
  // Copied again, the block is emptied first; an empty source asks for no
  // loading.
  EXPECT_EQ(target.CopyItems(source), 2);
  EXPECT_EQ(b->GetCount(), 2);
  TciSVGMText empty;
  EXPECT_EQ(target.CopyItems(empty), 0);
  EXPECT_EQ(b->GetCount(), 0);
  EXPECT_FALSE(target.NeedsDelayedLoad());
}

// Every way of copying an entity takes the attributes all entities keep, the
// line-type scale among them (as the XML form does).
TEST(CopyEntity, EveryCopyKeepsTheCommonAttributes) {
  TciDXFConverter conv;
  TciDXFLayer* layer = conv.LayerByName("WALLS");
  TciDXFLineType* dashed = conv.AddLineType("DASHED", {0.5, -0.25});
  auto dress = [&](TciDXFObjectEntity& e) {
    e.SetColorCAD(MakeColorCAD(acIndexColor, 3));
    e.SetLayer(layer);
    e.SetLineType(dashed);
    e.SetLineWeight(0.35);
    e.SetLineTypeScale(2.5);
    e.SetFlags(4);
  };
  auto expectDressed = [&](const TciDXFEntity* e, const char* what) {
    ASSERT_NE(e, nullptr) << what;
    EXPECT_EQ(e->GetColorCAD().Active, acIndexColor) << what;
    EXPECT_EQ(e->GetColorCAD().Color, 3u) << what;
    EXPECT_EQ(e->GetLayer(), layer) << what;
    EXPECT_EQ(e->GetLineType(), dashed) << what;
    EXPECT_EQ(e->GetLineWeight(), 0.35) << what;
    EXPECT_EQ(e->GetLineTypeScale(), 2.5) << what;
    EXPECT_EQ(e->GetFlags(), 4) << what;
  };
  std::vector<std::unique_ptr<TciDXFObjectEntity>> sources;
  sources.push_back(std::make_unique<TciDXFText>());
  sources.push_back(std::make_unique<TciDXFAttdef>());
  sources.push_back(std::make_unique<TciDXFMText>());
  sources.push_back(std::make_unique<TciDXFTolerance>());
  sources.push_back(std::make_unique<TciSVGInsert>());
  sources.push_back(std::make_unique<TciDXFLine>());  // through its XML form
  for (const auto& source : sources) {
    source->SetConverter(&conv);
    dress(*source);
    std::unique_ptr<TciDXFEntity> copy(CopyEntity(source.get(), &conv));
    expectDressed(copy.get(), source->ClassType()->Name);
  }
  TciDXFAcadTable table, tableCopy;
  dress(table);
  tableCopy.AssignEntity(table);
  expectDressed(&tableCopy, "table");
  TciDXFViewport viewport, viewportCopy;
  dress(viewport);
  viewportCopy.AssignEntity(viewport);
  expectDressed(&viewportCopy, "viewport");
}

}  // namespace
}  // namespace cadlib
