// The morale check after a unit's turn: when the side facing the actor is weak enough, a computer side
// flees or surrenders and the battle ends.
#include "engine/records.h"
#include "game/battle/action_work.h"
#include "game/battle/battle_unit.h"

#include <algorithm>

namespace {

using B = TBonusType;

// Tally of one side. Both permissions start granted and are only ever cleared, so the order in
// which units are visited does not matter. Weight gains 2 per melee unit and 1 per shooter.
struct TSideMorale {
    bool Withdraw = true;
    bool Yield = true;
    int64_t Weight = 0;
    int64_t Power = 0;
};

// Health over the health cap (BattleHits); a unit without a cap counts as whole.
long double HealthShare(const TPersonage& u) {
    if (u.BattleHits <= 0)
        return 1.0L;
    return static_cast<long double>(u.CurHits) / u.BattleHits;
}

int32_t NaturalMagicPower(const TPersonage& u) {
    int16_t natural[16];
    ReadParamBlock(u, TParamBlock::Natural, natural);
    return natural[prMagicPower - 1];
}

// Returns the unit's power and also adds to m.Weight, so it must run once per living unit. Other
// main actions give neither power nor weight.
int64_t UnitPower(const TBattleState& s, const TPersonage& u, bool leaderOfL, TSideMorale& m) {
    long double h = HealthShare(u);
    long double w = leaderOfL ? 3.0L : 1.0L;
    long double strength = u.Strength;
    int64_t p = 0;
    switch (u.MainAction) {
    case acMelee:
        m.Weight += 2;
        // Health counts for half: strength 100 at half health gives (0.25 + 0.5) * 100 = 75, then
        // 300 in turn 0 and 150 in turn 1.
        p = RoundToInt64((h * 0.5L + 0.5L) * strength * w);
        if (s.CurTurn == 0)
            p *= 4;
        else if (s.CurTurn == 1)
            p *= 2;
        break;
    case acShoot:
        m.Weight += 1;
        p = RoundToInt64((h * 0.7L + 0.3L) * strength * w);
        if (s.CurTurn == 0)
            p *= 2;
        if (u.Engaged != 0)
            p /= 2;
        break;
    case acAbilityCell: {
        p = RoundToInt64((h * 0.9L + 0.1L) * strength * w);
        // The break skips both reductions below: low mana and being engaged do not weaken these
        // units.
        if (HasBonus(u, B::ThePhantom) || HasBonus(u, B::pLifesteal) || HasBonus(u, B::bInvincible)) {
            p *= 20;
            break;
        }
        int32_t natural = NaturalMagicPower(u);
        // Below a third of the natural magic power the value shrinks with the mana: natural 30 and
        // mana 6 leave 6/30 of p, while mana 10 still counts in full. The test for natural > 0
        // also guards the division.
        if (natural > 0 && static_cast<long double>(natural) / 3.0L > u.CurMana)
            p = RoundToInt64(static_cast<long double>(u.CurMana) * p / natural);
        if (u.Engaged != 0)
            p /= 2;
        break;
    }
    default:
        break;
    }
    return p;
}

// The side's average fighting value over its living units.
int64_t AverageFighting(const TBattleArmy& side) {
    int64_t sum = 0;
    for (int32_t slot = 1; slot <= std::min(side.UnitCount, BattleSlotCount); ++slot) {
        const TPersonage& u = side.Unit(slot);
        if (u.CurHits <= 0)
            continue;
        long double f = u.MainAction == acMelee         ? 1.0L
                        : u.MainAction == acShoot       ? 0.8L
                        : u.MainAction == acAbilityCell ? 0.6L
                                                        : 0.0L;
        sum += RoundToInt64(HealthShare(u) * f * u.Stat[prInitiative - 1]);
    }
    return side.AliveCount > 0 ? sum / side.AliveCount : 0;
}

} // namespace

// Here l is the side that may give up. PutOutFlag is set by ResolveAction when a step puts a unit
// out; while it is 0, nothing is weighed.
void MoraleCheck(TBattleState& s, int32_t actorSide) {
    int32_t l = OtherSide(actorSide);
    TBattleArmy& facing = s.Army(l);
    if (s.PutOutFlag == 0 || facing.Owner == 0 || facing.AliveCount <= 0)
        return;
    TSideMorale m[3];
    for (int32_t side = 1; side <= 2; ++side) {
        const TBattleArmy& army = s.Army(side);
        for (int32_t slot = 1; slot <= std::min(army.UnitCount, BattleSlotCount); ++slot) {
            const TPersonage& u = army.Unit(slot);
            if (u.CurHits <= 0)
                continue;
            m[side].Power += UnitPower(s, u, side == l && slot == 1, m[side]);
            // Undead bar their own side from both ways out and the other side from yielding;
            // animals bar yielding for both sides but leave withdrawal open.
            if (u.Nature == Ord(TNature::Undead)) {
                m[side].Withdraw = false;
                m[side].Yield = false;
                m[OtherSide(side)].Yield = false;
            } else if (u.Nature == Ord(TNature::Animal)) {
                m[side].Yield = false;
                m[OtherSide(side)].Yield = false;
            }
        }
    }
    for (int32_t side = 1; side <= 2; ++side)
        if (m[side].Weight < 2)
            m[side].Power /= 2;
    // Counts a side that kept at least half its units: of 10 at the start, 5 alive doubles the
    // power, 4 does not. The halving above needs Weight below 2, so the two cannot both apply.
    if (m[l].Weight > 1 && static_cast<int64_t>(facing.AliveCount) * 2 >= facing.StartCount)
        m[l].Power *= 2;
    if ((s.ArenaKind == TArenaKind::Castle || s.ArenaKind == TArenaKind::Tower) && l == 2)
        m[2].Withdraw = false;

    // The actor's side must be more than four times as strong: 400 against 100 changes nothing,
    // 401 ends the battle.
    if (!(static_cast<long double>(m[actorSide].Power) * 0.25L > m[l].Power) ||
        !(m[l].Withdraw || m[l].Yield))
        return;
    s.BattleOver = 1;
    // A tie in the averages does not count as withdrawal.
    bool withdraw = m[l].Withdraw && AverageFighting(s.Army(actorSide)) < AverageFighting(facing);
    for (int32_t slot = 1; slot <= std::min(facing.UnitCount, BattleSlotCount); ++slot)
        if (facing.Unit(slot).CurHits > 0)
            facing.Unit(slot).Outcome = withdraw ? ocWithdrew : ocYielded;
    facing.SideResult = withdraw ? srWithdrew : srYielded;
}
