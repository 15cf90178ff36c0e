// Feeds arbitrary bytes to the TrueType naming-table reader as a font file.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include <unistd.h>

#include "scratch_folder.h"
#include "cadlib/fonts/ci_ttf_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = fuzz_support::MakeScratchFolder("qz-ttf-name-fuzz") + "/font.ttf";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  const std::string name = cadlib::ReadTTFFullName(file);
  // A name is at most what the file holds.
  if (name.size() > 2 * size + 2) __builtin_trap();
  return 0;
}
