#include "cadlib/ci_wipeouts.h"

namespace cadlib {

namespace {

const TClassInfo kWipeout{"TciCADWipeout", TciCADBasePolyline::StaticClass()};

TFPoint Along(const TFPoint& p, const TFPoint& u, double a, const TFPoint& v, double b) {
  return {p.X + u.X * a + v.X * b, p.Y + u.Y * a + v.Y * b, p.Z + u.Z * a + v.Z * b};
}

}  // namespace

TClass TciCADWipeout::StaticClass() { return &kWipeout; }

void TciCADWipeout::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  if (!layer_.Get() && conv) SetLayer(conv->LayerByName("0"));
  PolyPoints.clear();
  // Pixel centres; rows are counted from the top.
  auto at = [&](double x, double y) { return Along(Point, UVector, x + 0.5, VVector, Size.Y - 0.5 - y); };
  if (ClipType == 1 && ClipVertices.size() >= 2) {
    const TF2DPoint &a = ClipVertices[0], &b = ClipVertices[1];
    PolyPoints = {at(a.X, a.Y), at(b.X, a.Y), at(b.X, b.Y), at(a.X, b.Y)};
    return;
  }
  for (const TF2DPoint& v : ClipVertices) PolyPoints.push_back(at(v.X, v.Y));
  if (PolyPoints.size() > 1 && PolyPoints.front().X == PolyPoints.back().X &&
      PolyPoints.front().Y == PolyPoints.back().Y && PolyPoints.front().Z == PolyPoints.back().Z)
    PolyPoints.pop_back();
}

std::vector<TFPoint> TciCADWipeout::Area() const {
  if (PolyPoints.size() >= 3) return PolyPoints;
  return {Point, Along(Point, UVector, Size.X, VVector, 0), Along(Point, UVector, Size.X, VVector, Size.Y),
          Along(Point, UVector, 0, VVector, Size.Y)};
}

}  // namespace cadlib
