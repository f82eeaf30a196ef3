// The layout-built windows on scripted frames: the sample layouts load, the top scores fill and write
// their file on opening, the reminder's buttons answer and the transfer opens the map.
#include "game/menus/meta_windows.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/menus/achievements.h"
#include "game/menus/hint_frames.h"
#include "game/menus/top_scores.h"
#include "game/menus/transfer.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

const std::string LayoutFolder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";

class MetaWindows : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        ResetTransfer();
        SaveFolderPath = dir.Folder();
        InterfaceText = [](std::string_view, std::string_view key) {
            std::string k(key);
            return std::u16string(k.begin(), k.end());
        };
    }
    void TearDown() override {
        FreeMetaWindows();
        ResetTransfer();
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

std::vector<std::string> files;
int32_t chosen = -1;
int32_t mapOpened = 0;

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

TEST_F(MetaWindows, ReminderButtonsChooseTheScenario) {
    BuildTutorReminderWindow(Render, LayoutFolder.c_str());
    ASSERT_NE(TutorReminderWindow, nullptr);
    auto* title = dynamic_cast<TGUI_Label*>(TutorReminderWindow->FindObject("c_Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Text, u"TutorReminder_Title");
    files = {"a.sce", "Scenario01_Prologue.sce"};
    chosen = -1;
    ReminderScreen.MainScenarioFiles = [] { return files; };
    ReminderScreen.SelectScenario = [](int32_t i) { chosen = i; };
    OpenRoot(TutorReminderWindow);
    RunFrame();
    ClickOn(TutorReminderWindow->FindObject("b_Yes"));
    EXPECT_EQ(chosen, 1);
}

TEST_F(MetaWindows, TheTransferOpensTheMapWhenTheLoadIsDone) {
    BuildTransferWindow(Render, LayoutFolder.c_str());
    ASSERT_NE(TransferWindow, nullptr);
    EXPECT_GE(TransferWindow->FindSprite("s_Bar"), 0);
    mapOpened = 0;
    TransferSteps.OpenMap = [] { ++mapOpened; };
    OpenRoot(TransferWindow);
    for (int i = 0; i < 4; ++i)
        RunFrame();
    EXPECT_EQ(mapOpened, 1);
}
