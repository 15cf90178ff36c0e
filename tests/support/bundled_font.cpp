#include "support/bundled_font.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app_fonts.h"
#include "platform/font_map.h"

namespace qz::testing {

namespace {
// Registered once per process; Qt and fontconfig keep it to the end.
const std::string& LoadedFamily() {
  static const std::string family = platform::AddApplicationFont(
      std::filesystem::path(QZ_SOURCE_DIR) / "tests/support/fonts/Mplus1Code-Regular.otf");
  return family;
}
}  // namespace

BundledFont::BundledFont() : family_(LoadedFamily()) {
  if (family_.empty()) {
    ADD_FAILURE() << "the bundled test font tests/support/fonts/Mplus1Code-Regular.otf did not load";
    return;
  }
  platform::SetFontOverride(family_);
}

BundledFont::~BundledFont() { platform::SetFontOverride(""); }

}  // namespace qz::testing
