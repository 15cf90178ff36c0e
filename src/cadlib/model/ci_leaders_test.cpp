#include "cadlib/model/ci_leaders.h"

#include <gtest/gtest.h>

#include <string>

#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

TciDXFLeader* AddLeader(TciDXFConverter& c, std::vector<TFPoint> pts) {
  auto* l = new TciDXFLeader;
  l->Controls = std::move(pts);
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(l);
  return l;
}

TEST(Leaders, ArrowInsertAtTheTip) {
  TciDXFConverter c;
  TciDXFDimensionStyle* s = c.DimensionStyleByName("STANDARD");
  s->SetASZ(2);
  s->SetScale(1);
  TciDXFLeader* l = AddLeader(c, {{0, 0, 0}, {10, 0, 0}});
  l->Loaded(&c);
  TciDXFInsert* a = l->ArrowInsert();
  ASSERT_NE(a->GetBlock(), nullptr);
  EXPECT_EQ(a->GetBlock()->GetName(), "_CLOSEDFILLED");
  EXPECT_EQ(a->Point.X, 0);
  EXPECT_DOUBLE_EQ(a->Angle, 180);
  EXPECT_EQ(a->Scale.X, 2);
  // The arrow's box joins the leader's: the filled head and its tail
  // reach from the tip 2 x 2 units back along the path.
  EXPECT_NEAR(l->GetBox().Top, 2.0 / 6, 1e-9);

  // The walk meets the arrow block's entities.
  TciCADIterate rec;
  c.Params = &rec;
  int arrowParts = 0;
  c.GetLayout(0)->Iterate(&c, [&](TciDXFEntity* e) {
    if (e->GetOwner() == a->GetBlock()) ++arrowParts;
    return 1;
  }, nullptr);
  EXPECT_EQ(arrowParts, a->GetBlock()->GetCount());

  s->SetASZ(6);
  l->Loaded(&c);
  EXPECT_NEAR(l->GetBox().Top, 0, 1e-9);  // hidden: longer than half the segment

  struct Case {
    TFPoint to;
    double angle;
  } cases[] = {{{0, -10, 0}, 90}, {{0, 10, 0}, -90}};
  s->SetASZ(1);
  for (const Case& k : cases) {
    TciDXFLeader* v = AddLeader(c, {{0, 0, 0}, {0, 0, 0}, k.to});
    v->Loaded(&c);
    EXPECT_DOUBLE_EQ(v->ArrowInsert()->Angle, k.angle);
  }
}

TEST(Leaders, OverridesKnotsAndXml) {
  TciDXFConverter c;
  TciDXFLeader* l = AddLeader(c, {{0, 0, 0}, {3, 4, 0}, {3, 10, 0}});
  l->SetDimStyle(c.DimensionStyleByName("STANDARD"));
  l->SetArrowScale(5);
  l->SetArrowSize(-3);
  EXPECT_EQ(l->GetArrowSize(), 3);
  EXPECT_EQ(l->GetArrowScale(), 1);
  EXPECT_EQ(c.DimensionStyleByName("STANDARD")->GetASZ(), cnstDefHeadVarStruct().DimProps.Asz);
  l->SplinePath = true;
  l->Loaded(&c);
  EXPECT_EQ(l->Knots, (std::vector<float>{0, 0, 5, 11, 11, 11, 11}));
  l->Loaded(&c);  // loading again does not grow the knots
  EXPECT_EQ(l->Knots.size(), 7u);
  TciCADExtendedData d;
  ASSERT_TRUE(l->GetExtData(d));
  EXPECT_EQ(d.GetDataString(1), "DSTYLE");
  EXPECT_EQ(d.GetDataDouble(6), 3);

  std::string xml = c.SaveToXML();
  std::size_t at = xml.find("ArrowType=\"");
  ASSERT_NE(at, std::string::npos);
  std::string bad = xml;
  bad.replace(at, 13, "ArrowType=\"21\"");
  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(bad, &report));
  std::string r;
  report.SaveToStream(r);
  EXPECT_EQ(report.GetChildNodeCount(), 0) << r;
  auto* b = dynamic_cast<TciDXFLeader*>(back.GetLayout(0)->GetPaperSpaceBlock()->GetEntity(0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetDimArrowType(), 0);  // 21 ignored
  EXPECT_TRUE(b->SplinePath);
  EXPECT_EQ(b->GetArrowSize(), 3);
  EXPECT_EQ(b->GetDimStyle()->GetName(), "STANDARD");
}

// A leader's overrides copied to another: the same overrides, the rest
// from the other leader's style; a leader without overrides gives none.
TEST(Leaders, CopiedOverridesAnswerFromTheirOwnStyle) {
  TciDXFConverter c;
  TciDXFDimensionStyle* wide = c.DimensionStyleByName("WIDE");
  wide->SetASZ(2.5);
  wide->SetGAP(0.3);
  TciDXFDimensionStyle* narrow = c.DimensionStyleByName("NARROW");
  narrow->SetGAP(0.1);
  TciDXFLeader* a = AddLeader(c, {{0, 0, 0}, {10, 0, 0}});
  a->SetDimStyle(wide);
  a->SetArrowSize(1);
  TciDXFLeader* b = AddLeader(c, {{0, 0, 0}, {10, 0, 0}});
  b->SetDimStyle(narrow);
  b->CopyProperties(a);
  ASSERT_NE(b->GetProperties(), nullptr);
  EXPECT_NE(b->GetProperties(), a->GetProperties());
  EXPECT_EQ(b->GetProperties()->GetOwnerStyle(), narrow);
  EXPECT_EQ(b->GetProperties()->GetPropertiesInit(), a->GetProperties()->GetPropertiesInit());
  EXPECT_DOUBLE_EQ(b->GetArrowSize(), 1);
  EXPECT_DOUBLE_EQ(b->GetActualDimStyle()->GetGAP(), 0.1);
  b->CopyProperties(AddLeader(c, {{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(b->GetProperties(), nullptr);
}

TEST(Leaders, HookLineAndAStyleThatGoes) {
  TciDXFConverter c;
  TciDXFLeader* l = AddLeader(c, {{0, 0, 0}, {5, 5, 0}});
  TciDXFDimensionStyle* s = c.DimensionStyleByName("S");
  s->SetASZ(1);
  s->SetScale(2);
  l->SetDimStyle(s);
  l->DoAdditionalLine(0, 1, {1, 0, 0}, 0, 0, 0);
  ASSERT_EQ(l->Controls.size(), 3u);
  EXPECT_EQ(l->Controls[1].X, 7);  // moved by the arrow size along the direction
  EXPECT_EQ(l->Controls[2].X, 5);
  l->DoAdditionalLine(1, 0, {1, 0, 0}, 0, 1, 1);  // mode 1 without count: nothing
  EXPECT_EQ(l->Controls.size(), 3u);
  l->GetActualDimStyle();
  c.Table("DIMSTYLE", false)->RemoveEntity(s);
  delete s;
  EXPECT_EQ(l->GetDimStyle(), nullptr);
  EXPECT_EQ(l->GetProperties()->GetOwnerStyle(), nullptr);
  l->Loaded(&c);
  EXPECT_EQ(l->GetDimStyle()->GetName(), "STANDARD");
}

}  // namespace
}  // namespace cadlib
