#include "cadlib/model/ci_leaders.h"

#include <cmath>
#include <mutex>

#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {
const TClassInfo kLeader{"TciDXFLeader", TciDXFSpline::StaticClass()};

}  // namespace

TClass TciDXFLeader::StaticClass() { return &kLeader; }

TciDXFLeader::TciDXFLeader() : arrow_(std::make_unique<TciDXFInsert>()) {}

TciDXFLeader::~TciDXFLeader() { SetSharedRef<TciDXFDimensionStyle>(style_, nullptr, this); }

void TciDXFLeader::SetDimStyle(TciDXFDimensionStyle* s) {
  SetSharedRef(style_, s, this);
  if (props_) props_->SetOwnerStyle(s);
}

TciDXFDimensionProperties* TciDXFLeader::GetActualDimStyle() {
  if (!props_) {
    props_ = std::make_unique<TciDXFDimensionProperties>();
    props_->SetConverter(GetConverter());
    props_->SetOwnerStyle(style_);
  }
  return props_.get();
}

void TciDXFLeader::CopyProperties(TciDXFLeader* other) {
  if (other == this) return;
  TciDXFDimensionProperties* source = other ? other->GetProperties() : nullptr;
  if (!source) {
    props_.reset();
    return;
  }
  GetActualDimStyle()->AssignEntity(*source);
  props_->SetOwnerReference(style_);
  arrow_->SetBlock(nullptr);
}

void TciDXFLeader::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  TciDXFSpline::AssignEntity(source);
  auto* l = dynamic_cast<const TciDXFLeader*>(&source);
  if (!l) return;
  arrow_->SetBlock(nullptr);
  Arrowhead = l->Arrowhead;
  SetDimStyle(l->style_);
  styleName_ = l->styleName_;
  SplinePath = l->SplinePath;
  CopyProperties(const_cast<TciDXFLeader*>(l));
}

void TciDXFLeader::SetArrowSize(double x) {
  GetActualDimStyle()->SetASZ(std::fabs(x));
  SetArrowScale(1);
}

void TciDXFLeader::SetDIMLDRBLK(TciDXFBlock* b) {
  GetActualDimStyle()->SetDIMLDRBLK(b);
  arrow_->SetBlock(nullptr);
}

void TciDXFLeader::SetColorCAD(const TciColorCAD& c) {
  TciDXFSpline::SetColorCAD(c);
  arrow_->SetColorCAD(c);
}

void TciDXFLeader::RemoveReferenceNotification(TciDXFEntity* e) {
  if (e == style_) {
    style_ = nullptr;
    if (props_) props_->SetOwnerStyle(nullptr);
  }
  if (e == arrow_->GetBlock()) arrow_->SetBlock(nullptr);
}

void TciDXFLeader::DoAdditionalLine(int mode, int directionSign, const TFPoint& direction,
                                    int count, double length1, double length2) {
  if (mode != 0 && count < 1) return;
  if (Controls.empty()) return;
  double asz = props_ ? props_->GetASZ() : 0, scale = props_ ? props_->GetScale() : 0;
  if (asz == 0 && style_) asz = style_->GetASZ();
  if (scale == 0 && style_) scale = style_->GetScale();
  double size = asz * scale;
  double k = directionSign == 1 ? 1 : -1;
  TFPoint d{direction.X * k, direction.Y * k, direction.Z * k};
  if (mode == 0) {
    Controls.push_back(Controls.back());
    TFPoint& p = Controls[Controls.size() - 2];
    p = {p.X + d.X * size, p.Y + d.Y * size, p.Z + d.Z * size};
  }
  if (count >= 1) {
    if (Controls.size() >= 2 &&
        std::fabs(Controls[Controls.size() - 1].Y - Controls[Controls.size() - 2].Y) > 1e-9)
      Controls.push_back(Controls.back());
    TFPoint& p = Controls.back();
    double len = -(length1 + length2);
    p = {p.X + d.X * len, p.Y + d.Y * len, p.Z + d.Z * len};
  }
}

bool TciDXFLeader::GetExtData(TciCADExtendedData& data) {
  data.AddString(1001, "ACAD", 1001);
  data.AddString(1000, "DSTYLE", 1000);
  data.AddString(1002, "{", 1002);
  data.AddInt16(1070, 40, 1070);
  data.AddDouble(1040, GetArrowScale(), 1040);
  data.AddInt16(1070, 41, 1070);
  data.AddDouble(1040, GetArrowSize(), 1040);
  if (TciDXFBlock* b = arrow_->GetBlock()) {
    data.AddInt16(1070, 341, 1070);
    data.AddInt64(1005, int64_t(b->GetBlockRecord()->GetHandle()), 1005);
  }
  data.AddString(1002, "}", 1002);
  return data.GetDataCount() > 0;
}

void TciDXFLeader::Link(TciDXFConverter* conv) {
  TciDXFSpline::Link(conv);
  if (props_) props_->Link(conv);
  if (!style_ && conv && !styleName_.empty()) SetDimStyle(conv->DimensionStyleByName(styleName_));
  styleName_.clear();
}

void TciDXFLeader::LoadedInternal(TciDXFConverter* conv) {
  if (!style_ && conv) SetDimStyle(conv->DimensionStyleByName("STANDARD"));
  if (props_) props_->SetConverter(conv);
  arrowVisible_ = false;
  if (Controls.size() < 2) {
    TciDXFSpline::LoadedInternal(conv);
    return;
  }
  first_ = Controls.front();
  last_ = Controls.back();
  int index = 1;
  double angle = 0;
  for (std::size_t r = 1; r < Controls.size(); ++r) {
    double d = DistanceFPoint(Controls[r], first_, 1e-9);
    if (d >= 1e-6) {
      index = int(r);
      double dx = first_.X - Controls[r].X, dy = first_.Y - Controls[r].Y;
      angle = std::acos(std::clamp(dx / d, -1.0, 1.0)) * 180 / M_PI;
      if (dy < 0) angle = -angle;
      break;
    }
  }
  if (SplinePath) {
    // Rebuilt on every load (appending would grow the knots each time).
    Knots.clear();
    AddKnot(0);
    AddKnot(0);
    double len = 0;
    for (std::size_t i = 1; i < Controls.size(); ++i) {
      len += DistanceFPoint(Controls[i], Controls[i - 1]);
      AddKnot(len);
    }
    for (int k = 0; k < 3; ++k) AddKnot(len);
  }
  TciDXFSpline::LoadedInternal(conv);
  LoadInsert(conv, index, angle);
}

void TciDXFLeader::LoadInsert(TciDXFConverter* conv, int index, double angle) {
  arrow_->SetLayer(layer_.Get());
  if (!Arrowhead) return;
  TciDXFDimensionProperties* p = GetActualDimStyle();
  double size = p->GetASZ() * p->GetScale();
  arrowVisible_ = DistanceFPoint(Controls[0], Controls[std::size_t(index)]) / 2 >= size;
  if (!arrowVisible_) return;
  uint8_t kind = uint8_t(p->Props.LrBlk);
  if (!arrow_->GetBlock() && kind != cnstArrowNotSet) {
    TciDXFBlock* b = p->GetBlocks(vnDIMLRBLK);
    // A style whose arrow block is not linked yet (a drawing being read
    // from XML) leaves the arrow to the next loading: taking the block now
    // would make it an override of the leader, and a block of the drawing
    // not read yet a second time.
    const bool own = p->GetPropertiesInit() & (1u << vnDIMLRBLK);
    if (!b && (own ? p->HasPendingBlock(vnDIMLRBLK) : style_ && style_->HasPendingBlock(vnDIMLRBLK))) return;
    // Nor while the drawing is read from XML: the kind's block may come
    // later in the text.
    if (!b && conv && conv->ReadingXML) return;
    if (!b) {
      p->SetArrowTypeEx(p->GetDIMLDRBLKT(), vnDIMLRBLK);
      b = p->GetBlocks(vnDIMLRBLK);
    }
    if (b && b->GetCount() == 0 && conv) {
      FillArrowBlock(conv, b, p->GetDIMLDRBLKT());
      conv->Loads(b);
    }
    arrow_->SetBlock(b);
  }
  arrow_->Angle = angle;
  arrow_->Scale = {size, size, size};
  arrow_->SetColorCAD(color_);
  arrow_->Point = first_;
  arrow_->Loaded(conv);
}

TFRect TciDXFLeader::GetBox() const {
  TFRect b = TciDXFSpline::GetBox();
  return arrowVisible_ ? Union(b, arrow_->GetBox()) : b;
}

int TciDXFLeader::Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
                         const TciCADEntityProc& finish) {
  int r = TciDXFSpline::Invoke(conv, proc, finish);
  if (conv && conv->Params && arrowVisible_ && GetVisible() && arrow_->GetBlock()) {
    bool saved = conv->ExpandInserts;
    conv->ExpandInserts = true;
    arrow_->Invoke(conv, proc, finish);
    conv->ExpandInserts = saved;
  }
  return r;
}

int TciDXFLeader::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFSpline::ToXMLNode(node, modes);
  node->AddAttribNV("Arrowhead", Arrowhead ? "1" : "0");
  node->AddAttribNV("DimStyle", style_ ? style_->GetName() : styleName_);
  node->AddAttribNV("LeaderPathType", SplinePath ? "1" : "0");
  node->AddAttribNV("ArrowType", std::to_string(int(GetArrowByte(GetDimArrowType()))));
  node->AddAttribNV("ArrowSize", DoubleText(GetArrowSize()));
  n += 5;
  // The overrides: the variables the leader gives itself, under the
  // style's names (the others follow the style).
  // Always written (empty without overrides): read back, it gives the
  // overrides exactly, whatever the attributes above answer.
  TciNode* props = node->AddChildNV("Properties", "");
  if (props_) props_->ToXMLAsProperties(props, modes);
  return n + 1;
}

int TciDXFLeader::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                              TciNode* report) {
  int r = TciDXFSpline::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  TciDXFConverter* conv = GetConverter();
  if (!style_ && conv && (name == "ArrowSize" || name == "DimStyle" || name == "Arrowhead" ||
                          name == "LeaderPathType" || name == "ArrowType"))
    SetDimStyle(conv->DimensionStyleByName(conv->HeadVars.DimStyle));
  if (isChild) {
    if (name != "Properties") return -1;
    // The overrides are those the child names (the arrow size and kind
    // read before it are the values they give).
    TciDXFDimensionProperties* p = GetActualDimStyle();
    p->SetOwnerStyle(style_);
    for (int i = 0; i < node->GetAttributeNodesCount(); ++i) {
      TciNodeSample* a = node->GetAttribNode(i);
      const TciXMLType t = GetXMLType(a->GetName());
      const int got = t.Id == xmlUndefined ? -1 : p->FromXMLNode(t, a, false, report);
      if (got == 1) return 1;
      if (got == -1) TciListObject::AddErrorUnsupported(report, false, a);
    }
    return 0;
  }
  if (name == "ArrowSize") {
    // Taken when it differs from the size the leader has (setting it also
    // sets the arrow scale to 1).
    double d;
    if (!TextDouble(v, d)) return 1;
    if (!propertiesFollow_ && std::fabs(d) != GetArrowSize()) SetArrowSize(d);
    return 0;
  }
  if (name == "DimStyle") {
    TciDXFTable* t = conv ? conv->Table("DIMSTYLE", false) : nullptr;
    auto* s = t ? dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName(v)) : nullptr;
    if (!s) {
      styleName_ = v;
      return 0;
    }
    TciDXFDimensionProperties* p = GetActualDimStyle();
    uint32_t init = p->GetPropertiesInit();
    uint8_t kind = GetDimArrowType();
    double size = p->GetASZ();
    SetDimStyle(s);
    if (init & (1u << vnDIMLRBLK)) SetDimArrowType(kind);
    if (init & (1u << vnDIMASZ)) p->SetASZ(size);
    return 0;
  }
  if (name == "Arrowhead") {
    Arrowhead = v != "0";
    return 0;
  }
  if (name == "LeaderPathType") {
    SplinePath = v != "0";
    return 0;
  }
  if (name == "ArrowType") {
    char* end = nullptr;
    long k = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end) return 1;
    if (!propertiesFollow_ && k >= -1 && k <= 20 && uint8_t(k) != GetArrowByte(GetDimArrowType()))
      SetDimArrowType(GetArrowType(uint8_t(k)));
    return 0;
  }
  return -1;
}

int TciDXFLeader::FromXML(TciNode* source, TciNode* report) {
  propertiesFollow_ = source && source->GetChildByName("Properties");
  const int r = TciDXFSpline::FromXML(source, report);
  propertiesFollow_ = false;
  return r;
}

void RegisterLeaderClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFLeader::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFLeader); });
  });
}

}  // namespace cadlib
