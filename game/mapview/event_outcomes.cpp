/*
 * Works through the rows a story action left in EventFollowUps, then decides whether the scenario
 * is over. ProcessEventOutcomes applies a copy of the rows one by one; a row may update an army
 * model, queue a meeting or add presentation tasks. The building check comes after the rows
 * because it reads BattleQueued, which they set, and the ending check comes last and requests the
 * window changes. Without a GUIProcessor the presentation tasks are dropped while the
 * campaign-side flags and model updates still happen.
 */
#include "game/mapview/event_outcomes.h"

#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/mapview/map_army_figures.h"
#include "game/menus/tutorials.h"
#include "game/party/army_panel.h"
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

// ProcessEventOutcomes starts this at false, so it describes only the latest call. The two
// building flags below are only raised there and stay set across calls until something clears
// them.
bool BattleQueued = false;
bool ScenarioEnded = false;
std::string NextScenarioName;
bool CloseBuildingRequested = false;
bool HeroMustLeaveBuilding = false;

namespace {

// How long the title music holds before a screen chooses other music.
constexpr int32_t TitleMusicHoldMs = 10'000'000;

// The rows from fuHeroControlOff on stage the presentation step of the same number.
constexpr bool SameStep(TFollowUpKind row, TPresentationKind task) {
    // Compares the numbers behind two separate enums at compile time, so renumbering either one
    // stops the build instead of staging the wrong step.
    return static_cast<int>(row) == static_cast<int>(task);
}
// ApplyRow passes row.RowKind straight to Task for most of these kinds, which is correct only
// while both enums agree. A new kind passed through that way needs its own pair here.
static_assert(SameStep(fuHeroControlOff, ptHeroControlOff) && SameStep(fuHeroControlOn, ptHeroControlOn) &&
              SameStep(fuHideInterface, ptHideInterface) && SameStep(fuShowInterface, ptShowInterface) &&
              SameStep(fuHeroWalk, ptHeroWalk) && SameStep(fuTimeSkip, ptTimeSkip) &&
              SameStep(fuPause, ptPause) && SameStep(fuResume, ptResume) && SameStep(fuFadeIn, ptFadeIn) &&
              SameStep(fuFadeOut, ptFadeOut) && SameStep(fuLetterboxIn, ptLetterboxIn) &&
              SameStep(fuLetterboxOut, ptLetterboxOut) && SameStep(fuPictureIn, ptPictureIn) &&
              SameStep(fuPictureOut, ptPictureOut) && SameStep(fuLockInput, ptLockInput) &&
              SameStep(fuUnlockInput, ptUnlockInput) && SameStep(fuResetOverlays, ptResetOverlays));

// The outcomes' presentation, the meetings they queue, the map's focus on the hero and the tutorial's
// completion belong to the running interface. Without one (campaign_sim runs the story headless, with no
// presentation, no map frame and no options file) an outcome changes only the campaign.
bool InterfaceShown() {
    return GUIProcessor != nullptr;
}

// The single gate to the presentation queue: callers need no interface check of their own. Tasks
// are added in the order of the calls, so a case that adds several fixes their order here.
void Task(uint8_t kind, int32_t value = 0, int32_t durationMs = 0, int32_t target = 0) {
    if (InterfaceShown())
        AddPresentationTask(kind, value, durationMs, target);
}

// The hero's walk to its goal: the goal's task target kind, 0 for a goal the queue does not walk to.
TStoryTarget WalkTarget(TArmyTargetKind goalKind) {
    switch (goalKind) {
    case TArmyTargetKind::Building:
        return TStoryTarget::Building;
    case TArmyTargetKind::Army:
        return TStoryTarget::Army;
    case TArmyTargetKind::MapPoint:
        return TStoryTarget::MapPoint;
    default:
        return TStoryTarget::None;
    }
}

// The building window is open and another window covers it.
bool BuildingWindowCovered() {
    // The null test must come first, since there may be no building window at all. A window that
    // is open but on top does not count as covered.
    return BuildingWindow != nullptr && BuildingWindow->State == GUI_STATE_COVERED;
}

void ApplyRow(const TEventFollowUp& row) {
    switch (row.RowKind) {
    case fuArmyChanged:
        if (row.Class == fcArmy) {
            CampaignView.UpdateArmyModel(row.Value);
            if (InterfaceShown())
                CompactPendingArmies();
            // The hero's panel in a covered building window is given the army again, because the
            // row reports that this same army has changed.
            if (row.Value == PlayerArmyIndex && BuildingWindowCovered())
                if (TArmyPanel* panel = BuildingHeroPanel())
                    SetArmyPanelArmy(*panel, PlayerArmyIndex);
        }
        // Requested for every fuArmyChanged row, even one whose class is not fcArmy and which
        // therefore updates no model.
        MapPickState = TMapPickState::Requested;
        break;
    case fuArmyPending:
        if (row.Class == fcArmy && InterfaceShown())
            AddPendingArmy(row.Value);
        // Set whatever the row's class and even without an interface, so CheckHeroBuilding sees
        // the queued battle later in the same call.
        BattleQueued = true;
        break;
    case fuHold:
        Task(ptHold, row.Value, 2000);
        break;
    case fuHeroMoved:
        if (InterfaceShown())
            FocusMapOnHero();
        CampaignView.UpdateArmyModel(PlayerArmyIndex);
        break;
    case fuHeroControlOff:
    case fuHeroControlOn:
    case fuHideInterface:
    case fuShowInterface:
    case fuPause:
    case fuResume:
    case fuLockInput:
    case fuUnlockInput:
        // The row kind doubles as the task kind, as the static_assert above guarantees; these
        // steps carry no value and no duration.
        Task(row.RowKind);
        break;
    case fuHeroWalk: {
        const TMapArmy& hero = MapArmy(PlayerArmyIndex);
        // The goal is read from the hero's army when the row is handled, not from the row itself.
        // A goal that WalkTarget maps to None adds no task.
        if (const TStoryTarget target = WalkTarget(hero.TargetKind); target != TStoryTarget::None)
            Task(ptHeroWalk, hero.TargetIndex, 1, static_cast<int32_t>(target));
        break;
    }
    case fuTimeSkip:
        // A wait of Value game minutes, shown at 80 ms a minute, at most 2 s.
        Task(ptTimeSkip, row.Value, row.Value > 60 ? 2000 : row.Value * 80);
        break;
    case fuFadeIn:
    case fuFadeOut:
    case fuLetterboxIn:
    case fuLetterboxOut:
        Task(row.RowKind, 0, 1000);
        break;
    case fuPictureIn:
    case fuPictureOut:
        Task(row.RowKind, row.Value, 1000);
        break;
    case fuResetOverlays:
        // Besides resetting the overlays this queues the counterparts of fuLockInput,
        // fuHideInterface and fuHeroControlOff, so a scene that used them ends with input,
        // interface and hero control restored.
        Task(ptResetOverlays, 0, 1000);
        Task(ptUnlockInput);
        Task(ptShowInterface);
        Task(ptHeroControlOn);
        break;
    default:
        break;
    }
}

// Needs the rows applied first. A queued battle under a covered building window only asks for that
// window to close and returns, so the relation to the building is not looked at in that call.
void CheckHeroBuilding() {
    const bool covered = BuildingWindowCovered();
    if (BattleQueued && covered) {
        CloseBuildingRequested = true;
        return;
    }
    const int32_t building = MapArmy(PlayerArmyIndex).Building;
    // The building goes in as a negative number, which keeps it apart from army numbers: building
    // 12 is passed as -12. A relation below zero forces the hero out whether or not the building
    // window is covered; the window itself is asked to close only when it is.
    if (building > 0 && GetRelation(PlayerArmyIndex, -building, false) < 0) {
        HeroMustLeaveBuilding = true;
        if (covered)
            CloseBuildingRequested = true;
    }
}

// Works the ending out afresh from the events' fire counts. The end event takes precedence: the
// final event is consulted only when the end event has not happened, and it never names a
// following scenario.
void CheckScenarioEnd() {
    ScenarioEnded = false;
    NextScenarioName.clear();
    if (HeaderEventHappened(MapStoryHeader.EndEventRef)) {
        ScenarioEnded = true;
        // The first branch event that has happened wins, so the order in the header decides when
        // several have. With none, the name stays empty and the scenario ends without a successor.
        for (int32_t i = 0; i < 3; ++i)
            if (HeaderEventHappened(MapStoryHeader.BranchEventRefs[i])) {
                NextScenarioName = MapStoryHeader.NextScenarioNames[i];
                break;
            }
    } else if (HeaderEventHappened(MapStoryHeader.FinalEventRef)) {
        ScenarioEnded = true;
    }
    if (!ScenarioEnded)
        return;

    if (MapArmy(PlayerArmyIndex).Building > 0)
        RequestWindowByName(WindowNames::Building, GUI_STATE_CLOSE);
    if (MapStoryHeader.IsTutorial != 0 && InterfaceShown())
        MarkTutorialCompleted();
    RequestWindowByName(WindowNames::Map, GUI_STATE_CLOSE);
    // Set once the map has been asked to close; ResetEventOutcomes releases it again.
    MapHeld = true;
    // A following scenario outranks the credits flag, and the main menu is the last resort. An
    // empty name in the header's table counts as no following scenario.
    if (!NextScenarioName.empty()) {
        RequestWindowByName(WindowNames::Transfer, GUI_STATE_OPEN);
    } else if (MapStoryHeader.EndsInCredits != 0) {
        RequestWindowByName(WindowNames::ScenarioEnd, GUI_STATE_OPEN);
    } else {
        RequestWindowByName(WindowNames::MainMenu, GUI_STATE_OPEN);
        // Only the way back to the main menu starts the title music here; the hold of 10,000,000
        // ms is about 2 hours 46 minutes.
        if (SoundEnabled)
            PlayTitleMusic(TitleMusicHoldMs);
    }
}

} // namespace

bool HeaderEventHappened(int32_t reference) {
    // Integer division drops the last digit: 120 and 125 both name event 12, while 7 gives 0 and
    // is rejected. Events count from 1, and the size test keeps the index inside the state table
    // even if it is shorter than StoryEventCount.
    const int32_t event = reference / 10;
    if (event < 1 || event > StoryEventCount || static_cast<size_t>(event) >= StoryEventStates.size())
        return false;
    return StoryEventStates[static_cast<size_t>(event)].FireCount > 0;
}

void ProcessEventOutcomes() {
    BattleQueued = false;
    // Effects may append rows of their own; only the rows present now are handled.
    const std::vector<TEventFollowUp> rows = EventFollowUps;
    for (const TEventFollowUp& row : rows)
        ApplyRow(row);
    CheckHeroBuilding();
    // Also discards rows appended while the copy was being applied: if three rows were present and
    // the second added a fourth, the fourth is dropped unhandled.
    EventFollowUps.clear();
    CheckScenarioEnd();
}

// Returns the flags to their starting values and lets go of the map. Rows still waiting in
// EventFollowUps are not touched.
void ResetEventOutcomes() {
    BattleQueued = false;
    ScenarioEnded = false;
    NextScenarioName.clear();
    CloseBuildingRequested = false;
    HeroMustLeaveBuilding = false;
    MapHeld = false;
}
