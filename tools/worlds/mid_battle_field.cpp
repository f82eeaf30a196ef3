// The mid-battle field of the battle AI's tests and benchmarks.
#include "tools/worlds/mid_battle_field.h"

#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/core/bonus_spells.h"

#include <utility>

namespace {

using B = TBonusType;

// Slot n stands at index n - 1. The first ten cells of Side2 mirror these in x; the last two on
// each side share the column x = 0 without sharing a cell.
constexpr TCellPos Side1[12] = {{-3, 2}, {-3, 3}, {-3, 4}, {-2, 2}, {-2, 3}, {-2, 4},
                                {-2, 5}, {-1, 1}, {-1, 3}, {-1, 5}, {0, 2},  {0, 4}};
constexpr TCellPos Side2[12] = {{3, 2}, {3, 3}, {3, 4}, {2, 2}, {2, 3}, {2, 4},
                                {2, 5}, {1, 1}, {1, 3}, {1, 5}, {0, 3}, {0, 6}};

} // namespace

// The steps build on each other: units are placed and given stats, then bonuses and wounds, then
// two die and leave the map, and contact is worked out last from the final positions.
void BuildMidBattleField(TBattleBuilder& b) {
    for (B bonus : {B::Regeneration, B::bSpear, B::bPike, B::BackStrike, B::bSword, B::Penetrate})
        TBattleBuilder::SetBonusValue(bonus, 20);
    // The numbers 1 and 2 are what the casters' spell books refer to below. Each spell fills just
    // the first of its three effects.
    TSpell& hurt = TBattleBuilder::DefineSpell(1);
    hurt.CostMana = 5;
    hurt.Time = 1;
    hurt.Effect = {Ord(TSpellEffect::eDamage), 0, 0};
    hurt.EffectB = {-12, 0, 0};
    TSpell& weaken = TBattleBuilder::DefineSpell(2);
    weaken.CostMana = 6;
    weaken.Time = 2;
    weaken.Effect = {Ord(TSpellEffect::eDefense), 0, 0};
    weaken.EffectB = {-3, 0, 0};

    for (int32_t side = 1; side <= 2; ++side)
        for (int32_t slot = 1; slot <= 12; ++slot) {
            TCellPos c = side == 1 ? Side1[slot - 1] : Side2[slot - 1];
            // Slots 3, 7 and 11 get 13 (the bow), slots 4, 8 and 12 get 16 (the spells), and the
            // other six get 4.
            uint8_t action = slot % 4 == 3 ? 13 : slot % 4 == 0 ? 16 : 4;
            TPersonage& u = b.Place(side, slot, c.X, c.Y, TUnitSpec().Hits(40).Action(action));
            // Ranges from 8 to 12 and differs between the sides: slot 1 has 12 on side 1 and 8 on
            // side 2.
            u.Stat[prInitiative - 1] = static_cast<int16_t>(8 + (slot * 3 + side) % 5);
            // Ranges from 16 to 24: slot 4 has 24, slot 5 is back at 16.
            u.Stat[prAttackBlow - 1] = static_cast<int16_t>(16 + slot % 5 * 2);
            u.Stat[prAttackShot - 1] = 15;
            u.Stat[prMagicPower - 1] = 10;
            u.Stat[prDefense - 1] = 6;
            u.Stat[prProtect - 1] = 4;
            u.Stat[prWill - 1] = 2;
            CopyParamBlock(u, TParamBlock::Natural, TParamBlock::Current);
            CopyParamBlock(u, TParamBlock::Active, TParamBlock::Current);
            u.CurMana = 30;
            u.Facing = side == 1 ? 31416 : 0;
            u.ActionsPerTurn = 1;
            // Six units a side keep an action: even slots on side 1, odd slots on side 2. The two
            // that die below have none.
            u.ActionsLeft = (slot + side) % 2;
            u.WorkingHealth = u.CurHits;
            if (action == 13)
                u.UnitBonus[2] = Ord(B::bBow);
            if (action == 16) {
                u.SpellBook[0][0] = 1;
                u.SpellBook[1][0] = 2;
            }
        }
    auto give = [&](int32_t side, int32_t slot, B bonus) {
        TPersonage& u = b.State().Unit(side, slot);
        u.BonusSet.Include(Ord(bonus));
        u.ActiveBonuses.Include(Ord(bonus));
    };
    // The slots given bonuses here and just below all have action 4, so the weapon written to
    // UnitBonus[2] never replaces an archer's bow.
    for (int32_t side = 1; side <= 2; ++side) {
        give(side, 1, B::bSpear);
        b.State().Unit(side, 1).UnitBonus[2] = Ord(B::bSpear);
        give(side, 5, B::bPike);
        b.State().Unit(side, 5).UnitBonus[2] = Ord(B::bPike);
        give(side, 2, B::BackStrike);
        give(side, 6, B::Penetrate);
    }
    give(1, 9, B::Regeneration);
    give(2, 10, B::eParalysation);
    // Both health fields change together, as WorkingHealth was copied from CurHits earlier.
    b.State().Unit(2, 9).CurHits = 11; // wounded
    b.State().Unit(2, 9).WorkingHealth = 11;
    b.State().Unit(1, 9).ActiveStance = Ord(B::pCounterSpear);
    // The dead lie on cells that are free again.
    for (auto [side, slot] : {std::pair{1, 11}, std::pair{2, 12}}) {
        TPersonage& u = b.State().Unit(side, slot);
        u.CurHits = 0;
        u.WorkingHealth = 0;
        SetIntMapCell(b.State().Field, UnitCell(u), 0);
        // The list of the living is rebuilt from index 1 and closes the gap: on side 1, entry 11
        // becomes slot 12. It relies on CurHits being zero already.
        TBattleArmy& a = b.State().Army(side);
        a.AliveCount = 0;
        for (int32_t k = 1; k <= a.UnitCount; ++k)
            if (a.Unit(k).CurHits > 0)
                a.LivingSlot(++a.AliveCount) = k;
    }
    // Units in contact know it.
    for (int32_t side = 1; side <= 2; ++side)
        for (int32_t slot = 1; slot <= 12; ++slot) {
            TPersonage& u = b.State().Unit(side, slot);
            TCellPos own = UnitCell(u);
            u.Engaged = 0;
            for (int32_t d = 1; d <= 6; ++d) {
                TCellPos n;
                // The cell n is looked at only when the step in direction d succeeded. One hostile
                // neighbour is enough to set the flag.
                if (GetCellInDirection(b.State(), own, d, n) &&
                    CellHasUnitOf(b.State(), side, n, acNone, relHostile))
                    u.Engaged = 1;
            }
        }
}
