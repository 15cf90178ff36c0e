#include "cadlib/base/ci_tables.h"

#include <gtest/gtest.h>

namespace cadlib {
namespace {

TEST(Tables, DwgVersionTexts) {
  struct Case { const char* text; uint8_t status; TciDWGVersion version; } cases[] = {
      {"AC1015", 0, acR2000}, {"AC1032", 3, acR09}, {"AC1000", 2, acR09}, {"AC2.10", 0, acR09},
      {"AC2.50", 2, acR09}, {"AC10", 1, acR09}, {"AC101", 1, acR09}, {"ABCDEF", 1, acR09},
      {"", 1, acR09}, {"AC1009", 0, acR12}, {"AC1027", 0, acR2013}, {"AC1014", 0, acR14},
      {"AC1001", 0, acR09}, {"AC1005", 3, acR09}, {"AC1002", 0, acR09}, {"AC1006", 0, acR10}};
  for (const Case& c : cases) {
    TciDWGVersion v = acR11;  // a value no text gives
    EXPECT_EQ(GetDWGVersion(c.text, v), c.status) << c.text;
    EXPECT_EQ(v, c.status == 0 ? c.version : acR11) << c.text;
  }
}

TEST(Tables, PaperIndexAndResults) {
  struct Case { const char* name; int index; } cases[] = {
      {"$paper_space3", 5}, {"*Paper_Space", 1}, {"*PAPER_SPACEX", -1}, {"*MODEL_SPACE", 0},
      {"MODEL_SPACE", -1}, {"*paper_space0", 2}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(GetPaperIndex(c.name), c.index) << c.name;
  EXPECT_EQ(GetSaveResultStr(0), "OK");
  EXPECT_EQ(GetSaveResultStr(1), "Error");
  EXPECT_EQ(GetSaveResultStr(4), "Unsuported version");
  EXPECT_EQ(GetCADEntityTypeString(etLine), "Line");
  EXPECT_EQ(GetCADEntityTypeString(etPolyLine), "PolyLine");
  EXPECT_EQ(GetCADEntityTypeString(etACADTable), "ACADTable");
  EXPECT_EQ(GetCADEntityTypeString(etXRef), "XRef");
  EXPECT_EQ(GetCADEntityTypeString(etNone), "");
  EXPECT_EQ(GetCADEntityTypeString(etCADFill), "");
  EXPECT_EQ(GetCADEntityTypeString(TciCADEntityType(200)), "");
}

TEST(Tables, HeaderAndPlotPresets) {
  const TciHeadVarStruct& a = cnstDefHeadVarStruct();
  EXPECT_EQ(a.InsUnits, 4);
  EXPECT_EQ(a.Measurement, 0);
  EXPECT_EQ(a.CEColor.Color, 256u);
  EXPECT_TRUE(a.DimProps.Tih);
  TciHeadVarStruct b = CIHeadVarStruct(false);
  EXPECT_EQ(b.InsUnits, 6);
  EXPECT_EQ(b.Measurement, 1);
  EXPECT_EQ(b.DimProps.Dec, 2);
  EXPECT_EQ(b.DimProps.Exo, 0.868);
  TciHeadVarStruct k = CIHeadVarStruct(true);
  EXPECT_EQ(k.InsUnits, 4);
  EXPECT_EQ(k.TextSize, 250.0);
  EXPECT_EQ(k.DimProps.LFac, 0.001);
  EXPECT_EQ(k.DimProps.Gap, 80.0);
  EXPECT_EQ(k.CELTScale, 1000.0);
  TFRect box = CIDefaultImageSize(true);
  EXPECT_EQ(box.Left, -148500);
  EXPECT_EQ(box.Top, 105000);

  EXPECT_EQ(cnstDefaultPlotSettingsData().Flags, (1 << 4) | (1 << 5) | (1 << 7) | (1 << 9));
  EXPECT_EQ(cnstDefaultPlotSettingsData().StdScaleType, 16);
  const TciPlotSettingsData& a4 = ciDefaultPlotSettingsData();
  EXPECT_EQ(a4.PaperSize, "ISO_A4_(297.00_x_210.00_MM)");
  EXPECT_EQ(a4.PaperSizeWH.Y, 297);
  EXPECT_EQ(a4.Rotation, pr90DegreesCounterCW);
  EXPECT_EQ(a4.MarginTop, 7.5);
}

}  // namespace
}  // namespace cadlib
