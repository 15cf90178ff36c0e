#pragma once
// Viewports: the paper-space windows through which the model is shown
// (VIEWPORT), and the saved model-space views of the VPORT table.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

class TciCADExtendedData;

/// A window on a paper layout. While a paper layout is walked, each
/// viewport that shows the model walks the model layout through its own
/// matrix and clip rectangle.
class TciDXFViewport : public TciDXFPenLine {
 public:
  bool CanDraw() const override { return true; }
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekViewport; }

  // Flag bits.
  static constexpr int32_t kHasBoundary = 0x10000;
  static constexpr int32_t kTurnedOff = 0x20000;

  TFPoint PSpaceCenter{0, 0, 0};
  double PSpaceWidth = 0, PSpaceHeight = 0;
  /// The centre of the shown model area in view coordinates (X and Y).
  TFPoint MSpaceCenter{0, 0, 0};
  double MSpaceHeight = 0;
  TFPoint ViewDirection{0, 0, 1};
  TFPoint ViewTarget{0, 0, 0};
  float ViewTwistAngle = 0;  // degrees
  float FrontClipPlane = 0, BackClipPlane = 0;
  /// 0 for a viewport turned off, -1 after `SetTurnsOff(false)`.
  int32_t StatusField = 1;
  int32_t ThisID = 1;
  /// The place, from 0, among the viewports of the owner's block by
  /// handle; -1 until numbered (loading numbers the owner's viewports).
  int32_t Number = -1;
  /// Handles of the layers frozen in this viewport.
  std::vector<uint64_t> FrozenLayers;
  /// The extended-data application a reader met last.
  std::string AppName = "DAROzavIvuvo";
  /// The clip boundary's handle as read (0 once resolved through the
  /// owner).
  uint64_t BoundaryHandle = 0;

  bool IsOwnerModel() const;
  bool GetTurnsOff() const;
  void SetTurnsOff(bool off);
  bool GetVisibleBoundary() const { return visibleBoundary_; }
  /// Never true in the model space.
  void SetVisibleBoundary(bool b);
  bool IsDraw() const { return GetVisibleBoundary() || !GetTurnsOff(); }
  /// Whether the window shows the model.
  bool GetDrawModel() const;
  /// Paper height over model height (0 without a model height).
  double GetScale() const;
  /// Ignored for a scale of 0 or less.
  void SetScale(double s);
  /// Moves the model-space centre in X and Y.
  void Offset(const TFPoint& v);
  void SetBoundary(TciDXFEntity* e);
  /// The boundary, resolved from its handle on first use.
  TciDXFEntity* GetBoundary(TciDXFConverter* conv);
  /// The boundary when it can clip: a polyline of more than two points.
  TciDXFEntity* GetClipBoundary(TciDXFConverter* conv);
  /// The outlines of the window: the clip boundary's, else the closed
  /// paper rectangle.
  std::vector<std::vector<TFPoint>> GetBoundariesAsPoints(TciDXFConverter* conv);
  /// Model space to paper space.
  TFMatrix CalcMatrix();
  TFMatrix GetMatrix() const { return matrix_; }
  TFRect GetPaperRect() const { return paper_; }
  /// Bad when the window does not show the model and is not turned off.
  TFRect GetBox() const override;
  /// Writes the view as "ACAD" "MVIEW" extended data.
  bool GetExtData(TciCADExtendedData& data) const;
  int Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
             const TciCADEntityProc& finish) override;
  void LoadedInternal(TciDXFConverter* conv) override;
  void AssignEntity(const TciDXFViewport& src);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  void SetLayersFrozen(TciDXFConverter* conv, bool frozen);
  TFRect box_ = BadRect();
  TFRect paper_{0, 0, 0, 0, 0, 0};
  TFMatrix matrix_{};
  TciDXFEntity* boundary_ = nullptr;
  bool visibleBoundary_ = true;
  bool walking_ = false;
};

/// Numbers the viewports of a block that have no number yet by their
/// handles, after the highest number given (from 0 when none has one; a
/// reader may have numbered some from the layout's stored list).
void NumberViewports(TciDXFEntity* block);
/// Numbers the viewports of the block in the order of the handles given
/// (a layout's stored list), from 0; handles that name no viewport of
/// the block are passed over. The block's other viewports keep theirs.
void NumberViewportsByList(TciDXFEntity* block, const std::vector<uint64_t>& handles);
/// The VPORT entry the drawing's view is: the one the model layout names
/// (its last active viewport), else the first "*ACTIVE" entry; null when
/// the table has neither. Makes nothing.
TciDXFVport* ModelViewVPort(TciDXFConverter* conv);

/// A saved model-space view (an entry of the VPORT table).
class TciDXFVport : public TciDXFOwneredItem {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  int32_t CircleZoomPercent = 100;
  double ViewAspectRatio = 1.0;
  TFPoint ViewCenterPoint{0, 0, 0};
  TFPoint ViewTarget{0, 0, 0};
  double ViewHeight = 0;
  double ViewTwistAngle = 0;  // degrees
  TFPoint UCSOrigin{0, 0, 1};
  TFPoint UCSYDir{0, 1, 0};
  TFPoint UCSXDir{1, 0, 0};
  bool UCSVP = false;
  TFPoint GetViewDirection() const { return viewDirection_; }
  /// The zero vector becomes (0, 0, 1).
  void SetViewDirection(const TFPoint& d);
  void AssignEntity(const TciDXFVport& src);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  TFPoint viewDirection_{0, 0, 1};
};

void RegisterViewportClasses();

}  // namespace cadlib
