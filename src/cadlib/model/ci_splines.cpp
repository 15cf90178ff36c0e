#include "cadlib/model/ci_splines.h"

#include <cmath>
#include <mutex>

#include "cadlib/base/ci_curve_points.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/base/ci_typed_lists.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {
const TClassInfo kSpline{"TciDXFSpline", TciCADBasePolyline::StaticClass()};
const TClassInfo kHelix{"TciCADHelix", &kSpline};

double& Coord(TFPoint& p, int c) { return c == 0 ? p.X : c == 1 ? p.Y : p.Z; }
}  // namespace

TClass TciDXFSpline::StaticClass() { return &kSpline; }
TClass TciCADHelix::StaticClass() { return &kHelix; }

void TciDXFSpline::GetSpline(int parts) {
  if (Fit.size() > Controls.size()) return;
  if (Knots.empty()) {
    PolyPoints.insert(PolyPoints.end(), Controls.begin(), Controls.end());
    return;
  }
  TciGeneratorShapeEdge gen;
  TFPointList out;
  gen.SetBaseList(&out);
  gen.SetNumberSplinePart(uint32_t(parts < 0 ? 0 : parts));
  TFPointList controls;
  for (const TFPoint& p : Controls) controls.Add(p);
  TciSingleList knots;
  for (float k : Knots) knots.Add(k);
  // A rational cubic (a weight for each control point) is drawn with its
  // weights by the general B-spline generator.
  const bool rationalCubic = Degree == 3 && IsRational() && Weights.size() == Controls.size();
  if (TciGeneratorShapeEdge::IsBSpline(Degree) || rationalCubic) {
    TciSingleList weights;
    for (float w : Weights) weights.Add(w);
    gen.CreateBSpline(controls, knots, IsRational() ? &weights : nullptr, Degree);
  } else {
    double step = 1.0 / gen.NumberSplinePart();
    if (Fit.size() < 2 && Controls.size() > 4 && Controls[3].X == Controls[4].X &&
        Controls[3].Y == Controls[4].Y)
      step = 0.01;
    gen.CreateSplineByKnots(controls, knots, step);
    // The generator pads the knots; they stay padded.
    Knots.clear();
    for (int i = 0; i < knots.Count(); ++i) Knots.push_back(knots.GetItem(i));
  }
  for (int i = 0; i < out.Count(); ++i) PolyPoints.push_back(out.GetItem(i));
}

void TciDXFSpline::BuildSplineByAngles(int parts) {
  if (parts < 1) parts = 1;
  TFPoint t0 = BeginningTangent, t1 = EndingTangent;
  for (TFPoint* t : {&t0, &t1}) {
    if (t->X > 1 || t->X < -1) t->X = 0;
    if (t->Y > 1 || t->Y < -1) t->Y = 0;
  }
  const bool z0 = t0.X == 0 && t0.Y == 0 && t0.Z == 0;
  const bool z1 = t1.X == 0 && t1.Y == 0 && t1.Z == 0;
  double L = 0;
  for (std::size_t i = 1; i < Fit.size();) {
    double d = DistanceFPoint(Fit[i], Fit[i - 1], 1e-9);
    if (d > 0) {
      L += d;
      ++i;
    } else {
      Fit.erase(Fit.begin() + long(i));
    }
  }
  const std::size_t n = Fit.size();
  if (n < 2) return;
  std::vector<double> u(n), h(n - 1), dist(n - 1);
  for (std::size_t i = 1; i < n; ++i) dist[i - 1] = DistanceFPoint(Fit[i], Fit[i - 1], 1e-9);
  u[0] = 0;
  for (std::size_t i = 1; i + 1 < n; ++i) u[i] = u[i - 1] + dist[i - 1] / L;
  u[n - 1] = 1;
  for (std::size_t i = 0; i + 1 < n; ++i) h[i] = u[i + 1] - u[i];
  std::size_t base = PolyPoints.size();
  PolyPoints.resize(base + (n - 1) * std::size_t(parts));
  std::vector<double> A(n + 1), B(n + 1), M(n + 1);
  for (int c = 0; c < 3; ++c) {
    auto P = [&](std::size_t i) { return Coord(Fit[i], c); };
    A[0] = B[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
      double lambda, mu, r;
      if (i == 0) {
        // The start row, written as A1 and B1 directly.
        if (z0) {
          A[1] = -0.5;
          B[1] = 1.5 * (P(1) - P(0)) / h[0];
        } else {
          A[1] = 0;
          B[1] = Coord(t0, c) * L;
        }
        continue;
      }
      if (i + 1 < n) {
        double span = u[i + 1] - u[i - 1];
        lambda = h[i] / span;
        mu = h[i - 1] / span;
        r = 3 * (mu * (P(i + 1) - P(i)) / h[i] + lambda * (P(i) - P(i - 1)) / h[i - 1]);
      } else {
        mu = 0;
        if (z1) {
          lambda = 1;
          r = 3 * (P(n - 1) - P(n - 2)) / h[n - 2];
        } else {
          lambda = 0;
          r = 2 * Coord(t1, c) * L;
        }
      }
      double den = -2 - lambda * A[i];
      A[i + 1] = mu / den;
      B[i + 1] = (lambda * B[i] - r) / den;
    }
    M[n] = 0;
    A[n] = 0;
    for (std::size_t i = n; i-- > 0;) M[i] = A[i + 1] * M[i + 1] + B[i + 1];
    for (std::size_t e = 0; e + 1 < n; ++e)
      for (int k = 0; k < parts; ++k) {
        double s = (dist[e] / L * k / parts) / h[e];
        double v = (1 - s) * (1 - s) * (1 + 2 * s) * P(e) + s * s * (3 - 2 * s) * P(e + 1) +
                   (1 - s) * (1 - s) * s * h[e] * M[e] - s * s * (1 - s) * h[e] * M[e + 1];
        Coord(PolyPoints[base + e * std::size_t(parts) + std::size_t(k)], c) = v;
      }
    Coord(PolyPoints.back(), c) = P(n - 1);
  }
}

std::optional<TFPoint> TciDXFSpline::GetFitPoint(int index) const {
  const int n = int(Fit.size());
  if (index < 0) return std::nullopt;
  if (index < n) return Fit[std::size_t(index)];
  if (GetClosed() && index == n && n > 0) return Fit[0];
  if (index == n + (GetClosed() ? 1 : 0) && n >= 1 && int(Controls.size()) > n) {
    const TFPoint &a = Controls[std::size_t(n - 1)], &b = Controls[std::size_t(n)];
    return TFPoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2, (a.Z + b.Z) / 2};
  }
  return std::nullopt;
}

void TciDXFSpline::GetPoints(const std::function<void(const TFPoint&)>& proc) const {
  if (Fit.size() > 1 || !proc) return;
  for (const TFPoint& p : Controls) proc(p);
}

void TciDXFSpline::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  AssignCommonProperties(source);
  if (auto* p = dynamic_cast<const TciDXFPenLine*>(&source)) AssignPenLine(*p);
  auto* s = dynamic_cast<const TciDXFSpline*>(&source);
  if (!s) return;
  Degree = s->Degree;
  BeginningTangent = s->BeginningTangent;
  EndingTangent = s->EndingTangent;
  Controls = s->Controls;
  Fit = s->Fit;
  Knots = s->Knots;
  Weights = s->Weights;
}

void TciDXFSpline::LoadedInternal(TciDXFConverter* conv) {
  PolyPoints.clear();
  SetExtrusion({0, 0, 1});
  int parts = conv && conv->SplineParts > 0 ? conv->SplineParts : GetNumberOfSplineParts();
  if (GetIsByAngles()) BuildSplineByAngles(parts);
  else GetSpline(parts);
  TciDXFObjectEntity::LoadedInternal(conv);
  if (!layer_.Get() && conv) SetLayer(conv->LayerByName("0"));
  // Fewer than two distinct fit points: the point that is left.
  if (PolyPoints.empty() && Fit.size() > Controls.size())
    for (const TFPoint& p : Fit) PolyPoints.push_back({p.X, p.Y, 0});
}

int TciDXFSpline::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciCADBasePolyline::ToXMLNode(node, modes);
  node->AddAttribNV("Degree", std::to_string(Degree));
  node->AddAttribNV("StartTangentVector", PointText(BeginningTangent));
  node->AddAttribNV("EndTangentVector", PointText(EndingTangent));
  n += 3;
  if (modes & xmCallHelp) {
    for (const char* list : {"ControlPoints", "FitPoints", "KnotsPoints", "Weights"}) node->AddChildNV(list, "");
    return n + 4;
  }
  // Each list that holds anything: one item per value.
  const auto points = [&](const char* name, const std::vector<TFPoint>& list) {
    if (list.empty()) return;
    TciNode* c = node->AddChildNV(name, "");
    for (const TFPoint& p : list) c->AddChildNV("Point", PointText(p));
    ++n;
  };
  const auto singles = [&](const char* name, const char* item, const std::vector<float>& list) {
    if (list.empty()) return;
    TciNode* c = node->AddChildNV(name, "");
    for (float v : list) c->AddChildNV(item, DoubleText(double(v)));
    ++n;
  };
  points("ControlPoints", Controls);
  points("FitPoints", Fit);
  singles("KnotsPoints", "Knot", Knots);
  singles("Weights", "Weight", Weights);
  return n;
}

int TciDXFSpline::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                              TciNode* report) {
  int r = TciCADBasePolyline::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  if (isChild && (name == "ControlPoints" || name == "FitPoints")) {
    // The list is replaced as a whole; an item that is no point stops the
    // spline's reading.
    std::vector<TFPoint> list;
    for (int i = 0; i < node->GetChildNodeCount(); ++i) {
      TciNodeSample* item = node->GetChildNode(i);
      if (item->GetNodeType() != ntElement) continue;
      TFPoint p;
      if (item->GetName() != "Point" || !TextPoint(AttrText(item), p)) return 1;
      list.push_back(p);
    }
    (name == "ControlPoints" ? Controls : Fit) = std::move(list);
    return 0;
  }
  if (isChild && (name == "KnotsPoints" || name == "Weights")) {
    const char* itemName = name == "Weights" ? "Weight" : "Knot";
    std::vector<float> list;
    for (int i = 0; i < node->GetChildNodeCount(); ++i) {
      TciNodeSample* item = node->GetChildNode(i);
      if (item->GetNodeType() != ntElement) continue;
      double d;
      if (item->GetName() != itemName || !TextDouble(AttrText(item), d)) return 1;
      list.push_back(float(d));
    }
    (name == "Weights" ? Weights : Knots) = std::move(list);
    return 0;
  }
  if (name == "StartTangentVector") return TextPoint(v, BeginningTangent) ? 0 : 1;
  if (name == "EndTangentVector") return TextPoint(v, EndingTangent) ? 0 : 1;
  if (name == "Degree") {
    char* end = nullptr;
    long d = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || d < 0 || d > 255) return 1;
    Degree = uint8_t(d);
    return 0;
  }
  return -1;
}

int TciCADHelix::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFSpline::ToXMLNode(node, modes);
  node->AddAttribNV("Start", PointText(Start));
  node->AddAttribNV("Radius", DoubleText(Radius));
  node->AddAttribNV("Turns", DoubleText(Turns));
  node->AddAttribNV("TurnHeight", DoubleText(TurnHeight));
  node->AddAttribNV("Clockwise", Clockwise ? "1" : "0");
  return n + 5;
}

int TciCADHelix::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                             TciNode* report) {
  int r = TciDXFSpline::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  if (name == "Start") return TextPoint(v, Start) ? 0 : 1;
  double* value = name == "Radius" ? &Radius : name == "Turns" ? &Turns : name == "TurnHeight" ? &TurnHeight : nullptr;
  if (value) return TextDouble(v, *value) ? 0 : 1;
  if (name == "Clockwise") {
    if (v != "0" && v != "1") return 1;
    Clockwise = v == "1";
    return 0;
  }
  return -1;
}

void TciCADHelix::LoadedInternal(TciDXFConverter* conv) {
  Controls.clear();
  Fit.clear();
  Knots.clear();
  double dx = Start.X - Point.X, dy = Start.Y - Point.Y;
  double r0 = std::hypot(dx, dy), a0 = std::atan2(dy, dx);
  double turns16 = std::ceil(Turns * 16);
  // No turns (or a count beyond reason) gives no points.
  if (turns16 >= 1 && turns16 <= 1e6) {
    int N = int(turns16);
    double dr = (Radius - r0) / N, dz = Turns * TurnHeight / N, da = Turns * 2 * M_PI / N;
    if (Clockwise) da = -da;
    double a = a0, r = r0, z = Start.Z;
    for (int i = 0; i <= N; ++i, a += da, r += dr, z += dz)
      Fit.push_back({Point.X + r * std::cos(a), Point.Y + r * std::sin(a), z});
  }
  TciDXFSpline::LoadedInternal(conv);
}

void RegisterSplineClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFSpline::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFSpline); });
    AddClass(TciCADHelix::StaticClass(), [] { return static_cast<TciObject*>(new TciCADHelix); });
  });
}

}  // namespace cadlib
