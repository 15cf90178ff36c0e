#include "support/reference_image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "support/scratch_folder.h"

namespace qz::testing {

namespace {
// Writes the images of a failed comparison into a scratch folder that stays,
// and answers its path for the failure message.
std::string KeepForPerson(const std::string& stem, const QImage& out, const QImage* diff) {
  ScratchFolder folder("reference-" + stem);
  if (folder.path().empty()) return "(no folder for the pictures)";
  folder.Keep();
  out.save(QString::fromStdString((folder / (stem + ".out.png")).string()));
  if (diff) diff->save(QString::fromStdString((folder / (stem + ".diff.png")).string()));
  return folder.path().string();
}
}  // namespace

void ExpectMatchesReference(const QImage& rendered, const std::filesystem::path& reference) {
  const QImage out = rendered.convertToFormat(QImage::Format_RGB32);
  const std::string stem = reference.stem().string();
  const QString ref_name = QString::fromStdString(reference.string());
  const char* update = std::getenv("QZ_UPDATE_REFERENCES");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(out.save(ref_name)) << "cannot write " << reference;
    GTEST_SKIP() << "reference image written to " << reference << "; look at it before committing it";
  }
  if (!std::filesystem::exists(reference)) {
    FAIL() << "no reference image " << reference << "; the rendered one is " << stem << ".out.png in "
           << KeepForPerson(stem, out, nullptr) << " (QZ_UPDATE_REFERENCES=1 writes it as the reference)";
  }
  const QImage ref = QImage(ref_name).convertToFormat(QImage::Format_RGB32);
  if (ref.size() != out.size()) {
    FAIL() << "the rendered image is " << out.width() << " x " << out.height() << ", the reference " << reference
           << " " << ref.width() << " x " << ref.height() << "; the rendered one is " << stem << ".out.png in "
           << KeepForPerson(stem, out, nullptr);
  }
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
  if (differing > allowed) {
    ADD_FAILURE() << differing << " pixels differ from " << reference << " (at most " << allowed
                  << "): the rendered image " << stem << ".out.png and the differing pixels in red, " << stem
                  << ".diff.png, are in " << KeepForPerson(stem, out, &diff);
  }
}

}  // namespace qz::testing
