// Texts, shapes and wipeouts through the picture: multi-line texts broken
// at their width, shapes from the shape files of shape styles, wipeouts
// hiding what lies under them (their frame drawn), extents from measured
// texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using citest::kFonts;
using citest::kWhite;

std::string Groups(const std::string& pairs) {
  std::istringstream in(pairs);
  std::string code, value, out;
  while (in >> code >> value) out += code + "\n" + value + "\n";
  return out;
}

std::string Drawing(const std::string& styles, const std::string& entities) {
  return Groups("0 SECTION 2 TABLES 0 TABLE 2 STYLE " + styles + " 0 ENDTAB 0 ENDSEC " +
                "0 SECTION 2 ENTITIES " + entities + " 0 ENDSEC 0 EOF");
}

struct Ink {
  int count = 0, top = -1, bottom = -1, left = -1, right = -1;
};

Ink InkOf(const TciRasterDevice& d) {
  Ink k;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x)
      if (d.Pixels()[std::size_t(y) * std::size_t(d.Width()) + std::size_t(x)] != kWhite) {
        ++k.count;
        if (k.top < 0) k.top = y;
        k.bottom = y;
        k.left = k.left < 0 ? x : std::min(k.left, x);
        k.right = std::max(k.right, x);
      }
  return k;
}

class TextPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kFonts / "simplex.shx")) GTEST_SKIP() << "no shipped fonts";
    fonts_ = std::make_unique<TciSHXFontList>(kFonts.string(), "simplex.shx");
  }
  // Drawn at a fixed view: one drawing unit is `scale` pixels, the origin
  // at the device's left, `originY` pixels from its top.
  Ink Render(const std::string& dxf, double scale = 4, int width = 400, int height = 300, double originY = 50) {
    TciCADdxfImage image;
    image.LoadFromStream(dxf);
    TciCADPicture pic(image, fonts_.get());
    TciRasterDevice d(width, height);
    pic.View.Scale = scale;
    pic.View.OffsetX = 10;
    pic.View.OffsetY = originY;
    pic.Draw(d);
    return InkOf(d);
  }
  std::unique_ptr<TciSHXFontList> fonts_;
};

TEST_F(TextPicture, MultiLineTextsBreakAtTheirWidth) {
  const std::string style = "0 STYLE 2 STANDARD 70 0 3 simplex.shx";
  const std::string words = "one two three four five six";
  // The contents hold blanks: their group is written whole.
  auto mtext = [&](const std::string& width) {
    const std::string head = Drawing(style, "0 MTEXT 10 0 20 0 40 5 71 1 41 " + width);
    const std::size_t end = head.rfind("0\nENDSEC\n");
    return head.substr(0, end) + "1\n" + words + "\n" + head.substr(end);
  };
  // The view maps Y up: the first line's top lies at the insertion point.
  const Ink wide = Render(mtext("0"), 2), narrow = Render(mtext("40"), 2);
  ASSERT_GT(wide.count, 0);
  ASSERT_GT(narrow.count, 0);
  // Unbroken: one line of 5-unit characters; broken at 40 units: several
  // lines, none wider than the width (plus a character's overhang).
  EXPECT_LT(wide.bottom - wide.top, 12 * 2);
  EXPECT_GT(narrow.bottom - narrow.top, 2 * 5 * 5 / 3 * 2);
  EXPECT_LE(narrow.right - narrow.left, 40 * 2 + 4);
  EXPECT_GT(wide.right - wide.left, 2 * (narrow.right - narrow.left));
}

TEST_F(TextPicture, ATextOfNegativeHeightIsDrawnAtItsSize) {
  const std::string style = "0 STYLE 2 STANDARD 70 0 3 simplex.shx";
  const Ink up = Render(Drawing(style, "0 TEXT 10 5 20 -20 40 10 1 TTTT"));
  const Ink down = Render(Drawing(style, "0 TEXT 10 5 20 -20 40 -10 1 TTTT"));
  ASSERT_GT(up.count, 0);
  EXPECT_EQ(down.count, up.count);
  EXPECT_EQ(down.top, up.top);
  EXPECT_EQ(down.bottom, up.bottom);
  EXPECT_EQ(down.left, up.left);
  EXPECT_EQ(down.right, up.right);
}

// A text without its second alignment point is laid out left-aligned on
// its base line whatever its alignment says (ezdxf writes group 72 without
// group 11 for a centred text given only its insertion point).
TEST_F(TextPicture, ATextWithoutItsSecondPointStaysLeftAligned) {
  const std::string style = "0 STYLE 2 STANDARD 70 0 3 simplex.shx";
  const Ink left = Render(Drawing(style, "0 TEXT 10 20 20 -20 40 10 1 TTTT"));
  ASSERT_GT(left.count, 0);
  for (const char* align : {"72 1", "72 2", "72 4", "73 3", "72 1 73 2"}) {
    SCOPED_TRACE(align);
    const Ink aligned = Render(Drawing(style, std::string("0 TEXT 10 20 20 -20 40 10 ") + align + " 1 TTTT"));
    EXPECT_EQ(aligned.count, left.count);
    EXPECT_EQ(aligned.left, left.left);
    EXPECT_EQ(aligned.right, left.right);
    EXPECT_EQ(aligned.top, left.top);
    EXPECT_EQ(aligned.bottom, left.bottom);
  }
}

// ezdxf writes, outside any insert, an attribute definition (constant
// when asked) of tag "TT" and value "WWWWWWWW", or a text reading "TT" in
// its place; it reports the definition's flags as it reads them.
const char kDefinitionScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000')
doc.styles.get('Standard').dxf.font = 'simplex.shx'
msp = doc.modelspace()
if sys.argv[3] == 'text':
    msp.add_text('TT', dxfattribs={'insert': (5, -20), 'height': 10})
else:
    msp.add_attdef('TT', (5, -20), 'WWWWWWWW', dxfattribs={'height': 10, 'flags': int(sys.argv[3])})
doc.saveas(out)
d = ezdxf.readfile(out)
open(report, 'w').write(' '.join(str(a.dxf.flags) for a in d.modelspace().query('ATTDEF')))
)";

// Outside inserts an attribute definition shows its tag, a constant one
// (flag 2) too: the picture's ink is the text "TT"'s.
TEST_F(TextPicture, DefinitionsOutsideInsertsShowTheirTag) {
  const citest::EzdxfMade text = citest::MakeWithEzdxf(kDefinitionScript, {"text"});
  EZDXF_MADE_OR_SKIP(text);
  const Ink tag = Render(text.dxf);
  ASSERT_GT(tag.count, 0);
  for (const char* flags : {"0", "2"}) {
    SCOPED_TRACE(flags);
    const citest::EzdxfMade made = citest::MakeWithEzdxf(kDefinitionScript, {flags});
    EZDXF_MADE_OR_SKIP(made);
    ASSERT_EQ(made.numbers, std::vector<double>{std::atof(flags)});
    const Ink shown = Render(made.dxf);
    EXPECT_EQ(shown.count, tag.count);
    EXPECT_EQ(shown.left, tag.left);
    EXPECT_EQ(shown.right, tag.right);
  }
}

// ezdxf writes a gradient hatch over (0,-40)-(40,0) named as asked; it
// reports the name as it reads it back.
const char kGradientScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2018')
h = doc.modelspace().add_hatch()
h.set_gradient((255, 0, 0), (0, 0, 255), name='LINEAR')
h.gradient.name = sys.argv[3]
h.paths.add_polyline_path([(0, -40), (40, -40), (40, 0), (0, 0)], is_closed=True)
doc.saveas(out)
g = ezdxf.readfile(out).modelspace().query('HATCH')[0].gradient
open(report, 'w').write('%d' % int(g.name == sys.argv[3]))
)";

// A gradient of a name the library does not know draws no ramp; a linear
// one of the same area fills it.
TEST_F(TextPicture, AGradientOfAnUnknownNameDrawsNoRamp) {
  for (const char* name : {"LINEAR", "NOSUCHRAMP"}) {
    SCOPED_TRACE(name);
    const citest::EzdxfMade made = citest::MakeWithEzdxf(kGradientScript, {name});
    EZDXF_MADE_OR_SKIP(made);
    ASSERT_EQ(made.numbers, std::vector<double>{1});
    const Ink ink = Render(made.dxf);
    if (std::string(name) == "LINEAR") {
      EXPECT_GT(ink.count, 100 * 100);
    } else {
      EXPECT_EQ(ink.count, 0);
    }
  }
}

// ezdxf writes an ANSI31 hatch over (0,-40)-(40,0) on a layer of the line
// type asked for; it reports the layer's line type as it reads it.
const char kPatternLayerScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2018', setup=True)
doc.layers.add('L', linetype=sys.argv[3])
h = doc.modelspace().add_hatch(dxfattribs={'layer': 'L'})
h.set_pattern_fill('ANSI31', scale=2)
h.paths.add_polyline_path([(0, -40), (40, -40), (40, 0), (0, 0)], is_closed=True)
doc.saveas(out)
d = ezdxf.readfile(out)
open(report, 'w').write('%d' % int(d.layers.get('L').dxf.linetype == sys.argv[3]))
)";

// A hatch's pattern lines are drawn solid on a dashed layer as on a
// continuous one: the same ink.
TEST_F(TextPicture, PatternLinesAreSolidWhateverTheLineType) {
  std::vector<int> inks;
  for (const char* type : {"Continuous", "DASHED"}) {
    SCOPED_TRACE(type);
    const citest::EzdxfMade made = citest::MakeWithEzdxf(kPatternLayerScript, {type});
    EZDXF_MADE_OR_SKIP(made);
    ASSERT_EQ(made.numbers, std::vector<double>{1});
    inks.push_back(Render(made.dxf).count);
  }
  ASSERT_GT(inks[0], 300);
  EXPECT_EQ(inks[1], inks[0]);
}

TEST_F(TextPicture, UnderlineSwitchesOfAPlainTextDrawTheLine) {
  const std::string style = "0 STYLE 2 STANDARD 70 0 3 simplex.shx";
  const Ink plain = Render(Drawing(style, "0 TEXT 10 5 20 -20 40 10 1 TTTT"));
  const Ink underlined = Render(Drawing(style, "0 TEXT 10 5 20 -20 40 10 1 %%uTTTT%%u"));
  ASSERT_GT(plain.count, 0);
  // The same letters and a line under them, as wide as they are.
  EXPECT_GT(underlined.count, plain.count + (plain.right - plain.left) / 2);
  EXPECT_GT(underlined.bottom, plain.bottom);
  EXPECT_NEAR(underlined.right - underlined.left, plain.right - plain.left, 10);
}

TEST_F(TextPicture, ShapesComeFromTheShapeFilesOfShapeStyles) {
  const std::string styles = "0 STYLE 2 STANDARD 70 0 3 simplex.shx 0 STYLE 2 SHAPES 70 1 3 ciShapes.shx";
  if (!fs::exists(kFonts / "ciShapes.shx")) GTEST_SKIP() << "no shipped shape file";
  // Without a shape style the shape is nowhere (first: the font list
  // keeps the shape files it was given).
  const Ink noStyle = Render(Drawing("0 STYLE 2 STANDARD 70 0 3 simplex.shx", "0 SHAPE 10 20 20 -20 40 2 2 SQUARE"));
  const Ink square = Render(Drawing(styles, "0 SHAPE 10 20 20 -20 40 2 2 SQUARE"));
  const Ink missing = Render(Drawing(styles, "0 SHAPE 10 20 20 -20 40 2 2 NO_SUCH_SHAPE"));
  EXPECT_GT(square.count, 20);
  EXPECT_EQ(missing.count, 0);
  EXPECT_EQ(noStyle.count, 0);
  // Twice the size, twice as large.
  const Ink big = Render(Drawing(styles, "0 SHAPE 10 20 20 -20 40 4 2 SQUARE"));
  EXPECT_NEAR(double(big.right - big.left), 2.0 * double(square.right - square.left), 3);
}

TEST_F(TextPicture, AWipeoutHidesWhatLiesUnderIt) {
  const std::string style = "0 STYLE 2 STANDARD 70 0 3 simplex.shx";
  const std::string line = "0 LINE 10 0 20 -10 11 80 21 -10 ";
  // A 20 x 20 square over the middle of the line.
  const std::string wipeout =
      "0 WIPEOUT 10 30 20 -20 11 20 21 0 12 0 22 20 13 1 23 1 71 1 91 2 14 -0.5 24 -0.5 14 0.5 24 0.5";
  const Ink bare = Render(Drawing(style, line)), covered = Render(Drawing(style, line + wipeout));
  const Ink frame = Render(Drawing(style, wipeout));
  ASSERT_GT(bare.count, 300);
  ASSERT_GT(frame.count, 300);
  // What is left of the line outside the square, and the square's frame
  // (the two crossings of frame and line counted once).
  EXPECT_NEAR(double(covered.count), double(bare.count) * 60 / 80 + double(frame.count), 12);
}

TEST_F(TextPicture, APictureMeasuresTheTextsInTheirFonts) {
  // A right-aligned text reaches left of its alignment point by its width
  // in the font: ten W, each wider than half the height.
  TciCADdxfImage image;
  image.LoadFromStream(Drawing("0 STYLE 2 STANDARD 70 0 3 simplex.shx",
                               "0 TEXT 10 0 20 0 11 100 21 0 40 10 72 2 1 WWWWWWWWWW "
                               "0 MTEXT 10 0 20 50 40 10 71 3 1 WWWWWWWWWW"));
  TciDXFBlock* model = image.Converter()->GetLayout(0)->GetPaperSpaceBlock();
  auto* t = dynamic_cast<TciDXFText*>(model->GetEntity(0));
  auto* m = dynamic_cast<TciDXFMText*>(model->GetEntity(1));
  ASSERT_TRUE(t && m);
  EXPECT_FALSE(t->IsMeasured());
  TciCADPicture pic(image, fonts_.get());
  ASSERT_TRUE(t->IsMeasured());
  ASSERT_TRUE(m->IsLaidOut());
  EXPECT_LT(t->GetBox().Left, 100 - 10 * 5);
  EXPECT_NEAR(t->GetBox().Right, 100, 1e-9);
  EXPECT_NEAR(t->GetBox().Top, 10, 1e-6);  // a capital's height is the text's
  // The same characters in the same font as a top-right multi-line text.
  EXPECT_NEAR(m->GetBox().Right, 0, 1e-9);
  EXPECT_NEAR(m->GetBox().Left, t->GetBox().Left - 100, 1e-6);
  EXPECT_NEAR(m->GetBox().Top, 50, 1e-6);
}

// A text whose font would be under 2 pixels high (1.6 times its height at
// the scale rounds to 1) is its extents filled: a solid box as wide as the
// text drawn large shows it at that scale. A zero width factor draws
// nothing.
TEST_F(TextPicture, TextsUnderTwoPixelsAreFilledBoxesAndZeroWidthDrawsNothing) {
  const std::string style = "0 STYLE 2 STANDARD 70 0 3 simplex.shx";
  auto text = [&](const std::string& factor) {
    return Drawing(style, "0 TEXT 8 0 10 0 20 0 30 0 40 1 41 " + factor + " 1 WMWMWMWMWMWMWMWMWMWM");
  };
  const Ink box = Render(text("1"), 0.9);  // 1.44 pixels: a box
  ASSERT_GT(box.count, 0);
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  EXPECT_EQ(box.count, w * h) << "solid";
  EXPECT_LE(h, 3);
  const Ink large = Render(text("1"), 9);
  EXPECT_NEAR(w, (large.right - large.left + 1) * 0.1, 2.5);
  // Drawn large, from its outlines: strokes with gaps between them.
  EXPECT_LT(large.count, (large.right - large.left + 1) * (large.bottom - large.top + 1) / 2);
  EXPECT_EQ(Render(text("0"), 9).count, 0);
}


// Damaged UTF-8 in a drawing that says its texts are UTF-8: the text is
// measured and drawn as the same characters, a byte that starts no valid
// sequence standing for the character of its value. Each damaged text
// draws as its characters written as proper UTF-8 do, and its measured box
// is theirs.
TEST_F(TextPicture, DamagedUtf8IsMeasuredAndDrawnAsTheSameCharacters) {
  struct Case {
    const char* bytes;
    std::u16string chars;
  };
  const Case cases[] = {
      {"A\xB0" "B", u"A\u00B0B"},                     // a lone continuation byte
      {"A\xC3", u"A\u00C3"},                          // cut at the end
      {"A\xC3" "B", u"A\u00C3B"},                     // no continuation
      {"A\xE2\x82" "B", u"A\u00E2\u0082B"},           // three bytes cut short
      {"A\xC0\xAF" "B", u"A\u00C0\u00AFB"},           // a longer form than needed
      {"A\xED\xA0\x80" "B", u"A\u00ED\u00A0\u0080B"},  // a surrogate half
      {"A\xF4\x90\x80\x80" "B", u"A\u00F4\u0090\u0080\u0080B"},  // past U+10FFFF
      {"A\xF8\x88" "B", u"A\u00F8\u0088B"},           // no such lead byte
      {"A\xC3\xA9\xE2\x82\xAC" "B", u"A\u00E9\u20ACB"},  // proper UTF-8 between them
  };
  auto utf8 = [](const std::u16string& w) {
    std::string o;
    for (char16_t ch : w) {
      const uint32_t c = ch;
      if (c < 0x80) o += char(c);
      else if (c < 0x800) o += char(0xC0 | (c >> 6)), o += char(0x80 | (c & 0x3F));
      else o += char(0xE0 | (c >> 12)), o += char(0x80 | ((c >> 6) & 0x3F)), o += char(0x80 | (c & 0x3F));
    }
    return o;
  };
  auto drawing = [](const std::string& text) {
    return Groups("0 SECTION 2 HEADER 9 $ACADVER 1 AC1021 0 ENDSEC") +
           Drawing("0 STYLE 2 STANDARD 70 0 3 simplex.shx", "0 TEXT 10 0 20 0 40 10 1 " + text);
  };
  auto measured = [&](const std::string& text) {
    TciCADdxfImage image;
    image.LoadFromStream(drawing(text));
    TciCADPicture pic(image, fonts_.get());
    return image.Converter()->GetLayout(0)->GetPaperSpaceBlock()->GetEntity(0)->GetBox();
  };
  auto pixels = [&](const std::string& text) {
    TciCADdxfImage image;
    image.LoadFromStream(drawing(text));
    TciCADPicture pic(image, fonts_.get());
    TciRasterDevice d(400, 100);
    pic.View.Scale = 4;
    pic.View.OffsetX = 10;
    pic.View.OffsetY = 80;
    pic.Draw(d);
    return d.Pixels();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_TRUE(Utf8ToWide(c.bytes) == c.chars);
    const std::string proper = utf8(c.chars);
    const TFRect a = measured(c.bytes), b = measured(proper);
    EXPECT_NEAR(a.Left, b.Left, 1e-9);
    EXPECT_NEAR(a.Right, b.Right, 1e-9);
    EXPECT_GT(a.Right - a.Left, 10);
    EXPECT_TRUE(pixels(c.bytes) == pixels(proper));
  }
}

// A line (0, 0) - (10, 10) and the shape SQUARE of ciShapes.shx, size
// 2, at (20, 20).
const char kShapeExtentsScript[] = R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
doc.styles.new('SHAPES', dxfattribs={'font': 'ciShapes.shx', 'flags': 1})
msp = doc.modelspace()
msp.add_line((0, 0), (10, 10))
msp.add_shape('SQUARE', (20, 20), 2)
doc.saveas(sys.argv[1])
)";

// A shape counts for the layout's extents with its strokes, not only its
// point, once the picture has measured the drawing in its fonts: the box
// reaches past (20, 20) by the square's size; the picture's box too, and
// the square's ink lies inside the picture.
TEST(ShapeExtents, AShapesStrokesWidenTheLayoutAndThePicture) {
  if (!fs::exists(kFonts / "ciShapes.shx")) GTEST_SKIP() << "no shipped shape file";
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kShapeExtentsScript);
  EZDXF_MADE_OR_SKIP(made);
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  TciSHXFontList fonts(kFonts.string(), "simplex.shx");
  TciCADPicture pic(image, &fonts);
  for (const TFRect& box : {image.CurrentLayout()->GetBox(), pic.LayoutBox()}) {
    EXPECT_NEAR(box.Left, 0, 1e-9);
    EXPECT_NEAR(box.Bottom, 0, 1e-9);
    EXPECT_GT(box.Right, 21);
    EXPECT_GT(box.Top, 21);
    EXPECT_LT(box.Right, 25);
    EXPECT_LT(box.Top, 25);
  }
  // Drawn fitted without a border: the square's far sides reach the
  // device's right and top edges.
  pic.SetIsWithoutBorder(true);
  TciRasterDevice d(200, 200);
  pic.DrawFitted(d);
  int right = 0, top = 0;
  for (int k = 0; k < 200; ++k) {
    for (int x = 190; x < 200; ++x) right += d.GetPixel(x, k) != kWhite;
    for (int y = 0; y < 10; ++y) top += d.GetPixel(k, y) != kWhite;
  }
  EXPECT_GT(right, 0);
  EXPECT_GT(top, 0);
}


// ezdxf writes, outside any insert, an MTEXT of height 5 at (5,-20) whose
// contents are the argument; it reports, for each word of the contents
// as it reads them, the colour index and the length of the word.
const char kMTextCodesScript[] = R"(
import sys, ezdxf
from ezdxf.tools.text import MTextParser, TokenType
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000')
doc.styles.get('Standard').dxf.font = 'simplex.shx'
doc.modelspace().add_mtext(sys.argv[3], dxfattribs={'insert': (5, -20), 'char_height': 5})
doc.saveas(out)
m = ezdxf.readfile(out).modelspace().query('MTEXT')[0]
words = [t for t in MTextParser(m.text) if t.type == TokenType.WORD]
open(report, 'w').write(' '.join('%d %d' % (t.ctx.aci, len(t.data)) for t in words))
)";

// The picture of an MTEXT made by ezdxf; `numbers` gets what ezdxf reports.
struct MTextShot {
  Ink ink;
  int red = 0;
  std::vector<double> numbers;
  bool skipped = false;
};

// MTEXT format codes on the picture: run colours, italic shape-font runs
// slanted, switches whose ";" is no text, a font name that ends at the
// next code, a tab that reaches a hanging indent.
TEST_F(TextPicture, MTextFormatCodesShowOnThePicture) {
  auto shot = [&](const std::string& contents) {
    MTextShot s;
    const citest::EzdxfMade made = citest::MakeWithEzdxf(kMTextCodesScript, {contents});
    if (made.skipped) {
      s.skipped = true;
      return s;
    }
    EXPECT_TRUE(made.why.empty()) << made.why;
    s.numbers = made.numbers;
    TciCADdxfImage image;
    image.LoadFromStream(made.dxf);
    TciCADPicture pic(image, fonts_.get());
    TciRasterDevice d(400, 300);
    pic.View.Scale = 4;
    pic.View.OffsetX = 10;
    pic.View.OffsetY = 50;
    pic.Draw(d);
    s.ink = InkOf(d);
    for (uint32_t p : d.Pixels()) s.red += (p & 0xFFFFFF) == 0xFF0000;
    return s;
  };
  // "\C1" colours its run red; the run after the group keeps the pen.
  const MTextShot coloured = shot("{\\C1;WWWW}WWWW");
  if (coloured.skipped) GTEST_SKIP() << "python3-ezdxf missing";
  ASSERT_EQ(coloured.numbers, (std::vector<double>{1, 4, 7, 4}));
  EXPECT_GT(coloured.red, 50);
  EXPECT_LT(coloured.red, coloured.ink.count - 50);
  // Italic slants a shape-font run: the same letters reach further right.
  const MTextShot upright = shot("WWWW"), italic = shot("\\I1;WWWW");
  ASSERT_GT(upright.ink.count, 0);
  EXPECT_GT(italic.ink.right - italic.ink.left, upright.ink.right - upright.ink.left + 2);
  EXPECT_EQ(italic.ink.bottom - italic.ink.top, upright.ink.bottom - upright.ink.top);
  // "\L;" and "\O;": the ";" ends the code and draws nothing.
  for (const char* code : {"\\L", "\\O"}) {
    SCOPED_TRACE(code);
    const MTextShot bare = shot(std::string(code) + "WW"), ended = shot(std::string(code) + ";WW");
    ASSERT_GT(bare.ink.count, 0);
    EXPECT_EQ(ended.ink.count, bare.ink.count);
    EXPECT_EQ(ended.ink.right, bare.ink.right);
  }
  // A font name ends at the backslash of the next code: the height code
  // after it holds.
  const MTextShot small = shot("\\H2;WW"), fontThenSmall = shot("\\Fsimplex\\H2;WW");
  ASSERT_GT(small.ink.count, 0);
  EXPECT_EQ(fontThenSmall.ink.bottom - fontThenSmall.ink.top, small.ink.bottom - small.ink.top);
  EXPECT_LT(fontThenSmall.ink.right - fontThenSmall.ink.left, upright.ink.right - upright.ink.left);
  // A hanging indent of 10: a tab on the first line goes to 10, where the
  // paragraph's second line starts.
  const MTextShot tab = shot("\\pi-10,l10;I^IW"), below = shot("\\pi-10,l10;I^JW");
  ASSERT_GT(below.ink.count, 0);
  EXPECT_EQ(tab.ink.right, below.ink.right);
}


// ezdxf writes a polyline of width 2 from (0,-20) to (80,-20) of the line
// type asked for at a line-type scale of 10; it reports the line type's
// pattern length and its dashes and gaps as it reads them.
const char kWideDashedScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000', setup=True)
doc.modelspace().add_lwpolyline([(0, -20, 2, 2, 0), (80, -20, 2, 2, 0)], format='xyseb',
                                dxfattribs={'linetype': sys.argv[3], 'ltscale': 10})
doc.saveas(out)
d = ezdxf.readfile(out)
p = d.modelspace().query('LWPOLYLINE')[0]
tags = d.linetypes.get(p.dxf.linetype).pattern_tags.tags
open(report, 'w').write(' '.join('%r' % t.value for t in tags if t.code in (40, 49)))
)";

// A wide polyline under a dashed line type is a dashed band: gaps the
// solid band does not have, as long in all as the pattern's gaps.
TEST_F(TextPicture, AWidePolylineIsDashedByItsLineType) {
  const citest::EzdxfMade solid = citest::MakeWithEzdxf(kWideDashedScript, {"Continuous"});
  EZDXF_MADE_OR_SKIP(solid);
  const citest::EzdxfMade dashed = citest::MakeWithEzdxf(kWideDashedScript, {"DASHED"});
  EZDXF_MADE_OR_SKIP(dashed);
  // A dash and a gap.
  ASSERT_EQ(dashed.numbers.size(), 3u);
  ASSERT_GT(dashed.numbers[1], 0);
  ASSERT_LT(dashed.numbers[2], 0);
  const double inked = dashed.numbers[1] / dashed.numbers[0];
  const Ink band = Render(solid.dxf), gaps = Render(dashed.dxf);
  ASSERT_GT(band.count, 80 * 4 * 6);
  // The band keeps the dashes' share of its ink, and its reach.
  EXPECT_NEAR(double(gaps.count) / band.count, inked, 0.04);
  EXPECT_EQ(gaps.top, band.top);
  EXPECT_EQ(gaps.bottom, band.bottom);
}

}  // namespace
}  // namespace cadlib
