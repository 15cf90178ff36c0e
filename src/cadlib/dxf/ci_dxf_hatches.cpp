// The DXF reader's hatches and MPolygons: their boundary paths, pattern
// lines and gradients.
#include "cadlib/dwg/ci_dwg_fit_spline.h"
#include "cadlib/dxf/ci_dxf_reader_internal.h"

namespace cadlib {
namespace dxf {

// HATCH and MPOLYGON: boundary paths of edges or bulged polylines, the
// pattern families, gradient colours; a solid HATCH becomes a curve
// polygon.
class TdxfHatch : public TdxfEntity {
 public:
  enum TEdge { edNone = -1, edPoly, edLine, edArc, edEllipse, edSpline };
  int pathCount = 0;
  int splineFit = -2;
  int pathFlags = 0;
  int path = -1;  // the current boundary path, -1 between paths
  TEdge edge = edNone;
  bool gradientOff = false;
  bool gradientData = false;  // the gradient's groups (from 450) have begun
  uint8_t rgbColors = 0, indexColors = 0;
  TFPoint elevationPoint;
  // A spline edge's data, made into its edge when it is complete.
  std::vector<TFPoint> sControls, sFit;
  std::vector<double> sKnots, sWeights;
  int sDegree = 3;
  bool sRational = false, sPeriodic = false;
  bool sTangents = false;  // the fit data's end tangents (12 and 13) were read

  bool IsMPolygon() const { return dynamic_cast<TciCADMPolygon*>(entity) != nullptr; }
  TciCADCurvePolygon* Poly() const { return dynamic_cast<TciCADCurvePolygon*>(entity); }
  TciCADHatch* Hatch() const { return dynamic_cast<TciCADHatch*>(entity); }
  Tci2DBoundaryList* Path() const {
    TciCADCurvePolygon* p = Poly();
    return p ? p->GetBoundaryData(path) : nullptr;
  }
  // The edge being read, of its kind.
  template <class T>
  T* Edge() const {
    Tci2DBoundaryList* p = Path();
    return p && edge != edNone && edge != edSpline ? dynamic_cast<T*>(p->Last()) : nullptr;
  }
  TciHatchPatternData* LastPattern() const {
    TciCADHatch* h = Hatch();
    return h && !h->PatternData.Patterns.empty() ? &h->PatternData.Patterns.back() : nullptr;
  }
  void FinishSpline() {
    if (edge != edSpline) return;
    if (Tci2DBoundaryList* p = Path()) {
      auto* e = p->Add(std::make_unique<Tci2DSpline>());
      e->SetDegree(uint8_t(std::clamp(sDegree, 1, 25)));
      e->SetRational(sRational);
      e->SetPeriodic(sPeriodic);
      // An edge given by its fit points alone: the cubic through them
      // (chord-length knots, no bending at the ends), as a DWG's fit
      // spline is read.
      if (sControls.empty() && sFit.size() >= 2) {
        std::vector<double> knots;
        std::vector<TFPoint> control;
        if (FitPointsToControlPoints(sFit, knots, control)) {
          sControls = std::move(control);
          sKnots = std::move(knots);
          sRational = false;
          sWeights.clear();
          e->SetDegree(3);
          e->SetRational(false);
        }
      }
      for (const TFPoint& c : sControls) e->AddControl({c.X, c.Y});
      for (const TFPoint& f : sFit) e->AddFitPoint({f.X, f.Y});
      for (double k : sKnots) e->AddKnot(k);
      for (double w : sWeights) e->AddWeight(w);
      if (sTangents) e->SetTangents({points[2].X, points[2].Y}, {points[3].X, points[3].Y});
    }
    sTangents = false;
    sControls.clear();
    sFit.clear();
    sKnots.clear();
    sWeights.clear();
    sDegree = 3;
    sRational = sPeriodic = false;
    edge = edNone;
  }
  // An index colour (63): an MPolygon's fill colour, else the next gradient
  // colour.
  void IndexColor(int value) {
    if (auto* m = dynamic_cast<TciCADMPolygon*>(entity)) {
      m->FillColor = MakeColorCAD(acIndexColor, uint32_t(value));
    } else {
      GradientColor(MakeColorCAD(acIndexColor, uint32_t(value)), uint8_t(rgbColors + indexColors));
      if (indexColors < 255) ++indexColors;
    }
  }
  // The polygon keeps two colours; later slots are read and dropped.
  void GradientColor(const TciColorCAD& c, int slot) {
    if (slot > 1) return;
    if (auto* g = dynamic_cast<TciCADGradientPolygon*>(entity)) g->SetGradientColorCAD(uint8_t(slot), c);
  }
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    TciCADCurvePolygon* poly = Poly();
    if (!poly) return;
    const int c = R().Code();
    Tci2DBoundaryList* p = Path();
    auto* line = Edge<Tci2DLine>();
    auto* arc = Edge<Tci2DArc>();  // an elliptic arc too
    auto* ellipse = Edge<Tci2DEllipse>();
    auto* polyline = Edge<Tci2DPolyline>();
    switch (c) {
      case 10:
      case 20:
      case 30:
        if (pathCount == 0) {
          elevationPoint = points[0];
        } else if (p) {
          const bool x = c == 10;
          if (polyline && c != 30) {
            if (x) polyline->AddVertex({points[0].X, 0});
            else if (TF2DPoint* v = polyline->GetLastVertex()) v->Y = points[0].Y;
          } else if (line) {
            line->StartPoint = {points[0].X, points[0].Y};
          } else if (arc) {
            arc->CenterPoint = {points[0].X, points[0].Y};
          } else if (edge == edSpline && c != 30) {
            if (x) sControls.push_back({points[0].X, 0, 0});
            else if (!sControls.empty()) sControls.back().Y = points[0].Y;
          }
        }
        break;
      case 11:
      case 21:
        if (IsMPolygon()) break;
        if (line) line->EndPoint = {points[1].X, points[1].Y};
        else if (ellipse) ellipse->MajorPoint = {points[1].X, points[1].Y};
        else if (edge == edSpline && p) {
          if (c == 11) sFit.push_back({points[1].X, 0, 0});
          else if (!sFit.empty()) sFit.back().Y = points[1].Y;
        }
        break;
      case 12:
      case 22:
      case 13:
      case 23:
        if (edge == edSpline) sTangents = true;
        break;
      case 40:
        if (arc) arc->Radius = Real(40);  // an elliptic arc's axis ratio
        else if (edge == edSpline && p) sKnots.push_back(Real(40));
        break;
      case 41:
        if (TciCADHatch* h = Hatch()) h->PatternData.PatternScale = Real(41);
        break;
      case 42:
        if (polyline && polyline->GetVertexesCount() > 0) {
          // The bulge of the last vertex read.
          const int last = polyline->GetVertexesCount() - 1;
          if (polyline->GetBulgesCount() > last) polyline->SetBulge(last, Real(42));
          else polyline->AddBulge(Real(42));
        } else if (edge == edSpline && p) sWeights.push_back(Real(42));
        break;
      case 43:
      case 44:
        if (TciHatchPatternData* d = LastPattern()) (c == 43 ? d->BasePoint.X : d->BasePoint.Y) = Real(c);
        break;
      case 45:
      case 46:
        if (TciHatchPatternData* d = LastPattern()) (c == 45 ? d->Offset.X : d->Offset.Y) = Real(c);
        break;
      case 49:
        if (TciHatchPatternData* d = LastPattern(); d && d->Dashed) d->Lines.push_back(Real(49));
        break;
      case 50:
      case 51:
        if (arc) (c == 50 ? arc->StartParam : arc->EndParam) = Real(c);
        break;
      case 52:
        if (TciCADHatch* h = Hatch()) h->PatternData.PatternAngle = Real(52);
        break;
      case 53:
        if (TciCADHatch* h = Hatch()) {
          TciHatchPatternData d;
          d.LineAngle = Real(53);
          h->PatternData.Patterns.push_back(d);
        }
        break;
      case 63:
        IndexColor(Int(63));
        break;
      case 72: {
        FinishSpline();
        if (!p) {
          poly->AddBoundaryList(uint32_t(pathFlags));
          path = poly->GetBoundaryDataCount() - 1;
          p = Path();
        }
        if (IsMPolygon() || (pathFlags & 2)) {
          // A polyline path is one edge; its 72 is its bulge flag. An
          // MPolygon's paths are always closed: its 73 (written before the
          // 72, often 0) is not read.
          if (edge != edPoly) {
            auto* added = p->Add(std::make_unique<Tci2DPolyline>());
            if (IsMPolygon()) added->SetClosed(true);
          }
          edge = edPoly;
          break;
        }
        splineFit = -2;
        edge = edNone;
        const int kind = R().GetInt();
        if (kind >= 1 && kind <= 3) {
          if (kind == 1) p->Add(std::make_unique<Tci2DLine>());
          else if (kind == 2) p->Add(std::make_unique<Tci2DArc>());
          else p->Add(std::make_unique<Tci2DEllipse>());
          edge = TEdge(kind);
        } else if (kind == 4) {
          edge = edSpline;
          points[2] = points[3] = TFPoint{};  // its end tangents, when it has them
          if (R().Converter()->HeadVars.Version >= acR2010) splineFit = -1;
        }
        break;
      }
      case 73:
        if (IsMPolygon()) break;
        if (polyline) polyline->SetClosed(Int(73) != 0);
        else if (arc) arc->SetCounterClockWise(Int(73) == 1);
        else if (edge == edSpline) sRational = Int(73) == 1;
        break;
      case 74:
        if (edge == edSpline) sPeriodic = Int(74) == 1;
        break;
      case 79:
        if (TciHatchPatternData* d = LastPattern()) {
          d->DashCount = Int(79);
          d->Dashed = d->DashCount > 0;
        }
        break;
      case 91:
        pathCount = R().GetInt();
        break;
      case 92:
        FinishSpline();
        pathFlags = R().GetInt();
        path = -1;
        edge = edNone;
        break;
      case 94:
        // A spline edge's degree; anywhere else an index colour as 63.
        if (edge == edSpline && !IsMPolygon()) sDegree = R().GetInt();
        else IndexColor(R().GetInt());
        break;
      case 97:
        if (splineFit == -1) {
          splineFit = R().GetInt();
        } else {
          FinishSpline();
          path = -1;
          edge = edNone;
        }
        break;
      case 421:
        // An MPolygon's true fill colour follows its 63, before the
        // gradient's data.
        if (auto* m = dynamic_cast<TciCADMPolygon*>(entity); m && !gradientData) {
          m->FillColor = MakeColorCAD(acRGBColor, BGRToRGB(uint32_t(R().GetInt())));
          break;
        }
        GradientColor(MakeColorCAD(acRGBColor, BGRToRGB(uint32_t(R().GetInt()))), rgbColors);
        if (rgbColors < 255) ++rgbColors;
        break;
      case 450:
        gradientOff = R().GetInt() == 0;
        gradientData = true;
        break;
      case 460:
        if (auto* g = dynamic_cast<TciCADGradientPolygon*>(entity))
          g->SetGradientAngle(R().GetFloat() * 57.29577951308232);
        break;
      case 461:
        // A gradient moved off its centre; a shift of a millionth or less is
        // none (writers leave such dust where they mean 0).
        if (auto* g = dynamic_cast<TciCADGradientPolygon*>(entity))
          g->Unshifted = std::fabs(R().GetFloat()) < 0.000001;
        break;
      case 470:
        if (auto* g = dynamic_cast<TciCADGradientPolygon*>(entity))
          g->SetGradientName(gradientOff ? std::string() : R().GetString());
        break;
      default:
        break;
    }
  }
  void Commit() override {
    FinishSpline();
    TdxfEntity::Commit();
    TciCADCurvePolygon* poly = Poly();
    if (!poly) return;
    poly->SetElevation(elevationPoint);
    poly->SetExtrusion(extrusion);
    if (auto* m = dynamic_cast<TciCADMPolygon*>(entity)) {
      m->Offset = {points[1].X, points[1].Y};
      m->SetHatchName(Trim(strings[2]));
      m->SetSolidFill(Int(71) & 1);
      return;
    }
    TciCADHatch* h = Hatch();
    if (!h) return;
    h->SetHatchName(Trim(strings[2]));
    if ((Int(70) & 1) == 0) return;
    // A solid fill: a curve polygon takes the hatch's place.
    auto* solid = new TciCADCurvePolygon;
    solid->SetHandle(h->GetHandle());
    solid->AssignCommonProperties(*h);
    solid->SetElevation(elevationPoint);
    solid->SetExtrusion(extrusion);
    // The paths move over rather than being copied.
    std::swap(solid->BoundaryData()->Boundaries, h->BoundaryData()->Boundaries);
    solid->Unshifted = h->Unshifted;
    solid->SetGradientAngle(h->GetGradientAngle());
    solid->SetGradientColorCAD(0, h->GetGradientColorCAD(0));
    solid->SetGradientColorCAD(1, h->GetGradientColorCAD(1));
    if (!gradientOff && h->GetGradientType() != gtNone) solid->SetGradientName(h->GetGradientName());
    delete entity;
    entity = solid;
  }
};

// The makers the table of object names takes.
template std::unique_ptr<TdxfObject> Make<TdxfHatch>();

}  // namespace dxf
}  // namespace cadlib
