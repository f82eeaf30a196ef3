// The map frame on a campaign built in code with a fake tick source: the running and standing clock, the
// picking states and the hand-off with the map worker, the hero's contacts and his arrival at a
// building, the quicksave, quickload and autosave keys, and the entry after a load.
#include "engine/game_clock.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/army_route_display.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/event_window.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/map_army_loop.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_worker.h"
#include "game/menus/save_lists.h"
#include "game/menus/tutorials.h"
#include "game/party/building_window.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/presentation.h"
#include "game/shell/shell_services.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "tests/game/menus/save_lists_fixture.h"
#include "tests/render/render_fixture.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/interface_sound_probe.h"
#include "tests/support/interface_texts.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

uint32_t ticks = 0;
uint32_t FakeTicks() {
    return ticks;
}

int32_t pickingReads = 0;

class MapScreenTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(2, 1);
        ResetGameClock();
        ticks = 100000;
        SetTickSource(FakeTicks);
        ResetMapScreen();
        ResetSaveLists();
        ClearPresentationTasks();
        PendingArmies.clear();
        pickingReads = 0;
        KeyStates = {};
        // ResetMapScreen has put the map screen's flags back; the shell's target state is reset here.
        HeroTargetBuilding = 0;
        HeroTargetArmy = 0;
        ProfileName = "Player1";
        // The map worker of the game, on its own thread (no scene: its step only moves the picking state).
        StartMapPickWorker();
        MapDragState = {};
        MapZoom = {};
        CurrentEvent = 0;
        // The windows the frame asks for by name, and the building window; the requests stay in the
        // processor's list.
        GUIProcessor = &processor;
        ::BuildingWindow = &buildingWindow;
        PlaceArmy(0, 150, 150);
        PlaceArmy(1, 160, 160);
        PlaceArmy(2, 140, 140);
        // A first frame sets the frame time; the clock then runs (not paused).
        Frame(0);
        pickingReads = 0;
    }
    void TearDown() override {
        SetTickSource(nullptr);
        ResetGameClock();
        ResetMovementWorld();
        ResetMapScreen();
        ResetSaveLists();
        ClearPresentationTasks();
        PendingArmies.clear();
        KeyStates = {};
        ::BuildingWindow = nullptr;
        BuildingWin = TBuildingWindowState{};
        GUIProcessor = nullptr;
        MapHeld = false;
        MapPaused = false;
        MapPickState = TMapPickState::Valid;
        MapClockStart = 0;
        HeroTargetBuilding = 0;
        HeroWasMoving = false;
        StoryCheckDue = false;
        LastAutoSaveTime = 0;
        MapDragState = {};
        CurrentEvent = 0;
    }
    // A frame; a picking read empties the last read, so a ground point left there tells whether one ran.
    static void Frame(uint32_t ms = 33) {
        ticks += ms;
        MapPickRead.HasGround = true;
        MapScreenFrame();
        if (!MapPickRead.HasGround)
            ++pickingReads;
        MapPickRead = {};
    }
    // The hero's route to a goal cell straight ahead (re-planning leads him to the same goal).
    static void Walk(int32_t x, int32_t z) {
        HeroTargetCell = {static_cast<uint16_t>(x), static_cast<uint16_t>(z)};
        GiveArmyPath(0, {{x, z}});
    }
    // Whether the window was asked for that state since the last call; the list emptied.
    bool Requested(const TGUI_Window& window, int32_t code) {
        bool found = false;
        for (const TGUI_Request& r : processor.RequestList)
            found = found || (r.Window == &window && r.Code == code);
        processor.RequestList.clear();
        return found;
    }

    TGUI_Processor processor{"map screen"};
    TGUI_Window loadingWindow{nullptr, WindowNames::BattleLoading};
    TGUI_GraphicWindow buildingWindow{nullptr, WindowNames::Building};
};

// The texts of the notices the hint frames were given since the count stood at from.
std::vector<std::u16string> NoticesSince(uint32_t from) {
    std::vector<std::u16string> texts;
    for (uint32_t n = from + 1; n <= NoticeCount && n < HintSlots.size(); ++n) {
        const THint& hint = HintSlots[n];
        const TGUI_StringList* list = hint.Lines.empty() ? nullptr : hint.Lines[0].Text.get();
        texts.push_back(list != nullptr && !list->Texts.empty() ? list->Texts[0] : u"");
    }
    return texts;
}

TEST_F(MapScreenTest, CaptureAndDefenceNoticesAreShownWithTheirNamesAndEmptied) {
    hint_fixture::Install();
    const InterfaceSoundProbe sounds({&SndCastleLost});
    CreateHintSlots(12);
    interface_texts::Set("Texts", "BuildingCaptured", u"%% was taken by ##!");
    interface_texts::Set("Texts", "BuildingDefended", u"%% held against ##.");
    MapBuildingTexts.Reset(3);
    MapBuildingTexts[1].Title = u"Old Mill";
    MapBuildingTexts[2].Title = u"Stone Keep";
    MapBuildingTexts[3].Title = u"Rivergate";
    MapArmyTexts.Reset(2);
    MapArmyTexts[1].Title = u"Raiders";
    MapArmyTexts[2].Title = u"Wolves";
    QueueCaptureNotice(TCaptureNoticeKind::Captured, 1, 2, 0); // Raiders took Stone Keep
    QueueCaptureNotice(TCaptureNoticeKind::CapturedFrom, 2, 1,
                       3);                                     // Wolves took Old Mill for Rivergate's side
    QueueCaptureNotice(TCaptureNoticeKind::Defended, 3, 2, 0); // Rivergate held against Wolves
    QueueCaptureNotice(static_cast<TCaptureNoticeKind>(9), 1, 1, 0); // unknown kinds are dropped
    const uint32_t before = NoticeCount;
    // Not while the map controls are off or a presentation runs: the notices wait.
    MapInterfaceVisible = false;
    Frame();
    MapInterfaceVisible = true;
    AddPresentationTask(ptResume, 0, 60000, 0); // a step of a minute
    Frame();
    ASSERT_FALSE(PresentationTasks.empty());
    EXPECT_EQ(CaptureNotices.size(), 4u);
    EXPECT_EQ(NoticeCount, before);
    ClearPresentationTasks();
    Frame();
    EXPECT_EQ(NoticesSince(before), (std::vector<std::u16string>{u"Stone Keep was taken by Raiders!",
                                                                 u"Old Mill was taken by Rivergate!",
                                                                 u"Rivergate held against Wolves."}));
    EXPECT_TRUE(InterfaceSoundProbe::Playing(SndCastleLost)) << "a building was lost";
    EXPECT_TRUE(CaptureNotices.empty());
    const uint32_t shown = NoticeCount;
    Frame();
    EXPECT_EQ(NoticeCount, shown) << "each notice is shown once";
    MapBuildingTexts.Clear();
    MapArmyTexts.Clear();
    hint_fixture::Uninstall();
}

TEST_F(MapScreenTest, TheClockRunsAndTheDeltasSumUp) {
    const int64_t start = MapTime;
    int64_t expected = 0;
    for (int32_t k = 0; k < 10; ++k) {
        Frame(120);
        expected += SpeedOneClockDelta(120);
    }
    EXPECT_EQ(MapTime - start, expected);
    EXPECT_EQ(MapFrameElapsed, 120);
}

TEST_F(MapScreenTest, ThePausedClockStandsUntilARouteRunsIt) {
    MapPaused = true;
    Frame();
    const int64_t standing = MapTime;
    for (int32_t k = 0; k < 5; ++k)
        Frame(100);
    EXPECT_EQ(MapTime, standing);
    EXPECT_EQ(MapClockStart, 0);
    // A route of two cells runs the clock while paused; it stands again once the hero arrives.
    Walk(150, 152);
    Frame(100);
    EXPECT_GT(MapClockStart, 0);
    for (int32_t k = 0; k < 200 && ArmyTracker(0).KeyPointCount > 0; ++k)
        Frame(100);
    EXPECT_EQ(ArmyTracker(0).KeyPointCount, 0);
    EXPECT_GT(MapTime, standing);
    EXPECT_FLOAT_EQ(MapArmy(0).Z, 152);
    const int64_t arrived = MapTime;
    Frame(100);
    Frame(100);
    EXPECT_EQ(MapTime, arrived);
}

TEST_F(MapScreenTest, PickingStatesFollowTheWorkerAndTheWalk) {
    MapPickState = TMapPickState::Requested;
    Frame();
    EXPECT_EQ(MapPickState, TMapPickState::Rendered);
    EXPECT_EQ(pickingReads, 0);
    Frame();
    EXPECT_EQ(MapPickState, TMapPickState::Valid);
    EXPECT_EQ(pickingReads, 1);
    // Walking: state 1 from the first frame of the route on, no reads after it.
    Walk(150, 170);
    Frame();
    EXPECT_EQ(MapPickState, TMapPickState::HeroWalks);
    EXPECT_EQ(pickingReads, 2);
    Frame();
    Frame();
    EXPECT_EQ(MapPickState, TMapPickState::HeroWalks);
    EXPECT_EQ(pickingReads, 2);
    // Stopped while the camera is dragged: the view settles (2); once it rests a snapshot is asked (3).
    MapDragState.Active = true;
    StopHeroArmy(false);
    Frame();
    EXPECT_EQ(MapPickState, TMapPickState::Settling);
    MapDragState.Active = false;
    Frame();
    EXPECT_EQ(MapPickState, TMapPickState::Requested);
    Frame();
    EXPECT_EQ(MapPickState, TMapPickState::Rendered);
    Frame();
    EXPECT_EQ(MapPickState, TMapPickState::Valid);
    EXPECT_EQ(pickingReads, 3);
}

TEST_F(MapScreenTest, TheFrameWaitsForTheWorkersPickingStep) {
    MapPickState = TMapPickState::Requested;
    Frame();
    // The worker's step took the snapshot before the frame ended, and the scene is free again.
    EXPECT_EQ(MapPickState, TMapPickState::Rendered);
    EXPECT_FALSE(MapPickWorkerBusy);
}

TEST_F(MapScreenTest, AHeldMapRunsNoCampaignTime) {
    MapHeld = true;
    const int64_t before = MapTime;
    Frame(500);
    EXPECT_EQ(MapTime, before);
    EXPECT_FALSE(MapRunsThisFrame);
    // The held map's scene is still rendered: a requested snapshot is taken.
    MapPickState = TMapPickState::Requested;
    Frame(500);
    EXPECT_EQ(MapPickState, TMapPickState::Rendered);
}

TEST_F(MapScreenTest, AContactSwitchesToTheBattleAndHoldsTheMap) {
    TPersonage& u = ArmyUnit(1, 1);
    u.CurHits = 10;
    MapArmy(1).FitCount = 1;
    PendingArmies = {1};
    Frame();
    EXPECT_EQ(EnemyArmyIndex, 1);
    EXPECT_TRUE(MapHeld);
    EXPECT_TRUE(Requested(loadingWindow, GUI_STATE_OPEN));
}

TEST_F(MapScreenTest, ArrivingAtTheGoalBuildingOpensIt) {
    MapArmy(0).Building = 1;
    HeroTargetBuilding = 1;
    BuildingState(1).Owner = 0;
    Frame();
    EXPECT_TRUE(Requested(buildingWindow, GUI_STATE_OPEN));
    EXPECT_EQ(BuildingWin.CurrentBuilding, 1);
    EXPECT_TRUE(MapHeld);
    // A story event running keeps the window closed.
    MapHeld = false;
    CurrentEvent = 5;
    StoryCheckDue = false;
    Frame();
    EXPECT_FALSE(Requested(buildingWindow, GUI_STATE_OPEN));
}

// The map's save keys on the real save lists over a save folder of their own: F5 writes a quicksave, F8
// starts loading the profile's last quicksave, the autosave follows game time, F1 opens the tutorials.
class MapSaveKeysTest : public testing::Test, protected SaveFolderSetup {
protected:
    void SetUp() override {
        Start();
        ProfileName = "Player1";
        KeyStates = {};
        ClearPresentationTasks();
    }
    void TearDown() override {
        KeyStates = {};
        SaveWriteState = TSaveWriteState::Idle;
        AutoSaveOption = 0;
        LastAutoSaveTime = 0;
        ResetTutorials();
        Stop();
    }
    static void Release(int32_t key) {
        KeyStates[static_cast<size_t>(key)].Released = 1;
        MapSaveKeys();
        KeyStates[static_cast<size_t>(key)].Released = 0;
        JoinSaveWriter();
    }
    static std::vector<std::u16string> Titles(const TSavedGameArr& list) {
        std::vector<std::u16string> titles;
        for (const TSavedGameEntry& e : list)
            titles.push_back(e.Title);
        return titles;
    }
};

TEST_F(MapSaveKeysTest, QuicksaveTitlesCountUp) {
    QuicksaveNumber = 6;
    Release(win32::VK_F5);
    QuicksaveNumber = 9;
    Release(win32::VK_F5);
    EXPECT_EQ(Titles(PrivateSaves),
              (std::vector<std::u16string>{u"Player1 007 (quicksave)", u"Player1 010 (quicksave)"}));
    EXPECT_EQ(QuicksaveNumber, 10);
    for (const TSavedGameEntry& e : PrivateSaves)
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / "saves" / e.FileName)) << e.FileName;
    // Not while the writer is busy.
    SaveWriteState = TSaveWriteState::Writing;
    Release(win32::VK_F5);
    SaveWriteState = TSaveWriteState::Idle;
    EXPECT_EQ(PrivateSaves.size(), 2u);
    EXPECT_EQ(QuicksaveNumber, 10);
}

TEST_F(MapSaveKeysTest, QuickloadTakesTheLastQuicksaveOfTheProfile) {
    const char* titles[][2] = {{"Player1 001 (quicksave)", "a.sav"},
                               {"Player1 002 (quicksave)", "b.sav"},
                               {"Other 003 (quicksave)", "c.sav"},
                               {"Player1 my save", "d.sav"}};
    for (const auto& [title, file] : titles) {
        TSavedGameEntry entry;
        entry.Title = NarrowToWide(title);
        entry.FileName = file;
        PrivateSaves.push_back(entry);
    }
    Release(win32::VK_F8);
    EXPECT_EQ(SaveToLoad, "b.sav");
    SaveToLoad.clear();
    PrivateSaves.clear();
    Release(win32::VK_F8);
    EXPECT_EQ(SaveToLoad, "");
}

TEST_F(MapSaveKeysTest, AutosaveOnlyPastTwoHoursOfGameTime) {
    AutoSaveOption = 1;
    LastAutoSaveTime = MapTime;
    MapTime = LastAutoSaveTime + AutoSaveInterval;
    MapSaveKeys();
    JoinSaveWriter();
    EXPECT_TRUE(AutoSaves.empty());
    MapTime = LastAutoSaveTime + AutoSaveInterval + 1;
    MapSaveKeys();
    JoinSaveWriter();
    EXPECT_EQ(AutoSaves.size(), 1u);
    EXPECT_EQ(LastAutoSaveTime, MapTime);
    // Not while a presentation runs.
    MapTime += AutoSaveInterval + 1;
    AddPresentationTask(ptResume, 0, 0, 0);
    MapSaveKeys();
    JoinSaveWriter();
    ClearPresentationTasks();
    EXPECT_EQ(AutoSaves.size(), 1u);
}

TEST_F(MapSaveKeysTest, F1OpensTheTutorials) {
    TutorialsList.assign(2, tTutorialsList{});
    Release(win32::VK_F1);
    EXPECT_EQ(TutorialsViewer.Current, 0);
    EXPECT_TRUE(TutorialBrowseMode);
}

TEST_F(MapScreenTest, EnteringTheMapStopsTheClockAndAsksForASnapshot) {
    PendingArmies = {1};
    MapArmy(0).Active = 0;
    MapClickPending = TMapClick::Pending;
    MapClockStart = 77;
    HeroContactAtBuilding = true;
    PresentationTasks.push_back({9, 0, 0, 0, 0});
    MapTime = 5555;
    EnterMapScreen();
    EXPECT_EQ(MapPickState, TMapPickState::Requested);
    EXPECT_EQ(MapClickPending, TMapClick::None);
    EXPECT_TRUE(PendingArmies.empty());
    EXPECT_EQ(MapArmy(0).Active, 1);
    EXPECT_EQ(HeroLastFreeCell.Column, 150);
    EXPECT_TRUE(StoryCheckDue);
    EXPECT_EQ(MapClockStart, 0);
    EXPECT_TRUE(PresentationTasks.empty());
    EXPECT_EQ(LastAutoSaveTime, 5555);
    EXPECT_FALSE(HeroContactAtBuilding);
    EXPECT_FALSE(MapViewChanged); // RenderMapView consumed it
}

TEST_F(MapScreenTest, TheWalkTaskEndsWithTheRoute) {
    Walk(150, 151);
    // The walk runs under the presentation's paused mode, which lets the map run at speed 1.
    PresentationPaused = true;
    PresentationTasks.push_back({11, 1, 0, HeroWalkDuration, 1});
    PresentationTasks.front().StartTime = static_cast<int32_t>(ticks);
    for (int32_t k = 0; k < 100 && ArmyTracker(0).KeyPointCount > 0; ++k) {
        ASSERT_FALSE(PresentationTasks.empty()) << "the walk lasts as long as the route";
        Frame(100);
    }
    // The frame that ended the route ended the walk; the presentation's next step lets it go.
    ASSERT_FALSE(PresentationTasks.empty());
    EXPECT_EQ(PresentationTasks.front().Duration, 0);
    Frame();
    EXPECT_TRUE(PresentationTasks.empty());
}

} // namespace

namespace {

// The map frame's army figures on the arena's figure routines: every army has a figure in "MAP" whose
// body knows the clips "relax" and "walk"; army 2's is not shown.
class MapArmyModelsTest : public MainRenderFixture {
protected:
    void SetUp() override {
        MainRenderFixture::SetUp();
        InstallFakeCampaignMap();
        BuildMovementWorld(2, 1);
        const int32_t scene = Render->Scene_Add("MAP");
        const int32_t mesh = Render->Mesh_Add(3, "Figure", 0);
        Render->Scene_Get(scene)->AddMesh(mesh, "Ground");
        MapArmyRenders.assign(3, TMapArmyGameRender{});
        for (size_t a = 0; a < MapArmyRenders.size(); ++a) {
            TPersRenderAnimationData& figure = MapArmyRenders[a].Anim;
            figure.SceneMesh = Render->Scene_Get(scene)->AddMesh(mesh, "Army" + std::to_string(a));
            figure.Body.List = {{"relax", 0, 1000, 0, 0}, {"walk", 1, 600, 0, 0}};
            MapArmyRenders[a].Visible = a != 2 ? 1 : 0;
            MapArmy(static_cast<int32_t>(a)).X = 100.0f + static_cast<float>(a);
        }
        NamePlates.assign(3, TNamePlate{});
    }
    void TearDown() override {
        MapArmyRenders.clear();
        NamePlates.clear();
        ResetMovementWorld();
        MapViewChanged = false;
        MapModelsChanged = false;
        MainRenderFixture::TearDown();
    }
    static TMatrix4& World(int32_t army) {
        return MainRender->Scene_Find("MAP")
            ->GetMesh(MapArmyRenders[static_cast<size_t>(army)].Anim.SceneMesh)
            ->World;
    }
    // Marks every figure's world matrix: a placed figure loses the mark.
    static void MarkUnplaced() {
        for (int32_t a = 0; a < 3; ++a)
            World(a).m[1][3] = -1000;
    }
    static std::vector<bool> Placed() {
        std::vector<bool> placed;
        for (int32_t a = 0; a < 3; ++a)
            placed.push_back(World(a).m[1][3] != -1000);
        return placed;
    }
    static std::string Clip(int32_t army) {
        const TAllAnimData& body = MapArmyRenders[static_cast<size_t>(army)].Anim.Body;
        return body.Current >= 0 ? body.List[static_cast<size_t>(body.Current)].Name : std::string("none");
    }
};

TEST_F(MapArmyModelsTest, ModelsArePlacedTurnedByHalfACircleAndEnteredBuildingsNoted) {
    MapArmy(1).ShownHeading = 10000; // one radian
    MapArmy(1).EnteredBuilding = 1;
    MapArmy(1).Building = 1;
    MapArmy(2).Active = 0;
    MarkUnplaced();
    UpdateMapArmyModels(0);
    EXPECT_EQ(Placed(), (std::vector<bool>{true, true, false}));
    EXPECT_FLOAT_EQ(World(0).m[0][3], 100.0f);
    EXPECT_FLOAT_EQ(World(1).m[0][3], 101.0f);
    EXPECT_NEAR(World(1).m[0][0], MapModelScales.Army * std::cos(1 + 3.1415926535f), 1e-4f);
    MarkUnplaced();
    UpdateMapArmyModels(50);
    EXPECT_EQ(Placed(), (std::vector<bool>{true, true, false}));
    // The army that entered joins its building's plate and its figure is marked for a refresh.
    EXPECT_EQ(NamePlates[1].Armies, std::vector<int32_t>{1});
    EXPECT_EQ(MapArmyRenders[1].UpdatePending, 1);
    EXPECT_EQ(MapArmyRenders[0].UpdatePending, 0);
    EXPECT_EQ(MapArmy(1).EnteredBuilding, 0);
}

TEST_F(MapArmyModelsTest, WalkingArmiesWalkAndTheOthersRelax) {
    GiveArmyPath(1, {{150, 160}});
    GiveArmyPath(2, {{150, 160}});
    UpdateArmyAnimations(100);
    // Army 2's figure is not shown: it keeps its animation.
    EXPECT_EQ(Clip(0), "relax");
    EXPECT_EQ(Clip(1), "walk");
    EXPECT_EQ(Clip(2), "none");
    EXPECT_EQ(MapArmyRenders[1].AnimationName, "walk");
    UpdateArmyAnimations(100);
    EXPECT_EQ(Clip(1), "walk");
    // A standing clock relaxes every army.
    UpdateArmyAnimations(0);
    EXPECT_EQ(Clip(0), "relax");
    EXPECT_EQ(Clip(1), "relax");
    EXPECT_EQ(Clip(2), "none");
}

} // namespace

namespace {

TEST(MapScreenServicesTest, TheShellAndTheStoryCodeReachTheMapScreen) {
    InstallMapScreenServices();
    const int32_t savedSize = MapInitData.MapSize;
    MapInitData.MapSize = 512;
    ASSERT_NE(ShellServices.IsInsideMapArea, TShellServices{}.IsInsideMapArea);
    EXPECT_TRUE(ShellServices.IsInsideMapArea(200, 300));
    EXPECT_FALSE(ShellServices.IsInsideMapArea(100, 300));
    MapInitData.MapSize = savedSize;
    EXPECT_NE(ShellServices.BuildArmyPath, TShellServices{}.BuildArmyPath);
    EXPECT_NE(ShellServices.HideArmyPath, TShellServices{}.HideArmyPath);
    EXPECT_NE(ShellServices.LoadArmyRouteMesh, TShellServices{}.LoadArmyRouteMesh);
    ASSERT_NE(ShellServices.FadeSprite, TShellServices{}.FadeSprite);
    EXPECT_EQ(ShellServices.FadeSprite(), FadeSprite);
    ResetShellServices();
}

} // namespace
