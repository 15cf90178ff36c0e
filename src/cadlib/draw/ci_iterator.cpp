#include "cadlib/draw/ci_iterator.h"

#include <cmath>

#include "cadlib/base/ci_angles.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

// ---- the procedure ----

int TciIteratorProc::BeginProc(TciDXFEntity*) { return 1; }
int TciIteratorProc::FinishProc(TciDXFEntity*) { return 1; }

TciDXFConverter* TciIteratorProc::GetConverter() const { return owner_ ? owner_->Converter() : nullptr; }

TciCADIterate* TciIteratorProc::GetIterateParams() const { return owner_ ? owner_->GetIterateParams() : nullptr; }

TFPoint TciIteratorProc::GetPoint(const TFPoint& p) const {
  const TciCADIterate* params = GetIterateParams();
  return params ? FPointXMat(p, params->Matrix) : p;
}

// ---- the iterator ----

TciIteratorBase::TciIteratorBase(TciIteratorProc* proc) : proc_(proc) {
  if (proc_) proc_->owner_ = this;
}

TciIteratorBase::~TciIteratorBase() {
  if (proc_ && proc_->owner_ == this) proc_->owner_ = nullptr;
}

int TciIteratorBase::BeginProc(TciDXFEntity* e) { return proc_ ? proc_->BeginProc(e) : 1; }

TFMatrix TciIteratorBase::GetViewMatrix() const { return cnstCrossYMat; }

void TciIteratorBase::BeforeIterate(TciCADPicture& picture) {
  conv_ = picture.Converter();
  saved_ = conv_->Params;
  conv_->Params = &params_;
}

void TciIteratorBase::AfterIterate(TciCADPicture&) {
  if (conv_) conv_->Params = saved_;
  conv_ = nullptr;
  saved_ = nullptr;
}

int TciIteratorBase::LayoutIterate(TciDXFConverter* conv, TciDXFLayout* layout) {
  return layout->Iterate(conv, [this](TciDXFEntity* e) { return BeginProc(e); },
                         [this](TciDXFEntity* e) { return FinishProc(e); });
}

bool TciIteratorBase::Iterate(TciCADPicture* picture) {
  if (!picture || !picture->Converter() || !proc_) return false;
  BeforeIterate(*picture);
  struct After {
    TciIteratorBase* self;
    TciCADPicture& picture;
    ~After() { self->AfterIterate(picture); }
  } after{this, *picture};
  // Every layout under the current layout's rotation.
  const TFMatrix m = FMatXMat(picture->GetRealImageMatrix(), GetViewMatrix());
  for (int i = 0; i < conv_->LayoutsCount(); ++i) {
    params_ = TciCADIterate{};
    params_.Matrix = m;
    params_.Rotated = IsRotatedFMat(m, false) ? 1 : 0;
    LayoutIterate(conv_, conv_->GetLayout(i));
  }
  return true;
}

// ---- turning images ----

int TciRotateImage::BeginProc(TciDXFEntity* e) {
  if (e->GetEntType() == ekImage) return DoImageEnt(static_cast<TciDXFImageEnt*>(e));
  return TciIteratorProc::BeginProc(e);
}

int TciRotateImage::DoImageEnt(TciDXFImageEnt* image) {
  const TFPoint p = GetPoint(image->Point), u = GetPoint(image->Point1()), v = GetPoint(image->Point2());
  double a1 = GetAngleByPoints(p, u, false, 1e-9), a2 = GetAngleByPoints(p, v, false, 1e-9);
  if (IsDrawGDI(a1, a2)) return 1;
  // A quarter turn within the library's tolerance, relative for the larger
  // angles.
  if (IsEqual(a1, double(90 * (std::llround(a1) / 90)), 1e-9)) image->DoRotate(GetConverter(), 360 - a1);
  return 1;
}

}  // namespace cadlib
