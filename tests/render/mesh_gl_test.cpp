// Meshes on the real chain: the game window and the OpenGL device, buffers made, refilled and freed.
#include "engine/main_window.h"
#include "engine/system.h"
#include "render/d3d_check.h"
#include "render/mesh.h"
#include "render/render_device.h"

#include <gtest/gtest.h>

namespace {

win32::LRESULT WindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                          win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

class MeshGlTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSystemModule();
        ResetD3DCheck();
        ResetRenderDeviceModule();
        ResetMainWindowModule();
        CreateMainWindow(64, 48, WindowProc, false, "MeshGlTest");
        ASSERT_NE(MainWindow, nullptr);
        Render = T3D_Render::Create();
        Render->InitDevice(MainWindow, 64, 48, false, 0, 0, d3d9::D3DFMT_D24S8);
    }
    void TearDown() override {
        if (Render)
            Render->Destroy();
        ResetMainWindowModule();
        ResetD3DCheck();
        ResetSystemModule();
    }
    T3D_Render* Render = nullptr;
};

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
        bytes += 3 * MeshFormatStride(format) + 8;
        EXPECT_EQ(Render->MeshBufferBytes, bytes);
    }
    for (int32_t index = 0; index < VertexFormatCount; ++index)
        Render->Mesh_Delete(index);
    EXPECT_EQ(Render->MeshBufferBytes, 0);
    EXPECT_EQ(ErrorLog, "");
}

} // namespace
