#pragma once
// The undo and redo lists. An entry is its step, operation and element
// index; only an entry that restores an element's record keeps a copy of it
// (deletions and changes). Additions, and the entries that take an undone
// addition back, keep the index alone: undoing an addition marks the
// element deleted and redoing it marks it live again. So a batch of a
// million additions is undone and redone without copying a record.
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
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  UndoEntryView operator[](std::size_t i) const {
    const Entry& e = entries_[i];
    return {e.Step, e.Op, e.Index,
            e.Image >= 0 ? images_[static_cast<std::size_t>(e.Image)] : kNoImage};
  }
  /// Whether entry i keeps a copy of the record.
  bool HasImage(std::size_t i) const { return entries_[i].Image >= 0; }

  /// Empties the list; like a vector it keeps the room it had.
  void clear() {
    entries_.clear();
    imageCount_ = 0;
  }
  /// Appends an entry; `image` null keeps the index alone.
  void Push(std::int32_t step, std::uint8_t op, std::int32_t index, const tgDrawBase* image) {
    std::int32_t slot = -1;
    if (image) {
      // The copies grow a chunk at a time and are never moved.
      if (imageCount_ >= images_.Length() && !images_.Grow()) throw std::bad_alloc();
      slot = static_cast<std::int32_t>(imageCount_);
      images_[imageCount_++] = *image;
    }
    entries_.push_back({step, index, slot, op});
  }
  /// Removes entries [first, end); the later ones move down in order.
  void Erase(std::size_t first, std::size_t end) {
    std::size_t write = imageCount_;
    for (std::size_t i = first; i < end; ++i) {
      if (entries_[i].Image >= 0) {
        write = static_cast<std::size_t>(entries_[i].Image);
        break;
      }
    }
    // Images lie in entry order: the later entries' copies move down too.
    for (std::size_t i = end; i < entries_.size() && write < imageCount_; ++i) {
      if (entries_[i].Image < 0) continue;
      images_[write] = images_[static_cast<std::size_t>(entries_[i].Image)];
      entries_[i].Image = static_cast<std::int32_t>(write++);
    }
    if (write < imageCount_) imageCount_ = write;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(first),
                   entries_.begin() + static_cast<std::ptrdiff_t>(end));
  }

 private:
  struct Entry {
    std::int32_t Step;
    std::int32_t Index;
    std::int32_t Image;  // slot in images_, or -1
    std::uint8_t Op;
  };
  static inline const tgDrawBase kNoImage{};
  std::vector<Entry> entries_;
  ChunkedArray<tgDrawBase, 4096> images_;
  std::size_t imageCount_ = 0;
};

}  // namespace qz
