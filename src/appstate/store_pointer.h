#pragma once
// StorePointer: the shell's handle on a state store that lower layers read
// through its base class. The shell writes `MainForm = &form;` and reads
// `MainForm->BuildWindow()` as before; the assignment fills the base-class
// slot that appstate's readers (MainState(), Settings()) look at, so both
// sides always see the same store.
namespace qz {

template <class T, class Base, Base*& Slot>
class StorePointer {
 public:
  constexpr StorePointer() = default;
  StorePointer(const StorePointer&) = delete;
  StorePointer& operator=(const StorePointer&) = delete;

  StorePointer& operator=(T* store) {
    Slot = store;
    return *this;
  }
  // Only this handle fills the slot, so the store in it is always a T.
  T* get() const { return static_cast<T*>(Slot); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
};

}  // namespace qz
