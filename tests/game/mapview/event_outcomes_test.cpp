#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_screen.h"
#include "game/menus/tutorials.h"
#include "game/party/building_window.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "tests/game/campaign/story_world.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string>* modelUpdates = nullptr;

// The outcomes as the running game meets them: a GUI processor runs, the tasks go to the shell's
// presentation queue, the meetings to its pending armies, the focus to the map's camera.
class EventOutcomes : public StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        modelUpdates = &updates;
        CampaignView.UpdateArmyModel = [](int32_t army) {
            modelUpdates->push_back("model " + std::to_string(army));
        };
        ResetEventOutcomes();
        PresentationTasks.clear();
        PendingArmies.clear();
        GUIProcessor = &processor;
        MapViewChanged = false;
        HeroTargetBuilding = -1;
    }
    void TearDown() override {
        GUIProcessor = nullptr;
        PresentationTasks.clear();
        PendingArmies.clear();
        MapCamera = TMapCamera();
        ResetEventOutcomes();
        modelUpdates = nullptr;
        StoryWorld::TearDown();
    }
    static void Row(uint8_t kind, uint8_t rowClass = fcOther, int32_t value = 0) {
        AddEventFollowUp(kind, rowClass, value);
    }
    // What reached the screens since the last call, one line each: the presentation tasks ("task kind value
    // duration target", a time skip's value in game minutes), the pending armies ("pending" and the list)
    // and the map brought to the hero ("focus hero"); all of it put back.
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const TPresentationTask& t : PresentationTasks)
            calls.push_back("task " + std::to_string(t.Kind) + " " +
                            std::to_string(t.Kind == ptTimeSkip ? t.Value / 10000 : t.Value) + " " +
                            std::to_string(t.Duration) + " " + std::to_string(t.Target));
        PresentationTasks.clear();
        if (PendingArmies != pendingBefore) {
            std::string line = "pending";
            for (int32_t a : PendingArmies)
                line += " " + std::to_string(a);
            calls.push_back(line);
        }
        // The focus makes the hero's building (none here) the one the map screen goes to and redraws the map.
        if (MapViewChanged && HeroTargetBuilding == MapArmy(PlayerArmyIndex).Building)
            calls.push_back("focus hero");
        MapCamera = TMapCamera();
        MapViewChanged = false;
        HeroTargetBuilding = -1;
        PendingArmies = pendingBefore;
        return calls;
    }
    TGUI_Processor processor{"event outcomes"};
    // The pending list a row finds; Calls puts it back.
    std::vector<int32_t> pendingBefore;
    std::vector<std::string> updates;
};

struct RowCase {
    uint8_t kind;
    uint8_t rowClass;
    int32_t value;
    std::vector<std::string> calls;
    bool picking = false; // a new picking pass of the map is asked for
};

TEST_F(EventOutcomes, EachRowKindBecomesItsTasks) {
    const RowCase cases[] = {
        {fuHold, fcOther, 7, {"task 5 7 2000 0"}},
        {fuHeroControlOff, fcOther, 0, {"task 7 0 0 0"}},
        {fuUnlockInput, fcOther, 0, {"task 22 0 0 0"}},
        {fuTimeSkip, fcOther, 100, {"task 12 100 2000 0"}},
        {fuTimeSkip, fcOther, 30, {"task 12 30 2400 0"}},
        {fuFadeIn, fcOther, 0, {"task 15 0 1000 0"}},
        {fuPictureIn, fcOther, 4, {"task 19 4 1000 0"}},
        {fuResetOverlays, fcOther, 0, {"task 23 0 1000 0", "task 22 0 0 0", "task 10 0 0 0", "task 8 0 0 0"}},
        {fuArmyPending, fcOther, 3, {}},
        {fuArmyPending, fcArmy, 3, {"pending 4 0 3"}},
        {fuArmyChanged, fcOther, 3, {}, true},
        // The army's change drops the list's empty entry.
        {fuArmyChanged, fcArmy, 3, {"pending 4"}, true},
        {fuHeroMoved, fcOther, 0, {"focus hero"}},
        {99, fcOther, 0, {}},
    };
    pendingBefore = {4, 0};
    PendingArmies = pendingBefore;
    for (const RowCase& c : cases) {
        MapPickState = TMapPickState::Valid;
        Row(c.kind, c.rowClass, c.value);
        ProcessEventOutcomes();
        EXPECT_EQ(Calls(), c.calls) << int(c.kind) << "/" << int(c.rowClass);
        EXPECT_EQ(MapPickState == TMapPickState::Requested, c.picking) << int(c.kind);
        EXPECT_EQ(BattleQueued, c.kind == fuArmyPending) << int(c.kind);
        EXPECT_TRUE(EventFollowUps.empty());
    }
    EXPECT_EQ(updates, (std::vector<std::string>{"model 3", "model 0"}));
    MapPickState = TMapPickState::Valid;
}

TEST_F(EventOutcomes, HeroWalkTakesTheGoalKind) {
    const struct {
        TArmyTargetKind goalKind;
        std::vector<std::string> calls;
    } cases[] = {{TArmyTargetKind::Building, {"task 11 5 1 1"}},
                 {TArmyTargetKind::Army, {"task 11 5 1 3"}},
                 {TArmyTargetKind::MapPoint, {"task 11 5 1 2"}},
                 {TArmyTargetKind::None, {}},
                 {static_cast<TArmyTargetKind>(3), {}}};
    for (const auto& c : cases) {
        MapArmy(PlayerArmyIndex).TargetKind = c.goalKind;
        MapArmy(PlayerArmyIndex).TargetIndex = 5;
        Row(fuHeroWalk);
        ProcessEventOutcomes();
        EXPECT_EQ(Calls(), c.calls) << int(c.goalKind);
    }
}

TEST_F(EventOutcomes, AQueuedMeetingClosesOnlyACoveredBuildingWindow) {
    Row(fuArmyPending, fcArmy, 2);
    ProcessEventOutcomes();
    EXPECT_FALSE(CloseBuildingRequested) << "no building window";
    TGUI_GraphicWindow building(nullptr, WindowNames::Building);
    BuildingWindow = &building;
    building.State = GUI_STATE_ACTIVE;
    Row(fuArmyPending, fcArmy, 2);
    ProcessEventOutcomes();
    EXPECT_FALSE(CloseBuildingRequested) << "the window is on top";
    building.State = GUI_STATE_COVERED;
    Row(fuArmyPending, fcArmy, 2);
    ProcessEventOutcomes();
    EXPECT_TRUE(CloseBuildingRequested);
    BuildingWindow = nullptr;
}

TEST_F(EventOutcomes, AHostileBuildingMakesTheHeroLeave) {
    MapArmy(PlayerArmyIndex).Building = 1;
    BuildingState(1).Owner = 2;
    ArmyRelation(PlayerArmyIndex, 2).Relation = -100;
    ArmyRelation(2, PlayerArmyIndex).Relation = -100;
    ProcessEventOutcomes();
    EXPECT_TRUE(HeroMustLeaveBuilding);
    EXPECT_FALSE(CloseBuildingRequested) << "the window is not covered";
}

// Without an interface (the headless runner) the rows change the campaign only: no presentation, no
// meeting, no camera; the army models are still marked and the battle still counts as queued.
TEST_F(EventOutcomes, WithoutAnInterfaceTheRowsChangeOnlyTheCampaign) {
    GUIProcessor = nullptr;
    pendingBefore = {4, 0};
    PendingArmies = pendingBefore;
    Row(fuHold, fcOther, 7);
    Row(fuTimeSkip, fcOther, 30);
    Row(fuArmyChanged, fcArmy, 3);
    Row(fuArmyPending, fcArmy, 5);
    Row(fuHeroMoved);
    MapArmy(PlayerArmyIndex).TargetKind = TArmyTargetKind::Building;
    Row(fuHeroWalk);
    ProcessEventOutcomes();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(BattleQueued);
    EXPECT_EQ(updates, (std::vector<std::string>{"model 3", "model 0"}));
}

class ScenarioEnd : public EventOutcomes {
protected:
    void SetUp() override {
        EventOutcomes::SetUp();
        for (int i = 0; i < 5; ++i)
            AddEvent({});
        MapStoryHeader.EndEventRef = 10;   // event 1
        MapStoryHeader.FinalEventRef = 25; // event 2 (the remainder is ignored)
        MapStoryHeader.BranchEventRefs[0] = 30;
        MapStoryHeader.BranchEventRefs[1] = 40;
        MapStoryHeader.BranchEventRefs[2] = 990; // names no event
        MapStoryHeader.NextScenarioNames[0] = "North";
        MapStoryHeader.NextScenarioNames[1] = "South";
        SoundEnabled = true;
        TitleTrackSlot = 9;
        WriteOptions();
        CurrentMusicSlot = 0;
    }
    void TearDown() override {
        ResetMusic();
        ResetSupportFolders();
        TitleTrackSlot = 0;
        EventOutcomes::TearDown();
    }
    static void Happen(int32_t e) { StoryEventState(e).FireCount = 1; }
    // The window requests made since the last call, as "name code" lines; the list emptied.
    std::vector<std::string> Requests() {
        std::vector<std::string> lines;
        for (const TGUI_Request& r : processor.RequestList)
            lines.push_back(r.Window->Name + " " + std::to_string(r.Code & 0xFF));
        processor.RequestList.clear();
        return lines;
    }

    // The options file as the tutorial's completion finds it; true when the completion was written, and
    // the file back to not completed.
    bool TutorialMarked() {
        TIniFile back;
        EXPECT_TRUE(back.Load(options));
        back.SelectSection("Main");
        const bool marked = back.ReadBool("TutorialCompleted", -1, false);
        WriteOptions();
        return marked;
    }
    void WriteOptions() {
        options = dir.Write("Options_Game.ini", "[Main]\r\nUseTutorial=Yes\r\nTutorialCompleted=No\r\n");
        OptionsIni.Clear();
        EXPECT_TRUE(OptionsIni.Load(options));
    }

    TempDir dir;
    std::string options;
    TGUI_Window map{nullptr, WindowNames::Map}, building{nullptr, WindowNames::Building},
        transfer{nullptr, WindowNames::Transfer}, scenarioEnd{nullptr, WindowNames::ScenarioEnd},
        mainMenu{nullptr, WindowNames::MainMenu};
};

TEST_F(ScenarioEnd, AGoldOnlyEventAddsNoTaskAndStillChecksTheEnd) {
    ProcessEventOutcomes();
    EXPECT_FALSE(ScenarioEnded);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(MapHeld);
}

TEST_F(ScenarioEnd, VictoryWithTheSecondContinuationOpensTheTransfer) {
    Happen(1);
    Happen(4);
    ProcessEventOutcomes();
    EXPECT_TRUE(ScenarioEnded);
    EXPECT_EQ(NextScenarioName, "South");
    EXPECT_TRUE(MapHeld);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"Map_Window 4", "Transfer_Window 3"}));
    EXPECT_EQ(CurrentMusicSlot, 0) << "the music goes on into the transfer";
}

TEST_F(ScenarioEnd, VictoryAloneReturnsToTheMenuOrTheCredits) {
    Happen(1);
    Happen(2); // defeat as well: victory decides
    MapArmy(PlayerArmyIndex).Building = 3;
    MapStoryHeader.IsTutorial = 1;
    ProcessEventOutcomes();
    EXPECT_TRUE(ScenarioEnded);
    EXPECT_EQ(NextScenarioName, "");
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"Building_Window 4", "Map_Window 4", "MainMenu_Window 3"}));
    EXPECT_TRUE(TutorialMarked());
    EXPECT_EQ(CurrentMusicSlot, TitleTrackSlot) << "the title music fades in for the menu";
    CurrentMusicSlot = 0;
    MapStoryHeader.EndsInCredits = 1;
    MapStoryHeader.IsTutorial = 0;
    MapArmy(PlayerArmyIndex).Building = 0;
    ProcessEventOutcomes();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"Map_Window 4", "ScenarioEnd_Window 3"}));
    EXPECT_FALSE(TutorialMarked()) << "not a tutorial";
    EXPECT_EQ(CurrentMusicSlot, 0) << "the credits choose their own music";
}

// The headless runner ends a tutorial scenario without touching the player's options.
TEST_F(ScenarioEnd, WithoutAnInterfaceATutorialsEndLeavesTheOptionsAlone) {
    GUIProcessor = nullptr;
    Happen(1);
    MapStoryHeader.IsTutorial = 1;
    ProcessEventOutcomes();
    EXPECT_TRUE(ScenarioEnded);
    EXPECT_FALSE(TutorialMarked());
}

TEST_F(ScenarioEnd, DefeatEndsWithoutAContinuationAndBadReferencesNeverHappen) {
    Happen(2);
    Happen(3);
    ProcessEventOutcomes();
    EXPECT_TRUE(ScenarioEnded);
    EXPECT_EQ(NextScenarioName, "") << "continuations count only after a victory";
    for (int32_t reference : {0, 9, -10, 60, 990, 2147483647})
        EXPECT_FALSE(HeaderEventHappened(reference)) << reference;
}

} // namespace
