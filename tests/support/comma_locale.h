#pragma once
// LC_NUMERIC set to a decimal-comma locale while the object lives (the C
// library's printf and strtod then write and read "1,5"); the previous one
// comes back after. ok() is false when the locale is not installed
// (scripts/install-deps makes de_DE.UTF-8).
#include <clocale>
#include <string>

namespace qz::testing {

class CommaLocale {
 public:
  explicit CommaLocale(const char* name = "de_DE.UTF-8") {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = old ? old : "C";
    ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  ~CommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

}  // namespace qz::testing

#define QZ_NEED_COMMA_LOCALE(guard) \
  if (!(guard).ok()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps makes it)"
