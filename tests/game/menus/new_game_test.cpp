// A new game's rules without windows: the scenario lists built from scenario files in a temporary game
// folder, the hero choices, the scenario loader's steps, states and faults, and the small helpers.
#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/math_vector.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/game_texts.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/quest_list.h"
#include "game/menus/hero_selection.h"
#include "game/menus/main_menu.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/menus/transfer.h"
#include "game/party/upgrade_tree.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/sound_tables.h"
#include "gui/window_names.h"
#include "platform/win32/code_page.h"
#include "platform/win32/message_box.h"
#include "render/main_thread_jobs.h"
#include "tests/game/menus/window_requests.h"
#include "tests/support/fakes/campaign_fakes.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/scenario_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

class NewGameTest : public testing::Test {
protected:
    static inline std::vector<std::string> Calls;
    static inline std::vector<std::u16string> Reports;

    void SetUp() override {
        FakeContentTables(20, 500);
        InstallFakeCampaignView();
        ResetCampaignState();
        ResetCampaignSetup();
        ResetScenarioLists();
        ResetScenarioLoader();
        ResetHeroSelection();
        ResetEventOutcomes();
        CampaignView.SeedNewCampaign = [] {};
        Calls.clear();
        Reports.clear();
        previousBox = win32::SetMessageBoxProc([](const std::string& text, const std::string&, uint32_t) {
            Reports.push_back(win32::Utf8ToWide(win32::NarrowToUtf8(text))); // as the box shows it
        });
        GamePath = dir.Folder();
        ScenariosPath = dir.Folder() + "Scenarios/";
        SaveFolderPath = dir.Folder() + "Saves/";
        ForceDirectories(SaveFolderPath);
        ModFolder.clear();
        HeroClass = 0;
    }
    void TearDown() override {
        ResetScenarioLoader();
        JoinSaveWriter();
        ResetSavedGame();
        ResetScenarioLists();
        ResetHeroSelection();
        win32::SetMessageBoxProc(previousBox);
        ResetCampaignState();
        ResetCampaignSetup();
        ResetEventOutcomes();
        ResetScenarioModule();
        ResetFakeContent();
        ResetSupportFolders();
    }

    // A scenario the new campaign can start: hero class 1 (knight) with two units.
    static ScenarioBuilder Playable(const std::u16string& title) {
        ScenarioBuilder b;
        b.Names = {title, u"About " + title};
        b.Header.HeroClassAvailable[0] = 1;
        b.Header.HeroClassSetup[0].Units[0].UnitType = 1;
        b.Header.HeroClassSetup[0].Units[0].Count = 1;
        b.Header.HeroClassSetup[0].Gold = 100;
        return b;
    }
    void Write(const ScenarioBuilder& b, const std::string& relative) {
        ASSERT_TRUE(b.Write(dir.Folder() + relative));
    }
    static std::vector<std::string> Files(const TScenarioList& list) { return list.Files; }
    // Runs the loading window's control until the state is 4 (the thread reaped).
    static void RunLoaderToEnd() {
        ScenarioLoadingOpened();
        for (int i = 0; i < 2000 && ScenarioLoadState.load() < TScenarioLoadState::Reaped; ++i) {
            ScenarioLoadingControl();
            DrainMainThreadJobs(); // the loader's map set-up runs on this thread, as in a frame
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GE(ScenarioLoadState.load(), TScenarioLoadState::Reaped);
    }

    TempDir dir;
    win32::MessageBoxProc previousBox = nullptr;
};

TEST_F(NewGameTest, ListMasksChooseTheListAndModScenariosAreUserScenarios) {
    struct Case {
        const char* File;
        uint8_t Mask;
    };
    for (const Case& c :
         {Case{"A_Main.ToV", 0}, Case{"B_User.ToV", 1}, Case{"C_Neither.ToV", 2}, Case{"D_Both.ToV", 3}}) {
        ScenarioBuilder b = Playable(u"Scenario");
        b.Header.ScenarioListMask = c.Mask;
        Write(b, std::string("Scenarios/") + c.File);
    }
    ScenarioBuilder mod = Playable(u"Mod scenario");
    mod.Header.ScenarioListMask = 2; // a mod's scenario is a user scenario whatever its mask
    Write(mod, "ModA/Scenarios/M_Mod.ToV");
    dir.Write("Scenarios/Broken.ToV", "not a scenario");
    ModFolder = "ModA\\";

    ScanScenarioFolders(MainScenarioList, nullptr);
    EXPECT_EQ(Files(MainScenarioList), (std::vector<std::string>{"A_Main.ToV"}));
    EXPECT_EQ(Files(UserScenarioList), (std::vector<std::string>{"B_User.ToV", "D_Both.ToV", "M_Mod.ToV"}));
    EXPECT_TRUE(ShowUserScenarios); // the mod's scenarios were found
    EXPECT_EQ(UserScenarioList.Folders[2], dir.Folder() + "ModA\\Scenarios\\");
    EXPECT_EQ(PackFolderOf(UserScenarioList.Folders[2]), "ModA\\");
    EXPECT_EQ(PackFolderOf(MainScenarioList.Folders[0]), "\\");
}

TEST_F(NewGameTest, EntriesSortByKindWithTheNotReadyLastAndUnconfirmable) {
    struct Case {
        const char* File;
        uint8_t Campaign, Continuation, NotReady;
        int32_t Key;
    };
    const Case cases[] = {{"1_Single.ToV", 0, 0, 0, 2},
                          {"2_NotReady.ToV", 1, 0, 1, 99},
                          {"3_Continue.ToV", 1, 1, 0, 1},
                          {"4_First.ToV", 1, 0, 0, 0},
                          {"5_Single.ToV", 0, 0, 0, 2}};
    for (const Case& c : cases) {
        ScenarioBuilder b = Playable(u"S");
        b.Header.IsCampaign = c.Campaign;
        b.Header.IsCampaignContinuation = c.Continuation;
        b.Header.ScenarioNotReadyFlag = c.NotReady;
        Write(b, std::string("Scenarios/") + c.File);
        EXPECT_EQ(ScenarioKindOf(c.Campaign, c.Continuation, c.NotReady, false).Key, c.Key) << c.File;
    }
    EXPECT_EQ(ScenarioKindOf(true, true, false, true).Key, 5);
    EXPECT_EQ(ScenarioKindOf(true, false, false, true).Key, 4);
    EXPECT_EQ(ScenarioKindOf(false, false, false, true).Key, 6);
    EXPECT_STREQ(ScenarioKindOf(false, false, true, true).Text, "ScenarioNotReady");

    ScanScenarioFolders(MainScenarioList, nullptr);
    // The exchange sort: equal keys keep the file-system order here, the not-ready entry goes last.
    EXPECT_EQ(Files(MainScenarioList),
              (std::vector<std::string>{"4_First.ToV", "3_Continue.ToV", "1_Single.ToV", "5_Single.ToV",
                                        "2_NotReady.ToV"}));
    EXPECT_EQ(MainScenarioList.Keys, (std::vector<int32_t>{0, 1, 2, 2, 99}));
    SelectedScenarioIndex = 4;
    EXPECT_FALSE(ConfirmScenario());
    SelectedScenarioIndex = 2;
    EXPECT_TRUE(ConfirmScenario());
}

TEST_F(NewGameTest, TitlesPreferALongEnoughCampaignTitleThenTheFileName) {
    ScenarioBuilder saga = Playable(u"Battle");
    saga.Header.IsCampaign = 1;
    saga.Names = {u"Battle", u"About", u"Saga"};
    Write(saga, "Scenarios/A.ToV");
    ScenarioBuilder shortSaga = Playable(u"Battle");
    shortSaga.Header.IsCampaign = 1;
    shortSaga.Names = {u"Battle", u"About", u"S"};
    Write(shortSaga, "Scenarios/B.ToV");
    Write(Playable(u"X"), "Scenarios/C.ToV");
    ScanScenarioFolders(MainScenarioList, nullptr);
    ASSERT_EQ(MainScenarioList.Count(), 3);
    EXPECT_EQ(MainScenarioList.TitleTexts, (std::vector<std::u16string>{u"Saga", u"Battle", u"C.ToV"}));
}

TEST_F(NewGameTest, LongDescriptionsAboveNineHundredCharactersTakeTheSmallerRows) {
    EXPECT_FLOAT_EQ(DescriptionRowFactor(900), 1.0f);
    EXPECT_FLOAT_EQ(DescriptionRowFactor(901), 0.9f);
    // One notch moves one parchment of the first entry over the part that does not fit.
    EXPECT_FLOAT_EQ(ScenarioWheelStep(96, 1000, 820, 802), 96.0f / 180.0f);
    EXPECT_FLOAT_EQ(ScenarioWheelStep(96, 700, 820, 802), 0.0f);
}

TEST_F(NewGameTest, NovemberBattleIsPreselectedElseTheFirstEntry) {
    TScenarioList list;
    list.Files = {"Alpha.ToV", "The_November_Battle.ToV", "november_battle.ToV"};
    EXPECT_EQ(FindScenarioByName(list, "November_Battle"), 1);
    list.Files = {"Alpha.ToV", "november_battle.ToV"}; // case-sensitive
    EXPECT_EQ(FindScenarioByName(list, "November_Battle"), 0);
}

TEST_F(NewGameTest, HeroChoicesGiveClassesAndTheCoatFollowsTheRow) {
    struct Case {
        int32_t Choice, Class;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 6}, Case{3, 2}, Case{0, -1}, Case{4, -1}})
        EXPECT_EQ(HeroClassOfChoice(c.Choice), c.Class) << c.Choice;
    EXPECT_EQ(HeroCoatOf(1, 1), 11);
    EXPECT_EQ(HeroCoatOf(2, 1), 14);
    EXPECT_EQ(HeroCoatOf(3, 1), 17);
    EXPECT_EQ(HeroCoatOf(3, 6), 76);
    EXPECT_EQ(HeroCoatOf(0, 1), 0);
    HeroChoice = 2;
    CoatChoice = 1;
    PrevCoatClick();
    EXPECT_EQ(CoatChoice, 6);
    EXPECT_EQ(HeroCoat, 73);
    NextCoatClick();
    EXPECT_EQ(CoatChoice, 1);
    EXPECT_EQ(HeroCoat, 14);
}

TEST_F(NewGameTest, ProgressTotalsFollowTheMapSizeClass) {
    struct Case {
        int32_t SizeClass, Armies, Previous, Total;
    };
    for (const Case& c : {Case{0, 0, 5, 388}, Case{0, 4, 5, 400}, Case{1, 1, 0, 587}, Case{2, 0, 0, 820},
                          Case{3, 2, 0, 1418}, Case{4, 0, 0, 2200}, Case{5, 2, 100, 106}})
        EXPECT_EQ(ScenarioProgressTotal(c.SizeClass, c.Armies, c.Previous), c.Total) << c.SizeClass;
    EXPECT_EQ(ScenarioBarWidthOf(0, 0), 0);
    EXPECT_EQ(ScenarioBarWidthOf(5, -1), 0);
    EXPECT_EQ(ScenarioBarWidthOf(194, 388), 115);
    EXPECT_EQ(ScenarioBarWidthOf(500, 388), 230);
}

TEST_F(NewGameTest, StartFileNamesCutTheProfileAndKeepItAPlainName) {
    GameClockProc = [](bool) -> uint32_t { return 123456; };
    EXPECT_EQ(MakeStartFileName(std::string(60, 'p')), std::string(53, 'p') + "123456");
    EXPECT_EQ(MakeStartFileName(std::string(53, 'q')), std::string(53, 'q') + "123456");
    const std::string odd = MakeStartFileName("..\\..\\etc/Ann");
    EXPECT_TRUE(IsSafeFileName(odd + ".startscenario")) << odd;
    EXPECT_EQ(odd.find_first_of("\\/"), std::string::npos);
}

TEST_F(NewGameTest, PortraitNamesFromTheModelAndTheReplacedHead) {
    static std::vector<std::string> present;
    present = {"Common\\Icons\\Personages\\DukeArmor0103.DDS", "Common\\Icons\\Personages\\Knight_01.DDS",
               "Common\\Icons\\Personages\\Duke_0705.DDS"};
    auto exists = [](const std::string& file) {
        return std::find(present.begin(), present.end(), file) != present.end();
    };
    struct Case {
        const char* Model;
        int32_t Head;
        const char* Icon;
    };
    const Case cases[] = {
        {"Models\\DukeArmor03.mesh", 262, "DukeArmor0103"}, // "03" in the model: the first armour
        {"Models\\DukeArmor02.mesh", 262, "Empty"},         // DukeArmor0203 has no picture
        {"Models\\Duke_07.mesh", 264, "Duke_0705"},
        {"Models\\Knight_01.mesh", 261, "Knight_01"}, // no Duke base: the bare model name
        {"Models\\Missing.mesh", 0, "Empty"},
        {"", 261, "NotModel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortraitIconName(c.Model, c.Head, exists),
                  std::string("Common\\Icons\\Personages\\") + c.Icon + ".DDS")
            << c.Model;
}

TEST_F(NewGameTest, AmbientSourcesOnePerSoundPointNoneWithSoundOff) {
    TMapSound forest, quiet;
    forest.Data[0] = 10;
    forest.Data[2] = 20;
    forest.Data[8] = 1;
    quiet.Data[0] = 30;
    quiet.Data[8] = 4;
    MapSounds = {forest, quiet};
    // A flat map at height 7 with the water lower still.
    MapInitData.MapSize = 32;
    SizeLandscape(32);
    for (int32_t x = 0; x <= 32; ++x)
        for (int32_t z = 0; z <= 32; ++z)
            LandscapeAt(x, z).Height = 700;
    BuildMapGrid();
    SoundEnabled = false;
    CreateMapAmbientSounds();
    EXPECT_TRUE(MapAmbientSources.empty());
    SoundEnabled = true;
    CreateMapAmbientSounds();
    ASSERT_EQ(MapAmbientSources.size(), 2u);
    EXPECT_FLOAT_EQ(MapAmbientSources[0].X, 10);
    EXPECT_FLOAT_EQ(MapAmbientSources[0].Y, 7);
    EXPECT_FLOAT_EQ(MapAmbientSources[0].Z, 20);
    EXPECT_EQ(MapAmbientSources[1].NightSlot, -1);
    EXPECT_EQ(MapAmbientSources[1].DaySlot, -1);
    ReleaseMapAmbientSounds();
    EXPECT_TRUE(MapAmbientSources.empty());
}

// The loader's steps on its own thread; the state goes 0, 1, 3, 4; the progress counts up. The loader
// waits for the main thread to release the old map: the state is Running meanwhile.
TEST_F(NewGameTest, LoaderStatesAndStepsOfANewGame) {
    ScenarioBuilder b = Playable(u"Battle");
    b.Armies.resize(2);
    Write(b, "Scenarios/November_Battle.ToV");
    ScanScenarioFolders(MainScenarioList, nullptr);
    ASSERT_EQ(MainScenarioList.Count(), 1);
    CampaignView.AdvanceLoadProgress = [] { LoadProgressCount.fetch_add(1); };
    ProfileName = "Ann";
    HeroChoice = 1;
    HeroName = u"Sir Test";
    ScenarioEnded = true; // without a next scenario name: the selected entry loads and the flag clears
    LastAutoSaveTime = -1;
    MapPickState = TMapPickState::Valid;

    ScenarioLoadingOpened();
    EXPECT_EQ(ScenarioLoadState.load(), TScenarioLoadState::NotStarted);
    ScenarioLoadingControl();
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         PendingMainThreadJobs() == 0 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(PendingMainThreadJobs(), 0u);
    EXPECT_EQ(ScenarioLoadState.load(), TScenarioLoadState::Running);
    EXPECT_EQ(LoadProgressTotal.load(), 388 + 3 * 2);
    while (ScenarioLoadState.load() != TScenarioLoadState::Finished) {
        DrainMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ScenarioLoadingControl();
    EXPECT_GE(ScenarioLoadState.load(), TScenarioLoadState::Reaped);
    EXPECT_TRUE(ScenarioLoadSucceeded.load());
    // The map's grid, the map screen entered and the hero's skill tree (the scene's part needs a device:
    // tests/game/mapview/scenario_load_scene_slow_test.cpp).
    EXPECT_FLOAT_EQ(MapCellAt(3, 5).X, 3.0f);
    EXPECT_FLOAT_EQ(MapCellAt(3, 5).Z, 5.0f);
    EXPECT_EQ(MapPickState, TMapPickState::Requested);
    EXPECT_EQ(LastAutoSaveTime, MapTime);
    EXPECT_FALSE(HeroSkillTree.Nodes.empty());
    EXPECT_EQ(HeroClass, 1);
    EXPECT_FALSE(ScenarioEnded);
    EXPECT_EQ(LastScenarioName, "november_battle");
    EXPECT_EQ(StartScenarioName.substr(0, 3), "Ann");
    JoinSaveWriter();
    EXPECT_TRUE(IsFilePresent(SaveFolderPath + StartScenarioName + ".startscenario"));
    EXPECT_EQ(SaveCount, 0);
}

// The X server gone while a new game loads: the program's end (on the main thread, which draws no frame
// again) stops the loader or waits for it within a limit before it removes the start file, whether the
// loader still reads the map or already waits for the map's set-up on the main thread. The process would
// end there; here the loader is let go on afterwards, and still leaves no start file.
TEST_F(NewGameTest, TheDisplayLostWhileANewGameLoadsLeavesNoStartFile) {
    static std::atomic<bool> held{false};
    static std::atomic<bool> release{false};
    struct Case {
        const char* Name;
        // The loader held in the map's reading (its progress steps) until the end has begun.
        bool HoldInTheMap;
    };
    for (const Case& c : {Case{"reading the map", true}, Case{"waiting for the map's set-up", false}}) {
        SCOPED_TRACE(c.Name);
        ResetScenarioLoader();
        ResetSavedGame();
        ResetScenarioLists();
        ScenarioBuilder b = Playable(u"Battle");
        b.Armies.resize(2);
        Write(b, "Scenarios/November_Battle.ToV");
        ScanScenarioFolders(MainScenarioList, nullptr);
        ASSERT_EQ(MainScenarioList.Count(), 1);
        ProfileName = "Ann";
        HeroChoice = 1;
        held = false;
        release = !c.HoldInTheMap;
        CampaignView.AdvanceLoadProgress = [] {
            held = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        const auto startFiles = [this] {
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(SaveFolderPath))
                if (entry.path().extension() == ".startscenario")
                    files.push_back(entry.path().filename().string());
            return files;
        };
        for (const std::string& file : startFiles())
            std::filesystem::remove(SaveFolderPath + file);

        ScenarioLoadingOpened();
        ScenarioLoadingControl();
        // The main thread's frames run the loader's jobs up to the point of the case: the loader held in
        // the map's reading, or its start file handed to the save writer (its jobs before that have run),
        // after which the main thread drains no more.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto reached = [&] {
            return c.HoldInTheMap ? held.load() : SaveWriteState.load() != TSaveWriteState::Idle;
        };
        while (!reached() && std::chrono::steady_clock::now() < until) {
            DrainMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(reached());
        while (!c.HoldInTheMap && PendingMainThreadJobs() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(ScenarioLoadState.load(), TScenarioLoadState::Running);
        // The held loader goes on a moment after the end has begun.
        std::thread releaser([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            release = true;
        });
        EXPECT_TRUE(StopScenarioLoaderWithoutDisplay(std::chrono::seconds(60)));
        LeaveGameAtProgramEnd();
        releaser.join();
        EXPECT_EQ(startFiles(), std::vector<std::string>{});

        JoinScenarioLoader();
        JoinSaveWriter();
        EXPECT_EQ(startFiles(), std::vector<std::string>{});
    }
}

// The campaign transfer runs the same loader from its own frames: the old map's ambient sources go before
// the loader starts, the map opens once the load and its queue are done, with the cursor back and the
// hold on the map released; later frames open nothing again.
TEST_F(NewGameTest, TheTransferLoadsTheNextScenarioAndOpensTheMapOnce) {
    Write(Playable(u"Battle"), "Scenarios/A.ToV");
    ScanScenarioFolders(MainScenarioList, nullptr);
    HeroChoice = 1;
    ScenarioEnded = true;
    const bool sound = SoundEnabled;
    SoundEnabled = true;
    MapAmbientSources.assign(1, TMapAmbientSource{});
    MapHeld = true;
    TransferOpened();
    EXPECT_EQ(CursorKind, TCursorKind::Loading);
    EXPECT_EQ(ScenarioLoadState.load(), TScenarioLoadState::NotStarted);
    TransferFrame();
    SoundEnabled = sound;
    EXPECT_TRUE(MapAmbientSources.empty());
    EXPECT_GE(ScenarioLoadState.load(), TScenarioLoadState::Running);
    for (int i = 0; i < 2000 && ScenarioLoadState.load() < TScenarioLoadState::HandedOver; ++i) {
        DrainMainThreadJobs();
        TransferFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(ScenarioLoadState.load(), TScenarioLoadState::HandedOver);
    EXPECT_TRUE(ScenarioLoadSucceeded.load());
    EXPECT_EQ(LastScenarioName, "a");
    EXPECT_EQ(CursorKind, TCursorKind::Normal);
    EXPECT_FALSE(MapHeld);
    MapHeld = true;
    TransferFrame();
    EXPECT_TRUE(MapHeld) << "the map opens once";
    EXPECT_EQ(ScenarioLoadState.load(), TScenarioLoadState::HandedOver);
    MapHeld = false;
}

// A transfer whose load failed opens no map over what is left of the old one: the player is told and
// is back in the main menu.
TEST_F(NewGameTest, AFailedTransferReturnsToTheMainMenuInsteadOfTheMap) {
    ScanScenarioFolders(MainScenarioList, nullptr);
    WindowRequestWatch windows;
    MapHeld = true;
    TransferOpened();
    for (int i = 0; i < 2000 && ScenarioLoadState.load() < TScenarioLoadState::HandedOver; ++i) {
        DrainMainThreadJobs();
        TransferFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(ScenarioLoadState.load(), TScenarioLoadState::HandedOver);
    EXPECT_FALSE(ScenarioLoadSucceeded.load());
    EXPECT_EQ(CursorKind, TCursorKind::Normal);
    EXPECT_TRUE(MapHeld) << "no map opened";
    EXPECT_FALSE(Reports.empty());
    EXPECT_EQ(windows.Requested(), (std::vector<std::string>{WindowNames::MainMenu}));
    MapHeld = false;
}

TEST_F(NewGameTest, NoHeroChoiceKeepsThePreviousClass) {
    Write(Playable(u"Battle"), "Scenarios/A.ToV");
    ScanScenarioFolders(MainScenarioList, nullptr);
    HeroClass = 1;
    HeroChoice = 0;
    RunLoaderToEnd();
    EXPECT_TRUE(ScenarioLoadSucceeded.load());
    EXPECT_EQ(HeroClass, 1);
}

TEST_F(NewGameTest, NoScenarioAtAllFailsTheLoadInsteadOfReadingEntryZero) {
    ScanScenarioFolders(MainScenarioList, nullptr);
    ASSERT_EQ(MainScenarioList.Count(), 0);
    LastAutoSaveTime = -1;
    RunLoaderToEnd();
    EXPECT_FALSE(ScenarioLoadSucceeded.load());
    EXPECT_EQ(LastAutoSaveTime, -1) << "the map screen was entered";
    EXPECT_FALSE(Reports.empty()); // the player hears of it and is back in the main menu
    EXPECT_FALSE(ConfirmScenario());
}

TEST_F(NewGameTest, ASaveThatFailsToLoadReturnsToTheMenuWithAMessage) {
    WindowRequestWatch windows;
    LastAutoSaveTime = -1;
    dir.Write("Saves/Damaged.sav", "not a saved game");
    SaveToLoad = "Damaged.sav";
    RunLoaderToEnd();
    EXPECT_FALSE(ScenarioLoadSucceeded.load());
    EXPECT_EQ(LastAutoSaveTime, -1) << "the map screen was entered";
    EXPECT_TRUE(SaveToLoad.empty());
    // One box in the game's words; the reason is the log's.
    EXPECT_EQ(Reports, std::vector<std::u16string>{u"LoadGameError"});
    EXPECT_EQ(LastScenarioLoadError(),
              "The saved game \"Damaged.sav\" is refused: the file cannot be read as a saved game.");
    EXPECT_EQ(windows.Requested(), (std::vector<std::string>{WindowNames::MainMenu}));
}

// A refused save tells the player in the interface's language, whatever the file is called: a Cyrillic
// file name (UTF-8 on disk) never reaches the box, which shows the game's own sentence and only that.
TEST_F(NewGameTest, ARefusedSaveIsReportedInTheGamesOwnWordsInItsLanguage) {
    TextsIni.LoadFromText("[Texts]\nLoadGameError_Eng=The game could not be loaded.\n"
                          "LoadGameError_Rus=\xd0\x98\xd0\xb3\xd1\x80\xd1\x83 \xd0\xbd\xd0\xb5 "
                          "\xd1\x83\xd0\xb4\xd0\xb0\xd0\xbb\xd0\xbe\xd1\x81\xd1\x8c.\n");
    TextsIni.SelectSection("Texts");
    const std::string name = "\xd0\x91\xd0\xb8\xd1\x82\xd0\xb2\xd0\xb0.sav"; // "Битва.sav"
    dir.Write("Saves/" + name, "not a saved game");
    struct Case {
        const char* language;
        int codePage;
        std::u16string text;
    };
    const Case cases[] = {
        {"eng", 1252, u"The game could not be loaded."},
        {"rus", 1251, u"\u0418\u0433\u0440\u0443 \u043d\u0435 \u0443\u0434\u0430\u043b\u043e\u0441\u044c."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguageKeys(c.language);
        win32::SetCodePage(c.codePage);
        Reports.clear();
        SaveToLoad = name;
        RunLoaderToEnd();
        EXPECT_FALSE(ScenarioLoadSucceeded.load());
        EXPECT_EQ(Reports, std::vector<std::u16string>{c.text});
    }
    win32::ResetCodePage();
    ResetGameTexts();
    TextsIni.Clear();
}

// A save that loads starts the journal afresh: its quest list has no rows (they are kept for reuse).
TEST_F(NewGameTest, LoadingASaveEmptiesTheJournalsQuestRows) {
    Write(Playable(u"Beta"), "Scenarios/B.ToV");
    ScanScenarioFolders(MainScenarioList, nullptr);
    HeroChoice = 1;
    ProfileName = "Ann";
    RunLoaderToEnd();
    ASSERT_TRUE(ScenarioLoadSucceeded.load());
    JoinSaveWriter();
    ASSERT_TRUE(SaveGame(u"Beta", SaveFolderPath + "beta.sav", u"Hero", 1, nullptr, nullptr));
    JoinSaveWriter();
    QuestList.Count = 3;
    BeginLoadSavedGame("beta.sav");
    RunLoaderToEnd();
    EXPECT_TRUE(ScenarioLoadSucceeded.load());
    EXPECT_EQ(QuestList.Count, 0);
}

// A save refused while a game runs on the map changes nothing of that game: the player is told and is
// back on its map, not in the main menu. Here the save names another scenario whose file fails to load
// past its sizes: the running scenario, its map scene and the journal's quest rows stay.
TEST_F(NewGameTest, ASaveRefusedOverTheRunningMapReturnsToIt) {
    Write(Playable(u"Alpha"), "Scenarios/A.ToV");
    Write(Playable(u"Beta"), "Scenarios/B.ToV");
    ScanScenarioFolders(MainScenarioList, nullptr);
    ASSERT_EQ(MainScenarioList.Count(), 2);
    auto start = [](const std::string& file) {
        for (int32_t i = 0; i < MainScenarioList.Count(); ++i)
            if (Files(MainScenarioList)[static_cast<size_t>(i)] == file)
                SelectedScenarioIndex = i;
        RunLoaderToEnd();
        ASSERT_TRUE(ScenarioLoadSucceeded.load());
        JoinSaveWriter();
    };
    HeroChoice = 1;
    ProfileName = "Ann";
    start("B.ToV");
    ASSERT_TRUE(SaveGame(u"Beta", SaveFolderPath + "beta.sav", u"Hero", 1, nullptr, nullptr));
    JoinSaveWriter();
    start("A.ToV");
    ASSERT_EQ(LastScenarioName, "a");
    ScenarioBuilder damaged = Playable(u"Beta");
    damaged.AutoCounts = false;
    damaged.Events.resize(1);
    damaged.Events[0].Start.ConditionCount = 5;
    Write(damaged, "Scenarios/B.ToV");

    Calls.clear();
    WindowRequestWatch windows;
    windows.Map.State = GUI_STATE_ACTIVE; // the game runs on the map
    QuestList.Count = 3;
    SavedGameView.ClearMapArmies = [] { Calls.push_back("ClearMapArmies"); };
    SavedGameView.ClearMapScene = [] { Calls.push_back("ClearMapScene"); };
    const int32_t armies = MapArmyCount;
    windows.StandInForLoadingScreen(true);
    BeginLoadSavedGame("beta.sav");
    std::vector<std::string> requests = windows.Requested();
    EXPECT_TRUE(MapHeld) << "the map is held while the save loads";
    windows.StandInForLoadingScreen(false);
    RunLoaderToEnd();
    EXPECT_FALSE(ScenarioLoadSucceeded.load());
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(LastScenarioName, "a");
    EXPECT_EQ(MapStoryHeader.Title, u"Alpha");
    EXPECT_EQ(MapArmyCount, armies);
    EXPECT_EQ(QuestList.Count, 3) << "the journal's quest rows stay";
    EXPECT_EQ(Reports, std::vector<std::u16string>{u"LoadGameError"});
    EXPECT_EQ(LastScenarioLoadError(),
              "The saved game \"beta.sav\" is refused: its scenario's map cannot be read.");
    for (const std::string& name : windows.Requested())
        requests.push_back(name);
    EXPECT_EQ(requests, (std::vector<std::string>{WindowNames::ScenarioLoading, WindowNames::Map}));

    // From the main menu, a refused save leaves the player there.
    MapHeld = false;
    windows.Map.State = GUI_STATE_CLOSED;
    windows.StandInForLoadingScreen(true);
    BeginLoadSavedGame("beta.sav");
    requests = windows.Requested();
    windows.StandInForLoadingScreen(false);
    RunLoaderToEnd();
    for (const std::string& name : windows.Requested())
        requests.push_back(name);
    EXPECT_EQ(requests, (std::vector<std::string>{WindowNames::ScenarioLoading, WindowNames::MainMenu}));
}

// A save of another scenario whose story event the event window could not show (the titles of the five
// events chained to it above its 16 choices, for a list of 20) is refused before the running game makes
// way for it: the player is told why and is back in the running game, its scenario, armies and map scene
// unchanged.
TEST_F(NewGameTest, ASaveOfAScenarioTheStoryListsRefuseKeepsTheRunningGame) {
    Write(Playable(u"Alpha"), "Scenarios/A.ToV");
    Write(Playable(u"Beta"), "Scenarios/B.ToV");
    ScanScenarioFolders(MainScenarioList, nullptr);
    auto start = [](const std::string& file) {
        for (int32_t i = 0; i < MainScenarioList.Count(); ++i)
            if (Files(MainScenarioList)[static_cast<size_t>(i)] == file)
                SelectedScenarioIndex = i;
        RunLoaderToEnd();
        ASSERT_TRUE(ScenarioLoadSucceeded.load());
        JoinSaveWriter();
    };
    HeroChoice = 1;
    ProfileName = "Ann";
    start("B.ToV");
    ASSERT_TRUE(SaveGame(u"Beta", SaveFolderPath + "beta.sav", u"Hero", 1, nullptr, nullptr));
    JoinSaveWriter();
    start("A.ToV");
    ASSERT_EQ(LastScenarioName, "a");
    // The scenario of the save, edited since: one event offers more choices than its window lists.
    ScenarioBuilder edited = Playable(u"Beta");
    ScenarioBuilder::Event crossroads;
    crossroads.Start.EventId = 9;
    crossroads.Start.ChoiceMode = TChoiceMode::PlayerPicks;
    crossroads.Choices.resize(16);
    edited.Events = {crossroads};
    edited.EventTexts = {u"Crossroads", u"Which way?"};
    edited.EventTexts.resize(2 + 16, u"This way.");
    for (int32_t e = 2; e <= 6; ++e) {
        ScenarioBuilder::Event chained;
        chained.Start.EventId = 10 + e;
        TEventCondition follows;
        follows.Kind = static_cast<uint8_t>(TEventConditionKind::Chained);
        follows.V8 = 1;
        chained.Conditions = {follows};
        edited.Events.push_back(chained);
        edited.EventTexts.insert(edited.EventTexts.end(), {u"Side road", u"A path turns off."});
    }
    Write(edited, "Scenarios/B.ToV");

    InstallNewGameLinks(); // refuses a save whose story the windows could not show
    Calls.clear();
    WindowRequestWatch windows;
    windows.Map.State = GUI_STATE_ACTIVE; // the game runs on the map
    SavedGameView.ClearMapArmies = [] { Calls.push_back("ClearMapArmies"); };
    SavedGameView.ClearMapScene = [] { Calls.push_back("ClearMapScene"); };
    const int32_t armies = MapArmyCount;
    const int64_t time = MapTime;
    const std::vector<TMapArmy> running = MapArmies;
    windows.StandInForLoadingScreen(true);
    BeginLoadSavedGame("beta.sav");
    std::vector<std::string> requests = windows.Requested();
    windows.StandInForLoadingScreen(false);
    RunLoaderToEnd();
    EXPECT_FALSE(ScenarioLoadSucceeded.load());
    EXPECT_TRUE(ScenarioLoadKeptGame.load());
    EXPECT_TRUE(Calls.empty()) << Calls.front();
    EXPECT_EQ(LastScenarioName, "a");
    EXPECT_EQ(MapStoryHeader.Title, u"Alpha");
    EXPECT_EQ(StoryEventCount, 0);
    EXPECT_EQ(MapArmyCount, armies);
    EXPECT_EQ(MapTime, time);
    ASSERT_EQ(MapArmies.size(), running.size());
    EXPECT_EQ(std::memcmp(MapArmies.data(), running.data(), running.size() * sizeof(TMapArmy)), 0);
    EXPECT_EQ(Reports, std::vector<std::u16string>{u"LoadGameError"});
    EXPECT_NE(
        LastScenarioLoadError().find("Scenario b: event 1's choice list takes 21 rows, the list holds 20"),
        std::string::npos);
    for (const std::string& name : windows.Requested())
        requests.push_back(name);
    EXPECT_EQ(requests, (std::vector<std::string>{WindowNames::ScenarioLoading, WindowNames::Map}));
    MapHeld = false;

    // The same save with its scenario as it was loads.
    Write(Playable(u"Beta"), "Scenarios/B.ToV");
    BeginLoadSavedGame("beta.sav");
    RunLoaderToEnd();
    EXPECT_TRUE(ScenarioLoadSucceeded.load());
    EXPECT_EQ(LastScenarioName, "b");
    MapHeld = false;
}

TEST_F(NewGameTest, ASaveNamingAnotherFolderIsRefusedBeforeItsScenarioIsRead) {
    Write(Playable(u"Battle"), "Scenarios/A.ToV");
    for (const char* folder : {"..\\..\\", "\\etc\\", "C:\\Games\\"}) {
        TDatFile file;
        file.Init();
        TGameHead head;
        head.Version = SaveVersion;
        head.ScenarioName = "A.ToV";
        file.WriteRecords("GameHead", &head, 1, sizeof(TGameHead));
        file.WriteLine("GameScenarioFolder", folder);
        ASSERT_TRUE(file.Close(0, SaveFolderPath + "bad.sav"));
        ResetScenarioLoaderThread();
        ScenarioPackFolder = "\\";
        ScenarioListHeader.Title = u"untouched";
        SaveToLoad = "bad.sav";
        RunLoaderToEnd();
        EXPECT_FALSE(ScenarioLoadSucceeded.load()) << folder;
        EXPECT_EQ(ScenarioPackFolder, "\\") << folder;
        EXPECT_EQ(ScenarioListHeader.Title, u"untouched") << folder;
        EXPECT_EQ(LoadProgressTotal.load(), 0) << folder;
    }
}

} // namespace
