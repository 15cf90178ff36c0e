// Language table lookup and loading (MainWindowState::LoadLanguageFile).
#include "appstate/language_table.h"
#include "appstate/own_texts.h"

#include <fstream>
#include <iterator>

#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "appstate/main_window_state.h"

namespace qz {

namespace {

constexpr const char* kMissingText = "***";

const MainWindowState::tgMessageBuf* FindEntry(const MainWindowState* form, int id) {
  if (!form) return nullptr;
  for (const auto& entry : form->MessageTable)
    if (entry.Id == id) return &entry;
  return nullptr;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Splits at CR LF, a lone CR or a lone LF; the text ends at a NUL byte.
std::vector<std::string_view> SplitLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  if (!platform::FileExists(path)) return false;
  std::ifstream in(platform::ResolvePath(path), std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::string GetLangText(const MainWindowState* form, int id, std::string_view /*fallback*/) {
  const auto* entry = FindEntry(form, id);
  return entry ? entry->Text : std::string(kMissingText);
}

const char* GetLangTextPtr(const MainWindowState* form, int id, std::string_view /*fallback*/) {
  const auto* entry = FindEntry(form, id);
  return entry ? entry->Text.c_str() : kMissingText;
}

std::string GetLangText(int id, std::string_view fallback) {
  return GetLangText(InstalledMainState, id, fallback);
}

std::string OwnLangText(int id, std::string_view utf8) {
  const auto* entry = FindEntry(InstalledMainState, id);
  return entry ? entry->Text : platform::Utf8ToCp932(std::string(utf8));
}

const char* GetLangTextPtr(int id, std::string_view fallback) {
  return GetLangTextPtr(InstalledMainState, id, fallback);
}

void MainWindowState::LoadLanguageFile() {
  const std::string name =
      platform::TIniFile(IniPath).ReadString("CONFIG", "Language", "Japanese.txt");
  // The name comes from the ini file: it may only name a file in "Lang".
  auto path = platform::PathInsideFolder(ProgramFolder + "Lang", name);
  std::string content;
  if (!path || !ReadWholeFile(*path, content)) {
    platform::MessageBox("Language Files Not Found...", TitleText,
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  // The file is read into a table of its own: a bad line leaves the table
  // as it was, whole, and the message names the line.
  std::vector<tgMessageBuf> table;
  int lineNumber = 0;
  for (std::string_view line : SplitLines(content)) {
    ++lineNumber;
    if (line.size() < 7) continue;
    if (line.find("//") != std::string_view::npos) continue;
    int32_t id = 0;
    for (int i = 0; i < 6; ++i) {
      const int digit = HexDigit(line[i]);
      if (digit < 0) {
        platform::MessageBox("Language File Error... Line : " + std::to_string(lineNumber), TitleText,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
      }
      id = id * 16 + digit;
    }
    table.push_back({id, std::string(line.substr(7))});
  }
  MessageTable = std::move(table);
}

}  // namespace qz
