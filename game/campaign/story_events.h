// The story-event engine: which event runs now (triggering, automatic choices, chained events, meeting
// events in a building), whether an event's conditions hold, and the results of a choice with the rows
// it leaves for the event and map screens. Runs on the main thread; the event screens drive it.
#pragma once

#include "engine/text.h"
#include "game/campaign/map_cells.h"

#include <cstdint>
#include <vector>

// ---- Triggering ----

// Events whose conditions hold because the hero entered a building; the building window offers them.
extern TIntArray TriggeredEvents;
// Events chained to the last event checked by CheckEventConditions.
extern TIntArray ChainedEvents;
// Set by EvaluateEventCondition when the hero standing in a building made a HeroApproach event hold.
extern bool EnteredBuildingFlag;
// A result of kind 12 forces the next selected event.
extern bool ForcedEventPending;
extern int32_t ForcedEvent;
// Outcome of CheckEventStart.
extern bool AutoChoiceMade;
extern int32_t AutoChoice;
// HeroTargetArmy, the army the hero's route leads to, is declared with the map view's link (map_cells.h).

// A computer army in a building with its meeting event ready.
struct TArmyInBuilding {
    int16_t Army = 0;
    int16_t Event = 0;
};
static_assert(sizeof(TArmyInBuilding) == 4);
using TArmyInBuildingArr = std::vector<TArmyInBuilding>;

// How a condition compares its value (the comparison byte): less, greater, equal, not equal. A distance
// condition also asks which of two armies is nearer its target (FirstNearer, SecondNearer) or whether the
// army stands in the building (Inside).
enum class TCompareCode : uint8_t {
    Less = 0,
    Greater = 1,
    Equal = 2,
    NotEqual = 3,
    FirstNearer = 4,
    SecondNearer = 5,
    Inside = 6,
};

// The event to run now, 0 none; fills TriggeredEvents on the way.
int32_t SelectTriggeredEvents();
// Makes the automatic choice of an event by its ChoiceMode; returns AutoChoiceMade.
bool CheckEventStart(int32_t event);
// Fills ChainedEvents with the events chained to this one that hold now; true when any does.
bool CheckEventConditions(int32_t event);
void ListArmiesInBuilding(int32_t building, TArmyInBuildingArr& list);
// Buildings of a definition kind that the hero owns.
int32_t CountHeroBuildingsOfKind(int32_t kind);

// ---- Conditions ----

// True when the event may fire now. With evaluateAll every condition is evaluated (and chained-event
// conditions can hold); without it the conditions after the first failure are skipped.
bool EvaluateEventCondition(int32_t event, bool evaluateAll);

// ---- Actions ----

// What a follow-up row asks of the event and map screens (its RowKind): an army's units changed, an
// army waits for its battle, the hero moved; from fuHeroControlOff on, the presentation step of the same
// number.
enum TFollowUpKind : uint8_t {
    fuArmyChanged = 2,
    fuArmyPending = 4,
    fuHold = 5,
    fuHeroMoved = 6,
    fuHeroControlOff = 7,
    fuHeroControlOn = 8,
    fuHideInterface = 9,
    fuShowInterface = 10,
    fuHeroWalk = 11,
    fuTimeSkip = 12,
    fuPause = 13,
    fuResume = 14,
    fuFadeIn = 15,
    fuFadeOut = 16,
    fuLetterboxIn = 17,
    fuLetterboxOut = 18,
    fuPictureIn = 19,
    fuPictureOut = 20,
    fuLockInput = 21,
    fuUnlockInput = 22,
    fuResetOverlays = 23,
};
// The class of a follow-up row: the rows that name an army and the others.
enum TFollowUpClass : uint8_t {
    fcArmy = 10,
    fcOther = 16,
};

#pragma pack(push, 1)
// A row asking the event and map screens for follow-up work.
struct TEventFollowUp {
    uint8_t RowKind = 0; // TFollowUpKind
    uint8_t Class = 0;   // TFollowUpClass
    uint8_t Unused2[2] = {};
    int32_t Value = 0;
};
#pragma pack(pop)
static_assert(sizeof(TEventFollowUp) == 8);

struct TEventUnitChange {
    int32_t UnitType = 0;
    int32_t Sign = 0; // +1 gained, -1 lost
};
struct TEventItemChange {
    int32_t Item = 0;
    int32_t Count = 0;
    int32_t Sign = 0;
};
// What the hero's army gained and lost by the last RunEventAction.
struct TEventResultLists {
    std::vector<TEventUnitChange> UnitChanges;
    std::vector<TEventItemChange> ItemChanges;
    int32_t GoldChange = 0;
};

extern TEventResultLists EventResultLists;
extern std::vector<TEventFollowUp> EventFollowUps;
// Journal results run since the journal last looked (it resets the counter).
extern int32_t StoryJournalChanges;
// The 7 x 7 block around a cell, ring by ring: (column offset, row offset).
extern const int8_t NearCellOffsets[49][2];

// Carries out the results of choice `choice` (0-based) of the event.
void RunEventAction(int32_t event, int32_t choice);
void AddEventFollowUp(uint8_t rowKind, uint8_t rowClass, int32_t value);
// Wounds += delta kept within 0..WoundLimit, then the unit's hits follow.
void ChangeUnitWounds(int32_t army, int32_t slot, int32_t delta);
// The chance of the next unit in the random wound selection after a unit was (or was not) wounded.
int32_t NextWoundChance(int32_t chance, bool wounded);
// The event result rows and follow-ups emptied.
void ClearEventResultRows();
// The actions' state back to its start: the result rows and follow-ups, the journal change count and the
// list of armies an action changed.
void ResetStoryActions();

// Every global of the engine back to its start value.
void ResetStoryEvents();
