#include "cadlib/model/ci_multilines.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {
const TClassInfo kMLineEntry{"TciMLineEntry", TciDXFObjectEntity::StaticClass()};
const TClassInfo kMLineStyle{"TciMLineStyle", TciDXFOwneredItem::StaticClass()};
const TClassInfo kMVertex{"TciMVertex", TciDXFEntity::StaticClass()};
const TClassInfo kMLine{"TciCADMLine", TciDXFInsert::StaticClass()};
}  // namespace

TClass TciMLineEntry::StaticClass() { return &kMLineEntry; }
TClass TciMLineStyle::StaticClass() { return &kMLineStyle; }
TClass TciMVertex::StaticClass() { return &kMVertex; }
TClass TciCADMLine::StaticClass() { return &kMLine; }

int TciMLineEntry::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFObjectEntity::ToXMLNode(node, modes);
  node->AddAttribNV("Offset", DoubleText(Offset));
  return n + 1;
}

int TciMLineEntry::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                               TciNode* report) {
  int r = TciDXFObjectEntity::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id != GetXMLId("Offset")) return -1;
  return TextDouble(AttrText(node), Offset) ? 0 : 1;
}

// ---- styles ----

TciMLineStyle::~TciMLineStyle() {
  NotifyReferences(this);
  Clear(true);
}

TciMLineEntry* TciMLineStyle::NewEntry(double offset, const TciColorCAD& color,
                                       TciDXFLineType* lineType) {
  auto* e = new TciMLineEntry;
  e->Offset = offset;
  e->SetColorCAD(color);
  e->SetLineType(lineType);
  InsertEntity(GetCount(), e);
  return e;
}

TciMLineEntry* TciMLineStyle::GetEntry(int i) const {
  return i >= 0 && i < int(entries_.size()) ? entries_[std::size_t(i)] : nullptr;
}

bool TciMLineStyle::InsertEntity(int index, TciDXFEntity* e) {
  auto* entry = dynamic_cast<TciMLineEntry*>(e);
  if (!entry || index < 0 || index > GetCount()) return false;
  entries_.insert(entries_.begin() + index, entry);
  entry->SetOwner(this);
  return true;
}

TciDXFEntity* TciMLineStyle::DeleteEntity(int i) {
  TciMLineEntry* e = GetEntry(i);
  if (e) entries_.erase(entries_.begin() + i);
  return e;
}

void TciMLineStyle::Clear(bool free) {
  if (free)
    for (TciMLineEntry* e : entries_) delete e;
  entries_.clear();
}

void TciMLineStyle::Invert() { std::reverse(entries_.begin(), entries_.end()); }

// ---- vertices ----

void TciMVertex::NewList() {
  Complete();
  params_.emplace_back();
}

void TciMVertex::Add(float v) {
  if (params_.empty()) params_.emplace_back();
  params_.back().push_back(v);
}

void TciMVertex::Complete() {
  if (params_.empty()) return;
  while (params_.back().size() < 2) params_.back().push_back(0);
}

int TciMVertex::GetPCount(int list) const {
  return list >= 0 && list < GetParamsCount() ? int(params_[std::size_t(list)].size()) : 0;
}

float TciMVertex::GetParam(int list, int i) const {
  return i >= 0 && i < GetPCount(list) ? params_[std::size_t(list)][std::size_t(i)] : 0.0f;
}

void TciMVertex::SetParam(int list, int i, float v) {
  if (i >= 0 && i < GetPCount(list)) params_[std::size_t(list)][std::size_t(i)] = v;
}

// ---- multilines ----

TciCADMLine::TciCADMLine() : block_(std::make_unique<TciDXFBlock>()) {
  SetLineTypeScale(1);
  SetBlock(block_.get());
}

TciCADMLine::~TciCADMLine() {
  if (style_) style_->RemoveReference(this);
  Clear(true);
}

void TciCADMLine::SetStyle(TciMLineStyle* s) {
  if (s == style_) return;
  if (style_) style_->RemoveReference(this);
  style_ = s;
  if (s) s->AddReference(this);
}

TciDXFEntity* TciCADMLine::GetEntity(int i) const { return GetItem(i); }

TciMVertex* TciCADMLine::GetItem(int i) const {
  return i >= 0 && i < int(vertices_.size()) ? vertices_[std::size_t(i)] : nullptr;
}

bool TciCADMLine::InsertEntity(int index, TciDXFEntity* e) {
  auto* v = dynamic_cast<TciMVertex*>(e);
  if (!v || index < 0 || index > GetCount()) return false;
  vertices_.insert(vertices_.begin() + index, v);
  return true;
}

TciDXFEntity* TciCADMLine::DeleteEntity(int i) {
  TciMVertex* v = GetItem(i);
  if (v) vertices_.erase(vertices_.begin() + i);
  return v;
}

void TciCADMLine::Clear(bool free) {
  if (free)
    for (TciMVertex* v : vertices_) delete v;
  vertices_.clear();
}

void TciCADMLine::RemoveReferenceNotification(TciDXFEntity* e) {
  if (e == style_) style_ = nullptr;
}

void TciCADMLine::Link(TciDXFConverter* conv) {
  TciDXFObjectEntity::Link(conv);
  if (style_ || styleName_.empty() || !conv) return;
  TciDXFEntity* styles = conv->Objects()->FindEntByName("MLINESTYLES");
  if (auto* s = styles ? dynamic_cast<TciMLineStyle*>(styles->FindEntByName(styleName_)) : nullptr)
    SetStyle(s);
  styleName_.clear();
}

void TciCADMLine::LoadedInternal(TciDXFConverter* conv) {
  if (!style_) return;
  if (!ltype_.Get() && conv) SetLineType(conv->LTypeByName("BYBLOCK"));
  color_ = MakeColorCAD(acIndexColor, 0);
  TciDXFBlock* b = block_.get();
  b->SetConverter(conv);
  b->Clear(true);
  // The pieces of each element, walked vertex by vertex over the lists the
  // vertices give (so the work follows the file's values, not elements
  // times vertices: a style of many elements shared by many multilines
  // would otherwise make millions of empty polylines), then added in the
  // order of the elements.
  std::map<int, std::vector<TciDXFPolyline*>> pieces;
  std::map<int, TciDXFPolyline*> open;
  auto piece = [&](int k) {
    TciDXFPolyline*& cur = open[k];
    if (cur) return cur;
    const TciMLineEntry* entry = style_->GetEntry(k);
    cur = new TciDXFPolyline;
    cur->SetColorCAD(entry->GetColorCAD());
    cur->SetLineType(entry->GetLineType());
    cur->SetLayer(layer_.Get());
    cur->SetExtrusion(GetExtrusion());
    cur->SetLineTypeScale(ltscale_);
    cur->SetLineWeight(weight_);
    cur->SetFlags((GetClosed() ? plClosed : 0) | plLineGen | pl3DPolyline);
    pieces[k].push_back(cur);
    return cur;
  };
  const int elements = style_->GetCount();
  for (const TciMVertex* v : vertices_) {
    const int lists = std::min(v->GetParamsCount(), elements);
    for (int k = 0; k < lists; ++k) {
      const int n = v->GetPCount(k) - 1;
      const TFPoint p0{v->Point.X + v->GetParam(k, 0) * v->Miter.X, v->Point.Y + v->GetParam(k, 0) * v->Miter.Y,
                       v->Point.Z + v->GetParam(k, 0) * v->Miter.Z};
      for (int i = 1; i <= n; ++i) {
        const double d = v->GetParam(k, i);
        piece(k)->AddVertex({p0.X + d * v->Direction.X, p0.Y + d * v->Direction.Y, p0.Z + d * v->Direction.Z});
        if (i != n && i % 2 == 0) open[k] = nullptr;  // a break: the element goes on in a new piece
      }
    }
  }
  for (auto& [k, list] : pieces)
    for (TciDXFPolyline* p : list) {
      b->AddEntity(p);
      p->Loaded(conv);
    }
  if (style_->GetFill()) {
    auto* fill = new TciCADPolyPolygon;
    fill->SetColorCAD(style_->FillColor);
    fill->SetLayer(layer_.Get());
    TF2DPointList* loop = fill->AddPolygon();
    std::vector<TF2DPoint> low;
    for (const TciMVertex* v : vertices_) {
      if (v->GetParamsCount() == 0) continue;
      float mx = v->GetParam(0, 0), mn = mx;
      for (int k = 1; k < v->GetParamsCount(); ++k) {
        mx = std::max(mx, v->GetParam(k, 0));
        mn = std::min(mn, v->GetParam(k, 0));
      }
      loop->Add(TF2DPoint{v->Point.X + mx * v->Miter.X, v->Point.Y + mx * v->Miter.Y});
      low.push_back(TF2DPoint{v->Point.X + mn * v->Miter.X, v->Point.Y + mn * v->Miter.Y});
    }
    for (auto it = low.rbegin(); it != low.rend(); ++it) loop->Add(*it);
    b->InsertEntity(0, fill);
    fill->Loaded(conv);
  }
  TciDXFInsert::LoadedInternal(conv);
}

int TciCADMLine::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFInsert::ToXMLNode(node, modes);
  const bool help = modes & xmCallHelp;
  node->AddAttribNV("Justify", std::to_string(Justify));
  node->AddAttribNV("StyleName", help ? std::string() : style_ ? style_->GetName() : styleName_);
  node->AddAttribNV("ScaleFactor", DoubleText(ScaleFactor));
  node->AddAttribNV("StartPoint", PointText(StartPoint));
  node->AddAttribNV("MLineFlags", std::to_string(mflags_));
  return n + 5;
}

void TciCADMLine::ToXMLSubEntities(TciNode* node, uint32_t modes) {
  // The path: one "Vertex" per vertex with its point, segment direction
  // and miter, and one "Params" per style element (its numbers).
  if (vertices_.empty() && !(modes & xmCallHelp)) return;
  TciNode* list = node->AddChildNV("Vertexes", "");
  for (const TciMVertex* v : vertices_) {
    TciNode* item = list->AddChildNV("Vertex", "");
    item->AddAttribNV("Point", PointText(v->Point));
    item->AddAttribNV("Direction", PointText(v->Direction));
    item->AddAttribNV("Miter", PointText(v->Miter));
    for (int k = 0; k < v->GetParamsCount(); ++k) {
      std::string values;
      for (int i = 0; i < v->GetPCount(k); ++i)
        values += (i ? ", " : "") + DoubleText(double(v->GetParam(k, i)));
      item->AddChildNV("Params", values);
    }
  }
}

namespace {

/// One vertex of the "Vertexes" list; null for one that does not read.
std::unique_ptr<TciMVertex> ReadVertex(TciNodeSample* node) {
  auto v = std::make_unique<TciMVertex>();
  for (int i = 0; i < node->GetAttributeNodesCount(); ++i) {
    TciNodeSample* a = node->GetAttribNode(i);
    const std::string name = a->GetName();
    TFPoint* p = name == "Point" ? &v->Point : name == "Direction" ? &v->Direction : name == "Miter" ? &v->Miter : nullptr;
    if (!p || !TextPoint(AttrText(a), *p)) return nullptr;
  }
  for (int i = 0; i < node->GetChildNodeCount(); ++i) {
    TciNodeSample* c = node->GetChildNode(i);
    if (c->GetNodeType() != ntElement) continue;
    if (c->GetName() != "Params") return nullptr;
    std::vector<double> numbers;
    if (!TextDoubleList(AttrText(c), numbers)) return nullptr;
    std::vector<float> values;
    values.reserve(numbers.size());
    for (double d : numbers) values.push_back(float(d));
    v->AppendList(std::move(values));
  }
  return v;
}

}  // namespace

int TciCADMLine::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                             TciNode* report) {
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  // The block is the multiline's own: a name read back does not replace it.
  if (name == "BlockName") return 0;
  int r = TciDXFInsert::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  char* end = nullptr;
  if (name == "Justify") {
    long j = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || j < 0 || j > 255) return 1;
    Justify = uint8_t(j);
    return 0;
  }
  if (name == "MLineFlags") {
    long f = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || f < INT32_MIN || f > INT32_MAX) return 1;
    mflags_ = int32_t(f);
    return 0;
  }
  if (name == "StyleName") {
    SetStyle(nullptr);
    styleName_ = v;
    return 0;
  }
  if (name == "ScaleFactor") return TextDouble(v, ScaleFactor) ? 0 : 1;
  if (name == "StartPoint") return TextPoint(v, StartPoint) ? 0 : 1;
  if (name == "Vertexes" && isChild) {
    std::vector<std::unique_ptr<TciMVertex>> read;
    for (int i = 0; i < node->GetChildNodeCount(); ++i) {
      TciNodeSample* c = node->GetChildNode(i);
      if (c->GetNodeType() != ntElement) continue;
      std::unique_ptr<TciMVertex> vertex = c->GetName() == "Vertex" ? ReadVertex(c) : nullptr;
      if (!vertex) return 1;
      read.push_back(std::move(vertex));
    }
    Clear(true);
    for (auto& vertex : read) vertices_.push_back(vertex.release());
    return 0;
  }
  return -1;
}

int TciMLineStyle::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFOwneredItem::ToXMLNode(node, modes);
  node->AddAttribNV("FillColor", ColorToText(FillColor));
  return n + 1;
}

int TciMLineStyle::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                               TciNode* report) {
  int r = TciDXFOwneredItem::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id != GetXMLId("FillColor")) return -1;
  return TextToColor(AttrText(node), FillColor) ? 0 : 1;
}

void RegisterMultilineClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciMLineStyle::StaticClass(), [] { return static_cast<TciObject*>(new TciMLineStyle); });
    AddClass(TciMLineEntry::StaticClass(), [] { return static_cast<TciObject*>(new TciMLineEntry); });
    AddClass(TciCADMLine::StaticClass(), [] { return static_cast<TciObject*>(new TciCADMLine); });
  });
}

}  // namespace cadlib
