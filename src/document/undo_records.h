#pragma once
// Undo and redo entries: one element's index with a copy of its record.
#include <cstdint>

#include "document/element_records.h"

namespace qz {

/// What happened to the element in the change an entry reverses.
enum UndoOp : std::uint8_t {
  UO_ADDED = 0,
  UO_DELETED = 1,
  UO_CHANGED = 2,
  UO_BATCH_ADDED = 10,
  UO_BATCH_DELETED = 11,
  UO_BATCH_CHANGED = 12,
};

/// One undo or redo entry.
struct tgUndo {
  std::int32_t Step;   // the step the entry belongs to
  std::uint8_t Op;     // UndoOp
  std::int32_t Index;  // the element's index in Elements
  tgDrawBase Image;    // the element record (see UndoOp)
};

}  // namespace qz
