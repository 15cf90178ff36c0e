// The pick search looks only at the elements the window's grid names near
// the cursor. Over a seeded random drawing, through moves, deletions, undo,
// redo, additions, a new text scale and text changes, its candidate list must
// stay the one a scan of the whole store gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "commands/command_protocol.h"
#include "commands/command_test_fixture.h"
#include "commands/picking.h"
#include "document/mdi_child.h"

namespace qz::testing {
namespace {

struct Random {
  std::uint64_t s = 0x2545F4914F6CDD1Dull;
  std::uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  double Uniform(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(Next() % 1000001) / 1000000.0;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

struct Candidate {
  std::int32_t index;
  double distance;
  bool operator==(const Candidate&) const = default;
};

class PickGrid : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    Button("AutoPointButton").SetDown(false);
    doc().AddPage("second");
    doc().CurrentPage = 0;
    doc().PickMask = PM_POINT | PM_LINE | PM_CIRCLE | PM_ARC | PM_ELLIPSE | PM_TEXT;
    doc().InputFlags = 0;
  }

  // One random element somewhere on the 500 x 500 sheet, or beyond it.
  int AddRandom() {
    const double x = r.Uniform(-20, 520), y = r.Uniform(-20, 520);
    const int kind = r.Below(20);
    int i;
    if (kind < 4) {
      i = doc().AddLine(0, 0, 1, x, y, x + r.Uniform(-15, 15), y + r.Uniform(-15, 15), 0);
    } else if (kind < 7) {
      i = doc().AddArc(0, 0, 1, x, y, r.Uniform(0.5, 12), r.Uniform(0, 6), r.Uniform(0, 6), 0);
    } else if (kind < 9) {
      i = doc().AddCircle(0, 0, 1, x, y, r.Uniform(0.5, 8), 0);
    } else if (kind < 11) {
      i = doc().AddPoint(0, x, y, 0);
    } else if (kind < 14) {
      i = doc().AddText(0, x, y, r.Uniform(0, 3), r.Uniform(1, 5),
                        std::string(1 + static_cast<std::size_t>(r.Below(12)), 'A'), "", 0, 0);
    } else if (kind < 15) {
      i = doc().AddEllipse(0, 0, 1, x, y, 0.3, r.Uniform(2, 20), r.Uniform(2, 10), 0, 6, 0);
    } else if (kind < 16) {
      // Long enough to cover many cells.
      i = doc().AddLine(0, 0, 1, x, y, 500 - x, 500 - y, 0);
    } else {
      i = doc().AddLine(0, 0, 1, x, y, x + r.Uniform(0.1, 3), y, 0);
    }
    if (i < 0) return i;
    tgDrawBase& e = el(i);
    e.Shown = 1;
    if (r.Below(10) == 0) e.Page = 1;  // not shown: never a candidate
    return i;
  }

  // A place on the sheet, often right at an element.
  std::pair<double, double> Probe() {
    if (r.Below(2) == 0 && doc().ElementCount > 0) {
      const tgDrawBase& e = el(r.Below(doc().ElementCount));
      const double dx = r.Uniform(-3, 3), dy = r.Uniform(-3, 3);
      switch (e.Kind) {
        case EK_LINE: return {e.Line.X1 + dx, e.Line.Y1 + dy};
        case EK_POINT: return {e.Point.X + dx * 0.1, e.Point.Y};
        case EK_TEXT: return {e.Text.X + dx, e.Text.Y + dy};
        default: return {e.D[0] + dx, e.D[1] + dy};
      }
    }
    return {r.Uniform(-30, 530), r.Uniform(-30, 530)};
  }

  // The search's answer: the first 127 accepted elements nearer than the
  // tolerance in index order, sorted by distance with ties in index order.
  std::vector<Candidate> Scan(double x, double y, double tol) {
    std::vector<Candidate> out;
    for (std::int32_t i = 0; i < doc().ElementCount && out.size() < kMaxPickCandidates; ++i) {
      if (!IsPickable(doc(), i, el(i))) continue;
      const double d = ElementDistance(doc(), i, x, y);
      if (d < tol) out.push_back({i, d});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    return out;
  }

  std::vector<Candidate> Search(double x, double y, double tol) {
    const int n = CollectPickCandidates(doc(), x, y, tol);
    std::vector<Candidate> out;
    for (int k = 0; k < n; ++k)
      out.push_back({doc().PickCandidates[static_cast<std::size_t>(k)],
                     doc().PickDistances[static_cast<std::size_t>(k)]});
    return out;
  }

  void ExpectAgreement(const char* stage) {
    SCOPED_TRACE(stage);
    int found = 0;
    for (int k = 0; k < 150; ++k) {
      const auto [x, y] = Probe();
      const double tol = k % 10 == 0 ? 40.0 : 2.8;
      const std::vector<Candidate> want = Scan(x, y, tol);
      ASSERT_EQ(Search(x, y, tol), want) << "at " << x << ", " << y << " tolerance " << tol;
      found += static_cast<int>(want.size());
    }
    EXPECT_GT(found, 0) << "no probe found anything: the check proves nothing";
  }

  // Moves element i by (dx, dy) as the editing commands do: recorded first.
  void Move(int i, double dx, double dy) {
    doc().PushUndo(UO_BATCH_CHANGED, i);
    tgDrawBase& e = el(i);
    if (e.Kind == EK_LINE) {
      e.Line.X1 += dx, e.Line.Y1 += dy, e.Line.X2 += dx, e.Line.Y2 += dy;
    } else if (e.Kind == EK_POINT) {
      e.Point.X += dx, e.Point.Y += dy;
    } else {
      e.D[0] += dx, e.D[1] += dy;
    }
  }

  Random r;
};

TEST_F(PickGrid, AgreesWithAScanOfTheStoreThroughEdits) {
  for (int i = 0; i < 3000; ++i) AddRandom();
  // A cluster of more than the list holds: the first 127 in index order count.
  for (int i = 0; i < 200; ++i) el(doc().AddPoint(0, 250 + 0.001 * i, 250, 0)).Shown = 1;
  // Coordinates that are not numbers, and an infinite radius.
  el(doc().AddLine(0, 0, 1, 10, 10, 20, 20, 0)).Line.X2 = std::numeric_limits<double>::quiet_NaN();
  el(doc().AddCircle(0, 0, 1, 30, 30, 5, 0)).Arc.R = std::numeric_limits<double>::infinity();
  for (int i = doc().ElementCount - 2; i < doc().ElementCount; ++i) el(i).Shown = 1;
  ExpectAgreement("built");
  EXPECT_EQ(doc().PickGrid.BuildCount(), 1);

  for (int k = 0; k < 300; ++k) Move(r.Below(doc().ElementCount), r.Uniform(-200, 200), r.Uniform(-200, 200));
  Move(doc().ElementCount - 2, 0, 0);  // the line that is not a number...
  el(doc().ElementCount - 2).Line.X2 = 25;  // ...becomes one
  doc().EndUndoStep();
  ExpectAgreement("moved");

  for (int k = 0; k < 300; ++k) {
    const int i = r.Below(doc().ElementCount);
    doc().PushUndo(UO_BATCH_DELETED, i);
    doc().SetDeleted(i, true);
  }
  doc().EndUndoStep();
  ExpectAgreement("deleted");

  doc().UndoStep();
  ExpectAgreement("deletion undone");
  doc().UndoStep();
  ExpectAgreement("move undone");
  doc().RedoStep();
  ExpectAgreement("move redone");

  for (int k = 0; k < 400; ++k) {
    const int i = AddRandom();
    if (i >= 0) doc().PushUndo(UO_BATCH_ADDED, i);
  }
  doc().EndUndoStep();
  ExpectAgreement("added");
  doc().UndoStep();
  ExpectAgreement("addition undone");
  doc().RedoStep();
  ExpectAgreement("addition redone");

  // Texts reach by the page's dimension scale and their length.
  doc().Pages[0].DimScale = 3;
  ExpectAgreement("text scale");
  for (int i = 0; i < doc().ElementCount; ++i) {
    if (el(i).Kind != EK_TEXT || r.Below(3) != 0) continue;
    doc().PushUndo(UO_BATCH_CHANGED, i);
    el(i).Str1 = doc().AppendString(std::string(40, 'W'));
  }
  doc().EndUndoStep();
  ExpectAgreement("longer texts");

  // Many additions at once rebuild the grid.
  const int builds = doc().PickGrid.BuildCount();
  for (int k = 0; k < 4000; ++k) AddRandom();
  ExpectAgreement("grown");
  EXPECT_GT(doc().PickGrid.BuildCount(), builds);
}

TEST_F(PickGrid, AnElementRedrawnAfterAChangeIsFoundWhereItIsNow) {
  for (int i = 0; i < 500; ++i) AddRandom();
  const int line = doc().AddLine(0, 0, 1, 100, 100, 110, 100, 0);
  el(line).Shown = 1;
  ASSERT_EQ(Search(105, 100, 2.8), Scan(105, 100, 2.8));
  // Changed in place and redrawn, with nothing recorded.
  el(line).Line.Y1 = el(line).Line.Y2 = 400;
  doc().PickGrid.MarkChanged(line);
  const std::vector<Candidate> found = Search(105, 400, 2.8);
  EXPECT_EQ(found, Scan(105, 400, 2.8));
  EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                          [&](const Candidate& c) { return c.index == line; }));
}

TEST_F(PickGrid, ANewDrawingInTheWindowStartsAFreshGrid) {
  for (int i = 0; i < 500; ++i) AddRandom();
  ExpectAgreement("first drawing");
  doc().FormCreate();
  doc().AddPage("second");
  doc().CurrentPage = 0;
  for (int i = 0; i < 800; ++i) AddRandom();
  ExpectAgreement("second drawing");
}

}  // namespace
}  // namespace qz::testing
