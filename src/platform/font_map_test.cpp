#include "platform/font_map.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text_cp932.h"

namespace platform {
namespace {

struct MapCase {
  const char* windows_name;  // UTF-8
  std::vector<std::string> families;  // acceptable stand-ins
};

class FontMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(FontMap, WindowsNamesResolveToInstalledFonts) {
  const MapCase& mc = GetParam();
  const ResolvedFont r = ResolveFontName(Jp(mc.windows_name));
  ASSERT_TRUE(r.found) << mc.windows_name;
  EXPECT_NE(std::find(mc.families.begin(), mc.families.end(), r.family), mc.families.end())
      << mc.windows_name << " -> " << r.family;
  EXPECT_TRUE(std::filesystem::exists(r.file)) << r.file;
  EXPECT_EQ(std::string(MappedFamily(Jp(mc.windows_name))), r.family);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FontMap,
    ::testing::Values(MapCase{"ＭＳ ゴシック", {"IPAGothic"}}, MapCase{"ＭＳ 明朝", {"IPAMincho"}},
                      MapCase{"ＭＳ Ｐゴシック", {"IPAPGothic"}}, MapCase{"ＭＳ Ｐ明朝", {"IPAPMincho"}},
                      MapCase{"MS Gothic", {"IPAGothic"}},
                      // Windows face names ignore the case of letters.
                      MapCase{"ms pgothic", {"IPAPGothic"}},
                      MapCase{"Arial", {"Liberation Sans", "DejaVu Sans"}},
                      MapCase{"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
                      MapCase{"Times New Roman", {"Liberation Serif", "DejaVu Serif"}}));

TEST(FontMapFallback, UnknownNamesStillFindAFont) {
  const ResolvedFont jp = ResolveFontName(Jp("ＨＧ創英角ゴシックＵＢ"));
  ASSERT_TRUE(jp.found);
  EXPECT_EQ(jp.family, "IPAGothic") << "an unknown Japanese name falls back to the Japanese gothic";
  EXPECT_EQ(MappedFamily(Jp("ＨＧ創英角ゴシックＵＢ")), "");

  const ResolvedFont installed = ResolveFontName("DejaVu Serif");
  EXPECT_EQ(installed.family, "DejaVu Serif") << "an installed name is used as it is";

  EXPECT_TRUE(ResolveFontName("No Such Font 123").found);
  EXPECT_TRUE(ResolveFontName("").found);
}

}  // namespace
}  // namespace platform
