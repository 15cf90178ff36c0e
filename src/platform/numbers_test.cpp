// Number text under a decimal-comma locale: the module's formatting and
// reading are those of the C library in the "C" locale (the oracle here),
// whatever LC_NUMERIC says.
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <string>

namespace platform {
namespace {

// LC_NUMERIC set to `name` while the object lives; the old one comes back.
class NumericLocale {
 public:
  explicit NumericLocale(const char* name) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = old ? old : "C";
    ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// printf in the "C" locale, whatever the process's locale is.
std::string CPrintf(const char* format, int precision, double v) {
  const locale_t old = uselocale(CLocale());
  char buf[512];
  std::snprintf(buf, sizeof buf, format, precision, v);
  uselocale(old);
  return buf;
}

const double kValues[] = {0.0,     -0.0,   1.0,       -1.5,        0.1 + 0.2, 10.0,   123456.789,
                          1e-7,    1e15,   -2.5e300,  4.9e-324,    0.000125,  0.5,    2.5,
                          1e21,    99.995, -0.0004999, 1.0 / 3.0,  1e100,     65536.0};

TEST(NumbersTest, FormattingIsPrintfsInTheCLocaleUnderACommaLocale) {
  const NumericLocale comma("de_DE.UTF-8");
  if (!comma.ok()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps makes it)";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the locale's printf writes a comma";
  for (double v : kValues) {
    SCOPED_TRACE(v);
    for (int p : {0, 1, 3, 5, 12, 15, 17}) {
      EXPECT_EQ(FormatFixed(v, p), CPrintf("%.*f", p, v)) << p;
      EXPECT_EQ(FormatFixed(static_cast<long double>(v), p), CPrintf("%.*f", p, v)) << p;
      EXPECT_EQ(FormatGeneral(v, p), CPrintf("%.*g", p, v)) << p;
      EXPECT_EQ(FormatGeneral(v, p, true), CPrintf("%.*G", p, v)) << p;
      EXPECT_EQ(FormatScientific(v, p), CPrintf("%.*e", p, v)) << p;
      EXPECT_EQ(FormatScientific(v, p, true), CPrintf("%.*E", p, v)) << p;
    }
    double back = 1;
    ASSERT_TRUE(ParseWholeNumber(FormatShortest(v), back));
    EXPECT_EQ(back, v);
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
  EXPECT_EQ(FormatFixed(std::nan(""), 3), CPrintf("%.*f", 3, std::nan("")));
  EXPECT_EQ(FormatGeneral(-HUGE_VAL, 6), CPrintf("%.*g", 6, -HUGE_VAL));
}

TEST(NumbersTest, ReadingIsStrtodsInTheCLocaleUnderACommaLocale) {
  const NumericLocale comma("de_DE.UTF-8");
  if (!comma.ok()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps makes it)";
  const char* texts[] = {"1.5",     "  -2.25x", "+3",    "1,5",    ".25",    "5.",     "1e3",  "1E-3 ",
                         "-.5e+2",  "0x1A",     "0x",    "0x1p4",  "inf",    "-Infinity", "nan", "1e400",
                         "-1e400",  "1e-400",   "4e-320", "",      " ",      "-",      "+-1",  "e5",
                         "\t7\n",   "12abc",    ".",     "-.e1",   "1.2.3",  "00012.50"};
  for (const char* t : texts) {
    SCOPED_TRACE(std::string("\"") + t + "\"");
    char* end = nullptr;
    const double want = strtod_l(t, &end, CLocale());
    double got = 99;
    const size_t used = ParseNumberPrefix(t, got);
    EXPECT_EQ(used, static_cast<size_t>(end - t));
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(got, want);
    EXPECT_EQ(ParseNumberOrZero(t) == want || std::isnan(want), true);
  }
  double v = 0;
  EXPECT_TRUE(ParseWholeNumber("-12.5e1", v));
  EXPECT_EQ(v, -125);
  for (const char* t : {"1,5", " 1.5", "1.5 ", "", "1.5x"}) EXPECT_FALSE(ParseWholeNumber(t, v)) << t;
  bool range = false;
  ParseNumberPrefix("1e999", v, &range);
  EXPECT_TRUE(range);
  ParseNumberPrefix("1.5", v, &range);
  EXPECT_FALSE(range);
}

}  // namespace
}  // namespace platform
