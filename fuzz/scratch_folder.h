#pragma once
// A scratch folder for a fuzz target's files, made once per run and removed
// with its contents when the run ends (libFuzzer ends a run through exit()).
// Saves sync their file and folder, so memory-backed /dev/shm is used where
// it exists; the temporary folder ($TMPDIR, else /tmp) otherwise.
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace fuzz_support {

inline std::vector<std::string>& ScratchFolders() {
  static auto* folders = new std::vector<std::string>;
  return *folders;
}

/// A new folder "<base>/<name>-XXXXXX"; the program ends when none can be made.
inline std::string MakeScratchFolder(const char* name) {
  std::string base = "/dev/shm";
  if (::access(base.c_str(), W_OK) != 0) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::string templ = base + "/" + name + "-XXXXXX";
  if (!::mkdtemp(templ.data())) std::abort();
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit([] {
      std::error_code ec;
      for (const auto& f : ScratchFolders()) std::filesystem::remove_all(f, ec);
    });
  });
  ScratchFolders().push_back(templ);
  return templ;
}

}  // namespace fuzz_support
