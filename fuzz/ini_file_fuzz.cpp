// Feeds arbitrary bytes to the ini reader as a file, reads keys of every
// kind, writes one key and reads it back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "scratch_folder.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = fuzz_support::MakeScratchFolder("qz-ini-fuzz");
  std::string path = dir + "/fuzz.ini";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  platform::TIniFile ini(path);
  for (const std::string& section : ini.ReadSections()) {
    for (const std::string& key : ini.ReadSection(section)) {
      (void)ini.ReadString(section, key, "");
      (void)ini.ReadInteger(section, key, 0);
      (void)ini.ReadFloat(section, key, 0);
    }
    (void)ini.ReadSectionValues(section);
  }
  if (ini.WriteInteger("CONFIG", "AutoSave", 3) && ini.ReadInteger("CONFIG", "AutoSave", 0) != 3) std::abort();
  ini.EraseSection("CONFIG");
  return 0;
}
