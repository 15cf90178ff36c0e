// Texts of CAD drawings read through the CAD library, through the real main
// window: multi-line texts broken at their width as the previews break
// them, shapes as their strokes, tolerance frames with their cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "shell/window/command_actions.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"
#include "shell/files/incoming_files.h"

namespace qz {
namespace {

using testing_support::FileOpen;

namespace fs = std::filesystem;

class CadTextsOpenTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
  // Convert > DXF rescue read of a file (read through the CAD library),
  // answering the file dialog and the chooser; the drawing it opened, null
  // when no menu item or no drawing. Nothing else may be shown.
  TMDIChild* RescueRead(const std::string& path) {
    responder().QueueDialogText(path);
    platform::DialogAnswer chooser;
    chooser.result = LM_NEW_FILE;
    responder().QueueDialog(chooser);
    auto* rescue = dynamic_cast<platform::MenuItem*>(form().FindComponent("DXFReadExItem"));
    if (!rescue) return nullptr;
    rescue->Click();
    EXPECT_TRUE(responder().shown.empty());
    return ActiveDrawingWindow();
  }
  static std::vector<const tgDrawBase*> Live(const TMDIChild& doc) {
    std::vector<const tgDrawBase*> out;
    for (int i = 0; i < doc.ElementCount; ++i)
      if (!doc.IsDeleted(i)) out.push_back(&doc.Elements[std::size_t(i)]);
    return out;
  }
};

TEST_F(CadTextsOpenTest, DxfRescueReadBreaksAMultiLineTextAtItsWidthAndDrawsShapes) {
  // Words of four capitals at height 1 in the shipped simplex font: one
  // fits the width of 6, two do not. The shipped shape file's SQUARE is a
  // closed square round its insertion point.
  const std::string path = Path("words.dxf");
  std::ofstream(path, std::ios::binary)
      << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0\n41\n1\n"
         "3\nsimplex.shx\n0\nSTYLE\n2\nSHAPES\n70\n1\n3\nciShapes.shx\n0\nENDTAB\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n0\nSHAPE\n10\n20\n20\n-20\n40\n2\n2\nSQUARE\n"
         "0\nMTEXT\n10\n0\n20\n0\n40\n1\n41\n6\n71\n1\n1\nAAAA BBBB CCCC\n0\nENDSEC\n0\nEOF\n";
  TMDIChild* doc = RescueRead(path);
  ASSERT_NE(doc, nullptr);
  auto e = Live(*doc);
  ASSERT_EQ(e.size(), 5u);
  double l = 1e9, r = -1e9, b = 1e9, t = -1e9;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(e[std::size_t(i)]->Kind, EK_LINE);
    const auto& L = e[std::size_t(i)]->Line;
    l = std::min({l, L.X1, L.X2}), r = std::max({r, L.X1, L.X2});
    b = std::min({b, L.Y1, L.Y2}), t = std::max({t, L.Y1, L.Y2});
  }
  EXPECT_NEAR((l + r) / 2, 20, 1e-6);
  EXPECT_NEAR((b + t) / 2, -20, 1e-6);
  EXPECT_GT(r - l, 0.5);
  EXPECT_NEAR(r - l, t - b, 1e-6);
  ASSERT_EQ(e[4]->Kind, EK_MULTI_TEXT);
  EXPECT_EQ(doc->ElementString(e[4]->Str1), "AAAA\r\nBBBB\r\nCCCC");
}

TEST_F(CadTextsOpenTest, DxfRescueReadShowsTheFieldOfAMultiLineText) {
  // The text stored in the MTEXT is older than its field: the field named
  // by its extension dictionary shows the cached value of its child.
  const std::string path = Path("field.dxf");
  std::ofstream(path, std::ios::binary)
      << "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n5\n20\n102\n{ACAD_XDICTIONARY\n360\n21\n102\n}\n8\n0\n"
         "100\nAcDbMText\n10\n0\n20\n0\n40\n2.5\n1\nPage 1\n0\nENDSEC\n"
         "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n100\nAcDbDictionary\n"
         "0\nDICTIONARY\n5\n21\n330\n20\n100\nAcDbDictionary\n3\nACAD_FIELD\n360\n22\n"
         "0\nDICTIONARY\n5\n22\n330\n21\n100\nAcDbDictionary\n3\nTEXT\n360\n23\n"
         "0\nFIELD\n5\n23\n330\n22\n100\nAcDbField\n1\n_text\n2\nPage %<\\_FldIdx 0>%\n90\n1\n360\n24\n"
         "0\nFIELD\n5\n24\n330\n23\n100\nAcDbField\n1\nAcSm\n2\n\\AcSm Sheet.Number\n"
         "7\nACFD_FIELD_VALUE\n301\n12\n0\nENDSEC\n0\nEOF\n";
  // Read through the CAD library (the rescue read of DXF files).
  TMDIChild* doc = RescueRead(path);
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> texts;
  for (const tgDrawBase* x : Live(*doc))
    if (x->Kind == EK_TEXT || x->Kind == EK_MULTI_TEXT) texts.push_back(doc->ElementString(x->Str1));
  EXPECT_EQ(texts, std::vector<std::string>{"Page 12"});
}

TEST_F(CadTextsOpenTest, FileOpenOfADwgBringsItsToleranceFrame) {
  // The Leader drawing of 2010 holds a tolerance of a symbol cell and a
  // cell "1" ("{\Fgdt;j}%%v1%%v%%v%%v%%v").
  const std::string dwg = QZ_SHARED_TESTDATA "/dwg-dxf/2010/Leader.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "outside test files missing";
  FileOpen(form(), dwg);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  // Only its five images are told as left out.
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string& told = responder().shown[0].text;
  EXPECT_EQ(told.substr(told.find('\n', dwg.size() + 1)), "\nIMAGE: 5") << told;
  const tgDrawBase* cell = nullptr;
  std::vector<const tgDrawBase*> lines;
  for (const tgDrawBase* x : Live(*doc)) {
    if (x->Kind == EK_TEXT && doc->ElementString(x->Str1) == "1") cell = x;
    if (x->Kind == EK_LINE) lines.push_back(x);
  }
  ASSERT_NE(cell, nullptr) << "the tolerance's cell";
  // The cell's text lies inside a frame: lines left, right, above and
  // below it, within two text heights.
  const double h = cell->Text.Size, x = cell->Text.X, y = cell->Text.Y;
  bool left = false, right = false, above = false, below = false;
  for (const tgDrawBase* l : lines) {
    const auto& L = l->Line;
    const bool vertical = std::fabs(L.X1 - L.X2) < 1e-9, level = std::fabs(L.Y1 - L.Y2) < 1e-9;
    if (vertical && std::min(L.Y1, L.Y2) <= y && std::max(L.Y1, L.Y2) >= y) {
      left |= L.X1 < x && L.X1 > x - 2 * h;
      right |= L.X1 > x && L.X1 < x + 4 * h;
    }
    if (level && std::min(L.X1, L.X2) <= x && std::max(L.X1, L.X2) >= x) {
      above |= L.Y1 > y && L.Y1 < y + 2 * h;
      below |= L.Y1 < y && L.Y1 > y - 2 * h;
    }
  }
  EXPECT_TRUE(left && right && above && below) << left << right << above << below;
}


TEST_F(CadTextsOpenTest, DxfRescueReadFindsAShapeFileShippedBesideTheDrawing) {
  // A shape of the corpus's ltypeshp.shx, which the program does not ship:
  // found beside the drawing, its BOX comes in as lines; the same drawing
  // elsewhere brings nothing of it.
  const fs::path shapes = QZ_SHARED_TESTDATA "/shx/ezdxf-strokefonts/ltypeshp.shx";
  if (!fs::exists(shapes)) GTEST_SKIP() << "outside test files missing";
  const std::string dxf =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nTRACKS\n70\n1\n40\n0\n41\n1\n3\nltypeshp.shx\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nSHAPE\n8\n0\n10\n20\n20\n-20\n40\n2\n2\nBOX\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n0\nEOF\n";
  auto lines = [&](const std::string& folder, bool withShapes) {
    fs::create_directories(Path(folder));
    if (withShapes) fs::copy_file(shapes, fs::path(Path(folder)) / "ltypeshp.shx");
    const std::string path = Path(folder + "/track.dxf");
    std::ofstream(path, std::ios::binary) << dxf;
    TMDIChild* doc = RescueRead(path);
    int n = 0;
    if (doc)
      for (const tgDrawBase* x : Live(*doc)) n += x->Kind == EK_LINE;
    return n;
  };
  const int beside = lines("with", true), without = lines("without", false);
  EXPECT_EQ(without, 1) << "only the drawing's own line";
  EXPECT_GT(beside, 1) << "the box's strokes as lines";
}

}  // namespace
}  // namespace qz
