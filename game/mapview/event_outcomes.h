// What a story event's actions ask of the screens: after every RunEventAction the follow-up rows it left
// (EventFollowUps, game/campaign/story_events.h) become presentation tasks, army updates and pending
// contacts; then the scenario's end is checked and, once reached, the campaign is left for the
// scenario-end, main-menu or transfer screen.
#pragma once

#include <cstdint>
#include <string>

// A row queued an army to meet the hero (recomputed by every call).
extern bool BattleQueued;
// The scenario's victory or defeat event has happened.
extern bool ScenarioEnded;
// The scenario that follows the ending reached; empty when the scenario simply ends.
extern std::string NextScenarioName;
// Set here, acted on and cleared by the building window.
extern bool CloseBuildingRequested;
extern bool HeroMustLeaveBuilding;

// Turns the follow-up rows into their effects, empties the list and checks the scenario's end.
void ProcessEventOutcomes();
// Whether the event a header reference (event number x 10) names has happened; a reference outside the
// scenario's events has not.
bool HeaderEventHappened(int32_t reference);

void ResetEventOutcomes();
