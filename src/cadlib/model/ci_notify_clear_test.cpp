#include <gtest/gtest.h>

#include <memory>

#include "cadlib/base/ci_hash_lists.h"
#include "cadlib/model/ci_owned_items.h"

namespace cadlib {
namespace ownedtest {
extern int gFreed;
TObject* NewCountedLayer();
TObject* NewLine();
}  // namespace ownedtest

namespace {

using ownedtest::gFreed;
using ownedtest::NewCountedLayer;
using ownedtest::NewLine;

TEST(NotifyListClear, GroupFormFreesOnlyWhatNobodyHolds) {
  gFreed = 0;
  static int notified = 0;
  notified = 0;
  TciListNotifyEvent count{[](void*, void*, TListNotification a) {
                             if (a != lnAdded) ++notified;
                           },
                           nullptr};
  std::unique_ptr<TListNotify> list(TListNotify::CreateList(count));
  TObject* held = NewCountedLayer();
  TObject* free1 = NewCountedLayer();
  list->Add(held);
  list->Add(free1);
  list->Add(NewLine());
  TciTableItem ref;
  ref.SetItem(held);
  ClearNotifyListGroup(list.get());
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(notified, 3);  // the list's own method ran for each
  EXPECT_EQ(gFreed, 1);
  EXPECT_EQ(list->OnNotify.Code, count.Code);  // put back
  ref.SetItem(nullptr);
  EXPECT_EQ(gFreed, 2);

  list->Add(NewCountedLayer());
  list->Add(NewCountedLayer());
  ClearNotifyList(list.get());  // the plain form frees every item
  EXPECT_EQ(gFreed, 4);
}

}  // namespace
}  // namespace cadlib
