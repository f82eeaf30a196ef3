// The map HUD drawn for real on the OpenGL device: the sample "Map.ini" and the drawn interface art of
// the run folder, over a cleared map colour. The pause sprite shows at the top centre while the map is
// paused and is gone while it runs. The frames are saved as "map_hud_paused.tga" and
// "map_hud_running.tga" in the working folder for a person to look at.
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "gui/gui.h"
#include "gui/gui_render_link.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_window_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3d9;

namespace {

constexpr int32_t HudWidth = 1024;
constexpr int32_t HudHeight = 512;
constexpr uint32_t MapColour = 0x208040u;

class MapHudGl : public GlWindowTest {
protected:
    MapHudGl() : GlWindowTest(HudWidth, HudHeight) {}
    void SetUp() override {
        ResetGuiModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetMapHud();
        ResetMapCameraInput();
        GlWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        StartInterfaceRender(std::string(VELMORA_RUN_FOLDER) + "/");
        GuiWidth = Width;
        GuiHeight = Height;
    }
    void TearDown() override {
        ResetMapHud();
        window.reset();
        GUIProcessor = nullptr;
        RemoveRendererGuiDrawing();
        if (MainRender)
            MainRender->Destroy();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetGuiModule();
        GlWindowTest::TearDown();
    }

    // Draws the HUD window into a fresh frame and returns the readable copy.
    int32_t DrawFrame(T3D_Scene& scene, T3D_RenderPass& gui) {
        window->Draw();
        scene.Render(false);
        const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, Width, Height, 1,
                                                              D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui.Target, copy);
        return copy;
    }

    TGUI_Processor processor{"map hud gl"};
    std::unique_ptr<TGUI_GraphicWindow> window;
};

TEST_F(MapHudGl, ThePauseSpriteShowsAtTheTopCentreOnlyWhilePaused) {
    const int32_t sceneIndex = MainRender->Scene_Add("MAP");
    T3D_Scene& scene = *MainRender->Scene_Get(sceneIndex);
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, Width, Height));
    gui.SetClearValues(1, 0xFF000000u | MapColour, 1.0f);
    gui.SetDraw2D(true);
    GUIProcessor = &processor;

    const std::string folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    window = std::make_unique<TGUI_GraphicWindow>(MainRender, "Map_Window");
    window->Scene = sceneIndex;
    window->LoadFromFile(folder + "Map.ini", "GUI", folder + "Unknown.tga");
    window->Arrange();
    CreateMapHud(*window);
    ASSERT_NE(MapInterfacePanels.Pause, nullptr);
    ASSERT_GE(MapInterfacePanels.PauseSprite, 0);

    SetMapPause(true);
    const int32_t paused = DrawFrame(scene, gui);
    SetMapPause(false);
    scene.Pass(0)->SetClearValues(1, 0xFF000000u | MapColour, 1.0f);
    const int32_t running = DrawFrame(scene, gui);

    auto at = [&](int32_t copy, int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };
    // The sprite (256 x 48) is centred in the GUI space: its middle and both sides.
    // Below the resource panel (40 high) at the top centre.
    for (const int32_t x : {Width / 2 - 100, Width / 2, Width / 2 + 100}) {
        EXPECT_NE(at(paused, x, 42), MapColour) << x;
        EXPECT_EQ(at(running, x, 42), MapColour) << x;
    }
    EXPECT_FALSE(MapInterfacePanels.Pause->Ticked);
    EXPECT_TRUE(MapInterfacePanels.Go->Ticked);

    const win32::RECT rect{0, 0, Width, Height};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, paused, "map_hud_paused.tga", rect));
    EXPECT_TRUE(SaveTextureTGA(*MainRender, running, "map_hud_running.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("map_hud_paused.tga"));
}

} // namespace
