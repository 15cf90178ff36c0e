// The panel's SXF reader: made-up feature files for its rules and damaged
// input, and the outside sample drawings of ../shared/testdata/sxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "files/cadpanel/cad_panel.h"
#include "platform/text_cp932.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using qz::testing::kPi;

/// A feature file: the features of a composite figure placed at (10, 0)
/// with scale 2, then the drawing sheet's own features.
std::string Sfc(const std::string& figureFeatures, const std::string& sheetFeatures = "") {
  std::string s = "ISO-10303-21;\r\nHEADER;\r\nENDSEC;\r\nDATA;\r\n";
  auto rec = [&](const std::string& f) { s += "/*SXF\r\n#10 = " + f + "\r\nSXF*/\r\n"; };
  std::istringstream a(figureFeatures), b(sheetFeatures);
  std::string line;
  while (std::getline(a, line)) rec(line);
  rec("sfig_org_feature(\\'part\\','1')");
  rec("sfig_locate_feature('0',\\'part\\','10.0','0.0','0.0','2.0','2.0')");
  while (std::getline(b, line)) rec(line);
  rec("layer_feature(\\'L1\\','1')");
  rec("layer_feature(\\'L2\\','1')");
  return s + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

std::string Load(TCADPanel& p, const std::string& bytes) {
  std::string err;
  p.LoadSxfBytes(bytes, err);
  return err;
}

TEST(SxfReader, PlacementLayersAndGeometry) {
  TCADPanel p;
  ASSERT_EQ(Load(p, Sfc("line_feature('1','3','1','2','0.0','0.0','1.0','0.0')\n"
                        "circle_feature('2','4','1','1','1.0','1.0','3.0')\n"
                        "polyline_feature('0','5','1','1','3','(0.0,1.0,1.0)','(0.0,0.0,1.0)')\n"
                        "polyline_feature('1','5','1','1','1','(0.0)','(0.0)')",
                        "line_feature('1','3','1','2','0.0','0.0','1.0','0.0')")),
            "");
  // The figure's features are placed: (0,0)-(1,0) at scale 2 and (10, 0).
  double x1, y1, x2, y2, cx, cy, r;
  ASSERT_TRUE(p.GetLine(0, x1, y1, x2, y2));
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(x2, 12);
  ASSERT_TRUE(p.GetCircle(1, cx, cy, r));
  EXPECT_EQ(cx, 12);
  EXPECT_EQ(cy, 2);
  EXPECT_EQ(r, 6);
  // A polyline of n vertices gives n - 1 lines, of one vertex none.
  ASSERT_TRUE(p.GetLine(3, x1, y1, x2, y2));
  EXPECT_EQ(y2, 2);
  // The sheet's own features stand as given.
  ASSERT_TRUE(p.GetLine(4, x1, y1, x2, y2));
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, 1);
  EXPECT_EQ(p.GetEntityCount(), 5);
  PanelEntityAttr a;
  ASSERT_TRUE(p.GetEntityAttr(0, a));
  EXPECT_EQ(a.Layer, "L1");
  EXPECT_EQ(a.Color, 3);
  EXPECT_EQ(a.Width, 2);
  EXPECT_EQ(a.LineType, 0);
  ASSERT_TRUE(p.GetEntityAttr(2, a));
  EXPECT_EQ(a.Layer, "-1");  // layer number 0 has no entry
  ASSERT_TRUE(p.GetEntityAttr(1, a));
  EXPECT_EQ(a.Layer, "L2");
  EXPECT_EQ(p.DimScale, 1.0);
}

TEST(SxfReader, ArcsTextsAndFeatureNamesInsideTexts) {
  TCADPanel p;
  const std::string text = platform::Jp("表ソline_feature(1)");  // ソ ends in 0x5C
  ASSERT_EQ(Load(p, Sfc("", "arc_feature('1','1','1','1','0.0','0.0','5.0','1','30.0','120.0')\n"
                            "arc_feature('1','1','1','1','0.0','0.0','5.0','1','90.0','0.0')\n"
                            "text_string_feature('1','6','2',\\'" + text +
                            "\\','10.0','20.0','4.0','30.0','0.0','90.0','0.0','9','1')")),
            "");
  double cx, cy, r, s, e;
  ASSERT_TRUE(p.GetArc(0, cx, cy, r, s, e));
  EXPECT_NEAR(s, -240 * kPi / 180, 1e-12);
  EXPECT_NEAR(e, 30 * kPi / 180, 1e-12);
  ASSERT_TRUE(p.GetArc(1, cx, cy, r, s, e));
  EXPECT_NEAR(s, 0, 1e-12);
  EXPECT_NEAR(e, kPi / 2, 1e-12);
  double x, y, angle, h;
  std::string t;
  ASSERT_EQ(p.GetEntityCount(), 3);  // the text is a text, whatever it holds
  ASSERT_TRUE(p.GetText(2, x, y, angle, h, t));
  EXPECT_EQ(t, text);
  // Code 9 (top right): back by the width along the text and down by the
  // height across it; the text runs up from (14, -10) to (14, 20).
  EXPECT_NEAR(x, 14, 1e-12);
  EXPECT_NEAR(y, -10, 1e-12);
  EXPECT_NEAR(angle, kPi / 2, 1e-15);
  EXPECT_EQ(h, 4);
  PanelEntityAttr a;
  ASSERT_TRUE(p.GetEntityAttr(2, a));
  EXPECT_EQ(a.Color, 6);
}

TEST(SxfReader, ErrorsNameTheLine) {
  TCADPanel p;
  // No composite figure: nothing, error line 0, the layers registered.
  std::string s = "/*SXF\n#1 = layer_feature(\\'A\\','1')\nSXF*/\n/*SXF\n#2 = "
                  "line_feature('1','1','1','1','0','0','5','5')\nSXF*/\n";
  EXPECT_EQ(Load(p, s), "SXF Syntax Error Line is : 0");
  EXPECT_EQ(p.GetEntityCount(), 0);
  EXPECT_EQ(p.GetLayerList().size(), 1u);
  // A field that is no number: the lines of the second pass before it.
  TCADPanel q;
  const std::string bad = Sfc("line_feature('1','1','1','1','0','0','5','5')\n"
                              "line_feature('1','1','1','1','0','x','5','5')");
  EXPECT_EQ(Load(q, bad), "SXF Syntax Error Line is : 8");
  EXPECT_EQ(q.GetEntityCount(), 1);
  EXPECT_EQ(q.DimScale, 1.0);
  TCADPanel m;
  EXPECT_EQ(Load(m, Sfc("line_feature('1','1','1')")), "SXF Syntax Error Line is : 5");
  std::string err;
  m.LoadSxf("/no/such/file.sfc", err);
  EXPECT_EQ(err, "/no/such/file.sfcIs Not Found...");
}

TEST(SxfReader, OutsideSamplesHoldTheReadmeFacts) {
  const fs::path root = fs::path(QZ_SHARED_TESTDATA) / "sxf";
  if (!fs::exists(root / "README.md")) GTEST_SKIP() << "outside test files missing: " << root;
  struct Fact {
    const char* file;
    long lines, polylines, circles, arcs, texts, linearDims, labels;
    double sheetW, sheetH;
  };
  // Feature counts from the README. The first drawing lies on its A1 sheet
  // (841 x 594) once its partial views are placed; the survey drawing keeps
  // its survey coordinates (its views are placed inside a rotated figure).
  for (const Fact& f : {Fact{"ezsxf/D0LS004Z.SFC", 581, 114, 15, 21, 313, 126, 31, 841, 594},
                        Fact{"ais-survey-tool/sample.sfc", 1603, 1001, 844, 356, 400, 0, 0, 0, 0}}) {
    SCOPED_TRACE(f.file);
    TCADPanel p;
    std::string err;
    p.LoadSxf(platform::Utf8ToCp932((root / f.file).string()), err);
    EXPECT_EQ(err, "");
    std::map<int, long> k;
    for (int i = 0; i < p.GetEntityCount(); ++i) ++k[p.Entity(i).Kind];
    EXPECT_EQ(k[PK_CIRCLE], f.circles);
    EXPECT_EQ(k[PK_ARC], f.arcs);
    EXPECT_LE(k[PK_TEXT], f.texts);
    EXPECT_GE(k[PK_TEXT], f.texts * 9 / 10);
    EXPECT_EQ(k[PK_LINEAR_DIM], f.linearDims);
    EXPECT_EQ(k[PK_LEADER_TEXT], f.labels);
    EXPECT_GE(k[PK_LINE], f.lines + f.polylines);
    // The 11 layers, and "-1" for features on layer number 0.
    EXPECT_EQ(p.GetLayerList().size(), 12u);
    // Everything lies on the sheet.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int i = 0; i < p.PointCount(); ++i) {
      const TDPoint& q = p.PointAt(i);
      minX = std::min(minX, q.X), maxX = std::max(maxX, q.X);
      minY = std::min(minY, q.Y), maxY = std::max(maxY, q.Y);
    }
    EXPECT_TRUE(std::isfinite(minX) && std::isfinite(maxY));
    if (f.sheetW > 0) {
      EXPECT_GE(minX, -50);
      EXPECT_GE(minY, -50);
      EXPECT_LE(maxX, f.sheetW + 50);
      EXPECT_LE(maxY, f.sheetH + 50);
    }
  }
}


// The colour numbers of features are those of the SXF standard's predefined
// colours, whose names a file declares (pre_defined_colour_feature); the
// program's pens 0-15 carry the same colours in the same order. Every
// entity of the samples must show a colour its file declares.
TEST(SxfReader, OutsideSamplesShowTheColoursTheyDeclare) {
  const fs::path root = fs::path(QZ_SHARED_TESTDATA) / "sxf";
  if (!fs::exists(root / "README.md")) GTEST_SKIP() << "outside test files missing: " << root;
  // The SXF predefined colours by number, 1 first.
  const char* const sxfColours[16] = {"black",     "red",       "green",   "blue",
                                      "yellow",    "magenta",   "cyan",    "white",
                                      "deeppink",  "brown",     "orange",  "lightgreen",
                                      "lightblue", "lavender",  "lightgray", "darkgray"};
  for (const char* file : {"ezsxf/D0LS004Z.SFC", "ais-survey-tool/sample.sfc"}) {
    SCOPED_TRACE(file);
    std::ifstream in(root / file, std::ios::binary);
    std::set<std::string> declared;
    const std::string key = "pre_defined_colour_feature(";
    for (std::string line; std::getline(in, line);) {
      const auto at = line.find(key);
      if (at == std::string::npos) continue;
      std::string name;
      for (char c : line.substr(at + key.size()))
        if (std::isalpha(static_cast<unsigned char>(c))) name += c;
        else if (c == ')') break;
      declared.insert(name);
    }
    ASSERT_FALSE(declared.empty());
    TCADPanel p;
    std::string err;
    p.LoadSxf(platform::Utf8ToCp932((root / file).string()), err);
    ASSERT_EQ(err, "");
    std::map<std::string, long> shown;
    for (int i = 0; i < p.GetEntityCount(); ++i) {
      const int pen = p.Entity(i).Color - 1;  // the import's pen (Color 0: AutoPenLine)
      if (pen >= 0 && pen < 16) ++shown[sxfColours[pen]];
    }
    for (const auto& [name, count] : shown) EXPECT_TRUE(declared.count(name)) << name << " x " << count;
    EXPECT_EQ(shown.size(), declared.size());
  }
}

}  // namespace
}  // namespace qz
