#pragma once
// Shared table entries and the register of entities by handle: the counted
// link of an entry to its holders (`TciOwneredItem`, `TciNamedItem`), the
// counted reference entities keep to an entry (`TciTableItem`), the
// clearing of notifying lists that frees only what nobody holds, and the
// converter's sorted register (`TciMapEntities`).
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "cadlib/base/ci_object.h"

namespace cadlib {

class TciDXFEntity;
class TciDXFConverter;
class TciDXFBlockRecords;
class TListNotify;

/// The holders of a shared entry: its owner (table, dictionary) counts as
/// one while it is set, each counted reference as one more.
class TciOwneredItem : public TObject {
 public:
  TciOwneredItem() = default;
  TciOwneredItem(const TciOwneredItem&) = delete;
  TciOwneredItem& operator=(const TciOwneredItem&) = delete;
  /// The entity this item describes (nil here).
  virtual TciDXFEntity* GetAncestor() const { return nullptr; }
  int32_t ObjAddRef() { return ++References; }
  int32_t ObjRelease() { return --References; }
  TciDXFEntity* GetOwner() const { return Owner; }
  /// Counts the owner as a holder while one is set.
  void SetOwner(TciDXFEntity* owner);

  TciDXFEntity* Owner = nullptr;
  int32_t References = 0;
};

/// The item of a named entry: its owner, its holders and its name.
class TciNamedItem : public TciOwneredItem {
 public:
  explicit TciNamedItem(TciDXFEntity* ancestor) : Ancestor(ancestor) {}
  TciDXFEntity* GetAncestor() const override { return Ancestor; }
  /// A table that owns the item moves its index line to the new name, so
  /// the new name is found (and the old one no longer) as soon as it is
  /// set.
  void SetName(const std::string& s);

  TciDXFEntity* Ancestor;
  std::string Name;
};

/// The shared item of an entity; nil for nil, for an entity that has none
/// and for anything that is not an entity (a link still to be resolved).
TciNamedItem* GetItemObject(const TObject* entity);

/// Frees an entity taken out of its container unless a counted reference
/// still holds it (that reference then frees it when it lets go).
void FreeUnheld(TciDXFEntity* e);
/// The same for any object (one that is not an entity is freed).
void FreeUnheldObject(TObject* obj);

/// A counted reference to a shared entry, or to a link standing for an
/// entry not read yet (not counted).
class TciTableItem : public TObject {
 public:
  TciTableItem() = default;
  TciTableItem(const TciTableItem&) = delete;
  TciTableItem& operator=(const TciTableItem&) = delete;
  /// Lets the entry go.
  ~TciTableItem() override { SetItem(nullptr); }
  TObject* GetItem() const { return item_; }
  /// Releases the old entry (freed when nothing holds it any more and it
  /// has no owner), then counts the new one.
  void SetItem(TObject* item);
  /// Set, and a real entity rather than a link.
  bool IsValidItem() const;

 private:
  TObject* item_ = nullptr;
};

/// Counts one more holder of a shared entry (nothing for nil or for an
/// entity that is no shared entry).
void HoldEntry(TciDXFEntity* e);
/// Lets one holder of a shared entry go; frees the entry when it was the
/// last holder and no table owns it any more.
void ReleaseEntry(TciDXFEntity* e);

/// The counted reference an entity keeps to a table entry (layer, line
/// type, text or dimension style): the entry stays alive while the
/// reference holds it, even after its table let it go, and the last
/// reference that lets go of an entry no table owns frees it. The typed
/// pointer and the entity are passed together so that this header needs
/// the entry classes only where a reference is set.
template <class T>
class TciTableRef {
 public:
  TciTableRef() = default;
  TciTableRef(const TciTableRef& o) : typed_(o.typed_), entity_(o.entity_) { HoldEntry(entity_); }
  TciTableRef& operator=(const TciTableRef& o) {
    Set(o.typed_, o.entity_);
    return *this;
  }
  ~TciTableRef() { ReleaseEntry(entity_); }
  T* Get() const { return typed_; }
  T* operator->() const { return typed_; }
  explicit operator bool() const { return typed_ != nullptr; }
  /// Counted like `Set`; where the entry class is complete.
  template <class U, class = std::enable_if_t<std::is_same_v<U, T>>>
  TciTableRef& operator=(U* entry) {
    Set(entry, entry);
    return *this;
  }
  TciTableRef& operator=(std::nullptr_t) {
    Set(nullptr, nullptr);
    return *this;
  }
  /// Nothing when unchanged; counts the new entry, then lets the old go.
  void Set(T* typed, TciDXFEntity* entity) {
    if (entity == entity_) return;
    TciDXFEntity* old = entity_;
    typed_ = typed;
    entity_ = entity;
    HoldEntry(entity);
    ReleaseEntry(old);
  }
  /// The entry is being destroyed by other means: drop it uncounted.
  void Forget() {
    typed_ = nullptr;
    entity_ = nullptr;
  }

 private:
  T* typed_ = nullptr;
  TciDXFEntity* entity_ = nullptr;
};

/// Empties a notifying list, freeing each item it held as it goes: every
/// item (`ClearNotifyList`), or entities nobody else holds
/// (`ClearNotifyListGroup`). The list's own notify method still runs
/// first for each item and is put back afterwards.
void ClearNotifyList(TListNotify* list);
void ClearNotifyListGroup(TListNotify* list);

/// The converter's register of entities by handle: one list sorted by
/// handle, built on demand and dropped whenever the entity tree changes
/// (an entity made, freed, moved between containers or given a handle).
class TciMapEntities : public TObject {
 public:
  explicit TciMapEntities(TciDXFConverter* converter) : Converter(converter) {}
  /// The entities still waiting forget the list.
  ~TciMapEntities() override;
  TciMapEntities(const TciMapEntities&) = delete;
  TciMapEntities& operator=(const TciMapEntities&) = delete;

  /// An entity with a handle.
  static bool UseEntity(const TciDXFEntity* e);
  /// Sorted and nothing changed since.
  bool IsActive() const;
  /// Walks the sections (containers before their children) into the
  /// register and sorts it; nothing while active.
  void ActivateRegister();
  void UnActivateRegister() { sorted_ = false; }
  /// Active: inserted in order; a second entity of the same handle raises
  /// "RegisterEntity: $" and the handle. Inactive: appended.
  void RegEntity(TciDXFEntity* e);
  /// Active only: deleted; another entity of its handle raises
  /// "UnRegisterEntity: $" and the handle; an absent one deactivates.
  void UnRegEntity(TciDXFEntity* e);
  /// Nil for 0. Active: the register's entity (the first in walk order of
  /// several); inactive: the first in the walk of the sections.
  TciDXFEntity* GetEntityByHandle(uint64_t handle) const;
  int RegisterCount() const { return int(register_.size()); }

  // Entities waiting for a handle while a drawing loads.
  void CreateGeneratedList();
  bool HasGeneratedList() const { return hasGenerated_; }
  /// Only entities that keep a handle of their own (`TciDXFObjectEntity`)
  /// wait; one that is freed while waiting leaves the list.
  void AddEntityToGeneratedList(TciDXFEntity* e);
  bool RemoveEntityFromGeneratedList(TciDXFEntity* e);
  /// Every child with a handle slot takes the converter and waits.
  void AddEntitiesToGeneratedList(TciDXFEntity* group);
  /// Each waiting entity still without a handle gets the next one of the
  /// converter's seed; the list goes.
  void ApplyAndFreeGeneratedList();

  TciDXFConverter* Converter;

 private:
  /// The section containers in the register's order.
  std::vector<TciDXFEntity*> Sections() const;
  std::vector<TciDXFEntity*>::const_iterator Find(uint64_t handle) const;
  std::vector<TciDXFEntity*> register_;
  bool sorted_ = false;
  uint64_t generation_ = 0;
  bool hasGenerated_ = false;
  std::vector<TciDXFEntity*> generated_;
  std::unordered_set<TciDXFEntity*> waiting_;
  /// The view of the blocks' records walked in BLOCK_RECORD's place while
  /// the drawing has no such table (files without one, new drawings): the
  /// records of the blocks the library makes are found by handle too.
  mutable TciDXFBlockRecords* records_ = nullptr;  // owned
};

/// Counts every change of the entity tree that can stale a register.
uint64_t ModelGeneration();
void TouchModel();

}  // namespace cadlib
