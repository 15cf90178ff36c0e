#pragma once
// A growable array of fixed-size chunks: growing adds one chunk and never
// moves the records already held, so a drawing of a million elements grows
// without copying and without holding two copies at once. Its Length() is
// the capacity the document code compares its counts with.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace qz {

/// Maps the pages of [p, p + bytes) for writing in one call where the
/// system can (Linux 5.14 and later); elsewhere they come on first write.
void PopulatePages(void* p, std::size_t bytes);

/// Chunked array of T, growing ChunkSize records at a time. With ZeroFill
/// false a trivial record's chunk is left as the allocator gives it: for
/// stores whose slots are always written before they are read (the undo
/// lists' copies), which then cost no clearing pass over fresh memory.
template <class T, std::size_t ChunkSize = 10000, bool ZeroFill = true>
class ChunkedArray {
 public:
  static constexpr std::size_t kChunkSize = ChunkSize;

  /// Records the array holds (used or spare).
  std::size_t Length() const { return chunks_.size() * ChunkSize; }

  T& operator[](std::size_t i) { return chunks_[i / ChunkSize][i % ChunkSize]; }
  const T& operator[](std::size_t i) const { return chunks_[i / ChunkSize][i % ChunkSize]; }

  /// Adds one chunk of value-initialised records (as allocated without
  /// ZeroFill). False, with nothing
  /// changed, when memory cannot be had or the length limit would be passed.
  bool Grow() {
    if (Length() + ChunkSize > max_length_) return false;
    try {
      if constexpr (kZeroBytes) {
        // Value-initialised trivial records are zero bytes. A zeroed chunk
        // has its pages mapped in one call before it is cleared: page by
        // page, the clearing would take a fault for each (tens of
        // microseconds apiece on a virtual machine). One left as allocated
        // keeps its pages untouched until its slots are written.
        std::unique_ptr<T[], Deleter> chunk(static_cast<T*>(std::malloc(ChunkSize * sizeof(T))));
        if (!chunk) return false;
        if constexpr (ZeroFill) {
          PopulatePages(chunk.get(), ChunkSize * sizeof(T));
          std::memset(static_cast<void*>(chunk.get()), 0, ChunkSize * sizeof(T));
        }
        chunks_.emplace_back(std::move(chunk));
      } else {
        std::unique_ptr<T[], Deleter> chunk(new T[ChunkSize]());
        chunks_.emplace_back(std::move(chunk));
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    ++grow_count_;
    return true;
  }

  /// Exchanges chunk `i` of this array with chunk `j` of `other` (both
  /// must exist): a chunk's records change arrays without being copied.
  void SwapChunk(std::size_t i, ChunkedArray& other, std::size_t j) { chunks_[i].swap(other.chunks_[j]); }
  /// The same with an array of the same records and chunk size that
  /// differs only in how fresh chunks are filled (both free alike).
  template <bool OtherZeroFill>
  void SwapChunk(std::size_t i, ChunkedArray<T, ChunkSize, OtherZeroFill>& other, std::size_t j) {
    static_assert(kZeroBytes, "only chunks of plain records change arrays");
    T* const mine = chunks_[i].release();
    chunks_[i].reset(other.chunks_[j].release());
    other.chunks_[j].reset(mine);
  }

  /// Gives back every chunk (length 0).
  void Clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
  }

  /// Successful Grow calls since construction.
  std::size_t GrowCount() const { return grow_count_; }

  /// Upper bound of Length(): growing beyond it fails as an allocation would.
  void SetMaxLength(std::size_t n) { max_length_ = n; }

 private:
  template <class, std::size_t, bool>
  friend class ChunkedArray;
  static constexpr bool kZeroBytes = std::is_trivially_default_constructible_v<T> &&
                                     std::is_trivially_destructible_v<T> &&
                                     alignof(T) <= alignof(std::max_align_t);
  struct Deleter {
    void operator()(T* p) const {
      if constexpr (kZeroBytes) std::free(p);
      else delete[] p;
    }
  };
  std::vector<std::unique_ptr<T[], Deleter>> chunks_;
  std::size_t grow_count_ = 0;
  std::size_t max_length_ = static_cast<std::size_t>(-1);
};

}  // namespace qz
