#include "cadlib/model/ci_properties.h"

#include <gtest/gtest.h>

#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

const TClassInfo kLine{"TciDXFLine", TciListObject::StaticClass()};
// The registries are process-wide: the registered test class has a name
// of its own, so that it never stands in for a real model class.
const TClassInfo kTestLine{"TciDXFTestLine", TciListObject::StaticClass()};
const TClassInfo kArc{"Tci2DArc", TciListObject::StaticClass()};
const TClassInfo kEllipse{"TciCADEllipse", TciListObject::StaticClass()};

// A model class that handles "Layer" and counts what it was told.
class TestLine : public TciListObject {
 public:
  static TClass StaticClass() { return &kTestLine; }
  TClass ClassType() const override { return StaticClass(); }
  std::string layer;
  bool loaded = false;
  std::string value = "v";
  std::string GetStrValue() const override { return value; }
  bool SetStrValue(const std::string& t) override {
    value = t;
    return true;
  }
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool, TciNode*) override {
    if (type.Id != GetXMLId("Layer")) return -1;
    layer = node->GetValueAsStr();
    return 0;
  }
  void EntityLoaded() override { loaded = true; }
};

TEST(ModelObjects, NamesAndDescriptions) {
  const TClassInfo plain{"Foo", nullptr};
  const TClassInfo obj{"TciObject", nullptr};
  EXPECT_EQ(GetPropertyName(&kLine), "Line");
  EXPECT_EQ(GetPropertyName(&kArc), "hArc");
  EXPECT_EQ(GetPropertyName(&kEllipse), "Ellipse");
  EXPECT_EQ(GetPropertyName(&obj), "Object");
  EXPECT_EQ(GetPropertyName(&plain), "Foo");
  EXPECT_EQ(GetXMLName(&kLine), "cstLine");
  EXPECT_EQ(XMLDescription(&kLine), "Represents a Line in a Drawing Database.");
  EXPECT_EQ(XMLDescription(&kArc), "Represents a hArc in a Drawing Database.");
  EXPECT_EQ(XMLDescription(&kEllipse), "Represents an Ellipse in a Drawing Database.");

  EXPECT_EQ(GetXMLId("LINEWEIGHT"), xmlLineWeight);
  EXPECT_EQ(GetXMLId("subentities"), xmlSubEntities);
  EXPECT_EQ(GetXMLId("Pattern"), xmlUndefined);  // the table spells "Pattren"
  EXPECT_EQ(GetXMLId("RadDefPoint"), 204);
  EXPECT_EQ(GetXMLId(""), xmlUndefined);
  EXPECT_EQ(GetXMLId(GetXMLIdName(xmlClassId)), xmlUndefined);
  // A name added after the class id.
  EXPECT_EQ(GetXMLId("xrefpath"), xmlXrefPath);
  EXPECT_STREQ(GetXMLIdName(xmlXrefPath), "XrefPath");
  EXPECT_EQ(GetXMLIdDataType(xmlXrefPath), dtString);
  EXPECT_STREQ(GetXMLIdName(TciXMLId(GetXMLId("ActiveViewport") + 1)), "");
  EXPECT_EQ(GetXMLIdDataType(GetXMLId("ActiveViewport")), dtHandle);
}

TEST(ModelObjects, RegistriesAndPropertyLists) {
  AddClass(&kTestLine, [] { return static_cast<TciObject*>(new TestLine); });
  EXPECT_EQ(GetClass("TESTLINE"), &kTestLine);
  EXPECT_EQ(GetClass("testline"), &kTestLine);
  EXPECT_EQ(GetClassByName("cstTestLine"), &kTestLine);
  EXPECT_EQ(GetClassByName("csttestline"), nullptr);  // XML names are exact
  TciXMLType t = GetXMLType("cstTestLine");
  EXPECT_EQ(t.Id, xmlClassId);
  EXPECT_EQ(t.Class, &kTestLine);
  EXPECT_EQ(GetXMLType("Color").Id, GetXMLId("Color"));

  std::vector<TciObject*> list;
  TestLine a, b;
  TciListObject::AddProperty(list, &a, opAddIfNotExist);
  TciListObject::AddProperty(list, &b, opAddIfNotExist);
  EXPECT_EQ(list.size(), 1u);
  TciListObject::AddProperty(list, &b, opAdd);
  EXPECT_EQ(list.size(), 2u);
  a.value = "copied";
  std::vector<TciObject*> owned;
  TciListObject::AddPropertyCopy(owned, &a);
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_NE(owned[0], &a);
  EXPECT_EQ(owned[0]->GetStrValue(), "copied");
  EXPECT_EQ(IndexOfProperty(owned, &kTestLine), 0);
  TciObject::RemoveProperty(owned, &kTestLine);
  EXPECT_TRUE(owned.empty());
  EXPECT_EQ(a.GetEnumType(), opObject);
}

TEST(ModelObjects, FromXmlReportsWhatItDoesNotKnow) {
  TciParser p;
  p.SetDebugInfo(true);
  ASSERT_TRUE(p.LoadFromString("<cstTestLine Layer=\"0\" Bogus=\"1\"><SubEntities/><Mystery/></cstTestLine>"));
  auto* src = static_cast<TciNode*>(p.Root()->GetNode(0));
  TestLine line;
  TciNode report;
  EXPECT_EQ(line.FromXML(src, &report), 0);
  EXPECT_EQ(line.layer, "0");
  EXPECT_TRUE(line.loaded);
  ASSERT_EQ(report.GetChildNodeCount(), 1);
  TciNodeSample* collected = report.GetChildNode(0);
  EXPECT_EQ(collected->GetName(), "cstTestLine");
  ASSERT_EQ(collected->GetChildNodeCount(), 2);  // Bogus and Mystery; SubEntities is handled
  TciNodeSample* first = collected->GetChildNode(0);
  EXPECT_EQ(first->GetName(), "Unsupported");
  EXPECT_EQ(GetAttributeStr(first, "Attribute", ""), "Bogus");
  EXPECT_TRUE(first->HasAttribute("ErrorPosition"));
  EXPECT_EQ(GetAttributeStr(collected->GetChildNode(1), "Child", ""), "Mystery");

  TciNode quiet;
  TestLine clean;
  ASSERT_TRUE(p.LoadFromString("<cstTestLine Layer=\"A\"/>"));
  EXPECT_EQ(clean.FromXML(static_cast<TciNode*>(p.Root()->GetNode(0)), &quiet), 0);
  EXPECT_EQ(quiet.GetChildNodeCount(), 0);  // nothing to report: no collecting node

  TciNode parent;
  TciNode* written = clean.ToXML(&parent, 0);
  EXPECT_EQ(written->GetName(), "cstTestLine");
  EXPECT_EQ(parent.GetChildNodeCount(), 1);
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

TEST(CiXMLIds, EveryNamedIdHasAKindAndOnlyTwoHaveHelp) {
  struct Case {
    const char* name;
    TciDataType kind;
  } cases[] = {{"LineWeight", dtDouble},      {"Flags", dtInteger},        {"Layer", dtEntName},
               {"Handle", dtEntHandle},       {"ImageDef", dtHandle},      {"SubEntities", dtList},
               {"Vertex", dtListItem},        {"FitPoints", dtFPoints2DOr3D}, {"Weights", dtSingles},
               {"ExtData", dtStringInternal}, {"Calc", dtProcedure},       {"ArrowType", dtByte},
               {"Color", dtColorCAD},         {"Visible", dtBool},         {"Point", dtTFPoint},
               {"StyleName", dtString},       {"ACADVer", dtVersion},      {"Pattren", dtList}};
  for (const Case& c : cases) EXPECT_EQ(GetXMLIdDataType(GetXMLId(c.name)), c.kind) << c.name;
  // Every id from 1 to 204 has a kind; 0 and the class id have none.
  for (int id = 1; id <= 204; ++id)
    EXPECT_NE(GetXMLIdDataType(TciXMLId(id)), dtUndefined) << GetXMLIdName(TciXMLId(id));
  EXPECT_EQ(GetXMLIdDataType(xmlUndefined), dtUndefined);
  EXPECT_EQ(GetXMLIdDataType(xmlClassId), dtUndefined);
  EXPECT_STREQ(GetXMLIdHelp(xmlLineWeight), "Line Weight in mm");
  EXPECT_EQ(std::string(GetXMLIdHelp(xmlFlags)).rfind("Flags are not suggested for usage.", 0), 0u);
  int withHelp = 0;
  for (int id = 0; id <= 205; ++id) withHelp += *GetXMLIdHelp(TciXMLId(id)) != '\0';
  EXPECT_EQ(withHelp, 2);
  EXPECT_EQ(GetXMLHelp(GetXMLType("LineWeight")), "");
}

}  // namespace
}  // namespace cadlib
