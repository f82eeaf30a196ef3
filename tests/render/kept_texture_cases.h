// Textures that keep their pixel data (TEXTURE_KEEP_DATA) hold no copy of it in memory once uploaded:
// the device texture holds it, and gives it back when the texture is released without being freed, so
// that a group reload (and, on the recording device, a reset) uploads the same bytes again. The same
// cases for both devices.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "render/image_readers.h"
#include "render/render_device.h"
#include "render/textures.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct KeptTextureCase {
    const char* What;
    const char* File;
    uint32_t Flags;
};

inline const KeptTextureCase KeptTextureCases[] = {
    {"a 32-bit picture narrower than its texture", "Narrow.tga", TEXTURE_KEEP_DATA | TEXTURE_NO_MIPMAPS},
    {"a 32-bit picture with generated mip levels", "Mipped.tga", TEXTURE_KEEP_DATA},
    {"a grey picture (one byte a texel)", "Grey.tga", TEXTURE_KEEP_DATA | TEXTURE_NO_MIPMAPS},
    {"DXT1 blocks with nine levels", "Ground.dds", TEXTURE_KEEP_DATA},
    {"DXT5 blocks of a picture with fewer block rows than its texture", "Frame.dds",
     TEXTURE_KEEP_DATA | TEXTURE_NO_MIPMAPS},
};

// Writes the cases' files into the folder.
inline void WriteKeptTextureFiles(TempDir& dir) {
    auto tga = [&](const std::string& name, int32_t width, int32_t height, uint8_t type, uint8_t depth) {
        TgaFixture picture;
        picture.Type = type;
        picture.Width = width;
        picture.Height = height;
        picture.Depth = depth;
        picture.Pixels.resize(static_cast<size_t>(width * height * depth / 8));
        for (size_t i = 0; i < picture.Pixels.size(); ++i)
            picture.Pixels[i] = static_cast<uint8_t>(i * 7 + 1);
        dir.Write(name, WriteTga(picture));
    };
    tga("Narrow.tga", 5, 3, 2, 32);
    tga("Mipped.tga", 4, 4, 2, 32);
    tga("Grey.tga", 3, 3, 3, 8);
    dir.Write("Ground.dds", WriteDds(256, 256, 9, d3d9::D3DFMT_DXT1));
    dir.Write("Frame.dds", WriteDds(24, 12, 1, d3d9::D3DFMT_DXT5));
}

// Every byte of every level of the device texture, as a lock of the whole level gives them.
inline std::vector<std::vector<uint8_t>> DeviceLevelBytes(const T3D_Texture& texture) {
    std::vector<std::vector<uint8_t>> levels;
    if (!texture.Texture)
        return levels;
    for (d3d9::UINT level = 0; level < texture.Texture->GetLevelCount(); ++level) {
        d3d9::D3DSURFACE_DESC desc{};
        EXPECT_EQ(texture.Texture->GetLevelDesc(level, &desc), d3d9::D3D_OK);
        const bool blocks = IsBlockFormat(texture.Format);
        const size_t rows = blocks ? (desc.Height + 3) / 4 : desc.Height;
        d3d9::D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture.Texture->LockRect(level, &locked, nullptr, d3d9::D3DLOCK_READONLY), d3d9::D3D_OK);
        const auto* bytes = static_cast<const uint8_t*>(locked.pBits);
        levels.emplace_back(bytes, bytes + rows * static_cast<size_t>(locked.Pitch));
        texture.Texture->UnlockRect(level);
    }
    return levels;
}

// Loads each case in its own group, then checks after the upload, after a release and reload of the
// group, and after what reloadAll does to every texture (nothing when empty).
inline void CheckKeptTexturesComeBack(T3D_Render& render, TempDir& dir,
                                      const std::function<void()>& reloadAll = {}) {
    WriteKeptTextureFiles(dir);
    struct Loaded {
        const KeptTextureCase* Case;
        int32_t Index;
        uint32_t Group;
        std::vector<std::vector<uint8_t>> Bytes;
    };
    std::vector<Loaded> loaded;
    uint32_t group = 1;
    for (const KeptTextureCase& c : KeptTextureCases) {
        render.SetTextureDefaults(c.Flags, group);
        const int32_t index = render.Texture_Load(dir.Folder() + c.File);
        render.SetTextureDefaults(0, 0);
        const T3D_Texture& texture = *render.Textures.Get(index);
        EXPECT_TRUE(texture.Levels.empty()) << c.What << ": no copy of the pixels after the upload";
        loaded.push_back({&c, index, group, DeviceLevelBytes(texture)});
        ASSERT_FALSE(loaded.back().Bytes.empty()) << c.What;
        group *= 2;
    }
    auto check = [&](const std::string& after) {
        for (const Loaded& l : loaded) {
            const T3D_Texture& texture = *render.Textures.Get(l.Index);
            EXPECT_EQ(texture.State, RESOURCE_CREATED) << l.Case->What << after;
            EXPECT_TRUE(texture.Levels.empty()) << l.Case->What << after;
            EXPECT_EQ(DeviceLevelBytes(texture), l.Bytes) << l.Case->What << after;
        }
    };
    for (const Loaded& l : loaded) {
        render.Texture_DeleteGroup(l.Group, false);
        EXPECT_EQ(render.Textures.Get(l.Index)->State, RESOURCE_RELEASED) << l.Case->What;
        render.Texture_ReloadGroup(l.Group);
    }
    check(", released and reloaded");
    for (const Loaded& l : loaded) {
        render.Texture_DeleteGroup(l.Group, false);
        render.Texture_ReloadGroup(l.Group);
    }
    check(", released and reloaded twice");
    if (reloadAll) {
        reloadAll();
        check(", after the device's reset");
    }
}
