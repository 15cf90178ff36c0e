#include "shell/dialogs/font_name_filters.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

std::vector<std::string> Names(const std::vector<TFontListEntry>& list) {
  std::vector<std::string> names;
  for (const auto& f : list) names.push_back(f.Name);
  return names;
}

constexpr uint32_t kJapaneseCharset = 128u << 16;
constexpr uint32_t kSymbolCharset = 2u << 16;

const std::vector<TFontListEntry> kFonts = {
    {"@Gothic", kFontTypeTrueType | kFontFixedPitch | kJapaneseCharset},
    {"Arial", kFontTypeTrueType},
    {"Courier", kFontTypeRaster | kFontFixedPitch},
    {"Gothic", kFontTypeTrueType | kFontFixedPitch | kJapaneseCharset},
    {"Modern", kFontVector},
    {"PrinterOnly", kFontTypeDevice | kFontFixedPitch | kFontPrinterOnly | kFontOnPrinter},
    {"Symbol", kFontTypeTrueType | kSymbolCharset},
};

TEST(FontAttributes, FromTheFlagWord) {
  EXPECT_EQ(FontAttributes(kFonts[0]),
            (TFontNameFilters{fnfTrueType, fnfFixedPitch, fnfJapanese, fnfLyingFont}));
  EXPECT_EQ(FontAttributes(kFonts[4]), (TFontNameFilters{fnfVector}));
  EXPECT_EQ(FontAttributes(kFonts[5]), (TFontNameFilters{fnfDevice, fnfFixedPitch, fnfPrinter}));
  EXPECT_EQ(FontAttributes(kFonts[6]), (TFontNameFilters{fnfTrueType, fnfSymbolFont}));
}

TEST(FillFontList, FixedPitchBoxWithDefaultCollectFilters) {
  // A proportional TrueType font and a vertical font are left out.
  auto list = FillFontList(kFonts, {}, {}, TFontNameFilters::AllButLying(), {fnfFixedPitch});
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Courier", "Gothic", "PrinterOnly"}));
}

TEST(FillFontList, RulesOfCollectAndExclusive) {
  struct Case {
    const char* name;
    TFontNameFilters collect, exclusive;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"DefaultsListAllButVertical", TFontNameFilters::AllButLying(), {},
       {"Arial", "Courier", "Gothic", "Modern", "PrinterOnly", "Symbol"}},
      {"AttributeNotCollected", {fnfTrueType, fnfRaster, fnfVector, fnfDevice, fnfFixedPitch},
       {}, {"Arial", "Courier", "Modern"}},
      {"KindNotCollected", {fnfTrueType, fnfFixedPitch, fnfJapanese, fnfSymbolFont, fnfPrinter},
       {}, {"Arial", "Gothic", "Symbol"}},
      {"TrueTypeOnly", TFontNameFilters::AllButLying(), {fnfTrueType},
       {"Arial", "Gothic", "Symbol"}},
      {"PrinterCountsForPrinterOnlyFonts", TFontNameFilters::AllButLying(), {fnfPrinter},
       {"PrinterOnly"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Names(FillFontList(kFonts, {}, {}, c.collect, c.exclusive)), c.expected) << c.name;
}

TEST(FillFontList, VisibleNamesAlwaysListedInvisibleNever) {
  std::vector<std::string> visible, invisible = {"arial"};
  AddFontNameExclusive(invisible, visible, "Courier");
  AddFontNameExclusive(visible, invisible, "ARIAL");
  AddFontNameExclusive(visible, invisible, "@gothic");
  EXPECT_EQ(visible, (std::vector<std::string>{"ARIAL", "@gothic"}));
  EXPECT_EQ(invisible, (std::vector<std::string>{"Courier"}));
  auto list = FillFontList(kFonts, visible, invisible, TFontNameFilters::AllButLying(),
                           {fnfFixedPitch});
  EXPECT_EQ(Names(list), (std::vector<std::string>{"@Gothic", "Arial", "Gothic", "PrinterOnly"}));
}

TEST(NewExclusiveFilters, ANewKindReplacesTheOtherKinds) {
  TFontNameFilters current{fnfTrueType, fnfFixedPitch};
  EXPECT_EQ(NewExclusiveFilters(current, {fnfTrueType, fnfRaster, fnfFixedPitch}),
            (TFontNameFilters{fnfRaster, fnfFixedPitch}));
  // No new kind: the set is taken as given.
  EXPECT_EQ(NewExclusiveFilters(current, {fnfTrueType, fnfJapanese}),
            (TFontNameFilters{fnfTrueType, fnfJapanese}));
}

}  // namespace
}  // namespace qz
