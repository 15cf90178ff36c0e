// Element records from damaged drawing files: every expansion finishes, stays
// within the display list, and the list still reaches the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "render/expansion_test_support.h"

namespace qz::testing {
namespace {

using ExpandFn = void (*)(TMDIChild&, const tgDrawBase&, std::string_view, std::string_view,
                          std::string_view);

struct KindCase {
  const char* name;
  int kind;
  ExpandFn expand;
  int doubles;  // geometry doubles of the record; its bytes follow them
};

const std::vector<KindCase>& Kinds() {
  static const std::vector<KindCase> kinds = {
      {"linear", 16, ExpandLinearDim, 7},        {"diameter", 17, ExpandDiameterDim, 5},
      {"leader", 18, ExpandLeaderDim, 5},        {"radius", 19, ExpandRadiusDim, 6},
      {"chamfer", 21, ExpandChamferDim, 6},      {"angle", 22, ExpandAngleDim, 8},
      {"coordinate", 23, ExpandOrdinateDim, 4},  {"baseline", 24, ExpandBaselineDim, 6},
      {"running", 25, ExpandRunningDim, 6},      {"leader_note", 33, ExpandLeaderText, 4},
      {"arrow", 34, ExpandArrow, 8},             {"arrow2", 35, ExpandArrow2, 8},
      {"arrow3", 36, ExpandArrow3, 8},           {"balloon", 37, ExpandBalloon, 5},
      {"tolerance", 38, ExpandGeomTolerance, 6}, {"roughness", 48, ExpandRoughnessMark, 7},
      {"finish", 49, ExpandFinishMark, 7},
  };
  return kinds;
}

class DamagedExpansionTest : public ExpansionTest,
                             public ::testing::WithParamInterface<KindCase> {};

TEST_P(DamagedExpansionTest, HostileValuesFinishInsideTheList) {
  const KindCase& k = GetParam();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Every geometry double takes each of these values in turn, the others a
  // plain spread of points.
  const std::vector<double> hostile = {nan, inf, -inf, 1e308, -1e308, 1e-310, 0.0};
  const std::string commas(255, ',');
  const std::string long_text(255, 'W');
  const std::string cut_lead("A\x88");  // a lead byte with no trail byte
  const std::vector<std::vector<std::string>> texts = {
      {"", "", ""}, {commas, commas, commas}, {long_text, long_text, long_text},
      {cut_lead, cut_lead, cut_lead}};
  const std::vector<int> bytes = {0, 1, 2, 3, 14, 90, 127, 128, 255};
  for (int slot = 0; slot < k.doubles; ++slot) {
    for (double bad : hostile) {
      for (int b : bytes) {
        const std::vector<double> plain = {5, 7, 0, 0, 20, 0, 1.5, 3};
        tgDrawBase e = Record(k.kind, {plain.begin(), plain.begin() + k.doubles},
                              8 * k.doubles, std::vector<int>(8, b));
        e.D[slot] = bad;
        for (const auto& t : texts) {
          SCOPED_TRACE(std::string(k.name) + " slot " + std::to_string(slot) + " value " +
                       std::to_string(bad) + " byte " + std::to_string(b) + " text " +
                       std::to_string(t[0].size()));
          k.expand(window, e, t[0], t[1], t[2]);
          ASSERT_GE(DrawBufCount(window), 0);
          ASSERT_LE(DrawBufCount(window), kDrawBufLimit);
          FlushDrawBuf(window);
          canvas.Clear();
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedExpansionTest, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qz::testing
