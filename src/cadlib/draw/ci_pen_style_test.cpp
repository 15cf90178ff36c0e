// Wide pens as the picture draws them: an entity's end cap and join and
// its line weight that follows the scale of the inserts it is drawn
// through. Every expectation is the plain rasterisation of the pen's
// outline written here from the geometry of a wide pen (a band of the
// width along each segment, round ends as discs, square ends as the band
// carried half the width on, joins as discs, corner triangles or the
// corner where the two band edges meet), not from the device's code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/base/ci_test_support.h"
#include "platform/vector_picture.h"

namespace cadlib {
namespace {

using citest::kWhite;
// The entities under test are red (colour 1); the corner points that give
// the drawing its extents are not.
constexpr uint32_t kRed = 0xFFFF0000u;

struct P {
  double x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator*(P a, double k) { return {a.x * k, a.y * k}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double Cross(P a, P b) { return a.x * b.y - a.y * b.x; }
double Len(P a) { return std::hypot(a.x, a.y); }

// Inside the band of half width h along a-b, carried `ext` beyond both ends.
bool InBand(P q, P a, P b, double h, double ext) {
  const P u = (b - a) * (1 / Len(b - a));
  const double t = Dot(q - a, u), n = Cross(u, q - a);
  return t >= -ext && t <= Len(b - a) + ext && std::fabs(n) <= h;
}

// Inside a convex polygon given in either turning sense.
bool InConvex(P q, const std::vector<P>& poly) {
  int pos = 0, neg = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const double c = Cross(poly[(i + 1) % poly.size()] - poly[i], q - poly[i]);
    pos += c > 1e-12, neg += c < -1e-12;
  }
  return pos == 0 || neg == 0;
}

using Shape = std::function<bool(P)>;

// Pixels whose centre lies clearly inside the shape (every point within
// 0.8 pixel of the centre inside) must be inked, those clearly outside
// must not; the pixels along the outline may go either way. The number of
// wrong pixels.
int Mismatches(const TciRasterDevice& d, const Shape& shape, int* sure = nullptr) {
  int wrong = 0, n = 0;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) {
      int in = 0;
      for (P o : {P{0, 0}, P{-0.8, -0.8}, P{0.8, -0.8}, P{-0.8, 0.8}, P{0.8, 0.8}})
        in += shape(P{x + o.x, y + o.y});
      if (in != 0 && in != 5) continue;
      ++n;
      const bool ink = d.GetPixel(x, y) == kRed;
      if (ink != (in == 5)) ++wrong;
    }
  if (sure) *sure = n;
  return wrong;
}

std::string Line(double x1, double y1, double x2, double y2) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "0\nLINE\n8\n0\n62\n1\n10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n", x1, y1, x2, y2);
  return buf;
}

// A drawing whose extents are the square 0..100 (two thin corner points
// far from the middle) and the entities under test; the picture shows it
// on a 200 x 200 device at 4 pixels per millimetre with line weights.
struct Sheet {
  TciCADdxfImage image;
  std::unique_ptr<TciCADPicture> pic;
  TciRasterDevice dev{200, 200};
  explicit Sheet(const std::string& entities) {
    image.LoadFromStream("0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n0\n20\n0\n30\n0\n0\nPOINT\n8\n0\n10\n100\n20\n"
                         "100\n30\n0\n" +
                         entities + "0\nENDSEC\n0\nEOF\n");
    pic = std::make_unique<TciCADPicture>(image);
    pic->PixelsPerMillimetre = 4;
    pic->ShowLineWeight = true;
  }
  TciDXFObjectEntity* Entity(int i) {
    return dynamic_cast<TciDXFObjectEntity*>(image.CurrentLayout()->GetPaperSpaceBlock()->GetEntity(i));
  }
  P Dev(double x, double y) {
    const TciDevPoint p = pic->View.ToDevice({x, y, 0});
    return {p.X, p.Y};
  }
  void Draw() {
    dev.Fill(kWhite);
    pic->DrawFitted(dev);
  }
  // The first and last column with ink on the device row.
  std::pair<int, int> InkColumns(int row) const {
    int first = -1, last = -1;
    for (int x = 0; x < dev.Width(); ++x)
      if (dev.GetPixel(x, row) == kRed) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
};

// A 2 mm line (8 pixels at 4 pixels per millimetre) ends in a half disc
// with the round cap (the default), the band carried 4 pixels on with the
// square cap, and exactly at its end points with the flat cap.
TEST(PenStyle, LineEndsFollowTheEntitysCap) {
  struct Case {
    const char* what;
    uint32_t cap;
  } cases[] = {{"round", 0}, {"square", 0x100}, {"flat", 0x200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sheet s(Line(30, 50, 70, 50));
    TciDXFObjectEntity* line = s.Entity(2);
    ASSERT_NE(line, nullptr);
    line->SetLineWeight(2.0);
    line->SetLineCap(c.cap);
    s.Draw();
    const P a = s.Dev(30, 50), b = s.Dev(70, 50);
    const double h = 4;
    Shape shape;
    if (c.cap == 0)
      shape = [&](P q) { return InBand(q, a, b, h, 0) || Len(q - a) <= h || Len(q - b) <= h; };
    else
      shape = [&](P q) { return InBand(q, a, b, h, c.cap == 0x100 ? h : 0); };
    int sure = 0;
    EXPECT_EQ(Mismatches(s.dev, shape, &sure), 0);
    EXPECT_GT(sure, 20000);
    // The ends on the line's own row: where the cap puts them.
    const auto [first, last] = s.InkColumns(int(std::lround(a.y)));
    const double reach = c.cap == 0x200 ? 0 : h;
    EXPECT_NEAR(first, a.x - reach, 1.0);
    EXPECT_NEAR(last, b.x + reach, 1.0);
  }
}

// A light polyline turning a right angle: the outer corner is square with
// the miter join, cut straight across with the bevel and rounded with the
// round join (the default). Flat caps, so that only the join differs.
TEST(PenStyle, PolylineCornersFollowTheEntitysJoin) {
  const std::string poly =
      "0\nLWPOLYLINE\n8\n0\n62\n1\n90\n3\n70\n0\n10\n30\n20\n70\n10\n70\n20\n70\n10\n70\n20\n30\n";
  struct Case {
    const char* what;
    uint32_t join;
  } cases[] = {{"round", 0}, {"bevel", 0x1000}, {"miter", 0x2000}};
  std::vector<int> cornerInk;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sheet s(poly);
    TciDXFObjectEntity* e = s.Entity(2);
    ASSERT_NE(e, nullptr);
    e->SetLineWeight(5.0);  // 20 pixels
    e->SetLineCap(0x200);
    e->SetLineJoin(c.join);
    s.Draw();
    const P a = s.Dev(30, 70), v = s.Dev(70, 70), b = s.Dev(70, 30);
    const double h = 10;
    // The outer side of the turn and the corner where the two band edges
    // on that side meet.
    const P u0 = (v - a) * (1 / Len(v - a)), u1 = (b - v) * (1 / Len(b - v));
    const double side = Cross(u0, u1) > 0 ? -1 : 1;
    const P n0{-u0.y * side * h, u0.x * side * h}, n1{-u1.y * side * h, u1.x * side * h};
    const P o0 = v + n0, o1 = v + n1;
    // Lines o0 + s u0 and o1 + t u1 meet where s = cross(o1 - o0, u1) / cross(u0, u1).
    const P tip = o0 + u0 * (Cross(o1 - o0, u1) / Cross(u0, u1));
    Shape join;
    if (c.join == 0) join = [&](P q) { return Len(q - v) <= h; };
    else if (c.join == 0x1000) join = [&](P q) { return InConvex(q, {v, o0, o1}); };
    else join = [&](P q) { return InConvex(q, {v, o0, tip, o1}); };
    const Shape shape = [&](P q) { return InBand(q, a, v, h, 0) || InBand(q, v, b, h, 0) || join(q); };
    EXPECT_EQ(Mismatches(s.dev, shape), 0);
    // The pixels of the corner only a miter fills: clearly inside the
    // square corner and clearly beyond the round join's disc.
    int n = 0, corner = 0;
    for (int y = 0; y < s.dev.Height(); ++y)
      for (int x = 0; x < s.dev.Width(); ++x) {
        bool inside = true;
        for (P o : {P{0, 0}, P{-0.8, -0.8}, P{0.8, -0.8}, P{-0.8, 0.8}, P{0.8, 0.8}})
          inside = inside && InConvex(P{x + o.x, y + o.y}, {v, o0, tip, o1});
        if (!inside || Len(P{double(x), double(y)} - v) <= h + 1.2) continue;
        ++corner;
        n += s.dev.GetPixel(x, y) == kRed;
      }
    EXPECT_GT(corner, 0);
    cornerInk.push_back(n);
  }
  ASSERT_EQ(cornerInk.size(), 3u);
  EXPECT_EQ(cornerInk[0], 0);  // round: the corner stays empty
  EXPECT_EQ(cornerInk[1], 0);  // bevel: likewise
  EXPECT_GT(cornerInk[2], 0);  // miter: filled to the tip
}

// A closed wide polyline is one figure: its closing corner gets the same
// join as the others (no flat-capped notch), whatever the join.
TEST(PenStyle, AClosedPolylineJoinsAtItsClosingCorner) {
  const std::string square =
      "0\nLWPOLYLINE\n8\n0\n62\n1\n90\n4\n70\n1\n10\n30\n20\n30\n10\n70\n20\n30\n10\n70\n20\n70\n"
      "10\n30\n20\n70\n";
  for (uint32_t join : {0u, 0x1000u, 0x2000u}) {
    SCOPED_TRACE(join);
    Sheet s(square);
    TciDXFObjectEntity* e = s.Entity(2);
    ASSERT_NE(e, nullptr);
    e->SetLineWeight(5.0);  // 20 pixels
    e->SetLineCap(0x200);
    e->SetLineJoin(join);
    s.Draw();
    // The ink about each corner: a square's four corners alike.
    std::vector<int> ink;
    for (P corner : {P{30, 30}, P{70, 30}, P{70, 70}, P{30, 70}}) {
      const P v = s.Dev(corner.x, corner.y);
      int n = 0;
      for (int y = 0; y < s.dev.Height(); ++y)
        for (int x = 0; x < s.dev.Width(); ++x)
          if (std::fabs(x - v.x) <= 16 && std::fabs(y - v.y) <= 16 && s.dev.GetPixel(x, y) == kRed) ++n;
      ink.push_back(n);
    }
    // Rasterising leaves the corners a few pixels apart; a notch lacks
    // half the square of the width (bevel) or more.
    for (std::size_t i = 1; i < ink.size(); ++i) EXPECT_NEAR(ink[i], ink[0], 20) << "corner " << i;
  }
}

// The same block line drawn through an insert of scale 3: a weight that
// follows the drawing's scale is three times as wide, an ordinary one
// keeps its width; outside any insert the two agree.
TEST(PenStyle, AScaledLineWeightFollowsTheInsertsScale) {
  const std::string dxf =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n" + Line(0, 0, 10, 0) +
      "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n0\n20\n0\n30\n0\n0\nPOINT\n8\n0\n10\n100\n20\n"
      "100\n30\n0\n0\nINSERT\n8\n0\n2\nB\n10\n20\n20\n50\n30\n0\n41\n3\n42\n3\n43\n3\n" +
      Line(20, 80, 50, 80) + "0\nENDSEC\n0\nEOF\n";
  auto widths = [&](bool scaled) {
    TciCADdxfImage image;
    image.LoadFromStream(dxf);
    TciDXFBlock* block = image.Converter()->BlockByName("B");
    EXPECT_NE(block, nullptr);
    if (!block) return std::pair<int, int>(0, 0);
    auto* inBlock = dynamic_cast<TciDXFObjectEntity*>(block->GetEntity(0));
    auto* plain = dynamic_cast<TciDXFObjectEntity*>(image.CurrentLayout()->GetPaperSpaceBlock()->GetEntity(3));
    EXPECT_TRUE(inBlock && plain);
    if (!inBlock || !plain) return std::pair<int, int>(0, 0);
    for (TciDXFObjectEntity* e : {inBlock, plain}) {
      e->SetLineWeight(0.5);  // 2 pixels
      e->SetLineWeightScaled(scaled);
    }
    TciCADPicture pic(image);
    pic.PixelsPerMillimetre = 4;
    pic.ShowLineWeight = true;
    TciRasterDevice d(200, 200);
    pic.DrawFitted(d);
    auto across = [&](double x, double y) {
      const TciDevPoint p = pic.View.ToDevice({x, y, 0});
      int n = 0;
      for (int yy = int(p.Y) - 20; yy <= int(p.Y) + 20; ++yy)
        if (yy >= 0 && yy < d.Height()) n += d.GetPixel(int(std::lround(p.X)), yy) != kWhite;
      return n;
    };
    return std::pair<int, int>(across(35, 50), across(35, 80));
  };
  const auto [scaledInInsert, scaledPlain] = widths(true);
  const auto [plainInInsert, plainPlain] = widths(false);
  EXPECT_NEAR(plainInInsert, 2, 1);
  EXPECT_EQ(plainPlain, plainInInsert);
  EXPECT_EQ(scaledPlain, plainPlain);
  EXPECT_NEAR(scaledInInsert, 6, 1);
}

// The vector copy of a wide pen with flat ends keeps them: the line goes
// in as filled outline, not as a stroke (whose ends are round), and the
// fills, rasterised here by the even-odd rule, cover the band and no more.
TEST(PenStyle, VectorRecordingKeepsTheCapsShape) {
  Sheet s(Line(30, 50, 70, 50));
  TciDXFObjectEntity* line = s.Entity(2);
  ASSERT_NE(line, nullptr);
  line->SetLineWeight(2.0);
  line->SetLineCap(0x200);
  platform::VectorPicture vec(200, 200);
  s.dev.SetVector(&vec);
  s.Draw();
  s.dev.SetVector(nullptr);
  for (const platform::VectorItem& it : vec.Items)
    if (it.What == platform::VectorItem::kStroke) {
      EXPECT_LE(it.Width, 1.0);
    }
  auto inFills = [&](P q) {
    for (const platform::VectorItem& it : vec.Items) {
      if (it.What != platform::VectorItem::kFill || it.Color != kRed) continue;
      std::size_t at = 0;
      bool in = false;
      for (int n : it.Counts) {
        for (int i = 0, j = n - 1; i < n; j = i++) {
          const platform::VectorPoint& pi = it.Points[at + std::size_t(i)];
          const platform::VectorPoint& pj = it.Points[at + std::size_t(j)];
          if ((pi.Y > q.y) != (pj.Y > q.y) && q.x < (pj.X - pi.X) * (q.y - pi.Y) / (pj.Y - pi.Y) + pi.X) in = !in;
        }
        at += std::size_t(n);
      }
      if (in) return true;
    }
    return false;
  };
  const P a = s.Dev(30, 50), b = s.Dev(70, 50);
  int checked = 0;
  for (double y = a.y - 8; y <= a.y + 8; y += 0.5)
    for (double x = a.x - 8; x <= b.x + 8; x += 0.5) {
      const P q{x, y};
      const bool inside = InBand(q, a, b, 3.9, -0.1), outside = !InBand(q, a, b, 4.1, 0.1);
      if (!inside && !outside) continue;
      ++checked;
      EXPECT_EQ(inFills(q), inside) << x << "," << y;
    }
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace cadlib
