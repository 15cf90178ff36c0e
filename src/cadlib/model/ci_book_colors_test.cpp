#include "cadlib/model/ci_book_colors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/base/ci_test_support.h"

namespace cadlib {
namespace {

using Groups = std::vector<std::pair<int, std::string>>;

std::string Text(const Groups& groups) {
  std::string s;
  for (const auto& [c, v] : groups) s += std::to_string(c) + "\n" + v + "\n";
  return s;
}

// A drawing of two colour-book colours: a layer and lines that name them
// with and without a true colour of their own, and a line naming a colour
// the drawing does not hold.
const Groups kBookColors = {
    {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
    {0, "LAYER"}, {2, "PAINTED"}, {70, "0"}, {62, "5"}, {420, "14208930"}, {430, "RAL CLASSIC$RAL 1000"},
    {0, "ENDTAB"}, {0, "ENDSEC"},
    {0, "SECTION"}, {2, "ENTITIES"},
    {0, "LINE"}, {5, "A0"}, {8, "PAINTED"}, {62, "1"}, {420, "16306218"}, {430, "PANTONE$PANTONE 123 C"},
    {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
    {0, "LINE"}, {5, "A1"}, {8, "0"}, {62, "3"}, {430, "pantone$pantone 123 c"},
    {10, "0"}, {20, "0"}, {11, "2"}, {21, "2"},
    {0, "LINE"}, {5, "A2"}, {8, "0"}, {62, "4"}, {430, "NOBOOK$NONE"}, {10, "0"}, {20, "0"}, {11, "3"}, {21, "3"},
    {0, "ENDSEC"},
    {0, "SECTION"}, {2, "OBJECTS"},
    {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {3, "ACAD_COLOR"}, {350, "D0"},
    {0, "DICTIONARY"}, {5, "D0"}, {330, "C"}, {3, "PANTONE$PANTONE 123 C"}, {350, "D1"},
    {3, "RAL CLASSIC$RAL 1000"}, {350, "D2"},
    {0, "DBCOLOR"}, {5, "D1"}, {102, "{ACAD_REACTORS"}, {330, "D0"}, {102, "}"}, {330, "D0"},
    {100, "AcDbColor"}, {62, "42"}, {420, "16306218"}, {430, "PANTONE$PANTONE 123 C"},
    {0, "DBCOLOR"}, {5, "D2"}, {330, "D0"}, {100, "AcDbColor"}, {62, "40"}, {420, "14208930"},
    {430, "RAL CLASSIC$RAL 1000"},
    {0, "ENDSEC"}, {0, "EOF"}};

// What an independent reading of the groups says: each DBCOLOR's 62, 420
// (as 0x00BBGGRR, the model's order) and 430, and each entity's 430.
struct TScan {
  struct TColor {
    int index = 256;
    int64_t rgb = -1;
  };
  std::map<std::string, TColor> colors;          // by upper-case name
  std::map<std::string, std::string> named;      // entity handle -> 430
};

using citest::Upper;

TScan Scan(const std::string& text) {
  TScan scan;
  std::istringstream in(text);
  std::string code, value, kind, handle;
  TScan::TColor color;
  std::string name;
  auto flush = [&] {
    if (kind == "DBCOLOR" && !name.empty()) scan.colors[Upper(name)] = color;
    else if (!name.empty() && !handle.empty()) scan.named[handle] = name;
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    const int c = std::stoi(code);
    if (c == 0) {
      flush();
      kind = value, handle.clear(), name.clear(), color = {};
    } else if (c == 5) {
      handle = value;
    } else if (c == 62) {
      color.index = std::stoi(value);
    } else if (c == 420) {
      const uint32_t v = uint32_t(std::stoul(value));
      color.rgb = int64_t(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
    } else if (c == 430) {
      name = value;
    }
  }
  return scan;
}

TciColorCAD Expected(const TScan::TColor& c, const std::string& name) {
  TciColorCAD k = c.rgb >= 0 ? MakeColorCAD(acRGBColor, uint32_t(c.rgb)) : MakeColorCAD(acIndexColor, uint32_t(c.index));
  k.AlbumString = name;
  return k;
}

void ExpectColor(const TciColorCAD& got, const TciColorCAD& want) {
  EXPECT_EQ(got.Active, want.Active);
  EXPECT_EQ(got.Color, want.Color);
  EXPECT_EQ(Upper(got.AlbumString), Upper(want.AlbumString));
}

// The model space's three entities against the file: each keeps the book
// name it gives (letter case aside), and takes the colour of that name when
// the drawing holds one; a name it does not hold leaves the entity's own
// colour (index 4 in the fixture).
void ExpectEntityColours(TciDXFConverter& conv, const TScan& scan) {
  TciDXFEntity* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 3);
  for (int i = 0; i < model->GetCount(); ++i) {
    TciDXFEntity* e = model->GetEntity(i);
    char h[17];
    std::snprintf(h, sizeof h, "%llX", static_cast<unsigned long long>(e->GetHandle()));
    SCOPED_TRACE(h);
    ASSERT_TRUE(scan.named.count(h));
    const std::string name = scan.named.at(h);
    EXPECT_EQ(Upper(e->GetColorCAD().AlbumString), Upper(name));
    auto it = scan.colors.find(Upper(name));
    if (it != scan.colors.end()) {
      ExpectColor(e->GetColorCAD(), Expected(it->second, name));
    } else {
      EXPECT_EQ(e->GetColorCAD().Active, acIndexColor);
      EXPECT_EQ(e->GetColorCAD().Color, 4u);
      EXPECT_EQ(e->GetColorCAD().AlbumString, name);
    }
  }
}

TEST(BookColors, DxfColoursAreKeptAndTakenByWhatNamesThem) {
  const std::string file = Text(kBookColors);
  const TScan scan = Scan(file);
  ASSERT_EQ(scan.colors.size(), 2u);
  TciDXFConverter conv;
  LoadDXF(conv, file);

  // Every DBCOLOR of the file is an object of the drawing, with its name
  // and colour.
  int kept = 0;
  for (int i = 0; i < conv.Objects()->GetCount(); ++i)
    if (IsBookColor(conv.Objects()->GetEntity(i))) ++kept;
  EXPECT_EQ(kept, 2);
  for (const auto& [name, c] : scan.colors) {
    SCOPED_TRACE(name);
    TciDXFPenTableItem* item = BookColorByName(&conv, name);
    ASSERT_TRUE(item);
    EXPECT_EQ(Upper(item->GetName()), name);
    ExpectColor(item->GetColorCAD(), Expected(c, name));
  }

  // Entities and the layer take the colour they name (letter case aside);
  // a name the drawing does not hold leaves the entity's own colour.
  ExpectEntityColours(conv, scan);
  TciDXFLayer* layer = conv.LayerByName("PAINTED");
  ExpectColor(layer->GetColorCAD(), Expected(scan.colors.at("RAL CLASSIC$RAL 1000"), "RAL CLASSIC$RAL 1000"));
  EXPECT_TRUE(layer->GetVisible());

  // The XML form keeps the colours as objects of the drawing.
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(conv.SaveToXML(), nullptr));
  for (const auto& [name, c] : scan.colors) {
    SCOPED_TRACE(name);
    TciDXFPenTableItem* item = BookColorByName(&back, name);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetColorCAD().Color, Expected(c, name).Color);
  }
}

TEST(BookColors, NamesOfColoursWithAndWithoutBook) {
  EXPECT_EQ(BookColorName("RAL CLASSIC", "RAL 1000"), "RAL CLASSIC$RAL 1000");
  EXPECT_EQ(BookColorName("", "Mine"), "Mine");
  EXPECT_EQ(BookColorByName(nullptr, "X"), nullptr);
  TciDXFConverter conv;
  EXPECT_EQ(BookColorByName(&conv, ""), nullptr);
  LinkBookColors(&conv);  // a drawing without colour-book colours: nothing
}

// The book names of entities and layers travel in the XML form: read back
// they are the file's, and the text written again is the same.
TEST(BookColors, XmlKeepsTheBookNames) {
  const std::string file = Text(kBookColors);
  const TScan scan = Scan(file);
  TciDXFConverter conv;
  LoadDXF(conv, file);
  const std::string xml = conv.SaveToXML();
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(xml, nullptr));
  ExpectEntityColours(back, scan);
  ExpectColor(back.LayerByName("PAINTED")->GetColorCAD(),
              Expected(scan.colors.at("RAL CLASSIC$RAL 1000"), "RAL CLASSIC$RAL 1000"));
  for (const auto& [name, c] : scan.colors) {
    SCOPED_TRACE(name);
    TciDXFPenTableItem* item = BookColorByName(&back, name);
    ASSERT_TRUE(item);
    ExpectColor(item->GetColorCAD(), Expected(c, name));
  }
  EXPECT_EQ(back.SaveToXML(), xml);
}

// The text forms of a colour in XML: those without a book name as they
// were written before, and the colour record's form with one.
TEST(BookColors, ColourTextsOfTheXmlForm) {
  using modeltext::ColorToText;
  using modeltext::TextToColor;
  auto named = [](TciColorCAD c, const char* name) {
    c.AlbumString = name;
    return c;
  };
  struct TCase {
    TciColorCAD color;
    const char* text;
  };
  const TCase cases[] = {
      {MakeColorCAD(acIndexColor, 256), "256"},
      {MakeColorCAD(acIndexColor, uint32_t(-5)), "-5"},
      {MakeColorCAD(acRGBColor, 0x3020F0), "RGB(240,32,48)"},
      {named(MakeColorCAD(acIndexColor, 42), "PANTONE$PANTONE 123 C"), "0;42;PANTONE$PANTONE 123 C"},
      {named(MakeColorCAD(acRGBColor, 0x3020F0), "RAL$A;B"), "1;$F02030;RAL$A;B"},
      {named(MakeColorCAD(acRGBColor, 0xFF0000), "B$C"), "1;$FF;B$C"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ColorToText(c.color), c.text);
    TciColorCAD got;
    ASSERT_TRUE(TextToColor(c.text, got));
    EXPECT_EQ(got.Active, c.color.Active);
    EXPECT_EQ(got.Color, c.color.Color);
    EXPECT_EQ(got.AlbumString, c.color.AlbumString);
  }
  // The record's form without a name, and texts that are no colour.
  TciColorCAD got;
  ASSERT_TRUE(TextToColor("0;5;", got));
  EXPECT_EQ(got.Color, 5u);
  EXPECT_EQ(got.AlbumString, "");
  ASSERT_TRUE(TextToColor("1;#00FF00", got));
  EXPECT_EQ(got.Active, acRGBColor);
  EXPECT_EQ(got.Color, 0x00FF00u);
  for (const char* bad : {"x;5;N", "0;999;N", "0;abc", "-1;5;N", "", "RGB(300,0,0)"}) {
    TciColorCAD kept = MakeColorCAD(acIndexColor, 3);
    EXPECT_FALSE(TextToColor(bad, kept)) << bad;
    EXPECT_EQ(kept.Color, 3u) << bad;
  }
}

// The colour word of 2004 and later entities, as the bits give it.
TEST(BookColors, DwgEntityColourWordAnnouncesTheColourBookHandle) {
  struct TCase {
    int word;
    int64_t rgb;     // the BL behind the word, -1 for none
    int64_t alpha;   // the transparency BL, -1 for none
    int index;
    int32_t wantRgb;
    bool book;
  };
  const TCase cases[] = {
      {5, -1, -1, 5, -1, false},
      {0x8000 | 3, 0xC2FF8000, -1, 3, 0xFF8000, false},
      {0xC000 | 7, 0xC2102030, -1, 7, 0x102030, true},  // a book colour: its true colour and the handle
      {0x8000 | 0x2000 | 1, 0xC3000001, 0x02000040, 1, -1, false},
      {0x2000 | 256, -1, 0x020000FF, 256, -1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.word);
    dwgtest::TBitWriter w;
    w.BS(c.word);
    if (c.rgb >= 0) w.BL(int32_t(uint32_t(c.rgb)));
    if (c.alpha >= 0) w.BL(int32_t(uint32_t(c.alpha)));
    const std::size_t bits = w.bits.size();
    w.BS(0x1234);  // what follows the colour
    const std::string bytes = w.Bytes();
    TdwgBits b(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const TDwgEntityColor got = ReadDwgEntityColor(b);
    EXPECT_EQ(got.Index, c.index);
    EXPECT_EQ(got.Rgb, c.wantRgb);
    EXPECT_EQ(got.BookHandle, c.book);
    EXPECT_EQ(b.Position(), bits);
    EXPECT_EQ(b.BS(), 0x1234);
  }
}

}  // namespace
}  // namespace cadlib
