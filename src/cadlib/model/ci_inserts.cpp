#include "cadlib/model/ci_inserts.h"

#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_svg_texts.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

void TciDXFInsert::SetPoint(const TFPoint& p) {
  OffsetAttribs({p.X - Point.X, p.Y - Point.Y, p.Z - Point.Z});
  Point = p;
}

void TciDXFInsert::OffsetAttribs(const TFPoint& delta) {
  for (TciDXFEntity* e : attribs_) {
    auto* a = dynamic_cast<TciDXFText*>(e);
    if (!a) continue;
    a->Point = {a->Point.X + delta.X, a->Point.Y + delta.Y, a->Point.Z + delta.Z};
    if (a->HasPoint1()) a->Point1 = {a->Point1.X + delta.X, a->Point1.Y + delta.Y, a->Point1.Z + delta.Z};
  }
}

void TciDXFInsert::SetAngle(double a) {
  if (!(std::fabs(a) < 2147483647.0)) return;
  Extended r;
  if (!ciModAngle(a, r, false)) return;
  const double delta = double(r) - Angle;
  Angle = double(r);
  if (delta == 0) return;
  const double rad = delta * 3.14159265358979323846 / 180, c = std::cos(rad), s = std::sin(rad);
  const TFPoint o = Point;
  auto turn = [&](TFPoint& p) {
    const double dx = p.X - o.X, dy = p.Y - o.Y;
    p.X = o.X + dx * c - dy * s;
    p.Y = o.Y + dx * s + dy * c;
  };
  for (TciDXFEntity* e : attribs_) {
    auto* t = dynamic_cast<TciDXFText*>(e);
    if (!t) continue;
    turn(t->Point);
    if (t->HasPoint1()) turn(t->Point1);
    t->Rotation += delta;
  }
}

void TciDXFInsert::SetScale(const TFPoint& s) {
  // The ratio along an axis; 1 where it cannot be told (an old scale of 0)
  // or is no finite number, so no attribute is sent to infinity.
  auto ratio = [](double to, double from) {
    const double r = from != 0 ? to / from : 1;
    return std::isfinite(r) ? r : 1;
  };
  const TFPoint r{ratio(s.X, Scale.X), ratio(s.Y, Scale.Y), ratio(s.Z, Scale.Z)};
  const TFPoint o = Point;
  auto stretch = [&](TFPoint& p) {
    p = {o.X + (p.X - o.X) * r.X, o.Y + (p.Y - o.Y) * r.Y, o.Z + (p.Z - o.Z) * r.Z};
  };
  for (auto it = attribs_.rbegin(); it != attribs_.rend(); ++it) {
    auto* t = dynamic_cast<TciDXFText*>(*it);
    if (!t) continue;
    const double oldHeight = t->Height, newHeight = oldHeight * r.Y;
    t->Height = newHeight;
    // The width follows X: the width factor undoes the height's change.
    // A height of 0 gives no change to undo (a width factor of 0 would
    // lose the text's width).
    if (oldHeight != 0 && newHeight != 0) t->XScale *= oldHeight / newHeight;
    else if (oldHeight != 0) t->XScale *= oldHeight;
    t->XScale *= r.X;
    stretch(t->Point);
    if (t->HasPoint1()) stretch(t->Point1);
  }
  Scale = s;
}

using namespace modeltext;

namespace {
const TClassInfo kMInsert{"TciCADMInsert", TciDXFInsert::StaticClass()};
const TClassInfo kClipInsert{"TciCADClipInsert", TciDXFInsert::StaticClass()};

bool TextInt(const std::string& s, int& v) {
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || n < INT32_MIN || n > INT32_MAX) return false;
  v = int(n);
  return true;
}
}  // namespace

TClass TciCADMInsert::StaticClass() { return &kMInsert; }
TClass TciCADClipInsert::StaticClass() { return &kClipInsert; }

TFPoint TciCADMInsert::CellOffset(int col, int row) const {
  // The grid turns with the insert, as DXF and DWG define it.
  const double dx = col * ColSpacing, dy = row * RowSpacing;
  if (Angle == 0) return {dx, dy, 0};
  const double a = Angle * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  return {dx * c - dy * s, dx * s + dy * c, 0};
}

TFRect TciCADMInsert::GetBox() const {
  TFRect b = TciDXFInsert::GetBox();
  if (IsBadRect(b)) return b;
  // The cells lie on a parallelogram: the box reaches its three far corners.
  TFRect all = b;
  for (const TFPoint d : {CellOffset(cols_ - 1, 0), CellOffset(0, rows_ - 1), CellOffset(cols_ - 1, rows_ - 1)})
    all = Union(all, TFRect{b.Left + d.X, b.Top + d.Y, b.Z1, b.Right + d.X, b.Bottom + d.Y, b.Z2});
  return all;
}

int TciCADMInsert::Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
                          const TciCADEntityProc& finish) {
  // The attributes go to each cell with the insertion point; all come
  // back exactly where they stood.
  std::vector<std::pair<TciDXFText*, TciDXFText::Placement>> texts;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* t = dynamic_cast<TciDXFText*>(GetEntity(i))) texts.emplace_back(t, t->GetPlacement());
  const TFPoint p0 = Point;
  struct Restore {
    TciCADMInsert* self;
    TFPoint p;
    const std::vector<std::pair<TciDXFText*, TciDXFText::Placement>>& texts;
    ~Restore() {
      self->Point = p;
      for (const auto& [t, at] : texts) t->Place(at, {0, 0, 0});
    }
  } restore{this, p0, texts};
  // Cells past what the walk may reach through inserts are not gone
  // through one by one.
  TciInsertWalkCount count(conv && conv->Params ? conv : nullptr);
  const bool counted = conv && conv->Params;
  int r = 0;
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < cols_; ++col) {
      if (counted && conv->InsertWalked >= conv->InsertWalkLimit) {
        ++conv->InsertWalkStops;
        return r;
      }
      const TFPoint d = CellOffset(col, row);
      Point = {p0.X + d.X, p0.Y + d.Y, p0.Z};
      for (const auto& [t, at] : texts) t->Place(at, d);
      r = TciDXFInsert::Invoke(conv, proc, finish);
    }
  }
  return r;
}

int TciCADMInsert::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFInsert::ToXMLNode(node, modes);
  node->AddAttribNV("ColumnCount", std::to_string(cols_));
  node->AddAttribNV("RowCount", std::to_string(rows_));
  node->AddAttribNV("ColSpacing", DoubleText(ColSpacing));
  node->AddAttribNV("RowSpacing", DoubleText(RowSpacing));
  return n + 4;
}

int TciCADMInsert::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                               TciNode* report) {
  int r = TciDXFInsert::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  int i;
  if (name == "ColumnCount" || name == "RowCount") {
    if (!TextInt(v, i) || i < 1 || i > 65535) return 1;
    (name == "ColumnCount" ? cols_ : rows_) = i;
    return 0;
  }
  if (name == "ColSpacing") return TextDouble(v, ColSpacing) ? 0 : 1;
  if (name == "RowSpacing") return TextDouble(v, RowSpacing) ? 0 : 1;
  return -1;
}

void TciCADClipInsert::SetPoint(const TFPoint& p) {
  double dx = p.X - Point.X, dy = p.Y - Point.Y, dz = p.Z - Point.Z;
  Point = p;
  if (IsBadRect(clip_)) return;
  clip_.Left += dx;
  clip_.Right += dx;
  clip_.Top += dy;
  clip_.Bottom += dy;
  clip_.Z1 += dz;
  clip_.Z2 += dz;
}

void TciDXFInsert::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  AssignCommonProperties(source);
  if (auto* v = dynamic_cast<const TciDXFCustomVertex*>(&source)) Point = v->GetPoint();
  auto* ins = dynamic_cast<const TciDXFInsert*>(&source);
  if (!ins) return;
  Point = ins->Point;
  Clear(true);
  TciDXFConverter* conv = GetConverter() ? GetConverter() : ins->GetConverter();
  for (const TciDXFEntity* a : ins->attribs_) {
    TciDXFEntity* copy = CopyEntity(a, conv);
    if (copy && !InsertEntity(GetCount(), copy)) delete copy;
  }
  if (ins->block_) {
    if (!SetBlock(ins->block_)) blockName_.clear();
  } else {
    SetBlock(nullptr);
    blockName_ = ins->blockName_;
  }
  Angle = ins->Angle;
  extrusion_ = ins->extrusion_;
  Scale = ins->Scale;
  outer_ = ins->outer_;
}

void TciCADMInsert::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  TciDXFInsert::AssignEntity(source);
  auto* m = dynamic_cast<const TciCADMInsert*>(&source);
  if (!m) return;
  SetNumCols(m->GetNumCols());
  SetNumRows(m->GetNumRows());
  ColSpacing = m->ColSpacing;
  RowSpacing = m->RowSpacing;
}

void TciCADClipInsert::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  TciDXFInsert::AssignEntity(source);
  if (auto* c = dynamic_cast<const TciCADClipInsert*>(&source)) clip_ = c->clip_;
}

TFRect TciCADClipInsert::GetBox() const {
  TFRect b = TciDXFInsert::GetBox();
  b.Left = std::max(b.Left, clip_.Left);
  b.Right = std::min(b.Right, clip_.Right);
  b.Top = std::min(b.Top, clip_.Top);
  b.Bottom = std::max(b.Bottom, clip_.Bottom);
  return b;
}

void RegisterInsertClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciCADMInsert::StaticClass(), [] { return static_cast<TciObject*>(new TciCADMInsert); });
    AddClass(TciCADClipInsert::StaticClass(),
             [] { return static_cast<TciObject*>(new TciCADClipInsert); });
  });
}

}  // namespace cadlib
