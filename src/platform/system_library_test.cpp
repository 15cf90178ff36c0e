#include "platform/system_library.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/fontconfig_calls.h"
#include "platform/freetype_calls.h"
#include "platform/jpeg_calls.h"
#include "platform/zlib_calls.h"

namespace platform {
namespace {

TEST(SystemLibrary, AMissingLibraryOrCallIsNoHandleNorAddress) {
  EXPECT_EQ(OpenSystemLibrary("libqz-no-such-library.so.0"), nullptr);
  EXPECT_EQ(OpenSystemLibrary(""), nullptr);
  EXPECT_EQ(OpenSystemLibrary(nullptr), nullptr);
  void* libc = OpenSystemLibrary("libc.so.6");
  ASSERT_NE(libc, nullptr);
  EXPECT_NE(SystemLibrarySymbol(libc, "strlen"), nullptr);
  EXPECT_EQ(SystemLibrarySymbol(libc, "qz_no_such_call"), nullptr);
  EXPECT_EQ(SystemLibrarySymbol(nullptr, "strlen"), nullptr);
}

TEST(SystemLibrary, EachTableIsWholeAndCallsTheLibrary) {
  const ZlibCalls* z = Zlib();
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(Zlib(), z);  // loaded once
  // The CRC-32 check value of the standard (ISO 3309): "123456789".
  const char* digits = "123456789";
  EXPECT_EQ(z->crc32(0, reinterpret_cast<const Bytef*>(digits), 9), 0xCBF43926u);

  const FontconfigCalls* fc = Fontconfig();
  ASSERT_NE(fc, nullptr);
  FcPattern* pattern = fc->FcPatternCreate();
  ASSERT_NE(pattern, nullptr);
  EXPECT_TRUE(fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Qz")));
  FcChar8* family = nullptr;
  ASSERT_EQ(fc->FcPatternGetString(pattern, FC_FAMILY, 0, &family), FcResultMatch);
  EXPECT_STREQ(reinterpret_cast<const char*>(family), "Qz");
  fc->FcPatternDestroy(pattern);

  // FreeType's calls are made by the glyph outlines' tests.
  EXPECT_NE(FreeType(), nullptr);

  const JpegCalls* j = Jpeg();
  ASSERT_NE(j, nullptr);
  jpeg_error_mgr err{};
  EXPECT_EQ(j->jpeg_std_error(&err), &err);
  EXPECT_NE(err.error_exit, nullptr);
}

}  // namespace
}  // namespace platform
