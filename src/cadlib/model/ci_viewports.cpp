#include "cadlib/model/ci_viewports.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "cadlib/model/ci_ext_data.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_properties.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {

const TClassInfo kViewport{"TciDXFViewport", TciDXFPenLine::StaticClass()};
const TClassInfo kVport{"TciDXFVport", TciDXFOwneredItem::StaticClass()};

bool IsZeroVector(const TFPoint& p) { return p.X == 0 && p.Y == 0 && p.Z == 0; }

bool TextInt32(const std::string& s, int32_t& v) {
  double d;
  if (!TextDouble(s, d) || d < -2147483648.0 || d > 2147483647.0) return false;
  v = int32_t(d);
  return true;
}

}  // namespace

// ---- viewports ----

TClass TciDXFViewport::StaticClass() { return &kViewport; }

bool TciDXFViewport::IsOwnerModel() const {
  auto* b = dynamic_cast<const TciDXFBlock*>(GetOwner());
  return b && SameText(b->GetName(), "*MODEL_SPACE");
}

bool TciDXFViewport::GetTurnsOff() const { return (flags_ & kTurnedOff) || IsOwnerModel(); }

void TciDXFViewport::SetTurnsOff(bool off) {
  off = off || IsOwnerModel();
  flags_ = off ? flags_ | kTurnedOff : flags_ & ~kTurnedOff;
  StatusField = off ? 0 : -1;
}

void TciDXFViewport::SetVisibleBoundary(bool b) { visibleBoundary_ = b && !IsOwnerModel(); }

bool TciDXFViewport::GetDrawModel() const {
  if (GetTurnsOff()) return false;
  if (GetOwner()) return Number >= 1;
  return StatusField >= 1 && !(ThisID == 1 && Number < 1);
}

double TciDXFViewport::GetScale() const { return MSpaceHeight == 0 ? 0 : PSpaceHeight / MSpaceHeight; }

void TciDXFViewport::SetScale(double s) {
  if (s > 0) MSpaceHeight = PSpaceHeight / s;
}

void TciDXFViewport::Offset(const TFPoint& v) {
  MSpaceCenter.X += v.X;
  MSpaceCenter.Y += v.Y;
}

void TciDXFViewport::SetBoundary(TciDXFEntity* e) {
  boundary_ = e;
  flags_ |= kHasBoundary;
}

TciDXFEntity* TciDXFViewport::GetBoundary(TciDXFConverter* conv) {
  if (boundary_ || !conv || BoundaryHandle == 0) return boundary_;
  if (TciDXFEntity* owner = GetOwner()) {
    int i = owner->IndexOfHandle(BoundaryHandle);
    if (i < 0) return nullptr;
    boundary_ = owner->GetEntity(i);
    BoundaryHandle = 0;
    return boundary_;
  }
  // Without an owner the boundary is looked up each time among the
  // model-space entities and not kept.
  TciDXFLayout* model = conv->GetLayout(0);
  TciDXFBlock* space = model ? model->GetPaperSpaceBlock() : nullptr;
  if (!space) return nullptr;
  int i = space->IndexOfHandle(BoundaryHandle);
  return i < 0 ? nullptr : space->GetEntity(i);
}

TciDXFEntity* TciDXFViewport::GetClipBoundary(TciDXFConverter* conv) {
  auto* p = dynamic_cast<TciCADBasePolyline*>(GetBoundary(conv));
  return p && p->PolyPoints.size() > 2 ? p : nullptr;
}

std::vector<std::vector<TFPoint>> TciDXFViewport::GetBoundariesAsPoints(TciDXFConverter* conv) {
  std::vector<std::vector<TFPoint>> out;
  auto* p = dynamic_cast<TciCADBasePolyline*>(GetClipBoundary(conv));
  if (!p) {
    const TFRect& r = paper_;
    out.push_back({{r.Left, r.Top, 0}, {r.Right, r.Top, 0}, {r.Right, r.Bottom, 0},
                   {r.Left, r.Bottom, 0}, {r.Left, r.Top, 0}});
    return out;
  }
  std::vector<TFPoint> pts = p->PolyPoints;
  pts.push_back(pts.front());
  out.push_back(std::move(pts));
  return out;
}

TFMatrix TciDXFViewport::CalcMatrix() {
  const double h = PSpaceHeight == 0 ? 1 : PSpaceHeight;
  const double m = MSpaceHeight == 0 ? h : MSpaceHeight;
  const double s = h / m;
  if (IsZeroVector(ViewDirection)) ViewDirection = {0, 0, 1};
  const TFMatrix t = GetViewTwistMatrix(ViewDirection, ViewTwistAngle);
  const TFPoint target = FPointXMat(ViewTarget, t);
  const TFPoint offset{PSpaceCenter.X - (target.X + MSpaceCenter.X) * s,
                       PSpaceCenter.Y - (target.Y + MSpaceCenter.Y) * s, PSpaceCenter.Z - target.Z * s};
  return FMatXMat(t, StdMat({s, s, s}, offset));
}

TFRect TciDXFViewport::GetBox() const {
  if (!GetDrawModel() && StatusField != 0) return BadRect();
  return box_;
}

bool TciDXFViewport::GetExtData(TciCADExtendedData& data) const {
  data.AddString(1001, "ACAD", 1001);
  data.AddString(1000, "MVIEW", 1000);
  data.AddString(1002, "{", 1002);
  data.AddInt16(1070, 16, 1070);
  data.AddPoint(1010, ViewTarget, 1010);
  data.AddPoint(1010, ViewDirection, 1010);
  for (double v : {double(ViewTwistAngle), MSpaceHeight, MSpaceCenter.X, MSpaceCenter.Y, 50.0,
                   double(FrontClipPlane), double(BackClipPlane)})
    data.AddDouble(1040, v, 1040);
  data.AddString(1002, "}", 1002);
  return data.GetDataCount() > 0;
}

void TciDXFViewport::SetLayersFrozen(TciDXFConverter* conv, bool frozen) {
  if (FrozenLayers.empty()) return;
  TciDXFTable* layers = conv->Table("LAYER", false);
  if (!layers) return;
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto* l = dynamic_cast<TciDXFLayer*>(layers->GetEntity(i));
    if (l && std::find(FrozenLayers.begin(), FrozenLayers.end(), l->GetHandle()) != FrozenLayers.end())
      l->FrozenInViewport = frozen;
  }
}

int TciDXFViewport::Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
                           const TciCADEntityProc& finish) {
  if (walking_) return 0;
  if (!GetDrawModel()) {
    if (StatusField != 0) return 0;
    int r = TciDXFEntity::Invoke(conv, proc, finish);
    return finish ? finish(this) : r;
  }
  int r = TciDXFEntity::Invoke(conv, proc, finish);
  TciDXFLayout* model = conv ? conv->GetLayout(0) : nullptr;
  if (conv && conv->Params && model) {
    TciCADIterate& p = *conv->Params;
    const bool savedClip = conv->ClipActive;
    const TFRect savedRect = conv->ClipRect;
    TFPoint a = FPointXMat({box_.Left, box_.Top, 0}, p.Matrix);
    TFPoint b = FPointXMat({box_.Right, box_.Bottom, 0}, p.Matrix);
    conv->ClipActive = true;
    conv->ClipRect = {std::min(a.X, b.X), std::max(a.Y, b.Y), 0, std::max(a.X, b.X), std::min(a.Y, b.Y), 0};
    SetLayersFrozen(conv, true);
    const TciCADIterate saved = p;
    p.Matrix = FMatXMat(matrix_, p.Matrix);
    p.SpaceMatrix = FMatXMat(matrix_, p.SpaceMatrix);
    p.Rotated = (IsRotatedFMat(p.Matrix, false) ? 1 : 0) & 0x7F;
    p.Insert = nullptr;
    p.XMat = cnstIdentityMat;
    p.ScaleX = p.ScaleY = 0;
    p.Lines = DefaultLines();
    walking_ = true;
    // Whatever the walk does, the clip state, the layer marks and the
    // record are put back.
    struct Restore {
      TciDXFViewport* self;
      TciDXFConverter* conv;
      TciCADIterate& p;
      const TciCADIterate& saved;
      bool clip;
      TFRect rect;
      ~Restore() {
        p = saved;
        self->walking_ = false;
        conv->ClipRect = rect;
        conv->ClipActive = clip;
        self->SetLayersFrozen(conv, false);
      }
    } restore{this, conv, p, saved, savedClip, savedRect};
    model->Iterate(conv, proc, finish);
  }
  return finish ? finish(this) : r;
}

void TciDXFViewport::LoadedInternal(TciDXFConverter* conv) {
  box_ = {PSpaceCenter.X - PSpaceWidth / 2, PSpaceCenter.Y + PSpaceHeight / 2, 0,
          PSpaceCenter.X + PSpaceWidth / 2, PSpaceCenter.Y - PSpaceHeight / 2, 0};
  paper_ = box_;
  matrix_ = CalcMatrix();
  if (IsOwnerModel()) {
    SetTurnsOff(true);
    SetVisibleBoundary(false);
    box_ = BadRect();
  }
  if (Number < 0 && GetOwner()) NumberViewports(GetOwner());
  TciDXFObjectEntity::LoadedInternal(conv);
}

void TciDXFViewport::AssignEntity(const TciDXFViewport& src) {
  AssignCommonProperties(src);
  handle_ = src.handle_;
  Point = src.Point;
  PSpaceCenter = src.PSpaceCenter;
  PSpaceWidth = src.PSpaceWidth;
  PSpaceHeight = src.PSpaceHeight;
  MSpaceCenter = src.MSpaceCenter;
  MSpaceHeight = src.MSpaceHeight;
  ViewDirection = src.ViewDirection;
  ViewTarget = src.ViewTarget;
  ViewTwistAngle = src.ViewTwistAngle;
  FrontClipPlane = src.FrontClipPlane;
  BackClipPlane = src.BackClipPlane;
  StatusField = src.StatusField;
  ThisID = src.ThisID;
  Number = src.Number;
  FrozenLayers = src.FrozenLayers;
  AppName = src.AppName;
  BoundaryHandle = src.BoundaryHandle;
  boundary_ = src.boundary_;
  visibleBoundary_ = src.visibleBoundary_;
  matrix_ = src.matrix_;
}

int TciDXFViewport::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFPenLine::ToXMLNode(node, modes);
  node->AddAttribNV("PSpaceCenter", PointText(PSpaceCenter));
  node->AddAttribNV("MSpaceCenter", PointText(MSpaceCenter));
  node->AddAttribNV("ViewDirection", PointText(ViewDirection));
  node->AddAttribNV("ViewTarget", PointText(ViewTarget));
  node->AddAttribNV("PSpaceWidth", DoubleText(PSpaceWidth));
  node->AddAttribNV("PSpaceHeight", DoubleText(PSpaceHeight));
  node->AddAttribNV("FrontClipPlane", DoubleText(FrontClipPlane));
  node->AddAttribNV("BackClipPlane", DoubleText(BackClipPlane));
  node->AddAttribNV("MSpaceHeight", DoubleText(MSpaceHeight));
  node->AddAttribNV("ViewTwistAngle", DoubleText(ViewTwistAngle));
  node->AddAttribNV("StatusField", std::to_string(StatusField));
  node->AddAttribNV("ThisID", std::to_string(ThisID));
  node->AddAttribNV("ClippingBoundaryHandle", HandleText(BoundaryHandle));
  return n + 13;
}

int TciDXFViewport::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                TciNode* report) {
  int r = TciDXFPenLine::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  for (auto [n, p] : {std::pair{"PSpaceCenter", &PSpaceCenter}, std::pair{"MSpaceCenter", &MSpaceCenter},
                      std::pair{"ViewDirection", &ViewDirection}, std::pair{"ViewTarget", &ViewTarget}})
    if (name == n) return TextPoint(v, *p) ? 0 : 1;
  for (auto [n, p] : {std::pair{"PSpaceWidth", &PSpaceWidth}, std::pair{"PSpaceHeight", &PSpaceHeight},
                      std::pair{"MSpaceHeight", &MSpaceHeight}})
    if (name == n) return TextDouble(v, *p) ? 0 : 1;
  for (auto [n, p] : {std::pair{"FrontClipPlane", &FrontClipPlane}, std::pair{"BackClipPlane", &BackClipPlane},
                      std::pair{"ViewTwistAngle", &ViewTwistAngle}})
    if (name == n) {
      double d;
      if (!TextDouble(v, d)) return 1;
      *p = float(d);
      return 0;
    }
  if (name == "StatusField") return TextInt32(v, StatusField) ? 0 : 1;
  if (name == "ThisID") return TextInt32(v, ThisID) ? 0 : 1;
  if (name == "ClippingBoundaryHandle") return TextHandle(v, BoundaryHandle) ? 0 : 1;
  return -1;
}

void NumberViewports(TciDXFEntity* block) {
  if (!block) return;
  std::vector<TciDXFViewport*> list;
  int32_t next = 0;
  for (int i = 0; i < block->GetCount(); ++i)
    if (auto* v = dynamic_cast<TciDXFViewport*>(block->GetEntity(i))) {
      if (v->Number < 0) list.push_back(v);
      else next = std::max(next, v->Number + 1);
    }
  std::stable_sort(list.begin(), list.end(),
                   [](const TciDXFViewport* a, const TciDXFViewport* b) { return a->GetHandle() < b->GetHandle(); });
  for (TciDXFViewport* v : list) v->Number = next++;
}

void NumberViewportsByList(TciDXFEntity* block, const std::vector<uint64_t>& handles) {
  if (!block) return;
  std::map<uint64_t, TciDXFViewport*> byHandle;
  for (int i = 0; i < block->GetCount(); ++i)
    if (auto* v = dynamic_cast<TciDXFViewport*>(block->GetEntity(i)); v && v->GetHandle() != 0)
      byHandle.emplace(v->GetHandle(), v);
  int32_t counter = -1;
  for (uint64_t h : handles) {
    auto it = byHandle.find(h);
    // A handle listed twice keeps its first place.
    if (it == byHandle.end() || !it->second) continue;
    it->second->Number = ++counter;
    it->second = nullptr;
  }
}

TciDXFVport* ModelViewVPort(TciDXFConverter* conv) {
  TciDXFTable* t = conv ? conv->Table("VPORT", false) : nullptr;
  if (!t) return nullptr;
  if (conv->LayoutsCount() > 0)
    if (TciDXFLayout* model = conv->GetLayout(0); model && model->ActiveViewportHandle != 0)
      for (int i = 0; i < t->GetCount(); ++i)
        if (auto* v = dynamic_cast<TciDXFVport*>(t->GetEntity(i)); v && v->GetHandle() == model->ActiveViewportHandle)
          return v;
  for (int i = 0; i < t->GetCount(); ++i)
    if (auto* v = dynamic_cast<TciDXFVport*>(t->GetEntity(i)); v && Upper(v->GetName()) == "*ACTIVE") return v;
  return nullptr;
}

// ---- saved views ----

TClass TciDXFVport::StaticClass() { return &kVport; }

void TciDXFVport::SetViewDirection(const TFPoint& d) { viewDirection_ = IsZeroVector(d) ? TFPoint{0, 0, 1} : d; }

void TciDXFVport::AssignEntity(const TciDXFVport& src) {
  CircleZoomPercent = src.CircleZoomPercent;
  ViewAspectRatio = src.ViewAspectRatio;
  ViewCenterPoint = src.ViewCenterPoint;
  viewDirection_ = src.viewDirection_;
  ViewHeight = src.ViewHeight;
  ViewTarget = src.ViewTarget;
  ViewTwistAngle = src.ViewTwistAngle;
  UCSOrigin = src.UCSOrigin;
  UCSYDir = src.UCSYDir;
  UCSXDir = src.UCSXDir;
  UCSVP = src.UCSVP;
}

int TciDXFVport::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFOwneredItem::ToXMLNode(node, modes);
  node->AddAttribNV("CircleZoomPercent", std::to_string(CircleZoomPercent));
  node->AddAttribNV("UCSOrigin", PointText(UCSOrigin));
  node->AddAttribNV("UCSXDir", PointText(UCSXDir));
  node->AddAttribNV("UCSYDir", PointText(UCSYDir));
  node->AddAttribNV("UCSVP", UCSVP ? "1" : "0");
  node->AddAttribNV("ViewAspectRatio", DoubleText(ViewAspectRatio));
  node->AddAttribNV("ViewCenterPoint", PointText(ViewCenterPoint));
  node->AddAttribNV("ViewDirection", PointText(viewDirection_));
  node->AddAttribNV("ViewTarget", PointText(ViewTarget));
  node->AddAttribNV("ViewHeight", DoubleText(ViewHeight));
  node->AddAttribNV("ViewTwistAngle", DoubleText(ViewTwistAngle));
  return n + 11;
}

int TciDXFVport::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                             TciNode* report) {
  int r = TciDXFOwneredItem::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  for (auto [n, p] : {std::pair{"UCSOrigin", &UCSOrigin}, std::pair{"UCSXDir", &UCSXDir},
                      std::pair{"UCSYDir", &UCSYDir}, std::pair{"ViewCenterPoint", &ViewCenterPoint},
                      std::pair{"ViewDirection", &viewDirection_}, std::pair{"ViewTarget", &ViewTarget}})
    if (name == n) return TextPoint(v, *p) ? 0 : 1;
  for (auto [n, p] : {std::pair{"ViewAspectRatio", &ViewAspectRatio}, std::pair{"ViewHeight", &ViewHeight},
                      std::pair{"ViewTwistAngle", &ViewTwistAngle}})
    if (name == n) return TextDouble(v, *p) ? 0 : 1;
  if (name == "CircleZoomPercent") return TextInt32(v, CircleZoomPercent) ? 0 : 1;
  if (name == "UCSVP") {
    int32_t b;
    if (!TextInt32(v, b)) return 1;
    UCSVP = b != 0;
    return 0;
  }
  return -1;
}

void RegisterViewportClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFViewport::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFViewport); });
    AddClass(TciDXFVport::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFVport); });
  });
}

}  // namespace cadlib
