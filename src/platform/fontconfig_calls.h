#pragma once

// The fontconfig calls of the font look-ups, loaded on their first use
// (platform/system_library.h).
#include <fontconfig/fontconfig.h>

#include "platform/system_library.h"

#define QZ_FONTCONFIG_CALLS(X)                                                                  \
  X(FcConfigAppFontAddFile) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontList)          \
  X(FcFontMatch) X(FcFontSetDestroy) X(FcLangSetHasLang) X(FcObjectSetBuild) X(FcObjectSetDestroy) \
  X(FcPatternAddBool) X(FcPatternAddString) X(FcPatternCreate) X(FcPatternDestroy)               \
  X(FcPatternGetBool) X(FcPatternGetInteger) X(FcPatternGetLangSet) X(FcPatternGetString)

namespace platform {

struct FontconfigCalls {
  QZ_FONTCONFIG_CALLS(QZ_SYSTEM_CALL_MEMBER)
};

// The calls, or nullptr when libfontconfig cannot be loaded.
const FontconfigCalls* Fontconfig();

}  // namespace platform
