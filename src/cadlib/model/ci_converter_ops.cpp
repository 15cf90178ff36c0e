// The converter's removals, look-ups and generated viewports.
#include <algorithm>
#include <cmath>

#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dimensions.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_svg_texts.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib {

TFMatrix TciDXFConverter::GetModelMatrix() const {
  TciDXFLayout* model = GetLayout(0);
  return model ? model->RotMatrix : cnstIdentityMat;
}

TciDXFEntity* TciDXFConverter::FindEntityByHandle(uint64_t handle) const {
  TciDXFGroup* space = GetSection(csEntities);
  return space ? space->FindEntByHandle(handle, false) : nullptr;
}

TciDXFEntity* TciDXFConverter::ExtractFromTable(TciDXFGroup* group, TciDXFEntity* e) {
  if (!group || !e || group->GetCount() == 0) return nullptr;
  return group->RemoveEntity(e) ? e : nullptr;
}

bool TciDXFConverter::DeleteBlock(TciDXFBlock* block, bool free) {
  TciDXFEntity* e = ExtractFromTable(blocks_, block);
  if (e && free) delete e;
  return e != nullptr;
}

void TciDXFConverter::ClearBlocks() {
  const TConvStatus before = Status;
  struct Restore {
    TciDXFConverter* conv;
    TConvStatus status;
    ~Restore() { conv->Status = status; }
  } restore{this, before};
  Status = stClearing;
  loaded_ = 0;
  if (!blocks_) return;
  std::vector<TciDXFBlock*> spaces;
  for (int i = 0; i < LayoutsCount(); ++i)
    if (TciDXFLayout* l = GetLayout(i); l && l->SpaceBlock()) spaces.push_back(l->SpaceBlock());
  // The spaces first: their inserts go before the blocks they show.
  for (TciDXFBlock* b : spaces) b->Clear(true);
  for (int i = blocks_->GetCount() - 1; i >= 0; --i) {
    auto* b = dynamic_cast<TciDXFBlock*>(blocks_->GetEntity(i));
    if (std::find(spaces.begin(), spaces.end(), b) != spaces.end()) continue;
    delete blocks_->DeleteEntity(i);
  }
}

bool TciDXFConverter::DeleteDimStyle(TciDXFDimensionStyle* style, bool free) {
  TciDXFEntity* e = ExtractFromTable(dimStyles_, style);
  if (e && free) delete e;
  return e != nullptr;
}

void TciDXFConverter::GetLayerNames(std::vector<std::pair<std::string, TciDXFLayer*>>& names,
                                    bool clearFirst, bool all) {
  if (clearFirst) names.clear();
  if (!layers_) return;
  for (int i = 0; i < layers_->GetCount(); ++i) {
    auto* layer = dynamic_cast<TciDXFLayer*>(layers_->GetEntity(i));
    if (layer && (all || layer->GetUsed())) names.emplace_back(layer->GetName(), layer);
  }
}

int TciDXFConverter::GetCircleZoomPercent() { return GetActiveVPort()->CircleZoomPercent; }

void TciDXFConverter::SetCircleZoomPercent(int percent) {
  GetActiveVPort()->CircleZoomPercent = percent;
}

TciDXFViewport* TciDXFConverter::GenerateDisplayViewPort(double width, double height) {
  auto* vp = new TciDXFViewport;
  vp->SetConverter(this);
  vp->PSpaceCenter = {0, 0, 0};
  vp->PSpaceWidth = width;
  vp->PSpaceHeight = height;
  vp->MSpaceCenter = vp->PSpaceCenter;
  vp->MSpaceHeight = vp->PSpaceHeight;
  vp->SetFlags(0x8020);
  Loads(vp);
  return vp;
}

namespace {

// The model's extents as the model matrix turns them.
TFRect ModelExtents(TciDXFConverter* conv) {
  TFRect e = conv->IteratedExtents(0);
  if (IsBadRect(e)) return e;
  TransRectCorners(e, conv->GetModelMatrix());
  return e;
}

}  // namespace

TciDXFViewport* TciDXFConverter::GenerateModelViewPort(const TFPoint& center, double width,
                                                       double height, bool loadNow,
                                                       bool fitExtents) {
  TFRect e = ModelExtents(this);
  if (IsBadRect(e)) e = TFRect{0, 0, 0, 0, 0, 0};
  auto* vp = new TciDXFViewport;
  vp->SetConverter(this);
  if (layers_)
    for (int i = 0; i < layers_->GetCount(); ++i) {
      auto* layer = dynamic_cast<TciDXFLayer*>(layers_->GetEntity(i));
      if (layer && layer->GetFrozenByNewViewPort()) vp->FrozenLayers.push_back(layer->GetHandle());
    }
  vp->SetLayer(LayerByName(HeadVars.CLayer));
  vp->PSpaceCenter = center;
  vp->PSpaceWidth = width;
  vp->PSpaceHeight = height;
  const double ew = std::fabs(e.Right - e.Left), eh = std::fabs(e.Top - e.Bottom);
  vp->MSpaceCenter = {(e.Left + e.Right) / 2, (e.Top + e.Bottom) / 2, 0};
  vp->MSpaceHeight = eh;
  if (fitExtents && width > 1e-9 && height > 1e-9 && eh / height < ew / width)
    vp->MSpaceHeight = height * ew / width;
  TciDXFVport* active = GetActiveVPort();
  vp->ViewDirection = active->GetViewDirection();
  vp->ViewTwistAngle = float(active->ViewTwistAngle);
  vp->StatusField = -1;
  vp->ThisID = 0;
  vp->ViewTarget = {0, 0, 0};
  vp->SetVisibleBoundary(true);
  if (loadNow) Loads(vp);
  return vp;
}

void TciDXFConverter::GenerateDisplayAndModelViewPort(TciDXFLayout* layout, double width,
                                                      double height, int count,
                                                      const TFRect* rect) {
  if (!layout) return;
  TciDXFBlock* space = layout->GetPaperSpaceBlock();
  if (!space) return;
  if (count > 0) {
    const TFRect e = ModelExtents(this);
    const double ew = std::max(IsBadRect(e) ? 0.0 : std::fabs(e.Right - e.Left), 1e-9);
    const double eh = IsBadRect(e) ? 0.0 : std::fabs(e.Top - e.Bottom);
    width = std::max(width, 1e-9);
    height = width * eh / ew;
  }
  const TFPoint centre{width / 2, height / 2, 0};
  TciDXFViewport* display = GenerateDisplayViewPort(width, height);
  if (space->AddEntity(display) < 0) {
    delete display;
    return;
  }
  display->PSpaceCenter = centre;
  Loads(display);
  if (cnstCreateViewportInNewLayouts) {
    TciDXFViewport* model = GenerateModelViewPort(centre, width, height, rect == nullptr, true);
    if (rect) {
      model->MSpaceCenter = {(rect->Left + rect->Right) / 2, (rect->Top + rect->Bottom) / 2, 0};
      model->MSpaceHeight = std::fabs(rect->Top - rect->Bottom);
      Loads(model);
    }
    if (space->AddEntity(model) < 0) delete model;
  }
  Loads(layout);
}


int LoadsGroup(TciDXFConverter* conv, TciDXFEntity* group) {
  if (!conv || !group) return 0;
  const int n = group->GetCount();
  SetHandleGroup(conv, group);
  for (int i = 0; i < n; ++i)
    if (TciDXFEntity* e = group->GetEntity(i)) e->LoadedInternal(conv);
  conv->CountLoaded(n);
  return n;
}

namespace {

bool ReInitBlock(TciDXFConverter* conv, TciDXFEntity* e) {
  auto* insert = dynamic_cast<TciDXFInsert*>(e);
  if (!insert) return false;
  if (!insert->GetBlock()) insert->Link(conv);
  if (!insert->GetBlock())
    if (auto* d = dynamic_cast<TciDXFDimension*>(insert)) GenerateDimensionBlock(d, conv);
  return insert->GetBlock() != nullptr;
}

}  // namespace

bool ReInitBlockByEntities(TciDXFConverter* conv, const std::vector<TciDXFEntity*>* list) {
  if (!conv) return false;
  if (!list) return conv->IterateEntitiesInBlocks([conv](TciDXFEntity* e) { return ReInitBlock(conv, e); });
  bool any = false;
  for (TciDXFEntity* e : *list) any = ReInitBlock(conv, e) || any;
  return any;
}

void CopyEntitiesLnk(std::vector<TciDXFEntity*>& list, const TciDXFEntity* source) {
  list.clear();
  if (!source) return;
  for (int i = 0; i < source->GetCount(); ++i) list.push_back(source->GetEntity(i));
}

void CopyEntitiesLnk(TciDXFEntity* dest, const std::vector<TciDXFEntity*>& list) {
  if (!dest) return;
  dest->Clear(true);
  for (TciDXFEntity* e : list)
    if (e) dest->AddEntity(e);
}

int AddEntities(TciDXFEntity* dest, const TciDXFEntity* source, TciDXFConverter* conv) {
  if (!dest || !source || dest == source) return 0;
  if (!conv) conv = dest->GetConverter();
  // The children as they are now: a copy added to `dest` never becomes a
  // child of `source`, but `source` may own `dest`.
  std::vector<const TciDXFEntity*> children;
  for (int i = 0; i < source->GetCount(); ++i) children.push_back(source->GetEntity(i));
  int added = 0;
  for (const TciDXFEntity* child : children) {
    TciDXFEntity* copy = CopyEntity(child, conv);
    if (!copy) continue;
    if (dest->AddEntity(copy) < 0) {
      delete copy;
      continue;
    }
    if (conv) conv->Loads(copy);
    ++added;
  }
  return added;
}

void CopyEntitiesLnk(TciDXFEntity* dest, TciDXFEntity* source) {
  if (!dest || !source || dest == source) return;
  std::vector<TciDXFEntity*> children;
  CopyEntitiesLnk(children, source);
  source->Clear(false);
  CopyEntitiesLnk(dest, children);
}


void ReplaceLayout(TciDXFConverter* conv, int index, TciDXFLayout* layout) {
  TciDXFTable* layouts = conv ? conv->Layouts() : nullptr;
  if (!layouts || !layout || index < 0 || layouts->IndexOfEntity(layout) >= 0) return;
  // A table holds one layout of a name: one of the same name elsewhere
  // keeps its place.
  TciDXFEntity* same = layouts->FindEntByName(layout->GetName());
  if (same && (index >= layouts->GetCount() || same != layouts->GetEntity(index))) return;
  layout->SetConverter(conv);
  if (index >= layouts->GetCount()) {
    layouts->AddEntity(layout);
    return;
  }
  auto* old = static_cast<TciDXFLayout*>(layouts->GetEntity(index));
  TciDXFBlock* kept = old->SpaceBlock();
  TciDXFBlock* brought = layout->SpaceBlock();
  if (kept) {
    layout->SetPaperSpaceBlock(kept);
    old->SetPaperSpaceBlock(brought);
    if (brought) {
      const uint64_t h = kept->GetHandle();
      kept->SetHandle(brought->GetHandle());
      brought->SetHandle(h);
      TciDXFBlockRecord *rk = kept->GetBlockRecord(), *rb = brought->GetBlockRecord();
      const uint64_t r = rk->GetHandle();
      rk->SetHandle(rb->GetHandle());
      rb->SetHandle(r);
    }
  }
  layouts->DeleteEntity(index);
  layouts->InsertEntity(index, layout);
  if (TciDXFBlock* gone = old->SpaceBlock(); gone && gone != kept) {
    if (conv->Blocks()) conv->Blocks()->RemoveEntity(gone);
    gone->Clear(true);
    delete gone;
  }
  old->SetPaperSpaceBlock(nullptr);
  delete old;
}

// ---- layouts ----

bool AddACADLayout(TciDXFConverter* conv, TciDXFLayout* layout) {
  TciDXFTable* layouts = conv ? conv->Layouts() : nullptr;
  if (!layouts || !layout) return false;
  layout->SetConverter(conv);
  const TciDXFBlock* space = layout->SpaceBlock();
  const int kind = space ? GetPaperIndex(space->GetName()) : -1;
  if (kind == 0) {
    ReplaceLayout(conv, 0, layout);
  } else if (kind == 1) {
    // The first paper layout of a file: whether it is flat or not is not
    // known from it.
    layout->CADSpace = csUndefined;
    ReplaceLayout(conv, 1, layout);
  } else {
    int at = layouts->GetCount();
    for (int i = 2; i < layouts->GetCount(); ++i)
      if (TciDXFEntity* l = layouts->GetEntity(i); l && ciSameText(l->GetName(), layout->GetName())) at = i;
    ReplaceLayout(conv, at, layout);
  }
  return layouts->IndexOfEntity(layout) >= 0;
}

TciDXFLayout* LayoutByName(const TciDXFConverter* conv, const std::string& name) {
  TciDXFTable* layouts = conv ? conv->Layouts() : nullptr;
  return layouts ? dynamic_cast<TciDXFLayout*>(layouts->FindEntByName(name)) : nullptr;
}

TciDXFLayout* GetModelLayout(const TciDXFConverter* conv) { return conv ? conv->GetLayout(0) : nullptr; }

namespace {

void FreeLayoutAt(TciDXFConverter* conv, int index) {
  TciDXFTable* layouts = conv->Layouts();
  TciDXFEntity* l = layouts ? layouts->DeleteEntity(index) : nullptr;
  delete l;
}

}  // namespace

void DeleteModelLayout(TciDXFConverter* conv) {
  if (conv && conv->LayoutsCount() > 0) FreeLayoutAt(conv, 0);
}

void DeletePaperLayout(TciDXFConverter* conv) {
  if (conv && conv->LayoutsCount() >= 2) FreeLayoutAt(conv, 1);
}

void CleaningLayouts(TciDXFConverter* conv, bool dropFirstPaper) {
  if (!conv) return;
  for (int i = conv->LayoutsCount() - 1; i >= 2; --i) {
    TciDXFLayout* l = conv->GetLayout(i);
    const TciDXFBlock* space = l ? l->SpaceBlock() : nullptr;
    if (l && (!space || space->GetCount() == 0)) FreeLayoutAt(conv, i);
  }
  if (dropFirstPaper) DeletePaperLayout(conv);
}

namespace {

// Whether a layer hides what lies on it: switched off or frozen.
bool LayerHides(const TciDXFLayer* l) { return l && (!l->GetVisible() || l->GetFrozen()); }

// An insert on a layer only switched off still counts for its layout's
// extents when its block holds something on a layer that shows.
bool InsertShowsSomething(const TciDXFEntity* e) {
  const auto* insert = dynamic_cast<const TciDXFInsert*>(e);
  const TciDXFBlock* b = insert ? insert->GetBlock() : nullptr;
  for (int i = 0; b && i < b->GetCount(); ++i) {
    const TciDXFEntity* c = b->GetEntity(i);
    const TciDXFLayer* l = c ? c->GetLayer() : nullptr;
    if (l && l->GetVisible() && !l->GetFrozen() && !l->FrozenInViewport) return true;
  }
  return false;
}

}  // namespace

bool CountsForExtents(const TciDXFEntity* e, const TciDXFConverter* conv) {
  if (!e || e->GetEntType() == ekEntity) return false;
  if (dynamic_cast<const TciDXFPoint*>(e) && conv && conv->HeadVars.PointDisplayMode != 0) return false;
  if (!e->GetVisibility()) return false;
  if (e->GetEntType() == ekViewport) return true;
  const TciDXFLayer* l = e->GetLayer();
  if (!LayerHides(l)) return true;
  return !l->GetFrozen() && e->IsInsert() && InsertShowsSomething(e);
}

void DoExtents(TciDXFConverter* conv) {
  for (int i = 0; conv && i < conv->LayoutsCount(); ++i)
    if (TciDXFLayout* l = conv->GetLayout(i)) l->Loaded(conv);
}

// ---- handles ----

void SetHandleGroup(TciDXFConverter* conv, TciDXFEntity* group) {
  if (!conv || !group || group->GetCount() == 0) return;
  const int n = group->GetCount();
  if (conv->Status == stLoading && conv->Map().HasGeneratedList()) {
    const TciDXFEntity* first = group->GetEntity(0);
    if (first && first->GetHandle() != 0) {
      for (int i = 0; i < n; ++i)
        if (const TciDXFEntity* e = group->GetEntity(i); e && e->GetHandle() > conv->HandleSeed())
          conv->SetHandleSeed(e->GetHandle());
    } else {
      for (int i = 0; i < n; ++i)
        if (TciDXFEntity* e = group->GetEntity(i); e && e->CanHaveHandle()) {
          e->SetConverter(conv);
          conv->AddEntitiesWithGeneratedHandles(e);
        }
    }
    return;
  }
  for (int i = 0; i < n; ++i)
    if (TciDXFEntity* e = group->GetEntity(i)) {
      uint64_t h = e->GetHandle();
      if (conv->CheckHandle(h)) e->SetHandle(h);
    }
}

int FindObjByHandles(TciDXFConverter* conv, const std::vector<uint64_t>& handles,
                     std::vector<TciDXFEntity*>& found, TciDXFEntity* root) {
  std::vector<uint64_t> left(handles);
  std::sort(left.begin(), left.end());
  const std::size_t before = found.size();
  auto take = [&](TciDXFEntity* e) {
    if (left.empty()) return false;
    const uint64_t h = e->GetHandle();
    // The ends first: most searches ask for a run of handles.
    if (h < left.front() || h > left.back()) return false;
    auto at = std::lower_bound(left.begin(), left.end(), h);
    if (at == left.end() || *at != h) return false;
    left.erase(at);
    found.push_back(e);
    return true;
  };
  auto search = [&](TciDXFEntity* container) {
    std::vector<TciDXFEntity*> stack{container};
    while (!stack.empty() && !left.empty()) {
      TciDXFEntity* c = stack.back();
      stack.pop_back();
      // Children in their order: pushed from the last.
      std::vector<TciDXFEntity*> deeper;
      for (int i = 0; i < c->GetCount() && !left.empty(); ++i) {
        TciDXFEntity* e = c->GetEntity(i);
        if (e && !take(e) && e->GetCount() > 0) deeper.push_back(e);
      }
      stack.insert(stack.end(), deeper.rbegin(), deeper.rend());
    }
  };
  if (root) {
    search(root);
  } else if (conv) {
    static const TConvSection kOrder[] = {csLayouts, csBlocks, csLTypes, csLayers, csStyles,
                                          csDimStyles, csBlockRecords, csVPorts, csMLineStyles,
                                          csTableStyles, csImageDefs, csObjects, csTables};
    for (TConvSection s : kOrder)
      if (TciDXFGroup* g = conv->GetSection(s); g && !left.empty()) search(g);
  }
  return int(found.size() - before);
}

TciDXFEntity* BlockRecordByHandle(TciDXFConverter* conv, uint64_t handle) {
  TciDXFBlockRecords* records = conv ? conv->BlockRecords(false) : nullptr;
  return records && records->GetCount() > 0 ? records->FindEntByHandle(handle, false) : nullptr;
}

std::string BlockRecordNameByHandle(TciDXFConverter* conv, uint64_t handle) {
  const TciDXFEntity* r = BlockRecordByHandle(conv, handle);
  return r ? r->GetName() : std::string();
}

void SortEntByHandle(TciDXFEntity* group) {
  auto* g = dynamic_cast<TciDXFGroup*>(group);
  if (!g) return;
  std::stable_sort(g->Items().begin(), g->Items().end(), [](const TciDXFEntity* a, const TciDXFEntity* b) {
    return CompareEntitiesByHandle(a, b) < 0;
  });
}

void SortEntitiesByHandle(TciDXFConverter* conv) {
  if (conv) SortEntByHandle(conv->GetSection(csEntities));
}

// ---- making containers and entries ----

TciDXFEntity* NewNamedEntity(TciDXFConverter* conv, TciDXFEntity* owner, TClass cls, const std::string& name) {
  if (owner && !name.empty())
    if (TciDXFEntity* e = owner->FindEntByName(name)) return e;
  TciObjectFactory make = cls ? GetClassFactory(cls) : nullptr;
  TciObject* o = make ? make() : nullptr;
  auto* e = dynamic_cast<TciDXFEntity*>(o);
  if (!e) {
    delete o;
    return nullptr;
  }
  e->SetConverter(conv);
  e->SetName(name);
  if (owner && owner->AddEntity(e) < 0) {
    delete e;
    return nullptr;
  }
  return e;
}

TciDXFTable* NewNamedTable(TciDXFConverter* conv, const std::string& name, TClass cls) {
  if (!conv || !conv->Tables()) return nullptr;
  TciDXFEntity* e = NewNamedEntity(conv, conv->Tables(), cls ? cls : TciDXFTable::StaticClass(), name);
  auto* t = dynamic_cast<TciDXFTable*>(e);
  if (t) conv->Loads(t);
  return t;
}

TciDXFTable* NewTable(TciDXFConverter* conv, TConvSection section) {
  switch (section) {
    case csLTypes: return NewNamedTable(conv, "LTYPE", nullptr);
    case csLayers: return NewNamedTable(conv, "LAYER", nullptr);
    case csStyles: return NewNamedTable(conv, "STYLE", nullptr);
    case csDimStyles: return NewNamedTable(conv, "DIMSTYLE", nullptr);
    case csVPorts: return NewNamedTable(conv, "VPORT", nullptr);
    case csBlockRecords: return conv ? conv->BlockRecords(true) : nullptr;
    default: return nullptr;
  }
}

void InitializeSections(TciDXFConverter* conv) {
  if (conv) conv->InitializeSectionsBegin();
}

void HeadVarStructInit(TciDXFConverter* conv) {
  if (conv) conv->HeadVars = cnstDefHeadVarStruct();
}

void GetSubEntities(TciDXFConverter* conv, std::vector<TciDXFEntity*>& list) {
  if (!conv) return;
  for (TciDXFEntity* e : {static_cast<TciDXFEntity*>(conv->XMLHeaderSection()),
                          static_cast<TciDXFEntity*>(conv->Tables()), static_cast<TciDXFEntity*>(conv->Blocks()),
                          static_cast<TciDXFEntity*>(conv->XMLEntitiesSection()),
                          static_cast<TciDXFEntity*>(conv->Objects())})
    if (e) list.push_back(e);
}

// ---- look-ups ----

TciLines* LinesByName(TciDXFConverter* conv, const std::string& name) {
  TciDXFLineType* lt = conv ? conv->LTypeByName(name) : nullptr;
  return lt ? &lt->Lines() : nullptr;
}

TciDXFEntity* GetVPortByIndex(const TciDXFConverter* conv, int index) {
  TciDXFGroup* t = conv ? conv->GetSection(csVPorts) : nullptr;
  return t ? t->GetEntity(index) : nullptr;
}

TFPoint GetVPort(TciDXFConverter* conv) {
  TciDXFVport* vp = conv ? conv->GetActiveVPort() : nullptr;
  return vp ? vp->GetViewDirection() : TFPoint{0, 0, 1};
}

void SetVPort(TciDXFConverter* conv, const TFPoint& direction) {
  TciDXFVport* vp = conv ? conv->GetActiveVPort() : nullptr;
  if (!vp) return;
  vp->SetViewDirection(direction);
  conv->SetActiveVPort(vp);  // the view-twist matrix follows
}

bool GetHeadVarAsFPt(const TciDXFConverter* conv, const std::string& name, TFPoint& point) {
  if (!conv) return false;
  if (name == "$UCSORG") point = conv->HeadVars.UCSOrigin;
  else if (name == "$UCSXDIR") point = conv->HeadVars.UCSXDir;
  else if (name == "$UCSYDIR") point = conv->HeadVars.UCSYDir;
  else return false;
  return true;
}

bool CheckUnicode(const TciDXFConverter* conv) { return conv && conv->ImportMode == imImport; }

namespace {
TciFindFontProc& FindFontProc() {
  static TciFindFontProc proc;
  return proc;
}
}  // namespace

void SetProcFindFont(TciFindFontProc proc) { FindFontProc() = std::move(proc); }

void DoFindFont(TciDXFConverter* conv, TciDXFEntity* entity, bool unicode, std::string& fontName,
                const std::string& name) {
  fontName = unicode ? "Arial Unicode MS" : "Arial";
  if (FindFontProc()) FindFontProc()(entity, conv, unicode, fontName, name);
}

}  // namespace cadlib
