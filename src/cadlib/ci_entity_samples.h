#pragma once
// Entities that stand for settings rather than drawn objects: the base of
// the current-properties samples (a converter and change events) and the
// defaults of evacuation-path polylines.
#include <functional>
#include <string>

#include "cadlib/ci_model.h"

namespace cadlib {

/// The base of the samples: its defaults come from a drawing's header.
class TciDXFEntitySampleCustom : public TciDXFEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  using TciChangeEvent = std::function<void(TciDXFEntitySampleCustom* sender, int param)>;

  TciDXFConverter* GetConverter() const override { return conv_; }
  void SetConverter(TciDXFConverter* c) override { conv_ = c; }
  /// Takes the other sample's converter.
  void AssignEntity(const TciDXFEntitySampleCustom& other) { conv_ = other.conv_; }
  /// The converter's header, or the library's metric defaults without one.
  const TciHeadVarStruct& GetActiveHeadVar() const;
  void BeforeChange(int param);
  void AfterChange(int param);

  TciChangeEvent OnBeforeChange, OnAfterChange;

 private:
  TciDXFConverter* conv_ = nullptr;
};

/// The defaults of evacuation-path polylines.
class TciEvacuationDefault : public TciDXFEntitySampleCustom {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciColorCAD GetPathEvacColor() const { return color_; }
  void SetPathEvacColor(const TciColorCAD& c) { color_ = c; }
  double GetPathEvacLineTypeScale() const { return ltscale_; }
  /// A scale of 0 is ignored.
  void SetPathEvacLineTypeScale(double s) {
    if (s != 0) ltscale_ = s;
  }
  double GetPathEvacWidth() const { return width_; }
  void SetPathEvacWidth(double w) { width_ = w; }
  /// The library-wide layer name of evacuation paths.
  std::string GetPathEvacLayer() const { return sLayerPathEvacuation; }
  /// Colour, width and scale (and the converter).
  void AssignEntity(const TciEvacuationDefault& other);

 private:
  TciColorCAD color_ = cnstColorCADByPathEvacuation;
  double ltscale_ = 1.0;
  double width_ = 0.25;
};

}  // namespace cadlib
