#pragma once
// iconv descriptors kept open per thread, one per pair of encodings: opening
// one loads the conversion module (a shared library) and closing it unloads
// it again, which costs far more than converting a short text.
#include <iconv.h>

#include <map>
#include <string>
#include <utility>

namespace platform {

/// A descriptor for `from` -> `to` in its initial state, owned by the
/// calling thread's cache (never closed by the caller); (iconv_t)-1 when
/// iconv has no such conversion.
inline iconv_t CachedIconv(const char* to, const char* from) {
  struct TCache {
    std::map<std::pair<std::string, std::string>, iconv_t> open;
    ~TCache() {
      for (auto& [key, cd] : open)
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
  };
  thread_local TCache cache;
  auto [it, added] = cache.open.try_emplace({to, from}, reinterpret_cast<iconv_t>(-1));
  if (added) it->second = iconv_open(to, from);
  if (it->second != reinterpret_cast<iconv_t>(-1)) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
  return it->second;
}

}  // namespace platform
