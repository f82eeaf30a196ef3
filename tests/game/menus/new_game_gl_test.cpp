// The main menu and the scenario loading screen drawn for real on the OpenGL device with the sample
// descriptions and pictures of the run folder; the frames are saved as "main_menu.tga" and
// "scenario_loading.tga" in the working folder for a person to look at.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/menus/main_menu.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/shell/screen_utils.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3d9;

namespace {

constexpr int32_t ScreenWidth = 1024;
constexpr int32_t ScreenHeight = 1024;
constexpr uint32_t Background = 0x0000FFu;

class NewGameGl : public GlInterfaceTest {
protected:
    NewGameGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "new game gl") {}
    void SetUp() override {
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        scene = MainRender->Scene_Get(MainRender->Scene_Add("2D"));
        gui = scene->Pass(scene->AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
        gui->SetClearValues(1, 0xFF000000u | Background, 1.0f);
        gui->SetDraw2D(true);
    }
    void TearDown() override {
        ResetScenarioLists();
        ResetScenarioLoader();
        ResetMainMenu();
        ResetScreenUtils();
        GlInterfaceTest::TearDown();
    }
    // Saves the picture the window's frame rendered (each menu window renders and presents its scene at
    // the end of its frame) and gives a copy of it.
    int32_t Shot(const char* file) {
        const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                              D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui->Target, copy);
        const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
        EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, file, rect));
        EXPECT_TRUE(std::filesystem::exists(file));
        return copy;
    }

    T3D_Scene* scene = nullptr;
    T3D_RenderPass* gui = nullptr;
};

TEST_F(NewGameGl, TheMainMenuShowsItsBackgroundAndButtons) {
    CreateMainMenuWindow();
    ASSERT_NE(MainMenuWindow, nullptr);
    MainMenuWindowProc(GUI_STATE_OPEN, MainMenuWindow);
    MainMenuWindowProc(GUI_STATE_ACTIVE, MainMenuWindow);
    const int32_t copy = Shot("main_menu.tga");
    auto at = [&](int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };
    // The background covers the screen: nothing of the clear colour is left in the corners.
    EXPECT_NE(at(3, 3), Background);
    EXPECT_NE(at(ScreenWidth - 3, ScreenHeight - 3), Background);
    // The new-game button stands out from the background beside it.
    TGUI_Object* button = MainMenuWindow->FindObject("Btn_NewGame");
    ASSERT_NE(button, nullptr);
    EXPECT_NE(at(button->X + 4, button->Y + button->Height / 2),
              at(button->X - 40, button->Y + button->Height / 2));
}

TEST_F(NewGameGl, TheLoadingScreenShowsTheBarAsFarAsTheLoadCame) {
    CreateScenarioLoadingWindow();
    ASSERT_NE(ScenarioLoadingWindow, nullptr);
    ScenarioLoadingWindowProc(GUI_STATE_OPEN, ScenarioLoadingWindow);
    // Half of the work done: the loader is reported as running, so the frame starts nothing.
    ScenarioLoadState.store(TScenarioLoadState::Running);
    LoadProgressTotal.store(388);
    LoadProgressCount.store(194);
    ScenarioLoadingWindowProc(GUI_STATE_ACTIVE, ScenarioLoadingWindow);
    const int32_t copy = Shot("scenario_loading.tga");
    auto at = [&](int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };
    EXPECT_NE(at(3, 3), Background);
    const int32_t barX = ScenarioLoadingWindow->GetValue("s_Bar.x");
    const int32_t barY = ScenarioLoadingWindow->GetValue("s_Bar.y") + ScenarioBarHeight / 2;
    const uint32_t filled = at(barX + 20, barY);
    const uint32_t empty = at(barX + 200, barY); // beyond 115 of 230 pixels
    EXPECT_NE(filled, empty);
    EXPECT_EQ(at(barX + 100, barY), filled);
    EXPECT_EQ(at(barX + 130, barY), empty);
}

TEST_F(NewGameGl, TheScenarioListPrintsDarkInkOnItsLightParchments) {
    ScenariosPath = std::string(VELMORA_RUN_FOLDER) + "/Scenarios/";
    CreateSelectLevelWindow();
    CreateSelectScenarioWindow();
    ASSERT_NE(SelectScenarioWindow, nullptr);
    ASSERT_GE(MainScenarioList.Count(), 1);
    SelectScenarioWindowProc(GUI_STATE_OPEN, SelectScenarioWindow);
    SelectScenarioWindowProc(GUI_STATE_ACTIVE, SelectScenarioWindow);
    const int32_t copy = Shot("scenario_list.tga");
    auto dark = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int count = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const uint32_t p = ReadRgb(*MainRender, copy, x, y);
                count += (p >> 16 & 0xFF) < 0x70 && (p >> 8 & 0xFF) < 0x70 ? 1 : 0;
            }
        return count;
    };
    auto light = [&](int32_t x, int32_t y) { return (ReadRgb(*MainRender, copy, x, y) >> 8 & 0xFF) > 0xA0; };
    // The chosen entry's title and kind stand in dark ink on the light parchment.
    const TGUI_Label& title = *MainScenarioList.Titles[0];
    const TGUI_Object& picture = *MainScenarioList.Pictures[0];
    EXPECT_TRUE(light(picture.X + 20, title.Y + 30));
    EXPECT_GT(dark(picture.X + 40, title.Y, picture.X + picture.Width - 40, title.Y + 20), 20);
    EXPECT_GT(dark(picture.X + 40, title.Y + 22, picture.X + picture.Width - 40, title.Y + 40), 20);
    // Its description is dark on the light paper too.
    const TGUI_StringList& description = *MainScenarioList.Descriptions[0];
    ASSERT_TRUE(description.Visible);
    EXPECT_GT(dark(description.X, description.Y, description.X + description.Width,
                   description.Y + description.ContentHeight()),
              20);
}

// The chosen entry's description begins under its parchment: the parchment, drawn over the list's top,
// hides no part of the first line.
TEST_F(NewGameGl, TheScenarioDescriptionsFirstLineStandsBelowTheParchment) {
    ScenariosPath = std::string(VELMORA_RUN_FOLDER) + "/Scenarios/";
    CreateSelectLevelWindow();
    CreateSelectScenarioWindow();
    ASSERT_NE(SelectScenarioWindow, nullptr);
    ASSERT_GE(MainScenarioList.Count(), 1);
    SelectScenarioWindowProc(GUI_STATE_OPEN, SelectScenarioWindow);
    const TGUI_Object& picture = *MainScenarioList.Pictures[0];
    const TGUI_StringList& description = *MainScenarioList.Descriptions[0];
    ASSERT_TRUE(description.Visible);
    ASSERT_GT(picture.Height, 0);
    int32_t first = -1;
    for (int32_t i = 0; i < description.Count && first < 0; ++i)
        if (!description.Texts[static_cast<size_t>(i)].empty())
            first = i;
    ASSERT_GE(first, 0);
    const float top = static_cast<float>(description.Y + description.VMargin) +
                      description.Rows[static_cast<size_t>(first)].DrawY;
    EXPECT_GE(top, static_cast<float>(picture.Y + picture.Height));
}

} // namespace
