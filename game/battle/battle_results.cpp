// Strength, winner and experience of a finished battle.
#include "game/battle/battle_results.h"

#include "engine/records.h"
#include "game/battle/battle_inputs.h"

#include <algorithm>
#include <cmath>

namespace {

// The units of slots 1..count of a side, count cut to the table.
int32_t SlotLimit(int32_t count) {
    return std::clamp(count, 0, BattleSlotCount);
}

// Clamps instead of wrapping, so a 64-bit sum beyond the 32-bit range stays at the nearest limit.
int32_t SaturateInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Health as a part of the unit's full health; 0 for a unit without full health.
long double HealthShare(int64_t health, int32_t fullHealth) {
    return fullHealth > 0 ? static_cast<long double>(health) / fullHealth : 0.0L;
}

// The outcome sets a fixed part, and the rest scales with the health left. With strength 200 at
// half health, a wounded unit counts (0.45 + 0.1) * 200 = 110, a yielded one 120 and a withdrawn
// one 130.
int64_t StrengthLeftOf(const TPersonage& u) {
    long double h = HealthShare(u.CurHits, u.FullHits);
    long double s = u.Strength;
    switch (u.Outcome) {
    case ocUnhurt:
    case ocWounded:
        return RoundToInt64((h * 0.9L + 0.1L) * s);
    case ocYielded:
        return RoundToInt64((h * 0.8L + 0.2L) * s);
    case ocWithdrew:
        return RoundToInt64((h * 0.7L + 0.3L) * s);
    // Health plays no part here: a knocked out unit counts a tenth of its strength.
    case ocKnockedOut:
        return RoundToInt64(s * 0.1L);
    default:
        return 0;
    }
}

// Yielded, withdrawn and knocked out units do not hold the field. The walk goes to UnitCount, not
// to StartCount as in CalcArmyStrength.
int32_t StandingUnits(TBattleArmy& side) {
    int32_t n = 0;
    for (int32_t slot = 1; slot <= SlotLimit(side.UnitCount); ++slot) {
        uint8_t o = side.Unit(slot).Outcome;
        if (o == ocUnhurt || o == ocWounded)
            ++n;
    }
    return n;
}

void DecideWinner(TBattleArmy& a, TBattleArmy& b) {
    int32_t s1 = StandingUnits(a);
    int32_t s2 = StandingUnits(b);
    // There is a winner only when exactly one side still has standing units; with both or neither,
    // the two results stay as they are.
    TBattleArmy* winner = s1 > 0 && s2 == 0 ? &a : s1 == 0 && s2 > 0 ? &b : nullptr;
    if (winner == nullptr)
        return;
    TBattleArmy* loser = winner == &a ? &b : &a;
    // A result set earlier is kept; only a side still marked as fighting receives one here.
    if (winner->SideResult == srFighting)
        winner->SideResult = srWon;
    if (loser->SideResult == srFighting)
        loser->SideResult = srLost;
}

// The share of one unit before the level allowance and the cap (value x 10,000).
long double LevelAllowanceDivisor(const TBattleArmy& side, const TPersonage& u) {
    // For Index 1..6 the unit's Level stands on both sides of the comparison, so the test comes
    // down to CurLevel against LevelCapBase - 1. Other units are measured by their full level.
    int64_t allowance = u.Index >= 1 && u.Index <= 6 ? int64_t{side.LevelCapBase} - 1 + u.Level
                                                     : int64_t{side.LevelCapOther} - 1;
    int64_t level = int64_t{u.Level} + u.CurLevel;
    if (level < allowance)
        return 1.0L;
    long double part = u.NextLevelExp != 0 ? static_cast<long double>(u.Experience) / u.NextLevelExp : 0.0L;
    // The excess is rounded to four decimals before squaring. One level over, with half of the
    // next level's experience, gives 1.5 * 1.5 / 1.3333 + 1, about 2.69.
    int64_t q = RoundToInt64((part + static_cast<long double>(level - allowance)) * 10000.0L);
    long double qq = static_cast<long double>(q) / 10000.0L;
    return qq * qq / 1.3333L + 1.0L;
}

// The cap (value x 10,000) rises with NextLevelExp but flattens out below 335.78 points: 1000
// gives about 151 points. A cap of 0 leaves a unit without a next level no experience.
int64_t ShareCap(const TPersonage& u) {
    if (u.NextLevelExp <= 0)
        return 0;
    long double e = u.NextLevelExp;
    return RoundToInt64(e / (e / 335.78L + 3.6339L) * 10000.0L);
}

// Needs Strength and StrengthLeft of both sides, so CalcArmyStrength must have run for each. The
// pool comes from the strength the opponent lost: 800 lost at a ratio of 10000 gives 10 points.
void HandOutExperience(TBattleState& state, TBattleArmy& a, const TBattleArmy& o) {
    int64_t r = ExperienceRatio(a.Strength, o.Strength, state.Rules.ExpCorrectionItem(2));
    a.ExpPool = static_cast<float>(static_cast<long double>(int64_t{o.Strength} - o.StrengthLeft) * r /
                                   80.0L / 10000.0L);
    a.ExpPoolFactor = 1.0f;
    int64_t e = RoundToInt64(static_cast<long double>(a.ExpPool) * a.ExpPoolFactor * 10000.0L);
    bool hero = a.Owner == PlayerArmyIndex;
    e = RoundToInt64(static_cast<long double>(e) * (hero ? a.ExpFactorHero : a.ExpFactorOther));
    long double add = static_cast<long double>(hero ? a.ExpAddHero : a.ExpAddOther) * 10000.0L;

    int32_t count = SlotLimit(a.UnitCount);
    long double total = 0;
    for (int32_t slot = 1; slot <= count; ++slot)
        total += static_cast<long double>(a.Unit(slot).EarnedExp);
    // Keeps the division by total below from meeting 0 when no unit earned anything.
    if (!(total > 0)) {
        a.ExperienceGained = 0;
        return;
    }
    int64_t gained = 0;
    for (int32_t slot = 1; slot <= count; ++slot) {
        TPersonage& u = a.Unit(slot);
        // The dead unit's EarnedExp is already in total, so its part is lost, not spread over the
        // others.
        if (u.Outcome == ocDead) {
            u.BattleExp = 0;
            continue;
        }
        // RetreatValue lowers this unit's own share only; total is not reduced by it.
        long double earned = static_cast<long double>(u.EarnedExp) - static_cast<long double>(u.RetreatValue);
        // Earning 30 of 120 with e at 100000 gives 25000, which is 2.5 points before the flat
        // addition.
        int64_t share = RoundToInt64(earned * static_cast<long double>(e) / total + add);
        if (hero)
            share = RoundToInt64(static_cast<long double>(share) / LevelAllowanceDivisor(a, u));
        // The lower bound matters when RetreatValue exceeds EarnedExp and the share turns
        // negative.
        share = std::min(std::max<int64_t>(share, 0), ShareCap(u));
        u.BattleExp = SaturateInt32(RoundToInt64(static_cast<long double>(share) / 10000.0L));
        // Sums the rounded points, so the side's figure matches what its units received.
        gained += u.BattleExp;
    }
    a.ExperienceGained = SaturateInt32(gained);
}

} // namespace

int64_t ExperienceRatio(int32_t ownStrength, int32_t otherStrength, int64_t cap) {
    // A cap of 0 or less has no meaning: the built-in 4.0 stands in for it.
    int64_t c = cap > 0 ? cap : 40000;
    // A side without strength of its own gets the largest factor.
    if (ownStrength <= 0)
        return c;
    int64_t r = RoundToInt64(static_cast<long double>(otherStrength) / ownStrength * 10000.0L);
    long double x = static_cast<long double>(r) / 10000.0L;
    // A stronger opponent raises the factor by a square root, a weaker one lowers it by a square:
    // 200 against 100 gives 14142, 50 against 100 gives 2500.
    if (r >= 10000)
        r = RoundToInt64(std::sqrt(x) * 10000.0L);
    else
        r = RoundToInt64(x * x * 10000.0L);
    if (c < r)
        r = c;
    // The floor is the reciprocal of the cap: a cap of 40000 (4.0) gives 2500 (0.25).
    int64_t low = RoundToInt64(1.0e8L / static_cast<long double>(c));
    if (r < low)
        r = low;
    return r;
}

void CalcArmyStrength(TBattleArmy& side) {
    int64_t strength = 0;
    int64_t left = 0;
    for (int32_t slot = 1; slot <= SlotLimit(side.StartCount); ++slot) {
        const TPersonage& u = side.Unit(slot);
        // Half of the strength counts whatever the health; a unit of strength 100 that starts at
        // half health counts 75.
        strength += RoundToInt64((HealthShare(u.HealthAtStart, u.FullHits) * 0.5L + 0.5L) * u.Strength);
        left += StrengthLeftOf(u);
    }
    side.Strength = SaturateInt32(strength);
    side.StrengthLeft = SaturateInt32(left);
}

void SettleBattleResults(TBattleState& state, TBattleArmy& side1, TBattleArmy& side2) {
    TBattleArmy& a = state.Army(1);
    TBattleArmy& b = state.Army(2);
    // Both strengths must be known before either side's experience, since each pool depends on the
    // opponent's losses. The copies come last, so they carry the result, the strengths and the
    // experience.
    DecideWinner(a, b);
    CalcArmyStrength(a);
    CalcArmyStrength(b);
    HandOutExperience(state, a, b);
    HandOutExperience(state, b, a);
    side1 = a;
    side2 = b;
}
