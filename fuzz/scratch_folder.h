#pragma once
// A scratch folder for a fuzz target's files, made once per run. Saves sync
// their file and folder, so memory-backed /dev/shm is used where it exists.
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz_support {

/// A new folder "<base>/<name>-XXXXXX"; the program ends when none can be made.
inline std::string MakeScratchFolder(const char* name) {
  const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string templ = base + "/" + name + "-XXXXXX";
  if (!::mkdtemp(templ.data())) std::abort();
  return templ;
}

}  // namespace fuzz_support
