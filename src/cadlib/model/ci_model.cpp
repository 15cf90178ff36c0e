#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/fonts/ci_shx_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_names.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/xml/ci_xml.h"
#include "platform/numbers.h"

namespace cadlib {

namespace {

const TClassInfo kEntity{"TciDXFEntity", TciListObject::StaticClass()};
const TClassInfo kObjectEntity{"TciDXFObjectEntity", &kEntity};
const TClassInfo kGroup{"TciDXFGroup", &kObjectEntity};
const TClassInfo kNamedGroup{"TciDXFNamedGroup", &kGroup};
const TClassInfo kTable{"TciDXFTable", &kNamedGroup};
const TClassInfo kSection{"TciDXFSection", &kTable};
const TClassInfo kSectionTables{"TciDXFSectionTables", &kSection};
const TClassInfo kSectionObjects{"TciDXFSectionObjects", &kSection};
const TClassInfo kSectionBlocks{"TciDXFSectionBlocks", &kSection};
const TClassInfo kSeqend{"TciDXFSeqend", &kObjectEntity};
const TClassInfo kOwneredItem{"TciDXFOwneredItem", &kObjectEntity};
const TClassInfo kPenEntity{"TciDXFPenEntity", &kObjectEntity};
const TClassInfo kPenTableItem{"TciDXFPenTableItem", &kPenEntity};
const TClassInfo kLayer{"TciDXFLayer", &kPenTableItem};
const TClassInfo kLineType{"TciDXFLineType", &kPenTableItem};
const TClassInfo kCustomVertex{"TciDXFCustomVertex", &kObjectEntity};
const TClassInfo kPenLine{"TciDXFPenLine", &kCustomVertex};
const TClassInfo kLine{"TciDXFLine", &kPenLine};
const TClassInfo kSolid{"TciDXFSolid", &kLine};
const TClassInfo kTrace{"TciDXFTrace", &kSolid};
const TClassInfo k3dFace{"TciDXF3dFace", &kSolid};
const TClassInfo kPoint{"TciDXFPoint", &kCustomVertex};
const TClassInfo kVertex{"TciDXFVertex", &kEntity};
const TClassInfo kBasePolyline{"TciCADBasePolyline", &kPenLine};
const TClassInfo kCircle{"TciDXFCircle", &kBasePolyline};
const TClassInfo kArc{"TciDXFArc", &kCircle};
const TClassInfo kEllipse{"TciDXFEllipse", &kArc};
const TClassInfo kSortEnts{"TciDXFSortEntsTable", &kOwneredItem};
const TClassInfo kBlock{"TciDXFBlock", &kNamedGroup};
const TClassInfo kInsert{"TciDXFInsert", &kObjectEntity};
const TClassInfo kLayout{"TciDXFLayout", &kOwneredItem};
const TClassInfo kConverter{"TciDXFConverter", &kNamedGroup};

}  // namespace

// The class record of each kind of the tree: kinds are told apart by the
// record's address, so each kind's record lives here alone.
TClass TciDXFEntity::StaticClass() { return &kEntity; }
TClass TciDXFObjectEntity::StaticClass() { return &kObjectEntity; }
TClass TciDXFGroup::StaticClass() { return &kGroup; }
TClass TciDXFNamedGroup::StaticClass() { return &kNamedGroup; }
TClass TciDXFSection::StaticClass() { return &kSection; }
TClass TciDXFSectionTables::StaticClass() { return &kSectionTables; }
TClass TciDXFSectionObjects::StaticClass() { return &kSectionObjects; }
TClass TciDXFSectionBlocks::StaticClass() { return &kSectionBlocks; }
TClass TciDXFSeqend::StaticClass() { return &kSeqend; }
TClass TciDXFTable::StaticClass() { return &kTable; }
TClass TciDXFOwneredItem::StaticClass() { return &kOwneredItem; }
TClass TciDXFPenEntity::StaticClass() { return &kPenEntity; }
TClass TciDXFPenTableItem::StaticClass() { return &kPenTableItem; }
TClass TciDXFLayer::StaticClass() { return &kLayer; }
TClass TciDXFLineType::StaticClass() { return &kLineType; }
TClass TciDXFCustomVertex::StaticClass() { return &kCustomVertex; }
TClass TciDXFPenLine::StaticClass() { return &kPenLine; }
TClass TciDXFLine::StaticClass() { return &kLine; }
TClass TciDXFSolid::StaticClass() { return &kSolid; }
TClass TciDXFTrace::StaticClass() { return &kTrace; }
TClass TciDXF3dFace::StaticClass() { return &k3dFace; }
TClass TciDXFPoint::StaticClass() { return &kPoint; }
TClass TciDXFVertex::StaticClass() { return &kVertex; }
TClass TciCADBasePolyline::StaticClass() { return &kBasePolyline; }
TClass TciDXFCircle::StaticClass() { return &kCircle; }
TClass TciDXFArc::StaticClass() { return &kArc; }
TClass TciDXFEllipse::StaticClass() { return &kEllipse; }
TClass TciDXFBlock::StaticClass() { return &kBlock; }
TClass TciDXFInsert::StaticClass() { return &kInsert; }
TClass TciDXFLayout::StaticClass() { return &kLayout; }
TClass TciDXFConverter::StaticClass() { return &kConverter; }
TClass TciDXFSortEntsTable::StaticClass() { return &kSortEnts; }

namespace modeltext {

bool IsA(const TciDXFEntity* e, TClass cls) {
  if (!e) return false;
  for (TClass c = e->ClassType(); c; c = c->Parent)
    if (c == cls) return true;
  return false;
}

std::string Upper(std::string s) { return UpperAscii(std::move(s)); }
bool SameText(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// Colours in XML: an index as its number, a true colour as "RGB(r,g,b)".
// A colour of a colour book takes the colour record's text form, which
// carries the book name: kind, value (an index in decimal, a true colour as
// "$" and RRGGBB) and name, joined by ";".
std::string ColorToText(const TciColorCAD& c) {
  if (!c.AlbumString.empty()) {
    const std::string value = c.Active == acRGBColor ? ColorRGBToStr(c.Color, "$") : std::to_string(int32_t(c.Color));
    return std::to_string(int(c.Active)) + cnstPointSeparator + value + cnstPointSeparator + c.AlbumString;
  }
  if (c.Active == acIndexColor) return std::to_string(int32_t(c.Color));
  char buf[48];
  std::snprintf(buf, sizeof buf, "RGB(%u,%u,%u)", c.Color & 0xFF, (c.Color >> 8) & 0xFF,
                (c.Color >> 16) & 0xFF);
  return buf;
}
namespace {
bool WholeInt(const std::string& s, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && !*end;
}
}  // namespace

bool TextToColor(const std::string& s, TciColorCAD& c) {
  if (const std::size_t kindEnd = s.find(cnstPointSeparator); kindEnd != std::string::npos) {
    // The colour record's form; the name is all after the second separator
    // (a name may hold the separator itself).
    const std::size_t valueEnd = s.find(cnstPointSeparator, kindEnd + 1);
    const std::string value = s.substr(kindEnd + 1, valueEnd == std::string::npos ? std::string::npos : valueEnd - kindEnd - 1);
    long kind, index = 256;
    if (!WholeInt(s.substr(0, kindEnd), kind) || kind < 0) return false;
    if (kind == 0 && (!WholeInt(value, index) || index < -257 || index > 257)) return false;
    TciColorCAD read = kind >= 1 ? MakeColorCAD(acRGBColor, StrToColorRGB(value, "#")) : MakeColorCAD(acIndexColor, uint32_t(index));
    if (valueEnd != std::string::npos) read.AlbumString = s.substr(valueEnd + 1);
    c = read;
    return true;
  }
  unsigned r, g, b;
  if (std::sscanf(s.c_str(), "RGB(%u,%u,%u)", &r, &g, &b) == 3) {
    if (r > 255 || g > 255 || b > 255) return false;
    c = MakeColorCAD(acRGBColor, r | (g << 8) | (b << 16));
    return true;
  }
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // A negative index marks a layer that is off.
  if (s.empty() || *end || v < -257 || v > 257) return false;
  c = MakeColorCAD(acIndexColor, uint32_t(v));
  return true;
}

std::string PointText(const TFPoint& p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.17g,%.17g,%.17g", p.X, p.Y, p.Z);
  return buf;
}
bool TextPoint(const std::string& s, TFPoint& p) {
  // "x,y[,z]" as sscanf's "%lf,%lf,%lf" reads it.
  double v[3] = {0, 0, 0};
  std::string_view rest(s);
  int n = 0;
  for (; n < 3; ++n) {
    if (n > 0) {
      if (rest.empty() || rest[0] != ',') break;
      rest.remove_prefix(1);
    }
    const size_t used = platform::ParseNumberPrefix(rest, v[n]);
    if (used == 0) break;
    rest.remove_prefix(used);
  }
  if (n < 2) return false;
  p = {v[0], v[1], n == 3 ? v[2] : 0.0};
  return true;
}
std::string DoubleText(double v) {
  return platform::FormatGeneral(v, 17);
}
bool TextDouble(const std::string& s, double& v) {
  return !s.empty() && platform::ParseNumberPrefix(s, v) == s.size() && std::isfinite(v);
}
bool TextDoubleList(const std::string& s, std::vector<double>& list) {
  list.clear();
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t end = s.find(',', at);
    if (end == std::string::npos) end = s.size();
    std::string item = s.substr(at, end - at);
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    double d;
    if (!TextDouble(item, d)) return false;
    list.push_back(d);
    at = end + 1;
  }
  return true;
}
std::string HandleText(uint64_t h) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "$%llX", static_cast<unsigned long long>(h));
  return buf;
}
bool TextHandle(const std::string& s, uint64_t& h) {
  if (s.size() < 2 || s[0] != '$' || s.size() > 17) return false;
  char* end = nullptr;
  h = std::strtoull(s.c_str() + 1, &end, 16);
  return !*end;
}
std::string AttrText(TciNodeSample* n) { return n->GetValueAsStr(); }

TFRect Union(TFRect a, const TFRect& b) {
  if (IsBadRect(b)) return a;
  if (IsBadRect(a)) return b;
  a.Left = std::min(a.Left, b.Left);
  a.Right = std::max(a.Right, b.Right);
  a.Bottom = std::min(a.Bottom, b.Bottom);
  a.Top = std::max(a.Top, b.Top);
  a.Z1 = std::min(a.Z1, b.Z1);
  a.Z2 = std::max(a.Z2, b.Z2);
  return a;
}

TFRect PointBox(const TFPoint& p) { return {p.X, p.Y, p.Z, p.X, p.Y, p.Z}; }

}  // namespace modeltext

using namespace modeltext;

namespace modeltext {

TFRect BoxXMat(const TFRect& r, const TFMatrix& m) {
  if (IsBadRect(r)) return r;
  TFRect out = BadRect();
  for (int i = 0; i < 8; ++i) {
    TFPoint p{(i & 1) ? r.Right : r.Left, (i & 2) ? r.Top : r.Bottom, (i & 4) ? r.Z2 : r.Z1};
    p = FPointXMat(p, m);
    TFRect pr{p.X, p.Y, p.Z, p.X, p.Y, p.Z};
    out = Union(out, pr);
  }
  return out;
}

bool IsLayer0(const TciDXFLayer* l) { return l && l->GetName() == "0"; }

}  // namespace modeltext

TciLines::TMark& TciLines::LastMark() {
  const std::size_t i = Elements.empty() ? 0 : Elements.size() - 1;
  if (Marks.empty() || Marks.back().Index != i) {
    Marks.emplace_back();
    Marks.back().Index = i;
  }
  return Marks.back();
}

double TciLines::PatternLength() const {
  double s = 0;
  for (double d : Elements) s += std::fabs(d);
  return s;
}

TciLines* DefaultLines() {
  static TciLines lines;
  return &lines;
}

// ---- TciDXFEntity ----

TciDXFConverter* TciDXFEntity::GetConverter() const {
  TciDXFEntity* o = GetOwner();
  return o ? o->GetConverter() : nullptr;
}

bool TciDXFEntity::GetVisible() const {
  TciDXFLayer* l = GetLayer();
  if (l && (l->GetFrozen() || l->FrozenInViewport || !l->GetVisible())) return false;
  return GetVisibility();
}

void TciDXFEntity::SetLType(TciDXFEntity* lineType) {
  SetLineType(dynamic_cast<TciDXFLineType*>(lineType));
}

int TciDXFEntity::IndexOfEntity(const TciDXFEntity* e) const {
  for (int i = GetCount() - 1; i >= 0; --i)
    if (GetEntity(i) == e) return i;
  return -1;
}

int TciDXFEntity::IndexOfName(const std::string& name) const {
  std::string u = Upper(name);
  for (int i = GetCount() - 1; i >= 0; --i) {
    TciDXFEntity* e = GetEntity(i);
    if (e && Upper(e->GetName()) == u) return i;
  }
  return -1;
}

int TciDXFEntity::IndexOfHandle(uint64_t handle) const {
  for (int i = GetCount() - 1; i >= 0; --i) {
    TciDXFEntity* e = GetEntity(i);
    if (e && e->GetHandle() == handle) return i;
  }
  return -1;
}

TciDXFEntity* TciDXFEntity::FindEntByName(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? nullptr : GetEntity(i);
}

TciDXFEntity* TciDXFEntity::FindEntByHandle(uint64_t handle, bool recursive) const {
  int i = IndexOfHandle(handle);
  if (i >= 0) return GetEntity(i);
  if (!recursive) return nullptr;
  // The tree is owned top-down, so the search ends; an explicit stack keeps
  // deep trees off the call stack.
  std::vector<const TciDXFEntity*> stack{this};
  while (!stack.empty()) {
    const TciDXFEntity* e = stack.back();
    stack.pop_back();
    for (int k = e->GetCount() - 1; k >= 0; --k) {
      TciDXFEntity* c = e->GetEntity(k);
      if (!c) continue;
      if (c->GetHandle() == handle) return c;
      if (c->GetCount() > 0) stack.push_back(c);
    }
  }
  return nullptr;
}

bool TciDXFEntity::RemoveEntity(TciDXFEntity* e) {
  bool removed = false;
  for (int i = IndexOfEntity(e); i >= 0; i = IndexOfEntity(e)) {
    DeleteEntity(i);
    removed = true;
  }
  return removed;
}

void TciDXFEntity::ChangeHandle(TciDXFConverter* conv) { conv->SetHandle(this); }

void TciDXFEntity::Loaded(TciDXFConverter* conv) {
  if (conv) ChangeHandle(conv);
  SetConverter(conv);
  LoadedInternal(conv);
}

std::string TciDXFEntity::EntName() const {
  std::string n = ClassName();
  return Upper(n.size() > 6 ? n.substr(6) : n);
}

uint32_t TciDXFEntity::GetColor() const { return ConvertColorCADToRGB(GetColorCAD()); }

void TciDXFEntity::EntityLoaded() {
  if (GetConverter()) Loaded(GetConverter());
}

// ---- TciDXFObjectEntity ----

TciDXFObjectEntity::~TciDXFObjectEntity() {
  GroupClear();
  if (waitingIn_) waitingIn_->RemoveEntityFromGeneratedList(this);
}

bool TciDXFObjectEntity::GroupCreate(TciDXFConverter* conv) {
  if (!GroupExists()) return false;
  GroupClear();
  addedGroup_ = std::make_unique<TciDXFGroup>();
  // Taken now: the destructor cannot ask the entity's own class any more.
  addedOwned_ = GroupHasAddedEntities();
  return GroupFill(conv);
}

bool TciDXFObjectEntity::GroupFill(TciDXFConverter*) {
  if (!addedGroup_) return false;
  if (addedGroup_->GetCount() > 0) return true;
  // The group refers to the children: they keep their owner.
  for (int i = 0; i < GetCount(); ++i) {
    TciDXFEntity* child = GetEntity(i);
    if (child && child->GetEntType() != ekEntity && (child->GetHandle() != 0 || !child->CanHaveHandle()))
      addedGroup_->Items().push_back(child);
  }
  return addedGroup_->GetCount() > 0;
}

void TciDXFObjectEntity::GroupClear() {
  if (!addedGroup_) return;
  std::unique_ptr<TciDXFGroup> group = std::move(addedGroup_);
  if (addedOwned_) {
    group->Clear(true);
  } else {
    group->Items().clear();  // borrowed children are not freed with it
  }
}

TciDXFConverter* TciDXFObjectEntity::GetConverter() const {
  return conv_ ? conv_ : TciDXFEntity::GetConverter();
}

void TciDXFObjectEntity::SetConverter(TciDXFConverter* c) {
  if (c == conv_) return;
  if (conv_) conv_->RemoveFromEntitiesWithGeneratedHandles(this);
  // A list of another drawing (the entity came over without its converter).
  if (waitingIn_) waitingIn_->RemoveEntityFromGeneratedList(this);
  conv_ = c;
  if (c && CanHaveHandle() && GetHandle() == 0) c->AddEntitiesWithGeneratedHandles(this);
}

void TciDXFObjectEntity::SetLayer(TciDXFLayer* l) { layer_.Set(l, l); }

void TciDXFObjectEntity::SetLineType(TciDXFLineType* l) { ltype_.Set(l, l); }

void TciDXFObjectEntity::AssignCommonProperties(const TciDXFEntity& source) {
  SetColorCAD(source.GetColorCAD());
  SetLayer(source.GetLayer());
  SetLineType(source.GetLineType());
  SetLineWeight(source.GetLineWeight());
  SetLineTypeScale(source.GetLineTypeScale());
  SetFlags(source.GetFlags());
  if (const auto* o = dynamic_cast<const TciDXFObjectEntity*>(&source)) {
    entityFlags_ = o->entityFlags_;
    capJoin_ = o->capJoin_;
  }
}

TciLines* TciDXFObjectEntity::GetLines() const {
  // "BYBLOCK" answers its own empty pattern; the walk's record carries the
  // block's pattern for the callers that resolve it.
  if (ltype_.Get() && ltype_.Get()->GetName() != "BYLAYER") return ltype_.Get()->GetLines();
  if (layer_.Get()) return layer_.Get()->GetLines();
  return DefaultLines();
}

void TciDXFObjectEntity::LoadedInternal(TciDXFConverter* conv) {
  if (!ltype_.Get() && conv) SetLineType(conv->LTypeByName("BYLAYER"));
}

void RegisterModelClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFSection::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFSection); });
    AddClass(TciDXFSectionTables::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFSectionTables); });
    AddClass(TciDXFSectionObjects::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFSectionObjects); });
    AddClass(TciDXFSectionBlocks::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFSectionBlocks); });
    AddClass(TciDXFSeqend::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFSeqend); });
    AddClass(TciDXFTable::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFTable); });
    AddClass(TciDXFLayer::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFLayer); });
    AddClass(TciDXFLineType::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFLineType); });
    AddClass(TciDXFPenTableItem::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFPenTableItem); });
    AddClass(TciDXFLine::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFLine); });
    AddClass(TciDXFSolid::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFSolid); });
    AddClass(TciDXFTrace::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFTrace); });
    AddClass(TciDXF3dFace::StaticClass(), [] { return static_cast<TciObject*>(new TciDXF3dFace); });
    AddClass(TciDXFPoint::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFPoint); });
    AddClass(TciDXFVertex::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFVertex); });
    AddClass(TciDXFCircle::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFCircle); });
    AddClass(TciDXFArc::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFArc); });
    AddClass(TciDXFEllipse::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFEllipse); });
    AddClass(TciDXFBlock::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFBlock); });
    AddClass(TciDXFInsert::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFInsert); });
    AddClass(TciDXFLayout::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFLayout); });
    AddClass(TciDXFConverter::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFConverter); });
    AddClass(TciDXFEntity::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFEntity); });
    AddClass(TciDXFObjectEntity::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFObjectEntity); });
    AddClass(TciDXFGroup::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFGroup); });
    AddClass(TciDXFOwneredItem::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFOwneredItem); });
    AddClass(TciDXFSortEntsTable::StaticClass(),
             [] { return static_cast<TciObject*>(new TciDXFSortEntsTable); });
  });
  RegisterEntityKinds();
}

}  // namespace cadlib
