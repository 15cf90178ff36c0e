#include "platform/font_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text_cp932.h"

namespace platform {
namespace {

const FontListEntry* Find(const std::vector<FontListEntry>& list, const std::string& name, bool alias = false) {
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const FontListEntry& e) { return e.name == name && e.alias == alias; });
  return it == list.end() ? nullptr : &*it;
}

TEST(FontList, CarriesTheFlagsFontListsFilterOn) {
  const auto list = EnumerateFonts();
  struct Row {
    const char* name;  // as listed, UTF-8
    bool fixed, japanese;
  };
  for (const Row& row : {Row{"IPAゴシック", true, true}, Row{"IPA Pゴシック", false, true},
                         Row{"DejaVu Sans Mono", true, false}, Row{"DejaVu Sans", false, false}}) {
    const FontListEntry* e = Find(list, Jp(row.name));
    ASSERT_NE(e, nullptr) << row.name;
    EXPECT_TRUE(e->true_type) << row.name;
    EXPECT_EQ(e->fixed_pitch, row.fixed) << row.name;
    EXPECT_EQ(e->japanese, row.japanese) << row.name;
    EXPECT_FALSE(e->file.empty());
  }
  // One entry per family, the regular face.
  EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const FontListEntry& e) { return e.family == "DejaVu Sans"; }), 1);
  EXPECT_EQ(Find(list, "DejaVu Sans")->file.filename(), "DejaVuSans.ttf");
}

TEST(FontList, ListsTheWindowsJapaneseNamesAsTheirStandIns) {
  const auto list = EnumerateFonts();
  const FontListEntry* gothic = Find(list, Jp("ＭＳ ゴシック"), true);
  ASSERT_NE(gothic, nullptr);
  EXPECT_EQ(gothic->family, "IPAGothic");
  EXPECT_TRUE(gothic->fixed_pitch);
  EXPECT_TRUE(gothic->japanese);
  const FontListEntry* pmincho = Find(list, Jp("ＭＳ Ｐ明朝"), true);
  ASSERT_NE(pmincho, nullptr);
  EXPECT_EQ(pmincho->family, "IPAPMincho");
  EXPECT_FALSE(pmincho->fixed_pitch);
}

}  // namespace
}  // namespace platform
