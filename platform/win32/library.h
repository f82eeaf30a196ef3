// Shared libraries loaded at run time, by full path only (no search of the library path).
#pragma once

#include <string>

namespace win32 {

struct LibraryObject;
// A loaded library; nullptr means none.
using HMODULE = LibraryObject*;

// Loads the library file at the path (a Linux path); nullptr when it cannot be loaded.
HMODULE LoadLibrary(const std::string& path);
// The address of an exported entry; nullptr when the library lacks it.
void* GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);

} // namespace win32
