// External references through the main window: the convert menu's DXF
// read through the CAD library brings the drawings a file refers to, as a
// user reads it (menu item, the test responder answering the dialogs).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "document/element_records.h"
#include "platform/shell_open.h"
#include "shell/built_main_window_fixture.h"
#include "shell/command_actions.h"
#include "shell/window_test_actions.h"

namespace qz {
namespace {

using testing_support::ClickItem;

class XrefImportTest : public testing_support::BuiltMainWindowTest {};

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
  chooser.result = 100;  // a new drawing
  chooser.check = false;
  responder().QueueDialog(chooser);
  ClickItem(form(), "DXFReadExItem");
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find("gone.dxf"), std::string::npos) << responder().shown[0].text;
  EXPECT_NE(responder().shown[0].text.find("host.dxf"), std::string::npos) << responder().shown[0].text;
  // ref.dxf's circle (3, 4) r 1.5 under the insert at (10, 20), scale 2,
  // turned 30 degrees; ref2.dxf's circle (-1, -2) r 0.75 under the one at
  // (-30, 5) turned 90 degrees.
  const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
  struct Want {
    double x, y, r;
  } wants[] = {{10 + 2 * (3 * c30 - 4 * s30), 20 + 2 * (3 * s30 + 4 * c30), 3}, {-30 + 2, 5 - 1, 0.75}};
  for (const Want& w : wants) {
    int found = 0;
    for (int i = 0; i < doc->ElementCount; ++i) {
      const auto& e = doc->Elements[static_cast<std::size_t>(i)];
      if (!e.Deleted && e.Kind == EK_CIRCLE && std::fabs(e.Arc.Cx - w.x) < 1e-9 &&
          std::fabs(e.Arc.Cy - w.y) < 1e-9 && std::fabs(e.Arc.R - w.r) < 1e-9)
        ++found;
    }
    EXPECT_EQ(found, 1) << w.x << " " << w.y;
  }
  // The host's own line too.
  int lines = 0;
  for (int i = 0; i < doc->ElementCount; ++i) {
    const auto& e = doc->Elements[static_cast<std::size_t>(i)];
    if (!e.Deleted && e.Kind == EK_LINE && e.Line.X1 == -10 && e.Line.Y1 == -10) ++lines;
  }
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace qz
