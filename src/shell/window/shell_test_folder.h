#pragma once
// Test helper: a fresh program folder under the temporary folder, with a
// TMainForm pointed at it (ProgramFolder, IniPath) and set as MainForm.
// Removed with everything in it at the end of the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/window/main_form.h"

namespace qz::testing_support {

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "qzshellXXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    form_.ProgramFolder = dir_.string() + "/";
    form_.IniPath = form_.ProgramFolder + "QZCAD8.ini";
    MainForm = &form_;
  }
  void TearDown() override {
    MainForm = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  /// Writes `bytes` to a file below the program folder ("a/b.txt").
  void WriteFile(const std::string& relative, const std::string& bytes) {
    auto path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& relative) {
    std::ifstream in(dir_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path dir_;
  TMainForm form_;
};

}  // namespace qz::testing_support
