// The tent's sample layout drawn for real on the OpenGL device in the GUI space of a 1280 x 720 screen
// (1866 x 1050): on the equipment page every equipment place shows its well even without an item, so a
// player sees where an item can be dropped; the frame is saved as "tent_layout_equipment.tga".
#include "engine/render_settings.h"
#include "engine/support_folders.h"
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

#include <memory>
#include <string>

using namespace d3d9;

namespace {

constexpr int32_t SpaceWidth = 1866;
constexpr int32_t SpaceHeight = 1050;
constexpr uint32_t Ground = 0x204060u;

class TentLayoutGl : public GlWindowTest {
protected:
    TentLayoutGl() : GlWindowTest(1024, 512) {}
    void SetUp() override {
        ResetGuiModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GlWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        StartInterfaceRender(std::string(VELMORA_RUN_FOLDER) + "/");
        GuiWidth = SpaceWidth;
        GuiHeight = SpaceHeight;
    }
    void TearDown() override {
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

    TGUI_Processor processor{"tent layout gl"};
    std::unique_ptr<TGUI_GraphicWindow> window;
};

TEST_F(TentLayoutGl, EveryEmptyEquipmentPlaceShowsItsWell) {
    const int32_t sceneIndex = MainRender->Scene_Add("2D");
    T3D_Scene& scene = *MainRender->Scene_Get(sceneIndex);
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, SpaceWidth, SpaceHeight));
    gui.SetClearValues(1, 0xFF000000u | Ground, 1.0f);
    gui.SetDraw2D(true);
    GUIProcessor = &processor;
    const std::string folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    window = std::make_unique<TGUI_GraphicWindow>(MainRender, "Tent_Window");
    window->Scene = sceneIndex;
    window->LoadFromFile(folder + "Tent.ini", "GUI", folder + "Unknown.tga");
    window->Arrange();
    window->Draw();
    scene.Render(false);
    // The copy takes the target's own size (the device may round a target up).
    const T3D_Texture& target = *MainRender->Textures.Get(gui.Target);
    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, target.Width, target.Height, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, "tent_layout_equipment.tga",
                               win32::RECT{0, 0, SpaceWidth, SpaceHeight}));
    // The places of the amulets and belts are 70 pixels, the others 96: the middle and a point near the
    // frame of each show the well, not the ground behind the window.
    const std::pair<const char*, int32_t> places[] = {
        {"s_t1", 70}, {"s_t2", 70},     {"s_t3", 70},    {"s_t4", 70},  {"s_w1", 96},
        {"s_w2", 96}, {"s_Helmet", 96}, {"s_Armor", 96}, {"s_b1", 70},  {"s_b2", 70},
        {"s_b3", 96}, {"s_b4", 96},     {"s_Horse", 96}, {"s_Pike", 96}};
    for (const auto& [name, size] : places) {
        const int32_t x = window->GetValue(std::string(name) + ".X"),
                      y = window->GetValue(std::string(name) + ".Y");
        ASSERT_GE(x, 0) << name;
        ASSERT_LE(x + size, SpaceWidth) << name;
        // Clear of the army panel at the window's left (its slots end 455 pixels into the window).
        EXPECT_GE(x, window->GetValue("Window.X") + 460) << name;
        for (const auto& [dx, dy] :
             {std::pair{size / 2, size / 2}, std::pair{4, size / 2}, std::pair{size / 2, 3}})
            EXPECT_NE(ReadRgb(*MainRender, copy, x + dx, y + dy), Ground)
                << name << " at " << dx << ", " << dy;
    }
}

} // namespace
