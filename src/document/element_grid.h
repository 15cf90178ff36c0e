#pragma once
// A bucket grid over the boxes of a drawing's elements, so the pick search
// that runs on every mouse move looks at the elements near the cursor
// instead of the whole store.
//
// The grid answers with a superset: every element that may lie within the
// given reach of a point, in index order, without duplicates; the search then
// measures each as before, so its answer is the same as a scan of the store.
// Only points, lines, circles, arcs and one-line texts are placed by their
// box (the kinds the search itself rules out by a box); every other kind, a
// box that is not finite and a box over very many cells are always answered.
//
// Keeping in step: elements appended since the last query are placed at the
// next one; an element changed in place must be marked (MarkChanged) — the
// undo recording and the single-element redraw do that for every edit — and
// is placed anew at the next query. A store that shrank, a new text scale or
// many changes make the next query rebuild the grid. Entries of an element
// that moved stay where they were until then; they cost a look, never a
// miss.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qz {

class TMDIChild;

class ElementGrid {
 public:
  /// Element `index` changed in place: placed anew at the next query
  /// (nothing to do before the first; past many, the next one rebuilds).
  void MarkChanged(std::int32_t index);
  /// MarkChanged of `count` elements from `first` on.
  void MarkChangedRange(std::int32_t first, std::int32_t count);
  /// Forgets everything; the next query builds the grid.
  void Clear();

  /// Brings the grid in step with `doc` and lists in `out`, ascending, every
  /// element that may lie within `reach` of (x, y) as the pick search
  /// measures it. False (and `out` empty) when a scan of the whole store is
  /// the better answer: a reach over a large part of the drawing, or a point
  /// or reach that is not finite.
  bool Near(const TMDIChild& doc, double x, double y, double reach,
            std::vector<std::int32_t>& out);

  /// Grid builds so far (for tests).
  int BuildCount() const { return builds_; }

 private:
  // Cell range of an element: columns x0..x1, rows y0..y1; x0 == kAlways
  // for one that every query answers.
  struct Range {
    std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Range&) const = default;
  };
  static constexpr std::uint16_t kAlways = 0xFFFF;

  void Build(const TMDIChild& doc, double textScale);
  Range RangeOf(const TMDIChild& doc, std::int32_t index, double textScale) const;
  int Column(double x) const;
  int Row(double y) const;
  void Place(std::int32_t index, Range r);

  bool built_ = false;
  bool stale_ = false;  // too many changes marked: rebuild
  int builds_ = 0;
  std::int32_t count_ = 0;        // elements placed: indices below it
  std::uint64_t textScaleBits_ = 0;
  double ox_ = 0, oy_ = 0, inv_ = 1;  // origin and cells per drawing unit
  int nx_ = 1, ny_ = 1;
  std::vector<std::uint32_t> start_;  // cell c holds items_[start_[c] .. start_[c + 1])
  std::vector<std::int32_t> items_;
  std::unordered_map<std::uint32_t, std::vector<std::int32_t>> extra_;  // placed after the build
  std::size_t extraCount_ = 0;
  std::vector<std::int32_t> always_;
  std::size_t alwaysBuilt_ = 0;  // of them from the build
  std::vector<Range> placed_;  // the range each element was last placed with
  // Changed elements to place anew, as runs (first, count).
  struct DirtyRun {
    std::int32_t first, count;
  };
  std::vector<DirtyRun> dirty_;
  std::size_t dirtyCount_ = 0;
};

}  // namespace qz
