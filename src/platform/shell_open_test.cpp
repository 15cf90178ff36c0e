#include "platform/shell_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "support/scratch_folder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace platform {
namespace {

// This test program doubles as the program being started: when the variable
// below names a file, it writes its arguments there (NUL-separated, read
// from /proc so nothing is reinterpreted) and ends before any test runs.
constexpr const char* kEchoVar = "QZ_TEST_ECHO_ARGS_TO";

const bool kEchoMode = [] {
  const char* out = std::getenv(kEchoVar);
  if (!out || !*out) return false;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string temp = std::string(out) + ".part";
  std::ofstream(temp, std::ios::binary) << all.str();
  std::rename(temp.c_str(), out);  // the file appears whole
  _exit(0);
}();

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::vector<std::string> SplitNul(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < s.size()) {
    const std::size_t end = s.find('\0', start);
    out.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<qz::testing::ScratchFolder>("sh");
    dir_ = scratch_->path().string();
    out_ = dir_ + "/args";
    setenv(kEchoVar, out_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(kEchoVar);
    std::filesystem::remove_all(dir_);
  }
  // The arguments the echo program received (without its own name), once
  // it has written them.
  std::vector<std::string> EchoedArguments(int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!std::filesystem::exists(out_) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(out_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> args = SplitNul(all.str());
    if (!args.empty()) args.erase(args.begin());
    return args;
  }

  std::string dir_, out_;
  std::unique_ptr<qz::testing::ScratchFolder> scratch_;
};

const std::vector<std::string> kAwkwardArguments = {
    "C:\\My Drawings\\part 1.ra8", "a;rm -rf x", "$HOME", "'single'", "\"double\"", "`date`",
    "", "  ", "-n", "50%", "*.ra8", "\xE5\x9B\xB3\xE9\x9D\xA2 (copy)",
};

TEST_F(ShellOpenTest, RunProgramPassesEveryArgumentUnchanged) {
  std::vector<std::string> argv = {SelfPath()};
  argv.insert(argv.end(), kAwkwardArguments.begin(), kAwkwardArguments.end());
  const ProcessResult r = RunProgram(argv);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(EchoedArguments(0), kAwkwardArguments);
}

TEST_F(ShellOpenTest, StartProgramReturnsAtOnceAndTheProgramGetsItsArguments) {
  const ProcessResult r = StartProgram({SelfPath(), "with blank", "x;y"});
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_GT(r.pid, 0);
  EXPECT_EQ(EchoedArguments(), (std::vector<std::string>{"with blank", "x;y"}));
}

TEST_F(ShellOpenTest, FailuresAreReportedClearly) {
  const std::string not_executable = dir_ + "/plain.txt";
  std::ofstream(not_executable) << "text";
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    int error;
  };
  const std::vector<Case> cases = {
      {"empty vector", {}, EINVAL},
      {"empty program name", {""}, EINVAL},
      {"unknown program", {"qz-no-such-program-here", "a"}, ENOENT},
      {"missing path", {dir_ + "/missing"}, ENOENT},
      {"file that is not executable", {not_executable}, ENOENT},
      {"folder", {dir_}, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const ProcessResult& r : {StartProgram(c.argv), RunProgram(c.argv)}) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, c.error);
      EXPECT_FALSE(r.message.empty());
      if (!c.argv.empty() && !c.argv[0].empty()) {
        EXPECT_NE(r.message.find(c.argv[0]), std::string::npos) << r.message;
      }
    }
  }
}

TEST_F(ShellOpenTest, RunProgramReportsExitStatusAndTimeout) {
  const ProcessResult fails = RunProgram({"false"});
  EXPECT_FALSE(fails.ok);
  EXPECT_EQ(fails.exit_code, 1);
  EXPECT_NE(fails.message.find("status 1"), std::string::npos) << fails.message;

  const ProcessResult slow = RunProgram({"sleep", "2"}, 100);
  EXPECT_FALSE(slow.ok);
  EXPECT_EQ(slow.error, ETIMEDOUT);
}

TEST_F(ShellOpenTest, FindProgramSearchesPathOnlyForBareNames) {
  EXPECT_FALSE(FindProgram("sh").empty());
  EXPECT_EQ(FindProgram("/bin/sh"), "/bin/sh");
  EXPECT_EQ(FindProgram("qz-no-such-program-here"), "");
  EXPECT_EQ(FindProgram(""), "");
  // A relative name with a folder is taken as is, not searched in $PATH.
  EXPECT_EQ(FindProgram("bin/sh-not-here"), "");
}

TEST_F(ShellOpenTest, OpenDocumentHandsThePathAsOneArgument) {
  const std::string doc = dir_ + "/My \"Drawing\"; copy $1.ra8";
  std::ofstream(doc) << "x";
  const ProcessResult r = OpenDocument(doc, SelfPath());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(EchoedArguments(), std::vector<std::string>{doc});
}

TEST_F(ShellOpenTest, OpenDocumentFailsForMissingFileOrOpener) {
  const ProcessResult missing = OpenDocument(dir_ + "/absent.ra8", SelfPath());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_NE(missing.message.find("absent.ra8"), std::string::npos);

  const ProcessResult no_opener = OpenDocument(dir_, "qz-no-such-opener");
  EXPECT_FALSE(no_opener.ok);
  EXPECT_NE(no_opener.message.find("qz-no-such-opener"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out_));
}

// An opener that ends with a status other than 0 (xdg-open's 3 when no
// browser is installed) has opened nothing; it is watched without waiting,
// and one still running (a browser in the foreground) is not a failure.
TEST_F(ShellOpenTest, DocumentOpeningTellsWhenTheOpenerFindsNoProgram) {
  const std::string doc = dir_ + "/help.html";
  std::ofstream(doc) << "x";
  auto script = [&](const std::string& name, const std::string& body) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  };
  auto settle = [](DocumentOpening& o, std::string& message) {
    int state = 1;
    for (int i = 0; i < 1000 && state == 1; ++i) {
      state = o.Poll(message);
      if (state == 1) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return state;
  };
  std::string message;
  DocumentOpening none(doc, script("no-browser", "sleep 0.2; exit 3"));
  EXPECT_EQ(none.Poll(message), 1) << "told before the opener ended";
  EXPECT_EQ(settle(none, message), -1);
  EXPECT_NE(message.find(doc), std::string::npos) << message;

  DocumentOpening opened(doc, script("browser", "exit 0"));
  message.clear();
  EXPECT_EQ(settle(opened, message), 0) << message;

  DocumentOpening staying(doc, script("foreground", "sleep 1"));
  EXPECT_EQ(staying.Poll(message), 1);

  DocumentOpening missing(dir_ + "/absent.html", script("browser2", "exit 0"));
  EXPECT_EQ(missing.Poll(message), -1);
  EXPECT_NE(message.find("absent.html"), std::string::npos);
}

}  // namespace
}  // namespace platform
