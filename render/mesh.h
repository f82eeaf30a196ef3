// Meshes: indexed geometry in one of the ten vertex formats, kept in memory and in a device vertex and
// index buffer, with its bounding boxes, textures per stage and, for the skinned format, its skeleton
// and animations. Meshes live in the renderer's mesh table (Mesh_Add, Mesh_Load and the other table
// operations are members of T3D_Render, render_device.h); callers keep table indices.
//
// Geometry comes from ".D3D" mesh files (mesh_file.cpp), COLLADA documents (collada.h) or code that
// fills a T3D_VertexArray and calls ImportGeometry.
#pragma once

#include "engine/math_matrix.h"
#include "engine/text.h"
#include "render/resource_tables.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace d3d9 {
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
} // namespace d3d9

using TWordArray = std::vector<uint16_t>;

// The format of a mesh whose format is decided by what its file holds.
constexpr int32_t MESH_FORMAT_UNDECIDED = 268435455;

// The generic input vertex that every format is converted from. Id is stored by no format.
struct T3D_InputVertex {
    TVector3 Position;
    TVector3 Normal;
    TVector3 Tangent;
    TVector3 Binormal;
    uint32_t Color;
    TVector2 TexCoord0;
    TVector2 TexCoord1;
    TVector2 TexCoord2;
    TVector2 TexCoord3;
    uint8_t BoneIndices[4];
    float BoneWeights[4];
    uint8_t Extra[4];
    int32_t Id;
};
static_assert(sizeof(T3D_InputVertex) == 112);
static_assert(offsetof(T3D_InputVertex, BoneIndices) == 84 && offsetof(T3D_InputVertex, Extra) == 104);
using T3D_VertexArray = std::vector<T3D_InputVertex>;

// A vertex with every field zero.
T3D_InputVertex ZeroInputVertex();

// Bounding box of an index range. Corners: 0 (minX, minY, minZ), 1 (minX, maxY, minZ), 2 (maxX, minY,
// minZ), 3 (maxX, maxY, minZ), 4 (maxX, minY, maxZ), 5 (maxX, maxY, maxZ), 6 (minX, minY, maxZ),
// 7 (minX, maxY, maxZ).
struct T3D_MeshBox {
    TVector3 Corners[8];
    uint8_t Contains = 0; // 1 when the range holds the range of another box of the mesh
    int32_t Start = 0;
    int32_t Count = 0;
};

struct T3D_MeshTexture {
    int32_t Texture = -1;
    uint8_t Clamp = 0; // 1 clamp, 0 wrap
    int32_t Stage = 0;
    int32_t Priority = 0;
};

struct T3D_BoneTrack {
    TSingleArray Times; // key times in seconds, rising
    std::vector<TMatrix4> Keys;
    TMatrix4 Rest{}; // the bone's local matrix in the file that gave the animation
};

struct T3D_Bone {
    std::string Name;     // joint name of the skin controller
    std::string NodeName; // name of the bone's node in the scene hierarchy
    int32_t Parent = -1;
    TMatrix4 InverseBind{};
    std::vector<T3D_BoneTrack> Tracks; // one per animation, same index
};

struct T3D_AnimationInfo {
    std::string Name;
    int32_t Length = 0; // milliseconds
};

struct T3D_Skin {
    int32_t Root = 0;
    TMatrix4 BindShape{};
    std::vector<T3D_Bone> Bones;
    std::vector<T3D_AnimationInfo> Animations;
};

class T3D_BaseMesh : public T3D_UniversalResource {
public:
    T3D_BaseMesh(T3D_Render* render, std::string_view name, bool keepData);

    // World is multiplied on the right: World := MatMultiply(World, X).
    void ResetMatrix();
    void Scale(float s);
    void TranslateXYZ(float x, float y, float z);
    void Translate(const TVector3& v);
    // axis 0 X, 1 Y, 2 Z; angle in radians. Other axes do nothing.
    void Rotate(int32_t axis, float angle);

    std::string Name;
    TMatrix4 World;

protected:
    ~T3D_BaseMesh() = default;
};

// Tangent modes of a mesh load: none; frames per triangle; radial frames for tree crowns and grass (the
// plain radial mode becomes one of those by the format, or per-triangle frames for other formats);
// per-triangle frames with degenerate ones taken from a vertex of the same key.
enum : uint8_t {
    TANGENT_NONE = 0,
    TANGENT_TRIANGLES = 1,
    TANGENT_RADIAL = 2,
    TANGENT_TRIANGLES_FILLED = 3,
    TANGENT_RADIAL_CROWN = 4,
    TANGENT_RADIAL_GRASS = 5,
};

class T3D_Mesh : public T3D_BaseMesh {
public:
    // Create: an empty mesh of the format; no buffers.
    T3D_Mesh(T3D_Render* render, std::string_view name, int32_t format, bool keepData);
    // Destroy: takes its buffer bytes off the renderer's counter and releases the device buffers.
    ~T3D_Mesh();

    // Reads a ".DAE" geometry or a ".D3D" block by the file's extension; other files do nothing.
    void Load(std::string_view path, std::string_view name, uint8_t tangentMode);
    // Converts the input vertices to Format, computes one box over all indices and updates the buffers.
    void ImportGeometry(const T3D_VertexArray& vertices, const TWordArray& indices);
    // Creates (or, when recreate is false and the sizes are unchanged, refills) the device buffers;
    // queued while the renderer defers device work.
    void Update(bool recreate);
    // Appends the box of the index range [start, start + count).
    void CalcBounds(int32_t start, int32_t count);
    // Appends one animation of a COLLADA document to Skin.
    void LoadAnimation(std::string_view path, std::string_view animationName);
    void SetTexture(std::string_view fileName, int32_t stage, uint8_t clamp);

    // Releases the device buffers (lost device, deletion); the data in memory stays.
    void ReleaseBuffers();

    int32_t VertexCount = 0;
    int32_t IndexCount = 0;
    int32_t PrimitiveCount = 0;
    int32_t Stride = 0;
    int32_t Format = MESH_FORMAT_UNDECIDED;
    TWordArray Indices;
    std::vector<uint8_t> VertexData; // Stride x VertexCount bytes
    int32_t BufferVertexCount = 0;
    int32_t BufferIndexCount = 0;
    int32_t BufferStride = 0;
    std::vector<T3D_MeshBox> Boxes;
    d3d9::IDirect3DVertexBuffer9* VertexBuffer = nullptr;
    d3d9::IDirect3DIndexBuffer9* IndexBuffer = nullptr;
    // Changes whenever the device buffers' content may have changed: made, refilled, released
    // (T3D_Render::NextContentSerial).
    uint64_t ContentSerial = 0;
    std::vector<T3D_MeshTexture> Textures;
    T3D_Skin Skin;
    // Two values of the mesh file carried unchanged.
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;

private:
    friend class T3D_Render;
    void UpdateNow(bool recreate);
    int32_t CountedBytes = 0; // what the buffers added to the renderer's MeshBufferBytes
    uint8_t ReleasedByReset = 0;
};

// Stride of a vertex format (0 for numbers outside 1..10).
int32_t MeshFormatStride(int32_t format);
// Writes the input vertex in the layout of the format into out (Stride bytes; unfilled bytes 0).
void ConvertInputVertex(int32_t format, const T3D_InputVertex& vertex, uint8_t* out);
