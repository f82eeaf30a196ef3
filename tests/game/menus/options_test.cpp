// The game options over an options document in memory: stored values and their replacements, the
// globals, the written file, the volumes while a slider moves and after cancel, and a failed write.
#include "game/menus/options.h"

#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/battle/menus_seam.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/saved_game.h"
#include "game/menus/save_lists.h"
#include "game/shell/screen_utils.h"
#include "game/shell/sound_tables.h"
#include "platform/dsound/dsound.h"
#include "platform/win32/code_page.h"
#include "platform/win32/message_box.h"
#include "tests/game/menus/group_levels.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Fixture for the tests that touch the process-wide options, sound and message box. SetUp swaps in
// a box that records its text, and TearDown puts the globals back, so each test starts without
// what an earlier one left behind.
class GameOptionsTest : public testing::Test {
protected:
    // Static because the recording lambda has no capture and so can't reach a fixture member. It
    // therefore outlives a single test, which is why SetUp empties it.
    static inline std::vector<std::u16string> Reports;

    void SetUp() override {
        Reports.clear();
        previousBox = win32::SetMessageBoxProc([](const std::string& text, const std::string&, uint32_t) {
            Reports.push_back(win32::Utf8ToWide(win32::NarrowToUtf8(text))); // as the box shows it
        });
    }
    void TearDown() override {
        // The hook is global. Left in place, it would keep swallowing messages into Reports after
        // this fixture is gone.
        win32::SetMessageBoxProc(previousBox);
        ResetOptions();
        ResetSoundModule();
        SoundEnabled = false;
        dsound::SetDeviceOutput(true);
        ResetSupportFolders();
    }
    // Replaces the whole options document, so a key from an earlier case can't linger. Callers
    // pass only key lines, since the section header is added here. The path points into the
    // temporary folder, which is where a later SaveOptionsClick writes.
    void Load(const std::string& lines) {
        OptionsIni.Clear();
        OptionsIni.LoadFromText("[Main]\n" + lines);
        OptionsIni.SetPath(dir.Folder() + "Options_Game.ini");
    }

    void StartSound() { levels.Start(dir); }
    // Music first, effects second, on the same scale as the stored options: 600 and 300 in the
    // document come back as {600, 300}.
    std::pair<int32_t, int32_t> Volumes() const { return levels.Volumes(); }

    TempDir dir;
    win32::MessageBoxProc previousBox = nullptr;
    GroupLevels levels;
};

// Difficulty accepts 1 to 4 and otherwise becomes 2. Shadows accept either an index or an edge
// length: 3 becomes 4096 and 4096 stays, while 512 is neither and falls back to 2048. Texture
// sizes 255 and 8192 both fall back to 1024, and a music volume of 640 passes unchanged.
TEST_F(GameOptionsTest, StoredValuesOutsideTheirRangesAreReplaced) {
    struct Case {
        std::string Line;
        int32_t Option;
        int32_t Value;
    };
    const Case cases[] = {
        {"Game_DifficultyLevel=4", OptDifficulty, 4},
        {"Game_DifficultyLevel=0", OptDifficulty, 2},
        {"Game_DifficultyLevel=5", OptDifficulty, 2},
        {"Game_DifficultyLevel=-1", OptDifficulty, 2},
        {"Render_ShadowsResolution=3", OptShadows, 4096},
        {"Render_ShadowsResolution=1", OptShadows, 1024},
        {"Render_ShadowsResolution=512", OptShadows, 2048},
        {"Render_ShadowsResolution=4096", OptShadows, 4096},
        {"Render_TextureQuality=512", OptTextures, 512},
        {"Render_TextureQuality=8192", OptTextures, 1024},
        {"Render_TextureQuality=255", OptTextures, 1024},
        {"Music_MusicVolume=640", OptMusicVolume, 640},
    };
    for (const Case& c : cases) {
        Load(c.Line + "\n");
        LoadGameOptions();
        EXPECT_EQ(OptionValues.Value[static_cast<size_t>(c.Option)], c.Value) << c.Line;
        // Both sets must hold the replaced value, not the raw one from the document.
        EXPECT_EQ(AppliedOptions.Value[static_cast<size_t>(c.Option)], c.Value) << c.Line;
    }
    // Starts from a valid level other than the expected 2, so a load that left these globals alone
    // would fail the checks below.
    Difficulty = DifficultyOption = 4;
    Load("Game_DifficultyLevel=7\nRender_ShadowsResolution=2\nRender_TextureQuality=512\n");
    LoadGameOptions();
    EXPECT_EQ(DifficultyOption, 2);
    EXPECT_EQ(Difficulty, 2) << "the game plays at the replaced level";
    EXPECT_EQ(ShadowResolutionOption, TShadowResolution::Medium);
    EXPECT_EQ(TextureQualityOption, 512);
}

// Unlike loading, which replaces both values, SetDifficulty with a bad level changes only the
// level in force and leaves the chosen one as it was.
TEST(Difficulty, ALevelOutsideOneToFourPlaysAtTwoAndKeepsTheChosenLevel) {
    struct Case {
        int32_t Level, Difficulty, Chosen;
    };
    DifficultyOption = 3;
    Difficulty = 3;
    // The cases share state and depend on their order. Level 5 expects a chosen level of 4 because
    // the case before it set 4, and -7 expects 1 for the same reason, so moving a case means
    // recomputing the Chosen column.
    for (const Case& c : {Case{0, 2, 3}, Case{4, 4, 4}, Case{5, 2, 4}, Case{1, 1, 1}, Case{-7, 2, 1}}) {
        SetDifficulty(c.Level);
        EXPECT_EQ(Difficulty, c.Difficulty) << c.Level;
        EXPECT_EQ(DifficultyOption, c.Chosen) << c.Level;
        EXPECT_EQ(CampaignDifficulty(), c.Difficulty) << "prices and battle sides read the level in force";
    }
}

TEST_F(GameOptionsTest, SwitchesReachTheirGlobalsAndAMissingKeyReadsNo) {
    Load("AutoSave=Yes\nCascadeBattle=Yes\nTimeLiturgia=Yes\nGame_DifficultyLevel=3\n");
    CreateOptionsWindow(); // without a renderer: the defaults, then the file
    EXPECT_EQ(AutoSaveOption, 1);
    EXPECT_EQ(CascadeBattleOption, 1);
    EXPECT_EQ(TimeLiturgiaOption, 1);
    EXPECT_EQ(UseTutorialOption, 0); // the window's default is Yes, the missing key says No
    EXPECT_EQ(IndividualSortOption, 0);
    InstallGameOptions();
    EXPECT_EQ(SavedGameView.OptionsDifficulty(), 3);
    EXPECT_EQ(CascadeBattleSetting(), 1) << "the battle reads the switch of the options";
    // TearDown doesn't undo what InstallGameOptions connected to the saved game and the battle
    // menus, so it is done here. The checks above are EXPECTs, so a failure there still reaches
    // these calls; an ASSERT would skip them.
    ResetSavedGame();
    ResetBattleMenuOptions();
}

// Ten keys are loaded and come first in the file; the eighteen missing ones follow as No. The text
// is compared byte for byte, including the CRLF line ends and the absence of one after the last
// key, so adding or moving an option means editing the expected text.
TEST_F(GameOptionsTest, ApplyWritesEveryOptionInTableOrder) {
    Load("Game_HeroPath=Yes\nGame_DifficultyLevel=3\nMusic_MusicVolume=600\nMusic_VolumeEffects=0\n"
         "Music_EventsSound=Yes\nRender_MSAA=Yes\nRender_ShadowsResolution=3\nRender_TextureQuality=512\n"
         "InterfaceSize=2\nUseTutorial=Yes\n");
    LoadGameOptions();
    // The stored level is 3, so the 4 in the written file can only come from this choice. The
    // shadow index 3 likewise comes out as its edge, 4096.
    ChooseDifficulty(4);
    ASSERT_TRUE(SaveOptionsClick());
    EXPECT_EQ(dir.Read("Options_Game.ini"), "[Main]\r\n"
                                            "Game_HeroPath=Yes\r\n"
                                            "Game_DifficultyLevel=4\r\n"
                                            "Music_MusicVolume=600\r\n"
                                            "Music_VolumeEffects=0\r\n"
                                            "Music_EventsSound=Yes\r\n"
                                            "Render_MSAA=Yes\r\n"
                                            "Render_ShadowsResolution=4096\r\n"
                                            "Render_TextureQuality=512\r\n"
                                            "InterfaceSize=2\r\n"
                                            "UseTutorial=Yes\r\n"
                                            "Game_SecondClickToPath=No\r\n"
                                            "Music_MusicCache=No\r\n"
                                            "Music_InterfaceSound=No\r\n"
                                            "Render_InterfaceAnimation=No\r\n"
                                            "Render_VolumetricFog=No\r\n"
                                            "Render_ReflectionsInWater=No\r\n"
                                            "Render_AntiAliasing=No\r\n"
                                            "Render_ATOC=No\r\n"
                                            "Render_AO=No\r\n"
                                            "Render_ArmorReflections=No\r\n"
                                            "Render_RSM=No\r\n"
                                            "Render_HDRRendering=No\r\n"
                                            "AutoSave=No\r\n"
                                            "CascadeBattle=No\r\n"
                                            "IndividualSort=No\r\n"
                                            "TimeLiturgia=No\r\n"
                                            "BattleGrid=No\r\n"
                                            "ActionNum=No");
    // A successful save shows no message.
    EXPECT_TRUE(Reports.empty());
}

// Takes each resolution through a full round trip: choose, save, forget, read from disk, save
// again.
TEST_F(GameOptionsTest, AChosenShadowResolutionIsStoredAsItsEdgeAndReadBackUnchanged) {
    const std::pair<TShadowResolution, const char*> cases[] = {
        {TShadowResolution::Small, "Render_ShadowsResolution=1024\r\n"},
        {TShadowResolution::Medium, "Render_ShadowsResolution=2048\r\n"},
        {TShadowResolution::Large, "Render_ShadowsResolution=4096\r\n"},
    };
    for (const auto& [resolution, line] : cases) {
        SCOPED_TRACE(line);
        Load("");
        ChooseShadows(resolution);
        ASSERT_TRUE(SaveOptionsClick());
        const std::string written = dir.Read("Options_Game.ini");
        EXPECT_NE(written.find(line), std::string::npos);
        // Forgets the choice in memory, so the resolution checked below has to come from the
        // written file.
        ResetOptions();
        // Reads the real file, unlike the fixture's Load, which takes its text from memory.
        ASSERT_TRUE(OptionsIni.Load(dir.Folder() + "Options_Game.ini"));
        LoadGameOptions();
        EXPECT_EQ(ShadowResolutionOption, resolution);
        ASSERT_TRUE(SaveOptionsClick());
        // Compares the whole file rather than just the shadow line, so any option that changes on
        // its way through loading and saving shows up here.
        EXPECT_EQ(dir.Read("Options_Game.ini"), written) << "a second save keeps the bytes";
    }
}

TEST_F(GameOptionsTest, ASliderIsHeardAtOnceAndCancelRestoresTheStoredVolume) {
    StartSound();
    Load("Music_MusicVolume=600\nMusic_VolumeEffects=300\n");
    // Sound is already running and the document is loaded, so binding the controls is enough to
    // bring the stored volumes to the groups, as the next check shows.
    BindOptionsControls();
    EXPECT_EQ(Volumes(), (std::pair<int32_t, int32_t>{600, 300}));
    // A slider position from 0 to 1 maps to a volume of 0 to 1000, so 0.25 gives 250. The 1.5
    // below is past the end and is held at 1000. Each move leaves the other group's volume alone.
    MoveVolumeSlider(OptMusicVolume, 0.25f);
    EXPECT_EQ(Volumes(), (std::pair<int32_t, int32_t>{250, 300}));
    MoveVolumeSlider(OptEffectsVolume, 1.5f);
    EXPECT_EQ(Volumes(), (std::pair<int32_t, int32_t>{250, 1000}));
    // Nothing was saved in between, so cancel returns both groups to the loaded 600 and 300.
    CancelOptionsClick();
    EXPECT_EQ(Volumes(), (std::pair<int32_t, int32_t>{600, 300}));
}

TEST_F(GameOptionsTest, AFailedWriteIsReported) {
    Load("AutoSave=Yes\n");
    LoadGameOptions();
    // Must follow Load, which sets a writable path. The folders named here don't exist, so the
    // file can't be created.
    OptionsIni.SetPath(dir.Folder() + "missing/folder/Options_Game.ini");
    EXPECT_FALSE(SaveOptionsClick());
    // Comparing the whole list also requires that the failure is reported exactly once.
    EXPECT_EQ(Reports, (std::vector<std::u16string>{u"OptionsNotSaved"}));
}

} // namespace
