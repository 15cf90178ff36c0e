#include "cadlib/model/ci_hatches.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_hatch_clip.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

using namespace modeltext;

namespace {

const TClassInfo kPolyPolygon{"TciCADPolyPolygon", TciDXFObjectEntity::StaticClass()};
const TClassInfo kGradientPolygon{"TciCADGradientPolygon", &kPolyPolygon};
const TClassInfo kCurvePolygon{"TciCADCurvePolygon", &kGradientPolygon};
const TClassInfo kHatch{"TciCADHatch", &kCurvePolygon};
const TClassInfo kMPolygon{"TciCADMPolygon", &kHatch};

// Degrees reduced into [0, 360); false (nothing) for huge values.
bool ReduceAngle(double a, double& out) {
  if (!(std::fabs(a) < 2147483647.0)) return false;
  out = std::fmod(a, 360.0);
  if (out < 0) out += 360;
  if (out >= 360) out = 0;
  return true;
}

double Len2D(const TFPoint& a, const TFPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

const char* const kGradientNames[] = {"CURVED",       "CYLINDER",         "HEMISPHERICAL",
                                      "LINEAR",       "SPHERICAL",        "INVCURVED",
                                      "INVCYLINDER",  "INVHEMISPHERICAL", "INVSPHERICAL"};

// The stroke generation's guards: counted bytes, elapsed time, work.
class Limits {
 public:
  Limits() : start_(std::chrono::steady_clock::now()) {}
  void Charge(int64_t bytes) {
    bytes_ += bytes;
    if (bytes_ > TciCADHatchPatternData::cnstMemoryLimit) throw EciLimitMemoryUsesException();
  }
  void CheckTime() const {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start_).count();
    if (ms > TciCADHatchPatternData::cnstTimeLimit) throw EciLimitTimeUsesException();
  }

 private:
  int64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_;
};

struct GenLine {
  TFPoint P1, P2, Base;
};

// The lines of one family across the box; updates the style.
void GenerateLines(const TciHatchPatternData& r, const TFRect& box, double dashLength,
                   TciHatchStyle& style, std::vector<GenLine>& lines, Limits& limits) {
  const double left = box.Left, right = box.Right, top = box.Top, bottom = box.Bottom;
  if (top == bottom || left == right) return;
  const double th = r.LineAngle * M_PI / 180;
  const TFPoint O = r.Offset;
  TFPoint B = r.BasePoint;
  const bool vertical = std::fabs(th - M_PI / 2) <= 1e-6;
  const double T = std::tan(th);
  if (O.X != 0 && !vertical && std::fabs(O.Y / O.X - T) < 1e-5) return;
  if (O.X == 0 && vertical) return;
  if (O.X == 0 && O.Y == 0) return;
  TFPoint P0;
  if (!vertical) {
    double c = top - T * left;
    P0.X = O.X == 0 ? left : (B.Y - B.X * O.Y / O.X - c) / (T - O.Y / O.X);
    P0.Y = T * P0.X + c;
  } else {
    P0.X = left;
    P0.Y = B.Y + (left - B.X) * O.Y / O.X;
  }
  double olen = std::hypot(O.X, O.Y);
  double k = std::trunc(Len2D(P0, B) / olen);
  if (!std::isfinite(k) || std::fabs(k) > 1e15) return;
  B.X += (P0.X - B.X) * O.X > 0 ? k * O.X : -k * O.X;
  B.Y += (P0.Y - B.Y) * O.Y > 0 ? k * O.Y : -k * O.Y;
  const TFPoint topLeft{left, top, 0};
  double L = dashLength, m;
  if (L != 0) {
    m = std::trunc(Len2D(topLeft, P0) / L);
  } else {
    L = Len2D(P0, B);
    m = 1;
  }
  const double C = std::cos(th), S = std::sin(th);
  TFPoint qp{B.X + m * L * C, B.Y + m * L * S, 0}, qm{B.X - m * L * C, B.Y - m * L * S, 0};
  B = Len2D(qm, topLeft) > Len2D(qp, topLeft) ? qp : qm;
  B.Z = 0;

  auto emit = [&](const TFPoint& a, const TFPoint& b, const TFPoint& base) {
    limits.Charge(52);
    lines.push_back({a, b, base});
  };
  auto axisSweep = [&](int i, const TFPoint& P, const TFPoint& Q) {
    // i = 0: the lines stand at X (vertical); 1: at Y (horizontal).
    double oa = i == 0 ? O.X : O.Y, ob = i == 0 ? O.Y : O.X;
    if (std::fabs(oa) <= 1e-6) return;
    double sa = std::fabs(oa), sb = std::fabs(ob);
    double g = O.X * O.Y < 0 ? -1 : 1;
    double pa = i == 0 ? P.X : P.Y, qa = i == 0 ? Q.X : Q.Y;
    double pb = i == 0 ? P.Y : P.X, qb = i == 0 ? Q.Y : Q.X;
    double lo = std::min(pa, qa), hi = std::max(pa, qa);
    double ba = i == 0 ? B.X : B.Y, bb = i == 0 ? B.Y : B.X;
    double n = 2 * std::ceil((hi - ba) / (2 * sa));
    if (!std::isfinite(n)) return;
    double ca = ba + (n - i) * sa, cb = bb + (n - i) * sb * g;
    while (ca >= lo) {
      TFPoint a = i == 0 ? TFPoint{ca, qb, 0} : TFPoint{qb, ca, 0};
      TFPoint b = i == 0 ? TFPoint{ca, pb, 0} : TFPoint{pb, ca, 0};
      TFPoint base = i == 0 ? TFPoint{ca, cb, 0} : TFPoint{cb, ca, 0};
      emit(a, b, base);
      ca -= sa;
      cb -= sb * g;
    }
  };
  auto diagonalSweep = [&](double y1, double y2, bool rising) {
    auto ends = [&](const TFPoint& c, TFPoint& p1, TFPoint& p2) {
      p1 = {c.X + (y1 - c.Y) / T, y1, 0};
      p2 = {c.X + (y2 - c.Y) / T, y2, 0};
    };
    bool movesRight = rising ? O.X * T > O.Y : O.X * T < O.Y;
    auto within = [&](const TFPoint& p1, const TFPoint& p2, bool right) {
      return right ? p1.X < box.Right : p2.X > box.Left;
    };
    TFPoint c = B, p1, p2;
    for (;;) {
      ends(c, p1, p2);
      if (!within(p1, p2, movesRight)) break;
      emit(p1, p2, c);
      c = {c.X + O.X, c.Y + O.Y, 0};
    }
    c = {B.X - O.X, B.Y - O.Y, 0};
    for (;;) {
      ends(c, p1, p2);
      if (!within(p1, p2, !movesRight)) break;
      emit(p1, p2, c);
      c = {c.X - O.X, c.Y - O.Y, 0};
    }
  };
  const TFPoint bottomRight{right, bottom, 0};
  if (std::fabs(C) < 0.001) {
    style = style == hsHorizontal ? hsCross : hsVertical;
    axisSweep(0, topLeft, bottomRight);
  } else if (std::fabs(S) < 0.001) {
    style = style == hsVertical ? hsCross : hsHorizontal;
    axisSweep(1, bottomRight, topLeft);
  } else if ((C > 0) == (S > 0)) {
    style = style == hsBDiagonal ? hsDiagCross : hsFDiagonal;
    diagonalSweep(bottom, top, true);
  } else {
    style = style == hsFDiagonal ? hsDiagCross : hsBDiagonal;
    diagonalSweep(top, bottom, false);
  }
}

}  // namespace

// ---- pattern data ----

TciHatchPatternData& TciCADHatchPatternData::AddPatternData(const TFPoint& base, double angle,
                                                            int offsetY) {
  TciHatchPatternData r;
  r.BasePoint = base;
  r.LineAngle = angle;
  r.Offset = {1, double(offsetY), 0};
  Patterns.push_back(r);
  return Patterns.back();
}

void TciCADHatchPatternData::ApplyAngle(double delta) {
  if (delta == 0) return;
  for (TciHatchPatternData& r : Patterns) {
    r.LineAngle += delta;
    r.BasePoint = RotateFPoint(r.BasePoint, delta);
    r.Offset = RotateFPoint(r.Offset, delta);
  }
}

void TciCADHatchPatternData::ApplyScale(double f) {
  if (f == 1) return;
  for (TciHatchPatternData& r : Patterns) {
    r.BasePoint = {r.BasePoint.X * f, r.BasePoint.Y * f, 0};
    r.Offset = {r.Offset.X * f, r.Offset.Y * f, 0};
    if (r.Dashed)
      for (double& d : r.Lines) d *= f;
  }
}

void TciCADHatchPatternData::DoAngle(double angle) {
  double a;
  if (!ReduceAngle(angle, a)) return;
  ApplyAngle(a - PatternAngle);
  PatternAngle = a;
}

void TciCADHatchPatternData::DoScale(double scale) {
  ApplyScale(PatternScale <= 1e-6 ? scale : scale / PatternScale);
  PatternScale = scale;
}

void TciCADHatchPatternData::ClearPatterns() {
  PatternAngle = 0;
  Name.clear();
  PatternScale = 1;
  Patterns.clear();
}

void TciCADHatchPatternData::CopyPatterns(const TciCADHatchPatternData& s) {
  Name = s.Name;
  PatternAngle = s.PatternAngle;
  PatternScale = s.PatternScale;
  Patterns.insert(Patterns.end(), s.Patterns.begin(), s.Patterns.end());
}

TciHatchStyle TciCADHatchPatternData::ParseLines(std::vector<TFPoint>& out, const TList& polygons,
                                                 const TFRect& box, TciHatchStyle style,
                                                 double* workLeft) const {
  out.clear();
  Limits limits;
  double edges = 0, work = 0;
  for (int k = 0; k < polygons.Count(); ++k)
    if (auto* p = static_cast<const TF2DPointList*>(polygons.Get(k))) edges += p->Count();
  TList crossings;
  for (const TciHatchPatternData& r0 : Patterns) {
    TciHatchPatternData r = r0;
    // `HatchLine` runs a piece's dashes from its low end (the left end of
    // a level piece, else the lower one); a family running the other way
    // reads its dashes backwards. Which way is decided per piece by the
    // same test, not by the angle alone (at 180 degrees and over): a
    // family a hair off level, at 179.99999 degrees, runs to the left
    // along its level pieces all the same.
    const double th = r.LineAngle * M_PI / 180;
    const std::vector<double> backwards(r.Lines.rbegin(), r.Lines.rend());
    double dashLength = 0;
    if (r.Dashed)
      for (double d : r.Lines) dashLength += std::fabs(d);
    std::vector<GenLine> lines;
    GenerateLines(r, box, dashLength, style, lines, limits);
    // Each line is tested against every edge, and each piece found again.
    // Many families of one hatch, or many hatches of one drawing, may not
    // add up to hours either.
    const double familyWork = double(lines.size()) * edges * 2;
    work += familyWork;
    if (work > cnstWorkLimit) throw EciLimitTimeUsesException();
    if (workLeft) {
      if (familyWork > *workLeft) {
        *workLeft = 0;
        throw EciLimitTimeUsesException();
      }
      *workLeft -= familyWork;
    }
    std::vector<GenLine> pieces;
    for (const GenLine& g : lines) {
      // A line ending exactly on the boundary may miss that crossing by
      // rounding: it reaches a little beyond the box.
      double ex = (g.P2.X - g.P1.X) * 1e-6, ey = (g.P2.Y - g.P1.Y) * 1e-6;
      TLineWithBaseP lb{{g.P1.X - ex, g.P1.Y - ey}, {g.P2.X + ex, g.P2.Y + ey}, {g.Base.X, g.Base.Y}};
      ParseLinesHatch(&polygons, lb, &crossings);
      limits.CheckTime();
      limits.Charge(48 * int64_t(crossings.Count()) + 4);
      for (int i = 0; i + 1 < crossings.Count(); i += 2) {
        auto* a = static_cast<TF2DPoint*>(crossings.Get(i));
        auto* b = static_cast<TF2DPoint*>(crossings.Get(i + 1));
        pieces.push_back({{a->X, a->Y, 0}, {b->X, b->Y, 0}, g.Base});
      }
      for (int i = 0; i < crossings.Count(); ++i) FreeMem(crossings.Get(i));
      crossings.Clear();
    }
    std::vector<TFPoint> scratch;
    for (const GenLine& p : pieces) {
      if (r.Dashed && r.Lines.size() > 1) {
        scratch.clear();
        const bool level = std::fabs(p.Base.Y - p.P1.Y) <= 1e-6 && std::fabs(p.Base.Y - p.P2.Y) <= 1e-6;
        const bool back = level ? std::cos(th) < 0 : std::sin(th) < 0;
        // The steps along the dash list count as work with the edge visits.
        double budget = cnstWorkLimit - work;
        if (workLeft) budget = std::min(budget, *workLeft);
        const double before = budget;
        try {
          HatchLine(back ? backwards : r.Lines, p.P1, p.P2, p.Base, scratch, &budget);
        } catch (const EciLimitTimeUsesException&) {
          if (workLeft) *workLeft = std::max(0.0, *workLeft - (before - budget));
          throw;
        }
        work += before - budget;
        if (workLeft) *workLeft -= before - budget;
        limits.CheckTime();
        limits.Charge(24 * int64_t(scratch.size()));
        out.insert(out.end(), scratch.begin(), scratch.end());
      } else {
        out.push_back(p.P1);
        out.push_back(p.P2);
      }
      if (out.size() > cnstMaxOutputPoints) throw EciLimitMemoryUsesException();
    }
  }
  return style;
}

void TciCADHatchPatternData::HatchLine(const std::vector<double>& dashes, TFPoint S, TFPoint E,
                                       TFPoint B, std::vector<TFPoint>& out, double* work) {
  std::size_t n = dashes.size() & ~std::size_t(1);
  double L = 0;
  for (std::size_t j = 0; j < n; ++j) L += std::fabs(dashes[j]);
  double len = Len2D(S, E);
  if (len < 1e-4 || L == 0 || len / L > 8000) {
    out.push_back({S.X, S.Y, 0});
    out.push_back({E.X, E.Y, 0});
    return;
  }
  // The pattern runs from the low end of the piece (the smaller X on a
  // level piece, else the smaller Y); its phase there is the distance from
  // the base point along the piece, in whole pattern lengths dropped. It
  // is taken from the projection on the piece: moving the base by whole
  // lengths and comparing coordinates lost whole lines to rounding (a
  // base a hair above a level piece was moved the wrong way, and nothing
  // was drawn).
  const bool level = std::fabs(B.Y - S.Y) <= 1e-6 && std::fabs(B.Y - E.Y) <= 1e-6;
  if (level ? E.X < S.X : E.Y < S.Y) std::swap(S, E);
  double d = std::fmod(((S.X - B.X) * (E.X - S.X) + (S.Y - B.Y) * (E.Y - S.Y)) / len, L);
  if (d < 0) d += L;
  if (!(d < L)) d = 0;  // a whole length by rounding
  auto at = [&](double t) {
    if (out.size() >= cnstMaxOutputPoints) throw EciLimitMemoryUsesException();
    out.push_back({S.X + (E.X - S.X) * t / len, S.Y + (E.Y - S.Y) * t / len, 0});
  };
  auto next = [&](std::size_t j) {
    if (work && --*work < 0) throw EciLimitTimeUsesException();
    return j + 1 < n ? j + 1 : 0;
  };
  auto same = [&](std::size_t j) { return dashes[j] * dashes[next(j)] > 0; };
  double t = 0;
  std::size_t j = 0;
  bool stop = false;
  if (std::fabs(d - L) <= 1e-15 * std::max(std::fabs(d), std::fabs(L))) {
    if (dashes[0] >= 0) at(0);
  } else {
    double sum = 0;
    std::size_t k = 0;
    for (; k < n; ++k) {
      if (work && --*work < 0) throw EciLimitTimeUsesException();
      sum += std::fabs(dashes[k]);
      if (sum >= d) break;
    }
    if (k == n) return;
    if (dashes[k] >= 0) at(0);
    t = sum - d;
    if (t >= len) {
      if (dashes[k] >= 0) at(len);
      return;
    }
    if (!same(k)) at(t);
    for (std::size_t q = k + 1; q < n && !stop; ++q) {
      t += std::fabs(dashes[q]);
      if (t >= len) {
        if (dashes[q] >= 0) at(len);
        return;
      }
      if (!same(q)) at(t);
    }
  }
  // Whole patterns to the end; bounded by len / L <= 8000.
  for (;;) {
    t += std::fabs(dashes[j]);
    if (std::fabs(t - len) < 1e-6 || t > len) {
      if (dashes[j] >= 0) at(len);
      return;
    }
    if (!same(j)) at(t);
    j = next(j);
  }
}

// ---- polygons ----

TClass TciCADPolyPolygon::StaticClass() { return &kPolyPolygon; }
TClass TciCADGradientPolygon::StaticClass() { return &kGradientPolygon; }
TClass TciCADCurvePolygon::StaticClass() { return &kCurvePolygon; }
TClass TciCADHatch::StaticClass() { return &kHatch; }
TClass TciCADMPolygon::StaticClass() { return &kMPolygon; }

TciCADPolyPolygon::~TciCADPolyPolygon() { ClearPolygons(); }

TF2DPointList* TciCADPolyPolygon::AddPolygon() {
  auto* p = new TF2DPointList;
  polygons_.Add(p);
  return p;
}

void TciCADPolyPolygon::ClearPolygons() {
  for (int i = 0; i < polygons_.Count(); ++i) delete static_cast<TF2DPointList*>(polygons_.Get(i));
  polygons_.Clear();
}

void TciCADPolyPolygon::CloseBoundary() {
  for (int i = 0; i < polygons_.Count(); ++i) {
    TF2DPointList* p = Polygon(i);
    if (!p || p->Count() == 0) continue;
    TF2DPoint a = p->GetItem(0), b = p->GetItem(p->Count() - 1);
    if (std::fabs(a.X - b.X) > 1e-9 || std::fabs(a.Y - b.Y) > 1e-9) p->Add(a);
  }
}

TFRect TciCADPolyPolygon::GetBox() const { return BoxTransformation(GetConverter(), box_); }

void TciCADPolyPolygon::LoadedInternal(TciDXFConverter* conv) {
  CalcFMatrix();
  if (!layer_.Get() && conv) SetLayer(conv->LayerByName("0"));
  TciDXFObjectEntity::LoadedInternal(conv);
  MakeBorderPolylines(conv);
  CloseBoundary();
  box_ = BadRect();
  for (int i = 0; i < polygons_.Count(); ++i) {
    TF2DPointList* p = Polygon(i);
    for (int j = 0; p && j < p->Count(); ++j) {
      TF2DPoint q = p->GetItem(j);
      box_ = Union(box_, PointBox({q.X, q.Y, 0}));
    }
  }
  if (!IsBadRect(box_)) ParseLines();
}

TciCADGradientPolygon::TciCADGradientPolygon() {
  colors_[0] = MakeColorCAD(acRGBColor, ConvertRGBtoColor(0, 0, 255));
  colors_[1] = MakeColorCAD(acRGBColor, ConvertRGBtoColor(255, 255, 255));
}

void TciCADGradientPolygon::SetGradientAngle(double a) { ReduceAngle(a, angle_); }

TciColorCAD TciCADGradientPolygon::GetGradientColorCAD(uint8_t i) const {
  return i <= 1 ? colors_[i] : MakeColorCAD(acIndexColor, 7);
}

void TciCADGradientPolygon::SetGradientColorCAD(uint8_t i, const TciColorCAD& c) {
  if (i <= 1) colors_[i] = c;
}

void TciCADGradientPolygon::SetGradientName(const std::string& name) {
  std::string n = name;
  while (!n.empty() && n.back() == '\0') n.pop_back();
  if (n.empty()) {
    kind_ = gtNone;
    return;
  }
  n = Upper(n);
  kind_ = gtOther;
  for (int k = 0; k < 9; ++k)
    if (n == kGradientNames[k]) kind_ = TciGradientType(k + 1);
}

std::string TciCADGradientPolygon::GetGradientName() const {
  if (kind_ == gtNone) return "";
  if (kind_ == gtOther) return "UNKNOWN";
  return kGradientNames[kind_ - 1];
}

std::string TciCADGradientPolygon::GetHatchName() const {
  return kind_ != gtNone ? "GRADIENT" : TciCADPolyPolygon::GetHatchName();
}

// ---- boundary paths ----

TciCADCurvePolygon::TciCADCurvePolygon() : data_(std::make_unique<TciCADBoundaryData>()) {}

TciCADCurvePolygon::~TciCADCurvePolygon() = default;

Tci2DBoundaryList* TciCADCurvePolygon::AddBoundaryList(uint32_t flags) {
  return data_->AddBoundaryList(flags);
}

Tci2DBoundaryList* TciCADCurvePolygon::GetBoundaryData(int index) const {
  return index >= 0 && index < data_->BoundariesCount() ? data_->Boundaries[std::size_t(index)].get() : nullptr;
}

int TciCADCurvePolygon::GetBoundaryDataCount() const { return data_->BoundariesCount(); }

Tci2DBoundaryList* TciCADCurvePolygon::GetBoundaryDataLast() const {
  return data_->Boundaries.empty() ? nullptr : data_->Boundaries.back().get();
}

void TciCADCurvePolygon::CopyBoundaryData(const TciCADCurvePolygon& source) {
  // From itself: clearing first would lose the paths to be copied.
  if (&source == this) return;
  data_->ClearBoundaries(true);
  data_->CopyBoundaries(*source.data_);
}

void TciCADCurvePolygon::CheckBoundaryData(const TciCADCurvePolygon& source) {
  const std::size_t want = source.data_->Boundaries.size();
  auto& own = data_->Boundaries;
  if (own.size() > want) own.resize(want);
  while (own.size() < want) own.push_back(std::make_unique<Tci2DBoundaryList>());
}

void TciCADCurvePolygon::ClearBoundaryData() { data_->ClearBoundaries(true); }

TFRect TciCADCurvePolygon::GenerateListOfBoundaries(const std::vector<TciDXFEntity*>& entities,
                                                    bool keepOpenPolylines) {
  return data_->GenerateListOfBoundaries(entities, keepOpenPolylines);
}

bool TciCADCurvePolygon::HasBoundaries() const { return data_->BoundariesCount() > 0; }

void TciCADCurvePolygon::ListNotify(TciDXFEntity* item, bool added) {
  auto* data = added ? dynamic_cast<TciCADBoundaryData*>(item) : nullptr;
  // The one held already stays (freeing it first would lose it).
  if (!data || data == data_.get()) return;
  data_.reset(data);
}

bool TciCADCurvePolygon::InsertEntity(int /*index*/, TciDXFEntity* entity) {
  if (!entity) return false;
  ListNotify(entity, true);
  return entity == data_.get();
}

bool TciCADCurvePolygon::UseMatrix() const {
  return !(extrusion_.X == 0 && extrusion_.Y == 0 && extrusion_.Z == 1) || elevation_.X != 0 ||
         elevation_.Y != 0 || elevation_.Z != 0;
}

void TciCADCurvePolygon::CalcFMatrix() {
  matrix_ = UseMatrix() ? FMatXMat(FMatByTranslate(elevation_), MatFromExtr(extrusion_, 0))
                        : cnstIdentityMat;
}

TFRect TciCADCurvePolygon::BoxTransformation(TciDXFConverter* conv, const TFRect& box) const {
  if (!conv || conv->ImportMode == imImport || !UseMatrix() || IsBadRect(box)) return box;
  TFRect out = BadRect();
  for (int i = 0; i < 8; ++i) {
    TFPoint p{(i & 1) ? box.Right : box.Left, (i & 2) ? box.Top : box.Bottom,
              (i & 4) ? box.Z2 : box.Z1};
    out = Union(out, PointBox(FPointXMat(p, matrix_)));
  }
  return out;
}

int TciCADCurvePolygon::Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
                               const TciCADEntityProc& finish) {
  if (!UseMatrix() || !conv || !conv->Params) return TciCADGradientPolygon::Invoke(conv, proc, finish);
  TciCADIterate saved = *conv->Params;
  conv->Params->Matrix = FMatXMat(matrix_, saved.Matrix);
  conv->Params->ScaleX = conv->Params->ScaleY = 0;
  int r = TciCADGradientPolygon::Invoke(conv, proc, finish);
  *conv->Params = saved;
  return r;
}

void TciCADCurvePolygon::MakeBorderPolylines(TciDXFConverter* conv) {
  // Without paths the loops stand for themselves (read from the XML form).
  if (!HasBoundaries()) return;
  data_->MakeBorderPolylines(conv, &polygons_, GetSolidFill());
}

// ---- hatches ----

void TciCADHatch::SetFillStyleWithApplyStyle(TciFillStyle s) {
  if (s == fill_) return;
  SetFillStyle(s);
  ApplyFillStyle(s, {0, 0, 0});
}

void TciCADHatch::ApplyFillStyle(TciFillStyle s, const TFPoint& base) {
  if (s == fsCAD) return;
  PatternData.ClearPatterns();
  switch (s) {
    case fsHorizontal: PatternData.AddPatternData(base, 0, 1); break;
    case fsVertical: PatternData.AddPatternData(base, 90, 1); break;
    case fsFDiagonal: PatternData.AddPatternData(base, -45, 1); break;
    case fsBDiagonal: PatternData.AddPatternData(base, 45, -1); break;
    case fsCross:
      PatternData.AddPatternData(base, 0, 1);
      PatternData.AddPatternData(base, 90, 1);
      break;
    case fsDiagCross:
      PatternData.AddPatternData(base, 45, -1);
      PatternData.AddPatternData(base, -45, 1);
      break;
    default: break;
  }
}

void TciCADHatch::SetPatternAngle(double a) {
  PatternData.DoAngle(a);
  if (fill_ != fsCAD) SetFillStyleWithApplyStyle(fsCAD);
}

void TciCADHatch::SetPatternScale(double s) {
  if (s < 1e-6) return;
  if (fill_ != fsCAD) SetFillStyleWithApplyStyle(fsCAD);
  PatternData.DoScale(s);
}

std::string TciCADHatch::GetHatchName() const {
  return PatternData.Name.empty() ? TciCADCurvePolygon::GetHatchName() : PatternData.Name;
}

void TciCADHatch::ParseLines() {
  strokes_.clear();
  limit_.clear();
  if (fill_ != fsCAD) return;
  // The hatch's own budget: what the drawing's other hatches spent is not
  // taken from it.
  double workLeft = conv_ ? conv_->HatchWorkLimit : TciCADHatchPatternData::cnstWorkLimit;
  try {
    style_ = PatternData.ParseLines(strokes_, polygons_, box_, style_, &workLeft);
  } catch (const EciLimitMemoryUsesException& e) {
    std::vector<TFPoint>().swap(strokes_);
    limit_ = e.what();
  } catch (const EciLimitTimeUsesException& e) {
    std::vector<TFPoint>().swap(strokes_);
    limit_ = e.what();
  }
}

TciCADMPolygon::TciCADMPolygon() {
  SetSolidFill(true);
  FillColor = GetColorCAD();
}

void TciCADMPolygon::CalcFMatrix() {
  TciCADCurvePolygon::CalcFMatrix();
  matrix_ = FMatXMat(FMatByTranslate(Offset.X, Offset.Y, 0), matrix_);
}

}  // namespace cadlib
