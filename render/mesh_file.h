// The ".D3D" mesh file: a chain of named blocks, each one mesh with its texture entries, vertices in
// the layout of its format, indices, boxes and, for the skinned format, the skin. Every count, offset,
// format and stage is checked against the file; a damaged file ends the program with a message naming
// the routine and the file.
#pragma once

#include "engine/text.h"
#include "render/mesh.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TMeshFileTexture {
    std::string Name;
    uint8_t Clamp = 0;
    int32_t Stage = 0;
};

// One block as it is stored.
struct TMeshFileBlock {
    std::string Name;
    std::vector<TMeshFileTexture> Textures;
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;
    int32_t Format = 0;
    int32_t VertexCount = 0;
    TWordArray Indices;
    std::vector<uint8_t> VertexData; // VertexCount x stride of Format bytes
    std::vector<T3D_MeshBox> Boxes;
    T3D_Skin Skin; // stored only for the skinned format
};

// Sampler stages a texture entry may name.
constexpr int32_t MeshFileStageCount = 16;

// Reads the block named name (exact) from the file into the mesh and updates its buffers; a name that
// no block has leaves the mesh unchanged. A missing file: "Load_Geometry_D3D(" + path + ") -> FILE
// NOT FOUND!"; a damaged one: "... -> DAMAGED FILE!".
void LoadMeshFileBlock(T3D_Mesh& mesh, std::string_view path, std::string_view name);

// The names of all blocks in file order.
void MeshFile_FindNames(std::string_view path, TStringArray& names);
// The texture names of the block named meshName, indexed by stage; textures unchanged when no block
// has the name.
void MeshFile_FindTexture(std::string_view path, std::string_view meshName, TStringArray& textures);

// Parses the block that starts at offset of the file bytes; false when the bytes are damaged. next is
// the offset of the next block (0 for the last block).
bool ParseMeshFileBlock(std::string_view bytes, size_t offset, TMeshFileBlock& block, size_t& next);
