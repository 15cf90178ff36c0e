#include "cadlib/ci_entity_samples.h"

namespace cadlib {

namespace {
const TClassInfo kSampleCustom{"TciDXFEntitySampleCustom", TciDXFEntity::StaticClass()};
const TClassInfo kEvacuationDefault{"TciEvacuationDefault", &kSampleCustom};
}  // namespace

TClass TciDXFEntitySampleCustom::StaticClass() { return &kSampleCustom; }
TClass TciEvacuationDefault::StaticClass() { return &kEvacuationDefault; }

const TciHeadVarStruct& TciDXFEntitySampleCustom::GetActiveHeadVar() const {
  static const TciHeadVarStruct defaults = CIHeadVarStruct(false);
  return conv_ ? conv_->HeadVars : defaults;
}

void TciDXFEntitySampleCustom::BeforeChange(int param) {
  if (OnBeforeChange) OnBeforeChange(this, param);
}

void TciDXFEntitySampleCustom::AfterChange(int param) {
  if (OnAfterChange) OnAfterChange(this, param);
}

void TciEvacuationDefault::AssignEntity(const TciEvacuationDefault& other) {
  TciDXFEntitySampleCustom::AssignEntity(other);
  color_ = other.color_;
  width_ = other.width_;
  ltscale_ = other.ltscale_;
}

}  // namespace cadlib
