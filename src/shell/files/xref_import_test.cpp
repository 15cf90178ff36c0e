// External references through the main window: the convert menu's DXF
// read through the CAD library brings the drawings a file refers to, as a
// user reads it (menu item, the test responder answering the dialogs).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "document/element_records.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "shell/window/built_main_window_fixture.h"
#include "shell/window/command_actions.h"
#include "shell/window/window_test_actions.h"
#include "shell/files/incoming_files.h"

namespace qz {
namespace {

using testing_support::ClickItem;

class XrefImportTest : public testing_support::BuiltMainWindowTest {};

// ref.dxf's circle (3, 4) r 1.5 under the insert at (10, 20), scale 2,
// turned 30 degrees; ref2.dxf's circle (-1, -2) r 0.75 under the one at
// (-30, 5) turned 90 degrees; and the host's own line, each once.
void ExpectTheHostAndItsReferences(const TMDIChild& doc) {
  const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
  struct Want {
    double x, y, r;
  } wants[] = {{10 + 2 * (3 * c30 - 4 * s30), 20 + 2 * (3 * s30 + 4 * c30), 3}, {-30 + 2, 5 - 1, 0.75}};
  for (const Want& w : wants) {
    int found = 0;
    for (int i = 0; i < doc.ElementCount; ++i) {
      const auto& e = doc.Elements[static_cast<std::size_t>(i)];
      if (!doc.IsDeleted(i) && e.Kind == EK_CIRCLE && std::fabs(e.Arc.Cx - w.x) < 1e-9 &&
          std::fabs(e.Arc.Cy - w.y) < 1e-9 && std::fabs(e.Arc.R - w.r) < 1e-9)
        ++found;
    }
    EXPECT_EQ(found, 1) << w.x << " " << w.y;
  }
  int lines = 0;
  for (int i = 0; i < doc.ElementCount; ++i) {
    const auto& e = doc.Elements[static_cast<std::size_t>(i)];
    if (!doc.IsDeleted(i) && e.Kind == EK_LINE && e.Line.X1 == -10 && e.Line.Y1 == -10) ++lines;
  }
  EXPECT_EQ(lines, 1);
}

// One warning names the file found nowhere and the reference back to the
// host, under the text ids of the window's language.
void ExpectOneWarningOfTheMissingAndTheRefused(const platform::TestResponder& r) {
  ASSERT_EQ(r.shown.size(), 1u);
  const std::string& told = r.shown[0].text;
  EXPECT_NE(told.find("C:\\nowhere\\gone.dxf"), std::string::npos) << told;
  EXPECT_NE(told.find("..\\host.dxf"), std::string::npos) << told;
  EXPECT_EQ(told.find("ref.dxf"), std::string::npos) << told;
  EXPECT_NE(told.find(platform::Jp("外部参照のファイルが見つからないか読めません：")), std::string::npos) << told;
  EXPECT_NE(told.find(platform::Jp("外部参照が自分自身を参照しているため読み込みません：")), std::string::npos) << told;
}

// ezdxf writes a host drawing that refers to ref.dxf beside it (under a
// folder of another machine), to sub/ref2.dxf (which refers back to the
// host) and to a file that is nowhere. The host read into a new drawing
// holds the referenced circles where the inserts put them; the user is
// told of the missing file and of the reference back, and the rest stays.
TEST_F(XrefImportTest, TheConvertMenusReadBringsTheReferencedDrawings) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) GTEST_SKIP() << "python3-ezdxf missing";
  const std::string dir = Path("xref");
  ASSERT_TRUE(platform::RunProgram({py, QZ_SOURCE_DIR "/src/files/xref_oracle.py", "make", dir}, 120000).ok);
  responder().Reset();
  responder().QueueDialogText(dir + "/host.dxf");
  platform::DialogAnswer chooser;
  chooser.result = LM_NEW_FILE;  // a new drawing
  chooser.check = false;
  responder().QueueDialog(chooser);
  ClickItem(form(), "DXFReadExItem");
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  ExpectOneWarningOfTheMissingAndTheRefused(responder());
  ExpectTheHostAndItsReferences(*doc);
}

// The same host through the CAD panel's DXF reader: File > Open of the
// .dxf, and the convert menu's DXF read into a new drawing.
TEST_F(XrefImportTest, FileOpenAndTheConvertMenusDxfReadBringTheReferencedDrawings) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) GTEST_SKIP() << "python3-ezdxf missing";
  enum Route { kFileOpen, kDxfRead };
  int windows = 0;
  for (const Route route : {kFileOpen, kDxfRead}) {
    SCOPED_TRACE(route == kFileOpen ? "File > Open" : "Convert > DXF read");
    // A folder each: the second read makes a drawing of its own.
    const std::string dir = Path(route == kFileOpen ? "open" : "read");
    ASSERT_TRUE(platform::RunProgram({py, QZ_SOURCE_DIR "/src/files/xref_oracle.py", "make", dir}, 120000).ok);
    const std::string host = dir + "/host.dxf";
    responder().Reset();
    if (route == kFileOpen) {
      platform::DialogAnswer open;
      open.text = host;
      open.ok = true;
      responder().QueueDialog(open);
      auto* a = dynamic_cast<platform::Action*>(form().FindComponent("AcFileOpen"));
      ASSERT_NE(a, nullptr);
      a->Execute();
      platform::Application::ProcessMessages();
    } else {
      responder().QueueDialogText(host);
      platform::DialogAnswer chooser;
      chooser.result = LM_NEW_FILE;  // a new drawing
      chooser.check = false;
      responder().QueueDialog(chooser);
      ClickItem(form(), "DXFReadItem");
    }
    ASSERT_EQ(form().MDIChildCount(), ++windows);
    TMDIChild* doc = ActiveDrawingWindow();
    ASSERT_NE(doc, nullptr);
    ExpectOneWarningOfTheMissingAndTheRefused(responder());
    ExpectTheHostAndItsReferences(*doc);
  }
}

}  // namespace
}  // namespace qz
