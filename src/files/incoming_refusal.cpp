#include "files/incoming_refusal.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace qz {

namespace fs = std::filesystem;

namespace {
// The largest file a reader is given: the readers hold the whole file and
// what they make of it in memory, several times its size.
constexpr std::uintmax_t kMaxIncomingBytes = std::uintmax_t{1} << 30;
}  // namespace

// Only a regular file of a size the readers can hold is read; anything else
// (a folder, a pipe, a device, a file of gigabytes) is refused before it is
// opened, so that no read waits for a writer or fills the memory.
IncomingRefusal IncomingFileRefusal(const std::string& path) {
  std::error_code ec;
  const fs::path native(platform::ResolvePath(path));
  const fs::file_status status = fs::status(native, ec);
  if (!ec && fs::exists(status) && !fs::is_regular_file(status)) return IncomingRefusal::NotAFile;
  const std::uintmax_t size = ec ? 0 : fs::file_size(native, ec);
  if (!ec && size > kMaxIncomingBytes) return IncomingRefusal::TooLarge;
  return IncomingRefusal::None;
}

}  // namespace qz
