#include "cadlib/draw/ci_snap.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "cadlib/draw/ci_device.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEps = 1e-9;

double NormAngle(double a) {
  a = std::fmod(a, 2 * kPi);
  return a < 0 ? a + 2 * kPi : a;
}

bool OnArc(const TciSnapFinder::Arc& a, double angle) {
  if (a.Full) return true;
  const double s = NormAngle(a.A0), e = NormAngle(a.A1), t = NormAngle(angle);
  if (s <= e) return t >= s - kEps && t <= e + kEps;
  return t >= s - kEps || t <= e + kEps;
}

double Dist2(const TF2DPoint& a, double x, double y) { return (a.X - x) * (a.X - x) + (a.Y - y) * (a.Y - y); }

// Whether the matrix keeps circles round in X/Y (uniform scale, possibly
// mirrored, without tilt).
bool Uniform(const TFMatrix& m, double& scale, bool& mirrored) {
  const double a = m.M[0][0], b = m.M[0][1], c = m.M[1][0], d = m.M[1][1];
  const double sx = std::hypot(a, b), sy = std::hypot(c, d);
  mirrored = a * d - b * c < 0;
  scale = sx;
  return std::fabs(sx - sy) <= 1e-9 * std::max(1.0, sx) && std::fabs(a * c + b * d) <= 1e-9 * std::max(1.0, sx * sy);
}

}  // namespace

void TciSnapFinder::Clear() {
  segments_.clear();
  arcs_.clear();
  points_.clear();
}

void TciSnapFinder::Collect(TciDXFConverter* conv, TciDXFLayout* layout) {
  Clear();
  if (!conv || !layout) return;
  TciCADIterate rec;
  TciCADIterate* savedParams = conv->Params;
  const bool savedExpand = conv->ExpandInserts;
  conv->Params = &rec;
  conv->ExpandInserts = false;
  auto at = [&](const TFPoint& p) { return FPointXMat(p, rec.Matrix); };
  auto to2 = [](const TFPoint& p) { return TF2DPoint{p.X, p.Y}; };
  auto chain = [&](const std::vector<TFPoint>& pts, bool closed, TciDXFEntity* e) {
    for (std::size_t i = 1; i < pts.size(); ++i) segments_.push_back({to2(at(pts[i - 1])), to2(at(pts[i])), e});
    if (closed && pts.size() > 2) segments_.push_back({to2(at(pts.back())), to2(at(pts.front())), e});
  };
  // A paper-space window open in the walk: what the model puts outside it
  // is cut away (its X/Y box on the paper).
  TciDXFEntity* window = nullptr;
  double wl = 0, wb = 0, wr = 0, wt = 0;
  auto inWindow = [&](const TFPoint& p) { return p.X >= wl && p.X <= wr && p.Y >= wb && p.Y <= wt; };
  auto cut = [&](std::size_t points, std::size_t segments, std::size_t arcs) {
    points_.erase(std::remove_if(points_.begin() + long(points), points_.end(),
                                 [&](const TciSnapPoint& q) { return !inWindow(q.Point); }),
                  points_.end());
    std::vector<Segment> kept(segments_.begin(), segments_.begin() + long(segments));
    auto keep = [&](TF2DPoint a, TF2DPoint b, TciDXFEntity* e) {
      if (ClipSegment(a.X, a.Y, b.X, b.Y, wl, wb, wr, wt)) kept.push_back({a, b, e});
    };
    for (std::size_t i = segments; i < segments_.size(); ++i) keep(segments_[i].A, segments_[i].B, segments_[i].Entity);
    // Arcs that leave the window go on as pieces of 64 to a turn.
    std::vector<Arc> arcsKept(arcs_.begin(), arcs_.begin() + long(arcs));
    for (std::size_t i = arcs; i < arcs_.size(); ++i) {
      const Arc& a = arcs_[i];
      if (a.C.X - a.R >= wl && a.C.X + a.R <= wr && a.C.Y - a.R >= wb && a.C.Y + a.R <= wt) {
        arcsKept.push_back(a);
        continue;
      }
      double sweep = a.Full ? 2 * kPi : NormAngle(a.A1 - a.A0);
      if (sweep == 0) sweep = 2 * kPi;
      const int n = std::max(2, int(std::ceil(sweep / (2 * kPi) * 64)));
      TF2DPoint prev{a.C.X + a.R * std::cos(a.A0), a.C.Y + a.R * std::sin(a.A0)};
      for (int k = 1; k <= n; ++k) {
        const double t = a.A0 + sweep * k / n;
        const TF2DPoint q{a.C.X + a.R * std::cos(t), a.C.Y + a.R * std::sin(t)};
        keep(prev, q, a.Entity);
        prev = q;
      }
    }
    segments_.swap(kept);
    arcs_.swap(arcsKept);
  };
  std::function<int(TciDXFEntity*)> visit;
  auto proc = [&](TciDXFEntity* e) -> int {
    if (!window) return visit(e);
    const std::size_t np = points_.size(), ns = segments_.size(), na = arcs_.size();
    const int r = visit(e);
    cut(np, ns, na);
    return r;
  };
  auto finish = [&](TciDXFEntity* e) -> int {
    if (e == window) window = nullptr;
    return 0;
  };
  visit = [&](TciDXFEntity* e) -> int {
    const TciDXFLayer* l = EntLayer(e, rec.Insert);
    if (e->GetEntType() == ekViewport) {
      auto* v = static_cast<TciDXFViewport*>(e);
      if (!v->IsDraw() || window) return 0;
      const TFRect r = v->GetPaperRect();
      const TFPoint a = at({r.Left, r.Top, 0}), b = at({r.Right, r.Bottom, 0});
      wl = std::min(a.X, b.X), wr = std::max(a.X, b.X), wb = std::min(a.Y, b.Y), wt = std::max(a.Y, b.Y);
      if (v->GetDrawModel()) window = v;
      // The frame: its corners and sides.
      const std::vector<TFPoint> corners{{wl, wt, 0}, {wr, wt, 0}, {wr, wb, 0}, {wl, wb, 0}};
      if (v->GetVisibleBoundary()) {
        for (std::size_t i = 0; i < 4; ++i) {
          Add(corners[i], skEnd, e);
          segments_.push_back({to2(corners[i]), to2(corners[(i + 1) % 4]), e});
        }
      }
      return 0;
    }
    if (!e->GetVisibility() || (l && (!l->GetVisible() || l->GetFrozen() || l->FrozenInViewport))) return 0;
    if (e->IsInsert()) {
      if (auto* ins = dynamic_cast<TciDXFInsert*>(e); ins && e->GetEntType() == ekInsert)
        Add(at(ins->Point), skInsertion, e);
      return 1;
    }
    switch (e->GetEntType()) {
      case ekLine: {
        auto* ln = static_cast<TciDXFLine*>(e);
        const TFPoint a = at(ln->Point), b = at(ln->Point1);
        segments_.push_back({to2(a), to2(b), e});
        Add(a, skEnd, e);
        Add(b, skEnd, e);
        Add({(a.X + b.X) / 2, (a.Y + b.Y) / 2, (a.Z + b.Z) / 2}, skMiddle, e);
        break;
      }
      case ekCircle:
      case ekArc: {
        auto* c = static_cast<TciDXFCircle*>(e);
        double scale = 1;
        bool mirrored = false;
        const TFMatrix& m = rec.Matrix;
        if (c->IsExtruded() || !Uniform(m, scale, mirrored)) {
          // Turned out of plane or scaled unevenly: its outline.
          chain(c->PolyPoints, false, e);
          if (!c->PolyPoints.empty()) {
            Add(at(c->PolyPoints.front()), skEnd, e);
            Add(at(c->PolyPoints.back()), skEnd, e);
          }
          break;
        }
        const TFPoint ctr = at(c->Point);
        const double r = c->GetRadius() * scale;
        // The direction of the matrix's X axis turns the angles.
        const double turn = std::atan2(m.M[0][1], m.M[0][0]);
        Arc a{to2(ctr), r, 0, 2 * kPi, true, e};
        if (e->GetEntType() == ekArc) {
          auto* arc = static_cast<TciDXFArc*>(e);
          double s = arc->StartAngle * kPi / 180, t = arc->EndAngle * kPi / 180;
          if (mirrored) {
            const double s2 = -t, t2 = -s;
            s = s2, t = t2;
          }
          a.A0 = s + turn;
          a.A1 = t + turn;
          a.Full = arc->GetClosed();
        }
        arcs_.push_back(a);
        Add(ctr, skCenter, e);
        auto on = [&](double ang) { return TFPoint{ctr.X + r * std::cos(ang), ctr.Y + r * std::sin(ang), ctr.Z}; };
        for (int q = 0; q < 4; ++q)
          if (OnArc(a, q * kPi / 2)) Add(on(q * kPi / 2), skQuadrant, e);
        if (!a.Full) {
          Add(on(a.A0), skEnd, e);
          Add(on(a.A1), skEnd, e);
          double sweep = NormAngle(a.A1 - a.A0);
          if (sweep == 0) sweep = 2 * kPi;
          Add(on(a.A0 + sweep / 2), skMiddle, e);
        }
        break;
      }
      case ekPoint: Add(at(static_cast<TciDXFCustomVertex*>(e)->Point), skNode, e); break;
      case ekText:
      case ekAttrib:
      case ekAttdef:
      case ekMText: Add(at(static_cast<TciDXFCustomVertex*>(e)->Point), skInsertion, e); break;
      case ekPolyline:
      case ekLWPolyline: {
        auto* p = static_cast<TciDXFPolyline*>(e);
        if (p->GetIsPolyFaceMesh() || p->GetIsPolygonMesh()) break;
        const auto& pts = p->PolyPoints;
        chain(pts, p->GetClosed(), e);
        // Vertices are where the pieces meet; the middle of a piece is its
        // middle point (the chord's middle for straight pieces).
        std::size_t k = 0;
        for (int n : p->PointsCounts()) {
          if (k >= pts.size()) break;
          Add(at(pts[k]), skEnd, e);
          const std::size_t next = std::min(pts.size() - 1, k + std::size_t(std::max(n, 1)));
          if (next > k) {
            if (next - k == 1) {
              const TFPoint a = at(pts[k]), b = at(pts[next]);
              Add({(a.X + b.X) / 2, (a.Y + b.Y) / 2, (a.Z + b.Z) / 2}, skMiddle, e);
            } else {
              Add(at(pts[(k + next) / 2]), skMiddle, e);
            }
          }
          k += std::size_t(std::max(n, 1));
        }
        if (!pts.empty() && !p->GetClosed()) Add(at(pts.back()), skEnd, e);
        break;
      }
      default:
        if (auto* b = dynamic_cast<TciCADBasePolyline*>(e); b && b->PolyPoints.size() > 1) {
          chain(b->PolyPoints, b->GetClosed(), e);
          if (!b->GetClosed()) {
            Add(at(b->PolyPoints.front()), skEnd, e);
            Add(at(b->PolyPoints.back()), skEnd, e);
          }
        }
        break;
    }
    return 0;
  };
  layout->Iterate(conv, proc, finish);
  conv->Params = savedParams;
  conv->ExpandInserts = savedExpand;
}

std::vector<TciSnapPoint> TciSnapFinder::Points(uint32_t kinds) const {
  std::vector<TciSnapPoint> out;
  for (const TciSnapPoint& p : points_)
    if (kinds & SnapBit(p.Kind)) out.push_back(p);
  return out;
}

namespace {

void SegSeg(const TciSnapFinder::Segment& s, const TciSnapFinder::Segment& t, std::vector<TciSnapPoint>& out) {
  const double rx = s.B.X - s.A.X, ry = s.B.Y - s.A.Y, qx = t.B.X - t.A.X, qy = t.B.Y - t.A.Y;
  const double den = rx * qy - ry * qx;
  if (std::fabs(den) < 1e-15) return;
  const double u = ((t.A.X - s.A.X) * qy - (t.A.Y - s.A.Y) * qx) / den;
  const double v = ((t.A.X - s.A.X) * ry - (t.A.Y - s.A.Y) * rx) / den;
  if (u < -kEps || u > 1 + kEps || v < -kEps || v > 1 + kEps) return;
  out.push_back({{s.A.X + u * rx, s.A.Y + u * ry, 0}, skIntersection, s.Entity});
}

void SegArc(const TciSnapFinder::Segment& s, const TciSnapFinder::Arc& a, std::vector<TciSnapPoint>& out) {
  const double dx = s.B.X - s.A.X, dy = s.B.Y - s.A.Y;
  const double fx = s.A.X - a.C.X, fy = s.A.Y - a.C.Y;
  const double A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - a.R * a.R;
  if (A == 0) return;
  double disc = B * B - 4 * A * C;
  if (disc < 0) {
    if (disc > -1e-12 * A * a.R * a.R) disc = 0;
    else return;
  }
  const double sq = std::sqrt(disc);
  const double ts[2] = {(-B - sq) / (2 * A), (-B + sq) / (2 * A)};
  for (int i = 0; i < (sq == 0 ? 1 : 2); ++i) {
    const double t = ts[i];
    if (t < -kEps || t > 1 + kEps) continue;
    const double x = s.A.X + t * dx, y = s.A.Y + t * dy;
    if (OnArc(a, std::atan2(y - a.C.Y, x - a.C.X))) out.push_back({{x, y, 0}, skIntersection, s.Entity});
  }
}

void ArcArc(const TciSnapFinder::Arc& a, const TciSnapFinder::Arc& b, std::vector<TciSnapPoint>& out) {
  const double dx = b.C.X - a.C.X, dy = b.C.Y - a.C.Y, d = std::hypot(dx, dy);
  if (d < 1e-12 || d > a.R + b.R + kEps || d < std::fabs(a.R - b.R) - kEps) return;
  const double l = (a.R * a.R - b.R * b.R + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, a.R * a.R - l * l));
  const double mx = a.C.X + l * dx / d, my = a.C.Y + l * dy / d;
  const TF2DPoint ps[2] = {{mx - h * dy / d, my + h * dx / d}, {mx + h * dy / d, my - h * dx / d}};
  for (int i = 0; i < (h == 0 ? 1 : 2); ++i) {
    const TF2DPoint& p = ps[i];
    if (OnArc(a, std::atan2(p.Y - a.C.Y, p.X - a.C.X)) && OnArc(b, std::atan2(p.Y - b.C.Y, p.X - b.C.X)))
      out.push_back({{p.X, p.Y, 0}, skIntersection, a.Entity});
  }
}

}  // namespace

std::vector<TciSnapPoint> TciSnapFinder::Intersections() const {
  std::vector<TciSnapPoint> out;
  // Pieces of one entity meet at its own vertices: only different
  // entities cross.
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    for (std::size_t j = i + 1; j < segments_.size(); ++j)
      if (segments_[i].Entity != segments_[j].Entity) SegSeg(segments_[i], segments_[j], out);
    for (const Arc& a : arcs_)
      if (a.Entity != segments_[i].Entity) SegArc(segments_[i], a, out);
  }
  for (std::size_t i = 0; i < arcs_.size(); ++i)
    for (std::size_t j = i + 1; j < arcs_.size(); ++j)
      if (arcs_[i].Entity != arcs_[j].Entity) ArcArc(arcs_[i], arcs_[j], out);
  return out;
}

bool TciSnapFinder::Find(const TFPoint& at, double aperture, uint32_t kinds, TciSnapPoint& result) const {
  const double reach = aperture * aperture;
  double best = reach;
  bool found = false;
  auto consider = [&](const TciSnapPoint& p) {
    const double d = (p.Point.X - at.X) * (p.Point.X - at.X) + (p.Point.Y - at.Y) * (p.Point.Y - at.Y);
    if (d <= best) {
      best = d;
      result = p;
      found = true;
    }
  };
  for (const TciSnapPoint& p : points_)
    if (kinds & SnapBit(p.Kind)) consider(p);
  if (kinds & SnapBit(skIntersection)) {
    // Only the pieces within reach can cross near the point.
    TciSnapFinder near;
    auto segNear = [&](const Segment& s) {
      const double dx = s.B.X - s.A.X, dy = s.B.Y - s.A.Y, len = dx * dx + dy * dy;
      double t = len > 0 ? ((at.X - s.A.X) * dx + (at.Y - s.A.Y) * dy) / len : 0;
      t = std::clamp(t, 0.0, 1.0);
      return Dist2(s.A, at.X - t * dx, at.Y - t * dy) <= reach;
    };
    for (const Segment& s : segments_)
      if (segNear(s)) near.segments_.push_back(s);
    for (const Arc& a : arcs_)
      if (std::fabs(std::sqrt(Dist2(a.C, at.X, at.Y)) - a.R) <= aperture) near.arcs_.push_back(a);
    for (const TciSnapPoint& p : near.Intersections()) consider(p);
  }
  if (found || !(kinds & SnapBit(skNearest))) return found;
  for (const Segment& s : segments_) {
    const double dx = s.B.X - s.A.X, dy = s.B.Y - s.A.Y, len = dx * dx + dy * dy;
    double t = len > 0 ? ((at.X - s.A.X) * dx + (at.Y - s.A.Y) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    consider({{s.A.X + t * dx, s.A.Y + t * dy, 0}, skNearest, s.Entity});
  }
  for (const Arc& a : arcs_) {
    const double ang = std::atan2(at.Y - a.C.Y, at.X - a.C.X);
    if (!OnArc(a, ang) || Dist2(a.C, at.X, at.Y) == 0) continue;
    consider({{a.C.X + a.R * std::cos(ang), a.C.Y + a.R * std::sin(ang), 0}, skNearest, a.Entity});
  }
  return found;
}

}  // namespace cadlib
