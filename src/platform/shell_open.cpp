#include "platform/shell_open.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

ProcessResult Failure(int error, std::string message) {
  ProcessResult r;
  r.error = error;
  r.message = std::move(message);
  return r;
}

// Reaps a child nobody waits for, so it leaves no zombie behind.
void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

ProcessResult Spawn(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return Failure(EINVAL, "No program was named.");
  const std::string program = FindProgram(argv[0]);
  if (program.empty()) return Failure(ENOENT, "The program \"" + argv[0] + "\" was not found.");

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal dispositions and no blocked signals.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    return Failure(rc, "The program \"" + program + "\" could not be started: " + std::strerror(rc));
  }
  ProcessResult r;
  r.ok = true;
  r.pid = pid;
  return r;
}

}  // namespace

std::string FindProgram(std::string_view name) {
  if (name.empty()) return {};
  const std::string n(name);
  if (n.find('/') != std::string::npos) return IsExecutableFile(n) ? n : std::string();
  const char* path_env = std::getenv("PATH");
  const std::string path = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry would mean the current folder; a desktop program never
    // looks there for its helpers.
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = dir + (dir.back() == '/' ? "" : "/") + n;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

ProcessResult StartProgram(const std::vector<std::string>& argv) {
  ProcessResult r = Spawn(argv);
  if (r.ok) ReapInBackground(r.pid);
  return r;
}

ProcessResult RunProgram(const std::vector<std::string>& argv, int timeout_ms) {
  ProcessResult r = Spawn(argv);
  if (!r.ok) return r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    const pid_t w = waitpid(r.pid, &status, WNOHANG);
    if (w == r.pid) break;
    if (w < 0 && errno != EINTR) {
      r.ok = false;
      r.error = errno;
      r.message = "Waiting for \"" + argv[0] + "\" failed: " + std::strerror(errno);
      return r;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ReapInBackground(r.pid);
      r.ok = false;
      r.error = ETIMEDOUT;
      r.message = "The program \"" + argv[0] + "\" did not end in time.";
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) {
    r.exit_code = WEXITSTATUS(status);
    if (r.exit_code != 0) {
      r.ok = false;
      r.message = "The program \"" + argv[0] + "\" ended with status " + std::to_string(r.exit_code) + ".";
    }
  } else {
    r.ok = false;
    r.message = "The program \"" + argv[0] + "\" was ended by a signal.";
  }
  return r;
}

ProcessResult OpenDocument(const std::string& path, std::string_view opener) {
  struct stat st{};
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    return Failure(ENOENT, "The file \"" + path + "\" was not found.");
  }
  const std::string program = FindProgram(opener);
  if (program.empty()) {
    return Failure(ENOENT, "No program to open documents (\"" + std::string(opener) + "\") is installed.");
  }
  // A path that begins with "-" would be read as an option.
  std::string arg = path;
  if (arg[0] == '-') arg = "./" + arg;
  return StartProgram({program, arg});
}

DocumentOpening::DocumentOpening(const std::string& path, std::string_view opener) : path_(path) {
  struct stat st{};
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    started_ = Failure(ENOENT, "The file \"" + path + "\" was not found.");
    return;
  }
  const std::string program = FindProgram(opener);
  if (program.empty()) {
    started_ = Failure(ENOENT, "No program to open documents (\"" + std::string(opener) + "\") is installed.");
    return;
  }
  std::string arg = path;
  if (arg[0] == '-') arg = "./" + arg;
  started_ = Spawn({program, arg});
  program_ = program;
}

DocumentOpening::~DocumentOpening() {
  if (started_.ok && !ended_) ReapInBackground(started_.pid);
}

int DocumentOpening::Poll(std::string& message) {
  if (!started_.ok) {
    message = started_.message;
    return -1;
  }
  if (ended_) return result_;
  int status = 0;
  const pid_t w = waitpid(started_.pid, &status, WNOHANG);
  if (w == 0 || (w < 0 && errno == EINTR)) return 1;
  ended_ = true;
  if (w < 0) {
    result_ = 0;  // reaped elsewhere: nothing to tell
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    result_ = -1;
    message_ = "No program to open \"" + path_ + "\" was found (\"" + program_ + "\" ended with status " +
               std::to_string(WEXITSTATUS(status)) + ").";
  } else {
    result_ = 0;
  }
  message = message_;
  return result_;
}

}  // namespace platform
