// Units and decisions for the tests of the battle AI: fighters placed with their fighting values, and
// the action the AI chooses for one of them.
#pragma once

#include "game/battle/ai_decision.h"
#include "game/battle/battle_unit.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <cstdint>

// A unit placed from its unit description, with initiative 10, blow and shot `blow`, magic power `magic`,
// defence 2, protection 2, one action a turn left, and side 1 facing side 2.
inline TPersonage& PlaceFighter(TBattleBuilder& b, int32_t side, int32_t slot, int32_t x, int32_t y,
                                const TUnitSpec& spec, int32_t blow, int32_t magic) {
    TPersonage& u = b.Place(side, slot, x, y, spec);
    u.Stat[prInitiative - 1] = 10;
    u.Stat[prAttackBlow - 1] = static_cast<int16_t>(blow);
    u.Stat[prAttackShot - 1] = static_cast<int16_t>(blow);
    u.Stat[prMagicPower - 1] = static_cast<int16_t>(magic);
    u.Stat[prDefense - 1] = 2;
    u.Stat[prProtect - 1] = 2;
    CopyParamBlock(u, TParamBlock::Natural, TParamBlock::Current);
    CopyParamBlock(u, TParamBlock::Active, TParamBlock::Current);
    u.ActionsPerTurn = 1;
    u.ActionsLeft = 1;
    u.WorkingHealth = u.CurHits;
    u.Facing = side == 1 ? 31416 : 0;
    return u;
}

// The action the AI chooses for the unit in the slot of the army; the choice must succeed.
inline TBattleAction Decide(TBattleState& s, int32_t army, int32_t slot) {
    TBattleAction a;
    a.Army = army;
    a.Unit = slot;
    EXPECT_TRUE(ChooseUnitAction(s, a));
    return a;
}
