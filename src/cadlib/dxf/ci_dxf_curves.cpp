// The DXF reader's lines and curves: lines, solids, traces, 3D faces,
// points, circles, arcs, ellipses, polylines and their vertices,
// splines, helices, leaders and multilines.
#include "cadlib/dxf/ci_dxf_reader_internal.h"

namespace cadlib {
namespace dxf {

class TdxfPenLine : public TdxfEntity {
 public:
  void Commit() override {
    TdxfEntity::Commit();
    if (auto* p = FastCast<TciDXFPenLine>(entity)) {
      p->SetPoint(points[0]);
      p->SetExtrusion(extrusion);
      p->ZThick = thickness;
    }
  }
};

class TdxfLine : public TdxfPenLine {
 public:
  void Commit() override {
    TdxfPenLine::Commit();
    if (auto* l = FastCast<TciDXFLine>(entity)) l->Point1 = points[1];
    if (auto* s = FastCast<TciDXFSolid>(entity)) {
      s->Point2 = points[2];
      s->Point3 = points[3];
    }
    if (FastCast<TciDXF3dFace>(entity)) entity->SetFlags(Int(70));
  }
};

class TdxfPoint : public TdxfEntity {
 public:
  void Commit() override {
    TdxfEntity::Commit();
    if (auto* p = dynamic_cast<TciDXFPoint*>(entity)) {
      p->SetPoint(points[0]);
      p->Extrusion = extrusion;
      p->Thickness = float(thickness);
    }
  }
};

class TdxfCircle : public TdxfEntity {
 public:
  TdxfCircle() { reals[11] = 360; }  // 51 end angle
  void Commit() override {
    TdxfEntity::Commit();
    auto* c = dynamic_cast<TciDXFCircle*>(entity);
    if (!c) return;
    c->SetExtrusion(extrusion);
    c->ZThick = thickness;
    c->SetFlags(Int(70));
    c->SetPoint(points[0]);
    c->SetRadius(Real(40) > 1e-9 ? Real(40) : 1);
    if (auto* a = dynamic_cast<TciDXFArc*>(entity)) {
      a->StartAngle = Real(50);
      a->EndAngle = Real(51);
    }
  }
};

class TdxfEllipse : public TdxfCircle {
 public:
  TdxfEllipse() { reals[2] = 6.283185307179586; }  // 42 end parameter
  void Commit() override {
    reals[10] = Degree(Real(41));
    reals[11] = Degree(Real(42));
    TdxfCircle::Commit();
    if (auto* e = dynamic_cast<TciDXFEllipse*>(entity)) {
      e->RadPt = points[1];
      e->Ratio = Real(40);
    }
  }
};

class TdxfVertex : public TdxfEntity {
 public:
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    int c = R().Code();
    if (c >= 71 && c <= 74)
      if (auto* v = dynamic_cast<TciDXFVertex*>(entity)) v->SetPolyFaceIndex(c - 70, R().GetInt());
  }
  void Commit() override {
    TdxfEntity::Commit();
    hasChildren = false;
    if (auto* v = dynamic_cast<TciDXFVertex*>(entity)) {
      v->SetFlags(Int(70));
      v->Point = points[0];
      v->SetStartWidth(Real(40));
      v->SetEndWidth(Real(41));
      v->SetBulge(Real(42));
    }
  }
};

class TdxfPolyLine : public TdxfEntity {
 public:
  void Commit() override {
    TdxfEntity::Commit();
    auto* p = dynamic_cast<TciDXFPolyline*>(entity);
    if (!p) return;
    p->SetExtrusion(extrusion);
    p->ZThick = thickness;
    p->SetFlags(Int(70));
    p->DefStartWidth = ConvertDoubleToSingle(Real(40));
    p->DefEndWidth = ConvertDoubleToSingle(Real(41));
    p->GlobalWidth = ConvertDoubleToSingle(Real(43));
    // Smoothed surfaces count their density instead of their vertices.
    if (Int(73) != 0) ints[11] = Int(73);
    if (Int(74) != 0) ints[12] = Int(74);
    p->MeshM = Int(71);
    p->MeshN = Int(72);
    FinishCommit(*p);
  }
  virtual void FinishCommit(TciDXFPolyline& p) { p.SetElevation(points[0].Z); }
};

class TdxfLWPline : public TdxfPolyLine {
 public:
  bool pending = false;
  void Flush() {
    if (!pending) return;
    pending = false;
    auto* v = new TciDXFVertex;
    v->Point = points[0];
    v->Point.Z = elevation;
    v->SetStartWidth(Real(40));
    v->SetEndWidth(Real(41));
    v->SetBulge(Real(42));
    if (!entity || entity->AddEntity(v) < 0) delete v;
    reals[0] = reals[1] = reals[2] = 0;
  }
  void ReadProperty() override {
    if (R().Code() == 10) {
      Flush();
      pending = true;
    }
    TdxfEntity::ReadProperty();
  }
  void Commit() override {
    Flush();
    TdxfPolyLine::Commit();
    hasChildren = false;
  }
  void FinishCommit(TciDXFPolyline& p) override { p.SetElevation(elevation); }
};

class TdxfSpline : public TdxfEntity {
 public:
  bool controlPending = false, fitPending = false;
  void ReadProperty() override {
    auto* s = dynamic_cast<TciDXFSpline*>(entity);
    const int c = R().Code();
    if (s) {
      if (c == 10) {
        FlushControl(*s);
        controlPending = true;
      } else if (c == 11) {
        FlushFit(*s);
        fitPending = true;
      } else if (c == 40) {
        s->AddKnot(R().GetFloat());
      } else if (c == 41) {
        s->AddWeight(R().GetFloat());
      }
    }
    TdxfEntity::ReadProperty();
  }
  void FlushControl(TciDXFSpline& s) {
    if (controlPending) s.Controls.push_back(points[0]);
    controlPending = false;
  }
  void FlushFit(TciDXFSpline& s) {
    if (fitPending) s.Fit.push_back(points[1]);
    fitPending = false;
  }
  void Commit() override {
    if (auto* s = dynamic_cast<TciDXFSpline*>(entity)) {
      FlushControl(*s);
      FlushFit(*s);
    }
    TdxfEntity::Commit();
    auto* s = dynamic_cast<TciDXFSpline*>(entity);
    if (!s) return;
    s->SetExtrusion(extrusion);
    s->ZThick = thickness;
    s->SetFlags(Int(70));
    s->BeginningTangent = points[2];
    s->EndingTangent = points[3];
    FinishCommit(*s);
  }
  virtual void FinishCommit(TciDXFSpline& s) { s.Degree = uint8_t(Int(71)); }
};

// HELIX: a spline part (read as a spline's), then from "AcDbHelix" on the
// helix's own groups: 10 the axis base point, 11 the start point, 40 the
// radius, 41 the turns, 42 the turn height, 290 the handedness (0: left,
// turning clockwise); 12, the axis vector, is passed over (the helix turns
// about the Z axis). Points of the helix part are no spline points.
class TdxfHelix : public TdxfSpline {
 public:
  bool helixPart = false;
  void ReadProperty() override {
    const int c = R().Code();
    auto* h = dynamic_cast<TciCADHelix*>(entity);
    if (!helixPart && c == 100 && R().GetString() == "AcDbHelix") {
      if (h) {
        FlushControl(*h);
        FlushFit(*h);
      }
      helixPart = true;
      return;
    }
    if (!helixPart || !h) {
      TdxfSpline::ReadProperty();
      return;
    }
    controlPending = fitPending = false;
    if (c == 40) h->Radius = R().GetFloat();
    else if (c == 290) h->Clockwise = R().GetInt() == 0;
    // The axis vector (12): not the spline's start tangent, which the
    // outline would otherwise leave along the axis.
    else if (c != 12 && c != 22 && c != 32) TdxfEntity::ReadProperty();
  }
  void Commit() override {
    TdxfSpline::Commit();
    auto* h = dynamic_cast<TciCADHelix*>(entity);
    if (!h) return;
    h->SetPoint(points[0]);
    h->Start = points[1];
    h->Turns = Real(41);
    h->TurnHeight = Real(42);
  }
};

class TdxfLeader : public TdxfSpline {
 public:
  TdxfLeader() { ints[11] = 1; }  // 71 arrow head
  double arrowScale = 0, arrowSize = 0;
  uint64_t blockHandle = 1;
  uint64_t textStyle = 0;
  // The dimension arrows (DIMBLK, DIMBLK1, DIMBLK2) by block-record
  // handle or by name; leaders of earlier releases take their arrow from
  // them.
  struct TArrow {
    uint64_t handle = 0;
    std::string name;
  };
  std::array<TArrow, 3> arrows;
  TDStyleScan overrides;
  double textHeight = 0, textWidth = 0;
  int hookline = 1, hooklineDirection = 1, creation = 3, tad = -1;
  bool hooklineGiven = false;
  TFPoint horizontal{1, 0, 0};
  double gap = 0;
  void ReadOverride() {
    const int variable = overrides.Take(R());
    switch (R().Code()) {
      case 1070:
      case 1071:
        if (variable == 77) tad = R().GetInt();
        break;
      case 1040:
        if (variable == 40) arrowScale = std::fabs(R().GetFloat());
        else if (variable == 41) arrowSize = std::fabs(R().GetFloat());
        else if (variable == 147) gap = R().GetFloat();
        break;
      case 1005:
        if (variable == 340) textStyle = uint64_t(R().GetHandle());
        else if (variable == 341) blockHandle = uint64_t(R().GetHandle());
        else if (variable >= 342 && variable <= 344) arrows[std::size_t(variable - 342)].handle = uint64_t(R().GetHandle());
        break;
      case 1000:
        if (variable >= 5 && variable <= 7) arrows[std::size_t(variable - 5)].name = Trim(R().GetString());
        break;
      default: break;
    }
  }
  // The block of a dimension arrow given to the overrides: by handle, or
  // by name (the block of an arrow kind, made with its built-in geometry
  // when the drawing has none; any other name, the drawing's block of that
  // name). Null when none is given or found.
  TciDXFBlock* ArrowBlock(TciDXFDimensionProperties& p, TciDimNameVal slot, const TArrow& a) {
    TciDXFBlock* b = nullptr;
    if (a.handle) {
      b = R().BlockRecordByHandle(a.handle);
      if (b) p.SetBlocks(slot, b);
      return b;
    }
    const TciDimArrowType kind = GetArrowTypeByName(a.name, cnstArrowNotSet);
    if (kind == cnstArrowNotSet) return nullptr;
    if (kind == 19) {
      b = R().BlockRecordByName(a.name);
      if (b) p.SetBlocks(slot, b);
      return b;
    }
    p.SetArrowTypeEx(kind, slot);
    return p.GetBlocks(slot);
  }
  void ReadProperty() override {
    const int c = R().Code();
    if (c >= 1000) {
      ReadOverride();
      return;
    }
    switch (c) {
      case 40: textHeight = R().GetFloat(); return;
      case 41: textWidth = R().GetFloat(); return;
      case 73: creation = R().GetInt(); return;
      case 74: hooklineDirection = R().GetInt(); return;
      case 75:
        hookline = R().GetInt();
        hooklineGiven = true;
        return;
      case 211: horizontal.X = R().GetFloat(); return;
      case 221: horizontal.Y = R().GetFloat(); return;
      case 231: horizontal.Z = R().GetFloat(); return;
      case 340: return;  // the annotation
      default:
        TdxfSpline::ReadProperty();
    }
  }
  void Commit() override {
    TdxfSpline::Commit();
    auto* l = dynamic_cast<TciDXFLeader*>(entity);
    if (!l) return;
    l->SplinePath = Int(72) == 1;
    TciDXFConverter* conv = R().Converter();
    TciDXFDimensionStyle* style = nullptr;
    if (TciDXFTable* t = conv->Table("DIMSTYLE", false))
      style = dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName(Trim(strings[3])));
    // Without a style of its own the leader's overrides apply to STANDARD
    // (taking it only when loaded would drop them).
    l->SetDimStyle(style ? style : conv->DimensionStyleByName("STANDARD"));
    TciDXFDimensionProperties& p = *l->GetActualDimStyle();
    p.SetConverter(conv);
    if (textStyle)
      if (TciDXFStyle* st = StyleByHandle(R(), textStyle)) l->SetTextStyle(st);
    TciDXFBlock* blk = ArrowBlock(p, vnDIMBLK, arrows[0]);
    TciDXFBlock* blk1 = ArrowBlock(p, vnDIMBLK1, arrows[1]);
    TciDXFBlock* blk2 = ArrowBlock(p, vnDIMBLK2, arrows[2]);
    // The leader's arrow: its own (341), else the dimension arrows of
    // files written before leaders had one, both ends alike or the first.
    const uint32_t low = uint32_t(blockHandle);
    if (low == 0) l->SetDIMLDRBLK(R().BlockRecordByName(ciDimensionArrowTypeNames[1]));
    else if (low != 1) l->SetDIMLDRBLK(R().BlockRecordByHandle(blockHandle));
    else if (blk1 && blk1 == blk2) l->SetDIMLDRBLK(blk1);
    else if (blk) l->SetDIMLDRBLK(blk);
    if (arrowSize != 0) l->SetArrowSize(arrowSize);
    if (arrowScale != 0) l->SetArrowScale(arrowScale);
    if (tad < 0 && l->GetDimStyle()) tad = l->GetDimStyle()->GetTAD();
    // A hook line stated but not among the vertices (the last segment does
    // not run along the text's direction): its vertex, one arrow size back
    // from the end. Writers that list the hook's vertex leave this alone.
    if (hooklineGiven && hookline == 1 && creation != 3 && l->Controls.size() >= 2) {
      const TFPoint &p = l->Controls[l->Controls.size() - 2], &q = l->Controls.back();
      const double dx = q.X - p.X, dy = q.Y - p.Y, dz = q.Z - p.Z;
      const TFPoint& h = horizontal;
      const double cx = dy * h.Z - dz * h.Y, cy = dz * h.X - dx * h.Z, cz = dx * h.Y - dy * h.X;
      const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (std::sqrt(cx * cx + cy * cy + cz * cz) > 1e-9 * std::max(1.0, len))
        l->DoAdditionalLine(0, hooklineDirection, horizontal, 0, 0, 0);
    }
    if (creation != 3) l->DoAdditionalLine(1, hooklineDirection, horizontal, tad, gap, textWidth);
  }
  void FinishCommit(TciDXFSpline& s) override {
    if (auto* l = dynamic_cast<TciDXFLeader*>(&s)) l->Arrowhead = Int(71) != 0;
  }
};

// MLINE: vertices with their element parameters; the style by name.
class TdxfMLine : public TdxfEntity {
 public:
  ~TdxfMLine() override { delete vertex; }
  TciMVertex* vertex = nullptr;
  void Flush() {
    auto* m = dynamic_cast<TciCADMLine*>(entity);
    if (vertex && m) {
      vertex->Complete();
      vertex->Point = points[1];
      vertex->Direction = points[2];
      vertex->Miter = points[3];
      if (m->AddEntity(vertex) >= 0) vertex = nullptr;
    }
    delete vertex;
    vertex = new TciMVertex;
  }
  void ReadProperty() override {
    const int c = R().Code();
    if (c == 11) Flush();
    TdxfEntity::ReadProperty();
    if (!vertex) return;
    if (c == 41) vertex->Add(float(R().GetFloat()));
    else if (c == 74) vertex->NewList();
  }
  void Commit() override {
    if (vertex) Flush();
    delete vertex;
    vertex = nullptr;
    TdxfEntity::Commit();
    auto* m = dynamic_cast<TciCADMLine*>(entity);
    if (!m) return;
    m->StartPoint = points[0];
    m->SetExtrusion(extrusion);
    m->ScaleFactor = Real(40);
    m->Justify = uint8_t(Int(70));
    m->SetMLineFlags(Int(71));
    m->SetStyleName(Trim(strings[2]));
  }
};

// The makers the table of object names takes.
template std::unique_ptr<TdxfObject> Make<TdxfLine>();
template std::unique_ptr<TdxfObject> Make<TdxfPoint>();
template std::unique_ptr<TdxfObject> Make<TdxfCircle>();
template std::unique_ptr<TdxfObject> Make<TdxfEllipse>();
template std::unique_ptr<TdxfObject> Make<TdxfVertex>();
template std::unique_ptr<TdxfObject> Make<TdxfPolyLine>();
template std::unique_ptr<TdxfObject> Make<TdxfLWPline>();
template std::unique_ptr<TdxfObject> Make<TdxfSpline>();
template std::unique_ptr<TdxfObject> Make<TdxfHelix>();
template std::unique_ptr<TdxfObject> Make<TdxfLeader>();
template std::unique_ptr<TdxfObject> Make<TdxfMLine>();

}  // namespace dxf
}  // namespace cadlib
