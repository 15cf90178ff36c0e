#include "cadlib/model/ci_owned_items.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_model.h"

namespace cadlib {

namespace {

std::atomic<uint64_t> gModelGeneration{1};

std::string HandleMessage(const char* prefix, uint64_t handle) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(handle & 0xFFFFFFFFu));
  return std::string(prefix) + "$" + buf;
}

bool HandleLess(const TciDXFEntity* a, const TciDXFEntity* b) { return a->GetHandle() < b->GetHandle(); }

/// Every entity below `root`, each container before its children, in
/// child order.
template <class Proc>
bool WalkTree(TciDXFEntity* root, bool recursive, Proc&& proc) {
  std::vector<TciDXFEntity*> stack;
  for (int i = root->GetCount() - 1; i >= 0; --i)
    if (TciDXFEntity* c = root->GetEntity(i)) stack.push_back(c);
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (proc(e)) return true;
    if (!recursive) continue;
    for (int i = e->GetCount() - 1; i >= 0; --i)
      if (TciDXFEntity* c = e->GetEntity(i)) stack.push_back(c);
  }
  return false;
}

}  // namespace

uint64_t ModelGeneration() { return gModelGeneration.load(std::memory_order_relaxed); }
void TouchModel() { gModelGeneration.fetch_add(1, std::memory_order_relaxed); }

// ---- shared items ----

void TciNamedItem::SetName(const std::string& s) {
  if (s == Name) return;
  auto* table = dynamic_cast<TciDXFTable*>(Owner);
  const bool indexed = table && table->DeleteItem(Ancestor);
  Name = s;
  if (indexed) table->AddItem(Ancestor);
}

void TciOwneredItem::SetOwner(TciDXFEntity* owner) {
  if (owner == Owner) return;
  if (!Owner) ObjAddRef();
  Owner = owner;
  if (!owner) ObjRelease();
}

TciNamedItem* GetItemObject(const TObject* entity) {
  auto* e = dynamic_cast<const TciDXFEntity*>(entity);
  return e ? e->NamedItem() : nullptr;
}

void FreeUnheld(TciDXFEntity* e) {
  if (!e) return;
  TciNamedItem* item = e->NamedItem();
  if (!item || item->References <= 0) delete e;
}

void HoldEntry(TciDXFEntity* e) {
  if (TciNamedItem* item = e ? e->NamedItem() : nullptr) item->ObjAddRef();
}

void ReleaseEntry(TciDXFEntity* e) {
  TciNamedItem* item = e ? e->NamedItem() : nullptr;
  if (item && item->ObjRelease() <= 0 && !item->Owner) delete e;
}

void TciTableItem::SetItem(TObject* item) {
  if (item == item_) return;
  TObject* old = item_;
  item_ = item;
  if (TciNamedItem* oi = GetItemObject(item)) oi->ObjAddRef();
  if (TciNamedItem* oi = GetItemObject(old)) {
    if (oi->ObjRelease() <= 0 && !oi->Owner) delete old;
  }
}

bool TciTableItem::IsValidItem() const { return GetItemObject(item_) != nullptr; }

void FreeUnheldObject(TObject* obj) {
  if (auto* e = dynamic_cast<TciDXFEntity*>(obj)) FreeUnheld(e);
  else delete obj;
}

// ---- the register ----

bool TciMapEntities::UseEntity(const TciDXFEntity* e) { return e && e->GetHandle() != 0; }

bool TciMapEntities::IsActive() const { return sorted_ && generation_ == ModelGeneration(); }

std::vector<TciDXFEntity*> TciMapEntities::Sections() const {
  std::vector<TciDXFEntity*> s;
  TciDXFConverter* c = Converter;
  if (!c) return s;
  TciDXFSection* objects = c->Objects();
  auto inObjects = [objects](const char* name) { return objects ? objects->FindEntByName(name) : nullptr; };
  TciDXFEntity* records = c->BlockRecords(false);
  if (!records && c->Blocks()) {
    if (!records_) {
      records_ = new TciDXFBlockRecords;
      records_->SetConverter(c);
    }
    records = records_;
  }
  s = {inObjects("LAYOUTS"),       c->Blocks(),          c->Table("LTYPE", false),
       c->Table("LAYER", false),   c->Table("STYLE", false), c->Table("DIMSTYLE", false),
       records,                    c->Table("VPORT", false), inObjects("MLINESTYLES"),
       inObjects("TABLESTYLES"),   inObjects("IMAGEDEFS"), objects,
       c->Tables()};
  return s;
}

void TciMapEntities::ActivateRegister() {
  if (IsActive()) return;
  register_.clear();
  register_.reserve(1u << 20);
  for (TciDXFEntity* section : Sections()) {
    if (!section) continue;
    WalkTree(section, true, [this](TciDXFEntity* e) {
      if (UseEntity(e)) register_.push_back(e);
      return false;
    });
  }
  // Stable: of several entities of one handle the first in the walk is
  // found, as the walk of an inactive register finds it.
  std::stable_sort(register_.begin(), register_.end(), HandleLess);
  sorted_ = true;
  generation_ = ModelGeneration();
}

std::vector<TciDXFEntity*>::const_iterator TciMapEntities::Find(uint64_t handle) const {
  auto it = std::lower_bound(register_.begin(), register_.end(), handle,
                             [](const TciDXFEntity* e, uint64_t h) { return e->GetHandle() < h; });
  return it != register_.end() && (*it)->GetHandle() == handle ? it : register_.end();
}

void TciMapEntities::RegEntity(TciDXFEntity* e) {
  if (!UseEntity(e)) return;
  if (!IsActive()) {
    sorted_ = false;
    register_.push_back(e);
    return;
  }
  auto it = Find(e->GetHandle());
  if (it != register_.end()) {
    if (*it != e) throw std::runtime_error(HandleMessage("RegisterEntity: ", e->GetHandle()));
    return;
  }
  register_.insert(std::upper_bound(register_.begin(), register_.end(), e, HandleLess), e);
}

void TciMapEntities::UnRegEntity(TciDXFEntity* e) {
  if (!UseEntity(e) || !IsActive()) return;
  auto it = Find(e->GetHandle());
  if (it == register_.end()) {
    UnActivateRegister();
    return;
  }
  // Of several entities of the handle, this one.
  auto same = it;
  while (same != register_.end() && (*same)->GetHandle() == e->GetHandle() && *same != e) ++same;
  if (same == register_.end() || *same != e)
    throw std::runtime_error(HandleMessage("UnRegisterEntity: ", e->GetHandle()));
  register_.erase(same);
}

TciDXFEntity* TciMapEntities::GetEntityByHandle(uint64_t handle) const {
  if (handle == 0) return nullptr;
  if (IsActive()) {
    auto it = Find(handle);
    return it == register_.end() ? nullptr : *it;
  }
  std::vector<TciDXFEntity*> sections = Sections();
  for (std::size_t k = 0; k < sections.size(); ++k) {
    if (!sections[k]) continue;
    TciDXFEntity* found = nullptr;
    // Layouts are searched without their contents (their blocks are in
    // BLOCKS).
    WalkTree(sections[k], k != 0, [&found, handle](TciDXFEntity* e) {
      if (e->GetHandle() != handle) return false;
      found = e;
      return true;
    });
    if (found) return found;
  }
  return nullptr;
}

TciMapEntities::~TciMapEntities() {
  delete records_;
  for (TciDXFEntity* e : generated_) static_cast<TciDXFObjectEntity*>(e)->waitingIn_ = nullptr;
}

void TciMapEntities::CreateGeneratedList() {
  if (hasGenerated_) return;
  hasGenerated_ = true;
  generated_.clear();
  waiting_.clear();
}

void TciMapEntities::AddEntityToGeneratedList(TciDXFEntity* e) {
  CreateGeneratedList();
  // Numbered in the order they came (deterministic, unlike an order of
  // addresses); each once.
  auto* o = dynamic_cast<TciDXFObjectEntity*>(e);
  if (o && waiting_.insert(o).second) {
    generated_.push_back(o);
    o->waitingIn_ = this;
  }
}

bool TciMapEntities::RemoveEntityFromGeneratedList(TciDXFEntity* e) {
  if (!waiting_.erase(e)) return false;
  generated_.erase(std::find(generated_.begin(), generated_.end(), e));
  static_cast<TciDXFObjectEntity*>(e)->waitingIn_ = nullptr;
  return true;
}

void TciMapEntities::AddEntitiesToGeneratedList(TciDXFEntity* group) {
  if (!group) return;
  CreateGeneratedList();
  for (int i = 0; i < group->GetCount(); ++i) {
    TciDXFEntity* e = group->GetEntity(i);
    // Only entities that keep a handle of their own can wait for one.
    if (!dynamic_cast<TciDXFObjectEntity*>(e)) continue;
    e->SetConverter(Converter);
    AddEntityToGeneratedList(e);
  }
}

void TciMapEntities::ApplyAndFreeGeneratedList() {
  std::vector<TciDXFEntity*> list;
  list.swap(generated_);
  waiting_.clear();
  hasGenerated_ = false;
  for (TciDXFEntity* e : list) static_cast<TciDXFObjectEntity*>(e)->waitingIn_ = nullptr;
  for (TciDXFEntity* e : list) {
    if (e->GetHandle() != 0 || !Converter) continue;
    uint64_t h = Converter->HandleSeed() + 1;
    Converter->SetHandleSeed(h);
    e->SetHandle(h);
  }
}

}  // namespace cadlib
