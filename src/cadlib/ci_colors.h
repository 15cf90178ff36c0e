#pragma once
// CAD colours: index and value conversion, channels, text forms, and line
// weights between millimetres and the DXF and DWG codes.
#include <cstdint>
#include <string>

#include "cadlib/ci_types.h"

namespace cadlib {

extern const int ciDXFLineWeights[24];

uint32_t IntToColor(int index, const uint32_t* palette = nullptr);
uint32_t ConvertColorCADToRGB(const TciColorCAD& c, const uint32_t* palette = nullptr);
int ConvertColorCADToIndexColor(const TciColorCAD& c, bool nearest, const uint32_t* palette = nullptr);
int ColorToDXF(const TciColorCAD& c);
TciColorCAD ConvertColortoColorCAD(uint32_t value, const uint32_t* palette = nullptr);
TciColorCAD ConvertARGBToColorCAD(uint32_t value);
TciColorCAD* CreateColorCAD(const TciColorCAD& c);
bool IsColorCADByBlock(const TciColorCAD& c);
bool IsColorCADByLayer(const TciColorCAD& c);
bool IsColorCADEqual(const TciColorCAD& a, const TciColorCAD& b, const uint32_t* palette = nullptr);

void ConvertColorToRGB(uint32_t value, uint8_t& r, uint8_t& g, uint8_t& b);
uint32_t ConvertRGBtoColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
uint32_t BGRToRGB(uint32_t value);
void ConvertRGBtoCMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k);
void ConvertCMYKtoRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b);
uint32_t ConvertCMYKtoColor(uint8_t c, uint8_t m, uint8_t y, uint8_t k);
uint32_t NormalizeColor(uint32_t value, uint32_t low, uint32_t high);

std::string ColorToRGBString(uint32_t value);
std::string ColorRGBToStr(uint32_t value, const std::string& prefix);
uint32_t StrToColorRGB(const std::string& text, const std::string& prefix);
std::string ColorCADToStr(const TciColorCAD& c);
/// A kind that is not a number gives ByLayer (no exception).
TciColorCAD StrToColorCAD(const std::string& text);
std::string ColorCADToCADString(const TciColorCAD& c, const std::string& byBlock,
                                const std::string& byLayer, const std::string& red,
                                const std::string& yellow, const std::string& green,
                                const std::string& cyan, const std::string& blue,
                                const std::string& magenta, const std::string& white,
                                const std::string& prefix);

int ConvertLineWeightToDXF(double mm);
int ConvertLineWeightToDWG(double mm);

}  // namespace cadlib
