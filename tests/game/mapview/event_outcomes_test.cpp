#include "game/mapview/event_outcomes.h"
#include "game/mapview/map_screen_flags.h"
#include "game/mapview/story_screen_links.h"
#include "game/party/building_window.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"
#include "gui/gui_window.h"
#include "tests/game/campaign/story_world.h"
#include "tests/support/fakes/story_screen_fake.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string>* modelUpdates = nullptr;

class EventOutcomes : public StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        screens = &fakes::InstallStoryScreenFake();
        modelUpdates = &updates;
        CampaignView.UpdateArmyModel = [](int32_t army) {
            modelUpdates->push_back("model " + std::to_string(army));
        };
        ResetEventOutcomes();
    }
    void TearDown() override {
        ResetStoryScreenLinks();
        ResetEventOutcomes();
        modelUpdates = nullptr;
        StoryWorld::TearDown();
    }
    static void Row(uint8_t kind, uint8_t rowClass = 16, int32_t value = 0) {
        AddEventFollowUp(kind, rowClass, value);
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> calls = screens->Calls;
        screens->Calls.clear();
        return calls;
    }
    fakes::StoryScreenRecorder* screens = nullptr;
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
        {5, 16, 7, {"task 5 7 2000 0"}},
        {7, 16, 0, {"task 7 0 0 0"}},
        {22, 16, 0, {"task 22 0 0 0"}},
        {12, 16, 100, {"task 12 100 2000 0"}},
        {12, 16, 30, {"task 12 30 2400 0"}},
        {15, 16, 0, {"task 15 0 1000 0"}},
        {19, 16, 4, {"task 19 4 1000 0"}},
        {23, 16, 0, {"task 23 0 1000 0", "task 22 0 0 0", "task 10 0 0 0", "task 8 0 0 0"}},
        {4, 16, 3, {}},
        {4, 10, 3, {"pending 3"}},
        {2, 16, 3, {}, true},
        {2, 10, 3, {"compact pending"}, true},
        {6, 16, 0, {"focus hero"}},
        {99, 16, 0, {}},
    };
    for (const RowCase& c : cases) {
        MapPickState = TMapPickState::Valid;
        Row(c.kind, c.rowClass, c.value);
        ProcessEventOutcomes();
        EXPECT_EQ(Calls(), c.calls) << int(c.kind) << "/" << int(c.rowClass);
        EXPECT_EQ(MapPickState == TMapPickState::Requested, c.picking) << int(c.kind);
        EXPECT_EQ(BattleQueued, c.kind == 4) << int(c.kind);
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
        Row(11);
        ProcessEventOutcomes();
        EXPECT_EQ(Calls(), c.calls) << int(c.goalKind);
    }
}

TEST_F(EventOutcomes, AQueuedMeetingClosesOnlyACoveredBuildingWindow) {
    Row(4, 10, 2);
    ProcessEventOutcomes();
    EXPECT_FALSE(CloseBuildingRequested) << "no building window";
    TGUI_GraphicWindow building(nullptr, "Building_Window");
    BuildingWindow = &building;
    building.State = GUI_STATE_ACTIVE;
    Row(4, 10, 2);
    ProcessEventOutcomes();
    EXPECT_FALSE(CloseBuildingRequested) << "the window is on top";
    building.State = GUI_STATE_COVERED;
    Row(4, 10, 2);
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

// In the game the rows reach the shell's presentation queue.
TEST_F(EventOutcomes, TheGamesLinksQueueThePresentationTasks) {
    InstallShellStoryLinks();
    PresentationTasks.clear();
    Row(12, 16, 30);
    Row(5, 16, 7);
    ProcessEventOutcomes();
    ASSERT_EQ(PresentationTasks.size(), 2u);
    EXPECT_EQ(PresentationTasks[0].Kind, 12);
    EXPECT_EQ(PresentationTasks[0].Duration, 2400);
    EXPECT_EQ(PresentationTasks[1].Kind, 5);
    EXPECT_EQ(PresentationTasks[1].Value, 7);
    EXPECT_EQ(PresentationTasks[1].Duration, 2000);
    PresentationTasks.clear();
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
        GUIProcessor = &processor;
        SoundEnabled = true;
        TitleTrackSlot = 9;
        CurrentMusicSlot = 0;
    }
    void TearDown() override {
        GUIProcessor = nullptr;
        ResetMusic();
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

    TGUI_Processor processor{"scenario end"};
    TGUI_Window map{nullptr, "Map_Window"}, building{nullptr, "Building_Window"},
        transfer{nullptr, "Transfer_Window"}, scenarioEnd{nullptr, "ScenarioEnd_Window"},
        mainMenu{nullptr, "MainMenu_Window"};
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
    EXPECT_EQ(Calls(), (std::vector<std::string>{"tutorial completed"}));
    EXPECT_EQ(CurrentMusicSlot, TitleTrackSlot) << "the title music fades in for the menu";
    CurrentMusicSlot = 0;
    MapStoryHeader.EndsInCredits = 1;
    MapStoryHeader.IsTutorial = 0;
    MapArmy(PlayerArmyIndex).Building = 0;
    ProcessEventOutcomes();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"Map_Window 4", "ScenarioEnd_Window 3"}));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(CurrentMusicSlot, 0) << "the credits choose their own music";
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
