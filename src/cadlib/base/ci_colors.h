#pragma once
// Conversions of CAD colours between ACI indexes, colour values 0x00BBGGRR
// (with the three special codes clCADForeground, clCADByLayer, clCADByBlock),
// CMYK and text, and of line weights between millimetres and file codes.
// A null palette means the standard ACI palette.
#include <cstdint>
#include <string>

#include "cadlib/base/ci_types.h"

namespace cadlib {

/// DXF line weights in hundredths of a millimetre (24 values).
extern const int32_t ciDXFLineWeights[24];

/// Negative index unchanged; 0 ByBlock code; 7 foreground code; 1..6 and
/// 8..255 the palette entry; 256 and above the ByLayer code.
uint32_t IntToColor(int32_t index, const uint32_t* palette = nullptr);
uint32_t ConvertColorCADToRGB(const TciColorCAD& c, const uint32_t* palette = nullptr);
int ConvertColorCADToIndexColor(const TciColorCAD& c, bool nearest, const uint32_t* palette = nullptr);
int ColorToDXF(const TciColorCAD& c);
/// An index colour when the value is a special code or sits exactly in the
/// palette at its nearest index, else an RGB colour.
TciColorCAD ConvertColortoColorCAD(uint32_t value, const uint32_t* palette = nullptr);
/// Pure white stays a true colour.
TciColorCAD ConvertARGBToColorCAD(uint32_t value);
/// A heap copy owned by the caller (release with delete).
TciColorCAD* CreateColorCAD(const TciColorCAD& c);
bool IsColorCADByBlock(const TciColorCAD& c);
bool IsColorCADByLayer(const TciColorCAD& c);
/// Same kind: values equal. Mixed: the index colour's palette entry against
/// the RGB value (indexes outside 0..255 as IntToColor gives them).
bool IsColorCADEqual(const TciColorCAD& a, const TciColorCAD& b, const uint32_t* palette = nullptr);

void ConvertColorToRGB(uint32_t value, uint8_t& r, uint8_t& g, uint8_t& b);
uint32_t ConvertRGBtoColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0);
uint32_t BGRToRGB(uint32_t value);
void ConvertRGBtoCMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k);
void ConvertCMYKtoRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b);
uint32_t ConvertCMYKtoColor(uint8_t c, uint8_t m, uint8_t y, uint8_t k);
/// Each channel limited to [low, high] and stretched to 0..255.
uint32_t NormalizeColor(uint32_t value, uint32_t low, uint32_t high);

/// "r,g,b" in decimal.
std::string ColorToRGBString(uint32_t value);
/// Prefix + RRGGBB in upper-case hexadecimal without leading zeros.
std::string ColorRGBToStr(uint32_t value, const std::string& prefix);
/// Reads "(r,g,b)" or a prefixed / "$" hexadecimal or decimal RRGGBB; 0 for
/// an empty text.
uint32_t StrToColorRGB(const std::string& text, const std::string& prefix);
/// "kind;value;name".
std::string ColorCADToStr(const TciColorCAD& c);
/// Inverse of ColorCADToStr; ByLayer when the text has fewer than two parts
/// or its kind is not a number.
TciColorCAD StrToColorCAD(const std::string& text);
std::string ColorCADToCADString(const TciColorCAD& c, const std::string& byBlock,
                                const std::string& byLayer, const std::string& red,
                                const std::string& yellow, const std::string& green,
                                const std::string& cyan, const std::string& blue,
                                const std::string& magenta, const std::string& white,
                                const std::string& prefix);

/// Millimetres to the DXF code: <= 0 rounded (ByLayer, ByBlock, default
/// kept); else the largest table value not above the hundredths, up to 211.
int ConvertLineWeightToDXF(double mm);
/// Millimetres to the DWG code: the table position, or 29 ByLayer, 30
/// ByBlock, 31 default for the negative codes.
int ConvertLineWeightToDWG(double mm);

}  // namespace cadlib
