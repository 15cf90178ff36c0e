#include "cadlib/acis/ci_acis_mesh.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_flat_entities.h"

namespace cadlib {

namespace {

const TClassInfo kBrepIndexFace{"TciBrepIndexFace", TciDXFGroup::StaticClass()};
const TClassInfo kACISIndexFace{"TciDXFACISIndexFace", &kBrepIndexFace};

bool callLock = false;

// Numbers for generated block names: never two alike in a run.
std::atomic<uint64_t> blockNumber{0};

bool Finite(const TFPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z); }

// Every coordinate's magnitude below 9e9.
bool InRange(const TFPoint& p) { return std::fabs(p.X) < 9.0E9 && std::fabs(p.Y) < 9.0E9 && std::fabs(p.Z) < 9.0E9; }

bool IsIndexFace(const TciDXFEntity* e) { return dynamic_cast<const TciBrepIndexFace*>(e) != nullptr; }

// A face entity of the body being built: the body's common properties,
// its converter, colour ByBlock (the insert of the body colours it) and
// the face's index.
template <class Face>
Face* NewIndexFace(const TciDXFEntity* target, TciDXFConverter* conv, int index) {
  auto* face = new Face;
  if (target) face->AssignCommonProperties(*target);
  face->SetConverter(conv);
  face->SetColorCAD(cnstColorCADByBlock);
  face->FaceIndex = index;
  return face;
}

}  // namespace

// ---------------------------------------------------------------------------
// Whether a mesh builder is used

bool cnstMeshBuilderNotUsing = false;
bool cnstMeshBuilderDllExistsTestWas = false;

bool IsLoadMeshBuilderDll() {
  if (callLock || cnstMeshBuilderNotUsing) return false;
  // The one look for a mesh builder: none exists for this system, and no
  // library is loaded from the current or any other folder.
  cnstMeshBuilderDllExistsTestWas = true;
  return false;
}

void ciLockCallMeshBuilder() { callLock = true; }
void ciUnLockCallMeshBuilder() { callLock = false; }
bool IsMeshBuilderCallLocked() { return callLock; }

bool GetMeshBrep(TciDXFACISEntity* entity, double /*tolerance*/) {
  if (!entity || !IsLoadMeshBuilderDll()) return false;
  // Not reached: IsLoadMeshBuilderDll finds no mesh builder.
  entity->SetColorCAD(entity->GetColorCAD());
  return false;
}

// ---------------------------------------------------------------------------
// The entity stack

TciDXFEntity* TciStackObject::Pop() {
  if (items_.empty()) return nullptr;
  TciDXFEntity* e = items_.back();
  items_.pop_back();
  return e;
}

void TciStackObject::Clear() {
  std::vector<TciDXFEntity*> items;
  items.swap(items_);
  for (TciDXFEntity* e : items) delete e;
}

// ---------------------------------------------------------------------------
// Per-face entities

TClass TciBrepIndexFace::StaticClass() { return &kBrepIndexFace; }
TClass TciDXFACISIndexFace::StaticClass() { return &kACISIndexFace; }

// ---------------------------------------------------------------------------
// The creator

TciCreatorEntityBase::TciCreatorEntityBase(TciDXFConverter* conv, TciDXFEntity* target)
    : conv_(conv), target_(target) {}

TciCreatorEntityBase::~TciCreatorEntityBase() = default;

TciDXFEntity* TciCreatorEntityBase::GetCurrentParent() const {
  if (!block_) return target_;
  return indexFace_ ? indexFace_ : block_;
}

void TciCreatorEntityBase::AddEntityInternal(TciDXFEntity* e) {
  if (block_) {
    if (indexFace_) indexFace_->AddEntity(e);
    else block_->AddEntity(e);
  } else if (target_) {
    target_->AddEntity(e);
  }
}

void TciCreatorEntityBase::Prepare(TciDXFEntity* e) {
  e->SetConverter(conv_);
  if (!target_) return;
  if (auto* o = dynamic_cast<TciDXFObjectEntity*>(e)) o->SetLineTypeScale(target_->GetLineTypeScale());
  e->SetLineType(target_->GetLineType());
  e->SetLayer(target_->GetLayer());
  e->SetColorCAD(GetCurrentParent() == target_ ? target_->GetColorCAD() : cnstColorCADByBlock);
}

TciFlatPoly3D* TciCreatorEntityBase::CreateEntity(const TFPoint* first, bool& added, const TFPoint* second) {
  added = false;
  TciDXFEntity* parent = GetCurrentParent();
  if (parent && first && parent->GetCount() > 0) {
    TciDXFEntity* last = nullptr;
    for (int i = parent->GetCount() - 1; i >= 0 && !last; --i) {
      TciDXFEntity* c = parent->GetEntity(i);
      if (c && c->GetEntType() != ekInsert) last = c;
    }
    if (auto* poly = dynamic_cast<TciFlatPoly3D*>(last)) {
      const TFPoint end = poly->GetXYLast();
      const bool same = std::fabs(end.X - first->X) < 1e-9 && std::fabs(end.Y - first->Y) < 1e-9 &&
                        std::fabs(end.Z - first->Z) < 1e-9;
      if (!same) poly->AddSegmentPoint(*first, true);
      if (second) poly->AddSegmentPoint(*second, false);
      return poly;
    }
  }
  added = true;
  auto* poly = CreateEntityInternal<TciFlatPoly3D>();
  if (first && second) {
    poly->AddSegmentPoint(*first, true);
    poly->AddSegmentPoint(*second, false);
  }
  return poly;
}

std::string TciCreatorEntityBase::EscapeName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '#' || c == '<' || c == '>' || c == ' ' || c == '/' || c == '?') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "$%02X", unsigned(uint8_t(c)));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

void TciCreatorEntityBase::BeginSegment(const TciColorCAD& color, int index, const std::string& name) {
  auto* block = new TciDXFBlock;
  block->SetColorCAD(cnstColorCADByBlock);
  stack_.Push(block_);
  block->SetName("ciBrepBlock_" + EscapeName(name) + "_" + std::to_string(++blockNumber));
  block->SetConverter(conv_);
  if (conv_ && conv_->Blocks()) conv_->Blocks()->AddEntity(block);
  // The insert goes where the segment opens: the enclosing block or index
  // face, or the target.
  auto* insert = CreateEntityInternal<TciDXFInsert>();
  AddEntity(insert);
  insert->SetBlock(block);
  insert->SetColorCAD(color);
  insert_ = insert;
  block_ = block;
  if (index == -2) return;
  indexFace_ = nullptr;
  if (index >= 0) {
    TciDXFEntity* face = CreateIndexFace(index);
    block->AddEntity(face);
    indexFace_ = face;
  }
}

TciDXFEntity* TciCreatorEntityBase::CreateIndexFace(int index) {
  return NewIndexFace<TciBrepIndexFace>(target_, conv_, index);
}

TciDXFEntity* TciSatCreatorEntity::CreateIndexFace(int index) {
  auto* face = NewIndexFace<TciDXFACISIndexFace>(target_, conv_, index);
  face->AcisEntity = target_;
  return face;
}

void TciCreatorEntityBase::EndSegment() {
  indexFace_ = nullptr;
  TciDXFBlock* b = block_;
  if (stack_.Count() > 0) {
    block_ = static_cast<TciDXFBlock*>(stack_.Pop());
    if (block_ == b) return;
  } else {
    block_ = nullptr;
  }
  if (b) Finish(b);
}

void TciCreatorEntityBase::Finish(TciDXFBlock* b) {
  auto load = [this](TciDXFEntity* e) {
    if (conv_) conv_->Loads(e);
  };
  for (int i = 0; i < b->GetCount();) {
    TciDXFEntity* e = b->GetEntity(i);
    if (IsIndexFace(e)) {
      if (e->GetCount() == 0) {
        delete b->DeleteEntity(i);
        continue;
      }
      for (int k = 0; k < e->GetCount(); ++k) load(e->GetEntity(k));
      ++i;
      continue;
    }
    if (auto* insert = dynamic_cast<TciDXFInsert*>(e)) {
      TciDXFBlock* inner = insert->GetBlock();
      if (!inner || inner->GetCount() == 0) {
        delete b->DeleteEntity(i);
        if (inner) {
          if (conv_ && conv_->Blocks()) conv_->Blocks()->RemoveEntity(inner);
          delete inner;
        }
        continue;
      }
    }
    load(e);
    ++i;
  }
  load(b);
}

// ---------------------------------------------------------------------------
// Callbacks

extern "C" void ciBeginSegmentCallback(void* userData, int32_t index, const TciSegmentData* data) {
  if (!userData) return;
  auto* creator = *static_cast<TciCreatorEntityBase**>(userData);
  if (!creator) return;
  const std::string name = data && data->Name ? std::string(data->Name) : std::string();
  TciColorCAD color = cnstColorCADByBlock;
  if (data && data->ColorGiven != 0) {
    auto channel = [](double v) {
      const double t = std::trunc(v * 255);
      if (!std::isfinite(t)) return uint8_t(0);
      return uint8_t(int64_t(std::fmod(t, 256.0)) & 0xFF);
    };
    color = ConvertColortoColorCAD(ConvertRGBtoColor(channel(data->Red), channel(data->Green), channel(data->Blue)));
  }
  creator->BeginSegment(color, index, name);
}

extern "C" void ciEndSegmentCallback(void* userData) {
  if (!userData) return;
  if (auto* creator = *static_cast<TciCreatorEntityBase**>(userData)) creator->EndSegment();
}

extern "C" int32_t CallBackVertexDraw(const TciTestLine* line) {
  if (!line) return 1;
  const TFPoint a{line->First[0], line->First[1], line->First[2]};
  const TFPoint b{line->Second[0], line->Second[1], line->Second[2]};
  if (!Finite(a) || !Finite(b)) return 1;
  if (!InRange(a) && !InRange(b)) return 0;
  TciCreatorEntityBase* creator = line->Creator;
  if (!creator) return 0;
  bool added = false;
  TciFlatPoly3D* poly = creator->CreateEntity(&a, added, &b);
  if (added) creator->AddEntity(poly);
  return 0;
}

}  // namespace cadlib
