/*
 * Serialises mesh blocks into the bytes of a mesh file. MakeMeshBlock fills a block from input
 * vertices, WriteMeshBlock turns it into bytes through ByteWriter, with WriteSkin adding the skin
 * for format 5, and WriteMeshFile joins the blocks. The order of the write calls is the file
 * layout, so moving or adding one changes the format. MeshBlockVertexObserver is global state that
 * stays set until it is replaced or reset.
 */
#include "tools/writers/mesh_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends values as they lie in memory, so byte order and matrix layout are those of the machine
// and types it is built with.
class ByteWriter {
public:
    void Bytes(const void* data, size_t count) { Out.append(static_cast<const char*>(data), count); }
    void I32(int32_t v) { Bytes(&v, 4); }
    void U8(uint8_t v) { Bytes(&v, 1); }
    void F32(float v) { Bytes(&v, 4); }
    void Matrix(const TMatrix4& m) { Bytes(&m, sizeof m); }
    // The length in bytes comes first and no terminating zero follows.
    void Text(const std::string& text) {
        I32(static_cast<int32_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    std::string Out;
};

// Each list is preceded by its count. Times and keys carry separate counts, so a track is written
// as it stands even if the two differ.
void WriteSkin(ByteWriter& w, const T3D_Skin& skin) {
    w.I32(skin.Root);
    w.Matrix(skin.BindShape);
    w.I32(static_cast<int32_t>(skin.Bones.size()));
    for (const T3D_Bone& bone : skin.Bones) {
        w.Text(bone.Name);
        w.Text(bone.NodeName);
        w.I32(bone.Parent);
        w.Matrix(bone.InverseBind);
        w.I32(static_cast<int32_t>(bone.Tracks.size()));
        for (const T3D_BoneTrack& track : bone.Tracks) {
            w.I32(static_cast<int32_t>(track.Times.size()));
            for (float time : track.Times)
                w.F32(time);
            w.I32(static_cast<int32_t>(track.Keys.size()));
            for (const TMatrix4& key : track.Keys)
                w.Matrix(key);
            w.Matrix(track.Rest);
        }
    }
    w.I32(static_cast<int32_t>(skin.Animations.size()));
    for (const T3D_AnimationInfo& animation : skin.Animations) {
        w.Text(animation.Name);
        w.I32(animation.Length);
    }
}

} // namespace

// The range is clipped to the index list for the search, but Start and Count are stored as given.
// An empty range leaves lo at 10000000 and hi at -10000000, an inverted box.
T3D_MeshBox MeshBlockBox(const TMeshFileBlock& block, int32_t start, int32_t count) {
    TVector3 lo{10000000.0f, 10000000.0f, 10000000.0f};
    TVector3 hi{-10000000.0f, -10000000.0f, -10000000.0f};
    const int32_t stride = MeshFormatStride(block.Format);
    const int32_t end = std::min(static_cast<int32_t>(block.Indices.size()), start + count);
    for (int32_t i = std::max(start, 0); block.Format != 6 && stride > 0 && i < end; ++i) {
        // The position is read from the first three floats of a vertex: index 5 at a stride of 32
        // starts at byte 160.
        float p[3];
        std::memcpy(p, block.VertexData.data() + size_t{block.Indices[static_cast<size_t>(i)]} * stride,
                    sizeof p);
        lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
        hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
    }
    T3D_MeshBox box;
    // The corner order is fixed: the first four lie at the low z, the last four at the high z,
    // beginning on the high x side.
    const TVector3 corners[8] = {{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, lo.y, lo.z},
                                 {hi.x, hi.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z},
                                 {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}};
    std::copy(std::begin(corners), std::end(corners), box.Corners);
    box.Start = start;
    box.Count = count;
    return box;
}

void (*MeshBlockVertexObserver)(int32_t format, const T3D_InputVertex& vertex,
                                const uint8_t* packed) = nullptr;

void ResetMeshWriters() {
    MeshBlockVertexObserver = nullptr;
}

TMeshFileBlock MakeMeshBlock(const std::string& name, int32_t format, const T3D_VertexArray& vertices,
                             const TWordArray& indices) {
    TMeshFileBlock block;
    block.Name = name;
    block.Format = format;
    block.VertexCount = static_cast<int32_t>(vertices.size());
    block.Indices = indices;
    const auto stride = static_cast<size_t>(MeshFormatStride(format));
    // Zeroed first, so bytes that ConvertInputVertex does not write have a defined value in the
    // file.
    block.VertexData.assign(stride * vertices.size(), 0);
    for (size_t i = 0; i < vertices.size(); ++i) {
        uint8_t* packed = block.VertexData.data() + i * stride;
        ConvertInputVertex(format, vertices[i], packed);
        if (MeshBlockVertexObserver)
            MeshBlockVertexObserver(format, vertices[i], packed);
    }
    // Comes last because the box is computed from the block's indices and packed vertices.
    block.Boxes.push_back(MeshBlockBox(block, 0, static_cast<int32_t>(indices.size())));
    return block;
}

std::string WriteMeshBlock(const TMeshFileBlock& block, bool last) {
    ByteWriter w;
    w.I32(0); // NextOffset, set below
    w.Text(block.Name);
    w.I32(static_cast<int32_t>(block.Textures.size()));
    for (const TMeshFileTexture& texture : block.Textures) {
        w.Text(texture.Name);
        w.U8(texture.Clamp);
        w.I32(texture.Stage);
    }
    w.I32(block.Reserved1);
    w.I32(block.Reserved2);
    const auto indexCount = static_cast<int32_t>(block.Indices.size());
    w.I32(block.VertexCount);
    w.I32(indexCount);
    // The primitive count: format 1 takes two indices each, the others three, so 12 indices make 6
    // or 4.
    w.I32(block.Format == 1 ? indexCount / 2 : indexCount / 3);
    w.I32(MeshFormatStride(block.Format));
    w.I32(block.Format);
    w.Bytes(block.Indices.data(), block.Indices.size() * 2);
    w.Bytes(block.VertexData.data(), block.VertexData.size());
    w.I32(static_cast<int32_t>(block.Boxes.size()));
    for (const T3D_MeshBox& box : block.Boxes) {
        w.Bytes(box.Corners, sizeof box.Corners);
        w.U8(box.Contains);
        w.I32(box.Start);
        w.I32(box.Count);
    }
    // A skin set on a block of another format is not written.
    if (block.Format == 5)
        WriteSkin(w, block.Skin);
    // The size is known only now, so it replaces the zero in the first four bytes; the last block
    // keeps the zero as end of chain.
    if (!last) {
        const auto size = static_cast<int32_t>(w.Out.size());
        std::memcpy(w.Out.data(), &size, 4);
    }
    return w.Out;
}

// Offsets are relative to their own block, so plain joining is enough: blocks of 100 and 60 bytes
// carry 100 and 0. No blocks give an empty string.
std::string WriteMeshFile(const std::vector<TMeshFileBlock>& blocks) {
    std::string out;
    for (size_t i = 0; i < blocks.size(); ++i)
        out += WriteMeshBlock(blocks[i], i + 1 == blocks.size());
    return out;
}
