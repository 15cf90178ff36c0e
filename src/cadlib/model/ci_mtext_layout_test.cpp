#include "cadlib/model/ci_mtext_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

// Every character one unit wide at height 1: positions follow by
// counting.
TciRunMetrics Mono(const TciMTextFormat&, const std::string& text) { return {double(text.size()), 1, 0.25}; }

TciMTextLayout Lay(const std::string& contents, double width = 0, int attach = 1, double height = 1) {
  TciMTextFormat base;
  base.Height = height;
  TciMTextLayoutParams p;
  p.Width = width;
  p.Attach = attach;
  return LayoutMText(TciMTextParser().Parse(contents, base), p, Mono);
}

// The text of each line, runs joined.
std::vector<std::string> LinesOf(const TciMTextLayout& l) {
  std::vector<std::string> out;
  for (const TciMTextPlacedRun& r : l.Runs) {
    if (r.Line >= int(out.size())) out.resize(std::size_t(r.Line) + 1);
    out[std::size_t(r.Line)] += r.Text;
  }
  return out;
}

const TciMTextPlacedRun* RunWith(const TciMTextLayout& l, const std::string& text) {
  for (const TciMTextPlacedRun& r : l.Runs)
    if (r.Text == text) return &r;
  return nullptr;
}

}  // namespace

// "\$" inside a group starts a new line under the group's first run, in
// that run's height; outside any group it does nothing.
TEST(MTextLayout, ADollarCodeStartsALineUnderItsGroup) {
  const TciMTextLayout l = Lay("ab{\\H2;cd\\H3;x\\$ef}g");
  EXPECT_EQ(LinesOf(l), (std::vector<std::string>{"abcdx", "efg"}));
  const TciMTextPlacedRun* ef = RunWith(l, "ef");
  ASSERT_NE(ef, nullptr);
  EXPECT_EQ(ef->Line, 1);
  EXPECT_NEAR(ef->X, 2, 1e-9);
  EXPECT_EQ(ef->Format.Height, 2);
  EXPECT_EQ(LinesOf(Lay("a\\$b")), (std::vector<std::string>{"ab"}));
}

TEST(MTextLayout, WordsWrapAtTheReferenceWidth) {
  struct Case {
    const char* contents;
    double width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"aaa bbb ccc", 7.5, {"aaa bbb ", "ccc"}},
      {"aaa bbb ccc", 0, {"aaa bbb ccc"}},          // no width: no wrapping
      {"aaa bbb ccc", 100, {"aaa bbb ccc"}},
      {"abcdefghij klm", 3, {"abcdefghij ", "klm"}},  // a word wider than the width stays whole
      {"aa{\\H2x;bb} cc", 7, {"aabb ", "cc"}},        // the taller run counts double
      {"one\\Ptwo three", 6, {"one", "two ", "three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    const TciMTextLayout l = Lay(c.contents, c.width);
    EXPECT_EQ(LinesOf(l), c.lines);
    EXPECT_EQ(l.LineCount, int(c.lines.size()));
  }
  // A wrapped line starts at X 0 one line pitch (5/3 of the height) lower.
  const TciMTextLayout l = Lay("aaa bbb ccc", 7.5);
  const TciMTextPlacedRun* c = RunWith(l, "ccc");
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(c->X, 0);
  EXPECT_DOUBLE_EQ(l.Runs[0].Y, -1);
  EXPECT_NEAR(c->Y, -1 - 5.0 / 3.0, 1e-12);
}

TEST(MTextLayout, IndentsTabsAndBlankParagraphs) {
  // First-line indent 2 on top of the left indent 1; the wrapped line
  // keeps the left indent only.
  TciMTextLayout l = Lay("\\pi2,l1;aaa bbb", 6);
  ASSERT_EQ(LinesOf(l), (std::vector<std::string>{"aaa ", "bbb"}));
  EXPECT_NEAR(RunWith(l, "aaa ")->X, 3, 1e-3);  // as the parser scales them
  EXPECT_NEAR(RunWith(l, "bbb")->X, 1, 1e-3);
  // A tab goes to the next stop.
  l = Lay("\\pt5;a^Ib");
  ASSERT_NE(RunWith(l, "b"), nullptr);
  EXPECT_NEAR(RunWith(l, "b")->X, 5, 1e-3);
  // Two paragraph breaks leave a blank line.
  l = Lay("a\\P\\Pb");
  EXPECT_NEAR(RunWith(l, "b")->Y - RunWith(l, "a")->Y, -2 * 5.0 / 3.0, 1e-12);
}

TEST(MTextLayout, AttachmentPointsAlignTheBlock) {
  // Two lines, 4 and 2 wide, height 1: the block is 4 wide and reaches
  // from the top (0) to the second line's depth.
  const double depth = 0.25, bottom = -1 - 5.0 / 3.0 - depth;
  for (int attach = 1; attach <= 9; ++attach) {
    SCOPED_TRACE(attach);
    const TciMTextLayout l = Lay("abcd\\Pef", 0, attach);
    const int column = (attach - 1) % 3, row = (attach - 1) / 3;
    const double dx = -column * 2.0, dy = row == 0 ? 0 : row == 1 ? -bottom / 2 : -bottom;
    EXPECT_NEAR(l.Box.Left, dx, 1e-12);
    EXPECT_NEAR(l.Box.Right, dx + 4, 1e-12);
    EXPECT_NEAR(l.Box.Top, dy, 1e-12);
    EXPECT_NEAR(l.Box.Bottom, dy + bottom, 1e-12);
    // The shorter line moves by what it lacks (half of it when centred).
    EXPECT_NEAR(RunWith(l, "ef")->X - dx, column * 1.0, 1e-12);
  }
  // A reference width wider than the text aligns by the width.
  const TciMTextLayout l = Lay("ab", 10, 3);
  EXPECT_NEAR(l.Box.Right, 0, 1e-12);
  EXPECT_NEAR(l.Box.Left, -2, 1e-12);
}

TEST(MTextLayout, StackedTexts) {
  // "/": the numerator centred over the denominator, a bar between, the
  // denominator on the base line of the line.
  TciMTextLayout l = Lay("1\\S1/23;");
  const TciMTextPlacedRun *whole = RunWith(l, "1"), *den = RunWith(l, "23");
  ASSERT_EQ(l.Runs.size(), 3u);
  ASSERT_NE(den, nullptr);
  const TciMTextPlacedRun& num = l.Runs[1];
  EXPECT_EQ(num.Stack, csFraction);
  EXPECT_EQ(den->Stack, csDenominator);
  EXPECT_DOUBLE_EQ(den->Y, whole->Y);
  EXPECT_GT(num.Y, den->Y + 1);             // above the denominator's top
  EXPECT_DOUBLE_EQ(num.X, den->X + 0.5);    // centred over it
  EXPECT_DOUBLE_EQ(den->X, 1);              // after the whole number
  ASSERT_EQ(l.Strokes.size(), 1u);
  EXPECT_DOUBLE_EQ(l.Strokes[0].A.Y, l.Strokes[0].B.Y);
  EXPECT_DOUBLE_EQ(l.Strokes[0].B.X - l.Strokes[0].A.X, 2);
  EXPECT_GT(l.Strokes[0].A.Y, den->Y + 1);
  EXPECT_LT(l.Strokes[0].A.Y, num.Y);
  // "^": no bar; "#": side by side with a rising slash.
  l = Lay("\\Sx^y;");
  EXPECT_TRUE(l.Strokes.empty());
  ASSERT_EQ(l.Runs.size(), 2u);
  EXPECT_GT(l.Runs[0].Y, l.Runs[1].Y);
  l = Lay("\\S3#4;");
  ASSERT_EQ(l.Runs.size(), 2u);
  ASSERT_EQ(l.Strokes.size(), 1u);
  EXPECT_GT(l.Runs[1].X, l.Runs[0].X + l.Runs[0].Width);
  const TciMTextStroke& s = l.Strokes[0];
  EXPECT_NEAR(std::atan2(s.B.Y - s.A.Y, s.B.X - s.A.X) * 180 / 3.14159265358979323846, 55, 1e-9);
  // A stack does not fit after the text: it starts the next line.
  l = Lay("abcd \\S1/2;", 5);
  EXPECT_EQ(l.LineCount, 2);
}

TEST(MTextLayout, EmptyBlankAndUnbalancedContents) {
  for (const char* c : {"", "   ", "\\P\\P", "{}", "{\\H2x;}"}) {
    SCOPED_TRACE(c);
    const TciMTextLayout l = Lay(c);
    EXPECT_TRUE(l.Runs.empty());
    EXPECT_TRUE(IsBadRect(l.Box));
  }
  // Braces that do not close, and closing braces without an opening one.
  EXPECT_EQ(LinesOf(Lay("{\\Lab")), (std::vector<std::string>{"ab"}));
  EXPECT_EQ(LinesOf(Lay("ab}}c{")), (std::vector<std::string>{"abc"}));
  const std::string deep = std::string(100000, '{') + "x" + std::string(3, '}');
  EXPECT_EQ(LinesOf(Lay(deep)), (std::vector<std::string>{"x"}));
}

TEST(MTextLayout, ToleranceFramesCellsAndRows) {
  TciMTextFormat base;
  base.Height = 1;
  // Consecutive separators count once; the lines between cells lie midway
  // between their texts; a rectangle goes round the row.
  TciMTextLayout l = LayoutTolerance("{\\Fgdt;j}%%V0.1%%V%%VA", base, Mono);
  ASSERT_EQ(l.Runs.size(), 3u);
  EXPECT_EQ(l.Runs[0].Text, "j");
  EXPECT_EQ(l.Runs[1].Text, "0.1");
  EXPECT_EQ(l.Runs[2].Text, "A");
  EXPECT_DOUBLE_EQ(l.Runs[0].X, 0.5);
  EXPECT_DOUBLE_EQ(l.Runs[1].X, 2.5);
  EXPECT_DOUBLE_EQ(l.Runs[2].X, 6.5);
  EXPECT_DOUBLE_EQ(l.Runs[1].Y, -0.5);  // the text's middle on the row's
  ASSERT_EQ(l.Strokes.size(), 6u);
  EXPECT_DOUBLE_EQ(l.Strokes[0].A.X, 2);
  EXPECT_DOUBLE_EQ(l.Strokes[1].A.X, 6);
  EXPECT_DOUBLE_EQ(l.Box.Left, 0);
  EXPECT_DOUBLE_EQ(l.Box.Right, 8);
  EXPECT_DOUBLE_EQ(l.Box.Top, 1);
  EXPECT_DOUBLE_EQ(l.Box.Bottom, -1);
  // A second row below the first; empty rows and a zero height give
  // nothing.
  l = LayoutTolerance("ab^Jc%%v", base, Mono);
  EXPECT_EQ(l.LineCount, 2);
  EXPECT_DOUBLE_EQ(l.Box.Bottom, -3);
  EXPECT_DOUBLE_EQ(l.Box.Right, 3);
  EXPECT_TRUE(LayoutTolerance("%%v^J", base, Mono).Runs.empty());
  base.Height = 0;
  EXPECT_TRUE(IsBadRect(LayoutTolerance("ab", base, Mono).Box));
}

// A DWG keeps a tolerance's row break as a line feed: two rows, as "^J"
// and "\\P" give them, frames and all.
TEST(MTextLayout, ALineFeedBreaksAToleranceIntoRows) {
  TciMTextFormat base;
  base.Height = 1;
  const TciMTextLayout twin = LayoutTolerance("{\\Fgdt;j}%%v0.1^J{\\Fgdt;r}%%v0.25", base, Mono);
  ASSERT_EQ(twin.LineCount, 2);
  for (const char* brk : {"\n", "\r\n", "\r", "\\P"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(brk)));
    const TciMTextLayout l =
        LayoutTolerance(std::string("{\\Fgdt;j}%%v0.1") + brk + "{\\Fgdt;r}%%v0.25", base, Mono);
    EXPECT_EQ(l.LineCount, 2);
    ASSERT_EQ(l.Runs.size(), twin.Runs.size());
    for (std::size_t k = 0; k < l.Runs.size(); ++k) {
      EXPECT_EQ(l.Runs[k].Text, twin.Runs[k].Text);
      EXPECT_DOUBLE_EQ(l.Runs[k].Y, twin.Runs[k].Y);
    }
    EXPECT_EQ(l.Strokes.size(), twin.Strokes.size());
    EXPECT_DOUBLE_EQ(l.Box.Bottom, twin.Box.Bottom);
  }
}

TEST(MTextLayout, TheEntityBoxFollowsItsLayoutTurnedAndMoved) {
  TciDXFMText m;
  m.Point = {10, 20, 0};
  m.Height = 2;
  m.Rotation = 90;
  m.Attach = 1;
  m.Text = "abc";
  EXPECT_DOUBLE_EQ(m.GetBox().Left, 10);  // before layout: the point
  TciMTextFormat base;
  base.Height = m.Height;
  m.Layout(base, Mono);
  ASSERT_TRUE(m.IsLaidOut());
  const TFRect b = m.GetBox();
  // 6 wide along +Y, 2 high (plus depth 0.5) to the right of the line's
  // top, which runs through the insertion point.
  EXPECT_NEAR(b.Bottom, 20, 1e-9);
  EXPECT_NEAR(b.Top, 26, 1e-9);
  EXPECT_NEAR(b.Right, 12.5, 1e-9);
  EXPECT_NEAR(b.Left, 10, 1e-9);
  m.Text = " ";
  m.Layout(base, Mono);
  EXPECT_TRUE(IsBadRect(m.GetBox()));
}

TEST(TextMeasure, TextBoxesByAlignment) {
  // Mono: a text of n characters at height 2 and width factor 1.5 is 3n
  // wide; depth 0.5.
  struct Case {
    uint8_t h, v;
    double left, bottom;
  };
  const Case cases[] = {
      {0, 0, 0, -0.5}, {1, 0, -4.5, -0.5}, {2, 0, -9, -0.5}, {0, 1, 0, 0},
      {0, 2, 0, -1.5}, {0, 3, 0, -2.5}, {4, 0, -4.5, -1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.h) * 10 + c.v);
    TciDXFText t;
    t.Point = {100, 100, 0};
    t.Point1 = {0, 0, 0};
    t.Height = 2;
    t.XScale = 1.5;
    t.HAlign = c.h;
    t.VAlign = c.v;
    t.Text = "abc";
    TciMTextFormat f;
    t.Measure(f, Mono);
    ASSERT_TRUE(t.IsMeasured());
    const TFRect b = t.GetBox();
    // Aligned by the second point (the origin) except left on the base line.
    const double ox = c.h == 0 && c.v == 0 ? 100 : 0, oy = ox;
    EXPECT_NEAR(b.Left, ox + c.left, 1e-9);
    EXPECT_NEAR(b.Right, ox + c.left + 9, 1e-9);
    EXPECT_NEAR(b.Bottom, oy + c.bottom, 1e-9);
    EXPECT_NEAR(b.Top, oy + c.bottom + 2.5, 1e-9);
  }
  // A fitted text runs from its first point to its second: 9 wide made 20.
  TciDXFText fit;
  fit.Point = {0, 0, 0};
  fit.Point1 = {0, 20, 0};
  fit.Height = 2;
  fit.XScale = 1.5;
  fit.HAlign = 5;
  fit.Text = "abc";
  fit.Measure({}, Mono);
  EXPECT_NEAR(fit.GetBox().Top, 20, 1e-9);
  EXPECT_NEAR(fit.GetBox().Bottom, 0, 1e-9);
  EXPECT_NEAR(fit.GetBox().Left, -2, 1e-9);   // height 2 turned by 90 degrees
  EXPECT_NEAR(fit.GetBox().Right, 0.5, 1e-9);  // the depth
  // Backward texts run to the left of their point.
  TciDXFText back;
  back.Height = 1;
  back.Generation = 2;
  back.Text = "ab";
  back.Measure({}, Mono);
  EXPECT_NEAR(back.GetBox().Left, -2, 1e-9);
  EXPECT_NEAR(back.GetBox().Right, 0, 1e-9);
}

TEST(TextMeasure, ShxFontAdvancesAreRealAndAdditive) {
  const fs::path fonts = fs::path(QZ_SOURCE_DIR) / "data/Fonts";
  if (!fs::exists(fonts / "simplex.shx")) GTEST_SKIP() << "no shipped fonts";
  TciSHXFontList list(fonts.string(), "simplex.shx");
  TciFontMeasurer fm(&list);
  TciMTextFormat f;
  f.Font = "simplex";
  const TciRunMetrics ab = fm.Measure(f, "ab"), cd = fm.Measure(f, "cd"), abcd = fm.Measure(f, "abcd");
  const TciRunMetrics ii = fm.Measure(f, "iiii"), mm = fm.Measure(f, "MMMM");
  EXPECT_GT(abcd.Advance, 0);
  EXPECT_NEAR(ab.Advance + cd.Advance, abcd.Advance, 1e-9);
  // A proportional font: the estimate (the same for both) cannot pass.
  EXPECT_GT(mm.Advance, 1.5 * ii.Advance);
  // A font the list cannot find falls back to its default font.
  f.Font = "no-such-font";
  EXPECT_NEAR(fm.Measure(f, "abcd").Advance, abcd.Advance, 1e-9);
}

// Wrapped by characters (tables' cells), a word wider than the reference
// width is cut where it reaches it and goes on in the next line; without,
// it stays whole. Words that fit wrap as they do without.
TEST(MTextLayout, HyphenationCutsWordsWiderThanTheReferenceWidth) {
  struct Case {
    const char* contents;
    bool hyphenation;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"abcdefghijklmn opqrstuvwxyz12", false, {"abcdefghijklmn ", "opqrstuvwxyz12"}},
      {"abcdefghijklmn opqrstuvwxyz12", true, {"abcdefghij", "klmn ", "opqrstuvwx", "yz12"}},
      {"ab cdefghijklm", true, {"ab ", "cdefghijkl", "m"}},
      {"aaa bbb ccc", true, {"aaa bbb ", "ccc"}},
      {"abcdefghijklmnopqrstuvwxy", true, {"abcdefghij", "klmnopqrst", "uvwxy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    TciMTextFormat base;
    base.Height = 1;
    TciMTextLayoutParams p;
    p.Width = 10;
    p.Hyphenation = c.hyphenation;
    const TciMTextLayout l = LayoutMText(TciMTextParser().Parse(c.contents, base), p, Mono);
    EXPECT_EQ(LinesOf(l), c.lines);
    if (!c.hyphenation) continue;
    for (const TciMTextPlacedRun& r : l.Runs) {
      EXPECT_LE(r.X + double(r.Text.find_last_not_of(' ') + 1), 10 + 1e-9) << r.Text;
    }
  }
}

// Wrapped by characters and aligned right, a line ends at the attachment
// point with its last character, not with the blanks after it.
TEST(MTextLayout, HyphenationAlignsLinesWithoutTheirTrailingBlanks) {
  TciMTextFormat base;
  base.Height = 1;
  for (const bool hyphenation : {false, true}) {
    SCOPED_TRACE(hyphenation);
    TciMTextLayoutParams p;
    p.Width = 10;
    p.Attach = 3;
    p.Hyphenation = hyphenation;
    const TciMTextLayout l = LayoutMText(TciMTextParser().Parse("abc   ", base), p, Mono);
    ASSERT_EQ(l.Runs.size(), 1u);
    EXPECT_DOUBLE_EQ(l.Runs[0].X + 3, hyphenation ? 0 : -3);
  }
}

namespace {

// As `Mono`, with the ink of an "A" rising half a height above the
// nominal one.
TciRunMetrics MonoRising(const TciMTextFormat& f, const std::string& text) {
  TciRunMetrics m = Mono(f, text);
  if (text.find('A') != std::string::npos) m.Rise = 0.5;
  return m;
}

}  // namespace

// Spaced "at least" (1, the default), a line drops by the rise of its
// ink above the nominal height, times the spacing factor; spaced exactly
// (2) it never does. A drawing's MTEXT carries its style (group 73).
TEST(MTextLayout, ExactLineSpacingMakesNoRoomForInkAboveTheHeight) {
  struct Case {
    int style;
    double factor;
    double first, second;  // base lines of "A" and "b"
  };
  const Case cases[] = {
      {1, 1, -1.5, -1.5 - 5.0 / 3.0},
      {2, 1, -1, -1 - 5.0 / 3.0},
      {1, 2, -2, -2 - 10.0 / 3.0},
      {2, 2, -1, -1 - 10.0 / 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << ", factor " << c.factor);
    char dxf[600];
    std::snprintf(dxf, sizeof dxf,
                  "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n41\n0\n71\n1\n"
                  "44\n%g\n%s1\nA\\Pb\n0\nENDSEC\n0\nEOF\n",
                  c.factor, c.style == 2 ? "73\n2\n" : "");
    TciCADdxfImage image;
    image.LoadFromStream(dxf);
    TciDXFBlock* model = image.CurrentLayout()->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 1);
    auto* m = dynamic_cast<TciDXFMText*>(model->GetEntity(0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->LineSpacingStyle, c.style);
    EXPECT_FALSE(m->Hyphenation);
    TciMTextFormat base;
    base.Height = 1;
    m->Layout(base, MonoRising);
    const TciMTextPlacedRun* a = RunWith(m->GetLayout(), "A");
    const TciMTextPlacedRun* b = RunWith(m->GetLayout(), "b");
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(a->Y, c.first, 1e-12);
    EXPECT_NEAR(b->Y, c.second, 1e-12);
  }
}

// The MTEXTs of a table's block ("*T...") wrap by characters; those of
// other blocks do not.
TEST(MTextLayout, TheTextsOfTableBlocksWrapByCharacters) {
  auto block = [](const std::string& name) {
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n" + (name[0] == '*' ? "1" : "0") +
           "\n10\n0\n20\n0\n30\n0\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n41\n10\n1\nabcdefghijklmn\n"
           "0\nENDBLK\n";
  };
  TciCADdxfImage image;
  image.LoadFromStream("0\nSECTION\n2\nBLOCKS\n" + block("*T1") + block("PLAIN") + "0\nENDSEC\n0\nEOF\n");
  for (const auto& [name, hyphenation] : {std::pair<const char*, bool>{"*T1", true}, {"PLAIN", false}}) {
    SCOPED_TRACE(name);
    TciDXFBlock* b = image.Converter()->BlockByName(name);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetCount(), 1);
    auto* m = dynamic_cast<TciDXFMText*>(b->GetEntity(0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Hyphenation, hyphenation);
    TciMTextFormat base;
    base.Height = 1;
    m->Layout(base, Mono);
    EXPECT_EQ(m->GetLayout().LineCount, hyphenation ? 2 : 1);
  }
}

}  // namespace cadlib
