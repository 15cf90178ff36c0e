#pragma once
// A drawing window with recording hooks and its own main window and
// settings, for the document's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/main_form.h"

namespace qz {

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = std::make_unique<TMainForm>();
    config_ = std::make_unique<TConfigDlg>();
    config_->GridPitch = 5.0;
    config_->PaperSize = 3;
    config_->PaperDirection = 1;
    config_->AutoPenLine = 0;
    config_->AutoPenDim = 3;
    config_->AutoPenText = 12;
    config_->AutoPenMark = 9;
    MainForm = main_.get();
    ConfigDlg = config_.get();
    child_ = std::make_unique<TMDIChild>(RecordingHooks());
  }
  void TearDown() override {
    child_.reset();
    MainForm = nullptr;
    ConfigDlg = nullptr;
  }

  DocumentHooks RecordingHooks() {
    DocumentHooks h;
    h.RedrawElement = [this](TMDIChild&, int index, int colour, int) {
      redraws.push_back({index, colour});
    };
    h.RepaintPage = [this](TMDIChild&, int flag) { repaints.push_back(flag); };
    h.DrawNewElement = [this](TMDIChild&, int index) {
      drawn.push_back(index);
      return draw_result;
    };
    h.CommandStep = [this](TMDIChild&, int event) { command_events.push_back(event); };
    h.SetStatusPanelText = [this](int panel, const std::string& text) {
      if (panel == 9) status9 = text;
    };
    h.SetScaleCaption = [this](const std::string& caption) { scale_caption = caption; };
    h.FillPageGrid = [this](const GridContents& g) { page_grid = g; };
    h.FillLayerGrid = [this](const GridContents& g) { layer_grid = g; };
    h.ShowPageProperties = [this](const PagePanelValues& v) { page_panel = v; };
    h.SetEditorLines = [this](const std::vector<std::string>& lines) { editor = lines; };
    h.ShowEditorTab = [this] { ++editor_tab_shown; };
    return h;
  }

  platform::TestResponder& responder() { return platform::HeadlessResponder(); }
  TMDIChild& doc() { return *child_; }
  tgDrawBase& el(int i) { return child_->Elements[static_cast<std::size_t>(i)]; }

  struct Redraw {
    int index, colour;
  };
  std::vector<Redraw> redraws;
  std::vector<int> repaints;
  std::vector<int> drawn;
  bool draw_result = true;
  std::vector<int> command_events;
  std::string status9;
  std::string scale_caption;
  GridContents page_grid, layer_grid;
  PagePanelValues page_panel;
  std::vector<std::string> editor;
  int editor_tab_shown = 0;

  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TConfigDlg> config_;
  std::unique_ptr<TMDIChild> child_;
};

}  // namespace qz
