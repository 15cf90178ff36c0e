#pragma once
// Inserts repeated on a grid (MINSERT) and inserts whose extents a clip
// rectangle limits.
#include <cstdint>
#include <memory>

#include "cadlib/model/ci_model.h"

namespace cadlib {

/// The block repeated in rows and columns; the spacings run along the
/// insert's own axes, turned by its angle (not scaled), as in DXF and DWG.
class TciCADMInsert : public TciDXFInsert {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  int GetNumCols() const { return cols_; }
  int GetNumRows() const { return rows_; }
  /// Values outside 1..65535 are ignored.
  void SetNumCols(int n) { if (n >= 1 && n <= 65535) cols_ = n; }
  void SetNumRows(int n) { if (n >= 1 && n <= 65535) rows_ = n; }
  double ColSpacing = 0, RowSpacing = 0;
  /// Where cell (col, row) lies from the first, in the container.
  TFPoint CellOffset(int col, int row) const;
  /// The insert's box widened by the far cells.
  TFRect GetBox() const override;
  /// The insert's walk once per cell, row by row, the attributes moved
  /// to each cell with the point; both are restored afterwards.
  int Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
             const TciCADEntityProc& finish) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// The insert's copy; from another grid insert also the counts (through
  /// their setters) and the spacings.
  void AssignEntity(const TciDXFEntity& source);

 private:
  int cols_ = 1, rows_ = 1;
};

/// An insert whose box is cut to a clip rectangle (X and Y).
class TciCADClipInsert : public TciDXFInsert {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TFRect GetClipBox() const { return clip_; }
  void SetClipBox(const TFRect& r) { clip_ = r; }
  /// Moves the point and the clip box with it.
  void SetPoint(const TFPoint& p);
  TFRect GetBox() const override;
  /// The insert's copy; from another clipped insert also the clip box.
  void AssignEntity(const TciDXFEntity& source);

 private:
  TFRect clip_ = BadRect();
};

/// Held round a run of box questions that no edit comes between (a walk
/// that draws the drawing): the inserts asked take each block's box once
/// for all of them. Does nothing inside another.
class TciInsertBoxes {
 public:
  TciInsertBoxes();
  ~TciInsertBoxes();
  TciInsertBoxes(const TciInsertBoxes&) = delete;
  TciInsertBoxes& operator=(const TciInsertBoxes&) = delete;

 private:
  std::unique_ptr<TciBlockBoxWalk> walk_;
};

void RegisterInsertClasses();

}  // namespace cadlib
