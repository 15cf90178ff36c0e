// The panel's preview of version-4 drawings: the tag's packed attributes,
// page 0 only in the open dialog's way, page names as layers, the V4 frame,
// single-precision annotations and texts turned full width.
#include <cmath>
#include <string>

#include "files/cadpanel/cad_panel.h"
#include "files/files_test_fixture.h"
#include "platform/binary_stream.h"

namespace qz {
namespace {

// Builds a version-4 file record by record; tags are written byte by byte.
struct Do4File {
  platform::BinaryWriter w;
  Do4File() {
    std::string head("QZDRAW V4");
    head.resize(10 + 120 + 1024, '\0');
    w.WriteBytes(head.data(), head.size());
  }
  Do4File& Tag(int kind, int page, int lineType = 0, int colour = 0, int count = 0, bool inner = false,
               bool thick = false) {
    w.WriteU8(static_cast<std::uint8_t>(kind));
    w.WriteU8(static_cast<std::uint8_t>(page));
    w.WriteU8(static_cast<std::uint8_t>(lineType | colour << 3));
    w.WriteU8(static_cast<std::uint8_t>(count | (inner ? 0x40 : 0) | (thick ? 0x80 : 0)));
    return *this;
  }
  Do4File& D(std::initializer_list<double> v) {
    for (double x : v) w.WriteDouble(x);
    return *this;
  }
  Do4File& F(std::initializer_list<double> v) {
    for (double x : v) w.WriteFloat(static_cast<float>(x));
    return *this;
  }
  Do4File& Flags(std::initializer_list<std::int32_t> v) {
    for (std::int32_t x : v) w.WriteI32(x);
    return *this;
  }
  Do4File& S(const std::string& s) {
    w.WriteU8(static_cast<std::uint8_t>(s.size() + 1));
    w.WriteBytes(s.data(), s.size());
    w.WriteU8(0);
    return *this;
  }
  Do4File& Page(int page, const std::string& name, const std::string& frame, double drawScale, double dimScale) {
    Tag(255, page);
    w.WriteU8(3), w.WriteU8(0), w.WriteU8(0), w.WriteU8(0);
    D({5, 6, drawScale, dimScale});
    Flags({frame.empty() ? -1 : 0, 0});
    if (!frame.empty()) S(frame);
    return S(name);
  }
};

class Do4PreviewTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    panel_.TitlePath = dir_.string() + "/";
  }
  void Load(const Do4File& f, bool page0Only, const std::string& expectedError = "") {
    Put(Path("d.do4"), f.w.data());
    panel_.ClearEntities();
    std::string error = "left from before";
    panel_.LoadDo4Preview(Path("d.do4"), page0Only, error);
    EXPECT_EQ(expectedError, error);
  }
  int CountKind(int kind) const {
    int n = 0;
    for (int i = 0; i < panel_.GetEntityCount(); ++i) n += panel_.Entity(i).Kind == kind;
    return n;
  }
  TCADPanel panel_;
};

TEST_F(Do4PreviewTest, FirstPageWithItsFrameAttributesAndAnnotations) {
  // A V4 frame: one line (line type code 1 -> 2) and one text.
  platform::BinaryWriter frame;
  std::string magic("QZTITLE V4");
  magic.resize(11, '\0');
  frame.WriteBytes(magic.data(), magic.size());
  for (std::uint8_t b : {1, 0, 1 | 5 << 3, 0}) frame.WriteU8(b);
  for (double d : {0.0, 0.0, 400.0, 0.0}) frame.WriteDouble(d);
  for (std::uint8_t b : {32, 0, 0, 0}) frame.WriteU8(b);
  for (float f : {10.f, 20.f, 0.f, 5.f}) frame.WriteFloat(f);
  frame.WriteI32(0);
  frame.WriteU8(3), frame.WriteBytes("NO", 2), frame.WriteU8(0);
  Put(Path("F.WK4"), frame.data());

  Do4File f;
  f.Page(0, "Front", "F.WK4", 2, 2);
  f.Tag(1, 0, 1, 2, 0, false, true).D({0, 0, 10, 0});          // pen 2, code 1, thick
  f.Tag(1, 3, 0, 1).D({1000, 1000, 2000, 1000});               // page 3
  f.Tag(5, 0, 0, 4).D({1, 2, 0.5, 10, 4, 0, 6.283185307179586});  // half axes as stored
  f.Tag(32, 0, 0, 3).F({1, 2, 0, 3.2}).Flags({0}).S("ab");
  f.Tag(33, 0).F({7, 8, 9, 10}).Flags({0}).S("ab");
  f.Tag(18, 0, 0, 0, 0, true).F({1, 1, 0, 0, 5, 2}).w.WriteBytes(std::string(8, '\0').data(), 8);
  f.Flags({0, -1, -1}).S("R5");
  f.Tag(16, 0).F({0, 5, 0, 0, 10, 0, 0.5, -0.8660254}).w.WriteBytes(std::string(8, '\0').data(), 8);
  f.Flags({-1, -1, -1});
  f.Tag(7, 0, 0, 0, 2).F({0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33});
  f.Tag(7, 3, 0, 0, 1).F({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // hatching of page 3
  f.Tag(4, 0).D({0, 0, 1, 0}).Flags({0}).S("SYM.QS4");                       // symbol: read, not drawn

  Load(f, true);
  ASSERT_EQ(1 + 1 + 1 + 1 + 1 + 1 + 1 + 2 + 1, panel_.GetEntityCount());  // frame line + text, 7 of page 0

  // The frame first: colour 14, line type 2, placed by 1 / scale and offset, on page 0's layer.
  PanelEntityAttr a;
  ASSERT_TRUE(panel_.GetEntityAttr(0, a));
  EXPECT_EQ(PK_LINE, a.Kind);
  EXPECT_EQ(14, a.Color);
  EXPECT_EQ(2, a.LineType);
  EXPECT_EQ("Front", a.Layer);
  double x1, y1, x2, y2;
  ASSERT_TRUE(panel_.GetLine(0, x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(5, x1);
  EXPECT_DOUBLE_EQ(205, x2);
  double tx, ty, angle, height;
  std::string text;
  ASSERT_TRUE(panel_.GetText(1, tx, ty, angle, height, text));
  EXPECT_EQ("NO", text);  // frame texts as stored
  EXPECT_DOUBLE_EQ(2.5, height);

  // The line: colour pen + 1, code 1 drawn as line type 2, thick = width 2.
  ASSERT_TRUE(panel_.GetEntityAttr(2, a));
  EXPECT_EQ(PK_LINE, a.Kind);
  EXPECT_EQ(3, a.Color);
  EXPECT_EQ(2, a.LineType);
  EXPECT_EQ(2, a.Width);
  EXPECT_EQ("Front", a.Layer);
  // The ellipse keeps its stored half axes and takes colour 0.
  ASSERT_TRUE(panel_.GetEntityAttr(3, a));
  EXPECT_EQ(PK_ELLIPSE, a.Kind);
  EXPECT_EQ(0, a.Color);
  double cx, cy, rot, ea, eb, s, e;
  ASSERT_TRUE(panel_.GetEllipse(3, cx, cy, rot, ea, eb, s, e));
  EXPECT_DOUBLE_EQ(10, ea);
  EXPECT_DOUBLE_EQ(4, eb);
  // A text turns full width and takes the dimension scale; a leader note keeps its text.
  ASSERT_TRUE(panel_.GetText(4, tx, ty, angle, height, text));
  EXPECT_EQ("\x82\x81\x82\x82", text);
  EXPECT_NEAR(6.4, height, 1e-6);
  EXPECT_EQ("ab", panel_.EntityText(5));
  EXPECT_EQ(PK_LEADER_TEXT, panel_.Entity(5).Kind);
  // The inner flag of the tag makes the second radius form; its text turns full width.
  EXPECT_EQ(PK_RADIUS_DIM2, panel_.Entity(6).Kind);
  EXPECT_EQ("\x82\x71\x82\x54", panel_.EntityText(6));
  // A linear dimension whose sine is negative runs the other way round.
  TDPoint p1, p2, p3;
  int t1, t2;
  ASSERT_TRUE(panel_.GetLinearDim(7, p1, p2, p3, angle, t1, t2, text));
  EXPECT_NEAR(2 * M_PI - std::acos(0.5f), angle, 1e-6);
  EXPECT_EQ(9, t1);
  EXPECT_EQ(9, t2);
  // Two hatching segments of the four a record holds.
  ASSERT_TRUE(panel_.GetLine(8, x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(0, x1);
  EXPECT_DOUBLE_EQ(10, y1);
  EXPECT_DOUBLE_EQ(20, x2);
  EXPECT_DOUBLE_EQ(30, y2);
  ASSERT_TRUE(panel_.GetLine(9, x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(1, x1);
  EXPECT_DOUBLE_EQ(31, y2);
  EXPECT_EQ(2.0, panel_.DimScale);

  // Without the page-0 limit the other page's line comes too, on that page's
  // (unnamed) layer; its hatching still does not.
  Load(f, false);
  EXPECT_EQ(CountKind(PK_LINE), 1 + 1 + 1 + 2);
  bool far = false;
  for (int i = 0; i < panel_.GetEntityCount(); ++i)
    if (panel_.GetLine(i, x1, y1, x2, y2) && x1 == 1000) far = panel_.GetEntityAttr(i, a) && a.Layer.empty();
  EXPECT_TRUE(far);
}

TEST_F(Do4PreviewTest, UnknownKindsAndShortDataEndTheReadingKeepingWhatWasRead) {
  Do4File f;
  f.Tag(1, 0).D({0, 0, 1, 1});
  f.Tag(99, 0).D({0, 0, 2, 2});  // no such kind: the reading ends here
  f.Tag(1, 0).D({0, 0, 3, 3});
  Load(f, true);
  EXPECT_EQ(1, panel_.GetEntityCount());

  // A file that ends inside a record keeps what was read and says how many
  // points, lines, circles and arcs came before; a few bytes after the last
  // whole record (fewer than a tag) are no fault.
  Do4File cut;
  cut.Tag(1, 0).D({0, 0, 5, 5});
  cut.Tag(0, 0).D({1, 1});
  cut.Tag(1, 3).D({0, 0, 9, 9});  // another page: read, not handed over
  cut.Tag(32, 0).F({0, 0, 0, 3}).Flags({0}).S("A");  // a text: not counted
  cut.Tag(1, 0).D({0, 0});  // cut short inside the body
  Load(cut, true, "DO4 Read Error Line is : 2");
  EXPECT_EQ(3, panel_.GetEntityCount());
  EXPECT_EQ(PK_LINE, panel_.Entity(0).Kind);

  Do4File cutPage;
  cutPage.Tag(1, 0).D({0, 0, 5, 5});
  cutPage.Tag(255, 0);
  cutPage.w.WriteU8(3);  // the page record ends after its first byte
  Load(cutPage, true, "DO4 Read Error Line is : 1");

  Do4File padded;
  padded.Tag(1, 0).D({0, 0, 5, 5});
  padded.w.WriteU8(0), padded.w.WriteU8(0), padded.w.WriteU8(0);
  Load(padded, true);
  EXPECT_EQ(1, panel_.GetEntityCount());

  std::string error;
  panel_.LoadDo4Preview(Path("missing.do4"), true, error);
  EXPECT_NE(std::string::npos, error.find("Is Not Found..."));
}

}  // namespace
}  // namespace qz
