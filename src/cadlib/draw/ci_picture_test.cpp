// The picture's own surface: source bytes kept and saved back, drawings
// added as external references, drawing points under positions of the
// picture, the window of the picture, the default viewport of the view,
// the rotation brackets and the two picture variants; the picture's
// defaults, print modes and state answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/draw/ci_picture_graphics.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/draw/ci_xrefs.h"
#include "platform/shell_open.h"
#include "support/scratch_folder.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using citest::kTestData;
using citest::kWhite;

// A DXF of lines given as x1 y1 x2 y2.
std::string Lines(std::initializer_list<std::array<double, 4>> lines, const std::string& tables = "") {
  std::string s = tables + "0\nSECTION\n2\nENTITIES\n";
  for (const auto& l : lines)
    s += "0\nLINE\n8\n0\n10\n" + std::to_string(l[0]) + "\n20\n" + std::to_string(l[1]) + "\n11\n" +
         std::to_string(l[2]) + "\n21\n" + std::to_string(l[3]) + "\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

std::unique_ptr<TciCADdxfImage> Dxf(const std::string& text) {
  auto image = std::make_unique<TciCADdxfImage>();
  image->LoadFromStream(text);
  return image;
}

// Sets the library switch for the time of a test.
struct KeepOriginalOn {
  bool was = KeepOriginal;
  explicit KeepOriginalOn(bool on) { KeepOriginal = on; }
  ~KeepOriginalOn() { KeepOriginal = was; }
};

TEST(CiPictureSource, KeptBytesAreWhatSavingGivesBack) {
  const std::string dxf = Lines({{0, 0, 10, 10}});
  const std::string prefix = "bytes before the drawing";
  {
    // Without the switch nothing is kept and nothing written.
    KeepOriginalOn keep(false);
    TciCADdxfImage image;
    TMemoryStream in(dxf);
    image.LoadFromStream(in);
    EXPECT_TRUE(image.SourceCopy().empty());
    TMemoryStream out;
    image.SaveToStream(out);
    EXPECT_TRUE(out.Bytes().empty());
    ASSERT_TRUE(image.Converter());
  }
  {
    // A stream read from its middle: the bytes from there on, the stream
    // back where it was.
    KeepOriginalOn keep(true);
    TciCADdxfImage image;
    TMemoryStream in(prefix + dxf);
    in.Seek(int64_t(prefix.size()), soBeginning);
    image.LoadFromStream(in);
    EXPECT_EQ(in.Position(), int64_t(prefix.size()));
    EXPECT_EQ(image.SourceCopy(), dxf);
    TMemoryStream out;
    image.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), dxf);
  }
}

TEST(CiPictureSource, AFileLoadedIsSavedByteForByte) {
  const fs::path file = kTestData / "dwg-dxf/sample_2000.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "shared test data missing: " << file;
  KeepOriginalOn keep(true);
  auto image = CreateCADImageFor(file.string());
  image->LoadFromFile(file.string());
  qz::testing::ScratchFolder dir("source");
  const fs::path saved = dir / "copy.dwg";
  ASSERT_TRUE(image->SaveToFile(saved.string()));
  std::ifstream a(file, std::ios::binary), b(saved, std::ios::binary);
  const std::string original((std::istreambuf_iterator<char>(a)), {}), copy((std::istreambuf_iterator<char>(b)), {});
  EXPECT_FALSE(original.empty());
  EXPECT_EQ(copy, original);
  // The copy reads as the same drawing.
  auto again = CreateCADImageFor(saved.string());
  again->LoadFromFile(saved.string());
  EXPECT_EQ(again->CurrentLayout()->GetPaperSpaceBlock()->GetCount(),
            image->CurrentLayout()->GetPaperSpaceBlock()->GetCount());
  // A file that cannot be written is refused.
  EXPECT_FALSE(image->SaveToFile((dir / "no/such/folder/x.dwg").string()));
}

// Ink within a pixel of the drawing point.
bool InkAt(const TciCADPicture& pic, const TciRasterDevice& d, double x, double y) {
  const TciDevPoint p = pic.View.ToDevice(pic.GetRealImagePoint({x, y, 0}));
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (d.GetPixel(int(std::lround(p.X)) + dx, int(std::lround(p.Y)) + dy) != kWhite) return true;
  return false;
}

TEST(CiPictureXRefs, AnAddedDrawingIsDrawnUnderItsInsert) {
  auto host = Dxf(Lines({{0, 0, 10, 0}}));
  TciCADPicture pic(*host);
  pic.IsWithoutBorder = true;
  // A drawing of one upright line, added twice as large at (100, 0).
  TciDXFInsert* insert =
      pic.AddScaledDXF(Dxf(Lines({{0, 0, 0, 20}})), "C:\\parts\\post.dxf", {2, 2, 2}, {100, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(insert);
  TciDXFBlock* block = insert->GetBlock();
  ASSERT_TRUE(block);
  EXPECT_EQ(block->GetName(), "post");
  EXPECT_TRUE(block->IsBlockByXRef());
  EXPECT_EQ(block->GetXrefPath(), "C:\\parts\\post.dxf");
  // The extents take the added drawing in: up to 40 high at x = 100.
  EXPECT_NEAR(pic.LayoutBox().Right, 100, 1e-6);
  EXPECT_NEAR(pic.LayoutBox().Top, 40, 1e-6);
  TciRasterDevice d(220, 100);
  pic.DrawFitted(d);
  EXPECT_TRUE(InkAt(pic, d, 100, 35));
  EXPECT_TRUE(InkAt(pic, d, 5, 0));
  EXPECT_FALSE(InkAt(pic, d, 50, 20));
  // The same name again reuses the block; the new drawing replaces the
  // old one there.
  const int blocks = host->Converter()->Blocks()->GetCount();
  TciDXFInsert* second = pic.AddScaledDXFEx(Dxf(Lines({{0, 0, 20, 0}})), "post.dxf", 1, {0, 20, 0}, {0, 0, 1});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetBlock(), block);
  EXPECT_EQ(host->Converter()->Blocks()->GetCount(), blocks);
  pic.DrawFitted(d);
  EXPECT_TRUE(InkAt(pic, d, 10, 20));   // the new one at (0, 20)
  EXPECT_TRUE(InkAt(pic, d, 130, 0));   // and through the first insert
  EXPECT_FALSE(InkAt(pic, d, 100, 35));  // the old upright line is gone
  // Without a name nothing is added.
  EXPECT_FALSE(pic.AddScaledDXF(Dxf(Lines({{0, 0, 1, 1}})), "", {1, 1, 1}, {}, {0, 0, 1}));
}

// Ink anywhere in the box of drawing points (x1, y1) - (x2, y2).
int AddedInkIn(const TciCADPicture& pic, const TciRasterDevice& d, double x1, double y1, double x2, double y2) {
  const TciDevPoint a = pic.View.ToDevice(pic.GetRealImagePoint({x1, y1, 0}));
  const TciDevPoint b = pic.View.ToDevice(pic.GetRealImagePoint({x2, y2, 0}));
  int ink = 0;
  for (int y = int(std::min(a.Y, b.Y)); y <= int(std::max(a.Y, b.Y)); ++y)
    for (int x = int(std::min(a.X, b.X)); x <= int(std::max(a.X, b.X)); ++x) ink += d.GetPixel(x, y) != kWhite;
  return ink;
}

TEST(CiPictureXRefs, AnAddedDrawingShowsItsTextsAndDimensionsAsThePictureDoes) {
  TciSHXFontList fonts(citest::kFonts.string(), "simplex.shx");
  // The host: a frame line from (0, -60) to (200, -60). The added drawing:
  // a text 10 high at (0, 0) and a dimension of 40 along y = -20.
  auto host = Dxf(Lines({{0, -60, 200, -60}}));
  const std::string added =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n10\n1\nHHH\n"
      "0\nDIMENSION\n8\n0\n10\n40\n20\n-30\n30\n0\n11\n20\n21\n-30\n31\n0\n70\n32\n"
      "13\n0\n23\n-20\n33\n0\n14\n40\n24\n-20\n34\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  for (const bool ex : {false, true}) {
    SCOPED_TRACE(ex ? "AddScaledDXFEx" : "AddScaledDXF");
    TciCADPicture pic(*host, &fonts);
    pic.SetFonts(&fonts);
    pic.IsWithoutBorder = true;
    // Hidden before the drawing is added: the added drawing takes it.
    pic.SetTextVisible(false);
    pic.SetDimensionsVisible(false);
    TciDXFInsert* insert = ex ? pic.AddScaledDXFEx(Dxf(added), "parts.dxf", 1, {100, 0, 0}, {0, 0, 1})
                              : pic.AddScaledDXF(Dxf(added), "parts.dxf", {1, 1, 1}, {100, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(insert);
    TciRasterDevice d(400, 300);
    pic.DrawFitted(d);
    EXPECT_EQ(AddedInkIn(pic, d, 99, 1, 130, 11), 0) << "a hidden text was drawn";
    EXPECT_EQ(AddedInkIn(pic, d, 99, -45, 141, -19), 0) << "a hidden dimension was drawn";
    EXPECT_GT(AddedInkIn(pic, d, 0, -61, 200, -59), 0) << "the host's line";
    // Shown again: both follow.
    pic.SetTextVisible(true);
    pic.DrawFitted(d);
    EXPECT_GT(AddedInkIn(pic, d, 99, 1, 130, 11), 0) << "the text";
    EXPECT_EQ(AddedInkIn(pic, d, 99, -45, 141, -19), 0) << "the dimension stays hidden";
    pic.SetDimensionsVisible(true);
    pic.DrawFitted(d);
    EXPECT_GT(AddedInkIn(pic, d, 99, -45, 141, -19), 0) << "the dimension";
  }
}

// Hiding texts or dimensions refits the picture: what is hidden takes no
// room, and shown again it does.
TEST(CiPictureProperties, HiddenTextsAndDimensionsLeaveTheExtents) {
  // A line from (0, 0) to (10, 5), a text 10 high at (1000, 0) and a
  // dimension of 40 whose line runs along y = -510.
  auto image = Dxf(
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
      "0\nTEXT\n8\n0\n10\n1000\n20\n0\n30\n0\n40\n10\n1\nHHH\n"
      "0\nDIMENSION\n8\n0\n10\n40\n20\n-510\n30\n0\n11\n20\n21\n-510\n31\n0\n70\n32\n"
      "13\n0\n23\n-500\n33\n0\n14\n40\n24\n-500\n34\n0\n"
      "0\nENDSEC\n0\nEOF\n");
  TciCADPicture pic(*image);
  pic.IsWithoutBorder = true;
  pic.GetExtents();
  auto box = [&pic] { return pic.GetDrawingExtents(); };
  EXPECT_GT(box().Right, 1000);
  EXPECT_LT(box().Bottom, -505);
  pic.SetTextVisible(false);
  EXPECT_LT(box().Right, 45) << "the hidden text still widens the picture";
  EXPECT_LT(box().Bottom, -505) << "the dimension is shown";
  pic.SetDimensionsVisible(false);
  EXPECT_NEAR(box().Left, 0, 1);
  EXPECT_NEAR(box().Right, 10, 1);
  EXPECT_NEAR(box().Bottom, 0, 1) << "the hidden dimension still lowers the picture";
  EXPECT_NEAR(box().Top, 5, 1);
  pic.SetTextVisible(true);
  EXPECT_GT(box().Right, 1000);
  EXPECT_GT(box().Bottom, -1);
}

TEST(CiPictureCoords, PositionsOnThePictureGiveDrawingPoints) {
  auto image = Dxf(Lines({{0, 0, 20, 10}}));
  TciCADPicture pic(*image);
  pic.IsWithoutBorder = true;
  pic.GetExtents();
  const struct {
    double x, y;
    TFPoint want;
  } cases[] = {{0.5, 0.5, {10, 5, 0}}, {0, 0, {0, 0, 0}}, {1, 1, {20, 10, 0}}, {0.25, 0.9, {5, 9, 0}}};
  for (const auto& c : cases) {
    const TFPoint p = pic.GetCADCoords(c.x, c.y);
    EXPECT_NEAR(p.X, c.want.X, 1e-9) << c.x << " " << c.y;
    EXPECT_NEAR(p.Y, c.want.Y, 1e-9) << c.x << " " << c.y;
    EXPECT_NEAR(p.Z, 0, 1e-9);
  }
  // With the ratio border 0.125 the position 0.1 is the box's edge.
  pic.IsWithoutBorder = false;
  double x = 0.1, y = 0.1;
  ASSERT_TRUE(pic.CoordinateBorderCorrect(x, y));
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(pic.GetCADCoords(0.1, 0.9).Y, 10, 1e-9);
  // A global border round an upright line leaves no inner width.
  {
    auto upright = Dxf(Lines({{0, 0, 0, 10}}));
    TciCADPicture line(*upright);
    line.BorderType = btGlobal;
    line.BorderSize = 5;
    line.GetExtents();
    x = 0.5, y = 0.5;
    EXPECT_FALSE(line.CoordinateBorderCorrect(x, y));
    pic.BorderType = btGlobal;
    pic.BorderSize = 5;
    pic.GetExtents();
    x = 0, y = 1;
    EXPECT_TRUE(pic.CoordinateBorderCorrect(x, y));
    EXPECT_NEAR(x, -0.25, 1e-12);  // the border is a quarter of the inner 20
    EXPECT_NEAR(y, 1.5, 1e-12);    // and half of the inner 10
  }
  // A turned view: the drawing point under the middle stays the middle.
  pic.BorderType = btRatio;
  pic.BorderSize = 0.125;
  pic.Rotate(axisZ, 90);
  const TFPoint m = pic.GetCADCoords(0.5, 0.5);
  EXPECT_NEAR(m.X, 10, 1e-9);
  EXPECT_NEAR(m.Y, 5, 1e-9);
  // Without a drawing: the zero point.
  TciCADPicture empty;
  const TFPoint z = empty.GetCADCoords(0.5, 0.5);
  EXPECT_EQ(z.X, 0);
  EXPECT_EQ(z.Y, 0);
}

TEST(CiPictureCoords, AWindowOfThePictureFillsTheDevice) {
  auto image = Dxf(Lines({{0, 0, 20, 10}}));
  TciCADPicture pic(*image);
  pic.IsWithoutBorder = true;
  pic.GetExtents();
  pic.SetClippingRectExt({5, 8, 0, 15, 2, 0});
  ASSERT_TRUE(pic.GetRealClip());
  // Offsets from the top-left corner, Y downward.
  EXPECT_EQ(pic.GetRealClip()->Left, 5);
  EXPECT_EQ(pic.GetRealClip()->Top, 2);
  EXPECT_EQ(pic.GetRealClip()->Right, 15);
  EXPECT_EQ(pic.GetRealClip()->Bottom, 8);
  EXPECT_NEAR(pic.AbsWidth(), 10, 1e-9);
  EXPECT_NEAR(pic.AbsHeight(), 6, 1e-9);
  TciRasterDevice d(100, 60);
  pic.DrawFitted(d);
  // The window's corners on the device's outer pixel edges (pixel
  // centres at whole numbers).
  const TciDevPoint tl = pic.View.ToDevice({5, 8, 0}), br = pic.View.ToDevice({15, 2, 0});
  EXPECT_NEAR(tl.X, -0.5, 1e-6);
  EXPECT_NEAR(tl.Y, -0.5, 1e-6);
  EXPECT_NEAR(br.X, 99.5, 1e-6);
  EXPECT_NEAR(br.Y, 59.5, 1e-6);
  pic.SetClippingRect(std::nullopt);
  EXPECT_NEAR(pic.AbsWidth(), 20, 1e-9);
}

TEST(CiPictureViews, TheDefaultViewportShowsTheViewAsThePictureShowsIt) {
  auto image = Dxf(Lines({{0, 0, 20, 10}}));
  TciCADPicture pic(*image);
  pic.IsWithoutBorder = true;
  pic.GetExtents();
  // Before any drawing: the model's box, its middle.
  auto vp = pic.CreateDefaultViewPort(0x2A);
  EXPECT_EQ(vp->GetHandle(), 0x2Au);
  EXPECT_NEAR(vp->PSpaceWidth, 20, 1e-9);
  EXPECT_NEAR(vp->PSpaceHeight, 10, 1e-9);
  EXPECT_NEAR(vp->MSpaceCenter.X, 10, 1e-9);
  EXPECT_NEAR(vp->MSpaceCenter.Y, 5, 1e-9);
  EXPECT_NEAR(vp->ViewDirection.Z, 1, 1e-12);
  EXPECT_NEAR(vp->ViewTwistAngle, 0, 1e-6);
  EXPECT_NEAR(vp->MSpaceHeight, 10, 1e-9);
  // Drawn into a device and moved by 50 pixels (5 units) to the right:
  // the middle of the visible area shows (5, 5).
  TciRasterDevice d(200, 100);
  pic.DrawFitted(d);
  pic.View.Pan(50, 0);
  vp = pic.CreateDefaultViewPort(1);
  EXPECT_NEAR(vp->MSpaceCenter.X, 5, 1e-9);
  EXPECT_NEAR(vp->MSpaceCenter.Y, 5, 1e-9);
  EXPECT_NEAR(vp->PSpaceWidth, 20, 1e-9);
  auto record = pic.CreateDefaultVPort(7);
  EXPECT_EQ(record->GetName(), "*ACTIVE");
  EXPECT_EQ(record->GetHandle(), 7u);
  EXPECT_NEAR(record->ViewAspectRatio, 2, 1e-9);
  EXPECT_NEAR(record->ViewHeight, 10, 1e-9);
  EXPECT_NEAR(record->ViewCenterPoint.X, 5, 1e-9);
  // A quarter turn fitted again: the box stands upright at 5 pixels a
  // unit, so the 200 x 100 pixels show 40 x 20 units round the middle;
  // the twist is a quarter turn.
  pic.Rotate(axisZ, 90);
  pic.DrawFitted(d);
  vp = pic.CreateDefaultViewPort(2);
  EXPECT_NEAR(vp->PSpaceWidth, 40, 1e-9);
  EXPECT_NEAR(vp->PSpaceHeight, 20, 1e-9);
  const TFPoint middle = FPointXMat({10, 5, 0}, pic.GetRealImageMatrix());
  EXPECT_NEAR(vp->MSpaceCenter.X, middle.X, 1e-9);
  EXPECT_NEAR(vp->MSpaceCenter.Y, middle.Y, 1e-9);
  EXPECT_NEAR(std::fabs(vp->ViewTwistAngle), 90, 1e-4);
}

TEST(CiPictureViews, TheDrawingsOwnViewComesFromItsActiveViewport) {
  // An *ACTIVE record looking from +X: the model's view turns so that the
  // drawing's X axis points at the viewer.
  const std::string tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nVPORT\n0\nVPORT\n2\n*ACTIVE\n70\n0\n16\n1\n26\n0\n36\n0\n0\nENDTAB\n0\nENDSEC\n";
  auto image = Dxf(Lines({{0, 0, 20, 10}}, tables));
  TciCADPicture pic(*image);
  pic.SetDefaultViewPort();
  const TFPoint x = pic.GetRealImagePoint({1, 0, 0});
  EXPECT_NEAR(std::fabs(x.Z), 1, 1e-9);
  EXPECT_TRUE(pic.GetIsDrawingRotated());
  pic.RotToView(vdTop);
  EXPECT_FALSE(pic.GetIsDrawingRotated());
  pic.RotToView(vdDefault);
  EXPECT_NEAR(std::fabs(pic.GetRealImagePoint({1, 0, 0}).Z), 1, 1e-9);
}

// Two "*ACTIVE" VPORT entries made with ezdxf: the first centred on
// (5, 0), 10 high, untwisted; the second centred on (100, 50), 40 high,
// twisted 30 degrees. The model layout's last active viewport (331) is
// the second, the first, nothing, or the handle of the line (no VPORT
// entry), as the script's argument says. The report holds the handles
// of both entries.
const char kTwoActiveViewsScript[] = R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
msp = doc.modelspace()
line = msp.add_line((0, 0), (10, 0))
first = doc.viewports.get_config('*Active')[0]
first.dxf.center = (5, 0)
first.dxf.height = 10
second = doc.viewports.new('*Active')
second.dxf.center = (100, 50)
second.dxf.height = 40
second.dxf.view_twist = 30
named = {'second': second.dxf.handle, 'first': first.dxf.handle, 'line': line.dxf.handle}.get(sys.argv[3])
if named:
    doc.layouts.get('Model').dxf_layout.dxf.viewport_handle = named
doc.saveas(sys.argv[1])
open(sys.argv[2], 'w').write('%d %d' % (int(first.dxf.handle, 16), int(second.dxf.handle, 16)))
)";

std::vector<TciDXFVport*> ActiveEntries(TciDXFConverter& conv) {
  std::vector<TciDXFVport*> out;
  if (TciDXFTable* t = conv.Table("VPORT", false))
    for (int i = 0; i < t->GetCount(); ++i)
      if (auto* v = dynamic_cast<TciDXFVport*>(t->GetEntity(i)); v && citest::Upper(v->GetName()) == "*ACTIVE")
        out.push_back(v);
  return out;
}

// Every "*ACTIVE" entry is kept; the drawing opens in the one the model
// layout names (the picture's view turns by its twist, so the turned
// extents follow it), else in the first. A copy through XML keeps both
// entries apart and the choice.
TEST(CiPictureViews, TheModelLayoutNamesWhichActiveViewTheDrawingOpensIn) {
  const struct {
    const char* named;
    bool second;
  } cases[] = {{"second", true}, {"first", false}, {"none", false}, {"line", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const citest::EzdxfMade made = citest::MakeWithEzdxf(kTwoActiveViewsScript, {c.named});
    EZDXF_MADE_OR_SKIP(made);
    ASSERT_EQ(made.numbers.size(), 2u);
    const uint64_t first = uint64_t(made.numbers[0]), second = uint64_t(made.numbers[1]);
    TciCADdxfImage image;
    image.LoadFromStream(made.dxf);
    TciDXFConverter* conv = image.Converter();
    std::vector<uint64_t> kept;
    for (const TciDXFVport* v : ActiveEntries(*conv)) kept.push_back(v->GetHandle());
    EXPECT_EQ(kept, (std::vector<uint64_t>{first, second}));
    TciDXFVport* active = conv->GetActiveVPort();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->GetHandle(), c.second ? second : first);
    EXPECT_NEAR(active->ViewCenterPoint.X, c.second ? 100 : 5, 1e-9);
    EXPECT_NEAR(active->ViewHeight, c.second ? 40 : 10, 1e-9);
    TciCADPicture pic(image);
    pic.SetDefaultViewPort();
    // The line from (0, 0) to (10, 0) under the view's twist.
    const TFPoint x = pic.GetRealImagePoint({10, 0, 0}), o = pic.GetRealImagePoint({0, 0, 0});
    const double turned = std::atan2(x.Y - o.Y, x.X - o.X) * 180 / citest::kPi;
    EXPECT_NEAR(std::fabs(turned), c.second ? 30 : 0, 1e-6);
    EXPECT_NEAR(pic.LayoutBox().Top - pic.LayoutBox().Bottom, c.second ? 5 : 0, 1e-6);

    TciDXFConverter copy;
    ASSERT_TRUE(copy.LoadFromXML(conv->SaveToXML(), nullptr));
    std::vector<std::pair<uint64_t, double>> views;
    for (const TciDXFVport* v : ActiveEntries(copy)) views.emplace_back(v->GetHandle(), v->ViewHeight);
    EXPECT_EQ(views, (std::vector<std::pair<uint64_t, double>>{{first, 10}, {second, 40}}));
    ASSERT_TRUE(copy.GetActiveVPort());
    EXPECT_EQ(copy.GetActiveVPort()->GetHandle(), c.second ? second : first);
  }
}

// Counts the brackets round the rotation changes.
struct CountingPicture : TciCADPicture {
  using TciCADPicture::TciCADPicture;
  int before = 0, after = 0;
  void DoBeforeRotate() override {
    ++before;
    TciCADPicture::DoBeforeRotate();
  }
  void DoAfterRotate() override {
    ++after;
    TciCADPicture::DoAfterRotate();
  }
};

TEST(CiPictureViews, RotationBracketsMeasureTheExtentsOnceWhenTheOutermostCloses) {
  auto image = Dxf(Lines({{0, 0, 20, 10}}));
  CountingPicture pic(*image);
  pic.IsWithoutBorder = true;
  pic.GetExtents();
  pic.Rotate(axisZ, 30);
  EXPECT_EQ(pic.before, 1);
  EXPECT_EQ(pic.after, 1);
  pic.RotToView(vdLeft);  // the base, then two turns
  EXPECT_EQ(pic.before, 4);
  EXPECT_EQ(pic.after, 4);
  EXPECT_EQ(pic.RotateNesting(), 0);
  pic.RotToView(vdTop);
  const double wide = pic.AbsWidth();
  ASSERT_NEAR(wide, 20, 1e-9);
  pic.DoBeforeRotate();
  pic.DoBeforeRotate();
  pic.Rotate(axisZ, 90);
  EXPECT_NEAR(pic.AbsWidth(), wide, 1e-9);  // not measured yet
  pic.DoAfterRotate();
  EXPECT_NEAR(pic.AbsWidth(), wide, 1e-9);
  pic.DoAfterRotate();
  EXPECT_NEAR(pic.AbsWidth(), 10, 1e-9);  // now turned
  pic.DoAfterRotate();                    // never below zero
  EXPECT_EQ(pic.RotateNesting(), 0);
}

TEST(CiPictureVariants, VectorAndWithHandles) {
  auto image = Dxf(Lines({{0, 0, 20, 10}}));
  TciCADPicture plain(*image);
  TciVectorImage vector(*image);
  // Line weights as the drawing gives them, without the cap.
  EXPECT_EQ(plain.ApplyLineWeightFactor(10), TciCADPicture::cnstMaxLineWeight);
  EXPECT_EQ(vector.ApplyLineWeightFactor(10), 10);
  EXPECT_EQ(vector.GetLineWeightFactor(), 1.0);
  const struct {
    TciCADPicture* pic;
    bool plot, model, margins;
  } modes[] = {{&plain, true, false, true}, {&vector, false, true, true}};
  for (const auto& m : modes) {
    m.pic->SetDefaultViewModePlotSettings();
    EXPECT_EQ(m.pic->ShowPlotSetting, m.plot);
    EXPECT_EQ(m.pic->ShowPlotForModel, m.model);
    EXPECT_EQ(m.pic->ShowPlotMargins, m.margins);
  }
  // A page set-up without paper gets one fitted to its layout; one with
  // paper keeps it unless asked.
  TciDXFPlotSettings* ps = image->Converter()->GetLayout(0)->GetPlotSettings();
  ps->GetPlotData().PaperSizeWH = {0, 0};
  vector.SetDefaultPlotSettings(false);
  const TF2DPoint fitted = ps->GetPlotData().PaperSizeWH;
  EXPECT_GT(fitted.X * fitted.Y, 0);
  ps->GetPlotData().PaperSizeWH = {123, 45};
  vector.SetDefaultPlotSettings(false);
  EXPECT_EQ(ps->GetPlotData().PaperSizeWH.X, 123);
  vector.SetDefaultPlotSettings(true);
  EXPECT_NE(ps->GetPlotData().PaperSizeWH.X, 123);

  // An entity without a handle gets one from the picture with handles.
  auto* line = new TciDXFLine;
  line->Point = {0, 0, 0};
  line->Point1 = {5, 5, 0};
  TciDXFBlock* model = image->Converter()->GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_GE(model->AddEntity(line), 0);
  line->Loaded(image->Converter());
  line->SetHandle(0);
  TciImageWithHandles handles(*image);
  EXPECT_NE(line->GetHandle(), 0u);
  EXPECT_NE(line->GetHandle(), model->GetEntity(0)->GetHandle());
}

TEST(CiPictureGraphics, AVectorPictureDrawnBackGivesItsRaster) {
  // Everything the device records, drawn back at the same size, gives the
  // same pixels.
  platform::VectorPicture v;
  TciRasterDevice d(120, 90);
  d.SetVector(&v);
  d.Fill(kWhite);
  d.SetPen(0xFF102030, 1);
  d.Line(3, 4, 110, 80);
  const std::vector<TciDevPoint> pl{{10, 80}, {30, 20}, {60, 70}, {100, 5}};
  d.Polyline(pl);
  d.SetPen(0xFF00A000, 3);
  d.Line(5, 60, 115, 60);
  d.SetBrush(0xFFC00000);
  const std::vector<TciDevPoint> ring{{20, 20}, {70, 20}, {70, 70}, {20, 70}, {35, 35}, {55, 35}, {55, 55}, {35, 55}};
  d.PolyPolygon(ring, {4, 4}, true);
  d.SetClipRegion(ring, {4, 4});
  d.SetBrush(0xFF0000FF);
  d.FillRect(0, 0, 119, 50);
  d.ResetClipRegion();
  d.SetClip(80, 10, 115, 40);
  std::vector<uint32_t> img(6 * 4, 0xFF00FFFF);
  img[5] = 0xFFFFFFFF;
  d.StretchImage(img.data(), 6, 4, {70.5, 5.5}, {7, 1}, {-1, 6}, true, 0xFFFFFF);
  d.ResetClip();
  d.Pixel(2, 88);
  d.SetVector(nullptr);
  TciRasterDevice back(120, 90);
  DrawVectorPicture(v, back);
  EXPECT_EQ(back.Pixels(), d.Pixels());
}

TEST(CiPictureGraphics, CopiesAndSizes) {
  // A vector picture of 10000 x 5000 pixels with its diagonal: as a bitmap
  // 4096 x 2048, the diagonal through the middle.
  platform::VectorPicture v(10000, 5000);
  v.Clear(0xFFFFFFFF);
  const platform::VectorPoint diagonal[2] = {{0, 0}, {9999, 4999}};
  v.Stroke(diagonal, 2, 0xFF000000, 1);
  const TciGraphic g = v;
  EXPECT_EQ(GraphicWidth(g), 10000);
  auto bm = CreateCopyGraphicAsBitmap(g, true);
  ASSERT_TRUE(bm);
  const auto& plain = std::get<platform::Bitmap>(*bm);
  EXPECT_EQ(plain.Width(), 4096);
  EXPECT_EQ(plain.Height(), 2048);
  bool ink = false;
  for (int dx = -1; dx <= 1; ++dx) ink = ink || plain.GetPixel(2048 + dx, 1024) != platform::clWhite;
  EXPECT_TRUE(ink);
  EXPECT_EQ(plain.GetPixel(2048, 100), platform::clWhite);
  auto lib = CreateCopyGraphicAsBitmap(g, false);
  ASSERT_TRUE(lib);
  EXPECT_EQ(std::get<TciBitmap>(*lib).GetWidth(), 4096);
  // A copy of a library bitmap shares its pixels; a bitmap copies its own.
  auto copy = CreateCopyGraphic(*lib);
  EXPECT_TRUE(std::get<TciBitmap>(*copy).IsShared());
  auto again = CreateCopyGraphic(*bm);
  EXPECT_EQ(std::get<platform::Bitmap>(*again).GetPixel(2048, 1024), plain.GetPixel(2048, 1024));
  // Sizes: a bitmap keeps the pixels that fit, a vector picture takes the
  // size as its page, and one graphic takes another's.
  TciGraphic small = platform::Bitmap(4, 3);
  std::get<platform::Bitmap>(small).SetPixel(1, 1, 0x0000FF);
  SetSizeGraphic(small, 8, 2);
  EXPECT_EQ(GraphicWidth(small), 8);
  EXPECT_EQ(GraphicHeight(small), 2);
  EXPECT_EQ(std::get<platform::Bitmap>(small).GetPixel(1, 1), 0x0000FFu);
  TciGraphic page = v;
  SetSizeGraphic(page, small);
  EXPECT_EQ(GraphicWidth(page), 8);
  EXPECT_EQ(GraphicHeight(page), 2);
  EXPECT_EQ(std::get<platform::VectorPicture>(page).Width, 10000);  // its shapes stay as drawn
  // An empty graphic has no bitmap copy.
  EXPECT_FALSE(CreateCopyGraphicAsBitmap(TciGraphic(platform::Bitmap()), true));
}

TEST(CiPictureGraphics, AssignedGraphicsFillTheirTargetBySizeRules) {
  // A 4 x 2 bitmap: its left half red, its right half blue.
  platform::Bitmap src(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, x < 2 ? 0x0000FF : 0xFF0000);
  const TciGraphic g = src;
  const TRect r = ImgRect(g);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Right, 4);
  EXPECT_EQ(r.Bottom, 2);
  struct Case {
    const char* what;
    int w, h;        // the target before
    int wantW, wantH;
  } cases[] = {
      {"no size: the source's", 0, 0, 4, 2},
      {"width only: height by the aspect", 10, 0, 10, 5},
      {"height only: width by the aspect", 0, 3, 6, 3},
      {"width only: a half pixel rounds up", 5, 0, 5, 3},
      {"its own size kept", 8, 8, 8, 8},
  };
  for (const Case& c : cases) {
    platform::Bitmap target;
    if (c.w || c.h) target.SetSize(c.w, c.h);
    AssignToBitmap(g, target);
    EXPECT_EQ(target.Width(), c.wantW) << c.what;
    EXPECT_EQ(target.Height(), c.wantH) << c.what;
    // Stretched over the whole target: red on the left, blue on the right.
    EXPECT_EQ(target.GetPixel(0, 0), platform::TColor(0x0000FF)) << c.what;
    EXPECT_EQ(target.GetPixel(c.wantW - 1, c.wantH - 1), platform::TColor(0xFF0000)) << c.what;
    platform::VectorPicture page;
    page.Width = c.w;
    page.Height = c.h;
    AssignToMetafile(g, page);
    EXPECT_EQ(page.Width, c.wantW) << c.what;
    EXPECT_EQ(page.Height, c.wantH) << c.what;
    ASSERT_EQ(page.Items.size(), 1u) << c.what;
    EXPECT_EQ(page.Items[0].ImageWidth, c.wantW) << c.what;
  }
  // Nothing to draw: the target is emptied.
  platform::Bitmap target(5, 5);
  AssignToBitmap(TciGraphic(platform::Bitmap()), target);
  EXPECT_EQ(target.Width(), 0);
  platform::VectorPicture page(30, 20);
  AssignToMetafile(TciGraphic(platform::Bitmap()), page);
  EXPECT_EQ(page.Width, 0);
  EXPECT_TRUE(page.Items.empty());
}

TEST(CiPictureGraphics, BitmapsTurnByQuarterTurns) {
  // 3 x 2 pixels, each its own colour: p(x, y) = 10 y + x + 1.
  auto source = [] {
    platform::Bitmap b(3, 2, platform::TPixelFormat::pf32bit);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) b.SetPixel(x, y, platform::TColor(10 * y + x + 1));
    return b;
  };
  const struct {
    double angle;
    int w, h;
    // The source pixel of the new top-left and top-right pixels.
    int topLeft, topRight;
  } cases[] = {
      {90, 2, 3, 11, 1},     // clockwise: the bottom-left comes to the top-left
      {450, 2, 3, 11, 1},    // a full turn more
      {90.7, 2, 3, 11, 1},   // whole degrees count
      {180, 3, 2, 13, 11},
      {270, 2, 3, 3, 13},
      {-90, 2, 3, 3, 13},
      {45, 3, 2, 1, 3},      // pixels as they were
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    platform::Bitmap b = source();
    RotateBitmap(b, c.angle);
    EXPECT_EQ(b.PixelFormat(), platform::TPixelFormat::pf24bit);
    ASSERT_EQ(b.Width(), c.w);
    ASSERT_EQ(b.Height(), c.h);
    EXPECT_EQ(b.GetPixel(0, 0), platform::TColor(c.topLeft));
    EXPECT_EQ(b.GetPixel(c.w - 1, 0), platform::TColor(c.topRight));
  }
  // A platform bitmap in a graphic becomes a turned library bitmap.
  TciGraphic g = source();
  RotatePicture(g, 90);
  ASSERT_TRUE(std::holds_alternative<TciBitmap>(g));
  EXPECT_EQ(GraphicWidth(g), 2);
  EXPECT_EQ(GraphicHeight(g), 3);
}

TEST(CiPictureGraphics, UprightRasterImagesAreWholeQuarterTurns) {
  auto image = Dxf(Lines({{0, 0, 20, 10}}));
  TciCADPicture pic(*image);
  const struct {
    double angle;
    bool upright;
  } cases[] = {{180.0000000001, true}, {45, false}, {-90, true}, {0, true}, {89.9, false}, {360, true}};
  for (const auto& c : cases) EXPECT_EQ(pic.CheckOrthoRaster(c.angle), c.upright) << c.angle;
  pic.Rotate(axisZ, 30);
  EXPECT_FALSE(pic.CheckOrthoRaster(90));
}



TciDXFLine* AddModelLine(TciDXFConverter& conv, TFPoint a, TFPoint b) {
  auto* l = new TciDXFLine;
  l->Point = a;
  l->Point1 = b;
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(l);
  l->Loaded(&conv);
  return l;
}

TEST(PictureDefaults, PaletteHasTheSixLevelsOfEachPrimary) {
  const auto& p = TciCADPicture::GetPalette();
  struct Case {
    int index;
    uint32_t colour;  // Windows colour: red in the low byte
  } cases[] = {{0, 0x000000}, {1, 0x000033}, {5, 0x0000FF}, {6, 0x003300},
               {36, 0x330000}, {43, 0x333333}, {215, 0xFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(p[size_t(c.index)], c.colour) << c.index;
  EXPECT_EQ(std::set<uint32_t>(p.begin(), p.end()).size(), 216u) << "every entry its own colour";
}

TEST(PictureDefaults, EveryPictureHasItsOwnGuid) {
  TciCADPicture a, b;
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  EXPECT_TRUE(std::regex_match(a.ImageGuid, form)) << a.ImageGuid;
  EXPECT_NE(a.ImageGuid, b.ImageGuid);
  EXPECT_NE(a.ImageGuid, TciCADPicture::cnstFailCreateGuid);
  EXPECT_TRUE(std::regex_match(std::string(TciCADPicture::cnstFailCreateGuid), std::regex("\\{[-0-9A-F]{36}\\}")));
}

TEST(PictureDefaults, DefaultImageSizeIsAnA4SheetInThousandthsUnlessInMetres) {
  struct Case {
    const char* what;
    int insUnits;  // -1: no drawing
    double halfWidth;
  } cases[] = {{"no drawing", -1, 148500}, {"millimetres", 4, 148500}, {"metres", 6, 148.5},
               {"unitless", 0, 148500}};
  for (const Case& c : cases) {
    TciDXFConverter conv;
    conv.HeadVars.InsUnits = c.insUnits;
    TciCADPicture picture(c.insUnits < 0 ? nullptr : &conv);
    const TFRect r = picture.GetDefaultImageSize();
    EXPECT_DOUBLE_EQ(r.Right, c.halfWidth) << c.what;
    EXPECT_DOUBLE_EQ(r.Left, -c.halfWidth) << c.what;
    EXPECT_DOUBLE_EQ(r.Top, c.halfWidth * 105 / 148.5) << c.what;
    EXPECT_DOUBLE_EQ(r.Bottom, -c.halfWidth * 105 / 148.5) << c.what;
  }
  TciCADPicture picture;
  EXPECT_FALSE(picture.GetDefaultView());
  EXPECT_EQ(picture.GetDefSolidRotView(), vdSEIsometric);
}

TEST(PictureDefaults, RefreshCurrentLayoutMeasuresWhatWasAddedSince) {
  TciDXFConverter conv;
  AddModelLine(conv, {0, 0, 0}, {5, 2, 0});
  TciCADPicture picture(&conv);
  picture.SetCurrentLayout(conv.GetLayout(0));
  EXPECT_DOUBLE_EQ(picture.LayoutBox().Right, 5);
  AddModelLine(conv, {0, 0, 0}, {40, 2, 0});
  EXPECT_DOUBLE_EQ(picture.LayoutBox().Right, 5) << "not measured until asked";
  picture.RefreshCurrentLayout();
  EXPECT_DOUBLE_EQ(picture.LayoutBox().Right, 40);
  EXPECT_EQ(picture.CurrentLayout(), conv.GetLayout(0));

  // Without a current layout there is nothing to refresh: the unit square
  // stays.
  TciCADPicture none(&conv);
  none.SetCurrentLayout(nullptr);
  none.RefreshCurrentLayout();
  EXPECT_EQ(none.CurrentLayout(), nullptr);
  EXPECT_DOUBLE_EQ(none.Extents().Right, 1);
}

TEST(PictureDefaults, ResetDrawingBoxShowsTheWholeLayoutAgain) {
  TciDXFConverter conv;
  AddModelLine(conv, {0, 0, 0}, {100, 50, 0});
  TciCADPicture picture(&conv);
  picture.IsWithoutBorder = true;
  picture.SetCurrentLayout(conv.GetLayout(0));
  picture.SetDrawingBox({10, 20, 0, 30, 10, 0});
  EXPECT_DOUBLE_EQ(picture.Extents().Right, 30);
  picture.ResetDrawingBox();
  EXPECT_TRUE(IsBadRect(picture.DrawingBox()));
  EXPECT_DOUBLE_EQ(picture.Extents().Right, 100);
  EXPECT_DOUBLE_EQ(picture.Extents().Top, 50);
}

TEST(PictureDefaults, GetCADFileReadsDrawingsOnly) {
  const auto dxf = kTestData / "dwg-dxf" / "example_2000.dxf";
  const auto bmp = kTestData / "images" / "bmp" / "bmpsuite-good" / "pal1.bmp";
  if (!std::filesystem::exists(dxf) || !std::filesystem::exists(bmp))
    GTEST_SKIP() << "the shared test files are not here: " << kTestData;
  std::unique_ptr<TciCADImage> image = TciCADPicture::GetCADFile(dxf.string());
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->Converter(), nullptr);
  TciDXFGroup* model = image->Converter()->GetSection(csEntities);
  ASSERT_NE(model, nullptr);
  EXPECT_GT(model->GetCount(), 0);
  EXPECT_EQ(image->FileName, dxf.string());

  struct Case {
    const char* what;
    std::string path;
  } refused[] = {
      {"a raster image", bmp.string()},
      {"a drawing file that is not there", (kTestData / "dwg-dxf" / "missing.dxf").string()},
      {"a file without extension", (kTestData / "README").string()},
      {"a text file", (kTestData / "README.md").string()},
  };
  for (const Case& c : refused) EXPECT_EQ(TciCADPicture::GetCADFile(c.path), nullptr) << c.what;
}


// A black line (true colour) across the model, and one of the foreground
// colour (ByLayer on layer "0", colour 7) below it.
struct TwoLines {
  TciDXFConverter conv;
  TciDXFLine* black = nullptr;
  TciDXFLine* foreground = nullptr;
  TwoLines() {
    black = AddModelLine(conv, {0, 10, 0}, {100, 10, 0});
    black->SetColorCAD(MakeColorCAD(acRGBColor, 0x000000));
    foreground = AddModelLine(conv, {0, 0, 0}, {100, 0, 0});
  }
};

TEST(PicturePrintMode, EachModeDrawsColoursItsOwnWay) {
  const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
  struct Case {
    const char* what;
    TciPrintMode mode;
    uint32_t background;      // Windows colour set
    uint32_t filled;          // the device's pixel at a corner
    uint32_t blackLine;       // the black line's pixels
    uint32_t foregroundLine;  // the foreground line's pixels
  } cases[] = {
      {"screen: black on black is drawn in the contrast colour", pntNone, 0x000000, black, white, white},
      {"direct colours: black stays black", pntDirectColor, 0x000000, black, black, white},
      {"print: white paper, black ink", pntPrint, 0x000000, white, black, black},
      {"print on a white screen background", pntPrint, 0xFFFFFF, white, black, black},
  };
  for (const Case& c : cases) {
    TwoLines d;
    TciCADPicture picture(&d.conv);
    picture.SetCurrentLayout(d.conv.GetLayout(0));
    picture.SetBackgroundColor(c.background);
    picture.SetPrinting(c.mode);
    EXPECT_EQ(picture.Printing, c.mode);
    TciRasterDevice device(200, 100);
    picture.DrawFitted(device);
    EXPECT_EQ(device.GetPixel(0, 0), c.filled) << c.what;
    int onBlack = 0, onForeground = 0;
    for (int x = 0; x < 200; ++x)
      for (int y = 0; y < 100; ++y) {
        onBlack += device.GetPixel(x, y) == c.blackLine;
        onForeground += device.GetPixel(x, y) == c.foregroundLine;
      }
    // Each line leaves a row of its colour (the filled background may
    // share it, so count more than the background alone gives).
    const int fill = c.filled == c.blackLine ? 200 * 100 - 2 * 150 : 0;
    EXPECT_GT(onBlack, fill + 50) << c.what;
    const int fill2 = c.filled == c.foregroundLine ? 200 * 100 - 2 * 150 : 0;
    EXPECT_GT(onForeground, fill2 + 50) << c.what;
  }
}

TEST(PictureState, LayoutsCountLoadingInsertModeAndStop) {
  TwoLines d;
  TciCADPicture picture(&d.conv);
  EXPECT_EQ(picture.GetLayoutsCount(), 2);
  d.conv.AddLayout("Sheet");
  EXPECT_EQ(picture.GetLayoutsCount(), 3);
  EXPECT_EQ(TciCADPicture().GetLayoutsCount(), 0);
  EXPECT_FALSE(TciCADPicture::GetIsLoading());

  TciDXFInsert placed;
  TciDXFInsert* insert = &placed;
  EXPECT_EQ(picture.GetOnInsertMode(), nullptr);
  picture.SetOnInsertMode(insert);
  picture.NoteOnInsertExpanded();
  EXPECT_TRUE(picture.OnInsertExpanded());
  picture.SetOnInsertMode(insert);
  EXPECT_EQ(picture.GetOnInsertMode(), insert);
  EXPECT_FALSE(picture.OnInsertExpanded()) << "setting it again ends the expansion noted";
  picture.SetOnInsertMode(nullptr);
  picture.NoteOnInsertExpanded();
  EXPECT_FALSE(picture.OnInsertExpanded());

  d.conv.SetLoading(true);
  picture.StopLoading();
  EXPECT_TRUE(d.conv.StopRequested());
  d.conv.SetLoading(false);
  TciCADPicture().StopLoading();  // without a drawing: nothing to stop
}


// A corpus shape file shipped beside a drawing whose style names it.
const fs::path kTrackShapes = kTestData / "shx" / "ezdxf-strokefonts" / "ltypeshp.shx";

TEST(CiPictureSource, LoadingPutsTheDrawingsFolderFirstInTheFontSearch) {
  if (!fs::exists(kTrackShapes)) GTEST_SKIP() << "shared test data missing: " << kTrackShapes;
  qz::testing::ScratchFolder dir("shxbeside");
  fs::create_directories(dir / "drawing");
  fs::copy_file(kTrackShapes, dir / "drawing" / "ltypeshp.shx");
  const fs::path file = dir / "drawing" / "track.dxf";
  std::ofstream(file, std::ios::binary) << Lines({{0, 0, 10, 10}});
  const fs::path cwd = fs::current_path();
  const std::string folder = (dir / "drawing").string() + "/";

  TciCADdxfImage image;
  image.LoadFromFile(file.string());
  EXPECT_EQ(fs::current_path(), cwd) << "the current folder is left as it was";
  TciSHXFontList* fonts = image.Converter()->GetSHXFonts();
  ASSERT_GE(fonts->GetSearchPath().Count(), 1);
  EXPECT_EQ(fonts->GetSearchPath().Get(0), folder);
  // A style naming the shape file finds it there.
  TciTextStyle* style = fonts->AddStyle("", "ltypeshp", "", false, false, false, 0, 1);
  ASSERT_TRUE(style);
  EXPECT_EQ(style->Found, 1);
  EXPECT_EQ(fonts->GetMissedFonts().Count(), 0);
  // Loaded again: the folder is put in front once more.
  image.LoadFromFile(file.string());
  TciStringList& path = image.Converter()->GetSHXFonts()->GetSearchPath();
  ASSERT_GE(path.Count(), 2);
  EXPECT_EQ(path.Get(0), folder);
  EXPECT_EQ(path.Get(1), folder);
  EXPECT_EQ(image.SHXFolders().size(), 2u);

  // A drawing loaded from a stream has no folder to search.
  TciCADdxfImage streamed;
  streamed.LoadFromStream(Lines({{0, 0, 1, 1}}));
  EXPECT_TRUE(streamed.SHXFolders().empty());
}

TEST(CiPictureSource, OwnSourceIsTheCopyKeptAndAFailedLoadLetsItGo) {
  KeepOriginalOn keep(true);
  qz::testing::ScratchFolder dir("ownsource");
  const fs::path good = dir / "good.dxf", bad = dir / "bad.dwg";
  std::ofstream(good, std::ios::binary) << Lines({{0, 0, 10, 10}});
  std::ofstream(bad, std::ios::binary) << "AC1015 but nothing of a drawing follows";
  TciCADdxfImage image;
  image.LoadFromFile(good.string());
  EXPECT_TRUE(image.GetOwnSource());
  image.SetOwnSource(true);
  EXPECT_TRUE(image.GetOwnSource()) << "true keeps the copy";
  image.SetOwnSource(false);
  EXPECT_FALSE(image.GetOwnSource());
  TMemoryStream out;
  image.SaveToStream(out);
  EXPECT_TRUE(out.Bytes().empty()) << "nothing of its own to save";
  // A reader that fails leaves no copy of a source it did not read.
  auto dwg = CreateCADImageFor(bad.string());
  EXPECT_ANY_THROW(dwg->LoadFromFile(bad.string()));
  EXPECT_FALSE(dwg->GetOwnSource());
}

TEST(PictureDefaults, GetCADFileGivesADrawingShownWithoutBorder) {
  qz::testing::ScratchFolder dir("cadfile");
  const fs::path file = dir / "box.dxf";
  std::ofstream(file, std::ios::binary) << Lines({{0, 0, 5, 2}});
  std::unique_ptr<TciCADImage> image = TciCADPicture::GetCADFile(file.string());
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->IsWithoutBorder);
  TciCADPicture shown(*image);
  EXPECT_TRUE(shown.IsWithoutBorder);
  EXPECT_DOUBLE_EQ(shown.AbsWidth(), 5);
  EXPECT_DOUBLE_EQ(shown.AbsHeight(), 2);
  // Loaded the ordinary way the picture has its border.
  auto plain = CreateCADImageFor(file.string());
  plain->LoadFromFile(file.string());
  TciCADPicture bordered(*plain);
  EXPECT_FALSE(bordered.IsWithoutBorder);
  EXPECT_DOUBLE_EQ(bordered.AbsWidth(), 6.25);
}

TEST(PictureDefaults, PropertiesStartAsTheyShouldAndTheirSettersFollowUp) {
  TciDXFConverter conv;
  AddModelLine(conv, {0, 0, 0}, {5, 2, 0});
  TciCADPicture pic(&conv);
  pic.SetCurrentLayout(conv.GetLayout(0));
  EXPECT_TRUE(pic.ShowLineWeight);
  EXPECT_EQ(pic.GetBackgroundColor(), 0xFFFFFFu);
  EXPECT_EQ(pic.ContrastColor(), 0x000000u);
  pic.SetBackgroundColor(0x000000);
  EXPECT_EQ(pic.ContrastColor(), 0xFFFFFFu) << "white on black";
  pic.SetBackgroundColor(0x000000);
  EXPECT_EQ(pic.ContrastColor(), 0xFFFFFFu) << "the same colour again changes nothing";
  pic.SetBackgroundColor(0xF0F0F0);
  EXPECT_EQ(pic.ContrastColor(), 0x000000u);
  // The border: the 5 x 2 box with the ratio border is 6.25 x 2.5; without
  // border the extents follow at once.
  EXPECT_DOUBLE_EQ(pic.AbsWidth(), 6.25);
  EXPECT_EQ(pic.GetWidth(), 63);
  EXPECT_EQ(pic.GetHeight(), 26);
  pic.SetIsWithoutBorder(true);
  EXPECT_DOUBLE_EQ(pic.AbsWidth(), 5);
  EXPECT_DOUBLE_EQ(pic.AbsHeight(), 2);
  pic.SetIsWithoutBorder(false);
  EXPECT_DOUBLE_EQ(pic.AbsHeight(), 2.5);
  // Common units are the drawing's own.
  const TFPoint p{1.5, -2, 3};
  const TFPoint in = pic.CommonToInternalUnits(p), back = pic.InternalToCommonUnits(in);
  EXPECT_TRUE(in.X == p.X && in.Y == p.Y && in.Z == p.Z);
  EXPECT_TRUE(back.X == p.X && back.Y == p.Y && back.Z == p.Z);
}

// Counts its notifications.
struct MatrixWatcher : TciCADPicture {
  using TciCADPicture::TciCADPicture;
  int changed = 0;
  void DoMatrixChanged() override { ++changed; }
};

TEST(PictureDrawMatrix, ASetMatrixDrawsUntilTheNextFit) {
  TciDXFConverter conv;
  AddModelLine(conv, {0, 0, 0}, {10, 0, 0});
  MatrixWatcher pic(&conv);
  pic.SetCurrentLayout(conv.GetLayout(0));
  pic.changed = 0;
  // Ten pixels per unit, y downwards, the origin at (20, 50).
  TFMatrix m = cnstIdentityMat;
  m.M[0][0] = 10;
  m.M[1][1] = -10;
  m.M[3][0] = 20;
  m.M[3][1] = 50;
  pic.SetDrawMatrix(m);
  EXPECT_EQ(pic.changed, 1);
  EXPECT_FALSE(pic.GetDrawMatrixRotated());
  TciRasterDevice d(200, 100);
  pic.Draw(d);
  EXPECT_NE(d.GetPixel(20, 50), kWhite);
  EXPECT_NE(d.GetPixel(120, 50), kWhite);
  EXPECT_EQ(d.GetPixel(130, 50), kWhite);
  // Moved by 30 pixels right and 20 up (the move is made on the device's
  // side of the matrix).
  pic.TranslateDrawMatrix(30, -20, 0);
  EXPECT_EQ(pic.changed, 2);
  EXPECT_DOUBLE_EQ(pic.GetDrawMatrix().M[3][0], 50);
  EXPECT_DOUBLE_EQ(pic.GetDrawMatrix().M[3][1], 30);
  pic.Draw(d);
  EXPECT_NE(d.GetPixel(50, 30), kWhite);
  EXPECT_NE(d.GetPixel(150, 30), kWhite);
  EXPECT_EQ(d.GetPixel(20, 50), kWhite);
  // A matrix that turns is noted as one.
  TFMatrix turned = m;
  turned.M[0][1] = 5;
  pic.SetDrawMatrix(turned);
  EXPECT_TRUE(pic.GetDrawMatrixRotated());
  // A fit goes back to the view: the line across the device.
  pic.DrawFitted(d);
  EXPECT_FALSE(pic.GetDrawMatrixRotated());
  const TFMatrix v = pic.GetDrawMatrix();
  EXPECT_DOUBLE_EQ(v.M[0][0], pic.View.Scale);
  // Without a layout the draw matrix is the identity.
  pic.SetCurrentLayout(nullptr);
  const TFMatrix none = pic.GetDrawMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(none.M[i][j], cnstIdentityMat.M[i][j]);
  EXPECT_DOUBLE_EQ(pic.Extents().Right, 1);
}

// Each drawing, written by ezdxf, holds a line from (0, 0) to (100, 100)
// and something reaching (1000, 1000).
const char* const kFitScript = R"(import sys, ezdxf
def make(name, extra):
    doc = ezdxf.new('R2010')
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 100))
    extra(doc, msp)
    doc.saveas(sys.argv[1] + '/' + name + '.dxf')
def shown(doc, msp):
    doc.layers.add('SHOWN')
    msp.add_line((0, 0), (1000, 1000), dxfattribs={'layer': 'SHOWN'})
def frozen(doc, msp):
    doc.layers.add('FROZEN').freeze()
    msp.add_line((0, 0), (1000, 1000), dxfattribs={'layer': 'FROZEN'})
def off(doc, msp):
    doc.layers.add('OFF').off()
    msp.add_line((0, 0), (1000, 1000), dxfattribs={'layer': 'OFF'})
def invisible(doc, msp):
    # Marked invisible (group 60) once written: ezdxf leaves the flag out.
    doc.layers.add('INV')
    msp.add_line((0, 0), (1000, 1000), dxfattribs={'layer': 'INV'})
def pdmode3(doc, msp):
    doc.header['$PDMODE'] = 3
    msp.add_point((1000, 1000))
for f in (shown, frozen, off, invisible, pdmode3):
    make(f.__name__, f)
name = sys.argv[1] + '/invisible.dxf'
text = open(name).read()
assert text.count('  8\nINV\n') == 1
open(name, 'w').write(text.replace('  8\nINV\n', '  8\nINV\n 60\n1\n'))
)";

TEST(LayoutFit, HiddenEntitiesDoNotWidenWhatThePictureFits) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) GTEST_SKIP() << "python3-ezdxf missing";
  const qz::testing::ScratchFolder scratch("layout-fit");
  const auto made = platform::RunProgram({py, "-c", kFitScript, scratch.path().string()}, 120000);
  ASSERT_TRUE(made.ok) << made.message;
  struct Case {
    const char* file;
    double right;
  };
  const std::vector<Case> cases = {
      {"shown", 1000},  // the drawings do reach (1000, 1000)
      {"frozen", 100},
      {"off", 100},
      {"invisible", 100},
      {"pdmode3", 100},
  };
  for (const Case& c : cases) {
    const std::string file = (scratch / (std::string(c.file) + ".dxf")).string();
    std::unique_ptr<TciCADImage> image = CreateCADImageFor(file);
    ASSERT_TRUE(image) << c.file;
    image->LoadFromFile(file);
    TciDXFLayout* model = image->Converter()->GetLayout(0);
    EXPECT_NEAR(model->GetBox().Right, c.right, 1e-9) << c.file;
    TciCADPicture picture(*image);
    EXPECT_NEAR(picture.LayoutBox().Right, c.right, 1e-9) << c.file;
    EXPECT_NEAR(picture.LayoutBox().Top, c.right, 1e-9) << c.file;
    EXPECT_NEAR(picture.LayoutBox().Left, 0, 1e-9) << c.file;
  }
}

TEST(LayoutFit, AReferenceDrawsItself) {
  TciDXFXref xref;
  EXPECT_TRUE(xref.CanDraw());
}

// PDMODE 34 (a plus and a circle), PDSIZE 4: a dimension whose block
// holds a point at (10, -10) on layer 0 (besides ezdxf's own on
// "Defpoints"), a point at (20, -10) in the model and one at (30, -10) on
// "Defpoints".
const char kDimensionPointsScript[] = R"(
import sys, ezdxf
doc = ezdxf.new('R2000', setup=True)
doc.header['$PDMODE'] = 34
doc.header['$PDSIZE'] = 4
msp = doc.modelspace()
dim = msp.add_linear_dim(base=(0, 10), p1=(0, 0), p2=(30, 0))
dim.render()
dim.dimension.get_geometry_block().add_point((10, -10))
msp.add_point((20, -10))
msp.add_point((30, -10), dxfattribs={'layer': 'Defpoints'})
doc.saveas(sys.argv[1])
)";

// A point shows its figure (the plus's arm 4 long, the circle of radius
// 2) in the model, but none inside a dimension, nor on the layer of
// definition points, whatever the letter case of its name.
TEST(LayoutFit, PointsInDimensionsAndOnDefpointsShowNoFigure) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kDimensionPointsScript);
  EZDXF_MADE_OR_SKIP(made);
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  TciCADPicture pic(image);
  TciRasterDevice d(800, 600);
  pic.DrawFitted(d);
  auto ink = [&](double x, double y) {
    const TciDevPoint p = pic.View.ToDevice({x, y, 0});
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = int(std::lround(p.X)) + dx, py = int(std::lround(p.Y)) + dy;
        n += px >= 0 && py >= 0 && px < d.Width() && py < d.Height() && d.GetPixel(px, py) != citest::kWhite;
      }
    return n;
  };
  EXPECT_GT(ink(23, -10), 0) << "the plus's arm";
  EXPECT_GT(ink(20, -8), 0) << "the circle";
  for (double x : {10.0, 30.0}) {
    SCOPED_TRACE(x);
    EXPECT_GT(ink(x, -10), 0) << "the point itself";
    EXPECT_EQ(ink(x + 3, -10), 0);
    EXPECT_EQ(ink(x, -8), 0);
  }
}

// Horizontal lines at y = 0, 10, 20, 30 from x = 0 to 100: colour 255
// (white), true-colour white, colour 7 (the foreground) and colour 1.
const char kBackgroundColoursScript[] = R"(
import sys, ezdxf
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0), dxfattribs={'color': 255})
msp.add_line((0, 10), (100, 10), dxfattribs={'true_color': 0xFFFFFF})
msp.add_line((0, 20), (100, 20), dxfattribs={'color': 7})
msp.add_line((0, 30), (100, 30), dxfattribs={'color': 1})
doc.saveas(sys.argv[1])
)";

// On a white background only the grays of the colour index that come out
// white take the contrast colour (black); a true-colour white stays
// white. The foreground is the colour a caller sets, the contrast colour
// until then.
TEST(PictureDefaults, OnlyIndexGraysTakeTheContrastAndTheForegroundIsTheDefaultColour) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kBackgroundColoursScript);
  EZDXF_MADE_OR_SKIP(made);
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  for (const bool set : {false, true}) {
    SCOPED_TRACE(set ? "default colour set" : "default colour not set");
    TciCADPicture pic(image);
    if (set) pic.SetDefaultColor(0x0000FF);  // red as a Windows colour
    EXPECT_EQ(pic.GetDefaultColor(), set ? 0x0000FFu : 0x000000u);
    TciRasterDevice d(400, 200);
    pic.DrawFitted(d);
    // Whether the line at y shows in the colour, and whether it shows at all.
    auto in = [&](double y, uint32_t pixel) {
      const TciDevPoint p = pic.View.ToDevice({50, y, 0});
      bool found = false;
      for (int dy = -1; dy <= 1; ++dy) {
        const int py = int(std::lround(p.Y)) + dy;
        if (py >= 0 && py < d.Height()) found = found || d.GetPixel(int(std::lround(p.X)), py) == pixel;
      }
      return found;
    };
    auto shows = [&](double y) {
      const TciDevPoint p = pic.View.ToDevice({50, y, 0});
      int n = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -20; dx <= 20; ++dx) {
          const int px = int(std::lround(p.X)) + dx, py = int(std::lround(p.Y)) + dy;
          n += px >= 0 && py >= 0 && px < d.Width() && py < d.Height() && d.GetPixel(px, py) != citest::kWhite;
        }
      return n > 0;
    };
    EXPECT_TRUE(in(0, citest::kBlack));
    EXPECT_FALSE(shows(10));
    EXPECT_TRUE(in(20, set ? 0xFFFF0000u : citest::kBlack));
    EXPECT_TRUE(in(30, 0xFFFF0000u));
  }
}

}  // namespace
}  // namespace cadlib
