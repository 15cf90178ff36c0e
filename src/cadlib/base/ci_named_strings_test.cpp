#include "cadlib/base/ci_named_strings.h"

#include <gtest/gtest.h>

#include <vector>

namespace cadlib {
namespace {

TEST(NamedStrings, SortedNameValueList) {
  TciStringListNamed list;
  int b = list.AddNameValue("beta", "2");
  list.AddNameValue("alpha", "1");
  list.AddNameValue("delta", "4");
  EXPECT_EQ(list.AddNameValue("beta", "2"), 1);  // already there
  EXPECT_EQ(b, 0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Get(0), "alpha=1");
  EXPECT_EQ(list.IndexOfName("delta"), 2);
  EXPECT_EQ(list.Value(2), "4");
  EXPECT_EQ(list.IndexOfName("Delta"), -1);  // case-sensitive
  EXPECT_EQ(list.IndexOfName("gamma"), -1);
  int at = -1;
  EXPECT_FALSE(list.FindName("charlie", at));
  EXPECT_EQ(at, 2);  // where it would go
  EXPECT_FALSE(list.FindName("zeta", at));
  EXPECT_EQ(at, 3);
}

// A name that begins another ("A" and "A1", '1' sorting before '=') is
// found by name whatever the values, in whichever order they came.
TEST(NamedStrings, ANameIsFoundBesideALongerOneItBegins) {
  for (bool shortFirst : {true, false}) {
    TciStringListNamed list;
    if (shortFirst) list.AddNameValue("A", "2");
    list.AddNameValue("A1", "1");
    list.AddNameValue("A0", "9");
    list.AddNameValue("B", "0");
    if (!shortFirst) list.AddNameValue("A", "2");
    const int a = list.IndexOfName("A");
    ASSERT_GE(a, 0) << shortFirst;
    EXPECT_EQ(list.Value(a), "2") << shortFirst;
    EXPECT_EQ(list.Value(list.IndexOfName("A1")), "1") << shortFirst;
    EXPECT_EQ(list.Value(list.IndexOfName("A0")), "9") << shortFirst;
    EXPECT_EQ(list.Value(list.IndexOfName("B")), "0") << shortFirst;
    for (int i = 1; i < list.Count(); ++i) EXPECT_LT(list.Name(i - 1), list.Name(i)) << shortFirst;
  }
}

TEST(NamedStrings, RegionStack) {
  std::vector<uintptr_t> deleted;
  {
    TciStackRegions stack([&](uintptr_t h) { deleted.push_back(h); });
    EXPECT_EQ(stack.Pop(), 0u);
    stack.Push(11);
    stack.Push(0);
    EXPECT_EQ(stack.Push(22), 2);
    EXPECT_EQ(stack.Pop(), 22u);  // the caller owns it now
  }
  EXPECT_EQ(deleted, (std::vector<uintptr_t>{11}));  // the zero handle is not deleted
}

}  // namespace
}  // namespace cadlib
