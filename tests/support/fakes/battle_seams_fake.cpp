// Weak definitions of the ghost types and of UpdateEngaged (with its rule, so tests see the flag).
#include "tests/support/fakes/battle_seams_fake.h"

#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/campaign_seam.h"
#include "game/battle/engaged_seam.h"

#include <algorithm>
#include <iterator>

namespace {

int32_t engagedCalls = 0;

} // namespace

__attribute__((weak)) std::array<int32_t, 8> SummonGhostIndex{};

__attribute__((weak)) void UpdateEngaged(TBattleState& state, int32_t army, int32_t slot) {
    ++engagedCalls;
    TPersonage& u = state.Unit(army, slot);
    u.Engaged = 0;
    int32_t asked = HasBonus(u, TBonusType::eInsanity) ? OtherSide(army) : army;
    TCellPos here = UnitCell(u);
    for (int32_t d = 1; d <= 6; ++d) {
        TCellPos c;
        if (GetCellInDirection(state, here, d, c) && CellHasUnitOf(state, asked, c, 0, relHostile))
            u.Engaged = 1;
    }
}

namespace fakes {

void ResetBattleSeamsFake() {
    SummonGhostIndex.fill(0);
    engagedCalls = 0;
}

int32_t UpdateEngagedCalls() {
    return engagedCalls;
}

} // namespace fakes
