#include "platform/special_folders.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "support/env_guard.h"

namespace platform {
namespace {

using qz::testing::EnvGuard;

class SpecialFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<qz::testing::ScratchFolder>("sf");
    home_ = scratch_->path().string();
    env_.Set("HOME", home_);
    env_.Set("XDG_CONFIG_HOME", std::nullopt);
    env_.Set("XDG_DATA_HOME", std::nullopt);
  }
  void TearDown() override { scratch_.reset(); }
  void WriteUserDirs(const std::string& text) {
    std::filesystem::create_directories(home_ + "/.config");
    std::ofstream(home_ + "/.config/user-dirs.dirs") << text;
  }

  EnvGuard env_;
  std::string home_;
  std::unique_ptr<qz::testing::ScratchFolder> scratch_;
};

TEST_F(SpecialFoldersTest, WithoutUserDirsTheDefaultsApply) {
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kHome), home_ + "/");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDocuments), home_ + "/");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), home_ + "/Desktop/");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kAppData), home_ + "/.local/share/");
  env_.Set("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kAppData), "/srv/data/");
  env_.Set("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kAppData), home_ + "/.local/share/");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kConfig), home_ + "/.config/");
  env_.Set("XDG_CONFIG_HOME", "/srv/config");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kConfig), "/srv/config/");
  env_.Set("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kConfig), home_ + "/.config/");
  // Without user-dirs.dirs, the home's "Documents" once it exists.
  std::filesystem::create_directories(home_ + "/Documents");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDocuments), home_ + "/Documents/");
}

TEST_F(SpecialFoldersTest, UserDirsNameDocumentsAndDesktop) {
  WriteUserDirs(
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"/data/my desk\"\n"
      "  XDG_DOCUMENTS_DIR=\"$HOME/\xE6\x96\x87\xE6\x9B\xB8\"\n"
      "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDocuments), home_ + "/\xE6\x96\x87\xE6\x9B\xB8/");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), "/data/my desk/");

  // XDG_CONFIG_HOME moves the file; malformed values fall back to the defaults.
  const std::string config = home_ + "/cfg";
  std::filesystem::create_directories(config);
  std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"relative\"\nXDG_DESKTOP_DIR=\"$HOME/unterminated\n";
  env_.Set("XDG_CONFIG_HOME", config);
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDocuments), home_ + "/");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), home_ + "/Desktop/");
}

TEST_F(SpecialFoldersTest, TempFolderIsTmpdirOnlyWhenItIsAFolder) {
  env_.Set("TMPDIR", home_);
  EXPECT_EQ(TempFolderPath(), home_ + "/");
  for (const char* bad : {"relative", "/no/such/folder/qz", ""}) {
    env_.Set("TMPDIR", std::string(bad));
    EXPECT_EQ(TempFolderPath(), "/tmp/") << bad;
  }
}

}  // namespace
}  // namespace platform
