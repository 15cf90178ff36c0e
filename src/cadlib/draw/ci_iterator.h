#pragma once
// The layout iterator: walks every entity of every layout of a CAD picture
// under the picture's view (its rotation, then Y mirrored as on a device),
// handing each to a procedure object. `TciRotateImage` turns the raster
// images the view shows turned by a quarter so that they stand upright.
#include "cadlib/model/ci_model.h"
#include "cadlib/base/ci_object.h"

namespace cadlib {

class TciCADPicture;
class TciDXFImageEnt;
class TciIteratorBase;

/// What the iterator does with each entity.
class TciIteratorProc : public TObject {
 public:
  /// Per entity; for an insert a non-zero result walks its block.
  virtual int BeginProc(TciDXFEntity* e);
  /// After an insert's block.
  virtual int FinishProc(TciDXFEntity* e);
  /// The iterator that owns the procedure (nil until one takes it).
  TciIteratorBase* Owner() const { return owner_; }
  TciDXFConverter* GetConverter() const;
  TciCADIterate* GetIterateParams() const;
  /// The point through the walk's current matrix.
  TFPoint GetPoint(const TFPoint& p) const;

 private:
  friend class TciIteratorBase;
  TciIteratorBase* owner_ = nullptr;
};

class TciIteratorBase : public TObject {
 public:
  /// Keeps the procedure object (not owned) and becomes its owner.
  explicit TciIteratorBase(TciIteratorProc* proc);
  ~TciIteratorBase() override;
  TciIteratorBase(const TciIteratorBase&) = delete;
  TciIteratorBase& operator=(const TciIteratorBase&) = delete;

  /// Walks every layout of the picture's drawing in index order; false,
  /// doing nothing, without a picture, its drawing or a procedure object.
  /// The converter's own record is back in place afterwards, also when a
  /// procedure raises.
  bool Iterate(TciCADPicture* picture);
  /// One layout's walk with `BeginProc` and `FinishProc`.
  int LayoutIterate(TciDXFConverter* conv, TciDXFLayout* layout);
  int BeginProc(TciDXFEntity* e);
  int FinishProc(TciDXFEntity*) { return 1; }
  TciCADIterate* GetIterateParams() { return &params_; }
  /// The converter being walked (nil outside a walk).
  TciDXFConverter* Converter() const { return conv_; }
  /// The matrix after the view rotation: Y mirrored.
  virtual TFMatrix GetViewMatrix() const;

 protected:
  virtual void BeforeIterate(TciCADPicture& picture);
  virtual void AfterIterate(TciCADPicture& picture);

 private:
  TciCADIterate* saved_ = nullptr;
  TciDXFConverter* conv_ = nullptr;
  TciCADIterate params_;
  TciIteratorProc* proc_;
};

/// Turns each raster image that the view shows turned by a multiple of 90
/// degrees (but not upright) back by that angle in its data.
class TciRotateImage : public TciIteratorProc {
 public:
  int BeginProc(TciDXFEntity* e) override;
  int DoImageEnt(TciDXFImageEnt* image);
};

}  // namespace cadlib
