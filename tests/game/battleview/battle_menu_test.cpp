// The battle menu in scripted frames over a stand-in battle window, with the sample layout of the run
// folder and a save folder in a temporary folder: Esc presses and releases Continue, the disabled restart
// button ignores the pointer, leaving for the main menu removes the start file, and loading opens the save
// window in load mode.
#include "game/battleview/battle_menu.h"

#include "engine/file_utils.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/battleview/battle_view.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/core/game_texts.h"
#include "game/menus/save_lists.h"
#include "game/shell/event_log.h"
#include "game/shell/music.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "gui/window_names.h"
#include "platform/dsound/dsound.h"
#include "render/render_glue.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> events;

// The event log's records from byte `from` on: a window record as "<type> <window>", another as its type.
std::vector<std::string> LogRecords(size_t from) {
    const std::vector<uint8_t> log = GameLogData();
    std::vector<std::string> records;
    for (size_t at = from; at + 3 <= log.size();) {
        const size_t length = log[at] | (log[at + 1] << 8);
        const uint8_t type = log[at + 2];
        std::string record = std::to_string(type);
        if (type >= 11 && type <= 13 && at + 15 < log.size())
            record += " " + std::string(reinterpret_cast<const char*>(&log[at + 15]));
        records.push_back(record);
        if (length == 0)
            break;
        at += length;
    }
    return records;
}

class BattleMenuTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        ResetBattleView();
        ResetSaveLists();
        events.clear();
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        UserDataPath = dir.Folder() + "saves/";
        ASSERT_TRUE(PrepareSaveFolder());
        // Sound on: the window sounds and the title track are slots the test reads.
        dsound::SetDeviceOutput(false);
        Sound_Init(2, 22050, 16, false, nullptr);
        SoundEnabled = true;
        const std::string wav = dir.Write("clip.wav", MakeWav(1, 22050, 16, RampSignal(220, 50, 2000)));
        WAV_LoadSound(wav, SndWindowMAppear, GroupInterface, false);
        WAV_LoadSound(wav, SndWindowMDisappear, GroupInterface, false);
        WAV_LoadSound(wav, TitleTrackSlot, GroupMusic, false);
        // The hero army whose snapshot the log takes when the battle is left; the log's records follow.
        MapArmies.assign(1, TMapArmy{});
        ArmyUnits.assign(1, TArmyRoster{});
        ArmyItems.assign(1, TIntArray{0});
        OpenGameLog();
        CreateSaveLoadWindow();
        CreateBattleMenuWindow();
        ASSERT_NE(BattleMenu_Window, nullptr);
        ASSERT_NE(SaveLoadWindow, nullptr);
        mainMenu = MakeWindow(WindowNames::MainMenu);
        battle = MakeWindow(WindowNames::Battle);
        Battle_Window = battle;
        OpenRoot(battle);
        RunFrame();
    }
    void TearDown() override {
        FreeBattleMenuWindow();
        Battle_Window = nullptr;
        ResetBattleView();
        JoinSaveWriter();
        ResetSaveLists();
        ResetEventLog();
        ResetMusic();
        ResetSoundModule();
        ResetSoundTables();
        SoundEnabled = false;
        dsound::SetDeviceOutput(true);
        MapArmies.clear();
        ArmyUnits.clear();
        ArmyItems.clear();
        ResetSupportFolders();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }

    // Opens the menu as the battle screen does, during one of its frames.
    void OpenMenu() {
        OnHandler(battle, [](int32_t) { ShowBattleMenu(); });
        RunFrame();
        OnHandler(battle, nullptr);
        RunFrame();
        ASSERT_EQ(WindowStack.back(), BattleMenu_Window);
        events.clear();
        if (SoundSlot(SndWindowMDisappear) != nullptr)
            Sound_Stop(SndWindowMDisappear);
        logFrom = GameLogData().size();
    }
    // Whether the window-close sound was started (the mixer is not pulled, so a started sound plays on).
    static bool CloseSoundPlays() {
        const TGlobalSound* sound = SoundSlot(SndWindowMDisappear);
        dsound::DWORD status = 0;
        if (sound == nullptr || sound->Buffer == nullptr ||
            sound->Buffer->GetStatus(&status) != dsound::DS_OK)
            return false;
        return (status & dsound::DSBSTATUS_PLAYING) != 0;
    }
    void Click(TGUI_Object* widget) {
        ASSERT_NE(widget, nullptr);
        const int x = widget->X + widget->Width / 2, y = widget->Y + widget->Height / 2;
        MoveTo(x, y);
        RunFrame();
        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        Release(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        RunFrame();
    }
    TGUI_Object* Find(const char* name) { return BattleMenu_Window->FindObject(name); }
    bool OnStack(const TGUI_Window* window) const {
        return std::find(WindowStack.begin(), WindowStack.end(), window) != WindowStack.end();
    }

    TempDir dir;
    TGUI_Window* battle = nullptr;
    TGUI_Window* mainMenu = nullptr;
    size_t logFrom = 0;
};

// The layouts' "%%" is the text-key suffix of the language ("_Eng"), not its code ("eng"): the banner
// pictures are named after it.
TEST_F(BattleMenuTest, TheLayoutVariableOfTheLanguageIsTheTextKeySuffix) {
    SetLanguageKeys("eng");
    FreeBattleMenuWindow();
    CreateBattleMenuWindow();
    CreateBattleLoadingWindow();
    const auto percent = [](const TGUI_GraphicWindow* window) {
        std::string value = "(none)";
        if (window != nullptr)
            for (const TGUI_Substitution& s : window->Substitutions)
                if (s.Pattern == "%%")
                    value = s.Replacement;
        return value;
    };
    EXPECT_EQ(percent(BattleMenu_Window), "_Eng");
    EXPECT_EQ(percent(BattleLoading_Window), "_Eng");
    FreeBattleLoadingWindow();
    ResetGameTexts();
}

TEST_F(BattleMenuTest, EscapePressesContinueGoingDownAndClosesTheMenuOnRelease) {
    OpenMenu();
    TGUI_Object* close = Find("b_Close");
    ASSERT_NE(close, nullptr);
    close->OnMouseDown = [](TGUI_Object*) { events.push_back("Continue down"); };
    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"Continue down"}));
    RunFrame();
    EXPECT_EQ(WindowStack.back(), BattleMenu_Window) << "the menu waits for the key's release";
    KeyUp(SDL_SCANCODE_ESCAPE);
    RunFrame();
    RunFrame();
    EXPECT_EQ(WindowStack.back(), battle);
    EXPECT_EQ(events, (std::vector<std::string>{"Continue down"}));
    EXPECT_TRUE(CloseSoundPlays());
    EXPECT_EQ(LogRecords(logFrom), std::vector<std::string>{"12 BattleMenu_Window"});
    // Opened again, the menu answers Esc once more.
    OpenMenu();
    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    KeyUp(SDL_SCANCODE_ESCAPE);
    RunFrame();
    RunFrame();
    EXPECT_EQ(WindowStack.back(), battle);
}

TEST_F(BattleMenuTest, RestartIsDisabledAndIgnoresThePointer) {
    TGUI_Object* restart = Find("b_Restart");
    ASSERT_NE(restart, nullptr);
    EXPECT_FALSE(restart->Enabled);
    for (const char* name : {"b_LoadGame", "b_Options", "b_ExitToMenu", "b_Close"}) {
        ASSERT_NE(Find(name), nullptr) << name;
        EXPECT_TRUE(Find(name)->Enabled) << name;
    }
    OpenMenu();
    Click(restart);
    EXPECT_FALSE(restart->Pressed);
    EXPECT_EQ(WindowStack.back(), BattleMenu_Window);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(CloseSoundPlays());
    EXPECT_TRUE(LogRecords(logFrom).empty());
}

TEST_F(BattleMenuTest, ExitToMenuDeletesTheStartFileLeavesTheBattleAndOpensTheMainMenu) {
    StartScenarioName = "fixture";
    const std::string start = dir.Write("saves/fixture.startscenario", "start");
    ASSERT_TRUE(IsFilePresent(start));
    OpenMenu();
    Click(Find("b_ExitToMenu"));
    EXPECT_FALSE(IsFilePresent(start));
    EXPECT_FALSE(OnStack(BattleMenu_Window));
    EXPECT_FALSE(OnStack(battle));
    EXPECT_EQ(WindowStack.back(), mainMenu);
    EXPECT_EQ(CurrentMusicSlot, TitleTrackSlot) << "the title music comes back";
    EXPECT_TRUE(CloseSoundPlays());
    // The log has the battle window's close and the hero's snapshot on leaving the battle.
    EXPECT_EQ(LogRecords(logFrom), (std::vector<std::string>{"12 Battle_Window", "32"}));
    StartScenarioName.clear();
}

TEST_F(BattleMenuTest, LoadGameOpensTheSaveWindowInLoadModeOverTheMainMenu) {
    OpenMenu();
    Click(Find("b_LoadGame"));
    ASSERT_EQ(WindowStack.back(), SaveLoadWindow);
    EXPECT_EQ(SaveListMode, TSaveListMode::LoadOwn);
    EXPECT_TRUE(OnStack(mainMenu));
    EXPECT_FALSE(OnStack(battle));
    EXPECT_FALSE(OnStack(BattleMenu_Window));
}

} // namespace
