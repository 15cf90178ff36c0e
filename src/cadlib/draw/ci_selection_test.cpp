#include "cadlib/draw/ci_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/bitmap.h"

namespace cadlib {
namespace {

TEST(SelectionMatrix, ElementsColoursAndMarkers) {
  TciSelectionMatrix m(10, 10);
  int a = 1, b = 2, c = 3, marker = 4;
  m.AddElement(&a, teEntity);
  m.AddElement(&b, teEntity);
  m.AddElement(&c, teEntity);
  EXPECT_EQ(m.CurrentColor(), 2u);
  EXPECT_EQ(m.GetCurrColor(), 3);
  m.AddElement(nullptr, teEntity);
  EXPECT_EQ(m.GetCurrColor(), 3);
  EXPECT_EQ(m.CurrentColor(), 2u);

  TciSelectionMatrix two(4, 4);
  two.AddElement(&a, teEntity);
  two.AddElement(&b, teEntity);
  two.AddElement(&marker, teMarker);
  EXPECT_EQ(two.GetElement(2), &marker);
  EXPECT_EQ(two.GetElement(0), &a);
  EXPECT_FALSE(two.IsCorrectIndex(0x00FFFFFF));
  EXPECT_FALSE(two.IsCorrectIndex(3));
  EXPECT_FALSE(two.IsOverflow());
}

// The elements some pixel shows, removing several at once (their indexes
// stay), emptying a rectangle, and a copy that answers like the original.
TEST(SelectionMatrix, VisibleElementsRemovalClearingAndCopies) {
  TciSelectionMatrix m(6, 6);
  int a = 1, b = 2, c = 3;
  m.AddElement(&c, teEntity);
  m.SetPixel(1, 1);
  m.AddElement(&b, teEntity);  // registered, never painted
  m.AddElement(&a, teEntity);
  m.SetPixel(4, 4);
  m.SetPixel(4, 5);
  std::vector<void*> shown, all;
  m.GetElementsVis(shown, false, teEntity);
  m.GetElementsVis(all, true, teEntity);
  std::vector<void*> want{&a, &c}, wantAll{&a, &b, &c};
  std::sort(want.begin(), want.end());
  std::sort(wantAll.begin(), wantAll.end());
  EXPECT_EQ(shown, want);
  EXPECT_EQ(all, wantAll);

  TciSelectionMatrix copy;
  copy.SetSearchMode(smPoint);
  copy.Assign(m);
  EXPECT_EQ(copy.GetSize().X, 6);
  EXPECT_EQ(copy.SearchMode(), smFillability);
  copy.SetSearchMode(smPoint);
  EXPECT_EQ(copy.GetElementInMatrix(4, 4), &a);

  m.ClearRect({4, 4, 4, 4});  // one cell, both ends included
  EXPECT_EQ(m.GetPixel(4, 4), cnstDefColor);
  EXPECT_EQ(m.GetPixel(4, 5), 2u);
  m.ClearRect({-1000000, -1000000, 1000000, 1000000});  // far beyond: the grid
  EXPECT_EQ(m.GetPixel(1, 1), cnstDefColor);
  EXPECT_EQ(copy.GetElementInMatrix(1, 1), &c);  // the copy keeps its own

  copy.RemoveElements({&a, &c, &b}, teEntity);
  EXPECT_EQ(copy.GetElement(0), nullptr);
  EXPECT_EQ(copy.GetElement(2), nullptr);
  EXPECT_EQ(copy.GetCurrColor(), 3);
  copy.AddElement(&b, teEntity);
  copy.RemoveElements({&b}, teEntity);
  EXPECT_EQ(copy.GetElement(3), nullptr);
}

TEST(SelectionMatrix, SpiralAndFillabilitySearches) {
  TciSelectionMatrix m(20, 20);
  m.SetPrecision(1);
  // Each pixel of the spiral's path names the order in which it is tested.
  int order[5];
  for (int& o : order) m.AddElement(&o, teEntity);
  const TPoint path[] = {{11, 10}, {11, 11}, {10, 11}, {9, 11}, {9, 10}};
  TPoint found;
  for (int i = 0; i < 5; ++i) {
    m.ClearFull();
    for (int& o : order) m.AddElement(&o, teEntity);
    m.AddElement(&order[0], teEntity);  // colour 5: painted at the pixel under test
    m.SetPixel(path[i].X, path[i].Y);
    int64_t v = m.ProcessSnailMode(10, 10, found, 2147483647);
    if (i < 4) {
      EXPECT_EQ(v, 5) << i;  // found on the path
      EXPECT_EQ(found.X, path[i].X);
      EXPECT_EQ(found.Y, path[i].Y);
    } else {
      EXPECT_NE(v, 5);  // (9, 10) is past the end of the spiral with precision 1
    }
  }

  // A thin element (B) beside a filled one (A): the thin one wins when it
  // comes after the filled one in scan order.
  int A = 0, B = 0;
  TciSelectionMatrix f(20, 20);
  f.SetPrecision(2);
  f.AddElement(&A, teEntity);
  f.FillRect(TRect{8, 8, 12, 12});
  f.AddElement(&B, teEntity);
  f.SetPixel(12, 10);
  EXPECT_EQ(f.GetElementInMatrix(10, 10), &B);
  TciSelectionMatrix g(20, 20);
  g.SetPrecision(2);
  g.AddElement(&B, teEntity);
  g.SetPixel(8, 10);
  g.AddElement(&A, teEntity);
  g.FillRect(TRect{9, 8, 12, 12});
  EXPECT_EQ(g.GetElementInMatrix(10, 10), &A);
  EXPECT_EQ(g.GetElementInMatrix(1, 1), nullptr);
  EXPECT_EQ(g.FoundPoint().X, 0);
}

TEST(SnapMatrix, CellsRecordsAndPreviousEntities) {
  TciSnapMatrix m;
  m.Resize(0, 5);
  EXPECT_EQ(m.Width(), 1);
  m.Resize(4, 3);
  int e1 = 0, e2 = 0;
  TSnapData* a = m.CreateNewData();
  *a = TSnapData{};
  a->Entity = &e1;
  m.SetCell(2, 1, a);
  TSnapData* b = m.CreateNewData();
  *b = TSnapData{};
  b->Entity = &e2;
  m.SetCell(2, 1, b);
  EXPECT_EQ(b->PrevEntity, &e1);
  TSnapData* c = m.CreateNewData();
  *c = TSnapData{};
  c->Entity = &e2;
  m.SetCell(2, 1, c);
  EXPECT_EQ(c->PrevEntity, &e1);  // a second record by E2 keeps E1
  EXPECT_EQ(m.GetCell(2, 1), c);
  EXPECT_EQ(m.GetCell(9, 9), nullptr);
  m.SetCell(9, 9, a);  // ignored
  TPoint at = m.IndexOf(c);
  EXPECT_EQ(at.X, 2);
  EXPECT_EQ(at.Y, 1);
  m.SetCell(0, 0, a);
  m.ClearRect(TRect{2, 1, 2, 1});
  EXPECT_EQ(m.GetCell(2, 1), nullptr);
  EXPECT_EQ(m.GetCell(0, 0), a);  // only the rectangle's cell
  EXPECT_EQ(m.ReleaseCell(0, 0), a);
  EXPECT_FALSE(m.RemoveData(a, at));
  EXPECT_EQ(at.X, -1);

  for (int i = m.RecordCount(); i < 10001; ++i) m.CreateNewData();
  TSnapData* second = m.CreateNewData();  // from a second page
  m.Clear();
  EXPECT_EQ(m.RecordCount(), 0);
  EXPECT_EQ(m.CreateNewData(), a);  // pages are reused
  for (int i = 1; i < 10001; ++i) m.CreateNewData();
  EXPECT_EQ(m.CreateNewData(), second);
}

// A frame of entity pixels from (2, 2) to (12, 12) in a 20 x 20 raster.
void Frame(TciSelectionMatrix& m, void* element) {
  m.AddElement(element, teEntity);
  m.FillRect(TRect{2, 2, 12, 2});
  m.FillRect(TRect{2, 12, 12, 12});
  m.FillRect(TRect{2, 2, 2, 12});
  m.FillRect(TRect{12, 2, 12, 12});
}

TEST(BitmapContours, RingInsideAFrame) {
  TciSelectionMatrix m(20, 20);
  m.SetPrecision(0);
  int frame = 0;
  Frame(m, &frame);
  TBmpTraversal t;
  t.SetSelMatrix(&m);
  t.SetStartPoint(TPoint{7, 7});
  TContour* c = t.CalcContours();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->Ents.size(), 1u);
  EXPECT_EQ(c->Ents[0], &frame);
  EXPECT_EQ(c->Bounds.Left, 3);
  EXPECT_EQ(c->Bounds.Top, 3);
  EXPECT_EQ(c->Bounds.Right, 11);
  EXPECT_EQ(c->Bounds.Bottom, 11);
  for (const auto& px : c->Pixels) EXPECT_FALSE(t.HasEnt(TPoint{px->X, px->Y}));
  ASSERT_NE(t.GetContourEnts(), nullptr);

  TBmpTraversal around;  // right of the frame: its outer ring does not enclose the start
  around.SetSelMatrix(&m);
  around.SetStartPoint(TPoint{16, 7});
  EXPECT_EQ(around.CalcContours(), nullptr);
  EXPECT_EQ(around.ContourCount(), 1);  // the outer ring, traced and passed over
  TBmpTraversal first;
  first.SetSelMatrix(&m);
  first.SetStartPoint(TPoint{16, 7});
  first.SetOptions(2);  // accept the first traced contour
  TContour* ring = first.CalcContours();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->Bounds.Left, 1);
  EXPECT_EQ(ring->Bounds.Right, 13);

  TBmpTraversal outside;  // nothing to the left of the start point
  outside.SetSelMatrix(&m);
  outside.SetStartPoint(TPoint{1, 7});
  EXPECT_EQ(outside.CalcContours(), nullptr);
  EXPECT_EQ(outside.ContourCount(), 0);

  TBmpTraversal border;  // on the border, scanning outwards
  border.SetSelMatrix(&m);
  border.SetStartPoint(TPoint{0, 5});
  EXPECT_EQ(border.CalcContours(), nullptr);
  EXPECT_EQ(TBmpTraversal::OrientFromDelta(TPoint{1, 1}), poLeft);
  EXPECT_EQ(TBmpTraversal::OrientFromDelta(TPoint{0, -1}), poTop);
}

TEST(BitmapContours, BitmapBackgroundIsFree) {
  platform::Bitmap bmp(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) bmp.SetPixel(x, y, 0xFFFFFF);
  for (int i = 3; i <= 10; ++i) {
    bmp.SetPixel(i, 3, 0);
    bmp.SetPixel(i, 10, 0);
    bmp.SetPixel(3, i, 0);
    bmp.SetPixel(10, i, 0);
  }
  TBmpTraversal t;
  t.SetBitMap(&bmp);
  t.SetBackground(bmp.GetPixel(0, 0));
  EXPECT_EQ(t.GetEnt(TPoint{0, 0}), 0u);
  EXPECT_FALSE(t.HasEnt(TPoint{0, 0}));
  EXPECT_TRUE(t.HasEnt(TPoint{3, 5}));
  t.SetStartPoint(TPoint{6, 6});
  TContour* c = t.CalcContours();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Bounds.Left, 4);
  EXPECT_EQ(c->Bounds.Right, 9);
}

}  // namespace
}  // namespace cadlib
