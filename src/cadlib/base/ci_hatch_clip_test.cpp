#include "cadlib/base/ci_hatch_clip.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cadlib/base/ci_point_lists.h"
#include "cadlib/base/ci_typed_lists.h"

namespace cadlib {
namespace {

struct Region {
  std::vector<std::unique_ptr<TF2DPointList>> owned;
  TList list;
  void Add(std::vector<TF2DPoint> pts) {
    auto p = std::make_unique<TF2DPointList>();
    for (const TF2DPoint& q : pts) p->Add(q);
    list.Add(p.get());
    owned.push_back(std::move(p));
  }
};

std::vector<TF2DPoint> Clip(Region& r, TF2DPoint a, TF2DPoint b, TList& out) {
  ParseLinesHatch(&r.list, TLineWithBaseP{a, b, {}}, &out);
  std::vector<TF2DPoint> v;
  for (int i = 0; i < out.Count(); ++i) v.push_back(*static_cast<TF2DPoint*>(out.Get(i)));
  return v;
}

struct Points : TList {
  ~Points() override { ClearRecordList(this); }
};

TEST(HatchClip, SquareHoleVertexAndEdge) {
  Region square;
  square.Add({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  {
    Points out;
    auto v = Clip(square, {-1, 0.5}, {2, 0.5}, out);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].X, 0, 1e-12);
    EXPECT_NEAR(v[1].X, 1, 1e-12);
    EXPECT_NEAR(v[1].Y, 0.5, 1e-12);
  }
  {  // along the bottom edge: nothing inside
    Points out;
    auto v = Clip(square, {-1, 0}, {2, 0}, out);
    EXPECT_LT(v.size(), 2u);
  }

  Region holed;
  holed.Add({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  holed.Add({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
  {
    Points out;
    auto v = Clip(holed, {-1, 5}, {11, 5}, out);
    ASSERT_EQ(v.size(), 4u);
    double xs[] = {0, 4, 6, 10};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[std::size_t(i)].X, xs[i], 1e-12);
  }

  Region diamond;
  diamond.Add({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
  {  // touches the corner (1, 0) from outside: no inside piece
    Points out;
    auto v = Clip(diamond, {1, -2}, {1, 2}, out);
    EXPECT_LT(v.size(), 2u);
  }

  {  // a miss adds nothing and earlier entries stay
    Points out;
    AddF2DPointInList(&out, TF2DPoint{42, 42});
    auto v = Clip(square, {5, 5}, {6, 6}, out);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].X, 42);
  }
  TList empty;
  Points out;
  ParseLinesHatch(&empty, TLineWithBaseP{{0, 0}, {1, 1}, {}}, &out);
  EXPECT_EQ(out.Count(), 0);
}

TEST(HatchClip, DiagonalThroughTwoSquaresIsSortedAlongTheLine) {
  Region r;
  r.Add({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  r.Add({{3, 3}, {5, 3}, {5, 5}, {3, 5}});
  Points out;
  auto v = Clip(r, {6, 5.5}, {-1, -1.5}, out);
  ASSERT_EQ(v.size(), 4u);
  for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i - 1].Y, v[i].Y);
}

}  // namespace
}  // namespace cadlib
