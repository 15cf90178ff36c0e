// Clearing notifying lists that own what they hold (kept apart from the
// model: the list header and the model's headers do not mix).
#include "cadlib/base/ci_hash_lists.h"
#include "cadlib/model/ci_owned_items.h"

namespace cadlib {

namespace {

class TListNotifyClearWrapper {
 public:
  TListNotifyClearWrapper(TListNotify* list, bool group) : list_(list), group_(group) {
    saved_ = list->OnNotify;
    list->OnNotify = {&TListNotifyClearWrapper::Notify, this};
  }
  ~TListNotifyClearWrapper() { list_->OnNotify = saved_; }
  TListNotifyClearWrapper(const TListNotifyClearWrapper&) = delete;
  TListNotifyClearWrapper& operator=(const TListNotifyClearWrapper&) = delete;

 private:
  static void Notify(void* self, void* ptr, TListNotification action) {
    auto* w = static_cast<TListNotifyClearWrapper*>(self);
    if (w->saved_.Code) w->saved_.Code(w->saved_.Data, ptr, action);
    if (action == lnAdded) return;
    auto* obj = static_cast<TObject*>(ptr);
    if (!w->group_) {
      delete obj;
      return;
    }
    FreeUnheldObject(obj);
  }
  TListNotify* list_;
  bool group_;
  TciListNotifyEvent saved_;
};

}  // namespace

void ClearNotifyList(TListNotify* list) {
  if (!list) return;
  TListNotifyClearWrapper w(list, false);
  list->Clear();
}

void ClearNotifyListGroup(TListNotify* list) {
  if (!list) return;
  TListNotifyClearWrapper w(list, true);
  list->Clear();
}

}  // namespace cadlib
