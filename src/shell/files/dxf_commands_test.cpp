// DXF exchange through the main window: File > Open of a .dxf file, the
// convert menu's DXF read and DXF export, driven as a user does (menu
// actions, the test responder answering the dialogs).
#include "shell/files/dxf_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "document/element_records.h"
#include "platform/actions.h"
#include "platform/menus.h"
#include "platform/paths.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "shell/window/built_main_window_fixture.h"
#include "shell/window/window_test_actions.h"
#include "support/comma_locale.h"

namespace qz {
namespace {

using testing_support::ClickItem;
using testing_support::FileOpen;

namespace fs = std::filesystem;

class DxfCommandsTest : public testing_support::BuiltMainWindowTest {
 protected:
  void SetUp() override {
    BuiltMainWindowTest::SetUp();
    responder().Reset();
    config_->AutoPenLine = 0;
    // The CONVERT defaults the settings dialog reads from a new ini file.
    config_->DxfTextFactor = 1.0;
    config_->DxfWriteTitle = 1;
    config_->DxfEllipseToLine = 1;
  }
  std::map<int, int> KindsOnPage(const TMDIChild& doc, int page) {
    std::map<int, int> k;
    for (int i = 0; i < doc.ElementCount; ++i) {
      const auto& e = doc.Elements[static_cast<std::size_t>(i)];
      if (!doc.IsDeleted(i) && e.Page == page) ++k[e.Kind];
    }
    return k;
  }
};

/// ezdxf's model-space counts of a file; empty when ezdxf is not installed.
std::map<std::string, long> EzdxfCounts(const std::string& file, const std::string& out) {
  std::map<std::string, long> m;
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) return m;
  platform::RunProgram({py, QZ_SOURCE_DIR "/src/files/cadpanel/dxf_oracle.py", "count", out, file},
                       120000);
  // "file <path>", then "<kind> <count>" lines.
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) continue;
    std::istringstream ls(line);
    std::string k;
    long v = 0;
    if (ls >> k >> v) m[k] = v;
  }
  return m;
}

TEST_F(DxfCommandsTest, FileOpenImportsAnOutsideDxfIntoANewDrawing) {
  const std::string file = QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
  if (!fs::exists(file)) {
    GTEST_SKIP() << "outside test file missing: " << file;
  }
  config_->ReadLayerOpen = 1;
  FileOpen(form(), file);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Caption, platform::ChangeFileExt(file, ".RA8"));
  EXPECT_EQ(doc->Pages[0].Name, "example_2000.dxf");
  EXPECT_TRUE(doc->Modified);
  EXPECT_EQ(doc->UndoCount, 0);
  EXPECT_EQ(form().MRUFiles.Count(), 1);
  // One warning tells the kinds the drawing did not receive (the file's
  // hatches among them) and where they are read.
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find("\nHATCH: "), std::string::npos) << responder().shown[0].text;
  EXPECT_NE(responder().shown[0].text.find(platform::Jp("DXF救済読み込み")), std::string::npos);
  auto kinds = KindsOnPage(*doc, 0);
  const auto want = EzdxfCounts(file, Path("oracle.txt"));
  if (want.empty()) {
    std::cerr << "[ SKIPPED  ] python3-ezdxf missing: counts not compared\n";
    EXPECT_GT(kinds[EK_LINE], 0);
    return;
  }
  EXPECT_GE(kinds[EK_LINE], want.at("kept_lines"));
  EXPECT_GE(kinds[EK_ARC], want.at("kept_arcs"));
  EXPECT_GE(kinds[EK_TEXT], want.at("kept_texts"));
  EXPECT_GE(kinds[EK_ELLIPSE], want.at("ELLIPSE"));
  // The file's layers became page layers.
  EXPECT_GT(doc->Pages[0].Layers.size(), 1u);
}

// Infinite lines and lights are told as left out, without sending the user
// to the rescue read, which does not read them either; a file that also
// holds a kind the rescue read brings names it.
TEST_F(DxfCommandsTest, TheRescueReadIsNamedOnlyForKindsItReads) {
  const std::string head = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n50\n21\n0\n"
                           "0\nXLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
                           "0\nRAY\n8\n0\n10\n0\n20\n0\n11\n0\n21\n1\n";
  const std::string spline = "0\nSPLINE\n8\n0\n70\n8\n71\n1\n72\n4\n73\n2\n40\n0\n40\n0\n40\n1\n40\n1\n"
                             "10\n0\n20\n0\n10\n10\n20\n10\n";
  const std::string tail = "0\nENDSEC\n0\nEOF\n";
  struct Case {
    const char* name;
    std::string text;
    bool hint;
  } cases[] = {{"infinite.dxf", head + tail, false}, {"with_spline.dxf", head + spline + tail, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Path(c.name);
    std::ofstream(file, std::ios::binary) << c.text;
    responder().shown.clear();
    FileOpen(form(), file);
    ASSERT_EQ(responder().shown.size(), 1u);
    const std::string& told = responder().shown[0].text;
    EXPECT_NE(told.find("\nXLINE: 1"), std::string::npos) << told;
    EXPECT_NE(told.find("\nRAY: 1"), std::string::npos) << told;
    EXPECT_EQ(told.find(platform::Jp("DXF救済読み込み")) != std::string::npos, c.hint) << told;
  }
}

// example_2000.dxf draws in its layers' colours (yellow "Tavolo 2", cyan
// "Tavolo 3", white "0"), as LibreCAD and ezdxf show it: by-layer and
// by-block colours reach the page's pens.
TEST_F(DxfCommandsTest, FileOpenGivesEachLayerItsColour) {
  const std::string file = QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "outside test file missing: " << file;
  config_->ReadLayerOpen = 1;
  config_->AutoPenLine = 9;
  FileOpen(form(), file);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  std::map<std::string, std::map<int, long>> pens;  // layer name -> pen -> elements
  for (int i = 0; i < doc->ElementCount; ++i) {
    const auto& e = doc->Elements[static_cast<std::size_t>(i)];
    if (doc->IsDeleted(i) || e.Page != 0) continue;
    ++pens[doc->Pages[0].Layers[static_cast<std::size_t>(e.Layer)].Name][e.Color];
  }
  std::map<std::string, std::set<int>> got;
  for (const auto& [layer, byPen] : pens)
    for (const auto& [pen, n] : byPen) got[layer].insert(pen);
  const std::map<std::string, std::set<int>> want = {{"0", {7}}, {"Tavolo 2", {4}}, {"Tavolo 3", {6}}};
  EXPECT_EQ(got, want);
}

TEST_F(DxfCommandsTest, ADamagedDxfShowsTheReadersErrorAndOpensNothing) {
  const std::string path = Path("bad.dxf");
  std::ofstream(path, std::ios::binary) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nx\n";
  FileOpen(form(), path);
  EXPECT_EQ(form().MDIChildCount(), 0);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, path + "\n" + platform::Jp("ファイルが壊れているため読み込めませんでした。行 : 8"));
}

// A DXF that ends early is said to be cut short, in Japanese, with the
// file's name and the line where reading stopped.
TEST_F(DxfCommandsTest, ACutDxfIsSaidToEndEarlyWithItsLine) {
  const std::string whole = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n1.5\n 20\n2.5\n 11\n4\n 21\n6\n"
                            "  0\nENDSEC\n  0\nEOF\n";
  struct Case {
    std::size_t keep;  // bytes kept
    const char* line;  // the line said: the first one reading needed and did not find
  } cases[] = {{whole.find("ENDSEC") + 3, "19"}, {whole.find(" 20"), "11"}, {whole.find("1.5") + 2, "11"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    const std::string path = Path("cut" + std::to_string(c.keep) + ".dxf");
    std::ofstream(path, std::ios::binary) << whole.substr(0, c.keep);
    responder().Reset();
    FileOpen(form(), path);
    EXPECT_EQ(form().MDIChildCount(), 0);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text,
              path + "\n" + platform::Jp("ファイルが途中で終わっているため読み込めませんでした。行 : ") + c.line);
  }
}

TEST_F(DxfCommandsTest, ExportThenReadBackAsANewPage) {
  TMDIChild& doc = OpenWindow(Path("drawing.ra8"));
  doc.Pages[0].Name = "part:1";
  doc.Pages[0].Layers[0].Name = "OUT";
  doc.AddLine(1, 0, 1, 0.5, 0.25, 40, 30, 0);
  doc.AddCircle(2, 1, 1, 10, 10, 5, 0);
  doc.AddArc(3, 0, 1, 0, 0, 8, 0.25, 2.5, 0);
  const std::string jp = platform::Jp("部品Ａ");
  doc.AddText(4, 5, 6, 0, 3, jp, "", 0, 0);
  doc.Modified = 0;

  const std::string out = Path("part1.dxf");
  responder().QueueDialogText(out);
  ClickItem(form(), "DXFWriteItem");
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  EXPECT_EQ(responder().file_dialogs[0].file_name, "drawing.DXF");  // the drawing's own name
  ASSERT_TRUE(fs::exists(out));
  EXPECT_FALSE(doc.Modified);  // an export is not a save

  // Convert > DXF read, "add to a new page", layers expanded.
  responder().QueueDialogText(out);
  platform::DialogAnswer chooser;
  chooser.result = LM_NEW_PAGE;
  chooser.check = true;
  responder().QueueDialog(chooser);
  ClickItem(form(), "DXFReadItem");
  ASSERT_EQ(form().MDIChildCount(), 1);
  ASSERT_EQ(doc.PageCount(), 2);
  EXPECT_EQ(doc.CurrentPage, 1);
  EXPECT_EQ(doc.Pages[1].Name, "part1.dxf");
  ASSERT_EQ(doc.Pages[1].Layers.size(), 1u);
  EXPECT_EQ(doc.Pages[1].Layers[0].Name, "OUT");
  EXPECT_TRUE(doc.Modified);
  std::vector<const tgDrawBase*> back;
  for (int i = 0; i < doc.ElementCount; ++i)
    if (doc.Elements[static_cast<std::size_t>(i)].Page == 1)
      back.push_back(&doc.Elements[static_cast<std::size_t>(i)]);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0]->Kind, EK_LINE);
  EXPECT_NEAR(back[0]->Line.X1, 0.5, 1e-9);
  EXPECT_NEAR(back[0]->Line.Y2, 30, 1e-9);
  EXPECT_EQ(back[1]->Kind, EK_CIRCLE);
  EXPECT_EQ(back[1]->LineType, 1);
  EXPECT_NEAR(back[1]->Arc.R, 5, 1e-9);
  EXPECT_EQ(back[2]->Kind, EK_ARC);
  EXPECT_EQ(back[2]->Color, 3);
  EXPECT_NEAR(back[2]->Arc.EndAngle, 2.5, 1e-9);
  EXPECT_EQ(back[3]->Kind, EK_TEXT);
  EXPECT_EQ(doc.ElementString(back[3]->Str1), jp);
  EXPECT_NEAR(back[3]->Text.Size, 3, 1e-9);
}

// A DXF written under a decimal-comma locale is the C locale's, byte for
// byte, and ezdxf reads it.
TEST_F(DxfCommandsTest, AnExportUnderACommaLocaleIsTheSameFile) {
  TMDIChild& doc = OpenWindow(Path("drawing.ra8"));
  doc.AddLine(1, 0, 1, 0.5, 0.25, 40.125, 30, 0);
  doc.AddCircle(2, 1, 1, 10.75, 10, 5.5, 0);
  doc.AddArc(3, 0, 1, 0, 0, 8, 0.25, 2.5, 0);
  doc.AddText(4, 5.5, 6, 0.1, 3.5, "abc", "", 0, 0);
  auto exportTo = [&](const std::string& out) {
    responder().QueueDialogText(out);
    ClickItem(form(), "DXFWriteItem");
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string plain = exportTo(Path("c.dxf"));
  ASSERT_FALSE(plain.empty());
  std::string comma;
  {
    const qz::testing::CommaLocale locale;
    QZ_NEED_COMMA_LOCALE(locale);
    comma = exportTo(Path("de.dxf"));
  }
  EXPECT_TRUE(comma == plain) << "the export differs under a comma locale";
  EXPECT_EQ(comma.find("0,500000000000"), std::string::npos);
  const auto counts = EzdxfCounts(Path("de.dxf"), Path("de.counts"));
  if (!counts.empty()) {
    for (const char* kind : {"LINE", "CIRCLE", "ARC"})
      EXPECT_EQ(counts.count(kind) ? counts.at(kind) : 0, 1) << kind;
  }
}

// The export's save dialog starts in the configured DXF folder, made when
// it is not there yet, and proposes the drawing's name with the page's
// after it when the drawing has several pages (never a bare "Page0").
TEST_F(DxfCommandsTest, ExportStartsInTheConfiguredFolderItMakesWithTheDrawingsName) {
  config_->DxfFolder = Path("exchange/dxf");
  ASSERT_FALSE(fs::exists(config_->DxfFolder));
  TMDIChild& doc = OpenWindow(Path("bracket.ra8"));
  doc.AddLine(1, 0, 1, 0, 0, 40, 30, 0);
  doc.Pages.push_back(doc.Pages[0]);
  doc.Pages[1].Name = "side/view";
  doc.CurrentPage = 1;
  responder().QueueDialogCancel();
  ClickItem(form(), "DXFWriteItem");
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  EXPECT_EQ(responder().file_dialogs[0].kind, platform::FileDialogRequest::Save);
  EXPECT_EQ(responder().file_dialogs[0].initial_dir, config_->DxfFolder);
  EXPECT_TRUE(fs::is_directory(config_->DxfFolder)) << "the configured folder is made";
  const std::string proposed = responder().file_dialogs[0].file_name;
  EXPECT_EQ(proposed.rfind("bracket_side", 0), 0u) << proposed;
  EXPECT_EQ(proposed.find('/'), std::string::npos) << proposed;
  EXPECT_EQ(proposed.substr(proposed.size() - 4), ".DXF");
}

TEST_F(DxfCommandsTest, CancelledChooserReadsNothingAndNoDrawingExportOnlyBeeps) {
  const std::string path = Path("a.dxf");
  std::ofstream(path, std::ios::binary) << "  0\nEOF\n";
  responder().QueueDialogText(path);
  platform::DialogAnswer cancel;
  cancel.result = LM_CANCEL;
  responder().QueueDialog(cancel);
  ClickItem(form(), "DXFReadItem");
  EXPECT_EQ(form().MDIChildCount(), 0);
  // The chooser: three command links under the information icon, the new
  // drawing's the default.
  ASSERT_EQ(responder().task_dialogs.size(), 1u);
  const platform::TaskDialogRequest& chooser = responder().task_dialogs[0];
  EXPECT_TRUE(chooser.command_links);
  EXPECT_EQ(chooser.icon, platform::tdiInformation);
  EXPECT_EQ(chooser.default_button, LM_NEW_FILE);
  ASSERT_EQ(chooser.buttons.size(), 3u);
  EXPECT_EQ(chooser.buttons[0].result, LM_NEW_FILE);
  const int beeps = responder().beeps;
  ClickItem(form(), "DXFWriteItem");
  EXPECT_EQ(responder().beeps, beeps + 1);
  EXPECT_EQ(responder().file_dialogs.size(), 1u);  // only the read's
}

TEST_F(DxfCommandsTest, RescueReadThroughTheCadLibrarySavesAndRereads) {
  const std::string file = QZ_SHARED_TESTDATA "/dwg-dxf/2000/entities-2d.dxf";
  if (!fs::exists(file)) {
    GTEST_SKIP() << "outside test file missing: " << file;
  }
  // Convert > DXF rescue read, "new file", layers expanded.
  responder().QueueDialogText(file);
  platform::DialogAnswer chooser;
  chooser.result = LM_NEW_FILE;
  chooser.check = true;
  responder().QueueDialog(chooser);
  ClickItem(form(), "DXFReadExItem");
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Caption, platform::ChangeFileExt(file, ".RA8"));
  EXPECT_EQ(doc->Pages[0].Name, "entities-2d.dxf");
  EXPECT_TRUE(doc->Modified);
  // Told: the attribute definition of the model space (ezdxf counts one),
  // as File > Open tells it.
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find("\nATTDEF: 1"), std::string::npos) << responder().shown[0].text;
  // The file's model space: a point, a line, an arc, a circle, a text and
  // an attribute definition, a trace, a solid and a light-weight polyline
  // (lines), and two inserts of its blocks.
  auto kinds = KindsOnPage(*doc, 0);
  EXPECT_GE(kinds[EK_POINT], 1);
  EXPECT_GE(kinds[EK_ARC], 1);
  EXPECT_GE(kinds[EK_CIRCLE], 1);
  EXPECT_GE(kinds[EK_TEXT], 2);
  EXPECT_GE(kinds[EK_LINE], 1 + 3 + 3 + 1);
  EXPECT_GE(doc->Pages[0].Layers.size(), 1u);

  // Save As, then File > Open of the saved drawing gives the same elements.
  const std::string saved = Path("entities.ra8");
  responder().QueueDialogText(saved);
  auto* saveAs = dynamic_cast<platform::Action*>(form().FindComponent("AcFileSaveAs"));
  ASSERT_NE(saveAs, nullptr);
  saveAs->Execute();
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_FALSE(doc->Modified);
  // The saved drawing's window is still open under that name: a copy is
  // opened, so that File > Open reads the file instead of focusing it.
  const std::string again = Path("again.ra8");
  fs::copy_file(saved, again);
  FileOpen(form(), again);
  ASSERT_EQ(form().MDIChildCount(), 2);
  TMDIChild* back = ActiveDrawingWindow();
  ASSERT_NE(back, doc);
  EXPECT_EQ(KindsOnPage(*back, 0), kinds);
  EXPECT_EQ(back->Pages[0].Layers.size(), doc->Pages[0].Layers.size());
}

TEST_F(DxfCommandsTest, RescueReadBringsDimensionsHatchesAndMultiLineTexts) {
  const std::string file = QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
  if (!fs::exists(file)) {
    GTEST_SKIP() << "outside test file missing: " << file;
  }
  // The file's own count of model-space hatches and multi-line texts, and
  // the measurements of its dimensions, scanned here group by group.
  std::ifstream in(file, std::ios::binary);
  std::string code, value, entity, section;
  int hatches = 0, mtexts = 0;
  bool paper = false;
  std::vector<double> measures;
  auto finish = [&] {
    if (section != "ENTITIES" || paper) return;
    if (entity == "HATCH") ++hatches;
    if (entity == "MTEXT") ++mtexts;
  };
  auto trim = [](std::string t) {
    while (!t.empty() && (t.back() == '\r' || t.back() == ' ')) t.pop_back();
    return t.substr(t.find_first_not_of(' ') == std::string::npos ? 0 : t.find_first_not_of(' '));
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    code = trim(code);
    value = trim(value);
    if (code == "0") {
      finish();
      entity = value;
      paper = false;
    } else if (code == "2" && entity == "SECTION") {
      section = value;
    } else if (code == "67") {
      paper = value == "1";
    } else if (code == "42" && entity == "DIMENSION" && section == "ENTITIES") {
      measures.push_back(std::stod(value));
    }
  }
  ASSERT_GT(hatches, 0);
  ASSERT_GT(mtexts, 0);
  ASSERT_FALSE(measures.empty());

  // Convert > DXF rescue read, "new file", layers expanded.
  responder().QueueDialogText(file);
  platform::DialogAnswer chooser;
  chooser.result = LM_NEW_FILE;
  chooser.check = true;
  responder().QueueDialog(chooser);
  ClickItem(form(), "DXFReadExItem");
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  // Told: the two attribute definitions and the two wipeouts of its model
  // space (as ezdxf counts them), which draw nothing here, and the kinds
  // the library's reader has no model for, one each (XLINE, RAY,
  // ARC_DIMENSION, MULTILEADER, LIGHT).
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string& told = responder().shown[0].text;
  EXPECT_EQ(told.substr(told.find('\n', file.size() + 1)),
            "\nATTDEF: 2\nWIPEOUT: 2\nXLINE: 1\nRAY: 1\nARC_DIMENSION: 1\nMULTILEADER: 1\nLIGHT: 1")
      << told;
  auto kinds = KindsOnPage(*doc, 0);
  // Each patterned hatch is one hatching element of its strokes.
  EXPECT_GE(kinds[EK_HATCH], 1);
  // Multi-line texts of the model space and of the dimensions' blocks.
  EXPECT_GE(kinds[EK_MULTI_TEXT], mtexts);
  std::vector<std::string> notes;
  for (int i = 0; i < doc->ElementCount; ++i) {
    const auto& e = doc->Elements[static_cast<std::size_t>(i)];
    if (doc->IsDeleted(i) || e.Page != 0) continue;
    if (e.Kind == EK_MULTI_TEXT || e.Kind == EK_TEXT) notes.push_back(doc->ElementString(e.Str1));
    if (e.Kind == EK_HATCH) {
      EXPECT_GT(e.Hatch.Count, 0);
    }
  }
  // A linear dimension shows its measurement as its block wrote it: two
  // decimals, a decimal comma, trailing zeros dropped.
  int found = 0;
  for (double m : measures) {
    if (m < 10) continue;  // angles are stored in radians
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", m);
    std::string t = buf;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    std::replace(t.begin(), t.end(), '.', ',');
    if (std::find(notes.begin(), notes.end(), t) != notes.end()) ++found;
    else ADD_FAILURE() << "no dimension text " << t;
  }
  EXPECT_GT(found, 3);
  // The angle's degree sign is a byte of the drawing's page (1252), read
  // as the character it stands for there.
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "108" + platform::Jp("°")), 1);
}

TEST_F(DxfCommandsTest, AFileTheLibraryCannotReadOpensNothing) {
  const std::string path = Path("drawing.dwg");
  std::ofstream(path, std::ios::binary) << "AC1015 not really";
  FileOpen(form(), path);
  EXPECT_EQ(form().MDIChildCount(), 0);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(form().MRUFiles.Count(), 0);
}

}  // namespace
}  // namespace qz
