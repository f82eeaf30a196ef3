// Standing orders and unit states for battle tests that need a side to act a known way under the battle
// AI. The AI carries out a unit's standing order (its battle record's OrderCode and OrderTarget) before it
// weighs anything else, so a side whose units hold pass orders passes, and a unit with a strike order
// strikes its target while that target lives. A unit of a player-controlled side with an order carries it
// out without waiting for the player (no suggestion).
//
// Orders live in the state's side records, which StartBattle clears: give them after the start. An order
// stands through any number of choices, but carrying the action out (ExecuteAction) clears it, so a test
// that executes the actions gives the orders again before the next choice.
#pragma once

#include "game/battle/battle_state.h"
#include "game/battle/unit_stats.h"

#include <cstdint>

// Every slot of the side holds a pass order.
inline void GivePassOrders(TBattleState& state, int32_t side) {
    for (int32_t slot = 1; slot <= BattleSlotCount; ++slot) {
        TUnitBattleRecord& r = state.Record(side, slot);
        r.OrderCode = acPass;
        r.OrderAbility = r.OrderStance = r.OrderItem = r.OrderTarget = 0;
        r.OrderCell = TCellPos{};
    }
}

// Unit (side, slot) holds the order to strike unit (targetSide, targetSlot) with its main action (a blow
// or a shot) from where it stands.
inline void GiveStrikeOrder(TBattleState& state, int32_t side, int32_t slot, int32_t targetSide,
                            int32_t targetSlot) {
    TUnitBattleRecord& r = state.Record(side, slot);
    r.OrderCode = state.Unit(side, slot).MainAction;
    r.OrderTarget = targetSide == side ? targetSlot : -targetSlot;
    r.OrderAbility = r.OrderStance = r.OrderItem = 0;
    r.OrderCell = TCellPos{};
}

// Unit (side, slot) is paralysed and has more actions in a turn than a run of the battle lets one actor
// take in a row (50): once it is the first to act it passes them one after another, and a run stops as
// frozen with it as the last actor. Works on the sides before StartBattle and on a started battle.
inline void MakeFreezingActor(TBattleState& state, int32_t side, int32_t slot) {
    TPersonage& u = state.Unit(side, slot);
    u.ParalysisTurns = 5;
    u.ActionsPerTurn = u.ActionsLeft = 60;
    RecalcUnitStats(state, side, slot, false, 0, 0, 0);
}
