#include "platform/system_library.h"

#include <dlfcn.h>

namespace platform {

void* OpenSystemLibrary(const char* soname) {
  if (!soname || !*soname) return nullptr;
  // RTLD_LOCAL: the library's symbols are reached through our tables only,
  // never bound to other objects by name.
  return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

void* SystemLibrarySymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

}  // namespace platform

// The tables. Each library's soname comes from the build (the one the
// headers were found beside).
#include "platform/fontconfig_calls.h"
#include "platform/freetype_calls.h"
#include "platform/jpeg_calls.h"
#include "platform/zlib_calls.h"

namespace platform {

namespace {

// Fills `calls` from the library; false when it or any call is missing.
template <class Calls, class Resolve>
const Calls* LoadCalls(const char* soname, Resolve resolve) {
  static Calls calls;
  void* library = OpenSystemLibrary(soname);
  if (!library || !resolve(library, calls)) return nullptr;
  return &calls;
}

}  // namespace

const FontconfigCalls* Fontconfig() {
  static const FontconfigCalls* const calls =
      LoadCalls<FontconfigCalls>(QZ_SONAME_FONTCONFIG, [](void* library, FontconfigCalls& calls) {
        QZ_FONTCONFIG_CALLS(QZ_SYSTEM_CALL_RESOLVE)
        return true;
      });
  return calls;
}

const FreeTypeCalls* FreeType() {
  static const FreeTypeCalls* const calls =
      LoadCalls<FreeTypeCalls>(QZ_SONAME_FREETYPE, [](void* library, FreeTypeCalls& calls) {
        QZ_FREETYPE_CALLS(QZ_SYSTEM_CALL_RESOLVE)
        return true;
      });
  return calls;
}

const JpegCalls* Jpeg() {
  static const JpegCalls* const calls =
      LoadCalls<JpegCalls>(QZ_SONAME_JPEG, [](void* library, JpegCalls& calls) {
        QZ_JPEG_CALLS(QZ_SYSTEM_CALL_RESOLVE)
        return true;
      });
  return calls;
}

const ZlibCalls* Zlib() {
  static const ZlibCalls* const calls =
      LoadCalls<ZlibCalls>(QZ_SONAME_ZLIB, [](void* library, ZlibCalls& calls) {
        QZ_ZLIB_CALLS(QZ_SYSTEM_CALL_RESOLVE)
        return true;
      });
  return calls;
}

}  // namespace platform
