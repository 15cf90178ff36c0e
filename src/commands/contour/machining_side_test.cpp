#include "commands/contour/machining_side.h"

#include <gtest/gtest.h>

#include "commands/command_seams.h"

namespace qz::testing {
namespace {

// The side asked of the search: a command's own side in a job, left
// without one; other commands the job's side, left when forced.
TEST(MachiningSide, TheSideComesFromTheCommandOrTheRunningJobAndNothingIsKept) {
  struct Case {
    const char* name;
    int camMode;
    bool jobLeft;
    PickedSide own[2];    // SearchSideOfTool(false), SearchSideOfTool(true)
    PickedSide other[2];  // MachiningSearchSide(false), MachiningSearchSide(true)
  };
  const PickedSide L = PickedSide::kLeft, R = PickedSide::kRight;
  const Case cases[] = {
      {"no job, side button right", 0, false, {L, L}, {L, L}},
      {"MILL, side button right", 2, false, {R, L}, {R, L}},
      {"MILL, side button left", 2, true, {R, L}, {L, L}},
      {"CUT (other searches on the left), its commands choosing", 1, true, {R, L}, {L, L}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seams() = CommandSeams{};
    Seams().CamMode = [&c] { return c.camMode; };
    Seams().ToolOnLeft = [&c] { return c.jobLeft; };
    // A forced left is asked first: it must not carry over into the next
    // question, nor into the second round.
    for (int twice = 0; twice < 2; ++twice) {
      EXPECT_EQ(SearchSideOfTool(false), c.own[0]);
      EXPECT_EQ(SearchSideOfTool(true), c.own[1]);
      EXPECT_EQ(MachiningSearchSide(true), c.other[1]);
      EXPECT_EQ(MachiningSearchSide(false), c.other[0]);
    }
  }
  Seams() = CommandSeams{};
}

}  // namespace
}  // namespace qz::testing
