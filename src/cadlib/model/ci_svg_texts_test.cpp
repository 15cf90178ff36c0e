// Inserts placed by a matrix of their own and multi-line texts that own
// their block.
#include "cadlib/model/ci_svg_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cadlib/model/ci_acad_tables.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"
#include "platform/bitmap.h"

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

// Copies of entities: every kind that copies itself keeps each of its own
// values, whether asked directly (`AssignEntity`) or through `CopyEntity`,
// which the converter's block copies use.

template <class T>
std::unique_ptr<T> CopiedByCopyEntity(const T& source, TciDXFConverter* conv) {
  TciDXFEntity* made = CopyEntity(&source, conv);
  auto* typed = dynamic_cast<T*>(made);
  if (!typed) delete made;
  return std::unique_ptr<T>(typed);
}

void ExpectCopiedPoint(const TFPoint& got, const TFPoint& want, const char* what) {
  EXPECT_DOUBLE_EQ(got.X, want.X) << what;
  EXPECT_DOUBLE_EQ(got.Y, want.Y) << what;
  EXPECT_DOUBLE_EQ(got.Z, want.Z) << what;
}

class EntityCopies : public ::testing::Test {
 protected:
  void SetUp() override { RegisterEntityKinds(); }
  TciDXFConverter conv;
};

TEST_F(EntityCopies, APointKeepsItsThicknessAndExtrusion) {
  TciDXFPoint point;
  point.SetConverter(&conv);
  point.Point = {1, 2, 3};
  point.Thickness = 2;
  point.Extrusion = {0, 1, 0};
  auto copy = CopiedByCopyEntity(point, &conv);
  ASSERT_TRUE(copy);
  ExpectCopiedPoint(copy->Point, {1, 2, 3}, "point");
  EXPECT_FLOAT_EQ(copy->Thickness, 2.0f);
  ExpectCopiedPoint(copy->Extrusion, {0, 1, 0}, "extrusion");
  // The box stands up by the thickness.
  EXPECT_DOUBLE_EQ(copy->GetBox().Z2, 5);
}

TEST_F(EntityCopies, SolidsAndFacesKeepCornersThicknessExtrusionAndEdgeFlags) {
  TciDXF3dFace face;
  face.SetConverter(&conv);
  face.Point = {0, 0, 0};
  face.Point1 = {4, 0, 0};
  face.Point2 = {0, 3, 0};
  face.Point3 = {4, 3, 1};
  face.ZThick = 1.5;
  face.SetExtrusion({0, 0, -1});
  face.SetFlags(5);
  auto copy = CopiedByCopyEntity(face, &conv);
  ASSERT_TRUE(copy);
  ExpectCopiedPoint(copy->Point1, {4, 0, 0}, "second corner");
  ExpectCopiedPoint(copy->Point2, {0, 3, 0}, "third corner");
  ExpectCopiedPoint(copy->Point3, {4, 3, 1}, "fourth corner");
  EXPECT_DOUBLE_EQ(copy->ZThick, 1.5);
  EXPECT_TRUE(copy->IsExtruded());
  ExpectCopiedPoint(copy->GetExtrusion(), {0, 0, -1}, "extrusion");
  EXPECT_EQ(copy->GetAutoCADFlags(), 5);
  EXPECT_FALSE(copy->HasCache());

  // Directly: a solid copied onto a line takes the line's part only.
  TciDXFLine line;
  line.AssignEntity(face);
  ExpectCopiedPoint(line.Point1, {4, 0, 0}, "line end");
  EXPECT_DOUBLE_EQ(line.ZThick, 1.5);
}

TEST_F(EntityCopies, AVertexKeepsFlagsBulgeWidthsAndFaceIndexes) {
  TciDXFVertex v;
  v.Point = {5, 6, 7};
  v.SetBulge(0.5);
  v.SetStartWidth(1);
  v.SetEndWidth(2);
  v.SetFlags(128);
  v.SetPolyFaceIndex(1, 3);
  v.SetPolyFaceIndex(4, -2);
  TciDXFVertex copy;
  copy.AssignEntity(v);
  ExpectCopiedPoint(copy.Point, {5, 6, 7}, "vertex");
  EXPECT_DOUBLE_EQ(copy.GetBulge(), 0.5);
  EXPECT_DOUBLE_EQ(copy.GetStartWidth(), 1);
  EXPECT_DOUBLE_EQ(copy.GetEndWidth(), 2);
  EXPECT_TRUE(copy.IsPolyfaceMeshVertex());
  EXPECT_EQ(copy.GetPolyFaceIndex(1), 3);
  EXPECT_EQ(copy.GetPolyFaceIndex(4), -2);
  // A vertex without indexes gives none (not four zeros).
  TciDXFVertex plain;
  copy.AssignEntity(plain);
  EXPECT_EQ(copy.GetPolyFaceIndex(1), -1);
  auto viaCopy = CopiedByCopyEntity(v, nullptr);
  ASSERT_TRUE(viaCopy);
  EXPECT_EQ(viaCopy->GetFlags(), 128);
  EXPECT_EQ(viaCopy->GetPolyFaceIndex(4), -2);
}

TEST_F(EntityCopies, AClippedInsertKeepsItsClipBoxAndAGridInsertItsCells) {
  TciDXFBlock* block = conv.AddBlock("PIECE");
  auto* l = new TciDXFLine;
  l->SetConverter(&conv);
  l->Point1 = {10, 10, 0};
  block->AddEntity(l);
  TciCADClipInsert clip;
  clip.SetConverter(&conv);
  ASSERT_TRUE(clip.SetBlock(block));
  clip.Point = {1, 1, 0};
  clip.SetClipBox({2, 6, 0, 6, 2, 0});
  auto clipCopy = CopiedByCopyEntity(clip, &conv);
  ASSERT_TRUE(clipCopy);
  EXPECT_EQ(clipCopy->GetBlock(), block);
  const TFRect box = clipCopy->GetBox();
  EXPECT_DOUBLE_EQ(box.Left, 2);
  EXPECT_DOUBLE_EQ(box.Right, 6);
  EXPECT_DOUBLE_EQ(box.Top, 6);
  EXPECT_DOUBLE_EQ(box.Bottom, 2);

  TciCADMInsert grid;
  grid.SetConverter(&conv);
  ASSERT_TRUE(grid.SetBlock(block));
  grid.SetNumCols(3);
  grid.SetNumRows(2);
  grid.ColSpacing = 20;
  grid.RowSpacing = 15;
  grid.Angle = 0;
  auto* att = new TciDXFAttrib;
  att->SetConverter(&conv);
  att->Text = "A-1";
  grid.AddEntity(att);
  TciCADMInsert other;
  other.SetConverter(&conv);
  other.AssignEntity(grid);
  EXPECT_EQ(other.GetNumCols(), 3);
  EXPECT_EQ(other.GetNumRows(), 2);
  EXPECT_DOUBLE_EQ(other.ColSpacing, 20);
  EXPECT_DOUBLE_EQ(other.RowSpacing, 15);
  ASSERT_EQ(other.GetCount(), 1);
  EXPECT_NE(other.GetEntity(0), att);  // a copy of its own
  EXPECT_EQ(dynamic_cast<TciDXFAttrib*>(other.GetEntity(0))->Text, "A-1");
  EXPECT_DOUBLE_EQ(other.GetBox().Right, 50);
}

TEST_F(EntityCopies, AnImageWithAPictureOfItsOwnGivesTheCopyItsOwnCopy) {
  TciDXFImageEnt image;
  image.SetConverter(&conv);
  platform::Bitmap picture(3, 2, platform::TPixelFormat::pf1bit);
  image.SetImage(picture);
  image.Size = {3, 2, 0};
  image.UVector = {2, 0, 0};
  image.SetTransparency(true);
  image.TransparentColor = 0x00FF00;
  auto copy = CopiedByCopyEntity(image, &conv);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->Picture());
  EXPECT_TRUE(copy->HasOwnPicture());
  EXPECT_NE(copy->Picture(), image.Picture());
  EXPECT_EQ(copy->Picture()->Width(), 3);
  EXPECT_EQ(copy->Picture()->Height(), 2);
  EXPECT_TRUE(copy->GetMnChrome());
  EXPECT_TRUE(copy->GetTransparency());
  EXPECT_EQ(copy->TransparentColor, 0x00FF00u);
  ExpectCopiedPoint(copy->UVector, {2, 0, 0}, "u vector");
}

TEST_F(EntityCopies, AnOleFrameKeepsItsBytesAndCorners) {
  TciDXFOle2Frame frame;
  frame.SetConverter(&conv);
  frame.Point = {1, 1, 0};
  frame.Point1 = {4, 5, 0};
  frame.Data = std::string("\x01\x00\x02", 3);
  frame.Aspect = 4;
  frame.ObjectType = 1;
  auto copy = CopiedByCopyEntity(frame, &conv);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Data, frame.Data);
  EXPECT_EQ(copy->Aspect, 4);
  EXPECT_EQ(copy->ObjectType, 1);
  ExpectCopiedPoint(copy->Point1, {4, 5, 0}, "second corner");
}

TEST_F(EntityCopies, ABlockTakesBasePointReferencePathAndRecordButIsNotLoaded) {
  TciDXFBlock* source = conv.AddBlock("SRC");
  source->BasePoint = {3, 4, 0};
  source->XrefPath = "parts/a.dwg";
  source->SetInternalFlags(1);
  source->IsLoaded = true;
  source->GetBlockRecord()->SetLineWeight(0.25);
  TciDXFBlock* target = conv.AddBlock("DST");
  target->IsLoaded = true;
  target->AssignEntity(*source);
  ExpectCopiedPoint(target->BasePoint, {3, 4, 0}, "base point");
  EXPECT_EQ(target->XrefPath, "parts/a.dwg");
  EXPECT_EQ(target->GetInternalFlags(), 1);
  EXPECT_FALSE(target->IsLoaded);
  EXPECT_EQ(target->GetName(), "SRC");
  EXPECT_DOUBLE_EQ(target->GetBlockRecord()->GetLineWeight(), 0.25);
}

}  // namespace
}  // namespace cadlib
