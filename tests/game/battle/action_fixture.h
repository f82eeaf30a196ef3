// A small battle for the action tests: units placed with their natural values kept in step with the
// values a test sets, facings towards a cell, actions to run and the content tables emptied afterwards.
#pragma once

#include "game/battle/action_execution.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "tests/support/action_steps_print.h"
#include "tools/worlds/battle_builder.h"

#include <cmath>
#include <vector>

struct TActionFixture {
    TBattleBuilder b;
    TActionList list;

    TActionFixture() { State().TrackChanges = 1; }

    TBattleState& State() { return b.State(); }
    TPersonage& U(int32_t side, int32_t slot) { return State().Unit(side, slot); }

    // A fighter with AttackBlow and AttackShot 30, Defense and Protect 10, one action this turn; side 1
    // looks towards the higher columns, side 2 towards the lower ones.
    TPersonage& Put(int32_t side, int32_t slot, int32_t x, int32_t y, std::vector<TBonusType> bonuses = {},
                    int32_t hits = 20, uint8_t action = 4) {
        TPersonage& u = b.Place(side, slot, x, y, TUnitSpec().Hits(hits).Action(action).Bonuses(bonuses));
        u.Stat[2] = 30;
        u.Stat[3] = 30;
        u.Stat[5] = 10;
        u.Stat[6] = 10;
        u.ActionsPerTurn = 1;
        u.ActionsLeft = 1;
        u.Facing = side == 1 ? 31416 : 0;
        Sync(u);
        return u;
    }

    // The natural values and the active copy follow the current ones (a recomputation keeps them).
    static void Sync(TPersonage& u) {
        CopyParamBlock(u, TParamBlock::Natural, TParamBlock::Current);
        CopyParamBlock(u, TParamBlock::Active, TParamBlock::Current);
        u.NaturalBonuses = u.BonusSet;
        u.ActiveBonuses = u.BonusSet;
    }
    static void Give(TPersonage& u, TBonusType bonus) {
        u.BonusSet.Include(Ord(bonus));
        Sync(u);
    }
    static void Weapon(TPersonage& u, TBonusType weapon) {
        u.UnitBonus[2] = Ord(weapon);
        Give(u, weapon);
    }

    // Turns the unit to look straight at the cell.
    static void Face(TPersonage& u, TCellPos cell) {
        TWorldPoint a = CellToWorld(cell.X, cell.Y);
        TCellPos own = UnitCell(u);
        TWorldPoint t = CellToWorld(own.X, own.Y);
        long double angle =
            std::atan2(static_cast<long double>(a.X) - t.X, static_cast<long double>(a.Z) - t.Z) +
            3.14159265358979323846L;
        u.Facing = std::llround(angle * 10000.0L);
    }

    void Act(const TBattleAction& a) { ExecuteAction(State(), a, list); }

    static TBattleAction OnUnit(uint8_t code, int32_t side, int32_t slot, int32_t targetSide,
                                int32_t targetSlot, int32_t ability = 0) {
        TBattleAction a;
        a.Army = side;
        a.Unit = slot;
        a.Code = code;
        a.TargetArmy = targetSide;
        a.TargetUnit = targetSlot;
        a.Ability = ability;
        return a;
    }
    static TBattleAction OnCell(uint8_t code, int32_t side, int32_t slot, TCellPos cell,
                                int32_t ability = 0) {
        TBattleAction a;
        a.Army = side;
        a.Unit = slot;
        a.Code = code;
        a.TargetCell = cell;
        a.Ability = ability;
        return a;
    }
    static TBattleAction Own(uint8_t code, int32_t side, int32_t slot) {
        TBattleAction a;
        a.Army = side;
        a.Unit = slot;
        a.Code = code;
        return a;
    }

    // A spell of one effect in the table, with ResultMultiply 0 so that its values are taken as written.
    static TSpell& Spell(int32_t index, TSpellEffect kind, int16_t b, TBonusType bonus = TBonusType::NoBonus,
                         int32_t time = 0) {
        TSpell& s = TBattleBuilder::DefineSpell(index);
        s.Effect[0] = Ord(kind);
        s.EffectB[0] = b;
        s.EffectBonus[0] = Ord(bonus);
        s.Time = time;
        s.CostMana = 5;
        return s;
    }
    static void Learn(TPersonage& u, int32_t place, int32_t spell, int32_t value = 0) {
        u.SpellBook[place - 1][0] = spell;
        u.SpellBook[place - 1][1] = value;
    }
};
