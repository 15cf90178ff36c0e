#include "support/scratch_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <system_error>

namespace qz::testing {

ScratchFolder::ScratchFolder(const std::string& stem) {
  std::string tmpl = (std::filesystem::temp_directory_path() / ("qz-" + stem + "-XXXXXX")).string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder from " << tmpl;
    return;
  }
  path_ = tmpl;
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty() || keep_) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace qz::testing
