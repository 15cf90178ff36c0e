#include "cadlib/model/ci_wipeouts.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_properties.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {

const TClassInfo kWipeout{"TciCADWipeout", TciCADBasePolyline::StaticClass()};

TFPoint Along(const TFPoint& p, const TFPoint& u, double a, const TFPoint& v, double b) {
  return {p.X + u.X * a + v.X * b, p.Y + u.Y * a + v.Y * b, p.Z + u.Z * a + v.Z * b};
}

}  // namespace

TClass TciCADWipeout::StaticClass() { return &kWipeout; }

std::vector<TFPoint> ClipOutline(const TFPoint& point, const TFPoint& u, const TFPoint& v, double height,
                                 uint8_t kind, const std::vector<TF2DPoint>& clip) {
  // Pixel centres; rows are counted from the top.
  auto at = [&](const TF2DPoint& c) { return Along(point, u, c.X + 0.5, v, height - 0.5 - c.Y); };
  if (kind != 1) {
    std::vector<TFPoint> out;
    out.reserve(clip.size());
    for (const TF2DPoint& c : clip) out.push_back(at(c));
    return out;
  }
  // Two opposite corners; one alone makes no rectangle.
  if (clip.size() < 2) return {};
  const TF2DPoint &a = clip[0], &b = clip[1];
  return {at(a), at({b.X, a.Y}), at(b), at({a.X, b.Y})};
}

void TciCADWipeout::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  if (!layer_.Get() && conv) SetLayer(conv->LayerByName("0"));
  PolyPoints = ClipOutline(Point, UVector, VVector, Size.Y, ClipType, ClipVertices);
}

std::vector<TFPoint> TciCADWipeout::Area() const {
  if (PolyPoints.size() >= 3) return PolyPoints;
  return {Point, GetPoint1(), GetPoint3(), GetPoint2()};
}

double TciCADWipeout::GetWidth() const { return std::hypot(UVector.X, UVector.Y) * Size.X; }
double TciCADWipeout::GetHeight() const { return std::hypot(VVector.X, VVector.Y) * Size.Y; }

TFPoint TciCADWipeout::GetPointInternal(double a, double b) const { return Along(Point, UVector, a, VVector, b); }

void TciCADWipeout::ChangeSizes(double f) {
  f = std::fabs(f);
  if (f == 0 || !std::isfinite(f)) return;
  UVector.X *= f;
  UVector.Y *= f;
  VVector.X *= f;
  VVector.Y *= f;
}

void TciCADWipeout::SetWidth(double w) {
  const double now = GetWidth();
  if (now != 0) ChangeSizes(w / now);
}

void TciCADWipeout::SetHeight(double h) {
  const double now = GetHeight();
  if (now != 0) ChangeSizes(h / now);
}

int TciCADWipeout::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciCADBasePolyline::ToXMLNode(node, modes);
  const bool help = IsXMLHelp(modes);
  node->AddAttribNV("UVector", PointText(UVector));
  node->AddAttribNV("VVector", PointText(VVector));
  node->AddAttribNV("Size", PointText(Size));
  node->AddAttribNV("Width", DoubleText(GetWidth()));
  node->AddAttribNV("Height", DoubleText(GetHeight()));
  n += 5;
  // The clip outline, which the drawing needs to show the same area.
  return n + ClipBoundaryToXML(node, help, ClipType, 0, ClippingOn, ClipVertices);
}

int ClipBoundaryToXML(TciNode* node, bool help, uint8_t kind, uint8_t madeKind, bool clippingOn,
                      const std::vector<TF2DPoint>& clip) {
  int n = 0;
  if (kind != madeKind || help) {
    node->AddAttribNV("Mode", std::to_string(kind));
    ++n;
  }
  if (clippingOn || help) {
    node->AddAttribNV("ClippingOn", clippingOn ? "True" : "False");
    ++n;
  }
  if (!clip.empty() || help) {
    TciNode* vs = node->AddChildNV("Vertexes", "");
    vs->AddAttribNV("Count", std::to_string(clip.size()));
    for (const TF2DPoint& p : clip) vs->AddChildNV("Vertex", "")->AddAttribNV("Point", PointText({p.X, p.Y, 0}));
    ++n;
  }
  return n;
}

int TciCADWipeout::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                               TciNode* report) {
  int r = TciCADBasePolyline::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  if (!isChild) {
    if (name == "UVector") return TextPoint(v, UVector) ? 0 : 1;
    if (name == "VVector") return TextPoint(v, VVector) ? 0 : 1;
    if (name == "Size") return TextPoint(v, Size) ? 0 : 1;
    if (name == "Width" || name == "Height") return 0;  // follow from the vectors and the size
  }
  return ClipBoundaryFromXML(name, node, isChild, report, ClipType, ClippingOn, ClipVertices);
}

int ClipBoundaryFromXML(const std::string& name, TciNodeSample* node, bool isChild, TciNode* report, uint8_t& kind,
                        bool& clippingOn, std::vector<TF2DPoint>& clip) {
  if (!isChild) {
    const std::string v = AttrText(node);
    if (name == "Mode") {
      char* end = nullptr;
      long k = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || k < 0 || k > 255) return 1;
      kind = uint8_t(k);
      return 0;
    }
    if (name == "ClippingOn") {
      if (SameText(v, "true") || v == "1") clippingOn = true;
      else if (SameText(v, "false") || v == "0") clippingOn = false;
      else return 1;
      return 0;
    }
    return -1;
  }
  if (name != "Vertexes") return -1;
  clip.clear();
  for (int i = 0; i < node->GetChildNodeCount(); ++i) {
    TciNodeSample* c = node->GetChildNode(i);
    if (!c || c->GetNodeType() != ntElement) continue;
    TciNodeSample* pa = SameText(c->GetName(), "Vertex") ? c->GetAttributeByName("Point") : nullptr;
    if (!pa) {
      TciListObject::AddErrorUnsupported(report, true, c);
      continue;
    }
    TFPoint p;
    if (!TextPoint(AttrText(pa), p)) return 1;
    clip.push_back({p.X, p.Y});
  }
  return 0;
}

void RegisterWipeoutClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciCADWipeout::StaticClass(), [] { return static_cast<TciObject*>(new TciCADWipeout); });
  });
}

}  // namespace cadlib
