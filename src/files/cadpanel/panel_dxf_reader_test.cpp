#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files/cadpanel/cad_panel.h"
#include "platform/binary_stream.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "support/colour_oracle.h"
#include "support/scratch_folder.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using qz::testing::kPi;

using Groups = std::vector<std::pair<int, std::string>>;

std::string Dxf(const Groups& g) {
  std::string s;
  for (const auto& [code, value] : g) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d\r\n", code);
    s += buf;
    s += value + "\r\n";
  }
  return s;
}

Groups Section(const std::string& name, const Groups& body) {
  Groups g{{0, "SECTION"}, {2, name}};
  g.insert(g.end(), body.begin(), body.end());
  g.push_back({0, "ENDSEC"});
  return g;
}

Groups Cat(std::initializer_list<Groups> parts) {
  Groups out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Loaded {
  TCADPanel panel;
  std::string error;
};

void Load(Loaded& l, const std::string& text) { l.panel.LoadDxfBytes(text, l.error); }

std::vector<int> Kinds(const TCADPanel& p) {
  std::vector<int> k;
  for (int i = 0; i < p.GetEntityCount(); ++i) k.push_back(p.Entity(i).Kind);
  return k;
}

const Groups kTables = Section("TABLES", {{0, "TABLE"}, {2, "LAYER"}, {70, "2"},
                                          {0, "LAYER"}, {2, "W"}, {70, "0"}, {62, "1"},
                                          {6, "DASHED"},
                                          {0, "LAYER"}, {2, "0"}, {62, "7"}, {6, "CONTINUOUS"},
                                          {0, "ENDTAB"}});

TEST(PanelDxfReader, EntitiesLayersAndResolution) {
  Loaded l;
  l.panel.ExtMinX = 77;  // an earlier load's value is replaced
  Load(l, Dxf(Cat({Section("HEADER", {{9, "$ACADVER"}, {1, "AC1009"}, {9, "$EXTMIN"},
                                      {10, "12.5"}, {20, "-3"}, {30, "0"}, {9, "$EXTMAX"},
                                      {10, "99"}, {20, "99"}}),
                   kTables,
                   Section("ENTITIES",
                           {{0, "LINE"}, {8, "W"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                            {0, "LINE"}, {8, "W"}, {6, "BYLAYER"}, {62, "256"}, {10, "0"},
                            {20, "1"}, {11, "10"}, {21, "1"},
                            {0, "LINE"}, {8, "W"}, {67, "1"}, {10, "0"}, {20, "2"}, {11, "1"},
                            {21, "2"},
                            {0, "LINE"}, {8, "W"}, {67, "0"}, {10, "0"}, {20, "3"}, {11, "1"},
                            {21, "3"},
                            {0, "CIRCLE"}, {8, "NEW"}, {10, "5"}, {20, "5"}, {40, "2"},
                            {0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "350"},
                            {51, "10"},
                            {0, "ELLIPSE"}, {8, "0"}, {10, "1"}, {20, "1"}, {11, "0"}, {21, "4"},
                            {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"},
                            {0, "SOLID"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                            {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"},
                            {0, "POINT"}, {8, "0"}, {10, "7"}, {20, "8"},
                            {0, "VIEWPORT"}, {8, "0"}, {10, "7"}, {20, "8"}}),
                   {{0, "EOF"}}})));
  ASSERT_EQ(l.error, "");
  EXPECT_EQ(l.panel.ExtMinX, 12.5);
  EXPECT_EQ(l.panel.ExtMinY, -3);
  // Layer list starts with the table's layers in file order.
  EXPECT_EQ(l.panel.GetLayerList(), (std::vector<std::string>{"W", "0", "NEW"}));
  EXPECT_EQ(Kinds(l.panel), (std::vector<int>{PK_LINE, PK_LINE, PK_LINE, PK_CIRCLE, PK_ARC,
                                              PK_ELLIPSE, PK_SOLID, PK_POINT}));
  const auto& byLayer = l.panel.Entity(0);
  EXPECT_EQ(byLayer.LineType, 1);  // the layer's DASHED
  EXPECT_EQ(byLayer.Color, 2);     // DXF red
  const auto& explicitByLayer = l.panel.Entity(1);
  EXPECT_EQ(explicitByLayer.LineType, 0);  // "BYLAYER" names no dash
  EXPECT_EQ(explicitByLayer.Color, 2);     // 256 is by layer too
  double x1, y1, x2, y2;
  ASSERT_TRUE(l.panel.GetLine(2, x1, y1, x2, y2));
  EXPECT_EQ(y1, 3);  // 67 = 0 is model space and stays
  EXPECT_EQ(l.panel.Entity(3).Color, 0);  // layer missing from the table
  double cx, cy, r, s, e;
  ASSERT_TRUE(l.panel.GetArc(4, cx, cy, r, s, e));
  EXPECT_NEAR(s, (350.0 - 360.0) * kPi / 180, 1e-12);
  EXPECT_NEAR(e, 10.0 * kPi / 180, 1e-12);
  double rot, a, b;
  ASSERT_TRUE(l.panel.GetEllipse(5, cx, cy, rot, a, b, s, e));
  EXPECT_NEAR(rot, kPi / 2, 1e-12);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 2);
  TDPoint c[4];
  ASSERT_TRUE(l.panel.GetSolid(6, c));
  // DXF corner order 10, 11, 13, 12 makes the outline 1-2-4-3.
  EXPECT_EQ(c[2].X, 1);
  EXPECT_EQ(c[2].Y, 1);
  EXPECT_EQ(c[3].X, 0);
}

TEST(PanelDxfReader, PolylinesBulgesAndFlags) {
  Loaded l;
  Load(l, Dxf(Cat({Section("ENTITIES",
                           {// closed by bit 0: three segments, the middle one a half circle
                            {0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "1"}, {10, "0"},
                            {20, "0"}, {10, "10"}, {20, "0"}, {42, "1"}, {10, "10"}, {20, "10"},
                            // flag 128 (linetype generation) does not close it
                            {0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "128"}, {10, "0"},
                            {20, "20"}, {10, "5"}, {20, "20"}, {10, "5"}, {20, "25"},
                            {0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"},
                            {0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "30"}, {42, "-1"},
                            {0, "VERTEX"}, {8, "0"}, {10, "4"}, {20, "30"},
                            {0, "SEQEND"}, {8, "0"},
                            {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "40"}, {11, "1"}, {21, "40"}}),
                   {{0, "EOF"}}})));
  ASSERT_EQ(l.error, "");
  EXPECT_EQ(Kinds(l.panel), (std::vector<int>{PK_LINE, PK_ARC, PK_LINE, PK_LINE, PK_LINE,
                                              PK_ARC, PK_LINE}));
  double cx, cy, r, s, e;
  ASSERT_TRUE(l.panel.GetArc(1, cx, cy, r, s, e));  // counter-clockwise from (10,0) to (10,10)
  EXPECT_NEAR(cx, 10, 1e-12);
  EXPECT_NEAR(cy, 5, 1e-12);
  EXPECT_NEAR(r, 5, 1e-12);
  EXPECT_NEAR(s, -kPi / 2, 1e-12);
  EXPECT_NEAR(e, kPi / 2, 1e-12);
  ASSERT_TRUE(l.panel.GetArc(5, cx, cy, r, s, e));  // clockwise bulge: from (4,30) to (0,30)
  EXPECT_NEAR(cx, 2, 1e-12);
  EXPECT_NEAR(cy, 30, 1e-12);
  EXPECT_NEAR(std::cos(s), 1, 1e-12);
  EXPECT_NEAR(e - s, kPi, 1e-12);
  EXPECT_NEAR(std::sin((s + e) / 2), 1, 1e-12);  // the arc runs over the top
}

// Files of 2007 (AC1021) and later hold their texts and names in UTF-8;
// earlier ones in the code page their header names ($DWGCODEPAGE), kept as
// they are when it names none or page 932.
TEST(PanelDxfReader, TextsOfNewerFilesAreReadAsUtf8) {
  const std::string day = "\xE9\x9A\x94\xE6\x97\xA5";  // UTF-8 of a word in page 932
  const std::string simplified = "\xE9\x97\xB4";          // a character page 932 lacks
  const std::string notUtf8 = "\x8A\x75";                    // page-932 bytes
  struct Case {
    const char* version;
    std::string text;
    std::string layer;
    std::string wantText;
    std::string wantLayer;
    const char* codePage = "";
  } cases[] = {
      {"AC1015", "90\xB0", "\xB1L", platform::Jp("90°"), platform::Jp("±L"), "ANSI_1252"},
      {"AC1009", "\xE1ngulo", "L", platform::Jp("?ngulo"), "L", "ANSI_1252"},  // á: not in page 932
      {"AC1006", day + "1", day, day + "1", day, "ANSI_932"},
      {"AC1015", "\xFA\xF3", "L", platform::Jp("ъу"), "L", "ANSI_1251"},
      {"AC1021", day + "1", day, platform::Jp("隔日1"), platform::Jp("隔日")},
      {"AC1027", "x" + simplified, "L", "x?", "L"},
      {"AC1032", notUtf8, notUtf8, notUtf8, notUtf8},  // no UTF-8: the bytes stay
      {"AC1018", day + "1", day, day + "1", day},      // before 2007: the bytes stay
      {"", day, day, day, day},                        // no version: the bytes stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Groups header;
    if (*c.version) header = {{9, "$ACADVER"}, {1, c.version}};
    if (*c.codePage) header.push_back({9, "$DWGCODEPAGE"}), header.push_back({3, c.codePage});
    Loaded l;
    Load(l, Dxf(Cat({Section("HEADER", header),
                     Section("TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, c.layer}, {62, "3"},
                                        {0, "ENDTAB"}}),
                     Section("ENTITIES", {{0, "TEXT"}, {8, c.layer}, {10, "1"}, {20, "2"}, {40, "3"}, {1, c.text}}),
                     {{0, "EOF"}}})));
    ASSERT_EQ(l.error, "");
    double x, y, a, h;
    std::string t;
    ASSERT_TRUE(l.panel.GetText(0, x, y, a, h, t));
    EXPECT_EQ(t, c.wantText);
    EXPECT_EQ(l.panel.Entity(0).Color, 3);  // the layer's colour: its name matched
    bool found = false;
    for (int i = 0; i < 8 && !found; ++i) found = l.panel.GetLayerName(i) == c.wantLayer;
    EXPECT_TRUE(found);
  }
}

TEST(PanelDxfReader, TextsAndTheirCodes) {
  Loaded l;
  Load(l, Dxf(Cat({Section("ENTITIES",
                           {{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3.5"},
                            {50, "90"}, {1, "%%c20 %%d %%p %%%x %%C5 %%u"},
                            {0, "MTEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2"}, {11, "0"},
                            {21, "1"}, {3, "dropped part "}, {1, "\\W0.8;kept\\P text"}}),
                   {{0, "EOF"}}})));
  ASSERT_EQ(l.error, "");
  double x, y, a, h;
  std::string t;
  ASSERT_TRUE(l.panel.GetText(0, x, y, a, h, t));
  EXPECT_EQ(t, platform::Jp("φ20 ° ± %x %%C5 %%u"));
  EXPECT_NEAR(a, kPi / 2, 1e-12);
  EXPECT_EQ(h, 3.5);
  // A multi-line text keeps all its pieces (groups 3, then 1), loses its
  // format codes and breaks at "\P", each line a pitch (5/3 of the
  // height) below the one before; the top of the first line at the
  // insertion point (attached at its top left).
  ASSERT_TRUE(l.panel.GetText(1, x, y, a, h, t));
  EXPECT_EQ(t, "dropped part kept");
  EXPECT_NEAR(a, kPi / 2, 1e-12);
  EXPECT_NEAR(x, 1 + 2, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  ASSERT_TRUE(l.panel.GetText(2, x, y, a, h, t));
  EXPECT_EQ(t, " text");
  EXPECT_NEAR(x, 1 + 2 + 2 * 5.0 / 3, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  EXPECT_NEAR(a, kPi / 2, 1e-12);
}

const Groups kBlocks = Section(
    "BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "1"}, {20, "1"},
               {0, "LINE"}, {8, "0"}, {62, "3"}, {10, "1"}, {20, "1"}, {11, "3"}, {21, "1"},
               {0, "ARC"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "1"}, {50, "0"}, {51, "90"},
               {0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "2"}, {50, "0"}, {1, "T"},
               {0, "ENDBLK"}, {8, "0"}});

TEST(PanelDxfReader, InsertsTurnScaleAndMirrorTheirBlock) {
  struct Case {
    const char* name;
    const char* sx;
    const char* rot;
    double lineEndX, lineEndY;   // of the line (0,0)-(2,0) of the block, placed at (10,10)
    double arcStartDeg, arcEndDeg, arcRadius;
    double textAngleDeg;
  };
  const Case cases[] = {
      {"plain", "1", "0", 12, 10, 0, 90, 1, 0},
      {"turned 90, scale 2", "2", "90", 10, 14, 90, 180, 2, 90},
      // A mirrored text reads forwards from the far end of its box.
      {"mirrored in x", "-1", "0", 8, 10, 90, 180, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l;
    Load(l, Dxf(Cat({kTables, kBlocks,
                     Section("ENTITIES", {{0, "INSERT"}, {8, "W"}, {2, "B"}, {10, "10"},
                                          {20, "10"}, {41, c.sx}, {42, c.sx[0] == '-' ? "1" : c.sx},
                                          {50, c.rot},
                                          {0, "INSERT"}, {8, "W"}, {2, "UNDEFINED"}, {10, "0"},
                                          {20, "0"}}),
                     {{0, "EOF"}}})));
    ASSERT_EQ(l.error, "");
    ASSERT_EQ(Kinds(l.panel), (std::vector<int>{PK_LINE, PK_ARC, PK_TEXT}));
    EXPECT_EQ(l.panel.GetLayerName(l.panel.Entity(0).Layer), "W");  // the insert's layer
    EXPECT_EQ(l.panel.Entity(0).Color, 3);                          // the record's colour
    double x1, y1, x2, y2;
    ASSERT_TRUE(l.panel.GetLine(0, x1, y1, x2, y2));
    EXPECT_NEAR(x1, 10, 1e-12);
    EXPECT_NEAR(y1, 10, 1e-12);
    EXPECT_NEAR(x2, c.lineEndX, 1e-12);
    EXPECT_NEAR(y2, c.lineEndY, 1e-12);
    double cx, cy, r, s, e;
    ASSERT_TRUE(l.panel.GetArc(1, cx, cy, r, s, e));
    EXPECT_NEAR(r, c.arcRadius, 1e-12);
    EXPECT_NEAR(std::remainder(s - c.arcStartDeg * kPi / 180, 2 * kPi), 0, 1e-12);
    EXPECT_NEAR(e - s, kPi / 2, 1e-12);
    double x, y, a, h;
    std::string t;
    ASSERT_TRUE(l.panel.GetText(2, x, y, a, h, t));
    EXPECT_NEAR(std::remainder(a - c.textAngleDeg * kPi / 180, 2 * kPi), 0, 1e-12);
  }
}

TEST(PanelDxfReader, DamagedFilesGiveTheLineNumberAndKeepWhatWasRead) {
  const std::string head = Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"},
                                {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}});  // 16 lines
  struct Case {
    const char* name;
    std::string tail;
    std::string error;
  };
  const Case cases[] = {
      {"group code not a number", "  0\nLINE\nabc\n", "DXF Syntax Error Line is : 19"},
      {"odd group code", "  0\nLINE\n 1 0\n0\n", "DXF Syntax Error Line is : 19"},
      {"NaN coordinate", "  0\nLINE\n 10\nnan\n", "DXF Syntax Error Line is : 20"},
      {"infinite coordinate", "  0\nLINE\n 10\n1e400\n", "DXF Syntax Error Line is : 20"},
      {"huge group code", "  0\nLINE\n99999999999999999999\n1\n", "DXF Syntax Error Line is : 19"},
      {"colour beyond 32 bits", "  0\nLINE\n 62\n9e12\n", "DXF Syntax Error Line is : 20"},
      {"truncated after a code", "  0\nLINE\n 10\n", "DXF Syntax Error Line is : 20"},
      {"cut in the middle of a name", "  0\nLI", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l;
    Load(l, head + c.tail);
    EXPECT_EQ(l.error, c.error);
    EXPECT_EQ(l.panel.GetEntityCount(), 1);  // the line before the fault stays
  }
  Loaded bin;
  Load(bin, std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0\x02\0", 26));
  EXPECT_EQ(bin.error, "DXF Syntax Error Line is : 1");
  Loaded missing;
  missing.panel.LoadDxf("/nonexistent/x.dxf", missing.error);
  EXPECT_EQ(missing.error, "/nonexistent/x.dxfIs Not Found...");
}

// ---- outside files, with ezdxf as the independent reader

std::string OraclePython() {
  static const std::string found = [] {
    const std::string py = platform::FindProgram("/usr/bin/python3");
    if (py.empty()) return std::string();
    const auto r = platform::RunProgram({py, "-c", "import ezdxf"});
    return r.ok ? py : std::string();
  }();
  return found;
}

/// ezdxf's counts per file (an empty map for a file it cannot read).
std::map<std::string, std::map<std::string, long>> OracleCounts(
    const std::vector<std::string>& files) {
  const testing::ScratchFolder scratch("dxf-oracle");
  const std::string out = (scratch / "counts.txt").string();
  std::vector<std::string> argv{OraclePython(),
                                QZ_SOURCE_DIR "/src/files/cadpanel/dxf_oracle.py", "count", out};
  argv.insert(argv.end(), files.begin(), files.end());
  const auto r = platform::RunProgram(argv, 600000);
  EXPECT_TRUE(r.ok) << r.message;
  std::map<std::string, std::map<std::string, long>> all;
  std::ifstream in(out);
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) {
      current = line.substr(5);
      all[current];
      continue;
    }
    std::istringstream ls(line);
    std::string k;
    long v = 0;
    if (ls >> k >> v && k != "unreadable") all[current][k] = v;
  }
  return all;
}

TEST(PanelDxfReader, OutsideFilesLoadAndKeepWhatAnIndependentReaderFinds) {
  const fs::path root = QZ_SHARED_TESTDATA "/dwg-dxf";
  if (!fs::exists(root)) {
    GTEST_SKIP() << "outside test files missing: " << root;
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension().string();
    if (ext == ".dxf" || ext == ".dxfb") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  const bool oracle = !OraclePython().empty();
  if (!oracle) std::cerr << "[ SKIPPED  ] python3-ezdxf missing: loading without comparing\n";
  const auto want = oracle ? OracleCounts(files) : decltype(OracleCounts(files)){};
  int compared = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    TCADPanel panel;
    std::string error;
    panel.LoadDxf(file, error);
    const auto it = want.find(file);
    const bool ezdxfReadsIt = it != want.end() && !it->second.empty();
    if (file.size() > 5 && file.substr(file.size() - 5) == ".dxfb") {
      EXPECT_EQ(error, "DXF Syntax Error Line is : 1");  // binary DXF is not ours to read
      continue;
    }
    if (!error.empty()) {
      // Only files that are no text DXF at all may be refused.
      EXPECT_EQ(error.rfind("DXF Syntax Error Line is : ", 0), 0u);
      if (oracle) {
        EXPECT_FALSE(ezdxfReadsIt) << "ezdxf reads it, we said " << error;
      }
      continue;
    }
    if (!ezdxfReadsIt) continue;
    auto w = it->second;
    ++compared;
    std::map<int, long> got;
    for (int i = 0; i < panel.GetEntityCount(); ++i) ++got[panel.Entity(i).Kind];
    EXPECT_GE(got[PK_LINE], w["kept_lines"]);
    EXPECT_GE(got[PK_CIRCLE], w["kept_circles"]);
    EXPECT_GE(got[PK_ARC], w["kept_arcs"]);
    EXPECT_GE(got[PK_TEXT], w["kept_texts"]);
    EXPECT_GE(got[PK_POINT], w["POINT"]);
  }
  if (oracle) {
    EXPECT_GT(compared, 10);
  }
}


// ---- colours

TEST(PanelDxfReader, ColoursResolveByLayerAndByBlockAsDxfDefinesThem) {
  // Layer W red, L2 green, OFF cyan but turned off (negative), 0 white.
  const Groups tables = Section(
      "TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "W"}, {62, "1"},
                 {0, "LAYER"}, {2, "L2"}, {62, "3"}, {0, "LAYER"}, {2, "OFF"}, {62, "-4"},
                 {0, "LAYER"}, {2, "0"}, {62, "7"}, {0, "ENDTAB"}});
  // Block B: a line by block, a line by layer on layer 0, a line by layer
  // on L2, a blue line of its own.
  const Groups blocks = Section(
      "BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"},
                 {0, "LINE"}, {8, "0"}, {62, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                 {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "1"}, {11, "1"}, {21, "1"},
                 {0, "LINE"}, {8, "L2"}, {62, "256"}, {10, "0"}, {20, "2"}, {11, "1"}, {21, "2"},
                 {0, "LINE"}, {8, "0"}, {62, "5"}, {10, "0"}, {20, "3"}, {11, "1"}, {21, "3"},
                 {0, "ENDBLK"}});
  struct Case {
    const char* name;
    Groups entities;
    std::vector<int> colors;  // panel colour numbers, pen + 1
  };
  const Case cases[] = {
      {"by layer, written and left out", {{0, "LINE"}, {8, "W"}, {62, "256"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                                          {0, "LINE"}, {8, "W"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}},
       {2, 2}},
      {"a layer turned off keeps its colour", {{0, "CIRCLE"}, {8, "OFF"}, {10, "0"}, {20, "0"}, {40, "1"}}, {7}},
      {"by block outside a block is the foreground", {{0, "POINT"}, {8, "W"}, {62, "0"}, {10, "0"}, {20, "0"}}, {8}},
      {"insert by layer on W", {{0, "INSERT"}, {8, "W"}, {2, "B"}, {10, "5"}, {20, "5"}}, {2, 2, 3, 4}},
      {"insert yellow on L2", {{0, "INSERT"}, {8, "L2"}, {62, "2"}, {2, "B"}, {10, "5"}, {20, "5"}}, {5, 3, 3, 4}},
      {"insert by block is the foreground", {{0, "INSERT"}, {8, "W"}, {62, "0"}, {2, "B"}, {10, "5"}, {20, "5"}},
       {8, 2, 3, 4}},
      {"dimension magenta on W", {{0, "DIMENSION"}, {8, "W"}, {62, "6"}, {2, "B"}}, {6, 2, 3, 4}},
      {"attributes of an insert take its colour", {{0, "INSERT"}, {8, "L2"}, {62, "1"}, {66, "1"}, {2, "NONE"},
                                                   {0, "ATTRIB"}, {8, "0"}, {62, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "A"},
                                                   {0, "ATTRIB"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "B"},
                                                   {0, "SEQEND"}, {8, "L2"},
                                                   {0, "TEXT"}, {8, "0"}, {62, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "C"}},
       {2, 3, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l;
    Load(l, Dxf(Cat({tables, blocks, Section("ENTITIES", c.entities), {{0, "EOF"}}})));
    ASSERT_EQ(l.error, "");
    std::vector<int> colors;
    for (int i = 0; i < l.panel.GetEntityCount(); ++i) colors.push_back(l.panel.Entity(i).Color);
    EXPECT_EQ(colors, c.colors);
  }
}

// The pen of an entity of the panel, where the oracle has its kind.
bool OracleKey(const TCADPanel& p, int i, std::string& kind, double& x, double& y) {
  double a, b, c, d, e, f;
  std::string t;
  TDPoint q[4];
  switch (p.Entity(i).Kind) {
    case PK_POINT: kind = "point"; return p.GetPoint(i, x, y);
    case PK_LINE:
      kind = "line";
      if (!p.GetLine(i, a, b, c, d)) return false;
      x = (a + c) / 2;
      y = (b + d) / 2;
      return true;
    case PK_CIRCLE: kind = "circle"; return p.GetCircle(i, x, y, a);
    case PK_ARC: kind = "arc"; return p.GetArc(i, x, y, a, b, c);
    case PK_ELLIPSE: kind = "ellipse"; return p.GetEllipse(i, x, y, a, b, c, d, e);
    case PK_TEXT: kind = "text"; return p.GetText(i, x, y, a, b, t);
    case PK_SOLID:
      kind = "solid";
      if (!p.GetSolid(i, q)) return false;
      x = (q[0].X + q[1].X + q[2].X + q[3].X) / 4;
      y = (q[0].Y + q[1].Y + q[2].Y + q[3].Y) / 4;
      (void)f;
      return true;
    default: return false;
  }
}

TEST(PanelDxfReader, OutsideFilesShowTheColoursAnIndependentReaderResolves) {
  const fs::path root = QZ_SHARED_TESTDATA "/dwg-dxf";
  if (!fs::exists(root)) GTEST_SKIP() << "outside test files missing: " << root;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().extension() == ".dxf") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  bool available = false;
  const auto oracle = testing::RunColourOracle("aci", files, available);
  if (!available) GTEST_SKIP() << "python3-ezdxf missing";
  long keyed = 0, matched = 0;
  for (const auto& file : files) {
    const auto it = oracle.find(file);
    if (it == oracle.end()) continue;
    SCOPED_TRACE(file);
    TCADPanel panel;
    std::string error;
    panel.LoadDxf(file, error);
    if (!error.empty()) continue;  // the corpus test above judges refusals
    int wrong = 0;
    for (int i = 0; i < panel.GetEntityCount(); ++i) {
      std::string kind;
      double x = 0, y = 0;
      if (!OracleKey(panel, i, kind, x, y)) continue;
      ++keyed;
      const std::set<int> pens = it->second.PensAt(kind, x, y);
      if (pens.empty()) continue;  // ezdxf has nothing of this kind there
      ++matched;
      const int color = panel.Entity(i).Color;
      const int pen = color >= 1 && color <= 16 ? color - 1 : -1;
      if (!pens.count(pen) && ++wrong <= 5) {
        ADD_FAILURE() << kind << " at " << x << ", " << y << " on layer "
                      << panel.GetLayerName(panel.Entity(i).Layer) << ": pen " << pen
                      << ", ezdxf resolves pen " << *pens.begin();
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // Most of what the panel holds must really have been compared.
  std::cerr << "colours compared: " << matched << " of " << keyed << " entities\n";
  EXPECT_GT(matched, keyed * 9 / 10);
}

// ---- external references, with ezdxf writing the drawings and placing them

/// One entity as a kind and its numbers (see src/files/xref_oracle.py).
struct Placed {
  std::string kind;
  std::vector<double> v;
};

std::vector<Placed> ReadPlaced(const fs::path& file) {
  std::vector<Placed> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    Placed p;
    ls >> p.kind;
    for (double d; ls >> d;) p.v.push_back(d);
    if (!p.kind.empty()) out.push_back(p);
  }
  return out;
}

/// The panel's entities in the oracle's terms (angles in degrees).
std::vector<Placed> PanelPlaced(const TCADPanel& panel) {
  auto deg = [](double r) { return r * 180 / kPi; };
  std::vector<Placed> out;
  for (int i = 0; i < panel.GetEntityCount(); ++i) {
    const TDrawBase& e = panel.Entity(i);
    const TDPoint p = panel.PointAt(e.P[0]);
    switch (e.Kind) {
      case PK_LINE: {
        const TDPoint q = panel.PointAt(e.P[1]);
        out.push_back({"LINE", {p.X, p.Y, q.X, q.Y}});
        break;
      }
      case PK_CIRCLE: out.push_back({"CIRCLE", {p.X, p.Y, e.D[0]}}); break;
      case PK_ARC: out.push_back({"ARC", {p.X, p.Y, e.D[0], deg(e.D[1]), deg(e.D[2])}}); break;
      case PK_TEXT: out.push_back({"TEXT", {p.X, p.Y, e.D[1], deg(e.D[0])}}); break;
      case PK_ELLIPSE: {
        Placed el{"ELLIPSE", {p.X, p.Y, e.D[1], e.D[2], deg(e.D[0])}};
        for (const double t : {e.D[3], (e.D[3] + e.D[4]) / 2, e.D[4]}) {
          const double a = e.D[1] * std::cos(t), b = e.D[2] * std::sin(t);
          el.v.push_back(p.X + a * std::cos(e.D[0]) - b * std::sin(e.D[0]));
          el.v.push_back(p.Y + a * std::sin(e.D[0]) + b * std::cos(e.D[0]));
        }
        out.push_back(el);
        break;
      }
      default: out.push_back({"kind " + std::to_string(e.Kind), {}});
    }
  }
  return out;
}

/// Equal within 1e-9; angles as directions (an ellipse's axis either way).
/// A whole ellipse starts anywhere: only its centre, axes and turn count.
bool SamePlaced(const Placed& want, const Placed& got) {
  if (want.kind != got.kind || want.v.size() != got.v.size()) return false;
  const bool wholeEllipse = want.kind == "ELLIPSE" && std::hypot(want.v[5] - want.v[9], want.v[6] - want.v[10]) < 1e-9;
  for (std::size_t i = 0; i < want.v.size(); ++i) {
    if (wholeEllipse && i >= 5) break;
    double d = want.v[i] - got.v[i];
    if ((want.kind == "ARC" && i >= 3) || (want.kind == "TEXT" && i == 3)) d = std::remainder(d, 360.0);
    if (want.kind == "ELLIPSE" && i == 4) d = std::remainder(d, 180.0);
    if (std::fabs(d) > 1e-9) return false;
  }
  return true;
}

TEST(PanelDxfReader, ExternalReferencesBringTheirDrawingsAsEzdxfPlacesThem) {
  const std::string py = OraclePython();
  if (py.empty()) GTEST_SKIP() << "python3-ezdxf missing";
  const testing::ScratchFolder scratch("panel-xref");
  const std::string oracle = QZ_SOURCE_DIR "/src/files/xref_oracle.py";
  ASSERT_TRUE(platform::RunProgram({py, oracle, "make", scratch.path().string()}, 120000).ok);
  struct Case {
    const char* host;
    std::size_t items;
    std::vector<std::string> notFound, refused;
  };
  const Case cases[] = {
      // ref.dxf found beside the host (its named folder is not there),
      // sub/ref2.dxf whose reference back to the host is refused, a file
      // found nowhere: the host's line, five of ref.dxf (a polyline of two
      // sides) and two of ref2.dxf.
      {"host.dxf", 9, {"C:\\nowhere\\gone.dxf"}, {"..\\host.dxf"}},
      // A base point off the origin, references two deep, one file placed
      // twice, circles stretched into ellipses.
      {"deep.dxf", 19, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const fs::path out = scratch / (std::string(c.host) + ".txt");
    ASSERT_TRUE(platform::RunProgram({py, oracle, "expect", scratch.path().string(), out.string(), c.host}, 120000).ok);
    const std::vector<Placed> expected = ReadPlaced(out);
    ASSERT_EQ(expected.size(), c.items);
    TCADPanel panel;
    std::string error;
    panel.LoadDxf((scratch / c.host).string(), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(panel.XRefNotFound, c.notFound);
    EXPECT_EQ(panel.XRefCycles, c.refused);
    const std::vector<Placed> got = PanelPlaced(panel);
    std::map<std::string, int> kindsWanted, kindsGot;
    for (const Placed& p : expected) ++kindsWanted[p.kind];
    for (const Placed& p : got) ++kindsGot[p.kind];
    EXPECT_EQ(kindsGot, kindsWanted);
    std::vector<bool> used(got.size(), false);
    for (const Placed& want : expected) {
      bool found = false;
      for (std::size_t i = 0; i < got.size() && !found; ++i)
        if (!used[i] && SamePlaced(want, got[i])) used[i] = found = true;
      std::ostringstream o;
      for (double d : want.v) o << ' ' << d;
      EXPECT_TRUE(found) << "nothing read matches " << want.kind << o.str();
    }
  }

  // Bytes without a file have no folder to find a reference in, and with
  // references turned off no other file is opened: only the host's own
  // line comes in either way.
  std::string bytes;
  ASSERT_TRUE(platform::LoadFileBytes((scratch / "host.dxf").string(), bytes));
  TCADPanel fromBytes;
  std::string error;
  fromBytes.LoadDxfBytes(bytes, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(fromBytes.GetEntityCount(), 1);
  EXPECT_EQ(fromBytes.XRefNotFound,
            (std::vector<std::string>{"C:\\proj\\ref.dxf", "sub\\ref2.dxf", "C:\\nowhere\\gone.dxf"}));
  TCADPanel off;
  off.FollowXRefs = false;
  off.LoadDxf((scratch / "host.dxf").string(), error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(off.GetEntityCount(), 1);
  EXPECT_TRUE(off.XRefNotFound.empty() && off.XRefCycles.empty());
}

/// A drawing of one line at height `y` with an insert at the origin of a
/// reference to each of `refs` (the block named by the index).
std::string XRefDrawing(int y, const std::vector<std::string>& refs) {
  Groups blocks, inserts;
  for (std::size_t k = 0; k < refs.size(); ++k) {
    const std::string name = "X" + std::to_string(k);
    blocks = Cat({blocks, {{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "4"}, {10, "0"}, {20, "0"}, {1, refs[k]}, {0, "ENDBLK"}}});
    inserts = Cat({inserts, {{0, "INSERT"}, {8, "0"}, {2, name}, {10, "0"}, {20, "0"}}});
  }
  const Groups line{{0, "LINE"}, {8, "0"}, {10, "0"}, {20, std::to_string(y)}, {11, "1"}, {21, std::to_string(y)}};
  return Dxf(Cat({Section("BLOCKS", blocks), Section("ENTITIES", Cat({line, inserts})), {{0, "EOF"}}}));
}

TEST(PanelDxfReader, ReferencesNestEightDeepAndNeverLeadBack) {
  const testing::ScratchFolder scratch("panel-xref-rules");
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(scratch / name, std::ios::binary) << text; };
  // d0 -> d1 -> ... -> d10: the drawing and eight levels below it come in.
  for (int k = 0; k <= 10; ++k) write("d" + std::to_string(k) + ".dxf", XRefDrawing(k, {"d" + std::to_string(k + 1) + ".dxf"}));
  // a -> b twice, b -> c, c -> b and c -> itself by its bare name; b -> a
  // DWG beside it (the panel reads DXF only) and to a file of junk.
  write("a.dxf", XRefDrawing(100, {"b.dxf", "b.dxf"}));
  write("b.dxf", XRefDrawing(200, {"c", "x.dwg", "junk.dxf"}));
  write("c.dxf", XRefDrawing(300, {"b.dxf", "C:\\c.dxf"}));
  write("x.dwg", "AC1015");
  write("junk.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot a number\n");
  struct Case {
    const char* host;
    std::vector<double> lines;  // heights of the lines that come in
    std::vector<std::string> notFound, refused;
  } cases[] = {
      {"d0.dxf", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, {}},
      {"a.dxf", {100, 200, 300, 200, 300}, {"x.dwg", "junk.dxf"}, {"b.dxf", "C:\\c.dxf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    TCADPanel panel;
    std::string error;
    panel.LoadDxf((scratch / c.host).string(), error);
    EXPECT_EQ(error, "");
    std::vector<double> lines;
    for (int i = 0; i < panel.GetEntityCount(); ++i) {
      double x1, y1, x2, y2;
      if (panel.GetLine(i, x1, y1, x2, y2)) lines.push_back(y1);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(panel.XRefNotFound, c.notFound);
    EXPECT_EQ(panel.XRefCycles, c.refused);
  }
}

// As the CAD library resolves entities under an insert: a referenced
// drawing's entities on layer "0" go to the insert's layer and take its
// layer's colour (by layer) or its own (by block), through references
// inside references; entities on their own layers keep layer and colour.
TEST(PanelDxfReader, ReferencedEntitiesOnLayerZeroTakeTheInsertsLayerAndColours) {
  const testing::ScratchFolder scratch("panel-xref-colours");
  auto write = [&](const std::string& name, const Groups& g) { std::ofstream(scratch / name, std::ios::binary) << Dxf(g); };
  auto layers = [](const Groups& records) {
    return Section("TABLES", Cat({{{0, "TABLE"}, {2, "LAYER"}}, records, {{0, "ENDTAB"}}}));
  };
  auto xref = [](const std::string& block, const std::string& path) {
    return Section("BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, block}, {70, "4"}, {10, "0"}, {20, "0"}, {1, path}, {0, "ENDBLK"}});
  };
  auto line = [](const std::string& layer, const char* colour, int y) {
    Groups g{{0, "LINE"}, {8, layer}};
    if (colour) g.push_back({62, colour});
    return Cat({g, {{10, "0"}, {20, std::to_string(y)}, {11, "1"}, {21, std::to_string(y)}}});
  };
  auto insert = [](const std::string& layer, const char* colour, const std::string& block) {
    return Groups{{0, "INSERT"}, {8, layer}, {62, colour}, {2, block}, {10, "0"}, {20, "0"}};
  };
  // The referenced drawing: layer "0" by layer (y 1) and by block (y 2),
  // its own layer R by layer (y 3), layer "0" in magenta (y 4).
  write("ref.dxf", Cat({layers({{0, "LAYER"}, {2, "0"}, {62, "7"}, {0, "LAYER"}, {2, "R"}, {62, "5"}}),
                        Section("ENTITIES", Cat({line("0", nullptr, 1), line("0", "0", 2), line("R", "256", 3),
                                                 line("0", "6", 4)})),
                        {{0, "EOF"}}}));
  // Placed on layer H (red) in green, straight or through mid.dxf, which
  // places it on its layer "0" by block.
  const Groups hostLayers = layers({{0, "LAYER"}, {2, "0"}, {62, "7"}, {0, "LAYER"}, {2, "H"}, {62, "1"}});
  write("host.dxf", Cat({hostLayers, xref("R1", "ref.dxf"), Section("ENTITIES", insert("H", "3", "R1")), {{0, "EOF"}}}));
  write("mid.dxf", Cat({xref("R1", "ref.dxf"), Section("ENTITIES", insert("0", "0", "R1")), {{0, "EOF"}}}));
  write("outer.dxf", Cat({hostLayers, xref("M", "mid.dxf"), Section("ENTITIES", insert("H", "3", "M")), {{0, "EOF"}}}));
  for (const char* host : {"host.dxf", "outer.dxf"}) {
    SCOPED_TRACE(host);
    TCADPanel panel;
    std::string error;
    panel.LoadDxf((scratch / host).string(), error);
    EXPECT_EQ(error, "");
    std::map<int, std::pair<std::string, int>> got;  // height: layer, panel colour
    for (int i = 0; i < panel.GetEntityCount(); ++i) {
      double x1, y1, x2, y2;
      if (panel.GetLine(i, x1, y1, x2, y2))
        got[static_cast<int>(y1)] = {panel.GetLayerName(panel.Entity(i).Layer), panel.Entity(i).Color};
    }
    // Panel colours: red 2, green 3, blue 4, magenta 6.
    const std::map<int, std::pair<std::string, int>> want{{1, {"H", 2}}, {2, {"H", 3}}, {3, {"R", 4}}, {4, {"H", 6}}};
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// What the drawing import will not receive is listed by kind with its
// count, once per placement of a block; a block within a block, an
// ellipse within a block and a MINSERT's cells are placed.
TEST(PanelDxfReader, KindsNotReadAreCountedAndNestedBlocksPlaced) {
  Loaded l;
  Load(l, Dxf(Cat({kTables,
                   Section("BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, "IN"}, {70, "0"}, {10, "0"}, {20, "0"},
                                      {0, "SPLINE"}, {8, "0"}, {70, "0"}, {10, "0"}, {20, "0"},
                                      {0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"},
                                      {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"},
                                      {0, "ENDBLK"}, {8, "0"},
                                      {0, "BLOCK"}, {8, "0"}, {2, "OUT"}, {70, "0"}, {10, "0"}, {20, "0"},
                                      {0, "INSERT"}, {8, "0"}, {2, "IN"}, {10, "5"}, {20, "0"},
                                      {0, "TRACE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                                      {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"},
                                      {0, "ENDBLK"}, {8, "0"}}),
                   Section("ENTITIES", {{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {97, "0"},
                                        {0, "3DFACE"}, {8, "0"}, {10, "0"}, {20, "0"},
                                        {0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {43, "0.5"}, {10, "0"},
                                        {20, "0"}, {10, "5"}, {20, "0"},
                                        {0, "INSERT"}, {8, "0"}, {2, "OUT"}, {10, "0"}, {20, "0"},
                                        {70, "3"}, {71, "2"}, {44, "10"}, {45, "20"}}),
                   {{0, "EOF"}}})));
  ASSERT_EQ(l.error, "");
  std::vector<std::pair<std::string, long>> got;
  for (const auto& n : l.panel.NotRead) got.push_back({n.Kind, n.Count});
  const std::vector<std::pair<std::string, long>> want = {
      {"HATCH", 1}, {"3DFACE", 1}, {"POLYLINE width", 1}, {"SPLINE", 6}, {"TRACE", 6}};
  EXPECT_EQ(got, want);
  // Six cells of OUT, each with the ellipse of IN at (5, 0) from its cell.
  std::vector<std::pair<double, double>> centres;
  for (int i = 0; i < l.panel.GetEntityCount(); ++i) {
    if (l.panel.Entity(i).Kind != PK_ELLIPSE) continue;
    double cx, cy, rot, a, b, s, e;
    ASSERT_TRUE(l.panel.GetEllipse(i, cx, cy, rot, a, b, s, e));
    centres.push_back({cx, cy});
  }
  const std::vector<std::pair<double, double>> cells = {{5, 0}, {15, 0}, {25, 0}, {5, 20}, {15, 20}, {25, 20}};
  EXPECT_EQ(centres, cells);
}

}  // namespace
}  // namespace qz
