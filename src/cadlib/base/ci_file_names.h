#pragma once
// Long file and module names. Windows keeps a short 8.3 alias beside a long
// name; Linux has only the one name, so the long name of an entry is its
// name as it stands in its folder, and the look-ups keep their checks: a
// name that matches no entry has no long name (""). Wildcards ("*", "?")
// match as the Windows look-up does: the first entry, in name order
// ignoring case, that matches. A plain name is the entry of exactly that
// name, else one that differs only in the case of ASCII letters (the name
// as it stands on disk). Paths are native (UTF-8) with "/"; a "\" is taken
// as a separator too.
#include <string>

namespace cadlib {

/// The name part of the first entry of the name's folder matching it
/// (files and folders alike); "" when none matches.
std::string GetLongFileName(const std::string& fileName);
/// The long name of the path's last component; "" when not found.
std::string ShortToLongFileName(const std::string& path);
/// The path with every component after the first replaced by its long
/// name; a component that cannot be found gives an empty name there (two
/// separators in a row).
std::string ShortToLongPath(const std::string& path);
/// The name itself, or ShortToLongPath of it when its long name differs,
/// ignoring case, from its name part.
std::string GetLongFileNameIsNeeded(const std::string& fileName);
/// The running program's path (/proc/self/exe; the library is linked into
/// the program, so the module is the program whatever the flag), through
/// GetLongFileNameIsNeeded.
std::string GetLongModuleName(bool useProgram);
/// GetLongModuleName(true).
std::string GetFileName();
/// The program's path, worked out on its own: the long path when the long
/// name differs from the name part, both compared in upper case.
std::string GetApplicationName();

}  // namespace cadlib
