// Test main shared by every test executable: headless Qt platform, the
// library's picture readers (as the program installs them), a home
// of the run's own and a fresh dialog responder for each test. An exception
// that escapes the test framework (a listener, an environment, static
// set-up) ends the run with a failure instead of a silent pass.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/picture_file.h"

namespace {
class ResetResponder : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    platform::SetDialogBackend(nullptr);
    platform::HeadlessResponder().Reset();
  }
};
// HOME and the XDG folders point into a scratch folder of this process for
// the whole run, removed at its end: the program keeps its settings,
// notes and drawings there, and neither it nor Qt or fontconfig may write
// into the real home of whoever runs the tests. A test that needs a home
// of its own sets these again for its own time.
class ScratchHome {
 public:
  ScratchHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qz-home-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::fprintf(stderr, "cannot make a scratch home from %s\n", tmpl.c_str());
      std::exit(1);
    }
    path_ = tmpl;
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (path_ + "/.cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (path_ + "/.local/state").c_str(), 1);
    // Qt's runtime folder too (it would make "/tmp/runtime-<user>"); the
    // folder is ours and closed to others, as the runtime folder must be.
    const std::string runtime = path_ + "/runtime";
    if (::mkdir(runtime.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  ~ScratchHome() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

 private:
  std::string path_;
};
}  // namespace

int main(int argc, char** argv) {
  try {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::UsePictureLibrary();
    const ScratchHome home;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetResponder);
    return RUN_ALL_TESTS();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "test run ended by an exception: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "test run ended by an exception of unknown type\n");
  }
  return 1;
}
