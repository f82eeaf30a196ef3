// The battle-result window drawn for real on the OpenGL device with the sample description and pictures
// of the run folder: five trophies, of which the first four icons are drawn at their places in the trophy
// list and the fifth waits behind the right arrow. The frame is saved as "victory_window.tga" in the
// working folder for a person to look at.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_state.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/victory_window.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace d3d9;

namespace {

constexpr int32_t ScreenWidth = 1024;
constexpr int32_t ScreenHeight = 1024;
constexpr uint32_t Background = 0x0000FFu;

class VictoryWindowGl : public GlInterfaceTest {
protected:
    VictoryWindowGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "victory window gl") {}
    void SetUp() override {
        ResetCampaignState();
        ResetBattleSidesCampaign();
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        MapArmies.assign(1, TMapArmy{});
        ArmyUnits.assign(1, TArmyRoster{});
        ArmyItems.assign(1, TIntArray{0});
    }
    void TearDown() override {
        DestroyVictoryWindow();
        ResetHintModule();
        ResetItemTables();
        ResetCampaignState();
        ResetBattleSidesCampaign();
        GlInterfaceTest::TearDown();
    }
};

TEST_F(VictoryWindowGl, FourOfFiveTrophyIconsAreDrawnAtTheirPlaces) {
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);

    // Items 1..5 share one sample icon.
    ItemIcons = {-1, NewImageSprite(InterfacePath + "Common\\Icons\\Items\\Axe_01.DDS", 1)};
    ItemIconLast = 1;
    ItemCount = 5;
    for (int32_t n = 1; n <= 5; ++n)
        Items[n].Image = 1;
    BattleOutcome.TrophyItems = {1, 2, 3, 4, 5};
    BattleOutcome.TrophyGold = 0;

    CreateVictoryWindow();
    ASSERT_NE(VictoryWindow, nullptr);
    TGUI_Window::Open(VictoryWindow);
    VictoryWindow->Handler(GUI_STATE_OPEN, VictoryWindow);
    VictoryWindow->Handler(GUI_STATE_ACTIVE, VictoryWindow);

    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    auto at = [&](int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };

    const int32_t listX = VictoryWindow->GetValue("s_List.X"), listY = VictoryWindow->GetValue("s_List.Y");
    const TGUI_Object& first = *TrophyEntries[0].Icon;
    ASSERT_GT(first.Width, 8);
    ASSERT_GT(first.Height, 8);
    // The same point of each icon: the four drawn ones show the same picture; where the fifth would lie
    // the picture is not drawn.
    const int32_t dx = first.Width / 2, dy = first.Height / 2;
    std::vector<uint32_t> points;
    for (int32_t i = 0; i < 5; ++i)
        points.push_back(at(i * TrophySpacing + listX + 10 + dx, listY + 10 + dy));
    EXPECT_NE(points[0], Background);
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_EQ(points[i], points[0]) << i;
    EXPECT_NE(points[4], points[0]) << std::hex << points[4];
    // Between two icons lies the list's frame, not an icon.
    EXPECT_NE(at(listX + 10 + first.Width + (TrophySpacing - first.Width) / 2, listY + 10 + dy), points[0]);

    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, "victory_window.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("victory_window.tga"));
    TGUI_Window::Close(VictoryWindow);
}

// The defeat's four choices print whole on their buttons in English, and squeezed by a quarter at most in
// the longest language the sample ships: the caption is held to its button's width less 20 units.
TEST_F(VictoryWindowGl, TheDefeatChoicesFitTheirButtons) {
    MainRender->Scene_Add("2D");
    ASSERT_TRUE(TextsIni.Load(GamePath + "Config/Texts.ini"));
    CreateVictoryWindow();
    ASSERT_NE(VictoryWindow, nullptr);
    const std::pair<const char*, const char*> choices[] = {{"c_ResetBattle", "Defeat_ResetBattle"},
                                                           {"c_ExitToMenu", "Defeat_ExitToMenu"},
                                                           {"c_LoadBefore", "Defeat_Load"},
                                                           {"c_ExitToWin", "Defeat_Exit"}};
    for (const char* language : {"ENG", "RUS"})
        for (const auto& [name, key] : choices) {
            SetLanguageKeys(language);
            const auto* caption = dynamic_cast<const TGUI_Label*>(VictoryWindow->FindObject(name));
            ASSERT_NE(caption, nullptr) << name;
            std::string button = name;
            button.replace(0, 1, "b");
            const TGUI_Object* frame = VictoryWindow->FindObject(button);
            ASSERT_NE(frame, nullptr) << button;
            const std::u16string text = BattleWindowText(key);
            ASSERT_FALSE(text.empty()) << key;
            float width = 0, height = 0;
            ASSERT_TRUE(GuiTextSize(MainRender, caption->GetFont(), text, -1000, true, width, height))
                << name;
            const float room = static_cast<float>(frame->Width - 20);
            if (std::string_view(language) == "ENG")
                EXPECT_LE(width, room) << key << " is squeezed on its button";
            else
                EXPECT_LE(width, room * 1.25f) << key << " is squeezed past reading in " << language;
        }
    SetLanguageKeys("ENG");
    TextsIni.LoadFromText("");
}

} // namespace
