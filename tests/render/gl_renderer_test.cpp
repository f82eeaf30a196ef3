// The renderer on the real chain: the game window, the OpenGL device on it, textures through the tables.
#include "engine/main_window.h"
#include "engine/system.h"
#include "platform/d3d9/shader_log.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "render/shaders.h"
#include "render/textures.h"
#include "tests/render/kept_texture_cases.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs the renderer on a real device and checks what comes back: the bytes of a cleared target,
// the halt text of a broken shader, the rows of a loaded image, kept textures after a release, and
// a renderer whose window is gone. Textures are handled by the index that creating or loading
// returns, and looked up in the renderer's table when the device object itself is needed. A drawn
// target is copied to an offscreen texture before its pixels are read.
class GlRendererTest : public GlRenderTest {};

TEST_F(GlRendererTest, ClearedTargetCopiesBackAsThePixelsDrawn) {
    int32_t target = Render->Texture_CreateTarget(1, 16, 16, 1, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN);
    int32_t copy = Render->Texture_CreateTarget(0, 16, 16, 1, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN);
    ASSERT_GE(target, 0);
    ASSERT_GE(copy, 0);
    T3D_Texture* t = Render->Textures.Get(target);
    ASSERT_NE(t->Surface, nullptr);
    ASSERT_EQ(Render->Device->SetRenderTarget(0, t->Surface), d3d9::D3D_OK);
    // The four channels differ, so a swapped byte order would show: 0xFF336699 is red 33, green
    // 66, blue 99.
    ASSERT_EQ(Render->Device->Clear(0, nullptr, d3d9::D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0), d3d9::D3D_OK);
    Render->Texture_CopyTarget(target, copy);
    uint8_t pixel[4] = {};
    Render->Texture_ReadPixel(copy, 5, 7, pixel);
    EXPECT_EQ(pixel[0], 0x99); // blue, green, red, alpha in memory
    EXPECT_EQ(pixel[1], 0x66);
    EXPECT_EQ(pixel[2], 0x33);
    EXPECT_EQ(pixel[3], 0xFF);
    // The back buffer is bound again before the frame is presented, so the test's own target does
    // not stay current.
    ASSERT_EQ(Render->Device->SetRenderTarget(0, Render->BackBuffer), d3d9::D3D_OK);
    ASSERT_EQ(Render->Device->Present(nullptr, nullptr, nullptr, nullptr), d3d9::D3D_OK);
}

TEST_F(GlRendererTest, ShaderThatDoesNotCompileHaltsNamingItsFileAndTheDriversLog) {
    TempDir dir;
    // The file is written and loaded with different letter case and separators, so the load also
    // depends on the path lookup accepting both.
    dir.Write("Shaders/Broken_PS.bin", "in vec4 vColor;\nvoid main() { outColor = undefinedName; }\n");
    d3d9::ResetShaderLog();
    win32::SetSleepWaits(false);
    // Stays empty if no halt is thrown, and the checks below then fail.
    std::string log;
    try {
        Render->Shader_Load(dir.Folder() + "shaders\\broken_ps.bin", SHADER_PIXEL);
    } catch (const HaltException& e) {
        log = LastHaltMessage(e);
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(log.rfind("D3D.CreatePixelShader: D3DERR_INVALIDCALL -> DIRECT3D ERROR!\nPixel shader \"", 0),
              0u)
        << log;
    EXPECT_NE(log.find("broken_ps.bin\" does not compile:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("undefinedName"), std::string::npos) << "the driver's info log: " << log;
    d3d9::ResetShaderLog();
}

TEST_F(GlRendererTest, LoadedTgaReachesTheDeviceTopRowFirst) {
    TempDir dir;
    TgaFixture tga;
    tga.Width = 2;
    tga.Height = 2;
    tga.Depth = 32;
    tga.Descriptor = 0x08; // bottom-up rows in the file, 8 alpha bits
    tga.Pixels = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    dir.Write("Textures/Tile.tga", WriteTga(tga));
    int32_t index = Render->Texture_Load(dir.Folder() + "textures\\TILE.TGA");
    ASSERT_GE(index, 0);
    T3D_Texture* texture = Render->Textures.Get(index);
    ASSERT_NE(texture->Texture, nullptr);
    EXPECT_EQ(texture->Format, d3d9::D3DFMT_A8R8G8B8);
    d3d9::D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->Texture->LockRect(0, &locked, nullptr, d3d9::D3DLOCK_READONLY), d3d9::D3D_OK);
    const auto* bytes = static_cast<const uint8_t*>(locked.pBits);
    EXPECT_EQ(std::memcmp(bytes, tga.Pixels.data(), 8), 0);
    // A row is 2 pixels of 4 bytes, so 8 bytes are compared. The second row is found through
    // Pitch, which may be larger than 8.
    EXPECT_EQ(std::memcmp(bytes + locked.Pitch, tga.Pixels.data() + 8, 8), 0);
    texture->Texture->UnlockRect(0);
}

} // namespace

namespace {

// The game destroys its renderer after the message loop, when the window is already gone.
// GL gives back the texels it holds, and the device keeps the blocks of the textures it holds decoded.
TEST_F(GlRendererTest, KeptPixelsStayOnTheDeviceAloneAndComeBackAfterARelease) {
    TempDir dir;
    CheckKeptTexturesComeBack(*Render, dir);
}

TEST_F(GlRendererTest, RendererOutlivesItsWindow) {
    int32_t target = Render->Texture_CreateTarget(1, 16, 16, 1, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_D24S8);
    ASSERT_GE(target, 0);
    // The device was made on this window and must still accept a Present without it.
    win32::DestroyWindow(MainWindow);
    EXPECT_EQ(Render->Device->Present(nullptr, nullptr, nullptr, nullptr), d3d9::D3D_OK);
    Render->Destroy();
    // Cleared because the renderer is already destroyed when the fixture's teardown runs.
    Render = nullptr;
}

} // namespace
