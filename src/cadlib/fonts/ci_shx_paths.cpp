#include "cadlib/fonts/ci_shx_paths.h"

#include <algorithm>

#include "cadlib/base/ci_names.h"
#include "platform/paths.h"
#include "platform/special_folders.h"

namespace cadlib {

int Win32MajorVersion = 0;
int Win32MinorVersion = 0;

namespace {
const char kAutoCAD[] = "Software\\Autodesk\\AutoCAD";
const char kTrueView[] = "Software\\Autodesk\\DWG TrueView";
const char kVendor[] = "Software\\ZiziDavo\\Resources\\SHX";

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

/// The string list's look-up: ASCII case ignored.
int IndexOfText(const TciStringList* list, const std::string& s) {
  const std::string key = Lower(s);
  for (int i = 0; i < list->Count(); ++i)
    if (Lower(list->Get(i)) == key) return i;
  return -1;
}

/// The folders of a ";"-separated list; a trailing ";" adds no empty folder.
std::vector<std::string> SplitFolders(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t p = text.find(';', start);
    if (p == std::string::npos) p = text.size();
    if (p > start) out.push_back(text.substr(start, p - start));
    start = p + 1;
  }
  return out;
}

std::vector<std::string> Keys(const IciRegistry* reg, TciRegistryRoot root, const std::string& key,
                              TciRegistryAccess access) {
  std::vector<std::string> names;
  if (!reg || !reg->GetKeyNames(root, key, access, names)) names.clear();
  return names;
}

std::string Value(const IciRegistry* reg, TciRegistryRoot root, const std::string& key,
                  const std::string& name, TciRegistryAccess access) {
  std::string v;
  if (!reg || !reg->ReadString(root, key, name, access, v)) v.clear();
  return v;
}
}  // namespace

bool CheckWin32Version(int major, int minor) {
  return Win32MajorVersion > major || (Win32MajorVersion == major && Win32MinorVersion >= minor);
}

bool IsSHXFolder(const std::string& folder) {
  if (folder.empty()) return false;
  return !platform::FindFiles(AddLastSlash(folder, "\\") + "*.shx").empty();
}

bool FindAutoCADSHXPaths(TciStringList* list, const IciRegistry* registry) {
  if (!list) return false;
  for (const std::string& release : Keys(registry, rrCurrentUser, kAutoCAD, raNone)) {
    const std::string releaseKey = std::string(kAutoCAD) + "\\" + release;
    for (const std::string& product : Keys(registry, rrCurrentUser, releaseKey, raNone)) {
      const std::string profilesKey = releaseKey + "\\" + product + "\\Profiles";
      for (const std::string& profile : Keys(registry, rrCurrentUser, profilesKey, raNone)) {
        std::string acad = Value(registry, rrCurrentUser, profilesKey + "\\" + profile + "\\General", "ACAD", raNone);
        for (const std::string& folder : SplitFolders(acad))
          if (IsSHXFolder(folder)) list->Add(folder);
      }
    }
  }
  return list->Count() > 0;
}

bool FindDWGTrueViewSHXPaths(TciStringList* list, const IciRegistry* registry) {
  if (CheckWin32Version(5, 1)) {
    bool a = FindDWGTrueViewSHXPaths(list, rax86, registry);
    bool b = FindDWGTrueViewSHXPaths(list, rax64, registry);
    return a || b;
  }
  return FindDWGTrueViewSHXPaths(list, raNone, registry);
}

bool FindDWGTrueViewSHXPaths(TciStringList* list, TciRegistryAccess access, const IciRegistry* registry) {
  if (!list) return false;
  auto addFolder = [&](const std::string& value, const char* tail) {
    if (value.empty()) return;
    std::string folder = AddLastSlash(value, "\\") + tail;
    if (IsSHXFolder(folder) && IndexOfText(list, folder) == -1) list->Add(folder);
  };
  for (const std::string& release : Keys(registry, rrCurrentUser, kTrueView, access)) {
    const std::string releaseKey = std::string(kTrueView) + "\\" + release;
    for (const std::string& product : Keys(registry, rrCurrentUser, releaseKey, access)) {
      if (Upper(product).rfind("DWGVIEWR", 0) != 0) continue;
      const std::string key = releaseKey + "\\" + product;
      addFolder(Value(registry, rrCurrentUser, key, "RoamableRootFolder", access), "Support");
      addFolder(Value(registry, rrLocalMachine, key, "Location", access), "Fonts");
    }
  }
  return list->Count() > 0;
}

bool FindCISHXPaths(TciStringList* list, const IciRegistry* registry) {
  if (!list) return false;
  std::vector<std::string> candidates = SplitFolders(Value(registry, rrCurrentUser, kVendor, "", raNone));
  const std::string appData = platform::SpecialFolderPath(platform::SpecialFolder::kAppData);
  if (!appData.empty()) candidates.push_back(appData + "Zizi Davo" + "\\" + "Resources\\SHX");
  // A sorted list without duplicates, as the candidates are gathered.
  std::sort(candidates.begin(), candidates.end(),
            [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  candidates.erase(std::unique(candidates.begin(), candidates.end(),
                               [](const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }),
                   candidates.end());
  bool any = false;
  for (const std::string& folder : candidates) {
    if (IndexOfText(list, folder) >= 0 || !IsSHXFolder(folder)) continue;
    list->Add(folder);
    any = true;
  }
  return any;
}

bool FindProgramSHXPaths(TciStringList* list, const std::string& programFolder) {
  if (!list) return false;
  const std::string folder =
      platform::JoinPath(programFolder.empty() ? platform::ExecutableFolder() : programFolder, "Fonts");
  if (IndexOfText(list, folder) >= 0 || !IsSHXFolder(folder)) return false;
  list->Add(folder);
  return true;
}

bool FindSHXPaths(TciStringList* list, const IciRegistry* registry) {
  // The fonts shipped with the program come first.
  bool p = FindProgramSHXPaths(list);
  bool a = FindCISHXPaths(list, registry) || p;
  bool b = FindAutoCADSHXPaths(list, registry);
  bool c = FindDWGTrueViewSHXPaths(list, registry);
  return a || b || c;
}

void SetSHXSearchPaths(const TciStringList* list) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    const std::string& folder = list->Get(i);
    std::string path = Lower(sSHXSearchPaths);
    if (!path.empty() && path.back() != ';') path += ';';
    if (path.find(Lower(folder) + ";") != std::string::npos) continue;
    // A path that does not end with ";" gets one first, so that two folders
    // never run together.
    if (!sSHXSearchPaths.empty() && sSHXSearchPaths.back() != ';') sSHXSearchPaths += ';';
    sSHXSearchPaths += folder + ";";
  }
}

}  // namespace cadlib
