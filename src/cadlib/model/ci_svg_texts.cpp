#include "cadlib/model/ci_svg_texts.h"

#include <cinttypes>
#include <cstdio>

#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

namespace {

const TClassInfo kSVGInsert{"TciSVGInsert", TciDXFInsert::StaticClass()};
const TClassInfo kSVGMText{"TciSVGMText", &kSVGInsert};

bool IsIdentity(const TFMatrix& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (m.M[r][c] != cnstIdentityMat.M[r][c]) return false;
  return true;
}

void CopyText(const TciDXFText& from, TciDXFText& to) {
  to.Point = from.Point;
  to.Point1 = from.Point1;
  to.Height = from.Height;
  to.Rotation = from.Rotation;
  to.XScale = from.XScale;
  to.Oblique = from.Oblique;
  to.HAlign = from.HAlign;
  to.VAlign = from.VAlign;
  to.Generation = from.Generation;
  to.Text = from.Text;
  to.StyleName = from.StyleName;
  to.SetStyle(from.GetStyle());
  to.SetExtrusion(from.GetExtrusion());
}

}  // namespace

TClass TciSVGInsert::StaticClass() { return &kSVGInsert; }
TClass TciSVGMText::StaticClass() { return &kSVGMText; }

TFMatrix TciSVGInsert::GetInitMatrix() const { return init_ ? *init_ : cnstIdentityMat; }

void TciSVGInsert::SetInitMatrix(const TFMatrix& m) {
  if (IsIdentity(m)) return;
  init_ = std::make_unique<TFMatrix>(m);
}

void TciSVGInsert::AssignEntity(const TciSVGInsert& source) {
  AssignCommonProperties(source);
  Point = source.Point;
  Scale = source.Scale;
  Angle = source.Angle;
  SetExtrusion(source.GetExtrusion());
  if (source.GetBlock() && !dynamic_cast<const TciSVGMText*>(&source)) SetBlock(source.GetBlock());
  init_ = source.init_ ? std::make_unique<TFMatrix>(*source.init_) : nullptr;
}

TciSVGMText::TciSVGMText() : own_(std::make_unique<TciDXFBlock>()) {
  char name[48];
  std::snprintf(name, sizeof name, "SVGMText_%" PRIXPTR, reinterpret_cast<uintptr_t>(own_.get()));
  own_->SetName(name);
  SetBlock(own_.get());
  Point = cnstFPointZero;
}

TciSVGMText::~TciSVGMText() {
  // The insert lets go of the block before the block goes.
  SetBlock(nullptr);
}

int TciSVGMText::CopyItems(const TciSVGMText& source) {
  AssignEntity(source);
  TciDXFBlock* from = source.GetOwnBlock();
  if (!from || from == own_.get()) return 0;
  own_->Clear(true);
  own_->BasePoint = from->BasePoint;
  own_->SetFlags(from->GetFlags());
  own_->SetConverter(GetConverter());
  int n = 0;
  for (int i = 0; i < from->GetCount(); ++i) {
    TciDXFEntity* copy = CopyEntity(from->GetEntity(i), GetConverter());
    if (!copy) continue;
    if (own_->AddEntity(copy) < 0) {
      delete copy;
      continue;
    }
    ++n;
  }
  delayed_ = own_->GetCount() > 0;
  return n;
}

void TciSVGMText::DoDelayedLoad(TciDXFConverter* conv) {
  if (!conv) return;
  for (int i = 0; i < own_->GetCount(); ++i)
    if (TciDXFEntity* e = own_->GetEntity(i)) conv->Loads(e);
  delayed_ = false;
}

namespace {

template <class T>
TciDXFEntity* AssignedCopy(const TciDXFEntity* e, TciDXFConverter* conv) {
  auto* made = dynamic_cast<T*>(static_cast<TciObject*>(GetClassFactory(e->ClassType())()));
  if (!made) return nullptr;
  made->SetConverter(conv);
  made->AssignEntity(*e);
  return made;
}

// A kind that copies itself field by field (`AssignEntity`), made with its
// own class: only within one drawing, since the copy takes the source's
// layer, line type and block as they are. Null for any other entity.
TciDXFEntity* CopyByAssign(const TciDXFEntity* e, TciDXFConverter* conv) {
  const TClass cls = e->ClassType();
  if (!GetClassFactory(cls)) return nullptr;
  if (auto* o = dynamic_cast<const TciDXFObjectEntity*>(e); o && o->GetConverter() != conv)
    return nullptr;
  if (cls == TciDXFLine::StaticClass()) return AssignedCopy<TciDXFLine>(e, conv);
  if (cls == TciDXFSolid::StaticClass() || cls == TciDXFTrace::StaticClass() ||
      cls == TciDXF3dFace::StaticClass())
    return AssignedCopy<TciDXFSolid>(e, conv);
  if (cls == TciDXFPoint::StaticClass()) return AssignedCopy<TciDXFPoint>(e, conv);
  if (cls == TciDXFVertex::StaticClass()) return AssignedCopy<TciDXFVertex>(e, conv);
  if (cls == TciDXFOle2Frame::StaticClass()) return AssignedCopy<TciDXFOle2Frame>(e, conv);
  if (cls == TciDXFImageEnt::StaticClass()) return AssignedCopy<TciDXFImageEnt>(e, conv);
  if (cls == TciCADMInsert::StaticClass()) return AssignedCopy<TciCADMInsert>(e, conv);
  if (cls == TciCADClipInsert::StaticClass()) return AssignedCopy<TciCADClipInsert>(e, conv);
  return nullptr;
}

}  // namespace

TciDXFEntity* CopyEntity(const TciDXFEntity* e, TciDXFConverter* conv) {
  if (!e) return nullptr;
  TciDXFObjectEntity* copy = nullptr;
  const TClass cls = e->ClassType();
  if (auto* t = dynamic_cast<const TciDXFText*>(e)) {
    TciDXFText* c = nullptr;
    if (cls == TciDXFAttrib::StaticClass()) c = new TciDXFAttrib;
    else if (cls == TciDXFAttdef::StaticClass()) c = new TciDXFAttdef;
    else if (cls == TciDXFShape::StaticClass()) c = new TciDXFShape;
    else if (cls == TciDXFText::StaticClass()) c = new TciDXFText;
    if (!c) return nullptr;
    CopyText(*t, *c);
    if (auto* a = dynamic_cast<const TciDXFAttdef*>(t)) {
      static_cast<TciDXFAttdef*>(c)->Tag = a->Tag;
      static_cast<TciDXFAttdef*>(c)->Prompt = a->Prompt;
    }
    if (auto* s = dynamic_cast<const TciDXFShape*>(t)) {
      static_cast<TciDXFShape*>(c)->ShapeName = s->ShapeName;
      static_cast<TciDXFShape*>(c)->ShapeNumber = s->ShapeNumber;
    }
    copy = c;
  } else if (auto* m = dynamic_cast<const TciDXFMText*>(e)) {
    TciDXFMText* c = nullptr;
    if (cls == TciDXFTolerance::StaticClass()) {
      auto* tol = new TciDXFTolerance;
      tol->SetConverter(conv);
      tol->AssignEntity(*static_cast<const TciDXFTolerance*>(m));
      return tol;
    }
    if (cls == TciDXFMText::StaticClass()) {
      c = new TciDXFMText;
    }
    if (!c) return nullptr;
    c->Point = m->Point;
    c->Height = m->Height;
    c->Width = m->Width;
    c->Attach = m->Attach;
    c->Direction = m->Direction;
    c->Rotation = m->Rotation;
    c->LineSpacing = m->LineSpacing;
    c->LineSpacingStyle = m->LineSpacingStyle;
    c->Text = m->Text;
    c->StyleName = m->StyleName;
    c->SetExtrusion(m->GetExtrusion());
    copy = c;
  } else if (auto* s = dynamic_cast<const TciSVGMText*>(e)) {
    auto* c = new TciSVGMText;
    c->SetConverter(conv);
    c->CopyItems(*s);
    return c;
  } else if (auto* si = dynamic_cast<const TciSVGInsert*>(e); si && cls == TciSVGInsert::StaticClass()) {
    auto* c = new TciSVGInsert;
    c->SetConverter(conv);
    c->AssignEntity(*si);
    return c;
  } else if (TciDXFEntity* own = CopyByAssign(e, conv)) {
    return own;
  } else {
    // Other classes through their XML form.
    const TciObjectFactory factory = GetClassFactory(cls);
    if (!factory) return nullptr;
    TciObject* made = factory();
    auto* other = dynamic_cast<TciDXFEntity*>(made);
    if (!other) {
      delete made;
      return nullptr;
    }
    other->SetConverter(conv);
    TciNode root;
    TciNode* node = const_cast<TciDXFEntity*>(e)->ToXML(&root, 0);
    other->FromXML(node, nullptr);
    other->Link(conv);
    return other;
  }
  copy->SetConverter(conv);
  copy->AssignCommonProperties(*e);
  return copy;
}

}  // namespace cadlib
