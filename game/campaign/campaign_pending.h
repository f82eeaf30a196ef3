// Campaign operations that the set-up and the clock call and that the Parts of army movement, target
// choice, encounters, buildings and the economy own. Until those land, they are declared here with empty
// bodies (campaign_pending.cpp), except the few whose least behaviour the set-up relies on.
#pragma once

#include "engine/text.h"

#include <cstdint>

// Encounters and captures.
void ApplyBuildingInfluence();
// AssaultParameters (the record the battle reads) back to no assault: attackers -12345, values 0.
void ResetAssaultParameters();
// Target choice.
void MarkRelationsChanged(int32_t army);
// Runs the waiting replanning requests within their ration.
void ScheduleReplanning();
void PlanArmyRoute(int32_t army);
// Army activity and movement.
bool AI_Army_Active(int32_t army);
// SpeedFloat := Speed / 10,000.
void UpdateArmySpeed(int32_t army);
// LivingCount, FitCount and Strength of the living units.
void UpdateArmySummary(int32_t army);
void RestartArmyPath(int32_t army, bool advance);
void MoveArmy(int32_t army, int64_t delta);
// Encounters: what the army ran into (0 nothing); fills EncounterQueue.
int32_t CheckArmyArrival(int32_t army);
// Path grid and point states: a point's state applied to the objects and cells within its radius.
void ApplyPointState(int32_t point);

// Story-event actions: the rows of results and follow-ups of the last action emptied.
void ClearEventResultRows();

// Notices of captured buildings for the map screen (army movement).
extern TIntArray CaptureNotices;
// A result of kind 12 forces the next selected event (story events).
extern bool ForcedEventPending;
extern int32_t ForcedEvent;
