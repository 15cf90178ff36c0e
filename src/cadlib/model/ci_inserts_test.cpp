#include "cadlib/model/ci_inserts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/base/ci_test_support.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/draw/ci_device.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_texts.h"
#include "platform/shell_open.h"
#include "support/scratch_folder.h"

namespace cadlib {
namespace {

// Moving an insert takes its attributes along, their second alignment
// points too when they have one; an unset second point stays unset.
TEST(Inserts, MovingAnInsertMovesItsAttributes) {
  TciDXFInsert ins;
  ins.Point = {1, 2, 0};
  auto* aligned = new TciDXFAttrib;
  aligned->Point = {1, 2, 0};
  aligned->Point1 = {4, 2, 0};
  auto* plain = new TciDXFAttrib;
  plain->Point = {3, 3, 1};
  ins.AddEntity(aligned);
  ins.AddEntity(plain);
  ASSERT_EQ(ins.GetCount(), 2);

  ins.SetPoint({11, -3, 2});
  EXPECT_EQ(ins.Point.X, 11);
  EXPECT_EQ(ins.Point.Y, -3);
  EXPECT_EQ(ins.Point.Z, 2);
  EXPECT_EQ(aligned->Point.X, 11);
  EXPECT_EQ(aligned->Point.Y, -3);
  EXPECT_EQ(aligned->Point1.X, 14);
  EXPECT_EQ(aligned->Point1.Y, -3);
  EXPECT_EQ(aligned->Point1.Z, 2);
  EXPECT_EQ(plain->Point.X, 13);
  EXPECT_EQ(plain->Point.Y, -2);
  EXPECT_EQ(plain->Point.Z, 3);
  EXPECT_FALSE(plain->HasPoint1());
}

// Turning an insert turns its attributes about the insertion point by the
// change of angle (their second points too, their rotation with them);
// 370 degrees is kept as 10; an angle past 2^31 changes nothing.
TEST(Inserts, TurningAnInsertTurnsItsAttributes) {
  TciDXFInsert ins;
  ins.Point = {5, 5, 0};
  ins.SetAngle(30);
  auto* aligned = new TciDXFAttrib;
  aligned->Point = {7, 5, 0};
  aligned->Point1 = {5, 8, 0};
  aligned->Rotation = 30;
  auto* plain = new TciDXFAttrib;
  plain->Point = {5, 5, 1};
  ins.AddEntity(aligned);
  ins.AddEntity(plain);

  ins.SetAngle(370);  // 10: 20 degrees back
  EXPECT_NEAR(ins.Angle, 10, 1e-12);
  const double a = -20 * std::numbers::pi / 180;
  EXPECT_NEAR(aligned->Point.X, 5 + 2 * std::cos(a), 1e-12);
  EXPECT_NEAR(aligned->Point.Y, 5 + 2 * std::sin(a), 1e-12);
  EXPECT_NEAR(aligned->Point1.X, 5 - 3 * std::sin(a), 1e-12);
  EXPECT_NEAR(aligned->Point1.Y, 5 + 3 * std::cos(a), 1e-12);
  EXPECT_NEAR(aligned->Rotation, 10, 1e-12);
  EXPECT_EQ(plain->Point.X, 5);
  EXPECT_EQ(plain->Point.Z, 1);
  EXPECT_FALSE(plain->HasPoint1());

  ins.SetAngle(100);
  const double b = 70 * std::numbers::pi / 180;
  EXPECT_NEAR(ins.Angle, 100, 1e-12);
  EXPECT_NEAR(aligned->Rotation, 100, 1e-12);
  EXPECT_NEAR(aligned->Point.X, 5 + 2 * std::cos(b), 1e-12);
  EXPECT_NEAR(aligned->Point.Y, 5 + 2 * std::sin(b), 1e-12);
  for (double huge : {2147483647.0, -3e9, std::numeric_limits<double>::quiet_NaN()}) {
    ins.SetAngle(huge);
    EXPECT_NEAR(ins.Angle, 100, 1e-12) << huge;
    EXPECT_NEAR(aligned->Point.X, 5 + 2 * std::cos(b), 1e-12) << huge;
  }
}

// Rescaling an insert rescales its attributes about the insertion point:
// heights by Y, widths by X (the width factor undoing the height's
// change), points per axis. An old scale of 0 along an axis leaves the
// attributes as they are along it: nothing becomes infinite.
TEST(Inserts, RescalingAnInsertRescalesItsAttributes) {
  TciDXFInsert ins;
  ins.Point = {1, 1, 0};
  auto* a = new TciDXFAttrib;
  a->Point = {2, 3, 0};
  a->Point1 = {3, 1, 0};
  a->Height = 2;
  a->XScale = 0.5;
  ins.AddEntity(a);
  const double width = a->Height * a->XScale;

  ins.SetScale({2, 3, 1});
  EXPECT_EQ(ins.Scale.X, 2);
  EXPECT_EQ(ins.Scale.Y, 3);
  EXPECT_NEAR(a->Height, 6, 1e-12);
  EXPECT_NEAR(a->Height * a->XScale, 2 * width, 1e-12);
  EXPECT_NEAR(a->Point.X, 3, 1e-12);
  EXPECT_NEAR(a->Point.Y, 7, 1e-12);
  EXPECT_NEAR(a->Point1.X, 5, 1e-12);
  EXPECT_NEAR(a->Point1.Y, 1, 1e-12);
  // Back to 1: the attribute is where it was.
  ins.SetScale({1, 1, 1});
  EXPECT_NEAR(a->Height, 2, 1e-12);
  EXPECT_NEAR(a->XScale, 0.5, 1e-12);
  EXPECT_NEAR(a->Point.X, 2, 1e-12);
  EXPECT_NEAR(a->Point.Y, 3, 1e-12);

  TciDXFInsert flat;
  flat.Point = {0, 0, 0};
  flat.Scale = {0, 1, 1};
  auto* b = new TciDXFAttrib;
  b->Point = {4, 2, 0};
  b->Height = 1;
  flat.AddEntity(b);
  flat.SetScale({5, 2, 1});
  EXPECT_EQ(flat.Scale.X, 5);
  EXPECT_NEAR(b->Point.X, 4, 1e-12);
  EXPECT_NEAR(b->Point.Y, 4, 1e-12);
  EXPECT_NEAR(b->Height, 2, 1e-12);
  EXPECT_TRUE(std::isfinite(b->XScale));
}

// Scale (2, 2, 1), angle 90 and base point (1, 0): block point (2, 0)
// lands at the insertion point + (0, 2).
TEST(Inserts, TheMatrixTakesTheBasePointOffThenScalesAndTurns) {
  TciDXFConverter conv;
  TciDXFBlock* b = conv.AddBlock("B");
  ASSERT_NE(b, nullptr);
  b->BasePoint = {1, 0, 0};
  TciDXFInsert ins;
  ASSERT_TRUE(ins.SetBlock(b));
  ins.Point = {10, 20, 0};
  ins.SetScale({2, 2, 1});
  ins.SetAngle(90);
  const TFPoint p = FPointXMat({2, 0, 0}, ins.GetMatrix());
  EXPECT_NEAR(p.X, 10, 1e-12);
  EXPECT_NEAR(p.Y, 22, 1e-12);
}

TEST(MultipleInserts, OneWalkPerCellRowByRow) {
  TciDXFConverter c;
  TciDXFBlock* b = c.AddBlock("CELL");
  auto* l = new TciDXFLine;
  l->Point = {0, 0, 0};
  l->Point1 = {1, 0, 0};
  b->AddEntity(l);
  l->Loaded(&c);
  auto* m = new TciCADMInsert;
  ASSERT_TRUE(m->SetBlock(b));
  m->SetNumCols(3);
  m->SetNumRows(2);
  m->ColSpacing = 10;
  m->RowSpacing = 5;
  m->SetAngle(90);  // the grid turns with the insert
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(m);
  m->Loaded(&c);

  TciCADIterate rec;
  c.Params = &rec;
  std::vector<TFPoint> finished, starts;
  c.GetLayout(0)->Iterate(
      &c,
      [&](TciDXFEntity* e) {
        if (e == l) starts.push_back(FPointXMat(l->Point, rec.Matrix));
        return 1;
      },
      [&](TciDXFEntity* e) {
        if (e == m) finished.push_back(m->Point);
        return 0;
      });
  const double cells[6][2] = {{0, 0}, {0, 10}, {0, 20}, {-5, 0}, {-5, 10}, {-5, 20}};
  ASSERT_EQ(finished.size(), 6u);
  ASSERT_EQ(starts.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(finished[std::size_t(i)].X, cells[i][0], 1e-12);
    EXPECT_NEAR(finished[std::size_t(i)].Y, cells[i][1], 1e-12);
    EXPECT_NEAR(starts[std::size_t(i)].X, cells[i][0], 1e-12);
    EXPECT_NEAR(starts[std::size_t(i)].Y, cells[i][1], 1e-12);
  }
  EXPECT_EQ(m->Point.X, 0);
  EXPECT_EQ(m->Point.Y, 0);

  // The box reaches the far cells (the line turned upright); the counts
  // keep to 1..65535.
  TFRect box = m->GetBox();
  EXPECT_NEAR(box.Left, -5, 1e-9);
  EXPECT_NEAR(box.Right, 0, 1e-9);
  EXPECT_NEAR(box.Top, 21, 1e-9);
  EXPECT_NEAR(box.Bottom, 0, 1e-9);
  m->SetNumCols(0);
  m->SetNumCols(70000);
  EXPECT_EQ(m->GetNumCols(), 3);

  std::string xml = c.SaveToXML();
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(xml, nullptr));
  auto* m2 = dynamic_cast<TciCADMInsert*>(back.GetLayout(0)->GetPaperSpaceBlock()->GetEntity(0));
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m2->GetNumRows(), 2);
  EXPECT_EQ(m2->ColSpacing, 10);
  EXPECT_EQ(back.SaveToXML(), xml);
}

// A 3 x 1 MINSERT, spacing 10, of a block of a line at y = -5 with an
// attribute "X" at (0.5, 0.5): ezdxf's own cells give where each copy
// of the attribute stands (reported x y pairs).
const char kMInsertAttribScript[] = R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
b = doc.blocks.new('B')
b.add_line((0, -5), (5, -5))
b.add_attdef('A', (0.5, 0.5), dxfattribs={'height': 1})
ins = doc.modelspace().add_blockref('B', (0, 0))
ins.add_attrib('A', 'X', (0.5, 0.5), dxfattribs={'height': 1})
ins.grid(size=(1, 3), spacing=(10, 10))
doc.saveas(sys.argv[1])
open(sys.argv[2], 'w').write(' '.join('%r %r' % (a.dxf.insert.x, a.dxf.insert.y)
    for cell in ins.multi_insert() for a in cell.attribs))
)";

// Each cell shows the attribute at its own place, and after the drawing
// the attribute stands where the file put it.
TEST(MultipleInserts, AttributesGoToEachCell) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kMInsertAttribScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers.size(), 6u);
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  TciCADPicture picture(image);
  TciRasterDevice device(600, 200);
  picture.DrawFitted(device);
  // The ink of the cell of the text's first unit square (a 1 x 1 text
  // "X" begins there), and of the same square one unit above.
  auto ink = [&](double x, double y) {
    const TciDevPoint a = picture.View.ToDevice({x, y, 0}), b = picture.View.ToDevice({x + 0.6, y + 1, 0});
    int n = 0;
    for (int py = int(std::min(a.Y, b.Y)); py <= int(std::max(a.Y, b.Y)); ++py)
      for (int px = int(std::min(a.X, b.X)); px <= int(std::max(a.X, b.X)); ++px)
        n += px >= 0 && py >= 0 && px < device.Width() && py < device.Height() && device.GetPixel(px, py) != citest::kWhite;
    return n;
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(ink(made.numbers[2 * i], made.numbers[2 * i + 1]), 0);
    EXPECT_EQ(ink(made.numbers[2 * i] + 3, made.numbers[2 * i + 1]), 0);
  }
  auto* insert = dynamic_cast<TciDXFInsert*>(image.CurrentLayout()->GetPaperSpaceBlock()->GetEntity(0));
  ASSERT_NE(insert, nullptr);
  auto* attrib = dynamic_cast<TciDXFText*>(insert->GetEntity(0));
  ASSERT_NE(attrib, nullptr);
  EXPECT_EQ(attrib->Point.X, made.numbers[0]);
  EXPECT_EQ(attrib->Point.Y, made.numbers[1]);
}

TEST(ClippedInserts, BoxCutToTheClip) {
  TciDXFConverter c;
  TciDXFBlock* b = c.AddBlock("B");
  auto* l = new TciDXFLine;
  l->Point = {0, 0, 0};
  l->Point1 = {10, 10, 0};
  b->AddEntity(l);
  l->Loaded(&c);
  TciCADClipInsert ci;
  ASSERT_TRUE(ci.SetBlock(b));
  EXPECT_TRUE(IsBadRect(ci.GetBox()));  // no clip yet
  ci.SetClipBox({-5, 20, 0, 20, -5, 0});
  TFRect inside = ci.GetBox();
  EXPECT_EQ(inside.Left, 0);
  EXPECT_EQ(inside.Right, 10);
  ci.SetClipBox({2, 8, 0, 6, 1, 0});
  TFRect cut = ci.GetBox();
  EXPECT_EQ(cut.Left, 2);
  EXPECT_EQ(cut.Right, 6);
  EXPECT_EQ(cut.Top, 8);
  EXPECT_EQ(cut.Bottom, 1);
  ci.SetPoint({100, 0, 0});
  EXPECT_EQ(ci.GetClipBox().Left, 102);
  EXPECT_EQ(ci.GetBox().Left, 102);
}


// One reference from a block of the nesting fixture to the block below it:
// an INSERT, or a MINSERT when it has more than one cell.
struct NestRef {
  double X, Y, ScaleX, ScaleY, Angle;
  int Cols = 1, Rows = 1;
  double ColGap = 0, RowGap = 0;
};

std::string NestRefDxf(const NestRef& r, const std::string& block) {
  std::ostringstream o;
  o.precision(17);
  o << "0\nINSERT\n8\n0\n2\n" << block << "\n10\n" << r.X << "\n20\n" << r.Y << "\n30\n0\n41\n" << r.ScaleX
    << "\n42\n" << r.ScaleY << "\n43\n1\n50\n" << r.Angle << "\n";
  if (r.Cols > 1 || r.Rows > 1)
    o << "70\n" << r.Cols << "\n71\n" << r.Rows << "\n44\n" << r.ColGap << "\n45\n" << r.RowGap << "\n";
  return o.str();
}

// A DXF of blocks N0 .. N<levels-1>, each holding the line (0,0)-(1,0.5)
// and, above the last, `refs` to the next; the model space holds `top`,
// references to N0.
std::string NestedBlocksDxf(int levels, const std::vector<NestRef>& refs, const std::vector<NestRef>& top) {
  std::string s = "0\nSECTION\n2\nBLOCKS\n";
  for (int k = 0; k < levels; ++k) {
    const std::string name = "N" + std::to_string(k);
    s += "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n";
    s += "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0.5\n31\n0\n";
    if (k + 1 < levels)
      for (const NestRef& r : refs) s += NestRefDxf(r, "N" + std::to_string(k + 1));
    s += "0\nENDBLK\n8\n0\n";
  }
  s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const NestRef& r : top) s += NestRefDxf(r, "N0");
  return s + "0\nENDSEC\n0\nEOF\n";
}

// The box of inserts of inserts, arrays inside arrays (one with a negative
// row gap) under turned inserts, and a group holding a block's references
// is the box ezdxf finds for the same file, arrays expanded at every level.
TEST(NestedInserts, BoxOfArraysInsideArraysAndAGroupAsEzdxfSeesIt) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) GTEST_SKIP() << "python3-ezdxf missing";
  // Unit scales: ezdxf leaves the gaps of an array inside a scaled or
  // mirrored insert unscaled.
  const std::vector<NestRef> refs{{2, 1, 1, 1, 90},
                                  {-1, 3, 1, 1, 180},
                                  {0, -2, 1, 1, 90, 3, 2, 1.5, -2},
                                  {4, 0, 1, 1, 0, 1, 3, 0, 2.5}};
  const std::vector<NestRef> top{{10, 5, 1, 1, 0}, {0, 0, 1, 1, 0, 2, 2, 20, -15}};
  const std::string dxf = NestedBlocksDxf(4, refs, top);
  const qz::testing::ScratchFolder scratch("nested-inserts");
  const std::string file = (scratch / "nested.dxf").string(), out = (scratch / "box.txt").string();
  std::ofstream(file, std::ios::binary) << dxf;
  const auto r = platform::RunProgram(
      {py, "-c",
       "import sys\nfrom ezdxf import bbox, recover\ndoc, _ = recover.readfile(sys.argv[1])\n"
       "b = bbox.extents(doc.modelspace())\n"
       "open(sys.argv[2], 'w').write('%r %r %r %r' % (b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y))\n",
       file, out},
      120000);
  ASSERT_TRUE(r.ok) << r.message;
  double l = 0, b = 0, rt = 0, t = 0;
  ASSERT_TRUE(std::ifstream(out) >> l >> b >> rt >> t);

  TciCADdxfImage image;
  image.LoadFromStream(dxf);
  TciDXFConverter* c = image.Converter();
  ASSERT_NE(c, nullptr);
  // N1's references gathered into a group inside the block: the same
  // geometry, reached through the group's box.
  TciDXFBlock* n1 = c->BlockByName("N1");
  ASSERT_NE(n1, nullptr);
  ASSERT_EQ(n1->GetCount(), 5);
  auto* group = new TciDXFGroup;
  while (n1->GetCount() > 1) group->AddEntity(n1->DeleteEntity(1));
  n1->IsLoaded = false;  // a loaded block takes no entity: opened, filled, loaded again
  ASSERT_GE(n1->AddEntity(group), 0);
  c->LoadBlock(n1);

  const TFRect box = image.CurrentLayout()->GetPaperSpaceBlock()->GetBox();
  EXPECT_NEAR(box.Left, l, 1e-9);
  EXPECT_NEAR(box.Bottom, b, 1e-9);
  EXPECT_NEAR(box.Right, rt, 1e-9);
  EXPECT_NEAR(box.Top, t, 1e-9);
}

// A block of a visible line to (100, 100), an invisible line to
// (1000, 1000) and attribute definitions far away: one of flags 0, one
// invisible, a constant one with no value, and a preset one at (150, 50)
// that holds a value. Only the line and the preset definition count: for
// the block's box, its insert's, the layout's extents and the picture.
const char kHiddenInBlockScript[] = R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
b = doc.blocks.new('B')
b.add_line((0, 0), (100, 100))
doc.layers.add('INV')
b.add_line((0, 0), (1000, 1000), dxfattribs={'layer': 'INV'})
b.add_attdef('PLAIN', (1000, 500), text='v', dxfattribs={'height': 5})
b.add_attdef('HIDDEN', (-1000, -500), text='v', dxfattribs={'height': 5, 'flags': 1})
b.add_attdef('EMPTY', (500, -1000), text='', dxfattribs={'height': 5, 'flags': 2})
b.add_attdef('PRESET', (150, 50), text='P', dxfattribs={'height': 5, 'flags': 8})
doc.modelspace().add_blockref('B', (0, 0))
doc.saveas(sys.argv[1])
# ezdxf writes no group 60 for R2000: the line on INV is made invisible here.
text = open(sys.argv[1]).read()
assert text.count('  8\nINV\n') == 1
open(sys.argv[1], 'w').write(text.replace('  8\nINV\n', '  8\nINV\n 60\n1\n'))
)";

TEST(Inserts, InvisibleEntitiesAndSilentAttdefsWidenNoBlockInsertLayoutOrPicture) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kHiddenInBlockScript);
  EZDXF_MADE_OR_SKIP(made);
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  TciDXFConverter* c = image.Converter();
  ASSERT_NE(c, nullptr);
  TciDXFBlock* block = c->BlockByName("B");
  ASSERT_NE(block, nullptr);
  TciDXFLayout* layout = image.CurrentLayout();
  ASSERT_NE(layout, nullptr);
  TciDXFEntity* insert = layout->GetPaperSpaceBlock()->GetEntity(0);
  ASSERT_NE(insert, nullptr);
  layout->DoExtents(c);
  TciCADPicture picture(image);
  const std::pair<const char*, TFRect> boxes[] = {{"block", block->GetBox()},
                                                  {"insert", insert->GetBox()},
                                                  {"layout", layout->GetBox()},
                                                  {"picture", picture.LayoutBox()}};
  for (const auto& [what, box] : boxes) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(box.Left, 0, 1e-6);
    EXPECT_NEAR(box.Bottom, 0, 1e-6);
    EXPECT_NEAR(box.Top, 100, 1e-6);
    // The preset definition's "P", 5 high, begins at x = 150 (its box is
    // its point until it is measured in a font).
    EXPECT_GE(box.Right, 150);
    EXPECT_LT(box.Right, 160);
  }
}

// A block of attribute definitions 2 high at x = 0: preset "P" (flags 8)
// at y = 0, verify "V" (4) at y = 5, plain "N" (0) at y = 10, preset "Q"
// at y = 15 and constant "C" (2) at y = 20, and two dots far off that
// give the drawing its size. Its insert carries an attribute for "Q" at
// (20, 15) and one for "C" at (20, 20).
const char kAttdefsShownScript[] = R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
b = doc.blocks.new('B')
b.add_line((-10, -10), (-10, -9))
b.add_line((40, 30), (40, 31))
for tag, y, flags in (('P', 0, 8), ('V', 5, 4), ('N', 10, 0), ('Q', 15, 8), ('C', 20, 2)):
    b.add_attdef(tag, (0, y), text='WWW', dxfattribs={'height': 2, 'flags': flags})
ins = doc.modelspace().add_blockref('B', (0, 0))
ins.add_attrib('Q', 'WWW', (20, 15), dxfattribs={'height': 2})
ins.add_attrib('C', 'WWW', (20, 20), dxfattribs={'height': 2})
doc.saveas(sys.argv[1])
)";

// Inside an insert a definition shows its value when it is preset or
// constant; not with flags 0, not when it asks for verifying, and not
// (unless constant) when an attribute of the insert carries its tag.
TEST(Inserts, WhichAttributeDefinitionsAnInsertShows) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kAttdefsShownScript);
  EZDXF_MADE_OR_SKIP(made);
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  TciCADPicture picture(image);
  TciRasterDevice device(500, 400);
  picture.DrawFitted(device);
  // The ink over the first two units of a text 2 high at (x, y).
  auto ink = [&](double x, double y) {
    const TciDevPoint a = picture.View.ToDevice({x, y, 0}), b = picture.View.ToDevice({x + 2, y + 2, 0});
    int n = 0;
    for (int py = int(std::min(a.Y, b.Y)); py <= int(std::max(a.Y, b.Y)); ++py)
      for (int px = int(std::min(a.X, b.X)); px <= int(std::max(a.X, b.X)); ++px)
        n += px >= 0 && py >= 0 && px < device.Width() && py < device.Height() && device.GetPixel(px, py) != citest::kWhite;
    return n;
  };
  const struct {
    const char* what;
    double x, y;
    bool shown;
  } cases[] = {{"preset", 0, 0, true},           {"verify", 0, 5, false},
               {"flags 0", 0, 10, false},        {"preset with an attribute", 0, 15, false},
               {"constant with an attribute", 0, 20, true}, {"the attribute of Q", 20, 15, true}};
  for (const auto& c : cases) EXPECT_EQ(ink(c.x, c.y) > 0, c.shown) << c.what;
}

// 30 levels of four inserts each stand for 4^30 lines: the box of the
// outermost insert comes back (worked out from the fixture's numbers) and
// so does its picture, the walk stopping once it has reached its bound.
TEST(NestedInserts, DeepNestingGivesItsBoxAndPicture) {
  const std::vector<NestRef> refs{{0, 0, 1, 1, 0}, {1, 0, 1, 1, 0}, {0, 1, 1, 1, 0}, {1, 1, 1, 1, 0}};
  TciCADdxfImage image;
  image.LoadFromStream(NestedBlocksDxf(31, refs, {{0, 0, 1, 1, 0}}));
  TciDXFConverter* c = image.Converter();
  ASSERT_NE(c, nullptr);
  TciDXFEntity* top = image.CurrentLayout()->GetPaperSpaceBlock()->GetEntity(0);
  ASSERT_NE(top, nullptr);
  // Each of the 30 levels below the top moves the line by up to (1, 1).
  const TFRect box = top->GetBox();
  EXPECT_NEAR(box.Left, 0, 1e-9);
  EXPECT_NEAR(box.Bottom, 0, 1e-9);
  EXPECT_NEAR(box.Right, 31, 1e-9);
  EXPECT_NEAR(box.Top, 30.5, 1e-9);

  // A bound of its own keeps the test short; the walks stop at it all
  // the same.
  c->InsertWalkLimit = 200000;
  TciCADPicture picture(image);
  TciRasterDevice device(64, 64);
  picture.DrawFitted(device);
  EXPECT_GT(c->InsertWalkStops, 0);
  int inked = 0;
  for (int y = 0; y < device.Height(); ++y)
    for (int x = 0; x < device.Width(); ++x) inked += device.GetPixel(x, y) != device.GetPixel(0, 0);
  EXPECT_GT(inked, 10);
}

// A chain of 70 blocks, each holding a line and an insert of the next one
// step to the right: what lies more than 64 inserts deep counts for
// nothing, also when a deeper block's whole box was worked out first in
// the same question.
TEST(NestedInserts, WhatLiesDeeperThanTheLimitCountsForNothing) {
  TciDXFConverter c;
  std::vector<TciDXFBlock*> chain;
  for (int k = 0; k < 70; ++k) chain.push_back(c.AddBlock("C" + std::to_string(k)));
  auto insertOf = [&](TciDXFBlock* owner, TciDXFBlock* block, TFPoint at) {
    auto* i = new TciDXFInsert;
    EXPECT_TRUE(i->SetBlock(block));
    i->Point = at;
    EXPECT_GE(owner->AddEntity(i), 0);
    i->Loaded(&c);
    return i;
  };
  // From the deepest up: a block is filled before the insert that loads it.
  for (int k = 69; k >= 0; --k) {
    auto* l = new TciDXFLine;
    l->Point1 = {1, 0, 0};
    ASSERT_GE(chain[std::size_t(k)]->AddEntity(l), 0);
    l->Loaded(&c);
    if (k + 1 < 70) insertOf(chain[std::size_t(k)], chain[std::size_t(k) + 1], {1, 0, 0});
  }
  TciDXFBlock* model = c.GetLayout(0)->GetPaperSpaceBlock();
  // C20 first (50 levels, all of them inside the limit), then C0, which
  // meets C20 twenty inserts down.
  TciDXFInsert* deep = insertOf(model, chain[20], {0, 10, 0});
  TciDXFInsert* whole = insertOf(model, chain[0], {0, 0, 0});
  const TFRect both = model->GetBox();
  EXPECT_NEAR(both.Right, 65, 1e-9);  // the lines of C0 .. C64
  EXPECT_NEAR(both.Top, 10, 1e-9);
  EXPECT_NEAR(deep->GetBox().Right, 50, 1e-9);
  EXPECT_NEAR(whole->GetBox().Right, 65, 1e-9);
}

}  // namespace
}  // namespace cadlib
