#pragma once
// Pixel-based hit testing: a selection matrix whose pixels hold the index
// of the element painted there, its searches around a point, and the
// tracing of the ring of free pixels that encloses a point on a raster.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"

namespace platform {
class Bitmap;
}

namespace cadlib {

enum TciSearchMode : uint8_t { smPoint, smSnail, smFillability };
enum TciTypeElement : uint8_t { teEntity, teMarker };
/// How a paper-space viewport is recorded: its outline, or its whole area.
enum TciViewPortMode : uint8_t { vmEdge, vmFill };

/// A grid of 32-bit pixels, each an element index (cnstDefColor: empty).
/// Painting sets pixels to the current colour, which AddElement makes the
/// index of the element painted next.
class TciSelectionMatrix : public TObject {
 public:
  explicit TciSelectionMatrix(int width = 1, int height = 1);
  void SetSize(const TPoint& size);
  TPoint GetSize() const { return TPoint{width_, height_}; }
  int Precision() const { return precision_; }
  /// A negative value sets 3.
  void SetPrecision(int p) { precision_ = p < 0 ? 3 : p; }
  TciSearchMode SearchMode() const { return mode_; }
  void SetSearchMode(TciSearchMode m) { mode_ = m; }
  /// Viewports drawn into the matrix: as their outline or as their area.
  TciViewPortMode ViewPortMode = vmEdge;
  TPoint FoundPoint() const { return found_; }

  /// Registers the element painted next and makes its index the current
  /// colour; null adds nothing but still sets the colour to count - 1.
  void AddElement(void* element, TciTypeElement kind);
  uint32_t CurrentColor() const { return color_; }
  int GetCurrColor() const { return int(elements_.size()); }
  void* GetElement(int index) const;
  bool IsCorrectIndex(int64_t value) const { return value >= 0 && value < int64_t(elements_.size()); }
  bool IsOverflow() const { return elements_.size() > 0xFFFFFE; }
  void RemoveElement(void* element, TciTypeElement kind);
  /// Every entry of the kind's list found among the elements given
  /// becomes null (the indexes stay reserved).
  void RemoveElements(const std::vector<void*>& elements, TciTypeElement kind);
  void ClearElements(TciTypeElement kind);
  /// The distinct non-null elements of the kind, ordered by address: all
  /// of them, or (`all` false) those whose index some pixel holds.
  void GetElementsVis(std::vector<void*>& out, bool all, TciTypeElement kind) const;
  /// Empties the pixels of the rectangle (ends included); the current
  /// colour becomes the empty one.
  void ClearRect(const TRect& r);
  /// Takes the other matrix's found point, precision, pixels, search and
  /// viewport modes, elements and current colour.
  void Assign(const TciSelectionMatrix& other);
  /// No elements, no markers, every pixel empty.
  void ClearFull();

  /// Painting with the current colour.
  void SetPixel(int x, int y);
  void FillRect(const TRect& r);
  /// The pixel value; cnstDefColor outside the grid.
  uint32_t GetPixel(int x, int y) const;

  /// The element at or near the pixel by the search mode; null when none.
  void* GetElementInMatrix(int x, int y);
  int64_t FindElementOfSnailMode(int x, int y);
  int64_t FindElementOfFillabilityMode(int x, int y);
  bool FindNearestPoint(const TPoint& p, TPoint& found);
  bool FindPointOfIndexInSnailMode(int x, int y, TPoint& found, int64_t index);
  /// The square spiral round (x, y) out to the precision; the accepted (or
  /// last read) value, `p` on its pixel.
  int64_t ProcessSnailMode(int x, int y, TPoint& p, int64_t wanted);
  /// The elements under the square of 2 * precision + 1 pixels round (x, y).
  void GetElements(int x, int y, std::vector<void*>& out, bool unique);

 private:
  int width_, height_;
  std::vector<uint32_t> pixels_;
  int precision_ = 3;
  TciSearchMode mode_ = smFillability;
  TPoint found_{};
  uint32_t color_ = cnstDefColor;
  std::vector<void*> elements_;
  std::unique_ptr<std::vector<void*>> markers_;
};

/// One snap point registered on a pixel.
struct TSnapData {
  void* Entity = nullptr;        // the entity that owns the snap point
  void* PrevEntity = nullptr;    // the entity that held the cell before
  uint32_t Modes = 0;            // the object snap modes it answers
  void* Insert = nullptr;        // the innermost insert being expanded
  TFPoint Point, Point2;
};

/// One cell per pixel holding the snap record last registered there;
/// records come from pages of cnstSnapMemoryCash that are reused after
/// Clear.
class TciSnapMatrix : public TObject {
 public:
  TciSnapMatrix() { Resize(1, 1); }
  /// Values below 1 become 1; clears every cell.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// Empties every cell and starts handing out records from the first page.
  void Clear();
  /// Empties the cells of the rectangle (normalised, cut to the grid).
  void ClearRect(const TRect& r);
  bool IsCellValid(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  TSnapData* GetCell(int x, int y) const;
  /// Stores the record; the record's PrevEntity keeps the last other
  /// entity that had a point on this pixel. Null empties the cell.
  void SetCell(int x, int y, TSnapData* record);
  void ClearCell(int x, int y) { SetCell(x, y, nullptr); }
  /// Empties the cell; the record that was there (it stays in the store).
  TSnapData* ReleaseCell(int x, int y);
  /// The next free record (not cleared).
  TSnapData* CreateNewData();
  /// The first cell in storage order (column by column) holding the
  /// record, (-1, -1) when none.
  TPoint IndexOf(const TSnapData* record) const;
  bool RemoveData(const TSnapData* record, TPoint& position);
  int RecordCount() const { return count_; }

 private:
  int width_ = 1, height_ = 1;
  std::vector<TSnapData*> cells_;  // cell (x, y) at x * height + y
  std::vector<std::unique_ptr<TSnapData[]>> pages_;
  int count_ = 0;
};

enum TPixelOrient : uint8_t { poLeft, poTop, poRight, poBottom };
enum TPixelSide : uint8_t { ps4, s1, s2, ps3, psIn, psOut, psEnt };

struct TContour;

struct TPixelData {
  int32_t X = 0, Y = 0;
  std::array<uint8_t, 4> Flags{};
  TContour* Contour = nullptr;
  TPixelData* Previous = nullptr;  // the data matrix's record here before
};

struct TContour {
  std::vector<void*> Ents;                        // bounding entities, each once
  std::vector<std::unique_ptr<TPixelData>> Pixels;  // in walking order
  TRect Bounds{};
};

/// Finds the ring of free pixels round a start point that drawn entities
/// bound, and the entities that bound it. The raster is a bitmap (every
/// pixel not of the background colour is an entity) or a selection matrix.
class TBmpTraversal : public TObject {
 public:
  TBmpTraversal();
  void SetBitMap(const platform::Bitmap* bitmap);
  void SetSelMatrix(TciSelectionMatrix* matrix);
  void SetDataSize(int width, int height);
  void SetBackground(uint32_t color) { background_ = color; }
  void SetStartPoint(const TPoint& p) { start_ = p; }
  void SetDirection(TPixelOrient d) { direction_ = d; }
  TPixelOrient Direction() const { return direction_; }
  /// Bit 0: start from the entity nearest to the start point; bit 1: take
  /// the first traced contour.
  void SetOptions(uint8_t options) { options_ = options; }

  uintptr_t GetEnt(const TPoint& p) const;
  bool HasEnt(const TPoint& p) const;
  void AddEnt(const TPoint& p, std::vector<void*>* list) const;
  TPixelData* GetData(const TPoint& p);
  void SetData(const TPoint& p, TPixelData* record);
  static TPoint DeltaFromOrient(TPixelOrient d);
  static TPixelOrient OrientFromDelta(const TPoint& d);
  static TPoint OffsetPoint(const TPoint& p, TPixelOrient d);

  bool ScanLine(const TPoint& p, TPoint& q) const;
  TContour* ScanContour(const TPoint& p, TPoint& e);
  TPixelData* GetNextPixel(TPixelData* r, std::vector<void*>& ents, TContour* c);
  bool GetNearestPoint(const TPoint& p, TPixelOrient& direction, TPoint& q);
  /// The whole search: the contour round the start point, or null.
  TContour* CalcContours();
  bool IsPointInContour(const TPoint& p, const TContour* c);
  const std::vector<void*>* GetContourEnts() const { return result_ ? &result_->Ents : nullptr; }
  int ContourCount() const { return int(contours_.size()); }
  void Clear();

 private:
  bool InBounds(const TPoint& p) const;
  TContour* GetNewContour();
  TPixelData* GetNewPixel(const TPoint& p, TPixelOrient back, TContour* c);
  void DeleteContour(TContour* c);

  const platform::Bitmap* bitmap_ = nullptr;
  std::unique_ptr<TciSelectionMatrix> data_;
  std::vector<std::unique_ptr<TContour>> contours_;
  std::vector<TContour*> skipped_;
  TContour* result_ = nullptr;
  TRect bounds_{};
  TPoint start_{};
  uint32_t background_ = cnstDefColor;
  TciSelectionMatrix* matrix_ = nullptr;
  int budget_ = 0;
  TPoint effectiveStart_{};
  TPixelOrient direction_ = poLeft;
  bool matrixMode_ = false;
  uint8_t options_ = 0;
};

}  // namespace cadlib
