// A reproducible pseudo-random sequence (xorshift) for generated drawings:
// the same numbers on every machine and run, for a given seed. Header only;
// tests and benchmarks share it.
#pragma once

#include <cstdint>

namespace qz::testing_support {

struct XorShift {
  std::uint64_t s;
  explicit XorShift(std::uint64_t seed) : s(seed) {}
  // The next number in [lo, hi), in steps of a millionth of the range.
  double Next(double lo, double hi) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return lo + static_cast<double>(s % 1000000) / 1000000.0 * (hi - lo);
  }
};

}  // namespace qz::testing_support
