// The one seam through which the content loaders make pictures and meshes. The renderer implements it
// (sprites and textures in render/, meshes in render/); tests install a recording fake and the content
// dump a printer. The loaders call it on the loading thread only.
//
// Indices are the renderer's table indices, -1 meaning none. Paths are game paths with backslashes.
#pragma once

#include "engine/math_vector.h"

#include <cstdint>
#include <string>
#include <vector>

class TContentGraphics {
public:
    virtual ~TContentGraphics() = default;

    // The renderer's texture defaults for the textures made until the next call (flags, group).
    virtual void SetTextureDefaults(uint32_t flags, uint32_t group) = 0;

    // A sprite showing the image file, with slotFlag in its first texture slot's flag byte; never fails
    // (a missing image falls back to the interface's "Unknown.tga").
    virtual int32_t NewImageSprite(const std::string& file, uint8_t slotFlag) = 0;
    // A copy of a sprite (state, quads, size, texture slots, shaders).
    virtual int32_t CloneSprite(int32_t sprite) = 0;
    virtual void SetSpriteSize(int32_t sprite, float width, float height) = 0;
    virtual void SetSpritePosition(int32_t sprite, float x, float y) = 0;
    // Anisotropic texture filtering of the sprite's textures (sprite render state, mask 0x300, value 2).
    virtual void SetSpriteAnisotropic(int32_t sprite) = 0;

    // A new empty mesh of the vertex format under the name.
    virtual int32_t AddMesh(int32_t vertexFormat, const std::string& name) = 0;
    // The names of the meshes in a mesh file, in file order; empty when the file cannot be read.
    virtual std::vector<std::string> MeshNames(const std::string& file) = 0;
    // The texture file names of one mesh of a mesh file, by texture slot from 0 (empty names included).
    virtual std::vector<std::string> MeshTextureFiles(const std::string& file,
                                                      const std::string& meshName) = 0;
    // Loads the named mesh of the file into the mesh (option as the renderer's mesh load takes it).
    virtual void LoadMesh(int32_t mesh, const std::string& file, const std::string& meshName,
                          uint8_t option) = 0;
    // The positions of a loaded mesh's vertices, in the mesh's own space and vertex order; empty when the
    // mesh keeps no vertex data (the default, for seams that load no geometry).
    virtual std::vector<TVector3> MeshVertices(int32_t mesh) {
        (void)mesh;
        return {};
    }
    // Sets texture slot `stage` of the mesh to the texture file.
    virtual void SetMeshTexture(int32_t mesh, int32_t stage, const std::string& file) = 0;
    // The texture of the file (the same index for the same file).
    virtual int32_t LoadTexture(const std::string& file) = 0;
};

// The installed implementation, nullptr when none: the loaders then make no pictures or meshes.
TContentGraphics* ContentGraphics();
// Installs an implementation (not owned); nullptr removes it. Returns the previous one.
TContentGraphics* SetContentGraphics(TContentGraphics* graphics);
// None installed, as at the start.
void ResetContentGraphics();
