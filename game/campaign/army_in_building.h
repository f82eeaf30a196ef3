// A computer army inside a building that is not hostile to it: in one call it takes the stored gold of a
// building it owns, sells loot, buys equipment, pays for healing, trades weak units for strong ones with
// the garrison, hires units and may settle down for a stay.
#pragma once

#include <cstdint>

struct TPersonage;

// The living units of an army by plain attack: melee (4), ranged (13) and magic (16).
struct TAttackTally {
    int32_t C4 = 0, C13 = 0, C16 = 0;
    int32_t S4 = 0, S13 = 0, S16 = 0;
    int32_t Sum() const { return S4 + S13 + S16; }
};

// The seven steps for a computer army in its Building; nothing when Building is 0. A fault inside the
// steps is reported through the guarded block of the computer armies' decisions and the campaign goes on.
void AI_Army_MoveInBuilding(int32_t army);
// The steps without the guard.
void MoveInBuildingSteps(int32_t army);
TAttackTally MakeAttackTally(int32_t army);
// How much the army wants a unit from hire slot 1..9 of the building; 0 not at all.
int32_t ScoreHireSlot(int32_t army, int32_t building, int32_t slot, const TAttackTally& tally);
// The two records change places; each keeps its own battle cell.
void SwapUnits(TPersonage& a, TPersonage& b);
