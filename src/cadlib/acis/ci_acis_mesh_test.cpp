// The mesh side of ACIS solids without a mesh builder: the switches that
// decide whether one is asked, the entity stack, and the creator that a
// mesh builder's callbacks feed (lines joined into flat 3D polylines,
// segments as generated blocks and inserts, per-face entities).
#include "cadlib/acis/ci_acis_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_flat_entities.h"

namespace cadlib {
namespace {

TciTestLine MeshLine(TciCreatorEntityBase* c, TFPoint a, TFPoint b) {
  TciTestLine l;
  l.First[0] = a.X, l.First[1] = a.Y, l.First[2] = a.Z;
  l.Second[0] = b.X, l.Second[1] = b.Y, l.Second[2] = b.Z;
  l.Creator = c;
  return l;
}

// The points of each run of a flat polyline.
std::vector<std::vector<TFPoint>> Runs(const TciFlatPoly3D* p) {
  std::vector<std::vector<TFPoint>> runs;
  int at = 0;
  for (int n : p->Counts()) {
    runs.emplace_back();
    for (int i = 0; i < n; ++i) runs.back().push_back(p->GetXY(at + i));
    at += n;
  }
  return runs;
}

struct Fixture {
  TciDXFConverter conv;
  std::unique_ptr<TciDXF3dSolid> owned = std::make_unique<TciDXF3dSolid>();
  TciDXF3dSolid* solid = owned.get();
  std::unique_ptr<TciSatCreatorEntity> creator;
  Fixture() {
    conv.InitializeSectionsBegin();
    solid->SetConverter(&conv);
    solid->SetLayer(conv.LayerByName("0"));
    solid->SetColorCAD(ConvertColortoColorCAD(0x0000FF));
    creator = std::make_unique<TciSatCreatorEntity>(&conv, solid);
  }
  TciCreatorEntityBase* self() { return creator.get(); }
};

TEST(MeshBuilder, NoneIsAskedWhileLockedOrSwitchedOffAndNoneIsFound) {
  const bool notUsing = cnstMeshBuilderNotUsing;
  const bool tried = cnstMeshBuilderDllExistsTestWas;
  cnstMeshBuilderNotUsing = true;
  cnstMeshBuilderDllExistsTestWas = false;
  EXPECT_FALSE(IsLoadMeshBuilderDll());
  EXPECT_FALSE(cnstMeshBuilderDllExistsTestWas);  // switched off: no look
  cnstMeshBuilderNotUsing = false;
  ciLockCallMeshBuilder();
  EXPECT_FALSE(IsLoadMeshBuilderDll());
  EXPECT_FALSE(cnstMeshBuilderDllExistsTestWas);  // locked: no look either
  ciUnLockCallMeshBuilder();
  EXPECT_FALSE(IsLoadMeshBuilderDll());  // there is none on this system
  EXPECT_TRUE(cnstMeshBuilderDllExistsTestWas);
  EXPECT_FALSE(IsLoadMeshBuilderDll());
  cnstMeshBuilderNotUsing = notUsing;
  cnstMeshBuilderDllExistsTestWas = tried;
}

// A caller asking for a mesh gets none; the solid keeps its wireframe and
// its list of meshed faces stays empty. A region leaves the call lock as
// it found it.
TEST(MeshBuilder, ASolidAskedForAMeshKeepsItsWireframe) {
  Fixture f;
  auto* line = new TciDXFLine;
  line->Point1 = {1, 2, 3};
  f.solid->AddEntity(line);
  EXPECT_FALSE(GetMeshBrep(f.solid, 0.001));
  EXPECT_EQ(f.solid->GetCount(), 1);
  EXPECT_TRUE(f.solid->MeshedFaces().empty());
  TciDXFRegion region;
  region.SetProprietaryData({"not SAT"});
  region.Loaded(&f.conv);
  EXPECT_FALSE(IsMeshBuilderCallLocked());
}

TEST(MeshBuilder, ABrepEntitysColourGoesToEveryChild) {
  Fixture f;
  for (int i = 0; i < 3; ++i) f.solid->AddEntity(new TciDXFLine);
  const TciColorCAD red = ConvertColortoColorCAD(0x0000FF);
  f.solid->SetColorCAD(ConvertColortoColorCAD(0x00FF00));
  f.solid->SetColorCAD(red);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsColorCADEqual(f.solid->GetEntity(i)->GetColorCAD(), red)) << i;
}

TEST(EntityStack, PopsInReverseAndGivesNilWhenEmpty) {
  struct Counted : TciDXFLine {
    int* gone;
    explicit Counted(int* g) : gone(g) {}
    ~Counted() override { ++*gone; }
  };
  int gone = 0;
  {
    TciStackObject stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    auto* a = new Counted(&gone);
    auto* b = new Counted(&gone);
    stack.Push(a);
    stack.Push(nullptr);
    stack.Push(b);
    EXPECT_EQ(stack.Pop(), b);
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.Count(), 1);
    delete b;
    EXPECT_EQ(gone, 1);
    stack.Push(new Counted(&gone));
  }
  EXPECT_EQ(gone, 3);  // what the stack still held went with it
}

// Two mesh lines meeting end to start make one run of three points; a
// line elsewhere a second run of the same polyline. Lines reaching past
// 9e9 are kept while one end is in range; lines with a coordinate that is
// no number are dropped.
TEST(MeshCreator, MeshLinesJoinIntoRunsOfOnePolyline) {
  Fixture f;
  auto draw = [&](TFPoint a, TFPoint b) {
    const TciTestLine l = MeshLine(f.self(), a, b);
    return CallBackVertexDraw(&l);
  };
  draw({0, 0, 0}, {1, 0, 0});
  draw({1, 0, 0}, {1, 1, 0});
  ASSERT_EQ(f.solid->GetCount(), 1);
  auto* poly = dynamic_cast<TciFlatPoly3D*>(f.solid->GetEntity(0));
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(Runs(poly).size(), 1u);
  EXPECT_EQ(Runs(poly)[0].size(), 3u);
  draw({5, 5, 5}, {6, 5, 5});
  EXPECT_EQ(f.solid->GetCount(), 1);
  EXPECT_EQ(Runs(poly).size(), 2u);
  // Straight into the target: the target's colour and layer.
  EXPECT_TRUE(IsColorCADEqual(poly->GetColorCAD(), f.solid->GetColorCAD()));

  const int points = poly->PCount();
  draw({1e10, 0, 0}, {0, 0, 0});
  EXPECT_EQ(poly->PCount(), points + 2);
  EXPECT_EQ(draw({1e10, 0, 0}, {2e10, 0, 0}), 0);
  EXPECT_EQ(draw({std::nan(""), 0, 0}, {0, 0, 0}), 1);
  EXPECT_EQ(draw({0, 0, 0}, {0, std::numeric_limits<double>::infinity(), 0}), 1);
  EXPECT_EQ(poly->PCount(), points + 2);
  EXPECT_EQ(f.solid->GetCount(), 1);
}

// Segments as a mesh builder opens them for a solid: the solid holds an
// insert of the outer block, that block one per shell, a shell's block one
// per face, whose block holds the face's index face with the face's lines.
// A face that got no lines leaves nothing once its shell's segment ends.
TEST(MeshCreator, SegmentsNestAsBlocksAndEmptyFacesLeaveNothing) {
  Fixture f;
  TciCreatorEntityBase* cell = f.self();
  const int blocksBefore = f.conv.Blocks()->GetCount();
  ciBeginSegmentCallback(&cell, -1, nullptr);  // the solid
  ciBeginSegmentCallback(&cell, -1, nullptr);  // a shell
  ciBeginSegmentCallback(&cell, 0, nullptr);   // face 0
  const TciTestLine l = MeshLine(f.self(), {0, 0, 0}, {1, 0, 0});
  CallBackVertexDraw(&l);
  TciDXFEntity* face0 = f.creator->CurrentIndexFace();
  ASSERT_NE(face0, nullptr);
  ciEndSegmentCallback(&cell);
  ciBeginSegmentCallback(&cell, 1, nullptr);  // face 1: nothing meshed
  ciEndSegmentCallback(&cell);
  ciEndSegmentCallback(&cell);  // shell
  ciEndSegmentCallback(&cell);  // solid
  EXPECT_EQ(f.creator->CurrentBlock(), nullptr);

  ASSERT_EQ(f.solid->GetCount(), 1);
  auto* outer = dynamic_cast<TciDXFInsert*>(f.solid->GetEntity(0));
  ASSERT_TRUE(outer && outer->GetBlock());
  ASSERT_EQ(outer->GetBlock()->GetCount(), 1);
  auto* shell = dynamic_cast<TciDXFInsert*>(outer->GetBlock()->GetEntity(0));
  ASSERT_TRUE(shell && shell->GetBlock());
  ASSERT_EQ(shell->GetBlock()->GetCount(), 1);  // face 1's insert is gone
  auto* faceInsert = dynamic_cast<TciDXFInsert*>(shell->GetBlock()->GetEntity(0));
  ASSERT_TRUE(faceInsert && faceInsert->GetBlock());
  ASSERT_EQ(faceInsert->GetBlock()->GetCount(), 1);
  auto* indexFace = dynamic_cast<TciDXFACISIndexFace*>(faceInsert->GetBlock()->GetEntity(0));
  ASSERT_NE(indexFace, nullptr);
  EXPECT_EQ(indexFace, face0);
  EXPECT_EQ(indexFace->FaceIndex, 0);
  EXPECT_EQ(indexFace->AcisEntity, f.solid);
  ASSERT_EQ(indexFace->GetCount(), 1);
  auto* poly = dynamic_cast<TciFlatPoly3D*>(indexFace->GetEntity(0));
  ASSERT_NE(poly, nullptr);
  EXPECT_TRUE(IsColorCADByBlock(poly->GetColorCAD()));  // inside a block
  // The solid's, the shell's and face 0's blocks stay; face 1's went.
  EXPECT_EQ(f.conv.Blocks()->GetCount(), blocksBefore + 3);
}

TEST(MeshCreator, SegmentNamesAndColours) {
  Fixture f;
  TciCreatorEntityBase* cell = f.self();
  TciSegmentData data;
  data.ColorGiven = 1;
  data.Red = 0.5, data.Green = 0.25, data.Blue = 1.0;
  data.Name = "a b/c";
  ciBeginSegmentCallback(&cell, -1, &data);
  TciDXFBlock* block = f.creator->CurrentBlock();
  TciDXFInsert* insert = f.creator->CurrentInsert();
  ASSERT_TRUE(block && insert);
  const std::string name = block->GetName();
  const std::string head = "ciBrepBlock_a$20b$2Fc_";
  ASSERT_EQ(name.compare(0, head.size(), head), 0) << name;
  const std::string number = name.substr(head.size());
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << name;
  uint8_t r, g, b;
  ConvertColorToRGB(ConvertColorCADToRGB(insert->GetColorCAD()), r, g, b);
  EXPECT_EQ(int(r), 127);
  EXPECT_EQ(int(g), 63);
  EXPECT_EQ(int(b), 255);
  // A second segment of the same name gets a block of its own.
  ciBeginSegmentCallback(&cell, -1, &data);
  EXPECT_NE(f.creator->CurrentBlock()->GetName(), name);
  // Without a colour: ByBlock.
  ciBeginSegmentCallback(&cell, -1, nullptr);
  EXPECT_TRUE(IsColorCADByBlock(f.creator->CurrentInsert()->GetColorCAD()));
  for (int i = 0; i < 3; ++i) ciEndSegmentCallback(&cell);
  // An end with no segment open only clears the current block.
  ciEndSegmentCallback(&cell);
  EXPECT_EQ(f.creator->CurrentBlock(), nullptr);
}

}  // namespace
}  // namespace cadlib
