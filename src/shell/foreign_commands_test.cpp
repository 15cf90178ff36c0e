// JWW, SXF and NC imports through the real main window, driven as a user
// does: File > Open with the open dialog answered by the test responder,
// and the convert menu's read commands.
#include "shell/foreign_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "document/element_records.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/menus.h"
#include "platform/text_cp932.h"
#include "shell/command_actions.h"
#include "shell/file_commands.h"
#include "shell/program_window_fixture.h"
#include "shell/window_test_actions.h"

namespace qz {
namespace {

using testing_support::ClickItem;
using testing_support::ElementKinds;
using testing_support::FileOpen;

namespace fs = std::filesystem;

class ForeignCommandsTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
  /// File > Open of a file given by its UTF-8 path (the program's paths are CP932).
  void Open(const std::string& utf8Path) { FileOpen(form(), platform::Utf8ToCp932(utf8Path)); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
};

#define NEED(file)                                                        \
  if (!fs::exists(file)) GTEST_SKIP() << "outside test file missing: " << file

TEST_F(ForeignCommandsTest, FileOpenImportsAJwwDrawingIntoANewDrawing) {
  const std::string file = QZ_SHARED_TESTDATA "/jww/ezjww/サンプル.jww";
  NEED(file);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->Modified);
  EXPECT_EQ(platform::Cp932ToUtf8(doc->Pages[0].Name), "サンプル.jww");
  // The reader's counts of this drawing: 592 lines, 64 arcs, 19 points, 20 texts
  // (texts made only of blanks are refused by the drawing).
  auto k = ElementKinds(*doc);
  EXPECT_EQ(k[EK_LINE], 592);
  EXPECT_EQ(k[EK_ARC] + k[EK_CIRCLE] + k[EK_ELLIPSE], 64);
  EXPECT_EQ(k[EK_POINT], 19);
  EXPECT_GT(k[EK_TEXT], 0);
  EXPECT_LE(k[EK_TEXT], 20);
  EXPECT_TRUE(responder().shown.empty());
  ASSERT_GE(form().MRUFiles.Count(), 1);
}

TEST_F(ForeignCommandsTest, AJwwPartsFileOpensToo) {
  const std::string file = QZ_SHARED_TESTDATA "/jww/jw_cad-parts/立面/C-上(1900).JWS";
  NEED(file);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  auto k = ElementKinds(*ActiveDrawingWindow());
  EXPECT_GT(k[EK_LINE], 0);
  EXPECT_EQ(k[EK_POINT], 10);
}

TEST_F(ForeignCommandsTest, ADamagedJwwShowsOneErrorAndLeavesTheOpenDrawingAlone) {
  const std::string file = QZ_SHARED_TESTDATA "/jww/jww-diff/jww-2.jww";
  NEED(file);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* first = ActiveDrawingWindow();
  const int before = first->ElementCount;
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  Open(Write("cut.jww", bytes.substr(0, bytes.size() - 30)));
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find("JWW Read Error"), std::string::npos);
  EXPECT_EQ(form().MDIChildCount(), 1);
  EXPECT_EQ(ActiveDrawingWindow(), first);
  EXPECT_EQ(first->ElementCount, before);
}

TEST_F(ForeignCommandsTest, ConvertMenuJwwReadAddsANewPage) {
  const std::string file = QZ_SHARED_TESTDATA "/jww/jww-diff/jww-1.jww";
  NEED(file);
  Open(file);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  responder().QueueDialogText(platform::Utf8ToCp932(QZ_SHARED_TESTDATA "/jww/jww-diff/jww-2.jww"));
  platform::DialogAnswer chooser;
  chooser.result = 101;
  responder().QueueDialog(chooser);
  ClickItem(form(), "JwwReadItem");
  ASSERT_EQ(form().MDIChildCount(), 1);
  ASSERT_EQ(doc->PageCount(), 2);
  EXPECT_EQ(doc->Pages[1].Name, "jww-2.jww");
  ASSERT_GE(responder().file_dialogs.size(), 2u);
  EXPECT_EQ(responder().file_dialogs.back().filter, "JWW Format(*.JWW)|*.JWW");
  int arcs = 0, lines = 0;
  for (int i = 0; i < doc->ElementCount; ++i) {
    const auto& e = doc->Elements[static_cast<std::size_t>(i)];
    if (e.Page != 1) continue;
    arcs += e.Kind == EK_ARC || e.Kind == EK_CIRCLE || e.Kind == EK_ELLIPSE;
    lines += e.Kind == EK_LINE;
  }
  EXPECT_EQ(arcs, 1);  // the revision's added arc
  EXPECT_EQ(lines, 9);
}

TEST_F(ForeignCommandsTest, FileOpenAndConvertMenuImportSxfDrawings) {
  const std::string file = QZ_SHARED_TESTDATA "/sxf/ezsxf/D0LS004Z.SFC";
  NEED(file);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  auto k = ElementKinds(*doc);
  // The README's feature counts: 15 circles, 21 arcs, 126 linear dimensions.
  EXPECT_EQ(k[EK_CIRCLE], 15);
  EXPECT_EQ(k[EK_ARC], 21);
  EXPECT_EQ(k[EK_DIM_LINEAR], 126);
  EXPECT_GE(k[EK_LINE], 581);
  EXPECT_TRUE(responder().shown.empty());

  // Convert > SXF read of a damaged file: the reader's message, nothing added.
  const int before = doc->ElementCount;
  const std::string bad = Write("bad.sfc", "/*SXF\n#1 = sfig_org_feature(\\'a\\','1')\nSXF*/\n"
                                           "#2 = line_feature('1','1','1','1','0','x','5','5')\n");
  responder().QueueDialogText(bad);
  platform::DialogAnswer chooser;
  chooser.result = 101;
  responder().QueueDialog(chooser);
  ClickItem(form(), "SXFReadItem");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, "SXF Syntax Error Line is : 3");
  EXPECT_EQ(doc->PageCount(), 1);
  EXPECT_EQ(doc->ElementCount, before);
}

TEST_F(ForeignCommandsTest, FileOpenAndConvertMenuImportNcPrograms) {
  const std::string file = QZ_SHARED_TESTDATA "/nc/ugs/square.nc";
  NEED(file);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  EXPECT_GT(ElementKinds(*doc)[EK_LINE], 0);
  EXPECT_TRUE(doc->Modified);
  // The program has neither a "%" frame nor a program end (M02, M30): it is
  // shown, and said to end early, as a controller would refuse it.
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(platform::Jp("ファイルが途中で終わっています。")), std::string::npos);
  responder().shown.clear();

  // Convert > NC: an arc whose R is too small shows one message for the program.
  const std::string nc = Write("arcs.nc", "G02 X10. Y10. R5.\nG02 X20. Y20. R5.\nG01 X1.\nM30\n");
  responder().QueueDialogText(nc);
  ClickItem(form(), "NcReadItem");
  ASSERT_EQ(form().MDIChildCount(), 2);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, platform::Jp("円弧半径異常"));
  EXPECT_EQ(ActiveDrawingWindow()->ElementCount, 1);

  // A program that cannot be read: the message, and no new window.
  Open(Path("gone.nc"));
  EXPECT_EQ(form().MDIChildCount(), 2);
}

TEST_F(ForeignCommandsTest, ConvertMenuImportsBmiFiles) {
  const std::string bmi = Write("part.bmi",
                                "BMI DOUBLE DATA FORMAT\nLINE\n STXY  0.0,0.0\n EDXY  10.0,0.0\n"
                                "CIRC\n RADS  5.0\n CTRP  1.0,2.0\n");
  responder().QueueDialogText(bmi);
  ClickItem(form(), "BMIReadItem");
  ASSERT_EQ(form().MDIChildCount(), 1);
  ASSERT_FALSE(responder().file_dialogs.empty());
  EXPECT_EQ(responder().file_dialogs.back().filter, "MicroCADAM BMI Format(*.BMI)|*.BMI");
  TMDIChild* doc = ActiveDrawingWindow();
  auto k = ElementKinds(*doc);
  EXPECT_EQ(k[EK_LINE], 1);
  EXPECT_EQ(k[EK_CIRCLE], 1);  // the last record, read at the end of the file
  EXPECT_TRUE(doc->Modified);
  EXPECT_TRUE(responder().shown.empty());
  EXPECT_EQ(form().MRUFiles.Count(), 0);  // the menu imports leave the recent files alone

  // Cancelled, or a file that is not there: nothing, no message.
  responder().QueueDialogText(Path("gone.bmi"));
  ClickItem(form(), "BMIReadItem");
  EXPECT_EQ(form().MDIChildCount(), 1);
  EXPECT_TRUE(responder().shown.empty());
}

// An import that brings nothing (a file that is not BMI, an empty NC
// program, a DXF with no entities) says so and leaves no window behind,
// so no save can write an empty drawing beside the source; a drawing open
// before stays as it was.
TEST_F(ForeignCommandsTest, AnImportThatBringsNothingLeavesNoWindowToSave) {
  const std::string notBmi = Write("photo.bmi", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const std::string emptyNc = Write("empty.nc", "%\nO0001\nM30\n%\n");
  const std::string emptyDxf = Write("empty.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
  auto* save = dynamic_cast<platform::Action*>(form().FindComponent("AcFileSave"));
  ASSERT_NE(save, nullptr);
  struct Case {
    const char* what;
    std::string path;
    bool viaMenu;
  };
  for (const Case& c : {Case{"BMI", notBmi, true}, Case{"NC", emptyNc, false}, Case{"DXF", emptyDxf, false}}) {
    SCOPED_TRACE(c.what);
    responder().Reset();
    if (c.viaMenu) {
      responder().QueueDialogText(c.path);
      ClickItem(form(), "BMIReadItem");
      platform::Application::ProcessMessages();
    } else {
      Open(c.path);
    }
    EXPECT_FALSE(responder().shown.empty());  // the error was told
    EXPECT_EQ(form().MDIChildCount(), 0);
    if (save->Enabled()) save->Execute();
    EXPECT_FALSE(fs::exists(fs::path(c.path).replace_extension(".RA8")));
  }
  // With a drawing open, the same import adds no window and leaves no
  // empty drawing to save.
  AcFileNewExecute(form());
  ASSERT_EQ(form().MDIChildCount(), 1);
  responder().Reset();
  responder().QueueDialogText(notBmi);
  ClickItem(form(), "BMIReadItem");
  platform::Application::ProcessMessages();
  EXPECT_EQ(form().MDIChildCount(), 1);
  EXPECT_FALSE(fs::exists(fs::path(notBmi).replace_extension(".RA8")));
}

}  // namespace
}  // namespace qz

#undef NEED
