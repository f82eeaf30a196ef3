#include "platform/win32/library.h"

#include <dlfcn.h>

namespace win32 {

HMODULE LoadLibrary(const std::string& path) {
    // Only a path with a folder part is loaded as given; a bare name would search the library path.
    if (path.find('/') == std::string::npos)
        return nullptr;
    return static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr || name == nullptr)
        return nullptr;
    return dlsym(module, name);
}

bool FreeLibrary(HMODULE module) {
    return module != nullptr && dlclose(module) == 0;
}

} // namespace win32
