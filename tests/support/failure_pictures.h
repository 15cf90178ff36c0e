#pragma once
// Screenshots a test takes of what it checks, for a person to look at when a
// check fails. They are held in memory; when the object goes and the running
// test has failed, they are written as PNG files into a scratch folder that
// stays, and its path is printed. A passing test writes nothing.
#include <QImage>

#include <string>
#include <utility>
#include <vector>

namespace qz::testing {

class FailurePictures {
 public:
  /// `stem` names the folder ("qz-<stem>-XXXXXX" under the temporary folder).
  explicit FailurePictures(std::string stem) : stem_(std::move(stem)) {}
  ~FailurePictures();
  FailurePictures(const FailurePictures&) = delete;
  FailurePictures& operator=(const FailurePictures&) = delete;

  /// Keeps `picture` as <name>.png should the test fail.
  void Add(const std::string& name, const QImage& picture) { pictures_.emplace_back(name, picture); }

 private:
  std::string stem_;
  std::vector<std::pair<std::string, QImage>> pictures_;
};

}  // namespace qz::testing
