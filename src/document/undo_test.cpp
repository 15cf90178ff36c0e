#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "document/document_test_fixture.h"

namespace qz {
namespace {

using Undo = DocumentTest;

std::vector<std::array<std::uint8_t, kElementImageSize>> Snapshot(const TMDIChild& d) {
  std::vector<std::array<std::uint8_t, kElementImageSize>> s;
  for (int i = 0; i < d.ElementCount; ++i) s.push_back(ElementImage(d.ElementCopy(i)));
  return s;
}

TEST_F(Undo, AddedLineUndoneAndRedone) {
  const int i = doc().AddLine(1, 0, 1, 0, 0, 10, 0, 0);
  ASSERT_TRUE(doc().PushUndo(UO_ADDED, i));
  doc().EndUndoStep();
  EXPECT_EQ(doc().Modified, 1);
  doc().Modified = 0;
  command_events.clear();

  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(i));
  ASSERT_EQ(redraws.size(), 1u);
  EXPECT_EQ(redraws[0].colour, 17) << "erased";
  EXPECT_EQ(doc().UndoCount, 0);
  EXPECT_EQ(doc().UndoStepNo, 0);
  EXPECT_EQ(doc().RedoStepNo, 1);
  EXPECT_EQ(doc().Modified, 1);
  EXPECT_EQ(command_events, std::vector<int>{-1});

  doc().RedoStep();
  EXPECT_FALSE(doc().IsDeleted(i));
  EXPECT_EQ(redraws.back().colour, 1) << "drawn in its own colour";
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_EQ(doc().RedoStepNo, 0);
}

TEST_F(Undo, ThreeElementBatchRestoresEachStateExactly) {
  const auto before = Snapshot(doc());
  for (int k = 0; k < 3; ++k)
    ASSERT_TRUE(doc().PushUndo(UO_BATCH_ADDED, doc().AddPoint(0, k, k, 0)));
  doc().EndUndoStep();
  const auto added = Snapshot(doc());

  doc().UndoStep();
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(doc().IsDeleted(k));
  EXPECT_EQ(doc().RedoCount, 3);
  EXPECT_EQ(doc().RedoStepNo, 1);
  doc().RedoStep();
  EXPECT_EQ(Snapshot(doc()), added);
  doc().UndoStep();
  doc().RedoStep();
  EXPECT_EQ(Snapshot(doc()), added);
  EXPECT_EQ(doc().UndoCount, 3);
  EXPECT_TRUE(before.empty());
}

TEST_F(Undo, ChangedBatchSwapsRecordsBothWays) {
  for (int k = 0; k < 3; ++k) doc().AddPoint(0, k, 0, 0);
  const auto original = Snapshot(doc());
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(doc().PushUndo(UO_BATCH_CHANGED, k));
    el(k).Point.Y = 50;  // a move
  }
  doc().EndUndoStep();
  const auto moved = Snapshot(doc());
  doc().UndoStep();
  EXPECT_EQ(Snapshot(doc()), original);
  EXPECT_EQ(doc().UndoStepNo, 0);
  doc().RedoStep();
  EXPECT_EQ(Snapshot(doc()), moved);
}

TEST_F(Undo, AnElementChangedTwiceInOneStepGetsItsOldestImageBack) {
  doc().AddPoint(0, 1, 1, 0);
  const auto original = Snapshot(doc());
  doc().PushUndo(UO_BATCH_CHANGED, 0);
  el(0).Point.X = 2;
  doc().PushUndo(UO_BATCH_CHANGED, 0);
  el(0).Point.X = 3;
  doc().EndUndoStep();
  doc().UndoStep();
  EXPECT_EQ(Snapshot(doc()), original);
  doc().RedoStep();
  EXPECT_EQ(el(0).Point.X, 3);
}

TEST_F(Undo, TwoSingleStepsUndoNewestFirstAndRedoInOrder) {
  const int a = doc().AddPoint(0, 1, 1, 0);
  doc().PushUndo(UO_ADDED, a);
  doc().EndUndoStep();
  const int b = doc().AddPoint(0, 2, 2, 0);
  doc().PushUndo(UO_ADDED, b);
  doc().EndUndoStep();

  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(b));
  EXPECT_FALSE(doc().IsDeleted(a));
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(a));
  doc().RedoStep();
  EXPECT_FALSE(doc().IsDeleted(a));
  EXPECT_TRUE(doc().IsDeleted(b));
  doc().RedoStep();
  EXPECT_FALSE(doc().IsDeleted(b));
}

TEST_F(Undo, NothingToUndoOrRedoBeeps) {
  doc().UndoStep();
  doc().RedoStep();
  EXPECT_EQ(responder().beeps, 2);
  const int i = doc().AddPoint(0, 0, 0, 0);
  doc().PushUndo(UO_ADDED, i);
  doc().EndUndoStep();
  doc().ClearUndo();
  doc().UndoStep();
  EXPECT_EQ(responder().beeps, 3);
  EXPECT_FALSE(doc().IsDeleted(i));
}

TEST_F(Undo, PushUndoOfARefusedAdditionRecordsNothing) {
  EXPECT_FALSE(doc().PushUndo(UO_ADDED, -1));
  EXPECT_FALSE(doc().PushUndo(UO_ADDED, 5)) << "no such element";
  EXPECT_EQ(doc().UndoCount, 0);
}

TEST_F(Undo, EmptyStepIsSkippedSoEarlierStepsStayReachable) {
  const int a = doc().AddPoint(0, 1, 1, 0);
  doc().PushUndo(UO_ADDED, a);
  doc().EndUndoStep();
  doc().EndUndoStep();  // a command that recorded nothing
  EXPECT_EQ(doc().UndoStepNo, 1);
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(a));
  EXPECT_EQ(responder().beeps, 0);
}

TEST_F(Undo, NewStepClearsRedoSoNoStaleRecordIsWritten) {
  const int a = doc().AddPoint(0, 1, 1, 0);
  doc().PushUndo(UO_ADDED, a);
  doc().EndUndoStep();
  doc().UndoStep();
  ASSERT_EQ(doc().RedoStepNo, 1);

  const int c = doc().AddPoint(0, 3, 3, 0);
  doc().PushUndo(UO_ADDED, c);
  doc().EndUndoStep();
  EXPECT_EQ(doc().RedoStepNo, 0);
  EXPECT_EQ(doc().RedoCount, 0);
  doc().RedoStep();
  EXPECT_EQ(responder().beeps, 1);
  EXPECT_TRUE(doc().IsDeleted(a)) << "the undone element stays undone";
  EXPECT_FALSE(doc().IsDeleted(c));
}

TEST_F(Undo, DeletedSingleStepRestoresTheElement) {
  const int i = doc().AddCircle(6, 0, 1, 0, 0, 5, 0);
  doc().PushUndo(UO_DELETED, i);
  doc().SetDeleted(i, true);
  doc().EndUndoStep();
  doc().UndoStep();
  EXPECT_FALSE(doc().IsDeleted(i));
  EXPECT_EQ(redraws.back().colour, 6);
  doc().RedoStep();
  EXPECT_TRUE(doc().IsDeleted(i));
}

TEST_F(Undo, UndoOfADeletionRestoresTheWholeImageTrapMarksIncluded) {
  // Deleting the trapped elements records them and then clears their marks.
  for (int k = 0; k < 3; ++k) doc().AddPoint(2, k, 0, 0);
  el(0).Trapped = el(2).Trapped = 1;
  const auto before = Snapshot(doc());
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(doc().PushUndo(UO_BATCH_DELETED, k));
    el(k).Trapped = 0;
    doc().SetDeleted(k, true);
  }
  doc().EndUndoStep();

  doc().UndoStep();
  EXPECT_EQ(Snapshot(doc()), before);
  EXPECT_EQ(el(0).Trapped + el(2).Trapped, 2);
  EXPECT_EQ(el(1).Trapped, 0);
  doc().RedoStep();
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(doc().IsDeleted(k)) << k;
  doc().UndoStep();
  EXPECT_EQ(Snapshot(doc()), before) << "undone again after a redo";
}

TEST_F(Undo, PushUndoDataRecordsTheGivenImage) {
  const int i = doc().AddLine(0, 0, 1, 0, 0, 10, 0, 0);
  const tgDrawBase saved = el(i);
  el(i).Line.X2 = 5;  // trimmed before recording
  ASSERT_TRUE(doc().PushUndoData(UO_CHANGED, i, saved));
  doc().EndUndoStep();
  doc().UndoStep();
  EXPECT_EQ(el(i).Line.X2, 10);
  doc().RedoStep();
  EXPECT_EQ(el(i).Line.X2, 5);
}


// The list keeps entries as runs; read back entry by entry it must show
// exactly what was pushed, in order, also after a step's runs are removed
// from its middle (copies of the later runs move down).
TEST(UndoEntryListRuns, ReadsBackEveryEntryAsPushed) {
  struct Pushed {
    std::int32_t step;
    std::uint8_t op;
    std::int32_t index;
    int image;  // X1 of the copy, or -1 for none
  };
  const std::vector<Pushed> pushes = {
      {0, UO_BATCH_ADDED, 4, -1}, {0, UO_BATCH_ADDED, 5, -1}, {0, UO_BATCH_ADDED, 6, -1},
      {0, UO_BATCH_ADDED, 9, -1},  // a gap starts a new run
      {0, UO_BATCH_ADDED, 8, -1}, {0, UO_BATCH_ADDED, 7, -1},  // downwards
      {0, UO_BATCH_CHANGED, 1, 11}, {0, UO_BATCH_CHANGED, 2, 12}, {0, UO_BATCH_CHANGED, 3, 13},
      {1, UO_BATCH_CHANGED, 4, 14},  // a new step
      {1, UO_BATCH_DELETED, 3, 15}, {1, UO_BATCH_DELETED, 2, 16},
      {1, UO_BATCH_DELETED, 1, -1},  // no copy: a run of its own
      {1, UO_ADDED, 0, -1}, {2, UO_ADDED, 1, -1}, {2, UO_ADDED, 2, -1},
      {3, UO_BATCH_CHANGED, 2, 17}, {3, UO_BATCH_CHANGED, 3, 18}};
  UndoEntryList list;
  for (const Pushed& p : pushes) {
    tgDrawBase image{};
    image.Line.X1 = p.image;
    list.Push(p.step, p.op, p.index, p.image >= 0 ? &image : nullptr);
  }
  EXPECT_LT(list.RunCount(), pushes.size());
  auto check = [&](const std::vector<Pushed>& want) {
    ASSERT_EQ(list.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      const UndoEntryView v = list[i];
      EXPECT_EQ(v.Step, want[i].step) << i;
      EXPECT_EQ(v.Op, want[i].op) << i;
      EXPECT_EQ(v.Index, want[i].index) << i;
      EXPECT_EQ(list.HasImage(i), want[i].image >= 0) << i;
      if (want[i].image >= 0) {
        EXPECT_EQ(v.Image.Line.X1, want[i].image) << i;
      }
    }
  };
  check(pushes);

  // Remove step 1's runs.
  std::size_t first = 0;
  while (list.RunAt(first).Step < 1) ++first;
  std::size_t end = first;
  while (end < list.RunCount() && list.RunAt(end).Step == 1) ++end;
  list.EraseRuns(first, end);
  std::vector<Pushed> left;
  for (const Pushed& p : pushes)
    if (p.step != 1) left.push_back(p);
  check(left);

  // A push after the removal goes on from the right copy slot.
  tgDrawBase image{};
  image.Line.X1 = 19;
  list.Push(3, UO_BATCH_CHANGED, 4, &image);
  left.push_back({3, UO_BATCH_CHANGED, 4, 19});
  check(left);
}

// The last step's runs go over to another list with their copies: whole
// chunks change lists past two chunks of copies, wherever the copies start
// in a chunk on either side; both lists read back what was pushed and go
// on from the right slot.
TEST(UndoEntryListRuns, MovedRunsKeepTheirEntriesAndCopies) {
  struct Case {
    int fromBefore, toBefore, moved;
  };
  for (const Case c : {Case{0, 0, 3}, Case{5, 0, 9000}, Case{4095, 7, 12289}, Case{4096, 4096, 8192},
                       Case{1, 4095, 20000}, Case{3, 9, 5000}}) {
    SCOPED_TRACE(::testing::Message() << c.fromBefore << " " << c.toBefore << " " << c.moved);
    UndoEntryList from, to;
    auto push = [](UndoEntryList& list, std::int32_t step, std::int32_t index, double x) {
      tgDrawBase image{};
      image.Line.X1 = x;
      list.Push(step, UO_BATCH_CHANGED, index, &image);
    };
    for (int k = 0; k < c.fromBefore; ++k) push(from, 0, k, 1e6 + k);
    for (int k = 0; k < c.toBefore; ++k) push(to, 0, k, -1 - k);
    // The moved step: runs broken every 1000 entries.
    for (int k = 0; k < c.moved; ++k) push(from, 1, k + k / 1000, k);
    std::size_t first = 0;
    while (from.RunAt(first).Step < 1) ++first;
    from.MoveRunsTo(first, to, 7);

    ASSERT_EQ(from.size(), static_cast<std::size_t>(c.fromBefore));
    ASSERT_EQ(to.size(), static_cast<std::size_t>(c.toBefore + c.moved));
    for (int k = 0; k < c.fromBefore; ++k) ASSERT_EQ(from[static_cast<std::size_t>(k)].Image.Line.X1, 1e6 + k);
    for (int k = 0; k < c.toBefore; ++k) ASSERT_EQ(to[static_cast<std::size_t>(k)].Image.Line.X1, -1 - k);
    for (int k = 0; k < c.moved; ++k) {
      const UndoEntryView v = to[static_cast<std::size_t>(c.toBefore + k)];
      ASSERT_EQ(v.Step, 7);
      ASSERT_EQ(v.Op, UO_BATCH_CHANGED);
      ASSERT_EQ(v.Index, k + k / 1000);
      ASSERT_EQ(v.Image.Line.X1, k) << k;
    }
    // Both lists go on from the right slot.
    push(from, 2, 5, 42);
    push(to, 8, 5, 43);
    EXPECT_EQ(from[from.size() - 1].Image.Line.X1, 42);
    EXPECT_EQ(to[to.size() - 1].Image.Line.X1, 43);
    if (c.fromBefore > 0) {
      EXPECT_EQ(from[0].Image.Line.X1, 1e6);
    }
    EXPECT_EQ(to[static_cast<std::size_t>(c.toBefore)].Image.Line.X1, 0);
  }
}

// A large step of changes over an earlier one whose copies end inside a
// chunk: undo and redo, several times, restore the records exactly, and the
// earlier step is undone right after.
TEST_F(Undo, LargeChangeStepsUndoAndRedoExactlyAgainAndAgain) {
  constexpr int kCount = 9001;
  for (int k = 0; k < kCount; ++k) doc().AddLine(k % 16, 0, 1, k, 0, k + 1, 1, 0);
  doc().EndUndoStep();
  for (int k = 0; k < 5; ++k) {
    ASSERT_TRUE(doc().PushUndo(UO_CHANGED, k));
    el(k).Color = 3;
  }
  doc().EndUndoStep();
  const auto first = Snapshot(doc());
  // Two runs that leave a gap.
  for (int k = 0; k < kCount; ++k) {
    if (k == 4000) continue;
    ASSERT_TRUE(doc().PushUndo(UO_BATCH_CHANGED, k));
    el(k).Line.Y1 = -k;
    el(k).Trapped = 1;
  }
  doc().EndUndoStep();
  const auto second = Snapshot(doc());
  repaints.clear();
  redraws.clear();
  for (int round = 0; round < 3; ++round) {
    doc().UndoStep();
    ASSERT_EQ(Snapshot(doc()), first) << round;
    doc().RedoStep();
    ASSERT_EQ(Snapshot(doc()), second) << round;
  }
  EXPECT_EQ(repaints.size(), 6u);
  EXPECT_TRUE(redraws.empty());
  doc().UndoStep();
  doc().UndoStep();
  for (int k = 0; k < 5; ++k) EXPECT_EQ(el(k).Color, k % 16);
  EXPECT_EQ(doc().UndoStepNo, 0);
  doc().RedoStep();
  doc().RedoStep();
  EXPECT_EQ(Snapshot(doc()), second);
}

// A step over several chunks of the store, recorded after a small step (so
// its copies start at no chunk boundary) and from the middle of a chunk,
// with smaller steps after it that take the general way: every state comes
// back exactly, round after round, also when each element is redrawn.
TEST_F(Undo, StepsOverManyStoreChunksUndoAndRedoExactly) {
  constexpr int kCount = 35000;
  for (int k = 0; k < kCount; ++k) doc().AddLine(k % 16, 0, 1, k, 0, k + 1, 1, 0);
  doc().EndUndoStep();
  std::vector<decltype(Snapshot(doc()))> states{Snapshot(doc())};
  auto change = [&](int from, int to, double y) {
    for (int k = from; k < to; ++k) {
      ASSERT_TRUE(doc().PushUndo(UO_BATCH_CHANGED, k));
      el(k).Line.Y1 = y + k;
      el(k).Color = static_cast<std::uint8_t>((k + 3) % 16);
    }
    doc().EndUndoStep();
    states.push_back(Snapshot(doc()));
  };
  change(0, 5, 100);
  change(3000, kCount, -1);  // lines up at 10,000; 30,000 to 34,999 stay per element
  change(9990, 30010, 7);    // the same elements again, crossing chunk boundaries
  // A deletion and a small change: the general way, behind the large steps.
  for (int k = 20000; k < 20003; ++k) {
    ASSERT_TRUE(doc().PushUndo(UO_DELETED, k));
    doc().SetDeleted(k, true);
  }
  doc().EndUndoStep();
  states.push_back(Snapshot(doc()));
  change(1, 4, 50);
  const int steps = static_cast<int>(states.size()) - 1;

  for (int round = 0; round < 3; ++round) {
    if (round == 2) doc().Hooks.RepaintPage = nullptr;  // each element redrawn instead
    for (int s = steps; s > 0; --s) {
      redraws.clear();
      doc().UndoStep();
      ASSERT_EQ(Snapshot(doc()), states[static_cast<std::size_t>(s - 1)]) << round << " undo " << s;
      if (round < 2 || s != 2) continue;
      // Without a page repaint the largest step erased each of its
      // elements and drew it again in its restored colour.
      ASSERT_EQ(redraws.size(), 2u * (kCount - 3000));
      std::vector<int> erased(kCount), drawn(kCount);
      for (const auto& r : redraws) {
        ASSERT_TRUE(r.index >= 3000 && r.index < kCount) << r.index;
        if (r.colour == 17) {
          ++erased[static_cast<std::size_t>(r.index)];
        } else {
          EXPECT_EQ(r.colour, el(r.index).Color) << r.index;
          ++drawn[static_cast<std::size_t>(r.index)];
        }
      }
      for (int k = 3000; k < kCount; ++k) ASSERT_TRUE(erased[k] == 1 && drawn[k] == 1) << k;
    }
    for (int s = 1; s <= steps; ++s) {
      doc().RedoStep();
      ASSERT_EQ(Snapshot(doc()), states[static_cast<std::size_t>(s)]) << round << " redo " << s;
    }
  }
  // A new edit after undoing the large steps starts a fresh history that
  // undoes to the same earlier state.
  for (int s = steps; s > 1; --s) doc().UndoStep();
  change(0, kCount, 9);
  doc().UndoStep();
  EXPECT_EQ(Snapshot(doc()), states[1]);
  doc().UndoStep();
  EXPECT_EQ(Snapshot(doc()), states[0]);
}

TEST_F(Undo, ALargeStepRepaintsThePageOnceInsteadOfEachElement) {
  constexpr int kCount = 10000;
  for (int k = 0; k < kCount; ++k) {
    const int i = doc().AddPoint(0, k, 0, 0);
    ASSERT_TRUE(doc().PushUndo(UO_BATCH_ADDED, i));
  }
  doc().EndUndoStep();
  // Changes in the same batch size, recorded in reverse order.
  for (int k = kCount - 1; k >= 0; --k) {
    ASSERT_TRUE(doc().PushUndo(UO_BATCH_CHANGED, k));
    el(k).Point.X = -k;
  }
  doc().EndUndoStep();
  const auto moved = Snapshot(doc());
  redraws.clear();
  repaints.clear();

  doc().UndoStep();
  for (int k = 0; k < kCount; ++k) ASSERT_EQ(el(k).Point.X, k) << k;
  doc().UndoStep();
  for (int k = 0; k < kCount; ++k) ASSERT_TRUE(doc().IsDeleted(k)) << k;
  EXPECT_TRUE(redraws.empty());
  EXPECT_EQ(repaints.size(), 2u);

  doc().RedoStep();
  doc().RedoStep();
  EXPECT_EQ(Snapshot(doc()), moved);
  EXPECT_EQ(doc().UndoCount, 2 * kCount);
  EXPECT_EQ(doc().RedoCount, 0);
  EXPECT_TRUE(redraws.empty());
}

// A batch of additions undone and redone as one run of flags: every element
// of the batch changes state, on either side of the store's chunk
// boundaries, and no element outside it does.
TEST_F(Undo, ABatchOfAdditionsUndoneAndRedoneFlipsExactlyItsElements) {
  struct Case {
    int before, count;
  };
  for (const Case c : {Case{0, 10000}, Case{3, 20000}, Case{9999, 2}, Case{9998, 10003}}) {
    doc().FormCreate();
    doc().ClearUndo();
    for (int k = 0; k < c.before; ++k) doc().AddPoint(0, k, 0, 0);
    if (c.before > 0) doc().SetDeleted(c.before - 1, true);  // one deleted before it
    for (int k = 0; k < c.count; ++k) ASSERT_TRUE(doc().PushUndo(UO_BATCH_ADDED, doc().AddPoint(0, k, 1, 0)));
    doc().EndUndoStep();
    for (int k = 0; k < 5; ++k) doc().AddPoint(0, k, 2, 0);  // added after, outside the history
    const int total = doc().ElementCount;
    auto expect = [&](bool batchDeleted, const char* when) {
      for (int k = 0; k < total; ++k) {
        const bool inBatch = k >= c.before && k < c.before + c.count;
        const bool deleted = inBatch ? batchDeleted : (c.before > 0 && k == c.before - 1);
        ASSERT_EQ(doc().IsDeleted(k), deleted) << when << " " << c.before << "+" << c.count << " at " << k;
      }
    };
    doc().UndoStep();
    expect(true, "undone");
    doc().RedoStep();
    expect(false, "redone");
    doc().UndoStep();
    expect(true, "undone again");
  }
}

// Elements recorded as changed and then deleted in the same step come back
// live with their records from before, whether the step trades whole
// chunks with the store or goes element by element (the tail past the last
// whole chunk), and the copies the other list takes keep the deleted state
// the elements left with.
TEST_F(Undo, ElementsDeletedWithinAChangeStepComeBackLiveAndTheirCopiesKeepTheState) {
  constexpr int kCount = 25000;
  const std::vector<int> gone = {0, 9999, 10000, 15000, 19999, 20000, 24999};
  for (int k = 0; k < kCount; ++k) doc().AddLine(0, 0, 1, k, 0, k, 1, 0);
  const auto before = Snapshot(doc());
  for (int k = 0; k < kCount; ++k) {
    ASSERT_TRUE(doc().PushUndo(UO_BATCH_CHANGED, k));
    el(k).Line.Y2 = 2;
  }
  for (const int k : gone) doc().SetDeleted(k, true);
  doc().EndUndoStep();
  const auto after = Snapshot(doc());

  doc().UndoStep();
  EXPECT_EQ(Snapshot(doc()), before);
  ASSERT_EQ(doc().RedoList.size(), static_cast<std::size_t>(kCount));
  for (std::size_t e = 0; e < doc().RedoList.size(); ++e) {
    const UndoEntryView v = doc().RedoList[e];
    const bool wasGone = std::find(gone.begin(), gone.end(), v.Index) != gone.end();
    ASSERT_EQ(v.Image.Deleted, wasGone ? 1 : 0) << v.Index;
  }
  doc().RedoStep();
  EXPECT_EQ(Snapshot(doc()), after);
  doc().UndoStep();
  EXPECT_EQ(Snapshot(doc()), before);
}

}  // namespace
}  // namespace qz
