#include "shell/files/print_commands.h"

#include <gtest/gtest.h>
#include "support/cursor_recorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "document/mdi_child.h"
#include "files/native_element_io.h"
#include "platform/application.h"
#include "platform/binary_stream.h"
#include "platform/dialogs.h"
#include "platform/font_map.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/menus.h"
#include "platform/status_bar.h"
#include "platform/tool_bar.h"
#include "platform/text_cp932.h"
#include "shell/window/built_main_window_fixture.h"
#include "shell/dialogs/config_dlg.h"
#include "support/env_guard.h"
#include "appstate/language_table.h"
#include "render/render_state.h"

namespace qz {
namespace {

bool HavePoppler() {
  return std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}

std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

class PrintCommandsTest : public testing_support::BuiltMainWindowTest {
 protected:
  void SetUp() override {
    BuiltMainWindowTest::SetUp();
    saved_switches = MainScreenSwitches();
    MainScreenSwitches() = ScreenSwitches{};  // no hide button down
    responder().Reset();
    form().MessageTable.push_back({0x141E0, "printing failed"});
    form().MessageTable.push_back({0x141F0, "pdf failed"});
    PdfViewerOpener() = [this](const std::string& path) {
      opened.push_back(path);
      return std::string();
    };
  }
  void TearDown() override {
    responder().Reset();
    PdfViewerOpener() = nullptr;
    MainScreenSwitches() = saved_switches;
    BuiltMainWindowTest::TearDown();
  }
  // Runs a main-window menu item the way the user picks it.
  void Pick(const char* item) {
    auto* m = dynamic_cast<platform::MenuItem*>(form().FindComponent(item));
    ASSERT_NE(m, nullptr) << item;
    ASSERT_TRUE(m->Enabled()) << item;
    m->Click();
  }
  // A drawing with three pages (A4 portrait on the current one) and texts.
  TMDIChild& Drawing() {
    TMDIChild& w = OpenWindow(Path("plan.ra8"));
    w.Pages[0].Paper = 4;
    w.Pages[0].Orientation = 1;
    w.Pages[0].Name = "P1";
    w.Pages.push_back(w.Pages[0]);
    w.Pages.push_back(w.Pages[0]);
    w.Pages[1].Name = "P2";
    w.Pages[2].Name = "P3";
    w.AddLine(0, 0, 1, 10, 10, 200, 280, 0);
    w.AddText(0, 20, 200, 0, 5, platform::Utf8ToCp932("図面番号"), "", 0, 0);
    w.CurrentPage = 2;
    w.AddText(0, 20, 100, 0, 5, "Third page", "", 0, 0);
    w.CurrentPage = 0;
    return w;
  }
  std::vector<std::string> opened;
  ScreenSwitches saved_switches;
};

TEST_F(PrintCommandsTest, PrintThroughTheDialogWritesThreeJobsOfTheSheet) {
  Drawing();
  const std::string pdf = Path("printed.pdf");
  responder().print_pdf_file = pdf;
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::MenuItem*>(f.FindComponent("Copies3"))->Click();
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintItem"))->Click();
    return platform::mrNone;
  });
  Pick("AcPrintItem");
  ASSERT_EQ(responder().modal_forms, (std::vector<std::string>{"PrintForm"}));
  ASSERT_EQ(responder().print_jobs.size(), 3u);  // one copy a job
  EXPECT_EQ(responder().print_job_printers, std::vector<std::string>(3, ""));  // the default printer
  for (const auto& [title, pages] : responder().print_jobs) {
    EXPECT_EQ(platform::Cp932ToUtf8(title), "ＱＺＣＡＤ( plan.ra8 )");
    EXPECT_EQ(pages, 1);
  }
  EXPECT_EQ(PrintForm->SheetSize(), (platform::TSize{2100, 2970}));
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing: run scripts/install-deps; the printed PDF is not read back";
  const std::string info = Capture("pdfinfo -enc UTF-8 '" + pdf + "'");
  EXPECT_NE(info.find("pts (A4)"), std::string::npos) << info;
  // The job's title reaches the PDF's document information as the text it is.
  const std::size_t title = info.find("Title:");
  ASSERT_NE(title, std::string::npos) << info;
  const std::size_t value = info.find_first_not_of(' ', title + 6);
  EXPECT_EQ(info.substr(value, info.find('\n', title) - value), "ＱＺＣＡＤ( plan.ra8 )") << info;
  const std::string text = Capture("pdftotext -enc UTF-8 '" + pdf + "' -");
  EXPECT_NE(text.find("図面番号"), std::string::npos) << text;
  EXPECT_NE(text.find("Third page"), std::string::npos) << text;  // print mode: every shown page on one sheet
}

TEST_F(PrintCommandsTest, MultiPrintGivesOneSheetPerShownPage) {
  TMDIChild& w = Drawing();
  w.Pages[1].Shown = 0;
  w.CurrentPage = 1;
  const std::string pdf = Path("multi.pdf");
  responder().print_pdf_file = pdf;
  responder().QueueModal([](platform::Form& f) {
    EXPECT_EQ(dynamic_cast<TPrintForm&>(f).Sheets, (std::vector<int>{0, 2}));
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintItem"))->Click();
    return platform::mrNone;
  });
  Pick("AcMultiPrintItem");
  ASSERT_EQ(responder().print_jobs.size(), 1u);
  EXPECT_EQ(responder().print_jobs[0].second, 2);
  EXPECT_EQ(w.CurrentPage, 1);
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing: run scripts/install-deps";
  EXPECT_NE(Capture("pdfinfo '" + pdf + "'").find("Pages:           2"), std::string::npos);
  // Each sheet carries only its page's elements.
  EXPECT_EQ(Capture("pdftotext -f 1 -l 1 -enc UTF-8 '" + pdf + "' -").find("Third page"), std::string::npos);
  EXPECT_NE(Capture("pdftotext -f 2 -l 2 -enc UTF-8 '" + pdf + "' -").find("Third page"), std::string::npos);
}

// Multi-print of pages of several papers: each sheet on its own page's
// paper and orientation (the current page's A3 landscape for none but its
// own), every shown page in the list, and a hidden page left out with the
// reason said.
TEST_F(PrintCommandsTest, MultiPrintPutsEachPageOnItsOwnPaper) {
  TMDIChild& w = Drawing();
  w.Pages[0].Paper = 3, w.Pages[0].Orientation = 0;  // A3 landscape, current
  w.Pages[1].Paper = 4, w.Pages[1].Orientation = 1;  // A4 portrait
  w.Pages[2].Paper = 2, w.Pages[2].Orientation = 0;  // A2 landscape
  w.Pages.push_back(w.Pages[1]);
  w.Pages[3].Name = "P4";
  w.Pages[3].Shown = 0;
  const std::string pdf = Path("papers.pdf");
  responder().print_pdf_file = pdf;
  responder().QueueModal([](platform::Form& f) {
    auto& form = dynamic_cast<TPrintForm&>(f);
    EXPECT_EQ(form.Sheets, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(form.SheetSizeAt(0), (platform::TSize{4200, 2970}));
    EXPECT_EQ(form.SheetSizeAt(1), (platform::TSize{2100, 2970}));
    EXPECT_EQ(form.SheetSizeAt(2), (platform::TSize{5940, 4200}));
    // Each thumbnail has its sheet's shape.
    const std::vector<platform::Bitmap>& thumbs = form.Thumbnails();
    EXPECT_EQ(thumbs.size(), 3u);
    if (thumbs.size() == 3) {
      EXPECT_GT(thumbs[0].Width(), thumbs[0].Height());
      EXPECT_LT(thumbs[1].Width(), thumbs[1].Height());
    }
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintItem"))->Click();
    return platform::mrNone;
  });
  Pick("AcMultiPrintItem");
  ASSERT_EQ(responder().print_jobs.size(), 1u);
  EXPECT_EQ(responder().print_jobs[0].second, 3);
  bool toldHidden = false;
  for (const auto& m : responder().shown)
    toldHidden |= platform::Cp932ToUtf8(m.text).find("P4") != std::string::npos &&
                  platform::Cp932ToUtf8(m.text).find("表示していないページ") != std::string::npos;
  EXPECT_TRUE(toldHidden);
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing: run scripts/install-deps";
  const std::string info = Capture("pdfinfo -f 1 -l 3 '" + pdf + "'");
  // Each page's size line: "Page    2 size:  595 x 842 pts (A4)" (width first).
  auto size = [&](int page) {
    const std::size_t at = info.find("Page    " + std::to_string(page) + " size:");
    return at == std::string::npos ? std::string() : info.substr(at, info.find('\n', at) - at);
  };
  auto landscape = [](const std::string& line) {
    double w = 0, h = 0;
    std::sscanf(line.c_str() + line.find(':') + 1, "%lf x %lf", &w, &h);
    return w > h;
  };
  EXPECT_NE(size(1).find("(A3)"), std::string::npos) << info;
  EXPECT_TRUE(landscape(size(1))) << info;
  EXPECT_NE(size(2).find("(A4)"), std::string::npos) << info;
  EXPECT_FALSE(landscape(size(2))) << info;
  EXPECT_NE(size(3).find("(A2)"), std::string::npos) << info;
  EXPECT_TRUE(landscape(size(3))) << info;
  // The A2 page's text lands on its own sheet.
  EXPECT_NE(Capture("pdftotext -f 3 -l 3 -enc UTF-8 '" + pdf + "' -").find("Third page"), std::string::npos);
}

// A strip of many sheets: every thumbnail fits in the strip, its name too.
TEST_F(PrintCommandsTest, MultiPrintListsEveryPageInItsStrip) {
  TMDIChild& w = Drawing();
  for (int i = 4; i <= 8; ++i) {
    w.Pages.push_back(w.Pages[0]);
    w.Pages.back().Name = "P" + std::to_string(i);
  }
  bool ran = false;
  responder().QueueModal([&ran](platform::Form& f) -> int {
    auto& form = dynamic_cast<TPrintForm&>(f);
    ran = true;
    EXPECT_EQ(form.Thumbnails().size(), 8u);
    const int height = form.ThumbnailPreview->Height();
    EXPECT_GT(height, 0);
    for (int i = 0; i < 8; ++i) EXPECT_LE(form.ThumbnailRect(i).Bottom + 18, height) << i;
    return platform::mrNone;
  });
  Pick("AcMultiPrintItem");
  EXPECT_TRUE(ran);
}

// Pixels of a bitmap that are not white.
int Ink(const platform::Bitmap& b) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += (b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return n;
}

// Multi-print shows a small picture of every sheet in the strip on the
// left, each of its own page; clicking one shows that sheet.
TEST_F(PrintCommandsTest, MultiPrintShowsAThumbnailOfEachSheetAndAClickShowsIt) {
  TMDIChild& w = Drawing();
  w.Pages[1].Shown = 0;
  bool ran = false;
  responder().QueueModal([&ran](platform::Form& f) {
    auto& form = dynamic_cast<TPrintForm&>(f);
    ran = true;
    EXPECT_TRUE(form.ThumbnailPreview->Visible());
    EXPECT_EQ(form.ThumbnailPreview->Width(), 185);
    const std::vector<platform::Bitmap>& thumbs = form.Thumbnails();
    EXPECT_EQ(thumbs.size(), 2u);
    if (thumbs.size() != 2) return platform::mrNone;
    // A4 portrait fitted into 120 pixels: 84 x 120.
    EXPECT_NEAR(thumbs[0].Width(), 84, 1);
    EXPECT_NEAR(thumbs[0].Height(), 120, 1);
    // The first page carries the long line, the third only a text.
    EXPECT_GT(Ink(thumbs[0]), Ink(thumbs[1]) + 40);
    EXPECT_GT(Ink(thumbs[1]), 0);
    const platform::TRect r0 = form.ThumbnailRect(0), r1 = form.ThumbnailRect(1);
    EXPECT_GE(r1.Top, r0.Bottom + 18);  // the page name between them
    EXPECT_LE(r0.Right, 185);
    EXPECT_EQ(form.ThumbnailAt((r0.Left + r0.Right) / 2, r0.Bottom + 10), -1);
    EXPECT_EQ(form.ShownSheet, 0);
    const int firstInk = Ink(form.PreviewImage());
    form.ThumbnailPreview->MouseDown(platform::MouseButton::mbLeft, platform::ssLeft, (r1.Left + r1.Right) / 2,
                                     (r1.Top + r1.Bottom) / 2);
    EXPECT_EQ(form.ShownSheet, 1);
    EXPECT_LT(Ink(form.PreviewImage()), firstInk);
    return platform::mrNone;
  });
  Pick("AcMultiPrintItem");
  EXPECT_TRUE(ran);
}

// プリンタの設定 only sets the printer up: nothing is printed and the
// preview stays open; the printer and copies chosen there are those of the
// next print, and the status bar names the printer.
TEST_F(PrintCommandsTest, ThePrinterSetupOnlyChoosesThePrinterOfTheNextPrint) {
  Drawing();
  platform::DialogAnswer plotter;
  plotter.text = "Plotter 2";
  plotter.index = 2;  // copies
  responder().dialog_answers.push_back(plotter);
  std::size_t jobsAfterSetup = 99;
  std::string status;
  responder().printer_description.name = "Plotter 2 (described)";
  responder().QueueModal([&](platform::Form& f) {
    platform::StatusPanel& printer = *dynamic_cast<platform::StatusBar*>(f.FindComponent("StatusBar"))->Panels()[0];
    printer.SetText("");
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintSetup"))->Click();
    jobsAfterSetup = responder().print_jobs.size();
    EXPECT_NE(f.ModalResult(), platform::mrOk) << "the preview stays open";
    status = printer.Text();
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintItem"))->Click();
    return platform::mrNone;
  });
  Pick("AcPrintItem");
  EXPECT_EQ(jobsAfterSetup, 0u) << "the set-up printed";
  EXPECT_EQ(status, "Plotter 2 (described)") << "the status bar is filled again";
  ASSERT_EQ(responder().print_jobs.size(), 2u) << "two copies";
  EXPECT_EQ(responder().print_job_printers, (std::vector<std::string>{"Plotter 2", "Plotter 2"}));

  // Cancelled, it changes nothing and prints nothing.
  responder().print_jobs.clear();
  responder().print_job_printers.clear();
  responder().dialog_answers.clear();
  responder().QueueDialogCancel();
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintSetup"))->Click();
    return platform::mrCancel;
  });
  Pick("AcPrintItem");
  EXPECT_TRUE(responder().print_jobs.empty());
}

// "Print to file" chosen in the set-up: the next print writes the sheet
// into the PDF named there, which poppler reads as one page of the sheet's
// size.
TEST_F(PrintCommandsTest, AFileChosenInTheSetupTakesTheNextPrint) {
  Drawing();
  responder().printer_available = false;  // no printer installed: the file needs none
  const std::string pdf = Path("printed.pdf");
  platform::DialogAnswer toFile;
  toFile.text = pdf;
  toFile.check = true;
  responder().dialog_answers.push_back(toFile);
  responder().QueueModal([&](platform::Form& f) {
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintSetup"))->Click();
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "the set-up printed";
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintItem"))->Click();
    return platform::mrNone;
  });
  Pick("AcPrintItem");
  ASSERT_EQ(responder().print_jobs.size(), 1u);
  EXPECT_TRUE(responder().shown.empty()) << responder().shown[0].text;
  std::string bytes;
  ASSERT_TRUE(platform::LoadFileBytes(pdf, bytes));
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing: run scripts/install-deps";
  const std::string info = Capture("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << "A4 portrait: " << info;
}

TEST_F(PrintCommandsTest, NoPrinterIsReportedAndKeysCloseThePreview) {
  Drawing();
  responder().printer_available = false;
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintItem"))->Click();
    return platform::mrNone;
  });
  Pick("AcPrintItem");
  EXPECT_TRUE(responder().print_jobs.empty());
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, GetLangText(MainForm, 0x141E0));

  for (std::uint16_t key : {platform::VK_F6, platform::VK_F7, platform::VK_ESCAPE}) {
    responder().QueueModal([key](platform::Form& f) {
      f.KeyDown(key, {});
      return platform::mrNone;
    });
    Pick("AcPrintItem");
    EXPECT_EQ(PrintForm->ModalResult(), platform::mrCancel) << key;
    EXPECT_TRUE(responder().modal_answers.empty()) << key;
  }
  // The bar's print button opens the same preview.
  auto* button = dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), "PrintButton"));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->Enabled());
  responder().modal_forms.clear();
  button->Click();
  EXPECT_EQ(responder().modal_forms, (std::vector<std::string>{"PrintForm"}));
  // The zoom items change the preview; AUTO fits it again.
  responder().QueueModal([](platform::Form& f) {
    auto& pf = dynamic_cast<TPrintForm&>(f);
    dynamic_cast<platform::MenuItem*>(f.FindComponent("P50Item"))->Click();
    EXPECT_EQ(pf.PreviewImage().Width(), static_cast<int>(2100 * 0.5 * 96 / 254));
    dynamic_cast<platform::MenuItem*>(f.FindComponent("AutoItem"))->Click();
    EXPECT_EQ(pf.Zoom, 0);
    return platform::mrCancel;
  });
  Pick("AcPrintItem");
}

TEST_F(PrintCommandsTest, SettingsBecomeDashUnitsPensAndHideSwitches) {
  TConfigDlg& c = *ConfigDlg;
  c.Dash1 = 3.0, c.Dash2 = 1.0, c.Dot1 = 1.0, c.Dot2 = 2.0, c.DashDot1 = 5.0, c.DashDot2 = 1.0,
  c.DashDot3 = 1.0, c.DashDotDot1 = 5.0, c.DashDotDot2 = 1.0, c.DashDotDot3 = 1.0,
  c.DashDotDotDot1 = 5.0, c.DashDotDotDot2 = 1.0, c.DashDotDotDot3 = 1.25;
  c.PrintWidthFac = 2;
  c.PrintDimWidthFac = 9;  // out of range: the largest factor
  c.PrintMoveX = 50;
  c.ColorPrint = 0;
  const ScreenSwitches saved = MainScreenSwitches();
  MainScreenSwitches().TextHidden = true;
  MainScreenSwitches().DimHidden = false;
  const PrintSettings s = CurrentPrintSettings();
  MainScreenSwitches() = saved;
  EXPECT_EQ(s.DashUnits, (TQZLine::DashUnitArray{30, 10, 10, 20, 50, 10, 10, 50, 10, 10, 50, 10, 12}));
  EXPECT_EQ(s.WidthFac, 2);
  EXPECT_EQ(s.DimWidthFac, 4);
  EXPECT_EQ(s.MoveX, 50);
  EXPECT_FALSE(s.ColorPrint);
  EXPECT_TRUE(s.TextHidden);
  EXPECT_FALSE(s.DimHidden);
}

TEST_F(PrintCommandsTest, PdfItemWritesTheFileAndOpensItOrReportsWhy) {
  Drawing();
  ASSERT_NE(ConfigDlg, nullptr);
  ConfigDlg->DxfFolder = Path("out/DXF");  // the configured output folder, not there yet
  const std::string pdf = Path("plan");
  responder().QueueDialogText(pdf);
  // The PDF is made under the hourglass.
  const std::vector<int> cursors = testing::CursorsDuring([&] { Pick("PDFItem"); });
  ASSERT_GE(cursors.size(), 2u);
  EXPECT_EQ(cursors.front(), platform::crHourGlass);
  EXPECT_EQ(cursors.back(), platform::crDefault);
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  // A save dialog: a name that does not exist yet can be given.
  EXPECT_EQ(responder().file_dialogs[0].kind, platform::FileDialogRequest::Save);
  // The drawing's name, beside the drawing (not saved yet), not in the
  // configured output folder nor the process's working folder.
  EXPECT_EQ(responder().file_dialogs[0].file_name, "plan.PDF");
  EXPECT_TRUE(std::filesystem::equivalent(responder().file_dialogs[0].initial_dir, dir_));
  EXPECT_FALSE(std::filesystem::exists(ConfigDlg->DxfFolder));
  EXPECT_EQ(responder().file_dialogs[0].filter, "Adobe PDF (*.PDF)|*.PDF");
  std::string bytes;
  ASSERT_TRUE(platform::LoadFileBytes(pdf + ".PDF", bytes));
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_EQ(opened, (std::vector<std::string>{pdf + ".PDF"}));

  // Replacing: No keeps the old file and opens nothing.
  platform::SaveFileBytes(pdf + ".PDF", "old");
  responder().QueueDialogText(pdf + ".PDF");
  responder().QueueAnswer(platform::IDNO);
  Pick("PDFItem");
  platform::LoadFileBytes(pdf + ".PDF", bytes);
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(opened.size(), 1u);

  // A folder that does not exist: refused with its reason before anything
  // is asked or written, nothing opened.
  responder().shown.clear();
  responder().QueueDialogText(Path("no/such/dir/x.pdf"));
  Pick("PDFItem");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(SaveTargetProblemText(Path("no/such/dir/x.pdf"))), std::string::npos);
  EXPECT_FALSE(SaveTargetProblemText(Path("no/such/dir/x.pdf")).empty());
  EXPECT_EQ(opened.size(), 1u);

  // A file that may not be written: refused with its reason, not asked
  // whether to replace it (a Yes could only fail).
  std::filesystem::permissions(pdf + ".PDF", std::filesystem::perms::owner_read);
  if (platform::CheckSaveTarget(pdf + ".PDF") != platform::SaveProblem::kNone) {  // not as root
    responder().shown.clear();
    responder().QueueDialogText(pdf + ".PDF");
    Pick("PDFItem");
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(SaveTargetProblemText(pdf + ".PDF")), std::string::npos)
        << responder().shown[0].text;
    platform::LoadFileBytes(pdf + ".PDF", bytes);
    EXPECT_EQ(bytes, "old");
  }
  std::filesystem::permissions(pdf + ".PDF", std::filesystem::perms::owner_all);
}

// Tools > PDF作成 on a desktop with no PDF viewer (the desktop's opener,
// xdg-open, ends with status 3 as it does when nothing can show the file):
// the PDF is written and the user is told so, with its path; before, nothing
// was said.
TEST_F(PrintCommandsTest, PdfItemWithoutAViewerSaysWhereThePdfIs) {
  Drawing();
  qz::testing::EnvGuard env;
  std::filesystem::create_directories(Path("bin"));
  {
    std::ofstream(Path("bin/xdg-open")) << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
  }
  std::filesystem::permissions(Path("bin/xdg-open"), std::filesystem::perms::owner_all);
  env.Set("PATH", Path("bin") + ":" + std::getenv("PATH"));
  PdfViewerOpener() = OpenPdfInViewer;  // the program's own opener
  const std::string pdf = Path("noviewer.PDF");
  responder().shown.clear();
  responder().QueueDialogText(pdf);
  Pick("PDFItem");
  std::string bytes;
  ASSERT_TRUE(platform::LoadFileBytes(pdf, bytes));
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  // The opener's answer comes when it has looked for a viewer.
  for (int i = 0; i < 1000 && responder().shown.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform::Application::AdvanceTime(200);
    platform::Application::ProcessMessages();
  }
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string told = responder().shown[0].text;
  EXPECT_NE(platform::Cp932ToUtf8(told).find("PDFを表示するプログラムが見つからない"), std::string::npos) << told;
  EXPECT_NE(told.find(pdf), std::string::npos) << told;

  // With a viewer the PDF opens and nothing is said.
  {
    std::ofstream(Path("bin/xdg-open")) << "#!/bin/sh\nexit 0\n";
  }
  responder().shown.clear();
  responder().QueueDialogText(Path("viewer.PDF"));
  Pick("PDFItem");
  EXPECT_TRUE(std::filesystem::exists(Path("viewer.PDF")));
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform::Application::AdvanceTime(200);
    platform::Application::ProcessMessages();
  }
  EXPECT_TRUE(responder().shown.empty()) << responder().shown[0].text;
}

// A note in a face of its own (IPA明朝) beside texts in the standard face:
// the PDF holds both fonts, each embedded as a subset, and each text reads
// back in its own (pdffonts lists the faces the screen draws with).
TEST_F(PrintCommandsTest, PdfItemEmbedsEveryFaceThePageUses) {
  const std::string mincho = platform::Utf8ToCp932("IPA明朝");
  const platform::ResolvedFont own = platform::ResolveFontName(mincho);
  const platform::ResolvedFont standard =
      platform::ResolveFontName(ConfigDlg && !ConfigDlg->BaseFontName.empty() ? ConfigDlg->BaseFontName
                                                                               : platform::Jp("ＭＳ ゴシック"));
  if (!own.found || !standard.found || own.file == standard.file)
    GTEST_SKIP() << "the IPA fonts of scripts/install-deps are not installed";
  TMDIChild& w = Drawing();
  // The note is written with IPA明朝 chosen in the text tab's font box.
  const std::string kept = form().FontComboBoxValue;
  form().FontComboBoxValue = mincho;
  const std::int32_t note = w.AddText(0, 20, 150, 0, 5, platform::Utf8ToCp932("明朝の注記"), mincho, 0, 0);
  form().FontComboBoxValue = kept;
  ASSERT_EQ(w.ElementString(w.Elements[static_cast<std::size_t>(note)].Str2), mincho);
  const std::string pdf = Path("faces.pdf");
  responder().QueueDialogText(pdf);
  Pick("PDFItem");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (!HavePoppler() || std::system("command -v pdffonts >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "poppler-utils missing: run scripts/install-deps";
  const std::string fonts = Capture("pdffonts '" + pdf + "'");
  std::istringstream rows(fonts);
  std::string row;
  std::vector<std::string> names;
  for (int n = 0; std::getline(rows, row); ++n) {
    if (n < 2) continue;
    std::istringstream cells(row);
    std::vector<std::string> c{std::istream_iterator<std::string>(cells), std::istream_iterator<std::string>()};
    ASSERT_GE(c.size(), 7u) << row;
    EXPECT_EQ(c[c.size() - 5], "yes") << "embedded: " << row;
    EXPECT_EQ(c[c.size() - 4], "yes") << "subset: " << row;
    names.push_back(c[0]);
  }
  ASSERT_EQ(names.size(), 2u) << fonts;
  // The note's face and the standard one, each its own font.
  auto named = [&](const char* face) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.find(face) != std::string::npos; });
  };
  EXPECT_TRUE(named("Mincho")) << fonts;
  EXPECT_TRUE(named("Gothic")) << fonts;
  const std::string text = Capture("pdftotext -enc UTF-8 '" + pdf + "' -");
  EXPECT_NE(text.find("明朝の注記"), std::string::npos) << text;
  EXPECT_NE(text.find("図面番号"), std::string::npos) << text;
}

// Tools > PDF作成 embeds the font the screen draws with: poppler reads the
// Japanese text and its spaces back as they were typed, and reads the font's
// ToUnicode map without a warning. The file has the name typed (".pdf"
// stays lower case). Texts far off the sheet are left out, not moved to the
// edge of the PDF's number range (32,767).
TEST_F(PrintCommandsTest, PdfItemEmbedsTheFontAndTextReadsBack) {
  TMDIChild& w = Drawing();
  w.AddText(0, 20, 150, 0, 5, platform::Utf8ToCp932("部品 A 12 個"), "", 0, 0);
  w.AddText(0, 1e6, 150, 0, 5, "FarRight", "", 0, 0);
  w.AddText(0, 20, -1e6, 0, 5, "FarDown", "", 0, 0);
  const std::string pdf = Path("fonts.pdf");
  responder().QueueDialogText(pdf);
  Pick("PDFItem");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(pdf).parent_path()))
    EXPECT_NE(entry.path().filename().string(), "fonts.PDF");
  EXPECT_EQ(opened, (std::vector<std::string>{pdf}));
  if (!HavePoppler() || std::system("command -v pdffonts >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "poppler-utils missing: run scripts/install-deps";
  // Nothing on stderr: no warning about the font's maps.
  for (const std::string& run : {"pdffonts '" + pdf + "'", "pdftotext '" + pdf + "' -",
                                  "pdftoppm -r 10 -singlefile '" + pdf + "' '" + Path("page") + "'"})
    EXPECT_EQ(Capture(run + " 2>&1 >/dev/null"), "") << run;
  // The page's drawing operators (streams inflated by Python's zlib): no
  // coordinate at the clamp.
  const std::string content =
      Capture("/usr/bin/python3 -c \"import re,sys,zlib\n"
              "d=open(sys.argv[1],'rb').read()\n"
              "for m in re.finditer(rb'stream\\r?\\n(.*?)endstream',d,re.S):\n"
              "  s=m.group(1)\n"
              "  try: s=zlib.decompress(s)\n"
              "  except Exception: pass\n"
              "  if b' Tm' in s and s[:100].isascii(): sys.stdout.buffer.write(s)\n\" '" + pdf + "'");
  EXPECT_NE(content.find(" Tm"), std::string::npos);
  const std::size_t clamped = content.find("32767");
  EXPECT_EQ(clamped, std::string::npos) << content.substr(clamped < 300 ? 0 : clamped - 300, 400);
  const std::string fonts = Capture("pdffonts '" + pdf + "'");
  // Every font is embedded: the "emb" column (fifth from the end) says yes.
  std::istringstream rows(fonts);
  std::string row;
  int listed = 0;
  for (int n = 0; std::getline(rows, row); ++n) {
    if (n < 2) continue;  // the heading and its rule
    std::istringstream cells(row);
    std::vector<std::string> c{std::istream_iterator<std::string>(cells), std::istream_iterator<std::string>()};
    ASSERT_GE(c.size(), 6u) << row;
    EXPECT_EQ(c[c.size() - 5], "yes") << row;
    ++listed;
  }
  EXPECT_GE(listed, 1) << fonts;
  const std::string text = Capture("pdftotext -enc UTF-8 '" + pdf + "' -");
  EXPECT_NE(text.find("図面番号"), std::string::npos) << text;
  EXPECT_NE(text.find("部品 A 12 個"), std::string::npos) << text;
}

// The preview's 保存 > PDF保存 asks for a new file with a save dialog and
// writes the shown sheet there.
TEST_F(PrintCommandsTest, PreviewPdfItemSavesTheSheetUnderANewName) {
  Drawing();
  const std::string pdf = Path("sheet.pdf");
  ASSERT_FALSE(std::filesystem::exists(pdf));
  responder().QueueDialogText(pdf);
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::MenuItem*>(f.FindComponent("MetaFileItem"))->Click();
    return platform::mrCancel;
  });
  Pick("AcPrintItem");
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  EXPECT_EQ(responder().file_dialogs[0].kind, platform::FileDialogRequest::Save);
  std::string bytes;
  ASSERT_TRUE(platform::LoadFileBytes(pdf, bytes));
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing: run scripts/install-deps; the PDF is not read back";
  const std::string text = Capture("pdftotext -enc UTF-8 '" + pdf + "' -");
  EXPECT_NE(text.find("図面番号"), std::string::npos) << text;
}

}  // namespace
}  // namespace qz
