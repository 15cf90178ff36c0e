// Feeds arbitrary bytes to the mill post reader. The first byte chooses
// whether the rest is padded or cut to a post's (or an older post's) size
// and given its magic, so that the checks behind them are reached too; an
// accepted post is read the way the milling commands read it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cam/mill/mill_post.h"
#include "cam/nc_words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) bytes.resize((data[0] & 4) ? qz::MillPost::kHeaderSize + 176 * 3 : qz::MillPost::kSize, '\0');
  if ((data[0] & 2) && bytes.size() >= 16)
    std::memcpy(bytes.data(), (data[0] & 4) ? qz::MillPost::kOldMagic : qz::MillPost::kMagic, 16);
  qz::MillPost post;
  std::string error;
  if (!post.LoadBytes(bytes, "fuzz", error)) return 0;
  std::size_t total = 0;
  for (int i = 0; i < 5; ++i) total += post.ParmC(i).size() + post.ParmD(i).size();
  for (int i = 0; i < qz::MillPost::kMaterials; ++i) total += post.MaterialName(i).size();
  for (int slot = 0; slot < qz::MillPost::kToolCount; ++slot) {
    total += qz::ToolDisplayName(post, slot).size();
    total += qz::FormatNcNumber(post.Dia(slot), post.Format()).size();
  }
  total += qz::FormatNcNumber(post.InitZ(), post.Format()).size();
  return total == 0 ? 0 : 0;
}
