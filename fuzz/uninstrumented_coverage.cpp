// The entry of fuzz targets made over libraries compiled without coverage
// (the default build's, see qz_add_fuzz). The target's own source is
// compiled with -fsanitize-coverage=trace-cmp and libFuzzer runs with its
// value profile on, so the comparisons of the target's walks over what a
// reader made (layouts, entities, measures) tell inputs apart; the length
// of an input, in powers of two, is one more feature, so that a target
// without comparisons of its own still keeps a corpus to mutate instead of
// libFuzzer giving up on the first input.
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv,
                                   int (*callback)(const std::uint8_t* data, std::size_t size));
extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);

// gcc also traces comparisons of floating-point values, which libFuzzer
// does not take.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}

namespace {

std::uint8_t lengths[65];

struct Registration {
  Registration() { __sanitizer_cov_8bit_counters_init(lengths, lengths + sizeof lengths); }
} registration;

int RunOne(const std::uint8_t* data, std::size_t size) {
  const int result = LLVMFuzzerTestOneInput(data, size);
  std::size_t bits = 0;
  while (size >> bits) ++bits;
  ++lengths[bits];
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char valueProfile[] = "-use_value_profile=1";
  args.insert(args.begin() + 1, valueProfile);
  args.push_back(nullptr);
  int n = argc + 1;
  char** a = args.data();
  return LLVMFuzzerRunDriver(&n, &a, RunOne);
}
