// The one seam through which the content loaders make pictures and meshes: the content database sits
// below the renderer, so the renderer's procedures are installed here (game/shell/render_content_graphics.h);
// tests install a recording fake and the content dump a printer. The loaders call it on the loading thread
// only.
//
// Indices are the renderer's table indices, -1 meaning none. Paths are game paths with backslashes.
#pragma once

#include "engine/math_vector.h"

#include <cstdint>
#include <string>
#include <vector>

// The renderer's vertex formats and tangent modes that the content database's loaders ask AddMesh and
// LoadMesh for. The seam carries the renderer's numbers, which the content database cannot include; the
// installer checks that these are the same.
enum class TContentMeshFormat : int32_t {
    Skinned = 5,
};
enum class TContentTangentMode : uint8_t {
    Radial = 2, // radial frames, by the format of the mesh
};

// The procedures; each entry's default is inert: it makes nothing and answers "none" (-1, an empty
// list).
struct TContentGraphics {
    // The renderer's texture defaults for the textures made until the next call (flags, group).
    void (*SetTextureDefaults)(uint32_t flags, uint32_t group) = [](uint32_t, uint32_t) {};
    // A sprite showing the image file, with slotFlag in its first texture slot's flag byte; the renderer's
    // never fails (a missing image falls back to the interface's "Unknown.tga").
    int32_t (*NewImageSprite)(const std::string& file, uint8_t slotFlag) = [](const std::string&, uint8_t) {
        return -1;
    };
    // A copy of a sprite (state, quads, size, texture slots, shaders).
    int32_t (*CloneSprite)(int32_t sprite) = [](int32_t) { return -1; };
    void (*SetSpriteSize)(int32_t sprite, float width, float height) = [](int32_t, float, float) {};
    void (*SetSpritePosition)(int32_t sprite, float x, float y) = [](int32_t, float, float) {};
    // Anisotropic texture filtering of the sprite's textures (sprite render state, mask 0x300, value 2).
    void (*SetSpriteAnisotropic)(int32_t sprite) = [](int32_t) {};
    // A new empty mesh of the vertex format under the name.
    int32_t (*AddMesh)(int32_t vertexFormat, const std::string& name) = [](int32_t, const std::string&) {
        return -1;
    };
    // The names of the meshes in a mesh file, in file order; empty when the file cannot be read.
    std::vector<std::string> (*MeshNames)(const std::string& file) = [](const std::string&) {
        return std::vector<std::string>{};
    };
    // The texture file names of one mesh of a mesh file, by texture slot from 0 (empty names included).
    std::vector<std::string> (*MeshTextureFiles)(const std::string& file, const std::string& meshName) =
        [](const std::string&, const std::string&) { return std::vector<std::string>{}; };
    // Loads the named mesh of the file into the mesh, making tangent frames as the renderer's tangent
    // mode says.
    void (*LoadMesh)(int32_t mesh, const std::string& file, const std::string& meshName,
                     uint8_t tangentMode) = [](int32_t, const std::string&, const std::string&, uint8_t) {};
    // The positions of a loaded mesh's vertices, in the mesh's own space and vertex order; empty when the
    // mesh keeps no vertex data.
    std::vector<TVector3> (*MeshVertices)(int32_t mesh) = [](int32_t) { return std::vector<TVector3>{}; };
    // Sets texture slot `stage` of the mesh to the texture file.
    void (*SetMeshTexture)(int32_t mesh, int32_t stage, const std::string& file) = [](int32_t, int32_t,
                                                                                      const std::string&) {};
    // The texture of the file (the same index for the same file).
    int32_t (*LoadTexture)(const std::string& file) = [](const std::string&) { return -1; };
};

// The installed procedures, nullptr when none: the loaders then make no pictures or meshes.
const TContentGraphics* ContentGraphics();
// Installs a table of procedures (not copied: it must outlive its use); nullptr removes it. Returns the
// previous one.
const TContentGraphics* SetContentGraphics(const TContentGraphics* graphics);
// None installed, as at the start.
void ResetContentGraphics();
