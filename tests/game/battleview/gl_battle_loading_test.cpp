// The battle loading screen drawn for real on the OpenGL device with the sample layout, pictures, fonts
// and texts of the run folder; the frame is saved as "battle_loading.tga" for a person to look at.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/battleview/battle_view.h"
#include "game/core/game_texts.h"
#include "game/shell/game_start.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"
#include "tests/support/interface_texts.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3d9;

namespace {

constexpr int32_t ScreenWidth = 1024;
constexpr int32_t ScreenHeight = 1024;
constexpr uint32_t Background = 0x0000FFu;

class BattleLoadingGl : public GlInterfaceTest {
protected:
    BattleLoadingGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "battle loading gl") {}
    void SetUp() override {
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        scene = MainRender->Scene_Get(MainRender->Scene_Add("2D"));
        gui = scene->Pass(scene->AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
        gui->SetClearValues(1, 0xFF000000u | Background, 1.0f);
        gui->SetDraw2D(true);
        ASSERT_TRUE(interface_texts::UseSampleTexts());
        // The layout finds its pictures below the game folder, as the game does from its own folder.
        testFolder = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_RUN_FOLDER);
        SetLanguageKeys("eng");
    }
    void TearDown() override {
        if (!testFolder.empty())
            std::filesystem::current_path(testFolder);
        ResetBattleLoading();
        TextsIni.Clear();
        ResetGameTexts();
        GlInterfaceTest::TearDown();
    }

    std::filesystem::path testFolder;
    T3D_Scene* scene = nullptr;
    T3D_RenderPass* gui = nullptr;
};

// A dark ground over the whole screen, the pale label and the bar's groove standing out from it.
TEST_F(BattleLoadingGl, TheScreenIsDarkWithItsLabelAndBarStandingOut) {
    CreateBattleLoadingWindow();
    ASSERT_NE(BattleLoading_Window, nullptr);
    while (!MainRender->IsDeferredQueueEmpty())
        MainRender->ProcessDeferred(1000);
    BattleLoading_Window->Draw();
    scene->Render(false);
    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui->Target, copy);
    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, (testFolder / "battle_loading.tga").string(), rect));
    auto at = [&](int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };
    auto brightness = [](uint32_t rgb) {
        return ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3;
    };

    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{ScreenWidth - 5, ScreenHeight - 5},
                               std::pair{ScreenWidth / 2, ScreenHeight / 4}}) {
        const uint32_t ground = at(x, y);
        EXPECT_NE(ground, Background) << x << "," << y;
        EXPECT_LT(brightness(ground), 0x30u) << std::hex << ground;
    }
    const int32_t barX = BattleLoading_Window->GetValue("s_BarBack.x");
    const int32_t barY = BattleLoading_Window->GetValue("s_BarBack.y");
    EXPECT_GT(brightness(at(barX + 100, barY + 1)), brightness(at(5, 5)) + 0x10);
    // The label's letters: many bright pixels in the row above the bar.
    const int32_t labelY = BattleLoading_Window->GetValue("c_Label.y");
    int bright = 0;
    for (int32_t y = labelY; y < labelY + 20; ++y)
        for (int32_t x = ScreenWidth / 2 - 100; x < ScreenWidth / 2 + 100; ++x)
            bright += brightness(at(x, y)) > 0xA0 ? 1 : 0;
    EXPECT_GT(bright, 60);
}

} // namespace
