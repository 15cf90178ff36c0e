// The dimension edit dialog's symbol buttons on texts that hold kanji.
#include "commands/dimension/dim_edit_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/std_controls.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

using platform::Jp;

// "ﾟ" is the byte 0xDF, also the second byte of 午 (0x8C 0xDF), 近 and 過;
// "±" (0x81 0x7D) and "φ" are double-byte. A button takes its symbol
// away where the text holds it as a character, else adds it.
TEST(DimEditDialogSymbols, ButtonsFindTheirSymbolByCharacterNotByByte) {
  struct Case {
    const char* name;
    const char* button;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"degree after a kanji with trail 0xDF", "DoAdd", "午前45", "午前45ﾟ"},
      {"degree taken away, kanji kept", "DoAdd", "近45ﾟ", "近45"},
      {"degree among several such kanji", "DoAdd", "過近午30", "過近午30ﾟ"},
      {"plus-minus added", "PulusMinusAdd", "近10", "近10±"},
      {"plus-minus taken away", "PulusMinusAdd", "近10±", "近10"},
      {"diameter in front", "PieAdd", "過10", "φ過10"},
      {"diameter taken away", "PieAdd", "φ過10", "過10"},
  };
  TDimEditDlg dialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.DimText->SetText(Jp(c.before));
    auto* b = dynamic_cast<platform::Button*>(dialog.FindComponent(c.button));
    ASSERT_NE(b, nullptr);
    b->Click();
    EXPECT_EQ(platform::Cp932ToUtf8(dialog.DimText->Text()), c.after);
  }
}

}  // namespace
}  // namespace qz
