#pragma once
// Entities that stand for settings rather than drawn objects: the base of
// the current-properties samples (a converter and change events) and the
// defaults of evacuation-path polylines.
#include <functional>
#include <string>

#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_styles.h"

namespace cadlib {
class TciDXFImageEnt;
}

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

/// What a sample's change event is about.
enum TciPropertyType : uint8_t {
  prtNone, prtArrowSize, prtArrowType, prtArrowType1, prtArrowType2, prtArrowTypeL,
  prtBackGroundImage, prtColor, prtDimExtLineExt, prtDimExtLineExo, prtDimMeasurementsScale,
  prtDimPrecision, prtDimScale, prtDimStyle, prtDimTextAlign, prtDimTextForce, prtDimTextSize,
  prtDimTextColor, prtDimTextOffset, prtDimTextPosVert, prtFilletRadius, prtLayer, prtLineType,
  prtLineTypeScale, prtLineWeight, prtPointDisplayMode, prtPointDisplaySize, prtTextFontName,
  prtTextSize, prtTextStyle
};

/// The current properties of a drawing: each attribute is a header
/// variable of its converter (the default header without one). A setter
/// changes the variable between the before- and after-change events, and
/// does nothing without a converter; dimension setters change the current
/// dimension style too.
class TciDXFEntitySample : public TciDXFEntitySampleCustom {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  TciColorCAD GetColorCAD() const override { return Head().CEColor; }
  void SetColorCAD(const TciColorCAD& c) override;
  /// The LAYER table's entry named by $CLAYER (nil when there is none).
  TciDXFLayer* GetLayer() const override;
  /// Ignored for nil or a frozen layer.
  void SetLayer(TciDXFLayer* layer) override;
  TciDXFLineType* GetLineType() const override;
  /// Nil empties the name.
  void SetLineType(TciDXFLineType* lt) override;
  double GetLineTypeScale() const override { return Head().CELTScale; }
  /// Keeps the absolute value.
  void SetLineTypeScale(double s);
  double GetLineWeight() const override { return Head().CELWeight; }
  void SetLineWeight(double w) override;
  TciDXFStyle* GetTextStyle() const;
  /// Ignored for nil.
  void SetTextStyle(TciDXFStyle* style);
  TciDXFDimensionStyle* GetDimStyle() const;
  /// The style becomes current: its name, its text style's name
  /// ($DIMTXSTY, "STANDARD" without one) and its variables. Ignored for nil.
  void SetDimStyle(TciDXFDimensionStyle* style);

  double GetArrowSize() const { return Head().DimProps.Asz; }
  void SetArrowSize(double v);
  // Arrow kinds as bytes; setting one makes its block when the drawing
  // has none.
  uint8_t GetDimBlk1() const { return uint8_t(Head().DimProps.Blk1); }
  void SetDimBlk1(uint8_t kind);
  uint8_t GetDimBlk2() const { return uint8_t(Head().DimProps.Blk2); }
  void SetDimBlk2(uint8_t kind);
  uint8_t GetDimLrBlk() const { return uint8_t(Head().DimProps.LrBlk); }
  void SetDimLrBlk(uint8_t kind);
  double GetDimExtLineExt() const { return Head().DimProps.Exe; }
  void SetDimExtLineExt(double v);
  double GetDimExtLineOffset() const { return Head().DimProps.Exo; }
  void SetDimExtLineOffset(double v);
  double GetDimLFac() const { return Head().DimProps.LFac; }
  void SetDimLFac(double v);
  int32_t GetDimPrecision() const { return Head().DimProps.Dec; }
  void SetDimPrecision(int32_t v);
  double GetDimScale() const { return Head().DimProps.Scale; }
  void SetDimScale(double v);
  /// 0 both DIMTIH and DIMTOH on, 1 both off, 2 DIMTIH off and DIMTOH on.
  int GetDimTextAlign() const;
  void SetDimTextAlign(int v);
  int32_t GetDimForceText() const { return Head().DimProps.Tix; }
  void SetDimForceText(int32_t v);
  double GetDimTextHeight() const { return Head().DimProps.Txt; }
  /// Keeps the absolute value.
  void SetDimTextHeight(double v);
  TciColorCAD GetDimTextColor() const { return Head().DimProps.ClrT; }
  void SetDimTextColor(const TciColorCAD& c);
  double GetDimTextOffset() const { return Head().DimProps.Gap; }
  void SetDimTextOffset(double v);
  TciDimTextPosVert GetDimTextPosVert() const { return TciDimTextPosVert(Head().DimProps.Tad); }
  void SetDimTextPosVert(TciDimTextPosVert v);
  double GetFilletRadius() const { return Head().FilletRadius; }
  void SetFilletRadius(double v);
  double GetFontHeight() const { return Head().TextSize; }
  /// Keeps the absolute value.
  void SetFontHeight(double v);
  int32_t GetPointDisplayMode() const { return Head().PointDisplayMode; }
  void SetPointDisplayMode(int32_t v);
  double GetPointDisplaySize() const { return Head().PointDisplaySize; }
  void SetPointDisplaySize(double v);
  /// The background picture (not owned); set with or without a converter.
  TciDXFImageEnt* GetBackGroundImage() const { return image_; }
  void SetBackGroundImage(TciDXFImageEnt* image);
  /// The current text style's face, else its primary font without the
  /// extension, else the library's SHX font, else "Arial".
  std::string GetFontName() const;

  /// The converter, then the background image.
  void AssignEntity(const TciDXFEntitySample& other);
  /// Without a converter the background image goes.
  void LoadedInternal(TciDXFConverter* conv) override;
  /// After the entity's attributes: "LineTypeScale" (when not 1) and
  /// "Layer", the current layer's handle (when it is not "0").
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  /// "Layer" takes a handle ("$...") or a name (a missing layer is made);
  /// it is handled only when the sample then has a layer.
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  const TciHeadVarStruct& Head() const;
  /// Changes the header between the two events; nothing without a
  /// converter.
  template <class F>
  void Change(TciPropertyType code, F&& change);
  /// The current dimension style takes the change too.
  template <class F>
  void ChangeDim(TciPropertyType code, F&& change);
  void SetArrow(uint8_t kind, TciPropertyType code);
  TciDXFImageEnt* image_ = nullptr;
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
