// The print preview opened from the real main window: its caption and menu
// speak the language file, and its status bar names the printer and the
// paper as the printer calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <fstream>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "shell/window/command_actions.h"
#include "shell/files/print_commands.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

std::string PrintUtf8(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

class PrintFormWindowTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
    responder().printer_available = true;
    responder().printer_description = {"Office Printer", true, {{8, "A3", 2970, 4200}, {9, "A4", 2100, 2970}}};
  }
  void TearDown() override {
    responder().Reset();
    responder().printer_description = platform::TestResponder().printer_description;
    ProgramWindowTest::TearDown();
  }
  // File > New, the page set to `paper` (and `orientation`, unless -1),
  // then the print preview from the File menu; `look` sees the shown form
  // before it is closed. False when the drawing or the menu item is missing.
  bool OpenPreview(int paper, int orientation, const std::function<void(TPrintForm&)>& look) {
    dynamic_cast<platform::Action*>(form().FindComponent("AcFileNew"))->Execute();
    platform::Application::ProcessMessages();
    TMDIChild* doc = ActiveDrawingWindow();
    EXPECT_NE(doc, nullptr);
    if (!doc) return false;
    doc->Pages[0].Paper = static_cast<std::uint8_t>(paper);
    if (orientation >= 0) doc->Pages[0].Orientation = static_cast<std::uint8_t>(orientation);
    responder().QueueModal([look](platform::Form& f) {
      look(dynamic_cast<TPrintForm&>(f));
      return platform::mrCancel;
    });
    auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("AcPrintItem"));
    EXPECT_NE(item, nullptr);
    if (!item) return false;
    item->Click();
    return true;
  }
  // What the preview of a portrait page of `paper` held.
  struct Shown {
    std::string caption;
    std::vector<std::string> menu;
    std::string panels[4];
  };
  Shown Preview(int paper) {
    Shown shown;
    OpenPreview(paper, 1, [&shown](TPrintForm& form) {
      shown.caption = PrintUtf8(form.Caption());
      for (const char* name : {"PrintItem", "PrintSetup", "ScaleItem", "SaveItem", "ClipItem", "MetaFileItem", "CloseItem"})
        if (auto* m = dynamic_cast<platform::MenuItem*>(form.FindComponent(name))) shown.menu.push_back(PrintUtf8(m->Caption()));
      for (int i = 0; i < 4; ++i) shown.panels[i] = PrintUtf8(form.StatusBar->Panels()[i]->Text());
    });
    return shown;
  }
};

TEST_F(PrintFormWindowTest, CaptionAndMenuComeFromTheLanguageFile) {
  const Shown shown = Preview(4);
  EXPECT_EQ(shown.caption, "印刷プレビュー [A4]");
  EXPECT_EQ(shown.menu, (std::vector<std::string>{"印刷実行(&X)", "プリンタの設定(&E)", "表示倍率(&S)", "保存(&F)",
                                                   "クリップボード転送(&C)", "PDF保存(&M)", "閉じる"}));
}

TEST_F(PrintFormWindowTest, StatusBarNamesPrinterPaperAndOrientation) {
  struct Case {
    int paper;
    std::vector<platform::PrinterPaper> papers;
    const char* name;
    const char* panel3;
  } cases[] = {
      {4, {{9, "A4 210 x 297 mm", 2100, 2970}}, "A4 210 x 297 mm", "210x297"},
      {3, {{8, "A3", 2970, 4200}}, "A3", "297x420"},
      // A1 by its size among the printer's papers, whatever its number.
      {1, {{9, "A4", 2100, 2970}, {300, "ISO A1", 5941, 8409}}, "ISO A1", "594x841"},
      // No such paper: the printer cannot name it.
      {1, {{9, "A4", 2100, 2970}}, "不明な用紙", "プリンターの用紙設定を確認してください"},
      {4, {}, "不明な用紙", "プリンターの用紙設定を確認してください"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder().printer_description.papers = c.papers;
    responder().printer_description.papers_read = !c.papers.empty();
    const Shown shown = Preview(c.paper);
    EXPECT_EQ(shown.panels[0], "Office Printer");
    EXPECT_EQ(shown.panels[1], c.name);
    EXPECT_EQ(shown.panels[2], "縦");
    EXPECT_EQ(shown.panels[3], c.panel3);
  }
}

// マルチ印刷 with an A4 portrait page and an A3 landscape page: each
// sheet shown is labelled by its own paper, and PDF保存 writes every listed
// sheet on its own paper (poppler's pdfinfo reads the file).
TEST_F(PrintFormWindowTest, MultiPrintLabelsEachSheetByItsPaperAndSavesEverySheet) {
  dynamic_cast<platform::Action*>(form().FindComponent("AcFileNew"))->Execute();
  platform::Application::ProcessMessages();
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  doc->Pages[0].Paper = 4;
  doc->Pages[0].Orientation = 1;
  doc->Pages.push_back(doc->Pages[0]);
  doc->Pages[1].Name = "Plan";
  doc->Pages[1].Paper = 3;
  doc->Pages[1].Orientation = 0;
  doc->AddLine(0, 0, 1, 10, 10, 100, 100, 0);
  const std::string pdf = Path("sheets.pdf");
  std::string first[3], second[3];
  responder().QueueModal([&](platform::Form& f) {
    auto& pf = dynamic_cast<TPrintForm&>(f);
    auto label = [&pf](std::string* out) {
      out[0] = PrintUtf8(pf.Caption());
      out[1] = PrintUtf8(pf.StatusBar->Panels()[2]->Text());
      out[2] = PrintUtf8(pf.StatusBar->Panels()[3]->Text());
    };
    label(first);
    // A click on the second thumbnail shows the A3 sheet.
    const platform::TRect r = pf.ThumbnailRect(1);
    pf.ThumbnailPreview->MouseDown(platform::MouseButton::mbLeft, platform::ssLeft, (r.Left + r.Right) / 2,
                                   (r.Top + r.Bottom) / 2);
    label(second);
    responder().QueueDialogText(pdf);
    pf.MetaFileItem->Click();
    return platform::mrCancel;
  });
  auto* multi = dynamic_cast<platform::Action*>(form().FindComponent("AcMultiPrint"));
  ASSERT_NE(multi, nullptr);
  multi->Execute();
  EXPECT_EQ(first[0], "印刷プレビュー [A4]");
  EXPECT_EQ(first[1], "縦");
  EXPECT_EQ(first[2], "210x297");
  EXPECT_EQ(second[0], "印刷プレビュー [A3]");
  EXPECT_EQ(second[1], "横");
  EXPECT_EQ(second[2], "420x297");
  // The save dialog offered the drawing's name beside it.
  ASSERT_FALSE(responder().file_dialogs.empty());
  EXPECT_EQ(responder().file_dialogs.back().file_name,
            std::filesystem::path(doc->Caption).stem().string() + ".pdf");

  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils missing";
  const std::string out = Path("pdfinfo.txt");
  ASSERT_EQ(std::system(("pdfinfo -l 5 '" + pdf + "' > '" + out + "'").c_str()), 0);
  std::ifstream in(out);
  std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // A4 portrait 595 x 842 points, A3 landscape 1191 x 842.
  auto size = [&info](const char* page, double& w, double& h) {
    const std::size_t at = info.find(page);
    return at != std::string::npos && std::sscanf(info.c_str() + at + std::strlen(page), " %lf x %lf", &w, &h) == 2;
  };
  double w = 0, h = 0;
  ASSERT_TRUE(size("Page    1 size:", w, h)) << info;
  EXPECT_NEAR(w, 595.3, 1.5);
  EXPECT_NEAR(h, 841.9, 1.5);
  ASSERT_TRUE(size("Page    2 size:", w, h)) << info;
  EXPECT_NEAR(w, 1190.6, 1.5);
  EXPECT_NEAR(h, 841.9, 1.5);
}

// Without a printer the preview names the paper the page was set up with,
// not "不明な用紙".
TEST_F(PrintFormWindowTest, WithoutAPrinterThePaperOfThePageIsNamed) {
  responder().printer_available = false;
  for (int paper : {3, 4}) {
    SCOPED_TRACE(paper);
    std::string name, panel3;
    const bool opened = OpenPreview(paper, -1, [&](TPrintForm& pf) {
      name = PrintUtf8(pf.StatusBar->Panels()[1]->Text());
      panel3 = PrintUtf8(pf.StatusBar->Panels()[3]->Text());
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(name, paper == 3 ? "A3" : "A4");
    EXPECT_EQ(panel3, paper == 3 ? "297x420" : "210x297");
  }
}

// Without a printer the preview still shows the sheet of the page's paper
// with its edge: a black frame just outside the sheet, in the proportions
// of the paper, on the grey of the preview area.
TEST_F(PrintFormWindowTest, WithoutAPrinterThePreviewShowsThePapersEdge) {
  responder().printer_available = false;
  for (int paper : {3, 4}) {
    SCOPED_TRACE(paper);
    platform::TRect r{};
    int edge = 0, edgePixels = 0, outsideBlack = 0;
    const bool opened = OpenPreview(paper, 0 /* landscape */, [&](TPrintForm& pf) {
      // The preview paints on a surface of its size, as a window would show it.
      platform::Bitmap surface(std::max(pf.PrintPreview->Width(), 1), std::max(pf.PrintPreview->Height(), 1),
                               platform::TPixelFormat::pf32bit);
      const bool own = pf.PrintPreview->GetCanvas() == nullptr;
      if (own) pf.PrintPreview->SetCanvas(&surface.GetCanvas());
      pf.PrintPreview->Repaint();
      platform::Application::ProcessMessages();
      platform::Canvas* c = pf.PrintPreview->GetCanvas();
      r = pf.PaperRect();
      auto black = [&](int x, int y) { return c->GetPixel(x, y) == platform::clBlack; };
      for (int x = r.Left + 2; x < r.Right - 2; x += 7) {
        edgePixels += 2;
        edge += black(x, r.Top - 1) + black(x, r.Bottom);
        outsideBlack += black(x, r.Top - 4);
      }
      for (int y = r.Top + 2; y < r.Bottom - 2; y += 7) {
        edgePixels += 2;
        edge += black(r.Left - 1, y) + black(r.Right, y);
        outsideBlack += black(r.Left - 4, y);
      }
      if (own) pf.PrintPreview->SetCanvas(nullptr);  // the surface goes with this call
    });
    ASSERT_TRUE(opened);
    ASSERT_GT(r.Right - r.Left, 50) << "a sheet is shown";
    EXPECT_NEAR(static_cast<double>(r.Bottom - r.Top) / (r.Right - r.Left), paper == 3 ? 297.0 / 420 : 210.0 / 297,
                0.02);
    EXPECT_GT(edgePixels, 20);
    EXPECT_EQ(edge, edgePixels) << "the paper's edge all round";
    EXPECT_EQ(outsideBlack, 0) << "grey beyond the edge";
  }
}

}  // namespace
}  // namespace qz
