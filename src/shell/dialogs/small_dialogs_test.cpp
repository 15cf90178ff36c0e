// The small dialogs through the real main window: Help > About and the
// drawing information (SpecButton) open from their menu item and button and
// close with OK and Cancel; the drawing information reads and writes the
// active drawing's title, author, dates and memo.
#include "shell/dialogs/small_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "appstate/dialog_seams.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/keys.h"
#include "platform/menus.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

class SmallDialogsTest : public testing_support::ProgramWindowTest {
 protected:
  void Idle() { platform::Application::ProcessMessages(); }
  template <class T>
  static T* In(platform::Form& f, const char* name) {
    return dynamic_cast<T*>(f.FindComponent(name));
  }
  platform::ToolButton* SpecButton() {
    return dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), "SpecButton"));
  }
  TMDIChild& NewDrawing() {
    dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), "FileNewButton"))->Click();
    Idle();
    return dynamic_cast<TDrawingWindow*>(form().ActiveMDIChild())->Document();
  }
};

TEST_F(SmallDialogsTest, AboutBoxOpensFromTheHelpMenuAndClosesWithOk) {
  auto* item = dynamic_cast<platform::MenuItem*>(FindMainComponent(form(), "HelpAboutItem"));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->Enabled());
  std::string version, caption;
  responder().QueueModal([&](platform::Form& f) {
    caption = f.Caption();
    version = In<platform::Label>(f, "VersionLabel")->Caption();
    auto* ok = In<platform::Button>(f, "OkButton");
    EXPECT_TRUE(ok->Default());
    EXPECT_TRUE(ok->Cancel()) << "Esc closes the box too";
    ok->Click();
    return platform::mrNone;
  });
  item->Click();
  ASSERT_EQ(responder().modal_forms.size(), 1u);
  EXPECT_EQ(responder().modal_forms[0], "AboutDlg");
  EXPECT_EQ(caption, form().TitleText);
  EXPECT_NE(version.find(form().VersionText), std::string::npos);
  EXPECT_FALSE(form().VersionText.empty());
}

TEST_F(SmallDialogsTest, DrawingInformationWithoutADrawingOnlyBeeps) {
  ASSERT_TRUE(SpecButton()->Enabled());
  responder().Reset();
  SpecButton()->Click();
  EXPECT_EQ(responder().beeps, 1);
  EXPECT_TRUE(responder().modal_forms.empty());
}

TEST_F(SmallDialogsTest, DrawingInformationShowsAndStoresTheDrawingsHeader) {
  TMDIChild& doc = NewDrawing();
  DrawingSpec::SetFieldText(doc.Header.Title, sizeof doc.Header.Title, "Bracket");
  doc.Header.CreateDate = 0;              // no date
  doc.Header.UpdateDate = 45292;          // 2024-01-01
  doc.Modified = 0;

  // What the dialog shows; Cancel changes nothing.
  responder().QueueModal([&](platform::Form& f) {
    EXPECT_EQ(f.Caption(), platform::Jp("図面情報"));
    EXPECT_EQ(In<platform::Label>(f, "TitleLabel")->Caption(), platform::Jp("題名"));
    EXPECT_EQ(In<platform::Edit>(f, "Title")->Text(), "Bracket");
    EXPECT_EQ(In<platform::Edit>(f, "MakeDate")->Text(), "") << "a creation date of 0 shows empty";
    EXPECT_EQ(In<platform::Edit>(f, "UpDate")->Text(), "2024/01/01");
    In<platform::Edit>(f, "Title")->SetText("changed");
    In<platform::Button>(f, "BitBtn1")->Click();
    return platform::mrNone;
  });
  SpecButton()->Click();
  EXPECT_EQ(responder().modal_forms.back(), "SpecDlg");
  EXPECT_EQ(DrawingSpec::FieldText(doc.Header.Title, sizeof doc.Header.Title), "Bracket");
  EXPECT_EQ(doc.Modified, 0);

  // Escape in a box closes it without a change as well.
  responder().QueueModal([&](platform::Form& f) {
    In<platform::Edit>(f, "Title")->SetText("changed");
    In<platform::Edit>(f, "Title")->KeyDown(platform::VK_ESCAPE, 0);
    return platform::mrNone;
  });
  SpecButton()->Click();
  EXPECT_EQ(DrawingSpec::FieldText(doc.Header.Title, sizeof doc.Header.Title), "Bracket");

  // OK: a 120-byte title keeps 99 bytes, an empty date stays 0, a date is
  // read year/month/day, an impossible one stores 0, the memo's lines end
  // with CR LF, and the drawing is modified.
  const std::string longTitle(120, 'T');
  responder().QueueModal([&](platform::Form& f) {
    In<platform::Edit>(f, "Title")->SetText(longTitle);
    In<platform::Edit>(f, "Name")->SetText("K. Sato");
    In<platform::Edit>(f, "MakeDate")->SetText("2023/02/29");
    In<platform::Edit>(f, "UpDate")->SetText("2024/03/15");
    In<platform::Memo>(f, "Memo")->SetAllText("first\r\nsecond");
    In<platform::Button>(f, "BitBtn2")->Click();
    return platform::mrNone;
  });
  SpecButton()->Click();
  EXPECT_EQ(DrawingSpec::FieldText(doc.Header.Title, sizeof doc.Header.Title), std::string(99, 'T'));
  EXPECT_EQ(DrawingSpec::FieldText(doc.Header.Author, sizeof doc.Header.Author), "K. Sato");
  EXPECT_EQ(doc.Header.CreateDate, 0) << "2023 has no 29 February";
  EXPECT_EQ(doc.Header.UpdateDate, 45366);
  EXPECT_EQ(DrawingSpec::FieldText(doc.Header.Memo, sizeof doc.Header.Memo), "first\r\nsecond\r\n");
  EXPECT_EQ(doc.Modified, 1);

  // Today fills its date box.
  std::string today;
  responder().QueueModal([&](platform::Form& f) {
    In<platform::Button>(f, "MakeDateNow")->Click();
    today = In<platform::Edit>(f, "MakeDate")->Text();
    In<platform::Button>(f, "BitBtn1")->Click();
    return platform::mrNone;
  });
  SpecButton()->Click();
  EXPECT_GT(SpecDateValue(today), 45000);
}

TEST(TaperAngle, AngleWhoseTangentIsTheOffsetOverTheHeight) {
  std::string deg, dms;
  ASSERT_TRUE(TaperAngleTexts(10, 0.2, 0.1, deg, dms));
  EXPECT_EQ(deg, "0.57293870\xDF");
  EXPECT_EQ(dms, "0\xDF" "34" + platform::Jp("′") + "22.6" + platform::Jp("″"));
  std::string deg2, dms2;
  ASSERT_TRUE(TaperAngleTexts(10, 0.1, 0.2, deg2, dms2));
  EXPECT_EQ(deg2, deg) << "the sign of O - C does not matter";
  ASSERT_TRUE(TaperAngleTexts(1, 2, 1, deg2, dms2));
  EXPECT_EQ(deg2, "45.00000000\xDF");
  for (const auto& [t, o, c] : {std::tuple{0.0, 1.0, 2.0}, {1.0, 0.0, 2.0}, {1.0, 2.0, 0.0}})
    EXPECT_FALSE(TaperAngleTexts(t, o, c, deg2, dms2));
}

TEST_F(SmallDialogsTest, TaperAngleDialogKeepsItsResultsWhenAnInputIsCleared) {
  ASSERT_TRUE(DialogSeams().TaperAngle);
  responder().QueueModal([&](platform::Form& f) {
    EXPECT_EQ(f.Caption(), platform::Jp("共取り角度計算"));
    EXPECT_EQ(In<platform::Label>(f, "Label1")->Caption(), platform::Jp("ワーク高さ（Ｔ）"));
    In<platform::Edit>(f, "Edit1")->SetText("10");
    In<platform::Edit>(f, "Edit2")->SetText("0.2");
    In<platform::Edit>(f, "Edit3")->SetText("0.1");
    EXPECT_EQ(In<platform::Edit>(f, "Edit4")->Text(), "0.57293870\xDF");
    In<platform::Edit>(f, "Edit3")->SetText("");
    EXPECT_EQ(In<platform::Edit>(f, "Edit4")->Text(), "0.57293870\xDF") << "a cleared input leaves the results";
    In<platform::Edit>(f, "Edit3")->SetText("abc");
    EXPECT_EQ(In<platform::Edit>(f, "Edit4")->Text(), "0.57293870\xDF") << "so does a text that is no number";
    In<platform::Button>(f, "BitBtn2")->Click();
    return platform::mrNone;
  });
  DialogSeams().TaperAngle();
  EXPECT_EQ(responder().modal_forms.back(), "AnglCalcDlg");
  // The inputs stay for the next time.
  responder().QueueModal([&](platform::Form& f) {
    EXPECT_EQ(In<platform::Edit>(f, "Edit1")->Text(), "10");
    return platform::mrCancel;
  });
  DialogSeams().TaperAngle();
}

TEST_F(SmallDialogsTest, MultiTextDialogGivesBackTheTextAndAlignmentOnOkOnly) {
  std::vector<std::string> lines = {"first", "second"};
  int alignment = 1;
  responder().QueueModal([&](platform::Form& f) {
    EXPECT_TRUE(In<platform::ToolButton>(f, "SpeedButton2")->Down()) << "the button of the alignment is down";
    EXPECT_EQ(In<platform::Memo>(f, "Memo")->AllText(), "first\r\nsecond");
    In<platform::ToolButton>(f, "SpeedButton3")->Click();
    In<platform::Button>(f, "ClearButton")->Click();
    EXPECT_EQ(In<platform::Memo>(f, "Memo")->AllText(), "");
    In<platform::Memo>(f, "Memo")->SetAllText("A\r\nB\r\nC");
    In<platform::Button>(f, "CancelButton")->Click();
    return platform::mrNone;
  });
  EXPECT_FALSE(RunMultiTextDialog(lines, alignment));
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(alignment, 1);
  responder().QueueModal([&](platform::Form& f) {
    In<platform::ToolButton>(f, "SpeedButton1")->Click();
    In<platform::Memo>(f, "Memo")->SetAllText("A\r\nB");
    In<platform::Button>(f, "OkButton")->Click();
    return platform::mrNone;
  });
  EXPECT_TRUE(RunMultiTextDialog(lines, alignment));
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(alignment, 0);
}

TEST(SpecDates, TextAndValueRoundTrip) {
  struct Case {
    double days;
    const char* text;
  } const cases[] = {{2, "1900/01/01"}, {45292, "2024/01/01"}, {45351, "2024/02/29"}, {2958465, "9999/12/31"}};
  for (const Case& c : cases) {
    EXPECT_EQ(SpecDateText(c.days), c.text);
    EXPECT_EQ(SpecDateValue(c.text), c.days);
  }
  EXPECT_EQ(SpecDateText(0), "");
  EXPECT_EQ(SpecDateText(1), "") << "before 1900";
  for (const char* bad : {"", "____/__/__", "2024/13/01", "2024/00/10", "2023/02/29", "2024/01/01x", "abc"})
    EXPECT_EQ(SpecDateValue(bad), 0) << bad;
}

}  // namespace
}  // namespace qz
