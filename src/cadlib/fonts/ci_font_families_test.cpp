// The installed font families as an XML document, and the lookups that
// read it.
#include <gtest/gtest.h>

#include <set>

#include "cadlib/fonts/ci_ttf_table.h"
#include "platform/font_list.h"
#include "support/bundled_font.h"

namespace cadlib {
namespace {

std::string Attr(TciNodeSample* n, const char* name) {
  TciNodeSample* a = n->GetAttributeByName(name);
  return a ? a->GetValueAsStr() : "<none>";
}

TEST(CiFontFamilies, DocumentListsEveryInstalledFaceOnce) {
  // The font that comes with the tests is added to the process by the tests
  // that draw text, before or after the document was built, as the order of
  // the run has it: it is no installed face, and is left out on both sides.
  std::string testsFont;
  {
    const qz::testing::BundledFont bundled;
    testsFont = bundled.Family();
  }
  const TciParser& doc = FontFamilyDocument();
  ASSERT_EQ(doc.Root()->Count(), 1);
  TciNodeSample* root = doc.Root()->GetNode(0);
  EXPECT_EQ(root->GetName(), "Fonts");
  EXPECT_EQ(Attr(root, "version"), "1.0");
  std::set<std::string> faces;
  for (int i = 0; i < root->GetChildNodeCount(); ++i) {
    TciNodeSample* family = root->GetChildNode(i);
    if (!testsFont.empty() && Attr(family, "name") == testsFont) continue;
    EXPECT_EQ(family->GetName(), "FullName");
    EXPECT_NE(Attr(family, "name"), "<none>");
    EXPECT_GT(family->GetChildNodeCount(), 0);
    for (int k = 0; k < family->GetChildNodeCount(); ++k) {
      TciNodeSample* face = family->GetChildNode(k);
      EXPECT_EQ(face->GetName(), "FaceName");
      for (const char* a : {"Style", "CharSet", "FontType", "FontFlags", "Script"})
        EXPECT_NE(Attr(face, a), "<none>") << a;
      EXPECT_TRUE(faces.insert(Attr(face, "name")).second) << Attr(face, "name");
    }
  }
  // Every face the platform lists is in the document, with its type.
  std::size_t listed = 0;
  for (const auto& f : platform::EnumerateFonts()) {
    if (f.name.empty() || f.family.empty() || f.family == testsFont) continue;
    ++listed;
    EXPECT_TRUE(faces.count(f.name)) << f.name;
    EXPECT_EQ(GetFontTypeEx(f.name), f.true_type ? ftBit(ftTTF) : ftBit(ftFON)) << f.name;
  }
  EXPECT_EQ(faces.size(), listed);
  // Names are compared exactly, as the document stores them.
  if (!faces.empty()) {
    std::string lower = *faces.begin();
    for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (!faces.count(lower)) {
      EXPECT_EQ(GetFontTypeEx(lower), ftBit(ftUndefined));
    }
  }
}

TEST(CiFontFamilies, FirstFaceOnlyListsOneFacePerFamily) {
  TciStringList all, first;
  FindGDIFonts(all, false);
  FindGDIFonts(first, true);
  TciNodeSample* root = FontFamilyDocument().Root()->GetNode(0);
  EXPECT_LE(first.Count(), root->GetChildNodeCount());
  EXPECT_GE(all.Count(), first.Count());
  for (int i = 0; i < first.Count(); ++i) {
    uintptr_t v = reinterpret_cast<uintptr_t>(first.Object(i));
    EXPECT_TRUE((v >> 24) == 4 || (v >> 24) == 1) << first.Get(i);
  }
}

}  // namespace
}  // namespace cadlib
