#include "cadlib/base/ci_colors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cadlib/base/ci_sort.h"

namespace cadlib {

const int32_t ciDXFLineWeights[24] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                      53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

namespace {
const uint32_t* Pal(const uint32_t* palette) { return palette ? palette : kAciPaletteRef; }

std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

/// Integer text: "$" hexadecimal or signed decimal; false when invalid.
bool ReadInt(const std::string& raw, int64_t& out) {
  std::string s = Trim(raw);
  if (s.empty()) return false;
  int64_t v = 0;
  if (s[0] == '$') {
    if (s.size() == 1 || s.size() > 17) return false;
    for (std::size_t i = 1; i < s.size(); ++i) {
      char c = s[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
              : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = int64_t(uint64_t(v) << 4 | uint64_t(d));
    }
    out = v;
    return true;
  }
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '-' || s[0] == '+') { neg = s[0] == '-'; i = 1; }
  if (i == s.size() || s.size() - i > 18) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = neg ? -v : v;
  return true;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}
}  // namespace

uint32_t IntToColor(int32_t index, const uint32_t* palette) {
  if (index < 0) return uint32_t(index);
  if (index == 0) return clCADByBlock;
  if (index == 7) return clCADForeground;
  if (index >= 256) return clCADByLayer;
  return Pal(palette)[index];
}

uint32_t ConvertColorCADToRGB(const TciColorCAD& c, const uint32_t* palette) {
  return c.Active == acRGBColor ? c.Color : IntToColor(int32_t(c.Color), palette);
}

int ConvertColorCADToIndexColor(const TciColorCAD& c, bool nearest, const uint32_t* palette) {
  if (c.Active == acIndexColor) return int(c.Color);
  return GetCADColor(c.Color, nearest, Pal(palette));
}

int ColorToDXF(const TciColorCAD& c) { return ConvertColorCADToIndexColor(c, false, nullptr); }

TciColorCAD ConvertColortoColorCAD(uint32_t value, const uint32_t* palette) {
  if (value == clCADForeground) return MakeColorCAD(acIndexColor, 7);
  if (value == clCADByLayer) return MakeColorCAD(acIndexColor, 256);
  if (value == clCADByBlock) return MakeColorCAD(acIndexColor, 0);
  int i = GetCADColor(value, false, nullptr);
  if (i >= 0 && i < 256 && Pal(palette)[i] == value) return MakeColorCAD(acIndexColor, uint32_t(i));
  return MakeColorCAD(acRGBColor, value);
}

TciColorCAD ConvertARGBToColorCAD(uint32_t value) {
  if (value == 0xFFFFFF) return cnstColorCADByWhite;
  return ConvertColortoColorCAD(value, nullptr);
}

TciColorCAD* CreateColorCAD(const TciColorCAD& c) { return new TciColorCAD(c); }

bool IsColorCADByBlock(const TciColorCAD& c) {
  return c.Active == acIndexColor ? c.Color == 0 : c.Color == clCADByBlock;
}

bool IsColorCADByLayer(const TciColorCAD& c) {
  return c.Active == acIndexColor ? c.Color == 256 : c.Color == clCADByLayer;
}

bool IsColorCADEqual(const TciColorCAD& a, const TciColorCAD& b, const uint32_t* palette) {
  if (a.Active == b.Active) return a.Color == b.Color;
  const TciColorCAD& idx = a.Active == acIndexColor ? a : b;
  const TciColorCAD& rgb = a.Active == acIndexColor ? b : a;
  // Indexes beyond the palette (ByLayer and above) stand for their special code.
  uint32_t v = idx.Color < 256 ? Pal(palette)[idx.Color] : IntToColor(int32_t(idx.Color), palette);
  return v == rgb.Color;
}

void ConvertColorToRGB(uint32_t value, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = uint8_t(value);
  g = uint8_t(value >> 8);
  b = uint8_t(value >> 16);
}

uint32_t ConvertRGBtoColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

uint32_t BGRToRGB(uint32_t value) {
  return (value & 0xFF) << 16 | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

void ConvertRGBtoCMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k) {
  c = uint8_t(255 - r);
  m = uint8_t(255 - g);
  y = uint8_t(255 - b);
  k = std::min(c, std::min(m, y));
  if (k > 0) {
    c = uint8_t(c - k);
    m = uint8_t(m - k);
    y = uint8_t(y - k);
  }
}

void ConvertCMYKtoRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = uint8_t(std::max(255 - int(c) - int(k), 0));
  g = uint8_t(std::max(255 - int(m) - int(k), 0));
  b = uint8_t(std::max(255 - int(y) - int(k), 0));
}

uint32_t ConvertCMYKtoColor(uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
  uint8_t r, g, b;
  ConvertCMYKtoRGB(c, m, y, k, r, g, b);
  return ConvertRGBtoColor(r, g, b, 0);
}

uint32_t NormalizeColor(uint32_t value, uint32_t low, uint32_t high) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int ch = int((value >> shift) & 0xFF), lo = int((low >> shift) & 0xFF), hi = int((high >> shift) & 0xFF);
    if (ch < lo) ch = lo;
    if (ch > hi) ch = hi;
    if (hi != lo) ch = (ch - lo) * 255 / (hi - lo);
    out |= uint32_t(ch & 0xFF) << shift;
  }
  return out;
}

std::string ColorToRGBString(uint32_t value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d,%d,%d", int(value & 0xFF), int((value >> 8) & 0xFF),
                int((value >> 16) & 0xFF));
  return buf;
}

std::string ColorRGBToStr(uint32_t value, const std::string& prefix) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", unsigned(BGRToRGB(value)));
  return prefix + buf;
}

uint32_t StrToColorRGB(const std::string& text, const std::string& prefix) {
  if (text.empty()) return 0;
  if (text[0] == '(') {
    std::string inner = text.substr(1);
    std::size_t close = inner.find(')');
    if (close != std::string::npos) inner.resize(close);
    std::vector<std::string> parts = Split(inner, ',');
    uint8_t ch[3] = {0, 0, 0};
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i) {
      int64_t v = 0;
      if (ReadInt(parts[i], v)) ch[i] = uint8_t(v);
    }
    return ConvertRGBtoColor(ch[0], ch[1], ch[2], 0);
  }
  std::string s = text;
  if (!prefix.empty() && s[0] == prefix[0]) s[0] = '$';
  int64_t v = 0;
  if (!ReadInt(s, v)) v = 0;
  return BGRToRGB(uint32_t(v) & 0xFFFFFF);
}

std::string ColorCADToStr(const TciColorCAD& c) {
  std::string value = c.Active == acRGBColor ? ColorRGBToStr(c.Color, "$") : std::to_string(c.Color);
  return std::to_string(int(c.Active)) + cnstPointSeparator + value + cnstPointSeparator + c.AlbumString;
}

TciColorCAD StrToColorCAD(const std::string& text) {
  TciColorCAD c = cnstColorCADByLayer;
  std::vector<std::string> parts = Split(text, cnstPointSeparator);
  if (parts.size() < 2) return c;
  int64_t kind = 0;
  if (!ReadInt(parts[0], kind)) return c;  // a kind that is not a number leaves ByLayer
  c.Active = kind >= 1 ? acRGBColor : acIndexColor;
  if (c.Active == acRGBColor) {
    c.Color = StrToColorRGB(parts[1], "#");
  } else {
    int64_t index = 0;
    c.Color = ReadInt(parts[1], index) ? uint32_t(index) : 256;
  }
  if (parts.size() > 2) c.AlbumString = parts[2];
  return c;
}

std::string ColorCADToCADString(const TciColorCAD& c, const std::string& byBlock,
                                const std::string& byLayer, const std::string& red,
                                const std::string& yellow, const std::string& green,
                                const std::string& cyan, const std::string& blue,
                                const std::string& magenta, const std::string& white,
                                const std::string& prefix) {
  if (c.Active == acRGBColor) return ColorToRGBString(c.Color);
  if (c.Active != acIndexColor) return std::string();
  const std::string* names[8] = {&byBlock, &red, &yellow, &green, &cyan, &blue, &magenta, &white};
  std::string s;
  if (c.Color <= 7) s = *names[c.Color];
  else if (c.Color == 256) s = byLayer;
  if (s.empty()) s = prefix + " " + std::to_string(c.Color);
  return s;
}

int ConvertLineWeightToDXF(double mm) {
  if (mm <= 0) return int(std::nearbyint(std::max(mm, -2147483647.0)));
  double v = std::nearbyint(mm * 100);
  if (v >= 211) return 211;
  int result = ciDXFLineWeights[0];
  for (int w : ciDXFLineWeights) {
    if (w > v) break;
    result = w;
  }
  return result;
}

int ConvertLineWeightToDWG(double mm) {
  if (mm > 0) {
    int code = ConvertLineWeightToDXF(mm);
    for (int i = 0; i < 24; ++i)
      if (ciDXFLineWeights[i] == code) return i;
    return 0;
  }
  double n = std::fabs(std::nearbyint(mm));
  if (n == 2) return 30;
  if (n == 3) return 31;
  return 29;
}

}  // namespace cadlib
