// A test program for FailurePictures, run by CTest (see CMakeLists.txt and
// failure_pictures_check.sh): the passing test writes nothing; the failing
// one leaves its picture in a folder of its own and prints that folder.
#include <gtest/gtest.h>

#include <QImage>

#include "support/failure_pictures.h"

namespace {

QImage Red() {
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(qRgb(255, 0, 0));
  return img;
}

TEST(FailurePicturesCheck, Passes) {
  qz::testing::FailurePictures shots("failure-pictures-check");
  shots.Add("red", Red());
  EXPECT_EQ(Red().width(), 4);
}

TEST(FailurePicturesCheck, Fails) {
  qz::testing::FailurePictures shots("failure-pictures-check");
  shots.Add("red", Red());
  ADD_FAILURE() << "failed on purpose";
}

}  // namespace
