// The font-name box and the input box at the mouse, alone and on the real
// main window: the text tab's font box lists fixed-pitch families and sets
// the base font; the grid and scale buttons ask next to the pointer.
#include "shell/window/small_components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appstate/settings_state.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

constexpr uint32_t kJapanese = 128u << 16;

std::vector<TFontListEntry> Families() {
  return BuildFontList({{"Mono", kFontTypeTrueType | kFontFixedPitch},
                        {"Sans", kFontTypeTrueType},
                        {"@Gothic", kFontTypeTrueType | kFontFixedPitch | kJapanese},
                        {"Gothic", kFontTypeTrueType | kFontFixedPitch | kJapanese},
                        {"gothic", kFontTypeTrueType},
                        {"Bitmap", kFontTypeRaster | kFontFixedPitch}});
}

TEST(FontNameComboBox, FiltersKeepTheValueAndFallBackToTheFirst) {
  const std::vector<TFontListEntry> fonts = Families();
  ASSERT_EQ(fonts.size(), 5u) << "a name equal to the one before (ignoring case) is left out";
  EXPECT_EQ(fonts.front().Name, "@Gothic");

  TFontNameComboBox box(nullptr);
  box.SetSource(fonts);
  EXPECT_EQ(box.Items().Count(), 4) << "a vertical (@) font is not collected by default";
  box.SetExclusiveFilters({fnfFixedPitch});
  std::vector<std::string> names;
  for (int i = 0; i < box.Items().Count(); ++i) names.push_back(box.Items()[i]);
  EXPECT_EQ(names, (std::vector<std::string>{"Bitmap", "Gothic", "Mono"})) << "no proportional font";

  std::string changed;
  box.OnValueChange = [&](const std::string& v) { changed = v; };
  box.SetValue("Mono");
  EXPECT_EQ(box.Value(), "Mono");
  EXPECT_EQ(changed, "Mono");
  box.SetValue("Sans");
  EXPECT_EQ(box.Value(), "Bitmap") << "a name not listed selects the first item";
  // Only TrueType: the raster font goes, the value comes back to the first left.
  box.SetExclusiveFilters({fnfFixedPitch, fnfTrueType});
  EXPECT_EQ(box.Items().Count(), 2);
  EXPECT_EQ(box.Value(), "Gothic");
  // A name always shown is listed whatever the filters; never shown wins back.
  box.AddVisibleFontName("Sans");
  EXPECT_GE(box.Items().IndexOf("Sans"), 0);
  box.AddInvisibleFontName("Sans");
  EXPECT_LT(box.Items().IndexOf("Sans"), 0);
  box.AddInvisibleFontName("Mono");
  EXPECT_EQ(box.Items().Count(), 1);
  EXPECT_EQ(box.Value("fallback"), "Gothic");
}

class SmallComponentsWindowTest : public testing_support::ProgramWindowTest {};

TEST_F(SmallComponentsWindowTest, TextTabFontBoxSetsTheBaseFont) {
  auto* box = dynamic_cast<TFontNameComboBox*>(FindMainComponent(form(), "FontComboBox"));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(dynamic_cast<platform::ToolBar*>(box->Parent()), nullptr);
  EXPECT_EQ(box->Parent()->Name(), "TextTabToolBar");
  if (box->Items().Count() == 0) GTEST_SKIP() << "no fixed-pitch font installed";
  EXPECT_EQ(form().FontComboBoxValue, box->Value());
  const int last = box->Items().Count() - 1;
  box->Select(last);
  EXPECT_EQ(form().FontComboBoxValue, box->Items()[last]);
}

// New texts keep "standard font" (no font name of their own) while the
// user has not chosen another face: after a start with the installed fonts
// (the Windows face is listed as its stand-in), and on a machine whose
// families lack the face (the families below), where the box still shows
// it chosen instead of falling to its first family.
TEST_F(SmallComponentsWindowTest, NewTextsKeepTheStandardFontUntilAnotherFaceIsChosen) {
  auto* box = dynamic_cast<TFontNameComboBox*>(FindMainComponent(form(), "FontComboBox"));
  ASSERT_NE(box, nullptr);
  const std::string standard = Settings().FontCombo;
  ASSERT_FALSE(standard.empty());
  dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), "FileNewButton"))->Click();
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  auto newText = [&](const char* text) {
    const std::int32_t i = doc->AddText(0, 10, 10, 0, 3.5, text, form().FontComboBoxValue, 0, 0);
    EXPECT_GE(i, 0);
    return doc->Elements[static_cast<std::size_t>(i)].Str2;
  };
  EXPECT_EQ(form().FontComboBoxValue, standard);
  EXPECT_EQ(newText("installed"), -1) << "standard font";

  // The box set up as at a start, from families without the face.
  box->SetSource(Families());
  box->SetValue(standard);
  EXPECT_EQ(box->Value(), standard);
  EXPECT_EQ(form().FontComboBoxValue, standard);
  EXPECT_EQ(newText("missing"), -1) << "standard font";

  // A face the user chooses is kept by name.
  box->Select(box->Items().IndexOf("Mono"));
  EXPECT_EQ(form().FontComboBoxValue, "Mono");
  EXPECT_EQ(doc->ElementString(newText("chosen")), "Mono");
}

TEST_F(SmallComponentsWindowTest, GridAndScaleAskNextToThePointer) {
  dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), "FileNewButton"))->Click();
  platform::Application::ProcessMessages();
  platform::Screen::SetCursorPos({300, 200});
  for (const char* name : {"GridButton", "ScaleButton"}) {
    SCOPED_TRACE(name);
    responder().Reset();
    responder().QueueDialogCancel();
    dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), name))->Click();
    ASSERT_EQ(responder().input_queries.size(), 1u);
    EXPECT_TRUE(responder().input_queries[0].placed);
    EXPECT_EQ(responder().input_queries[0].position.x, 300);
    EXPECT_EQ(responder().input_queries[0].position.y, 200);
  }
}

}  // namespace
}  // namespace qz
