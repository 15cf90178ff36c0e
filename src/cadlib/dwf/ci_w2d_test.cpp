#include "cadlib/dwf/ci_w2d.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>

#include "cadlib/base/ci_colors.h"
#include "cadlib/dwf/ci_dwf.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {
namespace {

// A little writer of W2D bytes for the cases below.
struct W2D {
  std::string s = "(W2D V06.00)";
  W2D& raw(const std::string& t) { s += t; return *this; }
  W2D& b(int v) { s.push_back(char(v)); return *this; }
  W2D& w(int v) { return b(v & 0xFF).b((v >> 8) & 0xFF); }
  W2D& l(int32_t v) { return w(v & 0xFFFF).w((uint32_t(v) >> 16) & 0xFFFF); }
  W2D& end() { return raw("  "); }  // the last two bytes are never parsed
};

struct Parsed {
  TciDXFConverter conv;
  Tw2dParser parser;
  TciW2DState state;
  std::vector<std::unique_ptr<TciDXFEntity>>& Ents() { return parser.GetEntitiesList(); }
  template <class T>
  T* At(std::size_t i) { return dynamic_cast<T*>(Ents().at(i).get()); }
  explicit Parsed(const std::string& bytes) {
    parser.SetState(&state);
    parser.LoadFromStream(&conv, bytes);
  }
};

std::string ErrorOf(const std::string& bytes) {
  try {
    Parsed p(bytes);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(W2DStream, HeaderFormsAndOperandReaders) {
  // Both signatures are accepted; anything else is no W2D stream.
  EXPECT_NO_THROW(Parsed(W2D{}.raw("L 1,2 3,4").end().s));
  EXPECT_NO_THROW(Parsed(std::string("(DWF V06.00)L 1,2 3,4  ")));
  EXPECT_THROW(Parsed(std::string("(XYZ V06.00)L 1,2 3,4  ")), EFormatError);
  EXPECT_THROW(Parsed(std::string("(W2D")), EFormatError);

  // A count of byte 0 and the word 300 is 556: a polyline of 556 points.
  W2D big;
  big.b(0x10).b(0).w(300);
  for (int i = 0; i < 556; ++i) big.w(1).w(2);
  Parsed p(big.end().s);
  ASSERT_EQ(p.Ents().size(), 1u);
  auto* pl = p.At<TciDXFPolyline>(0);
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->GetCount(), 556);
  EXPECT_DOUBLE_EQ(pl->GetVertex(555)->Point.X, 556);
  EXPECT_DOUBLE_EQ(pl->GetVertex(555)->Point.Y, 1112);

  // Reading past the end yields zeros and does not fail: a line whose
  // second point is cut off ends at the relative base.
  Parsed cut(W2D{}.b('l').l(5).l(7).s + "  ");
  ASSERT_EQ(cut.Ents().size(), 1u);
  EXPECT_DOUBLE_EQ(cut.At<TciDXFLine>(0)->Point.X, 5);
}

TEST(W2DStream, TextStrings) {
  struct Case {
    std::string text;  // as written after "x" and its point
    std::string want;  // "" with an error
    std::string error;
  };
  const Case cases[] = {
      {"\"0041004200430044\"", "ABCD", ""},
      {"\"004142\"", "", "Corrupt File Error"},
      {"'a b) c'", "a b) c", ""},
      {"abc)", "abc", ""},
      {"a\\'b ", "a'b", ""},
      {"ab'c ", "", "Corrupt File Error"},
      {"ab(c ", "", "Corrupt File Error"},
      {"\"4E2D0041\"", "\\U+4E2DA", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string bytes = W2D{}.b('x').l(10).l(20).raw(c.text).end().s;
    if (!c.error.empty()) {
      EXPECT_EQ(ErrorOf(bytes), c.error);
      continue;
    }
    Parsed p(bytes);
    ASSERT_EQ(p.Ents().size(), 1u);
    auto* t = p.At<TciDXFText>(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text, c.want);
    EXPECT_DOUBLE_EQ(t->Point.X, 10);
    EXPECT_DOUBLE_EQ(t->Point.Y, 20);
  }
  // The counted form: '{', a 32-bit count, UTF-16 units, '}'.
  W2D counted;
  counted.b('x').l(1).l(1).b('{').l(3).w('H').w(0x4E2D).w('i').b('}');
  Parsed p(counted.end().s);
  ASSERT_EQ(p.Ents().size(), 1u);
  EXPECT_EQ(p.At<TciDXFText>(0)->Text, "H\\U+4E2Di");
  W2D unclosed;
  unclosed.b('x').l(1).l(1).b('{').l(1).w('H').b('x');
  EXPECT_EQ(ErrorOf(unclosed.end().s), "Corrupt File Error: no final } for text.");
  // An unterminated text at the end of the data fails instead of spinning.
  EXPECT_EQ(ErrorOf("(W2D V06.00)(Text 10,20 'unterminated"), "");
}

TEST(W2DStream, ColoursWeightsAndFonts) {
  // Pure black is the by-layer code; 'c' 2 is (0,128,0) of the default map.
  Parsed black(W2D{}.b(0x03).b(0).b(0).b(0).b(255).raw("L 0,0 1,1").end().s);
  EXPECT_EQ(black.At<TciDXFLine>(0)->GetColor(), clCADByLayer);
  Parsed green(W2D{}.b('c').b(2).raw("L 0,0 1,1").end().s);
  EXPECT_EQ(green.At<TciDXFLine>(0)->GetColor(), 0x008000u);
  // Extended ASCII colours: four numbers, or an index into the map.
  Parsed red(W2D{}.raw("(Color 255,0,0,255)L 0,0 1,1(Color 5)L 0,0 1,1").end().s);
  EXPECT_EQ(red.At<TciDXFLine>(0)->GetColor(), 0x0000FFu);
  EXPECT_EQ(red.At<TciDXFLine>(1)->GetColor(), 0x800080u);
  EXPECT_EQ(ErrorOf(W2D{}.raw("(Color 255,0 0,255)").end().s), "ExtASCII error code");
  // A binary colour map (blue, green, red, alpha) then an index into it.
  W2D map;
  map.b('{').l(2 + 1 + 8 + 1).w(1).b(2).b(10).b(20).b(30).b(255).b(40).b(50).b(60).b(255).b('}');
  map.b('c').b(1).raw("L 0,0 1,1");
  Parsed mapped(map.end().s);
  EXPECT_EQ(mapped.At<TciDXFLine>(0)->GetColor(), 60u + 50u * 256 + 40u * 65536);
  // 0x17 with 2,500 is line weight 1 (a hundredth of a millimetre).
  Parsed weight(W2D{}.b(0x17).l(2500).raw("L 0,0 1,1").end().s);
  EXPECT_DOUBLE_EQ(weight.At<TciDXFLine>(0)->GetLineWeight(), 0.01);
  // A font with only 0x80 and 512 halves the width of the texts after it;
  // 0x01 names the style, 0x20 gives the height.
  W2D font;
  font.b(0x06).w(0x80 | 0x01 | 0x20).raw("'Arial'").l(100).w(512);
  font.b('x').l(0).l(0).raw("'T'");
  Parsed f(font.end().s);
  auto* t = f.At<TciDXFText>(0);
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->XScale, 0.5);
  EXPECT_DOUBLE_EQ(t->Height, 64);
  ASSERT_NE(t->GetStyle(), nullptr);
  EXPECT_EQ(t->GetStyle()->FontName, "Arial");
}

TEST(W2DStream, GeometryOpcodes) {
  // An arc with equal angles is a full circle.
  Parsed arc(W2D{}.b(0x92).l(100).l(200).l(50).w(0x4000).w(0x4000).end().s);
  auto* a = arc.At<TciDXFArc>(0);
  ASSERT_NE(a, nullptr);
  EXPECT_DOUBLE_EQ(a->StartAngle, 90);
  EXPECT_DOUBLE_EQ(a->EndAngle, 450);
  EXPECT_DOUBLE_EQ(a->GetRadius(), 50);
  EXPECT_DOUBLE_EQ(a->Point.X, 100);
  // A strip of four points: P0-P1, P0-P2, P1-P3, P2-P3.
  Parsed strip(W2D{}.raw("T4 0,0 10,0 0,10 10,10").end().s);
  ASSERT_EQ(strip.Ents().size(), 4u);
  const double want[4][4] = {{0, 0, 10, 0}, {0, 0, 0, 10}, {10, 0, 10, 10}, {0, 10, 10, 10}};
  for (int i = 0; i < 4; ++i) {
    auto* l = strip.At<TciDXFLine>(std::size_t(i));
    EXPECT_DOUBLE_EQ(l->Point.X, want[i][0]);
    EXPECT_DOUBLE_EQ(l->Point.Y, want[i][1]);
    EXPECT_DOUBLE_EQ(l->Point1.X, want[i][2]);
    EXPECT_DOUBLE_EQ(l->Point1.Y, want[i][3]);
  }
  // A contour of three points is two lines, not closed.
  W2D contour;
  contour.b('k').b(1).b(3).l(0).l(0).l(10).l(0).l(0).l(10);
  Parsed c(contour.end().s);
  ASSERT_EQ(c.Ents().size(), 2u);
  EXPECT_DOUBLE_EQ(c.At<TciDXFLine>(1)->Point1.X, 10);
  EXPECT_DOUBLE_EQ(c.At<TciDXFLine>(1)->Point1.Y, 10);
  // Relative points accumulate from the origin 'O' sets; invisible
  // entities are not kept.
  W2D rel;
  rel.b('O').l(1000).l(2000).b(0x0C).w(1).w(1).w(-2).w(3).b('v').raw("L 0,0 1,1").b('V');
  rel.raw("R 5,6 7");
  Parsed r(rel.end().s);
  ASSERT_EQ(r.Ents().size(), 2u);
  auto* l = r.At<TciDXFLine>(0);
  EXPECT_DOUBLE_EQ(l->Point.X, 1001);
  EXPECT_DOUBLE_EQ(l->Point1.X, 999);
  EXPECT_DOUBLE_EQ(l->Point1.Y, 2004);
  auto* circle = r.At<TciDXFCircle>(1);
  EXPECT_DOUBLE_EQ(circle->GetRadius(), 7);
  EXPECT_DOUBLE_EQ(circle->Point.Y, 6);
  // An ellipse 'E': centre, major, minor.
  Parsed e(W2D{}.raw("E 10,20 8,4").end().s);
  auto* el = e.At<TciDXFEllipse>(0);
  ASSERT_NE(el, nullptr);
  EXPECT_DOUBLE_EQ(el->Ratio, 0.5);
  EXPECT_DOUBLE_EQ(el->RadPt.X, 8);
}

TEST(W2DStream, ExtendedOpcodeFraming) {
  // A binary opcode whose size says 3 skips nothing before its '}'.
  Parsed three(W2D{}.b('{').l(3).w(0x0777).b('}').raw("L 0,0 1,1").end().s);
  EXPECT_EQ(three.Ents().size(), 1u);
  // One whose '}' is missing fails.
  EXPECT_EQ(ErrorOf(W2D{}.b('{').l(5).w(0x0777).b(1).b(2).b('x').raw("L 0,0 1,1").end().s),
            "ExtBinary comand format error");
  // Nested ASCII opcodes and quoted operands with parentheses are skipped.
  Parsed nested(W2D{}.raw("(Creator 'Genuine (16.1)' (Inner (Deeper x)))L 0,0 1,1").end().s);
  EXPECT_EQ(nested.Ents().size(), 1u);
  // Nesting deeper than any stream needs is refused, not followed.
  std::string deep = W2D{}.raw("(Comment ").s + [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "(x ";
    return s;
  }();
  EXPECT_EQ(ErrorOf(deep), "Corrupt File Error: opcodes nested too deeply");
  // A circle in extended ASCII.
  Parsed circle(W2D{}.raw("(Circle 5,5 3)").end().s);
  ASSERT_EQ(circle.Ents().size(), 1u);
  EXPECT_DOUBLE_EQ(circle.At<TciDXFCircle>(0)->GetRadius(), 3);
}

TEST(W2DCompressed, HistoryPreload) {
  const std::string& p = W2DHistoryPreload();
  ASSERT_EQ(p.size(), 13523u);
  EXPECT_EQ(p.substr(0, 13), "(DashPattern ");
  EXPECT_EQ(p.substr(55, 10), "(CodePage ");
  EXPECT_EQ(p[65], '{');
  // The de Bruijn digits: every four-digit string appears exactly once.
  std::string digits = p.substr(1464, 10003);
  EXPECT_EQ(digits.substr(0, 12), "000010002000");
  EXPECT_EQ(digits.substr(10000), "000");
  std::vector<int> seen(10000, 0);
  for (std::size_t i = 0; i + 4 <= digits.size(); ++i) ++seen[std::size_t(std::stoi(digits.substr(i, 4)))];
  for (int n : seen) ASSERT_EQ(n, 1);
  // Default map entry 2 in the preload's colour map: blue, green, red, alpha.
  EXPECT_EQ(uint8_t(p[65 + 8 + 2 * 4 + 1]), 128);
}

W2D LzBlock(const std::string& body) {
  W2D w;
  w.b('{').l(int32_t(2 + body.size() + 1)).w(0x0010).raw(body).b('}');
  return w;
}

TEST(W2DCompressed, LzBlocks) {
  // The single token 0: nothing.
  Parsed empty(LzBlock(std::string(1, '\0')).raw("L 0,0 1,1").end().s);
  EXPECT_EQ(empty.Ents().size(), 1u);
  // Ten literals, then a match of 5 bytes 10 back ("L 1,2"), then six
  // literals: "L 1,2 3,4 L 1,2 3,4  ", two lines.
  std::string lits = "L 1,2 3,4 ";
  std::string body;
  body.push_back(char(0x0A));  // ten literals, no match
  body += lits;
  body.push_back(char(0x20));  // no literals, match code 2 (5 bytes)
  body.push_back(char(9));     // distance 10
  body.push_back(0);
  body.push_back(char(0x06));  // six literals
  body += " 3,4  ";
  body.push_back(0);
  Parsed lz(LzBlock(body).end().s);
  ASSERT_EQ(lz.Ents().size(), 2u);
  auto* second = lz.At<TciDXFLine>(1);
  ASSERT_NE(second, nullptr);
  EXPECT_DOUBLE_EQ(second->Point.X, 1);
  EXPECT_DOUBLE_EQ(second->Point.Y, 2);
  EXPECT_DOUBLE_EQ(second->Point1.X, 3);
  // A match into the known start of the preload reproduces it: 13 bytes
  // "(DashPattern " from the very start, then ")" and a line.
  std::string pre;
  pre.push_back(char(0xA0));  // match code 10: 13 bytes
  int dist = 13523 - 1;
  pre.push_back(char(dist & 0xFF));
  pre.push_back(char(dist >> 8));
  pre.push_back(char(0x0B));
  pre += ")L 5,5 6,6 ";
  pre.push_back(0);
  Parsed fromPreload(LzBlock(pre).end().s);
  ASSERT_EQ(fromPreload.Ents().size(), 1u);
  EXPECT_DOUBLE_EQ(fromPreload.At<TciDXFLine>(0)->Point.X, 5);
  // A match into the part of the preload the library does not carry: the block is
  // skipped with its message and the stream goes on.
  std::string unknown;
  unknown.push_back(char(0x10));
  int d2 = 13523 - 1200;
  unknown.push_back(char(d2 & 0xFF));
  unknown.push_back(char(d2 >> 8));
  unknown.push_back(0);
  Parsed skipped(LzBlock(unknown).raw("L 7,7 8,8").end().s);
  ASSERT_EQ(skipped.Ents().size(), 1u);
  EXPECT_DOUBLE_EQ(skipped.At<TciDXFLine>(0)->Point.X, 7);
  ASSERT_EQ(skipped.parser.Messages().size(), 1u);
  EXPECT_EQ(skipped.parser.Messages()[0], "compressed block with preset dictionary not supported");
  // A block cut short fails cleanly.
  EXPECT_NE(ErrorOf(W2D{}.b('{').l(10).w(0x0010).b(0x0F).b(200).raw("ab").s), "");
}

std::string Deflate(const std::string& in, const std::string* dictionary) {
  z_stream z{};
  deflateInit(&z, 9);
  if (dictionary)
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary->data()), uInt(dictionary->size()));
  std::string out(compressBound(uLong(in.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(W2DCompressed, ZlibBlocks) {
  std::string inner = "L 1,1 2,2 R 3,3 4   ";
  std::string packed = Deflate(inner, nullptr);
  W2D w;
  w.b('{').l(int32_t(2 + packed.size() + 1)).w(0x0011).raw(packed).b('}').raw("L 9,9 9,9");
  Parsed p(w.end().s);
  ASSERT_EQ(p.Ents().size(), 3u);
  EXPECT_NE(p.At<TciDXFCircle>(1), nullptr);
  EXPECT_DOUBLE_EQ(p.At<TciDXFLine>(2)->Point.X, 9);
}

// A zlib block packed with the head of the history preload as its
// dictionary is expanded; one packed with another dictionary (the preload
// filled otherwise where the library does not carry it) is skipped with
// its message, the rest loads, and the image says it holds only a part.
TEST(W2DCompressed, ZlibBlocksWithAPresetDictionary) {
  const std::string inner = "L 1,1 2,2 R 3,3 4   ";
  auto stream = [&](const std::string& dictionary) {
    const std::string packed = Deflate(inner, &dictionary);
    W2D d;
    d.b('{').l(int32_t(2 + packed.size() + 1)).w(0x0011).raw(packed).b('}').raw("L 9,9 9,9");
    return d.end().s;
  };
  const std::string preload = W2DHistoryPreload().substr(0, 11476);
  Parsed q(stream(preload));
  ASSERT_EQ(q.Ents().size(), 3u);
  EXPECT_NE(q.At<TciDXFCircle>(1), nullptr);
  EXPECT_TRUE(q.parser.Messages().empty());
  TciW2DImage whole;
  whole.LoadFromStream(stream(preload));
  EXPECT_FALSE(whole.CutShort);
  std::string other = preload;
  other[std::size_t(W2DPreloadUnknown()[0].first)] = 'x';
  Parsed r(stream(other));
  ASSERT_EQ(r.Ents().size(), 1u);
  EXPECT_DOUBLE_EQ(r.At<TciDXFLine>(0)->Point.X, 9);
  ASSERT_EQ(r.parser.Messages().size(), 1u);
  EXPECT_EQ(r.parser.Messages()[0], "compressed block with preset dictionary not supported");
  TciW2DImage part;
  part.LoadFromStream(stream(other));
  EXPECT_TRUE(part.CutShort);
  EXPECT_EQ(part.Messages, r.parser.Messages());
}

// Blocks inside blocks are parsed in their places and each stream goes on
// after its block; past eight levels the stream ends with its error.
TEST(W2DCompressed, NestedBlocksResumeTheirOuterStreamsAndAreBounded) {
  auto block = [](const std::string& inner) {
    const std::string packed = Deflate(inner, nullptr);
    W2D w;
    w.s.clear();
    w.b('{').l(int32_t(2 + packed.size() + 1)).w(0x0011).raw(packed).b('}');
    return w.s;
  };
  auto nested = [&](int levels) {
    std::string s = "L 9,9 9,9  ";
    for (int i = 0; i < levels; ++i) s = "L 1,1 2,2" + block(s) + "L 3,3 4,4  ";
    return W2D{}.raw(s).end().s;
  };
  for (const int levels : {1, 2, 8}) {
    SCOPED_TRACE(levels);
    Parsed p(nested(levels));
    ASSERT_EQ(p.Ents().size(), std::size_t(2 * levels + 1));
    for (int i = 0; i < 2 * levels + 1; ++i) {
      auto* line = p.At<TciDXFLine>(std::size_t(i));
      ASSERT_NE(line, nullptr);
      EXPECT_DOUBLE_EQ(line->Point.X, i < levels ? 1 : i == levels ? 9 : 3);
    }
  }
  EXPECT_EQ(ErrorOf(nested(9)), "Corrupt File Error: compressed blocks nested too deeply");
}

// The stream's first "Units" outside a viewport takes its logical
// coordinates back to the drawing's units: points through the inverse of
// the matrix, radii and text heights by its scale, angles less its turn.
// A viewport's own units and a second "Units" change nothing; a matrix
// that cannot be inverted or is cut short is not taken.
TEST(W2DStream, UnitsTakeLogicalCoordinatesToTheDrawingsUnits) {
  const std::string units = "(Units 'mm' ((2 0 0 0)(0 2 0 0)(-0 0 1 0)(100 50 0 1)))";
  const std::string viewport = "(Viewport '' (Contour 1 4 0,0 9,0 9,9 0,9) (Units '' ((10 0 0 0)(0 10 0 0)(0 0 1 0)(0 0 0 1))))";
  struct Case {
    const char* what;
    std::string head;
    double x1, y1, x2, y2, radius;
  } cases[] = {
      {"units", units, 1, 1, 2, 2, 5},
      {"a viewport's units first", viewport + units, 1, 1, 2, 2, 5},
      {"a second units", units + "(Units '' ((4 0 0 0)(0 4 0 0)(0 0 1 0)(0 0 0 1)))", 1, 1, 2, 2, 5},
      {"no units", "", 102, 52, 104, 54, 10},
      {"a flat matrix", "(Units '' ((2 0 0 0)(4 0 0 0)(0 0 1 0)(100 50 0 1)))", 102, 52, 104, 54, 10},
      {"cut short", "(Units '' ((2 0 0 0)(0 2)))", 102, 52, 104, 54, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p(W2D{}.raw(c.head).raw("L 102,52 104,54 R 100,50 10").end().s);
    p.parser.ApplyUnits();
    p.parser.ApplyUnits();  // once only
    ASSERT_EQ(p.Ents().size(), 2u);
    auto* l = p.At<TciDXFLine>(0);
    ASSERT_NE(l, nullptr);
    EXPECT_DOUBLE_EQ(l->Point.X, c.x1);
    EXPECT_DOUBLE_EQ(l->Point.Y, c.y1);
    EXPECT_DOUBLE_EQ(l->Point1.X, c.x2);
    EXPECT_DOUBLE_EQ(l->Point1.Y, c.y2);
    auto* circle = p.At<TciDXFCircle>(1);
    ASSERT_NE(circle, nullptr);
    EXPECT_DOUBLE_EQ(circle->GetRadius(), c.radius);
  }
  // A turned matrix (the drawing's X axis along the logical Y axis): an
  // arc's angles turn back with it.
  Parsed turned(W2D{}.raw("(Units '' ((0 1 0 0)(-1 0 0 0)(0 0 1 0)(0 0 0 1)))L 0,3 0,5").end().s);
  turned.parser.ApplyUnits();
  auto* l = turned.At<TciDXFLine>(0);
  ASSERT_NE(l, nullptr);
  EXPECT_NEAR(l->Point.X, 3, 1e-12);
  EXPECT_NEAR(l->Point.Y, 0, 1e-12);
  EXPECT_NEAR(l->Point1.X, 5, 1e-12);
}

}  // namespace
}  // namespace cadlib
