// The converter's removals, look-ups and generated viewports.
#include <algorithm>
#include <cmath>

#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dimensions.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_styles.h"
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
  for (int i = 0; i < n; ++i)
    if (TciDXFEntity* e = group->GetEntity(i)) conv->SetHandle(e);
  for (int i = 0; i < n; ++i)
    if (TciDXFEntity* e = group->GetEntity(i)) e->LoadedInternal(conv);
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

}  // namespace cadlib
