// External references in the drawing model, the drawing's SHX fonts and
// active view record, and reloading what uses a changed definition.
#include "cadlib/draw/ci_xrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "cadlib/model/ci_dimensions.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_viewports.h"
#include "platform/shell_open.h"
#include "support/scratch_folder.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

// A DXF drawing of one line from (x, 0) to (x + 1, 0) and, for each
// reference given, a block flagged as one naming the path and an insert of
// it at (100 * (i + 1), 0).
void WriteDrawing(const fs::path& file, double x, const std::vector<std::string>& refs) {
  fs::create_directories(file.parent_path());
  std::ofstream f(file);
  f << "0\nSECTION\n2\nBLOCKS\n";
  for (std::size_t i = 0; i < refs.size(); ++i)
    f << "0\nBLOCK\n8\n0\n2\nREF" << i << "\n70\n4\n10\n0\n20\n0\n30\n0\n3\nREF" << i << "\n1\n" << refs[i]
      << "\n0\nENDBLK\n8\n0\n";
  f << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  f << "0\nLINE\n8\n0\n10\n" << x << "\n20\n0\n30\n0\n11\n" << x + 1 << "\n21\n0\n31\n0\n";
  for (std::size_t i = 0; i < refs.size(); ++i)
    f << "0\nINSERT\n8\n0\n2\nREF" << i << "\n10\n" << 100.0 * double(i + 1) << "\n20\n0\n30\n0\n";
  f << "0\nENDSEC\n0\nEOF\n";
}

std::unique_ptr<TciCADImage> Load(const fs::path& file) {
  auto image = CreateCADImageFor(file.string());
  image->LoadFromFile(file.string());
  return image;
}

// The start points of the lines the model layout's walk meets, every
// insert expanded.
std::vector<TFPoint> WalkedLines(TciDXFConverter* conv) {
  std::vector<TFPoint> out;
  TciCADIterate rec;
  conv->ExpandInserts = true;
  conv->Params = &rec;
  conv->GetLayout(0)->Iterate(
      conv,
      [&](TciDXFEntity* e) {
        if (auto* l = dynamic_cast<TciDXFLine*>(e)) out.push_back(FPointXMat(l->Point, rec.Matrix));
        return 0;
      },
      {});
  conv->Params = nullptr;
  return out;
}

TciDXFBlock* Ref(TciDXFConverter* conv, int i) { return conv->BlockByName("REF" + std::to_string(i)); }

TEST(CiXrefs, AReferencedDrawingIsReadWithItsBlockAndWalkedUnderTheInsert) {
  qz::testing::ScratchFolder dir("xref");
  WriteDrawing(dir / "host.dxf", 0, {"b.dxf"});
  WriteDrawing(dir / "b.dxf", 5, {});
  auto image = Load(dir / "host.dxf");
  TciDXFConverter* conv = image->Converter();
  EXPECT_EQ(conv->SourceName, (dir / "host.dxf").string());
  TciDXFBlock* block = Ref(conv, 0);
  ASSERT_NE(block, nullptr);
  TciDXFXref* x = block->GetXrefEntity();
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->XConverter(), nullptr);
  EXPECT_EQ(x->GetBlock(), block);
  EXPECT_EQ(x->GetName(), "b");
  EXPECT_EQ(x->XConverter()->ParentConverter, conv);
  EXPECT_EQ(x->XConverter()->OwnerXref, x);
  EXPECT_EQ(x->XConverter()->GetMainConverter(), conv);
  EXPECT_EQ(conv->XRefs, std::vector<TciDXFXref*>{x});
  // The reference's box is the referenced model's.
  EXPECT_NEAR(x->GetBox().Left, 5, 1e-12);
  EXPECT_NEAR(x->GetBox().Right, 6, 1e-12);
  const auto lines = WalkedLines(conv);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[1].X, 105, 1e-12);
  EXPECT_TRUE(conv->XRefNotFound.empty());
  EXPECT_TRUE(conv->XRefCycles.empty());
  // Removing the reference takes it off the block and the drawing's list.
  block->RemoveEntity(x);
  EXPECT_EQ(block->GetXrefEntity(), nullptr);
  EXPECT_TRUE(conv->XRefs.empty());
  delete x;
}

// A referenced drawing is placed by its own insertion base ($INSBASE): ezdxf
// writes a drawing with its base at (10, 5) and a host referring to it
// through a scaled, turned insert, and works out where the line lands with
// the drawing bound as a block whose base point is that insertion base.
TEST(CiXrefs, AReferencedDrawingIsPlacedByItsInsertionBaseAsEzdxfPlacesItBound) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) GTEST_SKIP() << "python3-ezdxf missing";
  qz::testing::ScratchFolder dir("xref-base");
  const std::string out = (dir / "truth.txt").string();
  const auto r = platform::RunProgram(
      {py, "-c",
       "import sys, os, ezdxf\n"
       "d = sys.argv[1]\n"
       "child = ezdxf.new('R2000')\n"
       "child.header['$INSBASE'] = (10, 5, 0)\n"
       "child.modelspace().add_line((12, 5), (20, 9))\n"
       "child.saveas(os.path.join(d, 'child.dxf'))\n"
       "at = dict(xscale=2, yscale=3, rotation=30)\n"
       "host = ezdxf.new('R2000')\n"
       "host.add_xref_def('child.dxf', 'CHILD')\n"
       "host.modelspace().add_blockref('CHILD', (100, 50), dxfattribs=at)\n"
       "host.saveas(os.path.join(d, 'host.dxf'))\n"
       "read = ezdxf.readfile(os.path.join(d, 'child.dxf'))\n"
       "bound = ezdxf.new('R2000')\n"
       "blk = bound.blocks.new('CHILD', base_point=read.header['$INSBASE'])\n"
       "for e in read.modelspace().query('LINE'): blk.add_line(e.dxf.start, e.dxf.end)\n"
       "ins = bound.modelspace().add_blockref('CHILD', (100, 50), dxfattribs=at)\n"
       "with open(sys.argv[2], 'w') as f:\n"
       "  for v in ins.virtual_entities():\n"
       "    f.write('%r %r %r %r\\n' % (v.dxf.start.x, v.dxf.start.y, v.dxf.end.x, v.dxf.end.y))\n",
       dir.path().string(), out},
      120000);
  ASSERT_TRUE(r.ok) << r.message;
  double sx = 0, sy = 0, ex = 0, ey = 0;
  ASSERT_TRUE(std::ifstream(out) >> sx >> sy >> ex >> ey);

  auto image = Load(dir / "host.dxf");
  TciDXFConverter* conv = image->Converter();
  TciDXFBlock* block = conv->BlockByName("CHILD");
  ASSERT_NE(block, nullptr);
  ASSERT_NE(block->GetXrefEntity(), nullptr);
  ASSERT_NE(block->GetXrefEntity()->XConverter(), nullptr);
  EXPECT_EQ(block->BasePoint.X, 0);
  std::vector<std::pair<TFPoint, TFPoint>> lines;
  TciCADIterate rec;
  conv->ExpandInserts = true;
  conv->Params = &rec;
  conv->GetLayout(0)->Iterate(
      conv,
      [&](TciDXFEntity* e) {
        if (auto* l = dynamic_cast<TciDXFLine*>(e))
          lines.emplace_back(FPointXMat(l->Point, rec.Matrix), FPointXMat(l->Point1, rec.Matrix));
        return 0;
      },
      {});
  conv->Params = nullptr;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].first.X, sx, 1e-9);
  EXPECT_NEAR(lines[0].first.Y, sy, 1e-9);
  EXPECT_NEAR(lines[0].second.X, ex, 1e-9);
  EXPECT_NEAR(lines[0].second.Y, ey, 1e-9);
}

// A referenced drawing's layer stands, in the main drawing, for the layer
// named after the reference's block ("0" for "0"); a layer of the main
// drawing, or one it has no counterpart of, has none.
TEST(CiXrefs, TheContainerLayerOfAReferencedDrawingsLayer) {
  qz::testing::ScratchFolder dir("xref-layers");
  WriteDrawing(dir / "host.dxf", 0, {"b.dxf"});
  WriteDrawing(dir / "b.dxf", 5, {});
  auto image = Load(dir / "host.dxf");
  TciDXFConverter* conv = image->Converter();
  TciDXFXref* x = Ref(conv, 0) ? Ref(conv, 0)->GetXrefEntity() : nullptr;
  ASSERT_TRUE(x && x->XConverter());
  TciDXFConverter* theirs = x->XConverter();
  TciDXFLayer* walls = theirs->LayerByName("WALLS");
  TciDXFLayer* other = theirs->LayerByName("OTHER");
  TciDXFLayer* mine = conv->LayerByName("REF0|WALLS");
  ASSERT_TRUE(walls && other && mine);
  EXPECT_EQ(GetContainerLayer(walls), mine);
  EXPECT_EQ(GetContainerLayer(theirs->LayerByName("0")), conv->LayerByName("0"));
  EXPECT_EQ(GetContainerLayer(other), nullptr);
  EXPECT_EQ(GetContainerLayer(mine), nullptr);
  EXPECT_EQ(GetContainerLayer(nullptr), nullptr);
}

// A drawing never holds itself: a file on the way back is refused, told
// once, and the walk ends with each drawing's line once.
TEST(CiXrefs, ReferencesBackToADrawingOnTheWayAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, the file it refers to
    std::string refused;
    std::size_t lines;
  } cases[] = {
      {"itself", {{"a.dxf", "a.dxf"}}, "a.dxf", 1},
      {"a -> b -> a", {{"a.dxf", "b.dxf"}, {"b.dxf", "a"}}, "a", 2},
      {"a -> b -> c -> b", {{"a.dxf", "b.dxf"}, {"b.dxf", "c.dxf"}, {"c.dxf", "..\\x\\b.dxf"}}, "..\\x\\b.dxf", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qz::testing::ScratchFolder dir("xref");
    double x = 0;
    for (const auto& [name, ref] : c.files) WriteDrawing(dir / name, x++, {ref});
    fs::create_directories(dir / "x");
    auto image = Load(dir / c.files[0].first);
    TciDXFConverter* conv = image->Converter();
    EXPECT_EQ(conv->XRefCycles, std::vector<std::string>{c.refused});
    EXPECT_EQ(WalkedLines(conv).size(), c.lines);
  }
}

TEST(CiXrefs, AFileFoundNowhereLeavesAnEmptyBlockAndIsTold) {
  qz::testing::ScratchFolder dir("xref");
  WriteDrawing(dir / "host.dxf", 0, {"C:\\nowhere\\gone.dxf", "gone"});
  auto image = Load(dir / "host.dxf");
  TciDXFConverter* conv = image->Converter();
  EXPECT_EQ(Ref(conv, 0)->GetXrefEntity(), nullptr);
  EXPECT_EQ(Ref(conv, 0)->GetCount(), 0);
  EXPECT_EQ(conv->XRefNotFound, (std::vector<std::string>{"C:\\nowhere\\gone.dxf", "gone"}));
  EXPECT_EQ(WalkedLines(conv).size(), 1u);
}

TEST(CiXrefs, TheFileIsLookedForAsNamedBesideTheDrawingAndAlongTheSearchPaths) {
  qz::testing::ScratchFolder dir("xref");
  for (const char* f : {"host.dxf", "a.dwg", "a.dxf", "sub/b.dxf", "far/c.dxf"}) {
    fs::create_directories((dir / f).parent_path());
    std::ofstream(dir / f) << "0\nEOF\n";
  }
  TciDXFConverter conv;
  conv.SourceName = (dir / "host.dxf").string();
  auto found = [&](const std::string& named) {
    const std::string f = FindXRefFile(&conv, named, conv.XRefSearchPaths);
    return f.empty() ? std::string() : fs::relative(f, dir.path()).generic_string();
  };
  // Without extension ".dwg" comes before ".dxf", each only while a class
  // reads it.
  EXPECT_EQ(found("a"), "a.dwg");
  TciDXFConverter::UnRegisterXRefGraphicClass("dwg");
  EXPECT_EQ(found("a"), "a.dxf");
  EXPECT_FALSE(TciDXFConverter::HasXRefGraphicClass(".DWG"));
  TciDXFConverter::RegisterXRefGraphicClass("dwg", [] { return std::unique_ptr<TciCADImage>(new TciCADdwgImage); });
  EXPECT_TRUE(TciDXFConverter::HasXRefGraphicClass(".DWG"));
  EXPECT_EQ(found("sub\\b.dxf"), "sub/b.dxf");
  EXPECT_EQ(found("C:\\elsewhere\\a.dxf"), "a.dxf");
  // A path from the root is taken from the drawing's folder as well.
  EXPECT_EQ(found("/sub/b.dxf"), "sub/b.dxf");
  EXPECT_EQ(found((dir / "far/c.dxf").string()), "");
  EXPECT_EQ(found("//server/share/a.dxf"), "");
  EXPECT_EQ(found("\\\\server\\share\\a.dxf"), "");
  EXPECT_EQ(found("c.dxf"), "");
  conv.SetXRefSearchPath((dir / "far").string() + ";;" + (dir / "far").string() + ";");
  EXPECT_EQ(conv.XRefSearchPaths.size(), 1u);
  EXPECT_EQ(found("c.dxf"), "far/c.dxf");
  // A drawing read from no file looks nowhere but along its search paths.
  TciDXFConverter none;
  EXPECT_EQ(FindXRefFile(&none, "a.dxf", {}), "");
}

TEST(CiXrefs, TwoReferencesToOneFileShareItsDrawing) {
  qz::testing::ScratchFolder dir("xref");
  WriteDrawing(dir / "host.dxf", 0, {"b.dxf", "./b.dxf"});
  WriteDrawing(dir / "b.dxf", 5, {});
  auto image = Load(dir / "host.dxf");
  TciDXFConverter* conv = image->Converter();
  ASSERT_NE(Ref(conv, 0)->GetXrefEntity(), nullptr);
  ASSERT_NE(Ref(conv, 1)->GetXrefEntity(), nullptr);
  EXPECT_EQ(Ref(conv, 0)->GetXrefEntity()->XConverter(), Ref(conv, 1)->GetXrefEntity()->XConverter());
  const auto lines = WalkedLines(conv);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[2].X, 205, 1e-12);
}

// A change of the parts of curves reaches the referenced drawings too.
TEST(CiXrefs, AChangedCountOfCurvePartsReachesTheReferencedDrawing) {
  qz::testing::ScratchFolder dir("xref");
  WriteDrawing(dir / "host.dxf", 0, {"b.dxf"});
  {
    std::ofstream f(dir / "b.dxf");
    f << "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n"
         "0\nENDSEC\n0\nEOF\n";
  }
  auto image = Load(dir / "host.dxf");
  TciDXFConverter* conv = image->Converter();
  TciDXFXref* x = Ref(conv, 0)->GetXrefEntity();
  ASSERT_NE(x, nullptr);
  TciDXFConverter* xconv = x->XConverter();
  ASSERT_NE(xconv, nullptr);
  auto* circle = dynamic_cast<TciCADBasePolyline*>(xconv->GetLayout(0)->SpaceBlock()->GetEntity(0));
  ASSERT_NE(circle, nullptr);
  conv->SetNumberOfPartsInCircle(8);
  EXPECT_EQ(xconv->CircleParts, 8);
  EXPECT_EQ(circle->PolyPoints.size(), 9u);
  conv->SetNumberOfPartsInSpline(7);
  EXPECT_EQ(xconv->SplineParts, 7);
}

// A drawing's own block of the reference's name keeps its entities: the
// reference takes a block of a free name. A second reference to the file
// reuses the reference block.
TEST(CiXrefs, AddingADrawingAsAReferenceKeepsABlockOfItsName) {
  qz::testing::ScratchFolder dir("xref");
  WriteDrawing(dir / "b.dxf", 5, {});
  TciDXFConverter conv;
  TciDXFBlock* own = conv.AddBlock("b");
  auto* line = new TciDXFLine;
  own->AddEntity(line);
  const int blocks = conv.Blocks()->GetCount();
  std::shared_ptr<TciCADImage> picture = Load(dir / "b.dxf");
  TciDXFInsert* insert =
      conv.AddXRefEx(picture, (dir / "b.dxf").string(), {10, 20, 0}, {2, 2, 2}, 30, nullptr, true);
  ASSERT_NE(insert, nullptr);
  ASSERT_EQ(own->GetCount(), 1);
  EXPECT_EQ(own->GetEntity(0), line);
  EXPECT_EQ(own->GetFlags() & 4, 0);
  TciDXFBlock* old = insert->GetBlock();
  ASSERT_NE(old, own);
  EXPECT_EQ(old->GetName(), "b_1");
  EXPECT_EQ(conv.Blocks()->GetCount(), blocks + 1);
  ASSERT_EQ(old->GetCount(), 1);
  EXPECT_EQ(old->GetEntity(0), old->GetXrefEntity());
  EXPECT_EQ(old->GetFlags(), 4);
  EXPECT_EQ(old->GetXrefPath(), (dir / "b.dxf").string());
  EXPECT_EQ(old->GetXrefEntity()->XConverter(), picture->Converter());
  EXPECT_EQ(picture->Converter()->ParentConverter, &conv);
  // The referenced drawing's layers but "0" come in under the file's name.
  TciDXFTable* layers = conv.Table("LAYER", false);
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->FindEntByName("b|0"), nullptr);
  const auto lines = WalkedLines(&conv);
  ASSERT_EQ(lines.size(), 1u);
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  EXPECT_NEAR(lines[0].X, 10 + 2 * 5 * c, 1e-9);
  EXPECT_NEAR(lines[0].Y, 20 + 2 * 5 * s, 1e-9);
  // The file referenced again: its reference block, read afresh.
  TciDXFInsert* again = conv.AddXRefEx(picture, (dir / "b.dxf").string(), {}, {1, 1, 1}, 0, nullptr, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetBlock(), old);
  EXPECT_EQ(conv.Blocks()->GetCount(), blocks + 1);
  EXPECT_EQ(own->GetCount(), 1);
  // Into a layout of its own.
  TciDXFLayout* layout = conv.AddDrawingLayout(picture, "Sheet");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->GetName(), "Sheet");
  EXPECT_EQ(layout->GetPaperSpaceBlock()->GetCount(), 1);
}

TEST(CiXrefs, AnAttachingInsertReadsItsFileOnlyIntoALayout) {
  qz::testing::ScratchFolder dir("xref");
  WriteDrawing(dir / "b.dxf", 5, {});
  TciDXFConverter conv;
  TciDXFInsertXRef without;
  without.FileName = (dir / "b.dxf").string();
  without.Loaded(&conv);
  EXPECT_EQ(without.CreatedInsert, nullptr);
  EXPECT_EQ(conv.BlockByName("b"), nullptr);
  TciDXFInsertXRef with;
  with.FileName = (dir / "b.dxf").string();
  with.Layout = conv.GetLayout(0);
  with.Point = {7, 0, 0};
  with.Loaded(&conv);
  ASSERT_NE(with.CreatedInsert, nullptr);
  EXPECT_EQ(with.CreatedInsert->GetBlock(), conv.BlockByName("b"));
  EXPECT_NE(conv.BlockByName("b")->GetXrefEntity(), nullptr);
  const auto lines = WalkedLines(&conv);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].X, 12, 1e-12);
  // A file that is no drawing is passed over.
  TciDXFInsertXRef picture;
  picture.FileName = (dir / "b.bmp").string();
  picture.Layout = conv.GetLayout(0);
  picture.Loaded(&conv);
  EXPECT_EQ(picture.CreatedInsert, nullptr);
}

// ---- the drawing's SHX fonts and view ----

TEST(CiConverterView, TheShxFontListFollowsTheLibrarySettings) {
  qz::testing::ScratchFolder dir("shx");
  fs::create_directories(dir / "one");
  const std::string keepPaths = sSHXSearchPaths, keepFont = sDefaultSHXFont;
  const bool keepSearch = bSearchSHXPaths;
  sSHXSearchPaths = ";;" + (dir / "one").string() + ";;;";
  sDefaultSHXFont = "txt.shx";
  bSearchSHXPaths = false;
  {
    TciDXFConverter conv;
    TciSHXFontList* fonts = conv.GetSHXFonts();
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(conv.GetSHXFonts(), fonts);
    // The list keeps names in its own form: upper case, folders ending in
    // a backslash.
    EXPECT_EQ(fonts->GetDefaultFontName(), "TXT.SHX");
    ASSERT_EQ(fonts->GetSearchPath().Count(), 1);
    std::string folder = (dir / "one").string();
    for (char& ch : folder) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(fonts->GetSearchPath().Get(0), folder + "\\");
  }
  sSHXSearchPaths = keepPaths;
  sDefaultSHXFont = keepFont;
  bSearchSHXPaths = keepSearch;
}

TEST(CiConverterView, TheActiveVportIsTheActiveRecordUnlessOneIsSet) {
  TciDXFConverter conv;
  EXPECT_FALSE(conv.CheckActiveVPort(1));
  TciDXFVport* active = conv.GetActiveVPort();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->GetName(), "*ACTIVE");
  ASSERT_NE(conv.Table("VPORT", false), nullptr);
  EXPECT_EQ(conv.Table("VPORT", false)->FindEntByName("*ACTIVE"), active);
  EXPECT_EQ(conv.GetActiveVPort(), active);
  // A view of no height is dropped; a large drawing in a small view too.
  EXPECT_TRUE(conv.CheckActiveVPort(1));
  EXPECT_FALSE(conv.CheckActiveVPort(1));
  active->ViewHeight = 1e12;
  conv.SetActiveVPort(active);
  EXPECT_TRUE(conv.CheckActiveVPort(1));
  EXPECT_FALSE(conv.CheckActiveVPort(1));
  // A view the drawing fits is kept, and that answers false.
  active->ViewHeight = 10;
  conv.SetActiveVPort(active);
  EXPECT_FALSE(conv.CheckActiveVPort(1));
  EXPECT_FALSE(conv.CheckActiveVPort(1e-9));
  EXPECT_TRUE(conv.CheckActiveVPort(1e-12));
  conv.SetActiveVPort(active);
  // The view direction is the active record's; off the Z axis the
  // drawing is seen in 3D.
  EXPECT_EQ(conv.GetVPort().Z, 1);
  EXPECT_FALSE(conv.GetIs3D());
  for (const TFPoint d : {TFPoint{1, 0, 0}, TFPoint{0, -1, 1}}) {
    conv.SetVPort(d);
    EXPECT_EQ(active->GetViewDirection().X, d.X);
    EXPECT_EQ(active->GetViewDirection().Y, d.Y);
    EXPECT_TRUE(conv.GetIs3D());
  }
  conv.SetVPort({0, 0, -1});
  EXPECT_FALSE(conv.GetIs3D());
  conv.SetVPort({0, 0, 1});
  // The view-twist matrix follows the record set.
  active->ViewTwistAngle = 90;
  active->SetViewDirection({0, 0, 1});
  conv.SetActiveVPort(active);
  const TFMatrix m = GetViewTwistMatrix({0, 0, 1}, 90);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(conv.ViewTwistMatrix().M[r][k], m.M[r][k]);
  conv.SetActiveVPort(nullptr);
  EXPECT_EQ(conv.ViewTwistMatrix().M[0][1], 0);
  // A record that left the table is not kept.
  TciDXFVport* other = new TciDXFVport;
  other->SetName("MINE");
  conv.Table("VPORT", false)->AddEntity(other);
  conv.SetActiveVPort(other);
  EXPECT_EQ(conv.GetActiveVPort(), other);
  conv.Table("VPORT", false)->RemoveEntity(other);
  EXPECT_EQ(conv.GetActiveVPort(), active);
  delete other;
}

// ---- reloading what uses a changed definition ----

TEST(CiReload, ABlockUsedOnlyInsideAnotherReloadsTheOuterInsertsOfTheCurrentLayout) {
  TciDXFConverter conv;
  TciDXFBlock* inner = conv.AddBlock("INNER");
  auto* line = new TciDXFLine;
  line->Point = {0, 0, 0};
  line->Point1 = {1, 1, 0};
  inner->AddEntity(line);
  TciDXFBlock* outer = conv.AddBlock("OUTER");
  auto* nested = new TciDXFInsert;
  nested->SetBlock(inner);
  nested->Point = {10, 0, 0};
  outer->AddEntity(nested);
  TciDXFBlock* unused = conv.AddBlock("UNUSED");
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  auto* insert = new TciDXFInsert;
  insert->SetBlock(outer);
  insert->Point = {100, 0, 0};
  model->AddEntity(insert);
  auto* own = new TciDXFLine;
  own->Point1 = {-50, -50, 0};
  model->AddEntity(own);
  conv.LoadDataBase();
  // The inner block changes: its line grows.
  line->Point1 = {3, 2, 0};
  const int before = conv.LoadedCount();
  const TFRect box = ReLoadEntities(&conv, conv.GetLayout(0), inner, IsIncludeBlock);
  EXPECT_NEAR(box.Left, 110, 1e-12);
  EXPECT_NEAR(box.Right, 113, 1e-12);
  EXPECT_NEAR(box.Top, 2, 1e-12);
  EXPECT_NEAR(box.Bottom, 0, 1e-12);
  // The nested insert, the outer block, the outer insert and the model.
  EXPECT_GE(conv.LoadedCount() - before, 4);
  EXPECT_TRUE(IsBadRect(ReLoadEntities(&conv, conv.GetLayout(0), unused, IsIncludeBlock)));
  // The current layout elsewhere: the model is reloaded without a box.
  EXPECT_TRUE(IsBadRect(ReLoadEntities(&conv, conv.GetLayout(1), inner, IsIncludeBlock)));
}

TEST(CiReload, AChangedDimensionStyleIsSeenByTheDimensionsAfterTheReload) {
  TciDXFConverter conv;
  TciDXFDimensionStyle* style = conv.DimensionStyleByName("STANDARD");
  style->SetConverter(&conv);
  style->SetTXT(2.5);
  TciDXFDimensionStyle* other = conv.DimensionStyleByName("OTHER");
  auto* d = new TciDXFDimension;
  d->SetConverter(&conv);
  d->DefPoint3 = {0, 0, 0};
  d->DefPoint4 = {100, 0, 0};
  d->DefPoint = {100, 20, 0};
  d->TextPoint = {50, 20, 0};
  TciDXFBlock* holder = conv.AddBlock("HOLDER");
  holder->AddEntity(d);
  auto* insert = new TciDXFInsert;
  insert->SetBlock(holder);
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(insert);
  ASSERT_TRUE(GenerateDimensionBlock(d, &conv));
  auto textHeight = [&] {
    for (int i = 0; i < d->GetBlock()->GetCount(); ++i)
      if (auto* t = dynamic_cast<TciDXFText*>(d->GetBlock()->GetEntity(i))) return t->Height;
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(textHeight(), 2.5);
  style->SetTXT(7);
  EXPECT_DOUBLE_EQ(textHeight(), 2.5);
  EXPECT_TRUE(IsBadRect(ReLoadEntities(&conv, conv.GetLayout(0), other, IsIncludeDimStyle)));
  EXPECT_DOUBLE_EQ(textHeight(), 2.5);
  const TFRect box = ReLoadEntities(&conv, conv.GetLayout(0), style, IsIncludeDimStyle);
  EXPECT_DOUBLE_EQ(textHeight(), 7);
  EXPECT_FALSE(IsBadRect(box));
  EXPECT_TRUE(IsIncludeDimStyle(d, style));
  EXPECT_FALSE(IsIncludeDimStyle(insert, style));
  // A text style reaches the dimensions through their dimension style.
  TciDXFStyle* text = conv.StyleByName("NARROW");
  EXPECT_FALSE(IsIncludeStyle(d, text));
  style->SetTXSTY(text);
  EXPECT_TRUE(IsIncludeStyle(d, text));
  TciDXFText plain;
  plain.SetStyle(text);
  EXPECT_TRUE(IsIncludeStyle(&plain, text));
  EXPECT_FALSE(IsIncludeStyle(&plain, conv.StyleByName("STANDARD")));
  EXPECT_FALSE(IsIncludeBlock(d, holder));
  EXPECT_TRUE(IsIncludeBlock(insert, holder));
}

}  // namespace
}  // namespace cadlib
