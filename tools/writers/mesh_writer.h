// Writer of ".D3D" mesh files for tests, benchmarks and the sample mesh generator (tools/sample_meshes).
#pragma once

#include "render/mesh.h"
#include "render/mesh_file.h"

#include <string>
#include <vector>

// When set, called with every input vertex MakeMeshBlock converts and the bytes it became (tests of the
// packing of the sample meshes).
extern void (*MeshBlockVertexObserver)(int32_t format, const T3D_InputVertex& vertex, const uint8_t* packed);
// The library's reset, which the tests' shared reset calls before each test: no observer.
void ResetMeshWriters();

// A block of the format from input vertices: the vertices converted to the format's layout, the
// indices as given and one box over all indices. Textures, skin and reserved values stay empty.
TMeshFileBlock MakeMeshBlock(const std::string& name, int32_t format, const T3D_VertexArray& vertices,
                             const TWordArray& indices);
// The box of the index range as the mesh computes it (format 6 keeps the start values).
T3D_MeshBox MeshBlockBox(const TMeshFileBlock& block, int32_t start, int32_t count);

// The bytes of one block; NextOffset is the block's own size, or 0 when last.
std::string WriteMeshBlock(const TMeshFileBlock& block, bool last);
// A whole file: the blocks chained in order.
std::string WriteMeshFile(const std::vector<TMeshFileBlock>& blocks);
