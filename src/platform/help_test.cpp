#include "platform/help.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "support/scratch_folder.h"

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<qz::testing::ScratchFolder>("help");
    folder_ = scratch_->path().string() + "/";
  }
  void TearDown() override { scratch_.reset(); }
  void Touch(const std::string& name) { std::ofstream(folder_ + name) << "help"; }

  // Opens help with a recording opener that answers `error`.
  HelpResult Open(const std::string& error = {}) {
    opened_.clear();
    return OpenHelp(folder_, [&](const std::string& path) {
      opened_.push_back(path);
      return error;
    });
  }

  std::string folder_;
  std::unique_ptr<qz::testing::ScratchFolder> scratch_;
  std::vector<std::string> opened_;
};

TEST_F(HelpTest, MissingHelpIsReportedAndNothingIsOpened) {
  std::filesystem::create_directory(folder_ + "QZCAD8.html");  // a folder is no help file
  const HelpResult r = Open();
  EXPECT_EQ(r.status, HelpStatus::kMissing);
  EXPECT_EQ(r.path, folder_ + "QZCAD8.chm");
  EXPECT_TRUE(opened_.empty());
}

TEST_F(HelpTest, ChoosesTheViewableSiblingAndIgnoresCase) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"compiled help alone", {"QZCAD8.chm"}, "QZCAD8.chm"},
      {"name in another case", {"qzcad8.CHM"}, "qzcad8.CHM"},
      {"html before chm", {"QZCAD8.chm", "QZCAD8.html"}, "QZCAD8.html"},
      {"pdf before chm", {"QZCAD8.chm", "QZCAD8.pdf"}, "QZCAD8.pdf"},
      {"html before pdf", {"QZCAD8.pdf", "Qzcad8.Html"}, "Qzcad8.Html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    for (const std::string& f : c.files) Touch(f);
    const HelpResult r = Open();
    EXPECT_EQ(r.status, HelpStatus::kOpened);
    EXPECT_EQ(r.path, folder_ + c.expected);
    EXPECT_EQ(opened_, std::vector<std::string>{folder_ + c.expected});
  }
  // The folder may also be given without its trailing separator.
  EXPECT_EQ(FindHelpFile(folder_.substr(0, folder_.size() - 1)), folder_ + "Qzcad8.Html");
}

TEST_F(HelpTest, OpenerFailureIsPassedOn) {
  Touch("QZCAD8.chm");
  const HelpResult r = Open("no handler for .chm files");
  EXPECT_EQ(r.status, HelpStatus::kOpenFailed);
  EXPECT_EQ(r.message, "no handler for .chm files");
}

}  // namespace
}  // namespace platform
