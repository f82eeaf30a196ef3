// Helpers shared by the files of the battle AI's decision: who is an enemy of whom, unit lookups on the
// field, the reach of a unit and the rounds a unit lasts.
#pragma once

#include "game/battle/battle_field.h"
#include "game/battle/battle_state.h"
#include "game/battle/battle_unit.h"
#include "game/battle/unit_queries.h"

#include <cstdint>

namespace aidecide {

using B = TBonusType;

inline bool Holds(const TBattleState& s, int32_t army, int32_t slot, B bonus) {
    return UnitHasBonus(s, army, slot, Ord(bonus));
}
inline bool IsInsane(const TBattleState& s, int32_t army, int32_t slot) {
    return Holds(s, army, slot, B::eInsanity);
}
inline bool IsLiving(const TBattleState& s, int32_t army, int32_t slot) {
    const TPersonage& u = s.Unit(army, slot);
    return u.Index != 0 && u.CurHits > 0;
}
inline int32_t UnitCountOf(const TBattleState& s, int32_t army) {
    int32_t n = s.Army(army).UnitCount;
    return n < 0 ? 0 : n > BattleSlotCount ? BattleSlotCount : n;
}
// An enemy of the actor: a unit of the other army, or for an actor under eInsanity one of its own army
// other than itself.
inline bool IsEnemyOf(const TBattleState& s, int32_t actorArmy, int32_t actorSlot, int32_t army,
                      int32_t slot) {
    if (IsInsane(s, actorArmy, actorSlot))
        return army == actorArmy && slot != actorSlot;
    return army != actorArmy;
}
// The friendly army of the actor: its own, or the other one under eInsanity.
inline int32_t FriendlyArmy(const TBattleState& s, int32_t army, int32_t slot) {
    return IsInsane(s, army, slot) ? OtherSide(army) : army;
}
// Calls f(army, slot) for every living unit, army 1 then 2, slots ascending.
template <class F> void ForEachLiving(const TBattleState& s, F&& f) {
    for (int32_t army = 1; army <= 2; ++army)
        for (int32_t slot = 1; slot <= UnitCountOf(s, army); ++slot)
            if (IsLiving(s, army, slot))
                f(army, slot);
}
// The unit on the cell from Field: true with its army and slot.
inline bool UnitOnCell(const TBattleState& s, const TCellPos& cell, int32_t& army, int32_t& slot) {
    if (cell.Y <= 0 || !IsCellOnField(cell.X, cell.Y))
        return false;
    int32_t v = GetIntMapCell(s.Field, cell);
    if (v == 0 || v > BattleSlotCount || v < -BattleSlotCount)
        return false;
    army = v > 0 ? 1 : 2;
    slot = v > 0 ? v : -v;
    return true;
}
// 18 directions for a unit holding bPike, else 6.
inline int32_t ReachDirections(const TPersonage& u) {
    return HasBonus(u, B::bPike) ? 18 : 6;
}
// Extra rounds a unit of health h lasts against blows of d, before the cap of 8 (8 when d <= 0).
inline int32_t RoundsUncapped(int32_t h, int32_t d) {
    if (d <= 0)
        return 8;
    long double v = static_cast<long double>(h) / static_cast<long double>(d) - 0.000001L;
    if (v < 0)
        return 0;
    return v > 1e9L ? 1000000000 : static_cast<int32_t>(v);
}
inline int32_t Rounds(int32_t h, int32_t d) {
    int32_t n = RoundsUncapped(h, d);
    return n > 8 ? 8 : n;
}

} // namespace aidecide
