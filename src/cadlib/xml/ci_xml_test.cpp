#include "cadlib/xml/ci_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cadlib/dwf/ci_zip.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

bool SameTrees(TciParser& a, TciParser& b) {
  if (a.Root()->Count() != b.Root()->Count()) return false;
  for (int i = 0; i < a.Root()->Count(); ++i)
    if (a.Root()->GetNode(i)->Compare(b.Root()->GetNode(i), true) != 0) return false;
  return true;
}

int CountNodes(TciNodeSample* n) {
  int c = 1;
  for (int i = 0; i < n->GetChildNodeCount(); ++i) c += CountNodes(n->GetChildNode(i));
  return c;
}

TEST(XmlParser, PackageMembersRoundTrip) {
  fs::path dir = fs::path(QZ_SHARED_TESTDATA) / "dwf";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "outside samples not found at " << dir.string();
  int members = 0;
  for (const auto& f : fs::recursive_directory_iterator(dir)) {
    std::string ext = f.path().extension().string();
    if (ext != ".dwf" && ext != ".dwfx") continue;
    TciUnzipFile zip;
    zip.LoadFromFile(f.path().string());
    for (int i = 0; i < zip.Count(); ++i) {
      std::string text;
      if (!zip.ExtractFile(i, text)) continue;
      std::string name = zip.GetFileName(i);
      std::string kind = fs::path(name).extension().string();
      std::transform(kind.begin(), kind.end(), kind.begin(), ::tolower);
      if (kind != ".xml" && kind != ".rels" && kind != ".fdseq" && kind != ".fdoc" &&
          kind != ".fpage" && kind != ".dwfseq")
        continue;  // not an XML member
      SCOPED_TRACE(f.path().filename().string() + ": " + zip.GetFileName(i));
      ++members;
      TciParser first;
      ASSERT_TRUE(first.LoadFromString(text));
      ASSERT_GT(first.Root()->Count(), 0);
      int nodes = 0;
      for (int k = 0; k < first.Root()->Count(); ++k) nodes += CountNodes(first.Root()->GetNode(k));
      std::string written = first.SaveToString();
      TciParser second;
      ASSERT_TRUE(second.LoadFromString(written));
      EXPECT_TRUE(SameTrees(first, second));
      int nodes2 = 0;
      for (int k = 0; k < second.Root()->Count(); ++k) nodes2 += CountNodes(second.Root()->GetNode(k));
      EXPECT_EQ(nodes, nodes2);
      // Writing the second tree gives the same text but for the indentation
      // the re-read texts gathered.
      TciParser third;
      ASSERT_TRUE(third.LoadFromString(second.SaveToString()));
      EXPECT_TRUE(SameTrees(second, third));
    }
  }
  EXPECT_GT(members, 40);
}

TEST(XmlParser, ManifestSectionsByLocalName) {
  TciParser p;
  ASSERT_TRUE(p.LoadFromString(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<dwf:Manifest xmlns:dwf=\"DWF-Manifest:6.0\" version=\"6.0\">"
      "<dwf:Sections><dwf:Section title=\"A &amp; B\"><dwf:Toc>"
      "<dwf:Resource dwf:mime=\"application/x-w2d\" dwf:href=\"s\\1.w2d\"/>"
      "</dwf:Toc></dwf:Section></dwf:Sections></dwf:Manifest>"));
  ASSERT_EQ(p.Root()->Count(), 2);
  TciNodeSample* decl = p.Root()->GetNode(0);
  EXPECT_EQ(decl->GetNodeType(), ntDocument);
  EXPECT_EQ(decl->GetName(), "xml");
  EXPECT_EQ(decl->GetAttributeNodesCount(), 2);
  TciNodeSample* m = p.Root()->GetNode(1);
  EXPECT_EQ(m->GetName(), "Manifest");
  EXPECT_EQ(m->GetPrefix(), "dwf");
  TciNodeSample* section = m->GetChildByName("Sections")->GetChildNode(0);
  EXPECT_EQ(GetAttributeStr(section, "title", ""), "A & B");
  TciNodeSample* res = section->GetChildByName("toc")->GetChildNode(0);
  EXPECT_EQ(GetAttributeStr(res, "href", ""), "s\\1.w2d");
  EXPECT_EQ(res->GetAttributeByName("mime")->GetFullName(), "dwf:mime");
}

TEST(XmlParser, LenientReadingRules) {
  struct Case {
    const char* xml;
    const char* text;   // of the first root element
    int children;
    int attributes;
    const char* value;  // of the first root element
  } cases[] = {
      {"<a>a <b>x</b> y</a>", "a  y", 1, 0, ""},
      {"<a>l1\r\n\tl2</a>", "l1l2", 0, 0, ""},
      {"<a NodeValue=\"5\" b=\"1\"/>", "", 0, 1, "5"},
      {"<a b=1/>", "", 0, 1, ""},
      {"<a>&lt;&#60;&AMP;</a>", "<&#60;&", 0, 0, ""},
      {"<y><x>t</x>u</y>", "u", 1, 0, ""},
      {"<y><x>t</y>after", "after", 1, 0, ""},  // '</y>' closes x; y reads on
      {"<a><!---->b</a>", "b", 1, 0, ""},
      {"<a><!-- c -->after</a>", "after", 1, 0, ""},
      {"<a><![CDATA[<x> & y]]>z</a>", "z", 1, 0, ""},
      {"<a.b/>", "", 0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    TciParser p;
    ASSERT_TRUE(p.LoadFromString(c.xml));
    ASSERT_GE(p.Root()->Count(), 1);
    TciNodeSample* a = p.Root()->GetNode(0);
    EXPECT_EQ(a->GetTextAsStr(), c.text);
    EXPECT_EQ(a->GetChildNodeCount(), c.children);
    EXPECT_EQ(a->GetAttributeNodesCount(), c.attributes);
    EXPECT_EQ(a->GetValueAsStr(), c.value);
  }
  TciParser p;
  ASSERT_TRUE(p.LoadFromString("<r><!---->x<![CDATA[<x> & y]]></r>"));
  TciNodeSample* r = p.Root()->GetNode(0);
  EXPECT_EQ(r->GetChildNode(0)->GetValueAsStr(), "--");
  EXPECT_EQ(r->GetChildNode(1)->GetNodeType(), ntCData);
  EXPECT_EQ(r->GetChildNode(1)->GetValueAsStr(), "<x> & y");

  ASSERT_TRUE(p.LoadFromString("<a b='1' c=\"2\"/>"));
  EXPECT_EQ(GetAttributeInt(p.Root()->GetNode(0), "b", 0), 1);
  EXPECT_EQ(GetAttributeInt(p.Root()->GetNode(0), "c", 0), 2);
  ASSERT_TRUE(p.LoadFromString("</x>"));
  EXPECT_TRUE(p.Root()->GetNode(0)->GetPostamble());
  for (const char* odd : {"", "<!-- abc", "<a", "<a b=\"", "<![CDATA[abc", "<!DOCTYPE [",
                          "text only", "<?xml"}) {
    EXPECT_TRUE(p.LoadFromString(odd)) << odd;
  }
  ASSERT_TRUE(p.LoadFromString(""));
  EXPECT_EQ(p.Root()->Count(), 0);
}

TEST(XmlParser, DocumentEntitiesAreSubstituted) {
  TciParser p;
  ASSERT_TRUE(p.LoadFromString(
      "<!DOCTYPE r [<!ENTITY x \"hello\"><!ENTITY ext SYSTEM \"file.dtd\">]><r a=\"&x;\">&x;</r>"));
  ASSERT_EQ(p.Root()->Count(), 2);
  auto* dt = dynamic_cast<TciNodeDocType*>(p.Root()->GetNode(0));
  ASSERT_NE(dt, nullptr);
  ASSERT_NE(dt->Values(), nullptr);
  EXPECT_EQ(dt->Values()->GetNode(0)->GetName(), "x");
  EXPECT_EQ(dt->Values()->GetNode(1)->GetName(), "ENTITY");  // external: no value
  TciNodeSample* r = p.Root()->GetNode(1);
  EXPECT_EQ(GetAttributeStr(r, "a", ""), "hello");
  EXPECT_EQ(r->GetTextAsStr(), "hello");
  // A prefixed declaration is a plain node with the local name DOCTYPE: it
  // declares nothing (it was once taken for a declaration and read past its
  // end).
  TciParser q;
  ASSERT_TRUE(q.LoadFromString("<!t:DOCTYPE r><r>&x;</r>"));
  ASSERT_GE(q.Root()->Count(), 1);
  EXPECT_EQ(dynamic_cast<TciNodeDocType*>(q.Root()->GetNode(0)), nullptr);
  std::string all;
  q.Root()->GetNode(0)->SaveToStream(all);
  EXPECT_NE(all.find("<r>&amp;x;</r>"), std::string::npos) << all;  // x was declared by nothing
}

TEST(XmlParser, RefusesEntityBombsAndDeepNesting) {
  // Each entity declared before the one it uses: every substitution pass
  // multiplies the document tenfold.
  std::string doc = "<!DOCTYPE lolz [";
  for (int i = 9; i >= 1; --i) {
    doc += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) doc += "&lol" + std::to_string(i - 1) + ";";
    doc += "\">";
  }
  doc += "<!ENTITY lol0 \"lol\">]><lolz>&lol9;</lolz>";
  TciParser p;
  EXPECT_FALSE(p.LoadFromString(doc));

  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_FALSE(p.LoadFromString(deep));
  std::string fine;
  for (int i = 0; i < cnstXMLMaxDepth - 1; ++i) fine += "<a>";
  EXPECT_TRUE(p.LoadFromString(fine));
  EXPECT_EQ(p.Root()->Count(), 1);
  // The parser is usable again after a refusal.
  ASSERT_TRUE(p.LoadFromString("<ok/>"));
  EXPECT_EQ(p.Root()->GetNode(0)->GetName(), "ok");
}

TEST(XmlParser, PositionsProgressAndStop) {
  TciParser p;
  p.SetDebugInfo(true);
  ASSERT_TRUE(p.LoadFromString("<a>\n<b/></a>"));
  TciNodeSample* b = p.Root()->GetNode(0)->GetChildNode(0);
  EXPECT_EQ(b->GetPosition().Column, 2);
  EXPECT_EQ(b->GetPosition().Line, 2);

  std::vector<int> stages;
  p.SetProgress([&](int stage, int, int) { stages.push_back(stage); });
  ASSERT_TRUE(p.LoadFromString("<a><b/><c/></a>"));
  ASSERT_GE(stages.size(), 2u);
  EXPECT_EQ(stages.front(), 0);
  EXPECT_EQ(stages.back(), 2);

  p.SetStopQuery([] { return true; });
  EXPECT_TRUE(p.LoadFromString("<a/>"));
  EXPECT_EQ(p.Root()->Count(), 0);
}

TEST(XmlTree, NamesListsAndRemoval) {
  TciNode root;
  EXPECT_EQ(root.AddAttribNV("", "x"), nullptr);
  EXPECT_EQ(root.AddChildNV("", "x"), nullptr);
  TciNodeSample* empty = root.AddAttribNV("e", "");
  EXPECT_EQ(empty->GetValueData()->Kind(), dtString);
  TciNodeSample* undefinedValue = root.AddChildNV("u", "");
  EXPECT_EQ(undefinedValue->GetValueData()->Kind(), dtUndefined);

  TciNode n;
  n.SetFullName("a:b:c");
  EXPECT_EQ(n.GetPrefix(), "a");
  EXPECT_EQ(n.GetName(), "b:c");
  EXPECT_EQ(n.GetFullName(), "a:b:c");

  TciNode list;
  TciNodeSample* lower = list.AddChildNV("item", "1");
  list.AddChildNV("Item", "2");
  auto* comment = new TciNodeComment;
  list.AddChild(comment);
  EXPECT_EQ(list.GetChildByName("ITEM"), lower);
  EXPECT_EQ(list.GetChildByName("Comment"), nullptr);
  list.Children()->SetCaseSensitivity(true);
  EXPECT_EQ(list.GetChildByName("Item")->GetValueAsStr(), "2");
  list.Children()->SetQwickFind(true);
  EXPECT_EQ(list.GetChildByName("Comment"), comment);  // the index knows every node
  lower->ReName("renamed");
  EXPECT_EQ(list.GetChildByName("renamed"), lower);
  EXPECT_EQ(list.GetChildByName("item"), nullptr);

  TciNode other;
  TciNodeSample* foreign = other.AddChildNV("f", "");
  EXPECT_FALSE(list.RemoveChild(foreign));
  EXPECT_EQ(foreign->Owner(), &other);
  EXPECT_EQ(other.GetChildNodeCount(), 1);
  EXPECT_TRUE(list.RemoveChild(lower));
  EXPECT_EQ(lower->Owner(), nullptr);
  delete lower;
  EXPECT_TRUE(list.RemoveChildByName("Item", true));
  EXPECT_EQ(list.GetChildNodeCount(), 1);
}

TEST(XmlTree, CompareAssignAndLookup) {
  TciParser p;
  ASSERT_TRUE(p.LoadFromString("<r><a x=\"1\" y=\"2\">t1</a><a x=\"1\" y=\"2\">t2</a>"
                               "<a y=\"2\" x=\"1\"/><a X=\"1\" Y=\"2\"/></r>"));
  TciNodeSample* r = p.Root()->GetNode(0);
  EXPECT_EQ(r->GetChildNode(0)->Compare(r->GetChildNode(1), true), 0);  // texts do not count
  EXPECT_NE(r->GetChildNode(0)->Compare(r->GetChildNode(2), true), 0);  // attribute order does
  EXPECT_EQ(r->GetChildNode(0)->Compare(r->GetChildNode(3), true), 0);  // names ignore case
  TciNodeComment c;
  EXPECT_NE(r->GetChildNode(0)->Compare(&c, true), 0);

  TciNode big;
  for (int i = 0; i < 5; ++i) big.AddChildNV("c" + std::to_string(i), "");
  TciNode three;
  for (int i = 0; i < 3; ++i) three.AddChildNV("k", std::to_string(i))->SetTextAsStr("t");
  big.Assign(&three);
  ASSERT_EQ(big.GetChildNodeCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(big.GetChildNode(i)->Owner(), &big);
    EXPECT_NE(big.GetChildNode(i), three.GetChildNode(i));
    EXPECT_EQ(big.GetChildNode(i)->GetValueAsStr(), std::to_string(i));
    EXPECT_EQ(big.GetChildNode(i)->GetTextAsStr(), "t");
  }

  TciNode holder;
  holder.AddChildNV("p", "");
  holder.AddChildNV("p", "")->AddAttribNV("id", "ABC");
  holder.AddChildNV("p", "")->AddAttribNV("id", "abc");
  EXPECT_EQ(holder.GetNodeByAttribValue("p", "id", "abc", false), holder.GetChildNode(1));
  EXPECT_EQ(holder.GetNodeByAttribValue("", "id", "abc", true), holder.GetChildNode(2));
  EXPECT_EQ(holder.GetNodeByAttribValue("p", "id", "zzz", false), nullptr);
  EXPECT_EQ(p.FindNodeByAttrib("y", "2", nullptr, p.Root()), r->GetChildNode(0));
  std::vector<TciNodeSample*> path;
  TciNodeSample* hit = p.FindEqualNode(nullptr, r->GetChildNode(2), &path, nullptr);
  EXPECT_EQ(hit, r->GetChildNode(2));
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(path[0], r);
}

TEST(XmlWriter, Forms) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"<a NodeValue=\"v\"/>", "<a NodeValue=\"v\"/>\r\n"},
      {"<a>t</a>", "<a>t</a>\r\n"},
      {"<a>  </a>", "<a>  </a>\r\n"},
      {"<x:a xmlns:x=\"u\"/>", "<a x=\"u\"/>\r\n"},
      {"<a b=\"a&lt;b\">x&amp;y</a>", "<a b=\"a&lt;b\">x&amp;y</a>\r\n"},
      {"<a>t<b/></a>", "<a>t\r\n  <b/>\r\n</a>\r\n"},
      {"<?xml version=\"1.0\"?><!--c--><a/>", "<?xml version=\"1.0\"?>\r\n<!--c-->\r\n<a/>\r\n"},
  };
  for (const Case& c : cases) {
    TciParser p;
    ASSERT_TRUE(p.LoadFromString(c.in));
    EXPECT_EQ(p.SaveToString(), c.out) << c.in;
  }

  TciParser p;
  TciNode* fonts = p.CreateRootNode("Fonts", "");
  fonts->AddAttribNV("version", "1.0");
  fonts->AddChildNV("FullName", "")->AddAttribNV("name", "Arial");
  EXPECT_TRUE(p.AddDeclaration("1.0", ""));
  EXPECT_FALSE(p.AddDeclaration("1.0", ""));
  EXPECT_EQ(p.SaveToString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Fonts version=\"1.0\">\r\n"
            "  <FullName name=\"Arial\"/>\r\n</Fonts>\r\n");
  // Written and read again, the root's text holds the indentation spaces.
  TciParser again;
  ASSERT_TRUE(again.LoadFromString(p.SaveToString()));
  EXPECT_EQ(again.Root()->GetNode(1)->GetTextAsStr(), "  ");
  EXPECT_EQ(SaveNodeToXMLString(fonts->GetChildNode(0)), "  <FullName name=\"Arial\"/>\r\n");
  EXPECT_EQ(fonts->GetChildNodeCount(), 1);
}

TEST(XmlData, ReferencesAreTurnedBackOnceFromLeftToRight) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"&amp;lt;", "&lt;"},        {"&amp;amp;", "&amp;"},       {"&amp;#13;", "&#13;"},
      {"&#13;&#10;", "\r\n"},       {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"&AMP;&Lt;", "&<"},          {"& &x; &am", "& &x; &am"},   {"&#9;&#xD;", "&#9;&#xD;"},
      {"a&&amp;b", "a&&b"},         {"&amp", "&amp"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeXMLEntities(c.in), c.out) << c.in;

  // Attribute values and element texts written and read again.
  for (const char* value : {"&lt;", "&amp;", "&#13;", "<>&\"'", "&amp;lt;", "a\r\nb", "1 & 2 < 3"}) {
    TciParser p;
    TciNode* root = p.CreateRootNode("r", "");
    root->AddAttribNV("v", value);
    root->AddChildNV("c", value);
    TciParser back;
    ASSERT_TRUE(back.LoadFromString(p.SaveToString())) << value;
    TciNodeSample* r = back.Root()->GetNode(0);
    ASSERT_NE(r->GetAttributeByName("v"), nullptr) << value;
    EXPECT_EQ(r->GetAttributeByName("v")->GetValueAsStr(), value);
    ASSERT_EQ(r->GetChildNodeCount(), 1) << value;
    EXPECT_EQ(r->GetChildNode(0)->GetValueAsStr(), value);
  }
}

TEST(XmlData, KindsAndCaching) {
  TciData d;
  d.SetValueAsText("1.5");
  EXPECT_DOUBLE_EQ(d.GetValueAsDouble(), 1.5);
  EXPECT_EQ(d.Kind(), dtDouble);
  EXPECT_THROW(d.GetValueAsInt(), EConvertError);
  EXPECT_EQ(d.GetValueAsString(), "1.5");

  d.SetValueAsString("12mm");
  EXPECT_DOUBLE_EQ(d.GetValueAsDouble(), 12);
  EXPECT_EQ(d.Kind(), dtString);
  EXPECT_EQ(d.GetValueAsInt(), 0);
  EXPECT_EQ(d.Kind(), dtString);

  d.ClearValue();
  d.SetValueAsString("True");
  EXPECT_TRUE(d.GetValueAsBool());
  EXPECT_EQ(d.GetValueAsString(), "true");
  d.ClearValue();
  d.SetValueAsString("yes");
  try {
    d.GetValueAsBool();
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Incorrect type value!");
  }
  d.SetValueAsString("5");
  EXPECT_EQ(d.GetValueAsByte(), 5);
  EXPECT_EQ(d.Kind(), dtByte);
  d.ClearValue();
  d.SetValueAsString("300");
  EXPECT_EQ(d.GetValueAsByte(), 44);

  d.ClearValue();
  d.SetValueAsDouble(2);
  EXPECT_NO_THROW(d.SetValueAsSingle(0.1f));
  EXPECT_EQ(d.GetValueAsString(), "0.100000001490116");
  d.ClearValue();
  d.SetValueAsInt(3);
  EXPECT_THROW(d.SetValueAsInt64(4), EConvertError);
  EXPECT_EQ(d.GetValueAsInt(), 3);

  d.ClearValue();
  d.SetValueAsHandle(31);
  EXPECT_EQ(d.GetValueAsString(), "$1F");
  TciData h;
  h.SetValueAsString("$1F");
  EXPECT_EQ(h.GetValueAsHandle(), 31u);
  h.ClearValue();
  h.SetValueAsHandle(0x123456789ull);
  EXPECT_EQ(h.GetValueAsString(), "$23456789");

  TciData t;
  t.SetValueAsString("a<b & \"c\"");
  EXPECT_EQ(t.GetValueAsText(), "a&lt;b &amp; &quot;c&quot;");
  TciData back;
  back.SetValueAsText(t.GetValueAsText());
  EXPECT_EQ(back.GetValueAsString(), "a<b & \"c\"");
  EXPECT_EQ(DecodeXMLEntities("&amp;lt;"), "&lt;");

  TciData x, y;
  x.SetValueAsString("ABC");
  y.SetValueAsString("abc");
  EXPECT_EQ(x.Compare(y, false), 0);
  EXPECT_NE(x.Compare(y, true), 0);

  TciData pt;
  pt.SetValueAsFPoint({1, 2, 3});
  EXPECT_EQ(pt.GetValueAsString(), "1,2,3");
  TciData copy(pt);
  EXPECT_EQ(copy.GetValueAsFPoint().Z, 3);

  EXPECT_THROW(TciData::GetAsBool(nullptr), EConvertError);
  EXPECT_EQ(TciData::GetAsInt(nullptr), 0);
  TciNodeSample* none = nullptr;
  EXPECT_EQ(GetXMLNodeTextAsInt(none, 7), 7);
}

}  // namespace
}  // namespace cadlib
