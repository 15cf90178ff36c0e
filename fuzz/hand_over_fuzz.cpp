// Feeds arbitrary bytes to the first copy's hand-over listener as if a later
// copy had sent them: the listener must drop or deliver, never crash or hang.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scratch_folder.h"
#include "platform/single_instance.h"

namespace {

platform::SingleInstance& Listener() {
  static platform::SingleInstance* first = [] {
    const std::string folder = fuzz_support::MakeScratchFolder("qz-hand-over-fuzz");
    auto* si = new platform::SingleInstance("QZCAD8", folder);
    if (si->Start() != platform::InstanceRole::kFirst) std::abort();
    si->OnHandOver = [](const platform::HandOverMessage& m) {
      if (m.data.size() > platform::SingleInstance::kMaxHandOver) std::abort();
    };
    return si;
  }();
  return *first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::SingleInstance& first = Listener();
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, first.socket_path().c_str(), sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
  std::size_t sent = 0;
  int rounds = 0;
  bool closed = false;
  while (!closed && rounds++ < 10000) {
    if (sent < size) {
      const ssize_t n = send(fd, data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<std::size_t>(n);
      if (sent == size || n < 0) shutdown(fd, SHUT_WR);
    } else if (rounds == 1) {
      shutdown(fd, SHUT_WR);
    }
    first.Poll();
    char byte;
    const ssize_t r = recv(fd, &byte, 1, MSG_DONTWAIT);
    closed = r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || r == 1;
  }
  close(fd);
  if (!closed) std::abort();  // the listener kept a finished sender waiting
  return 0;
}
