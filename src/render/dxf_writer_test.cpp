#include "render/dxf_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/document_test_fixture.h"
#include "document/element_records.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/panel_import.h"
#include "platform/binary_stream.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "render/render_state.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

int Count(const std::string& text, const std::string& entity) {
  int n = 0;
  const std::string key = "  0\r\n" + entity + "\r\n";
  for (auto p = text.find(key); p != std::string::npos; p = text.find(key, p + 1)) ++n;
  return n;
}

class DxfWriterTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    MainScreenSwitches() = ScreenSwitches{};
  }
  void TearDown() override {
    MainScreenSwitches() = ScreenSwitches{};
    DocumentTest::TearDown();
  }
  std::string Path(const char* name) const { return (folder_ / name).string(); }
  DxfExportSettings settings_;
  const qz::testing::ScratchFolder scratch_{"dxf-writer"};
  const fs::path folder_ = scratch_.path();
};

TEST_F(DxfWriterTest, FileLayoutTablesAndCodes) {
  doc().Pages[0].Layers[0].Name = "";
  doc().AddLayer("HIDDEN");
  doc().SetLayerShown(1, 0);
  doc().AddLayer("B");
  doc().CurrentLayer = 0;
  doc().AddLine(0, 0, 1, 0, 0, 10, 0, 0);    // pen 0 -> colour 8, empty layer -> NULL
  doc().CurrentLayer = 1;
  doc().AddLine(1, 0, 1, 0, 1, 10, 1, 0);    // on a hidden layer: written, the layer turned off
  doc().CurrentLayer = 2;
  doc().AddLine(7, 1, 1, 0, 2, 10, 2, 0);    // pen 7 -> 7, dashed
  doc().AddLine(2, 6, 1, 0, 3, 10, 3, 0);    // construction line: never written
  doc().AddImage(0, 0, 10, 10, 96, 10, 10, "x.bmp", 0);
  settings_.WriteTitle = false;
  const std::string t = DxfFileText(doc(), settings_);
  EXPECT_EQ(t.rfind("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1006\r\n"
                    "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n  0\r\nENDSEC\r\n", 0),
            0u);
  EXPECT_NE(t.find("  0\r\nTABLE\r\n  2\r\nLTYPE\r\n 70\r\n     9\r\n"), std::string::npos);
  EXPECT_NE(t.find("  0\r\nLTYPE\r\n  2\r\nDIVIDE\r\n 70\r\n    64\r\n  3\r\n"
                   "_____ _ _ _____ _ _ _____ _ _ _____ _ _ ____\r\n 72\r\n    65\r\n 73\r\n"
                   "     6\r\n 40\r\n10.0\r\n 49\r\n5.0\r\n 49\r\n-1.0\r\n 49\r\n1.0\r\n"),
            std::string::npos);
  // NULL, then every layer, a hidden one off; the unnamed one as "0".
  EXPECT_EQ(Count(t, "LAYER"), 4);
  EXPECT_NE(t.find("  0\r\nLAYER\r\n  2\r\nHIDDEN\r\n 70\r\n    64\r\n 62\r\n    -7\r\n"), std::string::npos);
  EXPECT_NE(t.find("  0\r\nLAYER\r\n  2\r\nNULL\r\n 70\r\n    64\r\n 62\r\n     7\r\n  6\r\n"
                   "CONTINUOUS\r\n  0\r\nLAYER\r\n  2\r\n0\r\n"),
            std::string::npos);
  EXPECT_EQ(Count(t, "LINE"), 3);
  EXPECT_NE(t.find("  0\r\nLINE\r\n  8\r\nHIDDEN\r\n"), std::string::npos);
  EXPECT_NE(t.find("  0\r\nLINE\r\n  8\r\nNULL\r\n  6\r\nCONTINUOUS\r\n 62\r\n8\r\n"
                   " 10\r\n0.000000000000\r\n 20\r\n0.000000000000\r\n 11\r\n10.000000000000\r\n"),
            std::string::npos);
  EXPECT_NE(t.find("  0\r\nLINE\r\n  8\r\nB\r\n  6\r\nDASHED\r\n 62\r\n7\r\n"), std::string::npos);
  EXPECT_EQ(t.substr(t.size() - 23), "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

TEST_F(DxfWriterTest, SplitShapesAndHiddenClasses) {
  doc().AddEllipse(1, 0, 1, 5, 5, 0.3, 8, 4, 0, 2 * kPi, 0);
  tgDPoint pts[4] = {{0, 0}, {5, 5}, {10, 0}, {15, 5}};
  doc().AddCurve(1, 0, 1, pts, 4, 0, 0);
  doc().AddCurve(1, 0, 1, pts, 4, 1, 0);
  DimGeometry g;
  const double v[] = {5, 8, 0, 0, 10, 0, kPi / 2};
  for (int k = 0; k < 7; ++k) g.Values[k] = v[k];
  doc().AddLinearDim(2, 1, g, "10", "", "", 0);
  doc().AddText(3, 1, 1, 0, 3.5, "T", "", 0, 0);
  doc().AddMultiText(3, 0, 20, 0, 2, "ab\r\n\r\ncd", "", 0, 0, 0);
  settings_.WriteTitle = false;
  std::string t = DxfFileText(doc(), settings_);
  EXPECT_EQ(Count(t, "ELLIPSE"), 0);
  const int dimEntities = Count(t, "LINE") + Count(t, "TEXT") - (360 + 20 * 3 + 20 * 4) - 3;
  EXPECT_GT(dimEntities, 0);                   // the dimension's expansion
  EXPECT_EQ(Count(t, "TEXT"), 1 + 2 + 1);      // text, two multi-line rows, dimension text
  // The multi-line rows at y - h (i + 1): 18 and 14 (the empty row keeps its gap).
  EXPECT_NE(t.find(" 20\r\n18.000000000000\r\n 40\r\n2.000000000000\r\n 41\r\n0.7\r\n 50\r\n"
                   "0.000000000000\r\n  1\r\nab\r\n"),
            std::string::npos);
  EXPECT_NE(t.find(" 20\r\n14.000000000000\r\n"), std::string::npos);

  MainScreenSwitches().DimHidden = true;
  MainScreenSwitches().TextHidden = true;
  settings_.EllipseToLine = false;
  t = DxfFileText(doc(), settings_);
  EXPECT_EQ(Count(t, "ELLIPSE"), 1);
  EXPECT_EQ(Count(t, "LINE"), 20 * 3 + 20 * 4);  // only the curves
  EXPECT_EQ(Count(t, "TEXT"), 2);                // multi-line texts are still written
}

TEST_F(DxfWriterTest, CurvesAreTwentyLinesASpanAndAClosedOneReturnsToItsStart) {
  // n points: n - 1 spans open, n spans closed (as the screen draws them),
  // two points included.
  const tgDPoint pts[4] = {{0, 0}, {5, 5}, {10, 0}, {15, 5}};
  struct Case {
    int points;
    std::uint8_t closed;
    int lines;
  };
  for (const Case c : {Case{2, 0, 20}, Case{2, 1, 40}, Case{4, 0, 60}, Case{4, 1, 80}}) {
    SCOPED_TRACE(std::to_string(c.points) + (c.closed ? " closed" : " open"));
    TMDIChild d(RecordingHooks());
    d.AddCurve(1, 0, 1, pts, c.points, c.closed, 0);
    settings_.WriteTitle = false;
    TCADPanel panel;
    std::string error;
    panel.LoadDxfBytes(DxfFileText(d, settings_), error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(panel.GetEntityCount(), c.lines);
    double x1, y1, x2, y2;
    ASSERT_TRUE(panel.GetLine(c.lines - 1, x1, y1, x2, y2));
    const tgDPoint end = c.closed ? pts[0] : pts[c.points - 1];
    EXPECT_NEAR(x2, end.x, 1e-9);
    EXPECT_NEAR(y2, end.y, 1e-9);
  }
}

TEST_F(DxfWriterTest, FullEllipseEndsExactlyAtItsEnd) {
  doc().AddEllipse(1, 0, 1, 0, 0, 0, 8, 4, 0, 2 * kPi, 0);
  settings_.WriteTitle = false;
  TCADPanel panel;
  std::string error;
  panel.LoadDxfBytes(DxfFileText(doc(), settings_), error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(panel.GetEntityCount(), 360);
  double x1, y1, x2, y2;
  ASSERT_TRUE(panel.GetLine(359, x1, y1, x2, y2));
  EXPECT_NEAR(x2, 4, 1e-11);
  EXPECT_NEAR(y2, 0, 1e-11);
}

TEST_F(DxfWriterTest, RoundTripThroughThePanelReader) {
  doc().Pages[0].Layers[0].Name = "L0";
  doc().AddPoint(3, 1.25, -2.5, 0);
  doc().AddLine(1, 2, 1, 0.1, 0.2, 30.3, 40.4, 0);
  doc().AddCircle(4, 3, 1, 5, 6, 7.5, 0);
  doc().AddArc(5, 4, 1, -5, 6, 2.5, 0.3, 2.9, 0);
  doc().AddLayer("L1");
  doc().CurrentLayer = 1;
  const std::string jp = platform::Jp("日本語テキスト%");
  doc().AddText(6, 3, 4, 0.5, 2.5, jp, "", 0, 0);
  doc().AddEllipse(7, 0, 1, 1, 2, 0.4, 10, 4, 0.5, 2.5, 0);
  const std::string path = Path("round.dxf");
  settings_.EllipseToLine = false;
  ASSERT_TRUE(ExportDxf(doc(), path, settings_));

  TCADPanel panel;
  std::string error;
  panel.LoadDxf(path, error);
  ASSERT_EQ(error, "");
  TMDIChild back(RecordingHooks());
  ImportPanelEntities(back, panel, path, true, PanelImportSettings{});
  ASSERT_EQ(back.ElementCount, 6);
  const auto& e = back.Elements;
  auto layer = [&](int i) { return back.Pages[0].Layers[static_cast<std::size_t>(e[i].Layer)].Name; };
  EXPECT_EQ(e[0].Kind, EK_POINT);
  EXPECT_EQ(e[0].Color, 3);
  EXPECT_EQ(layer(0), "L0");
  EXPECT_NEAR(e[0].Point.X, 1.25, 1e-9);
  EXPECT_NEAR(e[0].Point.Y, -2.5, 1e-9);
  EXPECT_EQ(e[1].Kind, EK_LINE);
  EXPECT_EQ(e[1].Color, 1);
  EXPECT_EQ(e[1].LineType, 2);
  EXPECT_NEAR(e[1].Line.X2, 30.3, 1e-9);
  EXPECT_NEAR(e[1].Line.Y2, 40.4, 1e-9);
  EXPECT_EQ(e[2].Kind, EK_CIRCLE);
  EXPECT_EQ(e[2].LineType, 3);
  EXPECT_NEAR(e[2].Arc.R, 7.5, 1e-9);
  EXPECT_EQ(e[3].Kind, EK_ARC);
  EXPECT_EQ(e[3].Color, 5);
  EXPECT_NEAR(e[3].Arc.StartAngle, 0.3, 1e-9);
  EXPECT_NEAR(e[3].Arc.EndAngle, 2.9, 1e-9);
  EXPECT_EQ(e[4].Kind, EK_TEXT);
  EXPECT_EQ(layer(4), "L1");
  EXPECT_EQ(back.ElementString(e[4].Str1), jp);
  EXPECT_NEAR(e[4].Text.Angle, 0.5, 1e-9);
  EXPECT_NEAR(e[4].Text.Size, 2.5, 1e-9);
  EXPECT_EQ(e[5].Kind, EK_ELLIPSE);
  EXPECT_EQ(e[5].Color, 7);
  EXPECT_NEAR(e[5].Ellipse.Rotation, 0.4, 1e-9);
  EXPECT_NEAR(e[5].Ellipse.LengthX, 10, 1e-9);
  EXPECT_NEAR(e[5].Ellipse.LengthY, 4, 1e-9);
  EXPECT_NEAR(e[5].Ellipse.StartParam, 0.5, 1e-9);
  EXPECT_NEAR(e[5].Ellipse.EndParam, 2.5, 1e-9);
}

TEST_F(DxfWriterTest, FailedWriteIsReportedAndLeavesWhatWasThere) {
  doc().AddLine(1, 0, 1, 0, 0, 10, 0, 0);
  const std::string dir = Path("a.dxf");  // a folder of the target's name
  fs::create_directories(dir);
  ASSERT_TRUE(platform::SaveFileBytes(dir + "/inside", "old"));
  EXPECT_FALSE(ExportDxf(doc(), dir, settings_));
  EXPECT_FALSE(ExportDxf(doc(), Path("no/such/folder/x.dxf"), settings_));
  std::string bytes;
  ASSERT_TRUE(platform::LoadFileBytes(dir + "/inside", bytes));
  EXPECT_EQ(bytes, "old");
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_TRUE(ExportDxf(doc(), Path("b.dxf"), settings_));
}

TEST_F(DxfWriterTest, EzdxfReadsAndAuditsWhatWeWrite) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) {
    GTEST_SKIP() << "python3-ezdxf missing: the independent reader is not installed";
  }
  doc().Pages[0].Layers[0].Name = "";
  doc().AddPoint(3, 1, 2, 0);
  doc().AddLine(1, 1, 1, 0, 0, 10, 0, 0);
  doc().AddCircle(2, 2, 1, 5, 5, 3, 0);
  doc().AddArc(4, 3, 1, 0, 0, 4, -0.5, 1.5, 0);
  doc().AddText(6, 3, 4, 0.5, 2.5, "ABC", "", 0, 0);
  doc().AddEllipse(7, 4, 1, 1, 2, 0.4, 10, 4, 0, 2 * kPi, 0);
  tgDPoint pts[3] = {{0, 0}, {5, 5}, {10, 0}};
  doc().AddCurve(1, 0, 1, pts, 3, 1, 0);
  DimGeometry g;
  const double v[] = {5, 8, 0, 0, 10, 0, kPi / 2};
  for (int k = 0; k < 7; ++k) g.Values[k] = v[k];
  doc().AddLinearDim(2, 1, g, "10", "", "", 0);
  for (bool ellipseToLine : {true, false}) {
    SCOPED_TRACE(ellipseToLine);
    settings_.EllipseToLine = ellipseToLine;
    const std::string path = Path("ezdxf.dxf"), out = Path("ezdxf.txt");
    ASSERT_TRUE(ExportDxf(doc(), path, settings_));
    const auto r = platform::RunProgram(
        {py, QZ_SOURCE_DIR "/src/files/cadpanel/dxf_oracle.py", "audit", path, out}, 120000);
    ASSERT_TRUE(r.ok) << r.message;
    std::ifstream in(out);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "errors 0");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "POINT NULL 1.000000000 2.000000000");
    EXPECT_EQ(lines[1], "LINE NULL 0.000000000 0.000000000 10.000000000 0.000000000");
    EXPECT_EQ(lines[2], "CIRCLE NULL 5.000000000 5.000000000 3.000000000");
    EXPECT_EQ(lines[3], "ARC NULL 0.000000000 0.000000000 4.000000000 -28.647889757 85.943669270");
    EXPECT_EQ(lines[4], "TEXT NULL 3.000000000 4.000000000 2.500000000 28.647889757");
    int lineCount = 0;
    for (const auto& l : lines) lineCount += l.rfind("LINE ", 0) == 0;
    EXPECT_GE(lineCount, 1 + 20 * 3 + (ellipseToLine ? 360 : 0));
  }
}

// LibreCAD, an independent CAD program, converts what we write to a PDF that
// has ink on it.
TEST_F(DxfWriterTest, LibreCadConvertsWhatWeWriteToPdf) {
  const std::string librecad = platform::FindProgram("librecad");
  if (librecad.empty()) GTEST_SKIP() << "librecad missing: the independent converter is not installed";
  doc().AddLine(1, 1, 1, 0, 0, 100, 0, 0);
  doc().AddCircle(2, 2, 1, 50, 50, 30, 0);
  doc().AddArc(4, 3, 1, 0, 0, 40, -0.5, 1.5, 0);
  doc().AddText(6, 3, 4, 0.5, 10, "ABC", "", 0, 0);
  doc().AddEllipse(7, 4, 1, 1, 20, 0.4, 10, 4, 0, 2 * kPi, 0);
  const std::string path = Path("librecad.dxf"), pdf = Path("librecad.pdf");
  ASSERT_TRUE(ExportDxf(doc(), path, settings_));
  const auto r = platform::RunProgram(
      {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", librecad, "dxf2pdf", "-a", "-o", pdf, path}, 120000);
  ASSERT_TRUE(r.ok && r.exit_code == 0) << r.message;
  std::string bytes;
  ASSERT_TRUE(platform::LoadFileBytes(pdf, bytes));
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  if (platform::FindProgram("pdftoppm").empty())
    GTEST_SKIP() << "pdftoppm missing (poppler-utils): the PDF was written but its ink is not checked";
  ASSERT_TRUE(platform::RunProgram({"pdftoppm", "-r", "30", "-gray", "-singlefile", pdf, Path("lc")}).ok);
  std::string pgm;
  ASSERT_TRUE(platform::LoadFileBytes(Path("lc.pgm"), pgm));
  // Binary PGM: "P5\n<w> <h>\n255\n" then one byte a pixel.
  std::istringstream head(pgm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  head >> magic >> w >> h >> max;
  ASSERT_EQ(magic, "P5");
  const std::string pixels = pgm.substr(pgm.size() - static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  long ink = 0;
  for (unsigned char c : pixels) ink += c < 128;
  EXPECT_GT(ink, 50);
}

}  // namespace
}  // namespace qz
