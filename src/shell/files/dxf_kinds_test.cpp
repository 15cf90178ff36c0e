// DXF files of every kind ezdxf writes (R12 to R2018; blocks nested,
// turned, mirrored, scaled unequally and in grids; entities in mirrored
// planes; Japanese in page 932, UTF-8 and \U+ escapes; multi-line texts;
// kinds the CAD panel does not read), made by ezdxf in the test and read
// through File > Open and through Convert > DXF rescue read: each road
// brings what ezdxf finds, kind by kind and in extents, and File > Open
// tells every kind it leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "document/page_view.h"
#include "files/cadpanel/cad_panel.h"
#include "render/view_transform.h"
#include "shell/drawing/drawing_window.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "shell/window/built_main_window_fixture.h"
#include "shell/window/main_form.h"
#include "shell/window/window_test_actions.h"
#include "shell/files/incoming_files.h"

namespace qz {
namespace {

using testing_support::ClickItem;
using testing_support::FileOpen;
namespace fs = std::filesystem;

constexpr const char* kSamples = QZ_SOURCE_DIR "/src/files/cadpanel/dxf_samples.py";

std::string KindsPython() {
  static const std::string found = [] {
    const std::string py = platform::FindProgram("/usr/bin/python3");
    if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) return std::string();
    return py;
  }();
  return found;
}

struct KindsBox {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  void Add(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool Empty() const { return x0 > x1; }
};

/// What ezdxf makes of one file (dxf_samples.py "truth").
struct Truth {
  std::map<std::string, long> counts;  // LINE ARC CIRCLE ELLIPSE POINT SOLID TEXT
  std::map<std::string, long> others;  // kinds resolved into nothing the panel reads
  long widths = 0;
  long shortLines = 0;  // lines shorter than 0.001
  KindsBox ext, all, shown;  // shown: of the pieces on layers neither off nor frozen
  std::vector<std::string> hidden;  // layers off or frozen
  std::vector<std::array<double, 4>> ends;  // where each elliptic arc starts and ends
  std::vector<KindsBox> solids;  // the extents of each solid
  std::vector<std::string> texts;  // UTF-8
};

std::map<std::string, Truth> ReadTruth(const std::string& out) {
  std::map<std::string, Truth> all;
  std::ifstream in(out);
  std::string line;
  Truth* t = nullptr;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "file") {
      t = &all[line.substr(5)];
    } else if (!t) {
      continue;
    } else if (tag == "other") {
      std::string k;
      long n = 0;
      ls >> k >> n;
      t->others[k] = n;
    } else if (tag == "widths") {
      ls >> t->widths;
    } else if (tag == "short") {
      ls >> t->shortLines;
    } else if (tag == "hidden") {
      t->hidden.push_back(line.substr(7));
    } else if (tag == "ends") {
      std::array<double, 4>& e = t->ends.emplace_back();
      ls >> e[0] >> e[1] >> e[2] >> e[3];
    } else if (tag == "solid") {
      KindsBox& b = t->solids.emplace_back();
      ls >> b.x0 >> b.y0 >> b.x1 >> b.y1;
    } else if (tag == "ext" || tag == "all" || tag == "shown") {
      KindsBox& b = tag == "ext" ? t->ext : tag == "all" ? t->all : t->shown;
      ls >> b.x0 >> b.y0 >> b.x1 >> b.y1;
    } else if (tag == "text") {
      t->texts.push_back(line.size() > 5 ? line.substr(5) : std::string());
    } else {
      ls >> t->counts[tag];
    }
  }
  return all;
}

/// The page's elements by kind, and the extents of its lines, arcs,
/// circles, ellipses and points.
struct PageView {
  std::map<int, long> kinds;
  long textLines = 0;  // texts, and the lines of multi-line texts
  KindsBox box;
  std::vector<std::string> texts;  // page 932
  std::map<std::string, double> angles;  // of each text (the first line of a multi-line one)
  std::vector<std::array<double, 4>> ellipseEnds;  // start and end point of each ellipse
};

PageView ViewOf(const TMDIChild& doc, int page) {
  PageView v;
  auto arc = [&](double cx, double cy, double rx, double ry, double rot, double s, double e) {
    if (e < s) e += 2 * M_PI;
    const int n = 720;
    for (int i = 0; i <= n; ++i) {
      const double t = s + (e - s) * i / n;
      const double x = rx * std::cos(t), y = ry * std::sin(t);
      v.box.Add(cx + x * std::cos(rot) - y * std::sin(rot), cy + x * std::sin(rot) + y * std::cos(rot));
    }
  };
  for (int i = 0; i < doc.ElementCount; ++i) {
    const auto& e = doc.Elements[static_cast<std::size_t>(i)];
    if (doc.IsDeleted(i) || e.Page != page) continue;
    ++v.kinds[e.Kind];
    switch (e.Kind) {
      case EK_POINT: v.box.Add(e.Point.X, e.Point.Y); break;
      case EK_LINE:
        v.box.Add(e.Line.X1, e.Line.Y1);
        v.box.Add(e.Line.X2, e.Line.Y2);
        break;
      case EK_CIRCLE: arc(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.R, 0, 0, 2 * M_PI); break;
      case EK_ARC: arc(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.R, 0, e.Arc.StartAngle, e.Arc.EndAngle); break;
      case EK_ELLIPSE: {
        const auto& l = e.Ellipse;
        arc(l.Cx, l.Cy, l.LengthX / 2, l.LengthY / 2, l.Rotation, l.StartParam, l.EndParam);
        auto at = [&](double t, double& x, double& y) {
          const double u = l.LengthX / 2 * std::cos(t), w = l.LengthY / 2 * std::sin(t);
          x = l.Cx + u * std::cos(l.Rotation) - w * std::sin(l.Rotation);
          y = l.Cy + u * std::sin(l.Rotation) + w * std::cos(l.Rotation);
        };
        std::array<double, 4>& end = v.ellipseEnds.emplace_back();
        at(l.StartParam, end[0], end[1]);
        at(l.EndParam, end[2], end[3]);
        break;
      }
      case EK_TEXT:
        ++v.textLines;
        v.texts.push_back(doc.ElementString(e.Str1));
        v.angles[v.texts.back()] = e.Text.Angle;
        break;
      case EK_MULTI_TEXT: {
        const std::string s = doc.ElementString(e.Str1);
        std::size_t from = 0;
        while (true) {
          const std::size_t to = s.find("\r\n", from);
          ++v.textLines;
          v.texts.push_back(s.substr(from, to == std::string::npos ? std::string::npos : to - from));
          if (from == 0) v.angles[v.texts.back()] = e.Text.Angle;
          if (to == std::string::npos) break;
          from = to + 2;
        }
        break;
      }
      default: break;
    }
  }
  return v;
}

/// "KIND: N" lines of the message File > Open showed.
std::map<std::string, long> NotReadOf(const std::string& message) {
  std::map<std::string, long> m;
  std::istringstream in(message);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.rfind(": ");
    if (colon == std::string::npos) continue;
    const std::string count = line.substr(colon + 2);
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) continue;
    m[line.substr(0, colon)] = std::stol(count);
  }
  return m;
}

/// Every elliptic arc ezdxf finds starts and ends where one of the page's
/// ellipses does (either way round), within 1e-9 of the drawing's size.
void ExpectEllipseEnds(const PageView& got, const Truth& want) {
  const double size = std::max({want.ext.x1 - want.ext.x0, want.ext.y1 - want.ext.y0, 1e-300});
  for (const auto& w : want.ends) {
    bool found = false;
    auto near = [&](double a, double b) { return std::fabs(a - b) <= 1e-9 * size; };
    for (const auto& g : got.ellipseEnds) {
      // An arc running clockwise seen from above (a mirror's) is drawn the
      // other way round, from its end to its start.
      found = found || (near(g[0], w[0]) && near(g[1], w[1]) && near(g[2], w[2]) && near(g[3], w[3])) ||
              (near(g[0], w[2]) && near(g[1], w[3]) && near(g[2], w[0]) && near(g[3], w[1]));
    }
    EXPECT_TRUE(found) << "no ellipse from (" << w[0] << ", " << w[1] << ") to (" << w[2] << ", " << w[3] << ")";
  }
}

/// The extents' tolerance: 1e-3, and 2e-5 of a drawing smaller than 50
/// (the page's arcs are taken at 720 points).
double Tolerance(const KindsBox& b) { return std::min(1e-3, 2e-5 * std::max(b.x1 - b.x0, b.y1 - b.y0)); }

void ExpectBox(const KindsBox& got, const KindsBox& want, double tolerance) {
  ASSERT_FALSE(got.Empty());
  EXPECT_NEAR(got.x0, want.x0, tolerance);
  EXPECT_NEAR(got.y0, want.y0, tolerance);
  EXPECT_NEAR(got.x1, want.x1, tolerance);
  EXPECT_NEAR(got.y1, want.y1, tolerance);
}

class DxfKindsTest : public testing_support::BuiltMainWindowTest {
 protected:
  void SetUp() override {
    BuiltMainWindowTest::SetUp();
    responder().Reset();
    config_->ReadLayerOpen = 1;
  }

  /// The sample files and ezdxf's view of them; empty (and skipped) without ezdxf.
  std::vector<std::string> MakeSamples(std::map<std::string, Truth>& truth) {
    if (KindsPython().empty()) return {};
    const std::string folder = Path("samples");
    fs::create_directories(folder);
    auto r = platform::RunProgram({KindsPython(), kSamples, "make", folder}, 300000);
    EXPECT_TRUE(r.ok) << r.message;
    std::vector<std::string> files;
    std::ifstream list(folder + "/list.txt");
    for (std::string f; std::getline(list, f);) files.push_back(f);
    std::vector<std::string> argv{KindsPython(), kSamples, "truth", Path("truth.txt")};
    argv.insert(argv.end(), files.begin(), files.end());
    r = platform::RunProgram(argv, 300000);
    EXPECT_TRUE(r.ok) << r.message;
    truth = ReadTruth(Path("truth.txt"));
    return files;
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
  std::string told_;  // what File > Open showed
};

std::string Name(const std::string& file) { return fs::path(file).filename().string(); }

bool Has(const PageView& v, const std::string& text) {
  return std::find(v.texts.begin(), v.texts.end(), text) != v.texts.end();
}

/// The texts both roads show as ezdxf and LibreCAD do: Japanese of every
/// release and page, multi-line texts without their codes, broken at their
/// breaks, long ones whole, turned by group 50.
void ExpectTexts(const std::string& file, const PageView& got, bool fileOpen) {
  const std::string name = Name(file);
  if (name.rfind("japanese", 0) == 0) {
    EXPECT_TRUE(Has(got, platform::Jp("取付板")));
    EXPECT_TRUE(Has(got, platform::Jp("取付 φ 10")));
    if (name != "japanese_R12.dxf") {
      EXPECT_TRUE(Has(got, platform::Jp("本体赤")));  // 本 ends in the byte of "{" in page 932
      EXPECT_TRUE(Has(got, platform::Jp("二行目")));
    }
  }
  if (name.rfind("signs", 0) == 0) {
    // The diameter sign typed as U+00D8 is the phi of "%%c"; "%%d" the
    // degree sign of page 932; stacks read as stacked text: a fraction
    // ("/", "#") over its bar, a tolerance ("^") part above part.
    EXPECT_TRUE(Has(got, platform::Jp("φ10 φ20 45°")));
    if (name != "signs_R12.dxf") {
      EXPECT_TRUE(Has(got, "Ra +0.1 -0.2 x 3/4 y 1/2 z"));
      EXPECT_TRUE(Has(got, platform::Jp("φ12°")));
    }
  }
  if (name.rfind("mtext", 0) == 0) {
    EXPECT_TRUE(Has(got, "Big"));
    EXPECT_TRUE(Has(got, "line red 1/2 end"));
    std::string words;
    for (int i = 0; i < 120; ++i) words += (i ? " word" : "word") + std::to_string(i);
    if (fileOpen) {
      EXPECT_TRUE(Has(got, words));
    }
    const auto turned = got.angles.find("TURNED");
    ASSERT_NE(turned, got.angles.end());
    EXPECT_NEAR(turned->second, M_PI / 2, 1e-9);
  }
}

TEST_F(DxfKindsTest, FileOpenBringsWhatEzdxfFindsAndTellsEveryKindItLeavesOut) {
  std::map<std::string, Truth> truth;
  const auto files = MakeSamples(truth);
  if (files.empty()) GTEST_SKIP() << "python3-ezdxf missing: the samples are made by ezdxf";
  ASSERT_EQ(files.size(), 46u);
  const std::string hint = platform::Jp("DXF救済読み込み");
  for (const std::string& file : files) {
    SCOPED_TRACE(Name(file));
    const Truth& want = truth.at(file);
    responder().Reset();
    const int windowsBefore = form().MDIChildCount();
    FileOpen(form(), file);
    long readable = 0;
    for (const char* kind : {"LINE", "SOLID", "ARC", "CIRCLE", "ELLIPSE", "POINT", "TEXT"})
      readable += want.counts.at(kind);
    PageView got;
    if (readable == 0) {
      // Nothing the drawing takes: no window is left to save an empty
      // drawing, and what the file holds is told below.
      EXPECT_EQ(form().MDIChildCount(), windowsBefore);
    } else {
      TMDIChild* doc = ActiveDrawingWindow();
      ASSERT_NE(doc, nullptr);
      got = ViewOf(*doc, doc->CurrentPage);
      // Solids come as their four edges; lines too short for the drawing
      // are told below.
      EXPECT_EQ(got.kinds[EK_LINE], want.counts.at("LINE") - want.shortLines + 4 * want.counts.at("SOLID"));
      EXPECT_EQ(got.kinds[EK_ARC], want.counts.at("ARC"));
      EXPECT_EQ(got.kinds[EK_CIRCLE], want.counts.at("CIRCLE"));
      EXPECT_EQ(got.kinds[EK_ELLIPSE], want.counts.at("ELLIPSE"));
      EXPECT_EQ(got.kinds[EK_POINT], want.counts.at("POINT"));
      EXPECT_EQ(got.textLines, want.counts.at("TEXT"));
      if (!want.ext.Empty() && want.shortLines == 0) ExpectBox(got.box, want.ext, Tolerance(want.ext));
      ExpectEllipseEnds(got, want);
    }
    // Every kind left out is told with its count, and where it is read
    // (the rescue read keeps no line too short either).
    std::map<std::string, long> left = want.others;
    if (want.widths) left["POLYLINE width"] = want.widths;
    if (want.shortLines) left[ShortLinesKind()] = want.shortLines;
    std::string message;
    for (const auto& m : responder().shown) message += m.text + "\n";
    EXPECT_EQ(NotReadOf(message), left) << message;
    // The rescue read is named where it brings something left out: the
    // samples' other kinds come with a kind it reads, widths and short lines alone do not
    // (it draws polylines without them too, and keeps no short line).
    const bool rescuable = std::any_of(left.begin(), left.end(), [](const auto& k) { return k.first != "POLYLINE width" && k.first != ShortLinesKind(); });
    EXPECT_EQ(rescuable, message.find(hint) != std::string::npos) << message;
    // A file of kinds left out only is not called empty.
    EXPECT_EQ(message.find(platform::Jp("図形がありません。")), std::string::npos);
    ExpectTexts(file, got, true);
  }
}

TEST_F(DxfKindsTest, RescueReadBringsWhatEzdxfFinds) {
  std::map<std::string, Truth> truth;
  const auto files = MakeSamples(truth);
  if (files.empty()) GTEST_SKIP() << "python3-ezdxf missing: the samples are made by ezdxf";
  for (const std::string& file : files) {
    SCOPED_TRACE(Name(file));
    const Truth& want = truth.at(file);
    responder().Reset();
    TMDIChild* doc = RescueRead(file);
    ASSERT_NE(doc, nullptr);
    PageView got = ViewOf(*doc, doc->CurrentPage);
    std::string message;
    for (const auto& m : responder().shown) message += m.text + "\n";
    EXPECT_EQ(message.find(platform::Jp("図形がありません。")), std::string::npos) << message;
    EXPECT_EQ(got.kinds[EK_CIRCLE], want.counts.at("CIRCLE"));
    EXPECT_EQ(got.kinds[EK_ELLIPSE], want.counts.at("ELLIPSE"));
    EXPECT_EQ(got.textLines, want.counts.at("TEXT"));
    if (want.others.empty() && !want.ext.Empty() && want.shortLines == 0) ExpectBox(got.box, want.ext, Tolerance(want.ext));
    ExpectEllipseEnds(got, want);
    // Lines too short for the drawing are told with their count.
    EXPECT_EQ(NotReadOf(message)[ShortLinesKind()], want.shortLines) << message;
    if (want.others.empty() && want.shortLines) {
      EXPECT_EQ(got.kinds[EK_LINE], want.counts.at("LINE") - want.shortLines);
    }
    ExpectTexts(file, got, false);
  }
}

// The degree code and the diameter sign typed as U+00D8 read through the
// rescue read and written out by Convert > DXF書き出し: ezdxf reads the
// degree sign "°" (page 932 has it), never the half-width "ﾟ", and the phi.
TEST_F(DxfKindsTest, DegreeAndDiameterSignsGoOutAsTheyCameIn) {
  std::map<std::string, Truth> truth;
  const auto files = MakeSamples(truth);
  if (files.empty()) GTEST_SKIP() << "python3-ezdxf missing: the samples are made by ezdxf";
  for (const std::string& file : files) {
    if (Name(file).rfind("signs", 0) != 0) continue;
    SCOPED_TRACE(Name(file));
    responder().Reset();
    ASSERT_NE(RescueRead(file), nullptr);
    const std::string out = Path("out_" + Name(file)), texts = Path("texts_" + Name(file) + ".txt");
    responder().QueueDialogText(out);
    ClickItem(form(), "DXFWriteItem");
    ASSERT_TRUE(fs::exists(out));
    const auto r = platform::RunProgram(
        {KindsPython(), QZ_SOURCE_DIR "/src/files/cadpanel/dxf_oracle.py", "texts", out, texts}, 120000);
    ASSERT_TRUE(r.ok && r.exit_code == 0) << r.message;
    std::ifstream in(texts);
    std::vector<std::string> read;
    for (std::string l; std::getline(in, l);)
      if (l.rfind("text ", 0) == 0) read.push_back(l.substr(5));
    EXPECT_NE(std::find(read.begin(), read.end(), "φ10 φ20 45°"), read.end());
    for (const std::string& t : read) EXPECT_EQ(t.find("ﾟ"), std::string::npos) << t;
  }
}

/// The fills of the page: one box per hatching element, of its segments.
std::vector<KindsBox> FillsOf(const TMDIChild& doc) {
  std::vector<KindsBox> fills;
  for (int i = 0; i < doc.ElementCount; ++i) {
    const auto& e = doc.Elements[static_cast<std::size_t>(i)];
    if (doc.IsDeleted(i) || e.Page != doc.CurrentPage || e.Kind != EK_HATCH) continue;
    KindsBox& b = fills.emplace_back();
    for (const tgP2& g : doc.HatchBlocks[static_cast<std::size_t>(e.Hatch.Block)]) {
      b.Add(g.x1, g.y1);
      b.Add(g.x2, g.y2);
    }
  }
  return fills;
}

// A SOLID is filled alike on every road: through File > Open and the
// rescue read each solid ezdxf finds comes with one hatching element whose
// level lines span the solid (to the larger side's 1/1,000 they lie
// apart), and a DWG gives the same drawing as its DXF twin through the
// rescue read, solids and their fills included.
TEST_F(DxfKindsTest, SolidsAreFilledAlikeOnEveryRoad) {
  std::map<std::string, Truth> truth;
  const auto files = MakeSamples(truth);
  if (files.empty()) GTEST_SKIP() << "python3-ezdxf missing: the samples are made by ezdxf";
  for (const std::string& file : files) {
    if (Name(file).rfind("basic", 0) != 0) continue;
    const Truth& want = truth.at(file);
    ASSERT_EQ(want.solids.size(), 1u);
    const KindsBox& solid = want.solids[0];
    const double step = std::max(solid.x1 - solid.x0, solid.y1 - solid.y0) / 1000;
    for (const bool rescue : {false, true}) {
      SCOPED_TRACE(Name(file) + (rescue ? " rescue read" : " File > Open"));
      responder().Reset();
      TMDIChild* doc = nullptr;
      if (rescue) {
        doc = RescueRead(file);
      } else {
        FileOpen(form(), file);
        doc = ActiveDrawingWindow();
      }
      ASSERT_NE(doc, nullptr);
      const std::vector<KindsBox> fills = FillsOf(*doc);
      ASSERT_EQ(fills.size(), want.solids.size());
      EXPECT_NEAR(fills[0].x0, solid.x0, 1e-9 * step);
      EXPECT_NEAR(fills[0].x1, solid.x1, 1e-9 * step);
      EXPECT_NEAR(fills[0].y0, solid.y0, step);
      EXPECT_NEAR(fills[0].y1, solid.y1, step);
    }
  }
  // A DWG and its DXF twin (a solid, a trace and solid dimension arrows).
  const std::string twin = QZ_SHARED_TESTDATA "/dwg-dxf/2000/entities-2d";
  if (!fs::exists(twin + ".dwg") || !fs::exists(twin + ".dxf")) return;
  responder().Reset();
  FileOpen(form(), twin + ".dwg");
  TMDIChild* dwg = ActiveDrawingWindow();
  ASSERT_NE(dwg, nullptr);
  TMDIChild* dxf = RescueRead(twin + ".dxf");
  ASSERT_NE(dxf, nullptr);
  ASSERT_NE(dwg, dxf);
  const PageView a = ViewOf(*dwg, dwg->CurrentPage), b = ViewOf(*dxf, dxf->CurrentPage);
  EXPECT_EQ(a.kinds, b.kinds);
  const std::vector<KindsBox> fa = FillsOf(*dwg), fb = FillsOf(*dxf);
  ASSERT_EQ(fa.size(), fb.size());
  EXPECT_GE(fa.size(), 1u);
  for (std::size_t i = 0; i < fa.size(); ++i) {
    EXPECT_NEAR(fa[i].x0, fb[i].x0, 1e-9);
    EXPECT_NEAR(fa[i].y0, fb[i].y0, 1e-9);
    EXPECT_NEAR(fa[i].x1, fb[i].x1, 1e-9);
    EXPECT_NEAR(fa[i].y1, fb[i].y1, 1e-9);
  }
}

// Layers turned off or frozen come in hidden on both roads, with their
// entities (those of a block placed on a layer shown too), and the window
// fits what is shown (ezdxf's extents of the entities on the other
// layers), not the entities far off on the hidden ones.
TEST_F(DxfKindsTest, LayersOffOrFrozenComeInHiddenAndTheViewFitsWhatIsShown) {
  std::map<std::string, Truth> truth;
  const auto files = MakeSamples(truth);
  if (files.empty()) GTEST_SKIP() << "python3-ezdxf missing: the samples are made by ezdxf";
  int checked = 0;
  for (const std::string& file : files) {
    if (Name(file).rfind("layers", 0) != 0) continue;
    const Truth& want = truth.at(file);
    ASSERT_EQ(want.hidden, (std::vector<std::string>{"FROZEN", "OFF"}));
    for (const bool rescue : {false, true}) {
      SCOPED_TRACE(Name(file) + (rescue ? " rescue read" : " File > Open"));
      responder().Reset();
      TMDIChild* doc = nullptr;
      if (rescue) {
        doc = RescueRead(file);
      } else {
        FileOpen(form(), file);
        doc = ActiveDrawingWindow();
      }
      ASSERT_NE(doc, nullptr);
      ++checked;
      const tgPage& page = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)];
      std::map<std::string, int> shown;
      for (const tgLayer& l : page.Layers) shown[l.Name] = l.Shown;
      EXPECT_EQ(shown["OFF"], 0);
      EXPECT_EQ(shown["FROZEN"], 0);
      EXPECT_EQ(shown["SHOWN"], 1);
      EXPECT_EQ(page.Layers[static_cast<std::size_t>(doc->CurrentLayer)].Shown, 1);
      // Nothing is left out: the hidden entities are there to be shown.
      const PageView got = ViewOf(*doc, doc->CurrentPage);
      EXPECT_EQ(got.kinds.at(EK_LINE), want.counts.at("LINE"));
      EXPECT_EQ(got.kinds.at(EK_CIRCLE), want.counts.at("CIRCLE"));
      ExpectBox(got.box, want.ext, Tolerance(want.ext));
      // The window manager gives the window its size; the view holds what
      // is shown (up to a pixel) and that fills a third of it.
      TDrawingWindow* w = DrawingWindowOf(*doc);
      ASSERT_NE(w, nullptr);
      w->SetBounds(0, 0, 1000, 800);
      platform::Application::ProcessMessages();
      const tgDPoint a = ScreenToWorld(*doc, static_cast<int>(doc->ClipRect[0]), static_cast<int>(doc->ClipRect[1]));
      const tgDPoint b = ScreenToWorld(*doc, static_cast<int>(doc->ClipRect[2]), static_cast<int>(doc->ClipRect[3]));
      KindsBox view;
      view.Add(a.x, a.y);
      view.Add(b.x, b.y);
      const KindsBox& s = want.shown;
      const double pixel = 1.0 / (doc->Scale * kPixelsPerMm);
      EXPECT_LE(view.x0, s.x0 + pixel);
      EXPECT_LE(view.y0, s.y0 + pixel);
      EXPECT_GE(view.x1, s.x1 - pixel);
      EXPECT_GE(view.y1, s.y1 - pixel);
      EXPECT_TRUE(s.x1 - s.x0 >= (view.x1 - view.x0) / 3 || s.y1 - s.y0 >= (view.y1 - view.y0) / 3)
          << view.x0 << "," << view.y0 << " " << view.x1 << "," << view.y1;
    }
  }
  EXPECT_EQ(checked, 8);
}

// Every DXF of the outside corpus through both roads: File > Open (the CAD
// panel's reader) and Convert > DXF rescue read (the CAD library's) must
// bring the same elements kind by kind over extents of the same size
// (within 1e-3 of the larger side; File > Open places the drawing by its
// $EXTMIN, the rescue read where it lies). The roads keep their own kind
// rules: texts are compared by their lines (File > Open makes a text of
// each line of a multi-line text), and where File > Open tells kinds it
// does not read (splines, hatches, leaders, ...), which the rescue read
// brings as lines and hatching, those two kinds may be fewer on File >
// Open. Other differences are listed with their reason; a listed file that
// no longer differs fails too, so the list stays true.
TEST_F(DxfKindsTest, EveryCorpusDxfGivesTheSameDrawingOnBothRoads) {
  const std::string corpus = QZ_SHARED_TESTDATA "/dwg-dxf";
  std::vector<std::string> files;
  if (fs::exists(corpus))
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
      if (entry.path().extension() == ".dxf") files.push_back(entry.path().string());
  if (files.empty()) GTEST_SKIP() << "outside test files missing: " << corpus;
  std::sort(files.begin(), files.end());
  const char* ts1 =
      "kinds File > Open leaves out: the ATTDEF (\"####\") and the table's cells, which the rescue read "
      "shows as texts; 9 text lines on File > Open, 12 on the rescue read";
  const char* examples =
      "kinds File > Open leaves out: the rescue read shows the table's cells, the tolerance frame's and "
      "the multileader's texts";
  const char* leader = "the proxy entity of the multileader: the rescue read shows its graphics' text \"LEADER\"";
  const std::map<std::string, const char*> differ = {
      {"2000/TS1.dxf", ts1},
      {"2018/TS1.dxf", ts1},
      {"example_2000.dxf", examples},
      {"example_2004.dxf", examples},
      {"example_2007.dxf", examples},
      {"example_2010.dxf", examples},
      {"example_2013.dxf", examples},
      {"example_2018.dxf", examples},
      {"example_r13.dxf", examples},
      {"example_r14.dxf", examples},
      {"2013/gh109_1.dxf",
       "its 25 proxy entities, whose graphics the rescue read shows (11 text lines more, and lines); "
       "File > Open leaves them out"},
      {"r14/Leader.dxf", leader},
      {"2010/Leader.dxf", "the tolerance frame, which File > Open leaves out: the rescue read shows its texts \"j\" and \"1\""},
      {"2004/Surface.dxf", "surfaces and meshes: the rescue read brings an ellipse more (3 against 2; not traced)"},
      {"2004/material.dxf",
       "the drawing's current layout is a paper layout: the rescue read draws model space through its "
       "viewport (2.3 times larger), File > Open reads model space"},
  };
  for (const std::string& file : files) {
    const std::string name = fs::path(file).lexically_relative(corpus).generic_string();
    SCOPED_TRACE(name);
    responder().Reset();
    FileOpen(form(), file);
    told_.clear();
    for (const auto& m : responder().shown) told_ += m.text + "\n";
    TMDIChild* a = ActiveDrawingWindow();
    PageView open = a ? ViewOf(*a, a->CurrentPage) : PageView{};
    responder().Reset();
    TMDIChild* b = RescueRead(file);
    if (b == a) b = nullptr;
    PageView rescue = b ? ViewOf(*b, b->CurrentPage) : PageView{};
    const bool told = told_.find(platform::Jp("DXF救済読み込み")) != std::string::npos;
    // Both roads read their texts through the one text layer: every text
    // File > Open shows (page, escapes, multi-line codes and breaks), the
    // rescue read shows the same, whatever kinds it brings more.
    {
      std::map<std::string, long> left;
      for (const std::string& t : rescue.texts) ++left[t];
      for (const std::string& t : open.texts)
        EXPECT_GE(--left[t], 0) << "File > Open shows \"" << t << "\", the rescue read does not";
    }
    bool same = open.textLines == rescue.textLines;
    std::map<int, long> kinds;
    for (const auto* v : {&open, &rescue})
      for (const auto& [kind, n] : v->kinds) kinds[kind];
    for (const auto& [kind, n] : kinds) {
      if (kind == EK_TEXT || kind == EK_MULTI_TEXT) continue;
      const long o = open.kinds[kind], r = rescue.kinds[kind];
      same = same && (o == r || (told && (kind == EK_LINE || kind == EK_HATCH) && o < r));
    }
    if (!told) {
      const double w = open.box.x1 - open.box.x0, h = open.box.y1 - open.box.y0;
      const double rw = rescue.box.x1 - rescue.box.x0, rh = rescue.box.y1 - rescue.box.y0;
      const double tolerance = 1e-3 * std::max({rw, rh, 1.0});
      same = same && open.box.Empty() == rescue.box.Empty() &&
             (open.box.Empty() || (std::fabs(w - rw) <= tolerance && std::fabs(h - rh) <= tolerance));
    }
    std::ostringstream seen;
    for (const auto* v : {&open, &rescue}) {
      seen << (v == &open ? "File > Open:" : " rescue:");
      for (const auto& [kind, n] : v->kinds) seen << " " << kind << "x" << n;
      seen << " box " << v->box.x0 << "," << v->box.y0 << " " << v->box.x1 << "," << v->box.y1;
    }
    const auto listed = differ.find(name);
    if (listed != differ.end())
      EXPECT_FALSE(same) << "listed as differing (" << listed->second << "), now the same: " << seen.str();
    else
      EXPECT_TRUE(same) << seen.str();
    // One file at a time: the windows go before the next.
    while (form().MDIChildCount() > 0) {
      if (auto* w = ActiveDrawingWindow()) w->Modified = 0;
      form().ActiveMDIChild()->Close();
      platform::Application::ProcessMessages();
    }
  }
}

}  // namespace
}  // namespace qz
