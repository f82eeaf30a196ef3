// The stand-in chooser of seeded battles.
#include "tests/support/stand_in_chooser.h"

#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battle/unit_queries.h"
#include "game/core/bonus_spells.h"
#include "game/core/hex_geometry.h"

#include <algorithm>

namespace {

// A slot with Index 0 does not count as a unit, whatever its hits.
bool Living(const TPersonage& u) {
    return u.Index != 0 && u.CurHits > 0;
}

// The unit on a cell as (side, slot); false when empty.
bool Occupant(const TBattleState& state, const TCellPos& cell, int32_t& side, int32_t& slot) {
    // The sign of the map value gives the side and its size the slot: 3 is side 1, slot 3, and -3
    // is side 2, slot 3. On an empty cell side and slot stay as they were.
    int32_t v = GetIntMapCell(state.Field, cell);
    if (v == 0)
        return false;
    side = v > 0 ? 1 : 2;
    slot = v > 0 ? v : -v;
    return true;
}

// Drinks only below half of the full hits: 49 of 100 does (98 < 100), 50 of 100 does not. Four
// used items are the limit.
bool DrinkPotion(const TPersonage& u, TBattleAction& action) {
    if (u.BeltCount <= 0 || u.UsedItemsCount >= 4 || u.CurHits * 2 >= u.FullHits)
        return false;
    action.Code = acItem;
    action.Item = 1;
    return true;
}

// Takes the first ability, in number order, that yields a target. MarkAbilityTargets writes the
// action codes into TargetMap, and the scan picks one cell: an enemy beats a wounded friend, and a
// friend beats a plain cell.
bool CastSpell(TBattleState& state, TBattleAction& action) {
    const TPersonage& u = state.Unit(action.Army, action.Unit);
    for (int32_t ability = 1; ability <= 7; ++ability) {
        if (u.SpellBook[ability - 1][0] <= 0 ||
            MarkAbilityTargets(state, action.Army, action.Unit, ability) == 0)
            continue;
        TCellPos best{0, 0};
        uint8_t code = 0;
        // The share of missing hits in percent must exceed this, so a friend at full hits is never
        // picked and a tie keeps the first one found. Missing 30 of 120 gives 25 and loses to 40
        // of 100.
        int32_t bestShare = 0;
        // The break below leaves only the row loop; the test on code here ends the column loop as
        // well.
        for (int32_t x = hexfield::MinColumn; x <= hexfield::MaxColumn && code != acAbilityEnemy; ++x)
            for (int32_t y = hexfield::MinRow; y <= hexfield::MaxRow; ++y) {
                uint8_t mark = GetByteMapCell(state.TargetMap, TCellPos{x, y});
                int32_t side = 0;
                int32_t slot = 0;
                if (mark == acAbilityCell && code == 0) {
                    best = {x, y};
                    code = acAbilityCell;
                } else if (mark == acAbilityEnemy) {
                    best = {x, y};
                    code = acAbilityEnemy;
                    break;
                } else if (mark == acAbilityFriend && Occupant(state, TCellPos{x, y}, side, slot)) {
                    const TPersonage& f = state.Unit(side, slot);
                    int32_t missing = f.FullHits > 0 ? (f.FullHits - f.CurHits) * 100 / f.FullHits : 0;
                    if (missing > bestShare) {
                        bestShare = missing;
                        best = {x, y};
                        code = acAbilityFriend;
                    }
                }
            }
        // The marks are working data: they are wiped before the next ability is tried and before
        // the function returns.
        state.TargetMap.fill(0);
        if (code == 0)
            continue;
        action.Code = code;
        action.Ability = ability;
        action.TargetCell = best;
        int32_t side = 0;
        int32_t slot = 0;
        // A spell on a plain cell has no target unit, so TargetArmy and TargetUnit are left alone.
        if (code != acAbilityCell && Occupant(state, best, side, slot)) {
            action.TargetArmy = side;
            action.TargetUnit = slot;
        }
        return true;
    }
    state.TargetMap.fill(0);
    return false;
}

bool Strike(const TBattleState& state, TBattleAction& action) {
    const TPersonage& u = state.Unit(action.Army, action.Unit);
    if (u.MainAction != acMelee && u.MainAction != acShoot)
        return false;
    int32_t other = OtherSide(action.Army);
    const TBattleArmy& enemies = state.Army(other);
    // The lowest slot that can be attacked wins, not the nearest or weakest. The cap keeps the
    // loop within the slots of an army.
    for (int32_t slot = 1; slot <= std::min(enemies.UnitCount, BattleSlotCount); ++slot) {
        const TPersonage& e = enemies.Unit(slot);
        if (!Living(e) || !CanAttackUnit(state, action.Army, action.Unit, other, slot))
            continue;
        action.Code = u.MainAction;
        action.TargetArmy = other;
        action.TargetUnit = slot;
        action.TargetCell = UnitCell(e);
        return true;
    }
    return false;
}

// The distance from the cell to the nearest living enemy.
int32_t EnemyDistance(const TBattleState& state, int32_t army, const TCellPos& cell) {
    // Stays the result when no enemy lives; no neighbour is then closer, so StepCloser gives up.
    int32_t best = 1000;
    const TBattleArmy& enemies = state.Army(OtherSide(army));
    for (int32_t slot = 1; slot <= std::min(enemies.UnitCount, BattleSlotCount); ++slot)
        if (Living(enemies.Unit(slot)))
            best = std::min(best, HexDistance(cell, UnitCell(enemies.Unit(slot))));
    return best;
}

bool StepCloser(const TBattleState& state, TBattleAction& action) {
    const TPersonage& u = state.Unit(action.Army, action.Unit);
    if (u.MovedThisTurn > 0)
        return false;
    TCellPos here = UnitCell(u);
    int32_t bestDistance = EnemyDistance(state, action.Army, here);
    TCellPos best{0, 0};
    for (int32_t d = 1; d <= 6; ++d) {
        TCellPos n;
        if (!GetCellInDirection(state, here, d, n) || GetIntMapCell(state.Field, n) != 0)
            continue;
        int32_t distance = EnemyDistance(state, action.Army, n);
        // Strictly closer only, so a unit never steps sideways, and a tie keeps the lowest
        // direction: from distance 4 with neighbours at 4, 3 and 3, the first 3 is taken.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = n;
        }
    }
    // Row 0 is the starting value and means that no free neighbour was closer.
    if (best.Y == 0)
        return false;
    action.Code = acMove;
    action.TargetCell = best;
    action.Destination = best;
    return true;
}

bool TakeStance(const TPersonage& u, TBattleAction& action) {
    if (u.StanceListCount <= 0 || u.ActiveStance != 0 || u.MovedThisTurn > 0)
        return false;
    action.Code = acStance;
    action.Stance = 1;
    return true;
}

} // namespace

// Expects Army and Unit to be filled in. The helpers write to the action only when they succeed,
// so a failed try leaves nothing behind for the next one. The result is true on every path, since
// passing is the last resort.
bool StandInChooseAction(TBattleState& state, TBattleAction& action) {
    const TPersonage& u = state.Unit(action.Army, action.Unit);
    if (DrinkPotion(u, action))
        return true;
    // When no spell finds a target, the unit goes on to the choices below.
    if (u.MainAction == 16 && CastSpell(state, action))
        return true;
    if (Strike(state, action) || StepCloser(state, action) || TakeStance(u, action))
        return true;
    action.Code = acPass;
    return true;
}
