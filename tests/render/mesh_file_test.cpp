/*
 * Writes mesh files from blocks built in memory, reads them back through the renderer and compares
 * the result, then damages the files and expects the loader to halt. The builder functions give
 * the blocks, WriteMeshFile turns them into bytes in a temporary folder, and a load fills a mesh
 * that was added to the table beforehand. The damage tests break one thing at a time, expect the
 * exact halt message, then delete the mesh and reset the system module before the next case.
 */
#include "render/mesh.h"
#include "render/mesh_file.h"

#include "tests/render/render_fixture.h"
#include "tests/support/halt_catcher.h"
#include "tools/writers/mesh_writer.h"

#include <cstring>
#include <functional>

namespace {

// One triangle from x to x + 1 facing +z. Blocks built with different x hold different vertex
// data, so geometry loaded from the wrong block shows in the comparison.
T3D_VertexArray Triangle(float x) {
    T3D_VertexArray vertices(3, ZeroInputVertex());
    vertices[0].Position = {x, 0, 0};
    vertices[1].Position = {x + 1, 0, 0};
    vertices[2].Position = {x, 1, 0};
    for (T3D_InputVertex& v : vertices)
        v.Normal = {0, 0, 1};
    return vertices;
}

TMatrix4 Translation(float x) {
    return MatTranslation(x, 0, 0);
}

// A skinned block: three vertices on bones 0 and 1, two bones, two animations.
TMeshFileBlock SkinnedBlock() {
    T3D_VertexArray vertices = Triangle(0);
    // Vertex 0 follows bone 0 through its zero index and vertex 1 follows bone 1, each with full
    // weight. Vertex 2 keeps zero weights.
    vertices[1].BoneIndices[0] = 1;
    vertices[1].BoneWeights[0] = 1;
    vertices[0].BoneWeights[0] = 1;
    TMeshFileBlock block = MakeMeshBlock("Body", MESH_SKINNED, vertices, {0, 1, 2});
    T3D_Skin& skin = block.Skin;
    skin.Root = 0;
    skin.BindShape = Translation(0.5f);
    for (int b = 0; b < 2; ++b) {
        T3D_Bone bone;
        bone.Name = b == 0 ? "joint_root" : "joint_arm";
        bone.NodeName = b == 0 ? "Root" : "HP_right";
        // Bone 0 gets parent -1, which marks it as having none, and bone 1 hangs from bone 0.
        bone.Parent = b - 1;
        bone.InverseBind = Translation(static_cast<float>(-b));
        for (int a = 0; a < 2; ++a) {
            // A bone needs one track for each animation and one key for each time. The last time
            // matches the animation's length: 0.5 for 500 and 1.5 for 1500. The last key moves by
            // a + b, so bone 1 in the second animation ends at x = 2.
            T3D_BoneTrack track;
            track.Times = {0.0f, 0.5f + static_cast<float>(a)};
            track.Keys = {Translation(0), Translation(static_cast<float>(a + b))};
            track.Rest = MatIdentity();
            bone.Tracks.push_back(track);
        }
        skin.Bones.push_back(bone);
    }
    skin.Animations = {{"na_stand", 500}, {"na_walk", 1500}};
    return block;
}

// The last number of a texture entry is its stage. The first block therefore leaves stage 1
// without a texture and the third uses stage 1 alone, gaps that the texture list test relies on.
// Each block also has its own index order.
std::vector<TMeshFileBlock> ThreeBlocks() {
    TMeshFileBlock first = MakeMeshBlock("HexPart_R01", MESH_TEXTURED, Triangle(0), {0, 1, 2});
    first.Textures = {{"ring.dds", 1, 0}, {"ring_n.dds", 0, 2}};
    first.Reserved1 = 7;
    TMeshFileBlock second = MakeMeshBlock("HexPart_C01", MESH_NORMALMAPPED, Triangle(5), {0, 2, 1});
    TMeshFileBlock third = MakeMeshBlock("HexPart_L01", MESH_TEXTURED, Triangle(9), {2, 1, 0});
    third.Textures = {{"last.dds", 0, 1}};
    return {first, second, third};
}

class MeshFileTest : public RenderFixture {
protected:
    // Adds a new mesh at each call, because Mesh_Load fills an existing slot and does not make
    // one. The format is only what the mesh starts with; a block that is found replaces it with
    // its own.
    T3D_Mesh* LoadInto(const std::string& path, const std::string& name, int32_t format = MESH_TEXTURED) {
        const int32_t index = Render->Mesh_Add(format, "mesh", 1);
        Render->Mesh_Load(index, path, name, TANGENT_NONE);
        return Render->Mesh_Get(index);
    }
};

TEST_F(MeshFileTest, BlockWalkFindsEveryBlockByName) {
    const std::vector<TMeshFileBlock> blocks = ThreeBlocks();
    const std::string path = Dir.Write("Hex_Parts.D3D", WriteMeshFile(blocks));
    TStringArray names;
    Render->Mesh_FindNames(path, names);
    EXPECT_EQ(names, (TStringArray{"HexPart_R01", "HexPart_C01", "HexPart_L01"}));
    for (const TMeshFileBlock& block : blocks) {
        SCOPED_TRACE(block.Name);
        // The mesh starts as MESH_TEXTURED even for HexPart_C01, which is stored as
        // MESH_NORMALMAPPED, so the format check shows that the file decides.
        T3D_Mesh* mesh = LoadInto(path, block.Name);
        EXPECT_EQ(mesh->Format, block.Format);
        EXPECT_EQ(mesh->Stride, MeshFormatStride(block.Format));
        EXPECT_EQ(mesh->VertexData, block.VertexData);
        EXPECT_EQ(mesh->Indices, block.Indices);
        EXPECT_EQ(mesh->PrimitiveCount, 1);
        ASSERT_EQ(mesh->Boxes.size(), 1u);
        EXPECT_EQ(mesh->Boxes[0].Corners[5].x, block.Boxes[0].Corners[5].x);
        EXPECT_EQ(mesh->State, RESOURCE_CREATED);
    }
    EXPECT_EQ(LoadInto(path, "HexPart_R01")->Reserved1, 7);
}

TEST_F(MeshFileTest, AMissingBlockNameLeavesTheMeshAsItWas) {
    const std::string path = Dir.Write("a.d3d", WriteMeshFile(ThreeBlocks()));
    T3D_Mesh* mesh = LoadInto(path, "hexpart_r01"); // names match exactly
    // An unmatched name does not halt. The mesh is marked as read and keeps the file name without
    // its folder, but gets no geometry and no buffers.
    EXPECT_EQ(mesh->VertexCount, 0);
    EXPECT_EQ(mesh->State, RESOURCE_FILE_READ);
    EXPECT_EQ(mesh->FileName, "a.d3d");
}

TEST_F(MeshFileTest, TexturesComeBackIndexedByStage) {
    const std::string path = Dir.Write("a.d3d", WriteMeshFile(ThreeBlocks()));
    // The old entry shows that a found block replaces the list instead of adding to it. Positions
    // equal stages, so a stage without a texture still takes up a place.
    TStringArray textures{"old"};
    Render->Mesh_FindTexture(path, "HexPart_R01", textures);
    EXPECT_EQ(textures, (TStringArray{"ring.dds", "", "ring_n.dds"}));
    Render->Mesh_FindTexture(path, "HexPart_L01", textures);
    EXPECT_EQ(textures, (TStringArray{"", "last.dds"}));
    Render->Mesh_FindTexture(path, "HexPart_C01", textures);
    EXPECT_EQ(textures, TStringArray{});
    // Only a block that is found touches the list: HexPart_C01 has no textures and clears it,
    // while an unknown name leaves it alone.
    textures = {"kept"};
    Render->Mesh_FindTexture(path, "nothing", textures);
    EXPECT_EQ(textures, TStringArray{"kept"});
    std::string first;
    // The first texture is the one of stage 0, not the first entry stored: this block has last.dds
    // on stage 1 and it is not returned.
    Render->Mesh_FindFirstTexture(path, "HexPart_L01", first);
    EXPECT_EQ(first, "");
    Render->Mesh_FindFirstTexture(path, "HexPart_R01", first);
    EXPECT_EQ(first, "ring.dds");
}

TEST_F(MeshFileTest, SkinnedBlockLoadsItsSkeletonAndAnimations) {
    const TMeshFileBlock block = SkinnedBlock();
    // The skinned block comes second, so the loader has to step over a whole textured block to
    // reach it.
    const std::string path = Dir.Write("man.d3d", WriteMeshFile({ThreeBlocks()[0], block}));
    T3D_Mesh* mesh = LoadInto(path, "Body", MESH_FORMAT_UNDECIDED);
    EXPECT_EQ(mesh->Format, MESH_SKINNED);
    EXPECT_EQ(mesh->VertexData, block.VertexData);
    const T3D_Skin& skin = mesh->Skin;
    EXPECT_EQ(skin.Root, 0);
    // Row 0, column 3 holds the x part of a translation.
    EXPECT_EQ(skin.BindShape.m[0][3], 0.5f);
    ASSERT_EQ(skin.Bones.size(), 2u);
    EXPECT_EQ(skin.Bones[1].Name, "joint_arm");
    EXPECT_EQ(skin.Bones[1].NodeName, "HP_right");
    EXPECT_EQ(skin.Bones[1].Parent, 0);
    EXPECT_EQ(skin.Bones[1].InverseBind.m[0][3], -1.0f);
    ASSERT_EQ(skin.Bones[1].Tracks.size(), 2u);
    EXPECT_EQ(skin.Bones[1].Tracks[1].Times, (TSingleArray{0.0f, 1.5f}));
    EXPECT_EQ(skin.Bones[1].Tracks[1].Keys[1].m[0][3], 2.0f);
    ASSERT_EQ(skin.Animations.size(), 2u);
    EXPECT_EQ(skin.Animations[1].Name, "na_walk");
    EXPECT_EQ(skin.Animations[1].Length, 1500);
}

TEST_F(MeshFileTest, MissingAndEmptyFilesHalt) {
    const std::string missing = Dir.Folder() + "none.d3d";
    const int32_t index = Render->Mesh_Add(MESH_TEXTURED, "m", 1);
    // Every reader names itself and the path in its message, so each has to be tried on the
    // missing file separately.
    EXPECT_HALT(Render->Mesh_Load(index, missing, "x", TANGENT_NONE),
                "Load_Geometry_D3D(" + missing + ") -> FILE NOT FOUND!");
    TStringArray list;
    EXPECT_HALT(Render->Mesh_FindNames(missing, list), "Mesh_FindNames(" + missing + ") -> FILE NOT FOUND!");
    EXPECT_HALT(Render->Mesh_FindTexture(missing, "x", list),
                "Mesh_FindTexture(" + missing + ") -> FILE NOT FOUND!");
    TMeshFileBlock unnamed = MakeMeshBlock("", MESH_TEXTURED, Triangle(0), {0, 1, 2});
    const std::string empty = Dir.Write("empty.d3d", WriteMeshFile({unnamed}));
    EXPECT_HALT(Render->Mesh_FindNames(empty, list), "Mesh_FindNames(" + empty + ") -> EMPTY FILE!");
    const std::string zero = Dir.Write("zero.d3d", "");
    EXPECT_HALT(Render->Mesh_FindNames(zero, list), "Mesh_FindNames(" + zero + ") -> EMPTY FILE!");
}

// Byte offsets inside the first block of ThreeBlocks (name "HexPart_R01", two texture entries).
constexpr size_t TextureCountAt = 4 + 4 + 11;
// A texture entry is a 4-byte name length, the name, one byte and a 4-byte stage, which gives 17
// bytes for ring.dds and 19 for ring_n.dds. With the texture count at 19, the sum is 19 + 4 + 17 +
// 19 + 8 = 67. Vertex count, index count, primitive count, stride and format follow from there,
// four bytes each, and then the indices. Renaming the first block or its textures moves these
// offsets.
constexpr size_t CountsAt = TextureCountAt + 4 + (4 + 8 + 1 + 4) + (4 + 10 + 1 + 4) + 8;

// Overwrites four bytes in place and checks nothing, so at + 4 must not pass the end of the
// string.
void PutI32(std::string& bytes, size_t at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

struct Damage {
    const char* What;
    std::function<void(std::string&)> Apply;
};

TEST_F(MeshFileTest, DamagedCountsFormatsAndOffsetsHaltInsteadOfReadingOutside) {
    // The values sit just past or far past a limit. Three indices make one triangle, so a
    // primitive count of 5 cannot fit. The box case skips 6 bytes of indices and 3 x 24 = 72 bytes
    // of vertices to reach the box data, where 4 exceeds the three indices.
    const Damage damages[] = {
        {"next offset beyond the file", [](std::string& b) { PutI32(b, 0, 1 << 30); }},
        {"negative next offset", [](std::string& b) { PutI32(b, 0, -8); }},
        {"name longer than the file", [](std::string& b) { PutI32(b, 4, 1 << 28); }},
        {"texture count beyond the block", [](std::string& b) { PutI32(b, TextureCountAt, 1 << 20); }},
        {"stage beyond the samplers", [](std::string& b) { PutI32(b, TextureCountAt + 4 + 4 + 8 + 1, 16); }},
        {"vertex count beyond the block", [](std::string& b) { PutI32(b, CountsAt, 1 << 24); }},
        {"negative index count", [](std::string& b) { PutI32(b, CountsAt + 4, -3); }},
        {"primitive count that does not fit", [](std::string& b) { PutI32(b, CountsAt + 8, 5); }},
        {"stride of another format", [](std::string& b) { PutI32(b, CountsAt + 12, 32); }},
        {"format 11", [](std::string& b) { PutI32(b, CountsAt + 16, 11); }},
        {"format 0", [](std::string& b) { PutI32(b, CountsAt + 16, 0); }},
        {"index naming no vertex",
         [](std::string& b) {
             // The block has vertices 0 to 2, so 3 is the first index out of range.
             const uint16_t index = 3;
             std::memcpy(b.data() + CountsAt + 20, &index, 2);
         }},
        {"box range beyond the indices",
         [](std::string& b) { PutI32(b, CountsAt + 20 + 6 + 72 + 4 + 97 + 4, 4); }},
    };
    const std::string good = WriteMeshFile(ThreeBlocks());
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.What);
        std::string bytes = good;
        damage.Apply(bytes);
        const std::string path = Dir.Write("bad.d3d", bytes);
        const int32_t index = Render->Mesh_Add(MESH_TEXTURED, "m", 1);
        EXPECT_HALT(Render->Mesh_Load(index, path, "HexPart_R01", TANGENT_NONE),
                    "Load_Geometry_D3D(" + path + ") -> DAMAGED FILE!");
        // The halt must come before any geometry is taken over, so that the mesh stays empty.
        EXPECT_EQ(Render->Mesh_Get(index)->VertexCount, 0);
        Render->Mesh_Delete(index);
        ResetSystemModule();
    }
}

// Changes the block before it is written, so sizes and offsets in the file still agree and only
// the rules of the skin are broken.
struct SkinDamage {
    const char* What;
    std::function<void(TMeshFileBlock&)> Apply;
};

TEST_F(MeshFileTest, DamagedSkinsHalt) {
    // With two bones the valid numbers are 0 and 1, so 2 is the first bad one. Giving bone 0 the
    // parent 1 closes the loop 0 -> 1 -> 0, which a walk to the root would never leave. Byte 32 of
    // the vertex data is the first blend index of vertex 0, after 12 bytes of position, 12 of
    // packed directions, 4 of coordinates and 4 of colour.
    const SkinDamage damages[] = {
        {"parent beyond the bones", [](TMeshFileBlock& b) { b.Skin.Bones[1].Parent = 2; }},
        {"bones that are their own ancestors", [](TMeshFileBlock& b) { b.Skin.Bones[0].Parent = 1; }},
        {"track count differing from the animations",
         [](TMeshFileBlock& b) { b.Skin.Bones[0].Tracks.pop_back(); }},
        {"keys differing from the times",
         [](TMeshFileBlock& b) { b.Skin.Bones[1].Tracks[0].Keys.pop_back(); }},
        {"blend index beyond the bones", [](TMeshFileBlock& b) { b.VertexData[32] = 2; }},
        {"root beyond the bones", [](TMeshFileBlock& b) { b.Skin.Root = 2; }},
    };
    for (const SkinDamage& damage : damages) {
        SCOPED_TRACE(damage.What);
        TMeshFileBlock block = SkinnedBlock();
        damage.Apply(block);
        const std::string path = Dir.Write("bad.d3d", WriteMeshFile({block}));
        const int32_t index = Render->Mesh_Add(MESH_SKINNED, "m", 1);
        EXPECT_HALT(Render->Mesh_Load(index, path, "Body", TANGENT_NONE),
                    "Load_Geometry_D3D(" + path + ") -> DAMAGED FILE!");
        Render->Mesh_Delete(index);
        ResetSystemModule();
    }
}

TEST_F(MeshFileTest, EveryCutOfAFileIsReadSafely) {
    const std::string good = WriteMeshFile({ThreeBlocks()[0], SkinnedBlock()});
    // Steps of 7 bytes make the cuts fall inside fields as well as between them. The whole file is
    // not among the lengths.
    for (size_t length = 0; length < good.size(); length += 7) {
        const std::string path = Dir.Write("cut.d3d", good.substr(0, length));
        const int32_t index = Render->Mesh_Add(MESH_SKINNED, "m", 1);
        TStringArray names;
        // A cut may load, find nothing or halt, and all three pass. Any other exception leaves the
        // loop and fails the test.
        try {
            Render->Mesh_Load(index, path, "Body", TANGENT_NONE);
            Render->Mesh_FindNames(path, names);
            Render->Mesh_FindTexture(path, "HexPart_R01", names);
        } catch (const HaltException&) {
        }
        Render->Mesh_Delete(index);
        ResetSystemModule();
    }
}

} // namespace
