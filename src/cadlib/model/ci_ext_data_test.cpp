#include "cadlib/model/ci_ext_data.h"

#include <gtest/gtest.h>

namespace cadlib {
namespace {

TEST(ExtendedData, EmptyListDefaults) {
  TciCADExtendedData d;
  EXPECT_EQ(d.GetDataCount(), 0);
  EXPECT_EQ(d.GetDataCode(0), -1);
  EXPECT_EQ(d.IndexOfCode(1000), -1);
  int idx = 7;
  EXPECT_FALSE(d.HasCode(1000, &idx));
  EXPECT_EQ(idx, 7);
  EXPECT_EQ(d.GetDataInt(0), 0);
  EXPECT_EQ(d.GetDataString(0), "");
  EXPECT_EQ(d.GetDataBinary(0), nullptr);
  TFPoint p{1, 1, 1};
  d.GetDataPoint(0, p);
  EXPECT_EQ(p.X, 0);
  d.SetDataInt(0, 5);  // nothing to set
  d.Delete(0);
  EXPECT_EQ(d.AddListPoints(10, 11, {}), -1);
  EXPECT_EQ(d.GetDataCount(), 0);
}

TEST(ExtendedData, RecordsOfEveryKind) {
  TciCADExtendedData d;
  TObject obj;
  EXPECT_EQ(d.AddString(1000, std::string(300, 'x'), 1000), 0);
  d.AddString(1000, "", 1000);
  d.AddInt16(1070, -3, 1070);
  d.AddInt(1071, 70000, 1071);
  d.AddInt64(1005, int64_t(1) << 40, 1005);
  d.AddDouble(1040, 2.5, 1040);
  d.AddPoint(1010, {1, 2, 3}, 1010);
  const uint8_t bytes[] = {9, 8, 7};
  d.AddBinary(1004, 3, bytes, 1004);
  d.AddObject(330, &obj, 1005);
  EXPECT_EQ(d.GetDataString(0), std::string(250, 'x'));
  EXPECT_EQ(d.GetDataType(1), edtString);
  EXPECT_EQ(d.GetDataString(1), "");
  EXPECT_EQ(d.GetDataInt16(2), -3);
  EXPECT_EQ(d.GetDataInt(3), 70000);
  EXPECT_EQ(d.GetDataInt64(4), int64_t(1) << 40);
  EXPECT_EQ(d.GetDataDouble(5), 2.5);
  TFPoint p;
  d.GetDataPoint(6, p);
  EXPECT_EQ(p.Z, 3);
  ASSERT_NE(d.GetDataBinary(7), nullptr);
  EXPECT_EQ(d.GetDataBinary(7)[0], 3);
  EXPECT_EQ(d.GetDataBinary(7)[3], 7);
  EXPECT_EQ(d.GetDataObject(8), &obj);
  EXPECT_EQ(d.GetGroupCode(3), 1071);
  EXPECT_EQ(d.IndexOfCode(1040), 5);

  d.SetUseCode(true);  // indexes are data codes now
  EXPECT_EQ(d.GetDataDouble(1040), 2.5);
  d.SetDataDouble(1040, 4);
  d.SetUseCode(false);
  EXPECT_EQ(d.GetDataDouble(5), 4);

  TciCADExtendedData copy;
  copy.AssignData(d);
  ASSERT_EQ(copy.GetDataCount(), d.GetDataCount());
  ASSERT_NE(copy.GetDataBinary(7), nullptr);
  EXPECT_EQ(copy.GetDataBinary(7)[2], 8);
  EXPECT_EQ(copy.GetGroupCode(7), 1004);
  EXPECT_EQ(copy.GetDataString(0), std::string(250, 'x'));
  EXPECT_EQ(copy.GetDataObject(8), &obj);

  TciCADExtendedData pts;
  pts.AddPoint2D(1010, {1, 2}, 1010);
  pts.ChangeType(0, edtF3DPoint);
  EXPECT_EQ(pts.GetDataType(0), edtF3DPoint);
  EXPECT_EQ(pts.GetDataCode(0), 1010);
  pts.SetDataPoint(0, {4, 5, 6});
  pts.GetDataPoint(0, p);
  EXPECT_EQ(p.Y, 5);
  EXPECT_EQ(p.Z, 6);
  pts.Delete(0);
  EXPECT_EQ(pts.GetDataCount(), 0);
  EXPECT_EQ(pts.AddInt(90, 1, 1071), 0);  // a new record list
  EXPECT_EQ(pts.AddListPoints(91, 10, {{1, 1, 0}, {2, 2, 0}}), 1);
  EXPECT_EQ(pts.GetDataCount(), 4);
  EXPECT_EQ(pts.GetDataInt(1), 2);
}

TEST(ExtendedData, SortedListAndTypeByCode) {
  TciCADExtendedData d;
  d.SetSorted(true);
  d.AddInt(30, 1, 1071);
  d.AddInt(10, 2, 1071);
  d.AddInt(20, 3, 1071);
  d.AddInt(10, 4, 1071);
  EXPECT_EQ(d.GetDataCode(0), 10);
  EXPECT_EQ(d.GetDataCode(3), 30);
  EXPECT_EQ(d.IndexOfCode(10), 0);
  EXPECT_EQ(d.IndexOfCode(20), 2);

  struct C { int code; TciExtDataType type; } cases[] = {
      {1071, edtInt}, {1004, edtString}, {80, edtUndefined}, {5, edtInt64}, {10, edtF3DPoint},
      {40, edtDouble}, {70, edtInt16}, {290, edtByte}, {-1, edtUndefined}, {330, edtInt64},
      {1070, edtInt16}, {999, edtString}};
  for (const C& c : cases) EXPECT_EQ(TciCADExtendedData::GetTypeByCode(c.code), c.type) << c.code;

  TciBTIExtendedData bti;
  EXPECT_EQ(bti.GetDataCount(), 19);
  bti.SetxIntArray(1, 5);
  bti.SetxDoubleArray(10, 1.5);
  EXPECT_EQ(bti.GetDataCode(7), 91);
  EXPECT_EQ(bti.GetDataInt(7), 5);
  EXPECT_EQ(bti.GetxDoubleArray(10), 1.5);
  EXPECT_EQ(bti.GetDataCode(2), 284);
}

}  // namespace
}  // namespace cadlib
