// The journal window driven through the real window layer over a fake map window, with the sample
// window description of the run folder: opening lands on the Main tab and takes the minimap, the tab
// keys press one at a time, the closing keys give the map and the minimap back.
#include "engine/support_folders.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/game_texts.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/map_screen_flags.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/quest_list.h"
#include "game/shell/game_start.h"
#include "gui/gui.h"
#include "render/render_glue.h"
#include "tests/support/screen_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TRect {
    int32_t X, Y, Width, Mode, Height;
    bool operator==(const TRect&) const = default;
};

class JournalScreen : public GuiFixture {
protected:
    static inline std::vector<TRect> Rects;

    void SetUp() override {
        GuiFixture::SetUp();
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        WindowsPath = InterfacePath + "Windows\\";
        ShadersPath = InterfacePath + "Shaders\\";
        TextsIni.Clear();
        TextsIni.LoadFromText("[Texts]\nTitleJournal_Eng=Journal\nGettingQuest_Eng=%% ago\nDayChar_Eng=d\n");
        StoryEventCount = 0;
        EventStructures.clear();
        MapHeld = false;
        Rects.clear();
        CreateJournalWindow();
        ASSERT_NE(JournalWindow, nullptr);
        JournalLinks.SetMiniMapRect = [](int32_t x, int32_t y, int32_t w, int32_t mode, int32_t h) {
            Rects.push_back({x, y, w, mode, h});
        };
        JournalLinks.MiniMapAnchor = [](int32_t& x, int32_t& y) {
            x = 900;
            y = 20;
        };
        map = MakeWindow("Map_Window");
        OpenRoot(map);
        RunFrame();
    }
    void TearDown() override {
        DestroyJournalWindow();
        ResetGameTexts();
        EventStructures.clear();
        MapHeld = false;
        TextsIni.Clear();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }
    // The map's journal button clicked.
    void Open() {
        OnHandler(map, [](int32_t) { JournalButtonClick(); });
        RunFrame();
        OnHandler(map, nullptr);
        RunFrame();
        ASSERT_EQ(WindowStack.back(), JournalWindow);
    }
    void Tap(SDL_Scancode key) {
        KeyDown(key);
        RunFrame();
        KeyUp(key);
        RunFrame();
    }
    TGUI_Window* map = nullptr;
};

TEST_F(JournalScreen, BuildingTheJournalSetsTheDayLetterAndTheStageTemplate) {
    EXPECT_EQ(DayChar, u"d");
    EXPECT_EQ(JournalStageTemplate, u"%% ago");
    EXPECT_EQ(JournalTab, 1);
}

TEST_F(JournalScreen, OpeningOnTheDoneTabShowsMainAndTakesTheMinimap) {
    JournalTab = 4;
    Open();
    EXPECT_EQ(JournalTab, 2);
    EXPECT_TRUE(MapHeld);
    const TGUI_GraphicWindow& w = *JournalWindow;
    ASSERT_FALSE(Rects.empty());
    EXPECT_EQ(Rects.back(), (TRect{w.GetValue("s_Map.X"), w.GetValue("s_Map.Y"), w.GetValue("s_Map.Width"),
                                   MiniMapModeJournal, w.GetValue("s_Map.Height")}));
    // No quest yet: an empty list and the bar at 0.
    EXPECT_EQ(QuestList.Count, 0);
    EXPECT_FLOAT_EQ(JournalState.ScrollBar != nullptr ? JournalState.ScrollBar->Position : 0.0f, 0.0f);
}

TEST_F(JournalScreen, FunctionKeysPickTheTabsOneKeyAtATime) {
    Open();
    Tap(SDL_SCANCODE_F3);
    EXPECT_EQ(JournalTab, 4);
    Tap(SDL_SCANCODE_F4);
    EXPECT_EQ(JournalTab, 1);
    Tap(SDL_SCANCODE_F2);
    EXPECT_EQ(JournalTab, 3);

    KeyDown(SDL_SCANCODE_F3);
    RunFrame();
    EXPECT_EQ(JournalTab, 4);
    EXPECT_TRUE(JournalKeyHeld);
    KeyDown(SDL_SCANCODE_F1);
    RunFrame();
    KeyUp(SDL_SCANCODE_F1);
    RunFrame();
    EXPECT_EQ(JournalTab, 4) << "F1 is ignored while F3 is held";
    KeyUp(SDL_SCANCODE_F3);
    RunFrame();
    EXPECT_FALSE(JournalKeyHeld);
    Tap(SDL_SCANCODE_F1);
    EXPECT_EQ(JournalTab, 2);
}

TEST_F(JournalScreen, EveryClosingKeyGivesTheMapAndTheMinimapBack) {
    for (SDL_Scancode key :
         {SDL_SCANCODE_M, SDL_SCANCODE_J, SDL_SCANCODE_Q, SDL_SCANCODE_SPACE, SDL_SCANCODE_ESCAPE}) {
        Open();
        Rects.clear();
        Tap(key);
        RunFrame();
        EXPECT_NE(WindowStack.back(), JournalWindow) << SDL_GetScancodeName(key);
        EXPECT_FALSE(MapHeld) << SDL_GetScancodeName(key);
        ASSERT_FALSE(Rects.empty()) << SDL_GetScancodeName(key);
        EXPECT_EQ(Rects.back(), (TRect{910, 57, 300, MiniMapModeMap, 300})) << SDL_GetScancodeName(key);
    }
}

TEST_F(JournalScreen, NumericPadKeysZoomTheJournalMapByHalfSteps) {
    SetMiniMapRect(0, 0, 512, false, 512);
    Open();
    const SDL_Scancode plus = SDL_SCANCODE_KP_PLUS, minus = SDL_SCANCODE_KP_MINUS;
    const std::pair<SDL_Scancode, float> steps[] = {{plus, 1.5f}, {plus, 2.0f}, {plus, 2.5f}, {plus, 3.0f},
                                                    {plus, 3.5f}, {plus, 3.5f}, {minus, 3.0f}};
    for (const auto& [key, zoom] : steps) {
        Tap(key);
        EXPECT_FLOAT_EQ(MiniMap.Zoom, zoom);
    }
    ResetMiniMap();
}

} // namespace
