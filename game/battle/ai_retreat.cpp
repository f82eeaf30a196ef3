// ChooseRetreat: a step back out of a fight, into the cell behind or beside the unit where the enemies
// would hurt it least.
#include "game/battle/ai_decision.h"
#include "game/battle/ai_decision_work.h"
#include "game/battle/ai_maps.h"
#include "game/battle/combat_resolution.h"

namespace {

using namespace aidecide;

// The order must match that of the map array, since the loops below pair t[i] with this cell. With
// 6 rows, index 8 is column -3 + 1 = -2 and row 1 + 2 = 3.
TCellPos CellOf(int32_t i) {
    return TCellPos{hexfield::MinColumn + i / hexfield::Rows, hexfield::MinRow + i % hexfield::Rows};
}

// Step 1: the reach map cut to the free cells not next to an enemy and not ahead of the unit.
void BuildRetreatMap(const TBattleState& s, int32_t army, int32_t slot, TIntCellMap& t) {
    // In this map 777 means "not allowed". Cells beside an enemy are set to it, but occupied and
    // off-field values are left alone.
    ForEachLiving(s, [&](int32_t a, int32_t sl) {
        if (a == army)
            return;
        TCellPos vc = UnitCell(s.Unit(a, sl));
        for (int32_t dir = 1; dir <= 6; ++dir) {
            TCellPos c;
            if (GetCellInDirection(s, vc, dir, c) && GetIntMapCell(t, c) < dmFree)
                SetIntMapCell(t, c, dmFree);
        }
    });
    TCellPos own = UnitCell(s.Unit(army, slot));
    // A unit next to an enemy has just lost its own 0 to the loop above. It has to be restored
    // before the trim, which needs a start cell to hold on to.
    SetIntMapCell(t, own, 0);
    TrimDeadEnds(s, t);
    // Occupied and off-field cells keep their values, so no held cell ever reads as free.
    for (int32_t i = 0; i < hexfield::CellCount; ++i) {
        TCellPos c = CellOf(i);
        // Army 1 has the higher columns ahead of it, the other army the lower ones. Cells in the
        // unit's own column count as beside it and stay allowed.
        bool ahead = army == 1 ? c.X > own.X : c.X < own.X;
        if (ahead && IsCellOnField(c.X, c.Y) && t[i] < dmFree)
            t[i] = dmFree;
    }
}

// The test is a plain function pointer, so a lambda passed here cannot capture anything and gets
// all it needs through its arguments.
bool NeighbourEnemy(const TBattleState& s, int32_t army, int32_t slot,
                    bool (*test)(const TBattleState&, int32_t, int32_t)) {
    TCellPos own = UnitCell(s.Unit(army, slot));
    for (int32_t dir = 1; dir <= 6; ++dir) {
        TCellPos c;
        int32_t a = 0;
        int32_t sl = 0;
        if (GetCellInDirection(s, own, dir, c) && UnitOnCell(s, c, a, sl) && a != army &&
            IsLiving(s, a, sl) && test(s, a, sl))
            return true;
    }
    return false;
}

} // namespace

// The reach map must be filled for this unit beforehand. It is cut down in place once the first
// checks pass, and the caller gets it back that way even if no retreat follows.
void ChooseRetreat(TBattleState& state, TBattleAction& action, TIntCellMap& reachMap) {
    int32_t army = action.Army;
    int32_t slot = action.Unit;
    TPersonage& u = state.Unit(army, slot);
    // Engaged is refreshed before the test below reads it, as neighbours may have changed since it
    // was last set.
    if (u.MovedThisTurn == 0)
        UpdateEngaged(state, army, slot);
    if (state.Rules.UseRetreat == 0 || IsInsane(state, army, slot) || u.Engaged == 0 || u.MovedThisTurn != 0)
        return;
    for (B b : {B::ThePhantom, B::TheUndead, B::bUndead, B::bVampire})
        if (HasBonus(u, b))
            return;
    TIntCellMap& t = reachMap;
    BuildRetreatMap(state, army, slot, t);
    if (MaxReach(state, t) == 0)
        return;

    TIntCellMap danger{};
    int32_t meleeCount = 0;
    TCellPos own = UnitCell(u);
    ForEachLiving(state, [&](int32_t a, int32_t sl) {
        if (a == army || state.Unit(a, sl).MainAction != acMelee)
            return;
        ++meleeCount;
        TIntCellMap d;
        // The unit's own cell is treated as empty and as no target, because the question is what
        // each enemy could do after the unit has left it.
        BuildDistanceMapThrough(state, a, sl, d, own);
        int32_t reach = ApproachMapExcluding(state, a, sl, false, own, d);
        int32_t r = ComputeActionDamage(state, a, sl, army, slot, cdWithFlanks);
        // Each enemy gets its own marks, which are assigned and not added. An enemy able to strike
        // a cell from three places thus adds its damage once, while several enemies add up in the
        // danger map.
        TIntCellMap marks{};
        for (int32_t i = 0; i < hexfield::CellCount; ++i) {
            TCellPos x = CellOf(i);
            // Enemies are expected to stop at their nearest other target. If they can approach
            // none, reach is 666 and every cell they can walk to counts.
            if (!IsCellOnField(x.X, x.Y) || d[i] > reach)
                continue;
            if (t[i] < dmFree)
                marks[i] = r;
            for (int32_t dir = 1; dir <= 6; ++dir) {
                TCellPos n;
                if (GetCellInDirection(state, x, dir, n) && GetIntMapCell(t, n) < dmFree)
                    SetIntMapCell(marks, n, r);
            }
        }
        for (int32_t i = 0; i < hexfield::CellCount; ++i)
            danger[i] += marks[i];
    });
    ForEachLiving(state, [&](int32_t a, int32_t sl) {
        if (a == army || state.Unit(a, sl).MainAction != acShoot)
            return;
        // A shooter needs no way to the cell, so its damage is worked out for each allowed cell as
        // if the unit had moved there.
        for (int32_t i = 0; i < hexfield::CellCount; ++i)
            if (t[i] < dmFree && IsCellOnField(CellOf(i).X, CellOf(i).Y))
                danger[i] += ComputeActionDamage(state, a, sl, army, slot, cdTargetMoved, CellOf(i), own);
    });
    for (int32_t i = 0; i < hexfield::CellCount; ++i)
        danger[i] = t[i] < 2 ? danger[i] + 1 : 0;

    TCellPos cell;
    FindMinCell(state, danger, cell);
    if (cell.Y <= 0)
        return;
    // This is set for player-controlled armies as well; only the decision to retreat is left to
    // the code below. Equal danger, which includes the own cell being the best, means staying.
    action.RetreatCell = cell;
    if (state.Army(army).PlayerControlled != 0 || GetIntMapCell(danger, own) == GetIntMapCell(danger, cell))
        return;
    const TUnitEvaluation& e = u.CurrentEvaluation;
    int32_t health = GetUnitHealth(state, army, slot);
    bool retreat = false;
    switch (u.MainAction) {
    case acMelee:
        // A danger of exactly 1 means that no damage is expected there. More than two living enemy
        // melee units must also exist, anywhere on the field.
        if (e.ReachMeleeThreat > health && GetIntMapCell(danger, cell) == 1 && meleeCount > 2) {
            auto finishable = [](const TBattleState& s, int32_t a, int32_t sl) {
                return s.Unit(a, sl).MainAction == acMelee &&
                       GetUnitHealth(s, a, sl) < s.Unit(a, sl).CurrentEvaluation.ActorStrike;
            };
            // If a neighbouring melee enemy would fall to the unit's strike, the step back is
            // given up and the code becomes acNoAction.
            if (NeighbourEnemy(state, army, slot, finishable)) {
                action.Code = acNoAction;
                return;
            }
            retreat = true;
        }
        break;
    case acShoot:
        // One neighbour that the unit cannot hurt, or that would survive, is enough to leave.
        // Strike 6 and early threat 10 against health 20 give 16, so the shooter steps back.
        retreat = NeighbourEnemy(state, army, slot, [](const TBattleState& s, int32_t a, int32_t sl) {
            const TUnitEvaluation& r = s.Unit(a, sl).CurrentEvaluation;
            return r.ActorStrike == 0 || r.ActorStrike + r.EarlyThreat < GetUnitHealth(s, a, sl);
        });
        break;
    case acAbilityCell:
        // This unit steps back only while the early threat would not kill it.
        retreat = e.EarlyThreat < health;
        break;
    default:
        break;
    }
    // When no rule asks for a retreat, the action keeps the code it came with, though RetreatCell
    // is already set.
    if (retreat) {
        action.Code = acRetreat;
        action.TargetCell = cell;
    }
}
