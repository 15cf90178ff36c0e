#include "cadlib/base/ci_model_routines.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_names.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {

// The palette colour nearest to a pixel word (squared RGB distance).
std::uint32_t NearestColor(std::uint32_t p, const std::vector<platform::TColor>& palette) {
  std::uint32_t best = p;
  long bestD = -1;
  for (platform::TColor c : palette) {
    const std::uint32_t q = platform::ColorToPixel(c);
    const long dr = long((p >> 16) & 0xFF) - long((q >> 16) & 0xFF), dg = long((p >> 8) & 0xFF) - long((q >> 8) & 0xFF),
               db = long(p & 0xFF) - long(q & 0xFF);
    const long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) bestD = d, best = q;
  }
  return best;
}

}  // namespace

platform::Bitmap ReduceBitmapTo(const platform::Bitmap& src, int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (src.Empty()) return platform::Bitmap(w, h, src.PixelFormat());
  const std::uint32_t* bits = src.Bits();
  const std::size_t sw = std::size_t(src.Width());
  // Filled in order, so never cleared first (large copies cost their
  // memory's first touch only once).
  std::vector<std::uint32_t> pixels;
  pixels.reserve(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    const int y0 = int(int64_t(y) * src.Height() / h),
              y1 = std::max(y0 + 1, int(int64_t(y + 1) * src.Height() / h));
    for (int x = 0; x < w; ++x) {
      const int x0 = int(int64_t(x) * src.Width() / w), x1 = std::max(x0 + 1, int(int64_t(x + 1) * src.Width() / w));
      uint64_t r = 0, g = 0, b = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const std::uint32_t* row = bits + std::size_t(sy) * sw;
        for (int sx = x0; sx < x1; ++sx) {
          r += (row[sx] >> 16) & 0xFF;
          g += (row[sx] >> 8) & 0xFF;
          b += row[sx] & 0xFF;
        }
      }
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      pixels.push_back(0xFF000000u | std::uint32_t(r / n) << 16 | std::uint32_t(g / n) << 8 | std::uint32_t(b / n));
    }
  }
  // An indexed picture keeps its format and its own colours: each mean
  // becomes the nearest of them (a one-bit picture in two colours other
  // than black and white stays in those two).
  const std::vector<platform::TColor>& palette = src.Palette();
  if (!palette.empty()) {
    std::unordered_map<std::uint32_t, std::uint32_t> seen;
    for (std::uint32_t& p : pixels) {
      auto it = seen.find(p);
      if (it == seen.end()) it = seen.emplace(p, NearestColor(p, palette)).first;
      p = it->second;
    }
  }
  platform::Bitmap out;
  out.Assign(w, h, src.PixelFormat(), std::move(pixels), palette);
  return out;
}

namespace {

platform::Bitmap Reduce(const platform::Bitmap& src, int d) {
  int w = std::max(1, src.Width() / d), h = std::max(1, src.Height() / d);
  const int m = std::max(w, h);
  if (m > 4096) {
    w = int(int64_t(w) * 4096 / m);
    h = int(int64_t(h) * 4096 / m);
  }
  return ReduceBitmapTo(src, w, h);
}

}  // namespace

float ConvertDoubleToSingle(double x) {
  if (std::fabs(x) < 3.4e38) return float(x);
  return x < 0 ? -3.4e38f : 3.4e38f;
}

platform::Bitmap ReduceBitmap4(const platform::Bitmap& picture) { return Reduce(picture, 4); }
platform::Bitmap ReduceBitmap8(const platform::Bitmap& picture) { return Reduce(picture, 8); }

TFRect UnitRect() { return {0, 1, 0, 1, 0, 0}; }

double GetTextAlignedRotation(int mode, double angle) {
  if (mode <= 0) return 0;
  if (angle > 90 && angle < 180) return angle + 180;
  if (angle >= 180 && angle <= 270) return angle - 180;
  return angle;
}

void OffsetFRect(TFRect& r, double dx, double dy, double dz) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
  r.Z1 += dz;
  r.Z2 += dz;
}

TFPoint AddOrSubFPoint(const TFPoint& a, const TFPoint& b, bool add) {
  return add ? TFPoint{a.X + b.X, a.Y + b.Y, a.Z + b.Z} : TFPoint{a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

void NormalizeFRect(TFRect& r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Bottom > r.Top) std::swap(r.Bottom, r.Top);
}

int BoxRelationByMatrix(const TFRect& box, const TFRect& other, const TFMatrix& m) {
  if (IsBadRect(box) || IsBadRect(other)) return -1;
  TFPoint a = FPointXMat({box.Left, box.Top, box.Z1}, m);
  TFPoint b = FPointXMat({box.Right, box.Bottom, box.Z2}, m);
  TFRect t{a.X, a.Y, a.Z, b.X, b.Y, b.Z};
  NormalizeFRect(t);
  return IntersectFRect2D(t, other);
}

bool IsNonZeroFPoint(const TFPoint& p) { return p.X != 0 || p.Y != 0 || p.Z != 0; }

std::vector<std::string>& MacroStrings() {
  static std::vector<std::string> macros;
  return macros;
}

std::string ApplyTextMacros(const std::string& text) {
  std::string s = text;
  for (const std::string& line : MacroStrings()) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    ReplaceAnsi(s, line.substr(0, eq), line.substr(eq + 1));
  }
  ReplaceAnsi(s, "%%d", "\xB0");
  ReplaceAnsi(s, "%%p", "\xB1");
  ReplaceAnsi(s, "%%c", "\\U+2205");
  return s;
}

}  // namespace cadlib
