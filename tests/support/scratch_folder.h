#pragma once
// A fresh, empty folder of the test's own under the temporary folder, removed
// with everything in it when the object goes (unless kept). Names are unique
// per process and call (mkdtemp), so tests running side by side never share
// a file.
#include <filesystem>
#include <string>

namespace qz::testing {

class ScratchFolder {
 public:
  /// `stem` names the folder for people looking at /tmp ("qz-<stem>-XXXXXX").
  explicit ScratchFolder(const std::string& stem = "test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// A path inside the folder.
  std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }
  /// The folder stays when the object goes: for what a failed check leaves
  /// for a person to look at (the check names the path).
  void Keep() { keep_ = true; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

}  // namespace qz::testing
