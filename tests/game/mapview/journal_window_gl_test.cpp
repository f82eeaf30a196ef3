// The journal drawn for real on the OpenGL device over the sample scenario November_Battle: its quests
// in the list and its map as the journal map with the hero's icon at his mapped cell. The map picture
// stands in for the renderer's preview target (a texture of the run folder, no map renderer here). The
// frame is saved as "journal_window.tga" in the working folder for a person to look at.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/mini_map_icons.h"
#include "game/mapview/quest_list.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/game/mapview/sample_scenario.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/gl_interface_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3d9;

namespace {

constexpr int32_t ScreenWidth = 2048;
constexpr int32_t ScreenHeight = 1024;

class JournalWindowGl : public GlInterfaceTest {
protected:
    JournalWindowGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "journal window gl") {}
    void SetUp() override {
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadSampleContent(true);
        SetLanguageKeys("eng");
        ASSERT_TRUE(TextsIni.Load(GamePath + "Config/Texts.ini"));
        ASSERT_TRUE(LoadSampleScenario());
        FlatSampleMapCells(TSampleCells::Open);
        StartSampleCampaign(1);
    }
    void TearDown() override {
        ResetJournalWindow();
        ResetHintModule();
        ResetEventStructures();
        ReleaseContentTables();
        ResetCampaignState();
        ResetScenarioModule();
        TextsIni.Clear();
        ResetGameTexts();
        MapPreviewTarget = -1;
        GlInterfaceTest::TearDown();
    }

    // A "2D" scene with the interface pass the windows draw into.
    static T3D_RenderPass& AddGuiPass() {
        T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
        T3D_RenderPass& gui =
            *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
        gui.SetClearValues(1, 0xFF202020u, 1.0f);
        gui.SetDraw2D(true);
        return gui;
    }

    // The journal opened and drawn once: a readable copy of the interface pass.
    static int32_t JournalFrame(const T3D_RenderPass& gui) {
        TGUI_Window::Open(JournalWindow);
        JournalWindow->Handler(GUI_STATE_OPEN, JournalWindow);
        JournalWindow->Handler(GUI_STATE_ACTIVE, JournalWindow);
        const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                              D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui.Target, copy);
        TGUI_Window::Close(JournalWindow);
        return copy;
    }
};

TEST_F(JournalWindowGl, TheJournalShowsTheQuestsAndTheMapWithTheHero) {
    const T3D_RenderPass& gui = AddGuiPass();

    // The map picture: a texture of the run folder in place of the rendered preview.
    const int32_t preview = NewImageSprite(WindowsPath + "Journal\\quest_texture_paper512.DDS", 1);
    MapPreviewTarget = MainRender->Sprite_Get(preview)->MainTexture;
    ASSERT_GE(MapPreviewTarget, 0);

    // The opening (a main quest with a mark) and the tax money (its sub-quest) have happened.
    for (int32_t e : {1, 3}) {
        StoryEventState(e).FireCount = 1;
        StoryEventState(e).LastChoice = 0;
    }
    CreateJournalWindow();
    ASSERT_NE(JournalWindow, nullptr);
    BuildMiniMapIcons();

    auto frame = [&] {
        JournalButtonClick();
        return JournalFrame(gui);
    };
    const int32_t shown = frame();
    ASSERT_GE(QuestList.Count, 1);
    EXPECT_EQ(QuestList.Rows[1].Title.substr(0, 8), u"November");
    ASSERT_TRUE(MiniMapHero.Visible);
    const int32_t heroX = MiniMapHero.X + 16, heroY = MiniMapHero.Y + 16;
    EXPECT_EQ(MiniMapHero.X, MapToMiniMapX(MapArmies[0].CellX) - 16);
    EXPECT_EQ(MiniMapHero.Y, MapToMiniMapY(MapArmies[0].CellZ) - 16);
    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, shown, "journal_window.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("journal_window.tga"));

    // The same frame with the hero far off the map: at his mapped cell the map shows instead of the icon.
    const uint32_t withHero = ReadRgb(*MainRender, shown, heroX, heroY);
    const uint16_t heroCellX = MapArmies[0].CellX;
    MapArmies[0].CellX = static_cast<uint16_t>(MapInitData.MapSize * 4);
    const int32_t hidden = frame();
    EXPECT_FALSE(MiniMapHero.Visible);
    EXPECT_NE(ReadRgb(*MainRender, hidden, heroX, heroY), withHero) << std::hex << withHero;
    // Inside the journal map, away from every icon of the first frame, the map picture shows the same.
    const int32_t mapX = JournalWindow->GetValue("s_Map.X"), mapY = JournalWindow->GetValue("s_Map.Y");
    EXPECT_NE(ReadRgb(*MainRender, shown, mapX + 3, mapY + 3), 0x202020u) << "the map picture is drawn";

    // The map is wider than high: the hero just below its lower edge is cut there, so nothing of his icon
    // shows under the map (where the window's own boxes stand).
    const int32_t mapBottom = mapY + JournalWindow->GetValue("s_Map.Height");
    ASSERT_LT(JournalWindow->GetValue("s_Map.Height"), JournalWindow->GetValue("s_Map.Width"));
    MapArmies[0].CellX = heroCellX;
    // The map's rows run from the south at its foot: the last cell whose icon still centres 8 or more
    // pixels under the map.
    int32_t z = 0;
    while (z < MapInitData.MapSize && MapToMiniMapY(static_cast<float>(z + 1)) >= mapBottom + 8)
        ++z;
    MapArmies[0].CellZ = static_cast<uint16_t>(z);
    const int32_t below = frame();
    ASSERT_TRUE(MiniMapHero.Visible) << "an icon just outside the map is still drawn, cut at the map's edge";
    ASSERT_LT(MiniMapHero.Y, mapBottom);
    for (const int32_t dy : {2, 5})
        EXPECT_EQ(ReadRgb(*MainRender, below, heroX, mapBottom + dy),
                  ReadRgb(*MainRender, hidden, heroX, mapBottom + dy))
            << "the hero's icon shows " << dy << " under the map";
}

// An opened quest shows its stage text and, in blue under it, the time since the stage: the end piece of
// the scroll drawn at the time's row leaves the time readable.
TEST_F(JournalWindowGl, AnOpenedQuestShowsTheTimeSinceItsStage) {
    const T3D_RenderPass& gui = AddGuiPass();
    StoryEventState(1).FireCount = 1;
    StoryEventState(1).LastChoice = 0;
    CreateJournalWindow();
    ASSERT_NE(JournalWindow, nullptr);
    auto frame = [&] {
        JournalButtonClick();
        return JournalFrame(gui);
    };
    frame();
    ASSERT_EQ(QuestList.Count, 1);
    EventStructures[static_cast<size_t>(QuestList.RowEvent[1])].Expanded = true;
    const int32_t shown = frame();
    const TQuestRow& row = QuestList.Rows[1];
    ASSERT_TRUE(row.ExpandChecked);
    ASSERT_NE(row.TimeLabel, nullptr);
    ASSERT_FALSE(row.TimeText.empty());
    // The blue of the time's letters in the band of its row across the list.
    int32_t blue = 0;
    for (int32_t y = row.TimeLabel->Y; y < row.TimeLabel->Y + 24; ++y)
        for (int32_t x = QuestList.AreaX; x < QuestList.AreaX + QuestList.AreaWidth; ++x) {
            const uint32_t rgb = ReadRgb(*MainRender, shown, x, y);
            const int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            blue += b > 120 && b > r + 60 && b > g + 60 ? 1 : 0;
        }
    EXPECT_GT(blue, 30) << "the time since the stage is seen";
    const win32::RECT rect{QuestList.AreaX, QuestList.AreaY, QuestList.AreaX + QuestList.AreaWidth,
                           QuestList.AreaY + 300};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, shown, "journal_open_quest.tga", rect));
}

// The button at the journal's foot that closes it carries its word: the frame with its caption differs,
// inside the button, from the same frame with the caption hidden.
TEST_F(JournalWindowGl, TheCloseButtonShowsItsWord) {
    const T3D_RenderPass& gui = AddGuiPass();
    CreateJournalWindow();
    ASSERT_NE(JournalWindow, nullptr);
    auto* word = dynamic_cast<TGUI_Label*>(JournalWindow->FindObject("c_Close"));
    ASSERT_NE(word, nullptr);
    const TGUI_Object* button = JournalWindow->FindObject("b_Close");
    ASSERT_NE(button, nullptr);
    const int32_t shown = JournalFrame(gui);
    word->Visible = false;
    const int32_t bare = JournalFrame(gui);
    const int32_t left = button->X, top = button->Y;
    const int32_t width = button->Width > 0 ? button->Width : 160,
                  height = button->Height > 0 ? button->Height : 40;
    int32_t changed = 0;
    for (int32_t y = top; y < top + height; ++y)
        for (int32_t x = left; x < left + width; ++x)
            changed += ReadRgb(*MainRender, shown, x, y) != ReadRgb(*MainRender, bare, x, y) ? 1 : 0;
    EXPECT_GT(changed, 40) << "the word drawn inside the button";
    const win32::RECT rect{left - 20, top - 20, left + width + 20, top + height + 20};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, shown, "journal_close_button.tga", rect));
}

} // namespace
