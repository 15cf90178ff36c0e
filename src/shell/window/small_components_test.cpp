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

// Each row: the name in its own face with TextFontFace, the TrueType or
// the printer icon (the priority decides for a font that is both; an icon
// whose kind is not collected is not drawn), the text 20 pixels in after an
// icon, 2 without.
TEST(FontNameComboBox, RowsShowTheirOwnFaceAndTheIconOfTheirKind) {
  TFontNameComboBox box(nullptr);
  box.SetSource({{"Both", kFontTypeTrueType | kFontOnPrinter},
                 {"Bitmap", kFontTypeRaster},
                 {"Printer", kFontTypeDevice | kFontPrinterOnly | kFontOnPrinter},
                 {"Outline", kFontTypeTrueType}});
  using Icon = TFontNameComboBox::RowIcon;
  using Priority = TFontNameComboBox::IconPriority;
  struct Case {
    Priority priority;
    bool visible;
    bool printersCollected;
    Icon both, bitmap, printer, outline;
  } const cases[] = {
      {Priority::fipTrueType, true, true, Icon::TrueType, Icon::None, Icon::Printer, Icon::TrueType},
      {Priority::fipPrinter, true, true, Icon::Printer, Icon::None, Icon::Printer, Icon::TrueType},
      {Priority::fipPrinter, true, false, Icon::TrueType, Icon::None, Icon::None, Icon::TrueType},
      {Priority::fipTrueType, false, true, Icon::None, Icon::None, Icon::None, Icon::None},
  };
  for (const Case& c : cases) {
    TFontNameFilters collect = TFontNameFilters::AllButLying();
    if (!c.printersCollected) collect.Exclude(fnfPrinter);
    box.AddVisibleFontName("Printer");  // listed whatever the filters
    box.SetCollectFilters(collect);
    box.SetIconPriority(c.priority);
    box.SetIconVisible(c.visible);
    auto row = [&](const char* name) { return box.IconOfRow(box.Items().IndexOf(name)); };
    const int i = static_cast<int>(&c - cases);
    EXPECT_EQ(row("Both"), c.both) << i;
    EXPECT_EQ(row("Bitmap"), c.bitmap) << i;
    EXPECT_EQ(row("Printer"), c.printer) << i;
    EXPECT_EQ(row("Outline"), c.outline) << i;
    const int bitmap = box.Items().IndexOf("Bitmap"), outline = box.Items().IndexOf("Outline");
    EXPECT_EQ(box.TextLeftOfRow(bitmap), 2);
    EXPECT_EQ(box.TextLeftOfRow(outline), c.visible ? 20 : 2);
    EXPECT_EQ(box.ItemLookOf(outline).Icon != nullptr, c.visible);
  }
  EXPECT_EQ(box.ItemLookOf(0).Face, "") << "the box's own face until TextFontFace";
  box.SetTextFontFace(true);
  for (int i = 0; i < box.Items().Count(); ++i) EXPECT_EQ(box.ItemLookOf(i).Face, box.Items()[i]);
}

// The chosen name goes to ChangeControl's font; the row height follows its
// rules: 16 at first, never below the font's height, a lower one makes the
// font that high (12 at least), and a box taller than 6 has rows 6 less.
TEST(FontNameComboBox, ChangeControlTakesTheNameAndTheRowsKeepTheirHeightRules) {
  TFontNameComboBox box(nullptr);
  box.SetSource(Families());
  platform::Control sample(nullptr);
  box.SetChangeControl(&sample);
  box.SetValue("Mono");
  EXPECT_EQ(sample.Font().Name, "Mono");
  box.SetValue("Gothic");
  EXPECT_EQ(sample.Font().Name, "Gothic");

  platform::FontSpec font = box.Font();
  font.Size = -13;
  box.SetFont(font);
  EXPECT_EQ(box.ItemHeight(), 16);
  font.Size = -20;
  box.SetFont(font);
  EXPECT_EQ(box.ItemHeight(), 20) << "a larger font raises the rows";
  struct Case {
    int set, row, font;
  } const cases[] = {{24, 24, 20}, {18, 18, 18}, {8, 12, 12}};
  for (const Case& c : cases) {
    box.SetItemHeight(c.set);
    EXPECT_EQ(box.ItemHeight(), c.row) << c.set;
    EXPECT_EQ(-box.Font().Size, c.font) << c.set;
    EXPECT_EQ(box.RowHeight(), c.row) << c.set;
  }
  box.SetBounds(0, 0, 160, 30);
  EXPECT_EQ(box.ItemHeight(), 24);
  box.SetBounds(0, 0, 160, 6);
  EXPECT_EQ(box.ItemHeight(), 24) << "a box 6 high or less leaves the rows";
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
