#pragma once
// The texts of a drawing file as the program shows them: the bytes of the
// page they are stored in (the page $DWGCODEPAGE names, UTF-8 from 2007
// on), their "\U+XXXX" and "\M+NHHLL" escapes decoded. Both readers of DXF
// files (the CAD library's import and the CAD panel's) and the DWG import
// take their texts through here, so a fix to how texts read is made once.
#include <string>
#include <string_view>

#include "cadlib/base/ci_code_pages.h"

namespace cadlib {

/// The page that stands for UTF-8 (the texts of 2007 and later).
constexpr int cnstUtf8CodePage = 65001;

/// A text or name stored in `codePage` (0: the system page; 65001: UTF-8)
/// in `page`, escapes decoded, "?" for a character `page` lacks (the
/// diameter signs U+2205, U+2300 and U+00D8, which page 932 lacks, as the Greek phi). A text
/// without escapes already in `page` (or plain ASCII) comes back as it is,
/// and so does one whose bytes do not decode in their page.
std::string DxfTextToPage(std::string_view text, int codePage, int page = cnstSystemCodePage);

/// The same text in UTF-8 with its escapes kept (the MTEXT parser reads
/// them itself); as it is when its bytes do not decode.
std::string DxfTextToUtf8(std::string_view text, int codePage);

}  // namespace cadlib
