#include "cadlib/model/ci_images.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cadlib/draw/ci_draw.h"
#include "support/scratch_folder.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("ci_images_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

TciDXFImageDef* AddDef(TciDXFConverter& c, const std::string& name, const std::string& file) {
  auto* d = new TciDXFImageDef;
  d->SetName(name);
  d->FileName = file;
  c.Objects()->FindEntByName("IMAGEDEFS")->AddEntity(d);
  d->Loaded(&c);
  return d;
}

TEST(RasterImages, DefinitionsPicturesAndReferences) {
  TempDir tmp;
  platform::Bitmap bmp(6, 4);
  bmp.SetPixel(0, 0, 0x0000FF);
  fs::path file = tmp.path / "photo.bmp";
  ASSERT_TRUE(bmp.SaveToFile(file));

  TciDXFConverter c;
  TciDXFImageDef* def = AddDef(c, "PHOTO", file.string());
  EXPECT_EQ(def->GetSize().X, 6);
  EXPECT_EQ(def->GetSize().Y, 4);
  EXPECT_EQ(def->GetImageName(), "photo");
  TciDXFImageDef* web = AddDef(c, "WEB", "http://example.invalid/a.bmp");
  EXPECT_EQ(web->Picture(), nullptr);
  EXPECT_EQ(web->GetImageName(), "a");
  TciDXFImageDef* missing = AddDef(c, "GONE", (tmp.path / "nothing" / "none.bmp").string());
  EXPECT_EQ(missing->Picture(), nullptr);

  auto* a = new TciDXFImageEnt;
  auto* b = new TciDXFImageEnt;
  for (TciDXFImageEnt* e : {a, b}) {
    e->SetImageDef(def);
    e->Size = def->GetSize();
    c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(e);
    e->Loaded(&c);
  }
  EXPECT_EQ(a->Picture(), def->Picture());
  EXPECT_FALSE(a->HasOwnPicture());
  EXPECT_EQ(a->GetImageName(), "IMAGEENT 6 x 4");
  EXPECT_EQ(def->References().size(), 2u);
  EXPECT_EQ(GetExportImageIndex(a, 0, true), 0);

  auto* gone = new TciDXFImageEnt;
  gone->SetImageDef(missing);
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(gone);
  gone->Loaded(&c);
  EXPECT_EQ(gone->Picture(), nullptr);
  EXPECT_EQ(gone->GetImageName(), "IMAGEENT");

  // The definition going leaves both images without it and its picture.
  c.Objects()->FindEntByName("IMAGEDEFS")->RemoveEntity(def);
  delete def;
  EXPECT_EQ(a->GetImageDef(), nullptr);
  EXPECT_EQ(a->Picture(), nullptr);
  EXPECT_EQ(b->GetImageDef(), nullptr);
  EXPECT_EQ(GetExportImageIndex(a, -1, false), 1);
  EXPECT_EQ(GetExportImageIndex(a, 0, true), 1);
  a->UVector = {1, 1, 0};
  EXPECT_EQ(GetExportImageIndex(a, 0, true), 2);
}

// A drawing made elsewhere names its pictures by folders this machine
// does not have; the picture beside the drawing (the current folder) is
// taken by its bare name.
TEST(RasterImages, APictureIsFoundByItsBareNameInTheCurrentFolder) {
  TempDir tmp;
  platform::Bitmap bmp(3, 2);
  ASSERT_TRUE(bmp.SaveToFile(tmp.path / "plan.bmp"));
  struct Chdir {
    fs::path old = fs::current_path();
    explicit Chdir(const fs::path& to) { fs::current_path(to); }
    ~Chdir() { fs::current_path(old); }
  } here(tmp.path);
  TciDXFConverter c;
  for (const char* name : {"C:\\Drawings\\site\\plan.bmp", "/no/such/folder/plan.bmp", "plan.bmp"}) {
    SCOPED_TRACE(name);
    TciDXFImageDef* def = AddDef(c, name, name);
    EXPECT_EQ(def->GetSize().X, 3);
    EXPECT_EQ(def->GetSize().Y, 2);
  }
  EXPECT_EQ(AddDef(c, "OTHER", "/no/such/folder/other.bmp")->Picture(), nullptr);
}

// The picture registry reads the formats drawings refer to besides BMP and
// JPEG: PNG, GIF and TIFF (pictures made by another program from the BMP
// suite's picture); a damaged file leaves the definition without a picture.
TEST(RasterImages, PngGifAndTiffPicturesLoadAndDamagedOnesStayEmpty) {
  const fs::path pictures = fs::path(QZ_SOURCE_DIR) / "src/platform/testdata/pictures";
  const qz::testing::ScratchFolder scratch("ci-images");
  TciDXFConverter c;
  for (const char* name : {"rgb24.png", "pal8.gif", "rgb24.tif", "pal8.tif"}) {
    SCOPED_TRACE(name);
    // Upper-case copies: the extension is compared without regard to case.
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    fs::copy_file(pictures / name, scratch / upper);
    TciDXFImageDef* def = AddDef(c, name, (scratch / upper).string());
    ASSERT_NE(def->Picture(), nullptr);
    EXPECT_EQ(def->GetSize().X, 127);
    EXPECT_EQ(def->GetSize().Y, 64);
    const fs::path truth = fs::path(QZ_SHARED_TESTDATA) / "images/bmp/bmpsuite-good" /
                           (std::string(name).substr(0, std::string(name).find('.')) + ".bmp");
    if (fs::exists(truth)) {
      platform::Bitmap bmp;
      ASSERT_TRUE(bmp.LoadFromFile(truth));
      for (int y = 0; y < 64; y += 9)
        for (int x = 0; x < 127; x += 7) ASSERT_EQ(def->Picture()->GetPixel(x, y), bmp.GetPixel(x, y)) << x << "," << y;
    }
    // Cut to half: no picture, no error out of the load.
    std::ifstream in(pictures / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path cut = scratch / (std::string("cut_") + name);
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_EQ(AddDef(c, std::string("cut ") + name, cut.string())->Picture(), nullptr);
  }
}

TEST(RasterImages, OutlineAndRotation) {
  TciDXFImageEnt w;
  w.Size = {10, 5, 0};
  w.ClipVertices = {{-0.5, -0.5}, {9.5, 4.5}};
  w.LoadedInternal(nullptr);
  ASSERT_EQ(w.PolyPoints.size(), 4u);
  const double expect[4][2] = {{0, 5}, {10, 5}, {10, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(w.PolyPoints[std::size_t(i)].X, expect[i][0], 1e-12);
    EXPECT_NEAR(w.PolyPoints[std::size_t(i)].Y, expect[i][1], 1e-12);
  }
  TciDXFImageEnt none;
  none.LoadedInternal(nullptr);
  EXPECT_TRUE(none.PolyPoints.empty());

  TciDXFImageEnt r;
  platform::Bitmap bmp(6, 4);
  bmp.SetPixel(5, 0, 0x00FF00);  // top right
  r.SetImage(bmp);
  r.Size = {6, 4, 0};
  r.Point = {0, 0, 0};
  EXPECT_FALSE(r.DoRotate(nullptr, 44.4));
  ASSERT_TRUE(r.DoRotate(nullptr, 90));
  EXPECT_EQ(r.Picture()->Width(), 4);
  EXPECT_EQ(r.Picture()->Height(), 6);
  EXPECT_EQ(r.Picture()->GetPixel(0, 0), platform::TColor(0x00FF00));  // now top left
  EXPECT_NEAR(r.UVector.Y, 1, 1e-12);
  EXPECT_NEAR(r.VVector.X, -1, 1e-12);
  EXPECT_EQ(r.Size.X, 4);
  EXPECT_EQ(r.Size.Y, 6);
  TFPoint p1 = r.Point1(), p2 = r.Point2();
  EXPECT_NEAR((p1.X + p2.X) / 2, 3, 1e-12);  // the centre stays
  EXPECT_NEAR((p1.Y + p2.Y) / 2, 2, 1e-12);
}

// A picture in black and white squares of one pixel (two colours of a
// palette for a one-bit picture).
platform::Bitmap Checker(int w, int h, platform::TPixelFormat format = platform::TPixelFormat::pf24bit) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back((x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  platform::Bitmap b;
  std::vector<platform::TColor> palette;
  if (format == platform::TPixelFormat::pf1bit) palette = {0x000000, 0xFFFFFF};
  b.Assign(w, h, format, std::move(pixels), palette);
  return b;
}

TEST(RasterImages, VeryLargePicturesGetAReducedCopy) {
  // Up to 1.2 * 2^24 = 20,132,659.2 pixels the picture is drawn as it is.
  TciDXFImageEnt e;
  e.SetImage(Checker(4500, 4473));
  e.CreateImgLittle(4);
  EXPECT_EQ(e.ImgLittle(), nullptr);
  EXPECT_EQ(e.LittleFor(4), nullptr);

  // About 24 million pixels: 4096 on the long side whatever the kind, and
  // the copy is kept while it serves.
  e.SetImage(Checker(6000, 4000));
  for (int kind : {4, 8}) {
    e.CreateImgLittle(kind);
    ASSERT_NE(e.ImgLittle(), nullptr) << kind;
    EXPECT_EQ(e.ImgLittle()->Width(), 4096);
    EXPECT_EQ(e.ImgLittle()->Height(), 2730);
    EXPECT_EQ(e.ImgLittle()->PixelFormat(), platform::TPixelFormat::pf24bit);
    EXPECT_EQ(e.LittleKind(), 0);
  }
  const platform::Bitmap* copy = e.LittleFor(4);
  EXPECT_EQ(e.LittleFor(8), copy);
  // A quarter turn turns the copy with the picture.
  e.Size = {6000, 4000, 0};
  ASSERT_TRUE(e.DoRotate(nullptr, 90));
  ASSERT_NE(e.ImgLittle(), nullptr);
  EXPECT_EQ(e.ImgLittle()->Width(), 2730);
  EXPECT_EQ(e.ImgLittle()->Height(), 4096);
  // A new load or a new picture lets the copy go.
  e.LoadedInternal(nullptr);
  EXPECT_EQ(e.ImgLittle(), nullptr);
  e.LittleFor(4);
  e.SetImage(platform::Bitmap(2, 2));
  EXPECT_EQ(e.ImgLittle(), nullptr);

  // One bit: reduced by the kind, one bit still (5050 x 250 is held to
  // 4096 on the long side, the short side in proportion); a copy of the
  // other kind is made anew; other kinds make none.
  TciDXFImageEnt mono;
  mono.SetImage(Checker(20200, 1000, platform::TPixelFormat::pf1bit));
  struct Case {
    int kind, w, h;
  } cases[] = {{4, 4096, 202}, {8, 2525, 125}, {4, 4096, 202}};
  for (const Case& c : cases) {
    const platform::Bitmap* little = mono.LittleFor(c.kind);
    ASSERT_NE(little, nullptr) << c.kind;
    EXPECT_EQ(mono.LittleFor(c.kind), little);
    EXPECT_EQ(mono.LittleKind(), c.kind);
    EXPECT_EQ(little->Width(), c.w);
    EXPECT_EQ(little->Height(), c.h);
    EXPECT_EQ(little->PixelFormat(), platform::TPixelFormat::pf1bit);
  }
  mono.CreateImgLittle(2);
  EXPECT_EQ(mono.ImgLittle(), nullptr);
  EXPECT_EQ(mono.LittleKind(), 0);
}

// Grey device pixels: the picture only has black and white ones, the
// copy averages them.
int GreyPixels(const TciRasterDevice& d) {
  int n = 0;
  for (uint32_t p : d.Pixels()) {
    const uint32_t r = (p >> 16) & 0xFF;
    n += r > 0x20 && r < 0xE0;
  }
  return n;
}

TEST(RasterImages, AnImageShownSmallIsDrawnFromItsReducedCopy) {
  TciDXFConverter c;
  auto* e = new TciDXFImageEnt;
  e->SetImage(Checker(6000, 4000));
  e->Size = {6000, 4000, 0};
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(e);
  e->Loaded(&c);
  struct Case {
    TciCachingRasterMode mode;
    int devW, devH;
    bool copy;
  } cases[] = {
      {crmCache, 300, 200, true},       // a twentieth of the picture's size
      {crmNone, 300, 200, false},       // the whole picture
      {crmDoubleCache, 300, 200, true},
      {crmCache, 2400, 1600, false},    // larger than a quarter
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mode));
    e->LoadedInternal(&c);  // no copy yet
    TciCADPicture pic(&c);
    pic.CachingRasterMode = k.mode;
    TciRasterDevice dev(k.devW, k.devH);
    pic.DrawFitted(dev);
    EXPECT_EQ(e->ImgLittle() != nullptr, k.copy);
    if (k.copy)
      EXPECT_GT(GreyPixels(dev), k.devW * k.devH / 4);
    else
      EXPECT_EQ(GreyPixels(dev), 0);
  }
}

// An image exported in blocks: 4000 x 4000 pixels of 24 bits go in 4 x 4
// blocks of at most 7 MiB, and the group holds a point per block; a small
// picture, or one with a definition, keeps no group.
TEST(RasterImages, AnImageExportedInBlocksKeepsAPointPerBlock) {
  TciDXFConverter conv;
  TciDXFImageEnt big;
  big.SetConverter(&conv);
  big.SetImage(platform::Bitmap(4000, 4000));
  EXPECT_EQ(big.GroupCountEntities(), 16);
  EXPECT_TRUE(big.GroupExists());
  ASSERT_TRUE(big.GroupCreate(&conv));
  ASSERT_NE(big.GroupGet(), nullptr);
  EXPECT_EQ(big.GroupGet()->GetCount(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(big.GroupGet()->GetEntity(i)->GetEntType(), ekPoint);
  big.GroupClear();
  EXPECT_EQ(big.GroupGet(), nullptr);
  // Asked for the plain export (index -1, mode 0 are the defaults) only.
  big.ExportIndex = 0;
  EXPECT_FALSE(big.GroupExists());

  TciDXFImageEnt small;
  small.SetImage(platform::Bitmap(100, 100));
  EXPECT_EQ(small.GroupCountEntities(), 1);
  EXPECT_FALSE(small.GroupExists());
  EXPECT_FALSE(small.GroupCreate(&conv));
  TciDXFImageEnt none;
  EXPECT_EQ(none.GroupCountEntities(), 0);
  EXPECT_FALSE(none.GroupExists());
}

TEST(OleFrames, KeptAndDrawnAsTheirFrame) {
  TciDXFOle2Frame f;
  f.Point = {0, 0, 0};
  f.Point1 = {-2, 3, 0};
  f.SetSize({5, 5, 0});
  EXPECT_EQ(f.Point1.X, -5);
  EXPECT_EQ(f.Point1.Y, 5);
  TciDXFOle2Frame g;
  g.Point1 = {2, 3, 0};
  g.SetPosition({10, 10, 0});
  EXPECT_EQ(g.Point.X, 10);
  EXPECT_EQ(g.Point1.X, 12);
  EXPECT_EQ(g.Point1.Y, 13);
  g.Data = std::string("\xD0\xCF\x11\xE0 not really", 15);
  EXPECT_FALSE(g.GetIsLink());
  EXPECT_EQ(g.GetFileName(), "");
  TFRect box = g.GetBox();
  EXPECT_EQ(box.Left, 10);
  EXPECT_EQ(box.Top, 13);
  EXPECT_EQ(g.FrameOutline().size(), 5u);
}


// A one-bit picture all black: its flag follows it, and on a black
// background its box is inverted (the ink shows white); on white it is not.
TEST(RasterImages, AMonochromePictureIsInvertedOnABlackBackgroundOnly) {
  TciDXFImageEnt plain;
  plain.SetImage(Checker(4, 4));
  EXPECT_FALSE(plain.GetMnChrome()) << "24 bits";
  plain.SetMnChrome(true);
  EXPECT_TRUE(plain.GetMnChrome());
  plain.SetMonoChrome();
  EXPECT_FALSE(plain.GetMnChrome()) << "the flag follows the picture";
  plain.SetInternal(true);
  EXPECT_TRUE(plain.GetInternal());
  EXPECT_FALSE(plain.GetMnChrome()) << "two flags of their own";

  platform::Bitmap ink;
  ink.Assign(20, 10, platform::TPixelFormat::pf1bit, std::vector<std::uint32_t>(200, 0xFF000000u),
             {0x000000, 0xFFFFFF});
  struct Case {
    const char* what;
    uint32_t background;  // Windows colour
    bool mono;
    uint32_t inside;      // a device pixel inside the image
  } cases[] = {
      {"monochrome on black: inverted", 0x000000, true, 0xFFFFFFFFu},
      {"monochrome on white: as it is", 0xFFFFFF, true, 0xFF000000u},
      {"flag off on black: as it is", 0x000000, false, 0xFF000000u},
  };
  for (const Case& k : cases) {
    TciDXFConverter c;
    auto* e = new TciDXFImageEnt;
    e->SetImage(ink);
    EXPECT_TRUE(e->GetMnChrome()) << "a one-bit picture";
    e->SetMnChrome(k.mono);
    e->Size = {20, 10, 0};
    c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(e);
    e->Loaded(&c);
    TciCADPicture pic(&c);
    pic.IsWithoutBorder = true;
    pic.SetCurrentLayout(c.GetLayout(0));
    pic.SetBackgroundColor(k.background);
    TciRasterDevice dev(200, 100);
    pic.DrawFitted(dev);
    EXPECT_EQ(dev.GetPixel(100, 50), k.inside) << k.what;
  }
}

// On a black background only what the clip boundary lets through of a
// monochrome picture is inverted: the part it cuts away stays background.
TEST(RasterImages, AMonochromePictureIsInvertedOnlyInsideItsClipBoundary) {
  platform::Bitmap ink;
  ink.Assign(20, 10, platform::TPixelFormat::pf1bit, std::vector<std::uint32_t>(200, 0xFF000000u),
             {0x000000, 0xFFFFFF});
  TciDXFConverter c;
  auto* e = new TciDXFImageEnt;
  e->SetImage(ink);
  e->Size = {20, 10, 0};
  // The left half of the picture's pixels.
  e->ClipType = 1;
  e->ClippingOn = true;
  e->ClipVertices = {{-0.5, -0.5}, {9.5, 9.5}};
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(e);
  e->Loaded(&c);
  ASSERT_GE(e->PolyPoints.size(), 3u);
  TciCADPicture pic(&c);
  pic.IsWithoutBorder = true;
  pic.SetCurrentLayout(c.GetLayout(0));
  pic.SetBackgroundColor(0x000000);
  TciRasterDevice dev(200, 100);
  pic.DrawFitted(dev);
  int white = 0, total = 0;
  for (int y = 0; y < dev.Height(); ++y)
    for (int x = 0; x < dev.Width(); ++x) {
      ++total;
      white += dev.GetPixel(x, y) == 0xFFFFFFFFu;
    }
  // Fitted, the left half of the picture fills half the device's width
  // or more; the rest of the device is the black background.
  EXPECT_GT(white, total / 4);
  EXPECT_LT(white, total * 3 / 4);
  EXPECT_EQ(dev.GetPixel(dev.Width() - 2, dev.Height() / 2), 0xFF000000u);
}

// The "Calc" element of an image's XML works its vectors out from the
// size read before it: from the corners at the end of the width and the
// height, or from a width and a height in drawing units and an angle.
TEST(RasterImages, XmlCalcWorksTheVectorsOutFromTheSize) {
  struct TCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> calc;
    const char* size;
    TFPoint u, v;
    int result;
  };
  const TFPoint unitU{1, 0, 0}, unitV{0, 1, 0}, keptU{7, 7, 0}, keptV{8, 8, 0};
  const TCase cases[] = {
      {"corners", {{"Calc", "0"}, {"Point1", "22,10,3"}, {"Point2", "-6,13,0"}}, "10,4,1",
       {2, 0.5, 0}, {-2, 2, 0}, 0},
      {"corners without a size", {{"Calc", "0"}, {"Point1", "22,5,0"}, {"Point2", "2,13,0"}}, "0,4,1",
       keptU, keptV, 0},
      {"one corner", {{"Calc", "0"}, {"Point1", "22,5,0"}}, "10,4,1", keptU, keptV, 0},
      {"width and height", {{"Calc", "1"}, {"Width", "20"}, {"Height", "2"}}, "10,4,1",
       {2, 0, 0}, {0, 0.5, 0}, 0},
      {"turned by 90", {{"Calc", "1"}, {"Width", "20"}, {"Height", "2"}, {"Angle", "90"}}, "10,4,1",
       {0, 2, 0}, {-0.5, 0, 0}, 0},
      {"width without a height", {{"Calc", "1"}, {"Width", "20"}}, "10,4,1", keptU, keptV, 0},
      {"width and height without a size", {{"Calc", "1"}, {"Width", "20"}, {"Height", "2"}}, "10,0,1",
       unitU, unitV, 0},
      {"a bad width", {{"Calc", "1"}, {"Width", "wide"}, {"Height", "2"}}, "10,4,1", keptU, keptV, 1},
      {"no way given", {{"Width", "20"}, {"Height", "2"}}, "10,4,1", keptU, keptV, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TciNode node;
    node.AddAttribNV("Point", "2,5,0");
    node.AddAttribNV("UVector", "7,7,0");
    node.AddAttribNV("VVector", "8,8,0");
    node.AddAttribNV("Size", c.size);
    TciNode* calc = node.AddChildNV("Calc", "");
    for (const auto& [name, value] : c.calc) calc->AddAttribNV(name, value);
    TciDXFImageEnt image;
    EXPECT_EQ(image.FromXML(&node, nullptr), c.result);
    if (c.result != 0) continue;
    EXPECT_NEAR(image.UVector.X, c.u.X, 1e-12);
    EXPECT_NEAR(image.UVector.Y, c.u.Y, 1e-12);
    EXPECT_NEAR(image.UVector.Z, 0, 1e-12);
    EXPECT_NEAR(image.VVector.X, c.v.X, 1e-12);
    EXPECT_NEAR(image.VVector.Y, c.v.Y, 1e-12);
  }
}

// An image read back from its XML shows the same part of its picture:
// the clip boundary (kind, switch and points) comes back with it, a
// boundary of kind 0 too (an image is made with kind 1).
TEST(RasterImages, XmlKeepsTheClipBoundary) {
  for (uint8_t kind : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(int(kind));
    TciDXFImageEnt image;
    image.Size = {10, 5, 1};
    image.ClipType = kind;
    image.ClippingOn = kind != 1;
    image.ClipVertices = {{-0.5, -0.5}, {9.5, -0.5}, {4.5, 4.5}};
    TciNode node;
    image.ToXMLNode(&node, 0);
    TciDXFImageEnt back;
    ASSERT_EQ(back.FromXML(&node, nullptr), 0);
    EXPECT_EQ(back.ClipType, kind);
    EXPECT_EQ(back.ClippingOn, kind != 1);
    ASSERT_EQ(back.ClipVertices.size(), 3u);
    EXPECT_EQ(back.ClipVertices[2].X, 4.5);
    EXPECT_EQ(back.ClipVertices[2].Y, 4.5);
    back.LoadedInternal(nullptr);
    image.LoadedInternal(nullptr);
    ASSERT_EQ(back.PolyPoints.size(), image.PolyPoints.size());
    for (std::size_t i = 0; i < image.PolyPoints.size(); ++i) {
      EXPECT_EQ(back.PolyPoints[i].X, image.PolyPoints[i].X) << i;
      EXPECT_EQ(back.PolyPoints[i].Y, image.PolyPoints[i].Y) << i;
    }
  }
}

TEST(RasterImages, FixedAnswersAndTheReducedCopySet) {
  TciDXFImageEnt e;
  e.SetImage(Checker(8, 8));
  EXPECT_EQ(e.GetRotate(), 0);
  e.SetRotate(90);
  EXPECT_EQ(e.GetRotate(), 0);
  EXPECT_FALSE(e.GetAnimate());
  EXPECT_FALSE(e.PictureUpdate());
  e.ChangeGraphic();
  ASSERT_NE(e.Picture(), nullptr);
  EXPECT_EQ(e.Picture()->Width(), 8) << "the picture stays as it is";
  EXPECT_EQ(e.ImgLittle(), nullptr);
  e.SetImgLittle(Checker(2, 3));
  ASSERT_NE(e.ImgLittle(), nullptr);
  EXPECT_EQ(e.ImgLittle()->Width(), 2);
  EXPECT_EQ(e.ImgLittle()->Height(), 3);
  platform::Bitmap web = Checker(2, 2);
  EXPECT_FALSE(LoadPictureFromWEB(web, "http://example.com/a.png"));
  EXPECT_EQ(web.Width(), 2);
}


TEST(RasterImages, ANewPictureStartsWithTheDefaultTransparentColour) {
  TempDir tmp;
  platform::Bitmap bmp(3, 2);
  bmp.SetPixel(0, 0, 0x00FF00);
  const fs::path file = tmp.path / "mark.bmp";
  ASSERT_TRUE(bmp.SaveToFile(file));
  TciDXFConverter c;
  TciDXFImageDef* def = AddDef(c, "MARK", file.string());
  // A colour set by hand and the transparency flag on.
  TciDXFImageEnt e;
  e.TransparentColor = 0x0000FF;
  e.SetTransparency(true);
  e.SetImage(bmp);
  EXPECT_EQ(e.TransparentColor, 0xFFFFFFu) << "white again for the new picture";
  EXPECT_TRUE(e.GetTransparency()) << "the flag is the picture's answer: left as it was";
  EXPECT_TRUE(e.HasOwnPicture());
  // Taking a definition resets it the same way.
  e.TransparentColor = 0x123456;
  e.SetImageDef(def);
  EXPECT_EQ(e.TransparentColor, 0xFFFFFFu);
  EXPECT_FALSE(e.HasOwnPicture());
  // Nothing to take it from: white, flag untouched.
  e.TransparentColor = 0x123456;
  e.SetTransparency(false);
  e.SetDefaultTransparentColor(nullptr, nullptr);
  EXPECT_EQ(e.TransparentColor, 0xFFFFFFu);
  EXPECT_FALSE(e.GetTransparency());
  e.SetImageDef(nullptr);
}

}  // namespace
}  // namespace cadlib
