#include "cadlib/model/ci_line_pattern.h"

#include <algorithm>
#include <cmath>

namespace cadlib {

namespace {

/// 2 when a and b are equal within 1e-15, else 1 when b > a, else 0.
int CompareCIFloats(double a, double b) {
  if (std::fabs(a - b) <= 1e-15) return 2;
  return b > a ? 1 : 0;
}

double Length(const TFPoint& d) { return std::sqrt(d.X * d.X + d.Y * d.Y + d.Z * d.Z); }
TFPoint Sub(const TFPoint& a, const TFPoint& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TFPoint At(const TFPoint& base, const TFPoint& delta, double t) {
  return {base.X + delta.X * t, base.Y + delta.Y * t, base.Z + delta.Z * t};
}
bool Same(const TFPoint& a, const TFPoint& b, double eps) {
  return std::fabs(a.X - b.X) <= eps && std::fabs(a.Y - b.Y) <= eps && std::fabs(a.Z - b.Z) <= eps;
}
bool Exactly(const TFPoint& a, const TFPoint& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

}  // namespace

double CIFloor(double x) {
  const double r = std::round(x);
  return CompareCIFloats(x, r) == 1 ? r - 1 : r;
}

void TciLinePattern::AddTick(double dash) {
  TciLTypeElement e;
  e.Dash = dash;
  Elements.push_back(e);
}

void TciLinePattern::Initialize(const std::vector<double>& values) {
  Clear();
  for (double v : values) AddTick(v);
}

void TciLinePattern::Assign(const TciLinePattern& source) {
  Uniform = source.Uniform;
  CenteredEnds = source.CenteredEnds;
  patternLength_ = source.patternLength_;
  scale_ = source.scale_;
  Elements = source.Elements;
  simple_.clear();
  maxSize_ = 0;
}

void TciLinePattern::SetScale(double value) {
  scale_ = std::fabs(value) < 1e-6 ? 1.0 : std::fabs(value);
}

void TciLinePattern::Loaded(TciDXFConverter*) {
  patternLength_ = 0;
  maxSize_ = 0;
  simple_.clear();
  for (const TciLTypeElement& e : Elements) {
    patternLength_ += std::fabs(e.Dash);
    maxSize_ += std::fabs(e.Dash);
    // A text or shape element keeps its dash only when it has one.
    if ((e.Flags & (2 | 4)) && e.Dash == 0) continue;
    simple_.push_back(e.Dash);
  }
  // Dots and texts only: drawn solid.
  if (patternLength_ == 0) simple_.clear();
}

bool TciLinePattern::IsDotted() const {
  return simple_.size() >= 2 && simple_[0] == 0 && simple_[1] < 0;
}

double TciLinePattern::GetAdditionalPart(double count, double length) const {
  const double a = simple_.empty() ? 0 : std::fabs(simple_[0]);
  return Uniform ? a : (length - count * patternLength_ + a) * 0.5;
}

bool TciLinePattern::CheckPatterns(double count, double length) const {
  const bool laid = length != 0 && count != 0 && patternLength_ != 0 &&
                    count <= double(iMaxNumDottedLines) && !simple_.empty();
  return !laid;
}

void TciLinePattern::Line(const TFPoint& p1, const TFPoint& p2, std::vector<TFPoint>& out) const {
  const TFPoint d = Sub(p2, p1);
  double q = 0, r = 0;
  if (patternLength_ != 0) {
    q = Length(d) / scale_;
    if (double(iMaxNumDottedLines) * patternLength_ > q) {
      r = CIFloor(q / patternLength_);
    } else {
      q = 0;
      r = double(iMaxNumDottedLines) + 1;
    }
  }
  if (CheckPatterns(r, q)) {
    if (IsDotted() && r == 0) out.insert(out.end(), {p1, p1, p2, p2});
    else out.insert(out.end(), {p1, p2});
    return;
  }
  const double a = GetAdditionalPart(r, q);
  double pos = 0, j = 0;
  std::size_t i = 0;
  // Each pass moves on by a whole repeat at least: bounded by the repeats.
  for (std::size_t guard = (std::size_t(r) + 2) * (simple_.size() + 1) + 8; guard > 0; --guard) {
    const double c = simple_[i];
    if (c > 0) {
      out.push_back(At(p1, d, pos / q));
      if (j < r || Uniform) pos += pos == 0 ? a : c;
      else pos = q;
      if (pos > q) pos = q;
      out.push_back(At(p1, d, pos / q));
    } else if (c < 0) {
      pos += std::fabs(c) + (pos == 0 ? a : 0);
    } else {
      if (j == r) pos = q;
      const TFPoint p = At(p1, d, pos / q);
      out.insert(out.end(), {p, p});
    }
    if (CompareCIFloats(q, pos) != 0) return;
    if (++i == simple_.size()) {
      i = 0;
      j += 1;
    }
  }
}

void TciLinePattern::Poly(const std::vector<TFPoint>& points, std::vector<TFPoint>& out,
                          bool closed) const {
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    if (i == 0 || !Same(points[i], points[i + 1], 1e-9)) Line(points[i], points[i + 1], out);
  if (closed && points.size() >= 2 && !Same(points.back(), points.front(), 1e-9))
    Line(points.back(), points.front(), out);
}

void TciLinePattern::CalcParamByCurve(bool closed, double& length, double& add, double& count,
                                      double& ratio) const {
  const double l = patternLength_, s = scale_;
  auto none = [&] {
    ratio = s;
    add = 0;
    count = 0;
    length = 0;
  };
  if (l == 0) return none();
  if (!CenteredEnds) {
    count = CIFloor(length / (s * l));
    if (closed && count != 0) {
      ratio = length / (count * l);
      length = count * l;
    } else {
      ratio = s;
      length = length / s;
    }
    add = GetAdditionalPart(count, length);
  } else if (!closed) {
    count = std::trunc(length / (l * s));
    ratio = s;
    length = length / s;
    const double a = simple_.empty() ? 0 : std::fabs(simple_[0]);
    add = (a + length - count * l) * 0.5;
  } else {
    const double x = length / (s * l);
    if (x < 1) return none();
    count = std::nearbyint(x);
    if (count <= 1) count = 2;
    ratio = length / count / l;
    length = count * l;
    add = GetAdditionalPart(count, length);
  }
}

void TciLinePattern::Curve(const std::vector<TFPoint>& points, std::vector<TFPoint>& out,
                           bool closed) const {
  if (points.empty()) return;
  const bool adjusted = !Uniform || CenteredEnds;
  std::vector<TFPoint> pts = points;
  if (closed && !Same(pts.back(), pts.front(), 1e-9)) pts.push_back(pts.front());
  // Segment lengths from the end backwards; a segment of no length drops
  // its first point.
  std::vector<double> lens;
  double total = 0;
  bool tooLong = false;
  const double longest = double(iMaxNumDottedLines) * scale_ * patternLength_;
  for (std::size_t k = pts.size() - 1; k-- > 0;) {
    const double len = Length(Sub(pts[k + 1], pts[k]));
    if (len <= 1e-9) {
      pts.erase(pts.begin() + std::ptrdiff_t(k));
      continue;
    }
    lens.insert(lens.begin(), len);
    total += len;
    tooLong = tooLong || len > longest;
  }
  if (total == 0) {
    out.insert(out.end(), {pts.front(), pts.front()});
    return;
  }
  double length = total, add = 0, count = 0, ratio = 1;
  CalcParamByCurve(closed, length, add, count, ratio);
  if (CheckPatterns(count, length) || tooLong) {
    if (IsDotted() && count == 0 && pts.size() >= 2) {
      out.insert(out.end(), {pts.front(), pts.front(), pts.back(), pts.back()});
    } else {
      for (std::size_t k = 0; k + 1 < pts.size(); ++k) out.insert(out.end(), {pts[k], pts[k + 1]});
    }
    return;
  }
  // `length` is now the curve in pattern units; segments are measured
  // through the ratio.
  const std::size_t last = lens.size() - 1;
  std::size_t g = 0, i = 0;
  double h = lens[0] / ratio, pos = 0, done = 0, j = 0;
  bool centring = adjusted;
  auto point = [&](double at) { return At(pts[g], Sub(pts[g + 1], pts[g]), at / h); };
  const std::size_t bound =
      (std::size_t(count) + 2) * (simple_.size() + 1) * 2 + 4 * pts.size() + 16;
  for (std::size_t guard = bound; guard > 0; --guard) {
    const double c = simple_[i];
    if (c != 0) {
      const bool dash = c > 0;
      const double step = dash ? (centring ? 0 : c) : std::fabs(c);
      if (dash) out.push_back(point(pos));
      pos += step + (centring ? add : 0);
      bool end = false;
      while (pos >= h || (!Uniform && j == count)) {
        if (dash) out.push_back(pts[g + 1]);
        done += h;
        if (done >= length || g == last) {
          end = true;
          break;
        }
        if (dash) out.push_back(pts[g + 1]);
        pos -= h;
        ++g;
        h = lens[g] / ratio;
      }
      if (end) return;
      if (dash) out.push_back(point(pos));
      if (adjusted && j < count) centring = false;
    } else {
      TFPoint p;
      if (j == count && (CenteredEnds || !Uniform)) {
        p = pts.back();
        done = length;
      } else {
        p = point(pos);
      }
      out.insert(out.end(), {p, p});
      if (done >= length) return;
    }
    if (++i == simple_.size()) {
      i = 0;
      j += 1;
      if (adjusted && j == count) centring = true;
    }
  }
}

void TciLinePattern::Vertexes(const std::vector<TFPoint>& points, const std::vector<int>& counts,
                              bool closed, std::vector<TFPoint>& out) const {
  if (Uniform) {
    std::vector<TFPoint> copy;
    for (const TFPoint& p : points)
      if (copy.empty() || !Exactly(copy.back(), p)) copy.push_back(p);
    if (closed && copy.size() > 1 && !Exactly(copy.back(), copy.front()))
      copy.push_back(copy.front());
    Curve(copy, out, CenteredEnds ? closed : false);
    return;
  }
  std::size_t j = 0;
  for (int c : counts) {
    if (j + 1 >= points.size()) break;
    if (j != 0 && Exactly(points[j], points[j + 1])) {
      ++j;
      continue;
    }
    if (c == 1) {
      Line(points[j], points[j + 1], out);
      j += 1;
    } else if (c > 1) {
      const std::size_t end = std::min(points.size(), j + std::size_t(c));
      Curve(std::vector<TFPoint>(points.begin() + std::ptrdiff_t(j),
                                 points.begin() + std::ptrdiff_t(end)),
            out, false);
      j += std::size_t(c);
    }
  }
  if (closed && points.size() > 1 && !Exactly(points.back(), points.front()))
    Line(points.back(), points.front(), out);
}

}  // namespace cadlib
