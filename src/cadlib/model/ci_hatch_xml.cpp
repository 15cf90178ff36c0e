// The XML form of the filled areas: polygons with their loops, gradients,
// boundary paths and their edges, hatch patterns and MPolygons.
#include <cstdlib>
#include <mutex>

#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_properties.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {

std::string BoolText(bool b) { return b ? "True" : "False"; }
bool TextBool(const std::string& s, bool& b) {
  if (SameText(s, "true") || s == "1") return b = true, true;
  if (SameText(s, "false") || s == "0") return b = false, true;
  return false;
}
bool TextInt(const std::string& s, long lo, long hi, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && !*end && v >= lo && v <= hi;
}
std::string Point2Text(const TF2DPoint& p) { return PointText({p.X, p.Y, 0}); }
bool TextPoint2(const std::string& s, TF2DPoint& p) {
  TFPoint q;
  if (!TextPoint(s, q)) return false;
  p = {q.X, q.Y};
  return true;
}
bool IsElement(TciNodeSample* n) { return n && n->GetNodeType() == ntElement; }

// Reading one element's attributes and children: each is handed to the
// handler by name; false from it is a malformed value, true handled, and a
// name it does not know is reported as unsupported.
enum TItem { itHandled, itBad, itUnknown };
template <class F>
bool ReadItems(TciNodeSample* node, TciNode* report, F&& handle) {
  for (int i = 0; i < node->GetAttributeNodesCount(); ++i) {
    TciNodeSample* a = node->GetAttribNode(i);
    TItem r = handle(a->GetName(), a, false);
    if (r == itBad) return false;
    if (r == itUnknown) TciListObject::AddErrorUnsupported(report, false, a);
  }
  for (int i = 0; i < node->GetChildNodeCount(); ++i) {
    TciNodeSample* c = node->GetChildNode(i);
    if (!IsElement(c)) continue;
    TItem r = handle(c->GetName(), c, true);
    if (r == itBad) return false;
    if (r == itUnknown) TciListObject::AddErrorUnsupported(report, true, c);
  }
  return true;
}
TItem Ok(bool good) { return good ? itHandled : itBad; }

// A list as the typed lists write it: its type, count and the values
// joined by "|"; items as child elements (their first attribute) are
// read too.
void ListToXML(TciNode* parent, const std::string& name, const char* type, const std::vector<std::string>& values,
               bool evenEmpty) {
  if (values.empty() && !evenEmpty) return;
  TciNode* n = parent->AddChildNV(name, "");
  n->AddAttribNV("Type", type);
  n->AddAttribNV("Count", std::to_string(values.size()));
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) joined += (i ? "|" : "") + values[i];
  n->AddAttribNV("Values", joined);
}
template <class F>
bool ListFromXML(TciNodeSample* node, F&& item) {
  TciNodeSample* values = node->GetAttributeByName("Values");
  if (values) {
    const std::string text = AttrText(values);
    std::size_t start = 0;
    while (!text.empty()) {
      std::size_t bar = text.find('|', start);
      if (!item(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start))) return false;
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  for (int i = 0; i < node->GetChildNodeCount(); ++i) {
    TciNodeSample* c = node->GetChildNode(i);
    if (IsElement(c) && c->GetAttributeNodesCount() > 0 && !item(AttrText(c->GetAttribNode(0)))) return false;
  }
  return true;
}
bool PointsFromXML(TciNodeSample* node, std::vector<TF2DPoint>& out) {
  out.clear();
  return ListFromXML(node, [&](const std::string& s) {
    TF2DPoint p;
    if (!TextPoint2(s, p)) return false;
    out.push_back(p);
    return true;
  });
}
bool DoublesFromXML(TciNodeSample* node, std::vector<double>& out) {
  out.clear();
  return ListFromXML(node, [&](const std::string& s) {
    double v;
    if (!TextDouble(s, v)) return false;
    out.push_back(v);
    return true;
  });
}
std::vector<std::string> DoubleTexts(const std::vector<double>& values) {
  std::vector<std::string> v;
  for (double d : values) v.push_back(DoubleText(d));
  return v;
}

// ---- edges ----

// One edge's element: each attribute and child by its XML name.
bool EdgeFromXML(Tci2DCurve& edge, TciNodeSample* node, TciNode* report) {
  return ReadItems(node, report, [&](const std::string& name, TciNodeSample* n, bool child) {
    const TciXMLType t = GetXMLType(name);
    if (t.Id == xmlUndefined || t.Id == xmlClassId) return itUnknown;
    const int r = edge.FromXMLNode(t, n, child, report);
    return r == -1 ? itUnknown : r == 1 ? itBad : itHandled;
  });
}

bool VertexesFromXML(TciNodeSample* node, std::vector<TF2DPoint>& points, std::vector<double>* bulges,
                     TciNode* report) {
  points.clear();
  if (bulges) bulges->clear();
  return ReadItems(node, report, [&](const std::string& name, TciNodeSample* n, bool child) {
    if (!child) return SameText(name, "Count") ? itHandled : itUnknown;
    if (!SameText(name, "Vertex")) return itUnknown;
    bool read = ReadItems(n, report, [&](const std::string& an, TciNodeSample* a, bool achild) {
      if (achild) return itUnknown;
      const std::string v = AttrText(a);
      if (SameText(an, "Point")) {
        TF2DPoint p;
        if (!TextPoint2(v, p)) return itBad;
        points.push_back(p);
        if (bulges) bulges->push_back(0);
        return itHandled;
      }
      if (bulges && SameText(an, "Bulge")) {
        double b;
        if (!TextDouble(v, b) || bulges->empty()) return itBad;
        bulges->back() = b;
        return itHandled;
      }
      return itUnknown;
    });
    return Ok(read);
  });
}

// ---- boundary paths ----

// One path's element: its "Flags" and an element per edge, each read
// into the edge class registered under its name.
bool BoundaryFromXML(TciNodeSample* node, Tci2DBoundaryList& path, TciNode* report) {
  return ReadItems(node, report, [&](const std::string& en, TciNodeSample* e, bool echild) {
    if (!echild) {
      if (!SameText(en, "Flags")) return itUnknown;
      long f;
      if (!TextInt(AttrText(e), 0, 0x7FFFFFFF, f)) return itBad;
      path.Flags = uint32_t(f);
      return itHandled;
    }
    const TClass cls = GetClassByXMLName(en);
    const TciObjectFactory make = cls && IsClass(cls, Tci2DCurve::StaticClass()) ? GetClassFactory(cls) : nullptr;
    if (!make) return itUnknown;
    std::unique_ptr<TciObject> made(make());
    auto* edge = dynamic_cast<Tci2DCurve*>(made.get());
    if (!edge) return itUnknown;
    made.release();
    Tci2DCurve* added = path.Add(std::unique_ptr<Tci2DCurve>(edge));
    // An arc without "Clockwise" runs counter-clockwise.
    if (auto* arc = dynamic_cast<Tci2DArc*>(added)) arc->SetCounterClockWise(true);
    return Ok(EdgeFromXML(*added, e, report));
  });
}

// ---- pattern ----

void PatternToXML(TciNode* node, const TciCADHatchPatternData& d) {
  TciNode* all = node->AddChildNV("Pattrens", "");
  all->AddAttribNV("Name", d.Name);
  all->AddAttribNV("Angle", DoubleText(d.PatternAngle));
  all->AddAttribNV("Scale", DoubleText(d.PatternScale));
  for (const TciHatchPatternData& r : d.Patterns) {
    TciNode* n = all->AddChildNV("Pattren", "");
    n->AddAttribNV("LineAngle", DoubleText(r.LineAngle));
    n->AddAttribNV("BasePoint", PointText(r.BasePoint));
    n->AddAttribNV("Offset", PointText(r.Offset));
    n->AddAttribNV("IsSolid", BoolText(r.Dashed));
    n->AddAttribNV("Count", std::to_string(r.DashCount));
    if (r.Lines.empty()) continue;
    TciNode* lines = n->AddChildNV("Lines", "");
    lines->AddAttribNV("Count", std::to_string(r.Lines.size()));
    for (double v : r.Lines) lines->AddChildNV("Dash", "")->AddAttribNV("Value", DoubleText(v));
  }
}

bool PatternFromXML(TciNodeSample* node, TciCADHatchPatternData& d, TciNode* report) {
  d.ClearPatterns();
  return ReadItems(node, report, [&](const std::string& name, TciNodeSample* n, bool child) {
    const std::string v = AttrText(n);
    if (!child) {
      if (SameText(name, "Name")) return d.Name = v, itHandled;
      if (SameText(name, "Angle")) return Ok(TextDouble(v, d.PatternAngle));
      if (SameText(name, "Scale")) return Ok(TextDouble(v, d.PatternScale));
      return itUnknown;
    }
    if (!SameText(name, "Pattren")) return itUnknown;
    d.Patterns.emplace_back();
    TciHatchPatternData& r = d.Patterns.back();
    bool read = ReadItems(n, report, [&](const std::string& rn, TciNodeSample* a, bool rchild) {
      const std::string rv = AttrText(a);
      if (rchild) {
        if (!SameText(rn, "Lines")) return itUnknown;
        r.Lines.clear();
        for (int i = 0; i < a->GetChildNodeCount(); ++i) {
          TciNodeSample* c = a->GetChildNode(i);
          if (!IsElement(c) || c->GetAttributeNodesCount() == 0 || !SameText(c->GetName(), "Dash")) continue;
          double dash;
          if (!TextDouble(AttrText(c->GetAttribNode(0)), dash)) return itBad;
          r.Lines.push_back(dash);
        }
        return itHandled;
      }
      if (SameText(rn, "LineAngle")) return Ok(TextDouble(rv, r.LineAngle));
      if (SameText(rn, "BasePoint")) return Ok(TextPoint(rv, r.BasePoint));
      if (SameText(rn, "Offset")) return Ok(TextPoint(rv, r.Offset));
      if (SameText(rn, "IsSolid")) return Ok(TextBool(rv, r.Dashed));
      if (SameText(rn, "Count")) {
        long c;
        if (!TextInt(rv, 0, 0x7FFFFFFF, c)) return itBad;
        r.DashCount = int32_t(c);
        return itHandled;
      }
      return itUnknown;
    });
    return Ok(read);
  });
}

int Answer(bool good) { return good ? 0 : 1; }

}  // namespace

// ---- edges ----

int Tci2DLine::ToXMLNode(TciNode* node, uint32_t /*modes*/) {
  node->AddAttribNV("StartPoint", Point2Text(StartPoint));
  node->AddAttribNV("EndPoint", Point2Text(EndPoint));
  return 2;
}

int Tci2DLine::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  int r = Tci2DCurve::FromXMLNode(type, node, isChild, report);
  if (r != -1 || isChild) return r;
  const std::string name = GetXMLIdName(type.Id);
  if (name == "StartPoint") return Answer(TextPoint2(AttrText(node), StartPoint));
  if (name == "EndPoint") return Answer(TextPoint2(AttrText(node), EndPoint));
  return -1;
}

int Tci2DArc::ToXMLNode(TciNode* node, uint32_t /*modes*/) {
  node->AddAttribNV("CenterPoint", Point2Text(CenterPoint));
  node->AddAttribNV("EndParam", DoubleText(EndParam));
  node->AddAttribNV("Radius", DoubleText(Radius));
  node->AddAttribNV("StartParam", DoubleText(StartParam));
  if (GetCounterClockWise()) return 4;
  // The direction: the angles of a clockwise arc are read negated.
  node->AddAttribNV("Clockwise", BoolText(true));
  return 5;
}

int Tci2DArc::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  int r = Tci2DPoints::FromXMLNode(type, node, isChild, report);
  if (r != -1 || isChild) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  if (name == "CenterPoint") return Answer(TextPoint2(v, CenterPoint));
  if (name == "EndParam") return Answer(TextDouble(v, EndParam));
  if (name == "Radius") return Answer(TextDouble(v, Radius));
  if (name == "StartParam") return Answer(TextDouble(v, StartParam));
  if (name == "Clockwise") {
    bool cw;
    if (!TextBool(v, cw)) return 1;
    SetCounterClockWise(!cw);
    return 0;
  }
  return -1;
}

int Tci2DEllipse::ToXMLNode(TciNode* node, uint32_t /*modes*/) {
  // The major axis before the direction, as the elements were written.
  node->AddAttribNV("CenterPoint", Point2Text(CenterPoint));
  node->AddAttribNV("EndParam", DoubleText(EndParam));
  node->AddAttribNV("Radius", DoubleText(Radius));
  node->AddAttribNV("StartParam", DoubleText(StartParam));
  node->AddAttribNV("MajorPoint", Point2Text(MajorPoint));
  if (GetCounterClockWise()) return 5;
  node->AddAttribNV("Clockwise", BoolText(true));
  return 6;
}

int Tci2DEllipse::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  int r = Tci2DArc::FromXMLNode(type, node, isChild, report);
  if (r != -1 || isChild) return r;
  if (GetXMLIdName(type.Id) == std::string("MajorPoint")) return Answer(TextPoint2(AttrText(node), MajorPoint));
  return -1;
}

int Tci2DPolyline::ToXMLNode(TciNode* node, uint32_t modes) {
  const bool help = modes & xmCallHelp;
  node->AddAttribNV("Closed", BoolText(GetClosed()));
  TciNode* vs = node->AddChildNV("Vertexes", "");
  vs->AddAttribNV("Count", std::to_string(vertices_.Count()));
  for (int i = 0; i < vertices_.Count(); ++i) {
    TciNode* v = vs->AddChildNV("Vertex", "");
    v->AddAttribNV("Point", Point2Text(vertices_.GetItem(i)));
    if (GetBulge(i) != 0 || help) v->AddAttribNV("Bulge", DoubleText(GetBulge(i)));
  }
  if (help && vertices_.Count() == 0) {
    TciNode* v = vs->AddChildNV("Vertex", "");
    v->AddAttribNV("Point", Point2Text({0, 0}));
    v->AddAttribNV("Bulge", DoubleText(0));
  }
  return 2;
}

int Tci2DPolyline::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  int r = Tci2DPoints::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id);
  if (!isChild && name == "Closed") {
    bool closed;
    if (!TextBool(AttrText(node), closed)) return 1;
    SetClosed(closed);
    return 0;
  }
  if (isChild && name == "Vertexes") {
    Clear();
    std::vector<TF2DPoint> points;
    std::vector<double> bulges;
    if (!VertexesFromXML(node, points, &bulges, report)) return 1;
    for (std::size_t i = 0; i < points.size(); ++i) {
      AddVertex(points[i]);
      if (bulges[i] != 0) AddBulge(bulges[i]);
    }
    return 0;
  }
  return -1;
}

int Tci2DSpline::ToXMLNode(TciNode* node, uint32_t modes) {
  const bool help = modes & xmCallHelp;
  node->AddAttribNV("Degree", std::to_string(GetDegree()));
  node->AddAttribNV("Periodic", BoolText(GetPeriodic()));
  node->AddAttribNV("Rational", BoolText(GetRational()));
  int n = 3;
  std::vector<std::string> controls, fit;
  for (int i = 0; i < controls_.Count(); ++i) controls.push_back(Point2Text(controls_.GetItem(i)));
  for (int i = 0; i < fit_.Count(); ++i) fit.push_back(Point2Text(fit_.GetItem(i)));
  ListToXML(node, "ControlPoints", "F2DPoint", controls, help);
  ListToXML(node, "KnotsPoints", "Double", DoubleTexts(knots_), help);
  ListToXML(node, "Weights", "Double", DoubleTexts(weights_), help);
  ListToXML(node, "FitPoints", "F2DPoint", fit, false);
  if (hasTangents_ || help) {
    node->AddAttribNV("StartTangentVector", Point2Text(startTangent_));
    node->AddAttribNV("EndTangentVector", Point2Text(endTangent_));
    n += 2;
  }
  return n;
}

int Tci2DSpline::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  int r = Tci2DPoints::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  if (!isChild) {
    bool b;
    if (name == "Degree") {
      long d;
      if (!TextInt(v, 1, 25, d)) return 1;
      SetDegree(uint8_t(d));
      return 0;
    }
    if (name == "Periodic") {
      if (!TextBool(v, b)) return 1;
      SetPeriodic(b);
      return 0;
    }
    if (name == "Rational") {
      if (!TextBool(v, b)) return 1;
      SetRational(b);
      return 0;
    }
    if (name == "StartTangentVector" || name == "EndTangentVector") {
      TF2DPoint t;
      if (!TextPoint2(v, t)) return 1;
      if (name == "StartTangentVector") SetTangents(t, endTangent_);
      else SetTangents(startTangent_, t);
      return 0;
    }
    return -1;
  }
  std::vector<TF2DPoint> points;
  if (name == "ControlPoints" || name == "FitPoints") {
    if (!PointsFromXML(node, points)) return 1;
    TF2DPointList& list = name == "ControlPoints" ? controls_ : fit_;
    list.SetCount(0);
    for (const TF2DPoint& p : points) list.Add(p);
    return 0;
  }
  if (name == "KnotsPoints") return Answer(DoublesFromXML(node, knots_));
  if (name == "Weights") return Answer(DoublesFromXML(node, weights_));
  return -1;
}

// ---- boundary data ----

int TciCADBoundaryData::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFEntity::ToXMLNode(node, modes);
  if (modes & xmCallHelp) {
    node->AddChildNV("Boundary", "");
    return n + 1;
  }
  for (const auto& p : Boundaries) {
    if (!p) continue;
    TciNode* b = node->AddChildNV("Boundary", "");
    b->AddAttribNV("Flags", std::to_string(p->Flags));
    for (int i = 0; i < p->GetCount(); ++i) p->GetItem(i)->ToXML(b, modes);
    ++n;
  }
  return n;
}

int TciCADBoundaryData::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                    TciNode* report) {
  int r = TciDXFEntity::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (!isChild || GetXMLIdName(type.Id) != std::string("Boundary")) return -1;
  return Answer(BoundaryFromXML(node, *AddBoundaryList(1), report));
}

// ---- polygons ----

int TciCADPolyPolygon::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFObjectEntity::ToXMLNode(node, modes);
  node->AddAttribNV("HatchName", GetHatchName());
  node->AddAttribNV("SolidFill", BoolText(GetSolidFill()));
  n += 2;
  if (HasBoundaries()) return n;
  // The loops stand for themselves: one "Vertexes" each.
  for (int i = 0; i < PolygonCount(); ++i) {
    TF2DPointList* p = Polygon(i);
    if (!p) continue;
    TciNode* vs = node->AddChildNV("Vertexes", "");
    vs->AddAttribNV("Count", std::to_string(p->Count()));
    for (int j = 0; j < p->Count(); ++j)
      vs->AddChildNV("Vertex", "")->AddAttribNV("Point", Point2Text(p->GetItem(j)));
    ++n;
  }
  return n;
}

int TciCADPolyPolygon::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                   TciNode* report) {
  int r = TciDXFObjectEntity::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id);
  if (name == "HatchName" && !isChild) return 0;  // follows from the pattern and the gradient
  if (name == "SolidFill" && !isChild) {
    bool b;
    if (!TextBool(AttrText(node), b)) return 1;
    SetSolidFill(b);
    return 0;
  }
  if (name == "Vertexes" && isChild) {
    std::vector<TF2DPoint> points;
    if (!VertexesFromXML(node, points, nullptr, report)) return 1;
    TF2DPointList* p = AddPolygon();
    for (const TF2DPoint& q : points) p->Add(q);
    return 0;
  }
  return -1;
}

int TciCADGradientPolygon::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciCADPolyPolygon::ToXMLNode(node, modes);
  const bool help = modes & xmCallHelp;
  const TciCADGradientPolygon fresh;
  if (kind_ != gtNone || help) {
    node->AddAttribNV("GradientName", GetGradientName());
    ++n;
  }
  if (angle_ != 0 || help) {
    node->AddAttribNV("Angle", DoubleText(angle_));
    ++n;
  }
  for (uint8_t i = 0; i < 2; ++i) {
    if (ColorToText(colors_[i]) == ColorToText(fresh.colors_[i]) && !help) continue;
    node->AddAttribNV(i == 0 ? "GradientColor1" : "GradientColor2", ColorToText(colors_[i]));
    ++n;
  }
  if (!Unshifted || help) {
    node->AddAttribNV("Unshifted", BoolText(Unshifted));
    ++n;
  }
  return n;
}

int TciCADGradientPolygon::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                       TciNode* report) {
  int r = TciCADPolyPolygon::FromXMLNode(type, node, isChild, report);
  if (r != -1 || isChild) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  if (name == "GradientName") {
    SetGradientName(v);
    return 0;
  }
  if (name == "Angle") {
    double a;
    if (!TextDouble(v, a)) return 1;
    SetGradientAngle(a);
    return 0;
  }
  if (name == "GradientColor1" || name == "GradientColor2") {
    TciColorCAD c;
    if (!TextToColor(v, c)) return 1;
    colors_[name == "GradientColor1" ? 0 : 1] = c;
    return 0;
  }
  if (name == "Unshifted") return Answer(TextBool(v, Unshifted));
  return -1;
}

int TciCADCurvePolygon::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciCADGradientPolygon::ToXMLNode(node, modes);
  node->AddAttribNV("Elevation", PointText(elevation_));
  node->AddAttribNV("Extrusion", PointText(extrusion_));
  node->AddAttribNV("Offset", PointText(GetOffset()));
  // Written only when there are paths, as earlier builds did: without
  // them the polygon writes its loops.
  if (HasBoundaries() || (modes & xmCallHelp)) BoundaryData()->ToXML(node, modes);
  return n + 4;
}

int TciCADCurvePolygon::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                    TciNode* report) {
  int r = TciCADGradientPolygon::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  TFPoint p;
  if (!isChild && name == "Elevation") {
    if (!TextPoint(v, p)) return 1;
    SetElevation(p);
    return 0;
  }
  if (!isChild && name == "Extrusion") {
    if (!TextPoint(v, p)) return 1;
    SetExtrusion(p);
    return 0;
  }
  if (!isChild && name == "Offset") {
    if (!TextPoint(v, p)) return 1;
    if (auto* m = dynamic_cast<TciCADMPolygon*>(this)) m->Offset = {p.X, p.Y};
    return 0;
  }
  if (isChild && name == "Boundaries") {
    ClearBoundaryData();
    return BoundaryData()->FromXML(static_cast<TciNode*>(node), report) == 0 ? 0 : 1;
  }
  return -1;
}

int TciCADHatch::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciCADCurvePolygon::ToXMLNode(node, modes);
  node->AddAttribNV("PatternAngle", DoubleText(PatternData.PatternAngle));
  node->AddAttribNV("PatternScale", DoubleText(PatternData.PatternScale));
  n += 2;
  // A simple fill style: its families are in the pattern, and it makes no
  // strokes.
  if (fill_ != fsCAD || (modes & xmCallHelp)) {
    node->AddAttribNV("Mode", std::to_string(int(fill_)));
    ++n;
  }
  if (!(modes & xmCallHelp)) {
    PatternToXML(node, PatternData);
    ++n;
  }
  return n;
}

int TciCADHatch::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                             TciNode* report) {
  int r = TciCADCurvePolygon::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  double d;
  if (!isChild && name == "PatternAngle") {
    if (!TextDouble(v, d)) return 1;
    SetPatternAngle(d);
    return 0;
  }
  if (!isChild && name == "PatternScale") {
    if (!TextDouble(v, d)) return 1;
    SetPatternScale(d);
    return 0;
  }
  if (!isChild && name == "Mode") {
    long m;
    if (!TextInt(v, fsSolid, fsCAD, m)) return 1;
    SetFillStyle(TciFillStyle(m));
    return 0;
  }
  if (isChild && name == "Pattrens") return Answer(PatternFromXML(node, PatternData, report));
  return -1;
}

int TciCADMPolygon::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciCADHatch::ToXMLNode(node, modes);
  node->AddAttribNV("FillColor", ColorToText(FillColor));
  return n + 1;
}

int TciCADMPolygon::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                TciNode* report) {
  int r = TciCADHatch::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (!isChild && type.Id == GetXMLId("FillColor")) return Answer(TextToColor(AttrText(node), FillColor));
  return -1;
}

void RegisterHatchClasses() {
  RegisterBoundaryCurveClasses();
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciCADPolyPolygon::StaticClass(), [] { return static_cast<TciObject*>(new TciCADPolyPolygon); });
    AddClass(TciCADGradientPolygon::StaticClass(),
             [] { return static_cast<TciObject*>(new TciCADGradientPolygon); });
    AddClass(TciCADCurvePolygon::StaticClass(), [] { return static_cast<TciObject*>(new TciCADCurvePolygon); });
    AddClass(TciCADHatch::StaticClass(), [] { return static_cast<TciObject*>(new TciCADHatch); });
    AddClass(TciCADMPolygon::StaticClass(), [] { return static_cast<TciObject*>(new TciCADMPolygon); });
  });
}

}  // namespace cadlib
