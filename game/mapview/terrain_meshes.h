// The map's renderer meshes made from the grid: per 64-point block one water, one plain-land and one
// hill mesh, and the trees of the block merged into one foliage, one trunk and one grass mesh. Each mesh
// is cut into 16 index ranges, one per 16-point sub-block, each declared with its bounds.
//
// The geometry is built in memory first (BuildTerrainBlockGeometry, BuildPlantBlockGeometry); the meshes
// are then created in MainRender, whose device work is queued while it defers loading. Without a
// renderer only the geometry is built and the mesh lists stay 0.
#pragma once

#include "render/mesh.h"

#include <array>
#include <cstdint>
#include <vector>

// One merged mesh in the making: its vertices, indices and the index range of each sub-block (in the
// fixed sub-block order).
struct TMergedGeometry {
    T3D_VertexArray Vertices;
    TWordArray Indices;
    std::array<int32_t, 16> SubStart{};
    std::array<int32_t, 16> SubCount{};
};

struct TTerrainBlockGeometry {
    TMergedGeometry Water, Plain, Hill;
    int32_t SlotCount = 0; // distinct texture combinations of the block
};

// The (row, column) = (x div 16, z div 16) of the sub-blocks of a 64-point block, in building order.
extern const std::array<std::array<int32_t, 2>, 16> SubBlockOrder;

// Mesh numbers per 64-point block (entry 0 unused): sized Blocks64^2 + 1 for the terrain, Blocks16^2 + 1
// for the plants; 0 where no mesh was made.
extern std::vector<int32_t> WaterMeshes, PlainMeshes, HillMeshes;
extern std::vector<int32_t> FoliageMeshes, TrunkMeshes, GrassMeshes;

// The key of a texture combination: T1 + 17 T2 + 289 T3 + 4913 T4.
int32_t TextureKey(const std::array<int32_t, 4>& textures);

// The geometry of the 64-point block b (1..Blocks64^2), one pair of triangles per grid quad.
TTerrainBlockGeometry BuildTerrainBlockGeometry(int32_t block);
// Draws the even rectangles of each sub-block range of the block's three meshes (quads in one plane whose
// corners store the same values in the mesh's vertex format but for position and texture coordinates,
// and whose texture coordinates are linear across them) as larger triangles, and drops the vertices no
// longer drawn. A rectangle's border keeps every grid point that a triangle outside it needs, and every
// point of the block's border, so that no vertex lies inside another triangle's edge. The surface and what
// the shaders interpolate over it stay the same.
void MergeEvenTerrain(TTerrainBlockGeometry& block);
// Builds the block's geometry, merges its even parts and creates its three meshes.
void BuildTerrainBlockMesh(int32_t block);
void BuildTerrainMeshes();

// Appends one model part (its loaded geometry, by the part mesh's format 3, 8 or 9), scaled, turned
// about y and moved to (x, y, z). Returns false, appending nothing, when the part would take the list
// past 65,536 vertices.
bool AppendPlantPart(int32_t partMesh, uint32_t colour, T3D_VertexArray& vertices, TWordArray& indices,
                     float scale, float angle, float x, float y, float z);

// The three plant geometries of a 64-point block, by plant type (foliage, trunk, grass).
std::array<TMergedGeometry, 3> BuildPlantBlockGeometry(int32_t block);
void BuildPlantMeshes();

// The scale every tree's own scale is multiplied by.
float DefTreeScale();

// Empties the mesh lists (the meshes themselves are deleted by the scene's owner).
void ResetTerrainMeshes();
