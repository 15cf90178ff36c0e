#pragma once
// The undo and redo lists. An entry is its step, operation and element
// index; only an entry that restores an element's record keeps a copy of it
// (deletions and changes). Additions, and the entries that take an undone
// addition back, keep the index alone: undoing an addition marks the
// element deleted and redoing it marks it live again.
//
// Entries are kept as runs: entries of one step and operation whose element
// indices follow each other (up or down) and whose copies, if they have
// any, lie in consecutive slots share one run. A batch of a million
// additions is then one run, and undo and redo find a step's bounds by
// looking at a few runs instead of a million entries. The list still reads
// as entries: size() and operator[] count and show each one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "document/chunked_array.h"
#include "document/undo_records.h"

namespace qz {

/// An entry as the list shows it; Image is the recorded copy (an empty
/// record for an entry that keeps the index alone).
struct UndoEntryView {
  std::int32_t Step;
  std::uint8_t Op;
  std::int32_t Index;
  const tgDrawBase& Image;
};

class UndoEntryList {
 public:
  /// Copies per chunk: the element store's chunk size, so that a chunk of
  /// copies that lines up with a chunk of elements can trade places with it.
  static constexpr std::size_t kImageChunk = 10000;
  using ImageChunks = ChunkedArray<tgDrawBase, kImageChunk, false>;

  /// A run of entries: entry k (0 ≤ k < Count) names element
  /// Index + Dir·k and, when Image ≥ 0, has its copy in slot Image + k.
  struct Run {
    std::int32_t Step;
    std::int32_t Index;
    std::int32_t Image;  // first slot of the copies, or -1
    std::int32_t Count;
    std::size_t Start;   // entry number of the run's first entry
    std::int8_t Dir;     // +1 or -1
    std::uint8_t Op;
    bool MayHoldDeleted = false;  // false: no copy of the run is of a deleted element
    std::int32_t IndexAt(std::int32_t k) const { return Index + Dir * k; }
  };

  /// Entries held.
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  UndoEntryView operator[](std::size_t i) const {
    const Run& r = runs_[RunOf(i)];
    const auto k = static_cast<std::int32_t>(i - r.Start);
    return {r.Step, r.Op, r.IndexAt(k), r.Image >= 0 ? ImageAt(r, k) : kNoImage};
  }
  /// The copy of entry k of run r, to be changed in place.
  tgDrawBase& MutableImageAt(const Run& r, std::int32_t k) {
    return images_[static_cast<std::size_t>(r.Image + k)];
  }
  /// Notes that run r's copies may now include one of a deleted element.
  void NoteMayHoldDeleted(std::size_t r) { runs_[r].MayHoldDeleted = true; }
  /// Whether entry i keeps a copy of the record.
  bool HasImage(std::size_t i) const { return runs_[RunOf(i)].Image >= 0; }

  std::size_t RunCount() const { return runs_.size(); }
  const Run& RunAt(std::size_t r) const { return runs_[r]; }
  /// The copy of entry k of run r (the run must keep copies).
  const tgDrawBase& ImageAt(const Run& r, std::int32_t k) const {
    return images_[static_cast<std::size_t>(r.Image + k)];
  }

  /// Empties the list; like a vector it keeps the room it had.
  void clear() {
    runs_.clear();
    size_ = 0;
    imageCount_ = 0;
  }
  /// Appends an entry; `image` null keeps the index alone.
  void Push(std::int32_t step, std::uint8_t op, std::int32_t index, const tgDrawBase* image) {
    std::int32_t slot = -1;
    if (image) {
      // A long run of copies of consecutive elements that reaches a chunk
      // of the element store lines its copies up with the store's chunks
      // (slot and index the same place in a chunk, a few slots left unused
      // once per run): undo and redo then trade whole chunks with the store.
      if (index % static_cast<std::int32_t>(kImageChunk) == 0 && imageCount_ % kImageChunk != 0 &&
          !runs_.empty()) {
        const Run& last = runs_.back();
        if (last.Step == step && last.Op == op && last.Image >= 0 && last.Count >= kLineUpAfter &&
            last.Dir == 1 && index == last.IndexAt(last.Count) &&
            static_cast<std::size_t>(last.Image + last.Count) == imageCount_)
          imageCount_ += kImageChunk - imageCount_ % kImageChunk;
      }
      // The copies grow a chunk at a time and are never moved. A chunk
      // grown here is about to be filled: its pages are mapped in one
      // call instead of one fault each (a large step's copies took most of
      // their time in faults). Chunks grown to receive whole chunks by
      // MoveRunsTo are not, as they are never written.
      if (imageCount_ >= images_.Length()) {
        if (!images_.Grow()) throw std::bad_alloc();
        PopulatePages(&images_[imageCount_],
                      (images_.Length() - imageCount_) * sizeof(tgDrawBase));
      }
      slot = static_cast<std::int32_t>(imageCount_);
      images_[imageCount_++] = *image;
    }
    ++size_;
    if (!runs_.empty()) {
      Run& last = runs_.back();
      const bool sameKind = last.Step == step && last.Op == op && (slot < 0) == (last.Image < 0) &&
                            (slot < 0 || slot == last.Image + last.Count);
      if (sameKind && last.Count < kMaxRun) {
        if (index == last.IndexAt(last.Count)) {
          ++last.Count;
          last.MayHoldDeleted |= image && image->Deleted;
          return;
        }
        if (last.Count == 1 && (index == last.Index + 1 || index == last.Index - 1)) {
          last.Dir = static_cast<std::int8_t>(index - last.Index);
          ++last.Count;
          last.MayHoldDeleted |= image && image->Deleted;
          return;
        }
      }
    }
    runs_.push_back({step, index, slot, 1, size_ - 1, 1, op, image && image->Deleted});
  }
  /// Appends `count` entries without copies naming index, index + dir, …
  /// (dir +1 or -1): as many Push calls would, in one.
  void PushRun(std::int32_t step, std::uint8_t op, std::int32_t index, std::int32_t count,
               std::int8_t dir) {
    if (count <= 0) return;
    if (count == 1) {
      Push(step, op, index, nullptr);
      return;
    }
    if (!runs_.empty()) {
      Run& last = runs_.back();
      if (last.Step == step && last.Op == op && last.Image < 0 && last.Count < kMaxRun - count &&
          (last.Count == 1 || last.Dir == dir) && index == last.Index + (last.Count == 1 ? dir : last.Dir * last.Count)) {
        last.Dir = dir;
        last.Count += count;
        size_ += static_cast<std::size_t>(count);
        return;
      }
    }
    runs_.push_back({step, index, -1, count, size_, dir, op});
    size_ += static_cast<std::size_t>(count);
  }
  /// Moves the last runs, from run `first` on, to the end of `to` as step
  /// `step`, in the same order, with their copies. Past two chunks of
  /// copies, whole chunks change lists instead of being copied (the copies
  /// in `to` start at the slot of the same place in a chunk, a few slots
  /// left unused before them), so a large step goes over without a second
  /// copy of its records.
  void MoveRunsTo(std::size_t first, UndoEntryList& to, std::int32_t step) {
    const std::size_t end = runs_.size();
    if (first >= end) return;
    constexpr std::size_t kChunk = decltype(images_)::kChunkSize;
    std::size_t s0 = imageCount_;
    for (std::size_t r = first; r < end; ++r)
      if (runs_[r].Image >= 0) {
        s0 = static_cast<std::size_t>(runs_[r].Image);
        break;
      }
    const std::size_t n = imageCount_ - s0;
    std::size_t t0 = to.imageCount_;
    if (n >= 2 * kChunk) t0 += (s0 % kChunk + kChunk - t0 % kChunk) % kChunk;
    while (to.images_.Length() < t0 + n)
      if (!to.images_.Grow()) throw std::bad_alloc();
    for (std::size_t i = 0; i < n;) {
      const std::size_t src = s0 + i, dst = t0 + i;
      if (src % kChunk == 0 && dst % kChunk == 0 && i + kChunk <= n) {
        images_.SwapChunk(src / kChunk, to.images_, dst / kChunk);
        i += kChunk;
      } else {
        to.images_[dst] = images_[src];
        ++i;
      }
    }
    if (n > 0) to.imageCount_ = t0 + n;
    std::size_t moved = 0;
    for (std::size_t r = first; r < end; ++r) {
      Run run = runs_[r];
      run.Step = step;
      run.Start = to.size_;
      if (run.Image >= 0) run.Image = static_cast<std::int32_t>(static_cast<std::size_t>(run.Image) - s0 + t0);
      to.size_ += static_cast<std::size_t>(run.Count);
      moved += static_cast<std::size_t>(run.Count);
      to.runs_.push_back(run);
    }
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.end());
    size_ -= moved;
    imageCount_ = s0;
  }
  /// Whether entries k .. k + kImageChunk - 1 of run r name a whole chunk
  /// of the element store, ascending, with their copies filling a chunk.
  bool CoversChunk(const Run& r, std::int32_t k) const {
    constexpr auto c = static_cast<std::int32_t>(kImageChunk);
    return r.Image >= 0 && r.Dir == 1 && k + c <= r.Count && r.IndexAt(k) % c == 0 &&
           (r.Image + k) % c == 0;
  }
  /// Trades the chunk of copies of entries k ... (CoversChunk) with chunk
  /// `chunk` of `store`: each element and its copy change places at once.
  template <bool ZeroFill>
  void SwapChunkWith(const Run& r, std::int32_t k, ChunkedArray<tgDrawBase, kImageChunk, ZeroFill>& store,
                     std::size_t chunk) {
    images_.SwapChunk(static_cast<std::size_t>(r.Image + k) / kImageChunk, store, chunk);
  }

  /// Removes runs [first, end); the later ones move down in order.
  void EraseRuns(std::size_t first, std::size_t end) {
    if (first >= end) return;
    std::size_t write = imageCount_;
    std::size_t removed = 0;
    for (std::size_t r = first; r < end; ++r) {
      removed += static_cast<std::size_t>(runs_[r].Count);
      if (runs_[r].Image >= 0 && write == imageCount_) write = static_cast<std::size_t>(runs_[r].Image);
    }
    // Copies lie in entry order: the later runs' copies move down too.
    for (std::size_t r = end; r < runs_.size(); ++r) {
      Run& run = runs_[r];
      run.Start -= removed;
      if (run.Image < 0 || write >= imageCount_) continue;
      for (std::int32_t k = 0; k < run.Count; ++k)
        images_[write + static_cast<std::size_t>(k)] = images_[static_cast<std::size_t>(run.Image + k)];
      run.Image = static_cast<std::int32_t>(write);
      write += static_cast<std::size_t>(run.Count);
    }
    if (write < imageCount_) imageCount_ = write;
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first),
                runs_.begin() + static_cast<std::ptrdiff_t>(end));
    size_ -= removed;
  }

 private:
  static constexpr std::int32_t kMaxRun = 0x3FFFFFFF;
  // Entries a run of copies has before it lines up with the store's chunks.
  static constexpr std::int32_t kLineUpAfter = 1024;
  std::size_t RunOf(std::size_t i) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), i,
                               [](std::size_t v, const Run& r) { return v < r.Start; });
    return static_cast<std::size_t>(it - runs_.begin()) - 1;
  }
  static inline const tgDrawBase kNoImage{};
  std::vector<Run> runs_;
  std::size_t size_ = 0;
  // Every slot is written before it is read: no clearing of fresh chunks.
  ImageChunks images_;
  std::size_t imageCount_ = 0;
};

}  // namespace qz
