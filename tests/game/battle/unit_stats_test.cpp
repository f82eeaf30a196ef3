/*
 * Checks how a battle unit's eight parameters and its bonus set are rebuilt from natural values,
 * bonuses, running spells, position and battle state. The fixture places a unit with chosen
 * natural values, a case then sets the fields or content tables it needs, and the recalculation
 * runs before the results are read. A recalculation with trial 0 rewrites the current values and
 * copies them to the active ones; a non-zero trial changes the active copy and leaves the current
 * one alone. Bonus values, spells, items and unit types live in shared tables, so they must be
 * filled after a builder is made and before the recalculation. Expected numbers follow the
 * parameter order, with Hits at 0, Initiative at 1, the blow at 2, Defense at 5 and Will at 7.
 */
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/unit_stats.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tools/worlds/battle_builder.h"

#include <array>
#include <cstring>

#include <gtest/gtest.h>

namespace {

using B = TBonusType;
using TParams = std::array<int16_t, 8>;

class UnitStatsTest : public ::testing::Test {
protected:
    // The unit type table outlives the fixture. Without this reset, the values the knock-out case
    // writes into type 1 would carry over into later cases.
    void TearDown() override { ResetUnitTypeTables(); }

    // A unit on (0, 3) of side 1 whose natural and current values are the given ones.
    TPersonage& Unit(const TParams& natural, int32_t slot = 1, TCellPos cell = {0, 3}) {
        // Place hands back a reference into the battle state, so changes made through it are what
        // the recalculation sees.
        TPersonage& u = b.Place(1, slot, cell.X, cell.Y);
        for (size_t c = 0; c < 8; ++c)
            u.Stat[c] = natural[c];
        // The target block comes first and the source second. Stat was just filled, so this makes
        // the same numbers the natural values, from which a recalculation starts; without it the
        // given numbers would be lost at the first Recalc.
        CopyParamBlock(u, TParamBlock::Natural, TParamBlock::Current);
        // The active copy starts equal to the current one, so a later difference between them
        // comes from the recalculation.
        CopyParamBlock(u, TParamBlock::Active, TParamBlock::Current);
        // The unit starts at full health. Cases about wounds or scaling lower CurHits afterwards.
        u.CurHits = natural[0];
        return u;
    }
    static TParams Current(const TPersonage& u) {
        TParams p;
        for (size_t c = 0; c < 8; ++c)
            p[c] = u.Stat[c];
        return p;
    }
    static TParams Active(const TPersonage& u) {
        TParams p;
        for (size_t c = 0; c < 8; ++c)
            p[c] = u.ActiveParams[c];
        return p;
    }
    // Recalculates a unit of side 1 as if the caster were a friend. Trial 0 is the real
    // recalculation, a positive trial is the number of a spell to preview, and -1 refreshes the
    // active copy without a spell.
    void Recalc(int32_t slot = 1, int32_t trial = 0, int32_t power = 0) {
        RecalcUnitStats(b.State(), 1, slot, true, power, 0, trial);
    }

    TBattleBuilder b;
    // Defense 10 and its neighbour Stat[6] at 5 differ by 5, which the fortification case relies
    // on. Many entries are 10, so a percentage or a flat gain is easy to read in the expected
    // rows.
    const TParams base{20, 10, 30, 40, 10, 10, 5, 10};
};

TEST_F(UnitStatsTest, ABareUnitGetsExactlyItsNaturalValues) {
    TPersonage& u = Unit({20, 0, 30, 0, 0, 10, 5, 4});
    u.NaturalParamsTail[8] = 0x1234; // the bytes after the eight values travel with the block
    u.NaturalBonuses.Include(Ord(B::Stability));
    // Junk in the current values shows that they are rebuilt from the natural block and not
    // adjusted in place: 77 must not survive anywhere.
    for (auto& v : u.Stat)
        v = 77;
    // This bonus is put into the current set alone. The set is rebuilt from NaturalBonuses, so it
    // must be gone afterwards, while Stability, which is natural, stays.
    u.BonusSet.Include(Ord(B::Terrible));
    Recalc();
    EXPECT_EQ(Current(u), (TParams{20, 1, 30, 0, 0, 10, 5, 4})); // Initiative at least 1
    uint8_t bytes[2];
    // The tail is compared as raw bytes at its place behind the current values. The low byte comes
    // first, so 0x1234 reads back as 0x34, 0x12.
    std::memcpy(bytes, reinterpret_cast<const uint8_t*>(&u) + offsetof(TPersonage, UnitBonus) + 4, 2);
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_TRUE(HasBonus(u, B::Stability));
    EXPECT_FALSE(HasBonus(u, B::Terrible));
    EXPECT_EQ(Active(u), Current(u));
    EXPECT_TRUE(u.ActiveBonuses.Has(Ord(B::Stability)));
    EXPECT_EQ(b.State().ActingArmy, 0);
}

TEST_F(UnitStatsTest, NightWithoutNightFight) {
    TBattleBuilder::SetBonusValue(B::eDarkness, 5);
    TPersonage& u = Unit({20, 50, 30, 40, 10, 10, 5, 10});
    b.State().DayKind = 8;
    Recalc();
    // With a darkness value of 5, Initiative loses 30 percent (50 to 35), Stat[3] loses 15 percent
    // (40 to 34) and Will drops by 2. The blow and Defense do not change.
    EXPECT_EQ(Current(u), (TParams{20, 35, 30, 34, 10, 10, 5, 8}));
    EXPECT_TRUE(HasBonus(u, B::eDarkness));
    // NightFight goes into the natural set because the current set is rebuilt on the next call. It
    // cancels the whole night loss, although DayKind is still 8.
    u.NaturalBonuses.Include(Ord(B::NightFight));
    Recalc();
    EXPECT_EQ(Current(u), (TParams{20, 50, 30, 40, 10, 10, 5, 10}));
    b.State().DayKind = 6;
    // NightFight is removed again, so the absence of eDarkness must now come from the day kind and
    // not from the bonus.
    u.NaturalBonuses.Clear();
    Recalc();
    EXPECT_FALSE(HasBonus(u, B::eDarkness));
}

// Fear and night take a percentage away: a bonus value whose loss passes the whole value leaves nothing
// (Initiative its floor of 1), never a negative attack.
TEST_F(UnitStatsTest, AFearOrNightLossBeyondTheWholeLeavesNothingNotANegativeValue) {
    TBattleBuilder::SetBonusValue(B::eFear, 30);
    TPersonage& u = Unit({20, 10, 8, 18, 6, 3, 2, 12});
    u.FearTurns = 1;
    Recalc();
    EXPECT_TRUE(HasBonus(u, B::eFear));
    // Will is not a percentage: it loses the fear value itself, 12 - 30 = -18, and may go below
    // zero. Initiative stops at 1 and the three attacks at 0.
    EXPECT_EQ(Current(u), (TParams{20, 1, 0, 0, 0, 3, 2, -18}));
    u.FearTurns = 0;
    // Fear is switched off first, so the second set of numbers shows the night loss alone. At 40,
    // the loss on Stat[3] is above 100 percent and stops at 0, while Will falls from 12 to -1.
    TBattleBuilder::SetBonusValue(B::eDarkness, 40);
    b.State().DayKind = 8;
    Recalc();
    EXPECT_EQ(Current(u), (TParams{20, 1, 8, 0, 6, 3, 2, -1}));
}

TEST_F(UnitStatsTest, TheLanceChargeNeedsAMoveOrAFreeLancer) {
    TBattleBuilder::SetBonusValue(B::bLance, 50);
    // The charge raises the blow by 50 percent, 30 to 45, when the unit has moved or is not
    // engaged. An engaged unit that stood still keeps 30.
    struct Case {
        int32_t moved;
        uint8_t engaged;
        int16_t blow;
    } cases[] = {{1, 1, 45}, {0, 0, 45}, {0, 1, 30}};
    for (const Case& c : cases) {
        TPersonage& u = Unit(base);
        u.NaturalBonuses.Include(Ord(B::bLance));
        u.MovedThisTurn = c.moved;
        u.Engaged = c.engaged;
        Recalc();
        EXPECT_EQ(u.Stat[2], c.blow) << c.moved << " " << int(c.engaged);
    }
}

TEST_F(UnitStatsTest, StunScalesInitiativeAndAttacks) {
    TBattleBuilder::SetBonusValue(B::eStunedMedium, 30);
    TPersonage& u = Unit({20, 50, 30, 40, 10, 10, 5, 10});
    u.StunTurns = 2;
    Recalc();
    // A stun value of 30 takes 30 percent: Initiative 50 to 35, the blow 30 to 21 and Stat[3] 40
    // to 28. Stat[4], Defense and Will are left alone.
    EXPECT_EQ(Current(u), (TParams{20, 35, 21, 28, 10, 10, 5, 10}));
    EXPECT_TRUE(HasBonus(u, B::eStunedMedium));
}

// Puts five harmful states on a unit, confirms them with a real recalculation, then previews a
// cleansing spell and expects the active copy to show none of them.
TEST_F(UnitStatsTest, ATrialRemoveCurseShowsNoStunPoisonParalysisFearOrCurse) {
    TBattleBuilder::SetBonusValue(B::eStunedMedium, 30);
    TSpell& curse = TBattleBuilder::DefineSpell(1);
    curse.CurseSpell = true;
    curse.Effect[0] = Ord(TSpellEffect::eDefense);
    curse.EffectB[0] = -4;
    curse.EffectBonus[0] = Ord(B::eAnafema);
    TSpell& cleanse = TBattleBuilder::DefineSpell(2);
    cleanse.Effect[0] = Ord(TSpellEffect::eRemoveCurse);
    TPersonage& u = Unit(base);
    u.StunTurns = 2;
    u.PoisonMark = 1;
    u.ParalysisTurns = 1;
    u.FearTurns = 2;
    // The first element of a running effect is the spell number, so spell 1 is now at work on the
    // unit.
    u.RunningEffects[0][0] = 1;
    Recalc();
    for (B bonus : {B::eStunedMedium, B::ePoison, B::eParalysation, B::eFear, B::eAnafema})
        EXPECT_TRUE(HasBonus(u, bonus)) << int(Ord(bonus));
    // The curse adds EffectB, which is -4, to Defense: 10 - 4 = 6.
    EXPECT_EQ(u.Stat[5], 6);

    // The preview of spell 2 must undo the curse on Defense and the 30 percent stun loss on
    // Initiative, so both return to 10 in the active copy.
    Recalc(1, 2);
    for (B bonus : {B::eStunedMedium, B::ePoison, B::eParalysation, B::eFear, B::eAnafema})
        EXPECT_FALSE(u.ActiveBonuses.Has(Ord(bonus))) << int(Ord(bonus));
    EXPECT_EQ(int32_t{u.ActiveParams[5]}, 10);
    EXPECT_EQ(int32_t{u.ActiveParams[1]}, 10);
    EXPECT_EQ(u.Stat[5], 6); // the current values are untouched by the trial
}

TEST_F(UnitStatsTest, HealthIsCutToHitsAndManaOnlyUnderFear) {
    TPersonage& u = Unit(base);
    // Health is set above the 20 Hits on purpose; the recalculation lowers it to 20. Mana of 30
    // stays as it is until fear is present, then drops to 10.
    u.CurHits = 25;
    u.CurMana = 30;
    Recalc();
    EXPECT_EQ(u.CurHits, 20);
    EXPECT_EQ(u.CurMana, 30);
    u.FearTurns = 1;
    Recalc();
    EXPECT_EQ(u.CurMana, 10);
    EXPECT_TRUE(HasBonus(u, B::eFear));
}

TEST_F(UnitStatsTest, ATrialWritesOnlyTheActiveCopyAndMarksTheActingUnit) {
    TSpell& ward = TBattleBuilder::DefineSpell(3);
    ward.Effect[0] = Ord(TSpellEffect::eDefense);
    // EffectA is the value the parameter should reach, unlike EffectB, which is added. With power
    // 1, Defense goes from 10 to 50.
    ward.EffectA[0] = 50;
    ward.EffectBonus[0] = Ord(B::eDefensePos);
    TPersonage& u = Unit(base);
    u.CurHits = 12;
    // Values and bonuses are saved before the preview, since a trial must leave both exactly as
    // they were.
    TParams before = Current(u);
    ByteSet<26> bonuses = u.BonusSet;
    Recalc(1, 3, 1);
    EXPECT_EQ(int32_t{u.ActiveParams[5]}, 50);
    EXPECT_TRUE(u.ActiveBonuses.Has(Ord(B::eDefensePos)));
    EXPECT_EQ(Current(u), before);
    EXPECT_EQ(std::memcmp(u.BonusSet.Bits, bonuses.Bits, sizeof(bonuses.Bits)), 0);
    // Working health starts from CurHits, here 12 and not the full 20, because the ward does not
    // touch Hits.
    EXPECT_EQ(u.WorkingHealth, 12);
    // A spell preview records the side and slot of the unit it was made for. The real
    // recalculation at the end clears both to 0.
    EXPECT_EQ(b.State().ActingArmy, 1);
    EXPECT_EQ(b.State().ActingUnit, 1);

    // Trial -1 drops the ward from the active copy, bringing Defense back to 10, but keeps the
    // acting mark.
    Recalc(1, -1);
    EXPECT_EQ(int32_t{u.ActiveParams[5]}, 10);
    EXPECT_EQ(b.State().ActingUnit, 1);
    Recalc(1, 0);
    EXPECT_EQ(b.State().ActingArmy, 0);
    EXPECT_EQ(b.State().ActingUnit, 0);
}

TEST_F(UnitStatsTest, ATrialHitScalesWithTheWorkingHealth) {
    TSpell& blight = TBattleBuilder::DefineSpell(5);
    blight.Effect[0] = Ord(TSpellEffect::eHit);
    blight.EffectA[0] = 10; // Hits become 10: V = -10
    TPersonage& u = Unit(base);
    u.CurHits = 10; // half of the Hits
    Recalc(1, 5, 1);
    // The change of -10 is scaled by health over Hits, 10 / 20, which gives -5. Hits become 20 - 5
    // = 15 and working health 10 - 5 = 5.
    EXPECT_EQ(int32_t{u.ActiveParams[0]}, 15);
    EXPECT_EQ(u.WorkingHealth, 5);
}

TEST_F(UnitStatsTest, ATrialHitOnAUnitWithoutHitsAppliesWhole) {
    TSpell& blight = TBattleBuilder::DefineSpell(5);
    blight.Effect[0] = Ord(TSpellEffect::eHit);
    blight.EffectB[0] = 4;
    // With zero Hits there is no health ratio to scale by, so the change of 4 is applied in full
    // to both Hits and working health.
    TPersonage& u = Unit({0, 10, 30, 40, 10, 10, 5, 10});
    u.CurHits = 0;
    Recalc(1, 5, 1);
    EXPECT_EQ(int32_t{u.ActiveParams[0]}, 4);
    EXPECT_EQ(u.WorkingHealth, 4);
}

// Previews being knocked off a horse. The active copy must show the unit on foot, while items,
// wounds, health, bonuses and both parameter blocks come back as they were.
TEST_F(UnitStatsTest, KnockOutShowsTheFallAndPutsTheUnitBack) {
    TSpell& knock = TBattleBuilder::DefineSpell(6);
    knock.Effect[0] = Ord(TSpellEffect::eKnockOut);
    TPersonage& u = Unit(base);
    u.Mounted = 1;
    u.LanceCharges = 3;
    u.LanceChargeCount = 3;
    u.Item[0] = 5;
    u.Item[12] = 7;
    u.Item[13] = 9;
    u.Wounds = 1;
    u.CurHits = 18;
    u.UnitBonus[2] = Ord(B::bLance);
    u.BonusSet.Include(Ord(B::bLance));
    u.NaturalBonuses.Include(Ord(B::HorseMaster));
    u.NaturalParamsTail[0] = 44;
    // The unit's type: on foot the unit rules rebuild it with 11 hits and 17 in the blow.
    TPersonage& type = UnitTypes[1];
    type.BaseStat[0] = 11;
    type.BaseStat[1] = 4;
    type.BaseStat[2] = 17;
    // Each snapshot takes 32 bytes: the eight two-byte values and the 16 bytes behind them, so
    // damage to the tail is caught too.
    uint8_t natural[32], current[32];
    const auto* raw = reinterpret_cast<const uint8_t*>(&u);
    std::memcpy(natural, raw + offsetof(TPersonage, BattleHits), 32);
    std::memcpy(current, raw + offsetof(TPersonage, Stat), 32);
    ByteSet<26> bonuses = u.BonusSet, naturalBonuses = u.NaturalBonuses;

    Recalc(1, 6, 1);

    // The active values come from the type, 11 hits and 17 in the blow, and not from the mounted
    // unit's 20 and 30.
    EXPECT_EQ(int32_t{u.ActiveParams[0]}, 11);
    EXPECT_EQ(int32_t{u.ActiveParams[2]}, 17);
    EXPECT_EQ(u.LanceCharges, 3);
    EXPECT_EQ(u.Item[0], 5);
    EXPECT_EQ(u.Item[12], 7);
    EXPECT_EQ(u.Item[13], 9);
    EXPECT_EQ(u.Wounds, 1);
    EXPECT_EQ(std::memcmp(raw + offsetof(TPersonage, BattleHits), natural, 32), 0);
    EXPECT_EQ(std::memcmp(raw + offsetof(TPersonage, Stat), current, 32), 0);
    EXPECT_EQ(u.CurHits, 18);
    EXPECT_EQ(std::memcmp(u.BonusSet.Bits, bonuses.Bits, 26), 0);
    EXPECT_EQ(std::memcmp(u.NaturalBonuses.Bits, naturalBonuses.Bits, 26), 0);
    // This counter is not put back after the preview: it goes from 3 to 0, while LanceCharges
    // stays 3 and Mounted stays 1.
    EXPECT_EQ(u.LanceChargeCount, 0);
    EXPECT_EQ(u.Mounted, 1);
}

TEST_F(UnitStatsTest, KnockOutLeavesAUnitWithoutAHorseOnFoot) {
    TSpell& knock = TBattleBuilder::DefineSpell(6);
    knock.Effect[0] = Ord(TSpellEffect::eKnockOut);
    TPersonage& u = Unit(base);
    u.Item[0] = 5;
    u.CurHits = 18;
    // Putting the unit back must restore the earlier Mounted value, not simply set it to 1.
    u.Mounted = 0;
    Recalc(1, 6, 1);
    EXPECT_EQ(u.Mounted, 0);
}

TEST_F(UnitStatsTest, KnockOutAtTheWoundLimitKeepsTheUnitOnTheField) {
    TSpell& knock = TBattleBuilder::DefineSpell(6);
    knock.Effect[0] = Ord(TSpellEffect::eKnockOut);
    TPersonage& u = Unit(base);
    u.Mounted = 1;
    // The unit is one wound short of its limit, so the fall shown by the preview must not count as
    // a real death. The checks therefore also cover the army's living count, its slot list and the
    // map cell.
    u.Wounds = 3;
    u.WoundLimit = 4;
    Recalc(1, 6, 1);
    EXPECT_EQ(u.CurHits, 20);
    EXPECT_EQ(u.Wounds, 3);
    EXPECT_EQ(b.State().Army(1).AliveCount, 1);
    EXPECT_EQ(b.State().Army(1).LivingSlot(1), 1);
    EXPECT_EQ(GetIntMapCell(b.State().Field, TCellPos{0, 3}), 1);
}

// Each stance must add its matching position bonus. Defense moves in two rows: eDefensePos adds
// its value, 10 + 7 = 17, and eAttackPos, whose value is not set, leaves 0.
TEST_F(UnitStatsTest, TheStanceTable) {
    TBattleBuilder::SetBonusValue(B::eDefensePos, 7);
    struct Case {
        B stance;
        B joins;
        int16_t defense;
    } cases[] = {
        {B::pCounterSpear, B::eCounterPos, 10},  {B::pPowerfulStrike, B::eAttackPos, 0},
        {B::tPowerfulPunch, B::eAttackPos, 0},   {B::pAimedShot, B::eShootPos, 10},
        {B::pPiercingShot, B::eWaitPos, 10},     {B::pParry, B::eParryPos, 10},
        {B::pCover, B::eCoverPos, 10},           {B::pDefense, B::eDefensePos, 17},
        {B::pMeditation, B::eManaPos, 10},       {B::bMeditation, B::eManaPos, 10},
        {B::tEnergyBursts, B::eManaBurnPos, 10},
    };
    for (const Case& c : cases) {
        TPersonage& u = Unit(base);
        u.ActiveStance = Ord(c.stance);
        Recalc();
        EXPECT_TRUE(HasBonus(u, c.joins)) << int(Ord(c.stance));
        // The attack stance leaves BV(eAttackPos) percent of Defense (0 here).
        EXPECT_EQ(u.Stat[5], c.defense) << int(Ord(c.stance));
    }
}

TEST_F(UnitStatsTest, UsedItemsWithAndWithoutAlchemy) {
    TBattleBuilder::SetBonusValue(B::tAlchemy, 50);
    TBattleBuilder::DefineItem(3, 29);
    Items[3].Abs[5] = 10;
    // The flat gain comes before the percentage: (10 + 10) * 1.10 = 22. The other order would give
    // 21.
    Items[3].Prc[5] = 10;
    // Max is a ceiling, so it pulls Initiative down from 10 to 7 when no alchemist is present.
    Items[3].Max[1] = 7;
    Items[3].Bns[0] = Ord(B::Stability);
    Items[3].Bns[1] = 208; // past the set: ignored
    struct Case {
        bool alchemist;
        // An alchemist's value of 50 makes the item half as strong again: (10 + 15) * 1.15 =
        // 28.75, rounded to 29. The ceiling of 7 grows as well and no longer cuts an Initiative of
        // 10.
        int16_t initiative, defense;
    } cases[] = {{false, 7, 22}, {true, 10, 29}};
    for (const Case& c : cases) {
        Unit(base, 1, {-3, 3});
        TPersonage& u = Unit(base, 2);
        if (c.alchemist)
            b.State().Unit(1, 1).BonusSet.Include(Ord(B::tAlchemy));
        u.UsedItemsCount = 1;
        u.UsedItems[0] = 3;
        Recalc(2);
        EXPECT_EQ(u.Stat[1], c.initiative) << c.alchemist;
        EXPECT_EQ(u.Stat[5], c.defense) << c.alchemist;
        EXPECT_TRUE(HasBonus(u, B::Stability));
    }
}

// Runs one aura or own bonus per row. Levels and kills are set in every row, so it is the bonus,
// or the command flag in the first row, that decides which of them counts.
TEST_F(UnitStatsTest, Auras) {
    struct Case {
        const char* name;
        B leaderBonus;    // of slot 1 on (-3, 3)
        B neighbourBonus; // of slot 3 on (0, 4), Defense 20
        B ownBonus;
        // Commander adds twice its value to Initiative (10 + 6) and once to Will (10 + 3).
        // Encouragement adds 2 kills * 4 = 8, cohesion level 2 * 3 = 6, and rage level 3 * 2 = 6.
        // Cover lends 50 percent of the neighbour's Defense of 20, so 10 becomes 20.
        TParams expected;
        B joins;
    } cases[] = {
        {"commander", B::NoBonus, B::NoBonus, B::NoBonus, {20, 16, 30, 40, 10, 10, 5, 13}, B::eCommander},
        {"encouragement",
         B::tEncouragement,
         B::NoBonus,
         B::NoBonus,
         {20, 18, 38, 40, 10, 10, 5, 10},
         B::eEncouragement},
        {"cohesion", B::tCohesion, B::NoBonus, B::NoBonus, {20, 10, 36, 40, 10, 16, 5, 10}, B::eCohesion},
        {"preacher", B::NoBonus, B::pPreacher, B::NoBonus, {20, 10, 30, 40, 10, 10, 5, 15}, B::NoBonus},
        {"ungodly under a preacher",
         B::NoBonus,
         B::pPreacher,
         B::pUngodly,
         {20, 10, 30, 40, 10, 10, 5, 5},
         B::NoBonus},
        {"noble beside a redneck",
         B::NoBonus,
         B::pNoble,
         B::pRedneck,
         {20, 15, 45, 40, 10, 10, 5, 10},
         B::NoBonus},
        {"cover", B::NoBonus, B::eCoverPos, B::NoBonus, {20, 10, 30, 40, 10, 20, 5, 10}, B::NoBonus},
        {"rage", B::NoBonus, B::NoBonus, B::tRage, {20, 10, 36, 40, 10, 10, 5, 10}, B::eRage},
    };
    for (const Case& c : cases) {
        TBattleBuilder fresh; // a fresh field; its content tables are emptied, so the values come after
        b.State() = fresh.State();
        TBattleBuilder::SetBonusValue(B::tCommander, 3);
        TBattleBuilder::SetBonusValue(B::tEncouragement, 4);
        TBattleBuilder::SetBonusValue(B::tCohesion, 3);
        TBattleBuilder::SetBonusValue(B::pPreacher, 5);
        TBattleBuilder::SetBonusValue(B::pNoble, 50);
        TBattleBuilder::SetBonusValue(B::eCoverPos, 50);
        TBattleBuilder::SetBonusValue(B::tRage, 2);
        TPersonage& leader = Unit(base, 1, {-3, 3});
        if (c.leaderBonus != B::NoBonus)
            leader.BonusSet.Include(Ord(c.leaderBonus));
        TPersonage& u = Unit(base, 2);
        TPersonage& n = Unit(base, 3, {0, 4});
        // Changes the neighbour's current Defense only. It holds because slot 2 alone is
        // recalculated; rebuilding slot 3 would return it to 10.
        n.Stat[5] = 20;
        if (c.neighbourBonus != B::NoBonus)
            n.BonusSet.Include(Ord(c.neighbourBonus));
        // The unit's own bonus must be natural to survive its recalculation, while those of the
        // leader and neighbour are read from their current sets.
        if (c.ownBonus != B::NoBonus)
            u.NaturalBonuses.Include(Ord(c.ownBonus));
        u.Kind = Ord(TNature::Military);
        u.MainAction = 4;
        u.CommandedFlag = std::string_view(c.name) == "commander" ? 1 : 0;
        u.CohesionLevel = 2;
        u.RageLevel = 3;
        b.State().Side(1).Kills = 2;
        Recalc(2);
        EXPECT_EQ(Current(u), c.expected) << c.name;
        if (c.joins != B::NoBonus) {
            EXPECT_TRUE(HasBonus(u, c.joins)) << c.name;
        }
    }
}

TEST_F(UnitStatsTest, AFallenLeaderEndsTheCommand) {
    TBattleBuilder::SetBonusValue(B::tCommander, 3);
    // A leader without health clears the flag on the commanded unit, and Initiative stays at 10
    // instead of rising to 16.
    Unit(base, 1, {-3, 3}).CurHits = 0;
    TPersonage& u = Unit(base, 2);
    u.CommandedFlag = 1;
    Recalc(2);
    EXPECT_EQ(u.CommandedFlag, 0);
    EXPECT_EQ(u.Stat[1], 10);
}

// Fortification helps a side that is not the last attacker, as long as the fort value is not 0 and
// no enemy is a siege master.
TEST_F(UnitStatsTest, AssaultFortification) {
    struct Case {
        const char* name;
        int32_t lastAttacker;
        uint8_t fort;
        bool siegeMaster;
        int16_t defense;
    } cases[] = {
        {"a defender", 9, 7, false, 17},
        {"the attacker", 3, 7, false, 10},
        {"no fortification", 9, 0, false, 10},
        {"against a siege master", 9, 7, true, 10},
    };
    for (const Case& c : cases) {
        TBattleBuilder fresh;
        b.State() = fresh.State();
        TPersonage& u = Unit(base);
        // The attacker is matched by owner and not by side number: with owner 3, a LastAttacker of
        // 3 makes this army the attacker and 9 makes it the defender.
        b.State().Army(1).Owner = 3;
        TPersonage& enemy = b.Place(2, 1, 3, 3);
        if (c.siegeMaster)
            enemy.BonusSet.Include(Ord(B::tSiegesMaster));
        b.State().Inputs.Assault.LastAttacker = c.lastAttacker;
        b.State().Inputs.Assault.FortValue = c.fort;
        Recalc();
        EXPECT_EQ(u.Stat[5], c.defense) << c.name;
        // The fort value is added to both parameters, 10 + 7 = 17 and 5 + 7 = 12, so their
        // distance of 5 is the same with and without the bonus.
        EXPECT_EQ(u.Stat[6], c.defense - 5) << c.name;
        EXPECT_EQ(HasBonus(u, B::eCastleDefense), c.defense != 10) << c.name;
        EXPECT_EQ(u.CastleDefenseLevel, c.defense != 10 ? 7 : 0) << c.name;
    }
}

TEST_F(UnitStatsTest, PlaceTimeAndStateSteps) {
    struct Case {
        const char* name;
        B bonus; // in the unit's natural and current sets
        TArenaKind arena;
        uint8_t action;
        int32_t armorDamage;
        uint8_t poison, paralysis, suppression, invalid;
        // Percentages: ambush at 50 turns 30 into 45, and fog at 25 turns 40 into 30. Flat
        // amounts: traveller adds 4 to Initiative, and guard adds 3 to Defense and Stat[6]. Three
        // suppression hits at 2 each lower Will from 10 to 4. The two will bonuses add the unit's
        // Will of 10 to a pair of parameters.
        TParams expected;
        B joins;
    } cases[] = {
        {"a traveller in the forest",
         B::tTraveler,
         TArenaKind::Forest,
         4,
         0,
         0,
         0,
         0,
         0,
         {20, 14, 30, 40, 10, 10, 5, 10},
         B::NoBonus},
        {"a traveller on the plain",
         B::tTraveler,
         TArenaKind::Plain,
         4,
         0,
         0,
         0,
         0,
         0,
         {20, 10, 30, 40, 10, 10, 5, 10},
         B::NoBonus},
        {"an ambush in the forest",
         B::pAmbush,
         TArenaKind::PineForest,
         4,
         0,
         0,
         0,
         0,
         0,
         {20, 15, 45, 60, 15, 10, 5, 10},
         B::NoBonus},
        {"a guard in the castle",
         B::pGuard,
         TArenaKind::Castle,
         4,
         0,
         0,
         0,
         0,
         0,
         {20, 10, 30, 40, 10, 13, 8, 10},
         B::NoBonus},
        {"damaged armour",
         B::NoBonus,
         TArenaKind::Plain,
         4,
         5000,
         0,
         0,
         0,
         0,
         {20, 10, 30, 40, 10, 5, 2, 10},
         B::eDamagedArmor},
        {"a ready crossbow",
         B::tReadyCrossbow,
         TArenaKind::Plain,
         13,
         0,
         0,
         0,
         0,
         0,
         {20, 15, 30, 40, 10, 10, 5, 10},
         B::NoBonus},
        {"fog on a shooter",
         B::eFogView,
         TArenaKind::Plain,
         13,
         0,
         0,
         0,
         0,
         0,
         {20, 10, 30, 30, 10, 10, 5, 10},
         B::NoBonus},
        {"fog on a fighter",
         B::eFogView,
         TArenaKind::Plain,
         4,
         0,
         0,
         0,
         0,
         0,
         {20, 10, 30, 40, 10, 10, 5, 10},
         B::NoBonus},
        {"poison",
         B::NoBonus,
         TArenaKind::Plain,
         4,
         0,
         1,
         0,
         0,
         0,
         {20, 10, 30, 40, 10, 10, 5, 10},
         B::ePoison},
        {"paralysis",
         B::NoBonus,
         TArenaKind::Plain,
         4,
         0,
         0,
         1,
         0,
         0,
         {20, 10, 30, 40, 10, 10, 5, 10},
         B::eParalysation},
        {"suppressed will",
         B::NoBonus,
         TArenaKind::Plain,
         4,
         0,
         0,
         0,
         3,
         0,
         {20, 10, 30, 40, 10, 10, 5, 4},
         B::NoBonus},
        {"will defence",
         B::eWillDefense,
         TArenaKind::Plain,
         4,
         0,
         0,
         0,
         0,
         0,
         {20, 10, 30, 40, 10, 20, 15, 10},
         B::NoBonus},
        {"will attack",
         B::eWillAttack,
         TArenaKind::Plain,
         4,
         0,
         0,
         0,
         0,
         0,
         {20, 10, 40, 50, 10, 10, 5, 10},
         B::NoBonus},
        {"invalid for a turn",
         B::NoBonus,
         TArenaKind::Plain,
         4,
         0,
         0,
         0,
         0,
         1,
         {10, 10, 30, 40, 10, 10, 5, 10},
         B::NoBonus},
    };
    for (const Case& c : cases) {
        // Making a builder also empties the content tables, so the bonus values below have to be
        // set again for each row.
        TBattleBuilder fresh;
        b.State() = fresh.State();
        TBattleBuilder::SetBonusValue(B::tTraveler, 4);
        TBattleBuilder::SetBonusValue(B::pAmbush, 50);
        TBattleBuilder::SetBonusValue(B::pGuard, 3);
        TBattleBuilder::SetBonusValue(B::tReadyCrossbow, 5);
        TBattleBuilder::SetBonusValue(B::eFogView, 25);
        TBattleBuilder::SetBonusValue(B::pSuppressionWill, 2);
        TBattleBuilder::SetBonusValue(B::eInvalid, 50);
        TPersonage& u = Unit(base);
        if (c.bonus != B::NoBonus) {
            u.BonusSet.Include(Ord(c.bonus));
            // Without the natural entry, the rebuild would drop the bonus before its effect could
            // be seen.
            u.NaturalBonuses.Include(Ord(c.bonus));
        }
        b.State().ArenaKind = c.arena;
        u.MainAction = c.action;
        u.ActionsLeft = 1;
        u.ArmorDamage = c.armorDamage;
        u.PoisonMark = c.poison;
        u.ParalysisTurns = c.paralysis;
        u.SuppressionHits = c.suppression;
        u.InvalidTurns = c.invalid;
        Recalc();
        EXPECT_EQ(Current(u), c.expected) << c.name;
        if (c.joins != B::NoBonus) {
            EXPECT_TRUE(HasBonus(u, c.joins)) << c.name;
        }
        // Health must follow a lowered maximum: an invalid turn at 50 percent cuts Hits from 20 to
        // 10, so CurHits may be no more than 10.
        EXPECT_LE(u.CurHits, c.expected[0]) << c.name;
    }
}

TEST_F(UnitStatsTest, RemovalOfBlessingsAndExorcism) {
    TSpell& blessing = TBattleBuilder::DefineSpell(1);
    blessing.BlessSpell = true;
    blessing.Effect[0] = Ord(TSpellEffect::eDefense);
    blessing.EffectB[0] = 4;
    TSpell& demon = TBattleBuilder::DefineSpell(2);
    demon.Effect[0] = Ord(TSpellEffect::eAttackBlow);
    demon.EffectB[0] = 6;
    demon.EffectBonus[0] = Ord(B::eDemoniac);
    TSpell& dispel = TBattleBuilder::DefineSpell(3);
    dispel.Effect[0] = Ord(TSpellEffect::eRemoveSpell);
    TSpell& exorcism = TBattleBuilder::DefineSpell(4);
    // The exorcism sits in the second effect place, so it is found only if the search goes past
    // the first.
    exorcism.Effect[1] = Ord(TSpellEffect::eExorcism);
    TPersonage& u = Unit(base);
    u.RunningEffects[0][0] = 1;
    u.RunningEffects[1][0] = 2;
    Recalc();
    // Both running spells count together here: the blessing makes Defense 10 + 4 = 14 and the
    // demon makes the blow 30 + 6 = 36.
    EXPECT_EQ(u.Stat[5], 14);
    EXPECT_EQ(u.Stat[2], 36);
    EXPECT_TRUE(HasBonus(u, B::eDemoniac));
    // A dispel by an enemy takes the blessing; by a friend it leaves it.
    RecalcUnitStats(b.State(), 1, 1, false, 0, 0, 3);
    EXPECT_EQ(int32_t{u.ActiveParams[5]}, 10);
    RecalcUnitStats(b.State(), 1, 1, true, 0, 0, 3);
    EXPECT_EQ(int32_t{u.ActiveParams[5]}, 14);
    // Exorcism takes away the spell that carries eDemoniac, together with its bonus and its 6
    // points, so the blow is 30 again.
    Recalc(1, 4);
    EXPECT_EQ(int32_t{u.ActiveParams[2]}, 30);
    EXPECT_FALSE(u.ActiveBonuses.Has(Ord(B::eDemoniac)));
}

TEST_F(UnitStatsTest, TrialBonusesAndTheStrikeCircle) {
    TBattleBuilder::SetBonusValue(B::eRust, 10);
    TBattleBuilder::SetBonusValue(B::eInvalid, 50);
    TBattleBuilder::SetBonusValue(B::eStrikeCircle, 5);
    TSpell& drain = TBattleBuilder::DefineSpell(1);
    drain.Effect[0] = Ord(TSpellEffect::eWill);
    drain.EffectB[0] = -15;
    drain.EffectBonus[0] = Ord(B::eWillLost);
    TSpell& rust = TBattleBuilder::DefineSpell(2);
    rust.Effect[0] = Ord(TSpellEffect::eDefense);
    rust.EffectBonus[0] = Ord(B::eRust);
    TSpell& cripple = TBattleBuilder::DefineSpell(3);
    cripple.Effect[0] = Ord(TSpellEffect::eInitiative);
    cripple.EffectBonus[0] = Ord(B::eInvalid);
    TSpell& circle = TBattleBuilder::DefineSpell(4);
    circle.Effect[0] = Ord(TSpellEffect::eDamage);
    circle.EffectBonus[0] = Ord(B::eStrikeCircle);
    TPersonage& u = Unit(base);
    TPersonage& enemy = b.Place(2, 1, 1, 3);
    TPersonage& farEnemy = b.Place(2, 2, 3, 3);

    Recalc(1, 1);
    // Will goes to 10 - 15 = -5, and the 5 points below zero are also taken from working health,
    // 20 to 15.
    EXPECT_EQ(int32_t{u.ActiveParams[7]}, -5);
    EXPECT_EQ(u.WorkingHealth, 15);
    Recalc(1, 2);
    // The spell has no amount of its own; the loss comes from the rust value of 10 percent, taking
    // Defense from 10 to 9 and Stat[6] from 5 to 4.
    EXPECT_EQ(int32_t{u.ActiveParams[5]}, 9);
    EXPECT_EQ(int32_t{u.ActiveParams[6]}, 4);
    Recalc(1, 3);
    EXPECT_EQ(int32_t{u.ActiveParams[0]}, 10);
    EXPECT_EQ(u.WorkingHealth, 10);

    // Both enemies get a known working health, because recalculating the unit that carries the
    // circle changes the health of others.
    enemy.WorkingHealth = 20;
    farEnemy.WorkingHealth = 20;
    u.RunningEffects[0][0] = 4;
    u.RunningEffects[0][2] = 100;
    Recalc();
    // The enemy on the next cell, (1, 3), loses 10, while the one on (3, 3) is out of reach and
    // keeps 20.
    EXPECT_EQ(enemy.WorkingHealth, 10);
    EXPECT_EQ(farEnemy.WorkingHealth, 20);
}

TEST_F(UnitStatsTest, CureMoveTakesTheActorsInitiative) {
    TPersonage& u = Unit(base);
    u.CureMoveFlag = 1;
    b.State().ActorInitiative = 42;
    Recalc();
    // The acting unit's Initiative replaces the unit's own 10; it is not added, which would give
    // 52.
    EXPECT_EQ(u.Stat[1], 42);
}

} // namespace
