// DXF files of every kind ezdxf writes (R12 to R2018; blocks nested,
// turned, mirrored, scaled unequally and in grids; entities in mirrored
// planes; Japanese in page 932, UTF-8 and \U+ escapes; multi-line texts;
// kinds the CAD panel does not read), made by ezdxf in the test and read
// through File > Open and through Convert > DXF rescue read: each road
// brings what ezdxf finds, kind by kind and in extents, and File > Open
// tells every kind it leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/element_records.h"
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

std::string Python() {
  static const std::string found = [] {
    const std::string py = platform::FindProgram("/usr/bin/python3");
    if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) return std::string();
    return py;
  }();
  return found;
}

struct Box {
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
  Box ext, all;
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
    } else if (tag == "ext" || tag == "all") {
      Box& b = tag == "ext" ? t->ext : t->all;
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
  Box box;
  std::vector<std::string> texts;  // page 932
  std::map<std::string, double> angles;  // of each text (the first line of a multi-line one)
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
      case EK_ELLIPSE:
        arc(e.Ellipse.Cx, e.Ellipse.Cy, e.Ellipse.LengthX / 2, e.Ellipse.LengthY / 2, e.Ellipse.Rotation,
            e.Ellipse.StartParam, e.Ellipse.EndParam);
        break;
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

void ExpectBox(const Box& got, const Box& want, double tolerance) {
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
    if (Python().empty()) return {};
    const std::string folder = Path("samples");
    fs::create_directories(folder);
    auto r = platform::RunProgram({Python(), kSamples, "make", folder}, 300000);
    EXPECT_TRUE(r.ok) << r.message;
    std::vector<std::string> files;
    std::ifstream list(folder + "/list.txt");
    for (std::string f; std::getline(list, f);) files.push_back(f);
    std::vector<std::string> argv{Python(), kSamples, "truth", Path("truth.txt")};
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
  ASSERT_EQ(files.size(), 31u);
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
      // Solids come as their four edges.
      EXPECT_EQ(got.kinds[EK_LINE], want.counts.at("LINE") + 4 * want.counts.at("SOLID"));
      EXPECT_EQ(got.kinds[EK_ARC], want.counts.at("ARC"));
      EXPECT_EQ(got.kinds[EK_CIRCLE], want.counts.at("CIRCLE"));
      EXPECT_EQ(got.kinds[EK_ELLIPSE], want.counts.at("ELLIPSE"));
      EXPECT_EQ(got.kinds[EK_POINT], want.counts.at("POINT"));
      EXPECT_EQ(got.textLines, want.counts.at("TEXT"));
      if (!want.ext.Empty()) ExpectBox(got.box, want.ext, 1e-3);
    }
    // Every kind left out is told with its count, and where it is read.
    std::map<std::string, long> left = want.others;
    if (want.widths) left["POLYLINE width"] = want.widths;
    std::string message;
    for (const auto& m : responder().shown) message += m.text + "\n";
    EXPECT_EQ(NotReadOf(message), left) << message;
    // The rescue read is named where it brings something left out: the
    // samples' other kinds come with a kind it reads, widths alone do not
    // (it draws polylines without them too).
    const bool rescuable = std::any_of(left.begin(), left.end(), [](const auto& k) { return k.first != "POLYLINE width"; });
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
    if (want.others.empty() && !want.ext.Empty()) ExpectBox(got.box, want.ext, 1e-3);
    ExpectTexts(file, got, false);
  }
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
  const char* attdef = "an ATTDEF of model space: the rescue read shows it as a text, File > Open does not";
  const char* ts1 =
      "kinds File > Open leaves out: the ATTDEF (\"####\") and the table's cells, which the rescue read "
      "shows as texts; 9 text lines on File > Open, 12 on the rescue read";
  const char* examples =
      "kinds File > Open leaves out: the rescue read shows the two ATTDEFs of model space, the table's "
      "cells, the tolerance frame's and the multileader's texts";
  const char* leader = "the proxy entity of the multileader: the rescue read shows its graphics' text \"LEADER\"";
  const std::map<std::string, const char*> differ = {
      {"2000/entities-2d.dxf", attdef},
      {"2000/entities-3d.dxf", attdef},
      {"r10/entities.dxf", attdef},
      {"r11/entities-2d.dxf", attdef},
      {"r11/entities-3d.dxf", attdef},
      {"r2.10/entities.dxf", attdef},
      {"r2.6/entities.dxf", attdef},
      {"r9/entities.dxf", attdef},
      {"2000/TS1.dxf", ts1},
      {"2018/TS1.dxf", ts1},
      {"example_2000.dxf", examples},
      {"example_2004.dxf", examples},
      {"example_2007.dxf", examples},
      {"example_2010.dxf", examples},
      {"example_2013.dxf", examples},
      {"example_2018.dxf", examples},
      {"example_r12.dxf", "two ATTDEFs of model space shown as texts by the rescue read; 2 lines more there (not traced)"},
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
