// What the imports make of a drawing's geometry and texts, through the real
// main window, against ezdxf's own reading of the same file: File > Open of
// a DXF (the CAD panel), the rescue read (Convert > DXF rescue read, the
// CAD library) and File > Open of a DWG. Every DXF file is made by ezdxf in
// the test; the facts it is checked against come from ezdxf too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/files/incoming_files.h"
#include "shell/window/command_actions.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::ClickItem;
using testing_support::ElementKinds;
using testing_support::FileOpen;

std::string Python() {
  static const std::string found = [] {
    const std::string py = platform::FindProgram("/usr/bin/python3");
    if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) return std::string();
    return py;
  }();
  return found;
}

/// "KIND: N" lines of the messages shown.
std::map<std::string, long> ToldKinds(const std::string& message) {
  std::map<std::string, long> left;
  std::istringstream in(message);
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.rfind(": ");
    if (colon == std::string::npos || colon == 0) continue;
    const std::string count = line.substr(colon + 2);
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) continue;
    left[line.substr(0, colon)] = std::stol(count);
  }
  return left;
}

class ImportFidelityTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
    if (ConfigDlg) ConfigDlg->ReadLayerOpen = 1;
  }

  /// Runs `body` (Python with `doc` and `msp` of a new R2018 drawing and
  /// `out(*values)`, which writes one line of facts) and saves the drawing
  /// as file `name`. The facts, line by line.
  std::vector<std::vector<double>> MakeDxf(const std::string& name, const std::string& body,
                                           const std::string& version = "R2018") {
    const std::string file = Path(name), script = Path(name + ".py"), facts = Path(name + ".facts");
    std::ofstream(script) << "import ezdxf, math\n"
                             "from ezdxf import colors\n"
                             "doc = ezdxf.new('"
                          << version
                          << "', setup=True)\n"
                             "msp = doc.modelspace()\n"
                             "FILE = r'"
                          << file
                          << "'\n"
                             "_facts = open(r'"
                          << facts
                          << "', 'w')\n"
                             "def out(*v):\n"
                             "    _facts.write(' '.join(repr(float(x)) for x in v) + '\\n')\n"
                          << body << "\nif not globals().get('saved'): doc.saveas(FILE)\n_facts.close()\n";
    const auto r = platform::RunProgram({Python(), script}, 60000);
    EXPECT_TRUE(r.ok) << r.message;
    std::vector<std::vector<double>> rows;
    std::ifstream in(facts);
    for (std::string line; std::getline(in, line);) {
      std::istringstream ls(line);
      rows.emplace_back();
      for (double v; ls >> v;) rows.back().push_back(v);
    }
    return rows;
  }

  std::string Shown() const {
    std::string all;
    for (const auto& m : platform::HeadlessResponder().shown) all += m.text + "\n";
    return all;
  }

  TMDIChild* Open(const std::string& file) {
    FileOpen(form(), file);
    return ActiveDrawingWindow();
  }

  TMDIChild* RescueRead(const std::string& file) {
    responder().QueueDialogText(file);
    platform::DialogAnswer chooser;
    chooser.result = LM_NEW_FILE;
    chooser.check = true;
    responder().QueueDialog(chooser);
    ClickItem(form(), "DXFReadExItem");
    return ActiveDrawingWindow();
  }

  static std::vector<const tgDrawBase*> OfKind(const TMDIChild& doc, int kind) {
    std::vector<const tgDrawBase*> found;
    for (int i = 0; i < doc.ElementCount; ++i)
      if (!doc.IsDeleted(i) && doc.Elements[static_cast<std::size_t>(i)].Kind == kind)
        found.push_back(&doc.Elements[static_cast<std::size_t>(i)]);
    return found;
  }
};

// Circles, arcs and ellipses below the panel's 0.00005 come in where the
// drawing's size makes them meaningful (a drawing 1e-4 across); an ellipse
// flat as a line comes in as the stretch of its axis it covers; what is
// below any view of its drawing is told by its kind.
TEST_F(ImportFidelityTest, FileOpenKeepsSmallCurvesItsDrawingMakesMeaningful) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const auto tiny = MakeDxf("tiny.dxf",
                            "msp.add_line((0, 0), (4e-5, 0))\n"
                            "msp.add_line((0, 0), (0, 4e-5))\n"
                            "msp.add_line((6e-5, 1e-4), (1e-4, 1e-4))\n"
                            "for e in [msp.add_circle((2e-5, 2e-5), 2e-5), msp.add_circle((8e-5, 2e-5), 1e-5)]:\n"
                            "    out(e.dxf.center.x, e.dxf.center.y, e.dxf.radius)\n"
                            "a = msp.add_arc((5e-5, 5e-5), 3e-5, 0, 90)\n"
                            "out(a.dxf.center.x, a.dxf.center.y, a.dxf.radius)\n"
                            "e = msp.add_ellipse((5e-5, 8e-5), major_axis=(4e-5, 0), ratio=0.5)\n"
                            "out(e.dxf.center.x, e.dxf.center.y, e.dxf.major_axis.magnitude, e.minor_axis.magnitude)\n");
  ASSERT_EQ(tiny.size(), 4u);
  TMDIChild* doc = Open(Path("tiny.dxf"));
  ASSERT_NE(doc, nullptr);
  const double eps = 1e-4 * 1e-9;
  const auto circles = OfKind(*doc, EK_CIRCLE), arcs = OfKind(*doc, EK_ARC), ellipses = OfKind(*doc, EK_ELLIPSE);
  ASSERT_EQ(circles.size(), 2u);
  ASSERT_EQ(arcs.size(), 1u);
  ASSERT_EQ(ellipses.size(), 1u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(circles[k]->Arc.Cx, tiny[k][0], eps);
    EXPECT_NEAR(circles[k]->Arc.Cy, tiny[k][1], eps);
    EXPECT_NEAR(circles[k]->Arc.R, tiny[k][2], eps);
  }
  EXPECT_NEAR(arcs[0]->Arc.Cx, tiny[2][0], eps);
  EXPECT_NEAR(arcs[0]->Arc.R, tiny[2][2], eps);
  EXPECT_NEAR(ellipses[0]->Ellipse.Cy, tiny[3][1], eps);
  EXPECT_NEAR(ellipses[0]->Ellipse.LengthX, 2 * tiny[3][2], eps);
  EXPECT_NEAR(ellipses[0]->Ellipse.LengthY, 2 * tiny[3][3], eps);
  // Only the three short lines are told: the curves came in.
  EXPECT_EQ(ToldKinds(Shown()), (std::map<std::string, long>{{platform::Jp("0.001より短い線"), 3}})) << Shown();

  // A drawing 70 across: two ellipses of ratio 1e-6 (a whole one and a
  // quarter), and a circle of radius 1e-9, a dot below any view of it.
  responder().Reset();
  const auto thin = MakeDxf("thin.dxf",
                            "for e in [msp.add_ellipse((0, 0), major_axis=(20, 0), ratio=1e-6),\n"
                            "          msp.add_ellipse((50, 0), major_axis=(20, 0), ratio=1e-6, start_param=0,"
                            " end_param=math.pi / 2)]:\n"
                            "    p = list(e.flattening(0.001))\n"
                            "    out(min(q.x for q in p), max(q.x for q in p))\n"
                            "msp.add_circle((0, 30), 1e-9)\n");
  ASSERT_EQ(thin.size(), 2u);
  doc = Open(Path("thin.dxf"));
  ASSERT_NE(doc, nullptr);
  const auto lines = OfKind(*doc, EK_LINE);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(OfKind(*doc, EK_ELLIPSE).empty());
  for (int k = 0; k < 2; ++k) {
    const LineBody& l = lines[k]->Line;
    EXPECT_NEAR(std::min(l.X1, l.X2), thin[k][0], 70 * 1e-9);
    EXPECT_NEAR(std::max(l.X1, l.X2), thin[k][1], 70 * 1e-9);
    EXPECT_NEAR(l.Y1, 0, 70 * 1e-9);
    EXPECT_NEAR(l.Y2, 0, 70 * 1e-9);
  }
  EXPECT_EQ(ToldKinds(Shown()), (std::map<std::string, long>{{"CIRCLE", 1}})) << Shown();
}

// A DWG holding only a construction line or a ray opens with what it
// leaves out told by the file's own kind name (its DXF twin, read by
// ezdxf, gives the count), never as a file without figures.
TEST_F(ImportFidelityTest, FileOpenOfADwgTellsRaysAndConstructionLines) {
  const std::string corpus = QZ_SHARED_TESTDATA "/dwg-dxf/";
  struct Case {
    const char* dwg;
    const char* twin;
    const char* kind;
  } cases[] = {
      {"2000/ConstructionLine.dwg", "2007/ConstructionLine.dxf", "XLINE"},
      {"2007/ConstructionLine.dwg", "2007/ConstructionLine.dxf", "XLINE"},
      {"2000/RAY.dwg", "2007/RAY.dxf", "RAY"},
      {"2010/RAY.dwg", "2007/RAY.dxf", "RAY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dwg);
    responder().Reset();
    const std::string dwg = corpus + c.dwg, twin = corpus + c.twin;
    if (!fs::exists(dwg) || !fs::exists(twin)) GTEST_SKIP() << "outside test files missing: " << dwg;
    long expected = 1;
    if (!Python().empty()) {
      const auto r = platform::RunProgram({Python(), "-c",
                                           "import ezdxf,sys\nd=ezdxf.readfile(sys.argv[1])\n"
                                           "open(sys.argv[2],'w').write(str(len(d.modelspace().query(sys.argv[3]))))",
                                           twin, Path("count.txt"), c.kind},
                                          60000);
      ASSERT_TRUE(r.ok) << r.message;
      std::ifstream(Path("count.txt")) >> expected;
    }
    FileOpen(form(), dwg);
    const std::string shown = Shown();
    EXPECT_EQ(shown.find(platform::Jp("図形がありません。")), std::string::npos) << shown;
    EXPECT_EQ(ToldKinds(shown), (std::map<std::string, long>{{c.kind, expected}})) << shown;
  }
}

// The rescue read tells the kinds its reader has no model for (XLINE, RAY,
// ARC_DIMENSION, MULTILEADER in the corpus's example_2000.dxf), counted as
// ezdxf counts them, as File > Open of the same file names them.
TEST_F(ImportFidelityTest, TheRescueReadTellsTheKindsItsReaderDoesNotKnow) {
  const std::string file = QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "outside test file missing: " << file;
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: ezdxf counts the kinds";
  const char* kinds[] = {"XLINE", "RAY", "ARC_DIMENSION", "MULTILEADER"};
  const auto r = platform::RunProgram(
      {Python(), "-c",
       "import ezdxf,sys\nd=ezdxf.readfile(sys.argv[1])\n"
       "open(sys.argv[2],'w').write(' '.join(str(len(d.modelspace().query(k))) for k in sys.argv[3:]))",
       file, Path("counts.txt"), kinds[0], kinds[1], kinds[2], kinds[3]},
      60000);
  ASSERT_TRUE(r.ok) << r.message;
  std::ifstream counts(Path("counts.txt"));
  TMDIChild* doc = RescueRead(file);
  ASSERT_NE(doc, nullptr);
  const std::string rescueShown = Shown();
  const std::map<std::string, long> rescue = ToldKinds(rescueShown);
  responder().Reset();
  FileOpen(form(), file);
  const std::map<std::string, long> open = ToldKinds(Shown());
  for (const char* kind : kinds) {
    long expected = 0;
    counts >> expected;
    ASSERT_GT(expected, 0) << kind;
    EXPECT_EQ(rescue.count(kind) ? rescue.at(kind) : 0, expected) << kind << "\n" << rescueShown;
    EXPECT_EQ(open.count(kind) ? open.at(kind) : 0, expected) << kind;
  }
}

// A TEXT stands where its alignment puts it, on both roads: at its first
// point on the left, its middle, end or top at the second point for the
// other alignments (on the text element's own measure, half the height per
// byte), turned by its rotation; an aligned text runs from the first point
// to the second, a fitted one along them; a text with an oblique angle is
// slanted. ezdxf's reading of the file gives the points.
TEST_F(ImportFidelityTest, TextsStandWhereTheirAlignmentPutsThem) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  // Alignment name, and where its anchor lies in the text's box (parts of
  // its width and height from the start of its base line).
  struct Case {
    const char* align;
    double fx, fy;
  } cases[] = {
      {"LEFT", 0, 0},          {"CENTER", 0.5, 0},       {"RIGHT", 1, 0},       {"MIDDLE", 0.5, 0.5},
      {"TOP_LEFT", 0, 1},      {"TOP_CENTER", 0.5, 1},   {"BOTTOM_RIGHT", 1, 0}, {"MIDDLE_LEFT", 0, 0.5},
      {"MIDDLE_RIGHT", 1, 0.5}, {"ALIGNED", 1, 0},        {"FIT", 0, 0},
  };
  std::string body =
      "from ezdxf.enums import TextEntityAlignment as A\n"
      "names = [";
  for (const Case& c : cases) body += std::string("'") + c.align + "',";
  body +=
      "]\n"
      "for i, n in enumerate(names):\n"
      "    t = msp.add_text('T%02d' % i, dxfattribs={'height': 2.5, 'rotation': 30,"
      " 'oblique': 15 if n == 'RIGHT' else 0})\n"
      "    t.set_placement((10 + 3 * i, 40 - 7 * i), (30 + 3 * i, 52 - 7 * i), align=getattr(A, n))\n"
      "doc.saveas(FILE)\n"
      "saved = True\n"
      "for t in ezdxf.readfile(FILE).modelspace().query('TEXT'):\n"
      "    a, p, q = t.get_placement()\n"
      "    q = q or p\n"
      "    out(p.x, p.y, q.x, q.y, t.dxf.height, t.dxf.rotation, t.dxf.oblique)\n";
  const auto facts = MakeDxf("aligned.dxf", body);
  ASSERT_EQ(facts.size(), std::size(cases));
  const double eps = 100 * 1e-9;
  for (int road = 0; road < 2; ++road) {
    SCOPED_TRACE(road == 0 ? "File > Open" : "rescue read");
    responder().Reset();
    TMDIChild* doc = road == 0 ? Open(Path("aligned.dxf")) : RescueRead(Path("aligned.dxf"));
    ASSERT_NE(doc, nullptr);
    const auto texts = OfKind(*doc, EK_TEXT);
    ASSERT_EQ(texts.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.align);
      const std::vector<double>& f = facts[i];
      const tgDrawBase* t = nullptr;
      char name[8];
      std::snprintf(name, sizeof name, "T%02zu", i);
      for (const tgDrawBase* e : texts)
        if (doc->ElementString(e->Str1) == name) t = e;
      ASSERT_NE(t, nullptr);
      const TextBody& b = t->Text;
      const bool between = std::string(c.align) == "ALIGNED" || std::string(c.align) == "FIT";
      const double angle = between ? std::atan2(f[3] - f[1], f[2] - f[0]) : f[5] * M_PI / 180;
      EXPECT_NEAR(std::remainder(b.Angle - angle, 2 * M_PI), 0, 1e-9);
      if (std::string(c.align) != "ALIGNED") {
        EXPECT_NEAR(b.Size, f[4], eps);
      }
      const double w = 0.5 * b.Size * 3, h = b.Size;  // three bytes
      const double ax = b.X + c.fx * w * std::cos(b.Angle) - c.fy * h * std::sin(b.Angle);
      const double ay = b.Y + c.fx * w * std::sin(b.Angle) + c.fy * h * std::cos(b.Angle);
      const bool atFirst = std::string(c.align) == "LEFT" || between;
      EXPECT_NEAR(b.X, atFirst ? f[0] : b.X, eps);
      EXPECT_NEAR(b.Y, atFirst ? f[1] : b.Y, eps);
      if (std::string(c.align) != "LEFT" && std::string(c.align) != "FIT") {
        EXPECT_NEAR(ax, f[2], eps);
        EXPECT_NEAR(ay, f[3], eps);
      }
      EXPECT_EQ(b.Slant != 0, f[6] != 0);
    }
  }
}

// Elliptic arcs whose parameters lie more than a turn apart are read
// modulo a turn, as ezdxf reads them: the arc from start to end point
// spans ezdxf's parameter span, on both roads; whole turns are the whole
// ellipse.
TEST_F(ImportFidelityTest, EllipticArcParametersAreReadModuloATurn) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const auto facts = MakeDxf("turns.dxf",
                             "for s, e in [(-1.0, 7.0), (0.5, 0.5 + 4 * math.pi), (2.0, 9.5)]:\n"
                             "    el = msp.add_ellipse((0, 0), major_axis=(6, 8), ratio=0.5, start_param=s, end_param=e)\n"
                             "doc.saveas(FILE)\n"
                             "saved = True\n"
                             "for el in ezdxf.readfile(FILE).modelspace().query('ELLIPSE'):\n"
                             "    c = el.construction_tool()\n"
                             "    out(el.start_point.x, el.start_point.y, el.end_point.x, el.end_point.y, c.param_span)\n");
  ASSERT_EQ(facts.size(), 3u);
  for (int road = 0; road < 2; ++road) {
    SCOPED_TRACE(road == 0 ? "File > Open" : "rescue read");
    responder().Reset();
    TMDIChild* doc = road == 0 ? Open(Path("turns.dxf")) : RescueRead(Path("turns.dxf"));
    ASSERT_NE(doc, nullptr);
    const auto ellipses = OfKind(*doc, EK_ELLIPSE);
    ASSERT_EQ(ellipses.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const EllipseBody& e = ellipses[i]->Ellipse;
      auto at = [&](double t) {
        const double c = std::cos(e.Rotation), s = std::sin(e.Rotation);
        const double x = e.LengthX / 2 * std::cos(t), y = e.LengthY / 2 * std::sin(t);
        return std::pair{e.Cx + x * c - y * s, e.Cy + x * s + y * c};
      };
      const double span = facts[i][4];
      EXPECT_NEAR(e.EndParam - e.StartParam, span, 1e-9);
      if (span >= 2 * M_PI - 1e-9) continue;  // whole: no ends to compare
      EXPECT_NEAR(at(e.StartParam).first, facts[i][0], 20 * 1e-9);
      EXPECT_NEAR(at(e.StartParam).second, facts[i][1], 20 * 1e-9);
      EXPECT_NEAR(at(e.EndParam).first, facts[i][2], 20 * 1e-9);
      EXPECT_NEAR(at(e.EndParam).second, facts[i][3], 20 * 1e-9);
    }
  }
}

// A rational spline comes in by the rescue read as its own curve, not the
// curve its control points would make without their weights: every point
// of it lies on ezdxf's flattening, and the flattening runs along it.
TEST_F(ImportFidelityTest, TheRescueReadDrawsARationalSplineWithItsWeights) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const auto facts = MakeDxf("rational.dxf",
                             "msp.add_rational_spline([(0, 0), (10, 20), (20, -10), (30, 10)], [1, 3, 0.5, 1], degree=3)\n"
                             "doc.saveas(FILE)\n"
                             "saved = True\n"
                             "s = ezdxf.readfile(FILE).modelspace().query('SPLINE')[0]\n"
                             "for p in s.construction_tool().flattening(0.0005): out(p.x, p.y)\n");
  ASSERT_GT(facts.size(), 10u);
  TMDIChild* doc = RescueRead(Path("rational.dxf"));
  ASSERT_NE(doc, nullptr);
  const auto lines = OfKind(*doc, EK_LINE);
  ASSERT_GT(lines.size(), 10u);
  auto segmentDistance = [](double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
  };
  auto toFlattening = [&](double x, double y) {
    double best = HUGE_VAL;
    for (std::size_t i = 1; i < facts.size(); ++i)
      best = std::min(best, segmentDistance(x, y, facts[i - 1][0], facts[i - 1][1], facts[i][0], facts[i][1]));
    return best;
  };
  auto toImport = [&](double x, double y) {
    double best = HUGE_VAL;
    for (const tgDrawBase* l : lines)
      best = std::min(best, segmentDistance(x, y, l->Line.X1, l->Line.Y1, l->Line.X2, l->Line.Y2));
    return best;
  };
  for (const tgDrawBase* l : lines) {
    EXPECT_LT(toFlattening(l->Line.X1, l->Line.Y1), 1e-3);
    EXPECT_LT(toFlattening(l->Line.X2, l->Line.Y2), 1e-3);
  }
  for (const auto& f : facts) EXPECT_LT(toImport(f[0], f[1]), 0.2) << f[0] << " " << f[1];
}

// Attributes show as the drawing's $ATTMODE says (0 none, 1 those not
// flagged invisible, 2 all), on both roads, as ezdxf reads the flags and
// the mode.
TEST_F(ImportFidelityTest, AttributesShowAsTheAttributeModeSays) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  for (int mode = 0; mode <= 2; ++mode) {
    SCOPED_TRACE(mode);
    const std::string name = "attmode" + std::to_string(mode) + ".dxf";
    const auto facts = MakeDxf(
        name,
        "doc.header['$ATTMODE'] = " + std::to_string(mode) +
            "\n"
            "b = doc.blocks.new('B')\n"
            "b.add_line((0, 0), (10, 0))\n"
            "b.add_attdef('VIS', (0, 2), dxfattribs={'height': 2})\n"
            "b.add_attdef('INV', (0, 5), dxfattribs={'height': 2, 'flags': 1})\n"
            "ins = msp.add_blockref('B', (20, 20))\n"
            "ins.add_auto_attribs({'VIS': 'SHOWN', 'INV': 'HIDDEN'})\n"
            "doc.saveas(FILE)\n"
            "saved = True\n"
            "d = ezdxf.readfile(FILE)\n"
            "m = d.header.get('$ATTMODE', 1)\n"
            "for a in d.modelspace().query('INSERT')[0].attribs:\n"
            "    out(1 if a.dxf.text == 'SHOWN' else 0, 1 if (m == 2 or (m == 1 and not a.is_invisible)) else 0)\n");
    ASSERT_EQ(facts.size(), 2u);
    for (int road = 0; road < 2; ++road) {
      SCOPED_TRACE(road == 0 ? "File > Open" : "rescue read");
      responder().Reset();
      TMDIChild* doc = road == 0 ? Open(Path(name)) : RescueRead(Path(name));
      ASSERT_NE(doc, nullptr);
      std::map<std::string, int> shown;
      for (const tgDrawBase* t : OfKind(*doc, EK_TEXT)) ++shown[doc->ElementString(t->Str1)];
      for (const auto& f : facts) {
        const std::string value = f[0] != 0 ? "SHOWN" : "HIDDEN";
        EXPECT_EQ(shown[value], int(f[1])) << value;
      }
    }
  }
}

// A true colour comes in alike on both roads: the pen the import's table
// gives the colour, else the pen of the program's palette nearest to it
// (pens 0-15: black, red, green, blue, yellow, magenta, cyan, white, ...).
TEST_F(ImportFidelityTest, TrueColorsTakeTheNearestPenOnBothRoads) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  struct Case {
    int r, g, b, pen;
  } cases[] = {
      {255, 0, 0, 1},    // in the table
      {250, 10, 5, 1},   // near red
      {10, 20, 240, 3},  // near blue
      {200, 130, 90, 9}, // near pen 9 (192, 128, 64)
      {0, 200, 100, 2},  // near green, beside the table's (0, 204, 102)
      {250, 250, 10, 4}, // near yellow
  };
  std::string body = "cs = [";
  for (const Case& c : cases) body += "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "),";
  body +=
      "]\n"
      "for i, c in enumerate(cs):\n"
      "    msp.add_line((0, 10 * i), (20, 10 * i), dxfattribs={'true_color': ezdxf.rgb2int(c)})\n"
      "doc.saveas(FILE)\n"
      "saved = True\n"
      "for e in ezdxf.readfile(FILE).modelspace().query('LINE'):\n"
      "    out(e.dxf.start.y / 10, *e.rgb)\n";
  const auto facts = MakeDxf("truecolor.dxf", body);
  ASSERT_EQ(facts.size(), std::size(cases));
  for (int road = 0; road < 2; ++road) {
    SCOPED_TRACE(road == 0 ? "File > Open" : "rescue read");
    responder().Reset();
    TMDIChild* doc = road == 0 ? Open(Path("truecolor.dxf")) : RescueRead(Path("truecolor.dxf"));
    ASSERT_NE(doc, nullptr);
    const auto lines = OfKind(*doc, EK_LINE);
    ASSERT_EQ(lines.size(), std::size(cases));
    double y0 = HUGE_VAL;
    for (const tgDrawBase* l : lines) y0 = std::min(y0, l->Line.Y1);
    for (const auto& f : facts) {
      const auto i = std::size_t(std::lround(f[0]));
      ASSERT_LT(i, std::size(cases));
      const Case& c = cases[i];
      ASSERT_EQ(std::vector<double>(f.begin() + 1, f.end()), (std::vector<double>{double(c.r), double(c.g), double(c.b)}));
      const tgDrawBase* line = nullptr;
      for (const tgDrawBase* l : lines)
        if (std::fabs(l->Line.Y1 - y0 - 10.0 * double(i)) < 1e-9) line = l;
      ASSERT_NE(line, nullptr) << i;
      EXPECT_EQ(int(line->Color), c.pen) << c.r << "," << c.g << "," << c.b;
    }
  }
}

// Round trip: a drawing whose off and frozen layers came in hidden is
// written whole by DXF write (Convert > DXF write), every layer with its
// entities, a hidden one turned off; ezdxf reads both files.
TEST_F(ImportFidelityTest, DxfWriteKeepsHiddenLayersAndTheirEntities) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  MakeDxf("layers.dxf",
          "for n in ['ON', 'OFF', 'FROZEN']: doc.layers.add(n)\n"
          "doc.layers.get('OFF').off()\n"
          "doc.layers.get('FROZEN').freeze()\n"
          "for i, n in enumerate(['ON', 'OFF', 'FROZEN', 'OFF']):\n"
          "    msp.add_line((0, 10 * i), (20, 10 * i), dxfattribs={'layer': n})\n");
  TMDIChild* doc = Open(Path("layers.dxf"));
  ASSERT_NE(doc, nullptr);
  const std::string out = Path("written.dxf");
  responder().QueueDialogText(out);
  ClickItem(form(), "DXFWriteItem");
  ASSERT_TRUE(fs::exists(out));
  const auto r = platform::RunProgram(
      {Python(), "-c",
       "import ezdxf,sys\n"
       "res = []\n"
       "for f in sys.argv[1:3]:\n"
       "    d = ezdxf.readfile(f)\n"
       "    for n in ['ON', 'OFF', 'FROZEN']:\n"
       "        l = d.layers.get(n)\n"
       "        res.append('%s %d %d' % (n, int(l.is_off() or l.is_frozen()), len(d.modelspace().query('LINE[layer==\"%s\"]' % n))))\n"
       "open(sys.argv[3], 'w').write('\\n'.join(res))",
       Path("layers.dxf"), out, Path("layers.txt")},
      60000);
  ASSERT_TRUE(r.ok) << r.message;
  std::ifstream in(Path("layers.txt"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 6u);
  // The written file's layers: as the original's, each hidden one off.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[i + 3], rows[i]);
  EXPECT_EQ(rows[1], "OFF 1 2");
}

// Layer names in a drawing of code page 932 stay apart where they differ
// only in a double-byte character whose second byte is a letter (the
// second bytes of "１" and "Ｑ" are "P" and "p", of "ア" and "ヂ" "A" and
// "a"), on both roads: each line comes in on its own layer in its layer's
// colour, as ezdxf reads the file.
TEST_F(ImportFidelityTest, DoubleByteNamesDifferingInASecondByteLetterStayApart) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const auto facts = MakeDxf("names.dxf",
                             "doc.encoding = 'cp932'\n"
                             "for i, (n, c) in enumerate([('１', 1), ('Ｑ', 3), ('ア', 5), ('ヂ', 2)]):\n"
                             "    doc.layers.add(n, color=c)\n"
                             "    msp.add_line((0, 10 * i), (20, 10 * i), dxfattribs={'layer': n})\n"
                             "doc.saveas(FILE)\n"
                             "saved = True\n"
                             "d = ezdxf.readfile(FILE)\n"
                             "for e in d.modelspace().query('LINE'):\n"
                             "    out(e.dxf.start.y / 10, d.layers.get(e.dxf.layer).color)\n",
                             "R2000");
  ASSERT_EQ(facts.size(), 4u);
  const std::string names[] = {"１", "Ｑ", "ア", "ヂ"};
  // The program's pens of the colour indices: red, yellow, green, blue.
  const std::map<int, int> penOfAci = {{1, 1}, {2, 4}, {3, 2}, {5, 3}};
  for (int road = 0; road < 2; ++road) {
    SCOPED_TRACE(road == 0 ? "File > Open" : "rescue read");
    responder().Reset();
    TMDIChild* doc = road == 0 ? Open(Path("names.dxf")) : RescueRead(Path("names.dxf"));
    ASSERT_NE(doc, nullptr);
    const auto lines = OfKind(*doc, EK_LINE);
    ASSERT_EQ(lines.size(), 4u);
    double y0 = HUGE_VAL;
    for (const tgDrawBase* l : lines) y0 = std::min(y0, l->Line.Y1);
    for (const auto& f : facts) {
      const auto i = std::size_t(std::lround(f[0]));
      ASSERT_LT(i, 4u);
      const tgDrawBase* line = nullptr;
      for (const tgDrawBase* l : lines)
        if (std::fabs(l->Line.Y1 - y0 - 10.0 * double(i)) < 1e-9) line = l;
      ASSERT_NE(line, nullptr) << i;
      const auto& layers = doc->Pages[std::size_t(line->Page)].Layers;
      ASSERT_LT(std::size_t(line->Layer), layers.size());
      EXPECT_EQ(layers[std::size_t(line->Layer)].Name, platform::Utf8ToCp932(names[i])) << i;
      EXPECT_EQ(int(line->Color), penOfAci.at(int(f[1]))) << i;
    }
  }
}

// A hatch whose pattern passes the limits of one hatch (a fine dashed
// pattern needing more strokes than one hatch may hold) comes in on the
// rescue road as its outline, and is told by its pattern's name and the
// limit it met; its neighbour keeps its pattern.
TEST_F(ImportFidelityTest, TheRescueReadTellsAHatchPastItsLimitsByName) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const auto facts = MakeDxf("dense.dxf",
                             "for x, p, s in [(0, 'DASH', 0.01), (200, 'ANSI31', 1)]:\n"
                             "    h = msp.add_hatch(color=1)\n"
                             "    h.set_pattern_fill(p, scale=s)\n"
                             "    h.paths.add_polyline_path([(x, 0), (x + 100, 0), (x + 100, 100), (x, 100)], is_closed=True)\n"
                             "doc.saveas(FILE)\n"
                             "saved = True\n"
                             "out(len(ezdxf.readfile(FILE).modelspace().query('HATCH')))\n");
  ASSERT_EQ(facts, (std::vector<std::vector<double>>{{2}}));
  TMDIChild* doc = RescueRead(Path("dense.dxf"));
  ASSERT_NE(doc, nullptr);
  const std::map<std::string, long> told = ToldKinds(Shown());
  ASSERT_EQ(told.count("HATCH DASH (Hatch Memory Limit)"), 1u) << Shown();
  EXPECT_EQ(told.at("HATCH DASH (Hatch Memory Limit)"), 1);
  // The ANSI31 hatch by its strokes, the DASH one by its four sides.
  EXPECT_EQ(OfKind(*doc, EK_HATCH).size(), 1u);
  EXPECT_EQ(OfKind(*doc, EK_LINE).size(), 4u);
}

// An entity by layer on a layer of a true colour takes the pen nearest to
// the layer's colour, alike on both roads, and so does one by block in an
// insert of a true colour; ezdxf reads the colours back.
TEST_F(ImportFidelityTest, ColoursByLayerAndByBlockTakeTheTrueColoursPen) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  struct Case {
    int r, g, b, pen;
  } cases[] = {{250, 10, 5, 1}, {10, 20, 240, 3}, {200, 130, 90, 9}, {250, 250, 10, 4}};
  std::string body = "cs = [";
  for (const Case& c : cases) body += "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "),";
  body +=
      "]\n"
      "blk = doc.blocks.new('B')\n"
      "blk.add_line((0, 0), (20, 0), dxfattribs={'color': 0, 'layer': '0'})\n"
      "for i, c in enumerate(cs):\n"
      "    l = doc.layers.add('TC%d' % i)\n"
      "    l.rgb = c\n"
      "    msp.add_line((0, 10 * i), (20, 10 * i), dxfattribs={'layer': 'TC%d' % i})\n"
      "    msp.add_blockref('B', (100, 10 * i), dxfattribs={'true_color': ezdxf.rgb2int(c)})\n"
      "doc.saveas(FILE)\n"
      "saved = True\n"
      "d = ezdxf.readfile(FILE)\n"
      "for e in d.modelspace().query('LINE'):\n"
      "    out(e.dxf.start.y / 10, *d.layers.get(e.dxf.layer).rgb)\n"
      "for e in d.modelspace().query('INSERT'):\n"
      "    out(e.dxf.insert.y / 10, *e.rgb)\n";
  const auto facts = MakeDxf("bylayer.dxf", body);
  ASSERT_EQ(facts.size(), 2 * std::size(cases));
  for (const auto& f : facts) {
    const Case& c = cases[std::size_t(std::lround(f[0]))];
    ASSERT_EQ(std::vector<double>(f.begin() + 1, f.end()), (std::vector<double>{double(c.r), double(c.g), double(c.b)}));
  }
  for (int road = 0; road < 2; ++road) {
    SCOPED_TRACE(road == 0 ? "File > Open" : "rescue read");
    responder().Reset();
    TMDIChild* doc = road == 0 ? Open(Path("bylayer.dxf")) : RescueRead(Path("bylayer.dxf"));
    ASSERT_NE(doc, nullptr);
    const auto lines = OfKind(*doc, EK_LINE);
    ASSERT_EQ(lines.size(), 2 * std::size(cases));
    double x0 = HUGE_VAL, y0 = HUGE_VAL;
    for (const tgDrawBase* l : lines) x0 = std::min(x0, l->Line.X1), y0 = std::min(y0, l->Line.Y1);
    for (const tgDrawBase* l : lines) {
      const auto i = std::size_t(std::lround((l->Line.Y1 - y0) / 10));
      ASSERT_LT(i, std::size(cases));
      SCOPED_TRACE(l->Line.X1 - x0 < 50 ? "by layer" : "by block");
      EXPECT_EQ(int(l->Color), cases[i].pen) << i;
    }
  }
}

// File > Open places a multi-line text by its attachment point (1-9):
// the top, middle or bottom of its block of lines, each line's left end,
// middle or right end at the point ezdxf reads, along the text's
// direction (on the text element's own measure, half the height per
// byte, lines 5/3 of the height apart).
TEST_F(ImportFidelityTest, FileOpenPlacesMultiLineTextsByTheirAttachment) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const auto facts = MakeDxf("mtext.dxf",
                             "for i in range(1, 10):\n"
                             "    msp.add_mtext('M%d\\\\PLONGER%d' % (i, i), dxfattribs={'char_height': 2.5,"
                             " 'insert': (40 * i, 15 * i), 'attachment_point': i, 'rotation': 30})\n"
                             "doc.saveas(FILE)\n"
                             "saved = True\n"
                             "for m in ezdxf.readfile(FILE).modelspace().query('MTEXT'):\n"
                             "    out(m.dxf.attachment_point, m.dxf.insert.x, m.dxf.insert.y, m.dxf.rotation, m.dxf.char_height)\n");
  ASSERT_EQ(facts.size(), 9u);
  TMDIChild* doc = Open(Path("mtext.dxf"));
  ASSERT_NE(doc, nullptr);
  const auto texts = OfKind(*doc, EK_TEXT);
  ASSERT_EQ(texts.size(), 18u);
  auto find = [&](const std::string& s) -> const tgDrawBase* {
    for (const tgDrawBase* e : texts)
      if (doc->ElementString(e->Str1) == s) return e;
    return nullptr;
  };
  const double eps = 100 * 1e-9;
  for (const auto& f : facts) {
    const int attach = int(f[0]);
    SCOPED_TRACE(attach);
    const double h = f[4], a = f[3] * M_PI / 180, pitch = h * 5 / 3;
    const tgDrawBase* first = find("M" + std::to_string(attach));
    const tgDrawBase* second = find("LONGER" + std::to_string(attach));
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(first->Text.Size, h, eps);
    EXPECT_NEAR(std::remainder(first->Text.Angle - a, 2 * M_PI), 0, 1e-9);
    // The lines' starts in the text's own axes about the insertion point.
    auto own = [&](const tgDrawBase* t) {
      const double dx = t->Text.X - f[1], dy = t->Text.Y - f[2];
      return std::pair{dx * std::cos(a) + dy * std::sin(a), -dx * std::sin(a) + dy * std::cos(a)};
    };
    const auto [x1, y1] = own(first);
    const auto [x2, y2] = own(second);
    EXPECT_NEAR(y1 - y2, pitch, eps);
    const double top = y1 + h, bottom = y2;
    const int row = (attach - 1) / 3, column = (attach - 1) % 3;
    EXPECT_NEAR(row == 0 ? top : row == 1 ? 0.5 * (top + bottom) : bottom, 0, eps);
    EXPECT_NEAR(x1 + 0.5 * column * 0.5 * h * 2, 0, eps);
    EXPECT_NEAR(x2 + 0.5 * column * 0.5 * h * 7, 0, eps);
  }
}

// What neither road brings is told alike on both, counted as ezdxf counts
// it: an ATTDEF of the drawing itself, rays and construction lines inside
// a block placed twice (once for each placing), polyline widths.
TEST_F(ImportFidelityTest, BothRoadsTellTheSameLeftOutEntities) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const auto facts = MakeDxf("leftout.dxf",
                             "b = doc.blocks.new('B')\n"
                             "b.add_xline((0, 0), (1, 1))\n"
                             "b.add_ray((0, 0), (1, 0))\n"
                             "b.add_line((0, 0), (5, 0))\n"
                             "msp.add_blockref('B', (0, 0))\n"
                             "msp.add_blockref('B', (0, 20))\n"
                             "msp.add_attdef('TAG', (0, 40), dxfattribs={'height': 2.5})\n"
                             "msp.add_lwpolyline([(0, 60), (10, 60), (10, 70)], dxfattribs={'const_width': 1.5})\n"
                             "doc.saveas(FILE)\n"
                             "saved = True\n"
                             "d = ezdxf.readfile(FILE)\n"
                             "inserts = len(d.modelspace().query('INSERT'))\n"
                             "out(len(d.modelspace().query('ATTDEF')), inserts * len(d.blocks.get('B').query('XLINE')),"
                             " inserts * len(d.blocks.get('B').query('RAY')),"
                             " len(d.modelspace().query('LWPOLYLINE[const_width>0]')))\n");
  ASSERT_EQ(facts, (std::vector<std::vector<double>>{{1, 2, 2, 1}}));
  const char* kinds[] = {"ATTDEF", "XLINE", "RAY", "POLYLINE width"};
  for (int road = 0; road < 2; ++road) {
    SCOPED_TRACE(road == 0 ? "File > Open" : "rescue read");
    responder().Reset();
    TMDIChild* doc = road == 0 ? Open(Path("leftout.dxf")) : RescueRead(Path("leftout.dxf"));
    ASSERT_NE(doc, nullptr);
    const std::string shown = Shown();
    const std::map<std::string, long> told = ToldKinds(shown);
    for (std::size_t i = 0; i < std::size(kinds); ++i)
      EXPECT_EQ(told.count(kinds[i]) ? told.at(kinds[i]) : 0, long(facts[0][i])) << kinds[i] << "\n" << shown;
  }
}

// An ellipse flat as a line whose axis stretch is shorter than a
// drawing's shortest line still comes in on File > Open where the
// drawing's own size makes it meaningful: ratio 1e-5, 80 % across a
// drawing 1e-3 wide, as ezdxf reads it; nothing is told.
TEST_F(ImportFidelityTest, FileOpenKeepsAFlatEllipseOfASmallDrawing) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const auto facts = MakeDxf("flat.dxf",
                             "msp.add_circle((5e-4, 5e-4), 5e-4)\n"
                             "e = msp.add_ellipse((5e-4, 5e-4), major_axis=(4e-4, 0), ratio=1e-5)\n"
                             "out(e.dxf.center.x, e.dxf.center.y, e.dxf.major_axis.magnitude, e.minor_axis.magnitude)\n");
  ASSERT_EQ(facts.size(), 1u);
  TMDIChild* doc = Open(Path("flat.dxf"));
  ASSERT_NE(doc, nullptr);
  const double eps = 1e-3 * 1e-9;
  const auto ellipses = OfKind(*doc, EK_ELLIPSE);
  ASSERT_EQ(ellipses.size(), 1u) << Shown();
  EXPECT_NEAR(ellipses[0]->Ellipse.Cx, facts[0][0], eps);
  EXPECT_NEAR(ellipses[0]->Ellipse.Cy, facts[0][1], eps);
  EXPECT_NEAR(ellipses[0]->Ellipse.LengthX, 2 * facts[0][2], eps);
  EXPECT_NEAR(ellipses[0]->Ellipse.LengthY, 2 * facts[0][3], eps);
  EXPECT_TRUE(ToldKinds(Shown()).empty()) << Shown();
}

// A text of a block placed mirrored (an X or a Y scale of -1) fills the
// mirrored text's box on both roads, on the same side of its base line,
// not a text height beside it: ezdxf maps the corners of the text's box
// (on the text element's own measure, half the height per byte).
TEST_F(ImportFidelityTest, TextsOfMirroredInsertsFillTheMirroredBox) {
  if (Python().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const auto facts = MakeDxf("mirrored.dxf",
                             "b = doc.blocks.new('B')\n"
                             "b.add_text('ABC', dxfattribs={'insert': (0, 0), 'height': 2})\n"
                             "msp.add_blockref('B', (50, 0), dxfattribs={'xscale': -1})\n"
                             "msp.add_blockref('B', (0, 50), dxfattribs={'yscale': -1})\n"
                             "doc.saveas(FILE)\n"
                             "saved = True\n"
                             "for i in ezdxf.readfile(FILE).modelspace().query('INSERT'):\n"
                             "    m = i.matrix44()\n"
                             "    ps = [m.transform((x, y, 0)) for x, y in [(0, 0), (3, 0), (0, 2), (3, 2)]]\n"
                             "    out(min(p.x for p in ps), min(p.y for p in ps), max(p.x for p in ps), max(p.y for p in ps))\n");
  ASSERT_EQ(facts.size(), 2u);
  for (int road = 0; road < 2; ++road) {
    SCOPED_TRACE(road == 0 ? "File > Open" : "rescue read");
    responder().Reset();
    TMDIChild* doc = road == 0 ? Open(Path("mirrored.dxf")) : RescueRead(Path("mirrored.dxf"));
    ASSERT_NE(doc, nullptr);
    const auto texts = OfKind(*doc, EK_TEXT);
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& f : facts) {
      // The text whose start lies in this box.
      const tgDrawBase* found = nullptr;
      std::vector<double> box;
      for (const tgDrawBase* t : texts) {
        const TextBody& b = t->Text;
        const double w = 0.5 * b.Size * 3, c = std::cos(b.Angle), s = std::sin(b.Angle);
        const double xs[] = {b.X, b.X + w * c, b.X - b.Size * s, b.X + w * c - b.Size * s};
        const double ys[] = {b.Y, b.Y + w * s, b.Y + b.Size * c, b.Y + w * s + b.Size * c};
        const std::vector<double> mine = {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                                          *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4)};
        if (b.X >= f[0] - 1e-6 && b.X <= f[2] + 1e-6 && b.Y >= f[1] - 1e-6 && b.Y <= f[3] + 1e-6) {
          found = t;
          box = mine;
        }
      }
      ASSERT_NE(found, nullptr) << f[0] << " " << f[1];
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(box[std::size_t(k)], f[std::size_t(k)], 50 * 1e-9) << k;
    }
  }
}

}  // namespace
}  // namespace qz
