// The game program's installation points the seams between the rules libraries and the screens at the
// real routines: each case below runs one through the installed seam against the game's own state.
#include "engine/ini_file.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/arena/arena_models.h"
#include "game/battleview/battle_view.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/bonus_spells.h"
#include "game/core/game_texts.h"
#include "game/mapview/event_scene.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_army_figures.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_view_seams.h"
#include "game/mapview/quest_list.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/menus/transfer.h"
#include "game/party/army_panel.h"
#include "game/party/building_window.h"
#include "game/party/info_popups.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_info_panel.h"
#include "game/party/upgrade_tree.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_object.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "platform/win32/message_box.h"
#include "programs/campaign_reports.h"
#include "programs/game_installation.h"
#include "tests/support/party_kit_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/worlds/campaign_map_fake.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Checks that the game program's installation has replaced the default seams, mostly by calling a
// seam and then reading the global game state it should have changed. Each test gets a new fixture
// that installs the program first and resets the touched modules afterwards. Many small cases
// share one table, while the unit preview, the scenario loader and the start-up steps have tests
// of their own. Because nearly everything here is global, a case that changes state the fixture
// does not reset must put it back itself. The list below collects message box texts and is global
// so that a handler without captures can fill it.
std::vector<std::string> boxes;

// The game program's installation over the module states it touches, put back afterwards.
class InstalledGame : public testing::Test {
protected:
    void SetUp() override { InstallGameProgram(); }
    // Runs after failed tests too, so what is reset here cannot leak into the next test. The plain
    // globals at the end are set back one by one, and a new case that changes another global needs
    // its reset here or at its own end.
    void TearDown() override {
        ResetShellServices();
        ResetMapHud();
        ResetPartyWidgets();
        ResetInfoPopups();
        ResetUpgradeTrees();
        ResetMapScreen();
        ResetEventLog();
        ResetOptions();
        OptionsIni.Clear();
        MapAmbientSources.clear();
        MapStoryHeader.EconomyPreRun = 0;
        JournalUpdates = JournalUpdatesSeen = 0;
        StoryCheckDue = false;
        MapPaused = false;
        MapClockStart = 0;
        SaveCount = 0;
    }
};

// A window the seams find by its global, freed and forgotten at the end of the case.
template <typename TWindow> struct TScopedWindow {
    // Overwrites the global without freeing what it held, so the global must be empty when the
    // guard is made.
    TScopedWindow(TWindow*& global, const char* name) : Global(global) {
        Global = new TWindow(nullptr, name);
    }
    ~TScopedWindow() {
        // Deletes through the global and not through a pointer of its own, so the code under test
        // must not have freed the window and left the global dangling.
        delete Global;
        Global = nullptr;
    }
    // A reference to the caller's pointer: whatever holds that pointer, such as a pop-up's Window
    // member, must outlive the guard, whose destructor still writes to it.
    TWindow*& Global;
};

// Runs a table of independent cases. An ASSERT inside a case's lambda leaves only that lambda, so
// the cases after it still run.
TEST_F(InstalledGame, TheSeamsOfTheMapShellAndPartyScreensReachTheGamesState) {
    struct TCase {
        const char* Name;
        bool Installed;
        std::function<void()> Check;
    };
    // The Installed flags are computed while this table is built, after SetUp has installed the
    // program. Comparing with a default-constructed TShellServices also catches a default that is
    // a real function and not null. Cases with a plain true have no such comparison and rely on
    // their check alone.
    const std::vector<TCase> cases = {
        {"the presentation's pause stops and runs the map clock",
         ShellServices.SetMapPause != TShellServices{}.SetMapPause,
         [] {
             ShellServices.SetMapPause(true);
             EXPECT_TRUE(MapPaused);
             ShellServices.SetMapPause(false);
             EXPECT_FALSE(MapPaused);
         }},
        {"the presentation hides and shows the map's interface",
         ShellServices.SetMapPanelsVisible != TShellServices{}.SetMapPanelsVisible,
         [] {
             // The seam finds the window through the MapWindow global, so one has to exist before
             // the call. Hiding comes first, then showing, so both directions are seen to change
             // the flag.
             TScopedWindow<TGUI_GraphicWindow> map(MapWindow, WindowNames::Map);
             ShellServices.SetMapPanelsVisible(false);
             EXPECT_FALSE(MapWindow->Visible);
             ShellServices.SetMapPanelsVisible(true);
             EXPECT_TRUE(MapWindow->Visible);
         }},
        {"the hero panel refresh of the shell is the map HUD's", true,
         [] { EXPECT_EQ(ShellServices.UpdateHeroPanel, &UpdateHeroPanel); }},
        {"a skill node of the tent's upgrade page shows its bonus's description in the shared hint", true,
         [] {
             // Bonus kind 174 is entered in both directions: the index leads from the kind to
             // place 3, 1, and the entry at that place names the kind. With the value 5, the "[2]"
             // of the description is expected to come out as 2 x 5 = 10.
             BonusIndex[174] = TBonusPlace{3, 1};
             BonusValues[174] = 5;
             Bonuses[3][1].Kind = 174;
             Bonuses[3][1].Name = u"Leader";
             Bonuses[3][1].Descript = u"[2] more units";
             TGUI_Object spot(nullptr);
             ShowSkillNodeHint(&spot, 3, 1);
             EXPECT_EQ(SharedHint().Owner, &spot);
             const auto& lines = SharedHint().Lines;
             ASSERT_EQ(lines.size(), 3u) << "name, separator, description";
             ASSERT_TRUE(lines[0].Text && lines[2].Text);
             EXPECT_EQ(lines[0].Text->Texts.at(0), u"Leader");
             EXPECT_EQ(lines[2].Text->Texts.at(0), u"10 more units");
             ResetHintModule(); // the hint let go of the hot spot
             ResetBonusSpellTables();
         }},
        {"a story outcome centres the camera on the hero and makes his building the current one", true,
         [] {
             struct TFocus {
                 const char* Name;
                 float X, Z;
                 int32_t Building;
                 float WantX, WantZ;
             };
             // A 300-unit map: the camera target stays within [32 - 300, -32].
             const TFocus focus[] = {
                 {"in a building", 100, 200, 2, -100, -200},
                 {"on open ground by the map's corner, the camera kept off the edges", 10, 290, 0, -32, -268},
             };
             for (const TFocus& f : focus) {
                 SCOPED_TRACE(f.Name);
                 BuildMovementWorld(1, 2);
                 PlaceArmy(PlayerArmyIndex, f.X, f.Z);
                 // Gives the hero a route to lose; without it the later check for zero key points
                 // would pass even if the focus call stopped nobody.
                 GiveArmyPath(PlayerArmyIndex, {{150, 170}, {160, 170}});
                 MapArmy(PlayerArmyIndex).Building = f.Building;
                 // The starting values differ from what either case expects: the target -150 is
                 // neither wanted position, and building 1 is neither 2 nor 0. Each expectation
                 // therefore holds only if FocusMapOnHero wrote the value.
                 MapCamera.TargetX = MapCamera.TargetZ = -150;
                 BuildingWin.CurrentBuilding = HeroTargetBuilding = 1;
                 MapViewChanged = false;
                 MapHoverObject = 6001;
                 FocusMapOnHero();
                 EXPECT_FLOAT_EQ(MapCamera.TargetX, f.WantX);
                 EXPECT_FLOAT_EQ(MapCamera.TargetZ, f.WantZ);
                 EXPECT_TRUE(MapViewChanged);
                 EXPECT_EQ(BuildingWin.CurrentBuilding, f.Building);
                 EXPECT_EQ(HeroTargetBuilding, f.Building);
                 EXPECT_EQ(MapHoverObject, 0) << "the map's pending input is dropped";
                 EXPECT_EQ(ArmyTracker(PlayerArmyIndex).KeyPointCount, 0) << "the hero stops where he stands";
                 ResetMovementWorld();
             }
             // The camera, the building numbers and the pick state were changed by the focus calls
             // or the set-up above, so they are put back before the next case of the table runs.
             MapCamera = {};
             BuildingWin.CurrentBuilding = HeroTargetBuilding = 0;
             MapViewChanged = false;
             MapPickState = TMapPickState::Valid;
         }},
        {"a key that went down before another window took over clicks nothing on its release", true,
         [] {
             // Static, so that the click handler can count without a capture. It therefore keeps
             // its value between runs and is set to zero before each use.
             static int32_t clicks = 0;
             TGUI_Object menu(nullptr);
             menu.OnClick = [](TGUI_Object*) { ++clicks; };
             MapInterfacePanels.Menu = &menu;
             constexpr size_t Escape = 27;
             // Plays one frame with a single key event. KeyStates is emptied afterwards, so a
             // press is remembered from one call to the next only by the hot keys' own stamp,
             // which is what this case tests.
             const auto key = [](bool down) {
                 KeyStates[Escape].Down = down ? 1 : 0;
                 KeyStates[Escape].Released = down ? 0 : 1;
                 RunMapHotKeys();
                 KeyStates = {};
             };
             // The clearing sits between press and release: that release must give 0 clicks, and
             // the complete press and release after it must give exactly 1. The second half shows
             // that clearing drops the old press without disabling the key.
             for (void (*clear)() : {&ClearMapHotKeyStamp}) {
                 clicks = 0;
                 key(true); // on the map; the key goes up while another window has the keys
                 clear();   // the map takes the keys back
                 key(false);
                 EXPECT_EQ(clicks, 0) << "a release without its press";
                 key(true);
                 key(false);
                 EXPECT_EQ(clicks, 1) << "the next press and release click";
             }
             // The panel points at a local object that dies with this lambda, so the pointer has
             // to be taken back first.
             MapInterfacePanels.Menu = nullptr;
         }},
        {"an info pop-up over the map keeps the map's overlay drawn", true,
         [] {
             EXPECT_FALSE(InfoPopupOverMap()) << "no pop-up";
             EXPECT_EQ(PartyPersonageInfoWindow(), nullptr) << "no pop-up";
             ArmyInfoPopup = new TArmyInfoPopup();
             TScopedWindow<TGUI_GraphicWindow> popup(ArmyInfoPopup->Window, WindowNames::ArmyInfo);
             EXPECT_FALSE(InfoPopupOverMap());
             // An existing pop-up window is not enough; it counts as lying over the map only once
             // it is open.
             ArmyInfoPopup->Window->IsOpen = true;
             EXPECT_TRUE(InfoPopupOverMap());
         }},
        {"a closing info pop-up restarts the map clock unless the map is paused", true,
         [] {
             ArmyInfoPopup = new TArmyInfoPopup();
             TScopedWindow<TGUI_GraphicWindow> popup(ArmyInfoPopup->Window, WindowNames::ArmyInfo);
             MapPaused = true;
             // A start value of 55 shows that the close really writes: with the map paused the
             // clock start has to become 0 and not keep its old value.
             MapClockStart = 55;
             ArmyInfoProc(GUI_STATE_CLOSE, ArmyInfoPopup->Window);
             EXPECT_EQ(MapClockStart, 0);
             MapPaused = false;
             ArmyInfoProc(GUI_STATE_CLOSE, ArmyInfoPopup->Window);
             EXPECT_EQ(MapClockStart, FrameTime) << "the current frame time";
         }},
        {"an army entering a building during play shows once under the building's plate", true,
         [] {
             // Army 1 and building 2 are used directly as indexes, so the vectors need three
             // entries for a count of two.
             MapArmyCount = 2;
             MapArmies.assign(3, TMapArmy{});
             for (TMapArmy& army : MapArmies)
                 army.Active = 1;
             MapArmies[1].Building = 2;
             MapArmies[1].EnteredBuilding = 2;
             NamePlates.assign(3, TNamePlate{});
             // With no time elapsed the army is not listed and its EnteredBuilding mark stays set,
             // which is why the next call, with 10 elapsed, can still list it.
             UpdateMapArmyModels(0);
             EXPECT_TRUE(NamePlates[2].Armies.empty()) << "not while the clock stands";
             UpdateMapArmyModels(10);
             EXPECT_EQ(NamePlates[2].Armies, std::vector<int32_t>{1});
             EXPECT_EQ(MapArmies[1].EnteredBuilding, 0) << "the mark is cleared";
             // Marks the same entry again: the army is already on the plate, and the list must
             // still hold it once.
             MapArmies[1].EnteredBuilding = 2;
             UpdateMapArmyModels(10);
             EXPECT_EQ(NamePlates[2].Armies, std::vector<int32_t>{1}) << "once however often it enters";
             // The army comes first and the building second. Building 3 lies just past the three
             // plates and must not make the vector grow; index 0 does exist, yet its plate must
             // stay empty.
             AddArmyToNamePlate(2, 3);
             AddArmyToNamePlate(2, 0);
             EXPECT_EQ(NamePlates.size(), 3u) << "a building without a plate entry is left alone";
             EXPECT_TRUE(NamePlates[0].Armies.empty() && NamePlates[1].Armies.empty());
             EXPECT_EQ(NamePlates[2].Armies, std::vector<int32_t>{1});
             MapArmies.clear();
             MapArmyCount = 0;
             NamePlates.clear();
         }},
        {"the party widgets' pulses run on the game clock", true,
         [] { EXPECT_EQ(PartyNow(), GetTimeMs(false)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A seam still at its default is reported without running its check, and ADD_FAILURE lets
        // the loop go on to the remaining cases.
        if (c.Installed)
            c.Check();
        else
            ADD_FAILURE() << "left at its default";
    }
}

// A unit node of the tent's upgrade page previews the member as the node's type in the personage pop-up,
// leaving the member as it is.
TEST_F(InstalledGame, TheUpgradePagesUnitPreviewShowsTheMemberAsTheNodesType) {
    party_kit::Install();
    {
        // The inner block ends this world before the campaign state is reset and the party kit is
        // removed below.
        RulesWorld world;
        const int32_t recruit = world.AddType();
        // The raised base value makes the two types tell apart: the shown unit's Stat[0] can
        // exceed the member's only if it was worked out for the veteran type.
        const int32_t veteran = world.AddType([](TPersonage& t) { t.BaseStat[0] = 45; });
        CreatePersonageInfoWindow();
        ASSERT_NE(PersonageInfoPopup, nullptr);
        MapArmies.resize(1);
        ArmyUnits.resize(1);
        ArmyItems.assign(1, TIntArray{0});
        TPersonage& member = ArmyUnit(PlayerArmyIndex, 2);
        // The member is a recruit of level 3. The preview must take over that level but not the
        // type, so the check for level 3 shows that it starts from this member and not from a
        // fresh unit.
        member = world.NewUnit(recruit, 3);
        ShowUnitNodePreview(2, veteran);
        // The pop-up holds a personage of its own; the preview changes the type there, and the
        // army's unit must keep the recruit type.
        const TPersonage& shown = PersonageInfoPopup->Shown;
        EXPECT_EQ(shown.Index, veteran);
        EXPECT_EQ(shown.CurLevel, 3);
        EXPECT_GT(shown.Stat[0], member.Stat[0]) << "the node's type's health";
        EXPECT_EQ(member.Index, recruit) << "the member stays as it is";
    }
    ResetCampaignState();
    party_kit::Uninstall();
}

// Members whose real routine needs the screens' windows and renderer: the installation fills them (their
// behaviour is covered where those screens are tested).
TEST_F(InstalledGame, FillsTheSeamsWhoseRoutinesNeedTheScreens) {
    const std::vector<std::pair<const char*, bool>> filled = {
        {"ShellServices.ReportProblem", ShellServices.ReportProblem != TShellServices{}.ReportProblem},
    };
    for (const auto& [name, set] : filled)
        EXPECT_TRUE(set) << name;
}

// The window closed while a scenario loads: the shutdown waits for the loader before the renderer goes,
// since the loader builds the map's meshes in it.
TEST_F(InstalledGame, TheShutdownWaitsForAScenarioLoaderStillRunning) {
    // The loader first waits for a save still being written; that write ends 300 ms later.
    SaveWriteState.store(TSaveWriteState::Writing);
    std::atomic<bool> released{false};
    std::thread writer([&released] {
        // The flag is raised before the state goes to Idle, so a loader that has seen Idle implies
        // that released is already true. That makes the check after WaitForLoaders reliable.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
        SaveWriteState.store(TSaveWriteState::Idle);
    });
    // No such save exists, so nothing is really loaded. Finished below therefore means only that
    // the loader has ended, not that a game was read.
    StartScenarioLoader("no such save.sav");
    // Waits until the loader is known to be running, so that the shutdown call has something to
    // wait for. The unfinished save keeps the loader from ending in the meantime.
    while (ScenarioLoadState.load() != TScenarioLoadState::Running)
        std::this_thread::yield();
    ASSERT_NE(ShellServices.WaitForLoaders, TShellServices{}.WaitForLoaders);
    ShellServices.WaitForLoaders();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(ScenarioLoadState.load(), TScenarioLoadState::Finished)
        << "the loader ended before the shutdown went on";
    // The writer uses the local flag by reference and a thread must be joined before its object is
    // destroyed, so this comes before the end of the test.
    writer.join();
    JoinScenarioLoader();
}

// At the end of the start-up the options' controls take the stored values, the event log records the
// options in force, and a problem of the shell reaches the player in a box.
TEST_F(InstalledGame, TheStartUpBindsAndLogsTheOptionsAndTheShellReportsInABox) {
    ASSERT_NE(ShellServices.BindOptionControls, TShellServices{}.BindOptionControls);
    ASSERT_NE(ShellServices.LogOptionValues, TShellServices{}.LogOptionValues);
    TempDir home;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after the setenv
    // below.
    const std::string savedHome = old == nullptr ? std::string() : old;
    // Redirects the user's data folder to a temporary one before the log is opened, so the test
    // leaves the player's own files alone.
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);

    OptionsIni.Clear();
    OptionsIni.LoadFromText("[Main]\nTimeLiturgia=Yes\n");
    // Starts at 0, so the 1 expected below can only come from the stored "Yes".
    TimeLiturgiaOption = 0;
    ShellServices.BindOptionControls();
    EXPECT_EQ(TimeLiturgiaOption, 1) << "the stored option was read";

    OpenGameLog();
    DifficultyOption = 3;
    AppliedOptions.Value[OptMusicVolume] = 70;
    AppliedOptions.Value[OptEffectsVolume] = 40;
    ShellServices.LogOptionValues();
    const std::vector<uint8_t> log = GameLogData();
    // The values set above appear here in the order 3, 70, 40, each as four bytes with the lowest
    // first.
    const std::vector<uint8_t> record{17, 0, 49, 3, 0, 0, 0, 50, 70, 0, 0, 0, 51, 40, 0, 0, 0};
    // Only the end of the log is compared, since other records may stand before it. The size check
    // keeps the iterator below from reaching back past the beginning of a shorter log.
    ASSERT_GE(log.size(), record.size());
    EXPECT_EQ(std::vector<uint8_t>(log.end() - static_cast<std::ptrdiff_t>(record.size()), log.end()),
              record);

    boxes.clear();
    win32::SetMessageBoxProc(
        [](const std::string& text, const std::string&, uint32_t) { boxes.push_back(text); });
    // The report is queued and reaches the recorder when the queue is shown, so both calls are
    // needed before the texts are compared.
    ShellReport("The input recording cannot be written.");
    ShowQueuedCampaignBoxes();
    win32::SetMessageBoxProc(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"The input recording cannot be written."});

    // An unset variable and an empty one were both saved as an empty string, so either way it ends
    // up unset.
    if (savedHome.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
}

} // namespace
