// Feeds arbitrary bytes to the JPEG reader. libjpeg is a system library
// compiled without coverage, so the fuzzer would see only our few lines
// around it: the decoder's own messages (every marker, table, scan,
// warning and error it meets, by code and level) are counted as features
// of their own, so inputs that take new paths through the decoder are kept.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/bitmap.h"
#include "platform/jpeg_codec.h"

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);
extern "C" void __sanitizer_cov_pcs_init(const std::uintptr_t* start, const std::uintptr_t* stop);

namespace {

// libjpeg has some 130 message codes; levels -1 (warning) to 3 (trace) and
// 9 (error) fold into eight columns.
constexpr int kCodes = 256;
std::uint8_t messages[kCodes * 8];
// The size of the decoded image in powers of two, per side.
std::uint8_t sizes[32 * 32];

void Count(int code, int level) {
  if (code < 0 || code >= kCodes) code = kCodes - 1;
  const int column = level == 9 ? 7 : level < 0 ? 0 : level > 5 ? 6 : level + 1;
  std::uint8_t& c = messages[code * 8 + column];
  if (c < 255) ++c;
}

int Log2(int v) {
  int bits = 0;
  while (v > 0 && bits < 31) v >>= 1, ++bits;
  return bits;
}

// The fuzzer wants a table of (PC, flags) pairs beside every set of
// counters of an instrumented build; the counters' own addresses stand in
// for the PCs.
std::uintptr_t messagePcs[sizeof messages * 2];
std::uintptr_t sizePcs[sizeof sizes * 2];

void Register(std::uint8_t* counters, std::size_t n, std::uintptr_t* pcs) {
  for (std::size_t i = 0; i < n; ++i) pcs[2 * i] = reinterpret_cast<std::uintptr_t>(counters + i);
  __sanitizer_cov_8bit_counters_init(counters, counters + n);
  __sanitizer_cov_pcs_init(pcs, pcs + 2 * n);
}

struct Registration {
  Registration() {
    Register(messages, sizeof messages, messagePcs);
    Register(sizes, sizeof sizes, sizePcs);
    platform::SetJpegMessageHook(&Count);
  }
} registration;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Bitmap b;
  std::string error;
  if (platform::ReadJpeg(std::span(data, size), b, &error)) ++sizes[Log2(b.Width()) * 32 + Log2(b.Height())];
  return 0;
}
