#pragma once
// Test helper: a built main window with its settings store, the file
// commands and the page tab installed, a scratch folder for drawings (also
// the drawing folder), and helpers to open drawing windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "shell/window/program_state.h"
#include "commands/command_state.h"
#include "commands/command_table.h"
#include "commands/dimension/dim_values.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/draw/draw_command_state.h"
#include "commands/edit/edit_command_state.h"
#include "render/render_state.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"

namespace qz::testing_support {

class BuiltMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "qzpanelsXXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    qz::ResetProgramState();
    platform::Application::Reset();
    main_ = std::make_unique<TMainForm>();
    MainForm = main_.get();
    main_->BuildWindow();
    main_->ProgramFolder = dir_.string() + "/";
    main_->TitleText = "QZ";
    main_->MessageTable = {{16, "QZ"}, {0x20030, "missing"}, {0x20050, "replace?"}, {0x90040, "save?"},
                           {0x12101, "copy page?"}, {0x12121, "one page needed"}, {0x12122, "delete page?"},
                           {0x12321, "one layer needed"}};
    config_ = std::make_unique<TConfigDlg>();
    ConfigDlg = config_.get();
    config_->Ro7Folder = dir_.string();
    main_->DrawFolder = dir_.string();
    platform::Application::SetMainForm(main_.get());
  }
  void TearDown() override {
    MainSeams() = MainFormSeams{};
    main_.reset();  // frees the drawing windows still open
    ConfigDlg = nullptr;
    config_.reset();
    MainForm = nullptr;
    qz::ResetProgramState();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  /// A new drawing window with that caption; it becomes the active one.
  TMDIChild& OpenWindow(const std::string& caption) {
    EXPECT_EQ(NewChildWindow(caption), 1);
    return *ActiveDrawingWindow();
  }
  TMainForm& form() { return *main_; }
  platform::TestResponder& responder() { return platform::HeadlessResponder(); }

  std::filesystem::path dir_;
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TConfigDlg> config_;
};

}  // namespace qz::testing_support
