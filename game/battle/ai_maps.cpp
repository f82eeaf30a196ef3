// Distance and approach maps, the strike predicates, the turn-order key and moves towards a cell.
#include "game/battle/ai_maps.h"

#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/unit_queries.h"

namespace {

using hexfield::CellCount;

// The index goes straight into the array, so callers make sure that the column and row lie in the
// grid first.
int32_t& At(TIntCellMap& map, int32_t x, int32_t y) {
    return map[static_cast<size_t>(hexfield::CellIndex(x, y))];
}

int32_t At(const TIntCellMap& map, int32_t x, int32_t y) {
    return map[static_cast<size_t>(hexfield::CellIndex(x, y))];
}

int32_t At(const TIntCellMap& map, const TCellPos& c) {
    return At(map, c.X, c.Y);
}

// A slot with Index 0 counts as empty whatever its hits say, so both tests are needed before a
// unit may block a cell or be a target.
bool IsLiving(const TPersonage& u) {
    return u.Index != 0 && u.CurHits > 0;
}

// Directions a unit strikes in: 18 with a pike, else 6.
int32_t ReachDirections(const TPersonage& u) {
    return HasBonus(u, TBonusType::bPike) ? 18 : 6;
}

// Column-major visit of the grid.
template <class F> void ForEachGridCell(F f) {
    for (int32_t x = hexfield::MinColumn; x <= hexfield::MaxColumn; ++x)
        for (int32_t y = hexfield::MinRow; y <= hexfield::MaxRow; ++y)
            f(x, y);
}

// Whether a unit hostile to the mover stands within its reach of the cell.
bool HostileWithinReach(const TBattleState& state, int32_t army, int32_t slot, int32_t reach, int32_t x,
                        int32_t y) {
    // Directions that lead to no cell are skipped, so a cell at the edge of the field simply has
    // fewer places to look at.
    for (int32_t d = 1; d <= reach; ++d) {
        TCellPos c;
        if (GetCellInDirectionXY(state, x, y, d, c) &&
            IsHostileCell(state, army, slot, acNone, relHostile, c))
            return true;
    }
    return false;
}

} // namespace

void BuildDistanceMap(const TBattleState& state, int32_t army, int32_t slot, TIntCellMap& map,
                      const TCellPos& goal, const TCellPos& origin) {
    // Every grid position is rewritten here, so the map may come in uninitialised.
    ForEachGridCell([&](int32_t x, int32_t y) { At(map, x, y) = IsCellOnField(x, y) ? dmFree : dmOffField; });
    for (int32_t side = 1; side <= 2; ++side) {
        const TBattleArmy& a = state.Army(side);
        for (int32_t s = 1; s <= a.UnitCount && s <= BattleSlotCount; ++s) {
            const TPersonage& u = a.Unit(s);
            TCellPos c = UnitCell(u);
            // The field test must come before the write, because At does not check its arguments.
            // Dead units leave their cells free to walk through.
            if (IsLiving(u) && IsCellOnField(c.X, c.Y))
                At(map, c.X, c.Y) = dmOccupied;
        }
    }
    // With army 0 there is no unit to start from. The start cell gets 0 even if a unit stands
    // there, and a start off the field leaves the map without any step count.
    if (army == 0) {
        if (IsCellOnField(origin.X, origin.Y))
            At(map, origin.X, origin.Y) = 0;
    } else {
        // This comes before the unit's own cell is set to 0. In the other order an origin equal to
        // the own cell would wipe out the start of the fill.
        if (origin.Y > 0 && IsCellOnField(origin.X, origin.Y))
            At(map, origin.X, origin.Y) = dmFree;
        TCellPos own = UnitCell(state.Unit(army, slot));
        if (IsCellOnField(own.X, own.Y))
            At(map, own.X, own.Y) = 0;
    }
    // Pass i spreads from the cells holding i and writes i + 1, so cells written in this pass wait
    // for the next one. The neighbours of the start get 1 in pass 0, their free neighbours get 2
    // in pass 1. The bound keeps step counts from growing into the special values.
    for (int32_t i = 0; i < dmNoApproach; ++i) {
        bool reached = false;
        TCellPos last;
        ForEachGridCell([&](int32_t x, int32_t y) {
            if (At(map, x, y) != i)
                return;
            for (int32_t d = 1; d <= 6; ++d) {
                TCellPos n;
                // Only cells still at 777 are written. Occupied and off-field cells therefore
                // block the way, and the first count a cell gets, which is its smallest, stands.
                if (GetCellInDirectionXY(state, x, y, d, n) && At(map, n) == dmFree) {
                    At(map, n.X, n.Y) = i + 1;
                    reached = true;
                    last = n;
                }
            }
        });
        // Counts already written do not change later, so running on past the goal only adds cells
        // farther away. A pass that writes nothing ends the fill.
        if (!reached || (goal.Y > 0 && SameCell(last, goal)))
            break;
    }
}

// Row 0 in both cells switches off the early stop and the freeing of an origin cell, so the fill
// covers all that the unit can walk to.
void BuildReachMap(const TBattleState& state, int32_t army, int32_t slot, TIntCellMap& map) {
    BuildDistanceMap(state, army, slot, map, TCellPos{0, 0}, TCellPos{0, 0});
}

// The given cell counts as free even if a unit holds it. ChooseRetreat passes its unit's own cell,
// to see where enemies could go once that unit has stepped away.
void BuildDistanceMapThrough(const TBattleState& state, int32_t army, int32_t slot, TIntCellMap& map,
                             const TCellPos& cell) {
    BuildDistanceMap(state, army, slot, map, TCellPos{0, 0}, cell);
}

void TrimDeadEnds(const TBattleState& state, TIntCellMap& map) {
    // The limit is read once, before anything is reset. Levels must rise from 1: when a 2 is reset
    // to 777, a 3 that leaned on it alone loses its support in the next round. The cell holding 0
    // is not tested and must be present, or all the 1s fall and the rest follow.
    int32_t m = MaxReach(state, map);
    for (int32_t k = 1; k <= m; ++k)
        ForEachGridCell([&](int32_t x, int32_t y) {
            if (At(map, x, y) != k)
                return;
            for (int32_t d = 1; d <= 6; ++d) {
                TCellPos n;
                if (GetCellInDirectionXY(state, x, y, d, n) && At(map, n) == k - 1)
                    return;
            }
            At(map, x, y) = dmFree;
        });
}

// The map must already hold this unit's step counts. It is both input and output: the answer is
// read from it first, then it may be cut down to match.
int32_t ApproachMapExcluding(const TBattleState& state, int32_t army, int32_t slot, bool forceCut,
                             const TCellPos& excluded, TIntCellMap& map) {
    const TPersonage& mover = state.Unit(army, slot);
    int32_t reach = ReachDirections(mover);
    int32_t targetSide = HasBonus(mover, TBonusType::eInsanity) ? army : OtherSide(army);
    // 666 serves as infinity here. It lies below 777, 888 and 999, so a free, occupied or
    // off-field cell cannot pass the comparison below and become the answer.
    int32_t result = dmNoApproach;
    const TBattleArmy& targets = state.Army(targetSide);
    for (int32_t s = 1; s <= targets.UnitCount && s <= BattleSlotCount; ++s) {
        const TPersonage& t = targets.Unit(s);
        TCellPos c = UnitCell(t);
        // Under eInsanity the targets are the mover's own army, so the mover has to be skipped or
        // the cells around itself would count as striking positions.
        if (!IsLiving(t) || (targetSide == army && s == slot) || (excluded.Y > 0 && SameCell(c, excluded)))
            continue;
        // The search runs outwards from the target: each cell found is one where the mover could
        // stand to strike it. A count of 0 means that it can strike without moving.
        for (int32_t d = 1; d <= reach; ++d) {
            TCellPos n;
            if (!GetCellInDirection(state, c, d, n))
                continue;
            int32_t v = At(map, n);
            if (v >= 0 && v < result)
                result = v;
        }
    }
    // A unit that is not acMelee keeps its map whole unless the caller forces the cut; the
    // returned count is the same either way.
    if (forceCut || mover.MainAction == acMelee) {
        ForEachGridCell([&](int32_t x, int32_t y) {
            int32_t v = At(map, x, y);
            // With result 3, cells at 4 and 5 go back to 777 while 888 and 999 stay. With result
            // 666 no step count is larger, so nothing is reset here.
            if (v < dmFree && v > result)
                At(map, x, y) = dmFree;
        });
        // HostileWithinReach has no way to leave a unit out, so the cells of the last step are
        // checked against it only when no cell is excluded.
        if (excluded.Y <= 0)
            ForEachGridCell([&](int32_t x, int32_t y) {
                if (At(map, x, y) == result && !HostileWithinReach(state, army, slot, reach, x, y))
                    At(map, x, y) = dmFree;
            });
        TrimDeadEnds(state, map);
    }
    return result;
}

int32_t ApproachMap(const TBattleState& state, int32_t army, int32_t slot, bool forceCut, TIntCellMap& map) {
    return ApproachMapExcluding(state, army, slot, forceCut, TCellPos{0, 0}, map);
}

// 0 also comes back when the map holds just the start cell, which ChooseRetreat takes as having
// nowhere to go.
int32_t MaxReach(const TBattleState&, const TIntCellMap& map) {
    int32_t best = 0;
    for (int32_t v : map)
        if (v < dmFree && v > best)
            best = v;
    return best;
}

void FindMaxCell(const TBattleState&, const TIntCellMap& map, TCellPos& cell) {
    cell = TCellPos{0, 0};
    int32_t best = 0;
    ForEachGridCell([&](int32_t x, int32_t y) {
        int32_t v = At(map, x, y);
        // Row 0 doubles as "nothing found yet", which works because grid rows start at 1. Values
        // of 777 and above are not filtered out here.
        if (v > 0 && (cell.Y == 0 || v > best)) {
            best = v;
            cell = TCellPos{x, y};
        }
    });
}

// Zero marks a cell as no candidate, so a caller whose real values can be 0 has to shift them up
// first, as ChooseRetreat does by adding 1.
void FindMinCell(const TBattleState&, const TIntCellMap& map, TCellPos& cell) {
    cell = TCellPos{0, 0};
    int32_t best = 0;
    ForEachGridCell([&](int32_t x, int32_t y) {
        int32_t v = At(map, x, y);
        if (v > 0 && (cell.Y == 0 || v < best)) {
            best = v;
            cell = TCellPos{x, y};
        }
    });
}

// The unit is judged as if it stood on the given cell, so places it has not moved to can be tried.
// Whether anyone stands on the target cell is not checked.
bool CanStrikeFrom(const TBattleState& state, int32_t army, int32_t slot, const TCellPos& from,
                   const TCellPos& target) {
    const TPersonage& u = state.Unit(army, slot);
    if (u.CurHits <= 0)
        return false;
    int32_t distance = HexDistance(from, target);
    switch (u.MainAction) {
    case acMelee:
        if (distance == 1)
            return true;
        // A distance of 2 is not enough by itself: the target must also be one of the cells that
        // directions 7 to 18 lead to.
        if (distance == 2 && HasBonus(u, TBonusType::bPike))
            for (int32_t d = 7; d <= 18; ++d) {
                TCellPos c;
                if (GetCellInDirection(state, from, d, c) && SameCell(c, target))
                    return true;
            }
        return false;
    case acShoot:
        // A target next to the shooter is accepted before the neighbours are looked at. For a
        // farther one, a single hostile unit beside the shooter rules the shot out.
        if (distance <= 1)
            return true;
        for (int32_t d = 1; d <= 6; ++d) {
            TCellPos c;
            if (GetCellInDirection(state, from, d, c) && CellHasUnitOf(state, army, c, acNone, relHostile))
                return false;
        }
        return true;
    case acAbilityCell:
        return true;
    default:
        return false;
    }
}

bool CanAttackCell(const TBattleState& state, int32_t army, int32_t slot, const TCellPos& cell) {
    return CanStrikeFrom(state, army, slot, UnitCell(state.Unit(army, slot)), cell);
}

bool CanAttackUnit(const TBattleState& state, int32_t army, int32_t slot, int32_t targetArmy,
                   int32_t targetSlot) {
    const TPersonage& t = state.Unit(targetArmy, targetSlot);
    // A dead target and the unit itself are refused; the side of the target is not compared, so a
    // unit of the own army can pass.
    if (t.CurHits < 1 || (targetArmy == army && targetSlot == slot))
        return false;
    return CanStrikeFrom(state, army, slot, UnitCell(state.Unit(army, slot)), UnitCell(t));
}

void UpdateEngaged(TBattleState& state, int32_t army, int32_t slot) {
    TPersonage& u = state.Unit(army, slot);
    // Asking on behalf of the other army turns the unit's own army into the hostile side.
    int32_t asked = HasBonus(u, TBonusType::eInsanity) ? OtherSide(army) : army;
    TCellPos own = UnitCell(u);
    u.Engaged = 0;
    for (int32_t d = 1; d <= 6; ++d) {
        TCellPos c;
        if (GetCellInDirection(state, own, d, c) && CellHasUnitOf(state, asked, c, acNone, relHostile)) {
            u.Engaged = 1;
            return;
        }
    }
}

int32_t ActorOrderScore(const TBattleState& state, int32_t army, int32_t slot) {
    // With Initiative 5, slot 2 and army 1 this gives 150 - 4 - 1 + 32 = 177, or 3177 if the unit
    // has not waited. At equal Initiative the lower slot scores higher, and for the same slot army
    // 1 beats army 2 by one point.
    int32_t score = GetUnitParam(state, army, slot, prInitiative) * 30 - 2 * slot - army + 32;
    if (state.Unit(army, slot).Waited == 0)
        score += 3000;
    return score;
}

bool BuildActionForCell(const TBattleState& state, const TIntCellMap& reachMap, const TCellPos& cell,
                        TBattleAction& action) {
    if (cell.Y <= 0)
        return true;
    // This guards the map lookups below, which take the cell's coordinates unchecked.
    if (!IsCellOnField(cell.X, cell.Y))
        return false;
    const TPersonage& actor = state.Unit(action.Army, action.Unit);
    bool onCell = SameCell(UnitCell(actor), cell);
    TCellPos step = cell;
    if (!onCell) {
        int32_t v = At(reachMap, cell);
        bool reached = v >= 1 && v < dmFree;
        // A cell at 777 is still accepted when a neighbour has a step count, as happens after an
        // approach map was cut. An occupied cell at 888 gets no such second chance.
        if (v == dmFree)
            for (int32_t d = 1; d <= 6 && !reached; ++d) {
                TCellPos n;
                reached =
                    GetCellInDirection(state, cell, d, n) && At(reachMap, n) >= 0 && At(reachMap, n) < dmFree;
            }
        if (!reached)
            return false;
        // Walking back from the goal to a count of 1 finds the first cell to enter: 3, then 2,
        // then 1. A levitating unit skips this and keeps the goal itself as its step.
        if (!UnitHasBonus(state, action.Army, action.Unit, Ord(TBonusType::bLevitation)))
            while (At(reachMap, step) > 1) {
                int32_t here = At(reachMap, step);
                TCellPos noted{0, 0};
                for (int32_t d = 1; d <= 6; ++d) {
                    TCellPos n;
                    // Any lower neighbour will do and the last direction found wins. Since the
                    // value strictly falls each time, the walk must end.
                    if (GetCellInDirection(state, step, d, n) && At(reachMap, n) < here)
                        noted = n;
                }
                if (noted.Y == 0)
                    return false;
                step = noted;
            }
    }
    const TUnitBattleRecord& order = state.Record(action.Army, action.Unit);
    if (order.OrderTarget != 0) {
        // The sign tells the side: 3 means unit 3 of the actor's own army, -3 means unit 3 of the
        // other army. 0 leaves the target fields as they were.
        action.TargetArmy = order.OrderTarget > 0 ? action.Army : OtherSide(action.Army);
        action.TargetUnit = order.OrderTarget > 0 ? order.OrderTarget : -order.OrderTarget;
        action.Ability = order.OrderAbility;
    }
    // A click on the unit's own cell takes over the ordered target but sets neither cells nor a
    // move code.
    if (onCell)
        return true;
    // Destination is where the walk ends, TargetCell the cell to enter now. They coincide for a
    // single step or a levitating unit, which gives acMove.
    action.Destination = cell;
    action.TargetCell = step;
    action.Code = SameCell(step, cell) ? acMove : acMoveStep;
    return true;
}
