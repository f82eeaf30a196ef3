// Recording fakes of the unit rules that the battle calls (RecalcUnit, UpdateUnitValue,
// FindUsableItemOfKind) while those are not built, and a stand-in for the campaign's AssaultParameters.
// The fake definitions are weak: a real definition linked into the same program takes their place.
#pragma once

#include "game/core/personage.h"

#include <cstdint>
#include <functional>
#include <vector>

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

struct TUnitRulesFake {
    std::vector<TRecalcCall> RecalcCalls;
    std::vector<TUpdateValueCall> UpdateValueCalls;
    std::vector<uint8_t> FindItemKinds;
    // What FindUsableItemOfKind returns.
    int32_t UsableItem = 0;
    // Run by the fake RecalcUnit after it recorded the call (a test can rebuild the unit's values here).
    std::function<void(TPersonage&, uint8_t mode)> OnRecalc;
};

// The one fake; reset by ResetUnitRulesFake.
TUnitRulesFake& UnitRulesFake();
void ResetUnitRulesFake();

} // namespace fakes
