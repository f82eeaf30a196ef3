// The building window's trade tab drawn for real on the OpenGL device with the sample description and
// pictures of the run folder: the town's picture is drawn and the lists' cells, filter boxes and trade
// buttons appear over it once the tab opens. The frame is saved as "building_trade.tga" in the
// working folder for a person to look at.
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/campaign_services.h"
#include "game/menus/hint_frames.h"
#include "game/party/army_panel.h"
#include "game/party/building_trade.h"
#include "game/party/building_window.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "gui/gui.h"
#include "gui/gui_processor.h"
#include "gui/gui_render_link.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/fakes/campaign_map_fake.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3d9;

namespace {

// The game clock that the party widgets' pulses run on stands at 1000 ms.
TickSource savedTicks = nullptr;
uint32_t FixedTicks() {
    return 1000;
}

constexpr int32_t ScreenWidth = 1024;
constexpr int32_t ScreenHeight = 1024;
constexpr uint32_t Background = 0x0000FFu;

class BuildingGl : public GlWindowTest {
protected:
    BuildingGl() : GlWindowTest(ScreenWidth, ScreenHeight) {}
    void SetUp() override {
        ResetGuiModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetPartyWidgets();
        GlWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        StartInterfaceRender(std::string(VELMORA_RUN_FOLDER) + "/");
        savedTicks = SetTickSource(FixedTicks);
        ResetGameClock();
        GetGameTime(true);
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 1);
        previous = SetCampaignServices(nullptr);
        InstallCampaignServices();
    }
    void TearDown() override {
        SetTickSource(savedTicks);
        ResetGameClock();
        DestroyBuildingWindow();
        ResetPartyWidgets();
        ResetInventoryModule();
        ResetHintModule();
        SetCampaignServices(previous);
        ResetMovementWorld();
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

    RulesWorld world;
    TCampaignServices* previous = nullptr;
    TGUI_Processor processor{"building window gl"};
};

TEST_F(BuildingGl, TheTradeTabDrawsBothListsOverTheTownPicture) {
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);
    MainRender->Sprite_Add(1, 1);
    GUIProcessor = &processor;

    const int32_t sword = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 100; });
    const int32_t axe = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 300; });
    TMapBuilding& town = MapBuildings[1];
    town.Kind = 0;
    town.ServiceFlags[ServiceShop] = 1;
    for (uint8_t& f : town.TradeFlags)
        f = 1;
    for (uint8_t& p : town.PricePercents)
        p = 100;
    MapBuildingTexts[1].Title = u"Harwick";
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    hero.Building = 1;
    hero.Gold = 5000;
    ArmyBag(PlayerArmyIndex).assign({0, sword});
    hero.BagCount = 1;
    BuildingState(1).Stock[0] = axe;

    CreateBuildingWindow();
    ASSERT_NE(BuildingWindow, nullptr);
    BuildingWin.CurrentBuilding = 1;
    TGUI_Window::Open(BuildingWindow);
    BuildingWindowProc(GUI_STATE_OPEN, BuildingWindow);
    EXPECT_EQ(BuildingWin.BackgroundPicture, 12);
    RefreshBuildingWindow(TabNone);
    BuildingWindowProc(GUI_STATE_ACTIVE, BuildingWindow);

    const int32_t before = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                            D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, before);

    RefreshBuildingWindow(TabTrade);
    ASSERT_EQ(BuildingWin.CurrentTab, TabTrade);
    TInventoryList& army = *BuildingArmyList();
    TInventoryList& market = *BuildingMarketList();
    ASSERT_EQ(army.Cells.size(), 1u);
    ASSERT_EQ(market.Cells.size(), 1u);
    BuildingWindowProc(GUI_STATE_ACTIVE, BuildingWindow);
    const int32_t after = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                           D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, after);
    auto at = [&](int32_t texture, int32_t x, int32_t y) { return ReadRgb(*MainRender, texture, x, y); };

    // The town's picture lies in the upper left of the frame; the far corner stays clear.
    EXPECT_NE(at(after, 100, 100), Background) << "the town's picture";
    EXPECT_EQ(at(after, ScreenWidth - 5, ScreenHeight - 5), Background) << "outside the window";
    // The picture reaches the window's bottom: no black band under the lists (a picture stored padded
    // showed its padding there).
    for (const int32_t x : {100, ScreenWidth / 2, ScreenWidth - 100}) {
        const uint32_t rgb = at(after, x, ScreenHeight - 40);
        EXPECT_GT(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF), 30u)
            << std::hex << rgb << " at " << x;
    }
    // The lists' cells, boxes and buttons were drawn where nothing was before the tab opened.
    int32_t changed = 0;
    for (int32_t y = 0; y < ScreenHeight; y += 4)
        for (int32_t x = 0; x < ScreenWidth; x += 4)
            changed += at(after, x, y) != at(before, x, y) ? 1 : 0;
    EXPECT_GT(changed, 200);
    EXPECT_EQ(army.Cells[0].Item, sword);
    EXPECT_EQ(market.Cells[0].Item, axe);

    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, after, "building_trade.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("building_trade.tga"));
    TGUI_Window::Close(BuildingWindow);
}

} // namespace
