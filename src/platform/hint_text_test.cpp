// Hints of two parts: the short part before the first "|", the long part
// after it, found by character (the second byte of "ポ", 0x83 0x7C, is no
// bar); and the hint under the pointer with its change handler.
#include "platform/hint_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/application.h"
#include "platform/text_cp932.h"

namespace platform {
namespace {

TEST(HintText, ShortAndLongPartsSplitAtTheFirstBarCharacter) {
  struct Case {
    const char* hint;
    const char* short_part;
    const char* long_part;
  } const cases[] = {
      {"保存|現在のファイルを保存", "保存", "現在のファイルを保存"},
      {"ポスト編集", "ポスト編集", "ポスト編集"},             // 0x7C inside a character
      {"ポスト|ポスト編集", "ポスト", "ポスト編集"},
      {"a|b|c", "a", "b|c"},
      {"|long", "", "long"},
      {"short|", "short", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const std::string hint = Jp(c.hint);
    EXPECT_EQ(GetShortHint(hint), Jp(c.short_part)) << c.hint;
    EXPECT_EQ(GetLongHint(hint), Jp(c.long_part)) << c.hint;
  }
}

TEST(HintText, AChangeOfTheHintUnderThePointerCallsTheHandlerOnce) {
  Application::Reset();
  int calls = 0;
  SetOnApplicationHint([&] { ++calls; });
  SetApplicationHint("long");
  SetApplicationHint("long");
  EXPECT_EQ(ApplicationHint(), "long");
  EXPECT_EQ(calls, 1);
  SetApplicationHint("");
  EXPECT_EQ(calls, 2);
  Application::Reset();
  SetApplicationHint("after the reset");
  EXPECT_EQ(calls, 2) << "the reset drops the handler";
  Application::Reset();
}

}  // namespace
}  // namespace platform
