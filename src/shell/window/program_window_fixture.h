#pragma once
// Test helper: the real main window, started exactly as the program starts
// it (StartProgramWindow) in a scratch program folder that holds the built
// program folder's language file, fonts, posts, macros and scripts, and shown
// (the show handler runs). Tests drive it through what a user touches and
// read the document, the status bar, enabled states and the screen image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/window/program_state.h"
#include "commands/command_state.h"
#include "commands/command_table.h"
#include "commands/dimension/dim_values.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/draw/draw_command_state.h"
#include "commands/edit/edit_command_state.h"
#include "render/render_state.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "shell/window/main_form.h"
#include "shell/window/program_start.h"

namespace qz::testing_support {

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "qzprogramXXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    const std::filesystem::path built(QZ_PROGRAM_DIR);
    ASSERT_TRUE(std::filesystem::exists(built / "Lang" / "Japanese.txt"))
        << "the program folder is built with the program (target program_folder)";
    for (const char* folder : {"Lang", "Fonts", "Post", "MAC", "Script", "Icons"}) {
      std::error_code ec;
      if (std::filesystem::exists(built / folder))
        std::filesystem::copy(built / folder, dir_ / folder, std::filesystem::copy_options::recursive, ec);
      ASSERT_FALSE(ec) << folder << ": " << ec.message();
    }
    BeforeStart();
    Start();
  }
  void TearDown() override {
    program_.reset();
    MainSeams() = MainFormSeams{};
    qz::ResetProgramState();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  /// Runs before the start (e.g. to write a QZCAD8.ini).
  virtual void BeforeStart() {}

  /// Closes the program (settings written back) and starts it again in the
  /// same program folder.
  void Restart() {
    program_.reset();
    MainSeams() = MainFormSeams{};
    Start();
  }

  /// Starts the program in the scratch folder and shows its window.
  void Start() {
    qz::ResetProgramState();
    platform::Application::Reset();
    program_ = StartProgramWindow(dir_.string() + "/", args_, order_);
    program_->Main().ShowForm();
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  TMainForm& form() { return program_->Main(); }
  platform::TestResponder& responder() { return platform::HeadlessResponder(); }

  std::filesystem::path dir_;
  /// The command line's arguments of the next start.
  std::vector<std::string> args_;
  /// What the next start does before the window is shown.
  StartOrder order_ = StartOrder::kAllAtOnce;
  std::unique_ptr<ProgramWindow> program_;
};

}  // namespace qz::testing_support
