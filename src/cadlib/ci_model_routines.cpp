#include "cadlib/ci_model_routines.h"

#include <algorithm>
#include <cmath>

#include "cadlib/ci_boxes.h"
#include "cadlib/ci_names.h"
#include "cadlib/ci_vector.h"

namespace cadlib {

namespace {

platform::Bitmap Reduce(const platform::Bitmap& src, int d) {
  int w = std::max(1, src.Width() / d), h = std::max(1, src.Height() / d);
  int m = std::max(w, h);
  if (m > 4096) {
    w = int(int64_t(w) * 4096 / m);
    h = int(int64_t(h) * 4096 / m);
    w = std::max(w, 1);
    h = std::max(h, 1);
  }
  platform::Bitmap out(w, h, src.PixelFormat());
  if (src.Empty()) return out;
  std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    int y0 = int(int64_t(y) * src.Height() / h), y1 = std::max(y0 + 1, int(int64_t(y + 1) * src.Height() / h));
    for (int x = 0; x < w; ++x) {
      int x0 = int(int64_t(x) * src.Width() / w), x1 = std::max(x0 + 1, int(int64_t(x + 1) * src.Width() / w));
      uint64_t r = 0, g = 0, b = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          std::uint32_t p = src.Bits()[std::size_t(sy) * std::size_t(src.Width()) + std::size_t(sx)];
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
          ++n;
        }
      pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
          0xFF000000u | std::uint32_t(r / n) << 16 | std::uint32_t(g / n) << 8 | std::uint32_t(b / n);
    }
  }
  out.Assign(w, h, src.PixelFormat(), std::move(pixels));
  return out;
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
