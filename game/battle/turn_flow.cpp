// Turn flow: the actor queue of one call, the choice of the actor and the start of a turn.
#include "game/battle/turn_flow.h"

#include "game/battle/ai_decision.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_unit.h"
#include "game/battle/unit_queries.h"
#include "game/battle/visual_timeline.h"

namespace {

// Room for every slot of both armies, so BuildActorQueue cannot overrun the array.
constexpr int32_t QueueCapacity = 2 * BattleSlotCount;

struct TActorEntry {
    int32_t Score;
    int32_t Side;
    int32_t Slot;
};

struct TActorQueue {
    TActorEntry Entries[QueueCapacity];
    int32_t Count = 0;
};

// Candidates in the order side 1 slot 1, side 2 slot 1, side 1 slot 2, ..., side 2 slot 15.
void BuildActorQueue(const TBattleState& state, TActorQueue& queue) {
    queue.Count = 0;
    for (int32_t i = 1; i <= QueueCapacity; ++i) {
        int32_t side = i % 2 == 1 ? 1 : 2;
        // i = 1 and 2 both give slot 1, 3 and 4 give slot 2: the two sides alternate.
        int32_t slot = (i + 1) / 2;
        const TPersonage& u = state.Unit(side, slot);
        if (u.Index == 0 || u.CurHits <= 0 || u.ActionsLeft <= 0)
            continue;
        queue.Entries[queue.Count++] = {ActorOrderScore(state, side, slot), side, slot};
    }
}

// The first entry with the highest score.
const TActorEntry& BestEntry(const TActorQueue& queue) {
    // The strict comparison gives a tie to the earlier entry, so side 1 goes before side 2 in the
    // same slot, and lower slots go first. The queue must not be empty.
    int32_t best = 0;
    for (int32_t k = 1; k < queue.Count; ++k)
        if (queue.Entries[k].Score > queue.Entries[best].Score)
            best = k;
    return queue.Entries[best];
}

} // namespace

// Returns true when the battle is over. The turn is counted before the limit is tested, so with
// BattleEndTurn 30 the battle ends on the step from 29 to 30.
bool StartNewTurn(TBattleState& state) {
    ++state.CurTurn;
    for (int32_t side = 1; side <= 2; ++side) {
        TBattleArmy& army = state.Army(side);
        int32_t& damage = state.SideTurnDamage(side);
        // The turn's damage is compared with the record before it is reset to 0.
        int32_t& maxDamage = army.Stat(bsMaxTurnDamage);
        if (damage > maxDamage)
            maxDamage = damage;
        damage = 0;
        for (int32_t k = 1; k <= army.AliveCount && k <= BattleSlotCount; ++k) {
            int32_t slot = army.LivingSlot(k);
            if (slot < 1 || slot > BattleSlotCount)
                continue;
            TPersonage& u = army.Unit(slot);
            u.ActionsLeft = u.ActionsPerTurn;
            u.MovedThisTurn = 0;
        }
    }
    // A battle that was already over stays over.
    bool over = state.BattleOver != 0 || state.Army(1).AliveCount == 0 || state.Army(2).AliveCount == 0 ||
                state.CurTurn >= state.Rules.BattleEndTurn;
    state.BattleOver = over ? 1 : 0;
    return over;
}

// The queue is built anew on each call, so units that died or spent their actions drop out by
// themselves. Returns true only when action holds something to carry out now.
bool NextBattleStep(TBattleState& state, TBattleAction& action) {
    action = TBattleAction();
    UpdateUnitMotion(state);
    if (state.BattleOver != 0) {
        action.Code = acNoAction;
        return false;
    }
    TActorQueue queue;
    BuildActorQueue(state, queue);
    // Nobody can act, so a new turn refills the actions. This is tried once per call; if the queue
    // is still empty, the call gives up instead of looping.
    if (queue.Count == 0) {
        if (StartNewTurn(state)) {
            action.Code = acNoAction;
            return false;
        }
        BuildActorQueue(state, queue);
    }
    if (queue.Count == 0) {
        action.Code = acNoAction;
        return false;
    }
    const TActorEntry& best = BestEntry(queue);
    action.Army = best.Side;
    action.Unit = best.Slot;
    state.ActorInitiative = GetUnitParam(state, best.Side, best.Slot, prInitiative);
    // acNotNow asks for another call later: nothing here spends the actor's action. A busy actor
    // does not get as far as choosing; the target can be tested only after the choice, because
    // that is what sets it.
    if (IsUnitBusy(state, action.Army, action.Unit)) {
        action.Code = acNotNow;
    } else if (ChooseUnitAction(state, action) && action.TargetArmy >= 1 && action.TargetArmy <= 2 &&
               action.TargetUnit >= 1 && action.TargetUnit <= BattleSlotCount &&
               IsUnitBusy(state, action.TargetArmy, action.TargetUnit)) {
        action.Code = acNotNow;
    }
    return action.Code != acNoAction && action.Code != acNotNow;
}
