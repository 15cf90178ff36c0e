// The geometry the drawing of embedded objects uses: an object's extent in
// screen pixels, and a clip box in the space a matrix maps a layout into.
#include <gtest/gtest.h>

#include <string>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_images.h"
#include "platform/screen_metrics.h"

namespace cadlib {
namespace {

// An object that tells a fixed extent, or cannot tell.
class OleGeometryObject : public IciOleObject {
 public:
  OleGeometryObject(TPoint extent, bool tells) : extent_(extent), tells_(tells) {}
  bool GetExtent(int aspect, TPoint& himetric) const override {
    lastAspect = aspect;
    if (tells_) himetric = extent_;
    return tells_;
  }
  mutable int lastAspect = 0;

 private:
  TPoint extent_;
  bool tells_;
};

TEST(OleGeometry, AnObjectsExtentIsTurnedIntoScreenPixelsAtTheScreensResolution) {
  // A screen of 120 dots per inch across and 144 down.
  platform::SetScreenMetricsSource([] {
    platform::ScreenMetrics m;
    m.width_px = 1920, m.height_px = 1080, m.width_mm = 406, m.height_mm = 228;
    m.logical_dpi_x = 120, m.logical_dpi_y = 144;
    return m;
  });
  struct Restore {
    ~Restore() { platform::SetScreenMetricsSource(nullptr); }
  } restore;
  // 2540 HIMETRIC units are one inch.
  const struct {
    const char* name;
    TPoint himetric, pixels;
  } rows[] = {
      {"an inch by half an inch", {2540, 1270}, {120, 72}},
      {"rounded to the nearest", {21, 9}, {1, 1}},    // 0.992 and 0.510
      {"below half a pixel", {10, 8}, {0, 0}},        // 0.472 and 0.454
      {"negative extents keep their sign", {-2540, -127}, {-120, -7}},  // -7.2
      {"A4 in millimetres", {21000, 29700}, {992, 1684}},               // 992.1, 1683.8
  };
  for (const auto& r : rows) {
    OleGeometryObject obj(r.himetric, true);
    TPoint size;
    ASSERT_TRUE(GetOleExtents(&obj, 4, size)) << r.name;
    EXPECT_EQ(obj.lastAspect, 4) << r.name;
    EXPECT_EQ(size.X, r.pixels.X) << r.name;
    EXPECT_EQ(size.Y, r.pixels.Y) << r.name;
  }
  // No object, or one that cannot tell: false, the size as it was.
  TPoint size{7, 8};
  EXPECT_FALSE(GetOleExtents(nullptr, 1, size));
  OleGeometryObject mute({2540, 2540}, false);
  EXPECT_FALSE(GetOleExtents(&mute, 1, size));
  EXPECT_EQ(size.X, 7);
  EXPECT_EQ(size.Y, 8);
}

TEST(OleGeometry, TheClipBoxIsTakenRelativeToTheMappedLayoutWithYDownwards) {
  // A model of one line from (0, 0) to (100, 50).
  TciDXFConverter conv;
  LoadDXF(conv, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n50\n0\nENDSEC\n0\nEOF\n");
  TciDXFLayout* model = conv.GetLayout(0);
  ASSERT_TRUE(model);
  // Twice as large, moved by (10, 20): the layout maps to (10, 20) - (210, 120).
  TFMatrix m{};
  m.M[0][0] = 2, m.M[1][1] = 2, m.M[2][2] = 1, m.M[3][0] = 10, m.M[3][1] = 20;
  const TFRect part{25, 40, 0, 75, 10, 0};  // left, top, z, right, bottom, z
  const struct {
    const char* name;
    TciDXFLayout* layout;
    const TFRect* rect;
    double left, top, right, bottom;
  } rows[] = {
      // (25, 10) - (75, 40) maps to (60, 40) - (160, 100).
      {"a part of the layout", model, &part, 50, 20, 150, 80},
      {"the whole layout", model, nullptr, 0, 0, 200, 100},
      {"no layout: the box itself", nullptr, &part, 0, 0, 100, 60},
      {"nothing at all", nullptr, nullptr, 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    const TFRect c = GetTransClipRect(r.layout, m, r.rect);
    EXPECT_DOUBLE_EQ(c.Left, r.left) << r.name;
    EXPECT_DOUBLE_EQ(c.Top, r.top) << r.name;
    EXPECT_DOUBLE_EQ(c.Right, r.right) << r.name;
    EXPECT_DOUBLE_EQ(c.Bottom, r.bottom) << r.name;
    EXPECT_EQ(c.Z1, 0) << r.name;
    EXPECT_EQ(c.Z2, 0) << r.name;
  }
}

}  // namespace
}  // namespace cadlib
