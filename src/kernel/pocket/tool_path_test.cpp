#include "kernel/pocket/tool_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/pocket/pocket_checks.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::Commands;
using test::Pts;

std::vector<uint8_t> Kinds(const ToolPath* path) {
  std::vector<uint8_t> k;
  for (PathCommand* c : Commands(path)) k.push_back(c->kind);
  return k;
}

int destroyed = 0;
void CountDestroy(void* p) {
  ++destroyed;
  KernelFree(p);
}

// The callers' own kinds: data kept as given, no tool position, untouched
// by reversal, freed with their user records.
TEST(ToolPathRecords, OwnKindsKeepTheirDataAndFree) {
  const Point2 a{1, 2}, b{3, 4};
  EXPECT_EQ(NewSegmentCommand(kPathSegmentA, &a, nullptr), nullptr) << "both points are required";
  EXPECT_EQ(NewSegmentCommand(kPathRapid, &a, &b), nullptr);
  ToolPath* path = NewToolPath();
  ASSERT_NE(AddSegmentCommand(path, 0, kPathSegmentA, &a, &b), nullptr);
  ASSERT_NE(AddSegmentCommand(path, 0, kPathSegmentB, &b, &a), nullptr);
  ASSERT_NE(AddPointIntsCommand(path, 0, &a, -7, 9), nullptr);
  ASSERT_NE(AddPointIntsCommand(path, 0, nullptr, 1, 2), nullptr);
  const std::string long_text(300, 'x');
  ASSERT_NE(AddTextCommand(path, 0, long_text.c_str(), 42), nullptr);
  ASSERT_NE(AddUserCommand(path, 1, 5, KernelAlloc(16), CountDestroy), nullptr);
  ASSERT_NE(AddUserCommand(path, 0, 6, KernelAlloc(16), nullptr), nullptr);  // freed by the kernel
  std::vector<PathCommand*> c = Commands(path);
  ASSERT_EQ(c.size(), 7u);
  EXPECT_EQ(c[0]->kind, kPathUser) << "added at the front";
  EXPECT_EQ(static_cast<PathUserRecord*>(c[0]->data)->tag, 5);
  EXPECT_EQ(Pts(c[1])->first.x, 1);
  EXPECT_EQ(Pts(c[1])->second.y, 4);
  EXPECT_EQ(Pts(c[1])->second_given, 1);
  auto* ints = static_cast<PathPointInts*>(c[3]->data);
  EXPECT_EQ(ints->point.y, 2);
  EXPECT_EQ(ints->first, -7);
  EXPECT_EQ(ints->second, 9);
  EXPECT_EQ(ints->given, 1);
  EXPECT_EQ(static_cast<PathPointInts*>(c[4]->data)->given, 0);
  auto* text = static_cast<PathText*>(c[5]->data);
  EXPECT_EQ(std::strlen(text->text), 127u) << "cut to 127 characters";
  EXPECT_EQ(text->value, 42);
  Point2 p;
  for (PathCommand* k : c) {
    EXPECT_EQ(CommandStartPoint(k, &p), 0) << int(k->kind);
    EXPECT_EQ(CommandEndPoint(k, &p), 0) << int(k->kind);
  }
  EXPECT_EQ(ToolPathLastPoint(path, &p), 0);
  const std::vector<uint8_t> before = Kinds(path);
  ReverseToolPath(path);
  std::vector<uint8_t> reversed(before.rbegin(), before.rend());
  EXPECT_EQ(Kinds(path), reversed);
  EXPECT_EQ(Pts(Commands(path)[5])->first.x, 1) << "points of kind 14 are not swapped";
  destroyed = 0;
  FreeToolPath(path);
  EXPECT_EQ(destroyed, 1);
}

TEST(ToolPathRecords, AppendCommandListTable) {
  const Point2 a{0, 0}, b{5, 0};
  const double tc = CoarseTolerance();
  const Point2 near_b{5 + tc / 2, 0};
  struct Case {
    const char* name;
    bool path_has_position;
    const Point2* list_start;  // null: a list of one retract (no position)
    std::vector<uint8_t> kinds;
    bool retract_given, rapid_first_given, rapid_second_given;
  } cases[] = {
      {"positions agree: moved as they are", true, &near_b, {kPathLink, kPathLink}, false, false, false},
      {"positions differ: retract, rapid, plunge", true, &a, {kPathLink, kPathRetract, kPathRapid, kPathPlunge, kPathLink},
       true, true, true},
      {"empty path: no retract point, rapid without start", false, &a, {kPathRetract, kPathRapid, kPathPlunge, kPathLink},
       false, false, true},
      {"list without a position", true, nullptr, {kPathLink, kPathRetract, kPathRapid, kPathPlunge, kPathRetract}, true,
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolPath* path = NewToolPath();
    if (c.path_has_position) AddPointCommand(path, 0, kPathLink, &a, &b);
    KernelList* list = ListCreate();
    const Point2 far{9, 9};
    ListAppend(list, c.list_start ? NewPointCommand(kPathLink, c.list_start, &far)
                                  : NewPointCommand(kPathRetract, &far, nullptr));
    EXPECT_EQ(AppendCommandList(path, list), 1);
    EXPECT_EQ(ListCount(list), 0);
    EXPECT_EQ(Kinds(path), c.kinds);
    std::vector<PathCommand*> cmds = Commands(path);
    for (size_t i = 0; i < cmds.size(); ++i) {
      if (cmds[i]->kind == kPathRetract && i + 1 < cmds.size()) {
        EXPECT_EQ(Pts(cmds[i])->first_given, c.retract_given);
      }
      if (cmds[i]->kind == kPathRapid) {
        EXPECT_EQ(Pts(cmds[i])->first_given, c.rapid_first_given);
        EXPECT_EQ(Pts(cmds[i])->second_given, c.rapid_second_given);
        if (c.rapid_second_given) {
          EXPECT_EQ(Pts(cmds[i])->second.x, 0);
        }
      }
      if (cmds[i]->kind == kPathPlunge) {
        EXPECT_EQ(Pts(cmds[i])->first_given, c.rapid_second_given);
      }
    }
    ListDestroy(list);
    FreeToolPath(path);
  }
  // An empty list adds nothing.
  ToolPath* path = NewToolPath();
  AddPointCommand(path, 0, kPathLink, &a, &b);
  KernelList* empty = ListCreate();
  EXPECT_EQ(AppendCommandList(path, empty), 1);
  EXPECT_EQ(ToolPathCommandCount(path), 1);
  EXPECT_EQ(AppendCommandList(path, nullptr), 0);
  ListDestroy(empty);
  FreeToolPath(path);
}

// A plunge, a chain of a line, a counter-clockwise arc, the same kind of arc
// run backwards, and a text and a user command.
TEST(ToolPathRecords, CursorStepsThroughCommandsAndEdges) {
  PathCursor* cursor = NewPathCursor();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->code, kStepReset);
  EXPECT_EQ(cursor->direction, -1);
  ToolPath* path = NewToolPath();
  EXPECT_EQ(ResetPathCursor(path, cursor), -4) << "no commands";
  EXPECT_EQ(NextPathStep(path, cursor), 1);
  const Point2 o{0, 0}, x{10, 0}, centre{10, 5};
  KernelList* edges = ListCreate();
  ListAppend(edges, NewEdge(nullptr, NewLineCurve(&o, &x), 1));
  ListAppend(edges, NewEdge(nullptr, NewArcCurve(&centre, 5, -kPi / 2, kPi, 1), 1));
  ListAppend(edges, NewEdge(nullptr, NewArcCurve(&centre, 5, -kPi / 2, kPi, 1), -1));
  KernelLoop* chain = NewLoop(nullptr, edges);
  AddPointCommand(path, 0, kPathPlunge, &o, nullptr);
  AddCutCommand(path, 0, chain);
  AddTextCommand(path, 0, "tool change", 3);
  AddUserCommand(path, 0, 1, nullptr, nullptr);
  ASSERT_EQ(ResetPathCursor(path, cursor), 1);
  cursor->code = 0xAB00u | kStepReset;  // a step writes only the low byte
  struct Step {
    uint8_t code;
    const void* data;
    int32_t direction;
  };
  std::vector<PathCommand*> c = Commands(path);
  std::vector<KernelEdge*> e;
  for (ListNode* n = ListFirst(chain->edges); n; n = ListNext(n)) e.push_back(static_cast<KernelEdge*>(n->data));
  const Step want[] = {
      {kPathPlunge, c[0]->data, -1},  {kStepLine, e[0]->curve, 1},      {kStepArcCcw, e[1]->curve, 1},
      {kStepArcCw, e[2]->curve, -1}, {kPathText, e[2]->curve, -1}, {kPathUser, e[2]->curve, -1},
  };
  for (const Step& w : want) {
    ASSERT_EQ(NextPathStep(path, cursor), 3);
    EXPECT_EQ(cursor->code, 0xAB00u | w.code);
    EXPECT_EQ(cursor->data, w.data);
    EXPECT_EQ(cursor->direction, w.direction);
  }
  EXPECT_EQ(NextPathStep(path, cursor), 1) << "exhausted";
  FreeToolPath(path);
  FreePathCursor(cursor);
}

}  // namespace
}  // namespace kernel
