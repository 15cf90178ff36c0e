#include "cadlib/base/ci_tables.h"

#include <cctype>

namespace cadlib {

namespace {

TciColorCAD IndexColor(uint32_t index) {
  TciColorCAD c;
  c.Active = acIndexColor;
  c.Color = index;
  return c;
}

TciHeadVarStruct MakePresetA() {
  TciHeadVarStruct h;
  h.CEColor = IndexColor(256);
  h.DimProps.ClrD = h.DimProps.ClrE = h.DimProps.ClrT = IndexColor(0);
  return h;
}

TciHeadVarStruct MakePresetB() {
  TciHeadVarStruct h = MakePresetA();
  h.InsUnits = 6;
  h.Measurement = 1;
  h.TextSize = 2.5;
  TciDimStyle& d = h.DimProps;
  d.Asz = 2.5;
  d.Dec = 2;
  d.Exe = 2.5;
  d.Exo = 0.868;
  d.Gap = 0.868;
  d.Tih = false;
  d.Toh = false;
  d.Txt = 2.5;
  return h;
}

}  // namespace

void CheckHeadVar(TciHeadVarStruct& header, const TciLittleHeadVarStruct& o) {
  auto chosen = [&o](int bit) { return (o.Selection >> bit) & 1u; };
  if (!chosen(0)) return;
  if (chosen(1)) header.InsUnits = o.IntValue;
  if (chosen(2)) header.LTScale = o.Double1;
  if (chosen(3)) header.TextSize = o.Double2;
  if (chosen(4)) {
    header.DimProps.Tih = o.ByteValue != 1 && o.ByteValue != 2;
    header.DimProps.Toh = o.ByteValue != 1;
  }
  if (chosen(5)) header.CEColor = o.Color;
  if (chosen(6)) header.DimProps.Scale = o.Double3;
}

const TciHeadVarStruct& cnstDefHeadVarStruct() {
  static const TciHeadVarStruct preset = MakePresetA();
  return preset;
}

TciHeadVarStruct CIHeadVarStruct(bool thousandfold) {
  TciHeadVarStruct h = MakePresetB();
  if (thousandfold) {
    h.CELTScale = 1000.0;
    h.TextSize = 250.0;
    h.FilletRadius = 250.0;
    h.InsUnits = 4;
    h.PointDisplaySize = 50.0;
    h.DimProps.Asz = 250.0;
    h.DimProps.Exe = 250.0;
    h.DimProps.Exo = 80.0;
    h.DimProps.Gap = 80.0;
    h.DimProps.Txt = 250.0;
    h.DimProps.LFac = 0.001;
  }
  return h;
}

TFRect CIDefaultImageSize(bool thousandfold) {
  double k = thousandfold ? 1000 : 1;
  return TFRect{-148.5 * k, 105 * k, 0, 148.5 * k, -105 * k, 0};
}

uint8_t GetDWGVersion(const std::string& text, TciDWGVersion& version) {
  if (text.size() <= 3) return 1;
  std::string head = text.substr(0, 4);
  bool old = head == "AC2.";
  if (!old && head != "AC10") return 1;
  if (text.size() <= 5) return 1;
  int n = (text[4] & 0x0F) * 10 + (text[5] & 0x0F);
  if (old) {
    if (n == 10 || n == 21 || n == 22) {
      version = acR09;
      return 0;
    }
    return 2;
  }
  switch (n) {
    case 1: case 2: case 3: case 4: version = acR09; return 0;
    case 6: version = acR10; return 0;
    case 9: version = acR12; return 0;
    case 12: version = acR13; return 0;
    case 13: case 14: version = acR14; return 0;
    case 15: version = acR2000; return 0;
    case 18: version = acR2004; return 0;
    case 21: version = acR2007; return 0;
    case 24: version = acR2010; return 0;
    case 27: version = acR2013; return 0;
    default: return n > 1 ? 3 : 2;
  }
}

int GetPaperIndex(const std::string& blockName) {
  std::string s;
  for (char c : blockName) s += char(std::toupper(static_cast<unsigned char>(c)));
  if (!s.empty() && s[0] == '$') s[0] = '*';
  if (s == "*MODEL_SPACE") return 0;
  const std::string paper = "*PAPER_SPACE";
  if (s.compare(0, paper.size(), paper) != 0) return -1;
  std::string rest = s.substr(paper.size());
  if (rest.empty()) return 1;
  // A block name comes from the file: a number too long for a layout
  // index is no index, it never throws or wraps; nor does a negative one
  // reach the model's or the first paper layout's index.
  std::size_t i = rest[0] == '+' ? 1 : 0;
  if (i == rest.size()) return -1;
  long long n = 0;
  for (std::size_t k = i; k < rest.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(rest[k]))) return -1;
    n = n * 10 + (rest[k] - '0');
    if (n > 2147483645LL) return -1;
  }
  return int(n) + 2;
}

std::string GetSaveResultStr(int code) {
  switch (code) {
    case 0: return "OK";
    case 2: return "Need parametrs";
    case 3: return "Undefined format";
    case 4: return "Unsuported version";
    default: return "Error";
  }
}

std::string GetCADEntityTypeString(TciCADEntityType type) {
  switch (type) {
    case etLine: return "Line";
    case etPolyLine: return "PolyLine";
    case etACADTable: return "ACADTable";
    case etXRef: return "XRef";
    case etNone:
    case etCADFill: break;
  }
  return "";
}

const TciPlotSettingsData& cnstDefaultPlotSettingsData() {
  static const TciPlotSettingsData data = [] {
    TciPlotSettingsData d;
    d.Flags = uint16_t(1u << plfUseStandardScale | 1u << plfPlotPlotStyles |
                       1u << plfPrintLineweights | 1u << plfDrawViewportsFirst);
    d.StdScaleType = 16;
    return d;
  }();
  return data;
}

const TciPlotSettingsData& ciDefaultPlotSettingsData() {
  static const TciPlotSettingsData data = [] {
    TciPlotSettingsData d;
    d.Flags = uint16_t(1u << plfUseStandardScale);
    d.PaperSize = "ISO_A4_(297.00_x_210.00_MM)";
    d.MarginLeft = 20;
    d.MarginTop = 7.5;
    d.MarginRight = 20;
    d.MarginBottom = 7.5;
    d.PaperSizeWH = {210, 297};
    d.Rotation = pr90DegreesCounterCW;
    return d;
  }();
  return data;
}

const char* const cnstGradientName[9] = {"CURVED", "CYLINDER", "HEMISPHERICAL", "LINEAR",
                                         "SPHERICAL", "INVCURVED", "INVCYLINDER",
                                         "INVHEMISPHERICAL", "INVSPHERICAL"};
const char* const cnstGroupTypeName[3] = {"", "BTI", "SVG"};
const char* const cnstXMLItemType[2] = {"Attribute", "Child"};
const char* const cnstActiveStyles[5] = {"GENISO", "GOST", "STANDARD", "STANDARD", "STANDARD"};
const TciCadStyle cnstCadStyles[3] = {{0, "STANDARD", "Arial", "Arial.ttf"},
                                      {1, "GENISO", "", "Geniso.shx"},
                                      {2, "GOST", "", "Gost.shx"}};

const uint8_t cnstHeaderVariablesBeginSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                      0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const uint8_t cnstClassesSectionBeginSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                     0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
const uint8_t cnstImageDataBeginSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};

const char* const sSatTypeCurve[4] = {"ellipse-curve", "intcurve-curve", "straight-curve", "helix"};
const char* const sSatTypeSurface[5] = {"cone-surface", "plane-surface", "torus-surface",
                                        "sphere-surface", "spline-surface"};
const char* const sSatTypeIntCur[3] = {"exactcur", "surfintcur", "int_int_cur"};
const char* const sSatTypeSplineSurface[2] = {"exactsur", "sweepsur"};
const char* const sSatIdentClosureCurve[3] = {"open", "closed", "periodic"};
const char* const sSatIdentClosureSurface[4] = {"open", "closed", "periodic", "unknown"};
const char* const sSatIdentType[3] = {"nullbs", "nurbs", "nubs"};
const char* const sSatIdentSingularities[4] = {"none", "low", "high", "both"};

const char* const sCorruptedDWGFileHeader = "DWG file header is corrupted";
const char* const sDecompressDWGError = "Unexpected error has occurred while DWG file decompressing";
const char* const sDWG2007HeaderError = "Error in DWG 2007 header";
const char* const sRSBlockSizeError = "Block size error";
const char* const sRSDecoderError = "RS decoder error. DWG file is corrupted!";
const char* const sRSMaxErrors = "The number of errors cannot be more than %d";
const char* const sEncryptedByPassword = "Encrypted by password";
const char* const sUnsupportedNewDWGVer = "Unsupported new DWG version ID:";
const char* const sUnsupportedOldDWGVer = "Unsupported old DWG version ID:";
const char* const sInvalidVersion = "Unsuported version";
const char* const sDSFileIsNotInitializedError = "Data segment file in not initialized";
const char* const sDSFileIdexesHeaderReadError = "Indexes header read error";
const char* const sDSFileSegIndexError = "Segment index is invalid";
const char* const sHatchMemoryLimit = "Hatch Memory Limit";
const char* const sHatchTimeLimit = "Hatch Time Limit";
const char* const sLoadFile = "Loading file...";
const char* const sLoadEntities = "Loading entities...";

}  // namespace cadlib
