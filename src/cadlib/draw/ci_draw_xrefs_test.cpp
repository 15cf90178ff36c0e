// External references: a block that names another drawing is drawn from
// that file when it can be found (relative to the folder of the drawing
// naming it, else by its bare name there) and read as a drawing; a
// missing, foreign or unreadable file leaves the block as it is; a
// reference back to a drawing being drawn, or too deep, draws nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/xml/ci_xml.h"
#include "cadlib/draw/ci_png_test_support.h"
#include "cadlib/base/ci_test_support.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using citest::kWhite;

// A folder of its own for the drawings of one test, removed afterwards.
struct Folder {
  fs::path Dir;
  Folder() {
    static int n = 0;
    Dir = fs::temp_directory_path() / ("qz_xref_" + std::to_string(getpid()) + "_" + std::to_string(++n));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
};

// A DXF drawing of one line from (x, 0) to (x + 50, 50) and, when `ref` is
// given, an insert at (100, 0) of an external reference to that file.
void WriteDrawing(const fs::path& file, double x, const std::string& ref) {
  fs::create_directories(file.parent_path());
  std::ofstream f(file);
  f << "0\nSECTION\n2\nBLOCKS\n";
  if (!ref.empty()) f << "0\nBLOCK\n8\n0\n2\nREF\n70\n4\n10\n0\n20\n0\n30\n0\n3\nREF\n1\n" << ref << "\n0\nENDBLK\n8\n0\n";
  f << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  f << "0\nLINE\n8\n0\n10\n" << x << "\n20\n0\n30\n0\n11\n" << x + 50 << "\n21\n50\n31\n0\n";
  if (!ref.empty()) f << "0\nINSERT\n8\n0\n2\nREF\n10\n100\n20\n0\n30\n0\n";
  f << "0\nENDSEC\n0\nEOF\n";
}

struct Shot {
  std::unique_ptr<TciCADImage> image;
  std::unique_ptr<TciCADPicture> pic;
  TciRasterDevice dev{400, 200};
  explicit Shot(const fs::path& file, double right = 400) {
    image = CreateCADImageFor(file.string());
    image->LoadFromFile(file.string());
    pic = std::make_unique<TciCADPicture>(*image);
    pic->IsWithoutBorder = true;
    pic->SetDrawingBox({-10, 60, 0, right, -10, 0});
    pic->DrawFitted(dev);
  }
  // Ink within a pixel of the drawing point.
  bool Ink(double x, double y) const {
    const TciDevPoint p = pic->View.ToDevice({x, y, 0});
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dev.GetPixel(int(std::lround(p.X)) + dx, int(std::lround(p.Y)) + dy) != kWhite) return true;
    return false;
  }
  std::vector<std::string> Files(uint32_t modes) const {
    std::vector<std::string> list;
    pic->GetExternalFiles(&list, modes);
    return list;
  }
};

TEST(CiPictureXRefs, AReferenceIsDrawnFromItsFileWhereItCanBeFound) {
  struct Case {
    const char* Name;
    std::string Named;    // the path the host names
    const char* Written;  // where the referenced drawing is written ("" none)
    bool Shown;
    bool Read;  // the file is read (as an empty drawing when it holds none)
  } cases[] = {
      {"relative to the host", "parts/ref.dxf", "parts/ref.dxf", true, true},
      {"a drive path found by its name", "C:\\drawings\\ref.dxf", "ref.dxf", true, true},
      {"backslashes", "parts\\ref.dxf", "parts/ref.dxf", true, true},
      {"missing", "nowhere.dxf", "", false, false},
      {"not a drawing", "ref.txt", "ref.txt", false, false},
      {"holding no drawing", "broken.dxf", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Folder dir;
    WriteDrawing(dir.Dir / "host.dxf", 0, c.Named);
    if (*c.Written) WriteDrawing(dir.Dir / c.Written, 200, "");
    if (c.Named == "broken.dxf") std::ofstream(dir.Dir / "broken.dxf") << "PK\x03\x04 not a drawing";
    Shot s(dir.Dir / "host.dxf");
    EXPECT_TRUE(s.Ink(25, 25));  // the host's own line
    // The reference's line lands at its insertion point (100, 0) + 200.
    EXPECT_EQ(s.Ink(325, 25), c.Shown);
    EXPECT_EQ(s.Files(efAddXRef), std::vector<std::string>{c.Named});
    const std::vector<std::string> full = s.Files(efAddXRef | efConvertXrefInFullPath);
    if (c.Read) {
      ASSERT_EQ(full.size(), 1u);
      EXPECT_TRUE(fs::equivalent(full[0], dir.Dir / (*c.Written ? c.Written : c.Named.c_str())));
    } else {
      EXPECT_TRUE(full.empty());
    }
    EXPECT_TRUE(s.Files(efAddImageDef).empty());
  }
}

// The XML form of a drawing keeps the file a reference names: the copy
// read back draws the referenced drawing as the original does. A block
// that names no file writes none.
TEST(CiPictureXRefs, TheXMLFormKeepsTheReferencedFile) {
  Folder dir;
  WriteDrawing(dir.Dir / "host.dxf", 0, "parts\\ref.dxf");
  WriteDrawing(dir.Dir / "parts/ref.dxf", 200, "");
  std::unique_ptr<TciCADImage> image = CreateCADImageFor((dir.Dir / "host.dxf").string());
  image->LoadFromFile((dir.Dir / "host.dxf").string());
  TciDXFConverter* conv = image->Converter();
  ASSERT_NE(conv, nullptr);
  conv->AddBlock("PLAIN");
  const std::string xml = conv->SaveToXML();
  std::size_t count = 0;
  for (std::size_t at = xml.find("XrefPath"); at != std::string::npos; at = xml.find("XrefPath", at + 1)) ++count;
  EXPECT_EQ(count, 1u) << xml;

  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(xml, &report)) << xml;
  EXPECT_EQ(report.GetChildNodeCount(), 0) << xml;
  TciDXFBlock* ref = back.BlockByName("REF");
  ASSERT_NE(ref, nullptr);
  EXPECT_TRUE(ref->IsBlockByXRef());
  EXPECT_EQ(ref->GetXrefPath(), "parts\\ref.dxf");
  ASSERT_NE(back.BlockByName("PLAIN"), nullptr);
  EXPECT_EQ(back.BlockByName("PLAIN")->GetXrefPath(), "");

  TciCADPicture pic(&back);
  pic.FileName = (dir.Dir / "host.dxf").string();
  pic.IsWithoutBorder = true;
  pic.SetDrawingBox({-10, 60, 0, 400, -10, 0});
  TciRasterDevice dev(400, 200);
  pic.DrawFitted(dev);
  const TciDevPoint p = pic.View.ToDevice({325, 25, 0});
  bool ink = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      ink = ink || dev.GetPixel(int(std::lround(p.X)) + dx, int(std::lround(p.Y)) + dy) != kWhite;
  EXPECT_TRUE(ink);
  EXPECT_EQ(pic.GetExternalFiles(nullptr, efAddXRef), true);
}

TEST(CiPictureXRefs, ReferencesInReferencesCyclesAndDepth) {
  {
    // host -> sub/b.dxf -> c.dxf, found beside b.
    Folder dir;
    WriteDrawing(dir.Dir / "host.dxf", 0, "sub/b.dxf");
    WriteDrawing(dir.Dir / "sub/b.dxf", 0, "c.dxf");
    WriteDrawing(dir.Dir / "sub/c.dxf", 0, "");
    Shot s(dir.Dir / "host.dxf");
    if (const char* out = std::getenv("QZ_PICTURE_DUMP"))
      testing::WritePng(fs::path(out) / "xref_nested.png", {s.dev.Width(), s.dev.Height(), s.dev.Pixels()});
    EXPECT_TRUE(s.Ink(125, 25));
    EXPECT_TRUE(s.Ink(225, 25));
    EXPECT_EQ(s.pic->EntitiesDrawn(), 3);
    EXPECT_EQ(s.Files(efAddXRef), (std::vector<std::string>{"c.dxf", "sub/b.dxf"}));
    EXPECT_EQ(s.Files(efAddXRef | efNoIterateChildren), std::vector<std::string>{"sub/b.dxf"});
  }
  {
    // a -> b -> a: each drawing once, the walk ends.
    Folder dir;
    WriteDrawing(dir.Dir / "a.dxf", 0, "b.dxf");
    WriteDrawing(dir.Dir / "b.dxf", 0, "a.dxf");
    Shot s(dir.Dir / "a.dxf");
    EXPECT_TRUE(s.Ink(125, 25));
    EXPECT_FALSE(s.Ink(225, 25));
    EXPECT_EQ(s.pic->EntitiesDrawn(), 2);
    EXPECT_EQ(s.Files(efAddXRef), (std::vector<std::string>{"a.dxf", "b.dxf"}));
  }
  {
    // A chain longer than the depth bound.
    Folder dir;
    const int n = TciCADPicture::cnstMaxXRefDepth + 4;
    for (int i = 0; i < n; ++i)
      WriteDrawing(dir.Dir / ("f" + std::to_string(i) + ".dxf"), 0, i + 1 < n ? "f" + std::to_string(i + 1) + ".dxf" : "");
    Shot s(dir.Dir / "f0.dxf", 100 * n + 100);
    EXPECT_EQ(s.pic->EntitiesDrawn(), 1 + TciCADPicture::cnstMaxXRefDepth);
  }
}

// ref.dxf: a line (0, 0)-(100, 0) on WALLS (green) and one (0, 50)-(100, 50)
// on OTHER (blue); the host references it as "ref" and has its own layer
// "ref|WALLS", red, switched off unless argv[3] is 1.
const char kHostLayersScript[] = R"(
import sys, ezdxf
out, shown = sys.argv[1], int(sys.argv[3])
folder = out.rsplit('/', 1)[0]
ref = ezdxf.new('R2000')
ref.layers.new('WALLS', dxfattribs={'color': 3})
ref.layers.new('OTHER', dxfattribs={'color': 5})
rm = ref.modelspace()
rm.add_line((0, 0), (100, 0), dxfattribs={'layer': 'WALLS'})
rm.add_line((0, 50), (100, 50), dxfattribs={'layer': 'OTHER'})
ref.saveas(folder + '/ref.dxf')
doc = ezdxf.new('R2000')
doc.add_xref_def('ref.dxf', 'ref')
walls = doc.layers.new('ref|WALLS', dxfattribs={'color': 1})
if not shown:
    walls.off()
doc.modelspace().add_blockref('ref', (0, 0))
doc.saveas(out)
)";

// What a referenced drawing puts on a layer the host has a
// "<reference>|<layer>" of shows as the host's layer says: hidden when it
// is off, in its colour when it is on; a layer the host has none of keeps
// the reference's own.
TEST(CiPictureXRefs, TheHostsLayersRuleWhatAReferenceShows) {
  for (int shown : {0, 1}) {
    SCOPED_TRACE(shown ? "host layer on" : "host layer off");
    const citest::EzdxfMade made = citest::MakeWithEzdxf(kHostLayersScript, {std::to_string(shown)});
    EZDXF_MADE_OR_SKIP(made);
    auto image = citest::Load(made.file);
    TciCADPicture pic(*image);
    TciRasterDevice dev(400, 300);
    pic.DrawFitted(dev);
    auto count = [&](double y, uint32_t pixel) {
      int n = 0;
      for (double x = 10; x <= 90; x += 10) {
        const TciDevPoint p = pic.View.ToDevice({x, y, 0});
        for (int dy = -1; dy <= 1; ++dy) {
          const int px = int(std::lround(p.X)), py = int(std::lround(p.Y)) + dy;
          if (px >= 0 && py >= 0 && px < dev.Width() && py < dev.Height()) n += dev.GetPixel(px, py) == pixel;
        }
      }
      return n;
    };
    constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
    EXPECT_GE(count(50, kBlue), 9);
    EXPECT_EQ(count(0, kGreen), 0);
    if (shown) EXPECT_GE(count(0, kRed), 9);
    else EXPECT_EQ(count(0, kRed), 0);
  }
}

}  // namespace
}  // namespace cadlib
