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

namespace modeltext {

bool IsA(const TciDXFEntity* e, TClass cls) {
  if (!e) return false;
  for (TClass c = e->ClassType(); c; c = c->Parent)
    if (c == cls) return true;
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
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

// The boxes of blocks' contents (in block coordinates) worked out in one
// outermost box question: the insert or group asked opens it when none is
// open on this thread, and everything asked inside (nested inserts, arrays,
// groups) takes each block's box from it, so nested inserts cost the size
// of the drawing once instead of once per path through it. It ends with the
// outermost question, so edits between questions are seen.
class TciBlockBoxWalk {
 public:
  TciBlockBoxWalk() : outer_(current_) { current_ = this; }
  ~TciBlockBoxWalk() { current_ = outer_; }
  TciBlockBoxWalk(const TciBlockBoxWalk&) = delete;
  TciBlockBoxWalk& operator=(const TciBlockBoxWalk&) = delete;
  static TciBlockBoxWalk* Current() { return current_; }

  // The box of the block's contents under an insert `at` inserts deep:
  // what lies deeper than cnstMaxInsertDepth counts for nothing, and a
  // block met again while its own box is being worked out (a cycle) has
  // no box.
  TFRect Contents(const TciDXFBlock* block, int at) {
    auto found = done_.find(block);
    if (found != done_.end()) {
      if (found->second.busy) {
        reach = kCycle;
        return BadRect();
      }
      if (at + found->second.height <= cnstMaxInsertDepth) {
        reach = std::max(reach, at + found->second.height);
        return found->second.box;
      }
    }
    if (auto c = cut_.find({block, at}); c != cut_.end()) {
      reach = std::max(reach, c->second.reach);
      return c->second.box;
    }
    const bool had = found != done_.end();
    const Done before = had ? found->second : Done{};
    done_[block].busy = true;
    const int outerDepth = depth, outerReach = reach;
    depth = at;
    reach = at;
    TFRect box = BadRect();
    try {
      for (int i = 0; i < block->GetCount(); ++i)
        if (TciDXFEntity* e = block->GetEntity(i); e && e->CountsInBlockBox()) box = Union(box, e->GetBox());
    } catch (...) {
      depth = outerDepth;
      reach = outerReach;
      if (had) done_[block] = before;
      else done_.erase(block);
      throw;
    }
    const int got = reach;
    depth = outerDepth;
    reach = std::max(outerReach, got);
    if (got <= cnstMaxInsertDepth) {
      done_[block] = Done{box, got - at, false};
    } else {
      // Cut by the depth limit or a cycle: good for this depth alone.
      if (had) done_[block] = before;
      else done_.erase(block);
      cut_[{block, at}] = Cut{box, got};
    }
    return box;
  }

  // The depth of the insert whose block's contents are being worked out
  // (-1 outside any), and the deepest insert the question has reached
  // since (a block's box taken from the walk counts with the depth its
  // nested inserts go to).
  int depth = -1;
  int reach = -1;

 private:
  static constexpr int kCycle = 1 << 20;
  struct Done {
    TFRect box = BadRect();
    int height = 0;  // how many inserts deep its contents go
    bool busy = false;
  };
  struct Cut {
    TFRect box;
    int reach;
  };
  static thread_local TciBlockBoxWalk* current_;
  TciBlockBoxWalk* outer_;
  std::unordered_map<const TciDXFBlock*, Done> done_;
  std::map<std::pair<const TciDXFBlock*, int>, Cut> cut_;
};

thread_local TciBlockBoxWalk* TciBlockBoxWalk::current_ = nullptr;

TciInsertBoxes::TciInsertBoxes() {
  if (!TciBlockBoxWalk::Current()) walk_ = std::make_unique<TciBlockBoxWalk>();
}

TciInsertBoxes::~TciInsertBoxes() = default;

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

TClass TciDXFEntity::StaticClass() { return &kEntity; }

TciDXFConverter* TciDXFEntity::GetConverter() const {
  TciDXFEntity* o = GetOwner();
  return o ? o->GetConverter() : nullptr;
}

bool TciDXFEntity::GetVisible() const {
  TciDXFLayer* l = GetLayer();
  if (l && (l->GetFrozen() || l->FrozenInViewport || !l->GetVisible())) return false;
  return GetVisibility();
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

TClass TciDXFObjectEntity::StaticClass() { return &kObjectEntity; }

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

// ---- groups ----

TClass TciDXFGroup::StaticClass() { return &kGroup; }

TciDXFGroup::~TciDXFGroup() { Clear(true); }

TciDXFEntity* TciDXFGroup::GetEntity(int i) const {
  return i >= 0 && i < int(items_.size()) ? items_[std::size_t(i)] : nullptr;
}

bool TciDXFGroup::InsertEntity(int index, TciDXFEntity* e) {
  // An end mark closes a run of children in a file; no group keeps one.
  if (!e || index < 0 || index > int(items_.size()) || e->GetEntType() == ekSeqEnd) return false;
  items_.insert(items_.begin() + index, e);
  e->SetOwner(this);
  TouchModel();
  ListNotify(e, true);
  return true;
}

TciDXFEntity* TciDXFGroup::DeleteEntity(int i) {
  if (i < 0 || i >= int(items_.size())) return nullptr;
  TciDXFEntity* e = items_[std::size_t(i)];
  items_.erase(items_.begin() + i);
  if (e) ListNotify(e, false);
  if (e && e->GetOwner() == this) e->SetOwner(nullptr);
  TouchModel();
  return e;
}

void TciDXFGroup::Clear(bool free) {
  std::vector<TciDXFEntity*> items;
  items.swap(items_);
  TouchModel();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    TciDXFEntity* e = *it;
    if (!e) continue;
    ListNotify(e, false);
    // A shared entry stops counting this group as a holder; one that a
    // counted reference still holds is freed by that reference.
    if (e->NamedItem() && e->GetOwner() == this) e->SetOwner(nullptr);
    if (!free) continue;
    if (e->NamedItem() && ((internalFlags_ & ifCountedTable) || !dynamic_cast<TciReferrers*>(e))) FreeUnheld(e);
    else delete e;
  }
}

TFRect TciDXFGroup::GetBox() const {
  // Inserts among the children share one walk's block boxes.
  std::optional<TciBlockBoxWalk> walk;
  if (!TciBlockBoxWalk::Current()) walk.emplace();
  TFRect box = BadRect();
  for (TciDXFEntity* e : items_)
    if (e) box = Union(box, e->GetBox());
  return box;
}

TClass TciDXFNamedGroup::StaticClass() { return &kNamedGroup; }

TClass TciDXFSection::StaticClass() { return &kSection; }
TClass TciDXFSectionTables::StaticClass() { return &kSectionTables; }
TClass TciDXFSectionObjects::StaticClass() { return &kSectionObjects; }
TClass TciDXFSectionBlocks::StaticClass() { return &kSectionBlocks; }
TClass TciDXFSeqend::StaticClass() { return &kSeqend; }
TClass TciDXFTable::StaticClass() { return &kTable; }

bool TciDXFTable::AddItem(TciDXFEntity* item) {
  if (!item || lines_.count(item)) return false;
  // Inserted after the lines of an equal name: the first indexed stays first.
  lines_.emplace(item, index_.emplace(Upper(item->GetName()), item));
  return true;
}

bool TciDXFTable::DeleteItem(TciDXFEntity* item) {
  auto at = lines_.find(item);
  if (at == lines_.end()) return false;
  index_.erase(at->second);
  lines_.erase(at);
  return true;
}

bool TciDXFTable::RenameItem(TciDXFEntity* item, const std::string& name) {
  if (!item) return false;
  item->SetName(name);
  return item->GetName() == name;
}

void TciDXFTable::RebuildIndex() const {
  index_.clear();
  lines_.clear();
  for (int i = 0; i < GetCount(); ++i)
    if (TciDXFEntity* e = GetEntity(i); e && !lines_.count(e))
      lines_.emplace(e, index_.emplace(Upper(e->GetName()), e));
}

void TciDXFTable::Link(TciDXFConverter* conv) {
  TciDXFNamedGroup::Link(conv);
  if (index_.size() != items_.size()) RebuildIndex();
}

TciDXFEntity* TciDXFTable::FindEntByName(const std::string& name) const {
  // Children that came or went behind the lists' notices make the index
  // again before it answers.
  if (index_.size() != items_.size()) RebuildIndex();
  const std::string key = Upper(name);
  auto at = index_.lower_bound(key);
  if (at == index_.end() || at->first != key) return nullptr;
  // An item renamed past its table (not through its shared item) is
  // indexed under its old name: the index is made again.
  if (Upper(at->second->GetName()) != key) {
    RebuildIndex();
    at = index_.lower_bound(key);
    if (at == index_.end() || at->first != key) return nullptr;
  }
  return at->second;
}

void TciDXFTable::ListNotify(TciDXFEntity* item, bool added) {
  if (added) {
    TciDXFNamedGroup::ListNotify(item, true);
    AddItem(item);
  } else {
    DeleteItem(item);
    TciDXFNamedGroup::ListNotify(item, false);
  }
}

// ---- table items ----

TClass TciDXFOwneredItem::StaticClass() { return &kOwneredItem; }
TClass TciDXFPenEntity::StaticClass() { return &kPenEntity; }
TClass TciDXFPenTableItem::StaticClass() { return &kPenTableItem; }

void TciDXFPenTableItem::SetOwner(TciDXFEntity* o) {
  TciNamedEntry::SetOwner(o);
  if (TciDXFConverter* c = o ? o->GetConverter() : nullptr) conv_ = c;
}

std::string TciDXFPenTableItem::EntName() const {
  return item_.Name.empty() ? TciDXFEntity::EntName() : item_.Name;
}

void TciDXFPenTableItem::AssignEntity(const TciDXFPenTableItem& source) {
  SetName(source.GetName());
  flags_ = source.flags_;
}

void TciDXFLayer::AssignEntity(const TciDXFEntity& source) {
  if (auto* item = dynamic_cast<const TciDXFPenTableItem*>(&source)) TciDXFPenTableItem::AssignEntity(*item);
  SetColorCAD(source.GetColorCAD());
  SetLineWeight(source.GetLineWeight());
  SetLineType(source.GetLineType());
  if (auto* layer = dynamic_cast<const TciDXFLayer*>(&source)) {
    visible_ = layer->visible_;
    plotting_ = layer->GetIsPlotting();
  }
}

void TciDXFLineType::AssignEntity(const TciDXFEntity& source) {
  if (auto* item = dynamic_cast<const TciDXFPenTableItem*>(&source)) TciDXFPenTableItem::AssignEntity(*item);
  if (auto* lt = dynamic_cast<const TciDXFLineType*>(&source)) lines_ = lt->lines_;
}

std::string CheckStandartNames(const std::string& name) {
  std::string u = Upper(name);
  return u == "BYLAYER" || u == "BYBLOCK" || u == "CONTINUOUS" ? u : name;
}

TClass TciDXFLayer::StaticClass() { return &kLayer; }
TClass TciDXFLineType::StaticClass() { return &kLineType; }

bool TciDXFLayer::GetIsPlotting() const { return Upper(item_.Name) != "DEFPOINTS" && plotting_; }

void TciDXFLayer::SetName(const std::string& n) {
  item_.SetName(n);
  if (n == "*ADSK_CONSTRAINTS") SetFrozen(true);
}

TciLines* TciDXFLayer::GetLines() const { return ltype_.Get() ? ltype_.Get()->GetLines() : DefaultLines(); }

void TciDXFLayer::LoadedInternal(TciDXFConverter* conv) {
  if (color_.Active == acIndexColor && int32_t(color_.Color) < 0) {
    color_.Color = uint32_t(-int32_t(color_.Color));
    visible_ = false;
  }
  if (ltype_.Get() && conv) {
    std::string u = Upper(ltype_.Get()->GetName());
    if (u == "BYLAYER" || u == "BYBLOCK") SetLineType(conv->LTypeByName("CONTINUOUS"));
  }
  if (item_.Name == "*ADSK_CONSTRAINTS") SetFrozen(true);
}

void TciDXFLineType::LoadedInternal(TciDXFConverter*) {
  if (Upper(item_.Name) == "CONTINUOUS") lines_.Elements.clear(), lines_.Marks.clear();
}

// ---- one-point entities, lines, solids, points, vertices ----

TClass TciDXFCustomVertex::StaticClass() { return &kCustomVertex; }
TClass TciDXFPenLine::StaticClass() { return &kPenLine; }
TClass TciDXFLine::StaticClass() { return &kLine; }
TClass TciDXFSolid::StaticClass() { return &kSolid; }
TClass TciDXFTrace::StaticClass() { return &kTrace; }
TClass TciDXF3dFace::StaticClass() { return &k3dFace; }
TClass TciDXFPoint::StaticClass() { return &kPoint; }
TClass TciDXFVertex::StaticClass() { return &kVertex; }

void TciDXFPenLine::SetExtrusion(const TFPoint& p) {
  if (std::fabs(p.X) <= 1e-9 && std::fabs(p.Y) <= 1e-9 && std::fabs(p.Z - 1) <= 1e-9) {
    extrusion_.reset();
    return;
  }
  if (!extrusion_) extrusion_ = std::make_unique<TFPoint>();
  *extrusion_ = p;
}

void TciDXFPenLine::AddThickness(TFRect& box) const {
  const double w = GetLineWeight();
  if (!(w > 0)) return;
  box.Left -= w / 2;
  box.Right += w / 2;
  box.Bottom -= w / 2;
  box.Top += w / 2;
}

void TciDXFPenLine::SetLWeight(int code) {
  if (weight_ == fLineWeightByLayer) weight_ = code / 100.0;
}

void TciDXFPenLine::AssignPenLine(const TciDXFPenLine& source) {
  Point = source.Point;
  extrusion_ = source.extrusion_ ? std::make_unique<TFPoint>(*source.extrusion_) : nullptr;
  // The point as the source keeps it: in world coordinates once the source
  // was loaded.
  extruded_ = source.extruded_;
  ZThick = source.ZThick;
}

void TciDXFPenLine::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  if (extrusion_ && !extruded_) {
    Point = ExtrutionFPoint(Point, *extrusion_);
    extruded_ = true;
  }
}

TFRect TciDXFLine::GetBox() const {
  TFRect r = Union(PointBox(Point), PointBox(Point1));
  if (ZThick != 0) {
    const TFPoint up = ThicknessVector();
    r = Union(r, PointBox({Point.X + up.X, Point.Y + up.Y, Point.Z + up.Z}));
    r = Union(r, PointBox({Point1.X + up.X, Point1.Y + up.Y, Point1.Z + up.Z}));
  }
  return r;
}

double TciDXFLine::GetLength() const { return DistanceFPoint(Point, Point1); }

double TciDXFLine::GetAngle() const { return GetAngleByPoints(Point, Point1, false, 1e-9); }

void TciDXFLine::SetAngle(double degrees) {
  Extended a;
  if (!ciModAngle(degrees, a, false)) return;
  double d = std::hypot(Point1.X - Point.X, Point1.Y - Point.Y);
  if (d <= 1e-6) return;
  double r = double(Radian(a));
  Point1.X = Point.X + d * std::cos(r);
  Point1.Y = Point.Y + d * std::sin(r);
}

void TciDXFLine::SetLength(double length) {
  double dx = Point1.X - Point.X, dy = Point1.Y - Point.Y, dz = Point1.Z - Point.Z;
  if (std::fabs(dx) <= 1e-9 && std::fabs(dy) <= 1e-9 && std::fabs(dz) <= 1e-9) return;
  double sq = dx * dx + dy * dy + dz * dz;
  if (std::fabs(length) <= 1e-9 || sq <= 1e-6) {
    Point1 = Point;
    return;
  }
  double k = length / std::sqrt(sq);
  Point1 = {Point.X + dx * k, Point.Y + dy * k, Point.Z + dz * k};
}

void TciDXFLine::LoadedInternal(TciDXFConverter* conv) {
  if (!layer_.Get() && conv) SetLayer(conv->LayerByName("0"));
}

void TciDXFSolid::GetPoints(TFPoint out[4]) const {
  if (cache_) {
    for (int i = 0; i < 4; ++i) out[i] = (*cache_)[std::size_t(i)];
    return;
  }
  out[0] = Point;
  out[1] = Point1;
  out[2] = Point3;
  out[3] = Point2;
}

TFRect TciDXFSolid::GetBox() const {
  bool t = std::fabs(ZThick) > 0;
  TFPoint p[4];
  GetPoints(p);
  TFRect r = BadRect();
  for (const TFPoint& q : p) {
    r = Union(r, PointBox(q));
    if (t) r = Union(r, PointBox({q.X, q.Y, q.Z + ZThick}));
  }
  return r;
}

void TciDXFSolid::LoadedInternal(TciDXFConverter* conv) {
  TciDXFLine::LoadedInternal(conv);
  if (!IsExtruded()) {
    cache_.reset();
    return;
  }
  if (!cache_) cache_ = std::make_unique<std::array<TFPoint, 4>>();
  TFPoint e = GetExtrusion();
  (*cache_)[0] = ExtrutionFPoint(Point, e);
  (*cache_)[1] = ExtrutionFPoint(Point1, e);
  (*cache_)[2] = ExtrutionFPoint(Point3, e);
  (*cache_)[3] = ExtrutionFPoint(Point2, e);
}

TFRect TciDXFPoint::GetBox() const {
  if (!figures_.empty()) return figuresBox_;
  return Union(PointBox(Point), PointBox({Point.X, Point.Y, Point.Z + Thickness}));
}

void TciDXFPoint::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  figures_.clear();
  figuresBox_ = BadRect();
  if (!conv) return;
  int mode = conv->HeadVars.PointDisplayMode & 0xFF;
  double size = conv->HeadVars.PointDisplaySize;
  if (layer_.Get() && Upper(layer_.Get()->GetName()) == "DEFPOINTS") mode = 0;
  if (std::fabs(size) < 1e-6) size = 1.0;
  if (mode == 0 || mode == 1) return;
  bool extruded = !(Extrusion.X == 0 && Extrusion.Y == 0 && Extrusion.Z == 1);
  auto place = [&](double x, double y) {
    TFPoint p{x, y, 0};
    if (extruded) DoExtrusion(p, Extrusion);
    p = {p.X + Point.X, p.Y + Point.Y, p.Z + Point.Z};
    figuresBox_ = Union(figuresBox_, PointBox(p));
    return p;
  };
  auto self = [&] {
    figuresBox_ = Union(figuresBox_, PointBox(Point));
    return Point;
  };
  switch (mode & 7) {
    case 0:
      figures_.push_back({self()});
      break;
    case 2:
      figures_.push_back({place(0, size), place(0, -size)});
      figures_.push_back({place(size, 0), place(-size, 0)});
      break;
    case 3: {
      double a = size * 0.7071067811865476;
      figures_.push_back({place(a, a), place(-a, -a)});
      figures_.push_back({place(a, -a), place(-a, a)});
      break;
    }
    case 4:
      figures_.push_back({self(), place(0, size / 2)});
      break;
    default:
      break;
  }
  if (mode & 32) {
    int n = conv->CircleParts > 0 ? conv->CircleParts : GetNumberOfCircleParts();
    if (n < 1) n = 1;
    double r = size / 2;
    std::vector<TFPoint> g;
    for (int i = 0; i <= n; ++i) {
      double t = 2 * M_PI * i / n;
      g.push_back(place(r * std::cos(t), r * std::sin(t)));
    }
    figures_.push_back(std::move(g));
  }
  if (mode & 64) {
    double h = size / 2;
    figures_.push_back({place(-h, h), place(h, h), place(h, -h), place(-h, -h), place(-h, h)});
  }
  if (std::fabs(Thickness) > 1e-6) {
    TFPoint up{0, 0, Thickness};
    if (extruded) DoExtrusion(up, Extrusion);
    std::size_t count = figures_.size();
    for (std::size_t i = 0; i < count; ++i) {
      std::vector<TFPoint> g = figures_[i];
      for (TFPoint& p : g) {
        p = {p.X + up.X, p.Y + up.Y, p.Z + up.Z};
        figuresBox_ = Union(figuresBox_, PointBox(p));
      }
      figures_.push_back(std::move(g));
    }
  }
}

void TciDXFVertex::SetIs3DVertex(bool on) {
  if (!on) {
    flags_ &= ~32;
    return;
  }
  flags_ |= 32;
  bulge_ = startWidth_ = endWidth_ = 0;
}

int TciDXFVertex::GetPolyFaceIndex(int i) const {
  if (!faceIndexes_) return -1;
  if (i < 1 || i > 4) return -1;
  return (*faceIndexes_)[std::size_t(i - 1)];
}

void TciDXFVertex::SetPolyFaceIndex(int i, int32_t value) {
  if (!faceIndexes_) faceIndexes_ = std::make_unique<std::array<int32_t, 4>>();
  if (i >= 1 && i <= 4) (*faceIndexes_)[std::size_t(i - 1)] = value;
}

// ---- circles, arcs and ellipses ----

TClass TciCADBasePolyline::StaticClass() { return &kBasePolyline; }
TClass TciDXFCircle::StaticClass() { return &kCircle; }
TClass TciDXFArc::StaticClass() { return &kArc; }
TClass TciDXFEllipse::StaticClass() { return &kEllipse; }

TFPoint TciDXFPenLine::ThicknessVector() const {
  TFPoint up{0, 0, ZThick};
  if (extrusion_ && ZThick != 0) DoExtrusion(up, *extrusion_);
  return up;
}

TFRect TciCADBasePolyline::GetBox() const {
  TFRect r = BadRect();
  const TFPoint up = ThicknessVector();
  for (const TFPoint& p : PolyPoints) {
    r = Union(r, PointBox(p));
    if (ZThick != 0) r = Union(r, PointBox({p.X + up.X, p.Y + up.Y, p.Z + up.Z}));
  }
  return r;
}

void TciDXFCircle::Params(double& rx, double& ry, double& start, double& end, double& sinA,
                          double& cosA) const {
  rx = ry = radius_;
  start = 0;
  end = 360;
  sinA = 0;
  cosA = 1;
}

double TciDXFCircle::GetArea() const { return M_PI * radius_ * radius_; }
double TciDXFCircle::GetLength() const { return 2 * M_PI * radius_; }

void TciDXFCircle::BuildOutline(TciDXFConverter* conv) {
  PolyPoints.clear();
  double rx, ry, start, end, sinA, cosA;
  Params(rx, ry, start, end, sinA, cosA);
  start = double(Radian(start));
  end = double(Radian(end));
  int n = conv && conv->CircleParts > 0 ? conv->CircleParts : GetNumberOfCircleParts();
  if (n < 1) n = 1;
  double step = (end - start) / n;
  PolyPoints.reserve(std::size_t(n) + 1);
  for (int k = 0; k <= n; ++k) {
    double t = start + k * step;
    double x = rx * std::cos(t), y = ry * std::sin(t);
    PolyPoints.push_back(
        {Point.X + x * cosA - y * sinA, Point.Y + x * sinA + y * cosA, Point.Z});
  }
  if (IsExtruded())
    for (TFPoint& p : PolyPoints) p = ExtrutionFPoint(p, GetExtrusion());
}

void TciDXFCircle::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  BuildOutline(conv);
}

void TciDXFCircle::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  AssignCommonProperties(source);
  if (auto* p = dynamic_cast<const TciDXFPenLine*>(&source)) AssignPenLine(*p);
  else if (auto* v = dynamic_cast<const TciDXFCustomVertex*>(&source)) Point = v->Point;
  auto* c = dynamic_cast<const TciDXFCircle*>(&source);
  if (!c) return;
  radius_ = c->radius_;
  auto* arc = dynamic_cast<TciDXFArc*>(this);
  auto* sourceArc = dynamic_cast<const TciDXFArc*>(&source);
  if (!arc || !sourceArc) return;
  arc->StartAngle = sourceArc->StartAngle;
  arc->EndAngle = sourceArc->EndAngle;
  auto* ellipse = dynamic_cast<TciDXFEllipse*>(this);
  auto* sourceEllipse = dynamic_cast<const TciDXFEllipse*>(&source);
  if (!ellipse || !sourceEllipse) return;
  ellipse->InWorldCoords = sourceEllipse->InWorldCoords;
  ellipse->RadPt = sourceEllipse->RadPt;
  ellipse->Ratio = sourceEllipse->Ratio;
}

bool TciDXFArc::GetClosed() const { return IsEqualAngle(StartAngle, EndAngle); }

void TciDXFArc::Params(double& rx, double& ry, double& start, double& end, double& sinA,
                       double& cosA) const {
  TciDXFCircle::Params(rx, ry, start, end, sinA, cosA);
  start = StartAngle;
  end = EndAngle;
  if (end < start) {
    start -= 360 * std::nearbyint(start / 360);  // ties to the even multiple
    if (end < start) end += 360;
  }
}

double TciDXFArc::GetLength() const {
  double sweep = EndAngle < StartAngle ? EndAngle + 360 - StartAngle : EndAngle - StartAngle;
  return radius_ * sweep * M_PI / 180;
}

double TciDXFArc::GetArea() const {
  TciArcR a{Point, radius_, StartAngle, EndAngle};
  return GetAreaOfArc(a);
}

TFPoint TciDXFArc::RotPt(double degrees) const {
  double t = double(Radian(degrees));
  return {Point.X + radius_ * std::cos(t), Point.Y + radius_ * std::sin(t), Point.Z};
}

TFPoint TciDXFArc::GetStartingPoint() const {
  TFPoint p = RotPt(StartAngle);
  DoExtrusion(p, GetExtrusion());
  return p;
}

TFPoint TciDXFArc::GetEndingPoint() const {
  TFPoint p = RotPt(EndAngle);
  DoExtrusion(p, GetExtrusion());
  return p;
}

double TciDXFArc::GetHeight() const {
  TFPoint s = RotPt(StartAngle), e = RotPt(EndAngle);
  TFPoint m{(s.X + e.X) / 2, (s.Y + e.Y) / 2, (s.Z + e.Z) / 2};
  return DistanceFPoint(m, RotPt(GetMiddleAngle(StartAngle, EndAngle)));
}

void TciDXFArc::SetHeight(double h) {
  if (std::fabs(h) <= 1e-6) return;
  TFPoint s = RotPt(StartAngle), e = RotPt(EndAngle);
  TFPoint m{(s.X + e.X) / 2, (s.Y + e.Y) / 2, (s.Z + e.Z) / 2};
  TFPoint nrm = GetNormalPt(s, e, m, h);
  TFPoint c;
  double r = 0;
  if (!GetCircleParams(s, e, nrm, c, r) || !(r < 3.4e38)) return;
  Point = c;
  SetRadius(r);
  double a1 = GetAngleByPoints(c, s, false, 1e-9), a2 = GetAngleByPoints(c, e, false, 1e-9);
  double a3 = GetAngleByPoints(c, nrm, false, 1e-9);
  if (a1 > a2) std::swap(a1, a2);
  if (!(a3 >= a1 && a3 <= a2)) std::swap(a1, a2);
  StartAngle = a1;
  EndAngle = a2;
}

double TciDXFEllipse::GetAxisAngle() const {
  if (RadPt.X == 0) return RadPt.Y >= 0 ? 90 : 270;
  return double(Degree(std::atan2(RadPt.Y, RadPt.X)));
}

void TciDXFEllipse::SetAxisAngle(double degrees) {
  Extended a;
  if (!ciModAngle(degrees, a, false)) return;
  double l = std::sqrt(RadPt.X * RadPt.X + RadPt.Y * RadPt.Y + RadPt.Z * RadPt.Z);
  if (!(l > 0)) return;
  double t = double(Radian(a));
  RadPt = {l * std::cos(t), l * std::sin(t), 0};
}

void TciDXFEllipse::Params(double& rx, double& ry, double& start, double& end, double& sinA,
                           double& cosA) const {
  TciDXFArc::Params(rx, ry, start, end, sinA, cosA);
  if (start < end && end >= 360) end = std::min(end, start + 360);
  ry = rx * Ratio;
  if (std::fabs(radius_) <= 1e-10) {
    sinA = 1;
    cosA = 0;
  } else {
    sinA = RadPt.Y / radius_;
    cosA = RadPt.X / radius_;
  }
}

void TciDXFEllipse::LoadedInternal(TciDXFConverter* conv) {
  if (InWorldCoords && IsExtruded()) {
    InWorldCoords = false;
    DoPreExtrusion(Point, GetExtrusion());
    DoPreExtrusion(RadPt, GetExtrusion());
  }
  radius_ = std::hypot(RadPt.X, RadPt.Y);
  TciDXFCircle::LoadedInternal(conv);
}

TciEntArcParams EntArc(const TciDXFArc* arc, const TciCADIterate& iterate) {
  TciEntArcParams r;
  if (!arc) return r;
  TFPoint ext = arc->GetExtrusion();
  if (!(ext.X == 0 && ext.Y == 0 && ext.Z == 1)) return r;
  const TFPoint c = arc->Point;
  double off[4][2];
  if (auto* el = dynamic_cast<const TciDXFEllipse*>(arc)) {
    TFPoint v = el->RadPt;
    if (v.X != 0 && v.Y != 0) return r;
    double k = el->Ratio;
    double o[4][2] = {{v.X, v.Y}, {-v.X, -v.Y}, {k * v.Y, k * v.X}, {-k * v.Y, -k * v.X}};
    std::copy(&o[0][0], &o[0][0] + 8, &off[0][0]);
  } else {
    double rr = arc->GetRadius();
    double o[4][2] = {{rr, 0}, {-rr, 0}, {0, rr}, {0, -rr}};
    std::copy(&o[0][0], &o[0][0] + 8, &off[0][0]);
  }
  for (auto& d : off) {
    TFPoint p{c.X + d[0], c.Y + d[1], c.Z};
    DoExtrusion(p, ext);
    r.Box = Union(r.Box, PointBox(FPointXMat(p, iterate.Matrix)));
  }
  if (arc->PolyPoints.empty()) return r;
  r.EndPoint = FPointXMat(arc->PolyPoints.back(), iterate.Matrix);
  r.StartPoint = FPointXMat(arc->PolyPoints.front(), iterate.Matrix);
  TciCADIterate copy = iterate;
  copy.ScaleX = copy.ScaleY = 0;
  DoScale2D(copy);
  if (copy.ScaleX == 0) return r;
  if ((ext.Z < 0) != (copy.ScaleX < 0)) std::swap(r.StartPoint, r.EndPoint);
  r.Centre = FPointXMat(c, iterate.Matrix);
  r.RadiusX = std::fabs(r.Box.Right - r.Box.Left) / 2;
  r.RadiusY = std::fabs(r.Box.Bottom - r.Box.Top) / 2;
  auto dir = [&](const TFPoint& p) {
    double a = std::atan2(p.Y - r.Centre.Y, p.X - r.Centre.X);
    return a < 0 ? a + 2 * M_PI : a;
  };
  r.StartAngle = dir(r.StartPoint);
  r.EndAngle = dir(r.EndPoint);
  r.Valid = true;
  return r;
}

// ---- blocks and inserts ----

TClass TciDXFBlock::StaticClass() { return &kBlock; }

TFRect TciDXFBlock::GetBox() const {
  if (hasSpaceBox_) return spaceBox_;
  std::optional<TciBlockBoxWalk> walk;
  if (!TciBlockBoxWalk::Current()) walk.emplace();
  TFRect box = BadRect();
  for (int i = 0; i < GetCount(); ++i)
    if (TciDXFEntity* e = GetEntity(i); e && e->CountsInBlockBox()) box = Union(box, e->GetBox());
  return box;
}

void TciDXFBlock::SetSpaceBox(const TFRect& box) {
  spaceBox_ = box;
  hasSpaceBox_ = true;
}

void TciReferrers::AddReference(TciDXFEntity* e) {
  if (!e || !places_.emplace(e, refs_.size()).second) return;
  refs_.push_back(e);
}

void TciReferrers::RemoveReference(TciDXFEntity* e) {
  auto it = places_.find(e);
  if (it == places_.end()) return;
  refs_[it->second] = nullptr;
  places_.erase(it);
  if (++holes_ * 2 > refs_.size()) Compact();
}

const std::vector<TciDXFEntity*>& TciReferrers::References() const {
  if (holes_ > 0) Compact();
  return refs_;
}

void TciReferrers::Compact() const {
  std::size_t n = 0;
  for (TciDXFEntity* e : refs_)
    if (e) {
      places_[e] = n;
      refs_[n++] = e;
    }
  refs_.resize(n);
  holes_ = 0;
}

void TciReferrers::NotifyReferences(TciDXFEntity* self) {
  while (!refs_.empty()) {
    TciDXFEntity* e = refs_.back();
    refs_.pop_back();
    if (!e) {
      --holes_;
      continue;
    }
    places_.erase(e);
    e->RemoveReferenceNotification(self);
  }
}

TciDXFBlock::~TciDXFBlock() {
  NotifyReferences(this);
  delete record_;
}

bool TciDXFBlock::IsBlockIntetnal() const {
  return (flags_ & 1) || (!item_.Name.empty() && item_.Name[0] == '*');
}

bool TciDXFBlock::IsAcadTableBlock() const {
  if (!IsBlockIntetnal() || item_.Name.size() < 3 || (item_.Name[1] != 'T' && item_.Name[1] != 't')) return false;
  return std::isdigit(static_cast<unsigned char>(item_.Name[2])) || item_.Name.compare(0, 7, "*TciTbl") == 0;
}

bool TciDXFBlock::Refers(const TciDXFBlock* target) const {
  std::unordered_set<const TciDXFBlock*> seen{this};
  std::vector<const TciDXFBlock*> todo{this};
  while (!todo.empty()) {
    const TciDXFBlock* b = todo.back();
    todo.pop_back();
    for (int i = 0; i < b->GetCount(); ++i) {
      auto* ins = dynamic_cast<TciDXFInsert*>(b->GetEntity(i));
      const TciDXFBlock* nb = ins ? ins->GetBlock() : nullptr;
      if (!nb) continue;
      if (nb == target) return true;
      if (seen.insert(nb).second) todo.push_back(nb);
    }
  }
  return false;
}

void TciDXFBlock::Clear(bool free) {
  TciDXFNamedGroup::Clear(free);
  IsLoaded = false;
}

bool TciDXFBlock::InsertEntity(int index, TciDXFEntity* e) {
  // A loaded block is complete: its box, its attribute flag and the inserts
  // that drew it stand for what it holds. Only a layout's space block keeps
  // taking entities (the drawing is edited there).
  if (IsLoaded) {
    TciDXFConverter* conv = GetConverter();
    bool space = false;
    for (int i = 0; conv && !space && i < conv->LayoutsCount(); ++i)
      space = conv->GetLayout(i) && conv->GetLayout(i)->SpaceBlock() == this;
    if (!space) return false;
  }
  if (auto* ins = dynamic_cast<TciDXFInsert*>(e)) {
    TciDXFBlock* b = ins->GetBlock();
    if (b && (b == this || b->Refers(this))) return false;
  }
  return TciDXFNamedGroup::InsertEntity(index, e);
}

TClass TciDXFInsert::StaticClass() { return &kInsert; }

bool TciDXFInsert::SetBlock(TciDXFBlock* b) {
  auto* holder = dynamic_cast<TciDXFBlock*>(GetOwner());
  if (b && holder && (b == holder || b->Refers(holder))) return false;
  block_ = b;
  blockName_ = b ? b->GetName() : std::string();
  return true;
}

TFMatrix TciDXFInsert::GetMatrix() const {
  const TFPoint base = GetBlockOffset();
  TFMatrix m = cnstIdentityMat;
  BuildMatrix(Point, Scale, extrusion_, {-base.X, -base.Y, -base.Z}, Angle, m);
  return m;
}

void TciDXFInsert::SetExtrusion(const TFPoint& e) {
  extrusion_ = (e.X == 0 && e.Y == 0 && e.Z == 0) ? TFPoint{0, 0, 1} : e;
}

TciDXFLayer* TciDXFInsert::RealLayer() const {
  const TciDXFInsert* i = this;
  TciDXFLayer* l = nullptr;
  for (int guard = 0; i && guard <= cnstMaxInsertDepth; i = i->outer_, ++guard) {
    l = i->GetLayer();
    if (l && !IsLayer0(l)) return l;
  }
  return l;
}

TFRect TciDXFInsert::BoxAt(TciBlockBoxWalk& walk, int depth) const {
  walk.reach = std::max(walk.reach, depth);
  TFRect box = !block_ || depth > cnstMaxInsertDepth ? BadRect() : BoxXMat(walk.Contents(block_, depth), GetMatrix());
  // The attributes stand where the file put them, outside the block.
  for (const TciDXFEntity* a : attribs_)
    if (a && a->GetVisibility()) box = Union(box, a->GetBox());
  return box;
}

TFRect TciDXFInsert::GetBox() const {
  if (TciBlockBoxWalk* walk = TciBlockBoxWalk::Current()) return BoxAt(*walk, walk->depth + 1);
  TciBlockBoxWalk walk;
  return BoxAt(walk, 0);
}

TciDXFInsert::~TciDXFInsert() { Clear(true); }

TciDXFEntity* TciDXFInsert::GetEntity(int i) const {
  return i >= 0 && i < int(attribs_.size()) ? attribs_[std::size_t(i)] : nullptr;
}

bool TciDXFInsert::InsertEntity(int index, TciDXFEntity* e) {
  if (!e || e->GetEntType() != ekAttrib || index < 0 || index > int(attribs_.size())) return false;
  attribs_.insert(attribs_.begin() + index, e);
  e->SetOwner(this);
  return true;
}

TciDXFEntity* TciDXFInsert::DeleteEntity(int i) {
  TciDXFEntity* e = GetEntity(i);
  if (e) attribs_.erase(attribs_.begin() + i);
  return e;
}

void TciDXFInsert::Clear(bool free) {
  if (free)
    for (TciDXFEntity* e : attribs_) delete e;
  attribs_.clear();
}

void TciDXFInsert::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  if (block_ && !block_->IsLoaded && conv) conv->LoadBlock(block_);
  if (!layer_.Get() && conv) SetLayer(conv->LayerByName("0"));
}

void TciDXFInsert::Link(TciDXFConverter* conv) {
  if (!block_ && conv && !blockName_.empty()) {
    TciDXFBlock* b = conv->BlockByName(blockName_);
    if (b) SetBlock(b);  // refused when it would close a cycle
  }
}

// ---- layouts ----

TClass TciDXFLayout::StaticClass() { return &kLayout; }

int TciDXFLayout::GetIndex() const {
  TciDXFConverter* c = GetConverter();
  TciDXFTable* s = c ? c->Layouts() : nullptr;
  return s ? s->IndexOfEntity(const_cast<TciDXFLayout*>(this)) : -1;
}

std::string TciDXFLayout::GetBlockName() const {
  const int i = GetIndex();
  if (i < 0) return "*[" + item_.Name + "]";
  if (i == 0) return "*MODEL_SPACE";
  if (i == 1) return "*PAPER_SPACE";
  return "*PAPER_SPACE" + std::to_string(i - 2);
}

TciDXFBlock* TciDXFLayout::GetPaperSpaceBlock() const {
  if (block_) return block_;
  TciDXFConverter* c = GetConverter();
  if (!c || !c->Blocks()) return nullptr;
  // `AddBlock` finds the block of that name or makes it, the block and its
  // record registered (handles above the seed, so none of the file's).
  block_ = c->AddBlock(blockName_.empty() ? GetBlockName() : blockName_);
  if (block_) {
    c->SetHandle(block_);
    c->SetHandle(block_->GetBlockRecord());
  }
  return block_;
}

bool TciDXFLayout::GetIsModel() const {
  TciDXFConverter* c = GetConverter();
  return !c || c->GetLayout(0) == this;
}

void TciDXFLayout::SetBox(const TFRect& box) {
  box_ = box;
  if (block_) block_->SetSpaceBox(box);
}

void TciDXFLayout::DoExtents(TciDXFConverter* conv) {
  if (!conv) conv = GetConverter();
  TFRect box = BadRect();
  if (block_ && conv) {
    // An insert counts with what it shows as the walk places it (its
    // attributes too), which fits closer than its block's box turned.
    TciCADIterate rec;
    TciCADIterate* params = conv->Params;
    const bool expand = conv->ExpandInserts;
    struct Restore {
      TciDXFConverter* conv;
      TciCADIterate* params;
      bool expand;
      ~Restore() {
        conv->Params = params;
        conv->ExpandInserts = expand;
      }
    } restore{conv, params, expand};
    conv->Params = &rec;
    conv->ExpandInserts = true;
    TciInsertWalkCount count(conv);
    std::optional<TciBlockBoxWalk> walk;
    if (!TciBlockBoxWalk::Current()) walk.emplace();
    for (int i = 0; i < block_->GetCount(); ++i) {
      TciDXFEntity* e = block_->GetEntity(i);
      if (!CountsForExtents(e, conv)) continue;
      if (!e->IsInsert()) {
        box = Union(box, e->GetBox());
        continue;
      }
      rec = TciCADIterate{};
      rec.Lines = DefaultLines();
      e->Invoke(conv, [&](TciDXFEntity* x) {
        // What a block's box leaves out widens no layout either.
        if (rec.Insert && !x->CountsInBlockBox()) return 0;
        box = Union(box, BoxXMat(x->GetBox(), rec.Matrix));
        return 0;
      }, nullptr);
    }
  }
  SetBox(box);
}

void TciDXFLayout::LoadedInternal(TciDXFConverter* conv) {
  TciDXFOwneredItem::LoadedInternal(conv);
  DoExtents(conv);
}

void TciDXFLayout::Link(TciDXFConverter* conv) {
  if (!block_ && conv && !blockName_.empty()) block_ = conv->AddBlock(blockName_);
}

// ---- converter ----

TClass TciDXFConverter::StaticClass() { return &kConverter; }

TciDXFConverter::TciDXFConverter() {
  RegisterModelClasses();
  Init();
}

TciDXFConverter::TciDXFConverter(bool generateHandles) : TciDXFConverter() {
  generateHandles_ = generateHandles;
  if (generateHandles) CreateEntitiesWithGeneratedHandles();
}

void TciDXFConverter::ResetHandles() {
  std::vector<TciDXFEntity*> stack;
  for (int i = 0; i < GetCount(); ++i) stack.push_back(GetEntity(i));
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (!e) continue;
    if (e->GetHandle() != 0) {
      e->SetHandle(0);
      if (map_.HasGeneratedList()) map_.AddEntityToGeneratedList(e);
    }
    for (int i = 0; i < e->GetCount(); ++i) stack.push_back(e->GetEntity(i));
  }
}

void TciDXFConverter::ClearDrawing() {
  Clear(true);
  defaultLayoutIndex_ = -1;
  tables_ = blocks_ = objects_ = nullptr;
  seed_ = 0;
  loaded_ = 0;
  Init();
}

void TciDXFConverter::FreeEntitiesWithGeneratedHandles() {
  if (map_.HasGeneratedList()) map_.ApplyAndFreeGeneratedList();
}

void TciDXFConverter::AddEntitiesWithGeneratedHandles(TciDXFEntity* e) {
  if (e && map_.HasGeneratedList()) map_.AddEntityToGeneratedList(e);
}

void TciDXFConverter::RemoveFromEntitiesWithGeneratedHandles(TciDXFEntity* e) {
  if (e) map_.RemoveEntityFromGeneratedList(e);
}

template <class T>
T* TciDXFConverter::NewContainer(TciDXFNamedGroup* owner, const std::string& name) {
  auto* e = new T;
  e->SetName(name);
  e->SetConverter(this);
  // Not numbered with the entities that wait for a handle (see `Init`).
  RemoveFromEntitiesWithGeneratedHandles(e);
  if (owner->AddEntity(e) < 0) {
    delete e;
    return nullptr;
  }
  return e;
}

void TciDXFConverter::Init() {
  item_.Name = "SECTIONS";
  // The containers made here take no handle: a file's objects may use any
  // handle, 1 upwards too. The sections never take one; the dictionaries
  // get theirs when loaded, after the file's handles raised the seed.
  NewContainer<TciDXFSectionTables>(this, "TABLES");
  NewContainer<TciDXFSectionObjects>(this, "OBJECTS");
  NewContainer<TciDXFSectionBlocks>(this, "BLOCKS");
  NewContainer<TciDXFDictionary>(objects_, "MLINESTYLES");
  NewContainer<TciDXFDictionary>(objects_, "LAYOUTS");
  NewContainer<TciDXFDictionary>(objects_, "IMAGEDEFS");
  // The space blocks' records are numbered with the BLOCK_RECORD table
  // (a new drawing has none).
  initializing_ = true;
  AddLayout("Model");
  AddLayout("Layout1");
  initializing_ = false;
  initialSeed_ = seed_;
}

void TciDXFConverter::ListNotify(TciDXFEntity* item, bool added) {
  auto* s = dynamic_cast<TciDXFSection*>(item);
  if (!s) return;
  if (added) {
    const std::string name = s->GetName();
    if (name == "TABLES") {
      tables_ = s;
      s->OnListNotify = [this](TciDXFEntity* e, bool a) { TablesNotify(e, a); };
    } else if (name == "OBJECTS") {
      objects_ = s;
      s->OnListNotify = [this](TciDXFEntity* e, bool a) { ObjectsNotify(e, a); };
    } else if (name == "BLOCKS") {
      blocks_ = s;
    }
    return;
  }
  // The section's own containers go with it.
  if (s == tables_) {
    s->OnListNotify = nullptr;
    tables_ = nullptr;
    ltypes_ = layers_ = styles_ = dimStyles_ = vports_ = blockRecords_ = nullptr;
  }
  if (s == objects_) {
    s->OnListNotify = nullptr;
    objects_ = nullptr;
    layouts_ = imageDefs_ = mlineStyles_ = tableStyles_ = fieldList_ = nullptr;
  }
  if (s == blocks_) blocks_ = nullptr;
}

void TciDXFConverter::TablesNotify(TciDXFEntity* item, bool added) {
  auto* t = dynamic_cast<TciDXFTable*>(item);
  if (!t) return;
  TciDXFTable** fields[] = {&blockRecords_, &ltypes_, &layers_, &styles_, &dimStyles_, &vports_};
  if (!added) {
    for (TciDXFTable** f : fields)
      if (*f == t) *f = nullptr;
    return;
  }
  static const char* const kNames[] = {"BLOCK_RECORD", "LTYPE", "LAYER", "STYLE", "DIMSTYLE", "VPORT"};
  const std::string name = t->GetName();
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i]) {
      *fields[i] = t;
      // Entities hold line types, layers and (dimension) styles counted.
      if (i >= 1 && i <= 4) t->SetInternalFlags(uint8_t(t->GetInternalFlags() | ifCountedTable));
    }
}

void TciDXFConverter::ObjectsNotify(TciDXFEntity* item, bool added) {
  auto* t = dynamic_cast<TciDXFTable*>(item);
  if (!t) return;
  TciDXFTable** fields[] = {&layouts_, &imageDefs_, &mlineStyles_, &tableStyles_, &fieldList_};
  if (!added) {
    for (TciDXFTable** f : fields)
      if (*f == t) *f = nullptr;
    return;
  }
  // The own name always points the field at the container; the file's
  // dictionary name only while the drawing has none.
  static const char* const kNames[][2] = {{"LAYOUTS", "ACAD_LAYOUT"},
                                          {"IMAGEDEFS", "ACAD_IMAGE_DICT"},
                                          {"MLINESTYLES", "ACAD_MLINESTYLE"},
                                          {"TABLESTYLES", "ACAD_TABLESTYLE"},
                                          {"FIELDLIST", "ACAD_FIELDLIST"}};
  const std::string name = t->GetName();
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i][0] || (name == kNames[i][1] && !*fields[i])) *fields[i] = t;
}

TciDXFGroup* TciDXFConverter::GetSection(TConvSection section) const {
  switch (section) {
    case csTables: return tables_;
    case csBlocks: return blocks_;
    case csEntities: {
      TciDXFLayout* model = GetLayout(0);
      return model ? model->GetPaperSpaceBlock() : nullptr;
    }
    case csLTypes: return ltypes_;
    case csLayers: return layers_;
    case csStyles: return styles_;
    case csDimStyles: return dimStyles_;
    case csBlockRecords: return blockRecords_;
    case csVPorts: return vports_;
    case csMLineStyles: return mlineStyles_;
    case csImageDefs: return imageDefs_;
    case csLayouts: return layouts_;
    case csTableStyles: return tableStyles_;
    case csObjects: return objects_;
  }
  return nullptr;
}

TciDXFConverter::~TciDXFConverter() {
  // Layouts and inserts point at blocks; the sections go in one clear.
  Clear(true);
  FreeSource();
}

void TciDXFConverter::SetSection(TConvSection section, TciDXFGroup* group) {
  auto table = [&]() -> TciDXFTable* {
    auto* t = dynamic_cast<TciDXFTable*>(group);
    if (group && !t) throw EInvalidCast();
    return t;
  };
  auto sect = [&]() -> TciDXFSection* {
    auto* t = dynamic_cast<TciDXFSection*>(group);
    if (group && !t) throw EInvalidCast();
    return t;
  };
  switch (section) {
    case csTables: tables_ = sect(); break;
    case csBlocks: blocks_ = sect(); break;
    case csObjects: objects_ = sect(); break;
    case csLTypes: ltypes_ = table(); break;
    case csLayers: layers_ = table(); break;
    case csStyles: styles_ = table(); break;
    case csDimStyles: dimStyles_ = table(); break;
    case csBlockRecords: blockRecords_ = table(); break;
    case csVPorts: vports_ = table(); break;
    case csImageDefs: imageDefs_ = table(); break;
    case csLayouts: layouts_ = table(); break;
    case csTableStyles: tableStyles_ = table(); break;
    case csEntities:
    case csMLineStyles: break;
  }
}

void TciDXFConverter::FillMainSection() {
  auto put = [](TciDXFGroup* owner, TciDXFEntity* item) {
    if (owner && item && owner->IndexOfEntity(item) < 0) owner->AddEntity(item);
  };
  // Each notification points its field again at the container it names.
  put(this, tables_);
  put(this, blocks_);
  put(this, objects_);
  put(tables_, blockRecords_);
  for (TciDXFEntity* d : {static_cast<TciDXFEntity*>(imageDefs_), static_cast<TciDXFEntity*>(mlineStyles_),
                          static_cast<TciDXFEntity*>(layouts_), static_cast<TciDXFEntity*>(tableStyles_),
                          static_cast<TciDXFEntity*>(fieldList_)})
    put(objects_, d);
}

void TciDXFConverter::SetSource(TMemoryStream* source) {
  if (source == source_) return;
  if (ownSource_) delete source_;
  source_ = source;
  sourceEnd_ = source ? std::size_t(source->Bytes().size()) : 0;
}

void TciDXFConverter::SetOwnSource(bool own) {
  if (own == ownSource_) return;
  FreeSource();
  ownSource_ = own;
}

void TciDXFConverter::FreeSource() {
  if (ownSource_) delete source_;
  source_ = nullptr;
  sourceEnd_ = 0;
}

void TciDXFConverter::SetSourceStream(TStream& stream) {
  const int64_t from = stream.Position();
  const int64_t size = std::max<int64_t>(0, stream.Size() - from);
  std::string bytes(std::size_t(size), '\0');
  int64_t got = 0;
  stream.Seek(from, soBeginning);
  while (got < size) {
    const int32_t n = stream.Read(bytes.data() + got, int32_t(std::min<int64_t>(size - got, 1 << 30)));
    if (n <= 0) break;
    got += n;
  }
  bytes.resize(std::size_t(got));
  bytes.append("\r\n\0\0", 4);
  FreeSource();
  ownSource_ = true;
  source_ = new TMemoryStream(std::move(bytes));
  sourceEnd_ = std::size_t(got);
}

void TciDXFConverter::SetNumberOfPartsInSpline(int n) {
  if (n == SplineParts) return;
  SplineParts = n <= 1 ? GetNumberOfSplineParts() : n;
  if (Status == stEditing) return;
  for (int i = 0; blocks_ && i < blocks_->GetCount(); ++i) {
    TciDXFEntity* b = blocks_->GetEntity(i);
    for (int k = 0; b && k < b->GetCount(); ++k)
      if (TciDXFEntity* e = b->GetEntity(k); e && e->GetEntType() == ekSpline) e->Loaded(this);
  }
}

int TciDXFConverter::GetDefaultLayoutIndex() {
  if (defaultLayoutIndex_ < 0) defaultLayoutIndex_ = HeadVars.TileMode == 0 && LayoutsCount() >= 2 ? 1 : 0;
  return defaultLayoutIndex_;
}

TciDXFTable* TciDXFConverter::Table(const std::string& name, bool create) {
  if (SameText(name, "BLOCK_RECORD")) return BlockRecords(create);
  TciDXFTable* known = SameText(name, "LAYER")      ? layers_
                       : SameText(name, "LTYPE")    ? ltypes_
                       : SameText(name, "STYLE")    ? styles_
                       : SameText(name, "DIMSTYLE") ? dimStyles_
                       : SameText(name, "VPORT")    ? vports_
                                                    : nullptr;
  if (known) return known;
  if (!tables_) return nullptr;
  auto* t = dynamic_cast<TciDXFTable*>(tables_->FindEntByName(name));
  if (t || !create) return t;
  t = new TciDXFTable;
  t->SetName(name);
  t->SetConverter(this);
  // Line types come before layers, which refer to them.
  int at = tables_->GetCount();
  if (SameText(name, "LTYPE")) at = 0;
  tables_->InsertEntity(at, t);
  SetHandle(t);
  return t;
}

TciDXFLayer* TciDXFConverter::LayerByName(const std::string& name) {
  TciDXFTable* t = Table("LAYER", true);
  TciDXFEntity* held = t->FindEntByName(name);
  if (auto* l = dynamic_cast<TciDXFLayer*>(held)) return l;
  // An item of another kind holding the name (a damaged file's table)
  // leaves the name without a layer.
  if (name.empty() || held) return nullptr;
  auto* l = new TciDXFLayer;
  l->SetName(name);
  l->SetConverter(this);
  if (!t->InsertEntity(t->GetCount(), l)) {
    delete l;
    return nullptr;
  }
  SetHandle(l);
  return l;
}

TciDXFLineType* TciDXFConverter::LTypeByName(const std::string& name) {
  TciDXFTable* t = Table("LTYPE", false);
  return t ? dynamic_cast<TciDXFLineType*>(t->FindEntByName(name)) : nullptr;
}

TciDXFLineType* TciDXFConverter::AddLineType(const std::string& name, bool uniform,
                                             const std::vector<double>& pattern) {
  if (TciDXFLineType* lt = LTypeByName(name)) return lt;
  if (name.empty()) return nullptr;
  TciDXFTable* t = Table("LTYPE", true);
  // An item of another kind may hold the name (a damaged file's table).
  if (t->FindEntByName(CheckStandartNames(name))) return nullptr;
  auto* lt = new TciDXFLineType;
  lt->SetName(name);
  lt->Lines().Elements = pattern;
  lt->Lines().Uniform = uniform;
  lt->SetConverter(this);
  if (!t->InsertEntity(t->GetCount(), lt)) {
    delete lt;
    return nullptr;
  }
  Loads(lt);
  return lt;
}

TciDXFBlock* TciDXFConverter::BlockByName(const std::string& name) const {
  return blocks_ ? dynamic_cast<TciDXFBlock*>(blocks_->FindEntByName(name)) : nullptr;
}

TciDXFBlock* TciDXFConverter::AddBlock(const std::string& name) {
  if (TciDXFBlock* b = BlockByName(name)) return b;
  if (name.empty() || !blocks_) return nullptr;
  auto* b = new TciDXFBlock;
  b->SetName(name);
  b->SetConverter(this);
  blocks_->AddEntity(b);
  // The block's record is registered with it: blocks the library makes
  // (space and arrow blocks) have records with handles too.
  SetHandle(b);
  if (!initializing_) SetHandle(b->GetBlockRecord());
  return b;
}

int TciDXFConverter::LayoutsCount() const { return layouts_ ? layouts_->GetCount() : 0; }

TciDXFLayout* TciDXFConverter::GetLayout(int i) const {
  return layouts_ ? dynamic_cast<TciDXFLayout*>(layouts_->GetEntity(i)) : nullptr;
}

TciDXFLayout* TciDXFConverter::AddLayout(const std::string& name) {
  TciDXFTable* s = layouts_;
  // A table holds one layout of a name.
  if (!s || name.empty() || s->FindEntByName(name)) return nullptr;
  auto* l = new TciDXFLayout;
  l->SetName(name);
  l->SetConverter(this);
  if (s->AddEntity(l) < 0) {
    delete l;
    return nullptr;
  }
  SetHandle(l);
  l->SetPaperSpaceBlock(
      AddBlock(s->GetCount() == 1 ? "*MODEL_SPACE"
                                  : s->GetCount() == 2 ? "*PAPER_SPACE"
                                                       : "*PAPER_SPACE" + std::to_string(s->GetCount() - 3)));
  return l;
}

bool TciDXFConverter::DeleteLayout(TciDXFLayout* layout) {
  TciDXFTable* s = layouts_;
  int i = s ? s->IndexOfEntity(layout) : -1;
  if (i <= 0) return false;
  s->DeleteEntity(i);
  return true;
}

int TciDXFConverter::GetIndexHandle(const std::string& text) {
  std::size_t at = text.find('@');
  if (at == std::string::npos) return -1;
  long long n = 0;
  std::size_t k = at + 1;
  for (; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); ++k)
    if (n < 1000) n = n * 10 + (text[k] - '0');
  return n >= 200 ? 201 : int(n);
}

void TciDXFConverter::SaveHandle(const std::string& text, TciDXFEntity* e) {
  int n = GetIndexHandle(text);
  if (!e || n < 0 || n >= 200) return;
  SetHandle(e);
  savedHandles_[std::size_t(n)] = e->GetHandle();
}

uint64_t TciDXFConverter::RestoreHandle(const std::string& text) const {
  int n = GetIndexHandle(text);
  if (n >= 0) return n < 200 ? savedHandles_[std::size_t(n)] : 0;
  uint64_t h = 0;
  if (TextHandle(text, h)) return h;
  if (text.empty() || text.size() > 20) return 0;
  char* end = nullptr;
  h = std::strtoull(text.c_str(), &end, 10);
  return *end || text[0] == '-' ? 0 : h;
}

bool TciDXFConverter::IsOwnContainer(const TciDXFEntity* e) const {
  if (dynamic_cast<const TciDXFSection*>(e)) return true;
  for (TConvSection s : {csMLineStyles, csImageDefs, csLayouts, csTableStyles})
    if (e == GetSection(s)) return true;
  return false;
}

int TciDXFConverter::CheckEqualHandles(std::vector<std::string>* report) {
  std::unordered_set<uint64_t> seen;
  int changed = 0;
  std::vector<TciDXFEntity*> stack;
  for (int i = GetCount() - 1; i >= 0; --i) stack.push_back(GetEntity(i));
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (!e) continue;
    uint64_t old = e->GetHandle();
    // Sections take no handle, nor do the drawing's own dictionaries
    // before they are loaded; their contents are checked.
    if (old == 0 && IsOwnContainer(e)) {
      for (int i = e->GetCount() - 1; i >= 0; --i) stack.push_back(e->GetEntity(i));
      continue;
    }
    if (old == 0 || !seen.insert(old).second) {
      // The seed only grows, so the new handle is one not met yet.
      e->SetHandle(0);
      SetHandle(e);
      seen.insert(e->GetHandle());
      ++changed;
      if (report) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " $%llX = $%llX", static_cast<unsigned long long>(old),
                      static_cast<unsigned long long>(e->GetHandle()));
        report->push_back(std::string(e->ClassName()) + "(" + e->GetName() + ")" + buf);
      }
    }
    for (int i = e->GetCount() - 1; i >= 0; --i) stack.push_back(e->GetEntity(i));
  }
  return changed;
}

bool TciDXFConverter::CheckHandle(uint64_t& handle) {
  if (handle == 0) {
    handle = ++seed_;
    return true;
  }
  if (handle > seed_) seed_ = handle;
  return false;
}

void TciDXFConverter::SetHandle(TciDXFEntity* e) {
  if (!e || e == this) return;  // the drawing itself has no handle
  uint64_t h = e->GetHandle();
  // The dictionaries the drawing keeps of its own take none either.
  if (h == 0 && (e == mlineStyles_ || e == layouts_ || e == imageDefs_)) return;
  if (Status == stLoading && map_.HasGeneratedList() && h == 0) {
    e->SetConverter(this);
    map_.AddEntityToGeneratedList(e);
    return;
  }
  if (CheckHandle(h)) e->SetHandle(h);
}

TciDXFEntity* TciDXFConverter::FindObjByHandle(uint64_t handle) {
  if (handle == 0) return nullptr;
  map_.ActivateRegister();
  return map_.GetEntityByHandle(handle);
}

void TciDXFConverter::BeginRead(int64_t count) {
  ReadCount = count > 0 ? count : 0;
  ReadPosition = 0;
  stopRequested_ = false;
  if (OnBeginRead) OnBeginRead();
}

void TciDXFConverter::ReadAt(int64_t position) {
  ReadPosition = std::clamp<int64_t>(position, 0, ReadCount);
  if (OnRead) OnRead();
}

void TciDXFConverter::EndRead() {
  ReadPosition = ReadCount;
  if (OnEndRead) OnEndRead();
}

void TciDXFConverter::LinkAll() {
  std::vector<TciDXFEntity*> stack{this};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (e != this) e->Link(this);
    for (int i = e->GetCount() - 1; i >= 0; --i)
      if (e->GetEntity(i)) stack.push_back(e->GetEntity(i));
  }
}

// ---- draw order ----

TClass TciDXFSortEntsTable::StaticClass() { return &kSortEnts; }

int CompareHandles(uint64_t a, uint64_t b) { return a == b ? 0 : a > b ? -1 : 1; }

int CompareEntitiesByHandle(const TciDXFEntity* e1, const TciDXFEntity* e2) {
  return CompareHandles(e2->GetHandle(), e1->GetHandle());
}

int CompareEntitiesByZ(const TciDXFEntity* e1, const TciDXFEntity* e2) {
  TFRect b1 = e1->GetBox(), b2 = e2->GetBox();
  double d = (b1.Z1 + b1.Z2) - (b2.Z1 + b2.Z2);
  return d > 1e-6 ? 1 : d < -1e-6 ? -1 : 0;
}

bool TciDXFSortEntsTable::SortEntities(TciDXFEntity* e) {
  auto* g = dynamic_cast<TciDXFGroup*>(e);
  if (!g) return false;
  SortEntitiesList(g->Items());
  return true;
}

void TciDXFSortEntsTable::FindMinMaxHandles(const std::vector<TciDXFEntity*>& list, uint64_t& mn,
                                            uint64_t& mx) const {
  mn = UINT64_MAX;
  mx = 0;
  auto see = [&](uint64_t h) {
    mn = std::min(mn, h);
    mx = std::max(mx, h);
  };
  for (TciDXFEntity* e : list) see(e->GetHandle());
  for (uint64_t h : SortHandles) see(h);
  for (uint64_t h : EntityHandles) see(h);
}

bool TciDXFSortEntsTable::ReplaceHandle(TciDXFEntity* e) const {
  for (std::size_t i = 0; i < EntityHandles.size() && i < SortHandles.size(); ++i)
    if (EntityHandles[i] == e->GetHandle()) {
      e->SetHandle(SortHandles[i]);
      return true;
    }
  return false;
}

void TciDXFSortEntsTable::SortEntitiesList(std::vector<TciDXFEntity*>& list) {
  if (list.size() < 2 || EntityHandles.empty()) return;
  uint64_t mn, mx;
  FindMinMaxHandles(list, mn, mx);
  uint64_t span = mx - mn;
  if (mx != mn && (span >> 32) == 0 && span < 5000000)
    SortSmallList(list, mx, mn);
  else
    SortByQwickMetod(list);
}

void TciDXFSortEntsTable::SortSmallList(std::vector<TciDXFEntity*>& list, uint64_t mx,
                                        uint64_t mn) {
  std::size_t n = std::size_t(mx - mn) + 1;
  // A slot holds nothing, one entity, or entities stacked on one place
  // (the first may be cleared when it moves away).
  std::vector<TciDXFEntity*> owner(n, nullptr);
  std::vector<std::vector<TciDXFEntity*>> output(n);
  for (TciDXFEntity* e : list) {
    uint64_t h = e->GetHandle();
    if (h < mn || h > mx) continue;
    owner[std::size_t(h - mn)] = e;
    output[std::size_t(h - mn)] = {e};
  }
  std::size_t pairs = std::min(EntityHandles.size(), SortHandles.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    uint64_t eh = EntityHandles[i], sh = SortHandles[i];
    if (eh == 0 || eh < mn || eh > mx || sh < mn || sh > mx) continue;
    TciDXFEntity* e = owner[std::size_t(eh - mn)];
    if (!e) continue;
    auto& target = output[std::size_t(sh - mn)];
    if (std::find(target.begin(), target.end(), e) != target.end()) continue;
    target.push_back(e);
    auto& own = output[std::size_t(eh - mn)];
    if (&own != &target && !own.empty() && own[0] == e) {
      if (own.size() == 1) own.clear();
      else own[0] = nullptr;
    }
  }
  // The list owns its entities: one moved by two pairs is kept once, at
  // its first place.
  std::vector<TciDXFEntity*> out;
  out.reserve(list.size());
  std::unordered_set<TciDXFEntity*> emitted;
  for (auto& slot : output)
    for (TciDXFEntity* e : slot)
      if (e && emitted.insert(e).second) out.push_back(e);
  // Entities not placed (a second entity of one handle, in a damaged file)
  // keep their order at the end: the list owns them.
  for (TciDXFEntity* e : list)
    if (!emitted.count(e)) out.push_back(e);
  list.swap(out);
}

void TciDXFSortEntsTable::ReplaceHandles(std::vector<TciDXFEntity*>& list,
                                         const std::vector<uint64_t>& from,
                                         const std::vector<uint64_t>& to) {
  std::vector<uint64_t> snapshot;
  snapshot.reserve(list.size());
  for (TciDXFEntity* e : list) snapshot.push_back(e->GetHandle());
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
    auto it = std::lower_bound(snapshot.begin(), snapshot.end(), from[i]);
    if (it != snapshot.end() && *it == from[i]) list[std::size_t(it - snapshot.begin())]->SetHandle(to[i]);
  }
}

void TciDXFSortEntsTable::SortByQwickMetod(std::vector<TciDXFEntity*>& list) {
  auto byHandle = [](const TciDXFEntity* a, const TciDXFEntity* b) {
    return CompareEntitiesByHandle(a, b) < 0;
  };
  std::stable_sort(list.begin(), list.end(), byHandle);
  ReplaceHandles(list, EntityHandles, SortHandles);
  std::stable_sort(list.begin(), list.end(), byHandle);
  ReplaceHandles(list, SortHandles, EntityHandles);
}

void TciDXFConverter::SetLoading(bool loading) {
  if (loading) {
    // A reader starts on a drawing that has given no handle since it was
    // made: the layouts and space blocks made with it give theirs back and
    // take new ones when loaded, after the file's (whose objects may use
    // any handle from 1 up).
    if (Status != stLoading && seed_ == initialSeed_) {
      for (int i = 0; i < LayoutsCount(); ++i) {
        TciDXFLayout* l = GetLayout(i);
        if (!l) continue;
        l->SetHandle(0);
        if (TciDXFBlock* b = l->SpaceBlock()) {
          b->SetHandle(0);
          b->GetBlockRecord()->SetHandle(0);
        }
      }
      seed_ = 0;
      initialSeed_ = 0;
    }
    // The waiting list went with the last load's end: a drawing made with
    // one gives every handle back (none is left to clash with the file's,
    // so the seed starts again) and waits anew.
    if (Status != stLoading && generateHandles_) {
      CreateEntitiesWithGeneratedHandles();
      ResetHandles();
      seed_ = 0;
      initialSeed_ = 0;
    }
    Status = stLoading;
    return;
  }
  Status = stDefault;
  InitializeSectionsEnd();
}

void TciDXFConverter::Loads(TciDXFEntity* e) {
  if (!e) return;
  e->Loaded(this);
  ++loaded_;
}

namespace {
// Children first, then the entity (Link).
void LinkSubtree(TciDXFEntity* e, TciDXFConverter* c) {
  for (int i = 0; i < e->GetCount(); ++i)
    if (TciDXFEntity* k = e->GetEntity(i)) LinkSubtree(k, c);
  e->Link(c);
}
void LinkTwoLevels(TciDXFEntity* t, TciDXFConverter* c) {
  for (int i = 0; i < t->GetCount(); ++i) {
    TciDXFEntity* item = t->GetEntity(i);
    if (!item) continue;
    for (int k = 0; k < item->GetCount(); ++k)
      if (item->GetEntity(k)) item->GetEntity(k)->Link(c);
    item->Link(c);
  }
  t->Link(c);
}
void SortByHandle(TciDXFEntity* t) {
  auto* g = dynamic_cast<TciDXFGroup*>(t);
  if (!g) return;
  std::stable_sort(g->Items().begin(), g->Items().end(),
                   [](const TciDXFEntity* a, const TciDXFEntity* b) {
                     return CompareEntitiesByHandle(a, b) < 0;
                   });
}
}  // namespace

void TciDXFConverter::LoadSubtree(TciDXFEntity* e) {
  for (int i = 0; i < e->GetCount(); ++i)
    if (TciDXFEntity* k = e->GetEntity(i)) LoadSubtree(k);
  Loads(e);
}

bool TciDXFConverter::IsSpaceBlock(const TciDXFBlock* b) const {
  for (int i = 0; i < LayoutsCount(); ++i)
    if (GetLayout(i) && GetLayout(i)->SpaceBlock() == b) return true;
  return false;
}

void TciDXFConverter::LinkDataBase() {
  Link(this);
  for (const char* name : {"STYLE", "LTYPE", "LAYER", "DIMSTYLE", "BLOCK_RECORD"}) {
    TciDXFTable* t = Table(name, false);
    if (!t) continue;
    LinkTwoLevels(t, this);
    if (SameText(name, "LTYPE") || SameText(name, "LAYER")) SortByHandle(t);
  }
  for (int i = 0; i < objects_->GetCount(); ++i) {
    TciDXFEntity* o = objects_->GetEntity(i);
    if (!o) continue;
    if (o->GetName() == "LAYOUTS") LinkTwoLevels(o, this);
    else LinkSubtree(o, this);
  }
  LinkSubtree(blocks_, this);
}

void TciDXFConverter::LoadBlock(TciDXFBlock* b) {
  if (!b || !loadingBlocks_.insert(b).second) return;
  struct Leave {
    std::unordered_set<const TciDXFBlock*>& set;
    const TciDXFBlock* b;
    ~Leave() { set.erase(b); }
  } leave{loadingBlocks_, b};
  LoadSubtree(b);
}

void TciDXFConverter::LoadDataBase() {
  Status = stDefault;
  for (const char* name : {"STYLE", "LTYPE", "LAYER", "DIMSTYLE"})
    if (TciDXFTable* t = Table(name, false))
      for (int i = 0; i < t->GetCount(); ++i) Loads(t->GetEntity(i));
  for (int i = 0; i < objects_->GetCount(); ++i) {
    TciDXFEntity* o = objects_->GetEntity(i);
    if (o && o->GetName() != "LAYOUTS") LoadSubtree(o);
  }
  for (int i = 0; i < blocks_->GetCount(); ++i) {
    auto* b = dynamic_cast<TciDXFBlock*>(blocks_->GetEntity(i));
    if (b && !IsSpaceBlock(b)) LoadBlock(b);
  }
  for (int i = 0; i < LayoutsCount(); ++i)
    if (TciDXFBlock* b = GetLayout(i) ? GetLayout(i)->GetPaperSpaceBlock() : nullptr) LoadBlock(b);
  for (int i = 0; i < LayoutsCount(); ++i)
    if (GetLayout(i)) Loads(GetLayout(i));
}

void TciDXFConverter::InitializeSectionsEnd() {
  TciDXFTable* lt = Table("LTYPE", true);
  for (const char* name : {"BYLAYER", "BYBLOCK", "CONTINUOUS"})
    if (!LTypeByName(name)) {
      auto* t = new TciDXFLineType;
      t->SetName(name);
      t->SetConverter(this);
      // A damaged file's table may hold the name with an item of another kind.
      if (lt->AddEntity(t) < 0) {
        delete t;
        continue;
      }
      Loads(t);
    }
  TciDXFTable* layers = Table("LAYER", true);
  Loads(lt);
  Loads(layers);
  TciDXFLineType* cont = LTypeByName("CONTINUOUS");
  for (int i = 0; i < layers->GetCount(); ++i)
    if (TciDXFEntity* l = layers->GetEntity(i))
      if (!l->GetLineType()) l->SetLineType(cont);
  FreeEntitiesWithGeneratedHandles();
}

void TciDXFConverter::ReLoadEntities() {
  if (Status == stEditing) return;
  for (int i = 0; i < blocks_->GetCount(); ++i) {
    TciDXFEntity* b = blocks_->GetEntity(i);
    for (int k = 0; b && k < b->GetCount(); ++k)
      if (dynamic_cast<TciCADBasePolyline*>(b->GetEntity(k))) b->GetEntity(k)->Loaded(this);
  }
}

void TciDXFConverter::SetNumberOfPartsInCircle(int n) {
  if (n == CircleParts) return;
  CircleParts = n <= 1 ? GetNumberOfCircleParts() : n;
  ReLoadEntities();
}

bool TciDXFConverter::SortEntitiesInZDepth() {
  TciDXFLayout* model = GetLayout(0);
  TciDXFBlock* b = model ? model->GetPaperSpaceBlock() : nullptr;
  if (!b || b->GetCount() < 2) return false;
  auto mid = [](const TciDXFEntity* e) {
    TFRect r = e->GetBox();
    return (r.Z1 + r.Z2) / 2;
  };
  std::vector<TciDXFEntity*>& items = b->Items();
  double z0 = mid(items[0]);
  bool differ = false;
  for (TciDXFEntity* e : items)
    if (std::fabs(mid(e) - z0) > 1e-6) differ = true;
  if (!differ) return false;
  std::stable_sort(items.begin(), items.end(), [](const TciDXFEntity* a, const TciDXFEntity* e) {
    return CompareEntitiesByZ(a, e) < 0;
  });
  return true;
}

int GenerateLineTypes(TciDXFConverter* conv, bool complex) {
  return GenerateLineTypesEx(conv, "", complex, false);
}

namespace {

// One element of a built-in complex line type: a dash, or a shape of
// "ciShapes.shx" (scale, offsets, rotation, dash), before the factor 0.03.
struct TBuiltInElement {
  double Dash;
  uint16_t Shape = 0;
  double Scale = 0, X = 0, Y = 0, Rotation = 0;
};

TBuiltInElement S(uint16_t n, double scale, double x, double y, double rotation, double dash) {
  return {dash, n, scale, x, y, rotation};
}

}  // namespace

int GenerateLineTypesEx(TciDXFConverter* conv, const std::string& prefix, bool complex, bool uniform) {
  if (!conv) return 0;
  static const struct {
    const char* name;
    std::vector<double> dashes;
  } kTypes[] = {
      {"CONTINUOUS", {}},
      {"CENTER", {1.25, -0.25, 0.25, -0.25}},
      {"ISO dash", {1.2, -0.3}},
      {"ISO dot", {0, -0.3}},
      {"ISO dash dot", {1.2, -0.3, 0, -0.3}},
      {"ISO dash double-dot", {1.2, -0.3, 0, -0.3, 0, -0.3}},
      {"ISO dash triple-dot", {1.2, -0.3, 0, -0.3, 0, -0.3, 0, -0.3}},
      {"ISO dash long gaps", {1.2, -1.8}},
  };
  int added = 0;
  for (const auto& t : kTypes) {
    std::string name = prefix + t.name;
    if (conv->LTypeByName(name)) continue;
    if (conv->AddLineType(name, uniform, t.dashes)) ++added;
  }
  if (!complex) return added;
  static const char kShapes[] = "ciShapes.shx";
  TciDXFStyle* style = conv->StyleByPrimaryFont(kShapes);
  if (!style) {
    style = new TciDXFStyle;
    style->SetFlags(1);  // a shape file
    style->SetPrimaryFont(kShapes);
    style->SetConverter(conv);
    TciDXFTable* st = conv->Table("STYLE", true);
    bool in = st && st->InsertEntity(st->GetCount(), style);
    // A table of a read drawing takes named entries only: the style then
    // goes by the shape file's name.
    if (st && !in) {
      style->SetName("CISHAPES");
      in = st->InsertEntity(st->GetCount(), style);
    }
    if (!in) {
      delete style;
      return added;
    }
    conv->Loads(style);
  }
  // The line types find their style by its handle.
  if (style->GetHandle() == 0) conv->SetHandle(style);
  const std::vector<TBuiltInElement> d3{{15}, {-0.01}, {15}, {-0.01}, {15}, {-0.01}};
  const std::vector<TBuiltInElement> s3{{22}, {-0.01}, {22}, {-0.01}, {22}, {-0.01}};
  auto join = [](std::vector<TBuiltInElement> a, std::initializer_list<TBuiltInElement> b) {
    a.insert(a.end(), b);
    return a;
  };
  const std::pair<const char*, std::vector<TBuiltInElement>> kComplex[] = {
      {"BETON", {{120}, S(2, 5, -18.05, -10, 0, -0.01), {-0.1}}},
      {"DEREV", join(d3, {{15}, S(2, 7, -18.05, -14, 0, -0.01), {-0.01}})},
      {"ELcable", {{6}, S(3, 5, 4, -5, 90, -8), {-1}, S(3, 5, -4, 5, 270, 25), {-8}, {25}}},
      {"VELcable",
       {{8}, S(3, 5, 4, -5, 90, -8), S(3, 5, 4, -5, 90, -5), {-1}, S(3, 5, -4, 5, 270, 25),
        S(3, 5, -4, 5, 270, -5), {-8}, {25}}},
      {"TFcable", {{8.1}, S(5, 2, 16.55, 0, 0, -8.05), {-1.04}, {25.1}}},
      {"KAMEN", {{90}, S(4, 9, 0, 0, 0, -0.01), {-18}}},
      {"KAMDER",
       {{20}, S(4, 9, 0, 0, 0, -0.01), {-18}, {40}, S(2, 5, -7.05, -10, 0, -0.01), {40},
        S(2, 5, -7.05, -10, 0, -0.01), {-0.01}}},
      {"KAMSET", {{40}, S(4, 9, 0, 0, 0, -0.01), {-18}, {90}, S(11, 4, -55.01, 8, 0, -1), {-0.01}}},
      {"KOLPROV", {{60}, S(10, 4, 0, -8, 0, -20), {-20}}},
      {"MET", {{80}, S(5, 8, 0, 0, 0, -0.01), {-16}}},
      {"METSET", {{40}, S(5, 9, 0, 0, 0, -0.01), {-18}, {90}, S(11, 4, -55.01, 8, 0, -1), {-0.01}}},
      {"OTKOS", {{24}, S(9, 6, -8.005, -36, 0, -0.01), {-0.1}}},
      {"SETKA", join(s3, {{22}, S(11, 4, -76.01, 8, 0, -0.01), {-0.01}})},
      {"OBR", {{30}, S(13, 5, 1, 0, 0, -0.01), {-0.1}}},
      {"STRELA", {{250}, S(8, 5, 1, 0, 0, -1), {-50}}},
      {"STRELA10", {{50}, S(8, 5, 1, 0, 0, -1), {-50}, {150}, {-0.1}, {150}, {-0.1}}},
      {"LVoltageTL", {S(13, 8.333, -16.667, -8.333, 90, 100), S(13, 8.333, 16.667, 8.333, 270, 1533.333)}},
      {"HVoltageTL",
       {S(13, 8.333, -16.667, -8.333, 90, 100), S(13, 8.333, -16.667, -8.333, 90, 25),
        S(13, 8.333, 16.667, 8.333, 270, 1483.333), S(13, 8.333, 16.667, 8.333, 270, 25)}},
  };
  constexpr double k = 0.03;
  for (const auto& [name, elements] : kComplex) {
    if (conv->LTypeByName(name)) continue;
    auto* lt = new TciDXFLineType;
    lt->SetName(name);
    TciLines& lines = lt->Lines();
    for (const TBuiltInElement& e : elements) {
      lines.Elements.push_back(e.Dash * k);
      if (e.Shape == 0) continue;
      TciLines::TMark& m = lines.LastMark();
      m.Flags = 4;
      m.ShapeNumber = e.Shape;
      m.Scale = e.Scale * k;
      m.XOffset = e.X * k;
      m.YOffset = e.Y * k;
      m.Rotation = e.Rotation;
      m.StyleHandle = style->GetHandle();
    }
    lt->SetConverter(conv);
    TciDXFTable* t = conv->Table("LTYPE", true);
    // The name may be taken by an item of another kind.
    if (t->FindEntByName(lt->GetName()) || !t->InsertEntity(t->GetCount(), lt)) {
      delete lt;
      continue;
    }
    conv->Loads(lt);
    ++added;
  }
  return added;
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
  });
  RegisterEntityKinds();
}

}  // namespace cadlib
