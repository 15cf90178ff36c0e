#include "platform/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "support/scratch_folder.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A private runtime folder per test, so tests never meet a real copy.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<qz::testing::ScratchFolder>("si");
    dir_ = scratch_->path().string();
  }
  void TearDown() override { scratch_.reset(); }

  // Pumps `first` until `count` messages arrived or the time is up.
  std::vector<HandOverMessage> Pump(SingleInstance& first, std::size_t count, int timeout_ms = 5000) {
    std::vector<HandOverMessage> got;
    first.OnHandOver = [&](const HandOverMessage& m) { got.push_back(m); };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.size() < count && std::chrono::steady_clock::now() < end) {
      pollfd p{first.WatchFd(), POLLIN, 0};
      poll(&p, 1, 50);
      first.Poll();
    }
    return got;
  }

  std::string dir_;
  std::unique_ptr<qz::testing::ScratchFolder> scratch_;
};

std::string LongPathWithBlanks() {
  std::string path = "/home/user/My Drawings/";
  // CP932 bytes, with a trail byte equal to "\", as a drawing name may carry.
  path += "\x83\x5C\x83\x74\x83\x67 ";
  while (path.size() < 296) path += "part 7 ";
  path.resize(296);
  path += ".ra8";
  return path;
}

TEST_F(SingleInstanceTest, SecondProcessHandsLongPathToFirstAndExits) {
  SingleInstance first("QZCAD8", dir_);
  ASSERT_EQ(first.Start(), InstanceRole::kFirst) << first.error();
  const std::string path = LongPathWithBlanks();
  ASSERT_EQ(path.size(), 300u);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SingleInstance second("QZCAD8", dir_);
    if (second.Start() != InstanceRole::kAlreadyRunning) _exit(10);
    _exit(second.HandOver(path) == HandOverStatus::kDelivered ? 0 : 11);
  }
  const std::vector<HandOverMessage> got = Pump(first, 1);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, kHandOverOpenFile);
  EXPECT_EQ(got[0].data, path);
}

// What reaches the first copy for each kind of hand-over, sent from a thread
// with a second object on the same folder.
TEST_F(SingleInstanceTest, HandOverCarriesEveryArgumentExactly) {
  std::string binary(200000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 31 + 7);
  struct Case {
    const char* name;
    std::optional<std::string> argument;
  };
  const Case cases[] = {
      {"no argument only activates", std::nullopt},
      {"empty argument", std::string()},
      {"large argument with NUL bytes arrives in pieces", binary},
  };
  SingleInstance first("QZCAD8", dir_);
  ASSERT_EQ(first.Start(), InstanceRole::kFirst);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandOverStatus sent = HandOverStatus::kFailed;
    std::thread sender([&] {
      SingleInstance second("QZCAD8", dir_);
      if (second.Start() == InstanceRole::kAlreadyRunning) sent = second.HandOver(c.argument);
    });
    const std::vector<HandOverMessage> got = Pump(first, 1);
    sender.join();
    EXPECT_EQ(sent, HandOverStatus::kDelivered);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, c.argument ? kHandOverOpenFile : kHandOverActivate);
    EXPECT_TRUE(got[0].data == c.argument.value_or(std::string()));
  }
}

TEST_F(SingleInstanceTest, CopyThatCrashedLeavesNoObstacle) {
  // A first copy that dies without cleaning up leaves its lock file and its
  // socket file behind.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* crashed = new SingleInstance("QZCAD8", dir_);
    _exit(crashed->Start() == InstanceRole::kFirst ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  struct stat st{};
  ASSERT_EQ(stat((dir_ + "/QZCAD8.sock").c_str(), &st), 0) << "the crash should leave the socket";

  SingleInstance next("QZCAD8", dir_);
  ASSERT_EQ(next.Start(), InstanceRole::kFirst) << next.error();
  HandOverStatus sent = HandOverStatus::kFailed;
  std::thread sender([&] {
    SingleInstance later("QZCAD8", dir_);
    if (later.Start() == InstanceRole::kAlreadyRunning) sent = later.HandOver(std::string("/tmp/a.ra8"));
  });
  const std::vector<HandOverMessage> got = Pump(next, 1);
  sender.join();
  EXPECT_EQ(sent, HandOverStatus::kDelivered);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, "/tmp/a.ra8");
}

TEST_F(SingleInstanceTest, LockIsFreeAgainAfterTheFirstCopyEnds) {
  {
    SingleInstance first("QZCAD8", dir_);
    ASSERT_EQ(first.Start(), InstanceRole::kFirst);
    SingleInstance second("QZCAD8", dir_);
    EXPECT_EQ(second.Start(), InstanceRole::kAlreadyRunning);
  }
  SingleInstance again("QZCAD8", dir_);
  EXPECT_EQ(again.Start(), InstanceRole::kFirst);
}

TEST_F(SingleInstanceTest, ConnectionsOfAnotherUserAreRefused) {
  struct Case {
    const char* name;
    bool first_sees_stranger;   // the listening copy reads a foreign uid
    bool second_sees_stranger;  // the sending copy reads a foreign uid
  };
  const Case cases[] = {
      {"listener refuses a stranger", true, false},
      {"sender refuses to talk to a stranger", false, true},
  };
  const SingleInstance::PeerUidReader stranger = [](int) -> std::optional<uid_t> { return geteuid() + 1; };
  const SingleInstance::PeerUidReader unknown = [](int) -> std::optional<uid_t> { return std::nullopt; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SingleInstance first("QZCAD8", dir_);
    ASSERT_EQ(first.Start(), InstanceRole::kFirst);
    if (c.first_sees_stranger) first.SetPeerUidReader(stranger);
    HandOverStatus sent = HandOverStatus::kDelivered;
    std::thread sender([&] {
      SingleInstance second("QZCAD8", dir_);
      if (c.second_sees_stranger) second.SetPeerUidReader(unknown);
      sent = second.HandOver(std::string("/tmp/x.ra8"), 2000);
    });
    const std::vector<HandOverMessage> got = Pump(first, 1, 300);
    sender.join();
    EXPECT_EQ(sent, HandOverStatus::kRefused);
    EXPECT_TRUE(got.empty());
  }
}

TEST_F(SingleInstanceTest, MalformedMessageIsDroppedAndLaterOnesStillArrive) {
  SingleInstance first("QZCAD8", dir_);
  ASSERT_EQ(first.Start(), InstanceRole::kFirst);

  const int raw = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, first.socket_path().c_str());
  ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const char junk[] = "GET / HTTP/1.0\r\n\r\n";
  ASSERT_GT(send(raw, junk, sizeof junk - 1, 0), 0);
  // A header that announces more than a hand-over may carry.
  const int huge = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(connect(huge, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const char header[16] = {'Q', 'Z', '8', 'H', 1, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0, 0, 0};
  ASSERT_EQ(send(huge, header, sizeof header, 0), 16);

  EXPECT_TRUE(Pump(first, 1, 300).empty());
  // Closed without an answer (a reset when unread bytes were left behind).
  for (int fd : {raw, huge}) {
    char byte = 0;
    const ssize_t n = recv(fd, &byte, 1, 0);
    EXPECT_TRUE(n == 0 || (n < 0 && errno == ECONNRESET)) << n;
  }
  close(raw);
  close(huge);

  HandOverStatus sent = HandOverStatus::kFailed;
  std::thread sender([&] {
    SingleInstance second("QZCAD8", dir_);
    sent = second.HandOver(std::string("ok.ra8"));
  });
  const std::vector<HandOverMessage> got = Pump(first, 1);
  sender.join();
  EXPECT_EQ(sent, HandOverStatus::kDelivered);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, "ok.ra8");
}

TEST_F(SingleInstanceTest, StalledSendersDoNotBlockLaterHandOvers) {
  SingleInstance first("QZCAD8", dir_);
  ASSERT_EQ(first.Start(), InstanceRole::kFirst);
  first.SetConnectionTimeoutMs(200);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, first.socket_path().c_str());
  // Senders that connect, start a message and never finish it.
  std::vector<int> stalled;
  for (std::size_t i = 0; i < SingleInstance::kMaxConnections + 4; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(send(fd, "QZ8H", 4, 0), 4);
    stalled.push_back(fd);
    EXPECT_TRUE(Pump(first, 1, 10).empty());  // accepted, or dropped once the table is full
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(250));

  HandOverStatus sent = HandOverStatus::kFailed;
  std::thread sender([&] {
    SingleInstance second("QZCAD8", dir_);
    sent = second.HandOver(std::string("late.ra8"));
  });
  const std::vector<HandOverMessage> got = Pump(first, 1);
  sender.join();
  for (int fd : stalled) close(fd);
  EXPECT_EQ(sent, HandOverStatus::kDelivered);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, "late.ra8");
}

TEST_F(SingleInstanceTest, HandOverWithNobodyListeningGivesUp) {
  SingleInstance second("QZCAD8", dir_);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(second.HandOver(std::string("a.ra8"), 200), HandOverStatus::kNoListener);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  EXPECT_FALSE(second.error().empty());
}

TEST_F(SingleInstanceTest, RuntimeFolderMustBePrivateAndOurs) {
  const uid_t me = geteuid();
  std::string why;
  const std::string open_dir = dir_ + "/open";
  ASSERT_EQ(mkdir(open_dir.c_str(), 0755), 0);
  chmod(open_dir.c_str(), 0755);
  EXPECT_FALSE(EnsurePrivateDir(open_dir, me, false, &why));
  EXPECT_NE(why.find("other users"), std::string::npos) << why;

  const std::string link = dir_ + "/link";
  ASSERT_EQ(symlink(dir_.c_str(), link.c_str()), 0);
  EXPECT_FALSE(EnsurePrivateDir(link, me, false, &why));
  EXPECT_FALSE(EnsurePrivateDir(dir_, me + 1, false, &why));
  EXPECT_FALSE(EnsurePrivateDir("relative/dir", me, true, &why));

  const std::string fresh = dir_ + "/fresh";
  EXPECT_TRUE(EnsurePrivateDir(fresh, me, true, &why)) << why;
  struct stat st{};
  ASSERT_EQ(lstat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A copy whose runtime folder is unusable runs on alone.
  SingleInstance lonely("QZCAD8", open_dir);
  EXPECT_EQ(lonely.Start(), InstanceRole::kUnavailable);
}

TEST_F(SingleInstanceTest, DefaultRuntimeFolderSkipsAnUnsafeXdgRuntimeDir) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  chmod(dir_.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  EXPECT_EQ(DefaultRuntimeDir(), dir_);
  chmod(dir_.c_str(), 0777);
  // The fallback folder is the machine's: one this test makes goes again.
  const std::string expected = "/tmp/QZCAD8-" + std::to_string(geteuid());
  struct stat before {};
  const bool existed = lstat(expected.c_str(), &before) == 0;
  const std::string fallback = DefaultRuntimeDir();
  if (!existed && fallback == expected) rmdir(expected.c_str());
  chmod(dir_.c_str(), 0700);
  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(fallback, expected);
}

}  // namespace
}  // namespace platform
