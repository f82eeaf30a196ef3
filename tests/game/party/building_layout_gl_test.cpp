// The building window's sample layout drawn for real on the OpenGL device in the GUI space of a 1280 x 720
// screen (1866 x 1050), over the day picture of the town: the ground under the trade lists is no black
// band, and the lists' captions stand clear of their category boxes. The frame is saved as
// "building_layout_trade.tga".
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

// The width follows from the height and the screen's shape: 1050 * 1280 / 720 = 1866.67, cut to
// 1866.
constexpr int32_t SpaceWidth = 1866;
constexpr int32_t SpaceHeight = 1050;
// The channels average (0x20 + 0x40 + 0x60) / 3 = 64, so bare ground passes the brightness limit
// of 40 below and only something darker drawn over it pulls the mean under.
constexpr uint32_t Ground = 0x204060u;

class BuildingLayoutGl : public GlWindowTest {
protected:
    BuildingLayoutGl() : GlWindowTest(1024, 512) {}
    void SetUp() override {
        ResetGuiModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GlWindowTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the interface would be started on a device that failed to come up.
        if (HasFatalFailure())
            return;
        StartInterfaceRender(std::string(VELMORA_RUN_FOLDER) + "/");
        GuiWidth = SpaceWidth;
        GuiHeight = SpaceHeight;
    }
    void TearDown() override {
        // The window was built on MainRender, so it goes first, while the renderer still exists;
        // GUIProcessor points at a member of this fixture and must not outlive it.
        window.reset();
        GUIProcessor = nullptr;
        RemoveRendererGuiDrawing();
        // TearDown also runs after a failed SetUp, when there may be no renderer.
        if (MainRender)
            MainRender->Destroy();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetGuiModule();
        GlWindowTest::TearDown();
    }

    TGUI_Processor processor{"building layout gl"};
    std::unique_ptr<TGUI_GraphicWindow> window;
};

TEST_F(BuildingLayoutGl, TheTradeListsStandOnLitGroundWithTheirCaptionsClearOfTheirBoxes) {
    const int32_t sceneIndex = MainRender->Scene_Add("2D");
    T3D_Scene& scene = *MainRender->Scene_Get(sceneIndex);
    // The pass is as large as the GUI space, so one GUI unit is one pixel and the window's
    // coordinates serve unchanged as pixel positions in ReadRgb.
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, SpaceWidth, SpaceHeight));
    gui.SetClearValues(1, 0xFF000000u | Ground, 1.0f);
    gui.SetDraw2D(true);
    GUIProcessor = &processor;
    const std::string folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    window = std::make_unique<TGUI_GraphicWindow>(MainRender, "Building_Window");
    window->Scene = sceneIndex;
    window->LoadFromFile(folder + "Building.ini", "GUI", folder + "Unknown.tga");
    window->SetValue("Trade.vis", "1", true);
    window->Arrange();
    window->Draw();
    scene.Render(false);
    const T3D_Texture& target = *MainRender->Textures.Get(gui.Target);
    // The saved picture and the brightness samples both come from this copy, so the file shows the
    // very pixels that were measured.
    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, target.Width, target.Height, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, "building_layout_trade.tga",
                               win32::RECT{0, 0, SpaceWidth, SpaceHeight}));
    // The picture's ground under both lists: its mean brightness, sampled on a grid.
    for (const char* list : {"_Army_Items", "_Market_Items"}) {
        const std::string name(list);
        const int32_t x = window->GetValue(name + ".X"), y = window->GetValue(name + ".Y");
        const int32_t w = window->GetValue(name + ".Width"), h = window->GetValue(name + ".Height");
        // Every eighth pixel each way adds its three channels, so sum / count is a mean channel
        // value from 0 to 255. The division drops the fraction, so the mean must reach 41 to pass.
        int64_t sum = 0, count = 0;
        for (int32_t py = y; py < y + h; py += 8)
            for (int32_t px = x; px < x + w; px += 8) {
                const uint32_t rgb = ReadRgb(*MainRender, copy, px, py);
                sum += ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
                count += 3;
            }
        // A list without width or height gives no samples; stopping here avoids dividing by zero.
        ASSERT_GT(count, 0) << list;
        EXPECT_GT(sum / count, 40) << list << " stands on a black band";
    }
    // Each list's caption ends above its row of category boxes.
    const std::pair<const char*, const char*> captions[] = {{"c_Inventory", "cb_Weapon"},
                                                            {"c_Marketplace", "cb_tWeapon"}};
    for (const auto& [caption, box] : captions) {
        const TGUI_Object* label = window->FindObject(caption);
        const TGUI_Object* first = window->FindObject(box);
        ASSERT_NE(label, nullptr) << caption;
        ASSERT_NE(first, nullptr) << box;
        // The caption is given 22 units from its top, and touching is allowed: a caption at 100
        // passes with boxes at 122 and fails at 121.
        EXPECT_LE(label->Y + 22, first->Y) << caption << " overlaps " << box;
    }
}

} // namespace
