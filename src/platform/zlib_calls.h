#pragma once

// The zlib calls of the DWF readers (zip members, W2D streams), loaded on
// their first use (platform/system_library.h).
#include <zlib.h>

#include "platform/system_library.h"

#define QZ_ZLIB_CALLS(X)                                                                  \
  X(compress2) X(compressBound) X(crc32) X(inflate) X(inflateEnd) X(inflateInit2_)        \
  X(inflateInit_) X(inflateSetDictionary)

namespace platform {

struct ZlibCalls {
  QZ_ZLIB_CALLS(QZ_SYSTEM_CALL_MEMBER)
};

// The calls, or nullptr when zlib cannot be loaded.
const ZlibCalls* Zlib();

}  // namespace platform
