// ChooseUnitAction: the start, the reach, standing orders, the evaluation and sub-deciders, and the
// encoding of the chosen action. The melee approach and the strike from where the actor stands are in
// ai_decision_strike.cpp.
#include "game/battle/ai_decision.h"

#include "game/battle/ai_decision_steps.h"
#include "game/battle/ai_decision_work.h"
#include "game/battle/ai_evaluation.h"
#include "game/battle/ai_maps.h"

namespace aidecide {

// One turn's decision is made by a chain of steps in which the first to produce an action ends the
// work. TDecision refers to the battle state and the action, so the steps write straight into
// them, and Run fixes the order: reach maps, standing order, evaluation, potion, stance, retreat,
// then approach, ability or strike. Later steps lean on earlier ones: Cut must be built before an
// order or a move uses it, and EncodeStrike reads its code from marks left in TargetMap. When no
// step yields a code, the unit waits or passes.
TDecision::TDecision(TBattleState& state, TBattleAction& action)
    : S(state), A(action), Army(action.Army), Slot(action.Unit) {}

TPersonage& TDecision::Actor() const {
    return S.Unit(Army, Slot);
}

bool TDecision::PlayerSide() const {
    return S.Army(Army).PlayerControlled != 0;
}

bool TDecision::Insane() const {
    return IsInsane(S, Army, Slot);
}

bool TDecision::Enemy(int32_t army, int32_t slot) const {
    return IsLiving(S, army, slot) && IsEnemyOf(S, Army, Slot, army, slot);
}

// NothingToDo follows from the code: on a pass it is 0 only for a caster with a ready ability, so
// a passing melee unit gets 1. Codes other than pass, stance and item leave the field as it was.
void TDecision::SetCode(uint8_t code) {
    A.Code = code;
    if (code == acPass) {
        const TPersonage& u = Actor();
        bool ready = false;
        if (u.MainAction == acAbilityCell)
            for (uint8_t r : u.AbilityReady)
                ready = ready || r != 0;
        A.NothingToDo = ready ? 0 : 1;
    } else if (code == acStance || code == acItem) {
        A.NothingToDo = 0;
    }
}

void TDecision::SuggestUnlessOrdered() {
    if (PlayerSide() && S.Record(Army, Slot).OrderTarget == 0 && !Insane())
        A.Suggested = 1;
}

// The first call in a round gives a wait and, once Waited is set, a pass. The target fields are
// emptied so that no half-chosen strike travels with the code.
void TDecision::WaitOrPass(bool clearStance) {
    SetCode(Actor().Waited != 0 ? acPass : acWait);
    A.TargetArmy = 0;
    A.TargetUnit = 0;
    A.TargetCell = TCellPos{};
    if (clearStance)
        Actor().ActiveStance = 0;
}

// The chosen cell must already be marked in TargetMap, because the mark itself is the code. A cell
// without a unit keeps the old target fields, and a mark of acNone sends Run on to WaitOrPass.
void TDecision::EncodeStrike() {
    int32_t army = 0;
    int32_t slot = 0;
    if (UnitOnCell(S, A.TargetCell, army, slot)) {
        A.TargetArmy = army;
        A.TargetUnit = slot;
    }
    SetCode(GetByteMapCell(S.TargetMap, A.TargetCell));
    SuggestUnlessOrdered();
}

namespace {

void ClearOrder(TUnitBattleRecord& r) {
    r.OrderCode = acNone;
    r.OrderAbility = 0;
    r.OrderStance = 0;
    r.OrderItem = 0;
    r.OrderTarget = 0;
    r.OrderCell = TCellPos{};
}

} // namespace

// Step 3. False when the order can no longer be carried out: the order is cleared then and the
// decision goes on with the evaluation.
bool TDecision::FollowOrder(TOrderResult& result) {
    TUnitBattleRecord& rec = S.Record(Army, Slot);
    uint8_t c = rec.OrderCode;
    result = TOrderResult::None;
    // Without an order code the result is None and the evaluation follows. A target and ability
    // stored without a code stay in the record, and ChooseAbility uses them up.
    if (c == 0)
        return true;
    TCellPos own = UnitCell(Actor());
    bool cellGiven = rec.OrderCell.Y > 0;
    if (c == acMoveStep && cellGiven) {
        if (!OrderCellUsable(rec.OrderCell) || !BuildMoveTo(rec.OrderCell)) {
            ClearOrder(rec);
            return false;
        }
        result = TOrderResult::Done;
        return true;
    }
    if (c == acPass || c == acWait || c == acStance || c == acItem) {
        SetCode(c);
        A.Stance = rec.OrderStance;
        A.Item = rec.OrderItem;
        result = TOrderResult::Done;
        return true;
    }
    // Positive values are slots of the actor's army and negative ones of the other side, so -4 is
    // slot 4 over there. A slot out of range drops the order before S.Unit is asked for it.
    if (rec.OrderTarget != 0) {
        int32_t army = rec.OrderTarget > 0 ? Army : OtherSide(Army);
        int32_t slot = rec.OrderTarget > 0 ? rec.OrderTarget : -rec.OrderTarget;
        if (slot > BattleSlotCount) {
            ClearOrder(rec);
            return false;
        }
        A.TargetArmy = army;
        A.TargetUnit = slot;
        A.TargetCell = UnitCell(S.Unit(army, slot));
        A.Ability = rec.OrderAbility;
    }
    if (!cellGiven || SameCell(own, rec.OrderCell)) {
        uint8_t kind = Actor().MainAction;
        uint8_t code = acNone;
        if (kind == acMelee || kind == acShoot) {
            // A strike needs a living target.
            if (A.TargetArmy != 0 && S.Unit(A.TargetArmy, A.TargetUnit).CurHits > 0)
                code = kind;
        } else if (kind == acAbilityCell && A.TargetCell.Y > 0 &&
                   IsCellOnField(A.TargetCell.X, A.TargetCell.Y)) {
            MarkAbilityTargets(S, Army, Slot, A.Ability);
            code = GetByteMapCell(S.TargetMap, A.TargetCell);
        }
        if (code == acNone) {
            // Target fields may already be written and ability targets marked, so action and map
            // are reset before the evaluation. Army and Unit must be put back, since the later
            // steps still act for this unit.
            A = TBattleAction();
            A.Army = Army;
            A.Unit = Slot;
            S.TargetMap.fill(0);
            ClearOrder(rec);
            return false;
        }
        SetCode(code);
        result = TOrderResult::Done;
        return true;
    }
    // Walk towards the order's cell by the distance map from it.
    TIntCellMap d;
    BuildDistanceMap(S, 0, 0, d, own, rec.OrderCell);
    int32_t best = GetIntMapCell(d, own);
    TCellPos step{};
    for (int32_t dir = 1; dir <= 6; ++dir) {
        TCellPos n;
        // Since best drops with each hit, the neighbour with the lowest distance wins, and the
        // first direction wins a tie: from 5, neighbours 6, 4, 3 and 3 give the first 3.
        if (GetCellInDirection(S, own, dir, n) && GetIntMapCell(d, n) < best) {
            best = GetIntMapCell(d, n);
            step = n;
        }
    }
    int32_t a = 0;
    int32_t sl = 0;
    if (step.Y <= 0 || UnitOnCell(S, step, a, sl)) {
        A = TBattleAction();
        A.Army = Army;
        A.Unit = Slot;
        ClearOrder(rec);
        return false;
    }
    A.TargetArmy = 0;
    A.TargetUnit = 0;
    A.TargetCell = step;
    // Only one step is taken per decision. The order stays in the record, so the next decision
    // continues from the new cell until the order's cell is reached.
    SetCode(SameCell(step, rec.OrderCell) ? acMove : acMoveStep);
    result = TOrderResult::Done;
    return true;
}

// A move order's cell must be on the field, free and other than the actor's own.
bool TDecision::OrderCellUsable(const TCellPos& cell) const {
    if (!IsCellOnField(cell.X, cell.Y) || SameCell(cell, UnitCell(Actor())))
        return false;
    int32_t a = 0;
    int32_t sl = 0;
    return !UnitOnCell(S, cell, a, sl);
}

// A move towards the cell along the cut reach map, else along the whole reach map (a melee actor with
// enemies next to it has its cut map shrunk to its own cell).
bool TDecision::BuildMoveTo(const TCellPos& cell) {
    if (BuildActionForCell(S, Cut, cell, A))
        return true;
    return BuildActionForCell(S, Reach, cell, A);
}

// False is returned only when an order or ChooseAbility ends with acNoAction; the other ways out
// give true. The two shared maps are cleared before the first return, so even a paralysed unit
// leaves no marks of an earlier decision.
bool TDecision::Run() {
    // 1. Start.
    S.TargetMap.fill(0);
    S.ScoreMap.fill(0);
    if (HasBonus(Actor(), B::eInvulnerability) || HasBonus(Actor(), B::eParalysation)) {
        SetCode(acPass);
        return true;
    }
    // 2. Reach.
    BuildReachMap(S, Army, Slot, Reach);
    // The copy is taken before ApproachMap cuts it, because the retreat, the abilities and
    // BuildMoveTo still need the whole reach. For a Veteran, Cut is not passed to ApproachMap.
    Cut = Reach;
    Veteran = HasBonus(Actor(), B::tBugurtVeteran);
    Approach = Veteran ? MaxReach(S, Cut) : ApproachMap(S, Army, Slot, false, Cut);
    if (PlayerSide()) {
        S.ReachMap = Cut;
        if (!Veteran)
            S.ApproachSteps = ApproachMap(S, Army, Slot, true, S.ReachMap);
    }
    // 3. Standing order.
    TOrderResult order;
    if (FollowOrder(order) && order == TOrderResult::Done)
        return A.Code != acNoAction;
    // 4. Evaluation.
    ForEachLiving(S, [&](int32_t army, int32_t slot) { UpdateEngaged(S, army, slot); });
    S.ActingArmy = 0;
    S.ActingUnit = 0;
    EvaluateUnits(S, Army, Slot);
    // 5. Potions, stances, retreat.
    ChooseBeltItem(S, A);
    if (A.Code != acNone)
        return true;
    ChooseStance(S, A);
    if (A.Code != acNone)
        return true;
    if (Actor().MovedThisTurn == 0)
        UpdateEngaged(S, Army, Slot);
    ChooseRetreat(S, A, Reach);
    if (A.Code == acRetreat)
        return true;
    // A retreat called off leaves its code and perhaps a cell in the action. Both must go, since a
    // TargetCell with a positive Y would be encoded below as a strike.
    A.Code = acNone;
    A.TargetCell = TCellPos{};
    // 6, 7. The melee approach.
    if (Actor().MainAction == acMelee) {
        TCellPos chosen;
        TApproachResult r = MeleeApproach(chosen);
        if (r == TApproachResult::NoCell) {
            WaitOrPass(false);
            if (PlayerSide() && !Insane())
                A.Suggested = 1;
            return true;
        }
        if (r == TApproachResult::Move) {
            Move(chosen);
            return true;
        }
    }
    // 8. Strike from where the actor stands, or a caster's ability.
    if (Actor().MainAction == acAbilityCell) {
        // Three outcomes are possible: a finished code, which ends the decision; a TargetCell
        // alone, which EncodeStrike turns into a code; or neither, which leads to WaitOrPass.
        ChooseAbility(S, A, Reach, Cut);
        if (A.Code != acNone)
            return A.Code != acNoAction;
    } else {
        StrikeInPlace();
    }
    // 9, 10.
    if (A.TargetCell.Y > 0) {
        EncodeStrike();
        if (A.Code != acNone)
            return true;
        A.TargetArmy = 0;
        A.TargetUnit = 0;
    }
    WaitOrPass(true);
    SuggestUnlessOrdered();
    return true;
}

// 11. The move towards the chosen cell: the first step down the cut reach map.
void TDecision::Move(const TCellPos& destination) {
    A.Destination = destination;
    TCellPos at = destination;
    // The walk runs backwards from the destination to a cell of value 1: a destination of value 4
    // passes cells of 3 and 2 and stops at 1, the actor's first step. A cell without a lower
    // neighbour ends it early, and guard bounds it by the number of cells.
    for (int32_t guard = 0; guard < hexfield::CellCount && GetIntMapCell(Cut, at) > 1; ++guard) {
        int32_t value = GetIntMapCell(Cut, at);
        TCellPos next = at;
        for (int32_t dir = 1; dir <= 6; ++dir) {
            TCellPos n;
            if (GetCellInDirection(S, at, dir, n) && GetIntMapCell(Cut, n) < value)
                next = n;
        }
        if (SameCell(next, at))
            break;
        at = next;
    }
    A.TargetCell = at;
    A.TargetArmy = 0;
    A.TargetUnit = 0;
    if (PlayerSide() && S.Record(Army, Slot).OrderTarget == 0 && !Insane()) {
        A.Suggested = 1;
        int32_t reach = ReachDirections(Actor());
        ForEachLiving(S, [&](int32_t army, int32_t slot) {
            if (!Enemy(army, slot))
                return;
            TCellPos vc = UnitCell(S.Unit(army, slot));
            bool candidate = false;
            for (int32_t dir = 1; dir <= reach && !candidate; ++dir) {
                TCellPos h;
                candidate = GetCellInDirection(S, vc, dir, h) && GetByteMapCell(Candidates, h) != 0;
            }
            // An enemy that no candidate cell touches loses its mark, so the map shown to the
            // player keeps just the enemies this approach can lead to.
            if (!candidate && IsCellOnField(vc.X, vc.Y))
                SetByteMapCell(S.TargetMap, vc, acNone);
        });
    }
    SetCode(SameCell(at, destination) ? acMove : acMoveStep);
    if (Actor().MovedThisTurn == 0)
        A.StepsToEnemy = static_cast<uint8_t>(Approach);
}

} // namespace aidecide

// The working maps are members of this one object, so each call starts with them zeroed.
bool ChooseUnitAction(TBattleState& state, TBattleAction& action) {
    aidecide::TDecision d(state, action);
    return d.Run();
}
