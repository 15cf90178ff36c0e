#pragma once
// Inserts placed by a matrix of their own (the form pictures of vector
// files give their elements) and multi-line texts made of such a block:
// `TciSVGInsert` and `TciSVGMText`.
#include <memory>

#include "cadlib/model/ci_model.h"

namespace cadlib {

/// An insert whose matrix is given directly: its point, scale and angle
/// do not enter it.
class TciSVGInsert : public TciDXFInsert {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  /// The given matrix, or the identity when none was given.
  TFMatrix GetInitMatrix() const;
  /// Keeps a copy of `m`; the identity leaves a matrix given before in
  /// place.
  void SetInitMatrix(const TFMatrix& m);
  bool HasInitMatrix() const { return init_ != nullptr; }
  /// The given matrix (`GetInitMatrix`).
  TFMatrix GetMatrix() const override { return GetInitMatrix(); }
  /// The insert's values (point, scale, angle, extrusion, colour, layer,
  /// line type, line weight, flags and block) and a copy of the source's
  /// matrix, or none.
  void AssignEntity(const TciSVGInsert& source);

 private:
  std::unique_ptr<TFMatrix> init_;
};

/// An SVG insert that owns a private block ("SVGMText_" and a hexadecimal
/// number of that block), inserted at the origin.
class TciSVGMText : public TciSVGInsert {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciSVGMText();
  ~TciSVGMText() override;
  TciDXFBlock* GetOwnBlock() const { return own_.get(); }
  /// The insert's copy of the source, then its block's entities copied
  /// one by one (each into a new object of its class) into the own block,
  /// which keeps its name and takes the source block's base point and
  /// flags. Entities of a class that cannot be copied are left out. The
  /// answer is the number copied; a block with entities asks for the
  /// delayed loading (`NeedsDelayedLoad`).
  int CopyItems(const TciSVGMText& source);
  bool NeedsDelayedLoad() const { return delayed_; }
  /// Loads every entity of the own block through the converter.
  void DoDelayedLoad(TciDXFConverter* conv);

 private:
  std::unique_ptr<TciDXFBlock> own_;
  bool delayed_ = false;
};

/// A new entity of the class of `e` with its values: texts, attributes,
/// multi-line texts and shapes field by field, other classes through
/// their XML form (those whose class is registered). Null when the class
/// cannot be copied.
TciDXFEntity* CopyEntity(const TciDXFEntity* e, TciDXFConverter* conv);

}  // namespace cadlib
