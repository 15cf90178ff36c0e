// Table records: the class tree of layers, line types, text and dimension
// styles and the plain records, their shared name item (owner and holder
// count), copying, their XML form and the xref block of a record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_book_colors.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_multilines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

bool Is(const TciDXFEntity* e, TClass cls) { return IsClass(e->ClassType(), cls); }

TEST(PenTableItems, EveryTableRecordClassIsAPenTableItemAndNothingElseIs) {
  TciDXFConverter conv;
  conv.AddBlock("XREF1");
  ASSERT_NE(conv.BlockRecords(true), nullptr);
  struct Case {
    const char* what;
    std::function<TciDXFEntity*()> make;
    bool record;
  } cases[] = {
      {"layer", [] { return new TciDXFLayer; }, true},
      {"line type", [] { return new TciDXFLineType; }, true},
      {"text style", [] { return new TciDXFStyle; }, true},
      {"dimension style", [] { return new TciDXFDimensionStyle; }, true},
      {"dimension overrides", [] { return new TciDXFDimensionProperties; }, true},
      {"plain record", [] { return new TciDXFPenTableItem; }, true},
      {"line", [] { return new TciDXFLine; }, false},
      {"viewport record", [] { return new TciDXFVport; }, false},
      {"multiline style", [] { return new TciMLineStyle; }, false},
      {"dictionary item", [] { return new TciDXFDictionaryItem; }, false},
      {"table", [] { return new TciDXFTable; }, false},
      {"block", [] { return new TciDXFBlock; }, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TciDXFEntity> e(c.make());
    e->SetName("xref1|Walls");
    EXPECT_EQ(Is(e.get(), TciDXFPenTableItem::StaticClass()), c.record) << c.what;
    EXPECT_EQ(dynamic_cast<TciDXFPenTableItem*>(e.get()) != nullptr, c.record) << c.what;
    // The pen entity holds every record; no record is a dictionary's item.
    if (c.record) {
      EXPECT_TRUE(Is(e.get(), TciDXFPenEntity::StaticClass())) << c.what;
      EXPECT_FALSE(Is(e.get(), TciDXFOwneredItem::StaticClass())) << c.what;
    }
    // Only a table record comes from an external reference's block.
    TciDXFEntity* xref = EntXrefBlock(e.get(), &conv);
    EXPECT_EQ(xref != nullptr, c.record) << c.what;
    if (xref) {
      EXPECT_EQ(xref->GetName(), "XREF1") << c.what;
    }
    // Colour-book colours are the plain records only.
    EXPECT_EQ(IsBookColor(e.get()), std::string(c.what) == "plain record") << c.what;
  }
  EXPECT_EQ(TciDXFPenEntity::StaticClass()->Parent, TciDXFObjectEntity::StaticClass());
}

TEST(PenTableItems, XrefBlockNeedsABarANamedRecordAndAConverter) {
  TciDXFConverter conv;
  conv.AddBlock("XREF1");
  conv.BlockRecords(true);
  TciDXFLayer* own = conv.LayerByName("Walls");
  TciDXFLayer* other = conv.LayerByName("NOSUCH|Walls");
  TciDXFLayer* bound = conv.LayerByName("Xref1|Doors|Left");
  EXPECT_EQ(EntXrefBlock(own, &conv), nullptr);
  EXPECT_EQ(EntXrefBlock(other, &conv), nullptr);
  EXPECT_EQ(EntXrefBlock(bound, nullptr), nullptr);
  EXPECT_EQ(EntXrefBlock(nullptr, &conv), nullptr);
  TciDXFEntity* r = EntXrefBlock(bound, &conv);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(Is(r, TciDXFBlockRecord::StaticClass()));
  EXPECT_EQ(r->GetName(), "XREF1");
}

TEST(PenTableItems, TheRegistryKnowsThePlainRecord) {
  RegisterModelClasses();
  EXPECT_EQ(GetXMLName(TciDXFPenTableItem::StaticClass()), "cstPenTableItem");
  ASSERT_EQ(GetClassByXMLName("cstPenTableItem"), TciDXFPenTableItem::StaticClass());
  std::unique_ptr<TciObject> made(GetClassFactory(TciDXFPenTableItem::StaticClass())());
  EXPECT_EQ(made->ClassType(), TciDXFPenTableItem::StaticClass());
}

TEST(PenTableItems, TheOwnerCountsAsOneHolderAndLendsItsDrawing) {
  TciDXFConverter conv;
  TciDXFTable table;
  table.SetConverter(&conv);
  auto* app = new TciDXFPenTableItem;
  app->SetName("ACAD");
  ASSERT_GE(table.AddEntity(app), 0);
  EXPECT_EQ(app->GetOwner(), &table);
  EXPECT_EQ(app->NamedItem()->References, 1);
  EXPECT_EQ(app->GetConverter(), &conv);
  HoldEntry(app);
  EXPECT_EQ(app->NamedItem()->References, 2);
  // Let go by its table, the entry keeps its drawing for its holders.
  ASSERT_EQ(table.DeleteEntity(0), app);
  EXPECT_EQ(app->GetOwner(), nullptr);
  EXPECT_EQ(app->NamedItem()->References, 1);
  EXPECT_EQ(app->GetConverter(), &conv);
  ASSERT_GE(table.AddEntity(app), 0);
  app->ClearReferences();
  EXPECT_EQ(app->GetOwner(), nullptr);
  EXPECT_EQ(app->NamedItem()->References, 1);
  table.Items().clear();
  ReleaseEntry(app);  // the last holder frees it
}

TEST(PenTableItems, ALayerOfTheDrawingIsHeldByItsTableAndItsEntities) {
  TciDXFConverter conv;
  TciDXFLayer* walls = conv.LayerByName("Walls");
  const int owned = walls->NamedItem()->References;
  EXPECT_GE(owned, 1);
  TciDXFLine line;
  line.SetLayer(walls);
  EXPECT_EQ(walls->NamedItem()->References, owned + 1);
  EXPECT_TRUE(walls->GetUsed());
  line.SetLayer(nullptr);
  EXPECT_EQ(walls->NamedItem()->References, owned);
}

TEST(PenTableItems, NameValueKindNameAndCopy) {
  TciDXFPenTableItem plain;
  EXPECT_EQ(plain.EntName(), "PENTABLEITEM");
  plain.SetName("ACAD");
  EXPECT_EQ(plain.EntName(), "ACAD");
  EXPECT_EQ(plain.GetStrValue(), "ACAD");
  EXPECT_EQ(TciDXFLayer().EntName(), "LAYER");

  // The copy takes the name through the receiver's own naming and the
  // flags, nothing of the receiver's kind.
  TciDXFPenTableItem source;
  source.SetName("bylayer");
  source.SetFlags(64);
  source.SetColorCAD(MakeColorCAD(acIndexColor, 3));
  TciDXFLineType lt;
  lt.Lines().Elements = {1, -0.5};
  lt.AssignEntity(source);
  EXPECT_EQ(lt.GetName(), "BYLAYER");
  EXPECT_EQ(lt.GetFlags(), 64);
  EXPECT_EQ(lt.Lines().Elements.size(), 2u);
  EXPECT_EQ(lt.GetColorCAD().Color, cnstColorCADByLayer.Color);

  TciDXFStyle style;
  style.SetName("Notes");
  style.SetFlags(4);
  style.WidthFactor = 0.8;
  TciDXFStyle copy;
  copy.AssignEntity(style);
  EXPECT_EQ(copy.GetName(), "Notes");
  EXPECT_TRUE(copy.IsVertical());
  EXPECT_DOUBLE_EQ(copy.WidthFactor, 0.8);
}

TEST(PenTableItems, XmlWritesTheNameFirstAndNoLayer) {
  TciDXFConverter conv;
  TciDXFLayer* layer = conv.LayerByName("Walls");
  TciDXFLineType* lt = conv.AddLineType("Dashed", {1, -0.5});
  TciDXFStyle* style = conv.StyleByName("Notes");
  TciDXFDimensionStyle* dim = conv.DimensionStyleByName("Iso");
  auto* plain = new TciDXFPenTableItem;
  plain->SetName("ACAD");
  conv.Objects()->AddEntity(plain);
  ASSERT_TRUE(layer && lt && style && dim);
  for (TciDXFEntity* e : std::vector<TciDXFEntity*>{layer, lt, style, dim, plain})
    for (uint32_t modes : {0u, xmCallHelp}) {
      TciNode root;
      TciNode* node = e->ToXML(&root, modes);
      ASSERT_TRUE(node->HasAttributeNodes()) << e->GetName();
      EXPECT_EQ(node->GetAttribNode(0)->GetName(), "Name") << e->GetName();
      EXPECT_EQ(node->GetAttribNode(0)->GetValueAsStr(), e->GetName());
      EXPECT_FALSE(node->HasAttribute("Layer")) << e->GetName() << " modes " << modes;
    }
  // A named item that is no table record keeps its (empty) layer in help mode.
  TciDXFVport vport;
  vport.SetName("*ACTIVE");
  TciNode root;
  EXPECT_TRUE(vport.ToXML(&root, xmCallHelp)->HasAttribute("Layer"));
}

TEST(PenTableItems, XmlWithALayerOnARecordStillLoads) {
  // Written before records dropped the attribute: it is read and ignored.
  TciDXFConverter conv;
  conv.LayerByName("0");
  TciParser p;
  ASSERT_TRUE(p.LoadFromString("<cstLayer Name=\"Walls\" Layer=\"0\" Flags=\"4\" Color=\"3\"/>"));
  TciDXFLayer layer;
  layer.SetConverter(&conv);
  EXPECT_EQ(layer.FromXML(dynamic_cast<TciNode*>(p.Root()->GetNode(0)), nullptr), 0);
  EXPECT_EQ(layer.GetName(), "Walls");
  EXPECT_TRUE(layer.GetLocked());
  EXPECT_EQ(layer.GetColorCAD().Color, 3u);
  EXPECT_EQ(layer.GetLayer(), nullptr);
}

// A layer's copy takes the record part, the colour, weight and line type,
// and from a layer its visibility and whether it plots: "DEFPOINTS" never
// plots, so its copy does not either. A line type's copy takes the whole
// pattern of another line type.
TEST(PenTableItems, LayersAndLineTypesCopyTheirOwnParts) {
  TciDXFConverter conv;
  auto* dashed = new TciDXFLineType;
  dashed->SetName("DASHED");
  ASSERT_GE(conv.Table("LTYPE", true)->AddEntity(dashed), 0);
  dashed->Lines().Elements = {0.5, -0.25};
  TciLines::TMark mark;
  mark.Index = 0;
  mark.Text = "GAS";
  dashed->Lines().Marks.push_back(mark);
  TciDXFLayer defpoints;
  defpoints.SetName("Defpoints");
  defpoints.SetFlags(4);
  defpoints.SetColorCAD(MakeColorCAD(acIndexColor, 5));
  defpoints.SetLineWeight(0.35);
  defpoints.SetLineType(dashed);
  defpoints.SetVisible(false);
  TciDXFLayer copy;
  copy.AssignEntity(defpoints);
  EXPECT_EQ(copy.GetName(), "Defpoints");
  EXPECT_TRUE(copy.GetLocked());
  EXPECT_EQ(copy.GetColorCAD().Color, 5u);
  EXPECT_DOUBLE_EQ(copy.GetLineWeight(), 0.35);
  EXPECT_EQ(copy.GetLineType(), dashed);
  EXPECT_FALSE(copy.GetVisible());
  copy.SetName("WALLS");
  EXPECT_FALSE(copy.GetIsPlotting()) << "the copy of DEFPOINTS does not plot under another name";

  TciDXFLineType pattern;
  pattern.AssignEntity(*dashed);
  EXPECT_EQ(pattern.GetName(), "DASHED");
  EXPECT_EQ(pattern.Lines().Elements, (std::vector<double>{0.5, -0.25}));
  ASSERT_EQ(pattern.Lines().Marks.size(), 1u);
  EXPECT_EQ(pattern.Lines().Marks[0].Text, "GAS");
}

}  // namespace
}  // namespace cadlib
