#include "support/failure_pictures.h"

#include <gtest/gtest.h>

#include <iostream>

#include "support/scratch_folder.h"

namespace qz::testing {

FailurePictures::~FailurePictures() {
  if (pictures_.empty() || !::testing::Test::HasFailure()) return;
  ScratchFolder folder(stem_);
  if (folder.path().empty()) return;
  folder.Keep();
  for (const auto& [name, picture] : pictures_)
    picture.save(QString::fromStdString((folder / (name + ".png")).string()));
  std::cerr << "pictures of the failed test: " << folder.path().string() << "\n";
}

}  // namespace qz::testing
