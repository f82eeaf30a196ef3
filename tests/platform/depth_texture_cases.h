// Which textures of depth formats and of the storage-less D3DFMT_NULL a device makes: the same for both
// back ends.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_constants.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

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

// Both back ends make the textures of the cases above and treat a depth texture's level as a depth
// surface; restore sets the device's own depth and target back before the levels go.
inline void CheckDepthTexturesAndTargetsWithoutStorage(IDirect3DDevice9& device,
                                                       const std::function<void()>& restore) {
    for (const TextureCase& c : DepthTextureCases) {
        IDirect3DTexture9* texture = nullptr;
        const HRESULT hr =
            device.CreateTexture(16, 16, c.Levels, c.Usage, c.Format, c.Pool, &texture, nullptr);
        EXPECT_EQ(hr == D3D_OK, c.Made) << c.What;
        EXPECT_EQ(texture != nullptr, c.Made) << c.What;
        SafeRelease(texture);
    }
    // A plain surface holds pixels to read: none without storage.
    IDirect3DSurface9* plain = nullptr;
    EXPECT_EQ(device.CreateOffscreenPlainSurface(16, 16, D3DFMT_NULL, D3DPOOL_SYSTEMMEM, &plain, nullptr),
              D3DERR_INVALIDCALL);
    // A depth texture's level is a depth surface: set as one, copied whole to another of its kind, never
    // to a colour target, a target without storage or a depth with stencil.
    IDirect3DTexture9* textures[4] = {};
    IDirect3DSurface9* levels[4] = {};
    const std::pair<DWORD, D3DFORMAT> made[4] = {{D3DUSAGE_DEPTHSTENCIL, D3DFMT_D32F_LOCKABLE},
                                                 {D3DUSAGE_DEPTHSTENCIL, D3DFMT_D32F_LOCKABLE},
                                                 {D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8},
                                                 {D3DUSAGE_RENDERTARGET, D3DFMT_NULL}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(device.CreateTexture(16, 16, 1, made[i].first, made[i].second, D3DPOOL_DEFAULT,
                                       &textures[i], nullptr),
                  D3D_OK);
        ASSERT_EQ(textures[i]->GetSurfaceLevel(0, &levels[i]), D3D_OK);
    }
    EXPECT_EQ(device.SetDepthStencilSurface(levels[0]), D3D_OK);
    EXPECT_EQ(device.SetRenderTarget(0, levels[3]), D3D_OK);
    EXPECT_EQ(device.StretchRect(levels[0], nullptr, levels[1], nullptr, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(device.StretchRect(levels[0], nullptr, levels[2], nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.StretchRect(levels[0], nullptr, levels[3], nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.StretchRect(levels[3], nullptr, levels[3], nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    restore();
    for (int i = 0; i < 4; ++i) {
        SafeRelease(levels[i]);
        SafeRelease(textures[i]);
    }
}

} // namespace d3d9
