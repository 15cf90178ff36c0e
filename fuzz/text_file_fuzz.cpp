// Feeds arbitrary bytes as a text file to the places that load one: the
// text editor (the editor tab's files), the note memo (Fusen.txt) and string
// lists. Loading never fails on odd bytes, and what is saved again reads
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/binary_stream.h"
#include "platform/std_controls.h"
#include "platform/string_list.h"
#include "platform/text_editor.h"
#include "scratch_folder.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string tmpl = fuzz_support::MakeScratchFolder("qz-text-fuzz");
    return std::string(tmpl) + "/";
  }();
  return folder;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "Fusen.txt";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The note memo: loaded whole, saved whole.
  std::string note;
  if (!platform::LoadFileBytes(path, note) || note != bytes) std::abort();
  platform::Memo memo(nullptr);
  memo.SetAllText(note);
  const std::string shown = memo.AllText();
  if (!platform::SaveFileBytes(path, shown) || Read(path) != shown) std::abort();

  // The editor: what it saves, it loads back unchanged.
  {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  platform::TextEditor editor(nullptr);
  if (!editor.LoadFromFile(path)) std::abort();
  editor.SelectAll();
  if (!editor.SaveToFile(path)) std::abort();
  platform::TextEditor again(nullptr);
  if (!again.LoadFromFile(path)) std::abort();
  if (!again.SaveToFile(path + ".2") || Read(path + ".2") != Read(path)) std::abort();

  platform::StringList list;
  if (!list.LoadFromFile(path)) std::abort();
  (void)list.Count();
  if (!list.SaveToFile(path)) std::abort();
  return 0;
}
