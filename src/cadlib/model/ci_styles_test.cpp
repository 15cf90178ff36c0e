#include "cadlib/model/ci_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

TEST(TextStyles, StyleByNameAndTheStandardTables) {
  TciDXFConverter conv;
  EXPECT_EQ(conv.Table("STYLE", false), nullptr);
  EXPECT_EQ(conv.Table("DIMSTYLE", false), nullptr);
  EXPECT_EQ(conv.Table("BLOCK_RECORD", false), nullptr);
  EXPECT_EQ(conv.Table("VPORT", false), nullptr);
  TciDXFStyle* std1 = conv.StyleByName("");
  ASSERT_NE(std1, nullptr);
  EXPECT_EQ(std1->GetName(), "STANDARD");
  TciDXFStyle* low = conv.StyleByName("romans");
  EXPECT_EQ(low->GetName(), "ROMANS");
  EXPECT_EQ(conv.StyleByName("ROMANS"), low);
  EXPECT_EQ(conv.Table("STYLE", false)->GetCount(), 2);
  EXPECT_EQ(conv.DimensionStyleByName("iso-25"), conv.DimensionStyleByName("ISO-25"));
  conv.InitializeSectionsBegin();
  for (const char* t : {"LTYPE", "LAYER", "STYLE", "DIMSTYLE", "BLOCK_RECORD", "VPORT"})
    EXPECT_NE(conv.Table(t, false), nullptr) << t;
  low->SetPrimaryFont("C:\\Fonts\\romans.shx");
  EXPECT_EQ(low->GetPrimaryFontName(), "romans.shx");
  EXPECT_EQ(conv.StyleByPrimaryFont("romans.shx"), low);
  EXPECT_EQ(conv.StyleByPrimaryFont("ROMANS.SHX"), nullptr);  // exact
  EXPECT_EQ(conv.StyleByPrimaryFont(""), nullptr);
}

TEST(TextStyles, LoadingFillsFontsAndWidth) {
  TciDXFConverter conv;
  TciDXFStyle* empty = conv.StyleByName("E");
  empty->SetPrimaryFont("");
  empty->WidthFactor = 0;
  empty->Loaded(&conv);
  EXPECT_EQ(empty->GetPrimaryFont(), sDefaultSHXFont);
  EXPECT_EQ(empty->WidthFactor, 1);
  TciCADExtendedData none;
  EXPECT_FALSE(empty->GetExtData(none));
  EXPECT_EQ(none.GetDataCount(), 0);

  TciDXFStyle* tt = conv.StyleByName("T");
  tt->SetPrimaryFont("arial.ttf");
  tt->Loaded(&conv);
  EXPECT_EQ(tt->FontName, "Arial");
  tt->FontStyle = mvBit(fmBold) | mvBit(fmItalic);
  TciCADExtendedData d;
  ASSERT_TRUE(tt->GetExtData(d));
  ASSERT_EQ(d.GetDataCount(), 4);
  EXPECT_EQ(d.GetDataCode(0), 1001);
  EXPECT_EQ(d.GetDataString(0), "ACAD");
  EXPECT_EQ(d.GetDataCode(1), 1000);
  EXPECT_EQ(d.GetDataString(1), "Arial");
  EXPECT_EQ(d.GetDataCode(2), 1071);
  EXPECT_EQ(d.GetDataInt(2), 0);
  EXPECT_EQ(d.GetDataInt(3), 16777216 + 33554432);

  tt->SetBackward(true);
  tt->SetUpsideDown(true);
  EXPECT_EQ(tt->TextGenFlags, 6);
  tt->SetBackward(false);
  EXPECT_TRUE(tt->GetUpsideDown());
  EXPECT_FALSE(tt->GetBackward());
}

TEST(TextStyles, CreatedByLanguage) {
  TciDXFConverter conv;
  TciDXFStyle* s = conv.CreateTextStyles(lgAny, true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetName(), "GENISO");
  EXPECT_EQ(conv.HeadVars.TextStyle, "GENISO");
  EXPECT_EQ(conv.HeadVars.DimTextStyle, "GENISO");
  EXPECT_EQ(s->GetPrimaryFont(), "Geniso.shx");
  EXPECT_EQ(conv.StyleByName("STANDARD")->FontName, "Arial");
  EXPECT_EQ(conv.Table("STYLE", false)->FindEntByName("GOST"), nullptr);

  TciDXFConverter ru;
  TciDXFStyle* gost = ru.CreateTextStyles(lgRussian, true);
  EXPECT_EQ(gost->GetName(), "GOST");
  EXPECT_EQ(gost->ObliqueAngle, 15);
  EXPECT_EQ(ru.Table("STYLE", false)->FindEntByName("GENISO"), nullptr);

  TciDXFConverter jp;
  EXPECT_EQ(jp.CreateTextStyles(lgJapanise, true)->GetName(), "STANDARD");
  // Without apply: the current style, created when missing.
  jp.HeadVars.TextStyle = "NOTES";
  EXPECT_EQ(jp.CreateTextStyles(lgJapanise, false)->GetName(), "NOTES");

  TciDXFConverter dims;
  dims.HeadVars.DimStyle = "GOST";
  dims.CreateTextStyles(lgRussian, true);
  TciDXFDimensionStyle* ds = dims.CreateDimStyles(lgRussian, true);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->GetName(), "GOST");
  EXPECT_FALSE(ds->GetDIMTIH());
  EXPECT_FALSE(ds->GetDIMTOH());
  EXPECT_EQ(ds->GetTAD(), 1);
  EXPECT_EQ(ds->GetTXSTY(), dims.StyleByName("GOST"));
  EXPECT_NE(dims.BlockByName("_CLOSEDFILLED"), nullptr);  // arrows made on load
}

TEST(DimensionStyles, OverridesAnswerFromTheOwnerUntilWritten) {
  TciDXFConverter conv;
  TciDXFDimensionStyle* style = conv.DimensionStyleByName("STANDARD");
  style->SetASZ(2.5);
  TciDXFDimensionProperties props;
  props.SetOwnerStyle(style);
  EXPECT_EQ(props.GetASZ(), 2.5);
  EXPECT_EQ(props.GetPropertiesInit(), 0u);
  TciCADExtendedData none;
  EXPECT_FALSE(props.GetExtData(none));
  props.SetASZ(1);
  EXPECT_EQ(props.GetASZ(), 1);
  EXPECT_EQ(style->GetASZ(), 2.5);
  style->SetEXE(7);
  EXPECT_EQ(props.GetEXE(), 7);  // still answered by the owner
  TciCADExtendedData d;
  ASSERT_TRUE(props.GetExtData(d));
  ASSERT_EQ(d.GetDataCount(), 2);
  EXPECT_EQ(d.GetDataCode(0), 1070);
  EXPECT_EQ(d.GetDataInt16(0), 41);
  EXPECT_EQ(d.GetDataCode(1), 1040);
  EXPECT_EQ(d.GetDataDouble(1), 1.0);

  // The owner going away leaves the overrides on their own copy.
  conv.Table("DIMSTYLE", false)->RemoveEntity(style);
  delete style;
  EXPECT_EQ(props.GetOwnerStyle(), nullptr);
  EXPECT_EQ(props.GetASZ(), 1);
}

TEST(DimensionStyles, TextAlignAndKindBytes) {
  TciDXFDimensionStyle s;
  s.SetTextAlign(2);
  EXPECT_EQ(s.GetTextAlign(), 2);
  s.SetTextAlign(1);
  EXPECT_EQ(s.GetTextAlign(), 1);
  s.SetTextAlign(5);
  EXPECT_EQ(s.GetTextAlign(), 0);
  s.Props.Blk = 5;
  s.Props.Blk1 = int8_t(255);
  EXPECT_EQ(s.GetDIMBLK1T(), 5);
  s.Props.Blk = int8_t(255);
  EXPECT_EQ(s.GetDIMBLKT(), 0);
  // Without converter only 255 and 19 change the kind.
  s.SetDIMBLK2T(19);
  EXPECT_EQ(s.GetDIMBLK2T(), 19);
  s.SetDIMBLK2T(3);
  EXPECT_EQ(s.GetDIMBLK2T(), 19);
  EXPECT_EQ(TciDXFDimensionStyle::GetArrowTypeByBlock(nullptr), 0);
}

TEST(DimensionStyles, SeparateArrowsComeAndGoWithTheSecondArrow) {
  TciDXFConverter conv;
  TciDXFDimensionStyle* s = conv.DimensionStyleByName("ENDS");
  ASSERT_NE(s, nullptr);
  s->SetDIMSAH(false);
  s->SetDIMBLKT(0);
  // A second arrow of its own makes the arrows separate; the first keeps
  // the common one.
  s->SetDimArrowType2(3);
  EXPECT_TRUE(s->GetDIMSAH());
  EXPECT_EQ(s->GetDimArrowType1(), 0);
  EXPECT_EQ(s->GetDimArrowType2(), 3);
  ASSERT_NE(s->GetDIMBLK2(), nullptr);
  EXPECT_EQ(s->GetDIMBLK2()->GetName(), "_DOT");
  // The first made equal to the second: one common arrow again.
  s->SetDimArrowType1(3);
  EXPECT_FALSE(s->GetDIMSAH());
  EXPECT_EQ(s->GetDIMBLKT(), 3);
  EXPECT_EQ(s->GetDIMBLK()->GetName(), "_DOT");
  // Not separate: all three take the kind.
  s->SetDimArrowType1(5);
  EXPECT_FALSE(s->GetDIMSAH());
  EXPECT_EQ(s->GetDIMBLKT(), 5);
  EXPECT_EQ(s->GetDIMBLK1T(), 5);
  EXPECT_EQ(s->GetDIMBLK2T(), 5);
  EXPECT_EQ(s->GetDIMBLK()->GetName(), "_OBLIQUE");
}

TEST(DimensionStyles, ArrowBlocksAndTheirReferences) {
  TciDXFConverter conv;
  TciDXFDimensionStyle* s = conv.DimensionStyleByName("STANDARD");
  s->Loaded(&conv);
  TciDXFBlock* filled = conv.BlockByName("_CLOSEDFILLED");
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(s->GetDIMBLK(), filled);
  EXPECT_GT(filled->GetCount(), 0);
  EXPECT_TRUE(filled->IsLoaded);

  s->SetDIMSAH(true);
  s->SetDIMBLK1T(3);
  s->SetDIMBLK2T(3);
  TciDXFBlock* dot = conv.BlockByName("_DOT");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(s->GetDIMBLK1(), dot);
  EXPECT_EQ(s->GetDIMBLK2(), dot);
  EXPECT_EQ(s->GetDimArrowType1(), 3);
  EXPECT_EQ(std::count(dot->References().begin(), dot->References().end(), s), 1);
  s->SetDIMBLK1(nullptr);
  EXPECT_EQ(std::count(dot->References().begin(), dot->References().end(), s), 1);
  s->SetDIMBLK2(nullptr);
  EXPECT_EQ(std::count(dot->References().begin(), dot->References().end(), s), 0);

  // A user block name gives kind 19; a block that goes clears its slots.
  TciDXFBlock* mine = conv.AddBlock("MYARROW");
  s->SetDIMLDRBLK(mine);
  EXPECT_EQ(s->GetDIMLDRBLKT(), 19);
  conv.Blocks()->RemoveEntity(mine);
  delete mine;
  EXPECT_EQ(s->GetBlocks(vnDIMLRBLK), nullptr);
  EXPECT_EQ(s->GetDIMLDRBLK(), filled);  // falls back to DIMBLK
}

TEST(DimensionStyles, XmlRoundTrip) {
  TciDXFConverter conv;
  TciDXFStyle* text = conv.StyleByName("NOTES");
  text->SetPrimaryFont("romans.shx");
  text->BigFont = "extfont.shx";
  text->WidthFactor = 0.8;
  text->ObliqueAngle = 15;
  text->FontStyle = mvBit(fmItalic);
  TciDXFDimensionStyle* s = conv.DimensionStyleByName("ISO-25");
  s->SetASZ(2.5);
  s->SetDEC(2);
  s->SetCLRD(MakeColorCAD(acIndexColor, 1));
  s->SetTXSTY(text);
  s->Loaded(&conv);
  s->SetDIMBLK1T(6);
  std::string xml = conv.SaveToXML();
  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(xml, &report));
  std::string r;
  report.SaveToStream(r);
  EXPECT_EQ(report.GetChildNodeCount(), 0) << r;
  auto* bs = dynamic_cast<TciDXFDimensionStyle*>(back.Table("DIMSTYLE", false)->FindEntByName("ISO-25"));
  ASSERT_NE(bs, nullptr);
  EXPECT_EQ(bs->GetASZ(), 2.5);
  EXPECT_EQ(bs->GetDEC(), 2);
  EXPECT_EQ(bs->GetCLRD().Color, 1u);
  ASSERT_NE(bs->GetTXSTY(), nullptr);
  EXPECT_EQ(bs->GetTXSTY()->GetName(), "NOTES");
  EXPECT_EQ(bs->GetTXSTY()->BigFont, "extfont.shx");
  EXPECT_EQ(bs->GetTXSTY()->FontStyle, mvBit(fmItalic));
  ASSERT_NE(bs->GetBlocks(vnDIMBLK1), nullptr);
  EXPECT_EQ(bs->GetBlocks(vnDIMBLK1)->GetName(), "_OPEN");
  EXPECT_EQ(bs->GetDIMBLK(), back.BlockByName("_CLOSEDFILLED"));
  EXPECT_EQ(back.SaveToXML(), xml);
}

TEST(ArrowBlocks, BuiltInGeometry) {
  TciDXFConverter conv;
  auto fill = [&](const std::string& name, uint8_t kind) {
    TciDXFBlock* b = conv.AddBlock(name);
    FillArrowBlock(&conv, b, kind);
    return b;
  };
  EXPECT_EQ(fill("none", 20)->GetCount(), 0);
  for (uint8_t kind : {uint8_t(19), uint8_t(255), uint8_t(0)}) {
    TciDXFBlock* b = fill("k" + std::to_string(kind), kind);
    ASSERT_EQ(b->GetCount(), 2);
    auto* solid = dynamic_cast<TciDXFSolid*>(b->GetEntity(0));
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->Point1.X, 0);
    EXPECT_EQ(solid->Point.X, -1);
    EXPECT_NEAR(solid->Point3.Y, -1.0 / 6, 1e-15);
    auto* line = dynamic_cast<TciDXFLine*>(b->GetEntity(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Point.X, -1);
    EXPECT_EQ(line->Point1.X, -2);
  }
  for (auto [kind, radius] : {std::pair{uint8_t(3), 0.25}, std::pair{uint8_t(11), 0.0625}}) {
    TciDXFBlock* b = fill("dot" + std::to_string(kind), kind);
    auto* p = dynamic_cast<TciDXFLWPolyline*>(b->GetEntity(0));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->GetClosed());
    EXPECT_EQ(p->GlobalWidth, 0.5);
    ASSERT_EQ(p->GetCount(), 2);
    EXPECT_EQ(p->GetVertex(0)->GetBulge(), 1);
    EXPECT_EQ(p->GetVertex(1)->GetBulge(), 1);
    for (const TFPoint& q : p->PolyPoints) EXPECT_NEAR(std::hypot(q.X, q.Y), radius, 1e-12);
  }
  // Every entity takes the insert's pen.
  for (int kind = 0; kind <= 20; ++kind) {
    TciDXFBlock* b = fill("all" + std::to_string(kind), uint8_t(kind));
    for (int i = 0; i < b->GetCount(); ++i) {
      TciDXFEntity* e = b->GetEntity(i);
      EXPECT_EQ(e->GetColorCAD().Color, cnstColorCADByBlock.Color) << kind;
      EXPECT_EQ(e->GetLineWeight(), fLineWeightByBlock) << kind;
    }
  }
}

TEST(BlockRecords, TheTableIsAViewOverTheBlocks) {
  TciDXFConverter conv;
  conv.InitializeSectionsBegin();
  TciDXFTable* records = conv.Table("BLOCK_RECORD", false);
  ASSERT_NE(dynamic_cast<TciDXFBlockRecords*>(records), nullptr);
  int before = conv.Blocks()->GetCount();
  EXPECT_EQ(records->GetCount(), before);
  TciDXFBlock* a = conv.AddBlock("A");
  auto* line = new TciDXFLine;
  a->AddEntity(line);
  EXPECT_EQ(records->GetCount(), before + 1);
  auto* rec = dynamic_cast<TciDXFBlockRecord*>(records->FindEntByName("a"));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->GetBlock(), a);
  EXPECT_EQ(rec, a->GetBlockRecord());
  rec->SetName("B");
  EXPECT_EQ(a->GetName(), "B");
  records->Clear(true);
  EXPECT_EQ(conv.Blocks()->GetCount(), before + 1);
  // Handles: the record gets its own, and the block's entities are met once.
  // The blocks' records took theirs with the table and the block: only
  // the new line is given one; nothing of a block is met twice.
  EXPECT_EQ(conv.CheckEqualHandles(nullptr), 1);
  EXPECT_NE(rec->GetHandle(), 0u);
  EXPECT_NE(rec->GetHandle(), a->GetHandle());
  uint64_t lineHandle = line->GetHandle();
  EXPECT_EQ(conv.CheckEqualHandles(nullptr), 0);
  EXPECT_EQ(line->GetHandle(), lineHandle);
  TciDXFEntity* out = records->DeleteEntity(records->IndexOfEntity(rec));
  EXPECT_EQ(out, rec);
  EXPECT_EQ(conv.BlockByName("B"), nullptr);
  delete a;
}

TEST(BlockRecords, BlockKinds) {
  struct Case {
    const char* name;
    int flags;
    bool table, internal;
  } cases[] = {
      {"*T1", 1, true, true},       {"*TciTbl5", 1, true, true}, {"*X1", 1, false, true},
      {"*T", 1, false, true},       {"T1", 0, false, false},     {"", 0, false, false},
      {"*t12", 0, true, true},      {"", 1, false, true},
  };
  for (const Case& c : cases) {
    TciDXFBlock b;
    b.SetName(c.name);
    b.SetFlags(c.flags);
    EXPECT_EQ(b.IsAcadTableBlock(), c.table) << c.name;
    EXPECT_EQ(b.IsBlockIntetnal(), c.internal) << c.name;
  }
  TciDXFBlock x;
  x.SetFlags(32);
  EXPECT_TRUE(x.IsBlockByXRef());
  EXPECT_FALSE(x.IsBlockXrefOverlay());
}

}  // namespace
}  // namespace cadlib
