// NC program import: the edge cases of the controller's rules, and every
// outside program of ../shared/testdata/nc backplotted by a small
// interpreter of this test and compared move by move with the elements.
#include "files/nc_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "document/element_records.h"
#include "files/files_test_fixture.h"
#include "platform/control.h"
#include "platform/text_cp932.h"
#include "support/cursor_recorder.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using qz::testing::kPi;

class NcImportTest : public FilesTest {
 protected:
  std::vector<tgDrawBase> Read(const std::string& text, NcImportResult* result = nullptr) {
    doc_ = NewWindow();
    const NcImportResult r = ReadNcText(*doc_, text);
    if (result) *result = r;
    std::vector<tgDrawBase> out;
    for (int i = 0; i < doc_->ElementCount; ++i) out.push_back(doc_->Elements[static_cast<std::size_t>(i)]);
    return out;
  }
  std::unique_ptr<TMDIChild> doc_;
};

void ExpectLine(const tgDrawBase& e, double x1, double y1, double x2, double y2, int lineType) {
  ASSERT_EQ(e.Kind, EK_LINE);
  EXPECT_NEAR(e.Line.X1, x1, 1e-9);
  EXPECT_NEAR(e.Line.Y1, y1, 1e-9);
  EXPECT_NEAR(e.Line.X2, x2, 1e-9);
  EXPECT_NEAR(e.Line.Y2, y2, 1e-9);
  EXPECT_EQ(e.LineType, lineType);
}

TEST_F(NcImportTest, LinearMovesUnitsAndModes) {
  auto e = Read("G01 X10. Y0\nX20000\n");
  ASSERT_EQ(e.size(), 2u);
  ExpectLine(e[0], 0, 0, 10, 0, 0);
  ExpectLine(e[1], 10, 0, 20, 0, 0);
  e = Read("G00 X5 Y5\n");
  ASSERT_EQ(e.size(), 1u);
  ExpectLine(e[0], 0, 0, 0.005, 0.005, 1);
  e = Read("G91 G01 X10. Y10.\nG91 G01 X10. Y10.\n");
  ASSERT_EQ(e.size(), 2u);
  ExpectLine(e[1], 10, 10, 20, 20, 0);
  e = Read("G01 X-.5\nX-5\n");
  ASSERT_EQ(e.size(), 2u);
  ExpectLine(e[0], 0, 0, -0.5, 0, 0);
  ExpectLine(e[1], -0.5, 0, -0.005, 0, 0);
  // G92 sets the position; the line's own X/Y then go to the same point.
  e = Read("G92 X100. Y50.\nG01 X110.\n");
  ASSERT_EQ(e.size(), 1u);
  ExpectLine(e[0], 100, 50, 110, 50, 0);
  // Dwell, comments, percent lines, lowercase text and words alone.
  e = Read("G04 X2.5\nN10 (G01 X10.)\n%\nG01 x10. y5.\nZ5. F100 S1000 M3 T1\n");
  EXPECT_TRUE(e.empty());
  // A whole line is read: a comment past column 79 is not run as a new line.
  e = Read("G01 X1." + std::string(90, ' ') + "(X50. Y50.)\n");
  ASSERT_EQ(e.size(), 1u);
  ExpectLine(e[0], 0, 0, 1, 0, 0);
  e = Read("G01 X1." + std::string(90, ' ') + "Y2.\r\n");  // and its tail belongs to it
  ASSERT_EQ(e.size(), 1u);
  ExpectLine(e[0], 0, 0, 1, 2, 0);
  // A last line without a line end is read.
  e = Read("G01 X3.");
  ASSERT_EQ(e.size(), 1u);
}

// The program's lines are read under the hourglass, and the reading itself
// (nothing drawn, no repaint) sets it and gives the cursor back.
TEST_F(NcImportTest, TheLinesAreReadUnderTheHourglass) {
  platform::Screen::SetCursor(platform::crDefault);
  std::vector<tgDrawBase> drawn;
  const std::vector<int> cursors = testing::CursorsDuring(
      [&] { drawn = Read("G01 X10. Y0.\nG01 X10. Y10.\nG01 X0. Y10.\nG01 X0. Y0.\nM30\n"); });
  EXPECT_EQ(drawn.size(), 4u);
  EXPECT_EQ(cursors, (std::vector<int>{platform::crHourGlass, platform::crDefault}));
}

TEST_F(NcImportTest, CircularMoves) {
  auto e = Read("G02 X20. Y0 R10.\n");  // clockwise over (10, 10): the upper half
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(e[0].Kind, EK_ARC);
  EXPECT_NEAR(e[0].Arc.Cx, 10, 1e-9);
  EXPECT_NEAR(e[0].Arc.Cy, 0, 1e-9);
  EXPECT_NEAR(e[0].Arc.R, 10, 1e-9);
  EXPECT_NEAR(e[0].Arc.StartAngle, 0, 1e-9);
  EXPECT_NEAR(e[0].Arc.EndAngle, kPi, 1e-9);
  e = Read("G03 X20. Y0 R10.\n");  // the lower half
  ASSERT_EQ(e.size(), 1u);
  EXPECT_NEAR(std::cos(e[0].Arc.StartAngle), -1, 1e-9);
  EXPECT_NEAR(std::fmod(e[0].Arc.EndAngle, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(e[0].Arc.EndAngle - e[0].Arc.StartAngle, kPi, 1e-9);
  NcImportResult r;
  e = Read("G02 X10. Y10. R5.\nG01 X1.\n", &r);  // R too small: nothing, the position stays
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(r.ArcErrors, 1);
  ExpectLine(e[0], 0, 0, 1, 0, 0);
  e = Read("G02 I10. J0\nG01 X1.\n");  // a full circle; no move
  ASSERT_EQ(e.size(), 2u);
  ASSERT_EQ(e[0].Kind, EK_CIRCLE);
  EXPECT_NEAR(e[0].Arc.Cx, 10, 1e-9);
  EXPECT_NEAR(e[0].Arc.R, 10, 1e-9);
  ExpectLine(e[1], 0, 0, 1, 0, 0);
  e = Read("G02 R5. X0 Y0\n");  // end = start, no I/J: a circle of radius 0
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Kind, EK_CIRCLE);
  EXPECT_EQ(e[0].Arc.R, 0);
  // Quarter arcs by I/J and by R of both signs.
  e = Read("G03 X0 Y10. I-10. J0\nG90 G01 X10. Y0\nG02 X0 Y-10. R-10.\n");
  ASSERT_EQ(e.size(), 3u);
  EXPECT_NEAR(e[0].Arc.Cx, -10, 1e-9);
  EXPECT_NEAR(e[2].Arc.Cx, 10, 1e-9);  // R < 0: the centre right of the chord for G02
  EXPECT_NEAR(e[2].Arc.Cy, -10, 1e-9);
}

// ---- backplot oracle: an independent little interpreter of the same dialect

struct Move {
  int kind;  // 0 line, 1 arc, 2 circle
  double sx, sy, ex, ey, cx, cy, r;
  bool optional = false;  // drawn or not, by rounding
};

std::vector<Move> Backplot(const std::string& text) {
  std::vector<Move> moves;
  double px = 0, py = 0;
  int mode = 0;
  bool inc = false;
  std::istringstream in(text);
  std::string line;
  const std::regex word("([A-Z])([-0-9.]*)");
  while (std::getline(in, line)) {
    if (line.find('%') != std::string::npos) continue;
    line = line.substr(0, line.find('('));
    std::map<char, double> v;
    std::vector<char> order;
    bool dwell = false, any = false;
    for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
      const char c = (*it)[1].str()[0];
      const std::string t = (*it)[2].str();
      double d = 0;
      try { d = std::stod(t); } catch (...) { d = 0; }
      if (!std::isfinite(d)) d = 0;
      if (std::string("XYIJR").find(c) != std::string::npos && t.find('.') == std::string::npos)
        d /= 1000;
      if (c == 'G' && !dwell) {
        const double g = std::trunc(d);
        if (g >= 0 && g <= 3) mode = static_cast<int>(g);
        if (g == 4) dwell = true;
        if (g == 90) inc = false;
        if (g == 91) inc = true;
      }
      v[c] = d;
      order.push_back(c);
      any = true;
    }
    if (!any || dwell) continue;
    // G92 takes effect with the G words (where it stands among them).
    for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
      if ((*it)[1].str() != "G") continue;
      double g = 0;
      try { g = std::trunc(std::stod((*it)[2].str())); } catch (...) {}
      if (g == 92) px = v.count('X') ? v['X'] : 0, py = v.count('Y') ? v['Y'] : 0;
    }
    bool moves_ = false;
    for (char c : order) moves_ |= c == 'X' || c == 'Y' || c == 'I' || c == 'J';
    if (!moves_) continue;
    const double tx = inc ? px + (v.count('X') ? v['X'] : 0) : (v.count('X') ? v['X'] : px);
    const double ty = inc ? py + (v.count('Y') ? v['Y'] : 0) : (v.count('Y') ? v['Y'] : py);
    const double i = v.count('I') ? v['I'] : 0, j = v.count('J') ? v['J'] : 0;
    if (mode <= 1) {
      // Lines shorter than 0.001 are not drawn; one within rounding of that
      // length may go either way.
      const double len = std::hypot(tx - px, ty - py);
      if (len >= 0.001 - 1e-12) moves.push_back({0, px, py, tx, ty, 0, 0, 0, len < 0.001 + 1e-12});
      px = tx, py = ty;
      continue;
    }
    const bool endGiven = v.count('X') || v.count('Y');
    if (!endGiven || (tx == px && ty == py)) {
      moves.push_back({2, px, py, px, py, px + i, py + j, std::hypot(i, j)});
      continue;
    }
    double cx, cy, r;
    if (v.count('R')) {
      r = std::fabs(v['R']);
      const double d = std::hypot(tx - px, ty - py);
      const double mx = (px + tx) / 2, my = (py + ty) / 2;
      if (std::fabs(d - 2 * r) < 0.001) {
        cx = mx, cy = my;
      } else {
        if (d > 2 * r) continue;  // no centre: nothing drawn, no move
        const double h = std::sqrt(r * r - d * d / 4);
        const double lx = -(ty - py) / d, ly = (tx - px) / d;  // left of start -> end
        // Clockwise with R > 0 and counter-clockwise with R < 0: centre on the right.
        const bool right = (mode == 2) == (v['R'] > 0);
        cx = mx + (right ? -h : h) * lx;
        cy = my + (right ? -h : h) * ly;
      }
    } else {
      cx = px + i, cy = py + j, r = std::hypot(i, j);
    }
    // The arc is drawn on its circle, from the direction of the start to
    // the direction of the end (a program whose end is off the circle, as
    // an arc of another plane, ends where that direction meets the circle).
    auto onCircle = [&](double x, double y, double& ox, double& oy) {
      const double d = std::hypot(x - cx, y - cy);
      ox = d > 0 ? cx + r * (x - cx) / d : cx;
      oy = d > 0 ? cy + r * (y - cy) / d : cy + r;
    };
    Move a{1, 0, 0, 0, 0, cx, cy, r};
    onCircle(px, py, a.sx, a.sy);
    onCircle(tx, ty, a.ex, a.ey);
    moves.push_back(a);
    px = tx, py = ty;
  }
  return moves;
}

std::string FileText(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Near(double a, double b) { return std::fabs(a - b) <= 0.001; }

/// The element is the move: a line between the same points, an arc or
/// circle of the same centre and radius whose ends are the move's ends.
bool Matches(const Move& m, const tgDrawBase& e) {
  if (m.kind == 0)
    return e.Kind == EK_LINE && Near(e.Line.X1, m.sx) && Near(e.Line.Y1, m.sy) &&
           Near(e.Line.X2, m.ex) && Near(e.Line.Y2, m.ey);
  if (e.Kind != (m.kind == 1 ? EK_ARC : EK_CIRCLE)) return false;
  if (!Near(e.Arc.Cx, m.cx) || !Near(e.Arc.Cy, m.cy) || !Near(e.Arc.R, m.r)) return false;
  if (m.kind == 2) return true;
  const double ax = e.Arc.Cx + e.Arc.R * std::cos(e.Arc.StartAngle);
  const double ay = e.Arc.Cy + e.Arc.R * std::sin(e.Arc.StartAngle);
  const double bx = e.Arc.Cx + e.Arc.R * std::cos(e.Arc.EndAngle);
  const double by = e.Arc.Cy + e.Arc.R * std::sin(e.Arc.EndAngle);
  return (Near(ax, m.sx) && Near(ay, m.sy) && Near(bx, m.ex) && Near(by, m.ey)) ||
         (Near(ax, m.ex) && Near(ay, m.ey) && Near(bx, m.sx) && Near(by, m.sy));
}

TEST_F(NcImportTest, EveryOutsideProgramMatchesTheBackplot) {
  const fs::path root = fs::path(QZ_SHARED_TESTDATA) / "nc";
  if (!fs::exists(root)) GTEST_SKIP() << "outside test files missing: " << root;
  int files = 0;
  for (const auto& f : fs::recursive_directory_iterator(root)) {
    if (!f.is_regular_file() || f.path().filename() == "README.md") continue;
    ++files;
    const std::string rel = fs::relative(f.path(), root).string();
    const std::string text = FileText(f.path());
    const std::vector<Move> want = Backplot(text);
    doc_ = NewWindow();
    const NcImportResult r = ReadNcFile(*doc_, platform::Utf8ToCp932(f.path().string()));
    ASSERT_TRUE(r.Opened) << rel;
    const std::size_t n = static_cast<std::size_t>(doc_->ElementCount);
    std::size_t k = 0;
    std::size_t w = 0;
    while (w < want.size() && k < n) {
      if (Matches(want[w], doc_->Elements[k])) {
        ++w, ++k;
      } else if (want[w].optional) {
        ++w;
      } else {
        break;
      }
    }
    while (w < want.size() && want[w].optional) ++w;
    if (w < want.size() || k < n) {
      const Move m = w < want.size() ? want[w] : Move{-1, 0, 0, 0, 0, 0, 0, 0};
      ADD_FAILURE() << rel << ": " << n << " elements, " << want.size() << " moves; first difference at "
                    << k << ": move kind " << m.kind << " " << m.sx << "," << m.sy << " -> " << m.ex
                    << "," << m.ey << " centre " << m.cx << "," << m.cy << " r " << m.r;
    }
  }
  EXPECT_EQ(files, 54);
}

// A program ends with its closing "%" or, without a frame, with a program
// end (M02 or M30, as LinuxCNC also writes them in lower case); one that
// stops before either was cut short.
// A program needs no end mark: only a last line the end of the file broke
// (no line end, and it stops inside a comment or right after a word's
// letter) shows a cut; a line that is no program text is counted.
TEST_F(NcImportTest, OnlyABrokenLastLineIsACutAndLinesThatAreNoProgramTextAreCounted) {
  const struct {
    const char* name;
    std::string text;
    bool cutShort;
    int unreadable;
    int firstUnreadable;
  } cases[] = {
      {"program end", "G01 X1. Y1.\nM30\n", false, 0, 0},
      {"no program end", "G01 X1. Y1.\nG00 X0 Y0\n", false, 0, 0},
      {"opening percent only", "%\nG01 X1. Y1.\nM30\n", false, 0, 0},
      {"no line end after a whole word", "G01 X1. Y1.\nG1 X0 Y0", false, 0, 0},
      {"empty", "", false, 0, 0},
      {"inside a comment", "G01 X1. Y1.\n(the ne", true, 0, 0},
      {"right after a word's letter", "G01 X1. Y1.\nG01 X", true, 0, 0},
      {"right after a sign", "G01 X1. Y1.\nG01 X-", true, 0, 0},
      {"a comment left open with its line end", "G01 X1. Y1.\n(open\nG00 X0\n", false, 1, 2},
      {"a closing bracket alone", "G01 X1.)\nG00 X0\n", false, 1, 1},
      {"a control character", std::string("G01 X1.\nG0\x01 X2.\nM30\n"), false, 1, 2},
      {"a byte above 0x7E", "G01 X1.\nG00 Y2.\nG\xB1 X3.\n", false, 1, 3},
      {"bytes above 0x7E in a comment", "(\x89\xC1\x8D\x48)\nG01 X1.\n", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NcImportResult r;
    Read(c.text, &r);
    EXPECT_EQ(r.CutShort, c.cutShort);
    EXPECT_EQ(r.UnreadableLines, c.unreadable);
    EXPECT_EQ(r.FirstUnreadableLine, c.firstUnreadable);
  }
}

TEST_F(NcImportTest, MissingFileAndHostileText) {
  doc_ = NewWindow();
  EXPECT_FALSE(ReadNcFile(*doc_, Path("none.nc")).Opened);
  std::string junk;
  for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 7919) % 256);
  junk += "X1e400 Y-nan G999999999999 R.";
  auto e = Read(junk);
  for (const auto& el : e) {
    EXPECT_TRUE(std::isfinite(el.Line.X1) && std::isfinite(el.Line.Y2));
  }
}

}  // namespace
}  // namespace qz
