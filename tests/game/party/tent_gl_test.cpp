// The tent drawn for real on the OpenGL device with the run folder's sample data: the tent scene "Tent"
// in ARENA, and the sample hero standing as a figure in the middle of the screen. The frame is saved as
// "tent_window.tga" in the working folder for a person to look at.
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_internal.h"
#include "game/arena/arena_models.h"
#include "game/arena/arena_scene.h"
#include "game/campaign/campaign_state.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/event_scene.h"
#include "game/party/army_panel.h"
#include "game/party/party_widgets.h"
#include "game/party/tent_window.h"
#include "game/party/upgrade_tree.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/render_content_graphics.h"
#include "game/shell/scene_2d.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/gl_interface_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3d9;

namespace {

// The game clock that the party widgets' pulses run on stands at 1000 ms.
TickSource savedTicks = nullptr;
uint32_t FixedTicks() {
    return 1000;
}

constexpr int32_t ScreenWidth = 1280;
constexpr int32_t ScreenHeight = 720;

class TentGl : public GlInterfaceTest {
protected:
    TentGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "tent window gl") {}
    void SetUp() override {
        ResetArenaModule();
        ResetContentModule();
        ResetPartyWidgets();
        ResetUpgradeTrees();
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        GuiScaled = true;
        UseGameFolder(GamePath);
        ArenaSceneSettings.ShadowMapSize = 512;
        savedTicks = SetTickSource(FixedTicks);
        ResetGameClock();
        GetGameTime(true);
        InitColors();
        SetLanguageKeys("ENG");
        ASSERT_TRUE(TextsIni.Load(GamePath + "Config/Texts.ini"));
    }
    void TearDown() override {
        SetTickSource(savedTicks);
        ResetGameClock();
        DestroyTentWindow();
        FreeBattleScene();
        ResetUpgradeTrees();
        ResetPartyWidgets();
        ResetCampaignState();
        ResetContentModule();
        ResetArenaModule();
        TextsIni.LoadFromText("");
        GlInterfaceTest::TearDown();
    }

    void LoadContent() {
        LoadContentDatabase(
            {.Language = 0, .LanguageKeys = true, .ItemModels = true, .Graphics = &RenderContentGraphics()});
    }

    // Two frames of ARENA (the first prepares the passes) into a target of the screen's size; a readable
    // copy of the second. With the window, each frame draws the tent's interface into the GUI layer first.
    int32_t Frame(bool window = false) {
        T3D_Scene* arena = ArenaScene();
        T3D_RenderPass* main = arena->FindPass("MAIN");
        T3D_Render& r = *MainRender;
        const int32_t target = r.Texture_CreateTarget(TEXTURE_RENDERTARGET, ScreenWidth, ScreenHeight, 1,
                                                      D3DFMT_A8R8G8B8, D3DFMT_D24S8);
        const int32_t copy = r.Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                    D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        main->SetTarget(target);
        for (int frame = 0; frame < 2; ++frame) {
            if (window)
                TentWindowProc(GUI_STATE_COVERED, Tent_Window); // draws the window, prepares the frame
            else
                PrepareEventArenaFrame();
            arena->Render(false);
        }
        r.Texture_CopyTarget(target, copy);
        main->SetTarget(-1);
        r.Texture_Delete(target, true);
        return copy;
    }
};

TEST_F(TentGl, TheSampleHeroStandsInTheMiddleOfTheTentScene) {
    LoadContent();
    int32_t heroType = 0;
    for (int32_t t = 7; t <= UnitTypeMax && heroType == 0; ++t)
        if (UnitTypes[t].FileName.Length > 0 && UnitTypes[t].Index == t)
            heroType = t;
    ASSERT_GT(heroType, 0);

    GuiWidth = ScreenWidth;
    GuiHeight = ScreenHeight;
    Create2DScene(*MainRender, ScreenWidth, ScreenHeight);
    CreateGuiQuadMesh(*MainRender, ScreenWidth, ScreenHeight);
    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(ScreenWidth, ScreenHeight);

    MapArmyCount = 0;
    MapArmies.resize(1);
    ArmyUnits.resize(1);
    ArmyItems.assign(1, TIntArray{0});
    MapArmies[0].Active = 1;
    TPersonage& hero = ArmyUnit(0, 1);
    hero = UnitTypes[heroType];
    hero.Index = heroType;
    hero.FormationRow = 1;
    hero.FormationPlace = 2;
    MapArmy(0).Formation[1] = 1;
    MapArmy(0).UnitCount = 1;

    CreateTentWindow();
    ASSERT_NE(Tent_Window, nullptr);
    TGUI_Window::Open(Tent_Window);
    TentWindowProc(GUI_STATE_OPEN, Tent_Window);
    ASSERT_TRUE(CampSceneLoaded);
    const TPersRenderAnimationData* figure = TentMemberFigure(Tent.CurrentMember);
    ASSERT_NE(figure, nullptr);
    ASSERT_GE(figure->SceneMesh, 1);

    const int32_t shot = Frame();
    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, shot, "tent_window.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("tent_window.tga"));
    // Above the ground patch the scene shows its clear colour, except where the figure stands: in the
    // middle third of the screen.
    const uint32_t clear = ReadRgb(*MainRender, shot, 10, 10);
    auto figurePixels = [&](int32_t x0, int32_t x1) {
        int32_t n = 0;
        for (int32_t y = 0; y < ScreenHeight / 2; y += 2)
            for (int32_t x = x0; x < x1; x += 2)
                if (ReadRgb(*MainRender, shot, x, y) != clear)
                    ++n;
        return n;
    };
    const int32_t middle = figurePixels(ScreenWidth / 3, 2 * ScreenWidth / 3);
    const int32_t outer = figurePixels(0, ScreenWidth / 4) + figurePixels(3 * ScreenWidth / 4, ScreenWidth);
    EXPECT_GT(middle, 2000);
    EXPECT_LT(outer, middle / 20);
    MainRender->Texture_Delete(shot, true);

    // The tent's interface lies over the scene without hiding the figure: with the window drawn, the
    // middle third still changes where the figure is taken out of the picture.
    const int32_t withFigure = Frame(true);
    ShowArenaSceneMesh(ArenaScene()->GetMesh(figure->SceneMesh), false);
    PreparePipe = RefreshPasses = true;
    const int32_t withoutFigure = Frame(true);
    int32_t changed = 0;
    for (int32_t y = 0; y < ScreenHeight / 2; y += 2)
        for (int32_t x = ScreenWidth / 3; x < 2 * ScreenWidth / 3; x += 2)
            if (ReadRgb(*MainRender, withFigure, x, y) != ReadRgb(*MainRender, withoutFigure, x, y))
                ++changed;
    EXPECT_GT(changed, 1000) << "the figure shows through the tent's interface";
    MainRender->Texture_Delete(withFigure, true);
    MainRender->Texture_Delete(withoutFigure, true);
    TGUI_Window::Close(Tent_Window);
}

} // namespace
