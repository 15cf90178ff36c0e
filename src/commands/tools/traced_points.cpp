#include "commands/tools/traced_points.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/mdi_child.h"

namespace qz {

namespace {

struct V {
  double x, y;
};
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator*(double s, V a) { return {s * a.x, s * a.y}; }
V operator/(V a, double s) { return {a.x / s, a.y / s}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y; }
double Cross(V a, V b) { return a.x * b.y - a.y * b.x; }
double Len(V a) { return std::hypot(a.x, a.y); }
V Perp(V a) { return {-a.y, a.x}; }

constexpr double kToDeg = 57.29577951308232;

bool SamePoint(V p, V q) { return std::fabs(q.x - p.x) <= 1e-9 && std::fabs(q.y - p.y) <= 1e-9; }
bool PointsDiffer(V p, V q) { return !SamePoint(p, q); }
bool Collinear(V u, V v) { return std::fabs(Cross(u, v)) < 1e-9; }

double SignedAngle(V u, V v) {
  const double lu = Len(u), lv = Len(v);
  if (lu == 0 || lv == 0) return 0;
  const double c = Dot(u, v) / (lu * lv);
  if (std::fabs(c) > 1) return 0;
  const double a = std::acos(c);
  return Cross(u, v) > 0 ? a : -a;
}

double TriangleArea(V u, V v) {
  const double a = Len(u), b = Len(v), c = Len(u - v);
  const double s = (a + b + c) / 2;
  return std::sqrt(std::fabs(s * (s - a) * (s - b) * (s - c)));
}

double LineOffset(V u, V v) {
  const double lu = Len(u);
  return lu == 0 ? Len(v) : 2 * TriangleArea(u, v) / lu;
}

double LengthRatio(double a, double b) {
  if (a < 1e-9 || b < 1e-9) return 1e10;
  return a > b ? a / b : b / a;
}

bool LineCrossing(V a, V d1, V b, V d2, V& x) {
  if (Len(d1) < 1e-10 || Len(d2) < 1e-10 || std::fabs(Cross(d1, d2)) < 1e-10) return false;
  const double t = Cross(b - a, d2) / Cross(d1, d2);
  x = a + t * d1;
  return true;
}

int FitCircle3(V p1, V p2, V p3, V& centre, double& radius) {
  const double d12 = Len(p1 - p2), d23 = Len(p2 - p3), d31 = Len(p3 - p1);
  if (2 * d12 + d31 < 1e-9) return 3;
  if (d12 < 1e-9 || d23 < 1e-9 || d31 < 1e-9) return 2;
  V x;
  if (!LineCrossing((p1 + p2) / 2, {p2.y - p1.y, p1.x - p2.x}, (p2 + p3) / 2, {p3.y - p2.y, p2.x - p3.x}, x))
    return -1;
  centre = x;
  radius = Len(p2 - x);
  return 0;
}

V ArcCentre(V p1, V p2, V s, double r) {
  const V m = (p1 + p2) / 2, n = Perp(p1 - p2);
  const double half = Len(n) / 2;
  if (r - half < 1e-10) return m;
  const double h = std::sqrt(r * r - half * half);
  const V off = (h / Len(n)) * n;
  return Dot(s - m, n) > 0 ? m + off : m - off;
}

bool Dropped(int k) { return k == kTraceDropped || k == kTraceSmoothed; }
bool Live(int k) { return k == kTraceChainEnd || k == kTraceVertex || k == kTraceArcCw || k == kTraceArcCcw; }

const V kDir[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

}  // namespace

// ---- picture preparation

void ExtractLines(GreyPicture& p, int t) {
  for (std::uint8_t& g : p.Pixels) g = g < t ? 0 : 255;
}

void ExtractContours(GreyPicture& p, int t) {
  const GreyPicture src = p;
  for (int r = 0; r < p.Height; ++r)
    for (int c = 0; c < p.Width; ++c) {
      const int r0 = r > 0 ? r - 1 : 0, c0 = c > 0 ? c - 1 : 0;
      const bool dark = src.At(c, r) < t || src.At(c, r0) < t || src.At(c0, r) < t || src.At(c0, r0) < t;
      p.Pixels[static_cast<std::size_t>(r) * p.Width + c] = dark ? 0 : 255;
    }
}

void HollowRegions(GreyPicture& p) {
  const GreyPicture src = p;
  const int w = p.Width, h = p.Height;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int up = r > 0 ? r - 1 : 0, down = r + 1 < h ? r + 1 : h - 1;
      const int left = c > 0 ? c - 1 : 0, right = c + 1 < w ? c + 1 : w - 1;
      if (src.At(c, r) == 0 && src.At(c, up) == 0 && src.At(c, down) == 0 && src.At(left, r) == 0 &&
          src.At(right, r) == 0)
        p.Pixels[static_cast<std::size_t>(r) * w + c] = 223;
    }
}

// ---- tracing

PNTs::PNTs(const GreyPicture& picture) {
  Trace(picture);
  JoinChains();
  DropShortChains();
  SmoothSteps();
  StraightenRuns();
  FitArcs();
  SmoothBends();
  SharpenCorners();
}

PNTs PNTs::TraceOnly(const GreyPicture& picture) {
  PNTs p;
  p.Trace(picture);
  return p;
}

void PNTs::Trace(const GreyPicture& picture) {
  Width = picture.Width;
  Height = picture.Height;
  const int w = picture.Width, h = picture.Height;
  if (w < 3 || h < 3) return;
  GreyPicture g = picture;
  auto at = [&](int x, int y) -> std::uint8_t& { return g.Pixels[static_cast<std::size_t>(y) * w + x]; };
  for (int c = 0; c < w; ++c) at(c, 0) = at(c, h - 1) = 255;
  for (int r = 0; r < h; ++r) at(0, r) = at(w - 1, r) = 255;
  for (int r = 1; r <= h - 2; ++r)
    for (int c = 1; c <= w - 2; ++c) {
      if (at(c, r) != 0) continue;
      int dir = 4, steps = 0, k = 1;
      int cx = c, cy = r;
      while (k < 8) {
        const V d1 = kDir[(dir + k) % 8], d2 = kDir[(dir + k + 1) % 8];
        int q1x = cx + static_cast<int>(d1.x), q1y = cy + static_cast<int>(d1.y);
        const int q2x = cx + static_cast<int>(d2.x), q2y = cy + static_cast<int>(d2.y);
        if (at(q1x, q1y) == 0) {
          if (at(q2x, q2y) == 0 && k < 3) {
            ++k;
            q1x = q2x;
            q1y = q2y;
          }
          at(cx, cy) = 255;
          Append(cx, cy);
          cx = q1x;
          cy = q1y;
          dir = (dir + k + 4) % 8;
          ++steps;
          k = 1;
        } else {
          ++k;
        }
      }
      at(cx, cy) = 255;
      Append(cx, cy);
      if (steps > 1 && std::abs(c - cx) <= 1 && std::abs(r - cy) <= 1) Append(c, r);
      CloseChain();
    }
}

void PNTs::Append(double x, double y) {
  if (points_.size() >= 999871) return;
  points_.push_back({x, y, kTraceVertex});
  const std::size_t n = points_.size();
  if (n <= 2) return;
  auto P = [&](std::size_t back) -> TracePoint& { return points_[n - back]; };  // P(1) = last
  auto pv = [](const TracePoint& t) { return V{t.X, t.Y}; };
  if (P(1).Kind != kTraceVertex || P(2).Kind != kTraceVertex) return;
  const V d1 = pv(P(1)) - pv(P(2)), d0 = pv(P(2)) - pv(P(3));
  if ((d1.x == 0 && d0.x == 0) || (d1.y == 0 && d0.y == 0)) {
    if (n > 3 && P(3).Kind == kTraceVertex && P(4).Kind == kTraceVertex) {
      const V dm = pv(P(3)) - pv(P(4));
      if ((d1.x == 0 && d0.x == 0 && dm.x == 0) || (d1.y == 0 && d0.y == 0 && dm.y == 0))
        points_.erase(points_.end() - 3);
    }
  } else {
    auto arcOrVertex = [](int k) { return k == kTraceVertex || k == kTraceArcCw || k == kTraceArcCcw; };
    if (arcOrVertex(P(3).Kind) && arcOrVertex(P(2).Kind) && Collinear(d1, d0)) points_.erase(points_.end() - 2);
  }
}

void PNTs::CloseChain() {
  if (!points_.empty()) points_.back().Kind = kTraceChainEnd;
}

namespace {

int ChainEnd(const std::vector<TracePoint>& p, int start) {
  for (int i = start; i < static_cast<int>(p.size()); ++i)
    if (p[static_cast<std::size_t>(i)].Kind == kTraceChainEnd) return i;
  return static_cast<int>(p.size()) - 1;
}

// The start of the chain after the one starting at `start`, or -1.
int NextChainStart(const std::vector<TracePoint>& p, int start) {
  for (int i = ChainEnd(p, start) + 1; i < static_cast<int>(p.size()); ++i)
    if (p[static_cast<std::size_t>(i)].Kind != kTraceDropped) return i;
  return -1;
}

V At(const std::vector<TracePoint>& p, int i) {
  return {p[static_cast<std::size_t>(i)].X, p[static_cast<std::size_t>(i)].Y};
}

// The sliding windows of live points.
struct Window {
  int i = 0, j = 0, k = 0, l = 0;
};

bool NextQuad(const std::vector<TracePoint>& p, Window& w) {
  const int n = static_cast<int>(p.size());
  auto kind = [&](int x) { return p[static_cast<std::size_t>(x)].Kind; };
  for (;;) {
    if (w.i >= n || w.j >= n || w.k >= n || w.l >= n) return false;
    if (w.j <= w.i) w.j = w.i + 1;
    else if (w.k <= w.j) w.k = w.j + 1;
    else if (w.l <= w.k) w.l = w.k + 1;
    else if (kind(w.i) != kTraceVertex) w.i = w.j;
    else if (kind(w.j) != kTraceVertex) (Dropped(kind(w.j)) ? w.j : w.i) = w.k;
    else if (kind(w.k) != kTraceVertex) (Dropped(kind(w.k)) ? w.k : w.i) = w.l;
    else if (!Live(kind(w.l))) Dropped(kind(w.l)) ? ++w.l : (w.i = w.l);
    else return true;
  }
}

bool NextTriple(const std::vector<TracePoint>& p, Window& w) {
  const int n = static_cast<int>(p.size());
  auto kind = [&](int x) { return p[static_cast<std::size_t>(x)].Kind; };
  for (;;) {
    if (w.i >= n || w.j >= n || w.k >= n) return false;
    if (w.j <= w.i) w.j = w.i + 1;
    else if (w.k <= w.j) w.k = w.j + 1;
    else if (kind(w.i) != kTraceVertex) w.i = w.j;
    else if (kind(w.j) != kTraceVertex) (Dropped(kind(w.j)) ? w.j : w.i) = w.k;
    else if (!Live(kind(w.k))) Dropped(kind(w.k)) ? ++w.k : (w.i = w.k);
    else return true;
  }
}

bool ChordFits(const std::vector<TracePoint>& p, double tol, int a, int b) {
  const V pa = At(p, a), pb = At(p, b);
  for (int x = a + 1; x < b; ++x)
    if (p[static_cast<std::size_t>(x)].Kind != kTraceDropped && LineOffset(pb - pa, At(p, x) - pa) >= tol)
      return false;
  return true;
}

}  // namespace

void PNTs::JoinChains() {
  std::vector<TracePoint>& p = points_;
  int s = 0;
  while (s < static_cast<int>(p.size())) {
    const V P = At(p, s);
    int a = -1, e = -1;
    for (int start = NextChainStart(p, s); start >= 0; start = NextChainStart(p, start)) {
      const int end = ChainEnd(p, start);
      const V pa = At(p, start), pe = At(p, end);
      if ((Len(P - pa) < 1.5 || Len(P - pe) < 1.5) && (start == end || PointsDiffer(pa, pe))) {
        a = start;
        e = end;
        break;
      }
    }
    if (a < 0) {
      s = NextChainStart(p, s);
      if (s < 0) break;
      continue;
    }
    if (Len(P - At(p, a)) < 1.5) {
      p[static_cast<std::size_t>(a)].Kind = kTraceChainEnd;
      p[static_cast<std::size_t>(e)].Kind = kTraceVertex;
      std::reverse(p.begin() + a, p.begin() + e + 1);
    }
    std::vector<TracePoint> rebuilt;
    rebuilt.reserve(p.size());
    rebuilt.insert(rebuilt.end(), p.begin(), p.begin() + s);
    rebuilt.insert(rebuilt.end(), p.begin() + a, p.begin() + e + 1);
    rebuilt.back().Kind = kTraceVertex;
    for (int x = s; x < static_cast<int>(p.size()); ++x)
      if (x < a || x > e) rebuilt.push_back(p[static_cast<std::size_t>(x)]);
    p.swap(rebuilt);
  }
}

void PNTs::DropShortChains() {
  std::vector<TracePoint>& p = points_;
  int i = 0;
  while (i < static_cast<int>(p.size())) {
    if (p[static_cast<std::size_t>(i)].Kind == kTraceChainEnd) {
      ++i;
      continue;
    }
    const int e = ChainEnd(p, i);
    if (e - i >= 3)
      i = e + 1;
    else
      p.erase(p.begin() + i, p.begin() + e + 1);
  }
}

void PNTs::SmoothSteps() {
  std::vector<TracePoint>& p = points_;
  if (p.size() < 5) return;
  Window w;
  while (NextQuad(p, w)) {
    const V pi = At(p, w.i), pj = At(p, w.j), pk = At(p, w.k), pl = At(p, w.l);
    const V u1 = pj - pi, u2 = pk - pj, u3 = pl - pk;
    const double l1 = Len(u1), l2 = Len(u2), l3 = Len(u3);
    const double a1 = SignedAngle(u1, u2) * kToDeg, a2 = SignedAngle(u2, u3) * kToDeg;
    if (a1 * a2 >= 1e-10 && std::fabs(a1) + std::fabs(a2) >= 30) {
      ++w.i;
      continue;
    }
    const double h1 = LineOffset(pk - pi, pj - pi), h2 = LineOffset(pl - pj, pk - pj);
    TracePoint& J = p[static_cast<std::size_t>(w.j)];
    TracePoint& K = p[static_cast<std::size_t>(w.k)];
    if (h1 + h2 < 0.75 && std::fabs(a1) < 50 && std::fabs(a2) < 50) {
      const V m = (pj + pk) / 2;
      if (LineOffset(pl - pi, m - pi) < 0.25) {
        J.Kind = K.Kind = kTraceSmoothed;
      } else {
        J = {m.x, m.y, kTraceVertex};
        K.Kind = kTraceSmoothed;
      }
    } else if (h1 <= h2) {
      if (l2 < l1 + 4 && ChordFits(p, 1.0, w.i, w.k))
        J.Kind = kTraceSmoothed;
      else
        ++w.i;
    } else {
      if (l2 < l3 + 4 && ChordFits(p, 1.0, w.j, w.l))
        K.Kind = kTraceSmoothed;
      else
        ++w.i;
    }
  }
}

void PNTs::StraightenRuns() {
  std::vector<TracePoint>& p = points_;
  if (p.size() < 4) return;
  Window w;
  while (NextTriple(p, w)) {
    const V pi = At(p, w.i), pj = At(p, w.j), pk = At(p, w.k);
    const V w1 = pj - pi, w2 = pk - pj;
    if (Collinear(w1, w2) || (Len(w1) > 2.9 && Len(w2) > 2.9 && LineOffset(pk - pi, pj - pi) < 0.75))
      p[static_cast<std::size_t>(w.j)].Kind = kTraceSmoothed;
    else
      ++w.i;
  }
}

void PNTs::FitArcs() {
  std::vector<TracePoint>& p = points_;
  if (p.size() < 5) return;
  const int n = static_cast<int>(p.size());
  Window w;
  while (NextQuad(p, w)) {
    const V pi = At(p, w.i), pj = At(p, w.j), pk = At(p, w.k), pl = At(p, w.l);
    const double t1 = SignedAngle(pl - pk, pk - pj), t2 = SignedAngle(pk - pj, pj - pi);
    V c1{}, c2{};
    double r1 = 0, r2 = 0;
    bool ok = t1 * t2 > 0 && LengthRatio(Len(pj - pi), Len(pk - pj)) < 3 &&
              LengthRatio(Len(pk - pj), Len(pl - pk)) < 3 && FitCircle3(pi, pj, pk, c1, r1) == 0 &&
              FitCircle3(pi, pj, pl, c2, r2) == 0 && r1 > 3.0;
    V c{};
    double r = 0;
    if (ok) {
      c = (c1 + c2) / 2;
      r = Len(pi - c);
      for (V q : {pj, pk, (pi + pj) / 2, (pj + pk) / 2}) ok = ok && std::fabs(Len(q - c) - r) < 1.0;
    }
    if (!ok) {
      ++w.i;
      continue;
    }
    p[static_cast<std::size_t>(w.i)].Kind = SignedAngle(pl - pk, pk - pj) >= 0 ? kTraceArcCcw : kTraceArcCw;
    p[static_cast<std::size_t>(w.j)] = {c.x, c.y, kTraceCentre};
    int k = w.k, l = w.l, e = k;
    for (;;) {
      if (l >= n) {
        e = k;
        break;
      }
      const V C = At(p, w.j), Pk = At(p, k), Pl = At(p, l);
      if (std::fabs(Len((Pk + Pl) / 2 - C) - r) >= 1.0 || std::fabs(Len(Pl - C) - r) >= 0.5) {
        e = k;
        break;
      }
      p[static_cast<std::size_t>(k)].Kind = kTraceSmoothed;
      const int kl = p[static_cast<std::size_t>(l)].Kind;
      if (kl == kTraceChainEnd || kl == kTraceArcCw || kl == kTraceArcCcw) {
        e = l;
        break;
      }
      k = l;
      ++l;
      while (l < n && Dropped(p[static_cast<std::size_t>(l)].Kind)) ++l;
    }
    if (e == l && SamePoint(At(p, w.i), At(p, e))) {
      w.i = l + 1;
    } else {
      const V centre = ArcCentre(At(p, w.i), At(p, e), c, r);
      p[static_cast<std::size_t>(w.j)] = {centre.x, centre.y, kTraceCentre};
      w.i = e;
    }
  }
}

void PNTs::SmoothBends() {
  std::vector<TracePoint>& p = points_;
  if (p.size() < 5) return;
  Window w;
  while (NextQuad(p, w)) {
    const V pi = At(p, w.i), pj = At(p, w.j), pk = At(p, w.k), pl = At(p, w.l);
    if (SamePoint(pi, pl)) {
      w.i = w.l + 1;
      continue;
    }
    const V a = pj - pi, b = pk - pi, c = pl - pi, g = (a + b + c) / 3;
    const double s1 = SignedAngle(pl - pk, pk - pj), s2 = SignedAngle(pk - pj, pj - pi);
    TracePoint& J = p[static_cast<std::size_t>(w.j)];
    TracePoint& K = p[static_cast<std::size_t>(w.k)];
    if (s1 * s2 >= 0) {
      if (LineOffset(pl - pi, pj - pi) < 0.125)
        J.Kind = kTraceSmoothed;
      else if (LineOffset(pl - pi, pk - pi) < 0.125)
        K.Kind = kTraceSmoothed;
      else
        w.i = w.j;
    } else if (LineOffset(g, a) < 0.5 && LineOffset(g, b) < 0.5 && LineOffset(g, c) < 0.5) {
      J.Kind = K.Kind = kTraceSmoothed;
    } else if (LineOffset(pk - pi, pj - pi) < 0.25) {
      J.Kind = kTraceSmoothed;
    } else if (LineOffset(pl - pj, pk - pj) < 0.25) {
      K.Kind = kTraceSmoothed;
    } else {
      w.i = w.j;
    }
  }
}

void PNTs::SharpenCorners() {
  std::vector<TracePoint>& p = points_;
  if (p.size() < 5) return;
  Window w;
  while (NextQuad(p, w)) {
    const V pi = At(p, w.i), pj = At(p, w.j), pk = At(p, w.k), pl = At(p, w.l);
    const double A = Len(pj - pi), B = Len(pk - pj), C = Len(pl - pk);
    const double phi = std::fabs(SignedAngle(pl - pk, pj - pi)) * kToDeg;
    if (B < 2.5 && A > 3 * B && C > 3 * B && phi > 30 && phi < 120) {
      V x;
      if (LineCrossing(pi, pj - pi, pk, pl - pk, x)) {
        p[static_cast<std::size_t>(w.j)] = {x.x, x.y, kTraceVertex};
        p[static_cast<std::size_t>(w.k)].Kind = kTraceDropped;
      }
    } else if (B < 4.5 && A > 4 * B && C > 4 * B && phi < 120 && LineOffset(pj - pi, pk - pi) < 0.5 &&
               Len(pj - pi) < Len(pk - pi)) {
      p[static_cast<std::size_t>(w.j)].Kind = kTraceDropped;
    }
    ++w.i;
  }
}

void PNTs::DrawingPoint(int i, double& x, double& y) const {
  x = points_[static_cast<std::size_t>(i)].X * Scale;
  y = (Height - points_[static_cast<std::size_t>(i)].Y) * Scale;
}

int PNTs::SendToDrawing(TMDIChild& doc, int pen) {
  Scale = 0.1;
  const std::vector<TracePoint>& p = points_;
  const int n = Count();
  int added = 0;
  auto kind = [&](int x) { return p[static_cast<std::size_t>(x)].Kind; };
  int a = 0, b = 0, c = 0;
  while (a < n && b < n && c < n) {
    if (kind(a) == kTraceVertex) {
      if (c <= a) c = a + 1;
      if (c >= n) break;
      if (Dropped(kind(c))) {
        ++c;
      } else if (Live(kind(c))) {
        double x1, y1, x2, y2;
        DrawingPoint(a, x1, y1);
        DrawingPoint(c, x2, y2);
        added += doc.AddLine(pen, 0, 1, x1, y1, x2, y2, 0) >= 0;
        a = c;
      } else {
        ++c;
      }
    } else if (kind(a) == kTraceArcCw || kind(a) == kTraceArcCcw) {
      if (b <= a) b = a + 1;
      while (b < n && kind(b) != kTraceCentre) ++b;
      if (c <= b) c = b + 1;  // the arc's end comes after its centre
      while (c < n && Dropped(kind(c))) ++c;
      if (b >= n || c >= n) break;
      V s, cc, e;
      DrawingPoint(a, s.x, s.y);
      DrawingPoint(b, cc.x, cc.y);
      DrawingPoint(c, e.x, e.y);
      const double r = Len(s - cc);
      if (SamePoint(s, e)) {
        added += doc.AddCircle(pen, 0, 1, cc.x, cc.y, r, 0) >= 0;
      } else {
        const double as = std::atan2(s.y - cc.y, s.x - cc.x), ae = std::atan2(e.y - cc.y, e.x - cc.x);
        double start = kind(a) == kTraceArcCw ? ae : as;
        double end = kind(a) == kTraceArcCw ? as : ae;
        if (end <= start) end += 6.283185307179586;
        if (end - start <= 6.283185306179586)
          added += doc.AddArc(pen, 0, 1, cc.x, cc.y, r, start, end, 0) >= 0;
        else
          added += doc.AddCircle(pen, 0, 1, cc.x, cc.y, r, 0) >= 0;
      }
      a = c;
    } else {
      ++a;
    }
  }
  return added;
}

}  // namespace qz
