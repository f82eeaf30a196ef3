// The records through which the rules engine tells the battle screen what happened: the step list of an
// action (TActionList) with the change each step made to one unit, the forecasts of an ability or an
// attack on one unit for the hints, and the comparison of a unit's values with its natural values.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>
#include <vector>

// One visual step of an action.
struct TActionStep {
    int32_t Side = 0;      // side (1, 2) of the unit the step shows
    int32_t Slot = 0;      // its slot
    int32_t OtherSide = 0; // the struck or striking unit, 0 none
    int32_t OtherSlot = 0;
    int32_t StartTime = 0; // set by the playback
    int32_t Duration = 0;  // set by the playback or the visual timeline
    uint8_t Kind = 0;      // the step code
    uint8_t SubKind = 0;   // a second code chained to the first, 0 none
    uint8_t Chained = 0;   // the playback's mark
    TUnitChange Change;    // what the step did to the unit shown
    int32_t Sequence = 0;  // StepSequence when appended, negated for the roles 1 and 3
    uint8_t MoveByte = 0;  // the actor's move step: the walk's length in cells
};

// The steps of one action in the order things happened. ExecuteAction empties it with clear(), so the
// list keeps its capacity from one action to the next.
using TActionList = std::vector<TActionStep>;

// Roles of AppendActionStep: a reaction, the actor's own step, a reaction opening a new group, an actor's
// step opening a new group.
enum : uint8_t {
    roleReaction = 0,
    roleActor = 1,
    roleNewReaction = 2,
    roleNewActor = 3,
};

// Appends one step unless kind is below 2. Roles 2 and 3 first add 2 to the state's StepSequence.
// Without the other unit and the change the byte is the step's MoveByte; otherwise it is its SubKind.
void AppendActionStep(TBattleState& state, uint8_t role, TActionList& list, uint8_t moveByte, uint8_t kind,
                      int32_t side, int32_t slot);
void AppendActionStep(TBattleState& state, uint8_t role, TActionList& list, uint8_t subKind, uint8_t kind,
                      int32_t side, int32_t slot, int32_t otherSide, int32_t otherSlot);
void AppendActionStep(TBattleState& state, uint8_t role, TActionList& list, uint8_t subKind, uint8_t kind,
                      int32_t side, int32_t slot, const TUnitChange& change);
void AppendActionStep(TBattleState& state, uint8_t role, TActionList& list, uint8_t subKind, uint8_t kind,
                      int32_t side, int32_t slot, int32_t otherSide, int32_t otherSlot,
                      const TUnitChange& change);

// What the caster's ability in the spell book place would do to the target; returns the change's PutOut.
// The target is left as the state's acting unit (the caller recomputes it afterwards).
uint8_t ForecastOnUnit(TBattleState& state, int32_t casterSide, int32_t casterSlot, TUnitChange& change,
                       int32_t abilitySlot, int32_t targetSlot, int32_t targetSide);
// What the attacker's attack from the cell would do to the target; returns the change's PutOut.
uint8_t ForecastOnCell(TBattleState& state, int32_t attackerSide, int32_t attackerSlot, TUnitChange& change,
                       const TCellPos& cell, int32_t targetSlot, int32_t targetSide);

// 1: the unit only gained against its natural values (parameters, blessings), 2: only lost, 3: both,
// 0: neither.
int32_t CompareStatBlocks(const TPersonage& unit);
