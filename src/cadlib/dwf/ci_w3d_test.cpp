// W3D streams: the Edgebreaker decoder and the packed face lists on
// hand-built blocks, the opcodes on hand-built streams, and the sample
// streams, whose decoded meshes must be sound surfaces.
#include "cadlib/dwf/ci_w3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using dwgtest::ReadAll;

// Little-endian bytes of a stream or block.
struct Bytes {
  std::string s;
  Bytes& b(uint8_t v) {
    s.push_back(char(v));
    return *this;
  }
  Bytes& w(uint16_t v) { return b(uint8_t(v)).b(uint8_t(v >> 8)); }
  Bytes& l(int32_t v) { return w(uint16_t(uint32_t(v))).w(uint16_t(uint32_t(v) >> 16)); }
  Bytes& f(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return l(int32_t(u));
  }
  Bytes& pt(float x, float y, float z) { return f(x).f(y).f(z); }
  Bytes& str(const std::string& t) {
    s += t;
    return *this;
  }
  Bytes& bt(const std::string& t) { return b(uint8_t(t.size())).str(t); }
};

// An Edgebreaker block of scheme 2 with the operations and a table.
std::string Block(const std::string& ops, const std::vector<int32_t>& table, int32_t points) {
  Bytes b;
  b.b(2).b(0).b(0).b(0).l(int32_t(ops.size())).l(int32_t(table.size() * 4)).l(0).l(points).l(0);
  b.str(ops);
  while (b.s.size() % 4) b.b(0);
  for (int32_t v : table) b.l(v);
  return b.s;
}

std::vector<std::vector<int32_t>> Triangles(const std::vector<int32_t>& faces) {
  std::vector<std::vector<int32_t>> out;
  for (std::size_t i = 0; i + 3 < faces.size(); i += 4) {
    EXPECT_EQ(faces[i], 3);
    out.push_back({faces[i + 1], faces[i + 2], faces[i + 3]});
  }
  return out;
}

using Tris = std::vector<std::vector<int32_t>>;

TEST(W3DEdgebreaker, DecodesLabelsWithDummiesAndPatches) {
  const std::string E("\x02", 1), LE("\x01\x02", 2);
  struct Case {
    const char* what;
    std::string ops;
    std::vector<int32_t> table;
    Tris want;
  } cases[] = {
      {"E alone: one triangle over a loop of three", E, {0}, {{0, 1, 2}}},
      {"L E: a loop of four", LE, {0}, {{0, 1, 3}, {3, 1, 2}}},
      // Dummy 0 drops the first triangle; the others move down by one.
      {"a dummy point", LE, {0x08, 1, 0}, {{2, 0, 1}}},
      // Patch 2 -> 7: the key takes the value, 3 moves down past the key.
      {"a patch", LE, {0x10, 2, 2, 7}, {{0, 1, 2}, {2, 1, 7}}},
      // C adds a point: (0,1,2), then the gate turns back over it.
      {"C E", std::string("\x00\x02", 2), {0}, {{0, 1, 2}, {2, 1, 0}}},
      // R E: the right neighbour's next point closes the first triangle.
      {"R E", std::string("\x03\x02", 2), {0}, {{0, 1, 2}, {0, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> faces;
    int32_t points = 0;
    ASSERT_TRUE(EdgebreakerDecompress(Block(c.ops, c.table, 4), faces, points));
    EXPECT_EQ(points, 4);
    EXPECT_EQ(Triangles(faces), c.want);
  }
}

TEST(W3DEdgebreaker, SplitOpensASecondLoopThatItsEndResumes) {
  // A pentagon cut by S: both halves are decoded and every triangle uses
  // three different points of the five.
  std::vector<int32_t> faces;
  int32_t points = 0;
  ASSERT_TRUE(EdgebreakerDecompress(Block(std::string("\x04\x02\x02", 3), {0}, 5), faces, points));
  Tris t = Triangles(faces);
  ASSERT_EQ(t.size(), 3u);
  std::set<int32_t> used;
  for (const auto& tri : t) {
    EXPECT_EQ(std::set<int32_t>(tri.begin(), tri.end()).size(), 3u);
    used.insert(tri.begin(), tri.end());
  }
  EXPECT_EQ(used, (std::set<int32_t>{0, 1, 2, 3, 4}));
}

TEST(W3DEdgebreaker, BlocksItCannotDecodeGiveNoTriangles) {
  std::vector<int32_t> faces;
  int32_t points = 0;
  std::string unknownScheme = Block("\x02", {0}, 3);
  unknownScheme[0] = 3;
  std::string noOps = Block("", {0}, 3);
  std::string scheme1 = Block("\x02", {0}, 3);
  scheme1[0] = 1;
  std::string cutTable = Block("\x02", {0x08, 1000}, 3);
  std::string compressedPointsWithoutBox = Block("\x02", {0}, 3);
  compressedPointsWithoutBox[2] = 1;
  std::string opsPastEnd = Block("\x02", {0}, 3);
  opsPastEnd[4] = char(0xFF);
  for (const std::string* b : {&unknownScheme, &noOps, &scheme1, &cutTable,
                               &compressedPointsWithoutBox, &opsPastEnd}) {
    EXPECT_FALSE(EdgebreakerDecompress(*b, faces, points));
    EXPECT_TRUE(faces.empty());
  }
  // Operations without tables here (5, 6) and a repeated point stop the
  // decoding; what was decoded before stays.
  ASSERT_TRUE(EdgebreakerDecompress(Block(std::string("\x01\x05\x02", 3), {0}, 4), faces, points));
  EXPECT_TRUE(faces.empty());
  EXPECT_FALSE(EdgebreakerDecompress(std::string(10, '\x02'), faces, points));
}

TEST(W3DFaces, PackedListsAndEdgeCounts) {
  std::vector<int32_t> bytes8{8, 3, 0, 1, 2};
  ASSERT_TRUE(TrivialDecompressFaces(bytes8));
  EXPECT_EQ(bytes8, (std::vector<int32_t>{3, 0, 1, 2}));
  std::vector<int32_t> bytes16{16, 0x34, 0x12, 0x03, 0x00, 0xFF};
  ASSERT_TRUE(TrivialDecompressFaces(bytes16));
  EXPECT_EQ(bytes16, (std::vector<int32_t>{0x1234, 3}));
  std::vector<int32_t> bytes32{32, 0xFD, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
  ASSERT_TRUE(TrivialDecompressFaces(bytes32));
  EXPECT_EQ(bytes32, (std::vector<int32_t>{-3, 7}));
  for (int32_t bits : {7, 24, 40}) {
    std::vector<int32_t> odd{bits, 1, 2, 3};
    EXPECT_FALSE(TrivialDecompressFaces(odd));
    EXPECT_EQ(odd, (std::vector<int32_t>{bits, 1, 2, 3}));
  }

  // A quad and a triangle sharing the edge 1-2 (a negative count too).
  std::vector<int32_t> faces{4, 0, 1, 2, 3, -3, 1, 2, 4};
  EXPECT_EQ(EnumerateEdges(faces, 0), 6);
  EXPECT_EQ(EnumerateEdges(faces, 0x04), 0);
  EXPECT_EQ(EnumerateEdges({}, 0), 0);
}

// A stream: the banner comment with the version, then the opcodes.
Bytes Stream(const char* version = "11.70") {
  Bytes b;
  b.str(std::string(";; HSF V") + version + " \n");
  return b;
}

struct W3dParsed {
  TciDXFConverter conv;
  Tw3dParser parser;
  explicit W3dParsed(const std::string& data) { parser.LoadFromStream(&conv, data); }
  std::vector<TciDXFEntity*> Top() {
    std::vector<TciDXFEntity*> out;
    for (auto& e : parser.GetEntitiesList()) out.push_back(e.get());
    return out;
  }
};

TEST(W3DStream, VersionCommentAndOperandsOfTheVersion) {
  // 11.00 is below 12.15: the circle has no flags byte, so the line that
  // follows is read as it stands.
  Bytes s = Stream("11.00");
  s.b('C').pt(1, 0, 0).pt(0, 1, 0).pt(-1, 0, 0);
  s.b('l').pt(0, 0, 0).pt(5, 0, 0);
  W3dParsed p(s.s);
  EXPECT_EQ(p.parser.Version(), 1100);
  // A damaged banner with more digits than a version has: only the leading
  // digits that fit count.
  EXPECT_EQ(W3dParsed(Stream("97.65432109876543210").s).parser.Version(), 97654321);
  auto top = p.Top();
  ASSERT_EQ(top.size(), 2u);
  auto* circle = dynamic_cast<TciDXFPolyline*>(top[0]);
  ASSERT_NE(circle, nullptr);
  EXPECT_GT(circle->GetCount(), 100);
  for (int i = 0; i < circle->GetCount(); ++i) {
    TFPoint q = circle->GetVertex(i)->Point;
    EXPECT_NEAR(std::hypot(q.X, q.Y), 1.0, 1e-6);
  }
  auto* line = dynamic_cast<TciDXFLine*>(top[1]);
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->Point1.X, 5);

  // From 12.15 on a flags byte follows, with bit 1 a fourth point.
  Bytes t = Stream("12.15");
  t.b('c').pt(1, 0, 0).pt(0, 1, 0).pt(-1, 0, 0).b(2).pt(9, 9, 9);
  t.b('l').pt(0, 0, 0).pt(5, 0, 0);
  W3dParsed q(t.s);
  ASSERT_EQ(q.Top().size(), 2u);
  EXPECT_NE(dynamic_cast<TciDXFLine*>(q.Top()[1]), nullptr);
}

TEST(W3DStream, AttributesAndSkippedOpcodes) {
  Bytes s = Stream();
  s.b('=').f(-2.5f).b(0);         // weight 2.5 and its extra byte
  s.b('~').b(0).b(255).b(0).b(0);  // red
  s.b('G').l(4).pt(1, 1, 1).pt(2, 2, 2).pt(3, 3, 3).pt(4, 4, 4);  // consumed
  s.b('U').w(4).str("node");
  s.b('q');  // not an opcode: consumed alone
  s.b('l').pt(0, 0, 0).pt(1, 2, 3);
  s.b('F').b(0x13).b(0x13).bt("romans").f(2.5f).b(0).f(30);
  s.b('x').pt(7, 8, 9).b(0).b(2).str("Hi");
  W3dParsed p(s.s);
  auto top = p.Top();
  ASSERT_EQ(top.size(), 2u);
  auto* line = dynamic_cast<TciDXFLine*>(top[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->GetLineWeight(), 2.5);
  EXPECT_EQ(line->GetColorCAD().Color, 1u);  // red is index 1
  EXPECT_DOUBLE_EQ(line->Point1.Z, 3);
  auto* text = dynamic_cast<TciDXFText*>(top[1]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text, "Hi");
  EXPECT_DOUBLE_EQ(text->Height, 2.5);
  EXPECT_DOUBLE_EQ(text->Rotation, 30);
  EXPECT_DOUBLE_EQ(text->Point.Y, 8);
}

// The view opcode: camera, target and up vector make a viewport looking
// from the camera to the target, turned by the up vector's angle to Y. With
// one layout it becomes the drawing's active viewport; with more, the last
// layout takes its turn.
TEST(W3DStream, AViewBecomesTheActiveViewportOrTheLastLayoutsTurn) {
  Bytes s = Stream();
  s.b('}').b(0x04).pt(3, 4, 10).pt(3, 4, 0).pt(1, 0, 0).f(1).f(1).f(0.5f).bt("cam");
  s.b('l').pt(0, 0, 0).pt(1, 1, 0);
  const TFMatrix want = GetViewTwistMatrix({0, 0, 1}, 90);
  for (int layouts : {1, 3}) {
    SCOPED_TRACE(layouts);
    TciDXFConverter conv;
    while (conv.LayoutsCount() > layouts) {
      TciDXFLayout* taken = conv.GetLayout(conv.LayoutsCount() - 1);
      ASSERT_TRUE(conv.DeleteLayout(taken));
      delete taken;  // taken out, not freed
    }
    while (conv.LayoutsCount() < layouts) conv.AddLayout("Sheet" + std::to_string(conv.LayoutsCount()));
    ASSERT_EQ(conv.LayoutsCount(), layouts);
    Tw3dParser parser;
    parser.LoadFromStream(&conv, s.s);
    ASSERT_EQ(parser.GetEntitiesList().size(), 1u) << "the line after the view is read in step";
    TciDXFTable* t = conv.Table("VPORT", false);
    ASSERT_NE(t, nullptr);
    TciDXFVport* v = nullptr;
    for (int i = 0; i < t->GetCount(); ++i)
      if (auto* x = dynamic_cast<TciDXFVport*>(t->GetEntity(i)); x && x->ViewTwistAngle != 0) v = x;
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->ViewTwistAngle, 90, 1e-9);
    EXPECT_NEAR(v->GetViewDirection().Z, 1, 1e-12);
    EXPECT_DOUBLE_EQ(v->ViewTarget.X, 3);
    EXPECT_DOUBLE_EQ(v->ViewTarget.Y, 4);
    const TFMatrix& got = layouts == 1 ? conv.ViewTwistMatrix() : conv.GetLayout(layouts - 1)->RotMatrix;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got.M[r][c], want.M[r][c], 1e-12) << r << c;
    if (layouts == 1) {
      EXPECT_EQ(conv.GetActiveVPort(), v);
    } else {
      EXPECT_NE(conv.GetActiveVPort(), v);
    }
  }
}

TEST(W3DStream, SegmentsBecomeBlocksWithInserts) {
  Bytes s = Stream();
  s.b('(').bt("part one");
  s.b('%').f(1).f(0).f(0).f(0).f(1).f(0).f(0).f(0).f(1).f(10).f(20).f(30);
  s.b('l').pt(0, 0, 0).pt(1, 0, 0);
  s.b(')');
  s.b('(').bt("?Include Library/lib");
  s.b('l').pt(0, 0, 0).pt(0, 1, 0);
  s.b(')');
  s.b('<').bt("?Include Library/lib");
  s.b('<').bt("part one");
  s.b('<').bt("no such segment");
  W3dParsed p(s.s);
  EXPECT_EQ(p.parser.OpenSegments(), 0u);
  TciDXFBlock* part = p.conv.BlockByName("part$20one");
  TciDXFBlock* lib = p.conv.BlockByName("$3FInclude$20Library$2Flib");
  ASSERT_NE(part, nullptr);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(part->GetCount(), 1);
  EXPECT_EQ(lib->GetCount(), 1);
  // The segment's own insert (with the matrix), then the two includes.
  auto top = p.Top();
  ASSERT_EQ(top.size(), 3u);
  auto* own = dynamic_cast<TciDXFInsert*>(top[0]);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetBlock(), part);
  EXPECT_DOUBLE_EQ(own->Point.X, 10);
  EXPECT_DOUBLE_EQ(own->Point.Y, 20);
  EXPECT_DOUBLE_EQ(own->Point.Z, 30);
  EXPECT_EQ(dynamic_cast<TciDXFInsert*>(top[1])->GetBlock(), lib);
  EXPECT_EQ(dynamic_cast<TciDXFInsert*>(top[2])->GetBlock(), part);
  // A segment that includes itself gets no insert of itself.
  Bytes t = Stream();
  t.b('(').bt("self").b('<').bt("self").b(')');
  // A name met again is a block of its own.
  t.b('(').bt("self").b('l').pt(0, 0, 0).pt(1, 1, 1).b(')');
  W3dParsed q(t.s);
  EXPECT_EQ(q.conv.BlockByName("self")->GetCount(), 0);
  ASSERT_NE(q.conv.BlockByName("self_1"), nullptr);
  EXPECT_EQ(q.conv.BlockByName("self_1")->GetCount(), 1);
}

TEST(W3DStream, MatrixInsideAnUnnamedSegmentMakesAShadowBlock) {
  Bytes s = Stream();
  s.b('(').bt("outer");
  s.b('l').pt(0, 0, 0).pt(1, 0, 0);
  s.b('(').b(0);  // unnamed
  s.b('l').pt(0, 0, 0).pt(2, 0, 0);
  s.b('l').pt(0, 0, 0).pt(3, 0, 0);
  s.b('%').f(2).f(0).f(0).f(0).f(2).f(0).f(0).f(0).f(2).f(5).f(0).f(0);
  s.b('l').pt(0, 0, 0).pt(4, 0, 0);
  s.b(')');
  s.b('l').pt(0, 0, 0).pt(5, 0, 0);
  s.b(')');
  W3dParsed p(s.s);
  EXPECT_EQ(p.parser.OpenSegments(), 0u);
  TciDXFBlock* outer = p.conv.BlockByName("outer");
  ASSERT_NE(outer, nullptr);
  // outer: its first line, the shadow's insert, and the line after the
  // unnamed segment.
  ASSERT_EQ(outer->GetCount(), 3);
  auto* ins = dynamic_cast<TciDXFInsert*>(outer->GetEntity(1));
  ASSERT_NE(ins, nullptr);
  TciDXFBlock* shadow = ins->GetBlock();
  EXPECT_EQ(shadow->GetName().rfind("DWFSHADOW_outer", 0), 0u);
  EXPECT_DOUBLE_EQ(ins->Scale.X, 2);
  EXPECT_DOUBLE_EQ(ins->Point.X, 5);
  // The two lines drawn before the matrix arrive in reverse order.
  ASSERT_EQ(shadow->GetCount(), 3);
  EXPECT_DOUBLE_EQ(dynamic_cast<TciDXFLine*>(shadow->GetEntity(0))->Point1.X, 3);
  EXPECT_DOUBLE_EQ(dynamic_cast<TciDXFLine*>(shadow->GetEntity(1))->Point1.X, 2);
  EXPECT_DOUBLE_EQ(dynamic_cast<TciDXFLine*>(shadow->GetEntity(2))->Point1.X, 4);
  EXPECT_DOUBLE_EQ(dynamic_cast<TciDXFLine*>(outer->GetEntity(2))->Point1.X, 5);
}

std::vector<std::vector<int>> FacesOf(const TciDXFPolyline* mesh, int& points) {
  std::vector<std::vector<int>> faces;
  points = 0;
  for (int i = 0; i < mesh->GetCount(); ++i) {
    const TciDXFVertex* v = mesh->GetVertex(i);
    if (v->GetFlags() == 128)
      faces.push_back({v->GetPolyFaceIndex(1), v->GetPolyFaceIndex(2), v->GetPolyFaceIndex(3),
                       v->GetPolyFaceIndex(4)});
    else ++points;
  }
  return faces;
}

TEST(W3DShell, StorageForms) {
  // Bounding only: one byte read, the next byte is an opcode again.
  Bytes s = Stream();
  s.b('S').b(0x20).b('l').pt(0, 0, 0).pt(1, 1, 1);
  // Points only.
  s.b('S').b(0x10).b(0).l(2).pt(1, 2, 3).pt(4, 5, 6);
  // Points and a packed face list of bytes.
  s.b('S').b(0x12).b(0).l(3).pt(0, 0, 0).pt(1, 0, 0).pt(0, 1, 0);
  s.b(0).l(5).b(8).b(3).b(0).b(1).b(2);
  // Edgebreaker with a point list and the optional blocks (edge block 77
  // covers the triangle's three edges; block 2 takes 16-bit indices for
  // 300 points).
  std::string block = Block("\x02", {0}, 3);
  s.b('S').b(0x58).b(0).b(0).l(int32_t(block.size())).str(block);
  s.pt(0, 0, 0).pt(0, 0, 1).pt(0, 1, 0);
  s.b(77).b(0).b(1).b(1).b(1).b(0);
  s.b('S').b(0x18).b(0).l(300);
  for (int i = 0; i < 300; ++i) s.pt(float(i), 0, 0);
  s.b(2).b(0).b(0).w(2).w(1).w(299).l(0).b(0);
  s.b('l').pt(7, 7, 7).pt(8, 8, 8);
  W3dParsed p(s.s);
  auto top = p.Top();
  ASSERT_EQ(top.size(), 6u);
  EXPECT_NE(dynamic_cast<TciDXFLine*>(top[0]), nullptr);
  int points = 0;
  auto* onlyPoints = dynamic_cast<TciDXFPolyline*>(top[1]);
  ASSERT_NE(onlyPoints, nullptr);
  EXPECT_EQ(onlyPoints->GetFlags(), 64);
  EXPECT_TRUE(FacesOf(onlyPoints, points).empty());
  EXPECT_EQ(points, 2);
  EXPECT_DOUBLE_EQ(onlyPoints->GetVertex(1)->Point.Z, 6);
  auto* packed = dynamic_cast<TciDXFPolyline*>(top[2]);
  EXPECT_EQ(FacesOf(packed, points), (std::vector<std::vector<int>>{{1, 2, 3, 3}}));
  auto* eb = dynamic_cast<TciDXFPolyline*>(top[3]);
  EXPECT_EQ(FacesOf(eb, points), (std::vector<std::vector<int>>{{1, 2, 3, 3}}));
  EXPECT_DOUBLE_EQ(eb->GetVertex(1)->Point.Z, 1);
  EXPECT_EQ(dynamic_cast<TciDXFPolyline*>(top[4])->GetCount(), 300);
  auto* last = dynamic_cast<TciDXFLine*>(top[5]);
  ASSERT_NE(last, nullptr);
  EXPECT_DOUBLE_EQ(last->Point1.X, 8);

  // Version 6.50: the Edgebreaker shell makes no mesh and reads nothing
  // after its block.
  Bytes old = Stream("6.50");
  old.b('S').b(0x58).b(0).b(0).l(int32_t(block.size())).str(block);
  old.b('l').pt(0, 0, 0).pt(1, 0, 0);
  W3dParsed q(old.s);
  ASSERT_EQ(q.Top().size(), 1u);
  EXPECT_NE(dynamic_cast<TciDXFLine*>(q.Top()[0]), nullptr);
}

TEST(W3DStream, DamageFailsCleanly) {
  Tw3dParser parser;
  TciDXFConverter conv;
  EXPECT_THROW(parser.LoadFromStream(&conv, "(W2D V06.00)"), EFormatError);
  EXPECT_THROW(parser.LoadFromStream(&conv, ";; HSF"), EFormatError);
  // Counts far beyond the data end at the data's end.
  Bytes s = Stream();
  s.b('L').l(0x7FFFFFFF).pt(1, 1, 1);
  W3dParsed p(s.s);
  ASSERT_EQ(p.Top().size(), 1u);
  EXPECT_EQ(p.Top()[0]->GetCount(), 1);
  Bytes shell = Stream();
  shell.b('S').b(0x10).b(0).l(0x7FFFFFFF).pt(1, 1, 1);
  W3dParsed q(shell.s);
  ASSERT_EQ(q.Top().size(), 1u);
  EXPECT_EQ(q.Top()[0]->GetCount(), 1);
  // A compressed block that is not zlib data ends the stream.
  Bytes z = Stream();
  z.b('Z').str("not zlib at all");
  EXPECT_NO_THROW(W3dParsed{z.s});
}

fs::path StreamsDir() { return fs::path(QZ_SHARED_TESTDATA) / "dwf" / "streams"; }

void CollectMeshes(TciDXFEntity* e, std::vector<TciDXFPolyline*>& out) {
  for (int i = 0; i < e->GetCount(); ++i)
    if (auto* p = dynamic_cast<TciDXFPolyline*>(e->GetEntity(i)))
      if (p->GetFlags() == 64) out.push_back(p);
}

TEST(W3DStream, SampleStreamsGiveSoundMeshes) {
  if (!fs::is_directory(StreamsDir())) GTEST_SKIP() << "outside samples not found";
  struct Case {
    const char* file;
    int32_t version;
    bool closed;  // every mesh a closed surface
    std::size_t open;  // segments the stream itself leaves open
  } cases[] = {{"3DPublishOut_HSF_V10.00.w3d", 1000, true, 1},
               {"3DPublishOut_HSF_V11.70.w3d", 1170, true, 0},
               {"Arbor_Press_3D_HSF_V10.00.w3d", 1000, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    W3dParsed p(ReadAll(StreamsDir() / c.file));
    EXPECT_EQ(p.parser.Version(), c.version);
    EXPECT_EQ(p.parser.OpenSegments(), c.open);
    std::vector<TciDXFPolyline*> meshes;
    for (int b = 0; b < p.conv.Blocks()->GetCount(); ++b) CollectMeshes(p.conv.Blocks()->GetEntity(b), meshes);
    ASSERT_FALSE(meshes.empty());
    int faceCount = 0;
    for (TciDXFPolyline* mesh : meshes) {
      int points = 0;
      auto faces = FacesOf(mesh, points);
      faceCount += int(faces.size());
      // Every face names three different points of the mesh; every point
      // is used; no edge belongs to more than two triangles, and on the
      // closed parts every edge to exactly two.
      std::map<std::pair<int, int>, int> edges;
      std::set<int> used;
      for (const auto& f : faces) {
        ASSERT_EQ(f[2], f[3]);
        for (int k = 0; k < 3; ++k) {
          ASSERT_GE(f[std::size_t(k)], 1);
          ASSERT_LE(f[std::size_t(k)], points);
          used.insert(f[std::size_t(k)]);
          int a = f[std::size_t(k)], b = f[std::size_t((k + 1) % 3)];
          ASSERT_NE(a, b);
          ++edges[{std::min(a, b), std::max(a, b)}];
        }
      }
      EXPECT_EQ(int(used.size()), points);
      for (const auto& [edge, n] : edges) {
        EXPECT_LE(n, 2);
        if (c.closed) {
          EXPECT_EQ(n, 2);
        }
      }
    }
    EXPECT_GT(faceCount, 1000);
  }
}

}  // namespace
}  // namespace cadlib
