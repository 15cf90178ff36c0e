// The CAD-library import into a drawing page, on small DXF drawings
// written here.
#include "files/cad_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/base/ci_test_support.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "document/element_records.h"
#include "files/files_test_fixture.h"
#include "platform/dialogs.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "support/colour_oracle.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

using qz::testing::kPi;

class CadImportTest : public FilesTest {
 protected:
  // Imports a DXF text into a fresh window's current page.
  std::unique_ptr<TMDIChild> Import(const std::string& dxf, bool useLayers = false) {
    const std::string path = Path("in.dxf");
    Put(path, dxf);
    auto doc = NewWindow();
    PanelImportSettings s;
    s.AutoPenLine = 9;
    s.FontName = "Font";
    ImportCadImage(*doc, path, useLayers, s);
    return doc;
  }
  static std::vector<const tgDrawBase*> Live(const TMDIChild& doc) {
    std::vector<const tgDrawBase*> out;
    for (int i = 0; i < doc.ElementCount; ++i)
      if (!doc.IsDeleted(i)) out.push_back(&doc.Elements[std::size_t(i)]);
    return out;
  }
};

// A drawing with one block "B" holding `blockBody` and model-space
// entities `entities`.
std::string Drawing(const std::string& blockBody, const std::string& entities) {
  return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n" + blockBody +
         "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

TEST(CadImportTables, PensAndTextCodes) {
  struct Case {
    std::uint32_t colour;  // red in the lowest byte
    int pen;
  } cases[] = {{0x0000FF, 1}, {0xFF0000, 3}, {0x1E140A, 9}, {0xFFFFFF, 7}, {0x808080, 0},
               {0xDEC4B0, 12}, {0x333333, 15}, {0xFF000000u | 0x00FF00, 2}};
  for (const Case& c : cases) EXPECT_EQ(RgbToColorIndex(c.colour, 9), c.pen) << std::hex << c.colour;
  EXPECT_EQ(ReplaceCadTextCodes("%%c10"), platform::Jp("φ") + "10");
  EXPECT_EQ(ReplaceCadTextCodes("%%C10"), "%%C10");
  EXPECT_EQ(ReplaceCadTextCodes("45%%d %%p0.1 50%%%"),
            "45" + platform::Jp("°") + " " + platform::Jp("±") + "0.1 50%");
}

TEST_F(CadImportTest, InsertScaleAndTurnReachCirclesArcsAndTexts) {
  const std::string block =
      "0\nCIRCLE\n10\n1\n20\n0\n40\n1\n"
      "0\nARC\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n"
      "0\nTEXT\n10\n0\n20\n0\n40\n2\n50\n0\n1\n%%c10\n";
  // Uniform scale 2 turned by 90, then a non-uniform (2, 1) one, then a
  // mirror about the y axis.
  auto doc = Import(Drawing(block,
                            "0\nINSERT\n2\nB\n10\n5\n20\n5\n41\n2\n42\n2\n50\n90\n"
                            "0\nINSERT\n2\nB\n10\n0\n20\n0\n41\n2\n42\n1\n"
                            "0\nINSERT\n2\nB\n10\n0\n20\n0\n41\n-1\n42\n1\n"));
  auto e = Live(*doc);
  ASSERT_EQ(e.size(), 9u);
  // 1: circle centre (1, 0) -> (5, 7), radius 2.
  ASSERT_EQ(e[0]->Kind, EK_CIRCLE);
  EXPECT_NEAR(e[0]->Arc.Cx, 5, 1e-9);
  EXPECT_NEAR(e[0]->Arc.Cy, 7, 1e-9);
  EXPECT_NEAR(e[0]->Arc.R, 2, 1e-9);
  ASSERT_EQ(e[1]->Kind, EK_ARC);
  EXPECT_NEAR(e[1]->Arc.R, 2, 1e-9);
  EXPECT_NEAR(std::remainder(e[1]->Arc.StartAngle - kPi / 2, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(e[1]->Arc.EndAngle - e[1]->Arc.StartAngle, kPi / 2, 1e-9);
  ASSERT_EQ(e[2]->Kind, EK_TEXT);
  EXPECT_NEAR(e[2]->Text.Size, 4, 1e-9);
  EXPECT_NEAR(e[2]->Text.Angle, kPi / 2, 1e-9);
  EXPECT_EQ(doc->ElementString(e[2]->Str1), platform::Jp("φ") + "10");
  // 2: the circle becomes an ellipse of axes 4 and 2; the arc a quarter of one.
  ASSERT_EQ(e[3]->Kind, EK_ELLIPSE);
  EXPECT_NEAR(e[3]->Ellipse.Cx, 2, 1e-9);
  EXPECT_NEAR(e[3]->Ellipse.LengthX, 4, 1e-9);
  EXPECT_NEAR(e[3]->Ellipse.LengthY, 2, 1e-9);
  EXPECT_NEAR(std::remainder(e[3]->Ellipse.Rotation, kPi), 0, 1e-9);
  ASSERT_EQ(e[4]->Kind, EK_ELLIPSE);
  EXPECT_NEAR(e[4]->Ellipse.EndParam - e[4]->Ellipse.StartParam, kPi / 2, 1e-9);
  EXPECT_NEAR(e[5]->Text.Size, 2, 1e-9);  // the height axis was not scaled
  // 3: mirrored: the arc from 0 to 90 runs from 90 to 180.
  ASSERT_EQ(e[7]->Kind, EK_ARC);
  EXPECT_NEAR(std::remainder(e[7]->Arc.StartAngle - kPi / 2, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(e[7]->Arc.EndAngle - e[7]->Arc.StartAngle, kPi / 2, 1e-9);
  // The mirrored text reads forwards from the far end of its box, on the
  // same side of its base line.
  EXPECT_NEAR(std::remainder(e[8]->Text.Angle, 2 * kPi), 0, 1e-9);
}

TEST_F(CadImportTest, ArcsPolylinesSolidsAndLayers) {
  auto doc = Import(Drawing("",
                            "0\nARC\n8\nA\n10\n0\n20\n0\n40\n3\n50\n350\n51\n10\n"
                            "0\nLWPOLYLINE\n8\nA\n90\n1\n10\n0\n20\n0\n"
                            "0\nLWPOLYLINE\n8\nA\n70\n1\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n3\n"
                            "10\n0\n20\n3\n"
                            "0\nSOLID\n8\nA\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n0\n23\n1\n"
                            "0\nHATCH\n8\nH\n"),
                    true);
  auto e = Live(*doc);
  // The arc, the closed polyline's four lines, the solid's three edges
  // and its fill.
  ASSERT_EQ(e.size(), 1u + 4 + 3 + 1);
  ASSERT_EQ(e[0]->Kind, EK_ARC);
  EXPECT_NEAR(std::remainder(e[0]->Arc.StartAngle - 350 * kPi / 180, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(e[0]->Arc.EndAngle - e[0]->Arc.StartAngle, 20 * kPi / 180, 1e-9);
  for (std::size_t i = 1; i + 1 < e.size(); ++i) EXPECT_EQ(e[i]->Kind, EK_LINE);
  ASSERT_EQ(e.back()->Kind, EK_HATCH);
  // The fill's level lines lie inside the triangle x, y >= 0, x + y <= 1.
  for (const tgP2& s : doc->HatchBlocks[static_cast<std::size_t>(e.back()->Hatch.Block)])
    for (const auto& [x, y] : {std::pair{s.x1, s.y1}, std::pair{s.x2, s.y2}}) {
      EXPECT_GE(x, -1e-9);
      EXPECT_GE(y, 0);
      EXPECT_LE(x + y, 1 + 1e-9);
    }
  EXPECT_NEAR(e[4]->Line.X2, 0, 1e-12);  // the closing line ends at the first vertex
  EXPECT_NEAR(e[4]->Line.Y2, 0, 1e-12);
  // The page took the file's one layer in place of its own (the hatch's
  // layer gave no element and no layer).
  ASSERT_EQ(doc->Pages[0].Layers.size(), 1u);
  EXPECT_EQ(doc->Pages[0].Layers[0].Name, "A");
  EXPECT_EQ(doc->Pages[0].Name, "in.dxf");
  EXPECT_EQ(doc->CurrentLayer, 0);
}

// A polyline's bulge segments come in as arcs, not as their chords: a
// half circle below (bulge 1) and one above (bulge -1), then a straight
// segment; mirrored by the extrusion (0, 0, -1); and in an insert scaled
// (2, 1) an elliptic arc. The point halfway along each arc is where the
// bulge puts it (the bulge is the tangent of a quarter of the sweep).
TEST_F(CadImportTest, PolylineBulgesBecomeArcs) {
  const std::string poly =
      "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n0\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n42\n-1\n"
      "10\n20\n20\n0\n10\n30\n20\n0\n";
  std::string mirrored = poly;
  mirrored.insert(mirrored.find("90\n"), "210\n0\n220\n0\n230\n-1\n");
  struct TCase {
    const char* what;
    std::string dxf;
    double sx;                        // the x scale of the insert (y is 1)
    double mid1x, mid1y, mid2x, mid2y;  // halfway along the two arcs
  } cases[] = {
      {"plain", Drawing("", poly), 1, 5, -5, 15, 5},
      {"mirrored", Drawing("", mirrored), 1, -5, -5, -15, 5},
      {"in an insert scaled (2, 1)", Drawing(poly, "0\nINSERT\n2\nB\n10\n0\n20\n0\n41\n2\n42\n1\n"), 2, 10, -5, 30, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = Import(c.dxf);
    auto e = Live(*doc);
    ASSERT_EQ(e.size(), 3u);
    const int curve = c.sx == 1 ? EK_ARC : EK_ELLIPSE;
    EXPECT_EQ(e[0]->Kind, curve);
    EXPECT_EQ(e[1]->Kind, curve);
    ASSERT_EQ(e[2]->Kind, EK_LINE);
    EXPECT_NEAR(std::fabs(e[2]->Line.X2 - e[2]->Line.X1), 10 * c.sx, 1e-9);
    const double mids[2][2] = {{c.mid1x, c.mid1y}, {c.mid2x, c.mid2y}};
    for (int i = 0; i < 2; ++i) {
      double x, y;
      if (curve == EK_ARC) {
        const auto& a = e[std::size_t(i)]->Arc;
        EXPECT_NEAR(a.R, 5, 1e-9);
        EXPECT_NEAR(a.EndAngle - a.StartAngle, kPi, 1e-9);
        const double t = (a.StartAngle + a.EndAngle) / 2;
        x = a.Cx + a.R * std::cos(t), y = a.Cy + a.R * std::sin(t);
      } else {
        const auto& el = e[std::size_t(i)]->Ellipse;
        const double t = (el.StartParam + el.EndParam) / 2;
        const double u = el.LengthX / 2 * std::cos(t), v = el.LengthY / 2 * std::sin(t);
        x = el.Cx + u * std::cos(el.Rotation) - v * std::sin(el.Rotation);
        y = el.Cy + u * std::sin(el.Rotation) + v * std::cos(el.Rotation);
      }
      EXPECT_NEAR(x, mids[i][0], 1e-9) << i;
      EXPECT_NEAR(y, mids[i][1], 1e-9) << i;
    }
  }
}

TEST_F(CadImportTest, DimensionsWithoutBlocksAndMultipleInsertsComeIn) {
  // A horizontal dimension from (0,0) to (100,0) along Y = 20 whose block
  // the file lacks, and a 2 x 1 grid of the block's line.
  auto doc = Import(Drawing("0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n",
                            "0\nDIMENSION\n2\n*D7\n10\n100\n20\n20\n11\n50\n21\n20\n"
                            "13\n0\n23\n0\n14\n100\n24\n0\n70\n0\n"
                            "0\nINSERT\n2\nB\n10\n500\n20\n0\n70\n2\n44\n10\n"));
  auto e = Live(*doc);
  bool extensionAt0 = false, extensionAt100 = false, dimensionLine = false;
  int gridLines = 0;
  for (const tgDrawBase* d : e) {
    if (d->Kind != EK_LINE) continue;
    const auto& l = d->Line;
    if (l.Y1 >= 0 && l.X1 >= 500) ++gridLines;
    if (std::fabs(l.X1 - l.X2) < 1e-9 && std::fabs(std::min(l.Y1, l.Y2) - 0.0625) < 1e-9 &&
        std::fabs(std::max(l.Y1, l.Y2) - 20.18) < 1e-9) {
      extensionAt0 |= std::fabs(l.X1) < 1e-9;
      extensionAt100 |= std::fabs(l.X1 - 100) < 1e-9;
    }
    if (std::fabs(l.Y1 - 20) < 1e-9 && std::fabs(l.Y2 - 20) < 1e-9 && l.X1 < 100 && l.X2 < 100)
      dimensionLine = true;
  }
  EXPECT_TRUE(extensionAt0);
  EXPECT_TRUE(extensionAt100);
  EXPECT_TRUE(dimensionLine);
  EXPECT_EQ(gridLines, 2);
}

// Inserts past the bound of one walk are passed over, and the import says
// so once, after bringing what lies within it.
TEST_F(CadImportTest, InsertsPastTheWalkBoundAreToldNotLeftOutSilently) {
  std::string inserts;
  for (int i = 0; i < 10; ++i) inserts += "0\nINSERT\n2\nB\n10\n" + std::to_string(i * 10) + "\n20\n0\n";
  const std::string path = Path("many.dxf");
  Put(path, Drawing("0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n", inserts));
  for (const std::size_t bound : {std::size_t(100), std::size_t(4)}) {
    SCOPED_TRACE(bound);
    std::unique_ptr<cadlib::TciCADImage> image = LoadCadImage(path);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->Converter(), nullptr);
    image->Converter()->InsertWalkLimit = bound;
    auto& responder = platform::HeadlessResponder();
    responder.Reset();
    auto doc = NewWindow();
    ImportCadImage(*doc, *image, path, false, PanelImportSettings{});
    const std::size_t lines = Live(*doc).size();
    if (bound == 100) {
      EXPECT_EQ(lines, 10u);
      EXPECT_TRUE(responder.shown.empty());
    } else {
      EXPECT_LT(lines, 10u);
      EXPECT_GT(lines, 0u);
      ASSERT_EQ(responder.shown.size(), 1u);
      EXPECT_NE(responder.shown[0].text.find(platform::Utf8ToCp932("ブロックの展開が多すぎる")), std::string::npos);
      EXPECT_EQ(responder.shown[0].text.rfind(path, 0), 0u);
    }
  }
}

TEST_F(CadImportTest, PolylinesAndTextsInAMirroredPlane) {
  // Extrusion (0, 0, -1): object x runs along world -x.
  auto doc = Import(Drawing("",
                            "0\nLWPOLYLINE\n10\n1\n20\n2\n10\n3\n20\n2\n210\n0\n220\n0\n230\n-1\n"
                            "0\nTEXT\n10\n1\n20\n2\n40\n1\n1\nT\n210\n0\n220\n0\n230\n-1\n"));
  auto e = Live(*doc);
  ASSERT_EQ(e.size(), 2u);
  ASSERT_EQ(e[0]->Kind, EK_LINE);
  EXPECT_NEAR(e[0]->Line.X1, -1, 1e-12);
  EXPECT_NEAR(e[0]->Line.X2, -3, 1e-12);
  EXPECT_NEAR(e[0]->Line.Y2, 2, 1e-12);
  ASSERT_EQ(e[1]->Kind, EK_TEXT);
  // Mirrored: the text fills its box from -1.5 (one byte, half the height
  // wide) to -1, reading forwards, above its base line.
  EXPECT_NEAR(e[1]->Text.X, -1.5, 1e-12);
  EXPECT_NEAR(e[1]->Text.Y, 2, 1e-12);
  EXPECT_NEAR(std::remainder(e[1]->Text.Angle, 2 * kPi), 0, 1e-12);
}

TEST_F(CadImportTest, AFileThatCannotBeReadLeavesThePageAsItWas) {
  auto doc = NewWindow();
  doc->Pages[0].Name = "mine";
  doc->Pages[0].Layers[0].Name = "keep";
  doc->AddLine(1, 0, 1, 0, 0, 5, 5, 0);
  const std::string bad = Path("bad.dxf");
  Put(bad, std::string("AutoCAD Binary DXF\r\n\x1A", 21) + std::string(1, '\0') +
               std::string("\x00\x00", 2) + "SECTION" + std::string(1, '\0') +
               std::string("\x50\x00", 2));
  PanelImportSettings s;
  EXPECT_THROW(ImportCadImage(*doc, bad, true, s), cadlib::EdxfReadError);
  EXPECT_THROW(ImportCadImage(*doc, Path("x.dwf"), true, s), cadlib::EInvalidGraphic);
  const std::string cut = Path("cut.dwg");
  Put(cut, "AC1015" + std::string(40, '\0'));
  EXPECT_THROW(ImportCadImage(*doc, cut, true, s), cadlib::EdwgError);
  EXPECT_EQ(doc->Pages[0].Name, "mine");
  ASSERT_EQ(doc->Pages[0].Layers.size(), 1u);
  EXPECT_EQ(doc->Pages[0].Layers[0].Name, "keep");
  EXPECT_EQ(Live(*doc).size(), 1u);
}

TEST_F(CadImportTest, EmptyDrawingAndBlockCycles) {
  auto empty = Import("0\nEOF\n", true);
  ASSERT_EQ(empty->Pages[0].Layers.size(), 1u);
  EXPECT_EQ(empty->Pages[0].Layers[0].Name, "");
  EXPECT_TRUE(Live(*empty).empty());
  // Two blocks that insert each other: each drawn once, no endless walk.
  auto doc = Import(
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nLINE\n11\n1\n0\nINSERT\n2\nC\n0\nENDBLK\n"
      "0\nBLOCK\n2\nC\n0\nLINE\n11\n2\n0\nINSERT\n2\nA\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(Live(*doc).size(), 2u);
}

// A drawing kept in paper space ($TILEMODE 0) brings in what its first
// sheet holds, and its model when that sheet is empty.
TEST_F(CadImportTest, ADrawingKeptOnAnEmptySheetBringsInItsModel) {
  const std::string header = "0\nSECTION\n2\nHEADER\n9\n$TILEMODE\n70\n0\n0\nENDSEC\n";
  const std::string modelLine = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n0\n";
  const std::string paperLines = "0\nLINE\n67\n1\n8\n0\n10\n0\n20\n0\n11\n0\n21\n3\n" +
                                 std::string("0\nLINE\n67\n1\n8\n0\n10\n1\n20\n0\n11\n1\n21\n3\n");
  for (const auto& [entities, count] : {std::pair{modelLine, 1u}, std::pair{modelLine + paperLines, 2u}}) {
    auto doc = Import(header + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(Live(*doc).size(), count);
  }
}

// "code value ..." pairs (values without blanks) as DXF lines.
std::string Groups(const std::string& pairs) {
  std::istringstream in(pairs);
  std::string code, value, out;
  while (in >> code >> value) out += code + "\n" + value + "\n";
  return out;
}

TEST_F(CadImportTest, AttributesStandWhereTheFilePutThemAndReplaceTheirDefinitions) {
  // Block B: a definition "NO" (replaced by the insert's attribute), a
  // constant one "C" (stays) and one "FREE" the insert gives no value.
  const std::string block = Groups(
      "0 ATTDEF 10 0 20 0 40 1 1 dflt 2 NO 70 0 "
      "0 ATTDEF 10 0 20 1 40 1 1 const 2 C 70 2 "
      "0 ATTDEF 10 0 20 2 40 1 1 free 2 FREE 70 0 ");
  // The insert at (100, 0) scaled 10; its attribute at (105, 3), height 2,
  // and a hidden one.
  const std::string entities = Groups(
      "0 INSERT 66 1 2 B 10 100 20 0 41 10 42 10 "
      "0 ATTRIB 10 105 20 3 40 2 1 value 2 NO 70 0 "
      "0 ATTRIB 10 0 20 0 40 2 1 hidden 2 H 70 1 0 SEQEND ");
  auto doc = Import(Drawing(block, entities));
  std::vector<std::string> texts;
  const tgDrawBase* value = nullptr;
  for (const tgDrawBase* e : Live(*doc)) {
    ASSERT_EQ(e->Kind, EK_TEXT);
    texts.push_back(doc->ElementString(e->Str1));
    if (texts.back() == "value") value = e;
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"const", "free", "value"}));
  ASSERT_NE(value, nullptr);
  EXPECT_NEAR(value->Text.X, 105, 1e-9);  // not moved or scaled by the insert
  EXPECT_NEAR(value->Text.Y, 3, 1e-9);
  EXPECT_NEAR(value->Text.Size, 2, 1e-9);
}

TEST(CadImportTables, TextsOfEveryCodePageBecomeTheProgramsPage) {
  struct Case {
    std::string text;
    int codePage;
    std::string want;
  } cases[] = {
      {"108\xB0", 1252, "108" + platform::Jp("°")},
      {"108\xB0", 0, "108\xB0"},  // the program's own page: kept byte for byte
      {"108\\U+00B0", 0, "108" + platform::Jp("°")},
      {"45°", 65001, "45" + platform::Jp("°")},
      {"\xC0\xED", 1251, platform::Jp("Ан")},
      {"\\U+0410\\U+043D", 1251, platform::Jp("Ан")},
      {"\\M+18340", 0, "\x83\x40"},      // a double-byte character of page 932
      {"\\U+00B", 1252, ""},               // cut short: dropped with its escape
      {"\\U+4E00", 1252, platform::Jp("一")},
      {"\\U+0E01", 1252, "?"},             // Thai: not in the program's page
      {"plain", 1252, "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(CadTextToCp932(c.text, c.codePage), c.want) << c.text << " " << c.codePage;
}

// One drawing saved by three releases: 1252 bytes (R14, 2000) and an
// escape (2010) give the same text.
TEST_F(CadImportTest, ADegreeSignReadsTheSameFromEveryRelease) {
  const std::filesystem::path dir = std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf";
  if (!std::filesystem::exists(dir / "example_r14.dxf")) GTEST_SKIP() << "no samples";
  for (const char* name : {"example_r14.dxf", "example_2000.dxf", "example_2010.dxf"}) {
    auto doc = NewWindow();
    PanelImportSettings s;
    ImportCadImage(*doc, (dir / name).string(), false, s);
    int found = 0;
    for (const tgDrawBase* e : Live(*doc))
      if (e->Kind == EK_MULTI_TEXT && doc->ElementString(e->Str1) == "108" + platform::Jp("°")) ++found;
    EXPECT_EQ(found, 1) << name;
  }
}

TEST_F(CadImportTest, MultiLineTextsTakeTheirAttachmentAndHatchesTheirStrokes) {
  // Middle centre (5) at (10, 20), height 2, two lines of 4 and 6 bytes:
  // the block is 6 bytes x 1 (half the height) wide and 2 lines high, so
  // its top left corner is (10 - 3, 20 + 2). Bottom right (9), 3 bytes,
  // turned by 90 degrees through its direction: the corner lies (-3, +2)
  // along the turned axes, (-2, -3) in the drawing.
  const std::string entities =
      Groups("0 MTEXT 10 10 20 20 40 2 71 5 1 {\\C1;ab}cd\\Pline2! ") +
      Groups("0 MTEXT 10 30 20 0 40 2 71 9 11 0 21 1 1 abc ") +
      // A square hatched by level lines one unit apart.
      Groups("0 HATCH 10 0 20 0 30 0 2 USER 70 0 71 0 91 1 92 3 72 0 73 1 93 4 "
             "10 0 20 0 10 4 20 0 10 4 20 4 10 0 20 4 97 0 75 0 76 0 52 0 41 1 77 0 78 1 "
             "53 0 43 0 44 0.5 45 0 46 1 79 0 98 0 ") +
      // A solid fill: its boundary, then level lines filling it.
      Groups("0 HATCH 10 0 20 0 30 0 2 SOLID 70 1 71 0 91 1 92 3 72 0 73 1 93 3 "
             "10 10 20 0 10 12 20 0 10 10 20 2 97 0 75 0 76 1 98 0 ");
  auto doc = Import(Drawing("", entities));
  auto e = Live(*doc);
  ASSERT_EQ(e.size(), 2u + 1 + 3 + 1);
  ASSERT_EQ(e[0]->Kind, EK_MULTI_TEXT);
  EXPECT_EQ(doc->ElementString(e[0]->Str1), "abcd\r\nline2!");
  EXPECT_NEAR(e[0]->MultiText.X, 7, 1e-9);
  EXPECT_NEAR(e[0]->MultiText.Y, 22, 1e-9);
  EXPECT_NEAR(e[0]->MultiText.Size, 2, 1e-9);
  EXPECT_EQ(e[0]->MultiText.Align, 1);
  ASSERT_EQ(e[1]->Kind, EK_MULTI_TEXT);
  EXPECT_NEAR(e[1]->MultiText.Angle, kPi / 2, 1e-9);
  EXPECT_NEAR(e[1]->MultiText.X, 30 - 2, 1e-9);
  EXPECT_NEAR(e[1]->MultiText.Y, 0 - 3, 1e-9);
  EXPECT_EQ(e[1]->MultiText.Align, 2);
  ASSERT_EQ(e[2]->Kind, EK_HATCH);
  const tgP2Array& strokes = doc->HatchBlocks[std::size_t(e[2]->Hatch.Block)];
  ASSERT_EQ(strokes.size(), 4u);  // y = 0.5, 1.5, 2.5, 3.5
  for (const tgP2& s : strokes) {
    EXPECT_NEAR(std::fabs(s.x2 - s.x1), 4, 1e-6);
    EXPECT_NEAR(s.y1, s.y2, 1e-12);
    EXPECT_NEAR(s.y1 - std::floor(s.y1), 0.5, 1e-9);
  }
  for (std::size_t i = 3; i + 1 < e.size(); ++i) EXPECT_EQ(e[i]->Kind, EK_LINE);
  // The triangle (10,0) (12,0) (10,2): 1,000 lines 0.002 apart, each from
  // x = 10 to the slope.
  ASSERT_EQ(e.back()->Kind, EK_HATCH);
  const tgP2Array& fill = doc->HatchBlocks[std::size_t(e.back()->Hatch.Block)];
  ASSERT_EQ(fill.size(), 1000u);
  for (const tgP2& s : fill) {
    EXPECT_NEAR(s.y1, s.y2, 1e-12);
    EXPECT_NEAR(std::min(s.x1, s.x2), 10, 1e-9);
    EXPECT_NEAR(std::max(s.x1, s.x2), 12 - s.y1, 1e-9);
  }
}


TEST_F(CadImportTest, MeasuredMultiLineTextsBreakAtTheirWidthAndTolerancesBringTheirFrames) {
  // Words of four capitals at height 1 in simplex: one word fits a width
  // of 6, two do not.
  const std::string tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0\n41\n1\n"
      "3\nsimplex.shx\n0\nENDTAB\n0\nENDSEC\n";
  auto mtext = [](double width) {
    return "0\nMTEXT\n10\n0\n20\n0\n40\n1\n41\n" + std::to_string(width) +
           "\n71\n1\n1\nAAAA BBBB CCCC\n";
  };
  // A tolerance of two cells: a symbol and "0.1".
  const std::string tolerance = "0\nTOLERANCE\n10\n20\n20\n0\n11\n1\n21\n0\n1\n{\\Fgdt;j}%%v0.1\n";
  cadlib::TciSHXFontList fonts((std::filesystem::path(QZ_SOURCE_DIR) / "data/Fonts").string(),
                               "simplex.shx");
  struct Case {
    double width;
    bool measured;
    const char* lines;
  } cases[] = {{6, true, "AAAA\r\nBBBB\r\nCCCC"},
               {100, true, "AAAA BBBB CCCC"},
               {0, true, "AAAA BBBB CCCC"},
               {6, false, "AAAA BBBB CCCC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.measured ? " measured" : ""));
    const std::string path = Path("in.dxf");
    Put(path, tables + "0\nSECTION\n2\nENTITIES\n" + mtext(c.width) + tolerance + "0\nENDSEC\n0\nEOF\n");
    auto doc = NewWindow();
    PanelImportSettings s;
    s.FontName = "Font";
    if (c.measured) s.Fonts = &fonts;
    ImportCadImage(*doc, path, false, s);
    auto e = Live(*doc);
    ASSERT_FALSE(e.empty());
    ASSERT_EQ(e[0]->Kind, EK_MULTI_TEXT);
    EXPECT_EQ(doc->ElementString(e[0]->Str1), c.lines);
    EXPECT_NEAR(e[0]->MultiText.X, 0, 1e-9);
    EXPECT_NEAR(e[0]->MultiText.Y, 0, 1e-9);
    // The tolerance: without fonts nothing; measured, its frame round the
    // cells and the cells' texts inside it.
    std::vector<const tgDrawBase*> lines, texts;
    for (std::size_t i = 1; i < e.size(); ++i)
      (e[i]->Kind == EK_LINE ? lines : texts).push_back(e[i]);
    if (!c.measured) {
      EXPECT_EQ(e.size(), 1u);
      continue;
    }
    ASSERT_GE(lines.size(), 5u);  // a rectangle and the line between the cells
    double l = 1e9, r = -1e9, b = 1e9, t = -1e9;
    for (const tgDrawBase* x : lines)
      for (auto [px, py] : {std::pair{x->Line.X1, x->Line.Y1}, std::pair{x->Line.X2, x->Line.Y2}}) {
        l = std::min(l, px), r = std::max(r, px), b = std::min(b, py), t = std::max(t, py);
      }
    // The insertion point is the left end of the row's middle.
    EXPECT_NEAR(l, 20, 1e-9);
    EXPECT_NEAR((b + t) / 2, 0, 1e-9);
    bool value = false;
    for (const tgDrawBase* x : texts) {
      ASSERT_EQ(x->Kind, EK_TEXT);
      value |= doc->ElementString(x->Str1) == "0.1";
      EXPECT_GT(x->Text.X, l);
      EXPECT_LT(x->Text.X, r);
      EXPECT_GT(x->Text.Y, b);
      EXPECT_LT(x->Text.Y, t);
    }
    EXPECT_TRUE(value);
  }
}

TEST_F(CadImportTest, ShapesComeInAsTheStrokesOfTheirShapeFiles) {
  // SQUARE of the shipped shape file: a pen-up move of (-2, -2), then a
  // closed square of 4 by 4 units round the insertion point.
  cadlib::TciSHXFontList fonts((std::filesystem::path(QZ_SOURCE_DIR) / "data/Fonts").string(),
                               "simplex.shx");
  const std::string tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nSTANDARD\n70\n0\n3\nsimplex.shx\n"
      "0\nSTYLE\n2\nSHAPES\n70\n1\n3\nciShapes.shx\n0\nENDTAB\n0\nENDSEC\n";
  double side[2] = {0, 0};
  for (int size : {2, 4}) {
    for (bool measured : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (measured ? " with fonts" : ""));
      const std::string path = Path("shape.dxf");
      Put(path, tables + "0\nSECTION\n2\nENTITIES\n0\nSHAPE\n10\n20\n20\n-20\n40\n" + std::to_string(size) +
                    "\n2\nSQUARE\n0\nENDSEC\n0\nEOF\n");
      auto doc = NewWindow();
      PanelImportSettings s;
      if (measured) s.Fonts = &fonts;
      ImportCadImage(*doc, path, false, s);
      auto e = Live(*doc);
      if (!measured) {
        EXPECT_TRUE(e.empty());
        continue;
      }
      ASSERT_EQ(e.size(), 4u);
      double l = 1e9, r = -1e9, b = 1e9, t = -1e9;
      for (const tgDrawBase* x : e) {
        ASSERT_EQ(x->Kind, EK_LINE);
        // Each side level or upright.
        EXPECT_TRUE(std::fabs(x->Line.X1 - x->Line.X2) < 1e-9 || std::fabs(x->Line.Y1 - x->Line.Y2) < 1e-9);
        for (auto [px, py] : {std::pair{x->Line.X1, x->Line.Y1}, std::pair{x->Line.X2, x->Line.Y2}}) {
          l = std::min(l, px), r = std::max(r, px), b = std::min(b, py), t = std::max(t, py);
        }
      }
      EXPECT_NEAR((l + r) / 2, 20, 1e-6);
      EXPECT_NEAR((b + t) / 2, -20, 1e-6);
      EXPECT_NEAR(r - l, t - b, 1e-6);
      side[size / 4] = r - l;
    }
  }
  EXPECT_GT(side[0], 0);
  EXPECT_NEAR(side[1], 2 * side[0], 1e-6);
}


// The 3D solids of a 2007 DWG (binary ACIS data) arrive as the edges of
// their faces: every vertex ezdxf's ACIS reader finds in the solids' data,
// seen from above, is an end of an imported line, arc or ellipse, or (the
// vertex of a closed edge) lies on an imported circle or whole ellipse.
TEST_F(CadImportTest, SolidsOfA2007DwgArriveAsTheEdgesOfTheirFaces) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "2007" / "ATMOS-DC22S.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "outside sample missing: " << file;
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf.acis.api"}).ok)
    GTEST_SKIP() << "python3-ezdxf with ezdxf.acis missing";
  std::ifstream in(file, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), {});
  Put(Path("handed.dxb"), cadlib::DwgToBinaryDxf(data));
  const auto r = platform::RunProgram(
      {py, QZ_SOURCE_DIR "/tests/support/acis_oracle.py", "binary", Path("handed.dxb"), Path("acis.txt")}, 600000);
  ASSERT_TRUE(r.ok) << r.message;
  std::vector<std::pair<double, double>> vertices, closedAt;
  int solids = 0, coedges = 0;
  std::istringstream oracle(Bytes(Path("acis.txt")));
  for (std::string line; std::getline(oracle, line);) {
    std::istringstream ls(line);
    std::string tag, kind;
    ls >> tag;
    if (tag == "entity") {
      int bodies = 0, faces = 0, n = 0;
      ASSERT_TRUE(ls >> kind >> bodies >> faces >> n) << line;
      ++solids;
      coedges += n;
    } else if (tag == "coedge") {
      double x1, y1, z1, x2, y2, z2;
      ls >> x1 >> y1 >> z1 >> x2 >> y2 >> z2;
      if (x1 == x2 && y1 == y2 && z1 == z2) {
        closedAt.emplace_back(x1, y1);  // a closed edge: a circle or an ellipse
      } else {
        vertices.emplace_back(x1, y1);
        vertices.emplace_back(x2, y2);
      }
    }
  }
  ASSERT_EQ(solids, 58);

  auto doc = NewWindow();
  PanelImportSettings s;
  s.AutoPenLine = 9;
  s.FontName = "Font";
  ImportCadImage(*doc, file.string(), false, s);
  std::vector<std::pair<double, double>> ends;
  std::vector<const tgDrawBase*> closed;  // circles and whole ellipses
  for (const tgDrawBase* e : Live(*doc)) {
    if (e->Kind == EK_CIRCLE ||
        (e->Kind == EK_ELLIPSE && std::fabs(e->Ellipse.EndParam - e->Ellipse.StartParam - 2 * kPi) < 1e-9))
      closed.push_back(e);
    if (e->Kind == EK_LINE) {
      ends.emplace_back(e->Line.X1, e->Line.Y1);
      ends.emplace_back(e->Line.X2, e->Line.Y2);
    } else if (e->Kind == EK_ARC) {
      for (double a : {e->Arc.StartAngle, e->Arc.EndAngle})
        ends.emplace_back(e->Arc.Cx + e->Arc.R * std::cos(a), e->Arc.Cy + e->Arc.R * std::sin(a));
    } else if (e->Kind == EK_ELLIPSE) {
      const auto& el = e->Ellipse;
      for (double t : {el.StartParam, el.EndParam}) {
        const double x = el.LengthX / 2 * std::cos(t), y = el.LengthY / 2 * std::sin(t);
        ends.emplace_back(el.Cx + x * std::cos(el.Rotation) - y * std::sin(el.Rotation),
                          el.Cy + x * std::sin(el.Rotation) + y * std::cos(el.Rotation));
      }
    }
  }
  EXPECT_GE(int(Live(*doc).size()), coedges / 2);
  std::sort(ends.begin(), ends.end());
  int missing = 0;
  for (const auto& [x, y] : vertices) {
    auto it = std::lower_bound(ends.begin(), ends.end(), std::make_pair(x - 1e-6, -1e300));
    bool found = false;
    for (; it != ends.end() && it->first <= x + 1e-6 && !found; ++it) found = std::fabs(it->second - y) <= 1e-6;
    if (!found && missing++ < 3) ADD_FAILURE() << "no element ends at " << x << " " << y;
  }
  EXPECT_EQ(missing, 0);
  // A closed edge's vertex lies on an imported circle or whole ellipse
  // (one seen edge on is a flat ellipse).
  auto on = [](const tgDrawBase* e, double x, double y) {
    if (e->Kind == EK_CIRCLE) return std::fabs(std::hypot(x - e->Arc.Cx, y - e->Arc.Cy) - e->Arc.R) <= 1e-6;
    const auto& el = e->Ellipse;
    const double dx = x - el.Cx, dy = y - el.Cy;
    const double u = dx * std::cos(el.Rotation) + dy * std::sin(el.Rotation);
    const double v = -dx * std::sin(el.Rotation) + dy * std::cos(el.Rotation);
    const double a = el.LengthX / 2, b = el.LengthY / 2;
    if (b < 1e-9) return std::fabs(v) <= 1e-6 && std::fabs(u) <= a + 1e-6;
    return std::fabs(std::hypot(u / a, v / b) - 1) <= 1e-6;
  };
  ASSERT_FALSE(closedAt.empty());
  for (const auto& [x, y] : closedAt) {
    bool found = false;
    for (std::size_t c = 0; c < closed.size() && !found; ++c) found = on(closed[c], x, y);
    if (!found && missing++ < 3) ADD_FAILURE() << "no circle or ellipse passes " << x << " " << y;
  }
  EXPECT_EQ(missing, 0);
}

// Every corpus DWG of R13 to 2013 with a DXF twin (the same drawing saved
// by the same program) gives the same elements kind by kind through its own
// reader: arcs as arcs, circles as circles, none flattened into lines.
TEST_F(CadImportTest, DwgAndItsDxfTwinImportTheSameKinds) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf";
  if (!fs::exists(dir)) GTEST_SKIP() << "outside test files missing: " << dir;
  std::vector<fs::path> pairs;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const fs::path& p = entry.path();
    if (p.extension() != ".dwg" || !fs::exists(fs::path(p).replace_extension(".dxf"))) continue;
    std::string version(6, '\0');
    std::ifstream(p, std::ios::binary).read(version.data(), 6);
    if (version >= "AC1012" && version <= "AC1027") pairs.push_back(p);
  }
  ASSERT_FALSE(pairs.empty());
  std::sort(pairs.begin(), pairs.end());
  PanelImportSettings s;
  s.AutoPenLine = 9;
  s.FontName = "Font";
  auto kinds = [&](const fs::path& file) {
    auto doc = NewWindow();
    ImportCadImage(*doc, file.string(), false, s);
    std::map<int, int> k;
    for (const tgDrawBase* e : Live(*doc)) ++k[e->Kind];
    return k;
  };
  // Pairs that still differ, by what differs; every other pair must match,
  // so a kind newly dropped by either road fails here.
  const std::map<std::string, const char*> stillDiffer = {
      {"2000/Leader.dwg", "a DWG leader brings a text and hook lines its DXF twin has not"},
      {"2004/Leader.dwg", "as 2000/Leader.dwg"},
      {"2007/Leader.dwg", "as 2000/Leader.dwg"},
      {"2010/Leader.dwg", "as 2000/Leader.dwg"},
      {"2013/Leader.dwg", "as 2000/Leader.dwg"},
      {"2004/Surface.dwg", "the DWG shows all five surfaces by their proxy graphics, the DXF only the plane one (by its ACIS data)"},
      {"2007/Helix.dwg", "the DWG's helix comes as its proxy graphics, the DXF's is drawn from its parameters"},
      {"example_r13.dwg", "points, arcs and texts differ by a few"},
  };
  int compared = 0;
  for (const fs::path& dwg : pairs) {
    SCOPED_TRACE(dwg.string());
    const auto known = stillDiffer.find(fs::relative(dwg, dir).generic_string());
    const auto fromDwg = kinds(dwg), fromDxf = kinds(fs::path(dwg).replace_extension(".dxf"));
    // Element kind -> count, every kind the import makes.
    if (known == stillDiffer.end()) {
      EXPECT_EQ(fromDwg, fromDxf);
      ++compared;
    } else if (fromDwg == fromDxf) {
      ADD_FAILURE() << "now imports alike: take it off the list (" << known->second << ")";
    }
  }
  EXPECT_GE(compared, 20);
}

// Every corpus DWG with a DXF twin, and the twin itself read through the
// library, give each element the pen of the colour ezdxf resolves for the
// twin's entity at its place (by layer, by block, layer 0 in nested
// blocks), through the import's colour table.
TEST_F(CadImportTest, DwgAndDxfTwinShowTheColoursAnIndependentReaderResolves) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf";
  if (!fs::exists(dir)) GTEST_SKIP() << "outside test files missing: " << dir;
  std::vector<std::string> twins;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const fs::path& p = entry.path();
    if (p.extension() == ".dwg" && fs::exists(fs::path(p).replace_extension(".dxf")))
      twins.push_back(fs::path(p).replace_extension(".dxf").string());
  }
  std::sort(twins.begin(), twins.end());
  bool available = false;
  const auto oracle = testing::RunColourOracle("rgb", twins, available);
  if (!available) GTEST_SKIP() << "python3-ezdxf missing";
  PanelImportSettings s;
  s.AutoPenLine = 9;
  s.FontName = "Font";
  // Lines are counted apart: the library flattens curves into line pieces
  // that ezdxf keeps whole.
  long keyed = 0, matched = 0, linesMatched = 0;
  for (const std::string& twin : twins) {
    const auto it = oracle.find(twin);
    if (it == oracle.end()) continue;
    for (const std::string& file : {fs::path(twin).replace_extension(".dwg").string(), twin}) {
      SCOPED_TRACE(file);
      auto doc = NewWindow();
      try {
        ImportCadImage(*doc, file, false, s);
      } catch (const std::exception&) {
        continue;  // releases the reader refuses are judged elsewhere
      }
      int wrong = 0;
      for (const tgDrawBase* e : Live(*doc)) {
        std::string kind;
        double x = 0, y = 0;
        switch (e->Kind) {
          case EK_POINT: kind = "point", x = e->Point.X, y = e->Point.Y; break;
          case EK_LINE:
            kind = "line", x = (e->Line.X1 + e->Line.X2) / 2, y = (e->Line.Y1 + e->Line.Y2) / 2;
            break;
          case EK_CIRCLE: kind = "circle", x = e->Arc.Cx, y = e->Arc.Cy; break;
          case EK_ARC: kind = "arc", x = e->Arc.Cx, y = e->Arc.Cy; break;
          case EK_ELLIPSE: kind = "ellipse", x = e->Ellipse.Cx, y = e->Ellipse.Cy; break;
          case EK_TEXT: kind = "text", x = e->Text.X, y = e->Text.Y; break;
          default: continue;
        }
        std::set<int> pens = it->second.PensAt(kind, x, y);
        if (kind != "line") {
          ++keyed;
          matched += !pens.empty();
        } else {
          linesMatched += !pens.empty();
        }
        if (pens.empty()) continue;  // ezdxf has nothing of this kind there
        if (pens.erase(-1)) pens.insert(s.AutoPenLine);
        if (!pens.count(e->Color) && ++wrong <= 5)
          ADD_FAILURE() << kind << " at " << x << ", " << y << ": pen " << int(e->Color)
                        << ", ezdxf resolves pen " << *pens.begin();
      }
      EXPECT_EQ(wrong, 0);
    }
  }
  std::cerr << "colours compared: " << matched << " of " << keyed << " points, circles, arcs, ellipses and texts, "
            << linesMatched << " lines\n";
  EXPECT_GT(matched, keyed * 8 / 10);
  EXPECT_GT(linesMatched, 1000);
}

// An R11 drawing laid out on paper alone (its model space is empty) comes
// in from its paper layout instead of as an empty page.
// A damaged file may hold an arc whose angles no turn can change (found in
// a damaged R11 drawing): the import passes over it instead of counting
// turns off for ever, and the arcs beside it come in as they are.
TEST_F(CadImportTest, ArcsWhoseAnglesNoTurnCanChangeDoNotStopTheImport) {
  auto doc = Import(Drawing("",
                            "0\nARC\n8\nA\n10\n0\n20\n0\n40\n3\n50\n-1e300\n51\n10\n"
                            "0\nARC\n8\nA\n10\n0\n20\n0\n40\n3\n50\n20\n51\n1e300\n"
                            "0\nARC\n8\nA\n10\n0\n20\n0\n40\n3\n50\n1e17\n51\n1e17\n"
                            "0\nARC\n8\nA\n10\n5\n20\n0\n40\n2\n50\n730\n51\n740\n"));
  const auto e = Live(*doc);
  ASSERT_FALSE(e.empty());
  const tgDrawBase* last = e.back();
  ASSERT_EQ(last->Kind, EK_ARC);
  EXPECT_NEAR(last->Arc.Cx, 5, 1e-12);
  EXPECT_NEAR(std::remainder(last->Arc.StartAngle - 10 * kPi / 180, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(last->Arc.EndAngle - last->Arc.StartAngle, 10 * kPi / 180, 1e-9);
}

// ezdxf writes an arc of radius 0.001 far from the origin, at (5000,
// -3000), from 10 to 80 degrees; it reports the arc as it reads it.
const char kTinyArcScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000')
doc.modelspace().add_arc((5000, -3000), 0.001, 10, 80)
doc.saveas(out)
a = ezdxf.readfile(out).modelspace().query('ARC')[0]
open(report, 'w').write('%r %r %r %r %r' % (a.dxf.center.x, a.dxf.center.y, a.dxf.radius,
                                          a.dxf.start_angle, a.dxf.end_angle))
)";

// A tiny arc far from the origin comes in as an arc, where ezdxf reads it.
TEST_F(CadImportTest, ATinyArcFarFromTheOriginStaysAnArc) {
  const cadlib::citest::EzdxfMade made = cadlib::citest::MakeWithEzdxf(kTinyArcScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers.size(), 5u);
  auto doc = Import(made.dxf);
  auto e = Live(*doc);
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(e[0]->Kind, EK_ARC);
  const double size = made.numbers[2];
  EXPECT_NEAR(e[0]->Arc.Cx, made.numbers[0], 1e-9 * size);
  EXPECT_NEAR(e[0]->Arc.Cy, made.numbers[1], 1e-9 * size);
  EXPECT_NEAR(e[0]->Arc.R, made.numbers[2], 1e-9 * size);
  EXPECT_NEAR(std::remainder(e[0]->Arc.StartAngle - made.numbers[3] * kPi / 180, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(e[0]->Arc.EndAngle - e[0]->Arc.StartAngle, (made.numbers[4] - made.numbers[3]) * kPi / 180, 1e-9);
}

// ezdxf writes a solid hatch whose boundary's right side is a spline edge
// given by its fit points (40,0), (50,20), (40,40) alone; it reports the
// count of control and fit points it reads back and the fit points' X.
const char kFitSplineHatchScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2010')
h = doc.modelspace().add_hatch()
p = h.paths.add_edge_path()
p.add_line((0, 0), (40, 0))
p.add_spline(fit_points=[(40, 0), (50, 20), (40, 40)])
p.add_line((40, 40), (0, 40))
p.add_line((0, 40), (0, 0))
doc.saveas(out)
e = ezdxf.readfile(out).modelspace().query('HATCH')[0].paths[0].edges[1]
open(report, 'w').write('%d %d %r' % (len(e.control_points), len(e.fit_points), max(f[0] for f in e.fit_points)))
)";

// A hatch whose spline edge gives only fit points keeps that edge: its
// boundary reaches the curve through them.
TEST_F(CadImportTest, AHatchKeepsASplineEdgeGivenByItsFitPoints) {
  const cadlib::citest::EzdxfMade made = cadlib::citest::MakeWithEzdxf(kFitSplineHatchScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers, (std::vector<double>{0, 3, 50}));
  auto doc = Import(made.dxf);
  double right = -1e300;
  int lines = 0;
  for (const tgDrawBase* e : Live(*doc))
    if (e->Kind == EK_LINE) {
      ++lines;
      right = std::max({right, e->Line.X1, e->Line.X2});
    }
  // The three straight sides and the curve's pieces.
  EXPECT_GT(lines, 4);
  EXPECT_NEAR(right, made.numbers[2], 0.5);
}

TEST_F(CadImportTest, AnR11DrawingLaidOutOnPaperImportsItsPaperLayout) {
  const std::string file = QZ_SHARED_TESTDATA "/dwg-dxf/r11/ACEB10.dwg";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "outside test file missing: " << file;
  for (const bool useLayers : {false, true}) {
    SCOPED_TRACE(useLayers ? "with layers" : "without layers");
    auto doc = NewWindow();
    PanelImportSettings s;
    s.FontName = "Font";
    ImportCadImage(*doc, file, useLayers, s);
    std::map<int, int> kinds;
    for (const tgDrawBase* e : Live(*doc)) ++kinds[e->Kind];
    EXPECT_GT(kinds[EK_LINE], 50);
    EXPECT_GT(kinds[EK_TEXT], 5);
  }
}

// A DWG object whose CRC does not match is read all the same; the import
// keeps every element and tells the user the file is damaged.
TEST_F(CadImportTest, ADamagedDwgImportsWhatItHoldsAndSaysSo) {
  const std::string source = QZ_SHARED_TESTDATA "/dwg-dxf/2000/Arc.dwg";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "outside test file missing: " << source;
  std::string file;
  {
    std::ifstream in(source, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto u8 = [&](std::size_t at) { return std::size_t(static_cast<unsigned char>(file.at(at))); };
  auto le32 = [&](std::size_t at) { return u8(at) | u8(at + 1) << 8 | u8(at + 2) << 16 | u8(at + 3) << 24; };
  // The locator record of the object map (number 2), then the map's first
  // page: pairs of a handle step and an offset step.
  std::size_t mapAt = 0;
  for (std::size_t r = 0, n = le32(0x15); r < n; ++r)
    if (u8(0x19 + 9 * r) == 2) mapAt = le32(0x19 + 9 * r + 1);
  ASSERT_GT(mapAt, 0u);
  std::size_t at = mapAt + 2, objectAt = 0;
  auto modular = [&](bool isSigned) {
    std::size_t v = 0;
    int shift = 0;
    for (;;) {
      const std::size_t b = u8(at++);
      if (b & 0x80) {
        v |= (b & 0x7F) << shift;
        shift += 7;
        continue;
      }
      v |= (b & (isSigned ? 0x3F : 0x7F)) << shift;
      return isSigned && (b & 0x40) ? -std::ptrdiff_t(v) : std::ptrdiff_t(v);
    }
  };
  for (int k = 0; k < 5; ++k) {  // the fifth object of the file
    modular(false);
    objectAt = std::size_t(std::ptrdiff_t(objectAt) + modular(true));
  }
  // The object: its size (a modular short), its data, its CRC.
  const std::size_t size = u8(objectAt) | u8(objectAt + 1) << 8;
  ASSERT_LT(size, 0x8000u);
  file[objectAt + 2 + size] = char(file[objectAt + 2 + size] ^ 0x5A);
  const std::string damaged = Path("damaged.dwg");
  Put(damaged, file);

  PanelImportSettings s;
  s.AutoPenLine = 9;
  s.FontName = "Font";
  auto& responder = platform::HeadlessResponder();
  responder.Reset();
  auto whole = NewWindow();
  ImportCadImage(*whole, source, false, s);
  EXPECT_TRUE(responder.shown.empty());
  auto doc = NewWindow();
  ImportCadImage(*doc, damaged, false, s);
  ASSERT_EQ(responder.shown.size(), 1u);
  EXPECT_NE(responder.shown[0].text.find(platform::Jp("検査値の合わない図形：1個")), std::string::npos)
      << platform::Cp932ToUtf8(responder.shown[0].text);
  EXPECT_EQ(Live(*doc).size(), Live(*whole).size());
  EXPECT_GT(Live(*doc).size(), 0u);
  responder.Reset();
}

// A drawing whose blocks refer to other drawing files brings each file's
// model space under its insert, as ezdxf reads those files and moves them
// by the insert: kind by kind, every coordinate within 1e-9. The file is
// found beside the drawing when the folder it names is not there, or by
// its relative path; the reference whose file is nowhere and the one that
// leads back to the host are told in one warning, and the rest comes in.
TEST_F(CadImportTest, ExternalReferencesBringTheirDrawingsAsEzdxfPlacesThem) {
  namespace fs = std::filesystem;
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) GTEST_SKIP() << "python3-ezdxf missing";
  const std::string dir = Path("xref");
  const std::string oracle = QZ_SOURCE_DIR "/src/files/xref_oracle.py";
  ASSERT_TRUE(platform::RunProgram({py, oracle, "make", dir}, 120000).ok);
  ASSERT_TRUE(platform::RunProgram({py, oracle, "expect", dir, Path("expect.txt")}, 120000).ok);
  struct Item {
    std::string kind;
    std::vector<double> v;
  };
  std::vector<Item> expected;
  {
    std::istringstream in(Bytes(Path("expect.txt")));
    for (std::string line; std::getline(in, line);) {
      std::istringstream ls(line);
      Item it;
      ls >> it.kind;
      for (double d; ls >> d;) it.v.push_back(d);
      if (!it.kind.empty()) expected.push_back(it);
    }
  }
  // The host's line, the five of ref.dxf (a polyline of two sides) and two
  // of ref2.dxf.
  ASSERT_EQ(expected.size(), 9u);

  auto& responder = platform::HeadlessResponder();
  responder.Reset();
  auto doc = NewWindow();
  PanelImportSettings s;
  s.AutoPenLine = 9;
  s.FontName = "Font";
  ImportCadImage(*doc, dir + "/host.dxf", false, s);
  ASSERT_EQ(responder.shown.size(), 1u);
  const std::string told = responder.shown[0].text;
  EXPECT_NE(told.find("C:\\nowhere\\gone.dxf"), std::string::npos) << told;
  EXPECT_NE(told.find("..\\host.dxf"), std::string::npos) << told;
  EXPECT_EQ(told.find("ref.dxf"), std::string::npos) << told;
  responder.Reset();

  auto degrees = [](double radians) { return radians * 180 / kPi; };
  std::vector<Item> got;
  for (const tgDrawBase* e : Live(*doc)) {
    if (e->Kind == EK_LINE) got.push_back({"LINE", {e->Line.X1, e->Line.Y1, e->Line.X2, e->Line.Y2}});
    else if (e->Kind == EK_CIRCLE) got.push_back({"CIRCLE", {e->Arc.Cx, e->Arc.Cy, e->Arc.R}});
    else if (e->Kind == EK_ARC)
      got.push_back({"ARC", {e->Arc.Cx, e->Arc.Cy, e->Arc.R, degrees(e->Arc.StartAngle), degrees(e->Arc.EndAngle)}});
    else if (e->Kind == EK_TEXT) got.push_back({"TEXT", {e->Text.X, e->Text.Y, e->Text.Size, degrees(e->Text.Angle)}});
    else got.push_back({"kind " + std::to_string(e->Kind), {}});
  }
  auto same = [](const Item& a, const Item& b) {
    if (a.kind != b.kind || a.v.size() != b.v.size()) return false;
    for (std::size_t i = 0; i < a.v.size(); ++i) {
      const bool angle = (a.kind == "ARC" && i >= 3) || (a.kind == "TEXT" && i == 3);
      const double d = angle ? std::remainder(a.v[i] - b.v[i], 360.0) : a.v[i] - b.v[i];
      if (std::fabs(d) > 1e-9) return false;
    }
    return true;
  };
  std::map<std::string, int> kindsExpected, kindsGot;
  for (const Item& it : expected) ++kindsExpected[it.kind];
  for (const Item& it : got) ++kindsGot[it.kind];
  EXPECT_EQ(kindsGot, kindsExpected);
  std::vector<bool> used(got.size(), false);
  for (const Item& want : expected) {
    bool found = false;
    for (std::size_t i = 0; i < got.size() && !found; ++i)
      if (!used[i] && same(want, got[i])) used[i] = found = true;
    std::ostringstream o;
    for (double d : want.v) o << ' ' << d;
    EXPECT_TRUE(found) << "nothing imported matches " << want.kind << o.str();
  }
}

// Every text the CAD library's readers raise reaches the user in the
// window's language: the reasons it names as such, every other one as a
// damaged file. No English word is left in what is shown.
TEST(CadErrorTexts, EveryReaderTextIsToldInJapanese) {
  const std::string damaged = "ファイルが壊れているため読み込めませんでした。";
  const std::string cut = "ファイルが途中で終わっているため読み込めませんでした。";
  const struct {
    std::string raised;
    std::string told;  // what the text shown holds (UTF-8); empty: only "no English"
  } cases[] = {
      {"DWG file is cut short", cut},
      {"DWG file header is corrupted", damaged},
      {"DWG file header CRC does not match", damaged},
      {"DWG file section AcDb:AcDbObjects is damaged: a page fails its checksum", damaged},
      {"DWG file page map is damaged: its checksum does not match", damaged},
      {"DWG file section map is corrupted", damaged},
      {"DWG data ends inside a value", damaged},
      {"DWG data position out of range", damaged},
      {"DWG entity section lies outside the file", damaged},
      {"DWG section lies outside the file", damaged},
      {"DWG table lies outside the file", damaged},
      {"DWG object map is corrupted", damaged},
      {"DWG file has no objects", damaged},
      {"Error in DWG 2007 header", damaged},
      {"RS decoder error. DWG file is corrupted!", damaged},
      {"Unexpected error has occurred while DWG file decompressing", damaged},
      {"Object size out of range", damaged},
      {"Object offset out of range", damaged},
      {"Bad value size", damaged},
      {"Bad modular short", damaged},
      {"Bad handle reference", damaged},
      {"Bad polyline vertex count", damaged},
      {"Byte array access error", damaged},
      {"proxy graphics: data end early", damaged},
      {"The contour walk does not end", damaged},
      {"File Format Error", damaged},
      {"Invalid DWF data", "DWF"},
      {"Cannot unpack stream", "DWF"},
      {"There are no W2D files in this DWF package", "DWF"},
      {"Encrypted DWG files cannot be read", "パスワード"},
      {"Cannot open file /tmp/x/a.dxf", "ファイルを開けない"},
      {"DXF read error on line 12: 10\r\nBad number", "行 : 12"},
      {"std::bad_alloc", "メモリが足りない"},
      {"Unsupported new DWG version ID: \"AC1032\"", "AC1032"},
      {"Unsupported old DWG version ID: \"AC1001\"", "AC1001"},
      {"entity expansion too large", damaged},
      {"nesting too deep", damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raised);
    const std::string told = platform::Cp932ToUtf8(CadErrorText(c.raised));
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    // No run of three Latin letters (the file's version code aside).
    std::string rest = told;
    for (const char* code : {"AutoCAD", "AC1032", "AC1001", "DWFx", "DWF", "W2D", "W3D", "XPS", "ZIP", "DWG"})
      for (std::size_t at; (at = rest.find(code)) != std::string::npos;) rest.erase(at, std::strlen(code));
    int run = 0;
    for (char ch : rest) {
      run = std::isalpha(static_cast<unsigned char>(ch)) ? run + 1 : 0;
      EXPECT_LT(run, 3) << told;
      if (run >= 3) break;
    }
  }
}

}  // namespace
}  // namespace qz
