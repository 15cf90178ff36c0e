// Feeds arbitrary bytes to the wire-cut post reader. The first byte chooses
// whether the rest is padded or cut to a post's size and given the post's
// magic, so that the value checks behind the size and magic checks are
// reached too; an accepted post is read the way the CUT job reads it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cam/cut/cut_post.h"
#include "cam/nc_words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) bytes.resize((data[0] & 4) ? qz::CutPost::kOldSize : qz::CutPost::kSize, '\0');
  if ((data[0] & 2) && bytes.size() >= 16)
    std::memcpy(bytes.data(), (data[0] & 4) ? qz::CutPost::kOldMagic : qz::CutPost::kMagic, 16);
  qz::CutPost post;
  std::string error;
  if (!post.LoadBytes(bytes, "fuzz", error)) return 0;
  std::size_t total = 0;
  for (int i = 0; i < qz::CutPost::kLines; ++i) total += post.HeaderLine(i).size() + post.FooterLine(i).size();
  for (int i = 0; i < qz::CutPost::kMaterials; ++i) {
    total += post.MaterialName(i).size();
    total += qz::FormatNcNumber(post.WireOffset(i), post.Format()).size();
    total += qz::FormatNcNumber(post.TabLength(i), post.Format()).size();
  }
  total += post.OptionText(1).size() + post.OptionText(2).size() + post.ThreadCode().size() + post.CutCode().size();
  return total == 0 ? 0 : 0;
}
