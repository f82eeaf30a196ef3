/*
 * Walks a file of chained mesh blocks and turns the wanted one into checked mesh data. Each block
 * starts with the distance to the next and a name, so a search hops from head to head with
 * ReadHead and reads a body only where the name matches. BlockReader remembers a failed read,
 * which lets the parsers take several fields and test Ok afterwards. ParseMeshFileBlock fills a
 * separate TMeshFileBlock, and LoadMeshFileBlock moves that into the mesh once the whole block has
 * passed, then calls Update.
 */
#include "render/mesh_file.h"

#include "engine/file_utils.h"
#include "engine/system.h"
#include "render/vertex_formats.h"

#include <cstring>
#include <optional>

namespace {

// Little-endian reads within [position, end) of the file bytes; any read past end marks the reader bad
// and gives zeros.
class BlockReader {
public:
    BlockReader(std::string_view bytes, size_t position, size_t end)
        : Bytes(bytes), Position(position), End(end < bytes.size() ? end : bytes.size()) {}

    // Gives 0 once the reader is bad, so later non-empty reads fail too. Position is compared
    // before the subtraction, whose unsigned result would otherwise wrap to a huge value.
    size_t Left() const { return Bad || Position > End ? 0 : End - Position; }
    bool Ok() const { return !Bad; }
    void Fail() { Bad = true; }

    // All or nothing: a short read leaves Position alone and zeroes the target, so callers hold
    // defined values until they test Ok.
    bool Take(void* out, size_t count) {
        if (count > Left()) {
            Bad = true;
            std::memset(out, 0, count);
            return false;
        }
        std::memcpy(out, Bytes.data() + Position, count);
        Position += count;
        return true;
    }
    int32_t I32() {
        int32_t v = 0;
        Take(&v, 4);
        return v;
    }
    uint8_t U8() {
        uint8_t v = 0;
        Take(&v, 1);
        return v;
    }
    float F32() {
        float v = 0;
        Take(&v, 4);
        return v;
    }
    TMatrix4 Matrix() {
        TMatrix4 m{};
        Take(&m, sizeof m);
        return m;
    }
    std::string Text() {
        const int32_t length = I32();
        // The negative test comes before the cast to size_t, and the test against Left() keeps a
        // damaged length from asking for a huge string.
        if (length < 0 || static_cast<size_t>(length) > Left()) {
            Bad = true;
            return {};
        }
        std::string text(Bytes.data() + Position, static_cast<size_t>(length));
        Position += static_cast<size_t>(length);
        return text;
    }
    // A count of entries that each take at least minBytes; bad when the block cannot hold them.
    int32_t Count(size_t minBytes) {
        const int32_t count = I32();
        // Dividing avoids an overflow in count * minBytes. With 900 bytes left and minBytes 9, a
        // count of 100 passes and 101 fails; the 0 returned then leaves the caller's loop empty.
        if (count < 0 || static_cast<size_t>(count) > Left() / minBytes)
            Bad = true;
        return Bad ? 0 : count;
    }

private:
    std::string_view Bytes;
    size_t Position;
    size_t End;
    bool Bad = false;
};

// The block head: NextOffset and Name at offset. The block ends at the next block, or at the end of
// the file for the last block.
struct BlockHead {
    int32_t NextOffset = 0;
    std::string Name;
};

// NextOffset counts from this block's own start and 0 marks the last block: at offset 100, a
// NextOffset of 50 puts the next head at 150. Negative values are refused, so a walk over the
// blocks moves forward and ends. An offset that lands exactly on the end of the file passes here,
// but the next ReadHead finds no head there.
std::optional<BlockHead> ReadHead(std::string_view bytes, size_t offset) {
    BlockReader reader(bytes, offset, bytes.size());
    BlockHead head;
    head.NextOffset = reader.I32();
    head.Name = reader.Text();
    if (!reader.Ok() || head.NextOffset < 0 ||
        (head.NextOffset > 0 && static_cast<size_t>(head.NextOffset) > bytes.size() - offset))
        return std::nullopt;
    return head;
}

bool ReadTextures(BlockReader& r, std::vector<TMeshFileTexture>& textures) {
    // The smallest entry has 9 bytes: a 4-byte name length with no text, 1 for Clamp and 4 for
    // Stage.
    const int32_t count = r.Count(9);
    textures.resize(static_cast<size_t>(count));
    for (TMeshFileTexture& texture : textures) {
        texture.Name = r.Text();
        texture.Clamp = r.U8();
        texture.Stage = r.I32();
        if (texture.Stage < 0 || texture.Stage >= MeshFileStageCount)
            r.Fail();
    }
    return r.Ok();
}

// True when following Parent from any bone never comes back to a bone already on the way.
bool ParentsFormATree(const std::vector<T3D_Bone>& bones) {
    // 0 unvisited, 1 on the present walk, 2 known to end at a root.
    std::vector<uint8_t> mark(bones.size(), 0);
    // Each pass walks up from one bone, then marks that path 2 so that later walks stop there and
    // no path is followed twice. If bone 0 has parent 1 and bone 1 has parent 0, both get mark 1,
    // the walk returns to bone 0 and the result is false.
    for (size_t start = 0; start < bones.size(); ++start) {
        size_t b = start;
        while (true) {
            if (mark[b] == 2)
                break;
            if (mark[b] == 1)
                return false;
            mark[b] = 1;
            const int32_t parent = bones[b].Parent;
            if (parent < 0)
                break;
            b = static_cast<size_t>(parent);
        }
        for (b = start; mark[b] == 1;) {
            mark[b] = 2;
            if (bones[b].Parent < 0)
                break;
            b = static_cast<size_t>(bones[b].Parent);
        }
    }
    return true;
}

bool ReadSkin(BlockReader& r, T3D_Skin& skin) {
    skin.Root = r.I32();
    skin.BindShape = r.Matrix();
    const int32_t boneCount = r.Count(4 + 4 + 4 + 64 + 4);
    skin.Bones.resize(static_cast<size_t>(boneCount));
    for (T3D_Bone& bone : skin.Bones) {
        bone.Name = r.Text();
        bone.NodeName = r.Text();
        bone.Parent = r.I32();
        bone.InverseBind = r.Matrix();
        // Parent is used as an index by ParentsFormATree, so a bad one must stop the read at the
        // Ok test below. A parent may stand after its child.
        if (bone.Parent < -1 || bone.Parent >= boneCount)
            r.Fail();
        // A track takes at least 72 bytes: its two counts and the Rest matrix.
        bone.Tracks.resize(static_cast<size_t>(r.Count(4 + 4 + 64)));
        for (T3D_BoneTrack& track : bone.Tracks) {
            track.Times.resize(static_cast<size_t>(r.Count(4)));
            for (float& time : track.Times)
                time = r.F32();
            const int32_t keyCount = r.Count(64);
            // A key per time: the animation code samples both by one index.
            if (static_cast<size_t>(keyCount) != track.Times.size())
                r.Fail();
            track.Keys.resize(static_cast<size_t>(keyCount));
            for (TMatrix4& key : track.Keys)
                key = r.Matrix();
            track.Rest = r.Matrix();
        }
        if (!r.Ok())
            return false;
    }
    skin.Animations.resize(static_cast<size_t>(r.Count(8)));
    for (T3D_AnimationInfo& animation : skin.Animations) {
        animation.Name = r.Text();
        animation.Length = r.I32();
    }
    if (!r.Ok())
        return false;
    // One track per animation and bone; the root within the bones.
    for (const T3D_Bone& bone : skin.Bones)
        if (bone.Tracks.size() != skin.Animations.size())
            return false;
    // A skin without bones passes only with Root 0; with 3 bones Root must be 0, 1 or 2.
    if (skin.Root < 0 || (skin.Root >= boneCount && !(boneCount == 0 && skin.Root == 0)))
        return false;
    return ParentsFormATree(skin.Bones);
}

bool ReadBody(BlockReader& r, TMeshFileBlock& block) {
    if (!ReadTextures(r, block.Textures))
        return false;
    block.Reserved1 = r.I32();
    block.Reserved2 = r.I32();
    const int32_t vertexCount = r.I32();
    const int32_t indexCount = r.I32();
    const int32_t primitiveCount = r.I32();
    const int32_t stride = r.I32();
    block.Format = r.I32();
    block.VertexCount = vertexCount;
    // An unknown format gives 0 and is refused. The stored stride must agree with the format's,
    // because LoadMeshFileBlock later sets the mesh's Stride from the format.
    const int32_t formatStride = MeshFormatStride(block.Format);
    if (!r.Ok() || formatStride == 0 || stride != formatStride || vertexCount < 0 || indexCount < 0)
        return false;
    if (primitiveCount != (block.Format == MESH_GRID ? indexCount / 2 : indexCount / 3))
        return false;
    const size_t indexBytes = size_t{2} * static_cast<size_t>(indexCount);
    const size_t vertexBytes = static_cast<size_t>(stride) * static_cast<size_t>(vertexCount);
    // Testing indexBytes first keeps the subtraction from wrapping. Both sizes are known to fit
    // before a vector is resized, so a damaged count cannot ask for memory beyond the block's
    // size.
    if (indexBytes > r.Left() || vertexBytes > r.Left() - indexBytes)
        return false;
    block.Indices.resize(static_cast<size_t>(indexCount));
    r.Take(block.Indices.data(), indexBytes);
    // An index past the last vertex would make a draw read outside the vertex data; with no
    // vertices, any index fails.
    for (uint16_t index : block.Indices)
        if (index >= vertexCount)
            return false;
    block.VertexData.resize(vertexBytes);
    r.Take(block.VertexData.data(), vertexBytes);
    // A box takes 105 bytes: 8 corners of 12, 1 for Contains and 4 each for Start and Count.
    block.Boxes.resize(static_cast<size_t>(r.Count(105)));
    for (T3D_MeshBox& box : block.Boxes) {
        r.Take(box.Corners, sizeof box.Corners);
        box.Contains = r.U8();
        box.Start = r.I32();
        box.Count = r.I32();
        if (box.Start < 0 || box.Count < 0 || int64_t{box.Start} + box.Count > indexCount)
            return false;
    }
    if (!r.Ok())
        return false;
    if (block.Format != MESH_SKINNED)
        return true;
    if (!ReadSkin(r, block.Skin))
        return false;
    // Blend indices (bytes 32..35 of the skinned layout) name bones of the skin.
    const size_t bones = block.Skin.Bones.empty() ? 1 : block.Skin.Bones.size();
    for (size_t v = 0; v < static_cast<size_t>(vertexCount); ++v)
        for (size_t k = 0; k < 4; ++k)
            if (block.VertexData[v * static_cast<size_t>(stride) + 32 + k] >= bones)
                return false;
    return true;
}

[[noreturn]] void Damaged(std::string_view routine, std::string_view path) {
    FatalError(std::string(routine) + std::string(path) + ") -> DAMAGED FILE!");
}

} // namespace

// Returns false for a damaged block. next receives the absolute offset of the following block, or
// 0 after the last, and is set even when the body then fails.
bool ParseMeshFileBlock(std::string_view bytes, size_t offset, TMeshFileBlock& block, size_t& next) {
    const std::optional<BlockHead> head = ReadHead(bytes, offset);
    if (!head)
        return false;
    next = head->NextOffset == 0 ? 0 : offset + static_cast<size_t>(head->NextOffset);
    const size_t end = next == 0 ? bytes.size() : next;
    BlockReader reader(bytes, offset, end);
    // Reads the head again within the block's own end: this steps over it and also fails a name
    // that runs into the next block.
    reader.I32();
    reader.Text();
    block = TMeshFileBlock{};
    block.Name = head->Name;
    return ReadBody(reader, block);
}

void LoadMeshFileBlock(T3D_Mesh& mesh, std::string_view path, std::string_view name) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        FatalError("Load_Geometry_D3D(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    size_t offset = 0;
    while (true) {
        const std::optional<BlockHead> head = ReadHead(bytes, offset);
        if (!head)
            Damaged("Load_Geometry_D3D(", path);
        // The first block of the name wins; later ones with the same name are not reached.
        if (head->Name == name)
            break;
        if (head->NextOffset == 0)
            return; // no block of that name: the mesh stays as it is
        offset += static_cast<size_t>(head->NextOffset);
    }
    TMeshFileBlock block;
    size_t next = 0;
    if (!ParseMeshFileBlock(bytes, offset, block, next))
        Damaged("Load_Geometry_D3D(", path);
    mesh.Reserved1 = block.Reserved1;
    mesh.Reserved2 = block.Reserved2;
    mesh.Format = block.Format;
    mesh.Stride = MeshFormatStride(block.Format);
    mesh.VertexCount = block.VertexCount;
    mesh.IndexCount = static_cast<int32_t>(block.Indices.size());
    mesh.PrimitiveCount = block.Format == MESH_GRID ? mesh.IndexCount / 2 : mesh.IndexCount / 3;
    mesh.Indices = std::move(block.Indices);
    mesh.VertexData = std::move(block.VertexData);
    mesh.Boxes = std::move(block.Boxes);
    if (block.Format == MESH_SKINNED)
        mesh.Skin = std::move(block.Skin);
    // Asks for new buffers even if the sizes equal those of the old ones.
    mesh.Update(true);
}

void MeshFile_FindNames(std::string_view path, TStringArray& names) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        FatalError("Mesh_FindNames(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    TStringArray found;
    size_t offset = 0;
    while (true) {
        const std::optional<BlockHead> head = ReadHead(bytes, offset);
        // Tested before the damage check, since an empty file has no head either and would be
        // reported as damaged. A nameless first block counts as empty too; the test does not apply
        // to later blocks.
        if (offset == 0 && (bytes.empty() || (head && head->Name.empty())))
            FatalError("Mesh_FindNames(" + std::string(path) + ") -> EMPTY FILE!");
        if (!head)
            Damaged("Mesh_FindNames(", path);
        found.push_back(head->Name);
        if (head->NextOffset == 0)
            break;
        offset += static_cast<size_t>(head->NextOffset);
    }
    names = std::move(found);
}

// Lists the block's texture names so that the position in textures is the stage. If no block has
// the name, textures stays as it was.
void MeshFile_FindTexture(std::string_view path, std::string_view meshName, TStringArray& textures) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        FatalError("Mesh_FindTexture(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    size_t offset = 0;
    while (true) {
        const std::optional<BlockHead> head = ReadHead(bytes, offset);
        if (!head)
            Damaged("Mesh_FindTexture(", path);
        if (head->Name == meshName)
            break;
        if (head->NextOffset == 0)
            return;
        offset += static_cast<size_t>(head->NextOffset);
    }
    // Holds a value without a test, because the loop has just read the head at this same offset.
    const std::optional<BlockHead> head = ReadHead(bytes, offset);
    const size_t end = head->NextOffset == 0 ? bytes.size() : offset + static_cast<size_t>(head->NextOffset);
    BlockReader reader(bytes, offset, end);
    reader.I32();
    reader.Text();
    std::vector<TMeshFileTexture> entries;
    if (!ReadTextures(reader, entries))
        Damaged("Mesh_FindTexture(", path);
    // Fits stages numbered from 0 without gaps and grows otherwise: two entries for stages 0 and 3
    // start with 2 slots and end with 4, of which 1 and 2 stay empty strings. If two entries share
    // a stage, the later name wins.
    TStringArray list(entries.size());
    for (const TMeshFileTexture& entry : entries) {
        const auto stage = static_cast<size_t>(entry.Stage);
        if (stage >= list.size())
            list.resize(stage + 1);
        list[stage] = entry.Name;
    }
    textures = std::move(list);
}
