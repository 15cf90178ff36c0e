#pragma once
// Folders that hold SHX shape fonts: collected from the registry entries of
// installed AutoCAD products, of DWG TrueView and of the library vendor's
// resource folder, and kept in the global search path sSHXSearchPaths. This
// platform has no registry of its own: the routines read an IciRegistry the
// caller hands over and, without one, only check the folders they know.
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"

namespace cadlib {

enum TciRegistryAccess : uint8_t { raNone, rax86, rax64 };
enum TciRegistryRoot : uint8_t { rrCurrentUser, rrLocalMachine };

/// Read-only access to a registry.
class IciRegistry {
 public:
  virtual ~IciRegistry() = default;
  /// The sub-key names of `key`; false when the key cannot be opened.
  virtual bool GetKeyNames(TciRegistryRoot root, const std::string& key, TciRegistryAccess access,
                           std::vector<std::string>& names) const = 0;
  /// A string value ("" names the default value); false when missing.
  virtual bool ReadString(TciRegistryRoot root, const std::string& key, const std::string& name,
                          TciRegistryAccess access, std::string& value) const = 0;
};

/// The running Windows version; 0.0 on this platform.
extern int Win32MajorVersion;
extern int Win32MinorVersion;
/// The running Windows version is at least major.minor.
bool CheckWin32Version(int major, int minor);

/// The folder holds at least one "*.shx" entry (any case).
bool IsSHXFolder(const std::string& folder);

/// AutoCAD profiles' "ACAD" support paths that hold SHX files, appended
/// (duplicates kept). True when the list is not empty afterwards.
bool FindAutoCADSHXPaths(TciStringList* list, const IciRegistry* registry = nullptr);
/// Both registry views on Windows 5.1 and later, else the plain one.
bool FindDWGTrueViewSHXPaths(TciStringList* list, const IciRegistry* registry = nullptr);
/// DWG TrueView's "Support" and "Fonts" folders, each added once.
bool FindDWGTrueViewSHXPaths(TciStringList* list, TciRegistryAccess access,
                             const IciRegistry* registry);
/// The vendor's SHX folders (registry list and the application-data folder)
/// not yet listed; true when any of them holds SHX files.
bool FindCISHXPaths(TciStringList* list, const IciRegistry* registry = nullptr);
/// The program's own "Fonts" folder (beside the executable, or in the
/// folder given) when it holds SHX files and is not listed yet.
bool FindProgramSHXPaths(TciStringList* list, const std::string& programFolder = "");
/// The program's folder, then the three searches; true when any gave true.
bool FindSHXPaths(TciStringList* list, const IciRegistry* registry = nullptr);
/// Appends to sSHXSearchPaths, each followed by ";", every folder of the
/// list it does not hold yet (compared ignoring case).
void SetSHXSearchPaths(const TciStringList* list);

}  // namespace cadlib
