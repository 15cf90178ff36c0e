#include <gtest/gtest.h>

#include "document/document_test_fixture.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

using PagesLayers = DocumentTest;

// Three pages A, B, C with one point each (element i on page i).
void ThreePages(TMDIChild& d) {
  d.Pages[0].Name = "A";
  d.AddPage("B");
  d.AddPage("C");
  for (int p = 0; p < 3; ++p) {
    d.CurrentPage = p;
    d.AddPoint(0, p, p, 0);
  }
  d.CurrentPage = 0;
}

TEST_F(PagesLayers, DefaultNamesCountFromTheIndex) {
  doc().AddPage("");
  doc().AddPage("");
  EXPECT_EQ(doc().AddPage(""), 3);
  EXPECT_EQ(doc().Pages[3].Name, "Page3");
  EXPECT_EQ(doc().Modified, 0) << "adding a page does not modify";
  doc().AddLayer("");
  EXPECT_EQ(doc().AddLayer(""), 2);
  EXPECT_EQ(doc().Pages[0].Layers[2].Name, "Layer2");
  EXPECT_EQ(doc().Modified, 1);
}

TEST_F(PagesLayers, MovePageRenumbersElements) {
  ThreePages(doc());
  doc().CurrentPage = 1;
  const int deletedOnB = doc().AddPoint(0, 9, 9, 0);
  doc().SetDeleted(deletedOnB, true);
  doc().MovePage(0, 2);
  EXPECT_EQ(doc().Pages[0].Name, "B");
  EXPECT_EQ(doc().Pages[1].Name, "C");
  EXPECT_EQ(doc().Pages[2].Name, "A");
  EXPECT_EQ(el(0).Page, 2);
  EXPECT_EQ(el(1).Page, 0);
  EXPECT_EQ(el(2).Page, 1);
  EXPECT_EQ(el(deletedOnB).Page, 1) << "deleted elements keep their page";
  EXPECT_EQ(doc().CurrentPage, 2);
  EXPECT_EQ(doc().CurrentLayer, 0);
  EXPECT_EQ(doc().Modified, 1);
}

TEST_F(PagesLayers, MovePageBackwards) {
  ThreePages(doc());
  doc().MovePage(2, 0);
  EXPECT_EQ(doc().Pages[0].Name, "C");
  EXPECT_EQ(doc().Pages[1].Name, "A");
  EXPECT_EQ(el(0).Page, 1);
  EXPECT_EQ(el(1).Page, 2);
  EXPECT_EQ(el(2).Page, 0);
}

TEST_F(PagesLayers, MovePageRefusesBadNumbers) {
  ThreePages(doc());
  struct Case {
    int from, to;
    const char* text;
  } cases[] = {
      {1, 1, "1：移動元と移動先の番号が同じです。"},
      {0, 5, "5：移動先の番号が不正です。"},
      {-1, 0, "-1：移動元の番号が不正です。"},
  };
  for (const auto& c : cases) {
    doc().MovePage(c.from, c.to);
    ASSERT_FALSE(responder().shown.empty());
    EXPECT_EQ(responder().shown.back().text, platform::Jp(c.text));
    EXPECT_EQ(responder().shown.back().flags, platform::MB_ICONSTOP);
  }
  EXPECT_EQ(doc().Pages[0].Name, "A");
  EXPECT_EQ(doc().Modified, 0);
}

TEST_F(PagesLayers, DeleteTheLastOfThreePages) {
  ThreePages(doc());
  doc().CurrentPage = 2;
  doc().Pages[1].Shown = 0;
  ASSERT_TRUE(doc().DeletePage(2));
  EXPECT_TRUE(doc().IsDeleted(2));
  EXPECT_EQ(doc().CurrentPage, 1);
  EXPECT_EQ(doc().Pages[1].Shown, 1);
  EXPECT_EQ(doc().PageCount(), 2);
}

TEST_F(PagesLayers, DeleteTheFirstPageWhileCurrent) {
  ThreePages(doc());
  ASSERT_TRUE(doc().DeletePage(0));
  EXPECT_TRUE(doc().IsDeleted(0));
  EXPECT_EQ(el(1).Page, 0);
  EXPECT_EQ(el(2).Page, 1);
  EXPECT_EQ(doc().CurrentPage, 0);
  EXPECT_EQ(doc().Pages[0].Name, "B");
  EXPECT_EQ(doc().Pages[0].Shown, 1);
}

TEST_F(PagesLayers, DeletePageActsOnTheGivenPageNotTheCurrentOne) {
  ThreePages(doc());
  doc().CurrentPage = 2;
  ASSERT_TRUE(doc().DeletePage(0));
  EXPECT_TRUE(doc().IsDeleted(0)) << "page 0's element";
  EXPECT_FALSE(doc().IsDeleted(2));
  EXPECT_EQ(el(2).Page, 1);
  EXPECT_EQ(doc().CurrentPage, 1) << "still on page C";
  EXPECT_EQ(doc().Pages[1].Name, "C");
}

TEST_F(PagesLayers, DeletePageRefusals) {
  EXPECT_FALSE(doc().DeletePage(0)) << "the only page";
  EXPECT_TRUE(responder().shown.empty());
  EXPECT_FALSE(doc().DeletePage(3));
  EXPECT_EQ(responder().shown.back().text, platform::Jp("3：削除番号が不正です。"));
  EXPECT_FALSE(doc().DeletePage(-1));
  EXPECT_EQ(doc().PageCount(), 1);
}

TEST_F(PagesLayers, CopyPageCopiesElementsWithNewBlocksAndStrings) {
  tgDPoint pts[4] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  const int curve = doc().AddCurve(0, 0, 1, pts, 4, 0, 0);
  el(curve).Group = 4;
  const int text = doc().AddText(12, 0, 0, 0, 3, "hello", "", 0, 0);
  doc().AddLayer("");
  doc().Pages[0].Layers[1].Shown = 0;
  doc().Modified = 0;

  EXPECT_EQ(doc().CopyPage(0), 1);
  ASSERT_EQ(doc().ElementCount, 4);
  const tgDrawBase& c = el(2);
  EXPECT_EQ(c.Page, 1);
  EXPECT_EQ(c.Group, 4);
  EXPECT_EQ(c.Curve.Block, 1);
  EXPECT_EQ(doc().CurveBlocks[1].p[3].x, 3.0);
  const tgDrawBase& t = el(3);
  EXPECT_NE(t.Str1, el(text).Str1);
  EXPECT_EQ(doc().ElementString(t.Str1), "hello");
  EXPECT_EQ(doc().Pages[1].Layers[1].Shown, 1);
  EXPECT_EQ(doc().CurrentPage, 0);
  EXPECT_EQ(doc().Modified, 1);
  EXPECT_EQ(doc().CopyPage(7), -1);
  EXPECT_EQ(responder().shown.back().text, platform::Jp("7：複写元の番号が不正です。"));
}

TEST_F(PagesLayers, CopyLayerAppendsOneToTheName) {
  doc().AddPoint(0, 1, 1, 0);
  const int deleted = doc().AddPoint(0, 2, 2, 0);
  doc().SetDeleted(deleted, true);
  doc().CopyLayer();
  EXPECT_EQ(doc().Pages[0].Layers[1].Name, "Layer01");
  EXPECT_EQ(doc().CurrentLayer, 1);
  ASSERT_EQ(doc().ElementCount, 3) << "only live elements are copied";
  EXPECT_EQ(el(2).Layer, 1);
  EXPECT_EQ(el(2).Point.X, 1);
}

TEST_F(PagesLayers, DeleteLayerActsOnTheGivenLayer) {
  doc().AddLayer("");
  doc().AddLayer("");
  for (int l = 0; l < 3; ++l) {
    doc().CurrentLayer = l;
    doc().AddPoint(0, l, 0, 0);
  }
  doc().CurrentLayer = 2;
  ASSERT_TRUE(doc().DeleteLayer(0));
  EXPECT_TRUE(doc().IsDeleted(0));
  EXPECT_EQ(el(1).Layer, 0);
  EXPECT_EQ(el(2).Layer, 1);
  EXPECT_EQ(doc().CurrentLayer, 1) << "still on the same layer";
  EXPECT_EQ(doc().Pages[0].Layers[0].Name, "Layer1");
  // Deleting the current last layer moves to the one before.
  ASSERT_TRUE(doc().DeleteLayer(1));
  EXPECT_TRUE(doc().IsDeleted(2));
  EXPECT_EQ(doc().CurrentLayer, 0);
  EXPECT_FALSE(doc().DeleteLayer(0)) << "the only layer";
  EXPECT_FALSE(doc().DeleteLayer(4));
  EXPECT_EQ(responder().shown.back().text, platform::Jp("4：削除番号が不正です。"));
}

TEST_F(PagesLayers, MoveLayerMakesTheMovedLayerCurrentAndShown) {
  doc().AddLayer("A");
  doc().AddLayer("B");
  doc().Pages[0].Layers[2].Shown = 0;
  for (int l = 0; l < 3; ++l) {
    doc().CurrentLayer = l;
    doc().AddPoint(0, l, 0, 0);
  }
  doc().MoveLayer(2, 0);
  EXPECT_EQ(doc().Pages[0].Layers[0].Name, "B");
  EXPECT_EQ(doc().Pages[0].Layers[0].Shown, 1);
  EXPECT_EQ(doc().Pages[0].Layers[1].Name, "Layer0");
  EXPECT_EQ(doc().CurrentLayer, 0);
  EXPECT_EQ(el(2).Layer, 0);
  EXPECT_EQ(el(0).Layer, 1);
  EXPECT_EQ(el(1).Layer, 2);
}

TEST_F(PagesLayers, OrphansAreDeletedWithOneMessageForTheLastKind) {
  ThreePages(doc());
  el(0).Page = 7;
  el(1).Layer = 3;
  doc().DeleteOrphanElements();
  EXPECT_TRUE(doc().IsDeleted(0));
  EXPECT_TRUE(doc().IsDeleted(1));
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, platform::Jp("レイヤオーバー要素を発見しましたが削除しました。"));
  EXPECT_EQ(responder().shown[0].flags, platform::MB_ICONEXCLAMATION);
}

TEST_F(PagesLayers, NegativePageOrLayerNumbersAreOrphansToo) {
  ThreePages(doc());
  el(1).Layer = -1;
  el(2).Page = -3;
  doc().DeleteOrphanElements();
  EXPECT_FALSE(doc().IsDeleted(0));
  EXPECT_TRUE(doc().IsDeleted(1));
  EXPECT_TRUE(doc().IsDeleted(2));
  EXPECT_EQ(responder().shown.back().text, platform::Jp("ページオーバー要素を発見しましたが削除しました。"));
}

TEST_F(PagesLayers, DeleteByClassIsOneUndoStepOnTheCurrentLayer) {
  DimGeometry g;
  const int d1 = doc().AddLinearDim(3, 1, g, "1", "", "", 0);
  const int d2 = doc().AddRadiusDim(3, 1, g, "2", "", "", 0);
  const int line = doc().AddLine(0, 0, 1, 0, 0, 1, 1, 0);
  doc().AddLayer("");
  doc().CurrentLayer = 1;
  const int other = doc().AddAngleDim(3, 1, g, "3", "", "", 0);
  doc().CurrentLayer = 0;

  doc().DeleteElementsByClass(1);
  EXPECT_TRUE(doc().IsDeleted(d1));
  EXPECT_TRUE(doc().IsDeleted(d2));
  EXPECT_FALSE(doc().IsDeleted(line));
  EXPECT_FALSE(doc().IsDeleted(other));
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_EQ(repaints, std::vector<int>{0});
  doc().UndoStep();
  EXPECT_FALSE(doc().IsDeleted(d1));
  EXPECT_FALSE(doc().IsDeleted(d2));

  repaints.clear();
  doc().DeleteElementsByClass(3);  // no marks here
  EXPECT_EQ(doc().UndoStepNo, 0);
  EXPECT_TRUE(repaints.empty());
}

TEST_F(PagesLayers, GridsAndPagePanel) {
  for (int k = 0; k < 12; ++k) doc().AddPage("");
  doc().Pages[3].Shown = 0;
  doc().CurrentPage = 1;
  doc().Pages[1].DrawScale = 0.5;
  doc().RefreshPageGrid();
  ASSERT_EQ(page_grid.IndexCells.size(), 13u);
  EXPECT_EQ(page_grid.IndexCells[12], "<IMG src=\"idx:1\"> 12");
  EXPECT_EQ(page_grid.IndexCells[1], "<IMG src=\"idx:2\">  1");
  EXPECT_EQ(page_grid.IndexCells[3], "<IMG src=\"idx:0\">  3");
  EXPECT_EQ(page_grid.NameCells[12], "Page12");
  EXPECT_EQ(page_grid.SelectedRow, 1);
  EXPECT_EQ(page_panel.DrawScale, "0.5");
  EXPECT_EQ(page_panel.DimScale, "1");
  EXPECT_EQ(page_panel.PaperIndex, 3);

  doc().AddLayer("Top");
  doc().RefreshLayerGrid();
  ASSERT_EQ(layer_grid.NameCells.size(), 2u);
  EXPECT_EQ(layer_grid.NameCells[1], "Top");
  EXPECT_EQ(layer_grid.IndexCells[0], "<IMG src=\"idx:2\">  0");

  doc().CurrentPage = 40;
  doc().RefreshLayerGrid();
  EXPECT_EQ(responder().shown.back().text, platform::Jp("レイヤグリッド表示でエラーが発生しました。"));
}

}  // namespace
}  // namespace qz
