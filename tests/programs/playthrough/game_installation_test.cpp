// The game program's installation connects what the menus tell the player: the interface texts in the
// player's language, and the box that shows a refused save or a failed load.
#include "engine/ini_file.h"
#include "engine/sound.h"
#include "game/core/game_texts.h"
#include "game/menus/hint_frames.h"
#include "game/menus/save_lists.h"
#include "game/party/building_window.h"
#include "game/shell/game_start.h"
#include "game/shell/music.h"
#include "game/shell/sound_tables.h"
#include "platform/win32/message_box.h"
#include "programs/game_installation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> boxes;

TEST(GameInstallation, TheMenusSpeakTheInterfaceTextsAndShowTheirReportsInABox) {
    InstallGameProgram();
    SetLanguageKeys("ENG");
    TextsIni.Clear();
    TextsIni.LoadFromText("[Texts]\nLoadGameError_Eng=The game could not be loaded.\nFileCorrupt_Eng=Damaged "
                          "file\n[Hints]\nSaveLoad_Delete_CurrentSave_Eng=Delete this save\n");
    TextsIni.SelectSection("Texts");
    EXPECT_EQ(MenuShell.Text("Texts", "LoadGameError"), u"The game could not be loaded.");
    EXPECT_EQ(MenuShell.Text("Hints", "SaveLoad_Delete_CurrentSave"), u"Delete this save");
    EXPECT_EQ(MenuShell.Text("Texts", "NoSuchKey"), u"NoSuchKey") << "a missing text shows its key";
    EXPECT_EQ(TextsIni.ReadString("FileCorrupt_Eng"), "Damaged file") << "the texts' section stays selected";

    boxes.clear();
    win32::SetMessageBoxProc(
        [](const std::string& text, const std::string&, uint32_t) { boxes.push_back(text); });
    MenuShell.Report(MenuShell.Text("Texts", "LoadGameError"));
    win32::SetMessageBoxProc(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"The game could not be loaded."});

    TextsIni.Clear();
    ResetHintModule();
    ResetMenuShell();
}

// A building's visit plays its theme over the running music and ends it on leaving.
TEST(GameInstallation, TheBuildingWindowPlaysTheBuildingsTheme) {
    InstallGameProgram();
    const bool sound = SoundEnabled;
    SoundEnabled = true;
    MusicTracks.assign(3, TMusicTrack{});
    MusicTracks[2] = TMusicTrack{1, 5, 2, 0, 60000}; // building music, theme 5, by night
    ASSERT_NE(BuildingWindowLinks.PlaySpecialTheme, nullptr);
    BuildingWindowLinks.PlaySpecialTheme(1, 5, 2);
    EXPECT_EQ(SpecialThemeIndex, 2);
    BuildingWindowLinks.StopSpecialTheme();
    EXPECT_EQ(SpecialThemeIndex, -1);
    SoundEnabled = sound;
    MusicTracks.clear();
    ResetMusic();
    ResetBuildingWindowLinks();
}

} // namespace
