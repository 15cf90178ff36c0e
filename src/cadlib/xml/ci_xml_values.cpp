#include "cadlib/xml/ci_xml_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cadlib/base/ci_colors.h"

namespace cadlib {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool EqualNoCase(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}


// Whole-text decimal integer (optional sign), 0 for anything else.
int32_t IntOrZero(const std::string& s) {
  int32_t v = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  return (ec == std::errc() && p == e && b != e) ? v : 0;
}

[[noreturn]] void NotAnInteger(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}

// The platform's reading of "$" hexadecimal: up to 32 bits.
int32_t DollarHexToInt(const std::string& text) {
  if (text.size() < 2 || text[0] != '$') NotAnInteger(text);
  uint64_t v = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = Lower(text[i]);
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (d < 0) NotAnInteger(text);
    v = v * 16 + uint64_t(d);
    if (v > 0xFFFFFFFFull) NotAnInteger(text);
  }
  return int32_t(uint32_t(v));
}

const std::pair<const char*, uint32_t> kColors[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4}, {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC},
    {"black", 0x000000}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A}, {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E}, {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC}, {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B}, {"darkslategray", 0x2F4F4F},
    {"darkturquoise", 0x00CED1}, {"darkviolet", 0x9400D3}, {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969}, {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0}, {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080},
    {"green", 0x008000}, {"greenyellow", 0xADFF2F}, {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4}, {"indianred", 0xCD5C5C}, {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5}, {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6}, {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2}, {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A}, {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD}, {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371}, {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1}, {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080}, {"none", cnstXMLColorNone}, {"oldlace", 0xFDF5E6},
    {"olive", 0x808000}, {"olivedrab", 0x6B8E23}, {"orange", 0xFFA500},
    {"orangered", 0xFF4500}, {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE}, {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5}, {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F},
    {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD}, {"powderblue", 0xB0E0E6},
    {"purple", 0x800080}, {"red", 0xFF0000}, {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D}, {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD}, {"slategray", 0x708090}, {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4}, {"tan", 0xD2B48C},
    {"teal", 0x008080}, {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5}, {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32}};

const char* const kTagNames[] = {
    "", "cx", "cy", "r", "rx", "ry", "style", "x1", "y1", "x2", "y2", "x", "y", "dx", "dy",
    "points", "width", "height", "d", "pathlength", "id", "href", "transform", "viewbox",
    "preserveaspectratio", "class", "clip-path", "stroke", "stroke-width", "stroke-linecap",
    "stroke-linejoin", "stroke-miterlimit", "stroke-dasharray", "stroke-dashoffset",
    "stroke-opacity", "vector-effect", "fill", "fill-opacity", "fill-rule", "gradientunits",
    "gradienttransform", "spreadmethod", "fx", "fy", "stop-color", "stop-opacity", "offset",
    "patternunits", "patterncontentunits", "font", "font-family", "font-style", "font-weight",
    "font-size", "font-variant", "font-stretch", "text-anchor", "text-decoration", "display",
    "visibility", "opacity"};

}  // namespace

std::vector<std::string> SplitItems(const std::string& text, char sep) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t at = text.find(sep, start);
    if (at == std::string::npos) {
      items.push_back(text.substr(start));
      break;
    }
    items.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return items;
}

std::string ValToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  // buf: [-]d.dddddddddddddde[+-]xx
  std::string s(buf);
  bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  std::size_t epos = s.find('e');
  int exp10 = std::atoi(s.c_str() + epos + 1);
  std::string digits = s.substr(0, 1) + s.substr(2, epos - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int e = exp10 + 1;  // value = 0.d1d2... * 10^e
  std::string out = neg ? "-" : "";
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      out += "0." + std::string(std::size_t(-e), '0') + digits;
    } else if (std::size_t(e) >= digits.size()) {
      out += digits + std::string(std::size_t(e) - digits.size(), '0');
    } else {
      out += digits.substr(0, std::size_t(e)) + "." + digits.substr(std::size_t(e));
    }
  } else {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E";
    if (exp10 < 0) out += "-";
    out += std::to_string(std::abs(exp10));
  }
  return out;
}

bool ScanDigitsInString(const std::string& text, int length, bool inExponent, int& pos) {
  bool digit = false, minus = false, dot = false, exp = false;
  length = std::min<int>(length, int(text.size()));
  for (; pos <= length; ++pos) {
    char c = text[std::size_t(pos - 1)];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == ' ' && !digit) {
    } else if (c == '-' && !digit && !minus) {
      minus = true;
    } else if (c == '.' && !dot && !inExponent) {
      dot = true;
    } else if ((c == 'E' || c == 'e') && !exp && !inExponent && pos < length) {
      exp = true;
      inExponent = true;
      digit = minus = false;
    } else {
      return true;
    }
  }
  return false;
}

double ParseNumberPrefix(const std::string& text) {
  std::string t = text;
  while (!t.empty()) {
    int pos = 1;
    if (!ScanDigitsInString(t, int(t.size()), false, pos)) break;
    t.resize(std::size_t(pos - 1));
  }
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  // Keep the characters a decimal reader takes: sign, digits, point,
  // exponent with sign and digits (the scan has left nothing else).
  std::string num;
  bool any = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') any = true;
    num += c;
  }
  if (!any) return 0;
  double v = 0;
  const char* b = num.data();
  const char* e = b + num.size();
  std::from_chars(b, e, v);
  return v;
}

double StrToVal(const std::string& text) {
  char old = SetDecimalSeparator('.');
  double v = ParseNumberPrefix(text);
  SetDecimalSeparator(old);
  return v;
}

std::string BoolToStr(bool value) { return value ? "true" : "false"; }

std::string FPointToStr(const TFPoint& p) {
  std::string s = ValToStr(p.X) + "," + ValToStr(p.Y);
  if (p.Z != 0) s += "," + ValToStr(p.Z);
  return s;
}

TFPoint StrToFPoint(const std::string& text) {
  TFPoint p;
  std::vector<std::string> items = SplitItems(text, ',');
  double* places[] = {&p.X, &p.Y, &p.Z};
  for (std::size_t i = 0; i < items.size() && i < 3; ++i) *places[i] = ParseNumberPrefix(items[i]);
  return p;
}

std::string FRectToStr(const TFRect& r, bool with3D) {
  std::string s = ValToStr(r.Left) + "," + ValToStr(r.Top);
  if (with3D) s += "," + ValToStr(r.Z1);
  s += "," + ValToStr(r.Right) + "," + ValToStr(r.Bottom);
  if (with3D) s += "," + ValToStr(r.Z2);
  return s;
}

TFRect StrToFRect(const std::string& text, bool with3D) {
  TFRect r;
  std::vector<std::string> items = SplitItems(text, ',');
  std::vector<double*> places = {&r.Left, &r.Top, &r.Z1, &r.Right, &r.Bottom, &r.Z2};
  if (!with3D) places = {&r.Left, &r.Top, &r.Right, &r.Bottom};
  for (std::size_t i = 0; i < items.size() && i < places.size(); ++i)
    *places[i] = ParseNumberPrefix(items[i]);
  return r;
}

std::string F2DRectToStr(const TF2DRect& r) {
  return FRectToStr(TFRect{r.Left, r.Top, 0, r.Right, r.Bottom, 0}, false);
}

TF2DRect StrToF2DRect(const std::string& text) {
  TFRect r = StrToFRect(text, false);
  return TF2DRect{r.Left, r.Top, r.Right, r.Bottom};
}

std::string PointToStr(const TPoint& p) {
  return std::to_string(p.X) + "," + std::to_string(p.Y);
}

TPoint StrToPoint(const std::string& text) {
  TPoint p;
  std::vector<std::string> items = SplitItems(text, ',');
  if (items.size() > 0) p.X = IntOrZero(items[0]);
  if (items.size() > 1) p.Y = IntOrZero(items[1]);
  return p;
}

std::string RectToStr(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
         "," + std::to_string(r.Bottom);
}

TRect StrToRect(const std::string& text) {
  TRect r;
  std::vector<std::string> items = SplitItems(text, ',');
  int32_t* places[] = {&r.Left, &r.Top, &r.Right, &r.Bottom};
  for (std::size_t i = 0; i < items.size() && i < 4; ++i) *places[i] = IntOrZero(items[i]);
  return r;
}

std::string VersionToStr(const TciVersion& v) {
  return std::to_string(v.Major) + "." + std::to_string(v.Minor);
}

TciVersion StrToVersion(const std::string& text) {
  TciVersion v;
  std::vector<std::string> items = SplitItems(text, '.');
  if (items.size() > 0) v.Major = IntOrZero(items[0]);
  if (items.size() > 1) v.Minor = IntOrZero(items[1]);
  return v;
}

std::string HandleToStr(uint64_t handle) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%X", unsigned(uint32_t(handle)));
  return buf;
}

int32_t StrHexToInt(const std::string& text) {
  if (text.size() < 2) return 0;
  std::string t = text;
  if (t[0] == '#') t[0] = '$';
  else if (t[0] != '$') t = "$" + t;
  return DollarHexToInt(t);
}

uint64_t StrToHandle(const std::string& text) {
  return uint64_t(int64_t(StrHexToInt(text)));
}

std::string PointerToStr(const void* p) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "$%08X", unsigned(uint32_t(reinterpret_cast<uintptr_t>(p))));
  return buf;
}

void* StrToPointer(const std::string& text) {
  return reinterpret_cast<void*>(uintptr_t(uint32_t(StrHexToInt(text))));
}

const std::pair<const char*, uint32_t>* XMLNamedColors(int& count) {
  count = int(std::size(kColors));
  return kColors;
}

uint32_t StrToColor(const std::string& text) {
  std::string low;
  for (char c : text) low += Lower(c);
  uint32_t rgb = 0;
  if (low.find("rgb") != std::string::npos) {
    std::size_t i = 3;
    uint32_t parts[3] = {};
    for (int k = 0; k < 3; ++k) {
      std::string digits;
      while (i < text.size() && text[i] != ',') {
        if (text[i] >= '0' && text[i] <= '9') digits += text[i];
        ++i;
      }
      if (i < text.size()) ++i;
      double v = StrToVal(digits);
      parts[k] = uint32_t(std::llround(v)) & 0xFF;
    }
    rgb = parts[0] << 16 | parts[1] << 8 | parts[2];
  } else {
    auto inRun = [](char c) { return c == '#' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); };
    std::size_t i = 0;
    while (i < low.size() && !inRun(low[i])) ++i;
    std::string run;
    while (i < low.size() && inRun(low[i])) run += low[i++];
    if (run.empty()) return 0;
    if (run[0] == '#') {
      if (run.size() == 4) run = {'#', run[1], run[1], run[2], run[2], run[3], run[3]};
      rgb = uint32_t(StrHexToInt(run));
    } else {
      if (run.compare(0, 2, "cl") == 0) run.erase(0, 2);
      for (const auto& [name, value] : kColors)
        if (run == name) rgb = value;
    }
  }
  return (rgb & 0xFF00FF00u) | (rgb & 0xFF) << 16 | (rgb >> 16 & 0xFF);
}

uint32_t StrToColorHex(const std::string& text) { return StrToColorRGB(text, "#"); }
std::string ColorHexToStr(uint32_t color) { return ColorRGBToStr(color, "#"); }

int StrToPointsList(const std::string& text, bool with3D,
                    const std::function<void(const TFPoint&)>& add, char separator) {
  if (text.empty()) return 0;
  std::vector<std::string> items = SplitItems(text, separator);
  std::size_t next = 0;
  int count = 0;
  int dims = with3D ? 3 : 2;
  while (next < items.size()) {
    TFPoint p;
    double* places[] = {&p.X, &p.Y, &p.Z};
    int filled = 0;
    bool stop = false;
    for (int k = 0; k < dims; ++k) {
      if (next >= items.size() || items[next].empty()) {
        stop = true;
        break;
      }
      *places[k] = ParseNumberPrefix(items[next++]);
      ++filled;
    }
    if (filled == 0) break;
    add(p);
    ++count;
    if (stop) break;
  }
  return count;
}

std::string PointsListToStr(bool with3D, int count, const std::function<TFPoint(int)>& get,
                            char separator) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    TFPoint p = get(i);
    s += ValToStr(p.X) + separator + ValToStr(p.Y) + separator;
    if (with3D) s += ValToStr(p.Z) + separator;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

std::string PointsListToStr(bool with3D, const IciArrayFPoint& points, char separator) {
  return PointsListToStr(with3D, points.GetFPointCount(),
                         [&](int i) { return points.GetFPoint(i); }, separator);
}

int StrToSingleList(const std::string& text, const std::function<void(float)>& add,
                    char separator) {
  if (text.empty()) return 0;
  // Split at the pair "separator, space"; a trailing pair adds no item.
  const std::string pair{separator, ' '};
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t at = text.find(pair, start);
    if (at == std::string::npos) {
      items.push_back(text.substr(start));
      break;
    }
    items.push_back(text.substr(start, at - start));
    start = at + pair.size();
  }
  for (const std::string& item : items) add(float(ParseNumberPrefix(item)));
  return int(items.size());
}

std::string SingleListToStr(int count, const std::function<float(int)>& get, char separator) {
  std::string s;
  for (int i = 0; i < count; ++i) s += ValToStr(double(get(i))) + separator + ' ';
  return s;
}

TciUnitsOfMeasurements GetUnitsMeasurements(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  if (b == e) return umUndefined;
  std::string up;
  for (std::size_t i = b; i < e; ++i) up += Upper(text[i]);
  static const std::pair<const char*, TciUnitsOfMeasurements> rows[] = {
      {"%", umPR}, {"PR", umPR}, {"PX", umPX}, {"MM", umMM}, {"CM", umCM},
      {"IN", umIN}, {"EM", umEM}, {"PT", umPT}, {"PC", umPC}, {"M", umM}};
  for (const auto& [t, unit] : rows)
    if (up.find(t) != std::string::npos) return unit;
  return umUndefined;
}

TciTagID GetTagIdByName(const std::string& name) {
  if (name.empty()) return idUndefined;
  for (std::size_t i = 1; i < std::size(kTagNames); ++i)
    if (EqualNoCase(name, kTagNames[i])) return TciTagID(i);
  return idUndefined;
}

const char* GetTagName(TciTagID id) {
  return std::size_t(id) < std::size(kTagNames) ? kTagNames[id] : "";
}

}  // namespace cadlib
