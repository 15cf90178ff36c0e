#include "cadlib/base/ci_types.h"

#include <gtest/gtest.h>

#include "cadlib/base/ci_object.h"

namespace cadlib {
namespace {

struct ToleranceCase {
  const char* name;
  double a, b, eps;
  bool equal;
};
TEST(CiTypes, IsEqualIsAbsoluteForSmallAndRelativeForLargeValues) {
  const ToleranceCase cases[] = {
      {"tolerance grows to 1.0 at 1e6", 1e6, 1e6 + 0.5, 1e-6, true},
      {"absolute near zero", 0, 1e-7, 1e-6, true},
      {"beyond the absolute tolerance", 0, 2e-6, 1e-6, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsEqual(c.a, c.b, c.eps), c.equal) << c.name;
}

TEST(CiTypes, IsZeroIsInclusiveAndTreatsZeroEpsAsOneBillionth) {
  EXPECT_TRUE(IsZero(1e-10, 0));
  EXPECT_TRUE(IsZero(1e-9, 0));
  EXPECT_FALSE(IsZero(2e-9, 0));
}

TEST(CiTypes, DistanceFPointComparesTheSquareWithEpsItself) {
  EXPECT_EQ(DistanceFPoint({0, 0, 0}, {0.5, 0, 0}, 0.3), 0.0);  // 0.25 is not above 0.3
  EXPECT_DOUBLE_EQ(DistanceFPoint({0, 0, 0}, {3, 4, 0}, 1e-9), 5.0);
}

TEST(CiTypes, CircleAndSplinePartsFallBackToDefaultsAndCapAt255) {
  SetNumberOfCircleParts(4);
  EXPECT_EQ(GetNumberOfCircleParts(), 48);
  SetNumberOfCircleParts(1000);
  EXPECT_EQ(GetNumberOfCircleParts(), 255);
  SetNumberOfCircleParts(48);
  SetNumberOfSplineParts(3);
  EXPECT_EQ(GetNumberOfSplineParts(), 24);
}

TEST(CiTypes, CodeConvertersMapOutOfRangeToDefaults) {
  EXPECT_EQ(GetArrowType(21), 0);
  EXPECT_EQ(GetArrowType(255), 255);
  EXPECT_EQ(GetArrowType(20), 20);
  EXPECT_EQ(GetPlotRotation(7), prNoRotation);
  EXPECT_EQ(GetPlotRotation(3), pr90DegreesCW);
  EXPECT_EQ(GetAttributeMode(5), attEnable);
  EXPECT_EQ(ConvertToMeasurePolylineOptions(0x1FF), 0xFF);
  EXPECT_EQ(ConvertToMeasurePolylineOptions(-3), 0);
}

TEST(CiTypes, InsertSpaceAndMakeRightPath) {
  EXPECT_EQ(InsertSpace("ArcDefPoint"), "Arc Def Point");
  EXPECT_EQ(InsertSpace("LineWeight"), "Line Weight");
  EXPECT_EQ(InsertSpace("DIMTXT"), "DIMTXT");
  EXPECT_EQ(InsertSpace(""), "");
  EXPECT_EQ(MakeRightPath(""), "");
  EXPECT_EQ(MakeRightPath("C:\\A"), "C:\\A\\");
  EXPECT_EQ(MakeRightPath("C:\\A\\"), "C:\\A\\");
}

TEST(CiTypes, RecUInt64KeepsHalvesAndWrapsModulo64Bits) {
  TciRecUInt64 v = TciRecUInt64::FromInt32(-1);
  EXPECT_EQ(v.GetHi(), 0u);
  EXPECT_EQ(v.GetLo(), 0xFFFFFFFFu);
  TciRecUInt64 one = TciRecUInt64::FromUInt64(1);
  EXPECT_EQ((v + one).GetAll(), 0x100000000ull);  // carry into the high half
  EXPECT_EQ((TciRecUInt64{} - one).GetAll(), ~0ull);
  EXPECT_EQ((-one).GetAll(), ~0ull);
  EXPECT_TRUE(TciRecUInt64::FromUInt64(0x100000000ull) > TciRecUInt64::FromUInt64(0xFFFFFFFFull));
  EXPECT_EQ((one << 40).GetHi(), 0x100u);
  EXPECT_EQ((TciRecUInt64::FromUInt64(~0ull) >> 63).GetAll(), 1u);
}

TEST(CiTypes, CreatePFPoint2DProcDropsZ) {
  TFPoint* p = CreatePFPoint2DProc(1, 2, 3);
  EXPECT_EQ(p->X, 1);
  EXPECT_EQ(p->Y, 2);
  EXPECT_EQ(p->Z, 0);
  FreeMemAndNil(p);
  EXPECT_EQ(p, nullptr);
}

TEST(CiTypes, DecimalSeparatorRestoresThePreviousOne) {
  char before = GetDecimalSeparator();
  char old = SetDecimalSeparator(',');
  EXPECT_EQ(old, before);
  char during = SetDecimalSeparator('.');
  EXPECT_EQ(during, ',');
  SetDecimalSeparator(old);
  EXPECT_EQ(GetDecimalSeparator(), before);
}

TEST(CiTypes, MakePointFrom3DRoundsTiesToEvenAndLimits) {
  TPoint p = MakePointFrom3D({2.5, -3.5, 0}, false);
  EXPECT_EQ(p.X, 2);
  EXPECT_EQ(p.Y, -4);
  TPoint q = MakePointFrom3D({-3e9, 3e9, 0}, true);
  EXPECT_EQ(q.X, -2147483647);
  EXPECT_EQ(q.Y, 2147483647);
}

// An object whose destructor reports what its owning variable holds.
class Probe : public TObject {
 public:
  Probe(Probe** var, bool* sawNil) : var_(var), saw_nil_(sawNil) {}
  ~Probe() override { *saw_nil_ = (*var_ == nullptr); }
 private:
  Probe** var_;
  bool* saw_nil_;
};

TEST(CiTypes, FreeAndNilClearsTheVariableBeforeDestroying) {
  bool sawNil = false;
  Probe* p = nullptr;
  p = new Probe(&p, &sawNil);
  FreeAndNil(p);
  EXPECT_TRUE(sawNil);
  EXPECT_EQ(p, nullptr);
}

TEST(CiTypes, ClearListOfListWalksFromTheLastItem) {
  static std::vector<int> order;
  order.clear();
  class Tagged : public TObject {
   public:
    explicit Tagged(int t) : t_(t) {}
    ~Tagged() override { order.push_back(t_); }
   private:
    int t_;
  };
  TList* outer = new TList;
  for (int i = 0; i < 2; ++i) {
    auto* inner = new TList;
    inner->Add(new Tagged(i * 10 + 1));
    inner->Add(nullptr);
    inner->Add(new Tagged(i * 10 + 2));
    outer->Add(inner);
  }
  FreeListOfList(outer);
  EXPECT_EQ(outer, nullptr);
  EXPECT_EQ(order, (std::vector<int>{12, 11, 2, 1}));
}

TEST(CiTypes, ClearRecordListKeepsStorageWhenAskedOnlyToReset) {
  TList list;
  list.Add(NewFPoint(1, 2, 3));
  ClearRecordList(&list, false);
  EXPECT_EQ(list.Count(), 0);
  ClearRecordList(nullptr, true);  // a null list is allowed
}

}  // namespace
}  // namespace cadlib
