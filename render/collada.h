// COLLADA import: one named geometry of a ".DAE" document as input vertices and 16-bit indices, its
// skin controller (bones, bind matrices, weights, hierarchy), bone animations from further documents,
// the names of a document's geometries and the texture file of a geometry. Documents are read with
// TXML; elements the importer does not find leave the result empty.
#pragma once

#include "engine/text.h"
#include "render/mesh.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Builds the vertices and indices of geometry geometryName; fills skin (when given and the document
// has a skin controller). Tangent frames for formats 3, 5, 8 and 9 when tangentMode is not 0; equal
// vertices are welded. A missing file: "Load_Geometry_XML(" + path + ") -> FILE NOT FOUND!"; more than
// 65,536 vertices after the weld: "Load_Geometry_XML(" + path + "," + geometry + ") -> TOO MANY
// VERTICES!".
void Load_Geometry_XML(std::string_view path, std::string_view geometryName, int32_t format,
                       uint8_t tangentMode, T3D_Skin* skin, TWordArray& indices, T3D_VertexArray& vertices);
// Appends one animation to the skin, with one track per bone.
void Load_Animation_XML(std::string_view path, std::string_view animationName, T3D_Skin& skin);
// Names of the geometries that hold data.
void Find_Names_XML(std::string_view path, TStringArray& names);
// Bare file name of the geometry's diffuse texture, empty when none is found.
void Find_Texture_XML(std::string_view path, std::string_view geometryName, std::string& texture);

// ---- Building blocks, also used by tests and benchmarks ----

// The quantised values of a corner (position, normal, u, v, each x 10,000 truncated; the mirror flag)
// and their CRC. Corners weld only when all values are equal, not on an equal CRC alone.
struct TWeldKey {
    int32_t Values[9];
    uint32_t Hash;
    bool operator==(const TWeldKey& other) const;
};
TWeldKey WeldKey(const T3D_InputVertex& vertex, const T3D_InputVertex& next, const T3D_InputVertex& nextNext);
// The CRC of the key values (register from all bits set, no final inversion).
uint32_t WeldHash(const T3D_InputVertex& vertex, const T3D_InputVertex& next,
                  const T3D_InputVertex& nextNext);

// Sets Tangent and Binormal of the triangle's corners: A from (B, C), B from (C, A), C from (A, B).
void ComputeTangentFrames(T3D_InputVertex& a, T3D_InputVertex& b, T3D_InputVertex& c);
// The tangent pass of mode over the unwelded triangles (indices three per triangle).
void ComputeTangentPass(T3D_VertexArray& vertices, const std::vector<uint32_t>& indices,
                        const std::vector<TWeldKey>& keys, uint8_t mode, int32_t format);
// Merges vertices of equal keys (the lowest number stays); the last vertex fills each gap. Linear time.
void WeldVertices(T3D_VertexArray& vertices, std::vector<TWeldKey>& keys, std::vector<uint32_t>& indices);
