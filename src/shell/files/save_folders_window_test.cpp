// Where the save dialogs of the files made from a drawing start and what
// they offer, through the real main window: PDF作成 beside the drawing (a
// drawing not saved yet too), else in the user's documents; DXF export in
// the case of the drawing's own DXF file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"
#include "support/env_guard.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::ClickItem;
using testing_support::FileOpen;

class SaveFoldersWindow : public testing_support::ProgramWindowTest {
 protected:
  // The dialog the item shows, cancelled.
  platform::FileDialogRequest Asked(const char* item) {
    const std::size_t before = responder().file_dialogs.size();
    responder().QueueDialogCancel();
    ClickItem(form(), item);
    EXPECT_EQ(responder().file_dialogs.size(), before + 1) << item;
    return responder().file_dialogs.empty() ? platform::FileDialogRequest{} : responder().file_dialogs.back();
  }
  static bool Same(const std::string& a, const fs::path& b) {
    std::error_code ec;
    return !a.empty() && fs::equivalent(a, b, ec);
  }
};

TEST_F(SaveFoldersWindow, PdfStartsBesideTheDrawingElseInTheDocuments) {
  ASSERT_NE(ConfigDlg, nullptr);
  ConfigDlg->DxfFolder = Path("exchange");  // the settings' folder is not where a PDF goes
  ClickItem(form(), "AcFileNewItem");
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  doc->AddLine(0, 0, 1, 10, 10, 50, 50, 0);
  const fs::path own = fs::path(doc->Caption).parent_path();
  ASSERT_TRUE(fs::is_directory(own)) << doc->Caption;
  ASSERT_FALSE(fs::exists(doc->Caption)) << "a drawing not saved yet";

  platform::FileDialogRequest asked = Asked("PDFItem");
  EXPECT_TRUE(Same(asked.initial_dir, own)) << asked.initial_dir;
  EXPECT_EQ(asked.file_name, fs::path(doc->Caption).stem().string() + ".PDF");
  EXPECT_FALSE(fs::exists(ConfigDlg->DxfFolder));

  // A drawing whose folder is gone: the user's documents.
  testing::EnvGuard env;
  fs::create_directories(Path("home/Documents"));
  env.Set("HOME", Path("home"));
  env.Set("XDG_CONFIG_HOME", Path("home/.config"));
  doc->Caption = Path("gone/part.ra8");
  asked = Asked("PDFItem");
  EXPECT_TRUE(Same(asked.initial_dir, Path("home/Documents"))) << asked.initial_dir;
  EXPECT_EQ(asked.file_name, "part.PDF");
}

// A drawing read from the customer's "DP-01.dxf" is exported as
// "DP-01.dxf", not beside it as a second file "DP-01.DXF".
TEST_F(SaveFoldersWindow, DxfExportKeepsTheCaseOfTheDrawingsOwnFile) {
  // A DXF of one line, as a customer sends it.
  std::ofstream(Path("DP-01.dxf"), std::ios::binary)
      << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
         " 11\n40.0\n 21\n30.0\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";
  FileOpen(form(), Path("DP-01.dxf"));
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Asked("DXFWriteItem").file_name, "DP-01.dxf");

  // A drawing of its own with the customer's file beside it.
  ClickItem(form(), "AcFileNewItem");
  doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  doc->Caption = Path("DP-01.ra8");
  std::ofstream(doc->Caption) << "x";  // the drawing's file: the export starts beside it
  EXPECT_EQ(Asked("DXFWriteItem").file_name, "DP-01.dxf");
  // No such file: the extension the export writes.
  doc->Caption = Path("DP-02.ra8");
  std::ofstream(doc->Caption) << "x";
  EXPECT_EQ(Asked("DXFWriteItem").file_name, "DP-02.DXF");
}

}  // namespace
}  // namespace qz
