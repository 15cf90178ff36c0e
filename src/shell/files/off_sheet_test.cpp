// PDF作成, the print preview and printing of a drawing through the real main
// window when nothing of the drawing lies on the page's paper at the page's
// scale (example_2000.dxf: millions of millimetres wide, placed from its
// corner, at scale 1): the user is told so and how to put it there, and no
// blank file is written or printed. A drawing that does lie on its sheet
// (made by ezdxf in the test, or example_2000 after its scale is changed
// in the page panel as the message says) is written, and poppler reads the
// ink and the text of the PDF.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "platform/list_controls.h"
#include "platform/tool_bar.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "shell/files/print_commands.h"
#include "shell/window/command_actions.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::ClickItem;
using testing_support::FileOpen;

std::string OffSheetCapture(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

bool HavePdfTools() {
  return std::system("command -v pdftoppm >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}

/// Pixels of the PDF's page that are not white, as poppler renders it at
/// 20 dpi (a grey map); -1 when it could not be rendered.
long PdfInk(const std::string& pdf, const std::string& stem) {
  if (std::system(("pdftoppm -r 20 -gray -singlefile '" + pdf + "' '" + stem + "'").c_str()) != 0) return -1;
  std::ifstream in(stem + ".pgm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  if (magic != "P5" || w <= 0 || h <= 0 || max != 255) return -1;
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  long ink = 0;
  for (unsigned char v : px) ink += v < 200;
  return ink;
}

class OffSheetTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
    kept_ = PdfViewerOpener();
    PdfViewerOpener() = [this](const std::string& path) {
      opened_.push_back(path);
      return std::string();
    };
  }
  void TearDown() override {
    PdfViewerOpener() = kept_;
    responder().Reset();
    ProgramWindowTest::TearDown();
  }

  /// example_2000.dxf through File > Open; false when it is not there.
  bool OpenExample() {
    const std::string file = QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
    if (!fs::exists(file)) return false;
    FileOpen(form(), file);
    responder().Reset();  // what the import told of its kinds
    return ActiveDrawingWindow() != nullptr;
  }

  /// Tools > PDF作成 with `pdf` as the name typed in the save dialog.
  void MakePdf(const std::string& pdf) {
    responder().QueueDialogText(pdf);
    ClickItem(form(), "PDFItem");
  }

  std::string Shown() const {
    std::string all;
    for (const auto& m : platform::HeadlessResponder().shown) all += m.text + "\n";
    return all;
  }

  static bool Says(const std::string& message, const char* utf8) {
    return message.find(platform::Jp(utf8)) != std::string::npos;
  }

  std::function<std::string(const std::string&)> kept_;
  std::vector<std::string> opened_;
};

TEST_F(OffSheetTest, PdfOfADrawingOffItsSheetSaysSoAndFollowingTheAdviceWritesIt) {
  if (!OpenExample()) GTEST_SKIP() << "outside test file missing: example_2000.dxf";
  TMDIChild* doc = ActiveDrawingWindow();
  const std::string pdf = Path("example.PDF");
  MakePdf(pdf);
  // Told before any name is asked for; nothing written, nothing opened.
  EXPECT_TRUE(responder().file_dialogs.empty());
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_TRUE(opened_.empty());
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string told = responder().shown[0].text;
  EXPECT_TRUE(Says(told, "図面のどの要素も用紙の範囲にありません。")) << platform::Cp932ToUtf8(told);
  EXPECT_TRUE(Says(told, "PDFは作成していません。"));
  // The paper and scale the drawing was laid on (the settings' paper of a
  // new drawing).
  const tgPage& page = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)];
  const char* const papers[] = {"A0", "A1", "A2", "A3", "A4"};
  const std::string laid = std::string("用紙：") + papers[page.Paper <= 4 ? page.Paper : 4] +
                           (page.Orientation ? " 縦" : " 横") + "  図面尺度：1";
  EXPECT_TRUE(Says(told, laid.c_str())) << platform::Cp932ToUtf8(told);
  EXPECT_TRUE(Says(told, "図面尺度を小さくするか用紙サイズを大きくして"));
  EXPECT_TRUE(Says(told, "「ページ設定の更新」"));

  // As the message says: a smaller scale in the page panel, then the
  // update button. ezdxf puts the drawing in a box of 3.79 x 2.77 million
  // units, which 1/20,000 brings onto any sheet from A4 up.
  auto* scale = dynamic_cast<platform::ComboBox*>(form().FindComponent("DrawScaleCombo"));
  auto* update = dynamic_cast<platform::ToolButton*>(form().FindComponent("PageUpdatingButton"));
  ASSERT_NE(scale, nullptr);
  ASSERT_NE(update, nullptr);
  scale->TypeText("0.00005");  // as the user types it
  update->Click();
  ASSERT_DOUBLE_EQ(page.DrawScale, 0.00005);
  responder().Reset();
  MakePdf(pdf);
  EXPECT_TRUE(responder().shown.empty()) << platform::Cp932ToUtf8(Shown());
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(opened_, (std::vector<std::string>{pdf}));
  if (!HavePdfTools()) GTEST_SKIP() << "poppler-utils missing: the written PDF is not read back";
  EXPECT_GT(PdfInk(pdf, Path("example")), 100) << "the drawing is on the page";
}

// A drawing inside its sheet is written without a word: poppler finds its
// text and its lines.
TEST_F(OffSheetTest, PdfOfADrawingOnItsSheetIsWrittenWithItsInkAndText) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok)
    GTEST_SKIP() << "python3-ezdxf missing: the drawing is made by ezdxf";
  const std::string dxf = Path("plate.dxf");
  const auto r = platform::RunProgram(
      {py, "-c",
       "import ezdxf,sys\n"
       "d=ezdxf.new('R2000')\nm=d.modelspace()\n"
       "m.add_lwpolyline([(0,0),(200,0),(200,120),(0,120)],close=True)\n"
       "m.add_circle((100,60),30)\n"
       "m.add_text('PLATE 42',dxfattribs={'height':8,'insert':(20,20)})\n"
       "d.saveas(sys.argv[1])\n",
       dxf},
      60000);
  ASSERT_TRUE(r.ok) << r.message;
  FileOpen(form(), dxf);
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  responder().Reset();
  const std::string pdf = Path("plate.PDF");
  MakePdf(pdf);
  EXPECT_TRUE(responder().shown.empty()) << platform::Cp932ToUtf8(Shown());
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(opened_, (std::vector<std::string>{pdf}));
  if (!HavePdfTools()) GTEST_SKIP() << "poppler-utils missing: the written PDF is not read back";
  EXPECT_GT(PdfInk(pdf, Path("plate")), 100);
  EXPECT_NE(OffSheetCapture("pdftotext '" + pdf + "' -").find("PLATE 42"), std::string::npos);

  // Its print preview says nothing either, and printing prints its sheet.
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintItem"))->Click();
    return platform::mrNone;
  });
  ClickItem(form(), "AcPrintItem");
  EXPECT_TRUE(responder().shown.empty()) << platform::Cp932ToUtf8(Shown());
  EXPECT_EQ(responder().print_jobs.size(), 1u);
}

// A drawing part of which lies on its sheet prints: a text standing on the
// paper's bottom edge (its base line at y = 0), the rest of the drawing
// below the paper. The PDF holds the text's ink, as poppler reads it.
TEST_F(OffSheetTest, PdfOfATextOnTheSheetsEdgeIsWritten) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok)
    GTEST_SKIP() << "python3-ezdxf missing: the drawing is made by ezdxf";
  const std::string dxf = Path("edge.dxf");
  const auto r = platform::RunProgram(
      {py, "-c",
       "import ezdxf,sys\n"
       "d=ezdxf.new('R2000')\nm=d.modelspace()\n"
       "m.add_text('EDGE',dxfattribs={'height':5,'insert':(10,0)})\n"
       "m.add_lwpolyline([(0,-60),(200,-60),(200,-20),(0,-20)],close=True)\n"
       "d.saveas(sys.argv[1])\n",
       dxf},
      60000);
  ASSERT_TRUE(r.ok) << r.message;
  FileOpen(form(), dxf);
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  responder().Reset();
  const std::string pdf = Path("edge.PDF");
  MakePdf(pdf);
  EXPECT_TRUE(responder().shown.empty()) << platform::Cp932ToUtf8(Shown());
  ASSERT_TRUE(fs::exists(pdf));
  if (!HavePdfTools()) GTEST_SKIP() << "poppler-utils missing: the written PDF is not read back";
  EXPECT_GT(PdfInk(pdf, Path("edge")), 0);
}

// The print preview of the drawing off its sheet tells it when it opens;
// printing from it tells it again and prints nothing.
TEST_F(OffSheetTest, PrintPreviewAndPrintingOfADrawingOffItsSheetSaySo) {
  if (!OpenExample()) GTEST_SKIP() << "outside test file missing: example_2000.dxf";
  std::string atShow;
  responder().QueueModal([&](platform::Form& f) {
    atShow = Shown();
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintItem"))->Click();
    return platform::mrNone;
  });
  ClickItem(form(), "AcPrintItem");
  EXPECT_TRUE(Says(atShow, "図面のどの要素も用紙の範囲にありません。")) << platform::Cp932ToUtf8(atShow);
  EXPECT_FALSE(Says(atShow, "印刷していません。"));
  ASSERT_EQ(responder().shown.size(), 2u) << platform::Cp932ToUtf8(Shown());
  const std::string printing = responder().shown[1].text;
  EXPECT_TRUE(Says(printing, "図面のどの要素も用紙の範囲にありません。"));
  EXPECT_TRUE(Says(printing, "印刷していません。"));
  EXPECT_TRUE(responder().print_jobs.empty());
}

}  // namespace
}  // namespace qz
