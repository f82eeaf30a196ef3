// Weak recording definitions of the unit rules that the battle calls and of the assault record.
#include "tests/support/fakes/unit_rules_fake.h"

#include "game/battle/campaign_seam.h"
#include "game/battle/unit_rules_seam.h"

namespace fakes {

// Built on the first call, so it is ready even when used during static initialisation.
TUnitRulesFake& UnitRulesFake() {
    static TUnitRulesFake fake;
    return fake;
}

void ResetUnitRulesFake() {
    // Also drops the OnRecalc hook and sets UsableItem back to 0, not just the recorded calls.
    UnitRulesFake() = TUnitRulesFake();
}

} // namespace fakes

__attribute__((weak)) void RecalcUnit(TPersonage& unit, uint8_t mode, int32_t kit, TItemList& displaced) {
    // Whatever the caller's list held is replaced by a single zero entry.
    displaced.assign(1, 0);
    fakes::TUnitRulesFake& fake = fakes::UnitRulesFake();
    fake.RecalcCalls.push_back({unit.id, mode, kit});
    // Runs after the recording, so the hook already finds its own call last in RecalcCalls.
    if (fake.OnRecalc)
        fake.OnRecalc(unit, mode);
}

__attribute__((weak)) void UpdateUnitValue(TPersonage& unit, int32_t event) {
    fakes::UnitRulesFake().UpdateValueCalls.push_back({unit.id, event});
}

__attribute__((weak)) int32_t FindUsableItemOfKind(const TPersonage&, uint8_t itemType) {
    fakes::UnitRulesFake().FindItemKinds.push_back(itemType);
    return fakes::UnitRulesFake().UsableItem;
}

__attribute__((weak)) TAssaultParameters AssaultParameters;
