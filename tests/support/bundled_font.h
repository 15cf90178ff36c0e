#pragma once
// The font that comes with the tests (tests/support/fonts, M PLUS 1 Code,
// SIL Open Font License). While a BundledFont lives, every face name the
// program asks for resolves to it, so drawn text has the same glyph pixels on
// every machine, whatever fonts are installed there.
#include <string>

namespace qz::testing {

class BundledFont {
 public:
  BundledFont();
  ~BundledFont();
  BundledFont(const BundledFont&) = delete;
  BundledFont& operator=(const BundledFont&) = delete;

  /// The font's family name ("M PLUS 1 Code"), "" when it could not be loaded
  /// (the constructor then fails the test).
  const std::string& Family() const { return family_; }

 private:
  std::string family_;
};

}  // namespace qz::testing
