#include "cadlib/model/ci_proxy_graphics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {

const TClassInfo kProxy{"TciDXFProxy", TciDXFPenLine::StaticClass()};
const TClassInfo kSurface{"TciDXFSurface", &kProxy};

constexpr double kPi = 3.14159265358979323846;

// One stream's decoding state: the attributes in force, the fill switch and
// the stack of model transforms.
class TProxyDecoder {
 public:
  TProxyDecoder(std::vector<TciDXFEntity*>& entities, std::vector<TciProxyAttributes>& attributes,
                IProxyReader& r)
      : entities_(entities), attributes_(attributes), r_(r) {}

  void Run() {
    r_.Skip(4);  // the stream's size
    const int32_t count = r_.ReadInteger();
    for (int32_t i = 0; i < count; ++i) Record();
  }

 private:
  TFPoint Point() {
    TFPoint p;
    p.X = r_.ReadDouble();
    p.Y = r_.ReadDouble();
    p.Z = r_.ReadDouble();
    return p;
  }
  TFPoint Placed() {
    const TFPoint p = Point();
    return stack_.empty() ? p : FPointXMat(p, stack_.back().Matrix);
  }
  void Register(TciDXFEntity* e) {
    entities_.push_back(e);
    attributes_.push_back(current_);
  }
  std::unique_ptr<TciDXFPolyline> NewPolyline() {
    auto p = std::make_unique<TciDXFPolyline>();
    p->SetPolyline3D(true);
    return p;
  }
  // A line for two points, else a polyline of the points.
  void Polyline(int32_t n, bool closed) {
    if (n < 0) throw EProxyDataError("proxy graphics: bad point count");
    std::vector<TFPoint> pts;
    for (int32_t k = 0; k < n; ++k) pts.push_back(Placed());
    if (n == 2) {
      auto* l = new TciDXFLine;
      l->Point = pts[0];
      l->Point1 = pts[1];
      Register(l);
      return;
    }
    auto p = NewPolyline();
    for (const TFPoint& q : pts) p->AddVertex(q);
    p->SetClosed(closed);
    Register(p.release());
  }
  void Arc(const TFPoint& centre, double radius, const TFPoint& normal, const TFPoint& start, double sweep) {
    auto p = NewPolyline();
    if (ArcFromTwoVectors(p.get(), radius, sweep, centre, normal, start, GetNumberOfCircleParts()))
      Register(p.release());
  }
  void ThreePoints(bool full) {
    const TFPoint a = Placed(), b = Placed(), c = Placed();
    if (!full) r_.Skip(4);
    auto p = NewPolyline();
    if (CircleFromThreePoints(p.get(), a, b, c, GetNumberOfCircleParts(), full)) Register(p.release());
  }
  // The direction angle of (X, Y) in degrees, [0, 360); the zero vector
  // gives 270.
  static double Direction(const TFPoint& v) {
    if (v.X == 0 && v.Y == 0) return 270;
    if (v.Y == 0) return v.X > 0 ? 0 : 180;
    if (v.X == 0) return v.Y > 0 ? 90 : 270;
    double a = std::atan2(v.Y, v.X) * 180 / kPi;
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
    return double(float(a));
  }
  // 16-bit units up to a 0: ASCII as it is, others as "\U+XXXX".
  std::string Wide() {
    std::string s;
    for (;;) {
      const uint16_t u = uint16_t(r_.ReadSmallInt());
      if (u == 0) break;
      if (u >= 32 && u <= 126) {
        s += char(u);
      } else {
        char t[8];
        std::snprintf(t, sizeof t, "\\U+%04X", unsigned(u));
        s += t;
      }
    }
    return s;
  }
  std::string Bytes() {
    std::string s;
    for (char c; (c = char(r_.ReadByte())) != 0;) s += c;
    return s;
  }
  void Text(int type) {
    auto t = std::make_unique<TciDXFText>();
    t->Point = Placed();
    t->SetExtrusion(Point());
    t->Rotation = Direction(Point());
    if (type == 11) {
      std::string s = Bytes();
      const std::size_t counted = s.size() + 1;
      if (counted % 4) r_.Skip(int64_t(4 - counted % 4));
      const int32_t length = r_.ReadInteger();
      if (length >= 0 && std::size_t(length) < s.size()) s.resize(std::size_t(length));
      t->Text = s;
      r_.Skip(4);
    } else if (type == 38) {
      t->Text = Wide();
      r_.Skip(4);
      if (r_.ReadInteger() > 1) r_.Skip(2);
    }
    double height = r_.ReadDouble();
    if (!stack_.empty()) height *= stack_.back().ScaleY;
    t->Height = height;
    t->XScale = r_.ReadDouble();
    t->SetOblique(r_.ReadDouble() * 180 / kPi);
    std::string font;
    if (type == 11 || type == 38) {
      t->Rotation = double(float(std::fmod(t->Rotation + Direction(Point()), 360.0)));
      if (type == 11) {
        r_.Skip(4);
        font = Bytes();
      } else {
        r_.Skip(24);
        for (;;) {
          const uint16_t u = uint16_t(r_.ReadSmallInt());
          if ((u & 0xFF) == 0) break;
          font += char(u & 0xFF);
        }
      }
    } else {
      t->Text = Wide();
    }
    Register(t.release());
    attributes_.back().FontName = font;
  }
  void Shell() {
    const int32_t n = r_.ReadInteger();
    if (n < 0) throw EProxyDataError("proxy graphics: bad vertex count");
    auto p = NewPolyline();
    p->SetFlags(plPolyFaceMesh);
    p->MeshM = n;
    p->MeshN = 1;
    for (int32_t k = 0; k < n; ++k) p->AddVertex(Placed());
    const int32_t m = r_.ReadInteger();
    if (m < 0) throw EProxyDataError("proxy graphics: bad face list");
    std::vector<int32_t> faces;
    for (int32_t k = 0; k < m; ++k) faces.push_back(r_.ReadInteger());
    std::vector<TciDXFVertex*> made;
    for (std::size_t at = 0; at < faces.size();) {
      // A negative count (a hole) is stepped over by its size all the same.
      const int64_t c = faces[at] < 0 ? -int64_t(faces[at]) : int64_t(faces[at]);
      auto* v = new TciDXFVertex;
      v->SetFlags(128);
      for (int64_t k = 1; k <= c && k <= 4 && at + std::size_t(k) < faces.size(); ++k)
        v->SetPolyFaceIndex(int(k), faces[at + std::size_t(k)] + 1);
      made.push_back(v);
      at += std::size_t(c) + 1;
    }
    for (TciDXFVertex* v : made)
      if (!p->InsertEntity(p->GetCount(), v)) delete v;
    Register(p.release());
  }
  void Push() {
    double m[4][4];
    for (auto& row : m)
      for (double& v : row) v = r_.ReadDouble();
    TciCADIterate rec{};
    rec.Matrix = TFMatrix{};
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 3; ++c) rec.Matrix.M[k][c] = m[c][k];
    if (!stack_.empty()) rec.Matrix = FMatXMat(rec.Matrix, stack_.back().Matrix);
    DoScale2D(rec);
    stack_.push_back(rec);
  }

  void Record() {
    const int32_t size = r_.ReadInteger();
    const int32_t type = r_.ReadInteger();
    if (size < 8) throw EProxyDataError("proxy graphics: bad record size");
    r_.SavePosition();
    bool toEnd = false;
    switch (type) {
      case 2: {
        const TFPoint c = Placed();
        const double radius = r_.ReadDouble();
        const TFPoint normal = Point();
        TFPoint axis{0, 1, 0};
        if (normal.X > 1.000001 || std::fabs(std::fabs(normal.Y) - 1) <= 1e-9) axis = {1, 0, 0};
        Arc(c, radius, normal, Ort(PointCrossProduct(normal, axis)), 2 * kPi);
        break;
      }
      case 3: ThreePoints(true); break;
      case 4: {
        const TFPoint c = Placed();
        const double radius = r_.ReadDouble();
        const TFPoint normal = Point();
        const TFPoint start = Ort(Point());
        const double sweep = r_.ReadDouble();
        r_.Skip(4);
        Arc(c, radius, normal, start, sweep);
        break;
      }
      case 5: ThreePoints(false); break;
      case 6: Polyline(r_.ReadInteger(), false); break;
      case 7: {
        const int32_t n = r_.ReadInteger();
        if (!fill_) {
          Polyline(n, true);
          break;
        }
        if (n < 0) throw EProxyDataError("proxy graphics: bad point count");
        auto area = std::make_unique<TciCADPolyPolygon>();
        TF2DPointList* loop = area->AddPolygon();
        for (int32_t k = 0; k < n; ++k) {
          const TFPoint p = Placed();
          loop->Add({p.X, p.Y});
        }
        Register(area.release());
        break;
      }
      case 8: {
        const int32_t rows = r_.ReadInteger(), cols = r_.ReadInteger();
        if (rows < 0 || cols < 0) throw EProxyDataError("proxy graphics: bad mesh size");
        auto p = NewPolyline();
        p->MeshM = rows;
        p->MeshN = cols;
        for (int64_t k = 0; k < int64_t(rows) * cols; ++k) p->AddVertex(Placed());
        Register(p.release());
        toEnd = true;
        break;
      }
      case 9: Shell(); toEnd = true; break;
      case 11:
      case 36:
      case 38: Text(type); toEnd = true; break;
      case 14: current_.Color = r_.ReadInteger(); break;
      case 16: current_.Layer = r_.ReadInteger(); break;
      case 18: {
        const int32_t v = r_.ReadInteger();
        current_.LineType = v == 32766 ? -2 : v == 32767 ? -1 : v;
        break;
      }
      case 19: current_.Marker = r_.ReadInteger(); break;
      case 20: fill_ = r_.ReadInteger() == 1; break;
      case 22:
        current_.Color = r_.ReadByte();
        r_.Skip(3);
        break;
      case 23: current_.LineWeight = r_.ReadInteger(); break;
      case 24: current_.LineTypeScale = r_.ReadDouble(); break;
      case 26:
        current_.PlotStyle[0] = r_.ReadInteger();
        current_.PlotStyle[1] = r_.ReadInteger();
        break;
      case 29: Push(); break;
      case 31:
        if (!stack_.empty()) stack_.pop_back();
        break;
      case 32:
        Polyline(r_.ReadInteger(), false);
        r_.Skip(24);
        break;
      default: toEnd = true; break;
    }
    if (toEnd) {
      r_.RestorePosition();
      r_.Skip(int64_t(size) - 8);
    }
  }

  std::vector<TciDXFEntity*>& entities_;
  std::vector<TciProxyAttributes>& attributes_;
  IProxyReader& r_;
  TciProxyAttributes current_;
  bool fill_ = false;
  std::vector<TciCADIterate> stack_;
};

}  // namespace

// ---------------------------------------------------------------------------

const uint8_t* TProxyMemoryReader::Take(std::size_t n) {
  if (n > size_ - pos_) {
    pos_ = size_;
    throw EProxyDataError("proxy graphics: data end early");
  }
  const uint8_t* p = data_ + pos_;
  pos_ += n;
  return p;
}

double TProxyMemoryReader::ReadDouble() {
  double v;
  std::memcpy(&v, Take(8), 8);
  return v;
}

int32_t TProxyMemoryReader::ReadInteger() {
  const uint8_t* p = Take(4);
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

int16_t TProxyMemoryReader::ReadSmallInt() {
  const uint8_t* p = Take(2);
  return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

uint8_t TProxyMemoryReader::ReadByte() { return *Take(1); }

void TProxyMemoryReader::Skip(int64_t count) {
  if (count < 0) throw EProxyDataError("proxy graphics: bad record size");
  Take(std::size_t(std::min<int64_t>(count, int64_t(size_ - pos_) + 1)));
}

void ReadProxyData(std::vector<TciDXFEntity*>& entities, std::vector<TciProxyAttributes>& attributes,
                   TciDXFConverter*, IProxyReader& reader) {
  TProxyDecoder(entities, attributes, reader).Run();
}

// ---------------------------------------------------------------------------

TClass TciDXFProxy::StaticClass() { return &kProxy; }
TClass TciDXFSurface::StaticClass() { return &kSurface; }

TciDXFProxy::~TciDXFProxy() { Clear(true); }

TciDXFEntity* TciDXFProxy::GetEntity(int i) const {
  return i >= 0 && i < int(children_.size()) ? children_[std::size_t(i)] : nullptr;
}

void TciDXFProxy::SetEntity(int i, TciDXFEntity* e) {
  if (i >= 0 && i < int(children_.size())) children_[std::size_t(i)] = e;
}

bool TciDXFProxy::InsertEntity(int index, TciDXFEntity* e) {
  if (!e || index < 0 || index > int(children_.size())) return false;
  children_.insert(children_.begin() + index, e);
  e->SetOwner(this);
  return true;
}

TciDXFEntity* TciDXFProxy::DeleteEntity(int i) {
  if (i < 0 || i >= int(children_.size())) return nullptr;
  TciDXFEntity* e = children_[std::size_t(i)];
  children_.erase(children_.begin() + i);
  if (e && e->GetOwner() == this) e->SetOwner(nullptr);
  return e;
}

void TciDXFProxy::Clear(bool free) {
  std::vector<TciDXFEntity*> items;
  items.swap(children_);
  if (free)
    for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
  box_ = BadRect();
}

int TciDXFProxy::Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc, const TciCADEntityProc& finish) {
  int r = proc ? proc(this) : 0;
  try {
    for (TciDXFEntity* e : children_)
      if (e) r = e->Invoke(conv, proc, finish);
  } catch (...) {
    // The walk's closing step runs also when a child raises.
    if (finish) finish(this);
    throw;
  }
  if (finish) finish(this);
  return r;
}

void TciDXFProxy::Link(TciDXFConverter* conv) {
  for (TciDXFEntity* e : children_)
    if (e) e->Link(conv);
}

void TciDXFProxy::LoadedInternal(TciDXFConverter* conv) {
  TciDXFPenLine::LoadedInternal(conv);
  box_ = BadRect();
  for (TciDXFEntity* e : children_) {
    if (!e) continue;
    e->Loaded(conv);
    if (e->GetVisibility()) box_ = modeltext::Union(box_, e->GetBox());
  }
}

namespace {

// A table's items in the order the graphics count them: the named ones
// first (null when missing), then the others by handle.
std::vector<TciDXFEntity*> Ordered(TciDXFTable* table, std::initializer_list<const char*> leading) {
  std::vector<TciDXFEntity*> out, rest;
  for (const char* name : leading) out.push_back(table ? table->FindEntByName(name) : nullptr);
  for (int i = 0; table && i < table->GetCount(); ++i) {
    TciDXFEntity* e = table->GetEntity(i);
    if (e && std::find(out.begin(), out.end(), e) == out.end()) rest.push_back(e);
  }
  std::stable_sort(rest.begin(), rest.end(),
                   [](const TciDXFEntity* a, const TciDXFEntity* b) { return a->GetHandle() < b->GetHandle(); });
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace

namespace {

// A style of the font for the texts of one proxy whose font no style of
// the drawing uses: kept out of the STYLE table (the drawing's tables stay
// as the file gives them), held by its texts and freed with the last.
TciDXFStyle* FontStyle(TciDXFConverter* conv, const std::string& font) {
  std::string name = font.substr(font.find_last_of("/\\") == std::string::npos ? 0 : font.find_last_of("/\\") + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  name = UpperAscii(std::move(name));
  if (name.empty()) return nullptr;
  auto* style = new TciDXFStyle;
  style->SetName(name);
  style->SetPrimaryFont(font);
  style->SetConverter(conv);
  style->Loaded(conv);
  return style;
}

}  // namespace

void AddProxyEntities(TciDXFProxy* proxy, TciDXFConverter* conv, std::vector<TciDXFEntity*>& entities,
                      std::vector<TciProxyAttributes>& attributes) {
  const std::vector<TciDXFEntity*> layers = Ordered(conv ? conv->Table("LAYER", false) : nullptr, {"0"});
  const std::vector<TciDXFEntity*> ltypes =
      Ordered(conv ? conv->Table("LTYPE", false) : nullptr, {"BYBLOCK", "BYLAYER", "CONTINUOUS"});
  std::map<std::string, TciDXFStyle*> ownStyles;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    TciDXFEntity* e = entities[i];
    const TciProxyAttributes a = i < attributes.size() ? attributes[i] : TciProxyAttributes{};
    // The proxy's visibility and line-type scale hold for every child.
    if (auto* o = dynamic_cast<TciDXFObjectEntity*>(e)) {
      o->SetLineTypeScale(proxy->GetLineTypeScale());
      o->SetVisibility(proxy->GetVisibility());
    }
    e->SetColorCAD(a.Color > 0 ? MakeColorCAD(acIndexColor, uint32_t(a.Color)) : proxy->GetColorCAD());
    auto* layer = a.Layer >= 0 && std::size_t(a.Layer) < layers.size()
                      ? dynamic_cast<TciDXFLayer*>(layers[std::size_t(a.Layer)])
                      : nullptr;
    e->SetLayer(layer ? layer : proxy->GetLayer());
    const int64_t n = int64_t(ltypes.size());
    if (auto* lt = dynamic_cast<TciDXFLineType*>(ltypes[std::size_t(((int64_t(a.LineType) + 2) % n + n) % n)]))
      e->SetLineType(lt);
    if (auto* t = dynamic_cast<TciDXFText*>(e); t && conv && !a.FontName.empty()) {
      TciDXFStyle* s = conv->StyleByPrimaryFont(a.FontName);
      if (!s) {
        const std::size_t dot = a.FontName.rfind('.');
        if (dot != std::string::npos) s = conv->StyleByPrimaryFont(a.FontName.substr(0, dot));
      }
      // A font no style uses gets a style of its own (one for all the
      // proxy's texts in it): a text takes its font through its style.
      if (!s) {
        TciDXFStyle*& made = ownStyles[a.FontName];
        if (!made && (made = FontStyle(conv, a.FontName))) HoldEntry(made);  // while the loop runs
        s = made;
      }
      if (s) {
        t->StyleName = s->GetName();
        t->SetStyle(s);
      }
    }
    if (!proxy->InsertEntity(proxy->GetCount(), e)) delete e;
  }
  // A style no text took goes now.
  for (const auto& [font, style] : ownStyles) ReleaseEntry(style);
  entities.clear();
  attributes.clear();
}

bool LoadProxyGraphics(TciDXFProxy* proxy, TciDXFConverter* conv, const std::string& data) {
  std::vector<TciDXFEntity*> entities;
  std::vector<TciProxyAttributes> attributes;
  TProxyMemoryReader reader(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  bool whole = true;
  try {
    ReadProxyData(entities, attributes, conv, reader);
  } catch (const EProxyDataError&) {
    whole = false;
  }
  AddProxyEntities(proxy, conv, entities, attributes);
  return whole;
}

}  // namespace cadlib
