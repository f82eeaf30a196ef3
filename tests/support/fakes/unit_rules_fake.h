// Recording fakes of the unit rules that the battle calls (RecalcUnit, UpdateUnitValue,
// FindUsableItemOfKind) and of the battle's stats recomputation (RecalcUnitStats), for the tests of the
// battle rules while those are not built. The fake definitions are weak: a real definition linked into
// the same program takes their place.
#pragma once

#include "game/core/personage.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TBattleState;

namespace fakes {

struct TRecalcCall {
    int32_t UnitId;
    uint8_t Mode;
    int32_t Kit;
};

struct TUpdateValueCall {
    int32_t UnitId;
    int32_t Event;
};

struct TStatsCall {
    int32_t Army;
    int32_t Unit;
    int32_t TrialSpell;
};

struct TUnitRulesFake {
    std::vector<TRecalcCall> RecalcCalls;
    std::vector<TUpdateValueCall> UpdateValueCalls;
    std::vector<uint8_t> FindItemKinds;
    std::vector<TStatsCall> StatsCalls;
    // What FindUsableItemOfKind returns.
    int32_t UsableItem = 0;
    // Run by the fake RecalcUnit after it recorded the call (a test can rebuild the unit's values here).
    std::function<void(TPersonage&, uint8_t mode)> OnRecalc;
};

// The one fake; reset by ResetUnitRulesFake.
TUnitRulesFake& UnitRulesFake();
void ResetUnitRulesFake();

} // namespace fakes
