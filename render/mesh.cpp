/*
 * Fills a mesh's memory copy of vertices and indices from a file or an input array and carries it
 * into Direct3D 9 buffers. Geometry that was read goes to Update, which queues the mesh while the
 * renderer defers creation and otherwise calls UpdateNow for the device work. State, the counts
 * and the buffer sizes of the last upload tell UpdateNow whether to refill the buffers or make new
 * ones. The renderer's MeshBufferBytes total includes this mesh's CountedBytes, so both change
 * together.
 */
#include "render/mesh.h"

#include "engine/file_utils.h"
#include "engine/system.h"
#include "platform/d3d9/d3d9.h"
#include "render/collada.h"
#include "render/d3d_check.h"
#include "render/mesh_file.h"
#include "render/render_device.h"
#include "render/textures.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace d3d9;

namespace {

bool ValidFormat(int32_t format) {
    return MeshFormatStride(format) != 0;
}

// Caps a sum that int32_t cannot hold instead of letting it wrap: 3,000,000,000 becomes
// 2,147,483,647.
int32_t ClampedBytes(int64_t bytes) {
    return static_cast<int32_t>(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---- T3D_BaseMesh ----

T3D_BaseMesh::T3D_BaseMesh(T3D_Render* render, std::string_view name, bool keepData)
    : T3D_UniversalResource(render, keepData), Name(name), World(MatIdentity()) {}

// The other transforms multiply onto what World already holds, so placing the mesh afresh has to
// start here.
void T3D_BaseMesh::ResetMatrix() {
    World = MatIdentity();
}

void T3D_BaseMesh::Scale(float s) {
    World = MatMultiply(World, MatScaling(s, s, s));
}

void T3D_BaseMesh::TranslateXYZ(float x, float y, float z) {
    World = MatMultiply(World, MatTranslation(x, y, z));
}

void T3D_BaseMesh::Translate(const TVector3& v) {
    World = MatMultiply(World, MatTranslationVec(v));
}

void T3D_BaseMesh::Rotate(int32_t axis, float angle) {
    if (axis == 0)
        World = MatMultiply(World, MatRotationX(angle));
    else if (axis == 1)
        World = MatMultiply(World, MatRotationY(angle));
    else if (axis == 2)
        World = MatMultiply(World, MatRotationZ(angle));
}

// ---- T3D_Mesh ----

T3D_Mesh::T3D_Mesh(T3D_Render* render, std::string_view name, int32_t format, bool keepData)
    : T3D_BaseMesh(render, name, keepData), Format(format) {}

// The renderer must outlive the mesh, since ReleaseBuffers lowers its byte total.
T3D_Mesh::~T3D_Mesh() {
    ReleaseBuffers();
}

// Zeroes CountedBytes after subtracting it, so a second call takes nothing off. A created mesh
// falls back to RESOURCE_FILE_READ, which makes the next UpdateNow build new buffers.
void T3D_Mesh::ReleaseBuffers() {
    Render->MeshBufferBytes -= CountedBytes;
    CountedBytes = 0;
    SafeRelease(VertexBuffer);
    SafeRelease(IndexBuffer);
    ContentSerial = T3D_Render::NextContentSerial();
    if (State == RESOURCE_CREATED)
        State = RESOURCE_FILE_READ;
}

void T3D_Mesh::Load(std::string_view path, std::string_view name, uint8_t tangentMode) {
    // Saved before SetFile so that a created mesh can get its state back; ImportGeometry and
    // UpdateNow branch on it.
    const uint8_t state = State;
    SetFile(path);
    if (state == RESOURCE_CREATED)
        State = RESOURCE_CREATED; // the buffers still exist
    const std::string ext = ExtractExtUpper(path);
    if (ext == "DAE") {
        T3D_VertexArray vertices;
        TWordArray indices;
        // An undecided format collects the skin too, because the bones then decide it: none gives
        // MESH_NORMALMAPPED, one or more MESH_SKINNED.
        const bool skinned = Format == MESH_SKINNED || Format == MESH_FORMAT_UNDECIDED;
        Load_Geometry_XML(path, name, Format, tangentMode, skinned ? &Skin : nullptr, indices, vertices);
        if (Format == MESH_FORMAT_UNDECIDED)
            Format = Skin.Bones.empty() ? MESH_NORMALMAPPED : MESH_SKINNED;
        ImportGeometry(vertices, indices);
    } else if (ext == "D3D") {
        LoadMeshFileBlock(*this, path, name);
    }
}

void T3D_Mesh::ImportGeometry(const T3D_VertexArray& vertices, const TWordArray& indices) {
    if (!ValidFormat(Format))
        FatalError("T3D_Mesh(" + Name + ").ImportGeometry -> UNDEFINED VERTEX FORMAT!");
    const auto vertexCount = static_cast<int32_t>(vertices.size());
    // Without vertices no index may remain: it would name a vertex that is not there.
    const auto indexCount = vertexCount > 0 ? static_cast<int32_t>(indices.size()) : 0;
    const bool changed = vertexCount != VertexCount || indexCount != IndexCount;
    VertexCount = vertexCount;
    IndexCount = indexCount;
    // Leftover indices are dropped: 37 indices make 18 primitives in a grid and 12 in the other
    // formats.
    PrimitiveCount = Format == MESH_GRID ? IndexCount / 2 : IndexCount / 3;
    if (vertexCount == 0) {
        VertexData = {};
        Indices = {};
        Boxes = {};
        // Buffers of the former geometry still exist in this state; with VertexCount at 0,
        // UpdateNow releases them.
        if (State == RESOURCE_CREATED)
            Update(true);
        else
            State = RESOURCE_NEW;
        return;
    }
    Indices = indices;
    Stride = MeshFormatStride(Format);
    const size_t bytes = static_cast<size_t>(Stride) * vertices.size();
    // The size test catches a memory copy that UpdateNow emptied because KeepData is 0, where
    // equal counts alone would suggest the storage is still there.
    if (changed || VertexData.size() != bytes)
        VertexData.assign(bytes, 0);
    for (size_t i = 0; i < vertices.size(); ++i)
        ConvertInputVertex(Format, vertices[i], VertexData.data() + i * static_cast<size_t>(Stride));
    Boxes.clear();
    // Has to come before Update, which may empty the Indices and VertexData that the bounds are
    // read from.
    CalcBounds(0, IndexCount);
    if (State != RESOURCE_CREATED)
        State = RESOURCE_FILE_READ;
    Update(changed);
}

void T3D_Mesh::Update(bool recreate) {
    if (Render->CreationDeferred()) {
        // The size handed over is vertex bytes plus 2 bytes an index: 1000 vertices of stride 32
        // with 3000 indices give 38000.
        Render->QueueCreation(DEFERRED_MESH,
                              ClampedBytes(int64_t{Stride} * VertexCount + int64_t{2} * IndexCount), this);
        return;
    }
    UpdateNow(recreate);
}

void T3D_Mesh::UpdateNow(bool recreate) {
    if (!ValidFormat(Format))
        FatalError("T3D_Mesh(" + Name + ").Update -> UNDEFINED VERTEX FORMAT!");
    if (VertexCount == 0) {
        ReleaseBuffers();
        State = RESOURCE_RELEASED;
        return;
    }
    // The old share leaves the total first and the new one is added at the end, so a refill does
    // not count the same buffers twice.
    Render->MeshBufferBytes -= CountedBytes;
    CountedBytes = 0;
    const auto vertexBytes = static_cast<UINT>(int64_t{Stride} * VertexCount);
    const auto indexBytes = static_cast<UINT>(int64_t{2} * IndexCount);
    // A refill needs buffers of the present sizes; anything else makes them anew.
    const bool sameSizes = VertexBuffer && BufferVertexCount == VertexCount && BufferStride == Stride &&
                           BufferIndexCount == IndexCount && (IndexBuffer || IndexCount == 0);
    if (recreate || State != RESOURCE_CREATED || !sameSizes) {
        SafeRelease(VertexBuffer);
        SafeRelease(IndexBuffer);
        IDirect3DDevice9* device = Render->Device;
        GuardedD3DCall(D3DCALL_CREATEVERTEXBUFFER, [&] {
            // Releases what an earlier run of this lambda may have made; creation overwrites the
            // pointer, so a repeated run would otherwise leak that buffer.
            SafeRelease(VertexBuffer);
            return device->CreateVertexBuffer(vertexBytes, 0, 0, D3DPOOL_DEFAULT, &VertexBuffer, nullptr);
        });
        // No device makes a buffer of 0 bytes: a mesh without indices has no index buffer.
        if (indexBytes > 0)
            GuardedD3DCall(D3DCALL_CREATEINDEXBUFFER, [&] {
                SafeRelease(IndexBuffer);
                return device->CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &IndexBuffer,
                                                 nullptr);
            });
        State = RESOURCE_CREATED;
    }
    void* data = nullptr;
    GuardedD3DCall(D3DCALL_VERTEXBUFFER_LOCK, [&] { return VertexBuffer->Lock(0, 0, &data, 0); });
    // The size check keeps memcpy from reading past the end of a memory copy that is shorter than
    // the buffer.
    if (data && VertexData.size() >= vertexBytes)
        std::memcpy(data, VertexData.data(), vertexBytes);
    GuardedD3DCall(D3DCALL_VERTEXBUFFER_UNLOCK, [&] { return VertexBuffer->Unlock(); });
    if (IndexBuffer) {
        data = nullptr;
        GuardedD3DCall(D3DCALL_INDEXBUFFER_LOCK, [&] { return IndexBuffer->Lock(0, 0, &data, 0); });
        if (data && Indices.size() * 2 >= indexBytes)
            std::memcpy(data, Indices.data(), indexBytes);
        GuardedD3DCall(D3DCALL_INDEXBUFFER_UNLOCK, [&] { return IndexBuffer->Unlock(); });
    }
    // Frees the memory copy once it has been uploaded. The counts and Stride stay, because the
    // next sameSizes test compares them with the Buffer fields set below.
    if (KeepData == 0) {
        Indices = {};
        VertexData = {};
    }
    CountedBytes = ClampedBytes(int64_t{vertexBytes} + indexBytes);
    Render->MeshBufferBytes += CountedBytes;
    BufferVertexCount = VertexCount;
    BufferIndexCount = IndexCount;
    BufferStride = Stride;
    ContentSerial = T3D_Render::NextContentSerial();
}

// Takes the extremes of the vertices that the range's indices name, reading the position from the
// first 12 bytes of each. For MESH_SPRITE, or a range that names no vertex, the box stays
// inverted, with lo at 10000000 and hi at -10000000.
void T3D_Mesh::CalcBounds(int32_t start, int32_t count) {
    TVector3 lo{10000000.0f, 10000000.0f, 10000000.0f};
    TVector3 hi{-10000000.0f, -10000000.0f, -10000000.0f};
    if (Format != MESH_SPRITE && Stride >= 12) {
        // Added in 64 bits so that start + count cannot overflow; the smallest of the three limits
        // ends the loop.
        const int64_t end = std::min<int64_t>(
            {int64_t{IndexCount}, int64_t{start} + count, static_cast<int64_t>(Indices.size())});
        const size_t vertexCount = VertexData.size() / static_cast<size_t>(Stride);
        for (int64_t i = std::max(start, 0); i < end; ++i) {
            const size_t vertex = Indices[static_cast<size_t>(i)];
            if (vertex >= vertexCount)
                continue;
            float p[3];
            std::memcpy(p, VertexData.data() + vertex * static_cast<size_t>(Stride), sizeof p);
            lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
            hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
        }
    }
    T3D_MeshBox box;
    box.Corners[0] = {lo.x, lo.y, lo.z};
    box.Corners[1] = {lo.x, hi.y, lo.z};
    box.Corners[2] = {hi.x, lo.y, lo.z};
    box.Corners[3] = {hi.x, hi.y, lo.z};
    box.Corners[4] = {hi.x, lo.y, hi.z};
    box.Corners[5] = {hi.x, hi.y, hi.z};
    box.Corners[6] = {lo.x, lo.y, hi.z};
    box.Corners[7] = {lo.x, hi.y, hi.z};
    box.Start = start;
    box.Count = count;
    const int64_t end = int64_t{start} + count;
    for (T3D_MeshBox& earlier : Boxes) {
        // Nesting is judged by index ranges, not corners, and boxes of equal Count do not mark
        // each other. With an earlier box over 0 to 300 and a new one with start 100 and count 50,
        // end is 150, so the earlier box gets Contains 1; added in the reverse order, the new box
        // gets it.
        if (earlier.Count == count)
            continue;
        const int64_t earlierEnd = int64_t{earlier.Start} + earlier.Count;
        if (earlier.Start <= start && end <= earlierEnd)
            earlier.Contains = 1;
        if (start <= earlier.Start && earlierEnd <= end)
            box.Contains = 1;
    }
    Boxes.push_back(box);
}

void T3D_Mesh::LoadAnimation(std::string_view path, std::string_view animationName) {
    Load_Animation_XML(path, animationName, Skin);
}

void T3D_Mesh::SetTexture(std::string_view fileName, int32_t stage, uint8_t clamp) {
    const int32_t texture = Render->Texture_Load(fileName);
    // A stage has one entry here: setting it again replaces the texture index in place instead of
    // appending a second entry.
    for (T3D_MeshTexture& entry : Textures) {
        if (entry.Stage == stage) {
            entry.Texture = texture;
            return;
        }
    }
    Textures.push_back(T3D_MeshTexture{texture, clamp, stage, 0});
}
