#include "support/reference_image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

namespace qz::testing {

void ExpectMatchesReference(const QImage& rendered, const std::filesystem::path& reference) {
  const QImage out = rendered.convertToFormat(QImage::Format_RGB32);
  const std::string stem = reference.stem().string();
  const QString ref_name = QString::fromStdString(reference.string());
  out.save(QString::fromStdString(stem + ".out.png"));  // kept as the test's artifact
  const char* update = std::getenv("QZ_UPDATE_REFERENCES");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(out.save(ref_name)) << "cannot write " << reference;
    GTEST_SKIP() << "reference image written to " << reference << "; look at it before committing it";
  }
  ASSERT_TRUE(std::filesystem::exists(reference))
      << "no reference image " << reference << "; the rendered one is " << stem
      << ".out.png (QZ_UPDATE_REFERENCES=1 writes it as the reference)";
  const QImage ref = QImage(ref_name).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(ref.size(), out.size()) << reference;
  QImage diff(out.size(), QImage::Format_RGB32);
  diff.fill(Qt::white);
  int differing = 0;
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      const QRgb a = out.pixel(x, y), b = ref.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
          std::abs(qBlue(a) - qBlue(b)) > 24) {
        ++differing;
        diff.setPixel(x, y, qRgb(255, 0, 0));
      }
    }
  }
  const int allowed = out.width() * out.height() / 200;
  if (differing > allowed) diff.save(QString::fromStdString(stem + ".diff.png"));
  EXPECT_LE(differing, allowed) << "see " << stem << ".out.png and " << stem << ".diff.png";
}

}  // namespace qz::testing
