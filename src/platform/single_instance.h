#pragma once
// One running copy per user: a lock file and a local socket in the user's
// runtime folder. The first copy holds the lock and listens; a later copy
// finds the lock taken, hands its first command-line argument to the first
// copy over the socket and ends. Only connections from the same user are
// accepted (peer credentials), in both directions.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a hand-over carries to the first copy. `kind` plays the role of the
// copy-data code: kHandOverOpenFile with the argument, kHandOverActivate when
// the later copy had no argument (the first copy only comes to the front).
enum : std::uint32_t { kHandOverActivate = 0, kHandOverOpenFile = 1 };

struct HandOverMessage {
  std::uint32_t kind = kHandOverActivate;
  std::string data;  // bytes exactly as the later copy had them
};

// Outcome of SingleInstance::Start.
enum class InstanceRole {
  kFirst,           // this copy holds the lock and listens for hand-overs
  kAlreadyRunning,  // another copy of the same user holds the lock
  kUnavailable,     // no usable runtime folder, lock or socket: run on alone
};

// Outcome of SingleInstance::HandOver.
enum class HandOverStatus {
  kDelivered,  // the first copy received the whole message
  kNoListener, // nobody listened within the time allowed
  kRefused,    // the other side is not ours (other user) or dropped us
  kFailed,     // a socket error; see error()
};

/// The runtime folder for the lock and the socket: $XDG_RUNTIME_DIR when it
/// is an absolute path to a folder owned by this user and closed to others;
/// otherwise "/tmp/QZCAD8-<uid>", created with mode 0700 and checked the same
/// way (never a link, never another user's folder). Empty with `error` set
/// when neither is usable.
std::string DefaultRuntimeDir(std::string* error = nullptr);

/// True when `dir` is a real folder (not a link) owned by `uid` with no
/// group or other access; creates it with 0700 when `create` and absent.
bool EnsurePrivateDir(const std::string& dir, uid_t uid, bool create, std::string* error);

// The single-instance lock with its hand-over channel.
class SingleInstance {
 public:
  /// Reads the peer's user id of a connected local socket; nullopt when the
  /// system cannot tell. Replaceable for tests.
  using PeerUidReader = std::function<std::optional<uid_t>(int fd)>;

  /// `name` names the lock ("<name>.lock") and the socket ("<name>.sock");
  /// `runtime_dir` empty means DefaultRuntimeDir().
  explicit SingleInstance(std::string name = "QZCAD8", std::string runtime_dir = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  /// Takes the lock or finds it taken. The first copy removes a socket left
  /// by a crashed copy and listens on a fresh one. Call once.
  InstanceRole Start();

  /// Later copy: sends `argument` (kHandOverOpenFile, any length up to
  /// kMaxHandOver bytes) or, with nullopt, an activation only, and waits up
  /// to `timeout_ms` for the first copy to confirm receipt. Waits for the
  /// first copy's socket when the lock is held but the socket not yet open.
  HandOverStatus HandOver(const std::optional<std::string>& argument, int timeout_ms = 5000);

  /// First copy: a descriptor that becomes readable whenever Poll() has
  /// work (new connections or data); -1 when not listening. The message
  /// pump watches it and calls Poll().
  int WatchFd() const { return epoll_fd_; }

  /// First copy: accepts waiting connections and reads what has arrived,
  /// without blocking; calls OnHandOver once per complete message, after its
  /// receipt was confirmed to the sender. Returns the number of messages
  /// delivered.
  int Poll();

  /// Receives each hand-over (first copy, from Poll()).
  std::function<void(const HandOverMessage&)> OnHandOver;

  /// Replaces the peer-credential reader (tests).
  void SetPeerUidReader(PeerUidReader reader) { peer_uid_ = std::move(reader); }

  const std::string& runtime_dir() const { return dir_; }
  std::string lock_path() const;
  std::string socket_path() const;
  /// Why the last Start() or HandOver() did not succeed.
  const std::string& error() const { return error_; }

  /// The largest argument a hand-over carries (well above the longest
  /// single argument the system passes to a program).
  static constexpr std::uint64_t kMaxHandOver = 1u << 20;
  /// A connection that has not completed its message after this long is
  /// dropped; at most kMaxConnections are open at once.
  static constexpr int kConnectionTimeoutMs = 5000;
  static constexpr std::size_t kMaxConnections = 16;
  /// Replaces kConnectionTimeoutMs (tests).
  void SetConnectionTimeoutMs(int ms) { connection_timeout_ms_ = ms; }

 private:
  struct Connection {
    std::string buffer;
    std::int64_t deadline_ms = 0;
  };
  void CloseConnection(int fd);
  void AcceptAll();
  bool ReadConnection(int fd, Connection& c, HandOverMessage* out, bool* done);

  std::string name_;
  std::string dir_;
  std::string error_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int epoll_fd_ = -1;
  bool started_ = false;
  int connection_timeout_ms_ = kConnectionTimeoutMs;
  std::map<int, Connection> connections_;
  PeerUidReader peer_uid_;
};

}  // namespace platform
