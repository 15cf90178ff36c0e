#include "cadlib/model/ci_owned_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {

// For the list-clearing test, whose list header does not mix with the
// model's.
namespace ownedtest {
int gFreed = 0;
class TCountedLayer : public TciDXFLayer {
 public:
  ~TCountedLayer() override { ++gFreed; }
};
TObject* NewCountedLayer() { return new TCountedLayer; }
TObject* NewLine() { return new TciDXFLine; }
}  // namespace ownedtest

namespace {

using ownedtest::gFreed;
using ownedtest::TCountedLayer;

namespace fs = std::filesystem;

TEST(TableItem, SameEntityTwiceCountsOnce) {
  TciDXFConverter conv;
  TciDXFLayer* layer = conv.LayerByName("WALLS");
  ASSERT_EQ(layer->NamedItem()->References, 1);  // the table
  TciTableItem ref;
  ref.SetItem(layer);
  ref.SetItem(layer);
  EXPECT_EQ(layer->NamedItem()->References, 2);
  EXPECT_TRUE(ref.IsValidItem());
  ref.SetItem(nullptr);
  EXPECT_EQ(layer->NamedItem()->References, 1);
  EXPECT_EQ(conv.LayerByName("WALLS"), layer);
}

TEST(TableItem, MovingAwayFreesAnEntryOnlyWhenNoTableHoldsIt) {
  gFreed = 0;
  TciDXFConverter conv;
  TciDXFTable* table = conv.Table("LAYER", true);
  auto* owned = new TCountedLayer;
  owned->SetName("OWNED");
  ASSERT_TRUE(table->InsertEntity(table->GetCount(), owned));
  auto* loose = new TCountedLayer;
  loose->SetName("LOOSE");
  auto* other = new TCountedLayer;
  other->SetName("OTHER");
  ASSERT_TRUE(table->InsertEntity(table->GetCount(), other));

  TciTableItem ref;
  ref.SetItem(owned);
  ref.SetItem(other);  // the table still owns the first entry
  EXPECT_EQ(gFreed, 0);
  EXPECT_EQ(owned->NamedItem()->References, 1);
  ref.SetItem(loose);  // nobody else holds the loose one once it goes
  ref.SetItem(other);
  EXPECT_EQ(gFreed, 1);

  // An entry taken out of its table while referred to lives on until the
  // reference lets go.
  ASSERT_TRUE(table->RemoveEntity(other));
  EXPECT_EQ(other->GetOwner(), nullptr);
  EXPECT_EQ(other->NamedItem()->References, 1);
  ref.SetItem(nullptr);
  EXPECT_EQ(gFreed, 2);
}

TEST(TableItem, ClearingTheTableLeavesHeldEntriesToTheirReference) {
  gFreed = 0;
  auto ref = std::make_unique<TciTableItem>();
  {
    TciDXFConverter conv;
    TciDXFTable* table = conv.Table("LAYER", true);
    for (const char* name : {"A", "B"}) {
      auto* l = new TCountedLayer;
      l->SetName(name);
      ASSERT_TRUE(table->InsertEntity(table->GetCount(), l));
    }
    ref->SetItem(table->FindEntByName("B"));
  }
  EXPECT_EQ(gFreed, 1);  // "A" went with the drawing
  ASSERT_TRUE(ref->IsValidItem());
  EXPECT_EQ(static_cast<TciDXFEntity*>(ref->GetItem())->GetName(), "B");
  ref.reset();
  EXPECT_EQ(gFreed, 2);
}

TEST(TableItem, LinksAreNotCountedAndNotValid) {
  TciLinkObject link("LATER");
  TciTableItem ref;
  ref.SetItem(&link);
  EXPECT_FALSE(ref.IsValidItem());
  EXPECT_EQ(GetItemObject(&link), nullptr);
  EXPECT_EQ(GetItemObject(nullptr), nullptr);
  ref.SetItem(nullptr);  // a link is never freed by the reference
  EXPECT_EQ(link.GetName(), "LATER");
}

TEST(OwneredItem, OwnerCountsOnceAndRenameKeepsTheTableLookup) {
  TciDXFConverter conv;
  TciDXFLayer* layer = conv.LayerByName("OLD");
  TciNamedItem* item = layer->NamedItem();
  EXPECT_EQ(item->GetAncestor(), layer);
  TciDXFTable* table = conv.Table("LAYER", false);
  EXPECT_EQ(layer->GetOwner(), table);
  layer->SetOwner(table);  // unchanged: no count
  EXPECT_EQ(item->References, 1);

  layer->SetName("NEW");
  EXPECT_EQ(table->FindEntByName("OLD"), nullptr);
  EXPECT_EQ(table->FindEntByName("new"), layer);
  EXPECT_EQ(conv.LayerByName("NEW"), layer);

  // Groups and sections are shared entries too.
  EXPECT_EQ(conv.Tables()->NamedItem()->Owner, &conv);
  EXPECT_EQ(conv.Tables()->NamedItem()->References, 1);
}

// Entities hold their layer, line type, text style and dimension style
// as counted references: clearing a table leaves an entry that an entity
// still refers to alive, and the entity's last reference frees it.
namespace ownedtest {
int gStylesFreed = 0;
class TCountedLineType : public TciDXFLineType {
 public:
  ~TCountedLineType() override { ++gFreed; }
};
class TCountedStyle : public TciDXFStyle {
 public:
  ~TCountedStyle() override { ++gStylesFreed; }
};
class TCountedDimStyle : public TciDXFDimensionStyle {
 public:
  ~TCountedDimStyle() override { ++gStylesFreed; }
};
}  // namespace ownedtest

template <class T>
T* AddEntry(TciDXFConverter& conv, const char* table, const char* name) {
  auto* e = new T;
  e->SetName(name);
  TciDXFTable* t = conv.Table(table, true);
  EXPECT_TRUE(t->InsertEntity(t->GetCount(), e));
  return e;
}

TEST(EntityReferences, EntriesOutliveTheirClearedTablesWhileEntitiesHoldThem) {
  using ownedtest::gStylesFreed;
  gFreed = gStylesFreed = 0;
  TciDXFConverter conv;
  auto* layer = AddEntry<TCountedLayer>(conv, "LAYER", "WALLS");
  auto* unused = AddEntry<TCountedLayer>(conv, "LAYER", "UNUSED");
  auto* dashed = AddEntry<ownedtest::TCountedLineType>(conv, "LTYPE", "DASHED");
  auto* style = AddEntry<ownedtest::TCountedStyle>(conv, "STYLE", "NARROW");
  auto* dimStyle = AddEntry<ownedtest::TCountedDimStyle>(conv, "DIMSTYLE", "ISO");

  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  auto* line = new TciDXFLine;
  line->SetLayer(layer);
  line->SetLineType(dashed);
  model->AddEntity(line);
  auto* text = new TciDXFText;
  text->SetLayer(layer);
  text->SetStyle(style);
  model->AddEntity(text);
  auto* leader = new TciDXFLeader;
  leader->SetDimStyle(dimStyle);
  model->AddEntity(leader);
  EXPECT_EQ(layer->NamedItem()->References, 3);  // the table and two entities
  EXPECT_EQ(unused->NamedItem()->References, 1);

  for (const char* name : {"LAYER", "LTYPE", "STYLE", "DIMSTYLE"}) conv.Table(name, false)->Clear(true);
  EXPECT_EQ(gFreed, 1);  // only the layer nobody drew on
  EXPECT_EQ(gStylesFreed, 0);
  EXPECT_EQ(line->GetLayer()->GetName(), "WALLS");
  EXPECT_EQ(line->GetLineType()->GetName(), "DASHED");
  EXPECT_EQ(text->GetStyle()->GetName(), "NARROW");
  EXPECT_EQ(layer->GetOwner(), nullptr);
  EXPECT_EQ(layer->NamedItem()->References, 2);
  // A renamed entry keeps its holders.
  layer->SetName("OUTER");
  EXPECT_EQ(text->GetLayer()->GetName(), "OUTER");

  // Moving to another layer and dropping the entity let the entries go.
  TciDXFLayer* zero = conv.LayerByName("0");
  line->SetLayer(zero);
  EXPECT_EQ(gFreed, 1);  // the text still holds "OUTER"
  ASSERT_TRUE(model->RemoveEntity(text));
  delete text;
  EXPECT_EQ(gFreed, 2);
  EXPECT_EQ(gStylesFreed, 1);
  line->SetLineType(nullptr);
  EXPECT_EQ(gFreed, 3);
  leader->SetDimStyle(nullptr);
  EXPECT_EQ(gStylesFreed, 2);
  EXPECT_EQ(zero->NamedItem()->References, 2);  // the table and the line
}

TEST(EntityReferences, ADrawingFreesEveryEntryWhateverGoesFirst) {
  // Entities that outlive their tables, and tables that outlive their
  // entities: every entry goes exactly once with the drawing.
  using ownedtest::gStylesFreed;
  for (bool entitiesFirst : {false, true}) {
    gFreed = gStylesFreed = 0;
    {
      TciDXFConverter conv;
      auto* layer = AddEntry<TCountedLayer>(conv, "LAYER", "WALLS");
      auto* style = AddEntry<ownedtest::TCountedStyle>(conv, "STYLE", "NARROW");
      TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
      for (int i = 0; i < 3; ++i) {
        auto* text = new TciDXFText;
        text->SetLayer(layer);
        text->SetStyle(style);
        model->AddEntity(text);
      }
      if (entitiesFirst) model->Clear(true);
      else conv.Tables()->Clear(true);
      EXPECT_EQ(gFreed, 0);  // held by the texts, or still by the table
      EXPECT_EQ(gStylesFreed, 0);
    }
    EXPECT_EQ(gFreed, 1) << entitiesFirst;
    EXPECT_EQ(gStylesFreed, 1) << entitiesFirst;
  }
}

TEST(EntityReferences, OnlyCountedTablesKeepHeldEntriesForTheirHolders) {
  using ownedtest::gStylesFreed;
  TciDXFConverter conv;
  for (const char* name : {"LTYPE", "LAYER", "STYLE", "DIMSTYLE", "BLOCK_RECORD", "VPORT", "APPID"}) {
    TciDXFTable* t = conv.Table(name, true);
    ASSERT_TRUE(t) << name;
    const bool counted = std::string(name) != "BLOCK_RECORD" && std::string(name) != "VPORT" &&
                         std::string(name) != "APPID";
    EXPECT_EQ((t->GetInternalFlags() & ifCountedTable) != 0, counted) << name;
  }
  // The same held style and layer, cleared from the drawing's counted
  // tables and from a table of another name.
  for (const char* styleTable : {"STYLE", "OTHER"}) {
    SCOPED_TRACE(styleTable);
    gFreed = gStylesFreed = 0;
    const std::string layerTable = std::string(styleTable) == "STYLE" ? "LAYER" : "OTHERLAYERS";
    auto* style = AddEntry<ownedtest::TCountedStyle>(conv, styleTable, "NARROW");
    auto* layer = AddEntry<TCountedLayer>(conv, layerTable.c_str(), "WALLS");
    auto text = std::make_unique<TciDXFText>();
    text->SetStyle(style);
    text->SetLayer(layer);
    conv.Table(styleTable, false)->Clear(true);
    conv.Table(layerTable, false)->Clear(true);
    if (std::string(styleTable) == "STYLE") {
      EXPECT_EQ(gStylesFreed, 0);
      ASSERT_EQ(text->GetStyle(), style);
    } else {
      // Freed at once: the style tells the text, which drops it.
      EXPECT_EQ(gStylesFreed, 1);
      EXPECT_EQ(text->GetStyle(), nullptr);
    }
    // A layer cannot tell who holds it: it waits for its last holder in
    // any table.
    EXPECT_EQ(gFreed, 0);
    ASSERT_EQ(text->GetLayer(), layer);
    EXPECT_EQ(layer->GetName(), "WALLS");
    text.reset();
    EXPECT_EQ(gFreed, 1);
    EXPECT_EQ(gStylesFreed, 1);
  }
}

TEST(EntityReferences, ReadLayersSurviveTheirTableAndStandInsGo) {
  // A file naming a layer it never defines: the entity moves from the
  // reader's stand-in to the layer made for it, and nothing dangles when
  // the tables are cleared before the entities.
  const std::string file =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n62\n5\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWALLS\n10\n0\n11\n1\n0\nLINE\n8\nGHOST\n10\n2\n11\n3\n"
      "0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, file);
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 2);
  TciDXFEntity* walls = model->GetEntity(0);
  TciDXFEntity* ghost = model->GetEntity(1);
  ASSERT_EQ(ghost->GetLayer(), conv.Table("LAYER", false)->FindEntByName("GHOST"));
  conv.Tables()->Clear(true);
  EXPECT_EQ(walls->GetLayer()->GetName(), "WALLS");
  EXPECT_EQ(walls->GetLayer()->GetColorCAD().Color, 5u);
  EXPECT_EQ(ghost->GetLayer()->GetName(), "GHOST");
}

TEST(GeneratedHandles, EntitiesWithoutHandlesAreNumberedAfterTheFilesHandles) {
  // Asked for, handles of entities that come without one are given once
  // the file is read: after every handle the file gives, even one met
  // later in the file.
  const std::string file =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n11\n1\n0\nCIRCLE\n10\n0\n40\n1\n"
      "0\nLINE\n5\nFFF0\n10\n2\n11\n3\n0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv(true);
  LoadDXF(conv, file);
  EXPECT_FALSE(conv.Map().HasGeneratedList());
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 3);
  const uint64_t first = model->GetEntity(0)->GetHandle();
  const uint64_t second = model->GetEntity(1)->GetHandle();
  EXPECT_EQ(model->GetEntity(2)->GetHandle(), 0xFFF0u);
  EXPECT_GT(first, 0xFFF0u);
  EXPECT_GT(second, first);  // in the order they came
  EXPECT_EQ(conv.FindObjByHandle(first), model->GetEntity(0));
  EXPECT_EQ(conv.FindObjByHandle(second), model->GetEntity(1));
  // Every handle of the drawing is given once.
  std::set<uint64_t> seen;
  std::vector<TciDXFEntity*> stack{&conv};
  int clashes = 0;
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (e->GetHandle() != 0 && !seen.insert(e->GetHandle()).second) ++clashes;
    for (int i = 0; i < e->GetCount(); ++i)
      if (e->GetEntity(i)) stack.push_back(e->GetEntity(i));
  }
  EXPECT_EQ(clashes, 0);
}

// ---------------------------------------------------------------------------
// The register.

TciDXFLine* AddLine(TciDXFConverter& conv, uint64_t handle) {
  auto* line = new TciDXFLine;
  line->SetHandle(handle);
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(line);
  return line;
}

TEST(MapEntities, FindsByHandleAndFollowsChanges) {
  TciDXFConverter conv;
  TciDXFLine* a = AddLine(conv, 0x5000);
  TciDXFLayer* layer = conv.LayerByName("L");
  EXPECT_EQ(conv.FindObjByHandle(0x5000), a);
  EXPECT_TRUE(conv.Map().IsActive());
  EXPECT_EQ(conv.FindObjByHandle(layer->GetHandle()), layer);
  EXPECT_EQ(conv.FindObjByHandle(0x4FFF), nullptr);

  TciDXFLine* b = AddLine(conv, 0x6000);  // a new entity stales the register
  EXPECT_FALSE(conv.Map().IsActive());
  EXPECT_EQ(conv.FindObjByHandle(0x6000), b);
  conv.GetLayout(0)->GetPaperSpaceBlock()->RemoveEntity(a);
  delete a;
  EXPECT_EQ(conv.FindObjByHandle(0x5000), nullptr);  // never the freed entity
  b->SetHandle(0x7000);
  EXPECT_EQ(conv.FindObjByHandle(0x6000), nullptr);
  EXPECT_EQ(conv.FindObjByHandle(0x7000), b);
}

TEST(MapEntities, HandleZeroIsNothingActiveOrNot) {
  TciDXFConverter conv;
  AddLine(conv, 0);
  EXPECT_EQ(conv.Map().GetEntityByHandle(0), nullptr);
  conv.Map().ActivateRegister();
  ASSERT_TRUE(conv.Map().IsActive());
  EXPECT_EQ(conv.Map().GetEntityByHandle(0), nullptr);
  EXPECT_EQ(conv.FindObjByHandle(0), nullptr);
}

TEST(MapEntities, ClashesRaiseWithTheHandleInHexadecimal) {
  TciDXFConverter conv;
  TciDXFLine* a = AddLine(conv, 0x1A2B00000FFull);
  auto b = std::make_unique<TciDXFLine>();
  b->SetHandle(0x1A2B00000FFull);
  auto c = std::make_unique<TciDXFLine>();
  c->SetHandle(0x9999);
  TciMapEntities& map = conv.Map();
  map.ActivateRegister();
  const int before = map.RegisterCount();
  try {
    map.RegEntity(b.get());
    FAIL() << "no clash raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "RegisterEntity: $B00000FF");  // the low 32 bits
  }
  EXPECT_EQ(map.RegisterCount(), before);
  map.RegEntity(a);  // itself: nothing
  EXPECT_EQ(map.RegisterCount(), before);
  map.RegEntity(c.get());
  EXPECT_EQ(map.GetEntityByHandle(0x9999), c.get());
  EXPECT_THROW(map.UnRegEntity(b.get()), std::runtime_error);
  map.UnRegEntity(c.get());
  EXPECT_EQ(map.GetEntityByHandle(0x9999), nullptr);
  EXPECT_TRUE(map.IsActive());
  map.UnRegEntity(c.get());  // absent: the register is given up
  EXPECT_FALSE(map.IsActive());
  EXPECT_EQ(map.GetEntityByHandle(0x1A2B00000FFull), a);  // the walk finds it
}

TEST(MapEntities, WaitingEntitiesAreNumberedInTheirOrder) {
  TciDXFConverter conv;
  conv.SetHandleSeed(0x100);
  conv.Map().CreateGeneratedList();
  conv.Status = stLoading;
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  TciDXFLine* first = AddLine(conv, 0);
  TciDXFLine* second = AddLine(conv, 0);
  TciDXFLine* numbered = AddLine(conv, 0x200);
  conv.SetHandle(first);
  conv.SetHandle(second);
  conv.SetHandle(numbered);  // only raises the seed
  conv.SetHandle(first);     // once
  EXPECT_EQ(first->GetHandle(), 0u);
  EXPECT_EQ(conv.HandleSeed(), 0x200u);
  EXPECT_TRUE(conv.Map().RemoveEntityFromGeneratedList(second));
  EXPECT_FALSE(conv.Map().RemoveEntityFromGeneratedList(second));
  conv.Map().AddEntitiesToGeneratedList(model);  // every child; numbered ones keep theirs
  conv.Map().ApplyAndFreeGeneratedList();
  conv.Status = stDefault;
  EXPECT_FALSE(conv.Map().HasGeneratedList());
  EXPECT_EQ(first->GetHandle(), 0x201u);
  EXPECT_EQ(second->GetHandle(), 0x202u);
  EXPECT_EQ(numbered->GetHandle(), 0x200u);
  TciDXFLine* late = AddLine(conv, 0);
  conv.SetHandle(late);  // no list any more: at once
  EXPECT_EQ(late->GetHandle(), 0x203u);
}

// ---------------------------------------------------------------------------
// The drawings of the shared corpus: every handle the file gives a layer
// or an entity of the model space finds that object, through the register
// and through the walk alike.

struct ScanItem {
  std::string section, type, name;
  uint64_t handle = 0;
};

std::vector<ScanItem> ScanTextDxf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string l = text.substr(at, nl - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    at = nl + 1;
  }
  auto trim = [](const std::string& v) {
    const std::size_t a = v.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : v.substr(a, v.find_last_not_of(' ') + 1 - a);
  };
  std::vector<ScanItem> out;
  std::string section;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::atoi(lines[i].c_str());
    const std::string v = trim(lines[i + 1]);
    if (code == 0) {
      if (v == "ENDSEC") section.clear();
      out.push_back({section, v, "", 0});
    } else if (code == 2 && !out.empty() && out.back().type == "SECTION") {
      section = v;
    } else if (!out.empty() && code == 5 && out.back().handle == 0) {
      char* end = nullptr;
      const uint64_t h = std::strtoull(v.c_str(), &end, 16);
      if (!v.empty() && end && *end == 0) out.back().handle = h;
    } else if (!out.empty() && code == 2 && out.back().name.empty()) {
      out.back().name = v;
    }
  }
  return out;
}

TEST(MapEntitiesCorpus, HandlesOfTheFileFindTheirObjects) {
  const fs::path dir = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf";
  if (!fs::exists(dir)) GTEST_SKIP() << "no corpus";
  const std::set<std::string> kinds = {"LINE", "CIRCLE", "ARC", "LWPOLYLINE", "POLYLINE", "TEXT", "MTEXT",
                                       "INSERT", "POINT", "ELLIPSE", "SPLINE", "SOLID", "HATCH"};
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".dxf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  int checkedFiles = 0, checked = 0;
  for (const fs::path& p : files) {
    std::ifstream in(p, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TciDXFConverter conv;
    try {
      LoadDXF(conv, text);
    } catch (const std::exception&) {
      continue;
    }
    SCOPED_TRACE(p.string());
    int here = 0;
    for (const ScanItem& s : ScanTextDxf(text)) {
      if (s.handle == 0) continue;
      const bool layer = s.section == "TABLES" && s.type == "LAYER";
      const bool entity = s.section == "ENTITIES" && kinds.count(s.type);
      if (!layer && !entity) continue;
      TciDXFEntity* found = conv.FindObjByHandle(s.handle);
      ASSERT_NE(found, nullptr) << s.type << " $" << std::hex << s.handle;
      EXPECT_EQ(found->GetHandle(), s.handle);
      if (layer) {
        ASSERT_TRUE(dynamic_cast<TciDXFLayer*>(found)) << s.name << " " << found->ClassName() << " " << found->GetName();
        EXPECT_EQ(found->GetName(), s.name);
      } else {
        EXPECT_TRUE(found->GetOwner() && dynamic_cast<TciDXFBlock*>(found->GetOwner())) << s.type;
      }
      // The walk of the sections finds the same object (a few per file:
      // each walk visits the whole drawing).
      if (here < 20) {
        conv.Map().UnActivateRegister();
        EXPECT_EQ(conv.Map().GetEntityByHandle(s.handle), found);
      }
      ++here;
    }
    checkedFiles += here > 0;
    checked += here;
  }
  EXPECT_GT(checkedFiles, 5);
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace cadlib
