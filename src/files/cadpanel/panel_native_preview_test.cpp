// The panel's previews of native drawings, title frames and symbols, and of
// the older vendor's ZEPRIN files.
#include <cmath>
#include <string>

#include "files/cadpanel/cad_panel.h"
#include "files/drawing_file_v8.h"
#include "files/files_test_fixture.h"
#include "files/native_records.h"
#include "platform/binary_stream.h"
#include "platform/recording_canvas.h"

namespace qz {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// One 56-byte record of the title-frame layout (V8 frames, ZEPRIN files),
// then its strings.
std::string Record56(int kind, int pen, int lineType, std::initializer_list<double> d, const std::string& s1 = "",
                     const std::string& s2 = "", int len1 = -1, int len2 = -1) {
  platform::BinaryWriter w;
  w.WriteU8(static_cast<std::uint8_t>(kind));
  w.WriteU8(static_cast<std::uint8_t>(pen));
  w.WriteU8(static_cast<std::uint8_t>(lineType));
  w.WriteU8(1);
  w.WriteI16(static_cast<std::int16_t>(len1 >= 0 ? len1 : static_cast<int>(s1.size())));
  w.WriteI16(static_cast<std::int16_t>(len2 >= 0 ? len2 : static_cast<int>(s2.size())));
  for (int i = 0; i < 8; ++i) w.WriteU8(0);
  int n = 0;
  for (double v : d) w.WriteDouble(v), ++n;
  for (; n < 5; ++n) w.WriteDouble(0);
  if (!s1.empty()) w.WriteCString(s1);
  if (!s2.empty()) w.WriteCString(s2);
  return w.data();
}

// A 48-byte record of a V7 frame or symbol.
std::string Record48(int kind, int pen, int lineType, std::initializer_list<double> d, const std::string& text = "") {
  platform::BinaryWriter w;
  w.WriteU8(static_cast<std::uint8_t>(kind));
  w.WriteU8(static_cast<std::uint8_t>(pen));
  w.WriteU8(static_cast<std::uint8_t>(lineType));
  w.WriteU8(1);
  w.WriteI16(static_cast<std::int16_t>(text.size()));
  w.WriteU8(0);
  w.WriteU8(0);
  int n = 0;
  for (double v : d) w.WriteDouble(v), ++n;
  for (; n < 5; ++n) w.WriteDouble(0);
  if (!text.empty()) w.WriteCString(text);
  return w.data();
}

std::string Magic(const char* text, std::size_t size) {
  std::string m(text);
  m.resize(size, '\0');
  return m;
}

class PanelPreviewTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    panel_.TitlePath = dir_.string() + "/";
  }

  // A drawing file of the version-8 container (or a ZEPRIN drawing) with
  // one page naming `frame` at scale 2, dimension scale `dimScale`, frame
  // offset (5, 6), followed by `elements`.
  static std::string Container(const std::string& elements, const std::string& frame, double dimScale = 1.0) {
    platform::BinaryWriter w;
    w.WriteBytes(Magic("ZEPRIN", 10).data(), 10);  // the magic is not compared
    DrawingSpec header;
    w.WriteBytes(header.ToBytes().data(), DrawingSpec::kSize);
    WriteTagBlock(w, kTagPage, kTagBlockSizeV8);
    PageFileRecord page{"P", frame, 3, 0};
    page.FrameX = 5, page.FrameY = 6, page.DrawScale = 2, page.DimScale = dimScale;
    page.Write(w);
    WriteTagBlock(w, kTagLayer, kTagBlockSizeV8);
    LayerFileRecord{"L0"}.Write(w);
    WriteTagBlock(w, kTagEnd, kTagBlockSizeV8);
    WriteTagBlock(w, kTagEnd, kTagBlockSizeV8);
    w.WriteBytes(elements);
    return w.data();
  }
  static std::string Element(std::int16_t kind, std::initializer_list<double> body, int pen = 0,
                             const std::string& s1 = "", std::int16_t page = 0) {
    platform::BinaryWriter w;
    ElementHeader h;
    h.Kind = kind;
    h.Page = page;
    h.Width = 1;
    h.Color = pen;
    h.Length[0] = static_cast<std::int16_t>(s1.size());
    h.Write(w);
    if (!s1.empty()) w.WriteCString(s1);
    for (double d : body) w.WriteDouble(d);
    return w.data();
  }

  PanelEntityAttr Attr(int i) {
    PanelEntityAttr a;
    EXPECT_TRUE(panel_.GetEntityAttr(i, a));
    return a;
  }

  TCADPanel panel_;
  std::string error_;
};

TEST_F(PanelPreviewTest, FirstPageOfAVersion8DrawingWithItsFrame) {
  // Page 0: a pen-0 line, a text of 3.2 on dimension scale 2, an ellipse of
  // major axis 20 and a closed curve; page 1: a line the preview leaves out.
  doc().Pages[0].FrameFile = "A3.WK8";
  doc().Pages[0].FrameX = 5, doc().Pages[0].FrameY = 6;
  doc().Pages[0].DrawScale = 2, doc().Pages[0].DimScale = 2;
  doc().AddLine(0, 2, 1, 0, 0, 10, 0, 0);
  doc().AddText(3, 1, 2, 0.5, 3.2, "AB", "", 0, 0);
  doc().AddEllipse(5, 0, 1, 0, 0, 0.25, 20, 8, 0, kTwoPi, 0);
  const tgDPoint pts[3] = {{0, 0}, {10, 5}, {20, 0}};
  doc().AddCurve(6, 0, 1, pts, 3, 1, 0);
  doc().AddPage("second");
  doc().CurrentPage = 1;
  doc().AddLine(9, 0, 1, 100, 100, 200, 100, 0);
  doc().CurrentPage = 0;
  ASSERT_EQ(1, WriteDrawingV8(doc(), Path("two.ra8")));
  Put(Path("A3.WK8"), Magic("QZTITLE V8", 11) + Record56(1, 7, 9, {0, 0, 20, 0}) +
                          Record56(32, 7, 0, {10, 10, 0, 5}, "TITLE"));

  panel_.LoadRa8Preview(Path("two.ra8"), error_);
  EXPECT_EQ("", error_);
  EXPECT_DOUBLE_EQ(2.0, panel_.DimScale);
  ASSERT_EQ(6, panel_.GetEntityCount());
  // The frame comes first: colour 14, line type 9 drawn solid, placed by
  // 1 / scale and the offset; its text 5 / 2 high.
  double x1, y1, x2, y2;
  ASSERT_TRUE(panel_.GetLine(0, x1, y1, x2, y2));
  EXPECT_EQ(14, Attr(0).Color);
  EXPECT_EQ(0, Attr(0).LineType);
  EXPECT_EQ("", Attr(0).Layer);
  EXPECT_DOUBLE_EQ(5, x1);
  EXPECT_DOUBLE_EQ(6, y1);
  EXPECT_DOUBLE_EQ(15, x2);
  EXPECT_DOUBLE_EQ(6, y2);
  double x, y, angle, height;
  std::string text;
  ASSERT_TRUE(panel_.GetText(1, x, y, angle, height, text));
  EXPECT_EQ("TITLE", text);
  EXPECT_DOUBLE_EQ(2.5, height);
  EXPECT_DOUBLE_EQ(10, x);
  // The elements of page 0 on "Page0" with colour pen + 1.
  ASSERT_TRUE(panel_.GetLine(2, x1, y1, x2, y2));
  EXPECT_EQ(1, Attr(2).Color);
  EXPECT_EQ(2, Attr(2).LineType);
  EXPECT_EQ("Page0", Attr(2).Layer);
  ASSERT_TRUE(panel_.GetText(3, x, y, angle, height, text));
  EXPECT_EQ("AB", text);
  EXPECT_DOUBLE_EQ(6.4, height);
  EXPECT_EQ(4, Attr(3).Color);
  double cx, cy, rot, a, b, s, e;
  ASSERT_TRUE(panel_.GetEllipse(4, cx, cy, rot, a, b, s, e));
  EXPECT_DOUBLE_EQ(10, a);
  EXPECT_DOUBLE_EQ(4, b);
  EXPECT_EQ(PK_CURVE, Attr(5).Kind);
  EXPECT_EQ(1, panel_.Entity(5).T[0]);  // closed
  EXPECT_EQ(3u, panel_.PointList(panel_.Entity(5).P[0]).size());
}

TEST_F(PanelPreviewTest, FramesByVersionAndMissingFrames) {
  const std::string line = Element(1, {0, 0, 10, 10}, 2);
  const std::string v7frame = Magic("QZTITLE V7", 11) + Record48(1, 0, 1, {0, 0, 4, 0});
  Put(Path("OLD.WK7"), v7frame);
  struct Case {
    const char* frame;
    int entities;
  } cases[] = {{"OLD.WK7", 2}, {"", 1}, {"NONE.WK8", 1}, {"../OLD.WK7", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Put(Path("d.ra8"), Container(line, c.frame));
    panel_.ClearEntities();
    panel_.LoadRa8Preview(Path("d.ra8"), error_);
    EXPECT_EQ(c.entities, panel_.GetEntityCount());
    EXPECT_EQ(3, Attr(panel_.GetEntityCount() - 1).Color);
  }
}

TEST_F(PanelPreviewTest, DamagedValuesAreReadAndPaintedWithoutOverflow) {
  // A damaged drawing: a colour at the top of its range, coordinates that
  // are not numbers or beyond any screen. Selecting the file in the open
  // dialog reads and paints it.
  const double nan = std::nan("");
  const std::string bytes = Element(1, {0, 0, 5, 5}, 0x7FFFFFFF) + Element(1, {nan, 0, 5, nan}) +
                            Element(0, {nan, nan}) + Element(1, {-1e300, 0, 1e300, 5}) +
                            Element(1, {0, 0, 10, 10}, 2);
  Put(Path("damaged.ra8"), Container(bytes, ""));
  panel_.LoadRa8Preview(Path("damaged.ra8"), error_);
  // The reader may pass over what it cannot place; the first and the last
  // lines are sound.
  const int count = panel_.GetEntityCount();
  ASSERT_GE(count, 2);
  EXPECT_EQ(0, Attr(0).Color);  // no pen after the last: none
  EXPECT_EQ(3, Attr(count - 1).Color);
  for (const bool fit : {false, true}) {
    panel_.Resize(300, 200);
    if (fit) panel_.FitToExtents();
    platform::RecordingCanvas canvas(300, 200);
    panel_.Paint(canvas);
    // The paint reaches its end; under the sanitizers (make test-asan) a
    // cast of a coordinate that is not a number, or an overflow, fails it.
    EXPECT_FALSE(canvas.Calls().empty());
  }
}

TEST_F(PanelPreviewTest, UnknownKindIsNamedOnceAndTheNextElementIsRead) {
  // Kind 0x41 carries a string and no body: the next header follows it.
  const std::string bytes = Element(0x41, {}, 0, "xyz") + Element(1, {0, 0, 5, 5}) + Element(0x41, {});
  Put(Path("u.ra8"), Container(bytes, ""));
  panel_.LoadRa8Preview(Path("u.ra8"), error_);
  EXPECT_EQ("0041", error_);
  ASSERT_EQ(1, panel_.GetEntityCount());
  EXPECT_EQ(PK_LINE, Attr(0).Kind);

  // A ZEPRIN drawing has the version-7 kinds: a running dimension (25) is
  // reported, its body not read.
  Put(Path("z.zp1"), Container(Element(25, {}) + Element(0, {3, 4}), ""));
  panel_.ClearEntities();
  panel_.LoadZeprinDrawing(Path("z.zp1"), error_);
  EXPECT_EQ("0019", error_);
  ASSERT_EQ(1, panel_.GetEntityCount());
  EXPECT_EQ(PK_POINT, Attr(0).Kind);

  // A drawing cut inside an element keeps what was read before.
  std::string cut = Container(Element(1, {0, 0, 5, 5}) + Element(1, {1, 1, 9, 9}), "");
  cut.resize(cut.size() - 7);
  Put(Path("cut.ra8"), cut);
  panel_.ClearEntities();
  panel_.LoadRa8Preview(Path("cut.ra8"), error_);
  EXPECT_EQ(1, panel_.GetEntityCount());

  panel_.LoadRa8Preview(Path("missing.ra8"), error_);
  EXPECT_NE(std::string::npos, error_.find("Is Not Found"));
}

TEST_F(PanelPreviewTest, ZeprinFrameSkipsASecondStringAfterAnEmptyText) {
  Put(Path("Z.WK1"), Magic("ZEPRIN WK1", 11) + Record56(32, 0, 0, {0, 0, 0, 5}, "", "HELLO", 0, 5) +
                         Record56(1, 4, 3, {0, 0, 10, 0}) + Record56(32, 0, 0, {2, 2, 0, 4}, "T", "FONT"));
  Put(Path("z.zp1"), Container(Element(1, {0, 0, 1, 1}), "Z.WK1"));
  panel_.LoadZeprinDrawing(Path("z.zp1"), error_);
  ASSERT_EQ(3, panel_.GetEntityCount());
  double x1, y1, x2, y2;
  ASSERT_TRUE(panel_.GetLine(0, x1, y1, x2, y2));
  EXPECT_EQ(14, Attr(0).Color);
  EXPECT_EQ(3, Attr(0).LineType);
  EXPECT_DOUBLE_EQ(10, x2);  // 10 / 2 + 5
  double x, y, angle, height;
  std::string text;
  ASSERT_TRUE(panel_.GetText(1, x, y, angle, height, text));
  EXPECT_EQ("T", text);
  EXPECT_DOUBLE_EQ(2, height);
}

TEST_F(PanelPreviewTest, SymbolFilesByMagic) {
  Put(Path("s7.qs7"), Magic("QZSYMBOL V7", 12) + Record48(1, 2, 3, {0, 0, 5, 5}) +
                          Record48(32, 0, 0, {1, 1, 0, 2.5}, "M6") + Record48(2, 0, 7, {0, 0, 3}));
  panel_.LoadSymbolV7(Path("s7.qs7"));
  ASSERT_EQ(3, panel_.GetEntityCount());
  EXPECT_EQ(3, Attr(0).Color);
  EXPECT_EQ(3, Attr(0).LineType);
  EXPECT_EQ(PK_TEXT, Attr(1).Kind);
  EXPECT_EQ(0, Attr(2).LineType);

  // A V2 symbol opened as ".qs7" shows nothing; through the older reader it
  // shows, in colour 0.
  platform::BinaryWriter v2;
  v2.WriteBytes(Magic("QZSYMBOL V2", 12).data(), 12);
  v2.WriteU8(1), v2.WriteU8(4), v2.WriteU8(0), v2.WriteU8(0);
  for (double d : {0.0, 0.0, 3.0, 4.0, 0.0}) v2.WriteDouble(d);
  Put(Path("v2.qs7"), v2.data());
  panel_.ClearEntities();
  panel_.LoadSymbolV7(Path("v2.qs7"));
  EXPECT_EQ(0, panel_.GetEntityCount());
  panel_.LoadSymbolV1V2(Path("v2.qs7"));
  ASSERT_EQ(1, panel_.GetEntityCount());
  EXPECT_EQ(0, Attr(0).Color);
  EXPECT_EQ(4, Attr(0).LineType);

  // V1: line-type code 1 draws type 2 and code 2 type 1; the kind is bits 0-2.
  platform::BinaryWriter v1;
  v1.WriteBytes(Magic("QZSYMBOL V1", 12).data(), 12);
  for (int code : {1, 2}) {
    v1.WriteU8(static_cast<std::uint8_t>(0x08 | 1 | (code << 4)));  // bit 3 set: still a line
    v1.WriteU8(0);
    for (double d : {0.0, 0.0, 3.0, 4.0, 0.0}) v1.WriteDouble(d);
  }
  Put(Path("v1.qzs"), v1.data());
  panel_.ClearEntities();
  panel_.LoadSymbolV1V2(Path("v1.qzs"));
  ASSERT_EQ(2, panel_.GetEntityCount());
  EXPECT_EQ(2, Attr(0).LineType);
  EXPECT_EQ(1, Attr(1).LineType);

  // ZEPRIN symbol: pen 3 is colour 4.
  Put(Path("z.zps"), Magic("ZEPRIN SYM1", 12) + Record56(1, 3, 1, {0, 0, 10, 0}) +
                         Record56(32, 0, 0, {0, 0, 0, 3}, "", "DROP", 0, 4) + Record56(2, 0, 0, {0, 0, 2}));
  panel_.ClearEntities();
  panel_.LoadZeprinSymbol(Path("z.zps"));
  ASSERT_EQ(2, panel_.GetEntityCount());
  EXPECT_EQ(4, Attr(0).Color);
  EXPECT_EQ(PK_CIRCLE, Attr(1).Kind);

  // Missing files and foreign magics add nothing.
  panel_.ClearEntities();
  panel_.LoadSymbolV7(Path("none.qs7"));
  panel_.LoadZeprinSymbol(Path("s7.qs7"));
  EXPECT_EQ(0, panel_.GetEntityCount());
}

}  // namespace
}  // namespace qz
