#include "cadlib/model/ci_model.h"
#include "cadlib/base/ci_fast_cast.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"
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

using namespace modeltext;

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

// ---- groups ----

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

// ---- blocks and inserts ----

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
      auto* ins = FastCast<TciDXFInsert>(b->GetEntity(i));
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
  if (auto* ins = FastCast<TciDXFInsert>(e)) {
    TciDXFBlock* b = ins->GetBlock();
    if (b && (b == this || b->Refers(this))) return false;
  }
  return TciDXFNamedGroup::InsertEntity(index, e);
}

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
  // The attributes stand where the file put them, outside the block; an
  // invisible one (flag 1) is never drawn and widens nothing.
  for (const TciDXFEntity* a : attribs_) {
    const auto* text = dynamic_cast<const TciDXFAttdef*>(a);
    if (a && a->GetVisibility() && !(text && text->IsInvisible())) box = Union(box, a->GetBox());
  }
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

namespace {

/// The page set-up of this name among the drawing's objects (in the
/// "PLOTSETTINGS" dictionary, or in OBJECTS itself); null for none.
TciDXFPlotSettings* NamedPageSetup(const TciDXFConverter* conv, const std::string& name) {
  TciDXFSection* objects = conv ? conv->Objects() : nullptr;
  if (!objects || name.empty()) return nullptr;
  if (TciDXFEntity* dict = objects->FindEntByName("PLOTSETTINGS"))
    if (auto* p = dynamic_cast<TciDXFPlotSettings*>(dict->FindEntByName(name))) return p;
  return dynamic_cast<TciDXFPlotSettings*>(objects->FindEntByName(name));
}

}  // namespace

void TciDXFLayout::LoadedInternal(TciDXFConverter* conv) {
  TciDXFOwneredItem::LoadedInternal(conv);
  // A layout that names a page set-up of the drawing is set up by it.
  if (plot_)
    if (TciDXFPlotSettings* named = NamedPageSetup(conv, plot_->GetPlotData().PageSetupName);
        named && named != plot_)
      plot_->GetPlotData() = named->GetPlotData();
  DoExtents(conv);
}

void TciDXFLayout::Link(TciDXFConverter* conv) {
  if (!block_ && conv && !blockName_.empty()) block_ = conv->AddBlock(blockName_);
}

}  // namespace cadlib
