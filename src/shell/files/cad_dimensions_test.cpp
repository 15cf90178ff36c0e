// A DXF whose dimension lacks its block, read through the CAD library from
// the convert menu as a user does it: the dimension shows in the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "document/element_records.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/menus.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/program_window_fixture.h"
#include "shell/files/incoming_files.h"

namespace qz {
namespace {

class CadDimensionsTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
};

TEST_F(CadDimensionsTest, ADimensionWithoutItsBlockShowsThroughTheLibraryRead) {
  const std::string path = Path("dims.dxf");
  {
    // Origins (0,0) and (100,0), the dimension line through (100,20); the
    // file names a block "*D7" it does not hold.
    std::ofstream out(path, std::ios::binary);
    out << "0\nSECTION\n2\nENTITIES\n"
           "0\nDIMENSION\n8\n0\n2\n*D7\n10\n100\n20\n20\n11\n50\n21\n20\n"
           "13\n0\n23\n0\n14\n100\n24\n0\n70\n0\n"
           "0\nENDSEC\n0\nEOF\n";
  }
  const int before = form().MDIChildCount();
  responder().QueueDialogText(path);
  platform::DialogAnswer chooser;
  chooser.result = LM_NEW_FILE;
  chooser.check = ConfigDlg && ConfigDlg->ReadLayerOpen;
  responder().QueueDialog(chooser);
  auto* read = dynamic_cast<platform::MenuItem*>(form().FindComponent("DXFReadExItem"));
  ASSERT_NE(read, nullptr);
  read->Click();
  platform::Application::ProcessMessages();
  ASSERT_EQ(form().MDIChildCount(), before + 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  bool extensionAt0 = false, extensionAt100 = false, dimensionLine = false;
  int texts = 0;
  for (int i = 0; i < doc->ElementCount; ++i) {
    const auto& e = doc->Elements[std::size_t(i)];
    if (doc->IsDeleted(i)) continue;
    texts += e.Kind == EK_TEXT;
    if (e.Kind != EK_LINE) continue;
    const auto& l = e.Line;
    if (std::fabs(l.X1 - l.X2) < 1e-9 && std::fabs(std::max(l.Y1, l.Y2) - 20.18) < 1e-9) {
      extensionAt0 |= std::fabs(l.X1) < 1e-9;
      extensionAt100 |= std::fabs(l.X1 - 100) < 1e-9;
    }
    dimensionLine |= std::fabs(l.Y1 - 20) < 1e-9 && std::fabs(l.Y2 - 20) < 1e-9;
  }
  EXPECT_TRUE(extensionAt0);
  EXPECT_TRUE(extensionAt100);
  EXPECT_TRUE(dimensionLine);
  EXPECT_EQ(texts, 1);
}

}  // namespace
}  // namespace qz
