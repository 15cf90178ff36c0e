// Convert > DXF書き出し of a drawing with Japanese texts, read back by two
// programs that share nothing with ours: ezdxf decodes the texts and layer
// names, LibreCAD draws them. Both must see what the user typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "platform/binary_stream.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "shell/window/built_main_window_fixture.h"
#include "shell/window/window_test_actions.h"

namespace qz {
namespace {

using testing_support::ClickItem;
namespace fs = std::filesystem;

class DxfExportCodePageTest : public testing_support::BuiltMainWindowTest {
 protected:
  void SetUp() override {
    BuiltMainWindowTest::SetUp();
    responder().Reset();
    config_->AutoPenLine = 0;
    config_->DxfTextFactor = 1.0;
    config_->DxfWriteTitle = 1;
    config_->DxfEllipseToLine = 1;
  }

  /// A plate: its outline on layer 外形, the note 取付板 and an angle "90°".
  std::string ExportPlate() {
    TMDIChild& doc = OpenWindow(Path("plate.ra8"));
    doc.Pages[0].Layers[0].Name = platform::Jp("外形");
    doc.AddLine(1, 0, 1, 0, 0, 120, 0, 0);
    doc.AddLine(1, 0, 1, 120, 0, 120, 80, 0);
    doc.AddLine(1, 0, 1, 120, 80, 0, 80, 0);
    doc.AddLine(1, 0, 1, 0, 80, 0, 0, 0);
    doc.AddText(7, 20, 40, 0, 10, platform::Jp("取付板"), "", 0, 0);
    doc.AddText(7, 20, 20, 0, 10, platform::Jp("90°"), "", 0, 0);
    const std::string out = Path("plate.dxf");
    responder().QueueDialogText(out);
    ClickItem(form(), "DXFWriteItem");
    EXPECT_TRUE(fs::exists(out));
    return out;
  }

  /// LibreCAD's drawing of a DXF file as a grey picture at 40 dpi; empty on
  /// failure.
  std::string LibreCadPicture(const std::string& librecad, const std::string& dxf) {
    // LibreCAD names the PDF itself when the given name has another
    // extension before ".pdf": the DXF's name without ".dxf" is used.
    const std::string base = dxf.substr(0, dxf.size() - 4), pdf = base + ".pdf", stem = base + "-pic";
    const auto r = platform::RunProgram(
        {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", librecad, "dxf2pdf", "-a", "-o", pdf, dxf}, 120000);
    if (!r.ok || r.exit_code != 0) return {};
    if (!platform::RunProgram({"pdftoppm", "-r", "40", "-gray", "-singlefile", pdf, stem}).ok) return {};
    std::string pgm;
    platform::LoadFileBytes(stem + ".pgm", pgm);
    return pgm;
  }
};

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const auto p = s.find(from);
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

TEST_F(DxfExportCodePageTest, EzdxfReadsTheJapaneseNoteAndLayerAsWritten) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok)
    GTEST_SKIP() << "python3-ezdxf missing: the independent reader is not installed";
  const std::string dxf = ExportPlate(), out = Path("texts.txt");
  const auto r =
      platform::RunProgram({py, QZ_SOURCE_DIR "/src/files/cadpanel/dxf_oracle.py", "texts", dxf, out}, 120000);
  ASSERT_TRUE(r.ok && r.exit_code == 0) << r.message;
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "encoding cp932");
  std::vector<std::string> texts;
  bool layer = false;
  for (const auto& l : lines) {
    if (l.rfind("text ", 0) == 0) texts.push_back(l.substr(5));
    layer = layer || l == "layer 外形";
  }
  EXPECT_TRUE(layer) << "the layer 外形 is not among ezdxf's layers";
  EXPECT_EQ(texts, (std::vector<std::string>{"取付板", "90°"}));
}

// LibreCAD draws texts with its own stroke font (pdftotext finds no text in
// its PDF), so its reading is compared as a picture: our file must draw as
// the same drawing told in UTF-8 (a 2007 file, which LibreCAD reads as
// UTF-8), and differently once the code page is taken out of it.
TEST_F(DxfExportCodePageTest, LibreCadDrawsTheNoteAsTheSameTextInUtf8) {
  const std::string librecad = platform::FindProgram("librecad");
  if (librecad.empty()) GTEST_SKIP() << "librecad missing: the independent converter is not installed";
  if (platform::FindProgram("pdftoppm").empty()) GTEST_SKIP() << "pdftoppm (poppler-utils) missing";
  const std::string dxf = ExportPlate();
  std::string ours;
  ASSERT_TRUE(platform::LoadFileBytes(dxf, ours));
  const std::string codePage = "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n";
  ASSERT_NE(ours.find(codePage), std::string::npos);

  const std::string utf8 = Path("plate-utf8.dxf"), bare = Path("plate-bare.dxf");
  ASSERT_TRUE(platform::SaveFileBytes(
      utf8, Replace(Replace(platform::Cp932ToUtf8(ours), "AC1006", "AC1021"), codePage, "")));
  ASSERT_TRUE(platform::SaveFileBytes(bare, Replace(ours, codePage, "")));

  const std::string picture = LibreCadPicture(librecad, dxf);
  ASSERT_FALSE(picture.empty());
  EXPECT_TRUE(picture == LibreCadPicture(librecad, utf8)) << "LibreCAD reads our texts otherwise than in UTF-8";
  const std::string garbled = LibreCadPicture(librecad, bare);
  ASSERT_FALSE(garbled.empty());
  EXPECT_FALSE(picture == garbled) << "the comparison cannot tell a garbled text";
}

}  // namespace
}  // namespace qz
