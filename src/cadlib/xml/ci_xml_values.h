#pragma once
// The text forms in which the library's XML documents carry numbers,
// points, rectangles, handles, colours and lists ('.' as decimal separator
// always), read back leniently; units of measurement behind numbers, the
// attribute (tag) ids, and colours by name, "#" hexadecimal or rgb().
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadlib/base/ci_types.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

/// The conversion error of the XML values ("Incorrect type value!") and of
/// hexadecimal texts that are no number.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TciUnitsOfMeasurements : uint8_t {
  umUndefined, umPR, umPX, umMM, umCM, umM, umIN, umPT, umPC, umEM
};

enum TciTagID : uint8_t {
  idUndefined, idCX, idCY, idR, idRX, idRY, idStyle, idX1, idY1, idX2, idY2, idX, idY, idDX,
  idDY, idPoints, idWidth, idHeight, idD, idPathLength, idID, idHref, idTransform, idViewBox,
  idPreserveAspectRatio, idClass, idClipPath, idStroke, idStrokeWidth, idStrokeLineCap,
  idStrokeLineJoin, idStrokeMiterlimit, idStrokeDashArray, idStrokeDashOffset,
  idStrokeOpacity, idVectorEffect, idFill, idFillOpacity, idFillRule, idGradientUnits,
  idGradientTransform, idSpreadMethod, idFX, idFY, idStopColor, idStopOpacity, idOffset,
  idPatternUnits, idPatternContentUnits, idFont, idFontFamily, idFontStyle, idFontWeight,
  idFontSize, idFontVariant, idFontStretch, idTextAnchor, idTextDecoration, idDisplay,
  idVisibility, idOpacity
};

/// The colour code for "no colour".
constexpr uint32_t cnstXMLColorNone = 0x1FFFFFFF;

/// At most 15 significant digits, '.', no trailing zeros; scientific form
/// ("1E-5", "1E15") outside 0.001 .. 10^15.
std::string ValToStr(double value);
/// The number at the start of the text (see ParseNumberPrefix), read with
/// '.' as the decimal separator.
double StrToVal(const std::string& text);
/// The longest start of the text that is a number ('-', digits, one '.',
/// an exponent 'E' with its own '-'; no '+'); 0 when there is none.
double ParseNumberPrefix(const std::string& text);
/// True, with `pos` (1-based) on it, at the first character that may not
/// stand in a number; false when all may.
bool ScanDigitsInString(const std::string& text, int length, bool inExponent, int& pos);

std::string BoolToStr(bool value);
/// Items of a text split at one character: a text without it is one item,
/// a trailing separator adds no item, an empty text has none.
std::vector<std::string> SplitItems(const std::string& text, char sep);

std::string FPointToStr(const TFPoint& p);
TFPoint StrToFPoint(const std::string& text);
std::string FRectToStr(const TFRect& r, bool with3D);
TFRect StrToFRect(const std::string& text, bool with3D);
std::string F2DRectToStr(const TF2DRect& r);
TF2DRect StrToF2DRect(const std::string& text);
std::string PointToStr(const TPoint& p);
TPoint StrToPoint(const std::string& text);
std::string RectToStr(const TRect& r);
TRect StrToRect(const std::string& text);
std::string VersionToStr(const TciVersion& v);
TciVersion StrToVersion(const std::string& text);

/// '$' and the upper-case hexadecimal digits of the low 32 bits.
std::string HandleToStr(uint64_t handle);
/// A hexadecimal text ("$1A", "#1A", "1A"; shorter than two characters
/// counts as 0) widened with its sign. EConvertError for no number.
uint64_t StrToHandle(const std::string& text);
int32_t StrHexToInt(const std::string& text);
std::string PointerToStr(const void* p);
void* StrToPointer(const std::string& text);

/// Colours have red in the low byte.
uint32_t StrToColor(const std::string& text);
uint32_t StrToColorHex(const std::string& text);
std::string ColorHexToStr(uint32_t color);
/// The named-colour table (137 names, lower case; values red, green, blue
/// with red in the high byte). `count` receives its size.
const std::pair<const char*, uint32_t>* XMLNamedColors(int& count);

int StrToPointsList(const std::string& text, bool with3D,
                    const std::function<void(const TFPoint&)>& add, char separator);
std::string PointsListToStr(bool with3D, int count,
                            const std::function<TFPoint(int)>& get, char separator);
std::string PointsListToStr(bool with3D, const IciArrayFPoint& points, char separator);
int StrToSingleList(const std::string& text, const std::function<void(float)>& add,
                    char separator);
std::string SingleListToStr(int count, const std::function<float(int)>& get, char separator);

TciUnitsOfMeasurements GetUnitsMeasurements(const std::string& text);
TciTagID GetTagIdByName(const std::string& name);
const char* GetTagName(TciTagID id);

}  // namespace cadlib
