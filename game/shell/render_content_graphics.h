// The content database's picture and mesh seam (game/core/content_graphics.h) on the renderer: image
// sprites and clones through the render glue, sprite sizes and states, meshes, mesh file queries and
// textures, all in MainRender. The game's start-up installs one with SetContentGraphics before the
// content loads; it lives here, above both, so that the renderer knows nothing of the content.
#pragma once

#include "game/core/content_graphics.h"

class TRenderContentGraphics : public TContentGraphics {
public:
    void SetTextureDefaults(uint32_t flags, uint32_t group) override;
    int32_t NewImageSprite(const std::string& file, uint8_t slotFlag) override;
    int32_t CloneSprite(int32_t sprite) override;
    // Quad 0, the one quad of an image sprite, gets the size.
    void SetSpriteSize(int32_t sprite, float width, float height) override;
    void SetSpritePosition(int32_t sprite, float x, float y) override;
    void SetSpriteAnisotropic(int32_t sprite) override;
    // A mesh that keeps its data in memory, as every mesh of the game does.
    int32_t AddMesh(int32_t vertexFormat, const std::string& name) override;
    // Empty for a file that does not exist (the renderer's own query would halt).
    std::vector<std::string> MeshNames(const std::string& file) override;
    std::vector<std::string> MeshTextureFiles(const std::string& file, const std::string& meshName) override;
    void LoadMesh(int32_t mesh, const std::string& file, const std::string& meshName,
                  uint8_t option) override;
    // The first three floats of each vertex of the mesh's data in memory.
    std::vector<TVector3> MeshVertices(int32_t mesh) override;
    // The texture repeats (wrap addressing).
    void SetMeshTexture(int32_t mesh, int32_t stage, const std::string& file) override;
    int32_t LoadTexture(const std::string& file) override;
};
