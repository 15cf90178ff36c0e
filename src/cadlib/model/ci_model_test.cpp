#include "cadlib/model/ci_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_fields.h"
#include "cadlib/model/ci_flat_entities.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_proxy_graphics.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_table_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

uint32_t Aci(uint32_t index) { return ConvertColorCADToRGB(MakeColorCAD(acIndexColor, index)); }

TciDXFLine* AddLine(TciDXFEntity* owner, TFPoint a, TFPoint b, TciDXFLayer* layer = nullptr) {
  auto* l = new TciDXFLine;
  l->Point = a;
  l->Point1 = b;
  l->SetLayer(layer);
  EXPECT_GE(owner->AddEntity(l), 0);
  if (TciDXFConverter* c = owner->GetConverter()) l->Loaded(c);  // as a reader does
  return l;
}

TciDXFInsert* AddInsert(TciDXFEntity* owner, TciDXFBlock* block, TFPoint at) {
  auto* i = new TciDXFInsert;
  EXPECT_TRUE(i->SetBlock(block));
  i->Point = at;
  if (owner->AddEntity(i) < 0) {
    delete i;
    return nullptr;
  }
  if (TciDXFConverter* c = owner->GetConverter()) i->Loaded(c);
  return i;
}

TciDXFBlock* Model(TciDXFConverter& c) { return c.GetLayout(0)->GetPaperSpaceBlock(); }

// One visit of the walk: the entity, the insert holding it and where its
// points land.
struct Visit {
  TciDXFEntity* Entity;
  TciDXFInsert* Insert;
  TFPoint P1, P2;
};

std::vector<Visit> Walk(TciDXFConverter& c, std::vector<TciDXFEntity*>* finished = nullptr) {
  std::vector<Visit> out;
  TciCADIterate rec;
  c.Params = &rec;
  c.ExpandInserts = true;
  TciCADEntityProc finish;
  if (finished) finish = [finished](TciDXFEntity* e) { finished->push_back(e); return 0; };
  c.GetLayout(0)->Iterate(&c, [&](TciDXFEntity* e) {
    Visit v{e, rec.Insert, {}, {}};
    if (auto* l = dynamic_cast<TciDXFLine*>(e)) {
      v.P1 = FPointXMat(l->Point, rec.Matrix);
      v.P2 = FPointXMat(l->Point1, rec.Matrix);
    }
    out.push_back(v);
    return 0;
  }, finish);
  c.Params = nullptr;
  return out;
}

void ExpectPoint(const TFPoint& p, double x, double y) {
  EXPECT_NEAR(p.X, x, 1e-9);
  EXPECT_NEAR(p.Y, y, 1e-9);
}

TEST(Model, NewConverterHoldsSectionsAndTwoLayoutsButNoTables) {
  TciDXFConverter c;
  ASSERT_EQ(c.LayoutsCount(), 2);
  EXPECT_EQ(c.GetLayout(0)->GetName(), "Model");
  EXPECT_EQ(c.GetLayout(1)->GetName(), "Layout1");
  EXPECT_EQ(c.GetLayout(-1), nullptr);
  EXPECT_EQ(c.GetLayout(2), nullptr);
  for (const char* s : {"TABLES", "OBJECTS", "BLOCKS"}) EXPECT_NE(c.FindEntByName(s), nullptr) << s;
  for (const char* d : {"MLINESTYLES", "LAYOUTS", "IMAGEDEFS"})
    EXPECT_NE(c.Objects()->FindEntByName(d), nullptr) << d;
  for (const char* t : {"LTYPE", "LAYER", "STYLE", "DIMSTYLE", "BLOCK_RECORD", "VPORT"})
    EXPECT_EQ(c.Table(t, false), nullptr) << t;
  EXPECT_EQ(c.LTypeByName("CONTINUOUS"), nullptr);  // never creates
  EXPECT_EQ(c.Table("LTYPE", false), nullptr);

  EXPECT_FALSE(c.DeleteLayout(c.GetLayout(0)));
  EXPECT_EQ(c.GetLayout(0)->GetName(), "Model");
  TciDXFLayout* paper = c.GetLayout(1);
  EXPECT_TRUE(c.DeleteLayout(paper));
  EXPECT_EQ(c.LayoutsCount(), 1);
  delete paper;  // taken out, not freed
}

TEST(Model, SectionsOfTheirOwnClassesTakeNoHandle) {
  TciDXFConverter c;
  EXPECT_EQ(c.Tables()->ClassType(), TciDXFSectionTables::StaticClass());
  EXPECT_EQ(c.Objects()->ClassType(), TciDXFSectionObjects::StaticClass());
  EXPECT_EQ(c.Blocks()->ClassType(), TciDXFSectionBlocks::StaticClass());
  // A file's objects may use handles from 1 up: the drawing's own
  // containers hold none of them.
  for (TciDXFEntity* s : {static_cast<TciDXFEntity*>(c.Tables()), static_cast<TciDXFEntity*>(c.Objects()),
                          static_cast<TciDXFEntity*>(c.Blocks())})
    EXPECT_EQ(s->GetHandle(), 0u) << s->GetName();
  for (TConvSection s : {csMLineStyles, csLayouts, csImageDefs}) {
    ASSERT_NE(c.GetSection(s), nullptr) << int(s);
    EXPECT_EQ(c.GetSection(s)->ClassType(), TciDXFDictionary::StaticClass());
    EXPECT_EQ(c.GetSection(s)->GetHandle(), 0u) << c.GetSection(s)->GetName();
  }
  EXPECT_EQ(c.GetSection(csTableStyles), nullptr);
  // Loading a section gives it no handle either.
  c.Loads(c.Tables());
  EXPECT_EQ(c.Tables()->GetHandle(), 0u);
  EXPECT_EQ(c.GetLayout(0)->GetHandle(), 1u);  // the first handle given
  // Which containers each section holds.
  for (int k = csTables; k <= csObjects; ++k) {
    const auto s = TConvSection(k);
    EXPECT_EQ(static_cast<TciDXFSection*>(c.Tables())->IsTablesBelongSection(s), k >= 3 && k <= 8) << k;
    EXPECT_EQ(static_cast<TciDXFSection*>(c.Objects())->IsTablesBelongSection(s), k >= 9 && k <= 12) << k;
    EXPECT_FALSE(static_cast<TciDXFSection*>(c.Blocks())->IsTablesBelongSection(s)) << k;
  }
}

TEST(Model, TheDrawingFollowsItsContainersInAndOut) {
  TciDXFConverter c;
  EXPECT_EQ(c.GetSection(csTables), c.Tables());
  EXPECT_EQ(c.GetSection(csObjects), c.Objects());
  EXPECT_EQ(c.GetSection(csBlocks), c.Blocks());
  EXPECT_EQ(c.GetSection(csEntities), c.GetLayout(0)->GetPaperSpaceBlock());
  EXPECT_EQ(c.GetSection(csLayers), nullptr);
  TciDXFLayer* walls = c.LayerByName("Walls");
  TciDXFTable* layers = c.Table("LAYER", false);
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(c.GetSection(csLayers), layers);
  // A table taken out of TABLES is no longer the drawing's: asking for it
  // makes a new one.
  TciDXFEntity* out = c.Tables()->DeleteEntity(c.Tables()->IndexOfEntity(layers));
  ASSERT_EQ(out, layers);
  EXPECT_EQ(c.GetSection(csLayers), nullptr);
  EXPECT_EQ(c.Table("LAYER", false), nullptr);
  TciDXFLayer* again = c.LayerByName("Walls");
  EXPECT_NE(again, walls);
  EXPECT_NE(c.GetSection(csLayers), layers);
  delete layers;
  // A dictionary the file names in its own way is taken while the drawing
  // has none of the kind; its own name always is.
  auto* fileStyles = new TciDXFDictionary;
  fileStyles->SetName("ACAD_TABLESTYLE");
  ASSERT_GE(c.Objects()->AddEntity(fileStyles), 0);
  EXPECT_EQ(c.GetSection(csTableStyles), fileStyles);
  auto* own = new TciDXFDictionary;
  own->SetName("TABLESTYLES");
  ASSERT_GE(c.Objects()->AddEntity(own), 0);
  EXPECT_EQ(c.GetSection(csTableStyles), own);
  // A section keeps several objects of one name, and so does a table: a
  // look-up of the name answers the one that came first.
  auto* d1 = new TciDXFDictionary;
  auto* d2 = new TciDXFDictionary;
  EXPECT_GE(c.Objects()->AddEntity(d1), 0);
  EXPECT_GE(c.Objects()->AddEntity(d2), 0);
  auto* twin = new TciDXFLayer;
  twin->SetName("WALLS");
  TciDXFTable* layerTable = c.Table("LAYER", false);
  ASSERT_GE(layerTable->AddEntity(twin), 0);
  EXPECT_EQ(layerTable->FindEntByName("walls"), again);
  EXPECT_EQ(c.LayerByName("WALLS"), again);
  // Clearing the drawing lets go of every container.
  c.Clear(true);
  for (int k = csTables; k <= csObjects; ++k) EXPECT_EQ(c.GetSection(TConvSection(k)), nullptr) << k;
  EXPECT_EQ(c.LayoutsCount(), 0);
  EXPECT_EQ(c.Table("LAYER", true), nullptr);
}

TEST(Model, NoContainerKeepsAnEndMark) {
  TciDXFConverter c;
  TciDXFSeqend mark;
  EXPECT_EQ(mark.GetEntType(), ekSeqEnd);
  EXPECT_EQ(int(mark.GetEntType()), 44);
  TciDXFGroup plain;
  TciDXFPolyline poly;
  TciDXFInsert insert;
  TciDXFEntity* holders[] = {&plain, c.GetSection(csEntities), c.Blocks(), c.Objects(), c.Table("LAYER", true),
                             c.GetSection(csLayouts), &poly, &insert};
  for (TciDXFEntity* h : holders) {
    const int before = h->GetCount();
    EXPECT_EQ(h->AddEntity(&mark), -1) << h->ClassName();
    EXPECT_EQ(h->GetCount(), before) << h->ClassName();
  }
  EXPECT_EQ(mark.GetOwner(), nullptr);
}

// Referrers keep the order they came in through removals (the holes left
// behind and their compaction), a referrer is listed once, and one added
// again after it went goes to the end.
// Half the entity's own line weight on each side in X and Y; weights that
// are no width of the entity's own (ByLayer, ByBlock, default) add nothing.
TEST(Model, LineWeightWidensTheBoxByHalfOnEachSide) {
  TciDXFLine l;
  const TFRect box{1, 5, 0, 3, 2, 7};
  for (double w : {fLineWeightByLayer, -2.0, -3.0, 0.0}) {
    l.SetLineWeight(w);
    TFRect b = box;
    l.AddThickness(b);
    EXPECT_EQ(b.Left, 1);
    EXPECT_EQ(b.Top, 5);
  }
  l.SetLineWeight(0.5);
  TFRect b = box;
  l.AddThickness(b);
  EXPECT_DOUBLE_EQ(b.Left, 0.75);
  EXPECT_DOUBLE_EQ(b.Right, 3.25);
  EXPECT_DOUBLE_EQ(b.Top, 5.25);
  EXPECT_DOUBLE_EQ(b.Bottom, 1.75);
  EXPECT_EQ(b.Z1, 0);
  EXPECT_EQ(b.Z2, 7);
}

TEST(Model, ReferrersKeepTheirOrderThroughRemovals) {
  std::vector<TciDXFLine> lines(200);
  TciReferrers refs;
  for (TciDXFLine& l : lines) refs.AddReference(&l);
  refs.AddReference(&lines[3]);
  refs.RemoveReference(&lines[1]);
  refs.RemoveReference(&lines[1]);
  std::vector<TciDXFEntity*> want;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i != 1) want.push_back(&lines[i]);
  EXPECT_EQ(refs.References(), want);
  // Enough removals to compact the list more than once.
  for (std::size_t i = 0; i < lines.size(); i += 2) refs.RemoveReference(&lines[i]);
  for (std::size_t i = 5; i < lines.size(); i += 4) refs.RemoveReference(&lines[i]);
  refs.AddReference(&lines[0]);
  refs.AddReference(&lines[1]);
  want.clear();
  for (std::size_t i = 3; i < lines.size(); i += 4) want.push_back(&lines[i]);
  want.push_back(&lines[0]);
  want.push_back(&lines[1]);
  EXPECT_EQ(refs.References(), want);
  for (TciDXFEntity* e : want) refs.RemoveReference(e);
  EXPECT_TRUE(refs.References().empty());
}

TEST(Model, LayerByNameFindsOrCreatesIgnoringCase) {
  TciDXFConverter c;
  TciDXFLayer* a = c.LayerByName("Walls");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(c.LayerByName("Walls"), a);
  EXPECT_EQ(c.LayerByName("WALLS"), a);
  EXPECT_EQ(c.Table("LAYER", false)->GetCount(), 1);
  EXPECT_NE(a->GetHandle(), 0u);
  // A fresh layer: colour 7, default weight, visible and plotting.
  EXPECT_EQ(a->GetColorCAD().Color, 7u);
  EXPECT_EQ(a->GetLineWeight(), fLineWeightDefault);
  EXPECT_TRUE(a->GetVisible());
}

// A table's index finds names whatever their case and follows renames,
// removals and children that came without notice; items of one name are
// all kept, a look-up answering the first.
TEST(Tables, NamesAreFoundThroughTheIndexAcrossRenamesAndRemovals) {
  TciDXFConverter c;
  TciDXFTable* t = c.Table("LAYER", true);
  TciDXFLayer* l1 = c.LayerByName("LAYER1");
  ASSERT_NE(l1, nullptr);
  EXPECT_EQ(t->FindEntByName("layer1"), l1);

  EXPECT_TRUE(t->RenameItem(l1, "Walls"));
  EXPECT_EQ(t->FindEntByName("WALLS"), l1);
  EXPECT_EQ(t->FindEntByName("LAYER1"), nullptr);
  // A line type's name is written in its standard form: the rename says
  // it did not take the name as given.
  TciDXFLineType* lt = c.AddLineType("DASHED", true, {1, -1});
  ASSERT_NE(lt, nullptr);
  EXPECT_FALSE(c.Table("LTYPE", false)->RenameItem(lt, "Continuous"));
  EXPECT_EQ(c.LTypeByName("continuous"), lt);

  // "Walls" then "WALLS": both stay, each indexed; the first answers.
  auto* twin = new TciDXFLayer;
  twin->SetName("WALLS");
  const int before = t->GetCount();
  ASSERT_GE(t->AddEntity(twin), 0);
  EXPECT_EQ(t->GetCount(), before + 1);
  EXPECT_EQ(t->IndexedCount(), t->GetCount());
  EXPECT_EQ(t->FindEntByName("walls"), l1);
  EXPECT_EQ(c.LayerByName("walls"), l1);
  // Once the first goes, the second answers; once both go, nothing does.
  t->RemoveEntity(l1);
  EXPECT_EQ(t->FindEntByName("walls"), twin);
  t->RemoveEntity(twin);
  EXPECT_EQ(t->FindEntByName("walls"), nullptr);
  EXPECT_EQ(t->IndexedCount(), t->GetCount());
  delete l1;
  delete twin;

  // Children set into the list behind its notices are indexed by Link.
  TciDXFTable plain;
  std::vector<TciDXFEntity*> quiet;
  for (const char* name : {"Beta", "alpha", "GAMMA"}) {
    auto* d = new TciDXFDictionary;
    d->SetName(name);
    plain.Items().push_back(d);
    quiet.push_back(d);
  }
  plain.Link(&c);
  EXPECT_EQ(plain.IndexedCount(), 3);
  EXPECT_EQ(plain.FindEntByName("BETA"), quiet[0]);
  EXPECT_EQ(plain.FindEntByName("Alpha"), quiet[1]);
  EXPECT_EQ(plain.FindEntByName("gamma"), quiet[2]);
  // A name changed past the shared item is found again all the same.
  auto* renamed = plain.FindEntByName("alpha");
  renamed->NamedItem()->Name = "Delta";
  EXPECT_EQ(plain.FindEntByName("delta"), nullptr);  // still under its old line
  EXPECT_EQ(plain.FindEntByName("alpha"), nullptr);  // the stale line is dropped
  EXPECT_EQ(plain.FindEntByName("delta"), renamed);
}

// The BLOCK_RECORD table answers names through the blocks; a section
// finds the first of several objects of one name; renaming a block moves
// it in the section's index.
TEST(Tables, BlocksAndRecordsAreFoundByNameAfterRenames) {
  TciDXFConverter c;
  TciDXFBlock* b = c.AddBlock("Part");
  ASSERT_NE(b, nullptr);
  TciDXFBlockRecords* records = c.BlockRecords(true);
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->FindEntByName("PART"), b->GetBlockRecord());
  b->GetBlockRecord()->SetName("Bolt");
  EXPECT_EQ(c.BlockByName("bolt"), b);
  EXPECT_EQ(c.BlockByName("Part"), nullptr);
  EXPECT_EQ(records->FindEntByName("Bolt"), b->GetBlockRecord());
  auto* second = new TciDXFBlock;
  second->SetName("BOLT");
  ASSERT_GE(c.Blocks()->AddEntity(second), 0);
  EXPECT_EQ(c.BlockByName("Bolt"), b);
  EXPECT_EQ(c.AddBlock("bolt"), b);
}

TEST(Model, HandleSeedAndSavedHandleIndexes) {
  struct Case { uint64_t seed, handle, after, seedAfter; bool made; };
  for (const Case& k : {Case{0x1F, 0, 0x20, 0x20, true}, Case{0x1F, 0x40, 0x40, 0x40, false},
                        Case{0x1F, 0x10, 0x10, 0x1F, false}}) {
    TciDXFConverter c;
    c.SetHandleSeed(k.seed);
    uint64_t h = k.handle;
    EXPECT_EQ(c.CheckHandle(h), k.made) << k.handle;
    EXPECT_EQ(h, k.after);
    EXPECT_EQ(c.HandleSeed(), k.seedAfter);
  }
  struct Idx { const char* text; int index; };
  for (const Idx& k : {Idx{"$AB@7", 7}, Idx{"@0", 0}, Idx{"x@250", 201}, Idx{"x@199", 199},
                       Idx{"$AB", -1}})
    EXPECT_EQ(TciDXFConverter::GetIndexHandle(k.text), k.index) << k.text;
}

TEST(Model, DoScale2DReadsAxesOnceAndSeesMirrors) {
  TciCADIterate r;
  r.Matrix = cnstIdentityMat;
  r.Matrix.M[1][1] = -1;  // mirrored about X
  DoScale2D(r);
  EXPECT_FLOAT_EQ(r.ScaleX, -1);
  EXPECT_FLOAT_EQ(r.ScaleY, 1);
  EXPECT_FLOAT_EQ(r.Angle, 0);

  TciCADIterate q;
  q.Matrix = FMatXMat(FMatByScale(2), FMatByAngle(90));
  DoScale2D(q);
  EXPECT_FLOAT_EQ(q.ScaleX, 2);
  EXPECT_FLOAT_EQ(q.ScaleY, 2);
  EXPECT_NEAR(q.Angle, 90, 1e-4);
  q.Matrix = FMatByScale(5);  // changed without resetting the scales
  DoScale2D(q);
  EXPECT_FLOAT_EQ(q.ScaleX, 2);
}

// Block "B" (base (1,0)) holds a line (1,0)-(2,0) and an insert of "C",
// which holds a line (0,0)-(0,1). The model holds a line and an insert of
// B at (10,10), scaled 2, turned 90 degrees.
struct NestedModel {
  TciDXFConverter c;
  TciDXFBlock *B, *C;
  TciDXFLine *top, *inB, *inC;
  TciDXFInsert *outer, *inner;
  /// `moreInC` and `moreInB` add to C and B once their own entities are in,
  /// before an insert loads the block (a loaded block takes no more).
  explicit NestedModel(const std::function<void(TciDXFBlock*)>& moreInC = nullptr,
                       const std::function<void(TciDXFBlock*)>& moreInB = nullptr) {
    C = c.AddBlock("C");
    inC = AddLine(C, {0, 0, 0}, {0, 1, 0});
    if (moreInC) moreInC(C);
    B = c.AddBlock("B");
    B->BasePoint = {1, 0, 0};
    inB = AddLine(B, {1, 0, 0}, {2, 0, 0});
    inner = AddInsert(B, C, {3, 0, 0});
    if (moreInB) moreInB(B);
    top = AddLine(Model(c), {0, 0, 0}, {1, 1, 0});
    outer = AddInsert(Model(c), B, {10, 10, 0});
    outer->Scale = {2, 2, 1};
    outer->SetAngle(90);
  }
};

TEST(Model, WalkVisitsInDrawingOrderThroughNestedInserts) {
  NestedModel m;
  std::vector<TciDXFEntity*> finished;
  std::vector<Visit> v = Walk(m.c, &finished);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].Entity, m.top);
  EXPECT_EQ(v[0].Insert, nullptr);
  ExpectPoint(v[0].P2, 1, 1);
  EXPECT_EQ(v[1].Entity, m.inB);
  EXPECT_EQ(v[1].Insert, m.outer);
  // (1,0) - base = (0,0) -> (10,10); (2,0) - base = (1,0), x2, 90 deg -> (0,2) -> (10,12).
  ExpectPoint(v[1].P1, 10, 10);
  ExpectPoint(v[1].P2, 10, 12);
  EXPECT_EQ(v[2].Entity, m.inC);
  EXPECT_EQ(v[2].Insert, m.inner);
  EXPECT_EQ(m.inner->OuterInsert(), m.outer);
  // Inner insert at (3,0) of B: (0,0) -> (2,0) x2 -> (4,0) rotated -> (0,4) -> (10,14);
  // (0,1) -> (2,1) x2 -> (4,2) rotated -> (-2,4) -> (8,14).
  ExpectPoint(v[2].P1, 10, 14);
  ExpectPoint(v[2].P2, 8, 14);
  // Finish after the content: the inner insert first.
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0], m.inner);
  EXPECT_EQ(finished[1], m.outer);

  // The iterated extents hold exactly these points.
  TFRect e = m.c.IteratedExtents(0);
  EXPECT_DOUBLE_EQ(e.Left, 0);
  EXPECT_DOUBLE_EQ(e.Bottom, 0);
  EXPECT_NEAR(e.Right, 10, 1e-9);
  EXPECT_NEAR(e.Top, 14, 1e-9);
  // The insert's own box agrees with the walk.
  TFRect b = m.outer->GetBox();
  EXPECT_NEAR(b.Left, 8, 1e-9);
  EXPECT_NEAR(b.Bottom, 10, 1e-9);
  EXPECT_NEAR(b.Top, 14, 1e-9);
}

TEST(Model, WalkWithoutExpansionAndOfEmptyLayouts) {
  // Without expansion the insert goes to Proc, whose answer decides: 0
  // nothing more, 1 its block, anything else only the finish call.
  struct Case { int answer; std::size_t seen; int finishes; };
  for (const Case& k : {Case{0, 2, 0}, Case{1, 5, 2}, Case{7, 2, 1}}) {
    NestedModel m;
    TciCADIterate rec;
    m.c.Params = &rec;
    m.c.ExpandInserts = false;
    std::vector<TciDXFEntity*> seen;
    int finishes = 0;
    m.c.GetLayout(0)->Iterate(&m.c, [&](TciDXFEntity* e) {
      seen.push_back(e);
      return e->IsInsert() ? k.answer : 0;
    }, [&](TciDXFEntity*) { return ++finishes; });
    EXPECT_EQ(seen.size(), k.seen) << k.answer;
    EXPECT_EQ(seen[1], m.outer);
    EXPECT_EQ(finishes, k.finishes) << k.answer;
  }
  NestedModel m;
  TciCADIterate rec;
  m.c.Params = &rec;
  int calls = 0;
  EXPECT_EQ(m.c.GetLayout(1)->Iterate(&m.c, [&](TciDXFEntity*) { return ++calls; },
                                      [&](TciDXFEntity*) { return ++calls; }),
            -1);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(IsBadRect(m.c.IteratedExtents(1)));
}

TEST(Model, ImportClipDropsEntitiesOutsideOrWithoutBox) {
  TciDXFConverter c;
  TciDXFLine* in = AddLine(Model(c), {0, 0, 0}, {1, 1, 0});
  AddLine(Model(c), {50, 50, 0}, {60, 60, 0});
  auto* boxless = new TciDXFObjectEntity;
  Model(c)->AddEntity(boxless);
  TciCADIterate rec;
  c.Params = &rec;
  c.ImportMode = imImport;
  c.ClipActive = true;
  c.ClipRect = TFRect{-5, 5, 0, 5, -5, 0};
  std::vector<TciDXFEntity*> seen;
  c.GetLayout(0)->Iterate(&c, [&](TciDXFEntity* e) { seen.push_back(e); return 0; }, nullptr);
  EXPECT_EQ(seen, std::vector<TciDXFEntity*>{in});
  c.ImportMode = imView;  // the clip only counts when importing
  seen.clear();
  c.GetLayout(0)->Iterate(&c, [&](TciDXFEntity* e) { seen.push_back(e); return 0; }, nullptr);
  EXPECT_EQ(seen.size(), 3u);
}

// Colours resolved as the import bridge resolves them: at the visit, with
// the record's insert.
uint32_t ColorInWalk(TciDXFConverter& c, TciDXFEntity* target) {
  uint32_t color = 0;
  TciCADIterate rec;
  c.Params = &rec;
  c.ExpandInserts = true;
  c.GetLayout(0)->Iterate(&c, [&](TciDXFEntity* e) {
    if (e == target) color = EntColor(e, rec.Insert);
    return 0;
  }, nullptr);
  return color;
}

TEST(Model, EntityColourResolution) {
  const TciColorCAD byLayer = cnstColorCADByLayer, byBlock = cnstColorCADByBlock;
  const TciColorCAD rgb = MakeColorCAD(acRGBColor, 0x123456);
  {  // no insert, no layer
    TciDXFLine l;
    l.SetColorCAD(rgb);
    EXPECT_EQ(EntColor(&l, nullptr), ConvertColorCADToRGB(rgb));
    l.SetColorCAD(byLayer);
    EXPECT_EQ(EntColor(&l, nullptr), clCADForeground);
    l.SetColorCAD(byBlock);
    EXPECT_EQ(EntColor(&l, nullptr), clCADForeground);
  }
  struct Case {
    const char* what;
    TciColorCAD entity;
    TciColorCAD inner;       // colour of the inner insert
    const char* innerLayer;  // its layer
    TciColorCAD outer;       // colour of the outer insert (nested cases only)
    const char* outerLayer;
    bool nested;
    uint32_t expected;
  };
  // Layer colours: "0" 2, "L1" 1, "L5" 5.
  const Case cases[] = {
      {"ByLayer on 0 in insert on L1", byLayer, byLayer, "L1", {}, nullptr, false, Aci(1)},
      {"ByBlock in red insert", byBlock, MakeColorCAD(acIndexColor, 3), "0", {}, nullptr, false,
       Aci(3)},
      {"ByBlock in ByLayer insert on L5", byBlock, byLayer, "L5", {}, nullptr, false, Aci(5)},
      {"ByBlock in two ByBlock inserts", byBlock, byBlock, "0", byBlock, "0", true,
       clCADForeground},
      {"ByBlock in ByBlock insert in ByLayer insert on 0", byBlock, byBlock, "0", byLayer, "0",
       true, Aci(2)},
      {"explicit colour wins", rgb, MakeColorCAD(acIndexColor, 3), "L1", {}, nullptr, false,
       ConvertColorCADToRGB(rgb)},
  };
  for (const Case& k : cases) {
    TciDXFConverter c;
    c.LayerByName("0")->SetColorCAD(MakeColorCAD(acIndexColor, 2));
    c.LayerByName("L1")->SetColorCAD(MakeColorCAD(acIndexColor, 1));
    c.LayerByName("L5")->SetColorCAD(MakeColorCAD(acIndexColor, 5));
    TciDXFBlock* in = c.AddBlock("IN");
    TciDXFLine* e = AddLine(in, {0, 0, 0}, {1, 0, 0}, c.LayerByName("0"));
    e->SetColorCAD(k.entity);
    // The inner insert first: a block is filled before an insert of it
    // loads it.
    TciDXFBlock* mid = k.nested ? c.AddBlock("MID") : nullptr;
    TciDXFInsert* i = AddInsert(mid ? static_cast<TciDXFEntity*>(mid) : Model(c), in, {});
    ASSERT_NE(i, nullptr) << k.what;
    i->SetColorCAD(k.inner);
    i->SetLayer(c.LayerByName(k.innerLayer));
    if (mid) {
      TciDXFInsert* o = AddInsert(Model(c), mid, {});
      ASSERT_NE(o, nullptr) << k.what;
      o->SetColorCAD(k.outer);
      o->SetLayer(c.LayerByName(k.outerLayer));
    }
    EXPECT_EQ(ColorInWalk(c, e), k.expected) << k.what;
  }
}

TEST(Model, EntityLineWeightResolution) {
  TciDXFConverter c;
  TciDXFLayer* thick = c.LayerByName("THICK");
  thick->SetLineWeight(0.35);
  struct Case { double weight; bool layer; double expected; };
  for (const Case& k : {Case{-3, true, 0}, Case{-1.5, true, 0.35}, Case{-1, false, -1},
                        Case{0.25, true, 0.25}, Case{-1, true, 0.35}}) {
    TciDXFLine l;
    l.SetLineWeight(k.weight);
    if (k.layer) l.SetLayer(thick);
    EXPECT_DOUBLE_EQ(EntLineWeight(&l, nullptr), k.expected) << k.weight;
  }
  // ByBlock inside an insert takes the insert's weight.
  TciDXFBlock* b = c.AddBlock("W");
  TciDXFLine* e = AddLine(b, {}, {1, 0, 0}, c.LayerByName("0"));
  e->SetLineWeight(fLineWeightByBlock);
  TciDXFInsert* i = AddInsert(Model(c), b, {});
  i->SetLineWeight(0.5);
  double w = -9;
  TciCADIterate rec;
  c.Params = &rec;
  c.ExpandInserts = true;
  c.GetLayout(0)->Iterate(&c, [&](TciDXFEntity* x) { w = EntLineWeight(x, rec.Insert); return 0; },
                          nullptr);
  EXPECT_DOUBLE_EQ(w, 0.5);
}

TEST(Model, PenStyleOfLinePatterns) {
  struct Case { std::vector<double> pattern; uint8_t style; };
  const Case cases[] = {{{0.5, -0.1}, 1}, {{0.5, -0.1, 0.05, -0.1}, 3}, {{0.5, -0.25}, 2},
                        {{0, -0.2}, 2}, {{}, 0}, {{0.5, -0.1, 0.1, -0.1}, 1}};
  TciDXFConverter c;
  int n = 0;
  for (const Case& k : cases) {
    TciDXFLineType* lt = c.AddLineType("LT" + std::to_string(n++), k.pattern);
    TciDXFLine l;
    l.SetLineType(lt);
    EXPECT_EQ(EntStyle(&l), k.style) << n;
    // A hatch's lines are its pattern's own, whatever its line type or
    // its layer's.
    TciCADHatch h;
    h.SetLineType(lt);
    EXPECT_EQ(EntStyle(&h), 0) << n;
    TciDXFLayer* layer = c.LayerByName("L" + std::to_string(n));
    layer->SetLineType(lt);
    TciCADHatch onLayer;
    onLayer.SetLayer(layer);
    EXPECT_EQ(EntStyle(&onLayer), 0) << n;
  }
}

TEST(Model, LineTypesAndLayersOnLoad) {
  TciDXFConverter c;
  TciDXFLineType* dashed = c.AddLineType("DASHED", {0.5, -0.25});
  TciDXFLineType* bylayer = c.AddLineType("ByLayer", {});
  EXPECT_EQ(bylayer->GetName(), "BYLAYER");
  TciDXFLineType* cont = c.AddLineType("continuous", {1, -1});
  EXPECT_EQ(cont->GetName(), "CONTINUOUS");
  cont->Loaded(&c);
  EXPECT_TRUE(cont->GetLines()->Elements.empty());
  TciDXFLineType* byblock = c.AddLineType("byblock", {});

  TciDXFLayer* layer = c.LayerByName("L");
  layer->SetLineType(dashed);
  TciDXFLine line;
  line.SetLayer(layer);
  line.SetLineType(bylayer);
  EXPECT_EQ(line.GetLines(), dashed->GetLines());
  TciDXFLine bare;
  EXPECT_EQ(bare.GetLines(), DefaultLines());
  EXPECT_TRUE(bare.GetLines()->IsSolid());
  bare.Loaded(&c);  // a line only takes the layer "0"
  EXPECT_EQ(bare.GetLineType(), nullptr);
  ASSERT_NE(bare.GetLayer(), nullptr);
  EXPECT_EQ(bare.GetLayer()->GetName(), "0");
  TciDXFPoint point;  // other entities take the "BYLAYER" line type
  point.Loaded(&c);
  EXPECT_EQ(point.GetLineType(), bylayer);

  TciDXFLayer* off = c.LayerByName("OFF");
  off->SetColorCAD(MakeColorCAD(acIndexColor, uint32_t(-3)));
  off->SetLineType(byblock);
  off->Loaded(&c);
  EXPECT_EQ(off->GetColorCAD().Color, 3u);
  EXPECT_FALSE(off->GetVisible());
  EXPECT_EQ(off->GetLineType(), cont);
  TciDXFLine onOff;
  onOff.SetLayer(off);
  EXPECT_FALSE(onOff.GetVisible());

  TciDXFLayer* defp = c.LayerByName("defpoints");
  defp->SetIsPlotting(true);
  EXPECT_FALSE(defp->GetIsPlotting());
  layer->SetXrefLink(true);
  EXPECT_EQ(layer->GetFlags() & 48, 48);
  layer->SetFlags(32);
  EXPECT_FALSE(layer->GetXrefLink());
}

TEST(Model, BlockCyclesAreRefused) {
  TciDXFConverter c;
  TciDXFBlock* a = c.AddBlock("A");
  TciDXFBlock* b = c.AddBlock("B");
  auto* self = new TciDXFInsert;
  self->SetBlock(a);
  EXPECT_EQ(a->AddEntity(self), -1);  // a block inserting itself
  delete self;
  // A -> B, not loaded: B is still open for entities, so what refuses
  // the inserts below is the cycle.
  auto* ab = new TciDXFInsert;
  ASSERT_TRUE(ab->SetBlock(b));
  ASSERT_GE(a->AddEntity(ab), 0);
  auto* back = new TciDXFInsert;
  back->SetBlock(a);
  EXPECT_EQ(b->AddEntity(back), -1);  // B -> A -> B
  delete back;
  auto* later = new TciDXFInsert;
  ASSERT_GE(b->AddEntity(later), 0);
  EXPECT_FALSE(later->SetBlock(a));  // pointing an owned insert back at A
  EXPECT_EQ(later->GetBlock(), nullptr);
  EXPECT_FALSE(later->SetBlock(b));
}

TEST(Model, WalkAndBoxesEndOnACycleMadeBehindTheChecks) {
  TciDXFConverter c;
  TciDXFBlock* a = c.AddBlock("A");
  AddLine(a, {}, {1, 0, 0});
  auto* loop = new TciDXFInsert;
  loop->SetBlock(a);
  a->TciDXFGroup::InsertEntity(a->GetCount(), loop);  // bypasses the block's check
  TciDXFInsert* top = AddInsert(Model(c), a, {5, 0, 0});
  std::vector<Visit> v = Walk(c);
  // The line once at the top level; the looping insert walks A once more
  // (a different insert), then meets itself and stops.
  EXPECT_EQ(v.size(), 2u);
  EXPECT_GE(c.CycleErrors, 1);
  TFRect box = top->GetBox();
  EXPECT_FALSE(IsBadRect(box));
  EXPECT_NEAR(box.Left, 5, 1e-9);
  a->RemoveEntity(loop);
  delete loop;
}

TEST(Model, XMLRoundTripKeepsTheDrawing) {
  // Block C holds a vertex behind its line.
  NestedModel m([](TciDXFBlock* c) {
    auto* vertex = new TciDXFVertex;
    vertex->Point = {4, 5, 0};
    vertex->SetBulge(0.25);
    vertex->SetEndWidth(2);
    ASSERT_GE(c->AddEntity(vertex), 0);
    vertex->Loaded(c->GetConverter());
  });
  TciDXFLineType* dashed = m.c.AddLineType("DASHED", {0.5, -0.25, 0, -0.25});
  TciDXFLayer* red = m.c.LayerByName("Red");
  red->SetColorCAD(MakeColorCAD(acIndexColor, 1));
  red->SetLineType(dashed);
  red->SetLineWeight(0.35);
  red->SetLocked(true);
  m.inB->SetLayer(m.c.LayerByName("0"));
  m.inB->SetColorCAD(cnstColorCADByBlock);
  m.outer->SetLayer(red);
  m.outer->SetColorCAD(MakeColorCAD(acRGBColor, 0x00A0B0));
  m.top->SetLineWeight(0.13);
  m.top->SetLineType(dashed);
  m.c.AddLayout("Sheet 2");
  auto* solid = new TciDXFSolid;
  solid->Point = {1, 0, 0};
  solid->Point1 = {2, 0, 0};
  solid->Point2 = {1, 1, 0};
  solid->Point3 = {2, 1, 0};
  solid->SetExtrusion({0, 0, -1});
  solid->ZThick = 0.5;
  Model(m.c)->AddEntity(solid);
  solid->Loaded(&m.c);
  auto* arc = new TciDXFArc;
  arc->Point = {3, 4, 0};
  arc->SetRadius(1.5);
  arc->StartAngle = 300;
  arc->EndAngle = 45;
  Model(m.c)->AddEntity(arc);
  arc->Loaded(&m.c);
  auto* ellipse = new TciDXFEllipse;
  ellipse->Point = {-3, 0, 0};
  ellipse->RadPt = {2, 1, 0};
  ellipse->Ratio = 0.25;
  ellipse->EndAngle = 180;
  Model(m.c)->AddEntity(ellipse);
  ellipse->Loaded(&m.c);

  std::string xml = m.c.SaveToXML();
  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(xml, &report)) << xml;
  EXPECT_EQ(report.GetChildNodeCount(), 0) << xml;

  ASSERT_EQ(back.LayoutsCount(), 3);
  EXPECT_EQ(back.GetLayout(2)->GetName(), "Sheet 2");
  TciDXFLayer* red2 = back.LayerByName("RED");
  EXPECT_EQ(red2->GetName(), "Red");
  EXPECT_EQ(red2->GetColorCAD().Color, 1u);
  EXPECT_DOUBLE_EQ(red2->GetLineWeight(), 0.35);
  EXPECT_TRUE(red2->GetLocked());
  ASSERT_NE(red2->GetLineType(), nullptr);
  EXPECT_EQ(red2->GetLineType()->GetLines()->Elements, (std::vector<double>{0.5, -0.25, 0, -0.25}));

  // The walk of the copy gives the same entities, places and colours.
  std::vector<Visit> a = Walk(m.c), b = Walk(back);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Entity->GetHandle(), b[i].Entity->GetHandle()) << i;
    EXPECT_EQ(a[i].Entity->GetLayer() ? a[i].Entity->GetLayer()->GetName() : "",
              b[i].Entity->GetLayer() ? b[i].Entity->GetLayer()->GetName() : "");
    ExpectPoint(b[i].P1, a[i].P1.X, a[i].P1.Y);
    ExpectPoint(b[i].P2, a[i].P2.X, a[i].P2.Y);
    EXPECT_EQ(ColorInWalk(back, b[i].Entity), ColorInWalk(m.c, a[i].Entity)) << i;
    EXPECT_DOUBLE_EQ(EntLineWeight(b[i].Entity, nullptr), EntLineWeight(a[i].Entity, nullptr));
  }
  // The ByBlock line in the RGB insert came back with the insert's colour.
  EXPECT_EQ(ColorInWalk(back, b[1].Entity), 0x00A0B0u);
  EXPECT_EQ(EntStyle(b[0].Entity), EntStyle(a[0].Entity));
  auto* solid2 = dynamic_cast<TciDXFSolid*>(Model(back)->GetEntity(2));
  ASSERT_NE(solid2, nullptr);
  TFPoint p1[4], p2[4];
  solid->GetPoints(p1);
  solid2->GetPoints(p2);
  for (int i = 0; i < 4; ++i) ExpectPoint(p2[i], p1[i].X, p1[i].Y);
  EXPECT_DOUBLE_EQ(solid2->ZThick, 0.5);
  for (int k : {3, 4}) {
    auto* was = dynamic_cast<TciDXFArc*>(Model(m.c)->GetEntity(k));
    auto* now = dynamic_cast<TciDXFArc*>(Model(back)->GetEntity(k));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetEntType(), was->GetEntType());
    EXPECT_EQ(now->StartAngle, was->StartAngle);
    EXPECT_EQ(now->EndAngle, was->EndAngle);
    ASSERT_EQ(now->PolyPoints.size(), was->PolyPoints.size());
    for (std::size_t i = 0; i < now->PolyPoints.size(); ++i)
      ExpectPoint(now->PolyPoints[i], was->PolyPoints[i].X, was->PolyPoints[i].Y);
  }
  auto* vertex2 = dynamic_cast<TciDXFVertex*>(back.BlockByName("C")->GetEntity(1));
  ASSERT_NE(vertex2, nullptr);
  ExpectPoint(vertex2->Point, 4, 5);
  EXPECT_EQ(vertex2->GetBulge(), 0.25);
  EXPECT_EQ(vertex2->GetEndWidth(), 2);
  EXPECT_EQ(vertex2->GetStartWidth(), 0);
  // Writing the copy gives the same text.
  EXPECT_EQ(back.SaveToXML(), xml);
  // New handles continue above every handle read.
  uint64_t h = 0;
  back.CheckHandle(h);
  EXPECT_GT(h, m.c.HandleSeed());
}

TEST(Model, XMLReadingRefusesBadValuesAndCycles) {
  NestedModel m;
  std::string xml = m.c.SaveToXML();
  // Block C now inserts B, which inserts C: whichever of the two inserts
  // links second is left without block.
  std::string cyc = xml;
  std::size_t at = cyc.find("<cstLine", cyc.find("Name=\"C\""));
  ASSERT_NE(at, std::string::npos);
  cyc.insert(at, "<cstInsert BlockName=\"B\" Point=\"0,0,0\" PScale=\"1,1,1\" Angle=\"0\"/>");
  TciDXFConverter c;
  ASSERT_TRUE(c.LoadFromXML(cyc, nullptr));
  TciDXFBlock* C = c.BlockByName("C");
  ASSERT_EQ(C->GetCount(), 2);
  auto* inC = dynamic_cast<TciDXFInsert*>(C->GetEntity(0));
  auto* inB = dynamic_cast<TciDXFInsert*>(c.BlockByName("B")->GetEntity(1));
  ASSERT_NE(inC, nullptr);
  ASSERT_NE(inB, nullptr);
  EXPECT_NE(inC->GetBlock() == nullptr, inB->GetBlock() == nullptr);
  EXPECT_FALSE(c.BlockByName("B")->Refers(c.BlockByName("B")));
  EXPECT_FALSE(C->Refers(C));
  Walk(c);
  EXPECT_EQ(c.CycleErrors, 0);

  // An unknown attribute is reported as unsupported; an out-of-range line
  // weight is reported and drops the entity.
  std::string bad = xml;
  at = bad.find("<cstLine", bad.find("Name=\"C\""));
  bad.insert(at + 8, " Bogus=\"1\" LineWeight=\"-5\"");
  TciDXFConverter d;
  TciNode report;
  ASSERT_TRUE(d.LoadFromXML(bad, &report));
  std::string r;
  report.SaveToStream(r);
  EXPECT_NE(r.find("The lineweight value is out of range."), std::string::npos) << r;
  EXPECT_NE(r.find("Unsupported"), std::string::npos) << r;
  EXPECT_NE(r.find("Bogus"), std::string::npos) << r;
  EXPECT_EQ(d.BlockByName("C")->GetCount(), 0);
  EXPECT_FALSE(d.LoadFromXML("<cadlib><nothing/></cadlib>", nullptr));
  EXPECT_FALSE(d.LoadFromXML("<unclosed", nullptr));
}

// A line weight read from XML is the standard weight at or below it (in
// millimetres); the special weights stay, other negative ones are refused.
TEST(Model, XMLLineWeightsAreStandardWeights) {
  struct TCase {
    const char* text;
    double want;
  };
  const TCase cases[] = {
      {"0.31", 0.30}, {"0.29", 0.25}, {"0.3", 0.30},   {"0.29999999999999999", 0.30},
      {"0.13", 0.13}, {"0.044", 0},   {"0.049", 0.05}, {"0", 0},
      {"2.11", 2.11}, {"5", 2.11},    {"1e300", 2.11}, {"-1", -1},
      {"-2", -2},     {"-3", -3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TciDXFConverter conv;
    ASSERT_TRUE(conv.LoadFromXML(std::string("<list><cstLine LineWeight=\"") + c.text +
                                     "\" Point=\"0,0,0\" Point1=\"1,1,0\"/></list>",
                                 nullptr));
    TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 1);
    EXPECT_DOUBLE_EQ(model->GetEntity(0)->GetLineWeight(), c.want);
  }
  for (const char* bad : {"-0.5", "-4", "nan", "thick"}) {
    SCOPED_TRACE(bad);
    TciDXFConverter conv;
    TciNode report;
    ASSERT_TRUE(conv.LoadFromXML(std::string("<list><cstLine LineWeight=\"") + bad +
                                     "\" Point=\"0,0,0\" Point1=\"1,1,0\"/><cstLine/></list>",
                                 &report));
    EXPECT_EQ(conv.GetLayout(0)->GetPaperSpaceBlock()->GetCount(), 1);
  }
  TciDXFConverter conv;
  TciNode report;
  ASSERT_TRUE(conv.LoadFromXML("<list><cstLine LineWeight=\"-0.5\"/><cstLine/></list>", &report));
  std::string r;
  report.SaveToStream(r);
  EXPECT_NE(r.find("The lineweight value is out of range."), std::string::npos) << r;
}

TEST(Model, PointDisplayFigures) {
  struct Case {
    const char* what;
    int mode;
    double size;
    float thickness;
    const char* layer;
    std::vector<std::size_t> groupSizes;
  };
  const int n = 8;  // circle parts
  const Case cases[] = {
      {"dot", 0, 1, 0, "0", {}},
      {"nothing", 1, 1, 0, "0", {}},
      {"plus and circle", 34, 1, 0, "0", {2, 2, n + 1}},
      {"circle and square, no centre", 97, 1, 0, "0", {n + 1, 5}},
      {"plus of size 0", 2, 0, 0, "0", {2, 2}},
      {"cross", 3, 2, 0, "0", {2, 2}},
      {"tick", 4, 2, 0, "0", {2}},
      {"defpoints", 34, 1, 0, "DEFPOINTS", {}},
      {"plus and square, raised", 66, 1, 2, "0", {2, 2, 5, 2, 2, 5}},
  };
  for (const Case& k : cases) {
    TciDXFConverter c;
    c.HeadVars.PointDisplayMode = k.mode;
    c.HeadVars.PointDisplaySize = k.size;
    c.CircleParts = n;
    TciDXFPoint p;
    p.Point = {10, 20, 0};
    p.Thickness = k.thickness;
    p.SetLayer(c.LayerByName(k.layer));
    p.Loaded(&c);
    std::vector<std::size_t> sizes;
    for (const auto& g : p.Figures()) sizes.push_back(g.size());
    EXPECT_EQ(sizes, k.groupSizes) << k.what;
  }
  // The figures themselves: arms of length 1 for a size of 0, the tick
  // from the point, the raised square 2 above, the box holding them all.
  TciDXFConverter c;
  c.HeadVars.PointDisplayMode = 66;
  c.HeadVars.PointDisplaySize = 0;
  TciDXFPoint p;
  p.Point = {10, 20, 0};
  p.Thickness = 2;
  p.Loaded(&c);
  ASSERT_EQ(p.Figures().size(), 6u);
  ExpectPoint(p.Figures()[0][0], 10, 21);
  ExpectPoint(p.Figures()[0][1], 10, 19);
  ExpectPoint(p.Figures()[1][1], 9, 20);
  ExpectPoint(p.Figures()[2][0], 9.5, 20.5);
  EXPECT_DOUBLE_EQ(p.Figures()[5][0].Z, 2);
  ExpectPoint(p.Figures()[5][2], 10.5, 19.5);
  TFRect b = p.GetBox();
  EXPECT_DOUBLE_EQ(b.Left, 9);
  EXPECT_DOUBLE_EQ(b.Top, 21);
  EXPECT_DOUBLE_EQ(b.Z2, 2);
  c.HeadVars.PointDisplayMode = 4;
  p.Loaded(&c);
  ASSERT_EQ(p.Figures().size(), 2u);
  ExpectPoint(p.Figures()[0][0], 10, 20);
  ExpectPoint(p.Figures()[0][1], 10, 20.5);
}

// A file's line-weight code reaches an entity through the base: pen lines
// take it while still ByLayer, texts and MTexts only while their weight is
// 0, kinds without a rule of their own (an insert) ignore it. A line type
// given as an entity is set only when it is one.
TEST(Model, LineWeightCodesAndLineTypesThroughTheBase) {
  struct Case {
    const char* name;
    std::function<TciDXFEntity*()> make;
    double before;  // the weight set first; ByLayer for a new entity
    double want;    // after SetLWeight(50)
  };
  const std::vector<Case> cases = {
      {"new line", [] { return new TciDXFLine; }, fLineWeightByLayer, 0.5},
      {"line with a weight", [] { return new TciDXFLine; }, 0.3, 0.3},
      {"new text (ByLayer)", [] { return new TciDXFText; }, fLineWeightByLayer, fLineWeightByLayer},
      {"text of weight 0", [] { return new TciDXFText; }, 0, 0.5},
      {"attribute of weight 0", [] { return new TciDXFAttrib; }, 0, 0.5},
      {"mtext of weight 0", [] { return new TciDXFMText; }, 0, 0.5},
      {"mtext with a weight", [] { return new TciDXFMText; }, 0.25, 0.25},
      {"insert", [] { return new TciDXFInsert; }, fLineWeightByLayer, fLineWeightByLayer},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<TciDXFEntity> e(k.make());
    if (k.before != fLineWeightByLayer) e->SetLineWeight(k.before);
    TciDXFEntity* base = e.get();
    base->SetLWeight(50);
    EXPECT_DOUBLE_EQ(e->GetLineWeight(), k.want);
  }

  TciDXFConverter c;
  TciDXFLineType* dashed = c.AddLineType("DASHED", true, {1, -1});
  ASSERT_NE(dashed, nullptr);
  TciDXFLine l;
  l.SetLType(dashed);
  EXPECT_EQ(l.GetLineType(), dashed);
  // Not a line type: the line is left with none.
  TciDXFLayer layer;
  l.SetLType(&layer);
  EXPECT_EQ(l.GetLineType(), nullptr);
  l.SetLType(dashed);
  l.SetLType(nullptr);
  EXPECT_EQ(l.GetLineType(), nullptr);
}

TEST(Model, LinesSolidsAndVertices) {
  TciDXFLine l;
  l.SetLWeight(50);
  EXPECT_DOUBLE_EQ(l.GetLineWeight(), 0.5);
  l.SetLineWeight(0.3);
  l.SetLWeight(70);
  EXPECT_DOUBLE_EQ(l.GetLineWeight(), 0.3);
  l.SetExtrusion({0, 0, -1});
  EXPECT_TRUE(l.IsExtruded());
  l.SetExtrusion({0, 0, 1 + 1e-12});
  EXPECT_FALSE(l.IsExtruded());

  l.Point = {0, 0, 0};
  l.Point1 = {2, 0, 0};
  l.SetAngle(450);
  ExpectPoint(l.Point1, 0, 2);
  EXPECT_NEAR(l.GetAngle(), 90, 1e-9);
  l.SetLength(5);
  ExpectPoint(l.Point1, 0, 5);
  l.SetLength(0);
  ExpectPoint(l.Point1, 0, 0);
  l.ZThick = 3;
  EXPECT_DOUBLE_EQ(l.GetBox().Z2, 3);

  TciDXFSolid s;
  s.Point = {1, 0, 0};   // A
  s.Point1 = {2, 0, 0};  // B
  s.Point2 = {1, 1, 0};  // C
  s.Point3 = {2, 1, 0};  // D
  TFPoint o[4];
  s.GetPoints(o);
  ExpectPoint(o[0], 1, 0);  // A, B, D, C
  ExpectPoint(o[1], 2, 0);
  ExpectPoint(o[2], 2, 1);
  ExpectPoint(o[3], 1, 1);
  // Seen from below (extrusion -Z), object X runs along world -X.
  s.SetExtrusion({0, 0, -1});
  TciDXFConverter c;
  s.Loaded(&c);
  ASSERT_TRUE(s.HasCache());
  s.GetPoints(o);
  ExpectPoint(o[0], -1, 0);
  ExpectPoint(o[1], -2, 0);
  ExpectPoint(o[2], -2, 1);
  ExpectPoint(o[3], -1, 1);
  EXPECT_DOUBLE_EQ(s.GetBox().Left, -2);
  s.SetExtrusion({0, 0, 1});
  s.Loaded(&c);
  EXPECT_FALSE(s.HasCache());

  TciDXFVertex v;
  EXPECT_EQ(v.GetPolyFaceIndex(1), -1);
  v.SetPolyFaceIndex(3, 7);
  EXPECT_EQ(v.GetPolyFaceIndex(1), 0);
  EXPECT_EQ(v.GetPolyFaceIndex(3), 7);
  v.SetBulge(0.5);
  v.SetStartWidth(1);
  v.SetIs3DVertex(true);
  EXPECT_EQ(v.GetBulge(), 0);
  EXPECT_EQ(v.GetStartWidth(), 0);
  v.SetBulge(0.5);
  EXPECT_FALSE(v.HasBulge());
  v.SetFlags(128);
  EXPECT_TRUE(v.IsPolyfaceMeshVertex());
  v.SetFlags(128 | 16);
  EXPECT_FALSE(v.IsPolyfaceMeshVertex());
  EXPECT_TRUE(v.IsSplineFrameControlPoint());
}

double DegreesOf(const TFPoint& p, const TFPoint& c) {
  return std::atan2(p.Y - c.Y, p.X - c.X) * 180 / M_PI;
}

TEST(Model, ArcSamplingLengthsAndHeights) {
  TciDXFConverter c;
  c.CircleParts = 4;
  struct Case { double start, end, firstDeg, lastDeg; };
  for (const Case& k : {Case{350, 10, -10, 10}, Case{200, 100, -160, 100}, Case{0, 90, 0, 90},
                        Case{30, 30, 30, 30}}) {
    TciDXFArc a;
    a.Point = {5, 5, 0};
    a.SetRadius(2);
    a.StartAngle = k.start;
    a.EndAngle = k.end;
    a.Loaded(&c);
    ASSERT_EQ(a.PolyPoints.size(), 5u);
    EXPECT_NEAR(DegreesOf(a.PolyPoints.front(), a.Point), k.firstDeg, 1e-9) << k.start;
    EXPECT_NEAR(DegreesOf(a.PolyPoints.back(), a.Point), k.lastDeg, 1e-9) << k.start;
    EXPECT_EQ(a.GetClosed(), k.start == k.end);
  }
  TciDXFArc a;
  a.SetRadius(2);
  a.SetRadius(0);  // refused
  EXPECT_EQ(a.GetRadius(), 2);
  a.StartAngle = 350;
  a.EndAngle = 10;
  EXPECT_NEAR(a.GetLength(), 2 * 20 * M_PI / 180, 1e-12);
  EXPECT_NEAR(a.GetHeight(), 2 - 2 * std::cos(10 * M_PI / 180), 1e-12);  // measured at 0 degrees
  TciDXFArc same;
  same.SetRadius(1);
  same.StartAngle = same.EndAngle = 30;
  same.Loaded(&c);
  for (const TFPoint& p : same.PolyPoints) ExpectPoint(p, same.PolyPoints[0].X, same.PolyPoints[0].Y);

  // Half circle of radius 1 made 2 high over the same chord: the circle
  // through (1,0), (-1,0) and a point 2 off the chord has radius 1.25.
  TciDXFArc h;
  h.SetRadius(1);
  h.StartAngle = 0;
  h.EndAngle = 180;
  EXPECT_NEAR(h.GetHeight(), 1, 1e-12);
  h.SetHeight(2);
  EXPECT_NEAR(h.GetRadius(), 1.25, 1e-9);
  EXPECT_NEAR(h.GetHeight(), 2, 1e-9);
  EXPECT_NEAR(std::fabs(h.Point.Y), 0.75, 1e-9);
  TciDXFCircle circle;
  circle.SetRadius(3);
  EXPECT_NEAR(circle.GetArea(), 9 * M_PI, 1e-12);
  EXPECT_NEAR(circle.GetLength(), 6 * M_PI, 1e-12);
}

// Circles, arcs and ellipses copy the common properties, point, extrusion
// and thickness, and each level's own values only from a source of that
// level: an arc copied from a circle keeps its angles.
TEST(Model, CirclesArcsAndEllipsesCopyTheirOwnLevels) {
  TciDXFEllipse e;
  e.Point = {1, 2, 0};
  e.SetExtrusion({0, 0, -1});
  e.ZThick = 4;
  e.RadPt = {0, 2, 0};
  e.Ratio = 0.5;
  e.StartAngle = 30;
  e.EndAngle = 120;
  e.InWorldCoords = false;
  e.SetColorCAD(MakeColorCAD(acIndexColor, 4));
  e.SetLineTypeScale(2);
  TciDXFEllipse copy;
  copy.AssignEntity(e);
  EXPECT_DOUBLE_EQ(copy.Point.Y, 2);
  EXPECT_DOUBLE_EQ(copy.GetExtrusion().Z, -1);
  EXPECT_DOUBLE_EQ(copy.ZThick, 4);
  EXPECT_DOUBLE_EQ(copy.RadPt.Y, 2);
  EXPECT_DOUBLE_EQ(copy.Ratio, 0.5);
  EXPECT_DOUBLE_EQ(copy.StartAngle, 30);
  EXPECT_DOUBLE_EQ(copy.EndAngle, 120);
  EXPECT_FALSE(copy.InWorldCoords);
  EXPECT_EQ(copy.GetColorCAD().Color, 4u);
  EXPECT_DOUBLE_EQ(copy.GetLineTypeScale(), 2);

  TciDXFCircle circle;
  circle.SetRadius(3);
  circle.Point = {5, 5, 0};
  TciDXFArc arc;
  arc.StartAngle = 10;
  arc.EndAngle = 50;
  arc.AssignEntity(circle);
  EXPECT_DOUBLE_EQ(arc.GetRadius(), 3);
  EXPECT_DOUBLE_EQ(arc.Point.X, 5);
  EXPECT_DOUBLE_EQ(arc.StartAngle, 10) << "a circle has no angles to give";
  EXPECT_FALSE(arc.IsExtruded());
  TciDXFConverter conv;
  arc.Loaded(&conv);
  EXPECT_NEAR(arc.GetStartingPoint().X, 5 + 3 * std::cos(10 * M_PI / 180), 1e-9);
}

TEST(Model, EllipsesAndTheArcPrimitive) {
  TciDXFConverter c;
  c.CircleParts = 8;
  TciDXFEllipse e;
  e.RadPt = {0, 2, 0};
  e.Ratio = 0.5;
  EXPECT_EQ(e.GetAxisAngle(), 90);
  e.Loaded(&c);
  TFRect b = e.GetBox();
  EXPECT_NEAR(b.Top, 2, 1e-9);
  EXPECT_NEAR(b.Bottom, -2, 1e-9);
  EXPECT_NEAR(b.Left, -1, 1e-9);
  EXPECT_NEAR(b.Right, 1, 1e-9);
  e.SetAxisAngle(-90);  // reduced to 270, the length kept
  ExpectPoint(e.RadPt, 0, -2);
  e.RadPt = {0, -2, 0};
  EXPECT_EQ(e.GetAxisAngle(), 270);  // straight down: 270, not -90
  e.RadPt = {-1, -1, 0};
  EXPECT_DOUBLE_EQ(e.GetAxisAngle(), -135);

  TciDXFEllipse part;
  part.RadPt = {4, 0, 0};
  part.Ratio = 0.5;
  part.StartAngle = 30;
  part.EndAngle = 500;  // sampled from 30 to 390
  part.Loaded(&c);
  ASSERT_EQ(part.PolyPoints.size(), 9u);
  ExpectPoint(part.PolyPoints.front(), 4 * std::cos(M_PI / 6), 2 * std::sin(M_PI / 6));
  ExpectPoint(part.PolyPoints.back(), part.PolyPoints.front().X, part.PolyPoints.front().Y);
  ExpectPoint(part.PolyPoints[3], 4 * std::cos(M_PI / 6 + 3 * M_PI / 4),
              2 * std::sin(M_PI / 6 + 3 * M_PI / 4));

  TciDXFArc circle;  // a full-turn arc: the circle of radius 2 at (1, 1)
  circle.Point = {1, 1, 0};
  circle.SetRadius(2);
  circle.StartAngle = 0;
  circle.EndAngle = 90;
  circle.Loaded(&c);
  TciCADIterate it;
  TciEntArcParams p = EntArc(&circle, it);
  ASSERT_TRUE(p.Valid);
  EXPECT_DOUBLE_EQ(p.Box.Left, -1);
  EXPECT_DOUBLE_EQ(p.Box.Top, 3);
  EXPECT_DOUBLE_EQ(p.Box.Right, 3);
  EXPECT_DOUBLE_EQ(p.Box.Bottom, -1);
  EXPECT_DOUBLE_EQ(p.RadiusX, 2);
  EXPECT_DOUBLE_EQ(p.RadiusY, 2);
  ExpectPoint(p.StartPoint, 3, 1);
  ExpectPoint(p.EndPoint, 1, 3);
  EXPECT_NEAR(p.StartAngle, 0, 1e-12);
  EXPECT_NEAR(p.EndAngle, M_PI / 2, 1e-12);
  TciCADIterate mirror;
  mirror.Matrix.M[1][1] = -1;
  TciEntArcParams q = EntArc(&circle, mirror);
  ASSERT_TRUE(q.Valid);
  ExpectPoint(q.StartPoint, 1, -3);  // exchanged: the mirror reverses the turn
  ExpectPoint(q.EndPoint, 3, -1);
  TciDXFEllipse tilted;
  tilted.RadPt = {1, 1, 0};
  tilted.Loaded(&c);
  EXPECT_FALSE(EntArc(&tilted, it).Valid);
  circle.SetExtrusion({0, 0, -1});
  EXPECT_FALSE(EntArc(&circle, it).Valid);
}

// A block holding lines with the given handles.
std::vector<uint64_t> SortedHandles(const std::vector<uint64_t>& handles,
                                    const std::vector<std::pair<uint64_t, uint64_t>>& pairs,
                                    std::vector<uint64_t>* after = nullptr) {
  TciDXFBlock b;
  std::vector<TciDXFEntity*> made;
  for (uint64_t h : handles) {
    auto* l = new TciDXFLine;
    l->SetHandle(h);
    b.AddEntity(l);
    made.push_back(l);
  }
  TciDXFSortEntsTable t;
  for (auto [e, s] : pairs) t.AddPair(e, s);
  EXPECT_TRUE(t.SortEntities(&b));
  std::vector<uint64_t> order;
  for (int i = 0; i < b.GetCount(); ++i)
    order.push_back(std::size_t(std::find(made.begin(), made.end(), b.GetEntity(i)) - made.begin()));
  if (after)
    for (int i = 0; i < b.GetCount(); ++i) after->push_back(b.GetEntity(i)->GetHandle());
  return order;  // indexes into `handles`
}

TEST(Model, DrawOrderTables) {
  const uint64_t big = 10 + 5000000;
  struct Case {
    const char* what;
    std::vector<uint64_t> handles;
    std::vector<std::pair<uint64_t, uint64_t>> pairs;
    std::vector<uint64_t> order;  // indexes of `handles`
  };
  const Case cases[] = {
      {"swap first and last", {10, 11, 12}, {{10, 12}, {12, 10}}, {2, 1, 0}},
      {"onto an occupied place", {10, 11, 12}, {{10, 11}}, {1, 0, 2}},
      {"wide range, handle swapping", {10, 11, 12, big}, {{10, 12}, {12, 10}}, {2, 1, 0, 3}},
      {"no pairs", {12, 10, 11}, {}, {0, 1, 2}},
      {"pair of an absent entity", {10, 11, 12}, {{40, 10}}, {0, 1, 2}},
      {"skipped pair", {10, 11, 12}, {{0, 10}}, {0, 1, 2}},
      {"one entity moved twice", {10, 11, 12}, {{10, 11}, {10, 12}}, {1, 0, 2}},
      {"onto itself", {10, 11, 12}, {{11, 11}}, {0, 1, 2}},
      {"two entities of one handle", {10, 11, 10}, {{11, 10}}, {2, 1, 0}},
  };
  for (const Case& k : cases) {
    std::vector<uint64_t> after;
    EXPECT_EQ(SortedHandles(k.handles, k.pairs, &after), k.order) << k.what;
    std::vector<uint64_t> own;  // every entity keeps its own handle
    for (uint64_t i : k.order) own.push_back(k.handles[std::size_t(i)]);
    EXPECT_EQ(after, own) << k.what;
  }
  TciDXFSortEntsTable t;
  TciDXFLine lone;
  EXPECT_FALSE(t.SortEntities(&lone));
  EXPECT_EQ(CompareHandles(5, 5), 0);
  EXPECT_EQ(CompareHandles(UINT64_MAX, 1), -1);  // unsigned
}

TEST(Model, DepthSortOfTheModelSpace) {
  TciDXFConverter c;
  TciDXFLine* high = AddLine(Model(c), {0, 0, 5}, {1, 0, 5});
  TciDXFLine* low = AddLine(Model(c), {0, 0, -1}, {1, 0, -1});
  TciDXFLine* mid = AddLine(Model(c), {0, 0, 0}, {1, 0, 2});
  EXPECT_TRUE(c.SortEntitiesInZDepth());
  EXPECT_EQ(Model(c)->GetEntity(0), low);
  EXPECT_EQ(Model(c)->GetEntity(1), mid);
  EXPECT_EQ(Model(c)->GetEntity(2), high);
  TciDXFConverter flat;
  AddLine(Model(flat), {0, 0, 0}, {1, 0, 0});
  AddLine(Model(flat), {5, 0, 1e-7}, {1, 0, 0});
  EXPECT_FALSE(flat.SortEntitiesInZDepth());
}

// An insert that notes whether its block was complete when it loaded.
class ProbeInsert : public TciDXFInsert {
 public:
  bool blockWasLoaded = false;
  void LoadedInternal(TciDXFConverter* conv) override {
    TciDXFInsert::LoadedInternal(conv);
    blockWasLoaded = GetBlock() && GetBlock()->IsLoaded;
  }
};

TEST(Model, ReaderCycleLinksThenLoadsBlocksBeforeTheirInserts) {
  TciDXFConverter c;
  c.SetLoading(true);
  EXPECT_EQ(c.Status, stLoading);
  // As a reader meets them: layers out of handle order, a block using a
  // block defined after it, inserts naming their blocks.
  TciDXFLayer* late = c.LayerByName("LATE");
  late->SetHandle(0x500);
  TciDXFLayer* early = c.LayerByName("EARLY");
  early->SetHandle(0x400);
  TciDXFBlock* a = c.AddBlock("A");
  auto* probe = new ProbeInsert;
  probe->SetBlockName("B");
  a->AddEntity(probe);
  TciDXFBlock* b = c.AddBlock("B");
  auto* circle = new TciDXFCircle;
  circle->SetRadius(1);
  b->AddEntity(circle);
  auto* top = new ProbeInsert;
  top->SetBlockName("A");
  Model(c)->AddEntity(top);
  auto* missing = new TciDXFInsert;
  missing->SetBlockName("NOWHERE");
  Model(c)->AddEntity(missing);

  c.LinkDataBase();
  EXPECT_EQ(probe->GetBlock(), b);
  EXPECT_EQ(top->GetBlock(), a);
  EXPECT_EQ(missing->GetBlock(), nullptr);
  TciDXFTable* layers = c.Table("LAYER", false);
  EXPECT_EQ(layers->GetEntity(0), early);  // sorted by handle after linking
  EXPECT_EQ(layers->GetEntity(1), late);

  c.LoadDataBase();
  c.SetLoading(false);
  EXPECT_EQ(c.Status, stDefault);
  EXPECT_TRUE(probe->blockWasLoaded);
  EXPECT_TRUE(top->blockWasLoaded);
  EXPECT_TRUE(a->IsLoaded);
  EXPECT_GT(c.LoadedCount(), 0);
  EXPECT_FALSE(circle->PolyPoints.empty());
  for (const char* n : {"BYLAYER", "BYBLOCK", "CONTINUOUS"}) EXPECT_NE(c.LTypeByName(n), nullptr) << n;
  EXPECT_EQ(early->GetLineType(), c.LTypeByName("CONTINUOUS"));
  // Every entity got a handle, and no two share one.
  std::vector<uint64_t> handles;
  c.IterateEntitiesInBlocks([&](TciDXFEntity* e) { handles.push_back(e->GetHandle()); return false; });
  EXPECT_EQ(handles.size(), 4u);
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
  EXPECT_NE(handles.front(), 0u);

  c.SetNumberOfPartsInCircle(8);
  EXPECT_EQ(circle->PolyPoints.size(), 9u);
  c.SetNumberOfPartsInCircle(0);
  EXPECT_EQ(c.CircleParts, GetNumberOfCircleParts());
  EXPECT_EQ(circle->PolyPoints.size(), std::size_t(GetNumberOfCircleParts()) + 1);
  EXPECT_EQ(c.IterateEntitiesInBlocks([&](TciDXFEntity* e) { return e == circle; }), true);
}

TEST(Model, InsertPlacementAndTheRecordAroundNestedInserts) {
  TciDXFInsert i;
  i.SetExtrusion({0, 0, 0});
  EXPECT_EQ(i.GetExtrusion().Z, 1);
  i.SetAngle(370);
  EXPECT_DOUBLE_EQ(i.Angle, 10);
  i.SetAngle(1e12);  // out of range: kept
  EXPECT_DOUBLE_EQ(i.Angle, 10);

  // Seen from below, an insert at (3, 0) lands at (-3, 0) and mirrors X.
  TciDXFConverter c;
  TciDXFBlock* blk = c.AddBlock("P");
  TciDXFLine* l = AddLine(blk, {1, 0, 0}, {1, 1, 0});
  TciDXFInsert* below = AddInsert(Model(c), blk, {3, 0, 0});
  below->SetExtrusion({0, 0, -1});
  std::vector<Visit> v = Walk(c);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].Entity, l);
  ExpectPoint(v[0].P1, -4, 0);
  ExpectPoint(v[0].P2, -4, 1);

  // The record after an inner insert is the one before it.
  TciDXFLine* after = nullptr;
  NestedModel m(nullptr, [&after](TciDXFBlock* b) { after = AddLine(b, {5, 0, 0}, {6, 0, 0}); });
  m.inner->SetColorCAD(MakeColorCAD(acIndexColor, 4));
  TciCADIterate rec;
  m.c.Params = &rec;
  m.c.ExpandInserts = true;
  TciCADIterate atBefore, atAfter;
  m.c.GetLayout(0)->Iterate(&m.c, [&](TciDXFEntity* e) {
    if (e == m.inB) atBefore = rec;
    if (e == after) atAfter = rec;
    return 0;
  }, nullptr);
  EXPECT_EQ(atAfter.Insert, m.outer);
  EXPECT_EQ(atAfter.Insert, atBefore.Insert);
  EXPECT_EQ(atAfter.Color, atBefore.Color);
  EXPECT_EQ(atAfter.Lines, atBefore.Lines);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(atAfter.Matrix.M[r][k], atBefore.Matrix.M[r][k]);
      EXPECT_EQ(atAfter.XMat.M[r][k], atBefore.XMat.M[r][k]);
    }
  // And the walk leaves the caller's record as the layout set it.
  EXPECT_EQ(rec.Insert, nullptr);
  EXPECT_EQ(rec.Color, clCADByLayer);
}

TEST(Model, BuiltInSimpleLineTypes) {
  TciDXFConverter c;
  EXPECT_EQ(GenerateLineTypes(&c), 8);
  EXPECT_EQ(GenerateLineTypes(&c), 0);  // every name is there already
  struct Case { const char* name; std::vector<double> dashes; uint8_t style; };
  const Case cases[] = {
      {"CONTINUOUS", {}, 0},
      {"CENTER", {1.25, -0.25, 0.25, -0.25}, 1},  // 0.25/1.25 = 0.2: a dash, third 0.2 > 0.125
      {"ISO dash", {1.2, -0.3}, 1},
      {"ISO dot", {0, -0.3}, 2},
      {"ISO dash dot", {1.2, -0.3, 0, -0.3}, 3},
      {"ISO dash double-dot", {1.2, -0.3, 0, -0.3, 0, -0.3}, 3},
      {"ISO dash triple-dot", {1.2, -0.3, 0, -0.3, 0, -0.3, 0, -0.3}, 3},
      {"ISO dash long gaps", {1.2, -1.8}, 2},
  };
  for (const Case& k : cases) {
    TciDXFLineType* lt = c.LTypeByName(k.name);
    ASSERT_NE(lt, nullptr) << k.name;
    EXPECT_EQ(lt->GetLines()->Elements, k.dashes) << k.name;
    TciDXFLine l;
    l.SetLineType(lt);
    EXPECT_EQ(EntStyle(&l), k.style) << k.name;
  }
  EXPECT_EQ(GenerateLineTypesEx(&c, "X_", false), 8);
  EXPECT_NE(c.LTypeByName("X_CONTINUOUS"), nullptr);
  EXPECT_NE(c.LTypeByName("X_ISO dash long gaps"), nullptr);
  EXPECT_EQ(c.Table("LTYPE", false)->GetCount(), 16);
}

// The uniform argument marks the simple patterns it makes, and only them;
// the complex form of the short call adds the complex types under their
// plain names.
TEST(Model, BuiltInLineTypesUniformAndComplexForms) {
  TciDXFConverter c;
  EXPECT_EQ(GenerateLineTypesEx(&c, "U_", false, true), 8);
  EXPECT_EQ(GenerateLineTypesEx(&c, "F_", false, false), 8);
  for (const char* name : {"CENTER", "ISO dash", "ISO dot", "ISO dash long gaps"}) {
    EXPECT_TRUE(c.LTypeByName(std::string("U_") + name)->GetLines()->Uniform) << name;
    EXPECT_FALSE(c.LTypeByName(std::string("F_") + name)->GetLines()->Uniform) << name;
  }
  // An existing type keeps its flag.
  EXPECT_EQ(GenerateLineTypesEx(&c, "U_", false, false), 0);
  EXPECT_TRUE(c.LTypeByName("U_ISO dash")->GetLines()->Uniform);
  TciDXFConverter d;
  EXPECT_EQ(GenerateLineTypes(&d, true), 8 + 18);
  EXPECT_EQ(GenerateLineTypes(&d, true), 0);
  EXPECT_NE(d.LTypeByName("ISO dash"), nullptr);
  EXPECT_FALSE(d.LTypeByName("ISO dash")->GetLines()->Uniform);
  EXPECT_FALSE(d.LTypeByName("BETON")->GetLines()->Uniform);
  EXPECT_EQ(d.LTypeByName("BETON")->GetLines()->Marks.size(), 1u);
  TciDXFConverter e;
  EXPECT_EQ(GenerateLineTypes(&e), 8);
  EXPECT_EQ(e.LTypeByName("BETON"), nullptr);
}

TEST(Model, BuiltInComplexLineTypesPlaceShapesOfTheShapeFile) {
  TciDXFConverter c;
  EXPECT_EQ(GenerateLineTypesEx(&c, "X_", true), 8 + 18);
  EXPECT_EQ(GenerateLineTypesEx(&c, "X_", true), 0);  // every name is there already
  // The simple ones take the prefix, the complex ones keep their names.
  EXPECT_NE(c.LTypeByName("X_CONTINUOUS"), nullptr);
  EXPECT_EQ(c.LTypeByName("CONTINUOUS"), nullptr);
  for (const char* name : {"BETON", "DEREV", "ELcable", "VELcable", "TFcable", "KAMEN", "KAMDER", "KAMSET",
                           "KOLPROV", "MET", "METSET", "OTKOS", "SETKA", "OBR", "STRELA", "STRELA10",
                           "LVoltageTL", "HVoltageTL"})
    EXPECT_NE(c.LTypeByName(name), nullptr) << name;
  EXPECT_TRUE(c.LTypeByName("X_CONTINUOUS")->GetLines()->IsSolid());
  EXPECT_TRUE(c.LTypeByName("X_CONTINUOUS")->GetLines()->Marks.empty());
  // One shape style of the program's shape file, found again by the
  // second call.
  TciDXFStyle* style = c.StyleByPrimaryFont("ciShapes.shx");
  ASSERT_NE(style, nullptr);
  EXPECT_TRUE(style->IsShapeFile());
  int shapeStyles = 0;
  TciDXFTable* styles = c.Table("STYLE", false);
  for (int i = 0; i < styles->GetCount(); ++i)
    if (auto* st = dynamic_cast<TciDXFStyle*>(styles->GetEntity(i)); st && st->GetPrimaryFont() == "ciShapes.shx")
      ++shapeStyles;
  EXPECT_EQ(shapeStyles, 1);
  // "BETON": 120; S 2 (5, -18.05, -10, 0, -0.01); -0.1, each length times 0.03.
  const TciLines* beton = c.LTypeByName("BETON")->GetLines();
  ASSERT_EQ(beton->Elements.size(), 3u);
  EXPECT_NEAR(beton->Elements[0], 3.6, 1e-12);
  EXPECT_NEAR(beton->Elements[1], -0.0003, 1e-12);
  EXPECT_NEAR(beton->Elements[2], -0.003, 1e-12);
  ASSERT_EQ(beton->Marks.size(), 1u);
  const TciLines::TMark& m = beton->Marks[0];
  EXPECT_EQ(m.Index, 1u);
  EXPECT_EQ(m.Flags, 4);
  EXPECT_EQ(m.ShapeNumber, 2);
  EXPECT_NEAR(m.Scale, 0.15, 1e-12);
  EXPECT_NEAR(m.XOffset, -0.5415, 1e-12);
  EXPECT_NEAR(m.YOffset, -0.3, 1e-12);
  EXPECT_EQ(m.Rotation, 0);
  EXPECT_EQ(m.StyleHandle, style->GetHandle());
  // "HVoltageTL": four shapes, each its own element, rotations unchanged.
  const TciLines* hv = c.LTypeByName("HVoltageTL")->GetLines();
  ASSERT_EQ(hv->Elements.size(), 4u);
  ASSERT_EQ(hv->Marks.size(), 4u);
  EXPECT_NEAR(hv->Elements[2], 1483.333 * 0.03, 1e-9);
  EXPECT_EQ(hv->Marks[2].Index, 2u);
  EXPECT_EQ(hv->Marks[2].Rotation, 270);
  // A drawing with a shape style of that file already gets no second one.
  TciDXFConverter d;
  GenerateLineTypesEx(&d, "", true);
  TciDXFConverter e;
  auto* own = new TciDXFStyle;
  own->SetName("SHAPES");
  own->SetFlags(1);
  own->SetPrimaryFont("ciShapes.shx");
  e.Table("STYLE", true)->AddEntity(own);
  e.Loads(own);
  const int before = e.Table("STYLE", false)->GetCount();
  GenerateLineTypesEx(&e, "", true);
  EXPECT_EQ(e.Table("STYLE", false)->GetCount(), before);
  EXPECT_EQ(e.LTypeByName("MET")->GetLines()->Marks[0].StyleHandle, own->GetHandle());
}

TEST(Model, SavedHandleSlots) {
  TciDXFConverter c;
  TciDXFLine line;
  c.SaveHandle("h@5", &line);
  ASSERT_NE(line.GetHandle(), 0u);
  EXPECT_EQ(c.RestoreHandle("@5"), line.GetHandle());
  struct Case { const char* text; uint64_t handle; };
  for (const Case& k : {Case{"@6", 0}, Case{"@250", 0}, Case{"$1F", 0x1F}, Case{"42", 42},
                        Case{"x", 0}, Case{"", 0}})
    EXPECT_EQ(c.RestoreHandle(k.text), k.handle) << k.text;
  TciDXFLine other;
  c.SaveHandle("@250", &other);  // no such slot: ignored
  EXPECT_EQ(other.GetHandle(), 0u);

  // Read from XML: the entity gets a fresh handle that slot 3 keeps.
  NestedModel m;
  std::string xml = m.c.SaveToXML();
  std::size_t at = xml.find("<cstLine", xml.find("Name=\"C\""));
  std::size_t h = xml.find(" Handle=", at);
  xml.replace(h, xml.find(' ', h + 1) - h, " HandleSave=\"@3\"");
  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(xml, &report));
  EXPECT_EQ(report.GetChildNodeCount(), 0);
  TciDXFEntity* l = back.BlockByName("C")->GetEntity(0);
  ASSERT_NE(l, nullptr);
  EXPECT_NE(l->GetHandle(), 0u);
  EXPECT_EQ(back.RestoreHandle("@3"), l->GetHandle());
}

TEST(Model, DuplicateAndMissingHandlesAreRenumbered) {
  NestedModel m;
  uint64_t seed = m.c.HandleSeed();
  m.inC->SetHandle(m.inB->GetHandle());  // two lines share a handle
  auto* fresh = new TciDXFLine;          // never registered: no handle
  m.C->IsLoaded = false;                 // opened again to take it unloaded
  ASSERT_GE(m.C->AddEntity(fresh), 0);
  std::vector<std::string> report;
  EXPECT_EQ(m.c.CheckEqualHandles(&report), 2);
  ASSERT_EQ(report.size(), 2u);
  // Blocks are walked in their order: C (holding inC and fresh) comes
  // before B, so inB, met second, is the one renumbered.
  char want[64];
  std::snprintf(want, sizeof want, "TciDXFLine(LINE) $%llX = $%llX",
                static_cast<unsigned long long>(m.inC->GetHandle()),
                static_cast<unsigned long long>(seed + 2));
  EXPECT_EQ(report[1], want);
  std::snprintf(want, sizeof want, "TciDXFLine(LINE) $0 = $%llX",
                static_cast<unsigned long long>(seed + 1));
  EXPECT_EQ(report[0], want);
  EXPECT_EQ(m.inB->GetHandle(), seed + 2);
  EXPECT_EQ(fresh->GetHandle(), seed + 1);
  EXPECT_EQ(m.c.CheckEqualHandles(nullptr), 0);  // nothing left to do
}

// The entity's own flags, cap and join of an object entity.
TEST(ObjectEntity, VisibilityScaledWeightCapAndJoin) {
  TciDXFLine line;
  line.SetFlags(0x81);  // the kind's own flags stay apart
  line.SetLineWeightScaled(true);
  line.SetVisibility(false);
  EXPECT_FALSE(line.GetVisibility());
  EXPECT_EQ(line.GetEntityFlags(), 0x90u);
  EXPECT_EQ(line.GetFlags(), 0x81);
  line.SetVisibility(true);
  EXPECT_TRUE(line.GetVisibility());
  EXPECT_TRUE(line.GetLineWeightScaled());
  EXPECT_EQ(line.GetEntityFlags(), 0x10u);

  EXPECT_EQ(line.GetCapJoin(), 0);
  line.SetLineCap(0x200);
  line.SetLineJoin(0x1000);
  EXPECT_EQ(line.GetCapJoin(), 0x1200);
  EXPECT_EQ(line.GetLineCap(), 0x200u);
  EXPECT_EQ(line.GetLineJoin(), 0x1000u);
  line.SetLineCap(0xF1FF);  // only bits 8 to 11 are the cap's
  EXPECT_EQ(line.GetCapJoin(), 0x1100);

  TciDXFLine copy;
  copy.AssignCommonProperties(line);
  EXPECT_EQ(copy.GetCapJoin(), 0x1100);
  EXPECT_EQ(copy.GetEntityFlags(), 0x10u);
  EXPECT_EQ(copy.GetFlags(), 0x81);
}

// An entity attached to a drawing that numbers entities without a handle
// waits in its list; moved to another drawing or detached, it leaves the
// list; one that has a handle, or a drawing without such a list, makes no
// waiting.
TEST(ObjectEntity, SetConverterLeavesAndJoinsTheListWaitingForHandles) {
  TciDXFConverter numbering(true), plain;
  ASSERT_TRUE(numbering.Map().HasGeneratedList());
  ASSERT_FALSE(plain.Map().HasGeneratedList());
  TciDXFLine waits, moved, detached, numbered, elsewhere;
  numbered.SetHandle(0x77);
  for (TciDXFLine* l : {&waits, &moved, &detached, &numbered}) l->SetConverter(&numbering);
  moved.SetConverter(&plain);
  detached.SetConverter(nullptr);
  elsewhere.SetConverter(&plain);
  EXPECT_EQ(moved.GetConverter(), &plain);
  waits.SetConverter(&numbering);  // unchanged: still waits once
  const uint64_t seed = numbering.HandleSeed();
  numbering.FreeEntitiesWithGeneratedHandles();
  EXPECT_EQ(waits.GetHandle(), seed + 1);
  EXPECT_EQ(numbering.HandleSeed(), seed + 1) << "one handle given";
  EXPECT_EQ(numbered.GetHandle(), 0x77u);
  for (TciDXFLine* l : {&moved, &detached, &elsewhere}) EXPECT_EQ(l->GetHandle(), 0u);
  EXPECT_FALSE(plain.Map().HasGeneratedList()) << "no list made by attaching";
}

// The added-entities group: only where the kind keeps one, by reference to
// the children that have a handle or cannot have one, filled once.
TEST(ObjectEntity, AddedEntitiesGroup) {
  TciDXFLine plain;
  EXPECT_FALSE(plain.GroupFill(nullptr));  // no group
  EXPECT_FALSE(plain.GroupCreate(nullptr));
  EXPECT_EQ(plain.GroupGet(), nullptr);

  TciDXFProxy proxy;
  auto* kept = new TciDXFLine;
  kept->SetHandle(0x2A);
  auto* waiting = new TciDXFLine;  // may have a handle and has none yet
  auto* flat = new TciFlatPoly;    // cannot have one
  for (TciDXFEntity* e : std::initializer_list<TciDXFEntity*>{kept, waiting, flat})
    ASSERT_GE(proxy.AddEntity(e), 0);
  ASSERT_TRUE(proxy.GroupCreate(nullptr));
  TciDXFGroup* group = proxy.GroupGet();
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetCount(), 2);
  EXPECT_EQ(group->GetEntity(0), kept);
  EXPECT_EQ(group->GetEntity(1), flat);
  EXPECT_EQ(kept->GetOwner(), &proxy);  // referred to, not taken

  waiting->SetHandle(0x2B);
  EXPECT_TRUE(proxy.GroupFill(nullptr));  // already filled: nothing added
  EXPECT_EQ(group->GetCount(), 2);
  ASSERT_TRUE(proxy.GroupCreate(nullptr));  // a new group sees it
  EXPECT_EQ(proxy.GroupGet()->GetCount(), 3);

  proxy.GroupClear();
  EXPECT_EQ(proxy.GroupGet(), nullptr);
  ASSERT_EQ(proxy.GetCount(), 3);  // the children stay the proxy's
  EXPECT_EQ(proxy.GetEntity(0), kept);
  EXPECT_EQ(kept->GetHandle(), 0x2Au);

  TciDXFProxy empty;
  EXPECT_FALSE(empty.GroupCreate(nullptr));
  EXPECT_NE(empty.GroupGet(), nullptr);  // made, but nothing in it
}


TEST(ConverterLoadSteps, LoadsGroupGivesHandlesThenLoadsEachChild) {
  TciDXFConverter conv;
  TciDXFBlock* block = conv.AddBlock("PARTS");
  auto* a = new TciDXFLine;
  a->Point = {0, 0, 0};
  a->Point1 = {4, 3, 0};
  auto* b = new TciDXFLine;
  b->Point = {1, 1, 0};
  b->Point1 = {2, 9, 0};
  block->AddEntity(a);
  block->AddEntity(b);
  const int before = conv.LoadedCount();
  EXPECT_EQ(LoadsGroup(&conv, block), 2);
  EXPECT_EQ(conv.LoadedCount(), before + 2) << "the loaded entities count for progress";
  EXPECT_NE(a->GetHandle(), 0u);
  EXPECT_NE(b->GetHandle(), 0u);
  EXPECT_NE(a->GetHandle(), b->GetHandle());
  EXPECT_DOUBLE_EQ(b->GetBox().Top, 9) << "the child's own load step ran";
  EXPECT_EQ(LoadsGroup(&conv, nullptr), 0);
  EXPECT_EQ(LoadsGroup(nullptr, block), 0);
}

TEST(ConverterLoadSteps, LoadsByClassesReloadsTheClassAndItsDescendantsOnly) {
  TciDXFConverter conv;
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  TciDXFBlock* inner = conv.AddBlock("INNER");
  auto* circle = new TciDXFCircle;
  auto* arc = new TciDXFArc;  // an arc is a circle
  model->AddEntity(circle);
  inner->AddEntity(arc);  // any block is searched
  for (TciDXFCircle* c : {circle, static_cast<TciDXFCircle*>(arc)}) {
    c->SetRadius(1);
    c->Loaded(&conv);
    c->SetRadius(5);
  }
  LoadsByClasses(&conv, {TciDXFArc::StaticClass()});
  EXPECT_NEAR(arc->GetBox().Right, 5, 1e-9);
  EXPECT_DOUBLE_EQ(circle->GetBox().Right, 1) << "a circle is no arc: not loaded again";
  LoadsByClasses(&conv, {TciDXFLine::StaticClass(), TciDXFCircle::StaticClass()});
  EXPECT_DOUBLE_EQ(circle->GetBox().Right, 5);
}

TEST(ConverterLoadSteps, ReInitBlockByEntitiesResolvesInsertsOnly) {
  TciDXFConverter conv;
  TciDXFBlock* door = conv.AddBlock("DOOR");
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  auto* insert = new TciDXFInsert;
  insert->SetBlockName("DOOR");
  model->AddEntity(insert);
  TciDXFLine* line = AddLine(model, {0, 0, 0}, {1, 0, 0});
  auto* lost = new TciDXFInsert;
  lost->SetBlockName("NOWHERE");
  model->AddEntity(lost);

  struct Case {
    const char* what;
    std::vector<TciDXFEntity*> list;
    bool answer;
  } cases[] = {
      {"a line is no insert", {line}, false},
      {"an insert of a missing block", {lost}, false},
      {"an insert of a block there", {insert}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ReInitBlockByEntities(&conv, &c.list), c.answer) << c.what;
  EXPECT_EQ(insert->GetBlock(), door);
  EXPECT_EQ(lost->GetBlock(), nullptr);
  // Without a list every block is walked.
  EXPECT_TRUE(ReInitBlockByEntities(&conv, nullptr));
}

// A group's children added to another are copies: new objects of their
// classes with their values, loaded; the source keeps its own.
TEST(ConverterLoadSteps, AddEntitiesAddsCopiesOfTheChildren) {
  TciDXFConverter conv;
  TciDXFBlock* source = conv.AddBlock("SOURCE");
  TciDXFBlock* dest = conv.AddBlock("DEST");
  TciDXFLine* line = AddLine(source, {0, 0, 0}, {4, 3, 0});
  auto* text = new TciDXFText;
  text->Text = "A-1";
  text->Point = {2, 5, 0};
  text->Height = 2.5;
  ASSERT_GE(source->AddEntity(text), 0);
  conv.Loads(text);

  EXPECT_EQ(AddEntities(dest, source, nullptr), 2);
  ASSERT_EQ(source->GetCount(), 2) << "the source keeps its children";
  EXPECT_EQ(source->GetEntity(0), line);
  ASSERT_EQ(dest->GetCount(), 2);
  auto* l = dynamic_cast<TciDXFLine*>(dest->GetEntity(0));
  auto* t = dynamic_cast<TciDXFText*>(dest->GetEntity(1));
  ASSERT_TRUE(l && t);
  EXPECT_NE(l, line);
  EXPECT_NE(t, text);
  EXPECT_EQ(l->GetOwner(), dest);
  EXPECT_DOUBLE_EQ(l->Point1.X, 4);
  EXPECT_DOUBLE_EQ(l->Point1.Y, 3);
  EXPECT_EQ(t->Text, "A-1");
  EXPECT_DOUBLE_EQ(t->Height, 2.5);
  // Into itself: nothing.
  EXPECT_EQ(AddEntities(dest, dest, &conv), 0);
  EXPECT_EQ(dest->GetCount(), 2);
}

TEST(ConverterLoadSteps, CopyEntitiesLnkLinksTheSameObjects) {
  TciDXFConverter conv;
  TciDXFBlock* source = conv.AddBlock("SOURCE");
  TciDXFBlock* dest = conv.AddBlock("DEST");
  TciDXFLine* a = AddLine(source, {0, 0, 0}, {1, 0, 0});
  TciDXFLine* b = AddLine(source, {0, 0, 0}, {2, 0, 0});
  AddLine(dest, {0, 0, 0}, {3, 0, 0});  // freed by the copy

  std::vector<TciDXFEntity*> list{nullptr};
  CopyEntitiesLnk(list, source);
  EXPECT_EQ(list, (std::vector<TciDXFEntity*>{a, b}));
  EXPECT_EQ(source->GetCount(), 2) << "the list form takes nothing away";

  CopyEntitiesLnk(dest, source);
  ASSERT_EQ(dest->GetCount(), 2);
  EXPECT_EQ(dest->GetEntity(0), a);
  EXPECT_EQ(dest->GetEntity(1), b);
  EXPECT_EQ(a->GetOwner(), dest);
  EXPECT_EQ(source->GetCount(), 0) << "one owner each, freed once";

  CopyEntitiesLnk(source, list);
  ASSERT_EQ(source->GetCount(), 2);
  EXPECT_EQ(source->GetEntity(1), b);
  dest->Clear(false);  // the list form leaves ownership to the caller
  CopyEntitiesLnk(dest, dest);
  EXPECT_EQ(dest->GetCount(), 0);
}


TEST(ConverterLoadSteps, ReplaceLayoutTakesTheOldSpaceBlockAndFreesTheOneBrought) {
  TciDXFConverter conv;
  TciDXFLayout* old = conv.GetLayout(1);
  TciDXFBlock* paper = old->GetPaperSpaceBlock();
  TciDXFLine* line = AddLine(paper, {0, 0, 0}, {1, 0, 0});
  auto* sheet = new TciDXFLayout;
  sheet->SetName("Sheet");
  sheet->SetConverter(&conv);
  TciDXFBlock* brought = sheet->GetPaperSpaceBlock();
  ASSERT_NE(brought, nullptr);
  const std::string broughtName = brought->GetName();
  conv.SetHandle(paper);
  conv.SetHandle(brought);
  conv.SetHandle(paper->GetBlockRecord());
  conv.SetHandle(brought->GetBlockRecord());
  const uint64_t broughtHandle = brought->GetHandle(), broughtRecord = brought->GetBlockRecord()->GetHandle();
  ASSERT_NE(broughtHandle, paper->GetHandle());

  ReplaceLayout(&conv, 1, sheet);
  ASSERT_EQ(conv.LayoutsCount(), 2);
  EXPECT_EQ(conv.GetLayout(1), sheet);
  EXPECT_EQ(sheet->SpaceBlock(), paper) << "the old layout's entities stay";
  EXPECT_EQ(paper->GetEntity(0), line);
  EXPECT_EQ(paper->GetHandle(), broughtHandle) << "the blocks exchange handles";
  EXPECT_EQ(paper->GetBlockRecord()->GetHandle(), broughtRecord);
  EXPECT_EQ(conv.BlockByName(broughtName), nullptr) << "the block brought is gone";

  // Past the end: appended. A second layout of a name already there: refused.
  auto* extra = new TciDXFLayout;
  extra->SetName("Extra");
  ReplaceLayout(&conv, 9, extra);
  ASSERT_EQ(conv.LayoutsCount(), 3);
  EXPECT_EQ(conv.GetLayout(2), extra);
  TciDXFLayout twin;
  twin.SetName("Sheet");
  ReplaceLayout(&conv, 2, &twin);
  EXPECT_EQ(conv.GetLayout(2), extra);
  ReplaceLayout(&conv, -1, &twin);
  EXPECT_EQ(conv.LayoutsCount(), 3);
}


TciDXFLine* OpsLine(TciDXFEntity* owner, double x) {
  auto* l = new TciDXFLine;
  l->Point = {0, 0, 0};
  l->Point1 = {x, x, 0};
  EXPECT_GE(owner->AddEntity(l), 0);
  return l;
}

// A layout as a reader makes it: named, with the space block it found.
TciDXFLayout* OpsLayout(TciDXFConverter& conv, const std::string& name, const std::string& block) {
  auto* l = new TciDXFLayout;
  l->SetName(name);
  l->SetConverter(&conv);
  l->SetPaperSpaceBlock(conv.AddBlock(block));
  return l;
}

TEST(ConverterLayouts, AddACADLayoutPlacesALayoutByItsSpaceBlock) {
  struct Case {
    const char* what;
    const char* name;
    const char* block;
    int index;  // where the layout lands
    int count;  // layouts afterwards
  };
  // The drawing starts with "Model", "Layout1" and "Sheet" (index 2).
  const std::vector<Case> cases = {
      {"the model space replaces the model layout", "Model", "*MODEL_SPACE", 0, 3},
      {"the paper space replaces the first paper layout", "Layout1", "*Paper_Space", 1, 3},
      {"a paper layout of a known name replaces it", "Sheet", "*PAPER_SPACE9", 2, 3},
      {"one of a new name is appended", "Detail", "*PAPER_SPACE7", 3, 4},
  };
  for (const Case& c : cases) {
    TciDXFConverter conv;
    TciDXFLayout* sheet = conv.AddLayout("Sheet");
    TciDXFBlock* kept = conv.GetLayout(c.index < 3 ? c.index : 0)->GetPaperSpaceBlock();
    OpsLine(kept, 5);
    TciDXFLayout* l = OpsLayout(conv, c.name, c.block);
    ASSERT_TRUE(AddACADLayout(&conv, l)) << c.what;
    EXPECT_EQ(conv.LayoutsCount(), c.count) << c.what;
    EXPECT_EQ(conv.GetLayout(c.index), l) << c.what;
    if (c.index < 3) {
      EXPECT_EQ(l->SpaceBlock(), kept) << c.what << ": the entities read stay";
      EXPECT_EQ(kept->GetCount(), 1) << c.what;
    }
    EXPECT_EQ(l->CADSpace, c.index == 1 ? csUndefined : cs3D) << c.what;
    if (c.index != 2) {
      EXPECT_EQ(conv.GetLayout(2), sheet) << c.what;
    }
  }
  TciDXFConverter conv;
  TciDXFLayout* clash = OpsLayout(conv, "Layout1", "*PAPER_SPACE3");
  EXPECT_FALSE(AddACADLayout(&conv, clash)) << "one layout of a name: the first paper layout keeps it";
  delete clash;
}

TEST(ConverterLayouts, ByNameDeletionAndCleaning) {
  TciDXFConverter conv;
  TciDXFLayout* a = conv.AddLayout("Empty A");
  TciDXFLayout* b = conv.AddLayout("Drawn");
  conv.AddLayout("Empty B");
  OpsLine(b->GetPaperSpaceBlock(), 3);
  EXPECT_EQ(LayoutByName(&conv, "drawn"), b) << "letter case is ignored";
  EXPECT_EQ(LayoutByName(&conv, "Missing"), nullptr);
  EXPECT_EQ(GetModelLayout(&conv), conv.GetLayout(0));
  EXPECT_EQ(a->GetIndex(), 2);

  CleaningLayouts(&conv, false);
  ASSERT_EQ(conv.LayoutsCount(), 3) << "the empty layouts from index 2 on go";
  EXPECT_EQ(conv.GetLayout(2), b);
  EXPECT_EQ(conv.GetLayout(1)->GetName(), "Layout1") << "the first paper layout stays, empty or not";
  CleaningLayouts(&conv, true);
  ASSERT_EQ(conv.LayoutsCount(), 2);
  EXPECT_EQ(conv.GetLayout(1), b);

  DeletePaperLayout(&conv);
  ASSERT_EQ(conv.LayoutsCount(), 1);
  DeletePaperLayout(&conv);
  EXPECT_EQ(conv.LayoutsCount(), 1) << "the last layout is no paper layout";
  DeleteModelLayout(&conv);
  EXPECT_EQ(conv.LayoutsCount(), 0);
  DeleteModelLayout(&conv);  // nothing left: nothing happens
  EXPECT_EQ(GetModelLayout(&conv), nullptr);
}

TEST(ConverterLayouts, DefaultLayoutIndexIsWorkedOutOnce) {
  struct Case {
    int tileMode;
    int extraLayouts;  // beyond the model layout
    int index;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 0}, Case{0, 0, 0}}) {
    TciDXFConverter conv;
    conv.HeadVars.TileMode = c.tileMode;
    if (c.extraLayouts == 0) DeletePaperLayout(&conv);
    EXPECT_EQ(conv.GetDefaultLayoutIndex(), c.index) << c.tileMode << " " << c.extraLayouts;
    conv.HeadVars.TileMode = 1 - c.tileMode;
    EXPECT_EQ(conv.GetDefaultLayoutIndex(), c.index) << "kept";
  }
}

TEST(ConverterLayouts, DoExtentsFindsEveryLayoutsBoxAgain) {
  TciDXFConverter conv;
  OpsLine(conv.GetLayout(0)->GetPaperSpaceBlock(), 7);
  OpsLine(conv.GetLayout(1)->GetPaperSpaceBlock(), 9);
  DoExtents(&conv);
  EXPECT_DOUBLE_EQ(conv.GetLayout(0)->GetBox().Right, 7);
  EXPECT_DOUBLE_EQ(conv.GetLayout(1)->GetBox().Top, 9);
}

TEST(ConverterHandles, SetHandleGroupOutsideAndWhileLoading) {
  {
    TciDXFConverter conv;
    TciDXFBlock* b = conv.AddBlock("PARTS");
    conv.SetHandleSeed(0x1F);
    TciDXFLine* zero = OpsLine(b, 1);
    TciDXFLine* big = OpsLine(b, 2);
    TciDXFLine* small = OpsLine(b, 3);
    big->SetHandle(0x40);
    small->SetHandle(0x10);
    SetHandleGroup(&conv, b);
    EXPECT_EQ(zero->GetHandle(), 0x20u);
    EXPECT_EQ(big->GetHandle(), 0x40u);
    EXPECT_EQ(small->GetHandle(), 0x10u);
    EXPECT_EQ(conv.HandleSeed(), 0x40u);
  }
  {
    // While loading, a group whose first child has a handle only raises
    // the seed: the file gives the handles.
    TciDXFConverter conv(true);
    conv.SetLoading(true);
    TciDXFBlock* b = conv.AddBlock("FILE");
    TciDXFLine* first = OpsLine(b, 1);
    TciDXFLine* none = OpsLine(b, 2);
    first->SetHandle(0x500);
    SetHandleGroup(&conv, b);
    EXPECT_EQ(none->GetHandle(), 0u);
    EXPECT_GE(conv.HandleSeed(), 0x500u);
    // A group without handles waits for the handles after the file's.
    TciDXFBlock* made = conv.AddBlock("MADE");
    TciDXFLine* m1 = OpsLine(made, 1);
    TciDXFLine* m2 = OpsLine(made, 2);
    SetHandleGroup(&conv, made);
    EXPECT_EQ(m1->GetHandle(), 0u);
    conv.SetLoading(false);
    EXPECT_GT(m1->GetHandle(), 0x500u);
    EXPECT_EQ(m2->GetHandle(), m1->GetHandle() + 1) << "numbered in their order";
  }
}

TEST(ConverterHandles, FindObjByHandlesFindsEachHandleOnce) {
  TciDXFConverter conv;
  TciDXFLayer* layer = conv.LayerByName("WALLS");
  TciDXFBlock* door = conv.AddBlock("DOOR");
  TciDXFLine* inBlock = OpsLine(door, 1);
  TciDXFLine* inModel = OpsLine(conv.GetLayout(0)->GetPaperSpaceBlock(), 2);
  conv.SetHandle(inBlock);
  conv.SetHandle(inModel);
  std::vector<TciDXFEntity*> found;
  const std::vector<uint64_t> asked{inModel->GetHandle(), 0xFFFFFF, layer->GetHandle(), inBlock->GetHandle(),
                                    layer->GetHandle()};
  EXPECT_EQ(FindObjByHandles(&conv, asked, found, nullptr), 4) << "a handle asked twice is found twice";
  std::vector<TciDXFEntity*> expect{inModel, layer, inBlock, layer};
  auto sorted = [](std::vector<TciDXFEntity*> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(found), sorted(expect));
  // Below a root only.
  found.clear();
  EXPECT_EQ(FindObjByHandles(&conv, {inModel->GetHandle(), inBlock->GetHandle()}, found, door), 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], inBlock);
}

TEST(ConverterHandles, BlockRecordNameByHandle) {
  TciDXFConverter conv;
  conv.InitializeSectionsBegin();
  TciDXFBlock* b = conv.AddBlock("BOLT");
  TciDXFBlockRecord* r = b->GetBlockRecord();
  conv.SetHandle(r);
  ASSERT_NE(r->GetHandle(), 0u);
  EXPECT_EQ(BlockRecordNameByHandle(&conv, r->GetHandle()), "BOLT");
  EXPECT_EQ(BlockRecordNameByHandle(&conv, 0xABCDEF), "");
  TciDXFConverter bare;
  EXPECT_EQ(BlockRecordNameByHandle(&bare, 1), "") << "no BLOCK_RECORD table";
}

TEST(ConverterContainers, ClearBlocksEmptiesTheSpacesAndFreesTheRest) {
  TciDXFConverter conv;
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  TciDXFBlock* paper = conv.GetLayout(1)->GetPaperSpaceBlock();
  TciDXFBlock* door = conv.AddBlock("DOOR");
  OpsLine(door, 1);
  auto* insert = new TciDXFInsert;
  ASSERT_TRUE(insert->SetBlock(door));
  model->AddEntity(insert);
  OpsLine(paper, 2);
  conv.Status = stEditing;
  conv.ClearBlocks();
  EXPECT_EQ(conv.Status, stEditing) << "the status before comes back";
  EXPECT_EQ(conv.BlockByName("DOOR"), nullptr);
  EXPECT_EQ(conv.GetLayout(0)->SpaceBlock(), model);
  EXPECT_EQ(conv.GetLayout(1)->SpaceBlock(), paper);
  EXPECT_EQ(model->GetCount(), 0);
  EXPECT_EQ(paper->GetCount(), 0);
  EXPECT_EQ(conv.Blocks()->GetCount(), 2);
}

TEST(ConverterContainers, TablesSectionsAndTheirInstallation) {
  TciDXFConverter conv;
  EXPECT_EQ(conv.GetSection(csLayers), nullptr) << "no LAYER table until asked";
  TciDXFTable* layers = NewTable(&conv, csLayers);
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->GetName(), "LAYER");
  EXPECT_EQ(conv.GetSection(csLayers), layers);
  EXPECT_EQ(NewTable(&conv, csLayers), layers) << "found, not made twice";
  EXPECT_EQ(NewTable(&conv, csBlocks), nullptr) << "no table";
  TciDXFTable* own = NewNamedTable(&conv, "APPID", nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(conv.Table("APPID", false), own);
  TciDXFTable* records = NewTable(&conv, csBlockRecords);
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records, conv.BlockRecords(false));

  // A container of the wrong class is refused with the cast error.
  TciDXFBlock* notATable = conv.AddBlock("NOT A TABLE");
  EXPECT_THROW(conv.SetSection(csLayers, notATable), EInvalidCast);
  EXPECT_THROW(conv.SetSection(csTables, layers), EInvalidCast) << "a table is no section";
  EXPECT_EQ(conv.GetSection(csLayers), layers) << "a refused container changes nothing";
  TciDXFTable* loose = NewNamedTable(&conv, "LOOSE", nullptr);
  conv.SetSection(csVPorts, loose);
  EXPECT_EQ(conv.GetSection(csVPorts), loose);
  conv.SetSection(csEntities, layers);  // ignored
  EXPECT_EQ(conv.GetSection(csEntities), conv.GetLayout(0)->GetPaperSpaceBlock());

  // The main section put back together after OBJECTS and BLOCK_RECORD left.
  TciDXFSection* objects = conv.Objects();
  TciDXFTable* layouts = conv.Layouts();
  conv.Tables()->RemoveEntity(records);
  objects->RemoveEntity(layouts);
  conv.RemoveEntity(objects);
  conv.SetSection(csObjects, objects);
  conv.SetSection(csLayouts, layouts);
  conv.SetSection(csBlockRecords, records);
  conv.FillMainSection();
  EXPECT_GE(conv.IndexOfEntity(objects), 0);
  EXPECT_GE(objects->IndexOfEntity(layouts), 0);
  EXPECT_GE(conv.Tables()->IndexOfEntity(records), 0);
  const int count = conv.GetCount();
  conv.FillMainSection();
  EXPECT_EQ(conv.GetCount(), count) << "nothing is put in twice";
}

TEST(ConverterContainers, NewNamedEntityFindsOrMakes) {
  TciDXFConverter conv;
  TciDXFTable* layers = NewTable(&conv, csLayers);
  TciDXFLayer* walls = conv.LayerByName("WALLS");
  EXPECT_EQ(NewNamedEntity(&conv, layers, TciDXFLayer::StaticClass(), "walls"), walls);
  TciDXFEntity* made = NewNamedEntity(&conv, layers, TciDXFLayer::StaticClass(), "DOORS");
  ASSERT_NE(dynamic_cast<TciDXFLayer*>(made), nullptr);
  EXPECT_EQ(made->GetName(), "DOORS");
  EXPECT_EQ(made->GetConverter(), &conv);
  EXPECT_EQ(layers->IndexOfEntity(made), layers->GetCount() - 1);
  // An insert takes attributes only: the line it refuses is not kept.
  auto* insert = new TciDXFInsert;
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(insert);
  EXPECT_EQ(NewNamedEntity(&conv, insert, TciDXFLine::StaticClass(), ""), nullptr);
  EXPECT_EQ(insert->GetCount(), 0);
  TciDXFEntity* loose = NewNamedEntity(&conv, nullptr, TciDXFLine::StaticClass(), "");
  ASSERT_NE(loose, nullptr);
  delete loose;
}

TEST(ConverterContainers, TableStylesAndTheFieldListAreMadeOnce) {
  TciDXFConverter conv;
  EXPECT_EQ(conv.GetSection(csTableStyles), nullptr);
  TciDXFAcadTableStyle* s = TableStyleByName(&conv, "Standard");
  ASSERT_NE(s, nullptr);
  EXPECT_NE(conv.GetSection(csTableStyles), nullptr);
  EXPECT_EQ(TableStyleByName(&conv, "STANDARD"), s);
  EXPECT_NE(TableStyleByName(&conv, "Parts"), s);
  EXPECT_EQ(conv.GetSection(csTableStyles)->GetCount(), 2);

  EXPECT_EQ(FindFieldList(&conv), nullptr);
  TciDXFFieldList* fields = GetFieldList(&conv);
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(GetFieldList(&conv), fields);
  EXPECT_EQ(conv.FieldList(), fields);
}

TEST(ConverterContainers, SubEntitiesInTheOrderOfTheXMLForm) {
  TciDXFConverter conv;
  std::vector<TciDXFEntity*> list;
  GetSubEntities(&conv, list);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], conv.XMLHeaderSection());
  EXPECT_EQ(list[1], conv.Tables());
  EXPECT_EQ(list[2], conv.Blocks());
  EXPECT_EQ(list[3], conv.XMLEntitiesSection());
  EXPECT_EQ(list[4], conv.Objects());
}

TEST(ConverterSource, SetSourceStreamKeepsTheRestOfTheStreamWithAnEnd) {
  TciDXFConverter conv;
  TMemoryStream in(std::string("HEADER0\r\nSECTION", 16));
  in.Seek(6, soBeginning);
  conv.SetSourceStream(in);
  ASSERT_NE(conv.GetSource(), nullptr);
  EXPECT_TRUE(conv.GetOwnSource());
  EXPECT_EQ(conv.GetSource()->Bytes(), std::string("0\r\nSECTION\r\n\0\0", 14));
  EXPECT_EQ(conv.SourceEnd(), 10u) << "the end is the CR after the text";
  conv.SetOwnSource(true);
  EXPECT_NE(conv.GetSource(), nullptr) << "no change of the flag keeps the source";
  conv.SetOwnSource(false);
  EXPECT_EQ(conv.GetSource(), nullptr) << "a change of the flag frees it";

  TMemoryStream outside(std::string("ABC"));
  conv.SetSource(&outside);
  EXPECT_EQ(conv.GetSource(), &outside);
  conv.FreeSource();  // not owned: only forgotten
  EXPECT_EQ(conv.GetSource(), nullptr);
  EXPECT_EQ(outside.Bytes(), "ABC");

  TMemoryStream empty;
  conv.SetSourceStream(empty);
  EXPECT_EQ(conv.GetSource()->Bytes(), std::string("\r\n\0\0", 4));
  EXPECT_EQ(conv.SourceEnd(), 0u);
}

TEST(ConverterLookups, LinesVPortsAndHeaderPoints) {
  TciDXFConverter conv;
  TciDXFLineType* dashed = conv.AddLineType("DASHED", {0.5, -0.25});
  EXPECT_EQ(LinesByName(&conv, "dashed"), &dashed->Lines());
  EXPECT_EQ(LinesByName(&conv, "NONE"), nullptr) << "never made";

  EXPECT_EQ(GetVPortByIndex(&conv, 0), nullptr) << "no VPORT table";
  TciDXFVport* active = conv.GetActiveVPort();
  EXPECT_EQ(GetVPortByIndex(&conv, 0), active);
  EXPECT_EQ(GetVPort(&conv).Z, 1);
  SetVPort(&conv, {1, 1, 1});
  EXPECT_EQ(active->GetViewDirection().X, 1);
  EXPECT_NE(conv.ViewTwistMatrix().M[0][0], 1) << "the view turns with the direction";

  conv.HeadVars.UCSOrigin = {1, 2, 3};
  conv.HeadVars.UCSXDir = {0, 1, 0};
  conv.HeadVars.UCSYDir = {-1, 0, 0};
  struct Case {
    const char* name;
    bool known;
    TFPoint point;
  };
  for (const Case& c : {Case{"$UCSORG", true, {1, 2, 3}}, Case{"$UCSXDIR", true, {0, 1, 0}},
                        Case{"$UCSYDIR", true, {-1, 0, 0}}, Case{"$INSBASE", false, {9, 9, 9}}}) {
    TFPoint p{9, 9, 9};
    EXPECT_EQ(GetHeadVarAsFPt(&conv, c.name, p), c.known) << c.name;
    EXPECT_EQ(p.X, c.point.X) << c.name;
    EXPECT_EQ(p.Y, c.point.Y) << c.name;
    EXPECT_EQ(p.Z, c.point.Z) << c.name;
  }
  conv.HeadVars.LTScale = 5;
  HeadVarStructInit(&conv);
  EXPECT_EQ(conv.HeadVars.LTScale, 1) << "the library's defaults";
}

TEST(ConverterLookups, Transform3dComposesAlongTheReferences) {
  TciDXFConverter host, middle, inner;
  middle.ParentConverter = &host;
  inner.ParentConverter = &middle;
  TFMatrix shift = cnstIdentityMat, scale = cnstIdentityMat;
  shift.M[3][0] = 10;
  scale.M[0][0] = scale.M[1][1] = 2;
  inner.SetTransform3d(shift);
  middle.SetTransform3d(scale);
  TFMatrix m;
  EXPECT_EQ(inner.GetMainConverter(m), &host);
  // (1, 0) moved by 10 in the inner drawing, then doubled.
  const TFPoint p = FPointXMat({1, 0, 0}, m);
  EXPECT_DOUBLE_EQ(p.X, 22);
  EXPECT_DOUBLE_EQ(inner.GetTransform3d().M[3][0], 10);
}

TEST(ConverterLookups, UnicodeAndFontsFound) {
  TciDXFConverter conv;
  EXPECT_FALSE(CheckUnicode(&conv));
  conv.ImportMode = imImport;
  EXPECT_TRUE(CheckUnicode(&conv));

  std::string font;
  DoFindFont(&conv, nullptr, true, font, "txt");
  EXPECT_EQ(font, "Arial Unicode MS");
  DoFindFont(&conv, nullptr, false, font, "txt");
  EXPECT_EQ(font, "Arial");
  std::string asked;
  SetProcFindFont([&](TciDXFEntity*, TciDXFConverter* c, bool unicode, std::string& name, const std::string& n) {
    asked = n;
    if (c == &conv && !unicode) name = "Courier New";
  });
  DoFindFont(&conv, nullptr, false, font, "romans");
  SetProcFindFont(nullptr);
  EXPECT_EQ(font, "Courier New");
  EXPECT_EQ(asked, "romans");
}

TEST(ConverterLookups, SplinePartsReloadTheSplines) {
  TciDXFConverter conv;
  auto* spline = new TciDXFSpline;
  spline->Degree = 3;
  spline->Controls = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  spline->Knots = {0, 0, 0, 0, 1, 1, 1, 1};
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(spline);
  spline->Loaded(&conv);
  const std::size_t before = spline->PolyPoints.size();
  ASSERT_GT(before, 2u);
  conv.SetNumberOfPartsInSpline(GetNumberOfSplineParts() * 2);
  EXPECT_GT(spline->PolyPoints.size(), before);
  conv.SetNumberOfPartsInSpline(1);
  EXPECT_EQ(conv.SplineParts, GetNumberOfSplineParts()) << "1 or less: the library's setting";
  EXPECT_EQ(spline->PolyPoints.size(), before);
}


TciDXFLine* BoxLine(TciDXFEntity* owner, TFPoint a, TFPoint b, TciDXFLayer* layer) {
  auto* l = new TciDXFLine;
  l->Point = a;
  l->Point1 = b;
  l->SetLayer(layer);
  EXPECT_GE(owner->AddEntity(l), 0);
  return l;
}

// The paper space holds a line from (0, 0) to (100, 100) on layer "0";
// each case adds what reaches (1000, 1000) in its own way.
struct BoxCase {
  const char* name;
  std::function<void(TciDXFConverter&, TciDXFBlock&)> add;
  double right;  // the box's right side afterwards
};

TEST(LayoutBox, WhatCountsForTheExtents) {
  const TFPoint far{1000, 1000, 0};
  const std::vector<BoxCase> cases = {
      {"a line on a shown layer widens the box",
       [&](TciDXFConverter& c, TciDXFBlock& m) { BoxLine(&m, {0, 0, 0}, far, c.LayerByName("SHOWN")); }, 1000},
      {"a line on a frozen layer does not",
       [&](TciDXFConverter& c, TciDXFBlock& m) {
         TciDXFLayer* l = c.LayerByName("FROZEN");
         l->SetFrozen(true);
         BoxLine(&m, {0, 0, 0}, far, l);
       },
       100},
      {"a line on a switched-off layer does not",
       [&](TciDXFConverter& c, TciDXFBlock& m) {
         TciDXFLayer* l = c.LayerByName("OFF");
         l->SetVisible(false);
         BoxLine(&m, {0, 0, 0}, far, l);
       },
       100},
      {"an invisible line does not",
       [&](TciDXFConverter& c, TciDXFBlock& m) {
         BoxLine(&m, {0, 0, 0}, far, c.LayerByName("0"))->SetVisibility(false);
       },
       100},
      {"a point counts while $PDMODE is 0",
       [&](TciDXFConverter&, TciDXFBlock& m) {
         auto* p = new TciDXFPoint;
         p->Point = far;
         m.AddEntity(p);
       },
       1000},
      {"a point does not under $PDMODE 3",
       [&](TciDXFConverter& c, TciDXFBlock& m) {
         c.HeadVars.PointDisplayMode = 3;
         auto* p = new TciDXFPoint;
         p->Point = far;
         m.AddEntity(p);
       },
       100},
      {"an insert on a switched-off layer counts when its block shows something",
       [&](TciDXFConverter& c, TciDXFBlock& m) {
         TciDXFBlock* b = c.AddBlock("SHOWS");
         BoxLine(b, {0, 0, 0}, {10, 10, 0}, c.LayerByName("SHOWN"));
         auto* i = new TciDXFInsert;
         ASSERT_TRUE(i->SetBlock(b));
         i->Point = {990, 990, 0};
         TciDXFLayer* off = c.LayerByName("OFF");
         off->SetVisible(false);
         i->SetLayer(off);
         m.AddEntity(i);
       },
       1000},
      {"but not when all it shows lies on layers switched off",
       [&](TciDXFConverter& c, TciDXFBlock& m) {
         TciDXFLayer* off = c.LayerByName("OFF");
         off->SetVisible(false);
         TciDXFBlock* b = c.AddBlock("HIDDEN");
         BoxLine(b, {0, 0, 0}, {10, 10, 0}, off);
         auto* i = new TciDXFInsert;
         ASSERT_TRUE(i->SetBlock(b));
         i->Point = {990, 990, 0};
         i->SetLayer(off);
         m.AddEntity(i);
       },
       100},
      {"nor on a frozen layer, whatever its block shows",
       [&](TciDXFConverter& c, TciDXFBlock& m) {
         TciDXFBlock* b = c.AddBlock("SHOWS");
         BoxLine(b, {0, 0, 0}, {10, 10, 0}, c.LayerByName("SHOWN"));
         auto* i = new TciDXFInsert;
         ASSERT_TRUE(i->SetBlock(b));
         i->Point = {990, 990, 0};
         TciDXFLayer* frozen = c.LayerByName("FROZEN");
         frozen->SetFrozen(true);
         i->SetLayer(frozen);
         m.AddEntity(i);
       },
       100},
      {"a viewport counts on any layer",
       [&](TciDXFConverter& c, TciDXFBlock& m) {
         // The sheet's own viewport (the first) shows no model; a window
         // after it does.
         m.AddEntity(c.GenerateDisplayViewPort(10, 10));
         TciDXFViewport* v = c.GenerateDisplayViewPort(10, 10);
         v->PSpaceCenter = {995, 995, 0};
         TciDXFLayer* frozen = c.LayerByName("FROZEN");
         frozen->SetFrozen(true);
         v->SetLayer(frozen);
         m.AddEntity(v);
         v->Loaded(&c);
       },
       1000},
  };
  for (const BoxCase& k : cases) {
    TciDXFConverter conv;
    TciDXFLayout* paper = conv.GetLayout(1);
    TciDXFBlock* space = paper->GetPaperSpaceBlock();
    BoxLine(space, {0, 0, 0}, {100, 100, 0}, conv.LayerByName("0"));
    k.add(conv, *space);
    conv.LoadDataBase();
    EXPECT_NEAR(paper->GetBox().Right, k.right, 1e-9) << k.name;
    EXPECT_NEAR(paper->GetBox().Left, 0, 1e-9) << k.name;
  }
}

TEST(LayoutBox, SetBoxReachesTheSpaceBlockAndTheCorners) {
  TciDXFConverter conv;
  TciDXFLayout* paper = conv.GetLayout(1);
  TciDXFBlock* space = paper->GetPaperSpaceBlock();
  EXPECT_TRUE(IsBadRect(paper->GetBox())) << "a new layout has no extents";
  BoxLine(space, {1, 2, 3}, {40, 50, 3}, conv.LayerByName("0"));
  TciDXFLayer* off = conv.LayerByName("OFF");
  off->SetVisible(false);
  BoxLine(space, {-500, -500, 0}, {0, 0, 0}, off);
  paper->DoExtents(&conv);
  const TFRect box = paper->GetBox();
  EXPECT_DOUBLE_EQ(box.Left, 1);
  EXPECT_DOUBLE_EQ(box.Top, 50);
  // The space block answers its layout's box, hidden lines left out.
  const TFRect inBlock = space->GetBox();
  EXPECT_DOUBLE_EQ(inBlock.Left, 1);
  EXPECT_DOUBLE_EQ(inBlock.Bottom, 2);
  EXPECT_DOUBLE_EQ(paper->GetExtMin().X, 1);
  EXPECT_DOUBLE_EQ(paper->GetExtMin().Y, 2);
  EXPECT_DOUBLE_EQ(paper->GetExtMin().Z, 3);
  EXPECT_DOUBLE_EQ(paper->GetExtMax().X, 40);
  EXPECT_DOUBLE_EQ(paper->GetExtMax().Y, 50);
  EXPECT_DOUBLE_EQ(paper->GetLinMin().X, paper->GetExtMin().X);
  EXPECT_DOUBLE_EQ(paper->GetLinMax().Y, paper->GetExtMax().Y);
  // Once an entity enters, the block counts its entities again.
  BoxLine(space, {0, 0, 0}, {90, 90, 0}, conv.LayerByName("0"));
  EXPECT_DOUBLE_EQ(space->GetBox().Left, -500);
  EXPECT_DOUBLE_EQ(paper->GetBox().Right, 40) << "the layout keeps its box until it is worked out again";
}

TEST(LayoutBox, TheModelLayoutAndWhatDraws) {
  TciDXFConverter conv;
  EXPECT_TRUE(conv.GetLayout(0)->GetIsModel());
  EXPECT_FALSE(conv.GetLayout(1)->GetIsModel());
  TciDXFLayout alone;
  EXPECT_TRUE(alone.GetIsModel()) << "a layout of no drawing";
  TciDXFViewport window;
  EXPECT_TRUE(window.CanDraw());
  TciDXFLayer layer;
  EXPECT_FALSE(layer.CanDraw());
}

}  // namespace
}  // namespace cadlib
