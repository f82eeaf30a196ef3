/*
 * Checks how input vertices are packed into each vertex format, then how a mesh turns imported
 * geometry into device buffers, bounds, transforms and texture entries, and last how the mesh
 * table hands out slots. The packing tests call the converter directly and compare bytes. The mesh
 * tests work through a renderer whose device calls are logged: a test empties the log, acts, and
 * reads the lines written since. Imports during deferred loading or on another thread only queue
 * the device work, which ProcessDeferred carries out later.
 */
#include "render/mesh.h"

#include "render/mesh_table.h"

#include "tests/render/render_fixture.h"
#include "tests/support/extended_packing.h"
#include "tests/support/halt_catcher.h"
#include "tools/writers/image_files.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

using namespace d3d9;

namespace {

// ---- Vertex formats ----

T3D_InputVertex SampleVertex() {
    // The fields that are set hold values whose packed bytes can be told apart, so a field stored
    // in the wrong place changes the result. TexCoord2 stays zero.
    T3D_InputVertex v = ZeroInputVertex();
    v.Position = {1, 2, 3};
    v.Normal = {0, 1, 0};
    v.Tangent = {1, 0, 0};
    v.Binormal = {0, 0, -1};
    v.Color = 0x80112233;
    v.TexCoord0 = {0.5f, 0.25f};
    v.TexCoord1 = {0.75f, 1.0f};
    v.TexCoord3 = {-1.0f, 0.5f};
    const uint8_t bones[4] = {1, 2, 3, 4};
    std::memcpy(v.BoneIndices, bones, 4);
    v.BoneWeights[0] = 0.5f;
    v.BoneWeights[1] = 0.25f;
    v.BoneWeights[2] = 0.125f;
    v.BoneWeights[3] = 0.125f;
    const uint8_t extra[4] = {10, 20, 30, 40};
    std::memcpy(v.Extra, extra, 4);
    return v;
}

std::vector<uint8_t> Converted(int32_t format, const T3D_InputVertex& v) {
    // The filler 0xEE makes a byte that the converter leaves unwritten show up in the comparison.
    std::vector<uint8_t> out(static_cast<size_t>(MeshFormatStride(format)), 0xEE);
    ConvertInputVertex(format, v, out.data());
    return out;
}

struct FormatCase {
    int32_t Format;
    std::vector<uint8_t> AfterPosition; // the bytes after the 12 bytes of x, y, z
};

// The expected bytes are written out by hand, in little-endian order: 1.0 is 00 00 80 3F and the
// colour 0x80112233 is 33 22 11 80.
TEST(MeshFormats, EveryFormatStoresTheInputVertexByteForByte) {
    const std::vector<uint8_t> position = {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40};
    const std::vector<uint8_t> color = {0x33, 0x22, 0x11, 0x80};
    // A direction component is stored as component x 127 + 127, so -1, 0 and 1 become 0, 127 and
    // 254. The fourth byte is free, and some formats below put another value in it.
    const std::vector<uint8_t> n = {127, 254, 127, 0}, t = {254, 127, 127, 0}, b = {127, 127, 0, 0};
    // Coordinates times 4096 as 16-bit numbers: 0.5 gives 2048 (0x0800) and 0.25 gives 1024
    // (0x0400).
    const std::vector<uint8_t> uv4096 = {0x00, 0x08, 0x00, 0x04};
    const std::vector<uint8_t> uvFloats = {0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E};
    auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    // Scaled values are rounded, not cut off. In format 4 the first weight is 0.5 x 5.1 = 2.55,
    // stored as 3, and the third is 0.125 x 255 = 31.875, stored as 32. In format 5 the weight 0.5
    // gives 127.5, stored as 128.
    const FormatCase cases[] = {
        {1, color},
        {2, cat({n, uv4096, color})},
        {3, cat({n, t, b, uv4096, color})},
        // Normal with the colour's alpha; eight coordinates x 32767; Extra; weights x 255 / 50, x 255.
        {4, cat({{127, 254, 127, 0x80},
                 {0x00, 0x40, 0x00, 0x20, 0xFF, 0x5F, 0xFF, 0x7F, 0, 0, 0, 0, 0x01, 0x80, 0x00, 0x40},
                 {10, 20, 30, 40},
                 {3, 1, 32, 0}})},
        // The declaration's order: colour, blend indices, blend weights x 255.
        {5, cat({n, t, b, uv4096, color, {1, 2, 3, 4}, {128, 64, 32, 32}})},
        {6, cat({{0, 0, 0x80, 0x3F}, uvFloats, color})},
        {7, cat({uvFloats, {10, 20, 30, 0x80}})},
        // TexCoord1 x 3276.7, unsigned: 0.75 -> 2458, 1.0 -> 3277; Extra as the colour bytes.
        {8, cat({n, b, uv4096, {0x9A, 0x09, 0xCD, 0x0C}, {10, 20, 30, 40}})},
        {9, cat({n, {127, 127, 0, 20}, uv4096, color})},
        {10, cat({n, {0, 0, 0, 0, 0, 0, 0, 0}, color})},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.Format));
        const std::vector<uint8_t> expected = cat({position, c.AfterPosition});
        // The sizes are compared first, so a wrong stride is reported as such and not as a
        // difference in bytes.
        ASSERT_EQ(static_cast<int32_t>(expected.size()), MeshFormatStride(c.Format));
        EXPECT_EQ(Converted(c.Format, SampleVertex()), expected);
    }
}

TEST(MeshFormats, TreeCrownSecondPairSaturatesAt65534) {
    T3D_InputVertex v = ZeroInputVertex();
    v.TexCoord1 = {25.0f, -1.0f}; // 81,918 after scaling; a negative value has no unsigned form
    const std::vector<uint8_t> out = Converted(MESH_TREECOMA, v);
    uint16_t pair[2];
    // The second pair starts at byte 24, after 12 bytes of position, 4 each of normal and
    // binormal, and 4 of the first pair.
    std::memcpy(pair, out.data() + 24, 4);
    EXPECT_EQ(pair[0], 65534);
    EXPECT_EQ(pair[1], 0);
}

// Values that put the scaled products at or next to a half, where a product worked out in double alone
// can round the other way than the extended one: (k + 0.5) / scale as a float and its two neighbours.
std::vector<float> NearHalves(double scale, int count) {
    // Gives 6 x count values, three for each k from -count to count - 1. For the scale 4096 and k
    // = 0 the middle one is 0.5 / 4096, whose product is exactly a half; its neighbours fall just
    // below and just above.
    std::vector<float> values;
    for (int k = -count; k < count; ++k) {
        const float f = static_cast<float>((k + 0.5) / scale);
        values.push_back(f);
        values.push_back(std::nextafter(f, 1e9f));
        values.push_back(std::nextafter(f, -1e9f));
    }
    return values;
}

// The packing works in double and falls back to long double only near a half: every format's bytes must
// be those of the packing worked out wholly in long double, for plain values, for values next to the
// halves of each scale (4096, 32767, 3276.7, 255 / 50, 255 and the normals' 127 / length) and for values
// no mesh should hold (huge, infinite, NaN, denormal).
TEST(MeshFormats, PackingMatchesTheExtendedPrecisionPackingByteForByte) {
    std::vector<float> values;
    // 5.1 is 255 / 50. Each scale adds 2400 values, which cover products from about -400 to 400.
    for (double scale : {4096.0, 32767.0, 3276.7, 5.1, 255.0, 127.0}) {
        const std::vector<float> near = NearHalves(scale, 400);
        values.insert(values.end(), near.begin(), near.end());
    }
    const float odd[] = {0.0f,
                         -0.0f,
                         1e-8f,
                         1e-7f,
                         1e-45f,
                         3e38f,
                         -3e38f,
                         1e20f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    values.insert(values.end(), std::begin(odd), std::end(odd));
    // The fixed seed makes a failure come back on the next run, with the same vertex number.
    std::mt19937 random(93);
    std::uniform_real_distribution<float> plain(-3.0f, 3.0f);
    for (int i = 0; i < 20000; ++i)
        values.push_back(plain(random));
    // The range is taken from the list's size, so this has to come after the last value is added.
    std::uniform_int_distribution<size_t> pick(0, values.size() - 1);
    auto any = [&] { return values[pick(random)]; };

    int checked = 0, differing = 0;
    auto check = [&](const T3D_InputVertex& v, int i) {
        for (int32_t format = 1; format <= VertexFormatCount; ++format) {
            std::vector<uint8_t> expected(static_cast<size_t>(MeshFormatStride(format)), 0xEE);
            ConvertInputVertexExtended(format, v, expected.data());
            // The count rises only when the bytes differ, and only the first five differences are
            // reported; a broken scale would otherwise print many thousands of lines.
            if (Converted(format, v) != expected && ++differing <= 5)
                ADD_FAILURE() << "format " << format << " differs for vertex " << i;
            ++checked;
        }
    };
    // Every value in every scaled field.
    for (size_t i = 0; i < values.size(); ++i) {
        const float f = values[i];
        T3D_InputVertex v = ZeroInputVertex();
        // The other components stay fixed and non-zero, so the vector's length, and with it the
        // scale 127 / length, changes with f.
        v.Normal = {f, 0.5f, -0.25f};
        v.Tangent = {0.5f, f, 0.0f};
        v.Binormal = {0.0f, 0.0f, f};
        // All four pairs get the value and its negative, so both signs are packed whatever the
        // sign of f.
        v.TexCoord0 = v.TexCoord1 = v.TexCoord2 = v.TexCoord3 = {f, -f};
        for (float& weight : v.BoneWeights)
            weight = f;
        check(v, static_cast<int>(i));
    }
    // Mixed values.
    const int mixed = 30000;
    for (int i = 0; i < mixed; ++i) {
        T3D_InputVertex v = ZeroInputVertex();
        v.Position = {any(), any(), any()};
        // Normals: mostly unit-length directions with a component near a half of 127 / length.
        const float c = any();
        // For c between -1 and 1 the even vertices get a vector of length 1. The absolute value
        // keeps the root from turning into NaN when c is larger. The odd vertices take any three
        // values, so their length is arbitrary.
        v.Normal = i % 2 == 0 ? TVector3{c, std::sqrt(std::fabs(1.0f - c * c)), 0.0f}
                              : TVector3{any(), any(), any()};
        v.Tangent = {any(), c, any()};
        v.Binormal = {0.0f, any(), c};
        v.TexCoord0 = {any(), any()};
        v.TexCoord1 = {any(), any()};
        v.TexCoord2 = {any(), any()};
        v.TexCoord3 = {any(), any()};
        for (float& weight : v.BoneWeights)
            weight = any();
        v.Color = static_cast<uint32_t>(random());
        check(v, i);
    }
    EXPECT_EQ(differing, 0);
    // Guards against a loop that ran too few rounds and so found no difference: every vertex must
    // have been packed in every format.
    EXPECT_EQ(checked, static_cast<int>(values.size() + mixed) * VertexFormatCount);
}

TEST(MeshFormats, StridesFollowTheDeclarations) {
    // The stride function and the declaration given to the device must agree, or the device would
    // step through the buffer at the wrong distance. Numbers that name no format have stride 0.
    for (int32_t format = 1; format <= VertexFormatCount; ++format)
        EXPECT_EQ(MeshFormatStride(format), static_cast<int32_t>(VertexFormatLayout(format).VertexSize));
    EXPECT_EQ(MeshFormatStride(0), 0);
    EXPECT_EQ(MeshFormatStride(MESH_FORMAT_UNDECIDED), 0);
}

// ---- Import, buffers and bounds ----

class MeshTest : public RenderFixture {
protected:
    // The pointer belongs to the renderer's table and is no longer valid once the mesh is deleted
    // there.
    T3D_Mesh* NewMesh(int32_t format, const std::string& name = "m") {
        return Render->Mesh_Get(Render->Mesh_Add(format, name, 1));
    }

    // Only the last corner is raised, to half the size, so the bounds of Quad(2) reach from (0, 0,
    // 0) to (2, 1, 2) and each axis can be told from the others by its height or its extent.
    static T3D_VertexArray Quad(float size) {
        T3D_VertexArray vertices(4, ZeroInputVertex());
        vertices[0].Position = {0, 0, 0};
        vertices[1].Position = {size, 0, 0};
        vertices[2].Position = {size, 0, size};
        vertices[3].Position = {0, size / 2, size};
        return vertices;
    }
    static std::vector<uint8_t> BufferBytes(IDirect3DVertexBuffer9* buffer, size_t size) {
        void* data = nullptr;
        // Offset and size 0 lock the whole buffer. The bytes are copied before the unlock, because
        // the pointer holds only while the lock does; size must not exceed the buffer.
        buffer->Lock(0, 0, &data, 0);
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        buffer->Unlock();
        return bytes;
    }
};

TEST_F(MeshTest, ImportCreatesBothBuffersFilledFromTheData) {
    T3D_Mesh* mesh = NewMesh(MESH_TEXTURED);
    // Empties the log, so that the lines read below come from the import alone.
    Session->TakeLog();
    // Four vertices of 24 bytes make 96 bytes and six 2-byte indices make 12.
    mesh->ImportGeometry(Quad(2), {0, 1, 2, 0, 2, 3});
    EXPECT_EQ(Lines("Create"),
              (std::vector<std::string>{"CreateVertexBuffer 96 0 0 DEFAULT -> VertexBuffer#1",
                                        "CreateIndexBuffer 12 0 INDEX16 DEFAULT -> IndexBuffer#1"}));
    EXPECT_EQ(mesh->State, RESOURCE_CREATED);
    EXPECT_EQ(mesh->PrimitiveCount, 2);
    EXPECT_EQ(Render->MeshBufferBytes, 96 + 12);
    EXPECT_EQ(BufferBytes(mesh->VertexBuffer, 96), mesh->VertexData);
    EXPECT_EQ(mesh->BufferVertexCount, 4);
    EXPECT_EQ(mesh->BufferIndexCount, 6);
    EXPECT_EQ(mesh->BufferStride, 24);
}

TEST_F(MeshTest, SameCountsRefillTheBuffersWithoutRecreatingThem) {
    T3D_Mesh* mesh = NewMesh(MESH_TEXTURED);
    mesh->ImportGeometry(Quad(2), {0, 1, 2, 0, 2, 3});
    Session->TakeLog();
    mesh->ImportGeometry(Quad(5), {0, 1, 2, 0, 2, 3});
    EXPECT_EQ(Lines("Create"), std::vector<std::string>{});
    // Must be read before BufferBytes, which locks the buffer itself and would add a second line.
    EXPECT_EQ(Lines("VertexBuffer.Lock").size(), 1u);
    EXPECT_EQ(BufferBytes(mesh->VertexBuffer, 96), mesh->VertexData);
    EXPECT_EQ(Render->MeshBufferBytes, 108);
    // Other counts make new buffers of the new sizes.
    mesh->ImportGeometry(Quad(5), {0, 1, 2});
    EXPECT_EQ(Lines("CreateIndexBuffer"),
              std::vector<std::string>{"CreateIndexBuffer 6 0 INDEX16 DEFAULT -> IndexBuffer#2"});
    EXPECT_EQ(Render->MeshBufferBytes, 96 + 6);
}

TEST_F(MeshTest, ImportingNoVertexReleasesTheBuffers) {
    T3D_Mesh* mesh = NewMesh(MESH_TEXTURED);
    mesh->ImportGeometry(Quad(2), {0, 1, 2});
    // The indices passed along are dropped too, as they would name vertices that are gone.
    mesh->ImportGeometry({}, {0, 1, 2});
    EXPECT_EQ(mesh->State, RESOURCE_RELEASED);
    EXPECT_EQ(mesh->VertexBuffer, nullptr);
    EXPECT_EQ(mesh->IndexBuffer, nullptr);
    EXPECT_EQ(mesh->IndexCount, 0);
    EXPECT_TRUE(mesh->Boxes.empty());
    EXPECT_EQ(Render->MeshBufferBytes, 0);
    // A mesh that never had buffers goes back to state 0.
    T3D_Mesh* other = NewMesh(MESH_TEXTURED, "other");
    other->ImportGeometry({}, {});
    EXPECT_EQ(other->State, RESOURCE_NEW);
}

TEST_F(MeshTest, LinesCountTwoIndicesAPrimitiveAndAMeshWithoutIndicesHasNoIndexBuffer) {
    T3D_Mesh* lines = NewMesh(MESH_GRID);
    // Eight indices make four lines; counted as triangles they would make two.
    lines->ImportGeometry(Quad(1), {0, 1, 1, 2, 2, 3, 3, 0});
    EXPECT_EQ(lines->PrimitiveCount, 4);
    T3D_Mesh* points = NewMesh(MESH_GRID, "points");
    Session->TakeLog();
    points->ImportGeometry(Quad(1), {});
    EXPECT_EQ(Lines("CreateIndexBuffer"), std::vector<std::string>{});
    EXPECT_EQ(points->State, RESOURCE_CREATED);
}

TEST_F(MeshTest, UndecidedFormatHaltsOnImportAndUpdate) {
    T3D_Mesh* mesh = NewMesh(MESH_FORMAT_UNDECIDED, "Body");
    EXPECT_HALT(mesh->ImportGeometry(Quad(1), {0, 1, 2}),
                "T3D_Mesh(Body).ImportGeometry -> UNDEFINED VERTEX FORMAT!");
    // Update is tried on its own, so the count is set by hand, with no vertex data behind it. It
    // goes back to 0 at the end for the same reason: nothing later may take the vertex as real.
    mesh->VertexCount = 1;
    EXPECT_HALT(mesh->Update(true), "T3D_Mesh(Body).Update -> UNDEFINED VERTEX FORMAT!");
    mesh->VertexCount = 0;
}

TEST_F(MeshTest, BoundsCoverTheIndexedVerticesAndMarkContainingBoxes) {
    T3D_Mesh* mesh = NewMesh(MESH_TEXTURED);
    T3D_VertexArray vertices = Quad(2);
    vertices.push_back(ZeroInputVertex());
    // Lies outside the quad on two axes, so bounds taken over all vertices instead of the indexed
    // ones would come out wrong.
    vertices.back().Position = {-7, 9, 1}; // named by no index
    mesh->ImportGeometry(vertices, {0, 1, 2, 0, 2, 3, 1, 2, 3});
    ASSERT_EQ(mesh->Boxes.size(), 1u);
    const T3D_MeshBox& all = mesh->Boxes[0];
    // Corner 0 has the smallest coordinates and corner 5 the largest; other checks read just these
    // two.
    const TVector3 corners[8] = {{0, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0},
                                 {2, 0, 2}, {2, 1, 2}, {0, 0, 2}, {0, 1, 2}};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Vec3Equal(all.Corners[i], corners[i])) << "corner " << i;
    // The import has already made box 0 over all nine indices. These add the ranges 0 to 5 and 3
    // to 8, each inside box 0 but neither inside the other. Contains compares index ranges, not
    // volumes: both ranges here span the same space.
    mesh->CalcBounds(0, 6);
    mesh->CalcBounds(3, 6);
    ASSERT_EQ(mesh->Boxes.size(), 3u);
    EXPECT_EQ(mesh->Boxes[0].Contains, 1); // holds both later ranges
    EXPECT_EQ(mesh->Boxes[1].Contains, 0);
    EXPECT_EQ(mesh->Boxes[2].Contains, 0); // overlaps, contains nothing; same count as box 1
    EXPECT_EQ(mesh->Boxes[1].Corners[5].z, 2.0f);
    // A range beyond the indices is cut at IndexCount.
    mesh->CalcBounds(6, 100);
    EXPECT_EQ(mesh->Boxes[3].Start, 6);
    EXPECT_EQ(mesh->Boxes[3].Corners[0].x, 0.0f);
    EXPECT_EQ(mesh->Boxes[3].Corners[5].x, 2.0f);
    EXPECT_EQ(mesh->Boxes[3].Contains, 0);
}

TEST_F(MeshTest, SpriteVerticesDoNotCountForBounds) {
    T3D_Mesh* mesh = NewMesh(MESH_SPRITE);
    mesh->ImportGeometry(Quad(2), {0, 1, 2});
    // The bounds keep their starting values, smallest above largest, because no vertex narrowed
    // them. Code that reads the box of a sprite mesh has to expect this inverted form.
    EXPECT_EQ(mesh->Boxes[0].Corners[0].x, 10000000.0f);
    EXPECT_EQ(mesh->Boxes[0].Corners[5].x, -10000000.0f);
}

TEST_F(MeshTest, DeferredLoadingQueuesTheBuffersUntilTheMainThreadCreatesThem) {
    T3D_Mesh* mesh = NewMesh(MESH_NORMALMAPPED);
    Render->BeginDeferredLoading();
    Session->TakeLog();
    mesh->ImportGeometry(Quad(1), {0, 1, 2});
    EXPECT_EQ(Lines("Create"), std::vector<std::string>{});
    ASSERT_EQ(Render->DeferredQueue.size(), 1u);
    EXPECT_EQ(Render->DeferredQueue[0].Kind, DEFERRED_MESH);
    // The cost is the number of bytes to upload: 4 vertices of 32 bytes and 3 indices of 2 make
    // 134.
    EXPECT_EQ(Render->DeferredQueue[0].Cost, 32 * 4 + 2 * 3);
    Render->EndDeferredLoading();
    Render->ProcessDeferred(10000000);
    EXPECT_EQ(mesh->State, RESOURCE_CREATED);
    EXPECT_EQ(Render->MeshBufferBytes, 128 + 6);
}

TEST_F(MeshTest, AQueuedMeshWhoseCountsChangedMeanwhileGetsBuffersOfTheNewSize) {
    T3D_Mesh* mesh = NewMesh(MESH_TEXTURED);
    mesh->ImportGeometry(Quad(1), {0, 1, 2});
    Render->BeginDeferredLoading();
    T3D_VertexArray more = Quad(1);
    more.insert(more.end(), more.begin(), more.end());
    // The mesh still has buffers for 4 vertices and 3 indices when it is queued with 8 and 6. The
    // sizes must therefore be compared when the queue is processed, or the new data would go into
    // buffers that are too small.
    mesh->ImportGeometry(more, {0, 1, 2, 4, 5, 6});
    Render->EndDeferredLoading();
    Session->TakeLog();
    Render->ProcessDeferred(10000000);
    EXPECT_EQ(Lines("Create"),
              (std::vector<std::string>{"CreateVertexBuffer 192 0 0 DEFAULT -> VertexBuffer#2",
                                        "CreateIndexBuffer 12 0 INDEX16 DEFAULT -> IndexBuffer#2"}));
    EXPECT_EQ(BufferBytes(mesh->VertexBuffer, 192), mesh->VertexData);
    // The old 96 + 6 bytes are taken off when the new buffers are counted.
    EXPECT_EQ(Render->MeshBufferBytes, 192 + 12);
}

TEST_F(MeshTest, ImportOnALoaderThreadQueuesTheDeviceWorkForTheMainThread) {
    T3D_Mesh* mesh = NewMesh(MESH_TEXTURED);
    Session->TakeLog();
    std::thread loader([&] { mesh->ImportGeometry(Quad(1), {0, 1, 2}); });
    // Joined before the mesh is looked at, so the two threads never touch it at the same time.
    loader.join();
    EXPECT_EQ(Lines("Create"), std::vector<std::string>{});
    EXPECT_EQ(mesh->State, RESOURCE_FILE_READ);
    // Even the smallest amount, 1, lets the first queued entry through, so a mesh that costs more
    // than the amount is not held up for ever.
    Render->ProcessDeferred(1);
    EXPECT_EQ(mesh->State, RESOURCE_CREATED);
}

TEST_F(MeshTest, DeletingAQueuedMeshDropsItFromTheQueue) {
    const int32_t index = Render->Mesh_Add(MESH_TEXTURED, "queued", 1);
    Render->BeginDeferredLoading();
    Render->Mesh_Get(index)->ImportGeometry(Quad(1), {0, 1, 2});
    // The entry has to go with the mesh, or the queue would later work on one that no longer
    // exists.
    Render->Mesh_Delete(index);
    EXPECT_TRUE(Render->IsDeferredQueueEmpty());
    Render->EndDeferredLoading();
}

TEST_F(MeshTest, LostDeviceReleasesTheBuffersAndRebuildsThemFromTheKeptData) {
    T3D_Mesh* mesh = NewMesh(MESH_TEXTURED);
    mesh->ImportGeometry(Quad(2), {0, 1, 2, 0, 2, 3});
    Session->LoseDevice(1);
    // Calls CheckDevice until it reports the device usable again; release and rebuilding happen
    // inside these calls.
    while (!Render->CheckDevice()) {
    }
    EXPECT_EQ(mesh->State, RESOURCE_CREATED);
    // The log was not emptied, so the two lines are the first creation and the one after the loss.
    // The byte count stays at 108 because the release took the old bytes off.
    EXPECT_EQ(Lines("CreateVertexBuffer").size(), 2u);
    EXPECT_EQ(BufferBytes(mesh->VertexBuffer, 96), mesh->VertexData);
    EXPECT_EQ(Render->MeshBufferBytes, 108);
}

// ---- Transforms and textures ----

TEST_F(MeshTest, TransformsMultiplyTheWorldMatrixOnTheRight) {
    T3D_Mesh* mesh = NewMesh(MESH_TEXTURED);
    mesh->Scale(2);
    mesh->TranslateXYZ(1, 0, 0);
    // The scale applies first, then the move: (1, 1, 1) -> (2, 2, 2) -> (3, 2, 2).
    const TVector3 p = Vec3Transform({1, 1, 1}, mesh->World);
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 2);
    mesh->ResetMatrix();
    // Axis 1 is y. The expected value comes from MatRotationY, so the test fixes the order,
    // rotation before move, and leaves the direction of turning to the matrix function.
    mesh->Rotate(1, 1.5707964f);
    mesh->Translate({0, 0, 5});
    const TVector3 q = Vec3Transform({1, 0, 0}, mesh->World);
    EXPECT_NEAR(q.z, 5 + Vec3Transform({1, 0, 0}, MatRotationY(1.5707964f)).z, 1e-5);
}

TEST_F(MeshTest, SetTextureReplacesTheEntryOfTheSameStage) {
    T3D_Mesh* mesh = NewMesh(MESH_TEXTURED);
    for (const char* name : {"a.tga", "b.tga", "c.tga"})
        Dir.Write(name, WriteTga(TgaFixture{}));
    mesh->SetTexture(Dir.Folder() + "a.tga", 0, 1);
    mesh->SetTexture(Dir.Folder() + "b.tga", 2, 0);
    // Stage 0 is already taken by a.tga, so its entry is changed in place and keeps its position;
    // the list stays at two entries.
    mesh->SetTexture(Dir.Folder() + "c.tga", 0, 0);
    ASSERT_EQ(mesh->Textures.size(), 2u);
    EXPECT_EQ(mesh->Textures[0].Stage, 0);
    EXPECT_EQ(mesh->Textures[0].Clamp, 1);
    // Loading a file that is already loaded gives back the same index, so this compares the entry
    // with c.tga.
    EXPECT_EQ(mesh->Textures[0].Texture, Render->Texture_Load(Dir.Folder() + "c.tga"));
    EXPECT_EQ(mesh->Textures[1].Priority, 0);
}

// ---- The mesh table ----

TEST_F(MeshTest, TableSlotsNamesAndDeletion) {
    for (int i = 0; i < 8; ++i)
        Render->Mesh_Add(MESH_TEXTURED, "mesh" + std::to_string(i), 1);
    // Deleting the last slot shortens the table, and the next mesh gets index 7 again.
    Render->Mesh_Delete(7);
    EXPECT_EQ(Render->_r_Meshes.Count(), 7);
    EXPECT_EQ(Render->Mesh_Add(MESH_TEXTURED, "", 1), 7);
    EXPECT_EQ(Render->Mesh_Get(7)->Name, "7");
    EXPECT_EQ(Render->Mesh_Get(7)->Index, 7);
    EXPECT_EQ(Render->MeshCount, 8);
    EXPECT_EQ(Render->Mesh_Find("mesh3"), Render->Mesh_Get(3));
    EXPECT_EQ(Render->Mesh_Find("MESH3"), nullptr);
    // A slot in the middle is only emptied, since moving the later meshes down would change
    // indices that callers hold.
    Render->Mesh_Delete(3);
    EXPECT_EQ(Render->Mesh_Get(3), nullptr);
    EXPECT_EQ(Render->Mesh_Add(MESH_TEXTURED, "again", 1), 3); // the first empty slot
    // Deleting an index outside the table does nothing, and asking for one gives null.
    Render->Mesh_Delete(-1);
    Render->Mesh_Delete(99);
    EXPECT_EQ(Render->Mesh_Get(-1), nullptr);
    EXPECT_EQ(Render->Mesh_Get(8), nullptr);
}

TEST_F(MeshTest, FreeFormsReachTheSameTable) {
    const int32_t index = Mesh_Add(*Render, MESH_TEXTURED, "seam", 1);
    EXPECT_EQ(Mesh_Find(*Render, "seam"), Render->Mesh_Get(index));
    EXPECT_EQ(Mesh_Get(*Render, index), Render->Mesh_Get(index));
    // The table was empty, so the mesh has index 0 and index + 1 is the first invalid one, shown
    // as 1 in the message.
    EXPECT_HALT(Mesh_Load(*Render, index + 1, "a.d3d", "b", TANGENT_NONE),
                "T3D_Render.Mesh_Load(1,a.d3d,b) -> INVALID INDEX!");
    Mesh_Delete(*Render, index);
    EXPECT_EQ(Render->MeshCount, 0);
}

TEST_F(MeshTest, DeletingAMeshTakesItsBufferBytesOff) {
    const int32_t index = Render->Mesh_Add(MESH_TEXTURED, "m", 1);
    Render->Mesh_Get(index)->ImportGeometry(Quad(1), {0, 1, 2});
    Render->Mesh_Delete(index);
    EXPECT_EQ(Render->MeshBufferBytes, 0);
    EXPECT_EQ(Render->MeshCount, 0);
    EXPECT_EQ(Render->_r_Meshes.Count(), 0);
}

TEST_F(MeshTest, LoadHaltsOnAnInvalidIndexOrAnEmptySlot) {
    Render->Mesh_Add(MESH_TEXTURED, "a", 1);
    Render->Mesh_Add(MESH_TEXTURED, "b", 1);
    Render->Mesh_Add(MESH_TEXTURED, "c", 1);
    EXPECT_HALT(Render->Mesh_Load(3, "x.d3d", "part", TANGENT_NONE),
                "T3D_Render.Mesh_Load(3,x.d3d,part) -> INVALID INDEX!");
    EXPECT_HALT(Render->Mesh_Load(-1, "x.d3d", "part", TANGENT_NONE),
                "T3D_Render.Mesh_Load(-1,x.d3d,part) -> INVALID INDEX!");
    // Slot 1 lies in the middle, so the table keeps its length and the load meets an empty slot.
    // Deleting the last mesh would shorten the table and give the invalid index message instead.
    Render->Mesh_Delete(1);
    EXPECT_HALT(Render->Mesh_Load(1, "x.d3d", "part", TANGENT_NONE),
                "T3D_Render._r_Meshes[1]=NIL -> INVALID POINTER!");
}

TEST_F(MeshTest, OtherFileExtensionsLoadNothing) {
    const int32_t index = Render->Mesh_Add(MESH_TEXTURED, "m", 1);
    // The file does exist, so it is the extension that stops the load. Nothing halts, and the list
    // of names is not even cleared.
    const std::string path = Dir.Write("model.obj", "anything");
    Render->Mesh_Load(index, path, "m", TANGENT_NONE);
    EXPECT_EQ(Render->Mesh_Get(index)->VertexCount, 0);
    TStringArray names{"kept"};
    Render->Mesh_FindNames(path, names);
    EXPECT_EQ(names, TStringArray{"kept"});
}

} // namespace
