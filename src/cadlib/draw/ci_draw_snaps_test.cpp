// Snap points the picture records while it draws: which points each kind
// of entity leaves in the snap matrix, under which modes, and what the
// mask switches off. The expectations are the entities' own geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_flat_entities.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/base/ci_test_support.h"

namespace cadlib {
namespace {

using citest::kPi;

using citest::Ink;

// A circle, an arc from 10 to 100 degrees, a circle seen from below
// (extrusion 0, 0, -1: its object centre -50 is world 50), a whole ellipse,
// an elliptic arc, a closed light polyline whose last vertex bulges back to
// the first, one with a bulge between two coincident vertices, and an
// insert (scale 2) of a block with a line and a paragraph text.
const char* const kDrawing =
    "0\nSECTION\n2\nBLOCKS\n"
    "0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
    "0\nLINE\n8\n0\n10\n1\n20\n0\n30\n0\n11\n3\n21\n0\n31\n0\n"
    "0\nMTEXT\n8\n0\n10\n0\n20\n2\n30\n0\n40\n0.5\n1\nA\n"
    "0\nENDBLK\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nCIRCLE\n8\n0\n10\n10\n20\n10\n30\n0\n40\n5\n"
    "0\nARC\n8\n0\n10\n30\n20\n10\n30\n0\n40\n5\n50\n10\n51\n100\n"
    "0\nCIRCLE\n8\n0\n10\n-50\n20\n10\n30\n0\n40\n5\n210\n0\n220\n0\n230\n-1\n"
    "0\nELLIPSE\n8\n0\n10\n70\n20\n10\n30\n0\n11\n6\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n"
    "0\nELLIPSE\n8\n0\n10\n90\n20\n10\n30\n0\n11\n6\n21\n0\n31\n0\n40\n0.5\n41\n0.3\n42\n2.0\n"
    "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n10\n20\n40\n10\n30\n20\n40\n10\n30\n20\n50\n42\n1\n"
    "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n10\n50\n20\n40\n42\n1\n10\n50\n20\n40\n10\n60\n20\n40\n"
    "0\nINSERT\n8\n0\n2\nB\n10\n70\n20\n40\n30\n0\n41\n2\n42\n2\n43\n2\n"
    "0\nENDSEC\n0\nEOF\n";

struct Record {
  std::string Owner;
  uint32_t Modes;
  double X, Y;
};

class CiPictureSnaps : public ::testing::Test {
 protected:
  void SetUp() override {
    image_.LoadFromStream(kDrawing);
    ASSERT_NE(image_.Converter(), nullptr);
    TciDXFBlock* model = image_.CurrentLayout()->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 8);
    const char* names[] = {"circle", "arc", "below", "ellipse", "elliptic arc", "bulged", "coincident", "insert"};
    for (int i = 0; i < 8; ++i) names_[model->GetEntity(i)] = names[i];
    auto* insert = dynamic_cast<TciDXFInsert*>(model->GetEntity(7));
    ASSERT_NE(insert, nullptr);
    if (TciDXFBlock* b = insert->GetBlock())
      for (int i = 0; i < b->GetCount(); ++i) names_[b->GetEntity(i)] = i == 0 ? "block line" : "block text";
  }
  // Every record of the snap matrix, named by its entity.
  std::vector<Record> Records(const TciCADPicture& pic) const {
    std::vector<Record> out;
    const TciSnapMatrix& m = pic.SnapMatrix();
    for (int x = 0; x < m.Width(); ++x)
      for (int y = 0; y < m.Height(); ++y)
        if (const TSnapData* r = m.GetCell(x, y)) {
          const auto it = names_.find(r->Entity);
          out.push_back({it == names_.end() ? "?" : it->second, r->Modes, r->Point.X, r->Point.Y});
        }
    return out;
  }
  TciCADdxfImage image_;
  std::map<const void*, std::string> names_;
};

TEST_F(CiPictureSnaps, EachKindLeavesItsPointsUnderItsModes) {
  TciCADPicture pic(image_);
  pic.SetObjectSnapMask(osInsert | osEndPt | osCenter | osQuadrant);
  TciRasterDevice d(600, 400);
  pic.DrawFitted(d);
  const double r = std::sqrt(125.0);  // the bulge's semicircle
  auto at = [](double cx, double cy, double rad, double deg) {
    return std::pair<double, double>{cx + rad * std::cos(deg * kPi / 180), cy + rad * std::sin(deg * kPi / 180)};
  };
  const auto a10 = at(30, 10, 5, 10), a100 = at(30, 10, 5, 100);
  const Record expected[] = {
      {"circle", osCenter, 10, 10},
      {"circle", osQuadrant, 15, 10},
      {"circle", osQuadrant, 10, 15},
      {"circle", osQuadrant, 5, 10},
      {"circle", osQuadrant, 10, 5},
      // An arc: its centre, the one quadrant within it and its ends.
      {"arc", osCenter, 30, 10},
      {"arc", osQuadrant, 30, 15},
      {"arc", osEndPt, a10.first, a10.second},
      {"arc", osEndPt, a100.first, a100.second},
      // Extruded: the centre where it is drawn, no quadrants.
      {"below", osCenter, 50, 10},
      // A whole ellipse has no ends.
      {"ellipse", osCenter, 70, 10},
      {"ellipse", osQuadrant, 76, 10},
      {"ellipse", osQuadrant, 70, 13},
      {"ellipse", osQuadrant, 64, 10},
      {"ellipse", osQuadrant, 70, 7},
      // An elliptic arc from parameter 0.3 to 2.0: its ends and the
      // quadrant at 90 degrees.
      {"elliptic arc", osCenter, 90, 10},
      {"elliptic arc", osEndPt, 90 + 6 * std::cos(0.3), 10 + 3 * std::sin(0.3)},
      {"elliptic arc", osEndPt, 90 + 6 * std::cos(2.0), 10 + 3 * std::sin(2.0)},
      {"elliptic arc", osQuadrant, 90, 13},
      // The last vertex's bulge runs back to the first: the centre of that
      // semicircle and its quadrants at 90 and 180 degrees.
      {"bulged", osEndPt, 10, 40},
      {"bulged", osEndPt, 30, 40},
      {"bulged", osEndPt, 30, 50},
      {"bulged", osCenter, 20, 45},
      {"bulged", osQuadrant, 20, 45 + r},
      {"bulged", osQuadrant, 20 - r, 45},
      // A bulge between coincident vertices makes no arc (the two share a
      // pixel).
      {"coincident", osEndPt, 50, 40},
      {"coincident", osEndPt, 60, 40},
      // The insert at the top offers its insertion point; inside it the
      // line offers its ends, the text nothing.
      {"insert", osInsert, 70, 40},
      {"block line", osEndPt, 72, 40},
      {"block line", osEndPt, 76, 40},
  };
  const std::vector<Record> got = Records(pic);
  for (const Record& e : expected) {
    SCOPED_TRACE(e.Owner + " " + std::to_string(e.X) + ", " + std::to_string(e.Y));
    int n = 0;
    for (const Record& g : got)
      n += g.Owner == e.Owner && g.Modes == e.Modes && std::fabs(g.X - e.X) < 1e-6 && std::fabs(g.Y - e.Y) < 1e-6;
    EXPECT_EQ(n, 1);
  }
  EXPECT_EQ(got.size(), std::size(expected));
  // The record lies on the pixel where the point is drawn.
  const TciDevPoint p = pic.View.ToDevice({10, 10, 0});
  const TSnapData* centre = pic.GetSnapData(int(std::lround(p.X)), int(std::lround(p.Y)));
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->Modes, uint32_t(osCenter));
  EXPECT_EQ(centre->Insert, nullptr);
}

TEST_F(CiPictureSnaps, TheMaskChoosesAndCanSwitchSnappingOff) {
  TciCADPicture pic(image_);
  TciRasterDevice d(600, 400);
  pic.FitToDevice(d.Width(), d.Height());
  pic.Draw(d);
  // Set after the picture was drawn, the mask collects its points at once.
  pic.SetObjectSnapMask(osCenter);
  std::vector<Record> got = Records(pic);
  EXPECT_EQ(got.size(), 6u);  // two circles, the arc, two ellipses, the bulge's arc
  for (const Record& g : got) EXPECT_EQ(g.Modes, uint32_t(osCenter)) << g.Owner;
  // Drawing again gives the same records.
  pic.Draw(d);
  EXPECT_EQ(Records(pic).size(), 6u);
  // Without insertion points, the insert offers nothing of its own.
  pic.SetObjectSnapMask(osInsert);
  got = Records(pic);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Owner, "insert");

  // Disabled or empty: nothing is recorded and the entity snapped last stays.
  for (uint32_t mask : {uint32_t(osDisabled | osEndPt | osCenter), 0u}) {
    pic.SnapEntity = nullptr;
    pic.SetObjectSnapMask(mask);
    pic.Draw(d);
    EXPECT_TRUE(pic.IsDisableSnapMatrix());
    EXPECT_TRUE(Records(pic).empty()) << mask;
    EXPECT_EQ(pic.SnapEntity, nullptr);
    EXPECT_EQ(pic.LastSnapPoint.X, 1.7e308);
  }
}

TEST_F(CiPictureSnaps, ANewVisibleAreaClearsTheMatrixOnlyWhenBothSidesChange) {
  TciCADPicture pic(image_);
  TciRasterDevice d(600, 400);
  pic.FitToDevice(d.Width(), d.Height());
  pic.Draw(d);
  pic.SetObjectSnapMask(osCenter);
  ASSERT_EQ(Records(pic).size(), 6u);
  pic.SetVisibleArea(700, 400);
  EXPECT_EQ(Records(pic).size(), 6u);
  EXPECT_EQ(pic.VisibleWidth(), 700);
  pic.SetVisibleArea(500, 300);
  EXPECT_TRUE(Records(pic).empty());
  // The next collection fills a matrix of the new size.
  pic.SetObjectSnapMask(osCenter);
  EXPECT_EQ(pic.SnapMatrix().Width(), 500);
  EXPECT_EQ(pic.SnapMatrix().Height(), 300);
}

// Units from the header, the device rectangle of a box, and the image
// files a drawing refers to.
TEST(CiPictureProperties, UnitsDeviceRectanglesAndExternalFiles) {
  struct Case {
    int measurement;
    TciDistanceUnits units;
    bool millimetres;
  };
  for (const Case& c : {Case{0, duInch, false}, Case{1, duMM, true}, Case{7, duNone, true}}) {
    TciDXFConverter conv;
    conv.HeadVars.Measurement = uint8_t(c.measurement);
    TciCADPicture pic(&conv);
    EXPECT_EQ(pic.Measurement(), c.units) << c.measurement;
    EXPECT_EQ(pic.GetMillimetres(), c.millimetres) << c.measurement;
    // Read once: a later header change does not count until set.
    conv.HeadVars.Measurement = c.millimetres ? 0 : 1;
    EXPECT_EQ(pic.GetMillimetres(), c.millimetres);
    pic.SetMillimetres(!c.millimetres);
    EXPECT_EQ(pic.GetMillimetres(), !c.millimetres);
  }

  TciDXFConverter conv;
  TciCADPicture pic(&conv);
  pic.View.Fit({0, 50, 0, 100, 0, 0}, 0, 0, 200, 100);
  const TciDevPoint a = pic.View.ToDevice({10, 40, 0}), b = pic.View.ToDevice({30, 20, 0});
  const TRect r = pic.GetRect({10, 40, 0, 30, 20, 0});
  EXPECT_EQ(r.Left, std::lround(a.X));
  EXPECT_EQ(r.Right, std::lround(b.X));
  EXPECT_EQ(r.Top, std::lround(a.Y));
  EXPECT_EQ(r.Bottom, std::lround(b.Y));
  EXPECT_LT(r.Left, r.Right);
  EXPECT_LT(r.Top, r.Bottom);
  // A box that maps to one pixel gives that point.
  const TRect p = pic.GetRect({10, 40, 0, 10.001, 40, 0});
  EXPECT_EQ(p.Left, p.Right);
  EXPECT_EQ(p.Top, p.Bottom);

  // The whole drawing asked for with no layout current: the first layout
  // becomes current, an empty one shows the unit square.
  pic.SetCurrentLayout(nullptr);
  pic.SetDrawingBox(BadRect());
  EXPECT_EQ(pic.CurrentLayout(), conv.GetLayout(0));
  EXPECT_DOUBLE_EQ(pic.AbsWidth(), 1);
  EXPECT_DOUBLE_EQ(pic.AbsHeight(), 1);

  std::vector<std::string> files{"kept.txt"};
  EXPECT_FALSE(pic.GetExternalFiles(&files, efAddImageDef));
  TciDXFEntity* defs = conv.Objects()->FindEntByName("IMAGEDEFS");
  ASSERT_NE(defs, nullptr);
  for (const char* name : {"plan.png", "Aerial.jpg", "PLAN.PNG", ""}) {
    auto* d = new TciDXFImageDef;
    d->FileName = name;
    defs->AddEntity(d);
  }
  EXPECT_FALSE(pic.GetExternalFiles(nullptr, efAddXRef));
  EXPECT_TRUE(pic.GetExternalFiles(nullptr, efAddImageDef));
  EXPECT_TRUE(pic.GetExternalFiles(&files, efAddImageDef | efAddXRef));
  EXPECT_EQ(files, (std::vector<std::string>{"kept.txt", "Aerial.jpg", "plan.png"}));
}

// Gradient fills of a square from (0, 0) to (100, 100), black to white:
// the brightness at points of the square follows the kind's shape.
TEST(CiPictureGradients, EachKindShadesTheAreaByItsShape) {
  struct Case {
    const char* name;
    double (*expected)(double x, double y);
    bool shifted = false;
  };
  const Case cases[] = {
      {"LINEAR", [](double x, double) { return x / 100; }},
      {"CYLINDER", [](double x, double) { return 1 - std::fabs(x / 50 - 1); }},
      {"INVCYLINDER", [](double x, double) { return std::fabs(x / 50 - 1); }},
      {"CURVED", [](double, double y) { return 1 - y / 100; }},
      {"SPHERICAL", [](double x, double y) { return std::max(0.0, 1 - std::hypot(x - 50, y - 50) / 50); }},
      {"INVSPHERICAL", [](double x, double y) { return std::min(1.0, std::hypot(x - 50, y - 50) / 50); }},
      {"HEMISPHERICAL", [](double x, double y) { return std::max(0.0, 1 - std::hypot(x - 50, y) / 100); }},
      // Off their centres: the turn of the blend at a fifth of the way, the
      // sphere's centre a fifth of the side in from the top-left corner,
      // the half sphere's at the left end of the bottom edge.
      {"CYLINDER", [](double x, double) { return x <= 20 ? x / 20 : (100 - x) / 80; }, true},
      {"LINEAR", [](double x, double) { return x <= 20 ? 0.5 * x / 20 : 0.5 + 0.5 * (x - 20) / 80; }, true},
      {"SPHERICAL", [](double x, double y) { return std::max(0.0, 1 - std::hypot(x - 20, y - 80) / 50); }, true},
      {"HEMISPHERICAL", [](double x, double y) { return std::max(0.0, 1 - std::hypot(x, y) / 100); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.shifted ? " shifted" : ""));
    TciDXFConverter conv;
    auto* g = new TciCADGradientPolygon;
    g->SetGradientName(c.name);
    g->Unshifted = !c.shifted;
    g->SetGradientColorCAD(0, MakeColorCAD(acRGBColor, 0x000000));
    g->SetGradientColorCAD(1, MakeColorCAD(acRGBColor, 0xFFFFFF));
    TF2DPointList* loop = g->AddPolygon();
    for (const TF2DPoint& p : {TF2DPoint{0, 0}, TF2DPoint{100, 0}, TF2DPoint{100, 100}, TF2DPoint{0, 100}}) loop->Add(p);
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(g);
    g->Loaded(&conv);
    TciCADPicture pic(&conv);
    TciRasterDevice d(240, 240);
    pic.DrawFitted(d);
    for (double x : {5.0, 25.0, 50.0, 75.0, 95.0})
      for (double y : {5.0, 30.0, 50.0, 70.0, 95.0}) {
        const TciDevPoint q = pic.View.ToDevice({x, y, 0});
        const uint32_t p = d.GetPixel(int(q.X), int(q.Y));
        const double grey = double(p & 0xFF) / 255;
        EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF) << "grey";
        EXPECT_NEAR(grey, c.expected(x, y), 0.04) << x << ", " << y;
      }
  }
}

// The shift of a DXF gradient (group 461): any shift draws the gradient
// off its centre.
TEST(CiPictureGradients, TheShiftOfAGradientHatchIsRead) {
  for (const char* shift : {"0.0", "0.25", "1.0"}) {
    SCOPED_TRACE(shift);
    const std::string dxf = std::string(
                                "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n"
                                "2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n1\n73\n1\n93\n4\n10\n0\n20\n0\n10\n100\n20\n0\n"
                                "10\n100\n20\n100\n10\n0\n20\n100\n97\n0\n75\n0\n76\n1\n98\n0\n"
                                "450\n1\n451\n0\n452\n0\n453\n2\n460\n0.0\n461\n") +
                            shift + "\n462\n0\n470\nCYLINDER\n0\nENDSEC\n0\nEOF\n";
    TciDXFConverter conv;
    LoadDXF(conv, dxf);
    TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 1);
    auto* g = dynamic_cast<TciCADGradientPolygon*>(model->GetEntity(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetGradientType(), gtCylinder);
    EXPECT_EQ(g->Unshifted, std::string(shift) == "0.0");
  }
}

// The user coordinate system: a world point becomes its offset from the
// origin along the axes, and comes back.
TEST(CiPictureUnits, PointsIntoTheUserCoordinatesAndBack) {
  struct Case {
    const char* Name;
    TFPoint Origin, XDir, YDir, World, Ucs;
  } cases[] = {
      {"the world's own", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 4, 5}, {3, 4, 5}},
      {"moved and turned a quarter", {10, 20, 0}, {0, 1, 0}, {-1, 0, 0}, {10, 25, 0}, {5, 0, 0}},
      {"turned, the other axis", {10, 20, 0}, {0, 2, 0}, {-3, 0, 0}, {5, 20, 7}, {0, 5, 7}},
      {"parallel axes: the world's", {1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {3, 4, 5}, {3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TciDXFConverter conv;
    conv.HeadVars.UCSOrigin = c.Origin;
    conv.HeadVars.UCSXDir = c.XDir;
    conv.HeadVars.UCSYDir = c.YDir;
    TciCADPicture pic(&conv);
    TFPoint p = c.World;
    pic.TransformToUCS(p);
    EXPECT_NEAR(p.X, c.Ucs.X, 1e-9);
    EXPECT_NEAR(p.Y, c.Ucs.Y, 1e-9);
    EXPECT_NEAR(p.Z, c.Ucs.Z, 1e-9);
    pic.TransformToWorldCS(p);
    EXPECT_NEAR(p.X, c.World.X, 1e-9);
    EXPECT_NEAR(p.Y, c.World.Y, 1e-9);
    EXPECT_NEAR(p.Z, c.World.Z, 1e-9);
  }
}

// Whose user system applies: a paper layout is drawn in world coordinates;
// in the model the active view's own system, when it carries one, comes
// before the drawing's.
TEST(CiPictureUnits, TheUserCoordinatesFollowTheLayoutAndTheActiveView) {
  struct Case {
    const char* Name;
    bool Paper, ViewHasUcs;
    TFPoint Ucs;
  } cases[] = {
      {"model, the drawing's system", false, false, {5, 0, 0}},
      {"model, the active view's system", false, true, {3, -3, 0}},
      {"paper, the world's", true, true, {10, 25, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TciDXFConverter conv;
    conv.HeadVars.UCSOrigin = {10, 20, 0};
    conv.HeadVars.UCSXDir = {0, 1, 0};
    conv.HeadVars.UCSYDir = {-1, 0, 0};
    TciDXFVport* view = conv.GetActiveVPort();
    ASSERT_NE(view, nullptr);
    view->UCSOrigin = {7, 28, 0};
    view->UCSXDir = {1, 0, 0};
    view->UCSYDir = {0, 1, 0};
    view->UCSVP = c.ViewHasUcs;
    ASSERT_GE(conv.LayoutsCount(), 2);
    TciCADPicture pic(&conv);
    pic.SetCurrentLayout(conv.GetLayout(c.Paper ? 1 : 0));
    TFPoint p{10, 25, 0};
    pic.TransformToUCS(p);
    EXPECT_NEAR(p.X, c.Ucs.X, 1e-9);
    EXPECT_NEAR(p.Y, c.Ucs.Y, 1e-9);
    EXPECT_NEAR(p.Z, c.Ucs.Z, 1e-9);
    pic.TransformToWorldCS(p);
    EXPECT_NEAR(p.X, 10, 1e-9);
    EXPECT_NEAR(p.Y, 25, 1e-9);
  }
}

// With line weights shown, a line of no weight of its own takes the null
// width.
TEST(CiPictureUnits, LinesWithoutWeightTakeTheNullWidth) {
  for (int nullWidth : {0, 3}) {
    SCOPED_TRACE(nullWidth);
    TciDXFConverter conv;
    auto* l = new TciDXFLine;
    l->Point = {0, 50, 0};
    l->Point1 = {100, 50, 0};
    l->SetLineWeight(0);
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(l);
    l->Loaded(&conv);
    TciCADPicture pic(&conv);
    pic.SetDrawingBox({0, 100, 0, 100, 0, 0});
    pic.ShowLineWeight = true;
    pic.SetNullWidth(nullWidth);
    EXPECT_EQ(pic.GetNullWidth(), nullWidth);
    TciRasterDevice d(200, 200);
    pic.DrawFitted(d);
    const TciDevPoint q = pic.View.ToDevice({50, 50, 0});
    int inked = 0;
    for (int y = int(q.Y) - 6; y <= int(q.Y) + 6; ++y) inked += d.GetPixel(int(q.X), y) != 0xFFFFFFFFu;
    EXPECT_EQ(inked, std::max(1, nullWidth));
  }
}

// A multi-polygon with a hole is filled in its fill colour (ByLayer: its
// own) and outlined in its own colour; the hole stays empty.
TEST(CiPictureGradients, MultiPolygonsFillInTheirFillColourAndOutlineInTheirOwn) {
  struct Case {
    TciColorCAD fill;
    uint32_t inside;
  };
  const Case cases[] = {{MakeColorCAD(acRGBColor, 0x00FF00), 0xFF00FF00}, {MakeColorCAD(acIndexColor, 256), 0xFFFF0000}};
  for (const Case& c : cases) {
    TciDXFConverter conv;
    auto* m = new TciCADMPolygon;
    m->SetColorCAD(MakeColorCAD(acIndexColor, 1));  // red
    m->SetSolidFill(true);
    m->FillColor = c.fill;
    TF2DPointList* outer = m->AddPolygon();
    for (const TF2DPoint& p : {TF2DPoint{0, 0}, TF2DPoint{100, 0}, TF2DPoint{100, 100}, TF2DPoint{0, 100}}) outer->Add(p);
    TF2DPointList* hole = m->AddPolygon();
    for (const TF2DPoint& p : {TF2DPoint{40, 40}, TF2DPoint{60, 40}, TF2DPoint{60, 60}, TF2DPoint{40, 60}}) hole->Add(p);
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(m);
    m->Loaded(&conv);
    TciCADPicture pic(&conv);
    TciRasterDevice d(240, 240);
    pic.DrawFitted(d);
    auto at = [&](double x, double y) {
      const TciDevPoint q = pic.View.ToDevice({x, y, 0});
      return d.GetPixel(int(std::lround(q.X)), int(std::lround(q.Y)));
    };
    EXPECT_EQ(at(20, 20), c.inside);
    EXPECT_EQ(at(50, 50), 0xFFFFFFFFu) << "the hole";
    EXPECT_EQ(at(0, 50), 0xFFFF0000u) << "the outline";
    EXPECT_EQ(at(40, 50), 0xFFFF0000u) << "the hole's outline";
  }
}

// A hatch by its fill style, a square with a square island: a brush
// style puts its 8-pixel device pattern of lines in the hatch's colour
// inside the area (the island and the pixels between the lines stay as
// they were); solid fills the area; clear, and a CAD pattern that made no
// strokes, draw nothing at all (not even the boundary).
TEST(CiPictureGradients, HatchFillStylesPaintTheirPatternOutsideTheIsland) {
  struct Case {
    TciFillStyle style;
    bool (*on)(int x, int y);  // the pattern at a device pixel; null: no ink at all
  };
  const Case cases[] = {
      {fsHorizontal, [](int, int y) { return y % 8 == 0; }},
      {fsVertical, [](int x, int) { return x % 8 == 0; }},
      {fsFDiagonal, [](int x, int y) { return (x - y) % 8 == 0; }},
      {fsBDiagonal, [](int x, int y) { return (x + y) % 8 == 7; }},
      {fsCross, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
      {fsDiagCross, [](int x, int y) { return (x - y) % 8 == 0 || (x + y) % 8 == 7; }},
      {fsSolid, [](int, int) { return true; }},
      {fsClear, nullptr},
      {fsCAD, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.style));
    TciDXFConverter conv;
    auto* h = new TciCADHatch;
    h->SetColorCAD(MakeColorCAD(acIndexColor, 1));  // red
    h->SetFillStyle(c.style);
    TF2DPointList* outer = h->AddPolygon();
    for (const TF2DPoint& p : {TF2DPoint{0, 0}, TF2DPoint{100, 0}, TF2DPoint{100, 100}, TF2DPoint{0, 100}}) outer->Add(p);
    TF2DPointList* island = h->AddPolygon();
    for (const TF2DPoint& p : {TF2DPoint{40, 40}, TF2DPoint{60, 40}, TF2DPoint{60, 60}, TF2DPoint{40, 60}}) island->Add(p);
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(h);
    h->Loaded(&conv);
    ASSERT_TRUE(h->Strokes().empty());
    TciCADPicture pic(&conv);
    TciRasterDevice d(240, 240);
    pic.DrawFitted(d);
    const TciDevPoint o0 = pic.View.ToDevice({0, 100, 0}), o1 = pic.View.ToDevice({100, 0, 0});
    const TciDevPoint i0 = pic.View.ToDevice({40, 60, 0}), i1 = pic.View.ToDevice({60, 40, 0});
    int inked = 0, checked = 0;
    for (int y = 0; y < d.Height(); ++y)
      for (int x = 0; x < d.Width(); ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        auto within = [&](const TciDevPoint& a, const TciDevPoint& b, double m) {
          return cx > a.X + m && cx < b.X - m && cy > a.Y + m && cy < b.Y - m;
        };
        const bool inside = within(o0, o1, 1) && !within(i0, i1, -1);
        const bool outside = !within(o0, o1, -1) || within(i0, i1, 1);
        if (!inside && !outside) continue;  // near a boundary
        const uint32_t p = d.GetPixel(x, y);
        inked += p != 0xFFFFFFFFu;
        ++checked;
        const bool expect = inside && c.on && c.on(x, y);
        ASSERT_EQ(p, expect ? 0xFFFF0000u : 0xFFFFFFFFu) << x << ", " << y;
      }
    EXPECT_GT(checked, 240 * 200);
    if (c.on) EXPECT_GT(inked, 100);
    else EXPECT_EQ(Ink(d), 0) << "nothing, not even the boundary";
  }
}

// A flat hatch keeps its areas as groups (polygon count, point counts,
// point total): each group is filled on its own, an island of a group left
// empty, and the groups after the first start at their own points.
TEST(CiPictureGradients, FlatHatchesFillEachGroupOfPolygons) {
  TciDXFConverter conv;
  auto* h = new TciFlatHatch;
  TciCADPolyPolygon left, right;
  left.SetColorCAD(MakeColorCAD(acIndexColor, 1));  // red
  right.SetColorCAD(MakeColorCAD(acIndexColor, 1));
  TF2DPointList* a = left.AddPolygon();
  for (const TF2DPoint& p : {TF2DPoint{0, 0}, TF2DPoint{40, 0}, TF2DPoint{40, 100}, TF2DPoint{0, 100}}) a->Add(p);
  TF2DPointList* island = left.AddPolygon();
  for (const TF2DPoint& p : {TF2DPoint{10, 40}, TF2DPoint{30, 40}, TF2DPoint{30, 60}, TF2DPoint{10, 60}}) island->Add(p);
  TF2DPointList* b = right.AddPolygon();
  for (const TF2DPoint& p : {TF2DPoint{60, 0}, TF2DPoint{100, 0}, TF2DPoint{100, 100}, TF2DPoint{60, 100}}) b->Add(p);
  h->Add(&left);
  h->Add(&right);
  ASSERT_EQ(h->Counts(), (std::vector<int>{2, 4, 4, 8, 1, 4, 4}));
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(h);
  TciCADPicture pic(&conv);
  TciRasterDevice d(240, 240);
  pic.DrawFitted(d);
  auto at = [&](double x, double y) {
    const TciDevPoint q = pic.View.ToDevice({x, y, 0});
    return d.GetPixel(int(q.X), int(q.Y));
  };
  for (const TF2DPoint& p : {TF2DPoint{5, 5}, TF2DPoint{5, 50}, TF2DPoint{35, 95}, TF2DPoint{65, 5}, TF2DPoint{95, 95}})
    EXPECT_EQ(at(p.X, p.Y), 0xFFFF0000u) << p.X << ", " << p.Y;
  for (const TF2DPoint& p : {TF2DPoint{20, 50}, TF2DPoint{50, 50}, TF2DPoint{50, 5}})
    EXPECT_EQ(at(p.X, p.Y), 0xFFFFFFFFu) << p.X << ", " << p.Y;
}

// A flat polyline of a DWF or W2D drawing offers the points its pen stops
// at: each of its polylines' points but those within 1.5 pixels of the
// last one offered.
TEST(CiPictureSnapsFlat, AFlatPolylineOffersThePointsItsPenStopsAt) {
  TciDXFConverter conv;
  auto* f = new TciFlatPoly;
  f->AddSegmentPoint({0, 0, 0}, true);
  f->AddSegmentPoint({50, 0, 0}, false);
  f->AddSegmentPoint({50.4, 0.3, 0}, false);  // under a pixel on: held back
  f->AddSegmentPoint({50, 50, 0}, false);
  f->AddSegmentPoint({100, 50, 0}, true);     // a second polyline
  f->AddSegmentPoint({100, 100, 0}, false);
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(f);
  TciCADPicture pic(&conv);
  pic.SetObjectSnapMask(osEndPt | osCenter);
  TciRasterDevice d(240, 240);
  pic.DrawFitted(d);
  std::vector<std::pair<double, double>> got;
  const TciSnapMatrix& m = pic.SnapMatrix();
  for (int x = 0; x < m.Width(); ++x)
    for (int y = 0; y < m.Height(); ++y)
      if (const TSnapData* r = m.GetCell(x, y)) {
        EXPECT_EQ(r->Entity, f);
        EXPECT_EQ(r->Modes, uint32_t(osEndPt));
        got.push_back({r->Point.X, r->Point.Y});
      }
  std::sort(got.begin(), got.end());
  const std::vector<std::pair<double, double>> expected{{0, 0}, {50, 0}, {50, 50}, {100, 50}, {100, 100}};
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace cadlib
