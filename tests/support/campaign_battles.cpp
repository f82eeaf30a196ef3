// Campaign units with a sure battle outcome.
#include "tests/support/campaign_battles.h"

#include "game/battle/battle_unit.h"
#include "game/campaign/campaign_state.h"

#include <algorithm>
#include <cstring>

namespace {

// Clears the slot and builds the unit from nothing, then enters it in the army's formation. Slots
// count from 1, as do the pr constants, hence the - 1 at both.
TPersonage& Put(int32_t army, int32_t slot, int16_t hits, int16_t initiative, int16_t blow, int16_t defense,
                int16_t protect, uint16_t strength) {
    TPersonage& u = ArmyUnit(army, slot);
    std::memset(static_cast<void*>(&u), 0, sizeof(u));
    u.Index = 1;
    u.Level = 1;
    u.NextLevelExp = 100;
    u.Stat[prHits - 1] = hits;
    u.Stat[prInitiative - 1] = initiative;
    u.Stat[prAttackBlow - 1] = blow;
    u.Stat[prDefense - 1] = defense;
    u.Stat[prProtect - 1] = protect;
    u.Stat[prWill - 1] = 50;
    u.CurHits = hits;
    u.FullHits = hits;
    u.BattleHits = hits;
    u.WoundLimit = 10;
    u.MainAction = 4;
    u.Strength = strength;
    TMapArmy& m = MapArmy(army);
    // Taking the larger value lets slots be filled in any order or refilled: slot 3 and then slot
    // 1 leaves the count at 3. The living and fit counts follow and are never lowered.
    m.UnitCount = static_cast<uint8_t>(std::max<int32_t>(m.UnitCount, slot));
    m.LivingCount = std::max(m.LivingCount, m.UnitCount);
    m.FitCount = std::max(m.FitCount, m.UnitCount);
    m.Active = 1;
    m.Formation[slot - 1] = static_cast<uint8_t>(slot);
    return u;
}

} // namespace

TPersonage& PutChampion(int32_t army, int32_t slot) {
    // The blow of 200 meets a weakling's 3 hits and zero defense, and initiative 50 against 1 lets
    // the champion act first.
    return Put(army, slot, 500, 50, 200, 100, 100, 1000);
}

TPersonage& PutWeakling(int32_t army, int32_t slot) {
    // Rated as strong as a champion: the side is never weak enough beside it to flee or yield.
    return Put(army, slot, 3, 1, 1, 0, 0, 1000);
}

TPersonage& PutGuard(int32_t army, int32_t slot) {
    return Put(army, slot, 50, 10, 0, 100, 100, 100);
}
