// The DWF and W2D picture classes on the outside samples: every package and
// stream loads or fails with its message; the entities agree with an
// opcode scan written here, apart from the reader, and lie inside the view
// each sheet declares.
#include "cadlib/dwf/ci_dwf.h"
#include "cadlib/draw/ci_device.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_picture_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "cadlib/dwf/ci_dwf_package.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/dwf/ci_w2d.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using dwgtest::ReadAll;

fs::path DwfDir() { return fs::path(QZ_SHARED_TESTDATA) / "dwf"; }

#define SKIP_WITHOUT_TESTDATA() \
  if (!fs::is_directory(DwfDir())) GTEST_SKIP() << "outside samples not found at " << DwfDir().string()

using Counts = std::map<std::string, int>;

Counts KindsOf(TciDXFBlock* space) {
  Counts c;
  for (int i = 0; i < space->GetCount(); ++i) ++c[space->GetEntity(i)->EntName()];
  return c;
}

// An opcode scan of binary W2D streams, independent of the reader: operand
// sizes from a table, extended opcodes skipped by their framing, and the
// entities each drawing opcode makes counted by kind.
struct Scan {
  const std::string& d;
  std::size_t pos = 12;
  bool visible = true;
  Counts counts;
  std::set<int> unknown;

  explicit Scan(const std::string& data) : d(data) {}
  uint8_t at(std::size_t i) const { return i < d.size() ? uint8_t(d[i]) : 0; }
  uint32_t u32(std::size_t i) const {
    return at(i) | uint32_t(at(i + 1)) << 8 | uint32_t(at(i + 2)) << 16 | uint32_t(at(i + 3)) << 24;
  }
  int count() {  // one byte, or 0 and a word + 256
    int n = at(pos++);
    if (n == 0) {
      n = (at(pos) | at(pos + 1) << 8) + 256;
      pos += 2;
    }
    return int16_t(n);
  }
  void add(const char* kind, int n = 1) {
    if (visible && n > 0) counts[kind] += n;
  }
  void skipText() {
    while (at(pos) == ' ') ++pos;
    if (at(pos) == '{') {
      pos += 5 + 2 * std::size_t(u32(pos + 1)) + 1;
      return;
    }
    uint8_t q = at(pos);
    if (q == '\'' || q == '"') {
      ++pos;
      while (pos < d.size() && at(pos) != q) pos += at(pos) == '\\' ? 2 : 1;
      ++pos;
      return;
    }
    while (pos < d.size() && at(pos) != ' ' && at(pos) != ')') ++pos;
  }
  void skipParens() {
    int depth = 0;
    while (pos < d.size()) {
      uint8_t b = at(pos);
      if (b == '\'' && (at(pos - 1) == ' ' || at(pos - 1) == '(')) {
        skipText();
        continue;
      }
      if (b == '{' && at(pos + 5 + 2 * std::size_t(u32(pos + 1))) == '}') {
        pos += 5 + 2 * std::size_t(u32(pos + 1)) + 1;
        continue;
      }
      ++pos;
      if (b == '(') ++depth;
      if (b == ')' && --depth == 0) return;
    }
  }
  int strip(int n) { return n < 2 ? 1 : 1 + (n - 2) + (n > 2); }
  void run() {
    while (pos + 2 < d.size()) {
      uint8_t b = at(pos);
      if (b == ' ' || b == '\r' || b == '\n' || b == '\t') {
        ++pos;
        continue;
      }
      if (b == '(') {
        skipParens();
        continue;
      }
      if (b == '{') {
        pos += 5 + u32(pos + 1);
        continue;
      }
      ++pos;
      switch (b) {
        case 0x03: pos += 4; break;
        case 0x06: {
          int f = at(pos) | at(pos + 1) << 8;
          pos += 2;
          if (f & 0x01) skipText();
          for (int bit : {0x02, 0x04, 0x08, 0x10}) pos += (f & bit) ? 1 : 0;
          pos += (f & 0x20 ? 4 : 0) + (f & 0x40 ? 2 : 0) + (f & 0x80 ? 2 : 0) +
                 (f & 0x100 ? 2 : 0) + (f & 0x200 ? 2 : 0) + (f & 0x400 ? 4 : 0);
          break;
        }
        case 0x07: { int n = count(); pos += 8 * std::size_t(std::max(n, 2)); add("LINE", strip(n)); break; }
        case 0x14: { int n = count(); pos += 4 * std::size_t(std::max(n, 2)); add("LINE", strip(n)); break; }
        case 't': { int n = count(); pos += 8 * std::size_t(std::max(n, 2)); add("LINE", strip(n)); break; }
        case 'g': { int n = count(); pos += 12 * std::size_t(std::max(n, 2)); add("LINE", strip(n)); break; }
        case 0x0B:
        case 'k': {
          int c = count();
          std::size_t points = 0;
          for (int i = 0; i < c; ++i) {
            int n = count();
            points += std::size_t(std::max(n, 0));
            add("LINE", n - 1);
          }
          pos += points * (b == 'k' ? 8 : 4);
          break;
        }
        case 0x0C: pos += 8; add("LINE"); break;
        case 'l': pos += 16; add("LINE"); break;
        case 0x8C: { int n = at(pos++); pos += 16 * std::size_t(n); add("LINE", n); break; }
        case 0x10: { int n = count(); pos += 4 * std::size_t(std::max(n, 0)); add("POLYLINE"); break; }
        case 0x11: { int n = count(); pos += 8 * std::size_t(std::max(n, 0)); add("POLYLINE"); break; }
        case 'p': { int n = count(); pos += 8 * std::size_t(std::max(n, 0)); add("POLYLINE"); break; }
        case 'q': { int n = count(); pos += 12 * std::size_t(std::max(n, 0)); add("POLYLINE"); break; }
        case 0x12: pos += 6; add("CIRCLE"); break;
        case 'r': pos += 12; add("CIRCLE"); break;
        case 0x92: pos += 16; add("ARC"); break;
        case 'e': pos += 22; add("ELLIPSE"); break;
        case 0x17: pos += 4; break;
        case 0x18: {
          pos += 8;
          skipText();
          for (int k = 0; k < 2; ++k) {
            int o = at(pos++);
            int n = o != 0 ? o - 1 : (at(pos) | at(pos + 1) << 8);
            if (o == 0) pos += 2;
            for (int i = 0; i < n - 1; ++i) count();
          }
          pos += 32;
          if (at(pos) == 0x01) ++pos;
          add("TEXT");
          break;
        }
        case 'x': pos += 8; skipText(); add("TEXT"); break;
        case 'm': { int n = count(); pos += 8 * std::size_t(std::max(n, 0)); break; }
        case 0x8D: { int n = count(); pos += 4 * std::size_t(std::max(n, 0)); break; }
        case 'w': { int n = count(); pos += 8 * std::size_t(std::max(n, 0)); break; }
        case 'b': { int n = count(); pos += 8 + 24 * std::size_t(std::max(n, 0)); break; }
        case 'c': pos += 1; break;
        case 'n': case 0x87: pos += 2; break;
        case 'N': case 's': pos += 4; break;
        case 'O': pos += 8; break;
        case 0xAC: count(); break;
        case 'v': visible = false; break;
        case 'V': visible = true; break;
        case 'F': case 'f': case '}': break;
        default: unknown.insert(b); break;
      }
    }
  }
};

struct W2DSheet {
  std::string name, stream;
};

// Every W2D stream of the samples: the bare ones and the sheets of the
// packages.
std::vector<W2DSheet> W2DSheets() {
  std::vector<W2DSheet> out;
  for (const auto& e : fs::recursive_directory_iterator(DwfDir())) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    std::string bytes = ReadAll(e.path());
    if (ext == ".w2d") out.push_back({e.path().filename().string(), bytes});
    if (ext != ".dwf") continue;
    std::string error;
    try {
      for (TciDWFSheet& s : ReadDWFSheets(bytes, error))
        if (!s.Is3D) out.push_back({e.path().filename().string() + ":" + s.Name, s.Stream});
    } catch (const std::exception&) {
    }
  }
  std::sort(out.begin(), out.end(), [](const W2DSheet& a, const W2DSheet& b) { return a.name < b.name; });
  return out;
}

TEST(DWFImage, EverySamplePackageAndStreamLoadsOrFailsWithItsMessage) {
  SKIP_WITHOUT_TESTDATA();
  struct Case {
    const char* file;
    int layouts;           // with entities, or
    const char* error;     // the message
  } cases[] = {
      {"aspose-cad-java/for_layers_test.dwf", 3, nullptr},
      {"aspose-cad-java/site.dwf", 1, nullptr},
      {"aspose-cad-java/Tyrannosaurus.dwfx", 0, "There are no W2D files in this DWF package"},
      // No ZIP directory (python's zipfile agrees: "File is not a zip file").
      {"aspose-cad-java/Line_dxf_content_misnamed.dwf", 0, kDWFNoDirectoryText},
      {"dwf-toolkit-samples/IRD_Addition_11sheets_v0600.dwf", 11, nullptr},
      {"dwf-toolkit-samples/content_v0620.dwf", 1, nullptr},
      {"dwf-toolkit-samples/3DPublishOut_v0601.dwf", 1, nullptr},
      {"dwf-toolkit-samples/3DPublishOut_v0620.dwf", 2, nullptr},
      {"dwf-toolkit-samples/Arbor_Press_3D_v0601.dwf", 1, nullptr},
      {"ezdxf/underlay.dwf", 1, nullptr},
      {"ezdwf-fuzz/inspect_dwfx_visual-image-font.dwfx", 0, "There are no W2D files in this DWF package"},
      {"ezdwf-fuzz/inspect_dwfx_truncated_zip", 0, kDWFNoDirectoryText},
      {"zs-dwftoolkit/plot_1_A3+0.5.dwf", 1, nullptr},
      {"zs-dwftoolkit/plot_2_A1.dwf", 1, nullptr},
      {"zs-dwftoolkit/plot_4_A3.dwf", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path p = DwfDir() / c.file;
    ASSERT_TRUE(fs::exists(p));
    TciDWFImage image;
    if (c.error) {
      try {
        image.LoadFromStream(ReadAll(p));
        ADD_FAILURE() << "loaded";
      } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
      }
      continue;
    }
    ASSERT_NO_THROW(image.LoadFromStream(ReadAll(p)));
    int filled = 0;
    for (int i = 0; i < image.Converter()->LayoutsCount(); ++i)
      filled += image.Converter()->GetLayout(i)->GetPaperSpaceBlock()->GetCount() > 0;
    EXPECT_EQ(filled, c.layouts);
  }
  // The bare W2D streams and the fuzz seeds of W2D.
  for (const char* f : {"streams/ocean_90_ascii.w2d", "streams/binary_sample_autocad.w2d",
                        "streams/IRD_Addition_sheet_binary.w2d", "streams/for_layers_test_layer_sheet.w2d"}) {
    SCOPED_TRACE(f);
    std::unique_ptr<TciCADImage> image = CreateCADImageFor(f);
    ASSERT_NO_THROW(image->LoadFromFile((DwfDir() / f).string()));
    EXPECT_GT(image->Converter()->GetLayout(0)->GetPaperSpaceBlock()->GetCount(), 0);
  }
  struct Seed {
    const char* file;
    const char* error;
  } seeds[] = {{"ezdwf-fuzz/decode_w2d_truncated_header", "File Format Error"},
               // An extended opcode left open ends with the data.
               {"ezdwf-fuzz/decode_w2d_truncated_ascii", nullptr},
               {"ezdwf-fuzz/decode_w2d_deep_nesting", nullptr}};
  for (const Seed& s : seeds) {
    SCOPED_TRACE(s.file);
    TciW2DImage image;
    try {
      image.LoadFromStream(ReadAll(DwfDir() / s.file));
      EXPECT_EQ(s.error, nullptr);
    } catch (const std::exception& e) {
      ASSERT_NE(s.error, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), s.error);
    }
  }
}

TEST(DWFImage, SheetsBecomeLayoutsNamedByTheirTitles) {
  SKIP_WITHOUT_TESTDATA();
  TciDWFImage image;
  image.LoadFromFile((DwfDir() / "dwf-toolkit-samples/IRD_Addition_11sheets_v0600.dwf").string());
  TciDXFConverter* conv = image.Converter();
  ASSERT_EQ(conv->LayoutsCount(), 11);
  // The first sheet fills the first layout, which keeps its name.
  EXPECT_EQ(conv->GetLayout(0)->GetName(), "Model");
  EXPECT_EQ(conv->GetLayout(1)->GetName(), "AS-01 ARCH SITE PLAN");
  EXPECT_EQ(conv->GetLayout(10)->GetName(), "S-04 STRUCTURAL SECTIONS");
  // Every sheet is a flat one (W2D), the first too.
  for (int i = 0; i < conv->LayoutsCount(); ++i) EXPECT_EQ(conv->GetLayout(i)->CADSpace, cs2D) << i;
  // The sheet copied out as a bare stream gives the same entities.
  TciW2DImage bare;
  bare.LoadFromFile((DwfDir() / "streams/IRD_Addition_sheet_binary.w2d").string());
  EXPECT_EQ(bare.Converter()->GetLayout(0)->CADSpace, cs2D);
  Counts want = KindsOf(bare.Converter()->GetLayout(0)->GetPaperSpaceBlock());
  int same = 0;
  for (int i = 0; i < conv->LayoutsCount(); ++i) same += KindsOf(conv->GetLayout(i)->GetPaperSpaceBlock()) == want;
  EXPECT_EQ(same, 1);
  // Two sheets of one title: the second one's layout is told apart.
  TciDWFImage twice;
  twice.LoadFromFile((DwfDir() / "aspose-cad-java/for_layers_test.dwf").string());
  std::set<std::string> names;
  for (int i = 0; i < twice.Converter()->LayoutsCount(); ++i)
    names.insert(twice.Converter()->GetLayout(i)->GetName());
  EXPECT_EQ(names.size(), std::size_t(twice.Converter()->LayoutsCount()));
}

TEST(DWFImage, BinaryStreamsAgreeWithAnOpcodeScan) {
  SKIP_WITHOUT_TESTDATA();
  std::vector<W2DSheet> sheets = W2DSheets();
  ASSERT_GE(sheets.size(), 20u);
  int binary = 0;
  for (const W2DSheet& s : sheets) {
    if (s.stream.find('\0') == std::string::npos) continue;  // the ASCII stream, below
    SCOPED_TRACE(s.name);
    Scan scan(s.stream);
    scan.run();
    EXPECT_TRUE(scan.unknown.empty()) << "opcode " << *scan.unknown.begin();
    TciDXFConverter conv;
    Tw2dParser parser;
    TciW2DState state;
    parser.SetState(&state);
    ASSERT_NO_THROW(parser.LoadFromStream(&conv, s.stream));
    Counts got;
    for (auto& e : parser.GetEntitiesList()) ++got[e->EntName()];
    EXPECT_EQ(got, scan.counts);
    ++binary;
  }
  EXPECT_GE(binary, 19);
}

// The drawing's units a sheet states: its first "(Units 'name' ((a b ..)(c d
// ..)(..)(e f ..)))" outside any other opcode, which takes the drawing's
// (x, y) to the logical (x a + y c + e, x b + y d + f). False when the
// head of the stream has none.
struct SheetUnits {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // A logical point in the drawing's units.
  void Back(double X, double Y, double& x, double& y) const {
    const double det = a * d - b * c;
    x = ((X - e) * d - (Y - f) * c) / det;
    y = ((Y - f) * a - (X - e) * b) / det;
  }
};
bool UnitsOf(const std::string& head, SheetUnits& u) {
  const std::string n = R"(\s*([-+.\deE]+))";
  const std::regex units(R"(\(Units\s*'[^']*'\s*\(\()" + n + n + R"([^)]*\)\s*\()" + n + n +
                         R"([^)]*\)\s*\([^)]*\)\s*\()" + n + n);
  for (auto it = std::sregex_iterator(head.begin(), head.end(), units); it != std::sregex_iterator(); ++it) {
    // Top level: the parentheses before it balance (quoted texts aside).
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < std::size_t(it->position()); ++i) {
      const char ch = head[i];
      if (quote) {
        if (ch == quote) quote = 0;
      } else if (ch == '\'' && i > 0 && (head[i - 1] == ' ' || head[i - 1] == '(')) {
        quote = ch;
      } else if (ch == '(') {
        ++depth;
      } else if (ch == ')') {
        --depth;
      }
    }
    if (depth != 0) continue;
    const std::smatch& m = *it;
    u = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6])};
    return true;
  }
  return false;
}

TEST(DWFImage, EntitiesLieInsideTheViewOfTheirSheet) {
  SKIP_WITHOUT_TESTDATA();
  // "(View x1,y1 x2,y2)": the sheet's view in its own coordinates, taken
  // to the drawing's units by the sheet's own units.
  const std::regex view(R"(\(View (-?\d+),(-?\d+) (-?\d+),(-?\d+)\))");
  int checked = 0, withUnits = 0;
  for (const W2DSheet& s : W2DSheets()) {
    std::smatch m;
    std::string head = s.stream.substr(0, 4096);
    if (!std::regex_search(head, m, view)) continue;
    SCOPED_TRACE(s.name);
    SheetUnits u;
    if (UnitsOf(head, u)) ++withUnits;
    double x1, y1, x2, y2;
    u.Back(std::stod(m[1]), std::stod(m[2]), x1, y1);
    u.Back(std::stod(m[3]), std::stod(m[4]), x2, y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    TciW2DImage image;
    image.LoadFromStream(s.stream);
    TFRect box = image.Converter()->IteratedExtents(0);
    // A margin: a plot may draw its title block a little beyond the view
    // (site.dwf's lies 7% below it); a wrong relative point lands far out.
    const double mx = (x2 - x1) * 0.1, my = (y2 - y1) * 0.1;
    EXPECT_GE(box.Left, x1 - mx);
    EXPECT_LE(box.Right, x2 + mx);
    EXPECT_GE(box.Bottom, y1 - my);
    EXPECT_LE(box.Top, y2 + my);
    ++checked;
  }
  EXPECT_GE(checked, 15);
  EXPECT_GE(withUnits, 10);
}

TEST(DWFImage, AsciiStreamAgreesWithItsText) {
  SKIP_WITHOUT_TESTDATA();
  const std::string text = ReadAll(DwfDir() / "streams/ocean_90_ascii.w2d");
  // Every "L x,y x,y" and "P n x,y ..." at the start of a line.
  const std::regex line(R"((?:^|\n)\s*L (-?\d+),(-?\d+) (-?\d+),(-?\d+))");
  const std::regex poly(R"((?:^|\n)\s*P (\d+))");
  int lines = 0, polylines = 0, vertices = 0;
  std::smatch first;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
    if (lines == 0) first = *it;
    ++lines;
  }
  for (auto it = std::sregex_iterator(text.begin(), text.end(), poly); it != std::sregex_iterator(); ++it) {
    ++polylines;
    vertices += std::stoi((*it)[1]);
  }
  TciW2DImage image;
  image.LoadFromStream(text);
  TciDXFBlock* space = image.Converter()->GetLayout(0)->GetPaperSpaceBlock();
  Counts kinds = KindsOf(space);
  EXPECT_EQ(kinds["LINE"], lines);
  EXPECT_EQ(kinds["POLYLINE"], polylines);
  int got = 0;
  TciDXFLine* firstLine = nullptr;
  for (int i = 0; i < space->GetCount(); ++i) {
    if (auto* p = dynamic_cast<TciDXFPolyline*>(space->GetEntity(i))) got += p->GetCount();
    if (!firstLine) firstLine = dynamic_cast<TciDXFLine*>(space->GetEntity(i));
  }
  EXPECT_EQ(got, vertices);
  ASSERT_NE(firstLine, nullptr);
  EXPECT_EQ(firstLine->Point.X, std::stod(first[1]));
  EXPECT_EQ(firstLine->Point.Y, std::stod(first[2]));
  EXPECT_EQ(firstLine->Point1.X, std::stod(first[3]));
  EXPECT_EQ(firstLine->Point1.Y, std::stod(first[4]));
}

TEST(DWFImage, SmallSheetByHand) {
  SKIP_WITHOUT_TESTDATA();
  // for_layers_test_layer_sheet.w2d, decoded by hand from its bytes:
  //   92 | f0 05 00 00 | ea 07 00 00 | 60 00 00 00 | 00 40 | 00 40
  // an arc about (1520, 2026) of radius 96 from 90 to 90 degrees: a circle;
  //   10 05 | e9ff 0201 | cd01 18ff | ...
  // a polyline of five points, the first at (1520 - 23, 2026 + 258).
  // Its units, "(Units '' ((0.64487939997 0 0 0)(0 0.64489040246 0 0)(0 0 1
  // 0)(22.175166982 1084.6712716 0 1)))", take these logical coordinates
  // to the drawing's: (X - 22.175166982) / 0.64487939997 and so on.
  const std::string bytes = ReadAll(DwfDir() / "streams/for_layers_test_layer_sheet.w2d");
  TciDXFConverter conv;
  Tw2dParser parser;
  TciW2DState state;
  parser.SetState(&state);
  parser.LoadFromStream(&conv, bytes);
  const auto& logical = parser.GetEntitiesList();
  ASSERT_EQ(logical.size(), 3u);
  auto* arc = dynamic_cast<TciDXFArc*>(logical[0].get());
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->Point.X, 1520);
  EXPECT_EQ(arc->Point.Y, 2026);
  EXPECT_EQ(arc->GetRadius(), 96);
  EXPECT_EQ(arc->StartAngle, 90);
  EXPECT_EQ(arc->EndAngle, 450);
  auto* pl = dynamic_cast<TciDXFPolyline*>(logical[1].get());
  ASSERT_NE(pl, nullptr);
  ASSERT_EQ(pl->GetCount(), 5);
  EXPECT_EQ(pl->GetVertex(0)->Point.X, 1497);
  EXPECT_EQ(pl->GetVertex(0)->Point.Y, 2284);
  EXPECT_EQ(pl->GetVertex(1)->Point.X, 1497 + 461);
  EXPECT_EQ(pl->GetVertex(1)->Point.Y, 2284 - 232);

  TciW2DImage image;
  image.LoadFromStream(bytes);
  TciDXFBlock* space = image.Converter()->GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(space->GetCount(), 3);
  const double sx = 0.64487939997, sy = 0.64489040246, tx = 22.175166982, ty = 1084.6712716;
  auto* drawn = dynamic_cast<TciDXFArc*>(space->GetEntity(0));
  ASSERT_NE(drawn, nullptr);
  EXPECT_NEAR(drawn->Point.X, (1520 - tx) / sx, 1e-9);
  EXPECT_NEAR(drawn->Point.Y, (2026 - ty) / sy, 1e-9);
  EXPECT_NEAR(drawn->GetRadius(), 96 / std::sqrt(sx * sy), 1e-9);
  EXPECT_EQ(drawn->StartAngle, 90);
  auto* line = dynamic_cast<TciDXFPolyline*>(space->GetEntity(1));
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(line->GetVertex(1)->Point.X, (1497 + 461 - tx) / sx, 1e-9);
  EXPECT_NEAR(line->GetVertex(1)->Point.Y, (2284 - 232 - ty) / sy, 1e-9);
}

TEST(DWFImage, DamagedPackagesFailCleanly) {
  SKIP_WITHOUT_TESTDATA();
  const std::string good = ReadAll(DwfDir() / "aspose-cad-java/for_layers_test.dwf");
  std::vector<std::string> damaged;
  for (std::size_t cut : {std::size_t(12), good.size() / 3, good.size() - 30}) damaged.push_back(good.substr(0, cut));
  for (std::size_t at : {std::size_t(200), good.size() / 2, good.size() - 300}) {
    std::string d = good;
    for (std::size_t i = at; i < at + 64 && i < d.size(); ++i) d[i] = char(d[i] ^ 0x5A);
    damaged.push_back(d);
  }
  for (const std::string& d : damaged) {
    TciDWFImage image;
    try {
      image.LoadFromStream(d);
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()), "");
    }
  }
  // A classic single-stream DWF: version 0.55 or older is one W2D stream.
  EXPECT_TRUE(TciDWFImage::IsClassicDWF("(DWF V00.55)L 1,2 3,4  "));
  EXPECT_FALSE(TciDWFImage::IsClassicDWF("(DWF V06.00)PK"));
  TciDWFImage classic;
  classic.LoadFromStream("(DWF V00.55)L 1,2 3,4  ");
  EXPECT_EQ(classic.Converter()->GetLayout(0)->GetPaperSpaceBlock()->GetCount(), 1);
}


// The entities of every block, the sheets' own among them.
int DwfEntityCount(const TciCADImage& image) {
  int n = 0;
  TciDXFSection* blocks = image.Converter()->Blocks();
  for (int i = 0; blocks && i < blocks->GetCount(); ++i) n += blocks->GetEntity(i)->GetCount();
  return n;
}

// Loads the file; the progress notification asks the reading to stop once
// it has come `stopAt` percent of the way (at its start for 0, never for a
// negative `stopAt`). `asked` receives how many stops were asked.
std::unique_ptr<TciCADImage> DwfLoadStopped(const fs::path& file, int stopAt, int* asked) {
  std::unique_ptr<TciCADImage> image = CreateCADImageFor(file.string());
  uint32_t tick = 0;
  // Every running notification passes (the ticks move a window each time).
  image->TickCount = [&tick] { return tick += 256; };
  *asked = 0;
  image->OnProgress = [&](TciCADImage& sender, TciProgressStage stage, int percent, const std::string&) {
    const bool now = stopAt == 0 ? stage == psStarting : stage == psRunning && stopAt > 0 && percent >= stopAt;
    if (now && *asked == 0) {
      ++*asked;
      sender.StopLoading();
    }
  };
  image->LoadFromFile(file.string());
  image->OnProgress = nullptr;
  image->TickCount = nullptr;
  return image;
}

TEST(DWFImage, AStopKeepsWhatWasReadAndTheNextReadingIsWhole) {
  SKIP_WITHOUT_TESTDATA();
  // Packages of flat sheets (one, and eleven: the sheets after the stop are
  // not begun), of a 3D sheet, and a bare W2D stream of ASCII opcodes; each
  // stopped part of the way and at its start.
  const char* const files[] = {"zs-dwftoolkit/plot_2_A1.dwf", "dwf-toolkit-samples/IRD_Addition_11sheets_v0600.dwf",
                               "dwf-toolkit-samples/Arbor_Press_3D_v0601.dwf", "streams/ocean_90_ascii.w2d"};
  for (const char* f : files) {
    const fs::path file = DwfDir() / f;
    ASSERT_TRUE(fs::exists(file)) << file;
    int asked = 0;
    std::unique_ptr<TciCADImage> full = DwfLoadStopped(file, -1, &asked);
    const int whole = DwfEntityCount(*full);
    const int layouts = full->Converter()->LayoutsCount();
    ASSERT_GT(whole, 100) << f;
    for (const int stopAt : {40, 0}) {
      SCOPED_TRACE(std::string(f) + " stopped at " + std::to_string(stopAt) + " %");
      std::unique_ptr<TciCADImage> image;
      ASSERT_NO_THROW(image = DwfLoadStopped(file, stopAt, &asked)) << "a stop is no failure";
      ASSERT_EQ(asked, 1) << "the reading told its progress";
      const int kept = DwfEntityCount(*image);
      EXPECT_FALSE(image->CutShort) << "a stopped reading is not a damaged file";
      EXPECT_TRUE(image->Converter()->StopRequested());
      EXPECT_GE(image->Converter()->LayoutsCount(), 1);
      if (stopAt == 0) {
        EXPECT_EQ(kept, 0) << "the reading went on after a stop at its start";
      } else {
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, whole) << "the reading went on to the end";
        // What was kept is a drawing: it has extents and draws something.
        TciCADPicture pic(*image);
        EXPECT_FALSE(IsBadRect(pic.LayoutBox()));
        TciRasterDevice device(200, 150);
        pic.DrawFitted(device);
        int ink = 0;
        for (int y = 0; y < 150; ++y)
          for (int x = 0; x < 200; ++x) ink += device.GetPixel(x, y) != device.GetPixel(0, 0);
        EXPECT_GT(ink, 0);
      }
      // The request ends with that reading: the next one reads the whole file.
      image->LoadFromFile(file.string());
      EXPECT_FALSE(image->Converter()->StopRequested());
      EXPECT_EQ(DwfEntityCount(*image), whole);
      EXPECT_EQ(image->Converter()->LayoutsCount(), layouts);
    }
  }
}

// DWF and W2D drawings store line weights at four times the width they
// are drawn with: a picture of one draws a quarter of the weight, a DXF
// drawing's picture the weight as it is.
TEST(DWFImage, PicturesDrawAQuarterOfTheStoredLineWeight) {
  std::string body;
  body += char(0x17);
  for (int k = 0; k < 4; ++k) body += char((250000 >> (8 * k)) & 0xFF);  // 1 mm
  body += "L 0,0 10,10  ";
  auto drawn = [](const TciCADImage& image) {
    TciCADPicture pic(image);
    TciDXFBlock* space = image.Converter()->GetLayout(0)->GetPaperSpaceBlock();
    EXPECT_EQ(space->GetCount(), 1);
    return space->GetCount() ? pic.GetEntLineWeight(space->GetEntity(0), nullptr) / pic.PixelsPerMillimetre : -1.0;
  };
  TciW2DImage w2d;
  w2d.LoadFromStream("(W2D V06.00)" + body);
  EXPECT_DOUBLE_EQ(drawn(w2d), 0.25);
  TciDWFImage dwf;
  dwf.LoadFromStream("(DWF V00.55)" + body);
  EXPECT_DOUBLE_EQ(drawn(dwf), 0.25);
  TciCADdxfImage dxf;
  dxf.LoadFromStream(
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n370\n100\n10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n");
  EXPECT_DOUBLE_EQ(drawn(dxf), 1.0);
}

}  // namespace
}  // namespace cadlib

#undef SKIP_WITHOUT_TESTDATA
