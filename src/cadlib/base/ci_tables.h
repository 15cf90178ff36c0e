#pragma once
// The library's fixed tables: DWG version texts, the drawing-header record
// with its two presets, plot-settings presets, name tables, DWG section
// markers, ACIS keywords and the readers' messages.
#include <cstdint>
#include <string>

#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// The dimension-style part of the header (and of dimension styles).
struct TciDimStyle {
  bool Alt = false;                  // $DIMALT
  double AltF = 1.0;                 // $DIMALTF
  std::string APost;                 // $DIMAPOST
  double Asz = 0.18;                 // $DIMASZ
  bool Sah = false;                  // $DIMSAH
  int8_t Blk = 0, Blk1 = 0, Blk2 = 0, LrBlk = 0;  // $DIMBLK, $DIMBLK1, $DIMBLK2, $DIMLDRBLK
  double Cen = 0.09;                 // XML "DimCen"
  TciColorCAD ClrD, ClrE, ClrT;      // $DIMCLRD, $DIMCLRE, $DIMCLRT (index 0)
  bool SD1 = false, SD2 = false;     // $DIMSD1, $DIMSD2
  bool SE1 = false, SE2 = false;     // $DIMSE1, $DIMSE2
  int32_t Dec = 4;                   // $DIMDEC
  double Exe = 0.18;                 // $DIMEXE
  double Exo = 0.0625;               // $DIMEXO
  double Gap = 0.0625;               // $DIMGAP
  double LFac = 1.0;                 // $DIMLFAC
  double LwD = -1, LwE = -1;         // $DIMLWD, $DIMLWE
  std::string Post;                  // $DIMPOST
  double Scale = 1.0;                // $DIMSCALE
  int32_t Tad = 0;                   // $DIMTAD
  bool Tih = true;                   // $DIMTIH
  int32_t Tix = 0;                   // $DIMTIX
  bool Toh = true;                   // $DIMTOH
  double Txt = 0.18;                 // $DIMTXT
};

/// The drawing-header variables a reader fills and the converter keeps.
struct TciHeadVarStruct {
  TciColorCAD CEColor;               // $CECOLOR (ByLayer)
  std::string CLayer = "0";          // $CLAYER
  std::string CELType = "BYLAYER";   // $CELTYPE
  double CELTScale = 1.0;            // $CELTSCALE
  double CELWeight = -1;             // $CELWEIGHT
  int32_t CodePage = 0;              // $DWGCODEPAGE
  std::string DimStyle = "STANDARD"; // $DIMSTYLE
  std::string DimTextStyle = "STANDARD";  // $DIMTXSTY
  TciDimStyle DimProps;
  TFPoint ExtMin, ExtMax;            // $EXTMIN, $EXTMAX
  std::string TextStyle = "STANDARD";  // $TEXTSTYLE
  double FilletRadius = 0.5;         // $FILLETRAD
  int32_t InsUnits = 4;              // $INSUNITS
  double LTScale = 1.0;              // $LTSCALE
  uint8_t Measurement = 0;           // $MEASUREMENT: 0 imperial, 1 metric
  int32_t PointDisplayMode = 0;      // $PDMODE
  double PointDisplaySize = 0;       // $PDSIZE
  double TextSize = 0.18;            // $TEXTSIZE
  int32_t TileMode = 1;              // $TILEMODE
  TFPoint UCSOrigin;                 // $UCSORG
  TFPoint UCSXDir{1, 0, 0};          // $UCSXDIR
  TFPoint UCSYDir{0, 1, 0};          // $UCSYDIR
  TciDWGVersion Version = acR09;     // $ACADVER
  TFPoint InsBase;                   // $INSBASE
  TciAttributeMode AttMode = attNormal;  // $ATTMODE
};

/// Applies an override record to a header: nothing unless bit 0 of its
/// selection is set; then each value whose bit is set: 1 the integer into
/// $INSUNITS, 2 the first double into $LTSCALE, 3 the second into
/// $TEXTSIZE, 4 the byte into $DIMTIH and $DIMTOH (1 clears both, 2
/// clears $DIMTIH and sets $DIMTOH, any other sets both), 5 the colour
/// into $CECOLOR, 6 the last double into $DIMSCALE. The library's own
/// record (`cnstIniHeadVar`) selects nothing.
void CheckHeadVar(TciHeadVarStruct& header, const TciLittleHeadVarStruct& overrides = cnstIniHeadVar);

/// Preset A: the imperial starting header of a converter.
const TciHeadVarStruct& cnstDefHeadVarStruct();
/// Preset B (metric); with `thousandfold` its sizes for drawings in
/// thousandths (millimetres for metres).
TciHeadVarStruct CIHeadVarStruct(bool thousandfold);
/// The default picture box: an A4 sheet centred on the origin (x1000 with
/// the flag).
TFRect CIDefaultImageSize(bool thousandfold);

/// 0 supported (version set), 1 no DWG version text, 2 older unsupported,
/// 3 newer unsupported, 255 an error while reading.
uint8_t GetDWGVersion(const std::string& text, TciDWGVersion& version);
/// The layout index of a space block name: 0 "*MODEL_SPACE", 1
/// "*PAPER_SPACE", n + 2 "*PAPER_SPACEn" ("$" may stand for "*"), else -1.
int GetPaperIndex(const std::string& blockName);
std::string GetSaveResultStr(int code);

/// Entity kinds as the library names them in texts.
enum TciCADEntityType : uint8_t { etNone, etLine, etPolyLine, etACADTable, etCADFill, etXRef };
/// The kind's name without its "et" ("Line", "PolyLine", "ACADTable",
/// "XRef"); empty for `etNone`, `etCADFill` and values beyond the kinds.
std::string GetCADEntityTypeString(TciCADEntityType type);

enum TciPlotLayoutFlag : uint8_t {
  plfPlotViewportBorders, plfShowPlotStyles, plfPlotCentered, plfPlotHidden,
  plfUseStandardScale, plfPlotPlotStyles, plfScaleLineweights, plfPrintLineweights, plf256bit,
  plfDrawViewportsFirst, plfModelType, plfUpdatePaper, plfZoomToPaperOnUpdate, plfInitializing,
  plfPrevPlotInit
};
using TciPlotLayoutFlags = uint16_t;  // bit n: flag n
enum TciPlotPaperUnits : uint8_t { ppuInches, ppuMM, ppuPixels };
enum TciPlotType : uint8_t {
  ptLastScreenDisplay, ptDrawingExtents, ptDrawingLimits, ptViewSpecified, ptWindowSpecified,
  ptLayoutInformation
};

/// A layout's page set-up.
struct TciPlotSettingsData {
  std::string PageSetupName;
  std::string PrinterName = "none_device";
  TciPlotLayoutFlags Flags = 0;
  TciPlotPaperUnits PaperUnits = ppuMM;
  uint8_t StdScaleType = 0;
  double RealWorldUnits = 1.0, DrawingUnits = 1.0;
  std::string PaperSize;
  std::string PlotViewName;
  double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
  TF2DPoint PaperSizeWH;
  TF2DPoint PlotOrigin;
  TF2DPoint WindowMin, WindowMax;
  TciPlotRotation Rotation = prNoRotation;
  TciPlotType PlotType = ptLayoutInformation;
  std::string StyleSheet;
  int32_t ShadePlotMode = 0, ShadePlotResLevel = 0, ShadePlotCustomDPI = 100;
  double StdScaleFactor = 1.0;
  TF2DPoint PaperImageOrigin;
};
/// The settings a new layout starts with.
const TciPlotSettingsData& cnstDefaultPlotSettingsData();
/// An A4 page: the settings a reset takes.
const TciPlotSettingsData& ciDefaultPlotSettingsData();

extern const char* const cnstGradientName[9];   // from gtCurved
extern const char* const cnstGroupTypeName[3];  // none, BTI, SVG
extern const char* const cnstXMLItemType[2];    // attribute, child
enum TciLangugeID : uint8_t { lgAny, lgRussian, lgChina, lgJapanise, lgKorean };
extern const char* const cnstActiveStyles[5];
struct TciCadStyle {
  int Index;
  const char* Name;
  const char* FaceName;
  const char* FileName;
};
extern const TciCadStyle cnstCadStyles[3];

extern const uint8_t cnstHeaderVariablesBeginSentinel[16];
extern const uint8_t cnstClassesSectionBeginSentinel[16];
extern const uint8_t cnstImageDataBeginSentinel[16];

// sSatBinFileBeginIndent is in ci_predicates.h.
extern const char* const sSatTypeCurve[4];
extern const char* const sSatTypeSurface[5];
extern const char* const sSatTypeIntCur[3];
extern const char* const sSatTypeSplineSurface[2];
extern const char* const sSatIdentClosureCurve[3];
extern const char* const sSatIdentClosureSurface[4];
extern const char* const sSatIdentType[3];
extern const char* const sSatIdentSingularities[4];

extern const char* const sCorruptedDWGFileHeader;
extern const char* const sDecompressDWGError;
extern const char* const sDWG2007HeaderError;
extern const char* const sRSBlockSizeError;
extern const char* const sRSDecoderError;
extern const char* const sRSMaxErrors;
extern const char* const sEncryptedByPassword;
extern const char* const sUnsupportedNewDWGVer;
extern const char* const sUnsupportedOldDWGVer;
extern const char* const sInvalidVersion;
extern const char* const sDSFileIsNotInitializedError;
extern const char* const sDSFileIdexesHeaderReadError;
extern const char* const sDSFileSegIndexError;
extern const char* const sHatchMemoryLimit;
extern const char* const sHatchTimeLimit;
extern const char* const sLoadFile;
extern const char* const sLoadEntities;

}  // namespace cadlib
