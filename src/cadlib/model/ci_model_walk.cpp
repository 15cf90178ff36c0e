// The layout walk: every entity offered to a walker (`Invoke`), a group's
// and a layout's children in order (`Iterate`), an insert's block under
// the insert's matrix with its grid and clip, bounded in depth and work
// (`TciDXFInsert::Invoke`), the converter's walk of a layout and its
// extents; and what an entity looks like where the walk meets it (its
// effective layer, colour, line weight and pen style under an insert).
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_model_text.h"

#include <cmath>
#include <functional>
#include <string>

#include "cadlib/base/ci_boxes.h"

namespace cadlib {

using namespace modeltext;

namespace {

bool IsSpecialColor(uint32_t c) { return c == clCADByLayer || c == clCADByBlock; }

uint32_t LayerColor(const TciDXFLayer* l) { return l->GetColor(); }

}  // namespace

int TciDXFEntity::Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
                         const TciCADEntityProc&) {
  return IsInvoke(conv) ? proc(this) : 0;
}

int TciDXFPoint::Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
                        const TciCADEntityProc& finish) {
  const TciDXFInsert* insert = conv && conv->Params ? conv->Params->Insert : nullptr;
  if (insert && insert->GetEntType() == ekDimension) {
    struct Restore {
      TciDXFConverter* conv;
      int mode;
      ~Restore() { conv->HeadVars.PointDisplayMode = mode; }
    } restore{conv, conv->HeadVars.PointDisplayMode};
    conv->HeadVars.PointDisplayMode = 1;
    LoadedInternal(conv);
  }
  return TciDXFEntity::Invoke(conv, proc, finish);
}

bool TciDXFEntity::IsInvoke(TciDXFConverter* conv) const {
  if (!conv || conv->ImportMode != imImport || !conv->ClipActive) return true;
  TFRect box = GetBox();
  if (IsBadRect(box) || IsBadRect(conv->ClipRect)) return false;
  TFRect t = conv->Params ? BoxXMat(box, conv->Params->Matrix) : box;
  return IntersectFRect2D(conv->ClipRect, t) != -1;
}

int TciDXFGroup::Iterate(TciDXFConverter* conv, const TciCADEntityProc& proc,
                         const TciCADEntityProc& finish) {
  int r = -1;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]) r = items_[i]->Invoke(conv, proc, finish);
  return r;
}

int TciDXFInsert::Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
                         const TciCADEntityProc& finish) {
  if (!conv || !conv->Params) return TciDXFEntity::Invoke(conv, proc, finish);
  TciInsertWalkCount count(conv);
  if (conv->InsertWalked >= conv->InsertWalkLimit) {
    ++conv->InsertWalkStops;
    return -1;
  }
  ++conv->InsertWalked;
  int mode = 1;
  if (!(conv->ExpandInserts && block_)) {
    if (!IsInvoke(conv)) return 0;
    mode = proc(this);
    if (mode == 0) return 0;
  }
  TciCADIterate& p = *conv->Params;
  int r = mode;
  if (mode == 1 && block_) {
    int depth = 0;
    for (const TciDXFInsert* i = p.Insert; i && depth <= cnstMaxInsertDepth; i = i->outer_) ++depth;
    if (walking_ || depth >= cnstMaxInsertDepth) {
      ++conv->CycleErrors;
      return -1;
    }
    if (conv->ExpandInserts && !IsInvoke(conv)) return 0;
    const TciCADIterate saved = p;
    outer_ = p.Insert;
    TFMatrix m = GetMatrix();
    p.Matrix = FMatXMat(m, saved.Matrix);
    p.XMat = FMatXMat(saved.XMat, m);
    p.Rotated = IsRotatedFMat(p.Matrix, false) ? 1 : 0;
    p.Angle = 0;
    p.Insert = this;
    p.Color = GetColor();
    p.ScaleX = p.ScaleY = 0;
    if (!(GetLineType() && GetLineType()->GetName() == "BYBLOCK")) p.Lines = GetLines();
    walking_ = true;
    struct Restore {
      TciCADIterate& p;
      const TciCADIterate& saved;
      bool& walking;
      ~Restore() {
        p = saved;
        walking = false;
      }
    } restore{p, saved, walking_};
    conv->InsertWalked += std::size_t(block_->GetCount());
    r = block_->Iterate(conv, proc, finish);
  }
  if (mode == 1 && !attribs_.empty()) {
    // The attributes stand where the file put them: the surrounding
    // record, with this insert as the one that holds them.
    TciCADIterate& p = *conv->Params;
    const TciCADIterate saved = p;
    outer_ = p.Insert;
    p.Insert = this;
    p.Color = GetColor();
    for (TciDXFEntity* a : attribs_) a->Invoke(conv, proc, finish);
    p = saved;
  }
  if (finish) r = finish(this);
  return r;
}

int TciDXFLayout::Iterate(TciDXFConverter* conv, const TciCADEntityProc& proc,
                          const TciCADEntityProc& finish) {
  if (!conv || !conv->Params) return -1;
  TciInsertWalkCount count(conv);
  TciCADIterate& p = *conv->Params;
  p.Insert = nullptr;
  p.XMat = cnstIdentityMat;
  p.Color = clCADByLayer;
  p.ScaleX = p.ScaleY = 0;
  p.Lines = DefaultLines();
  TciDXFBlock* b = GetPaperSpaceBlock();
  return b ? b->Iterate(conv, proc, finish) : -1;
}

int TciDXFConverter::Iterate(const TciCADEntityProc& proc, const TciCADEntityProc& finish,
                             TciCADIterate& params) {
  Params = &params;
  TciInsertWalkCount count(this);
  params.Insert = nullptr;
  params.XMat = cnstIdentityMat;
  params.Color = clCADByLayer;
  params.ScaleX = params.ScaleY = 0;
  TciDXFLayout* model = GetLayout(0);
  TciDXFBlock* b = model ? model->GetPaperSpaceBlock() : nullptr;
  return b ? b->Iterate(this, proc, finish) : -1;
}

TFRect TciDXFConverter::IteratedExtents(int layout) {
  TciDXFLayout* l = GetLayout(layout);
  TFRect box = BadRect();
  if (!l) return box;
  TciCADIterate rec;
  TciCADIterate* saved = Params;
  bool expand = ExpandInserts;
  Params = &rec;
  ExpandInserts = true;
  l->Iterate(this, [&](TciDXFEntity* e) {
    // Inside an insert, what its block's box leaves out.
    if (rec.Insert && !e->CountsInBlockBox()) return 0;
    box = Union(box, BoxXMat(e->GetBox(), rec.Matrix));
    return 0;
  }, nullptr);
  Params = saved;
  ExpandInserts = expand;
  return box;
}

bool TciDXFConverter::IterateEntitiesInBlocks(const std::function<bool(TciDXFEntity*)>& proc) {
  bool any = false;
  auto walk = [&](TciDXFEntity* b) {
    for (int k = 0; b && k < b->GetCount(); ++k)
      if (proc(b->GetEntity(k))) any = true;
  };
  for (int i = 0; i < blocks_->GetCount(); ++i) {
    auto* b = dynamic_cast<TciDXFBlock*>(blocks_->GetEntity(i));
    if (b && !IsSpaceBlock(b)) walk(b);
  }
  for (int i = 0; i < LayoutsCount(); ++i)
    if (GetLayout(i)) walk(GetLayout(i)->SpaceBlock());
  return any;
}

// ---- effective attributes ----

void DoScale2D(TciCADIterate& p) {
  if (p.ScaleX != 0 || p.ScaleY != 0) return;
  const auto& M = p.Matrix.M;
  double r0x = M[0][0], r0y = M[0][1], r0z = M[0][2];
  double r1x = M[1][0], r1y = M[1][1], r1z = M[1][2];
  p.ScaleX = float(std::sqrt(r0x * r0x + r0y * r0y + r0z * r0z));
  p.ScaleY = float(std::sqrt(r1x * r1x + r1y * r1y + r1z * r1z));
  if (std::fabs(p.ScaleX) < 1e-10) p.ScaleX = 0;
  if (r0y * r1x > r0x * r1y) p.ScaleX = -p.ScaleX;
  p.Angle = float(Degree(std::atan2(r0y, r0x)));
}

TciDXFLayer* EntLayer(const TciDXFEntity* e, const TciDXFInsert* insert) {
  TciDXFLayer* l = e ? e->GetLayer() : nullptr;
  // What a referenced drawing puts on its layer the host shows on its own
  // "<reference>|<layer>", switched off or recoloured as the host says.
  if (TciDXFLayer* host = GetContainerLayer(l)) l = host;
  if (!insert) return l;
  if (l && !IsLayer0(l)) return l;
  return insert->RealLayer();
}

uint32_t EntColor(const TciDXFEntity* e, const TciDXFInsert* insert) { return EntColorAs(e, insert, e->GetColor()); }

uint32_t EntColorAs(const TciDXFEntity* e, const TciDXFInsert* insert, uint32_t own) {
  uint32_t c = own;
  TciDXFLayer* l = nullptr;
  if (insert && IsSpecialColor(c)) {
    l = EntLayer(e, insert);
    if (!l) return c;
    if (c == clCADByLayer && !IsLayer0(l)) c = LayerColor(l);
    if (IsSpecialColor(c)) {
      TciDXFLayer* m = nullptr;
      int guard = 0;
      for (const TciDXFInsert* i = insert; i && guard <= cnstMaxInsertDepth;
           i = i->OuterInsert(), ++guard) {
        if (c == clCADByBlock) c = i->GetColor();
        m = EntLayer(i, nullptr);
        if (c == clCADByLayer && m && !IsLayer0(m)) c = LayerColor(m);
        if (!IsSpecialColor(c)) break;
      }
      if (m && c == clCADByLayer) c = LayerColor(m);
    }
  } else {
    l = e->GetLayer();
  }
  if (c == clCADByLayer && l) c = LayerColor(l);
  if (IsSpecialColor(c)) c = clCADForeground;
  return c;
}

double EntLineWeight(const TciDXFEntity* e, const TciDXFInsert* insert) {
  double w = e->GetLineWeight();
  if (w >= 0) return w;
  if (w < -2) w = 0;
  TciDXFLayer* l = e->GetLayer();
  if (!l) return w;
  if (w < 0 && w != -2 && w != -3) w = -1;
  if (w == -1 && !IsLayer0(l)) w = l->GetLineWeight();
  if ((w == -1 || w == -2) && insert) {
    if (w == -1 && !IsLayer0(l)) {
      w = l->GetLineWeight();
    } else {
      int guard = 0;
      for (const TciDXFInsert* i = insert; i && guard <= cnstMaxInsertDepth;
           i = i->OuterInsert(), ++guard) {
        if (w == -2) w = i->GetLineWeight();
        TciDXFLayer* il = i->GetLayer();
        if (w == -1 && il && !IsLayer0(il)) w = il->GetLineWeight();
        if (w != -1 && w != -2) break;
      }
    }
  }
  if (w == -1) w = l->GetLineWeight();
  if (w == -1 || w == -2 || w == -3) w = 0;
  return w;
}

uint8_t EntStyle(const TciDXFEntity* e) {
  // Only line entities draw with a pattern's pen; a hatch (no line
  // entity) draws its lines with its own pattern.
  if (!IsA(e, TciDXFPenLine::StaticClass())) return 0;
  const TciLines* lines = e->GetLines();
  if (!lines || lines->IsSolid()) return 0;
  float d0 = float(lines->Elements[0]), d1 = float(lines->Elements[1]);
  if (d0 == 0 || std::fabs(d1 / d0) > 0.25f) return 2;
  if (lines->Elements.size() >= 3 && std::fabs(float(lines->Elements[2]) / d0) <= 0.125f) return 3;
  return 1;
}

TciDXFEntity* EntXrefBlock(const TciDXFEntity* e, const TciDXFConverter* conv) {
  if (!conv || !IsA(e, TciDXFPenTableItem::StaticClass())) return nullptr;
  const std::string name = e->GetName();
  const std::size_t bar = name.find('|');
  TciDXFGroup* records = bar == std::string::npos ? nullptr : conv->GetSection(csBlockRecords);
  for (int i = 0; records && i < records->GetCount(); ++i) {
    TciDXFEntity* r = records->GetEntity(i);
    if (IsA(r, TciDXFBlockRecord::StaticClass()) && SameText(r->GetName(), name.substr(0, bar))) return r;
  }
  return nullptr;
}

}  // namespace cadlib
