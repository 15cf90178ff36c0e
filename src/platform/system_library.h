#pragma once

// Libraries of the system opened when first used (dlopen by their soname)
// instead of at the process's start: a process that never measures text,
// never reads a JPEG and never inflates a stream (opening a DWG, the
// command-line tools) does not map, relocate and fault in fontconfig,
// FreeType, libjpeg, zlib and what they bring. Where a process already has
// the library (the program's window toolkit needs fontconfig and FreeType),
// the open returns the loaded one.
//
// Each library's calls are a table of function pointers (the *_calls.h
// headers) filled at the first use; a table is given out only when the
// library and every call in it were found, so a caller checks once and then
// calls through it. A library that cannot be loaded is reported as the
// feature's failure (no font, the image not read), never a crash.

namespace platform {

// The handle of the library, opened on the first call (nullptr when it cannot
// be loaded). Handles stay open for the life of the process.
void* OpenSystemLibrary(const char* soname);

// A symbol of an opened library, or nullptr.
void* SystemLibrarySymbol(void* library, const char* name);

}  // namespace platform

// Helpers for the *_calls.h tables: one member per call, typed from the
// library's own declaration, and its look-up by name.
#define QZ_SYSTEM_CALL_MEMBER(name) decltype(&::name) name = nullptr;
#define QZ_SYSTEM_CALL_RESOLVE(name)                                                           \
  if (!(calls.name = reinterpret_cast<decltype(&::name)>(SystemLibrarySymbol(library, #name)))) \
    return false;
