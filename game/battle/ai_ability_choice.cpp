// ChooseAbility: a standing target, the trials of every slot, the choice of the best slot and cell,
// energy bursts, the mana potion and meditation when nothing is worth casting, and the walk or flight
// next to a target that a spell needs near.
#include "game/battle/ai_ability_work.h"
#include "game/battle/ai_decision.h"
#include "game/battle/ai_decision_work.h"
#include "game/battle/ai_maps.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"

#include <algorithm>

namespace {

using namespace aidecide;

// Scores held per slot and cell in one TAbilityWork become a single decision for a caster.
// ChooseAbility first uses up a standing target; otherwise Prepare runs before the slot trials,
// and the highest cell of Score gives slot and cell. Later steps depend on that result:
// TryEnergyBursts needs an ability already picked, TryManaOrMeditation runs without one, and
// GoNearTarget needs TargetCell and the marks of MarkAbilityTargets. A helper that sets Code has
// finished the decision, while a bare TargetCell is left for TDecision::Run to encode.
const TItems* BeltItem(const TPersonage& u, int32_t entry) {
    int32_t k = u.Belt[entry - 1];
    if (k < 1 || k > 2 || u.Item[7 + k] <= 0)
        return nullptr;
    const TItems* item = Items.Find(u.Item[7 + k]);
    return item != nullptr && item->MainType == Ord(TItemType::Potion) ? item : nullptr;
}

// Step 4.3: two or more slots with many or strong targets make the caster take its burst stance.
bool TryEnergyBursts(TAbilityWork& w) {
    TPersonage& c = w.Caster();
    // The stance is considered only with an ability already chosen, no stance active and a
    // ReachThreat below the current hits; a threat equal to the hits already rules it out.
    if (c.ActiveStance != 0 || !HasBonus(c, B::tEnergyBursts) || w.A.Ability == 0 ||
        c.CurrentEvaluation.ReachThreat >= c.CurHits)
        return false;
    int32_t counting = 0;
    int64_t avgSum = 0;
    for (int32_t slot = 1; slot <= 7; ++slot) {
        const TSpell* sp = w.SlotSpell(slot);
        if (sp == nullptr || sp->MassEffect)
            continue;
        if (static_cast<int64_t>(GetManaCost(w.S, w.Army, w.Slot, slot, 0, 0)) * BV(B::eManaBurnPos) >=
            c.CurMana)
            continue;
        int64_t sum = 0;
        int32_t count = 0;
        for (int32_t i = 0; i < hexfield::CellCount; ++i) {
            int32_t v = w.Score[slot - 1][i];
            if (w.Refused[slot - 1][i] != 0 || v == 0 || v == -999)
                continue;
            sum += v;
            ++count;
        }
        // A lone cell gets an average of 0, so its score cannot make the slot count: one cell of
        // 200 fails, three cells of 100, 80 and 60 average 80 and pass, and four cells of 10 pass
        // by number alone.
        int64_t avg = count > 1 ? sum / count : 0;
        if (count > 3 || avg > 75) {
            ++counting;
            avgSum += avg;
        }
    }
    // The averages of the counting slots are averaged again: 10 and 80 give 90 / 2 = 45 and stop
    // here, 10 and 100 give 55 and go on.
    if (counting < 2 || avgSum / counting <= 50)
        return false;
    for (int32_t i = 1; i <= std::min<int32_t>(c.StanceListCount, 6); ++i)
        if (c.StanceList[i - 1] == Ord(B::tEnergyBursts)) {
            w.A.Code = acStance;
            w.A.Stance = i;
            w.A.NothingToDo = 0;
            if (w.S.Army(w.Army).PlayerControlled != 0 && !IsInsane(w.S, w.Army, w.Slot))
                w.A.Suggested = 1;
            return true;
        }
    return false;
}

// Step 4.4: a mana potion, else meditation; nothing leaves the caster to wait or pass.
void TryManaOrMeditation(TAbilityWork& w) {
    TPersonage& c = w.Caster();
    if (w.S.Army(w.Army).PlayerControlled != 0)
        return;
    int32_t missing = CurrentParam(c, prMagicPower) - c.CurMana;
    int32_t best = 0;
    int32_t chosen = 0;
    for (int32_t i = 1; i <= std::min<int32_t>(c.BeltCount, 4); ++i) {
        const TItems* p = BeltItem(c, i);
        // The potion must restore less than is missing, so none of it is lost. With 40 missing and
        // potions of 20, 35 and 40, the one of 35 is taken; equal potions keep the lower belt
        // index.
        if (p != nullptr && p->dMana > 0 && p->dMana < missing && p->dMana > best) {
            best = p->dMana;
            chosen = i;
        }
    }
    if (chosen != 0) {
        w.A.Code = acItem;
        w.A.Item = chosen;
        w.A.NothingToDo = 0;
        return;
    }
    if (c.ActiveStance != 0 || c.StanceListCount <= 0)
        return;
    for (int32_t i = 1; i <= std::min<int32_t>(c.StanceListCount, 6); ++i)
        if (c.StanceList[i - 1] == Ord(B::pMeditation) || c.StanceList[i - 1] == Ord(B::bMeditation)) {
            // Only the first meditation in the list is tested. If its value reaches the missing
            // mana, the return below leaves Code unset, and Run ends in a wait or a pass.
            if (BV(B::eManaPos) < missing) {
                w.A.Code = acStance;
                w.A.Stance = i;
                w.A.NothingToDo = 0;
            }
            return;
        }
}

void SuggestForPlayer(TAbilityWork& w) {
    if (w.S.Army(w.Army).PlayerControlled != 0 && !IsInsane(w.S, w.Army, w.Slot))
        w.A.Suggested = 1;
}

// The target and code of the chosen cell, then the move to the cell next to it.
bool MoveNextTo(TAbilityWork& w, const TIntCellMap& map, const TCellPos& to, int32_t steps) {
    // The whole action is saved because target and code are overwritten before it is known whether
    // a move comes out. Restoring it keeps the spell's TargetCell with Code still empty, so Run
    // encodes the cast instead.
    TBattleAction keep = w.A;
    int32_t army = 0;
    int32_t slot = 0;
    if (UnitOnCell(w.S, w.A.TargetCell, army, slot)) {
        w.A.TargetArmy = army;
        w.A.TargetUnit = slot;
    }
    w.A.Code = GetByteMapCell(w.S.TargetMap, w.A.TargetCell);
    if (!BuildActionForCell(w.S, map, to, w.A) || (w.A.Code != acMove && w.A.Code != acMoveStep)) {
        w.A = keep;
        return false;
    }
    // A negative steps means that the caller has no distance to report, and StepsToEnemy keeps its
    // value.
    if (steps >= 0)
        w.A.StepsToEnemy = static_cast<uint8_t>(steps);
    SuggestForPlayer(w);
    return true;
}

// Step 4.5: a spell that needs the caster next to its target.
void GoNearTarget(TAbilityWork& w, const TSpell& spell, const TIntCellMap& reachMap,
                  const TIntCellMap& cutMap) {
    if (!SpellHasNearbyCondition(spell))
        return;
    TPersonage& c = w.Caster();
    TCellPos target = w.A.TargetCell;
    // A caster within one hex of the target skips this branch and may still reach the levitation
    // rule. Once entered, the branch ends the method, and with no fitting neighbour the action
    // stays a cast at the target.
    if (HasBonus(c, B::tPunishingFire) && HexDistance(UnitCell(c), target) > 1) {
        // ApproachMap changes the map it is given, so it works on a copy; the result is both
        // published in S.ReachMap and used to build the move.
        TIntCellMap r = reachMap;
        int32_t a = ApproachMap(w.S, w.Army, w.Slot, true, r);
        w.S.ReachMap = r;
        for (int32_t dir = 1; dir <= 6; ++dir) {
            TCellPos n;
            if (GetCellInDirection(w.S, target, dir, n) && GetIntMapCell(r, n) == a) {
                MoveNextTo(w, r, n, a);
                return;
            }
        }
        return;
    }
    if (!HasBonus(c, B::bLevitation))
        return;
    w.S.ReachMap = reachMap;
    TIntCellMap landing{};
    for (int32_t dir = 1; dir <= 6; ++dir) {
        TCellPos n;
        if (!GetCellInDirection(w.S, target, dir, n) || GetIntMapCell(reachMap, n) > dmFree)
            continue;
        // A landing gains from the fear and the lost Will of living enemies around it and loses by
        // the fear of the other units there. The units counted are those next to n, not just the
        // spell's target.
        int64_t l = 0;
        for (int32_t d2 = 1; d2 <= 6; ++d2) {
            TCellPos h;
            int32_t a = 0;
            int32_t sl = 0;
            if (!GetCellInDirection(w.S, n, d2, h) || !UnitOnCell(w.S, h, a, sl) || !IsLiving(w.S, a, sl) ||
                (a == w.Army && sl == w.Slot))
                continue;
            const TPersonage& v = w.S.Unit(a, sl);
            bool calm = v.FearTurns == 0 && !IsFearless(w.S, a, sl);
            if (IsEnemyOf(w.S, w.Army, w.Slot, a, sl)) {
                if (calm)
                    l += FearValue(w.S, a, sl, true);
                bool ghostWill = false;
                for (const auto& e : v.RunningEffects) {
                    const TSpell* rs = e[0] > 0 ? Spells.Find(e[0]) : nullptr;
                    ghostWill = ghostWill || (rs != nullptr && rs->School == Ord(TMagicSchool::GhostForce) &&
                                              SpellWillEffect(*rs) != 0);
                }
                if (ghostWill)
                    continue;
                for (int32_t slot = 1; slot <= 7; ++slot) {
                    const TSpell* sp = w.SlotSpell(slot);
                    int32_t effect = sp != nullptr ? SpellWillEffect(*sp) : 0;
                    if (effect == 0)
                        continue;
                    // Only a Will driven below zero counts: Will 10 with an effect of -25 gives
                    // -15 and adds 15 to the landing, while Will 30 gives 5 and adds nothing.
                    // Several such slots add up.
                    int64_t sum = SpellEffectValue(w.S, c.SpellBook[slot - 1][0], effect, c.CurMana,
                                                   c.SpellBook[slot - 1][1], a, sl, 0) +
                                  CurrentParam(v, prWill);
                    if (sum < 0)
                        l -= sum;
                }
            } else if (calm) {
                l -= FearValue(w.S, a, sl, true);
            }
        }
        SetIntMapCell(landing, n, static_cast<int32_t>(std::clamp<int64_t>(l, INT32_MIN, INT32_MAX)));
    }
    TCellPos cell;
    FindMaxCell(w.S, landing, cell);
    if (cell.Y > 0)
        MoveNextTo(w, cutMap, cell, -1);
}

} // namespace

void ChooseAbility(TBattleState& state, TBattleAction& action, const TIntCellMap& reachMap,
                   const TIntCellMap& cutMap) {
    TAbilityWork w(state, action);
    TPersonage& c = w.Caster();
    TUnitBattleRecord& rec = state.Record(w.Army, w.Slot);
    // 1. Standing target.
    if (rec.OrderTarget != 0 && rec.OrderAbility != 0) {
        // The sign names the side: 3 is slot 3 of the caster's own army, -3 is slot 3 of the other
        // side.
        int32_t army = rec.OrderTarget > 0 ? w.Army : OtherSide(w.Army);
        int32_t slot = std::min(rec.OrderTarget > 0 ? rec.OrderTarget : -rec.OrderTarget, BattleSlotCount);
        action.TargetCell = UnitCell(state.Unit(army, slot));
        action.Ability = rec.OrderAbility;
        // The order is spent in one use, so the next decision runs the trials unless a new target
        // is set.
        rec.OrderTarget = 0;
        rec.OrderAbility = 0;
        MarkAbilityTargets(state, w.Army, w.Slot, action.Ability);
        return;
    }
    // 2, 3. Preparation and trials.
    w.Prepare();
    for (int32_t slot = 1; slot <= 7; ++slot)
        w.TrySlot(slot);
    // 4. Choice.
    bool ready = false;
    for (uint8_t r : c.AbilityReady)
        ready = ready || r != 0;
    action.NothingToDo = ready ? 0 : 1;
    if (state.Army(w.Army).PlayerControlled != 0 &&
        (c.BeltCount > 0 || (c.ActiveStance == 0 && c.StanceListCount > 0)))
        action.NothingToDo = 0;
    int32_t best = 0;
    TCellPos chosen;
    for (int32_t slot = 1; slot <= 7; ++slot) {
        if (w.SlotSpell(slot) == nullptr)
            continue;
        TCellPos cell;
        FindMaxCell(state, w.Score[slot - 1], cell);
        if (cell.Y <= 0)
            continue;
        int32_t v = GetIntMapCell(w.Score[slot - 1], cell);
        // The first slot with a cell is taken even at a score of zero or less, because Ability is
        // still 0; this relies on Ability being zero on entry. After that only a strictly higher
        // score replaces it, so equal scores keep the lower slot.
        if (action.Ability == 0 || v > best) {
            best = v;
            action.Ability = slot;
            chosen = cell;
        }
    }
    if (TryEnergyBursts(w))
        return;
    if (action.Ability == 0) {
        TryManaOrMeditation(w);
        return;
    }
    action.TargetCell = chosen;
    // The marks must be in TargetMap before GoNearTarget, since MoveNextTo reads the code of the
    // target cell from it, as EncodeStrike does when no move is made.
    MarkAbilityTargets(state, w.Army, w.Slot, action.Ability);
    GoNearTarget(w, *w.SlotSpell(action.Ability), reachMap, cutMap);
}
