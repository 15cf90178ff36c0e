#pragma once

// The FreeType calls of the glyph outlines, loaded on their first use
// (platform/system_library.h).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_FONT_FORMATS_H

#include "platform/system_library.h"

#define QZ_FREETYPE_CALLS(X)                                                                \
  X(FT_Done_Face) X(FT_Get_Char_Index) X(FT_Get_Font_Format) X(FT_Get_Sfnt_Table)           \
  X(FT_Init_FreeType) X(FT_Load_Glyph) X(FT_New_Face) X(FT_Outline_Decompose) X(FT_Select_Charmap)

namespace platform {

struct FreeTypeCalls {
  QZ_FREETYPE_CALLS(QZ_SYSTEM_CALL_MEMBER)
};

// The calls, or nullptr when libfreetype cannot be loaded.
const FreeTypeCalls* FreeType();

}  // namespace platform
