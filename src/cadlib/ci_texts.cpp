#include "cadlib/ci_texts.h"

#include <cmath>

#include "cadlib/ci_mtext.h"
#include "cadlib/ci_styles.h"
#include "cadlib/ci_vector.h"

namespace cadlib {

namespace {

const TClassInfo kText{"TciDXFText", TciDXFCustomVertex::StaticClass()};
const TClassInfo kAttdef{"TciDXFAttdef", &kText};
const TClassInfo kAttrib{"TciDXFAttrib", &kAttdef};
const TClassInfo kMText{"TciDXFMText", TciDXFCustomVertex::StaticClass()};
const TClassInfo kDimension{"TciDXFDimension", TciDXFInsert::StaticClass()};

bool OffPlane(const TFPoint& e) {
  return std::fabs(e.X) > 1e-9 || std::fabs(e.Y) > 1e-9 || std::fabs(e.Z - 1) > 1e-9;
}

TFPoint World(const TFPoint& p, const TFPoint& e) { return OffPlane(e) ? ExtrutionFPoint(p, e) : p; }

void Grow(TFRect& box, const TFPoint& p) {
  if (IsBadRect(box)) {
    box = {p.X, p.Y, p.Z, p.X, p.Y, p.Z};
    return;
  }
  box.Left = std::min(box.Left, p.X);
  box.Right = std::max(box.Right, p.X);
  box.Bottom = std::min(box.Bottom, p.Y);
  box.Top = std::max(box.Top, p.Y);
  box.Z1 = std::min(box.Z1, p.Z);
  box.Z2 = std::max(box.Z2, p.Z);
}

TFPoint KeptExtrusion(const TFPoint& e) {
  return e.X == 0 && e.Y == 0 && e.Z == 0 ? TFPoint{0, 0, 1} : e;
}

}  // namespace

TClass TciDXFText::StaticClass() { return &kText; }
TClass TciDXFAttdef::StaticClass() { return &kAttdef; }
TClass TciDXFAttrib::StaticClass() { return &kAttrib; }
TClass TciDXFMText::StaticClass() { return &kMText; }
TClass TciDXFDimension::StaticClass() { return &kDimension; }

TciDXFText::~TciDXFText() {
  if (style_) style_->RemoveReference(this);
}

bool TciDXFText::HasPoint1() const {
  return !(Point1.X == cnstFPointIllegal.X && Point1.Y == cnstFPointIllegal.Y);
}

void TciDXFText::SetExtrusion(const TFPoint& e) { extrusion_ = KeptExtrusion(e); }

void TciDXFText::SetStyle(TciDXFStyle* s) {
  if (style_ == s) return;
  if (style_) style_->RemoveReference(this);
  style_ = s;
  if (s) s->AddReference(this);
}

void TciDXFText::RemoveReferenceNotification(TciDXFEntity* gone) {
  if (gone == style_) style_ = nullptr;
}

TFRect TciDXFText::GetBox() const {
  TFRect box = BadRect();
  Grow(box, World(Point, extrusion_));
  if (HasPoint1()) Grow(box, World(Point1, extrusion_));
  return box;
}

void TciDXFText::Link(TciDXFConverter* conv) {
  TciDXFCustomVertex::Link(conv);
  if (!conv || style_) return;
  TciDXFTable* t = conv->Table("STYLE", false);
  if (!t) return;
  auto* s = dynamic_cast<TciDXFStyle*>(t->FindEntByName(StyleName.empty() ? "STANDARD" : StyleName));
  if (!s) s = dynamic_cast<TciDXFStyle*>(t->FindEntByName("STANDARD"));
  SetStyle(s);
}

void TciDXFMText::SetExtrusion(const TFPoint& e) { extrusion_ = KeptExtrusion(e); }

double TciDXFMText::GetAngle() const {
  if (Direction.X != 0 || Direction.Y != 0) {
    // The direction is in world coordinates; its angle is taken in the
    // text's plane.
    TFPoint d = Direction;
    if (OffPlane(extrusion_)) {
      // The plane's X axis by the arbitrary-axis rule, then Y = N x X.
      const TFPoint n = extrusion_;
      const TFPoint ax = ExtrutionFPoint({1, 0, 0}, n), ay = ExtrutionFPoint({0, 1, 0}, n),
                    o = ExtrutionFPoint({0, 0, 0}, n);
      const TFPoint ux{ax.X - o.X, ax.Y - o.Y, ax.Z - o.Z}, uy{ay.X - o.X, ay.Y - o.Y, ay.Z - o.Z};
      d = {d.X * ux.X + d.Y * ux.Y + d.Z * ux.Z, d.X * uy.X + d.Y * uy.Y + d.Z * uy.Z, 0};
    }
    return std::atan2(d.Y, d.X) * 180 / 3.14159265358979323846;
  }
  return Rotation;
}

std::vector<std::string> TciDXFMText::PlainLines() const {
  TciMTextFormat base;
  base.Height = Height;
  const std::string plain = MTextPlainText(TciMTextParser().Parse(Text, base));
  std::vector<std::string> lines(1);
  for (char c : plain) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c == '\t' ? ' ' : c;
  }
  return lines;
}

TFRect TciDXFMText::GetBox() const {
  TFRect box = BadRect();
  Grow(box, Point);
  return box;
}

}  // namespace cadlib
