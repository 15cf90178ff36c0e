#include "shell/window/page_layer_panels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/clipboard.h"
#include "support/comma_locale.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/tool_bar.h"
#include "shell/window/built_main_window_fixture.h"

namespace qz {
namespace {

// An input box confirmed with the text it proposed.
platform::DialogAnswer KeepProposal() {
  platform::DialogAnswer a;
  a.keep_value = true;
  return a;
}

class PageLayerPanelsTest : public testing_support::BuiltMainWindowTest {
 protected:
  void SetUp() override {
    BuiltMainWindowTest::SetUp();
    doc_ = &OpenWindow(Path("p.ra8"));
    // Three pages of two layers; page 0 current.
    for (const char* name : {"one", "two"}) doc_->AddPage(name);
    for (int p = 0; p < 3; ++p) {
      doc_->CurrentPage = p;
      doc_->AddLayer("");
    }
    doc_->CurrentPage = 0;
    doc_->CurrentLayer = 0;
    doc_->Modified = 0;
    doc_->RefreshPageGrid();
    doc_->RefreshLayerGrid();
    // Count the restarts of the running command.
    auto step = doc_->Hooks.CommandStep;
    doc_->Hooks.CommandStep = [this, step](TMDIChild& w, int event) {
      if (event == -1) ++restarts_;
      if (step) step(w, event);
    };
    GridDragRow = -1;
  }
  // An undo step on record, and element 0 selected.
  void MakeHistory() {
    doc_->AddLine(1, 0, 1, 0, 0, 10, 0, 0);
    doc_->PushUndo(1, 0);
    doc_->EndUndoStep();
    doc_->Elements[0].Trapped = 1;
  }
  platform::StringGrid& pages() { return *form().PageGrid; }
  platform::StringGrid& layers() { return *form().LayerGrid; }
  template <class T>
  T* Get(const char* name) {
    return dynamic_cast<T*>(FindMainComponent(form(), name));
  }
  void Drop(platform::StringGrid& grid, int row) {
    const platform::TRect r = grid.CellRect(1, row);
    grid.DragDropHere((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }

  TMDIChild* doc_ = nullptr;
  int restarts_ = 0;
};

TEST_F(PageLayerPanelsTest, GridsAndInformationPanelFillFromTheDocument) {
  doc_->Pages[0].DrawScale = 0.5;
  doc_->Pages[0].FrameFile = "A3.wk8";
  doc_->RefreshPageGrid();
  ASSERT_EQ(pages().RowCount(), 3);
  EXPECT_EQ(pages().Cells(0, 0), "<IMG src=\"idx:2\">  0");
  EXPECT_EQ(pages().Cells(1, 1), "one");
  EXPECT_EQ(pages().Cells(1, 2), "two");
  ASSERT_EQ(layers().RowCount(), 2);
  EXPECT_EQ(layers().Cells(1, 1), "Layer1");
  EXPECT_EQ(Get<platform::ComboBox>("DrawScaleCombo")->Text(), "0.5");
  EXPECT_EQ(form().WakuNameCombo->Text(), "A3.wk8");
  EXPECT_FALSE(Get<platform::ToolButton>("PageUpdatingButton")->Enabled());
}

TEST_F(PageLayerPanelsTest, ClickOnALayerNameMakesItCurrentAndKeepsTheHistory) {
  MakeHistory();
  layers().ClickCell(1, 1);
  EXPECT_EQ(doc_->CurrentLayer, 1);
  EXPECT_EQ(layers().Cells(0, 1), "<IMG src=\"idx:2\">  1");
  // LayerNextShowCheck up: the old layer is hidden.
  EXPECT_EQ(doc_->Pages[0].Layers[0].Shown, 0);
  EXPECT_EQ(layers().Cells(0, 0), "<IMG src=\"idx:0\">  0");
  EXPECT_EQ(doc_->UndoCount, 1);
  EXPECT_EQ(doc_->Elements[0].Trapped, 1);
  EXPECT_EQ(restarts_, 1);

  // With the check down the layer left stays shown.
  Get<platform::ToolButton>("LayerNextShowCheck")->SetDown(true);
  layers().ClickCell(1, 0);
  EXPECT_EQ(doc_->CurrentLayer, 0);
  EXPECT_EQ(doc_->Pages[0].Layers[1].Shown, 1);
}

TEST_F(PageLayerPanelsTest, ClickOnAPageNameSwitchesPagesAndEmptiesTheHistory) {
  MakeHistory();
  doc_->Pages[2].Layers[1].Shown = 0;
  doc_->CurrentLayer = 1;
  pages().ClickCell(1, 2);
  EXPECT_EQ(doc_->CurrentPage, 2);
  EXPECT_EQ(doc_->CurrentLayer, 0);
  EXPECT_EQ(doc_->Pages[0].Shown, 0);
  EXPECT_EQ(doc_->Pages[2].Shown, 1);
  EXPECT_EQ(doc_->Pages[2].Layers[1].Shown, 1);
  EXPECT_EQ(doc_->UndoCount, 0);
  EXPECT_EQ(doc_->Elements[0].Trapped, 0);
  EXPECT_EQ(pages().Cells(0, 0), "<IMG src=\"idx:0\">  0");
  EXPECT_EQ(pages().Cells(0, 2), "<IMG src=\"idx:2\">  2");
  EXPECT_EQ(restarts_, 1);

  Get<platform::ToolButton>("PageNextShowCheck")->SetDown(true);
  pages().ClickCell(1, 1);
  EXPECT_EQ(doc_->Pages[2].Shown, 1);
  EXPECT_EQ(doc_->CurrentPage, 1);
}

TEST_F(PageLayerPanelsTest, IconClicksFlipOtherPagesAndLeaveTheCurrentOneAlone) {
  pages().ClickCell(0, 0);  // the current page's icon: nothing at all
  EXPECT_EQ(restarts_, 0);
  EXPECT_EQ(doc_->Pages[0].Shown, 1);
  pages().ClickCell(0, 1);
  EXPECT_EQ(doc_->Pages[1].Shown, 0);
  EXPECT_EQ(pages().Cells(0, 1), "<IMG src=\"idx:0\">  1");
  pages().ClickCell(0, 1);
  EXPECT_EQ(doc_->Pages[1].Shown, 1);
  EXPECT_EQ(restarts_, 2);
  EXPECT_FALSE(doc_->Modified);
}

TEST_F(PageLayerPanelsTest, ShiftClickAndDropMovesAPage) {
  pages().ClickCell(0, 2, platform::ssShift);
  EXPECT_EQ(GridDragRow, 2);
  Drop(pages(), 0);
  EXPECT_EQ(doc_->CurrentPage, 0);
  EXPECT_EQ(doc_->Pages[0].Name, "two");
  EXPECT_EQ(pages().Cells(1, 0), "two");
  EXPECT_TRUE(doc_->Modified);

  // Dropped on its own row: a beep, and the drag is forgotten.
  pages().ClickCell(0, 1, platform::ssShift);
  const int beeps = responder().beeps;
  Drop(pages(), 1);
  EXPECT_EQ(responder().beeps, beeps + 1);
  EXPECT_EQ(GridDragRow, -1);
  EXPECT_EQ(doc_->Pages[1].Name, "Page0");

  // A layer row cannot be dropped on the page grid.
  layers().ClickCell(0, 1, platform::ssShift);
  PageGridDragDrop(form(), &layers(), 0, 0);
  EXPECT_EQ(responder().beeps, beeps + 2);
}

TEST_F(PageLayerPanelsTest, DimensionScaleProposal) {
  struct Case {
    const char* drawScale;
    const char* proposal;  // null: refused
  };
  const Case cases[] = {{"0.33333", "3"}, {"2.0", "0.5"}, {"0.75", "1.33333"},
                        {"abc", "1"},     {"0", nullptr}, {"20000", nullptr}};
  auto* drawScale = Get<platform::ComboBox>("DrawScaleCombo");
  auto* dimScale = Get<platform::ComboBox>("DimScaleCombo");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawScale);
    dimScale->SetText("old");
    responder().Reset();
    drawScale->SetText(c.drawScale);
    Get<platform::ToolButton>("CalcDimScaleButton")->Click();
    if (c.proposal) {
      EXPECT_EQ(dimScale->Text(), c.proposal);
      EXPECT_TRUE(responder().shown.empty());
    } else {
      EXPECT_EQ(dimScale->Text(), "old");
      EXPECT_EQ(responder().beeps, 1);
      ASSERT_EQ(responder().shown.size(), 1u);
      EXPECT_EQ(responder().shown[0].flags & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);
    }
  }
  EXPECT_EQ(doc_->Pages[0].DimScale, 1.0);  // the page changes only when stored
}

// Under a decimal-comma locale the page panel shows and reads numbers with
// a point all the same.
TEST_F(PageLayerPanelsTest, NumbersKeepTheirPointUnderACommaLocale) {
  const qz::testing::CommaLocale comma;
  QZ_NEED_COMMA_LOCALE(comma);
  doc_->Pages[0].DrawScale = 0.5;
  doc_->RefreshPageGrid();
  EXPECT_EQ(Get<platform::ComboBox>("DrawScaleCombo")->Text(), "0.5");
  auto* drawScale = Get<platform::ComboBox>("DrawScaleCombo");
  auto* dimScale = Get<platform::ComboBox>("DimScaleCombo");
  for (const auto& [typed, proposal] : {std::pair{"0.75", "1.33333"}, std::pair{"2.5", "0.4"}}) {
    SCOPED_TRACE(typed);
    drawScale->SetText(typed);
    Get<platform::ToolButton>("CalcDimScaleButton")->Click();
    EXPECT_EQ(dimScale->Text(), proposal);
  }
  Get<platform::Edit>("WakuX")->SetText("12.5");
  Get<platform::Edit>("WakuY")->SetText("7.25");
  drawScale->SetText("0.25");
  Get<platform::ToolButton>("PageUpdatingButton")->Click();
  EXPECT_EQ(doc_->Pages[0].FrameX, 12.5);
  EXPECT_EQ(doc_->Pages[0].FrameY, 7.25);
  EXPECT_EQ(doc_->Pages[0].DrawScale, 0.25);
}

TEST_F(PageLayerPanelsTest, StoringStopsAtTheFirstFieldThatIsNoNumber) {
  doc_->Pages[0].FrameY = 7;
  Get<platform::RadioGroup>("PaperSizeRadio")->SetItemIndex(2);
  Get<platform::RadioGroup>("PaperDirctionRadio")->SetItemIndex(0);
  form().WakuNameCombo->SetText("B.wk8");
  Get<platform::Edit>("WakuX")->SetText("12.5");
  Get<platform::Edit>("WakuY")->SetText("x");
  Get<platform::ComboBox>("DrawScaleCombo")->SetText("2");
  EXPECT_TRUE(Get<platform::ToolButton>("PageUpdatingButton")->Enabled());
  Get<platform::ToolButton>("PageUpdatingButton")->Click();

  const tgPage& p = doc_->Pages[0];
  EXPECT_EQ(p.Paper, 2);
  EXPECT_EQ(p.Orientation, 0);
  EXPECT_EQ(p.FrameFile, "B.wk8");
  EXPECT_EQ(p.FrameX, 12.5);
  EXPECT_EQ(p.FrameY, 7);
  EXPECT_EQ(p.DrawScale, 1.0);
  EXPECT_EQ(responder().beeps, 1);
  EXPECT_TRUE(doc_->Modified);
  // The panel shows the stored values again.
  EXPECT_EQ(Get<platform::Edit>("WakuY")->Text(), "7");
  EXPECT_EQ(Get<platform::ComboBox>("DrawScaleCombo")->Text(), "1");
  EXPECT_FALSE(Get<platform::ToolButton>("PageUpdatingButton")->Enabled());
}

TEST_F(PageLayerPanelsTest, AddAndInsertProposeNamesAndPlaceTheNewPage) {
  responder().QueueDialog(KeepProposal());
  Get<platform::ToolButton>("PageAddButton")->Click();
  ASSERT_EQ(responder().input_queries.size(), 1u);
  EXPECT_EQ(responder().input_queries[0].value, "Page3");
  EXPECT_EQ(doc_->PageCount(), 4);
  EXPECT_EQ(doc_->CurrentPage, 3);
  EXPECT_EQ(pages().RowCount(), 4);
  EXPECT_TRUE(doc_->Modified);
  EXPECT_EQ(restarts_, 1);

  pages().ClickCell(1, 1);
  responder().QueueDialogText("inserted");
  Get<platform::MenuItem>("PageInsertItem")->Click();
  EXPECT_EQ(responder().input_queries[1].value, "Page1");
  EXPECT_EQ(doc_->PageCount(), 5);
  EXPECT_EQ(doc_->CurrentPage, 1);
  EXPECT_EQ(doc_->Pages[1].Name, "inserted");
  EXPECT_EQ(doc_->Pages[2].Name, "one");

  // Cancel changes nothing.
  Get<platform::ToolButton>("PageAddButton")->Click();
  EXPECT_EQ(doc_->PageCount(), 5);
}

TEST_F(PageLayerPanelsTest, CopyHidesTheSourcePageAndDeleteKeepsOnePage) {
  MakeHistory();
  responder().QueueAnswer(platform::IDOK);
  Get<platform::ToolButton>("PageCopyButton")->Click();
  EXPECT_EQ(doc_->PageCount(), 4);
  EXPECT_EQ(doc_->CurrentPage, 3);
  EXPECT_EQ(doc_->Pages[0].Shown, 0);
  EXPECT_EQ(doc_->UndoCount, 0);

  // Cancelled questions change nothing.
  responder().QueueAnswer(platform::IDCANCEL);
  Get<platform::ToolButton>("PageDelButton")->Click();
  EXPECT_EQ(doc_->PageCount(), 4);

  for (int i = 0; i < 3; ++i) {
    responder().QueueAnswer(platform::IDOK);
    Get<platform::ToolButton>("PageDelButton")->Click();
  }
  ASSERT_EQ(doc_->PageCount(), 1);
  responder().Reset();
  Get<platform::ToolButton>("PageDelButton")->Click();
  EXPECT_EQ(doc_->PageCount(), 1);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, "one page needed");
  EXPECT_EQ(responder().shown[0].flags & platform::MB_ICONMASK, platform::MB_ICONSTOP);
}

TEST_F(PageLayerPanelsTest, LayerAddCopyDeleteAndDrop) {
  responder().QueueDialog(KeepProposal());
  Get<platform::ToolButton>("LayerAddButton")->Click();
  EXPECT_EQ(responder().input_queries[0].value, "Layer2");
  EXPECT_EQ(doc_->LayerCount(), 3);
  EXPECT_EQ(doc_->CurrentLayer, 2);
  EXPECT_EQ(layers().RowCount(), 3);

  layers().ClickCell(0, 2, platform::ssShift);
  Drop(layers(), 0);
  EXPECT_EQ(doc_->Pages[0].Layers[0].Name, "Layer2");
  EXPECT_EQ(doc_->CurrentLayer, 0);

  responder().QueueAnswer(platform::IDOK);
  Get<platform::ToolButton>("LayerDelButton")->Click();
  EXPECT_EQ(doc_->LayerCount(), 2);
  responder().QueueAnswer(platform::IDOK);
  Get<platform::ToolButton>("LayerDelButton")->Click();
  responder().Reset();
  Get<platform::ToolButton>("LayerDelButton")->Click();
  EXPECT_EQ(doc_->LayerCount(), 1);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, "one layer needed");
}

TEST_F(PageLayerPanelsTest, PageSettingsCopyTakesPaperFrameAndScalesOnly) {
  doc_->Pages[0].Paper = 1;
  doc_->Pages[0].DrawScale = 5;
  doc_->Pages[0].FrameFile = "F.wk8";
  pages().ClickCell(1, 2);
  Get<platform::MenuItem>("PageEnvCopyItem")->Click();
  EXPECT_EQ(pages().Cursor(), kPageEnvCursor);
  doc_->Modified = 0;
  pages().ClickCell(0, 0);
  // The page's paper, frame and scales are the drawing's: Save and the
  // close question know of the change.
  EXPECT_EQ(doc_->Modified, 1);
  const tgPage& p = doc_->Pages[2];
  EXPECT_EQ(p.Paper, 1);
  EXPECT_EQ(p.DrawScale, 5);
  EXPECT_EQ(p.FrameFile, "F.wk8");
  EXPECT_EQ(p.Name, "two");
  EXPECT_EQ(p.Layers.size(), 2u);
  EXPECT_EQ(pages().Cursor(), platform::crDefault);
  EXPECT_EQ(Get<platform::ComboBox>("DrawScaleCombo")->Text(), "5");
}

TEST_F(PageLayerPanelsTest, NamesAreRenamedCopiedAndPasted) {
  responder().QueueDialogText("renamed");
  pages().DblClickCell(1, 0);
  EXPECT_EQ(doc_->Pages[0].Name, "renamed");
  EXPECT_EQ(pages().Cells(1, 0), "renamed");
  EXPECT_TRUE(doc_->Modified);

  Get<platform::MenuItem>("PageGridCopyItem")->Click();
  EXPECT_EQ(platform::Clipboard().Text(), "renamed");

  // Pasting names the current page even when another row is selected.
  pages().SetRow(1);
  platform::Clipboard().SetText(std::string(300, 'n'));
  Get<platform::MenuItem>("PageGridPasteItem")->Click();
  EXPECT_EQ(doc_->Pages[0].Name, std::string(254, 'n'));
  EXPECT_EQ(pages().Cells(1, 1), std::string(254, 'n'));

  responder().QueueDialogText("floor");
  layers().DblClickCell(1, 0);
  EXPECT_EQ(doc_->Pages[0].Layers[0].Name, "floor");
}

TEST_F(PageLayerPanelsTest, AWholePageIsCopiedAndPastedInFrontOfTheCurrentOne) {
  doc_->AddLine(1, 0, 1, 0, 0, 10, 0, 0);
  Get<platform::MenuItem>("PageParCopyItem")->Click();
  pages().ClickCell(1, 2);
  Get<platform::MenuItem>("PageParPasteItem")->Click();
  ASSERT_EQ(doc_->PageCount(), 4);
  EXPECT_EQ(doc_->CurrentPage, 2);
  EXPECT_EQ(doc_->Pages[2].Name, "Page0");
  EXPECT_EQ(doc_->Pages[3].Name, "two");
  EXPECT_EQ(pages().RowCount(), 4);
  EXPECT_EQ(pages().Cells(1, 2), "Page0");
}

TEST_F(PageLayerPanelsTest, ShowAndHideAllKeepTheCurrentPageShown) {
  Get<platform::ToolButton>("PageAllHideButton")->Click();
  EXPECT_EQ(doc_->Pages[0].Shown, 1);
  EXPECT_EQ(doc_->Pages[1].Shown, 0);
  EXPECT_EQ(pages().Cells(0, 1), "<IMG src=\"idx:0\">  1");
  Get<platform::ToolButton>("PageAllDispButton")->Click();
  EXPECT_EQ(doc_->Pages[2].Shown, 1);
  Get<platform::ToolButton>("LayerAllHideButton")->Click();
  EXPECT_EQ(doc_->Pages[0].Layers[0].Shown, 1);
  EXPECT_EQ(doc_->Pages[0].Layers[1].Shown, 0);
  EXPECT_FALSE(doc_->Modified);
}

TEST_F(PageLayerPanelsTest, GridClicksAreRefusedWhileTheLayerMoviePlays) {
  form().MovieRunning = 1;
  pages().ClickCell(1, 1);
  layers().ClickCell(1, 1);
  EXPECT_EQ(responder().beeps, 2);
  EXPECT_EQ(doc_->CurrentPage, 0);
  EXPECT_EQ(doc_->CurrentLayer, 0);
  EXPECT_EQ(restarts_, 0);
}

TEST_F(PageLayerPanelsTest, WithoutADrawingGridClicksDoNothingAndButtonsBeep) {
  doc_->Modified = 0;
  form().MDIChildren(0)->Close();
  platform::Application::ProcessMessages();
  ASSERT_EQ(ActiveDrawingWindow(), nullptr);
  pages().SetCursor(kPageEnvCursor);
  PageGridClickCell(form(), 0, 1);
  LayerGridClickCell(form(), 0, 1);
  EXPECT_EQ(pages().Cursor(), platform::crDefault);
  EXPECT_EQ(responder().beeps, 0);
  PageAddButtonClick(form());
  LayerDelButtonClick(form());
  EXPECT_EQ(responder().beeps, 2);
}

}  // namespace
}  // namespace qz
