#pragma once

// The libjpeg calls of the JPEG codec, loaded on their first use
// (platform/system_library.h).
#include <cstdio>

#include <jpeglib.h>

#include "platform/system_library.h"

#define QZ_JPEG_CALLS(X)                                                                         \
  X(jpeg_CreateCompress) X(jpeg_CreateDecompress) X(jpeg_destroy_compress)                      \
  X(jpeg_destroy_decompress) X(jpeg_finish_compress) X(jpeg_finish_decompress) X(jpeg_mem_dest) \
  X(jpeg_mem_src) X(jpeg_read_header) X(jpeg_read_scanlines) X(jpeg_set_defaults)              \
  X(jpeg_set_quality) X(jpeg_start_compress) X(jpeg_start_decompress) X(jpeg_std_error)         \
  X(jpeg_write_scanlines)

namespace platform {

struct JpegCalls {
  QZ_JPEG_CALLS(QZ_SYSTEM_CALL_MEMBER)
};

// The calls, or nullptr when libjpeg cannot be loaded.
const JpegCalls* Jpeg();

}  // namespace platform
