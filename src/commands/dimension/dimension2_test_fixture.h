#pragma once
// The dimension command fixture with the angle, arc-length, coordinate and
// baseline commands installed and their texts loaded as well.
#include <string>

#include "commands/dimension/dimension_test_fixture.h"
#include "commands/dimension/install_dimension2_commands.h"
#include "support/language_texts.h"

namespace qz::testing {

class Dimension2Test : public DimensionTest {
 protected:
  void SetUp() override {
    DimensionTest::SetUp();
    InstallDimension2Commands();
    LoadLanguageTexts(MainForm->MessageTable, "dimension2");
  }
  /// String slot `slot` (1-3) of element i, in UTF-8.
  std::string Slot(int i, int slot) {
    const tgDrawBase& e = el(i);
    return platform::Cp932ToUtf8(doc().ElementString(slot == 1 ? e.Str1 : slot == 2 ? e.Str2 : e.Str3));
  }
  void ExpectOneStep(int index) {
    ASSERT_EQ(doc().UndoCount, 1);
    EXPECT_EQ(doc().UndoList[0].Op, UO_ADDED);
    EXPECT_EQ(doc().UndoList[0].Index, index);
  }
};

}  // namespace qz::testing
