// Which textures of depth formats and of the storage-less D3DFMT_NULL a device makes: the same for both
// back ends.
#pragma once

#include "platform/d3d9/d3d9_constants.h"

namespace d3d9 {

struct TextureCase {
    const char* What;
    DWORD Usage;
    D3DFORMAT Format;
    D3DPOOL Pool;
    UINT Levels;
    bool Made;
};

inline constexpr TextureCase DepthTextureCases[] = {
    {"a 32-bit float depth texture", D3DUSAGE_DEPTHSTENCIL, D3DFMT_D32F_LOCKABLE, D3DPOOL_DEFAULT, 1, true},
    {"a depth texture with stencil", D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT, 1, true},
    {"a depth texture outside the default pool", D3DUSAGE_DEPTHSTENCIL, D3DFMT_D32F_LOCKABLE, D3DPOOL_MANAGED,
     1, false},
    {"a depth texture with a chain of levels", D3DUSAGE_DEPTHSTENCIL, D3DFMT_D32F_LOCKABLE, D3DPOOL_DEFAULT,
     0, false},
    {"a depth format as a colour target", D3DUSAGE_RENDERTARGET, D3DFMT_D32F_LOCKABLE, D3DPOOL_DEFAULT, 1,
     false},
    {"a depth format without the depth usage", 0, D3DFMT_D32F_LOCKABLE, D3DPOOL_MANAGED, 1, false},
    {"a colour format with the depth usage", D3DUSAGE_DEPTHSTENCIL, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, 1,
     false},
    {"both usages", D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_RENDERTARGET, D3DFMT_D32F_LOCKABLE, D3DPOOL_DEFAULT, 1,
     false},
    {"a colour target without storage", D3DUSAGE_RENDERTARGET, D3DFMT_NULL, D3DPOOL_DEFAULT, 1, true},
    {"a texture without storage", 0, D3DFMT_NULL, D3DPOOL_MANAGED, 1, false},
};

} // namespace d3d9
