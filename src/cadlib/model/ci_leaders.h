#pragma once
// Leaders: a path of straight segments or a spline from an arrow head to
// an annotation, looking up its arrow in a dimension style with overrides
// of its own.
#include <memory>

#include "cadlib/model/ci_ext_data.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/model/ci_styles.h"

namespace cadlib {

/// The vertices are the spline's control points; vertex 0 is the tip.
class TciDXFLeader : public TciDXFSpline {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFLeader();
  ~TciDXFLeader() override;
  TciDXFLeader(const TciDXFLeader&) = delete;
  TciDXFLeader& operator=(const TciDXFLeader&) = delete;
  TciEntityKind GetEntType() const override { return ekLeader; }

  bool Arrowhead = true;
  /// True: a spline path; false: straight segments.
  bool SplinePath = false;
  TFPoint FirstPoint() const { return first_; }
  TFPoint LastPoint() const { return last_; }

  TciDXFDimensionStyle* GetDimStyle() const { return style_; }
  /// Sets the style; existing overrides take it as their owner (cleared).
  void SetDimStyle(TciDXFDimensionStyle* s);
  TciDXFDimensionProperties* GetProperties() const { return props_.get(); }
  /// The overrides, made on first use with the style as owner.
  TciDXFDimensionProperties* GetActualDimStyle();
  /// This leader's overrides become a copy of `other`'s (none when it has
  /// none), answering from this leader's style.
  void CopyProperties(TciDXFLeader* other);
  /// The spline's copy; from another leader also the arrow-head flag, the
  /// style and the path kind, and its overrides (none when it has none);
  /// the arrow insert lets its block go (taken again at the next load).
  void AssignEntity(const TciDXFEntity& source);
  double GetArrowSize() { return GetActualDimStyle()->GetASZ(); }
  double GetArrowScale() { return GetActualDimStyle()->GetScale(); }
  /// |x|, and the arrow scale back to 1.
  void SetArrowSize(double x);
  void SetArrowScale(double x) { GetActualDimStyle()->SetScale(x); }
  TciDXFStyle* GetTextStyle() { return GetActualDimStyle()->GetTXSTY(); }
  void SetTextStyle(TciDXFStyle* s) { GetActualDimStyle()->SetTXSTY(s); }
  uint8_t GetDimArrowType() { return GetActualDimStyle()->GetDIMLDRBLKT(); }
  void SetDimArrowType(uint8_t kind) { GetActualDimStyle()->SetDIMLDRBLKT(kind); }
  /// A new arrow block, taken at the next load.
  void SetDIMLDRBLK(TciDXFBlock* b);
  /// The arrow head as an insert of the arrow block (owned).
  TciDXFInsert* ArrowInsert() const { return arrow_.get(); }
  void SetColorCAD(const TciColorCAD& c) override;

  /// The hook line at the annotation end (see the readers).
  void DoAdditionalLine(int mode, int directionSign, const TFPoint& direction, int count,
                        double length1, double length2);
  /// DSTYLE data: the arrow scale and size, and the arrow block's record.
  bool GetExtData(TciCADExtendedData& data);

  void RemoveReferenceNotification(TciDXFEntity* e) override;
  void Link(TciDXFConverter* conv) override;
  /// The path, then the arrow insert at the tip along the first segment.
  void LoadedInternal(TciDXFConverter* conv) override;
  TFRect GetBox() const override;
  /// The path, then the arrow insert's block (visible arrows only).
  int Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
             const TciCADEntityProc& finish) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// With a "Properties" child the arrow size and kind attributes are only
  /// checked: the child gives the overrides.
  int FromXML(TciNode* source, TciNode* report) override;

 private:
  bool propertiesFollow_ = false;
  void LoadInsert(TciDXFConverter* conv, int index, double angle);
  TFPoint first_, last_;
  TciDXFDimensionStyle* style_ = nullptr;
  std::string styleName_;
  std::unique_ptr<TciDXFInsert> arrow_;
  bool arrowVisible_ = false;
  std::unique_ptr<TciDXFDimensionProperties> props_;
};

void RegisterLeaderClasses();

}  // namespace cadlib
