// The pre-battle fire of an assault: the attackers take the walls' fire in proportion to the walls
// against their own blows, then their archers fire on the defenders with what they won.
#include "engine/records.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_start.h"
#include "game/battle/battle_unit.h"
#include "game/battle/unit_queries.h"

#include <algorithm>
#include <cstdlib>

namespace {

using B = TBonusType;

bool UntouchedByFire(const TPersonage& u) {
    return HasBonus(u, B::ThePhantom) || HasBonus(u, B::pLifesteal) || HasBonus(u, B::bInvincible);
}

// The reduction of a unit's share by the absolute column of its cell.
int64_t ColumnReduction(const TPersonage& u, const int64_t (&byColumn)[4]) {
    int32_t column = std::abs(UnitCell(u).X);
    return column >= 0 && column <= 3 ? byColumn[column] : 0;
}

// The share of a strength that falls on the unit in the slot of the side: the strength less the unit's
// protection and its column's reduction, at least the minimum damage.
int64_t FireShare(const TBattleState& state, int32_t side, int32_t slot, int64_t strength,
                  const int64_t (&byColumn)[4], int64_t minDamage) {
    const TPersonage& u = state.Unit(side, slot);
    const int64_t d = RoundToInt64(static_cast<long double>(strength) -
                                   GetUnitParam(state, side, slot, prProtect) - ColumnReduction(u, byColumn));
    return d < minDamage ? minDamage : d;
}

// Takes a share of d from the unit; the unit keeps at least the floor. A share of 0 changes nothing.
void TakeShare(TPersonage& u, int64_t d, int64_t floor) {
    if (d > 0) {
        int64_t health = int64_t{u.CurHits} - d;
        u.CurHits = SaturateToInt16(std::max(health, floor));
    }
    u.HealthAtStart = u.CurHits;
}

} // namespace

void ApplyAssaultFire(TBattleState& state, int32_t attacker) {
    TBattleArmy& a = state.Army(attacker);
    TBattleArmy& o = state.Army(OtherSide(attacker));
    if (a.AliveCount <= 0 || o.AliveCount <= 0)
        return;
    const int64_t minDamage = state.Rules.MinDamage;
    // No unit dies of the fire, whatever MinDamage says.
    const int64_t floor = std::max<int64_t>(minDamage, 1);
    const int64_t wall = state.Inputs.Assault.WallValue;
    const int64_t fire = state.Inputs.Assault.FireValue;

    int64_t m = 0;
    int64_t s = 0;
    for (int32_t k = 1; k <= a.AliveCount; ++k) {
        int32_t slot = a.LivingSlot(k);
        const TPersonage& u = a.Unit(slot);
        m += u.MainAction == acMelee ? GetUnitParam(state, attacker, slot, prAttackBlow) : minDamage;
        if (u.MainAction == acShoot)
            s += GetUnitParam(state, attacker, slot, prAttackShot);
    }
    // Walls against attackers without any blow count as nothing.
    int64_t x = m != 0 ? RoundToInt64((static_cast<long double>(wall) / m + 1.0L) * 10000.0L) : 10000;
    if (x < 10000)
        x = 10000;
    int64_t y = RoundToInt64(static_cast<long double>(fire) * x / a.AliveCount / 10000.0L);
    if (HasBonus(a.Unit(1), B::tSiegesMaster))
        y = TruncToInt64(static_cast<long double>(y) * (100 - int64_t{BV(B::tSiegesMaster)}) / 100);
    if (state.Inputs.Difficulty < 2)
        y = TruncToInt64(static_cast<long double>(y) * 80 / 100);

    static constexpr int64_t AttackerColumns[4] = {0, 5, 10, 15};
    int64_t p = 0;
    for (int32_t k = 1; k <= a.AliveCount; ++k) {
        int32_t slot = a.LivingSlot(k);
        TPersonage& u = a.Unit(slot);
        int64_t d = FireShare(state, attacker, slot, y, AttackerColumns, minDamage);
        if (UntouchedByFire(u))
            d = 0;
        if (d > 0 && u.CurHits <= d) {
            u.CurHits = SaturateToInt16(floor);
            u.HealthAtStart = u.CurHits;
            p = RoundToInt64(static_cast<long double>(p) + static_cast<long double>(minDamage) * x / d);
        } else {
            TakeShare(u, d, floor);
            p += x;
        }
    }
    if (s <= 0)
        return;
    p = RoundToInt64(static_cast<long double>(p) / a.AliveCount);
    int64_t z = RoundToInt64(static_cast<long double>(s) * p / o.AliveCount / 10000.0L);
    static constexpr int64_t DefenderColumns[4] = {0, 15, 20, 25};
    int32_t defender = OtherSide(attacker);
    for (int32_t k = 1; k <= o.AliveCount; ++k) {
        int32_t slot = o.LivingSlot(k);
        TPersonage& u = o.Unit(slot);
        int64_t d = FireShare(state, defender, slot, z, DefenderColumns, minDamage);
        if (UntouchedByFire(u) || (u.MainAction != acShoot && d == minDamage))
            d = 0;
        TakeShare(u, d, floor);
    }
}
