#include "cadlib/base/ci_colors.h"

#include <gtest/gtest.h>

#include "cadlib/base/ci_sort.h"

namespace cadlib {
namespace {

// Entries of the standard index palette as published (r, g, b).
TEST(CiColors, IndexPaletteKnownEntries) {
  struct Case { int index, r, g, b; } cases[] = {
      {10, 255, 0, 0},    {11, 255, 127, 127}, {12, 204, 0, 0},     {13, 204, 102, 102},
      {14, 153, 0, 0},    {15, 153, 76, 76},   {18, 76, 0, 0},      {19, 76, 38, 38},
      {20, 255, 63, 0},   {21, 255, 159, 127}, {30, 255, 127, 0},   {50, 255, 255, 0},
      {90, 0, 255, 0},    {130, 0, 255, 255},  {170, 0, 0, 255},    {210, 255, 0, 255},
      {250, 51, 51, 51},  {251, 80, 80, 80},   {252, 105, 105, 105}, {253, 130, 130, 130},
      {254, 190, 190, 190}, {255, 255, 255, 255},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kAciPaletteRef[c.index], uint32_t(c.r | (c.g << 8) | (c.b << 16))) << c.index;
}

TEST(CiColors, IntToColorMapsSpecialIndexesToTheirCodes) {
  struct Case { int32_t index; uint32_t color; } cases[] = {
      {-5, uint32_t(-5)}, {0, 0x3FFFFFFF}, {1, 0x0000FF}, {5, 0xFF0000}, {7, 0x1FFFFFFF},
      {8, 0x808080},      {250, 0x333333}, {256, 0x2FFFFFFF}, {1000, 0x2FFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(IntToColor(c.index), c.color) << c.index;
  uint32_t own[256] = {};
  own[3] = 0x123456;
  EXPECT_EQ(IntToColor(3, own), 0x123456u);
}

TEST(CiColors, ValueToColorCADKeepsExactPaletteHitsAsIndexes) {
  struct Case { uint32_t value; TciActiveColor kind; uint32_t stored; } cases[] = {
      {0x0000FF, acIndexColor, 1},       // red sits in the palette
      {0x0000FE, acRGBColor, 0x0000FE},  // near red is a true colour
      {0x1FFFFFFF, acIndexColor, 7},
      {0x2FFFFFFF, acIndexColor, 256},
      {0x3FFFFFFF, acIndexColor, 0},
  };
  for (const auto& c : cases) {
    TciColorCAD r = ConvertColortoColorCAD(c.value);
    EXPECT_EQ(r.Active, c.kind) << std::hex << c.value;
    EXPECT_EQ(r.Color, c.stored) << std::hex << c.value;
  }
  TciColorCAD white = ConvertARGBToColorCAD(0xFFFFFF);
  EXPECT_EQ(white.Active, acRGBColor);
  EXPECT_EQ(white.Color, 0xFFFFFFu);
  EXPECT_EQ(ConvertARGBToColorCAD(0x00FF00).Color, 3u);
}

TEST(CiColors, IndexAndRgbFormsConvertAndCompare) {
  TciColorCAD red = MakeColorCAD(acIndexColor, 1), rgbRed = MakeColorCAD(acRGBColor, 0x0000FF);
  EXPECT_EQ(ConvertColorCADToRGB(red), 0x0000FFu);
  EXPECT_EQ(ConvertColorCADToRGB(rgbRed), 0x0000FFu);
  EXPECT_EQ(ConvertColorCADToIndexColor(rgbRed, false), 1);
  EXPECT_EQ(ColorToDXF(MakeColorCAD(acRGBColor, 0x0101FE)), 1);
  EXPECT_TRUE(IsColorCADEqual(red, rgbRed));
  EXPECT_TRUE(IsColorCADEqual(rgbRed, red));
  EXPECT_FALSE(IsColorCADEqual(red, MakeColorCAD(acIndexColor, 2)));
  EXPECT_FALSE(IsColorCADEqual(MakeColorCAD(acIndexColor, 256), rgbRed));  // beyond the palette
  EXPECT_TRUE(IsColorCADEqual(MakeColorCAD(acIndexColor, 256), MakeColorCAD(acRGBColor, 0x2FFFFFFF)));
  EXPECT_TRUE(IsColorCADByBlock(MakeColorCAD(acIndexColor, 0)));
  EXPECT_TRUE(IsColorCADByBlock(MakeColorCAD(acRGBColor, 0x3FFFFFFF)));
  EXPECT_FALSE(IsColorCADByBlock(MakeColorCAD(acRGBColor, 0)));
  EXPECT_TRUE(IsColorCADByLayer(MakeColorCAD(acIndexColor, 256)));
  EXPECT_TRUE(IsColorCADByLayer(MakeColorCAD(acRGBColor, 0x2FFFFFFF)));
  TciColorCAD named = MakeColorCAD(acRGBColor, 7);
  named.AlbumString = "book";
  TciColorCAD* copy = CreateColorCAD(named);
  EXPECT_EQ(copy->AlbumString, "book");
  delete copy;
}

TEST(CiColors, ChannelsAndCmyk) {
  uint8_t r, g, b, c, m, y, k;
  ConvertColorToRGB(0x7F332211, r, g, b);
  EXPECT_EQ(r, 0x11);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x33);
  EXPECT_EQ(ConvertRGBtoColor(0x11, 0x22, 0x33, 0x44), 0x44332211u);
  EXPECT_EQ(BGRToRGB(0x7F332211), 0x112233u);
  ConvertRGBtoCMYK(255, 0, 0, c, m, y, k);
  EXPECT_EQ(c, 0); EXPECT_EQ(m, 255); EXPECT_EQ(y, 255); EXPECT_EQ(k, 0);
  ConvertRGBtoCMYK(100, 150, 200, c, m, y, k);  // K 55 taken from every ink
  EXPECT_EQ(c, 100); EXPECT_EQ(m, 50); EXPECT_EQ(y, 0); EXPECT_EQ(k, 55);
  ConvertCMYKtoRGB(100, 50, 0, 55, r, g, b);
  EXPECT_EQ(r, 100); EXPECT_EQ(g, 150); EXPECT_EQ(b, 200);
  ConvertCMYKtoRGB(200, 0, 0, 100, r, g, b);  // floors at 0
  EXPECT_EQ(r, 0);
  EXPECT_EQ(ConvertCMYKtoColor(0, 255, 255, 0), 0x0000FFu);
  // red 0x80 in [0x40, 0xC0] -> 64*255/128 = 127; green below its range -> 0; blue range empty -> limited only
  EXPECT_EQ(NormalizeColor(0x202080, 0x304040, 0x3060C0), 0x30007Fu);
}

TEST(CiColors, TextFormsRoundTrip) {
  EXPECT_EQ(ColorRGBToStr(0x0000FF, "#"), "#FF0000");
  EXPECT_EQ(ColorRGBToStr(0xFF0000, "#"), "#FF");
  EXPECT_EQ(ColorToRGBString(0x0A1400), "0,20,10");
  struct Case { const char* text; uint32_t color; } cases[] = {
      {"#FF0000", 0x0000FF}, {"(255,0,0)", 0x0000FF}, {"(10,20", 0x00140A},
      {"(1,x,3)", 0x030001}, {"", 0},                  {"$00FF00", 0x00FF00},
      {"65280", 0x00FF00},   {"#zz", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToColorRGB(c.text, "#"), c.color) << c.text;
}

TEST(CiColors, ColorCADTextFormsRoundTrip) {
  EXPECT_EQ(ColorCADToStr(MakeColorCAD(acIndexColor, 5)), "0;5;");
  TciColorCAD booked = MakeColorCAD(acRGBColor, 0x0000FF);
  booked.AlbumString = "RAL";
  EXPECT_EQ(ColorCADToStr(booked), "1;$FF0000;RAL");
  TciColorCAD back = StrToColorCAD("1;$FF0000;RAL");
  EXPECT_EQ(back.Active, acRGBColor);
  EXPECT_EQ(back.Color, 0x0000FFu);
  EXPECT_EQ(back.AlbumString, "RAL");
  TciColorCAD green = StrToColorCAD("1;$00FF00");
  EXPECT_EQ(green.Active, acRGBColor);
  EXPECT_EQ(green.Color, 0x00FF00u);
  struct Case { const char* text; TciActiveColor kind; uint32_t color; } cases[] = {
      {"12", acIndexColor, 256},     // no separator
      {"0;x", acIndexColor, 256},    // bad index
      {"0;42", acIndexColor, 42},
      {"5;#0000FF", acRGBColor, 0xFF0000},  // kinds above 1 are RGB
      {"k;3", acIndexColor, 256},    // kind not a number: ByLayer
  };
  for (const auto& c : cases) {
    TciColorCAD r = StrToColorCAD(c.text);
    EXPECT_EQ(r.Active, c.kind) << c.text;
    EXPECT_EQ(r.Color, c.color) << c.text;
  }
}

TEST(CiColors, CadStringNamesTheFirstSevenIndexes) {
  auto name = [](const TciColorCAD& c) {
    return ColorCADToCADString(c, "ByBlock", "ByLayer", "Red", "Yellow", "Green", "Cyan", "Blue",
                               "Magenta", "White", "Color");
  };
  EXPECT_EQ(name(MakeColorCAD(acIndexColor, 0)), "ByBlock");
  EXPECT_EQ(name(MakeColorCAD(acIndexColor, 256)), "ByLayer");
  EXPECT_EQ(name(MakeColorCAD(acIndexColor, 3)), "Green");
  EXPECT_EQ(name(MakeColorCAD(acIndexColor, 7)), "White");
  EXPECT_EQ(name(MakeColorCAD(acIndexColor, 42)), "Color 42");
  EXPECT_EQ(name(MakeColorCAD(acRGBColor, 0x030201)), "1,2,3");
  EXPECT_EQ(ColorCADToCADString(MakeColorCAD(acIndexColor, 1), "", "", "", "", "", "", "", "", "", "Color"),
            "Color 1");
}

TEST(CiColors, LineWeightsToFileCodes) {
  struct Case { double mm; int dxf, dwg; } cases[] = {
      {0.3, 30, 8},  {0.31, 30, 8}, {0.29, 25, 7}, {0.25, 25, 7}, {5.0, 211, 23}, {2.11, 211, 23},
      {0.001, 0, 0}, {0.05, 5, 1},  {-1, -1, 29},  {-2, -2, 30},  {-3, -3, 31},   {0, 0, 29},
      {-7, -7, 29},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertLineWeightToDXF(c.mm), c.dxf) << c.mm;
    EXPECT_EQ(ConvertLineWeightToDWG(c.mm), c.dwg) << c.mm;
  }
}

}  // namespace
}  // namespace cadlib
