#include "cam/cam_job.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace qz {
namespace {

// Making a stage is the job's business alone: the calls take no window (a
// window argument would make every generator and test hold one for
// nothing). An overload that takes one again makes these ambiguous.
static_assert(std::is_same_v<decltype(&AddCamStage), void (*)()>);
static_assert(std::is_same_v<decltype(&DropCamStage), void (*)()>);
static_assert(std::is_same_v<decltype(&AddCamStageInfo), void (*)(const std::string&)>);
static_assert(std::is_same_v<decltype(&SetCamStage), void (*)(const std::string&, double, double, double, double)>);

// A stage made, described and listed without any window; the tab hooks
// hear of it. A stage dropped after it was listed leaves the grid too, and
// a dropped stage that was never listed leaves the listed ones alone.
TEST(CamStages, AreMadeListedAndDroppedWithoutAWindow) {
  const CamJobState saved = CamJob();
  const CamTabHooks savedHooks = CamTab();
  std::vector<std::vector<std::string>> shown;
  int changed = 0;
  CamTab().ShowInfoLines = [&](const std::vector<std::string>& lines) { shown.push_back(lines); };
  CamTab().StagesChanged = [&] { ++changed; };
  ClearCamStages();
  shown.clear();
  changed = 0;
  CamJob().CurrentWorkOffset = 56;

  AddCamStage();
  AddCamStageInfo("first");
  AddCamStageInfo("second");
  SetCamStage("contour", 1, 2, 3, 4);
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  const tgCamStge& s = CamJob().Stages[0];
  EXPECT_EQ(s.Name, "contour");
  EXPECT_EQ(s.Info, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(s.X2, 3);
  EXPECT_EQ(s.Y2, 4);
  EXPECT_EQ(s.WorkOffset, 56);
  EXPECT_EQ(CamJob().GridRows, std::vector<int>{0});
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].empty()) << "a new stage empties the information grid";
  EXPECT_EQ(shown[2], s.Info);
  EXPECT_EQ(changed, 1);

  AddCamStage();  // a computation that fails before the stage is listed
  DropCamStage();
  EXPECT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().GridRows, std::vector<int>{0});
  DropCamStage();
  EXPECT_TRUE(CamJob().Stages.empty());
  EXPECT_TRUE(CamJob().GridRows.empty());
  DropCamStage();  // nothing left: nothing happens
  AddCamStageInfo("lost");
  SetCamStage("none", 0, 0, 0, 0);
  EXPECT_TRUE(CamJob().Stages.empty());
  EXPECT_TRUE(CamJob().GridRows.empty());

  CamTab() = savedHooks;
  CamJob() = saved;
}

}  // namespace
}  // namespace qz
