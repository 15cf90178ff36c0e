// Undo and redo of a drawing window. A step is the run of entries at the end
// of a list that carry the same step number; undo and redo find it from the
// end of the list, so their cost follows the size of the step, not of the
// history.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "document/bulk_redraw.h"
#include "document/element_count.h"
#include "document/erase_redraw.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"

namespace qz {
namespace {

constexpr int kEraseColour = 17;  // the background colour of the palette

// The operation that reverses `op` in the other list.
std::uint8_t ReverseOp(std::uint8_t op) {
  switch (op) {
    case UO_ADDED: return UO_DELETED;
    case UO_DELETED: return UO_ADDED;
    case UO_BATCH_ADDED: return UO_BATCH_DELETED;
    case UO_BATCH_DELETED: return UO_BATCH_ADDED;
    default: return op;
  }
}

// Whether runs [first, end) of `list` are all changes with copies of
// elements of the store that name each element once.
bool ChangesOnlyOnceEach(const UndoEntryList& list, std::size_t first, std::size_t end,
                         std::int32_t elementCount) {
  std::vector<std::pair<std::int32_t, std::int32_t>> spans;
  spans.reserve(end - first);
  for (std::size_t r = first; r < end; ++r) {
    const UndoEntryList::Run& run = list.RunAt(r);
    if ((run.Op != UO_CHANGED && run.Op != UO_BATCH_CHANGED) || run.Image < 0) return false;
    const std::int32_t a = run.Index, b = run.IndexAt(run.Count - 1);
    spans.emplace_back(std::min(a, b), std::max(a, b));
    if (spans.back().first < 0 || spans.back().second >= elementCount) return false;
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first <= spans[i - 1].second) return false;
  return true;
}

RedrawUnderFunction g_redraw_under = nullptr;

}  // namespace

void SetRedrawUnderFunction(RedrawUnderFunction f) { g_redraw_under = f; }
RedrawUnderFunction GetRedrawUnderFunction() { return g_redraw_under; }

void TMDIChild::ClearUndo() {
  UndoList.clear();
  RedoList.clear();
  UndoStepNo = RedoStepNo = UndoCount = RedoCount = 0;
}

// Additions keep the index alone: undoing one only marks the element
// deleted, and redoing it marks it live again.
static bool KeepsImage(std::uint8_t op) { return op != UO_ADDED && op != UO_BATCH_ADDED; }

bool TMDIChild::PushEntry(UndoEntryList& list, std::int32_t& count, std::int32_t step,
                          std::uint8_t op, std::int32_t index, const tgDrawBase& image) {
  list.Push(step, op, index, KeepsImage(op) ? &image : nullptr);
  count = static_cast<std::int32_t>(list.size());
  // Recorded elements are the ones edits change (or undo and redo restore).
  PickGrid.MarkChanged(index);
  return true;
}

bool TMDIChild::PushUndo(std::uint8_t op, std::int32_t index) {
  if (index < 0 || index >= ElementCount) return false;
  return PushEntry(UndoList, UndoCount, UndoStepNo, op, index, ElementCopy(index));
}

bool TMDIChild::PushUndoData(std::uint8_t op, std::int32_t index, const tgDrawBase& image) {
  if (index < 0 || index >= ElementCount) return false;
  return PushEntry(UndoList, UndoCount, UndoStepNo, op, index, image);
}

bool TMDIChild::PushRedo(std::uint8_t op, std::int32_t index) {
  if (index < 0 || index >= ElementCount) return false;
  return PushEntry(RedoList, RedoCount, RedoStepNo, op, index, ElementCopy(index));
}

void TMDIChild::EndUndoStep() {
  Modified = 1;
  // A step that recorded nothing is not closed: it would hide the steps before it.
  if (UndoCount == 0 || UndoList[static_cast<std::size_t>(UndoCount - 1)].Step != UndoStepNo)
    return;
  ++UndoStepNo;
  // The undone steps no longer fit the drawing: redoing one would write stale records.
  RedoList.clear();
  RedoCount = 0;
  RedoStepNo = 0;
}

void TMDIChild::SetDeletedRange(std::int32_t first, std::int32_t count, std::uint8_t deleted) {
  constexpr auto kChunk = static_cast<std::int32_t>(decltype(DeletedFlags)::kChunkSize);
  for (std::int32_t i = first, end = first + count; i < end;) {
    const std::int32_t stop = std::min(end, (i / kChunk + 1) * kChunk);
    std::memset(&DeletedFlags[static_cast<std::size_t>(i)], deleted ? 1 : 0, static_cast<std::size_t>(stop - i));
    std::uint8_t& mark = DeletedChunkMarks[static_cast<std::size_t>(i / kChunk)];
    if (deleted) mark = 1;
    else if (stop - i == kChunk) mark = 0;
    i = stop;
  }
}

bool TMDIChild::AnyDeleted(std::int32_t first, std::int32_t count) {
  constexpr auto kChunk = static_cast<std::int32_t>(decltype(DeletedFlags)::kChunkSize);
  for (std::int32_t i = first, end = first + count; i < end;) {
    const std::int32_t stop = std::min(end, (i / kChunk + 1) * kChunk);
    std::uint8_t& mark = DeletedChunkMarks[static_cast<std::size_t>(i / kChunk)];
    if (mark) {
      const std::uint8_t* p = &DeletedFlags[static_cast<std::size_t>(i)];
      if (std::find(p, p + (stop - i), std::uint8_t{1}) != p + (stop - i)) return true;
      if (stop - i == kChunk) mark = 0;
    }
    i = stop;
  }
  return false;
}

void TMDIChild::UndoStep() { ReplayStep(true); }

void TMDIChild::RedoStep() { ReplayStep(false); }

void TMDIChild::ReplayStep(bool undo) {
  UndoEntryList& from = undo ? UndoList : RedoList;
  std::int32_t& fromCount = undo ? UndoCount : RedoCount;
  std::int32_t& fromStepNo = undo ? UndoStepNo : RedoStepNo;
  UndoEntryList& to = undo ? RedoList : UndoList;
  std::int32_t& toCount = undo ? RedoCount : UndoCount;
  std::int32_t& toStepNo = undo ? RedoStepNo : UndoStepNo;

  if (fromStepNo <= 0) {
    platform::Beep();
    return;
  }

  // The runs of the last closed step with entries; entries of a step still
  // open lie after it and stay where they are.
  std::size_t first = 0, end = 0;
  for (;;) {
    const std::int32_t target = fromStepNo - 1;
    end = from.RunCount();
    while (end > 0 && from.RunAt(end - 1).Step > target) --end;
    first = end;
    while (first > 0 && from.RunAt(first - 1).Step == target) --first;
    if (first < end) break;
    --fromStepNo;  // an empty step: skip it
    if (fromStepNo == 0) return;
  }

  std::size_t entries = 0;
  for (std::size_t r = first; r < end; ++r) entries += static_cast<std::size_t>(from.RunAt(r).Count);
  // A large step is shown by one repaint of the page (document/bulk_redraw.h).
  const bool repaintWhole = entries > kRedrawEachUpTo && Hooks.RepaintPage;
  auto redraw = [&](std::int32_t index, int colour) {
    if (!repaintWhole) CallRedraw(index, colour);
  };
  // What the step erases from the window, as it was drawn, and what it
  // draws again (a redraw first clears the element's place): what lay under
  // them is drawn again at the end, so no element they crossed keeps a gap.
  std::vector<tgDrawBase> erased;
  const RedrawUnderFunction redrawUnderFn = g_redraw_under;
  const bool redrawUnder = !repaintWhole && Hooks.RedrawElement && redrawUnderFn;
  auto erase = [&](std::int32_t index) {
    if (redrawUnder) erased.push_back(ElementCopy(index));
    redraw(index, kEraseColour);
  };
  auto draw = [&](std::int32_t index) {
    if (redrawUnder) erased.push_back(ElementCopy(index));
    redraw(index, Elements[static_cast<std::size_t>(index)].Color);
  };

  // A large step of changes only (a move, a rotation, a change of colour)
  // whose runs name each element once: each element and its copy trade
  // places, and the runs go over to the other list with their copies, in
  // the same order (no element is named twice, so the order does not
  // matter), without a second copy of a million records.
  if (entries > kRedrawEachUpTo && end == from.RunCount() && ChangesOnlyOnceEach(from, first, end, ElementCount)) {
    constexpr auto kChunk = static_cast<std::int32_t>(UndoEntryList::kImageChunk);
    for (std::size_t r = first; r < end; ++r) {
      const UndoEntryList::Run& run = from.RunAt(r);
      for (std::int32_t k = 0; k < run.Count; ++k) {
        const std::int32_t index = run.IndexAt(k);
        if (from.CoversChunk(run, k)) {
          // Copies lined up with a chunk of the store: the chunks trade
          // places (the records are looked at only to be redrawn).
          const bool each = !repaintWhole && Hooks.RedrawElement;
          for (std::int32_t q = 0; each && q < kChunk; ++q) redraw(index + q, kEraseColour);
          from.SwapChunkWith(run, k, Elements, static_cast<std::size_t>(index / kChunk));
          if (run.MayHoldDeleted || AnyDeleted(index, kChunk)) {
            // Records in the store keep their Deleted byte 0 and copies
            // carry their own: the states trade places with the records.
            for (std::int32_t q = 0; q < kChunk; ++q) {
              tgDrawBase& in = Elements[static_cast<std::size_t>(index + q)];
              tgDrawBase& out = from.MutableImageAt(run, k + q);
              const std::uint8_t deleted = in.Deleted;
              in.Deleted = 0;
              out.Deleted = DeletedFlags[static_cast<std::size_t>(index + q)];
              SetDeleted(index + q, deleted != 0);
            }
            from.NoteMayHoldDeleted(r);
          }
          for (std::int32_t q = 0; each && q < kChunk; ++q)
            redraw(index + q, Elements[static_cast<std::size_t>(index + q)].Color);
          PickGrid.MarkChangedRange(index, kChunk);
          k += kChunk - 1;
          continue;
        }
        redraw(index, kEraseColour);
        tgDrawBase& copy = from.MutableImageAt(run, k);
        const tgDrawBase out = ElementCopy(index);
        PutElement(index, copy);
        copy = out;
        if (out.Deleted) from.NoteMayHoldDeleted(r);
        redraw(index, Elements[static_cast<std::size_t>(index)].Color);
        PickGrid.MarkChanged(index);
      }
    }
    from.MoveRunsTo(first, to, toStepNo);
    toCount = static_cast<std::int32_t>(to.size());
    fromCount = static_cast<std::int32_t>(from.size());
    --fromStepNo;
    ++toStepNo;
    Modified = 1;
    ShowElementCount(*this);
    if (repaintWhole) Hooks.RepaintPage(*this, 0);
    CallCommandStep(-1);
    return;
  }

  // Later entries of a step may name an element an earlier one named too:
  // reversing them last-first restores the oldest image.
  bool recorded = false;
  for (std::size_t r = end; r-- > first;) {
    const UndoEntryList::Run run = from.RunAt(r);
    const bool hasImage = run.Image >= 0;
    if (!hasImage && (run.Op == UO_ADDED || run.Op == UO_BATCH_ADDED || run.Op == UO_DELETED ||
                      run.Op == UO_BATCH_DELETED)) {
      // Only the deleted flags change: the run goes over whole, its
      // reversal is one run too.
      const std::uint8_t deleted = (run.Op == UO_ADDED || run.Op == UO_BATCH_ADDED) ? 1 : 0;
      const std::int32_t lastIndex = run.IndexAt(run.Count - 1);
      const std::int32_t low = std::min(run.Index, lastIndex);
      if (low >= 0 && std::max(run.Index, lastIndex) < ElementCount) {
        if (!redrawUnder && (repaintWhole || !Hooks.RedrawElement)) {
          // Nothing is drawn element by element: the flags of the run's
          // range are set a chunk of the store at a time, in memory order,
          // and the pick grid hears of the range once.
          SetDeletedRange(low, run.Count, deleted);
          PickGrid.MarkChangedRange(low, run.Count);
          to.PushRun(toStepNo, ReverseOp(run.Op), lastIndex, run.Count,
                     static_cast<std::int8_t>(-run.Dir));
          recorded = true;
          continue;
        }
        for (std::int32_t k = run.Count - 1; k >= 0; --k) {
          const std::int32_t index = run.IndexAt(k);
          if (deleted) erase(index);
          SetDeleted(index, deleted);
          if (!deleted) draw(index);
          PickGrid.MarkChanged(index);
        }
        to.PushRun(toStepNo, ReverseOp(run.Op), lastIndex, run.Count,
                   static_cast<std::int8_t>(-run.Dir));
        recorded = true;
        continue;
      }
      for (std::int32_t k = run.Count - 1; k >= 0; --k) {
        const std::int32_t index = run.IndexAt(k);
        if (index < 0 || index >= ElementCount) continue;
        if (deleted) erase(index);
        SetDeleted(index, deleted);
        if (!deleted) draw(index);
        to.Push(toStepNo, ReverseOp(run.Op), index, nullptr);
        PickGrid.MarkChanged(index);
        recorded = true;
      }
      continue;
    }
    for (std::int32_t k = run.Count - 1; k >= 0; --k) {
      const std::int32_t index = run.IndexAt(k);
      if (index < 0 || index >= ElementCount) continue;
      switch (run.Op) {
        case UO_ADDED:
        case UO_BATCH_ADDED:
          erase(index);
          SetDeleted(index, true);
          break;
        case UO_DELETED:
        case UO_BATCH_DELETED:
          // The whole image from before the deletion comes back, trap mark
          // included (deleting the trapped elements clears their marks); an
          // undone addition was only marked deleted.
          if (hasImage) PutElement(index, from.ImageAt(run, k));
          SetDeleted(index, false);
          draw(index);
          break;
        case UO_CHANGED:
        case UO_BATCH_CHANGED:
          break;
        default:
          continue;
      }
      if (run.Op == UO_CHANGED || run.Op == UO_BATCH_CHANGED) {
        recorded |= PushEntry(to, toCount, toStepNo, run.Op, index, ElementCopy(index));
        erase(index);
        PutElement(index, from.ImageAt(run, k));
        draw(index);
      } else if (KeepsImage(run.Op)) {
        recorded |= PushEntry(to, toCount, toStepNo, ReverseOp(run.Op), index, ElementCopy(index));
      } else {
        // The deletion that takes an addition back keeps the index alone.
        to.Push(toStepNo, ReverseOp(run.Op), index, nullptr);
        PickGrid.MarkChanged(index);
        recorded = true;
      }
    }
  }
  toCount = static_cast<std::int32_t>(to.size());

  // Remove the step's runs, keeping any open-step entries after them.
  from.EraseRuns(first, end);
  fromCount = static_cast<std::int32_t>(from.size());
  --fromStepNo;
  if (recorded) ++toStepNo;

  Modified = 1;
  ShowElementCount(*this);
  if (repaintWhole) Hooks.RepaintPage(*this, 0);
  if (!erased.empty()) redrawUnderFn(*this, erased);
  CallCommandStep(-1);
}

}  // namespace qz
