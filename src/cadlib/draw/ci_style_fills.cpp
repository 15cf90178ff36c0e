#include "cadlib/draw/ci_style_fills.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cadlib/draw/ci_device.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_properties.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

namespace {
const TClassInfo kStyleFill{"TciCADStyleFill", TObject::StaticClass()};
const TClassInfo kStyleGradient{"TciCADStyleGradient", &kStyleFill};
const TClassInfo kStylePattern{"TciCADStylePattern", &kStyleFill};
const TClassInfo kFill{"TciCADFill", TciCADCurvePolygon::StaticClass()};

// References between styles are followed this far (a chain that comes
// back to itself ends there).
constexpr int kMaxRefDepth = 64;

float ColorBits(int32_t color) {
  float f;
  std::memcpy(&f, &color, sizeof f);
  return f;
}

int32_t BitsColor(float f) {
  int32_t c;
  std::memcpy(&c, &f, sizeof c);
  return c;
}

// A new entity of the source's class with the source's properties, taken
// through their XML form; nil for a class without a factory.
TciDXFEntity* CopyEntity(TciDXFEntity* source) {
  if (!source) return nullptr;
  RegisterModelClasses();
  // A fill is made here whether or not the registry knows it yet.
  TciObjectFactory make = source->ClassType() == TciCADFill::StaticClass()
                              ? +[]() -> TciObject* { return new TciCADFill; }
                              : GetClassFactory(source->ClassType());
  if (!make) return nullptr;
  std::unique_ptr<TciObject> made(make());
  auto* copy = dynamic_cast<TciDXFEntity*>(made.get());
  if (!copy) return nullptr;
  TciNode root;
  TciNode* node = source->ToXML(&root, xmAddSubEntities);
  if (node) copy->FromXML(node, nullptr);
  // The XML form keeps no style of a fill.
  if (auto* fill = dynamic_cast<TciCADFill*>(copy))
    if (auto* from = dynamic_cast<const TciCADFill*>(source)) fill->AssignEntity(*from);
  made.release();
  return copy;
}
}  // namespace

TClass TciCADStyleFill::StaticClass() { return &kStyleFill; }
TClass TciCADStyleGradient::StaticClass() { return &kStyleGradient; }
TClass TciCADStylePattern::StaticClass() { return &kStylePattern; }
TClass TciCADFill::StaticClass() { return &kFill; }

// ---- the common part ----

void TciCADStyleFill::SetTransform(const TFMatrix& m) {
  if (std::memcmp(&m, &cnstIdentityMat, sizeof m) == 0) {
    transform_.reset();
    return;
  }
  if (!transform_) transform_ = std::make_unique<TFMatrix>();
  *transform_ = m;
}

void TciCADStyleFill::Assign(const TciCADStyleFill* source) {
  if (!source || source == this) return;
  flags_ = source->flags_;
  ref_ = source->ref_;
  SetTransform(source->GetTransform());
  std::copy(std::begin(source->v_), std::end(source->v_), std::begin(v_));
}

// ---- gradients ----

TciStyleGradSpreadMethod TciCADStyleGradient::GetSpreadMethod() const {
  switch ((flags_ >> 3) & 3) {
    case 1: return smReflect;
    case 2: return smRepeat;
    default: return smPad;
  }
}

void TciCADStyleGradient::SetSpreadMethod(TciStyleGradSpreadMethod m) {
  const unsigned v = m == smReflect ? 1 : m == smRepeat ? 2 : 0;
  flags_ = uint8_t((flags_ & ~0x18u) | (v << 3));
}

void TciCADStyleGradient::SetRef(TciCADStyleFill* fill) {
  ref_ = dynamic_cast<TciCADStyleGradient*>(fill);
}

void TciCADStyleGradient::AddStops(int32_t color, double offset) {
  if (!stops_) stops_ = std::make_unique<TciSingleList>();
  stops_->Add(ColorBits(color));
  stops_->Add(float(offset));
}

const TciSingleList* TciCADStyleGradient::StopList(int depth) const {
  if (stops_) return stops_.get();
  if (depth >= kMaxRefDepth) return nullptr;
  if (auto* g = dynamic_cast<const TciCADStyleGradient*>(ref_)) return g->StopList(depth + 1);
  return nullptr;
}

const TciSingleList* TciCADStyleGradient::GetStopList() const { return StopList(0); }

int TciCADStyleGradient::GetStopsCount() const {
  const TciSingleList* l = GetStopList();
  return l ? l->Count() / 2 : 0;
}

int32_t TciCADStyleGradient::GetStopColor(int i) const { return BitsColor(GetStopList()->GetItem(2 * i)); }

double TciCADStyleGradient::GetStopPosition(int i) const { return GetStopList()->GetItem(2 * i + 1); }

void TciCADStyleGradient::GetPositionColors(TciSingleList& positions, TciIntegerList& colors) const {
  if (!HasStops()) return;
  const int n = GetStopsCount();
  positions.SetCount(n);
  colors.SetCount(n);
  const bool linear = GetLinear();
  for (int i = 0; i < n; ++i) {
    positions.SetItem(i, float(GetStopPosition(i) * 0.01));
    colors.SetItem(linear ? i : n - 1 - i, GetStopColor(i));
  }
}

void TciCADStyleGradient::Assign(const TciCADStyleFill* source) {
  TciCADStyleFill::Assign(source);
  auto* g = dynamic_cast<const TciCADStyleGradient*>(source);
  if (!g || g == this || !g->stops_) return;
  if (!stops_) stops_ = std::make_unique<TciSingleList>();
  stops_->SetCount(0);
  for (int i = 0; i < g->stops_->Count(); ++i) stops_->Add(g->stops_->GetItem(i));
}

void TciCADStyleGradient::CheckParams() {
  if (!stops_ || stops_->Count() < 4) return;
  struct Stop {
    float Color;
    float Position;
  };
  std::vector<Stop> s;
  for (int i = 0; i + 1 < stops_->Count(); i += 2) s.push_back({stops_->GetItem(i), stops_->GetItem(i + 1)});
  // Later stops with a smaller position come forward; equal ones keep
  // their order.
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    for (std::size_t j = i + 1; j < s.size(); ++j)
      if (s[j].Position < s[i].Position) std::swap(s[i], s[j]);
  const double k = s.back().Position >= 10 ? 1 : 100;
  for (Stop& st : s) {
    const double v = st.Position * k;
    st.Position = float(v >= 0 ? std::min(v, 100.0) : 0.0);
  }
  if (s.front().Position > 0) s.insert(s.begin(), Stop{s.front().Color, 0});
  if (s.back().Position < 100) s.push_back(Stop{s.back().Color, 100});
  stops_->SetCount(0);
  for (const Stop& st : s) {
    stops_->Add(st.Color);
    stops_->Add(st.Position);
  }
}

// ---- patterns ----

TciCADStylePattern::~TciCADStylePattern() { FreeEntities(); }

void TciCADStylePattern::FreeEntities() {
  for (TciDXFEntity* e : entities_) delete e;
  entities_.clear();
}

void TciCADStylePattern::AddEntity(TciDXFEntity* e) {
  if (e) entities_.push_back(e);
}

TciDXFEntity* TciCADStylePattern::GetEntity(int i) const {
  return i >= 0 && i < GetCount() ? entities_[std::size_t(i)] : nullptr;
}

void TciCADStylePattern::SetRef(TciCADStyleFill* fill) { ref_ = dynamic_cast<TciCADStylePattern*>(fill); }

void TciCADStylePattern::Assign(const TciCADStyleFill* source) {
  TciCADStyleFill::Assign(source);
  auto* p = dynamic_cast<const TciCADStylePattern*>(source);
  if (!p || p == this) return;
  FreeEntities();
  for (TciDXFEntity* e : p->entities_)
    if (TciDXFEntity* copy = CopyEntity(e)) entities_.push_back(copy);
}

void TciCADStylePattern::Loaded(TciDXFConverter* conv) {
  box_ = BadRect();
  for (TciDXFEntity* e : entities_) {
    if (conv) conv->Loads(e);
    else e->Loaded(nullptr);
    box_ = modeltext::Union(box_, e->GetBox());
  }
}

void TciCADStylePattern::Iterate(TciDXFConverter* conv, const TciCADEntityProc& proc,
                                 const TciCADEntityProc& finish) {
  for (TciDXFEntity* e : entities_) e->Invoke(conv, proc, finish);
}

TFRect TciCADStylePattern::GetContainerBox() const {
  if (!viewBox_) return box_;
  TFRect r;
  const double* v = viewBox_->V;
  r.Left = v[0];
  r.Top = v[1] + v[3];
  r.Right = v[0] + v[2];
  r.Bottom = v[1];
  r.Z1 = r.Z2 = 0;
  return r;
}

void TciCADStylePattern::SetViewBox(const TciViewBox& box) {
  if (box.V[2] > 0 && box.V[3] > 0) {
    if (!viewBox_) viewBox_ = std::make_unique<TciViewBox>();
    *viewBox_ = box;
    return;
  }
  viewBox_.reset();
}

// ---- the fill ----

TciCADFill::~TciCADFill() { FreeStyle(); }

void TciCADFill::FreeBuffer() { buffer_.reset(); }

std::unique_ptr<TciRasterDevice> TciCADFill::GetBush(int width, int height) const {
  auto* p = dynamic_cast<TciCADStylePattern*>(style_);
  TciDXFConverter* conv = GetConverter();
  if (!p || !conv) return nullptr;
  auto tile = std::make_unique<TciRasterDevice>(std::max(1, width), std::max(1, height));
  // A tile whose entities fill with patterns draws their tiles in turn.
  thread_local int depth = 0;
  if (depth >= 4) return tile;
  ++depth;
  struct Back {
    ~Back() { --depth; }
  } back;
  TciCADPicture::DrawPatternTile(conv, p, *tile);
  return tile;
}

bool TciCADFill::GroupFill(TciDXFConverter* conv) {
  TciDXFGroup* group = GroupGet();
  if (!group) return false;
  if (group->GetCount() > 0) return true;
  TciDXFImageEnt* image = ConvertToImageEnt(conv);
  if (!image) return false;
  group->Items().push_back(image);
  return true;
}

TciDXFImageEnt* TciCADFill::ConvertToImageEnt(TciDXFConverter* conv) {
  if (!conv) conv = GetConverter();
  const TFRect box = GetBox();
  if (!conv || IsBadRect(box)) return nullptr;
  const double w = box.Right - box.Left, h = box.Top - box.Bottom;
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return nullptr;
  // The longer side gets the picture's size, the other its share of it.
  const int side = cnstFillImageSide;
  const int pw = w >= h ? side : int(std::max(1.0, std::round(side * w / h)));
  const int ph = w >= h ? int(std::max(1.0, std::round(side * h / w))) : side;
  const bool buffer = useBuffer_;
  useBuffer_ = false;
  std::unique_ptr<TciDXFImageEnt> image;
  try {
    TciRasterDevice device(pw, ph, 0xFFFFFFFF);
    TciCADPicture::DrawEntityTile(conv, this, box, device);
    platform::Bitmap bitmap;
    device.ToBitmap(bitmap);
    image = std::make_unique<TciDXFImageEnt>();
    image->SetConverter(conv);
    image->SetImage(bitmap);
    // What the fill leaves white shows what lies under it.
    image->SetTransparency(true);
    image->TransparentColor = GetBackground();
    image->Size = {double(pw), double(ph), 0};
    image->Point = {box.Left, box.Bottom, 0};
    conv->Loads(image.get());
    image->UVector = {w / pw, 0, 0};
    image->VVector = {0, h / ph, 0};
    conv->Loads(image.get());
  } catch (const std::exception&) {
    image.reset();
  }
  useBuffer_ = buffer;
  return image.release();
}

std::unique_ptr<TciRasterDevice> TciCADFill::CreateBMPPattern(int width, int height) const {
  return GetBush(std::min(width, 4096), std::min(height, 4096));
}

bool TciCADFill::CreateBMPFill(const TFMatrix& matrix) {
  auto* p = dynamic_cast<TciCADStylePattern*>(style_);
  TFRect box = BadRect();
  for (int i = 0; i < PolygonCount(); ++i)
    for (int j = 0; Polygon(i) && j < Polygon(i)->Count(); ++j) {
      const TF2DPoint q = Polygon(i)->GetItem(j);
      box = modeltext::Union(box, modeltext::PointBox({q.X, q.Y, 0}));
    }
  // x' = a x + c y + e, y' = b x + d y + f: upright tiles need b = c = 0
  // and Y turned downwards.
  const double a = matrix.M[0][0], b = matrix.M[0][1], c = matrix.M[1][0], d = matrix.M[1][1];
  const double e = matrix.M[3][0], f = matrix.M[3][1];
  const bool upright = a > 0 && d < 0 && std::fabs(b) <= 1e-9 * a && std::fabs(c) <= 1e-9 * -d;
  if (!p || IsBadRect(box) || !upright || !std::isfinite(a + d + e + f)) {
    FreeBuffer();
    return false;
  }
  // The area in whole pixels.
  const double xl = a * box.Left + e, xr = a * box.Right + e, yt = d * box.Top + f, yb = d * box.Bottom + f;
  if (!(std::fabs(xl) < 1e9 && std::fabs(xr) < 1e9 && std::fabs(yt) < 1e9 && std::fabs(yb) < 1e9)) {
    FreeBuffer();
    return false;
  }
  const int left = int(std::floor(xl)), top = int(std::floor(yt));
  int right = int(std::ceil(xr)), bottom = int(std::ceil(yb));
  if (left == right) ++right;
  if (top == bottom) ++bottom;
  const int w = right - left, h = bottom - top;
  // The grid as the tiles are drawn without a buffer: its origin and step
  // in the fill's coordinates (with box units per cent of the box's size,
  // scaled about the coordinates' origin).
  TFPoint o = p->GetPoint1(), s = p->GetSize();
  if (p->GetUnits() == sfObjectBoundingBox) {
    const double kx = (box.Right - box.Left) / 100, ky = (box.Top - box.Bottom) / 100;
    o = {o.X * kx, o.Y * ky, 0};
    s = {s.X * kx, s.Y * ky, 0};
  }
  const double tw = a * s.X, th = -d * s.Y;
  if (w > 4095 || h > 4095 || !(tw > 0 && th > 0 && tw <= 4095 && th <= 4095) || !std::isfinite(o.X + o.Y)) {
    FreeBuffer();
    return false;
  }
  const double i0 = std::floor((box.Left - o.X) / s.X), i1 = std::ceil((box.Right - o.X) / s.X);
  const double j0 = std::floor((box.Bottom - o.Y) / s.Y), j1 = std::ceil((box.Top - o.Y) / s.Y);
  if (!((i1 - i0 + 1) * (j1 - j0 + 1) <= 40000)) {
    FreeBuffer();
    return false;
  }
  const double gx = a * o.X + e - left, gy = d * o.Y + f - top;
  const std::array<double, 8> key{double(w), double(h), a, d, gx, gy, s.X, s.Y};
  if (buffer_ && bufferKey_ == key) {
    bufferLeft_ = left, bufferTop_ = top;
    return true;
  }
  const int tileW = std::max(1, int(std::ceil(tw - 1e-9))), tileH = std::max(1, int(std::ceil(th - 1e-9)));
  std::unique_ptr<TciRasterDevice> tile = GetBush(tileW, tileH);
  if (!tile) {
    FreeBuffer();
    return false;
  }
  if (!buffer_) buffer_ = std::make_unique<TciRasterDevice>();
  buffer_->Resize(w, h, 0xFFFFFFFF);
  bufferLeft_ = left, bufferTop_ = top;
  bufferKey_ = key;
  // Each tile goes to the pixel nearest its own place (so the tiles do
  // not drift from the grid), its white left out.
  const std::vector<uint32_t>& tp = tile->Pixels();
  std::vector<uint32_t>& bp = buffer_->Pixels();
  for (double i = i0; i <= i1; ++i)
    for (double j = j0; j <= j1; ++j) {
      const long dx = std::lround(gx + i * tw), dy = std::lround(gy - (j + 1) * th);
      for (int y = 0; y < tileH; ++y) {
        const long by = dy + y;
        if (by < 0 || by >= h) continue;
        for (int x = 0; x < tileW; ++x) {
          const long bx = dx + x;
          const uint32_t px = tp[std::size_t(y) * std::size_t(tileW) + std::size_t(x)];
          if (bx < 0 || bx >= w || px == 0xFFFFFFFF) continue;
          bp[std::size_t(by) * std::size_t(w) + std::size_t(bx)] = px;
        }
      }
    }
  return true;
}

void TciCADFill::FreeStyle() {
  if (style_ && style_->GetLocal()) delete style_;
  style_ = nullptr;
}

void TciCADFill::SetStyleFill(TciCADStyleFill* fill) {
  if (fill == style_) return;
  FreeStyle();
  FreeBuffer();
  if (fill && fill->GetLocal()) {
    TciCADStyleFill* copy = fill->NewInstance();
    copy->Assign(fill);
    style_ = copy;
    return;
  }
  style_ = fill;
}

void TciCADFill::AssignEntity(const TciCADFill& source) {
  if (&source == this) return;
  useBuffer_ = source.useBuffer_;
  SetStyleFill(source.style_);
  FreeBuffer();
}

void TciCADFill::LoadedInternal(TciDXFConverter* conv) {
  SetGradientName(style_ ? "UNKNOWN" : "");
  TciCADCurvePolygon::LoadedInternal(conv);
}

int StyleFillOffset(int a, int b, int t) {
  if (a == b || t == 0) return 0;
  return b + ((a - b) / t) * t - a;
}

}  // namespace cadlib
