// DWF drawings through the real main window: File > Open of a .dwf and the
// convert menu's DWF read, as a user does them. The sheet's own stream,
// read by the CAD library, is the expectation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cadlib/dwf/ci_dwf.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_texts.h"
#include "document/element_records.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/menus.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"
#include "shell/files/incoming_files.h"

namespace qz {
namespace {

using testing_support::ElementKinds;
using testing_support::FileOpen;

namespace fs = std::filesystem;

const std::string kDwf = QZ_SHARED_TESTDATA "/dwf/";

class DwfOpenTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
};

TEST_F(DwfOpenTest, FileOpenGivesTheFirstSheetWithItsLinesAndTexts) {
  const std::string path = kDwf + "dwf-toolkit-samples/IRD_Addition_11sheets_v0600.dwf";
  if (!fs::exists(path)) GTEST_SKIP() << "outside test files missing";
  // What the first sheet holds, read by the library.
  cadlib::TciDWFImage image;
  image.LoadFromFile(path);
  cadlib::TciDXFBlock* sheet = image.Converter()->GetLayout(0)->GetPaperSpaceBlock();
  int texts = 0;
  // (A drawing keeps no blank texts.)
  for (int i = 0; i < sheet->GetCount(); ++i)
    if (auto* t = dynamic_cast<cadlib::TciDXFText*>(sheet->GetEntity(i)))
      texts += t->Text.find_first_not_of(' ') != std::string::npos;
  ASSERT_GT(texts, 0);

  FileOpen(form(), path);
  ASSERT_EQ(form().MDIChildCount(), 1) << (responder().shown.empty() ? "" : responder().shown[0].text);
  EXPECT_TRUE(responder().shown.empty());
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Pages[0].Name, fs::path(path).filename().string());
  const auto kinds = ElementKinds(*doc);
  EXPECT_GT(kinds.count(EK_LINE) ? kinds.at(EK_LINE) : 0, 1000);
  EXPECT_EQ(kinds.count(EK_TEXT) ? kinds.at(EK_TEXT) : 0, texts);
  EXPECT_EQ(form().MRUFiles.Count(), 1);
}

TEST_F(DwfOpenTest, ConvertMenuDwfReadAndFilesThatCannotBeRead) {
  const std::string good = kDwf + "aspose-cad-java/for_layers_test.dwf";
  if (!fs::exists(good)) GTEST_SKIP() << "outside test files missing";
  auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("DWFReadItem"));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->Enabled());
  responder().QueueDialogText(good);
  platform::DialogAnswer chooser;
  chooser.result = LM_NEW_FILE;  // a new drawing
  responder().QueueDialog(chooser);
  item->Click();
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_GT(doc->ElementCount, 0);
  EXPECT_TRUE(responder().shown.empty());

  // A cut package, a DXF named .dwf and an XPS-only DWFx open nothing and
  // say why.
  const std::string cut = Path("cut.dwf");
  {
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(cut, std::ios::binary);
    out << bytes.substr(0, bytes.size() / 2);
  }
  struct Case {
    std::string path;
    std::string words;
  } cases[] = {{cut, platform::Utf8ToCp932("DWFファイルが壊れています")},
               {kDwf + "aspose-cad-java/Line_dxf_content_misnamed.dwf",
                platform::Utf8ToCp932("DWFファイルが壊れています")}};
  for (const Case& c : cases) {
    if (!fs::exists(c.path)) continue;
    SCOPED_TRACE(c.path);
    responder().Reset();
    FileOpen(form(), c.path);
    EXPECT_EQ(form().MDIChildCount(), 1);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(c.words), std::string::npos) << responder().shown[0].text;
  }
}

TEST_F(DwfOpenTest, OpenDialogOffersDwfAndDwfxAndADwfxPackageOpens) {
  const std::string w2dPackage = kDwf + "aspose-cad-java/for_layers_test.dwf";
  const std::string xpsOnly = kDwf + "aspose-cad-java/Tyrannosaurus.dwfx";
  if (!fs::exists(w2dPackage) || !fs::exists(xpsOnly)) GTEST_SKIP() << "outside test files missing";
  // The drawing filter names both, in its description and its patterns.
  responder().QueueDialogCancel();
  auto* a = dynamic_cast<platform::Action*>(form().FindComponent("AcFileOpen"));
  ASSERT_NE(a, nullptr);
  a->Execute();
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  const std::string filter = responder().file_dialogs[0].filter;
  const std::string drawings = filter.substr(0, filter.find('|', filter.find('|') + 1));
  auto count = [&drawings](const std::string& what) {
    int n = 0;
    for (std::size_t at = drawings.find(what); at != std::string::npos; at = drawings.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("*.dwf;"), 2) << drawings;
  EXPECT_EQ(count("*.dwfx;"), 2) << drawings;

  // A W2D package under a ".DWFX" name (capitals) opens like its ".dwf".
  const std::string renamed = Path("sheet.DWFX");
  fs::copy_file(w2dPackage, renamed);
  responder().Reset();
  FileOpen(form(), renamed);
  ASSERT_EQ(form().MDIChildCount(), 1) << (responder().shown.empty() ? "" : responder().shown[0].text);
  EXPECT_TRUE(responder().shown.empty());
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Pages[0].Name, "sheet.DWFX");
  EXPECT_GT(doc->ElementCount, 0);
  EXPECT_EQ(form().MRUFiles.Count(), 1);

  // An XPS-only DWFx opens nothing and says why.
  responder().Reset();
  FileOpen(form(), xpsOnly);
  EXPECT_EQ(form().MDIChildCount(), 1);
  ASSERT_EQ(responder().shown.size(), 1u);
  // Said in Japanese, and not as a damaged file.
  EXPECT_NE(responder().shown[0].text.find(platform::Utf8ToCp932("図面（W2D/W3D）がありません")), std::string::npos)
      << platform::Cp932ToUtf8(responder().shown[0].text);
  EXPECT_EQ(responder().shown[0].text.find(platform::Utf8ToCp932("壊れて")), std::string::npos);
  EXPECT_EQ(form().MRUFiles.Count(), 1);
}

TEST_F(DwfOpenTest, FileOpenOfA3DPackageGivesItsModel) {
  const std::string path = kDwf + "dwf-toolkit-samples/Arbor_Press_3D_v0601.dwf";
  if (!fs::exists(path)) GTEST_SKIP() << "outside test files missing";
  FileOpen(form(), path);
  ASSERT_EQ(form().MDIChildCount(), 1) << (responder().shown.empty() ? "" : responder().shown[0].text);
  EXPECT_TRUE(responder().shown.empty());
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  const auto kinds = ElementKinds(*doc);
  // The stream's own lines, in the segments' blocks.
  EXPECT_GT(kinds.count(EK_LINE) ? kinds.at(EK_LINE) : 0, 1000);
}


// While a DWF package is read, the status bar's prompt panel says so with
// the percentage read, from 0 % to 100 % over all its sheets, and the text
// goes once the drawing is open.
TEST_F(DwfOpenTest, FileOpenShowsTheReadingsProgressInTheStatusBar) {
  const std::string path = kDwf + "dwf-toolkit-samples/IRD_Addition_11sheets_v0600.dwf";
  if (!fs::exists(path)) GTEST_SKIP() << "outside test file missing: " << path;
  MainWindowControls* c = MainControls();
  ASSERT_NE(c, nullptr);
  platform::StatusPanel* prompt = c->StatusBar->Panels()[1];
  std::vector<std::string> shown;
  auto keep = c->StatusBar->invalidate_hook;
  c->StatusBar->invalidate_hook = [&] {
    if (shown.empty() || shown.back() != prompt->Text()) shown.push_back(prompt->Text());
    if (keep) keep();
  };
  FileOpen(form(), path);
  c->StatusBar->invalidate_hook = keep;
  ASSERT_EQ(form().MDIChildCount(), 1);
  const std::string reading = platform::Jp("図面を読み込んでいます");
  std::vector<int> percents;
  for (const std::string& s : shown)
    if (s.rfind(reading + " ", 0) == 0) percents.push_back(std::stoi(s.substr(reading.size() + 1)));
  ASSERT_GE(percents.size(), 2u) << "progress shown";
  EXPECT_EQ(percents.front(), 0);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(prompt->Text().find(reading), std::string::npos) << prompt->Text();
}

}  // namespace
}  // namespace qz
