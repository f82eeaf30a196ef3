/*
 * Fills the content database's table of graphics procedures with thin wrappers around the
 * renderer. Most wrappers fetch MainRender at the moment of the call and look up the sprite or
 * mesh by number; the setters quietly do nothing when the number finds nothing.
 * RenderContentGraphics hands out the one table, which holds procedures and no renderer state.
 */
#include "game/shell/render_content_graphics.h"

#include "engine/file_utils.h"
#include "engine/system.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "render/vertex_formats.h"

#include <algorithm>
#include <cstring>

// The content database's names of the vertex formats and tangent modes it passes are the renderer's.
static_assert(static_cast<int32_t>(TContentMeshFormat::Skinned) == MESH_SKINNED);
// RenderLoadMesh passes its tangent mode on as a bare number, so both enums must agree in value; a
// mismatch stops the build here.
static_assert(static_cast<uint8_t>(TContentTangentMode::Radial) == TANGENT_RADIAL);

namespace {

// The pointer is read anew on every call, so the table may be fetched before the renderer exists,
// but no procedure that comes through here may run before then.
T3D_Render& Renderer() {
    if (!MainRender)
        FatalError("MainRender=NIL -> INVALID POINTER!");
    return *MainRender;
}

T3D_Sprite* SpriteAt(int32_t sprite) {
    return Renderer().Sprite_Get(sprite);
}

void RenderSetTextureDefaults(uint32_t flags, uint32_t group) {
    Renderer().SetTextureDefaults(flags, group);
}

int32_t RenderNewImageSprite(const std::string& file, uint8_t slotFlag) {
    return ::NewImageSprite(file, slotFlag);
}

int32_t RenderCloneSprite(int32_t sprite) {
    return ::CloneSprite(sprite);
}

void RenderSetSpriteSize(int32_t sprite, float width, float height) {
    if (T3D_Sprite* s = SpriteAt(sprite))
        s->SetSize(0, width, height);
}

void RenderSetSpritePosition(int32_t sprite, float x, float y) {
    if (T3D_Sprite* s = SpriteAt(sprite))
        s->SetPosition(x, y);
}

void RenderSetSpriteAnisotropic(int32_t sprite) {
    if (T3D_Sprite* s = SpriteAt(sprite))
        s->SetState(StateMask{RenderStateField::Filter(0)},
                    StateValue{FieldValue(TTextureFilter::Anisotropic)});
}

int32_t RenderAddMesh(int32_t vertexFormat, const std::string& name) {
    return Renderer().Mesh_Add(vertexFormat, name, 1);
}

std::vector<std::string> RenderMeshNames(const std::string& file) {
    TStringArray names;
    if (IsFilePresent(file))
        Renderer().Mesh_FindNames(file, names);
    return names;
}

std::vector<std::string> RenderMeshTextureFiles(const std::string& file, const std::string& meshName) {
    TStringArray textures;
    if (IsFilePresent(file))
        Renderer().Mesh_FindTexture(file, meshName, textures);
    return textures;
}

void RenderLoadMesh(int32_t mesh, const std::string& file, const std::string& meshName, uint8_t tangentMode) {
    Renderer().Mesh_Load(mesh, file, meshName, tangentMode);
}

// Works from the mesh's copy in memory, VertexData; a mesh with no data there yields an empty
// list.
std::vector<TVector3> RenderMeshVertices(int32_t mesh) {
    std::vector<TVector3> positions;
    const T3D_Mesh* m = Renderer().Mesh_Get(mesh);
    // A stride smaller than one position would make the copy run into the next vertex, and a
    // stride of 0 would divide by zero below.
    if (m == nullptr || m->Stride < static_cast<int32_t>(sizeof(TVector3)) || m->VertexCount <= 0)
        return positions;
    const auto stride = static_cast<size_t>(m->Stride);
    // The buffer has the last word over VertexCount: 320 bytes at a stride of 32 give 10 positions
    // even if the mesh claims 12.
    const size_t count = std::min(static_cast<size_t>(m->VertexCount), m->VertexData.size() / stride);
    positions.resize(count);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(&positions[i], m->VertexData.data() + i * stride, sizeof(TVector3));
    return positions;
}

void RenderSetMeshTexture(int32_t mesh, int32_t stage, const std::string& file) {
    if (T3D_Mesh* m = Renderer().Mesh_Get(mesh))
        m->SetTexture(file, stage, 0);
}

int32_t RenderLoadTexture(const std::string& file) {
    return Renderer().Texture_Load(file);
}

} // namespace

const TContentGraphics& RenderContentGraphics() {
    // The entries are matched by position, so their order must follow the members of
    // TContentGraphics. The size and position setters have the same signature, and swapping them
    // would still compile.
    static const TContentGraphics procedures{RenderSetTextureDefaults,
                                             RenderNewImageSprite,
                                             RenderCloneSprite,
                                             RenderSetSpriteSize,
                                             RenderSetSpritePosition,
                                             RenderSetSpriteAnisotropic,
                                             RenderAddMesh,
                                             RenderMeshNames,
                                             RenderMeshTextureFiles,
                                             RenderLoadMesh,
                                             RenderMeshVertices,
                                             RenderSetMeshTexture,
                                             RenderLoadTexture};
    return procedures;
}
