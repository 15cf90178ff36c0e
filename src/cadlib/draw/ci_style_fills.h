#pragma once
// Style fills: how an area is painted when it is neither a plain colour
// nor a CAD hatch. A style is a colour gradient (linear or radial, with
// colour stops) or a tiled pattern of drawing entities; `TciCADFill` is a
// curve polygon painted by one style. Styles are plain objects, not
// entities; no file reader makes them, code that composes drawings does.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cadlib/model/ci_hatches.h"
#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_typed_lists.h"

namespace cadlib {

class TciDXFImageEnt;

class TciRasterDevice;

/// sfUserSpaceOnUse: drawing coordinates (through the style's transform);
/// sfObjectBoundingBox: percentages of the filled area's box.
enum TciStyleFillUnits : uint8_t { sfUserSpaceOnUse, sfObjectBoundingBox };
enum TciStyleGradSpreadMethod : uint8_t { smPad, smReflect, smRepeat };

/// The common part of the styles: flags (bit 0 local, bit 1 units, bit 2
/// linear, bits 3-4 spread method, bit 5 content units), a style of the
/// same family referred to (not owned), a transform (none: the identity)
/// and five numbers.
class TciCADStyleFill : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADStyleFill() = default;
  ~TciCADStyleFill() override = default;
  TciCADStyleFill(const TciCADStyleFill&) = delete;
  TciCADStyleFill& operator=(const TciCADStyleFill&) = delete;
  /// A new empty style of this one's class.
  virtual TciCADStyleFill* NewInstance() const { return new TciCADStyleFill; }

  bool GetLocal() const { return flags_ & 1; }
  void SetLocal(bool v) { SetBit(0, v); }
  TciStyleFillUnits GetUnits() const { return (flags_ & 2) ? sfObjectBoundingBox : sfUserSpaceOnUse; }
  void SetUnits(TciStyleFillUnits u) { SetBit(1, u == sfObjectBoundingBox); }
  uint8_t GetFlags() const { return flags_; }
  double GetV0() const { return v_[0]; }
  double GetV1() const { return v_[1]; }
  double GetV2() const { return v_[2]; }
  double GetV3() const { return v_[3]; }
  double GetV4() const { return v_[4]; }
  void SetV0(double v) { v_[0] = v; }
  void SetV1(double v) { v_[1] = v; }
  void SetV2(double v) { v_[2] = v; }
  void SetV3(double v) { v_[3] = v; }
  void SetV4(double v) { v_[4] = v; }
  /// (V0, V1, 0).
  TFPoint GetPoint1() const { return {v_[0], v_[1], 0}; }
  void SetPoint1(const TFPoint& p) { v_[0] = p.X, v_[1] = p.Y; }
  /// A copy of the transform; the identity when none is stored.
  TFMatrix GetTransform() const { return transform_ ? *transform_ : cnstIdentityMat; }
  /// The identity (byte for byte) removes the stored transform.
  void SetTransform(const TFMatrix& m);
  bool HasTransform() const { return transform_ != nullptr; }
  TciCADStyleFill* GetRef() const { return ref_; }
  virtual void SetRef(TciCADStyleFill* fill) { ref_ = fill; }
  /// Flags, reference, transform and the numbers of another style.
  virtual void Assign(const TciCADStyleFill* source);
  virtual void CheckParams() {}

 protected:
  void SetBit(int bit, bool v) { flags_ = uint8_t(v ? flags_ | (1u << bit) : flags_ & ~(1u << bit)); }
  uint8_t flags_ = 0;
  TciCADStyleFill* ref_ = nullptr;
  std::unique_ptr<TFMatrix> transform_;
  double v_[5] = {0, 0, 0, 0, 0};
};

/// A colour gradient: linear from point 1 to point 2, or radial round
/// point 1 (radius V4) with its centre of colour at point 2. The stops are
/// kept two entries each: the colour code (bit for bit) and the position.
class TciCADStyleGradient : public TciCADStyleFill {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADStyleFill* NewInstance() const override { return new TciCADStyleGradient; }
  bool GetLinear() const { return flags_ & 4; }
  void SetLinear(bool v) { SetBit(2, v); }
  /// Bits 3-4; the value 3 reads as smPad.
  TciStyleGradSpreadMethod GetSpreadMethod() const;
  /// Anything but smReflect and smRepeat is stored as smPad.
  void SetSpreadMethod(TciStyleGradSpreadMethod m);
  /// (V2, V3, 0).
  TFPoint GetPoint2() const { return {v_[2], v_[3], 0}; }
  void SetPoint2(const TFPoint& p) { v_[2] = p.X, v_[3] = p.Y; }
  /// Only a gradient is referred to (anything else: none).
  void SetRef(TciCADStyleFill* fill) override;
  /// Appends a stop (a colour code and its position).
  void AddStops(int32_t color, double offset);
  /// The own stops, else those of the gradient referred to (followed from
  /// reference to reference), else nil.
  const TciSingleList* GetStopList() const;
  int GetStopsCount() const;
  bool HasStops() const { return GetStopsCount() > 0; }
  /// The stop at an index: its colour code and its position.
  int32_t GetStopColor(int i) const;
  double GetStopPosition(int i) const;
  /// The stops for drawing: positions as fractions (position x 0.01) in
  /// list order, colours in list order for a linear gradient and backwards
  /// for a radial one. Nothing without stops.
  void GetPositionColors(TciSingleList& positions, TciIntegerList& colors) const;
  /// The base's copy; the stops of a gradient that has its own.
  void Assign(const TciCADStyleFill* source) override;
  /// Own stops only, at least two: sorted by position, made percentages
  /// (fractions when the last is below 10) clamped to 0..100, with a stop
  /// of the first colour at 0 and of the last at 100 when missing.
  void CheckParams() override;

 private:
  const TciSingleList* StopList(int depth) const;
  std::unique_ptr<TciSingleList> stops_;
};

/// A pattern: the entities of one tile (owned), tiled from point 1 at
/// steps of `GetSize`.
class TciCADStylePattern : public TciCADStyleFill {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADStylePattern() = default;
  ~TciCADStylePattern() override;
  TciCADStyleFill* NewInstance() const override { return new TciCADStylePattern; }
  /// The pattern owns the entity from then on.
  void AddEntity(TciDXFEntity* e);
  int GetCount() const { return int(entities_.size()); }
  TciDXFEntity* GetEntity(int i) const;
  /// (V2, V3, 0): the tile's width and height.
  TFPoint GetSize() const { return {v_[2], v_[3], 0}; }
  void SetSize(const TFPoint& p) { v_[2] = p.X, v_[3] = p.Y; }
  TciStyleFillUnits GetContentUnits() const { return (flags_ & 32) ? sfObjectBoundingBox : sfUserSpaceOnUse; }
  void SetContentUnits(TciStyleFillUnits u) { SetBit(5, u == sfObjectBoundingBox); }
  /// Only a pattern is referred to (anything else: none).
  void SetRef(TciCADStyleFill* fill) override;
  /// The base's copy; a pattern's entities are copied in order (each a new
  /// entity of its class taking the source's properties through their XML
  /// form). The boxes are not copied.
  void Assign(const TciCADStyleFill* source) override;
  /// Loads every entity and makes the container box of their boxes.
  void Loaded(TciDXFConverter* conv);
  /// Each entity's `Invoke` in order.
  void Iterate(TciDXFConverter* conv, const TciCADEntityProc& proc, const TciCADEntityProc& finish);
  const TFRect& GetContainerSize() const { return box_; }
  /// The view box when one is stored (left X, top Y + Height, right
  /// X + Width, bottom Y), else the container box.
  TFRect GetContainerBox() const;
  /// A copy of the stored view box; zeros without one.
  TciViewBox GetViewBox() const { return viewBox_ ? *viewBox_ : TciViewBox{}; }
  /// Kept when its width and height (V[2], V[3]; X and Y are V[0], V[1])
  /// are both positive, else removed.
  void SetViewBox(const TciViewBox& box);

 private:
  void FreeEntities();
  TFRect box_ = BadRect();
  std::vector<TciDXFEntity*> entities_;
  std::unique_ptr<TciViewBox> viewBox_;
};

/// A curve polygon painted by a style fill: a local style is the fill's
/// own copy, any other only referred to.
class TciCADFill : public TciCADCurvePolygon {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADFill() = default;
  ~TciCADFill() override;
  TciCADStyleFill* GetStyleFill() const { return style_; }
  /// Frees the current style when local; keeps a copy of a local style,
  /// the style itself otherwise (nil: none).
  void SetStyleFill(TciCADStyleFill* fill);
  /// What a fill adds to the area it is: the use of the buffer and the
  /// style (`SetStyleFill`); the bitmap buffer is freed. (A copy takes the
  /// area itself through the XML form.)
  void AssignEntity(const TciCADFill& source);
  /// Whether the fill may be painted from a bitmap of its tiles.
  bool GetUseBuffer() const { return useBuffer_; }
  void SetUseBuffer(bool v) { useBuffer_ = v; }
  /// One tile of the fill's pattern: a white bitmap of that size (at
  /// least 1 x 1) with the pattern's entities stretched from their
  /// container box onto it, drawn through a picture of the fill's drawing;
  /// nil without a pattern style or a drawing. Patterns whose tiles hold
  /// pattern fills are drawn four deep.
  std::unique_ptr<TciRasterDevice> GetBush(int width, int height) const;
  /// `GetBush` with each side at most 4096 pixels.
  std::unique_ptr<TciRasterDevice> CreateBMPPattern(int width, int height) const;
  /// Makes the bitmap buffer for the drawing matrix (fill coordinates to
  /// device pixels): the area's device box (whole pixels) tiled with the
  /// pattern, white where no tile has ink. False, and no buffer, for an
  /// area or tile over 4095 pixels, a matrix that turns or shears (tiles
  /// would not be upright), a fill without a pattern or a pattern tile
  /// of no size. The buffer is kept and answered again while the area,
  /// the tile and the grid's place in the area keep their pixel sizes.
  bool CreateBMPFill(const TFMatrix& matrix);
  /// The buffer made last (nil: none) and the device pixel of its top-left
  /// corner.
  const TciRasterDevice* GetBuffer() const { return buffer_.get(); }
  int GetBufferLeft() const { return bufferLeft_; }
  int GetBufferTop() const { return bufferTop_; }
  /// Frees the bitmap buffer.
  void FreeBuffer();
  /// Always white.
  static uint32_t GetBackground() { return 0xFFFFFF; }
  /// The fill keeps its picture as an image entity in its added-entities
  /// group, which owns it.
  bool GroupExists() const override { return true; }
  bool GroupHasAddedEntities() const override { return true; }
  /// `ConvertToImageEnt` into the group; false when it gives none.
  bool GroupFill(TciDXFConverter* conv) override;
  /// The fill drawn into a picture of its own (white where it leaves the
  /// paper), the longer side of its box `cnstFillImageSide` pixels, as an
  /// image entity covering exactly the fill's box; nil for a box of no
  /// size or without a drawing. The caller owns it.
  TciDXFImageEnt* ConvertToImageEnt(TciDXFConverter* conv);
  static constexpr int cnstFillImageSide = 2048;
  /// The gradient kind becomes gtOther with a style, gtNone without; then
  /// the polygon's loading.
  void LoadedInternal(TciDXFConverter* conv) override;

 private:
  void FreeStyle();
  bool useBuffer_ = true;
  TciCADStyleFill* style_ = nullptr;
  std::unique_ptr<TciRasterDevice> buffer_;
  int bufferLeft_ = 0, bufferTop_ = 0;
  // What the buffer was made for: the area's width and height, the
  // matrix's scales, the grid's place in the area, the tile's size.
  std::array<double, 8> bufferKey_{};
};

/// The tile offset of a grid: 0 when a equals b, otherwise
/// b + ((a - b) div t) x t - a, the division truncating towards zero.
int StyleFillOffset(int a, int b, int t);

}  // namespace cadlib
