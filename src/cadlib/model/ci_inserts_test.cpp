#include "cadlib/model/ci_inserts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadlib/base/ci_vector.h"

namespace cadlib {
namespace {

TEST(MultipleInserts, OneWalkPerCellRowByRow) {
  TciDXFConverter c;
  TciDXFBlock* b = c.AddBlock("CELL");
  auto* l = new TciDXFLine;
  l->Point = {0, 0, 0};
  l->Point1 = {1, 0, 0};
  b->AddEntity(l);
  l->Loaded(&c);
  auto* m = new TciCADMInsert;
  ASSERT_TRUE(m->SetBlock(b));
  m->SetNumCols(3);
  m->SetNumRows(2);
  m->ColSpacing = 10;
  m->RowSpacing = 5;
  m->SetAngle(90);  // the spacings do not turn with the insert
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(m);
  m->Loaded(&c);

  TciCADIterate rec;
  c.Params = &rec;
  std::vector<TFPoint> finished, starts;
  c.GetLayout(0)->Iterate(
      &c,
      [&](TciDXFEntity* e) {
        if (e == l) starts.push_back(FPointXMat(l->Point, rec.Matrix));
        return 1;
      },
      [&](TciDXFEntity* e) {
        if (e == m) finished.push_back(m->Point);
        return 0;
      });
  const double cells[6][2] = {{0, 0}, {10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}};
  ASSERT_EQ(finished.size(), 6u);
  ASSERT_EQ(starts.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(finished[std::size_t(i)].X, cells[i][0]);
    EXPECT_DOUBLE_EQ(finished[std::size_t(i)].Y, cells[i][1]);
    EXPECT_NEAR(starts[std::size_t(i)].X, cells[i][0], 1e-12);
    EXPECT_NEAR(starts[std::size_t(i)].Y, cells[i][1], 1e-12);
  }
  EXPECT_EQ(m->Point.X, 0);
  EXPECT_EQ(m->Point.Y, 0);

  // The box reaches the far cell; the counts keep to 1..65535.
  TFRect box = m->GetBox();
  EXPECT_NEAR(box.Right, 20, 1e-9);
  EXPECT_NEAR(box.Top, 6, 1e-9);
  m->SetNumCols(0);
  m->SetNumCols(70000);
  EXPECT_EQ(m->GetNumCols(), 3);

  std::string xml = c.SaveToXML();
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(xml, nullptr));
  auto* m2 = dynamic_cast<TciCADMInsert*>(back.GetLayout(0)->GetPaperSpaceBlock()->GetEntity(0));
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m2->GetNumRows(), 2);
  EXPECT_EQ(m2->ColSpacing, 10);
  EXPECT_EQ(back.SaveToXML(), xml);
}

TEST(ClippedInserts, BoxCutToTheClip) {
  TciDXFConverter c;
  TciDXFBlock* b = c.AddBlock("B");
  auto* l = new TciDXFLine;
  l->Point = {0, 0, 0};
  l->Point1 = {10, 10, 0};
  b->AddEntity(l);
  l->Loaded(&c);
  TciCADClipInsert ci;
  ASSERT_TRUE(ci.SetBlock(b));
  EXPECT_TRUE(IsBadRect(ci.GetBox()));  // no clip yet
  ci.SetClipBox({-5, 20, 0, 20, -5, 0});
  TFRect inside = ci.GetBox();
  EXPECT_EQ(inside.Left, 0);
  EXPECT_EQ(inside.Right, 10);
  ci.SetClipBox({2, 8, 0, 6, 1, 0});
  TFRect cut = ci.GetBox();
  EXPECT_EQ(cut.Left, 2);
  EXPECT_EQ(cut.Right, 6);
  EXPECT_EQ(cut.Top, 8);
  EXPECT_EQ(cut.Bottom, 1);
  ci.SetPoint({100, 0, 0});
  EXPECT_EQ(ci.GetClipBox().Left, 102);
  EXPECT_EQ(ci.GetBox().Left, 102);
}

}  // namespace
}  // namespace cadlib
