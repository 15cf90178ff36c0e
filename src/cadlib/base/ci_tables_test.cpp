#include "cadlib/base/ci_tables.h"

#include <gtest/gtest.h>

#include "cadlib/model/ci_model.h"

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
      {"MODEL_SPACE", -1}, {"*paper_space0", 2}, {"", -1},
      // Numbers no layout index holds, and signs that would reach the
      // model's index, are no paper index.
      {"*Paper_Space9999999999", -1}, {"*Paper_Space2147483647", -1},
      {"*Paper_Space99999999999999999999", -1}, {"*Paper_Space-2", -1}, {"*Paper_Space+", -1},
      {"*Paper_Space2147483645", 2147483647}};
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

TEST(Tables, HeaderOverridesApplyOnlyWhatTheirSelectionChooses) {
  TciHeadVarStruct h = cnstDefHeadVarStruct();
  const TciHeadVarStruct before = h;
  CheckHeadVar(h);  // the library's record selects nothing
  EXPECT_EQ(h.InsUnits, before.InsUnits);
  EXPECT_EQ(h.LTScale, before.LTScale);
  TciLittleHeadVarStruct o;
  o.Selection = 0x7E;  // every value, but not the master bit
  CheckHeadVar(h, o);
  EXPECT_EQ(h.InsUnits, before.InsUnits);
  struct Case {
    uint8_t byte;
    bool tih, toh;
  } cases[] = {{1, false, false}, {2, false, true}, {0, true, true}, {7, true, true}};
  for (const Case& c : cases) {
    TciHeadVarStruct x = cnstDefHeadVarStruct();
    x.DimProps.Tih = !c.tih;
    x.DimProps.Toh = !c.toh;
    TciLittleHeadVarStruct all;
    all.Selection = 0x7F;
    all.ByteValue = c.byte;
    CheckHeadVar(x, all);
    EXPECT_EQ(x.DimProps.Tih, c.tih) << int(c.byte);
    EXPECT_EQ(x.DimProps.Toh, c.toh) << int(c.byte);
    EXPECT_EQ(x.InsUnits, 2);
    EXPECT_DOUBLE_EQ(x.LTScale, 0.001);
    EXPECT_DOUBLE_EQ(x.TextSize, 150.0);
    EXPECT_DOUBLE_EQ(x.DimProps.Scale, 100.0);
  }
  // One value alone.
  TciHeadVarStruct one = cnstDefHeadVarStruct();
  TciLittleHeadVarStruct text;
  text.Selection = 1 | 8;
  text.Double2 = 2.5;
  CheckHeadVar(one, text);
  EXPECT_DOUBLE_EQ(one.TextSize, 2.5);
  EXPECT_EQ(one.InsUnits, before.InsUnits);
  EXPECT_DOUBLE_EQ(one.LTScale, before.LTScale);
}

TEST(Tables, TheHelpModeIsOneBitOfTheXMLModes) {
  EXPECT_TRUE(IsXMLHelp(xmCallHelp));
  EXPECT_TRUE(IsXMLHelp(xmCallHelp | xmAddSubEntities));
  EXPECT_FALSE(IsXMLHelp(xmAddSubEntities | xmlNoSubEntitiesNode | xmAddSectionEntities));
}

TEST(Tables, ChecksumTablesAreTheStandardOnes) {
  // Entries of the published CRC-16/ARC and CRC-32 tables.
  EXPECT_EQ(cntCRC8Table[0], 0x0000);
  EXPECT_EQ(cntCRC8Table[1], 0xC0C1);
  EXPECT_EQ(cntCRC8Table[128], 0xA001);
  EXPECT_EQ(cntCRC8Table[255], 0x4040);
  EXPECT_EQ(cntCRC32Table[1], 0x77073096u);
  EXPECT_EQ(cntCRC32Table[128], 0xEDB88320u);
  EXPECT_EQ(cntCRC32Table[255], 0x2D02EF8Du);
  // The check values of "123456789".
  const char* nine = "123456789";
  EXPECT_EQ(CRC8(nine, 0, 9), 0xBB3D);
  EXPECT_EQ(CRC32(nine, 0, 9), 0xCBF43926u);
}

}  // namespace cadlib
