#pragma once
// dynamic_cast for the hot walks over the drawing's entities. A plain
// dynamic_cast climbs the class tree of the object and compares type names
// at each step; a drawing of tens of thousands of entities pays that many
// times over for the same few classes. FastCast answers as dynamic_cast does
// and keeps each answer per most-derived class (the step from the pointer
// to the wanted class, or "not one"), so that class is asked once.
//
// It needs what the library's classes give: the source class a single base
// of every object the pointer reaches (no class holding it twice), so the
// step is the same for every object of one class.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeinfo>

namespace cadlib {

template <class T, class U>
T* FastCast(U* p) {
  static_assert(std::is_polymorphic_v<U>, "FastCast needs a class with a virtual table");
  constexpr std::ptrdiff_t kNone = std::numeric_limits<std::ptrdiff_t>::min();
  struct TEntry {
    const std::type_info* Type = nullptr;
    std::ptrdiff_t Step = kNone;
  };
  constexpr std::size_t kSlots = 32;
  // Per thread: readers on several threads never share an entry.
  thread_local TEntry cache[kSlots];
  if (!p) return nullptr;
  const std::type_info* type = &typeid(*p);
  TEntry& e = cache[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots];
  if (e.Type != type) {
    T* r = dynamic_cast<T*>(p);
    e.Type = type;
    e.Step = r ? reinterpret_cast<const char*>(r) - reinterpret_cast<const char*>(p) : kNone;
    return r;
  }
  // (A const source gives a const answer: dynamic_cast above holds to it.)
  return e.Step == kNone ? nullptr
                         : reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(p)) + e.Step);
}

}  // namespace cadlib
