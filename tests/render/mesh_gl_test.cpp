// Meshes on the real chain: the game window and the OpenGL device, buffers made, refilled and freed.
#include "engine/system.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "tests/support/gl_window_fixture.h"

#include <gtest/gtest.h>

namespace {

class MeshGlTest : public GlRenderTest {};

TEST_F(MeshGlTest, EveryFormatGetsBuffersThatAreRefilledAndFreed) {
    T3D_VertexArray vertices(3, ZeroInputVertex());
    vertices[1].Position = {1, 0, 0};
    vertices[2].Position = {0, 1, 0};
    int64_t bytes = 0;
    for (int32_t format = 1; format <= VertexFormatCount; ++format) {
        SCOPED_TRACE(format);
        const int32_t index = Render->Mesh_Add(format, "", 1);
        T3D_Mesh* mesh = Render->Mesh_Get(index);
        mesh->ImportGeometry(vertices, {0, 1, 2, 0});
        mesh->ImportGeometry(vertices, {2, 1, 0, 0}); // same counts: a refill
        EXPECT_EQ(mesh->State, RESOURCE_CREATED);
        ASSERT_NE(mesh->VertexBuffer, nullptr);
        ASSERT_NE(mesh->IndexBuffer, nullptr);
        // Three vertices of this format and four 2-byte indices. The sum grows by one mesh a
        // round, so a refill that counted its bytes again would show at once.
        bytes += 3 * MeshFormatStride(format) + 8;
        EXPECT_EQ(Render->MeshBufferBytes, bytes);
    }
    // The meshes were added to an empty table and so took slots 0 upwards, one below their format
    // number. The byte count must return to 0, which shows that each deletion took off what its
    // own mesh had added.
    for (int32_t index = 0; index < VertexFormatCount; ++index)
        Render->Mesh_Delete(index);
    EXPECT_EQ(Render->MeshBufferBytes, 0);
    EXPECT_EQ(ErrorLog, "");
}

} // namespace
