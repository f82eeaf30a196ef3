// The layout-built windows on scripted frames: the sample layouts load, the top scores fill and write
// their file on opening, the reminder's buttons answer and the transfer opens the map.
#include "game/menus/meta_windows.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/mapview/map_screen.h"
#include "game/menus/achievements.h"
#include "game/menus/main_menu.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/menus/top_scores.h"
#include "game/menus/transfer.h"
#include "game/shell/hint_frames.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "tests/support/interface_sound_probe.h"
#include "tests/support/interface_texts.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

const std::string LayoutFolder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";

class MetaWindows : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        SaveFolderPath = dir.Folder();
    }
    void TearDown() override {
        FreeMetaWindows();
        ResetScenarioLoader();
        ResetScenarioLists();
        ResetHintModule();
        ResetSupportFolders();
        ClearTopScores();
        GuiFixture::TearDown();
    }
    void ClickOn(TGUI_Object* o) {
        Press(SDL_BUTTON_LEFT, o->X + 2, o->Y + 2);
        RunFrame();
        Release(SDL_BUTTON_LEFT, o->X + 2, o->Y + 2);
        RunFrame();
    }
    TempDir dir;
};

} // namespace

TEST_F(MetaWindows, TopScoresAreGeneratedWrittenAndShownOnOpening) {
    BuildTopScoresWindow(Render, LayoutFolder.c_str());
    ASSERT_NE(TopScoresWindow, nullptr);
    ASSERT_NE(TopScoresWindow->FindObject("b_Yes"), nullptr);
    OpenRoot(TopScoresWindow);
    RunFrame();
    EXPECT_TRUE(IsFilePresent(TopScoresPath()));
    EXPECT_EQ(TopScores[9].Icons.size(), 9u);
    EXPECT_EQ(TopScores[100].Main.Key, 11100);
}

TEST_F(MetaWindows, AchievementIconsFollowTheUnlockedList) {
    BuildAchievementsWindow(Render, LayoutFolder.c_str());
    ASSERT_NE(AchievementsWindow, nullptr);
    tAllAchievements[23].LockedSprite = 5;
    tAllAchievements[23].UnlockedSprite = 6;
    UnlockAchievement(23, 1.0);
    LayoutAchievementIcons();
    int32_t x = AchievementsWindow->GetValue("w_.x");
    int32_t y = AchievementsWindow->GetValue("w_.y");
    bool found = false;
    for (TGUI_Object* child : AchievementsWindow->Children)
        if (child && child->Tag == 23) {
            found = true;
            EXPECT_EQ(child->X, x + 240);
            EXPECT_EQ(child->Y, y + 240);
            EXPECT_EQ(child->Sprite, 6);
        }
    EXPECT_TRUE(found);
    ResetAchievements();
}

// Pointing at an icon shows its hint, owned by the icon; opening the window fills the unlocked list
// (1, 2, 5, 14 and 23 once the top scores file exists) and the icons show it.
TEST_F(MetaWindows, AchievementIconsHintAndOpeningFillsTheUnlockedList) {
    CreateHintSlots(1);
    BuildAchievementsWindow(Render, LayoutFolder.c_str());
    ASSERT_NE(AchievementsWindow, nullptr);
    auto icon = [](int32_t tag) -> TGUI_Object* {
        for (TGUI_Object* child : AchievementsWindow->Children)
            if (child != nullptr && child->Tag == tag && child->Width == 64)
                return child;
        return nullptr;
    };
    // Without the file: nothing unlocked, and the file is not made here.
    OpenRoot(AchievementsWindow);
    RunFrame();
    EXPECT_TRUE(UnlockedAchievements.empty());
    EXPECT_FALSE(IsFilePresent(TopScoresPath()));
    TGUI_Object* seventh = icon(7);
    ASSERT_NE(seventh, nullptr);
    MoveTo(seventh->X + 10, seventh->Y + 10);
    RunFrame();
    const THint& hint = HintSlots[0];
    EXPECT_EQ(hint.Owner, seventh);
    EXPECT_EQ(hint.ShowFlags, HintShowOnOwner);
    ASSERT_FALSE(hint.Lines.empty());
    ASSERT_NE(hint.Lines.back().Text, nullptr);
    ASSERT_GT(hint.Lines.back().Text->Count, 0);
    EXPECT_EQ(hint.Lines.back().Text->Texts[0], AchievementHint(7));
    TGUI_Window::RequestState(AchievementsWindow, GUI_STATE_CLOSE);
    RunFrame();

    ASSERT_TRUE(WriteTopScores());
    OpenRoot(AchievementsWindow);
    RunFrame();
    for (int32_t n : {1, 2, 5, 14, 23})
        EXPECT_TRUE(IsAchievementUnlocked(n)) << n;
    EXPECT_EQ(UnlockedAchievements.size(), 5u);
    ASSERT_NE(icon(14), nullptr);
    EXPECT_EQ(icon(14)->Sprite, tAllAchievements[14].UnlockedSprite);
    ResetAchievements();
}

// Closing over the covered map hands the map window its own scene back; over any other window nothing.
TEST_F(MetaWindows, ClosingAchievementsOrTopScoresOverTheMapGivesTheMapItsScene) {
    T3D_Render* previousRender = MainRender;
    MainRender = Render;
    InterfacePath = LayoutFolder;
    ShadersPath = LayoutFolder + "Shaders\\";
    const int32_t mapScene = Render->Scene_Add("MAP");
    TGUI_GraphicWindow mapWindow(Render, WindowNames::Map);
    MapWindow = &mapWindow;
    BuildAchievementsWindow(Render, LayoutFolder.c_str());
    BuildTopScoresWindow(Render, LayoutFolder.c_str());
    for (TGUI_GraphicWindow* window : {AchievementsWindow, TopScoresWindow})
        for (const bool mapCovered : {true, false}) {
            mapWindow.Scene = -1; // the scene a story or the building window left it
            OpenRoot(window);
            RunFrame();
            mapWindow.State = mapCovered ? GUI_STATE_COVERED : GUI_STATE_CLOSED;
            window->Handler(GUI_STATE_CLOSE, window);
            EXPECT_EQ(mapWindow.Scene, mapCovered ? mapScene : -1) << window->Name << " " << mapCovered;
        }
    MapWindow = nullptr;
    MainRender = previousRender;
    ResetAchievements();
}

TEST_F(MetaWindows, ReminderButtonsChooseTheScenario) {
    interface_texts::Set("Texts", "TutorReminder_Title", u"Play the tutorial first?");
    BuildTutorReminderWindow(Render, LayoutFolder.c_str());
    ASSERT_NE(TutorReminderWindow, nullptr);
    auto* title = dynamic_cast<TGUI_Label*>(TutorReminderWindow->FindObject("c_Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Text, u"Play the tutorial first?");
    MainScenarioList.Files = {"a.sce", "Scenario01_Prologue.sce"};
    SelectedScenarioIndex = -1;
    OpenRoot(TutorReminderWindow);
    RunFrame();
    ClickOn(TutorReminderWindow->FindObject("b_Yes"));
    EXPECT_EQ(SelectedScenarioIndex, 1);
    EXPECT_FALSE(TutorReminderWindow->IsOpen);
}

TEST_F(MetaWindows, TheReminderPlaysTheMenuWindowSoundsAsItOpensAndCloses) {
    const InterfaceSoundProbe sounds({&SndWindowMAppear, &SndWindowMDisappear});
    BuildTutorReminderWindow(Render, LayoutFolder.c_str());
    ASSERT_NE(TutorReminderWindow, nullptr);
    OpenRoot(TutorReminderWindow);
    RunFrame();
    EXPECT_TRUE(InterfaceSoundProbe::Playing(SndWindowMAppear));
    EXPECT_FALSE(InterfaceSoundProbe::Playing(SndWindowMDisappear));
    InterfaceSoundProbe::Stop(SndWindowMAppear);
    TutorReminderWindow->Handler(GUI_STATE_CLOSE, TutorReminderWindow);
    EXPECT_TRUE(InterfaceSoundProbe::Playing(SndWindowMDisappear));
    EXPECT_FALSE(InterfaceSoundProbe::Playing(SndWindowMAppear));
}

// The sample layout: the panel is wide enough for the English question on one line (about 8 pixels a
// letter in the 17-pixel font), "Yes" and "No" stand side by side on it, "Yes" on the left.
TEST_F(MetaWindows, TheReminderPanelHoldsItsQuestionAndItsButtonsSideBySide) {
    BuildTutorReminderWindow(Render, LayoutFolder.c_str());
    ASSERT_NE(TutorReminderWindow, nullptr);
    const TGUI_Object* yes = TutorReminderWindow->FindObject("b_Yes");
    const TGUI_Object* no = TutorReminderWindow->FindObject("b_No");
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    const int32_t x = TutorReminderWindow->GetValue("panel.x");
    const int32_t y = TutorReminderWindow->GetValue("panel.y");
    const int32_t width = TutorReminderWindow->GetValue("panel.width");
    const int32_t height = TutorReminderWindow->GetValue("panel.height");
    const std::string question = "You have not finished the tutorial yet. Would you like to play it now?";
    EXPECT_GE(width, 8 * static_cast<int32_t>(question.size()) + 40);
    ASSERT_GT(yes->Width, 0);
    EXPECT_LE(yes->X + yes->Width, no->X);
    EXPECT_EQ(yes->Y, no->Y);
    EXPECT_GE(yes->X, x);
    EXPECT_LE(no->X + no->Width, x + width);
    EXPECT_GE(yes->Y, y + 86 + 20); // below the question
    EXPECT_LE(yes->Y + yes->Height, y + height);
}

// The transfer runs the scenario loader's thread from its window; with no scenario to load the load
// fails, and the window closes onto the main menu instead of opening a map.
TEST_F(MetaWindows, TheTransferWindowRunsTheLoaderAndClosesWhenItIsDone) {
    BuildTransferWindow(Render, LayoutFolder.c_str());
    ASSERT_NE(TransferWindow, nullptr);
    EXPECT_GE(TransferWindow->FindSprite("s_Bar"), 0);
    TGUI_GraphicWindow mainMenu(Render, WindowNames::MainMenu);
    MainMenuWindow = &mainMenu;
    OpenRoot(TransferWindow);
    for (int i = 0; i < 2000 && ScenarioLoadState.load() < TScenarioLoadState::HandedOver; ++i) {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    RunFrame();
    EXPECT_EQ(ScenarioLoadState.load(), TScenarioLoadState::HandedOver);
    EXPECT_FALSE(ScenarioLoadSucceeded.load());
    EXPECT_FALSE(TransferWindow->IsOpen);
    EXPECT_TRUE(mainMenu.IsOpen) << "the main menu opens instead of a map";
    if (mainMenu.IsOpen)
        TGUI_Window::Close(&mainMenu);
    MainMenuWindow = nullptr;
}
