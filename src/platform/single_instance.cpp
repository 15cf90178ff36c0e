#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Wire format of one hand-over, all integers little-endian:
//   "QZ8H"  u32 kind  u64 length  <length bytes>
// The receiver answers one byte 'A' once it holds the whole message.
constexpr char kMagic[4] = {'Q', 'Z', '8', 'H'};
constexpr std::size_t kHeaderSize = 16;
constexpr char kAck = 'A';

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void PutLe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t GetLe(const std::string& in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

std::optional<uid_t> PeerUidFromCredentials(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
  return cred.uid;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

// Writes all of `data`, waiting for the socket with poll; false on error or timeout.
bool WriteAll(int fd, const std::string& data, std::int64_t deadline) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      std::int64_t left = deadline - NowMs();
      if (left <= 0) return false;
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left));
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

bool EnsurePrivateDir(const std::string& dir, uid_t uid, bool create, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = dir + ": " + why;
    return false;
  };
  if (dir.empty() || dir[0] != '/') return fail("not an absolute path");
  struct stat st{};
  if (lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT || !create) return fail(std::strerror(errno));
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(ErrnoText("mkdir"));
    if (lstat(dir.c_str(), &st) != 0) return fail(std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) return fail("not a folder (or a link)");
  if (st.st_uid != uid) return fail("owned by another user");
  if ((st.st_mode & 077) != 0) return fail("open to other users");
  return true;
}

std::string DefaultRuntimeDir(std::string* error) {
  const uid_t uid = geteuid();
  std::string why;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    std::string dir = xdg;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (EnsurePrivateDir(dir, uid, false, &why)) return dir;
  }
  std::string dir = "/tmp/QZCAD8-" + std::to_string(uid);
  if (EnsurePrivateDir(dir, uid, true, &why)) return dir;
  if (error) *error = why;
  return {};
}

SingleInstance::SingleInstance(std::string name, std::string runtime_dir)
    : name_(std::move(name)), dir_(std::move(runtime_dir)), peer_uid_(PeerUidFromCredentials) {}

SingleInstance::~SingleInstance() {
  for (auto& [fd, c] : connections_) close(fd);
  connections_.clear();
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    // Still ours while we hold the lock: no other copy binds it meanwhile.
    unlink(socket_path().c_str());
  }
  if (epoll_fd_ >= 0) close(epoll_fd_);
  if (lock_fd_ >= 0) close(lock_fd_);  // releases the lock
}

std::string SingleInstance::lock_path() const { return dir_ + "/" + name_ + ".lock"; }
std::string SingleInstance::socket_path() const { return dir_ + "/" + name_ + ".sock"; }

InstanceRole SingleInstance::Start() {
  if (started_) {
    error_ = "already started";
    return listen_fd_ >= 0 ? InstanceRole::kFirst : InstanceRole::kUnavailable;
  }
  started_ = true;
  if (dir_.empty()) {
    dir_ = DefaultRuntimeDir(&error_);
    if (dir_.empty()) return InstanceRole::kUnavailable;
  } else if (!EnsurePrivateDir(dir_, geteuid(), true, &error_)) {
    return InstanceRole::kUnavailable;
  }
  sockaddr_un addr{};
  if (!FillAddress(socket_path(), &addr)) {
    error_ = socket_path() + ": path too long for a local socket";
    return InstanceRole::kUnavailable;
  }

  lock_fd_ = open(lock_path().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) {
    error_ = ErrnoText(lock_path().c_str());
    return InstanceRole::kUnavailable;
  }
  while (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const bool held = errno == EWOULDBLOCK;
    error_ = held ? std::string() : ErrnoText("flock");
    close(lock_fd_);
    lock_fd_ = -1;
    return held ? InstanceRole::kAlreadyRunning : InstanceRole::kUnavailable;
  }

  // We hold the lock: whatever socket file is there was left by a copy that
  // ended without cleaning up.
  unlink(socket_path().c_str());
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const mode_t old_mask = umask(077);
  const bool bound = listen_fd_ >= 0 && bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  umask(old_mask);
  if (!bound || listen(listen_fd_, 16) != 0) {
    error_ = ErrnoText(socket_path().c_str());
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = -1;
    return InstanceRole::kFirst;  // still the only copy, just unreachable
  }
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = listen_fd_;
  if (epoll_fd_ < 0 || epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listen_fd_, &ev) != 0) {
    error_ = ErrnoText("epoll");
  }
  return InstanceRole::kFirst;
}

HandOverStatus SingleInstance::HandOver(const std::optional<std::string>& argument, int timeout_ms) {
  error_.clear();
  if (dir_.empty()) {
    dir_ = DefaultRuntimeDir(&error_);
    if (dir_.empty()) return HandOverStatus::kFailed;
  }
  if (argument && argument->size() > kMaxHandOver) {
    error_ = "argument too long to hand over";
    return HandOverStatus::kFailed;
  }
  sockaddr_un addr{};
  if (!FillAddress(socket_path(), &addr)) {
    error_ = socket_path() + ": path too long for a local socket";
    return HandOverStatus::kFailed;
  }
  const std::int64_t deadline = NowMs() + timeout_ms;

  // The first copy may hold the lock but not be listening yet: retry.
  int fd = -1;
  for (;;) {
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      error_ = ErrnoText("socket");
      return HandOverStatus::kFailed;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
    const int err = errno;
    close(fd);
    fd = -1;
    if (err != ENOENT && err != ECONNREFUSED && err != EAGAIN && err != EINTR) {
      errno = err;
      error_ = ErrnoText("connect");
      return HandOverStatus::kFailed;
    }
    if (NowMs() >= deadline) {
      error_ = "no copy listens on " + socket_path();
      return HandOverStatus::kNoListener;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  // Talk only to a copy of our own user.
  const std::optional<uid_t> peer = peer_uid_(fd);
  if (!peer || *peer != geteuid()) {
    close(fd);
    error_ = "the listening side belongs to another user";
    return HandOverStatus::kRefused;
  }

  std::string message(kMagic, sizeof kMagic);
  PutLe(message, argument ? kHandOverOpenFile : kHandOverActivate, 4);
  PutLe(message, argument ? argument->size() : 0, 8);
  if (argument) message += *argument;
  if (!WriteAll(fd, message, deadline)) {
    const bool timed_out = NowMs() >= deadline;
    error_ = timed_out ? "timed out sending" : ErrnoText("send");
    close(fd);
    return timed_out ? HandOverStatus::kNoListener : HandOverStatus::kRefused;
  }
  shutdown(fd, SHUT_WR);

  for (;;) {
    const std::int64_t left = deadline - NowMs();
    if (left <= 0) {
      error_ = "no confirmation from the running copy";
      close(fd);
      return HandOverStatus::kNoListener;
    }
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char ack = 0;
    const ssize_t n = recv(fd, &ack, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    close(fd);
    if (n == 1 && ack == kAck) return HandOverStatus::kDelivered;
    error_ = "the running copy closed the connection";
    return HandOverStatus::kRefused;
  }
}

void SingleInstance::CloseConnection(int fd) {
  if (epoll_fd_ >= 0) epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
  close(fd);
  connections_.erase(fd);
}

void SingleInstance::AcceptAll() {
  for (;;) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: no more waiting; other errors: try again next time
    }
    const std::optional<uid_t> peer = peer_uid_(fd);
    if (!peer || *peer != geteuid() || connections_.size() >= kMaxConnections) {
      close(fd);  // another user, or a flood: the sender sees the connection dropped
      continue;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.fd = fd;
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
      close(fd);
      continue;
    }
    connections_[fd].deadline_ms = NowMs() + connection_timeout_ms_;
  }
}

// Reads what is available; `done` when the connection is finished with (a
// complete message in `out` returns true, a bad or closed one false).
bool SingleInstance::ReadConnection(int fd, Connection& c, HandOverMessage* out, bool* done) {
  *done = false;
  char chunk[65536];
  for (;;) {
    std::size_t want = sizeof chunk;
    if (c.buffer.size() >= kHeaderSize) {
      const std::uint64_t total = kHeaderSize + GetLe(c.buffer, 8, 8);
      want = std::min<std::uint64_t>(want, total - c.buffer.size());
    } else {
      want = kHeaderSize - c.buffer.size();
    }
    if (want > 0) {
      const ssize_t n = recv(fd, chunk, want, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
      if (n <= 0) {  // closed before the message was whole, or an error
        *done = true;
        return false;
      }
      c.buffer.append(chunk, static_cast<std::size_t>(n));
    }
    if (c.buffer.size() < kHeaderSize) continue;
    if (std::memcmp(c.buffer.data(), kMagic, sizeof kMagic) != 0 || GetLe(c.buffer, 8, 8) > kMaxHandOver) {
      *done = true;
      return false;
    }
    const std::uint64_t total = kHeaderSize + GetLe(c.buffer, 8, 8);
    if (c.buffer.size() < total) continue;
    out->kind = static_cast<std::uint32_t>(GetLe(c.buffer, 4, 4));
    out->data = c.buffer.substr(kHeaderSize);
    *done = true;
    return true;
  }
}

int SingleInstance::Poll() {
  if (listen_fd_ < 0 || epoll_fd_ < 0) return 0;
  // Stalled senders go first, so that they never crowd out a new one.
  const std::int64_t now = NowMs();
  std::vector<int> fds;
  for (const auto& [fd, c] : connections_) {
    if (now > c.deadline_ms) fds.push_back(fd);
  }
  for (int fd : fds) CloseConnection(fd);
  AcceptAll();

  int delivered = 0;
  fds.clear();
  for (const auto& [fd, c] : connections_) fds.push_back(fd);
  for (int fd : fds) {
    // A hand-over handler may pump messages and so run Poll() again.
    auto it = connections_.find(fd);
    if (it == connections_.end()) continue;
    Connection& c = it->second;
    HandOverMessage message;
    bool done = false;
    const bool complete = ReadConnection(fd, c, &message, &done);
    if (complete) {
      const char ack = kAck;
      send(fd, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      CloseConnection(fd);
      ++delivered;
      if (OnHandOver) OnHandOver(message);
    } else if (done) {
      CloseConnection(fd);
    }
  }
  return delivered;
}

}  // namespace platform
