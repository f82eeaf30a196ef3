/*
 * Follows what happens to a unit when its health, weapon or neighbourhood changes: wounds, falls,
 * fear, command and earned experience. One health change reaches far: it counts wounds, credits
 * the source, takes a fallen unit off the field and out of its side's living list, and can end the
 * battle. A weapon switch after a fall has the same consequences when the fall's wound reaches the
 * limit. The fear updates recompute units from their natural values, so a bonus has to be changed
 * there as well as in the current set. Unit types and items live in tables shared by all the
 * worlds built here.
 */
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/unit_state.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

namespace {

// The unit type tables outlive the battle builder, so types defined by one test are cleared before
// the next.
class UnitStateTest : public ::testing::Test {
protected:
    void TearDown() override { ResetUnitTypeTables(); }
};

// One row: the unit before the change, the change with its action code, then the expected unit and
// the records of its side.
struct HealthCase {
    const char* name;
    int32_t health, hits, fullHits, woundLimit;
    bool ironHealth, importantNpc, statue;
    int32_t delta;
    uint8_t code;
    // expected
    int32_t healthAfter;
    uint8_t outcome;
    int32_t wounds;
    uint8_t result;
    int32_t damageTaken, healthPool;
};

// Damage counts only the hits that were there: 30 on 20 gives 20. A loss of 11 from 20 is heavy
// and brings a wound, and falling adds another, hence 2. The limit decides between dead and
// knocked out, except that the important personage is not killed. In the last row the wound
// reaches the limit of 1, so the 9 hits left become 0 while the damage stays 11.
TEST_F(UnitStateTest, ChangeUnitHealth) {
    const HealthCase cases[] = {
        {"a blow of 30 on 20 counts 20", 20, 20, 20, 4, false, false, false, -30, 4, 0, ocKnockedOut, 2, 27,
         20, 0},
        {"a light blow", 20, 20, 40, 4, false, false, false, -5, 13, 15, ocUnhurt, 0, 22, 5, 0},
        {"a heavy blow wounds", 20, 20, 20, 4, false, false, false, -11, 4, 9, ocWounded, 1, 22, 11, 0},
        {"iron health takes no first wound", 20, 20, 20, 4, true, false, false, -11, 4, 9, ocUnhurt, 0, 22,
         11, 0},
        {"an over-heal is cut but counted whole", 20, 20, 20, 4, false, false, false, 15, 19, 20, ocUnhurt, 0,
         25, 0, 15},
        {"a hostile spell", 20, 20, 20, 4, false, false, false, -2, 17, 18, ocUnhurt, 0, 26, 2, 0},
        {"the last wound kills", 20, 20, 20, 1, false, false, false, -30, 4, 0, ocDead, 2, 27, 20, 0},
        {"an important personage is knocked out", 20, 20, 20, 1, false, true, false, -30, 4, 0, ocKnockedOut,
         2, 27, 20, 0},
        {"a statue falls with its own result", 20, 20, 20, 1, false, false, true, -30, 4, 0, ocDead, 2, 48,
         20, 0},
        {"a wound at the limit puts out a unit with health left", 20, 20, 20, 1, false, false, false, -11, 4,
         0, ocDead, 2, 27, 11, 0},
    };
    for (const HealthCase& c : cases) {
        TBattleBuilder b;
        b.Place(1, 1, -1, 3);
        std::vector<TBonusType> bonuses;
        if (c.ironHealth)
            bonuses.push_back(TBonusType::tIronHealth);
        TPersonage& u =
            b.Place(2, 1, 1, 3, TUnitSpec().Hits(c.hits).WoundLimit(c.woundLimit).Bonuses(bonuses));
        // A second unit keeps side 2 alive, so the rows that put out the first one leave the
        // battle running.
        b.Place(2, 2, 2, 3);
        u.CurHits = static_cast<int16_t>(c.health);
        u.FullHits = c.fullHits;
        u.ImportantNPC = c.importantNpc ? 1 : 0;
        // With this entry the unit falls with result 48 in place of 27.
        if (c.statue)
            u.UnitBonus[4] = 168;
        TBattleState& s = b.State();
        uint8_t result = ChangeUnitHealth(s, 2, 1, c.delta, c.code, 1, 1);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(u.CurHits, c.healthAfter) << c.name;
        EXPECT_EQ(u.Outcome, c.outcome) << c.name;
        EXPECT_EQ(u.Wounds, c.wounds) << c.name;
        EXPECT_EQ(s.Army(2).Stat(bsDamageTaken), c.damageTaken) << c.name;
        EXPECT_EQ(s.SideTurnDamage(2), c.damageTaken) << c.name;
        // A heal puts its whole amount here, 15 in the over-heal row, although the hits stay at
        // 20.
        EXPECT_EQ(s.Army(2).Stat(bsHealthPool), c.healthPool) << c.name;
        // A loss raises the rage by one, even a loss that puts the unit out; a heal does not.
        EXPECT_EQ(u.RageLevel, c.delta < 0 ? 1 : 0) << c.name;
        // Being out shows in zero hits, so the expected living count, field cell and kills all
        // follow from that one column.
        bool out = c.healthAfter == 0;
        EXPECT_EQ(s.Army(2).AliveCount, out ? 1 : 2) << c.name;
        EXPECT_EQ(GetIntMapCell(s.Field, TCellPos{1, 3}), out ? 0 : -1) << c.name;
        EXPECT_EQ(s.Side(1).Kills, out ? 1 : 0) << c.name;
        EXPECT_EQ(s.BattleOver, 0) << c.name;
        // Every credited change counts for the source's side.
        EXPECT_EQ(s.Army(1).Stat(bsCreditCount), 1) << c.name;
    }
}

// Iron health lets the first heavy blow of the battle pass without a wound but marks it in
// WoundedInBattle, so the second one wounds.
TEST_F(UnitStateTest, IronHealthTakesTheSecondHeavyBlow) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3, TUnitSpec().Hits(40).Bonuses({TBonusType::tIronHealth}));
    u.FullHits = 20;
    // Source 0, 0 names no unit. The 40 hits drop to 29 and are then cut to the cap of 20.
    ChangeUnitHealth(b.State(), 1, 1, -11, 4, 0, 0);
    EXPECT_EQ(u.Wounds, 0);
    EXPECT_EQ(u.WoundedInBattle, 1);
    // Each heavy blow applies the battle's wound cap: unwounded, the unit keeps its full 20 hits at most.
    EXPECT_EQ(u.BattleHits, 20);
    EXPECT_EQ(u.CurHits, 20);
    // 20 - 11 = 9 lies under the new cap and stays.
    ChangeUnitHealth(b.State(), 1, 1, -11, 4, 0, 0);
    EXPECT_EQ(u.Wounds, 1);
    EXPECT_EQ(u.Outcome, ocWounded);
    // One wound of four leaves three quarters of the full hits.
    EXPECT_EQ(u.BattleHits, 15);
    EXPECT_EQ(u.CurHits, 9);
}

// One hit of 20 is a light blow, but pStrength on the source makes it wound all the same.
TEST_F(UnitStateTest, AStrongSourceWoundsWithALightBlow) {
    TBattleBuilder b;
    b.Place(1, 1, 0, 3, TUnitSpec().Bonuses({TBonusType::pStrength}));
    TPersonage& t = b.Place(2, 1, 1, 3);
    ChangeUnitHealth(b.State(), 2, 1, -1, 4, 1, 1);
    EXPECT_EQ(t.Wounds, 1);
    // A heal by the same unit wounds nobody.
    ChangeUnitHealth(b.State(), 2, 1, 1, 19, 1, 1);
    EXPECT_EQ(t.Wounds, 1);
}

// The hits are 16-bit, so 30000 + 30000 stops at 32767 instead of wrapping to a negative number.
// The pool counts the 30000 offered and not the 2767 gained.
TEST_F(UnitStateTest, HealthSumsSaturate) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3, TUnitSpec().Hits(30000));
    u.Stat[0] = 32767;
    EXPECT_EQ(ChangeUnitHealth(b.State(), 1, 1, 30000, 19, 0, 0), 25);
    EXPECT_EQ(u.CurHits, 32767);
    EXPECT_EQ(b.State().Army(1).Stat(bsHealthPool), 30000);
}

// A heal does not revive a unit without hits. The answer is 27, as for a unit just put out, and
// nothing goes to the pool.
TEST_F(UnitStateTest, ADeadUnitTakesNoChange) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3);
    u.CurHits = 0;
    EXPECT_EQ(ChangeUnitHealth(b.State(), 1, 1, 10, 19, 0, 0), 27);
    EXPECT_EQ(u.CurHits, 0);
    EXPECT_EQ(b.State().Army(1).Stat(bsHealthPool), 0);
}

// The living list counts from 1 and has no gaps: after slot 2 falls it reads 1, 3, 0. The kills go
// to the side of the source. The last fall empties the list and sets BattleOver.
TEST_F(UnitStateTest, PuttingOutRebuildsTheLivingSlotsAndTheLastUnitEndsTheBattle) {
    TBattleBuilder b;
    b.Place(1, 1, -1, 3);
    b.Place(2, 1, 1, 2);
    b.Place(2, 2, 1, 3);
    b.Place(2, 3, 1, 4);
    TBattleState& s = b.State();
    ChangeUnitHealth(s, 2, 2, -50, 4, 1, 1);
    EXPECT_EQ(s.Army(2).AliveCount, 2);
    EXPECT_EQ(s.Army(2).LivingSlot(1), 1);
    EXPECT_EQ(s.Army(2).LivingSlot(2), 3);
    EXPECT_EQ(s.Army(2).LivingSlot(3), 0);
    EXPECT_EQ(GetIntMapCell(s.Field, TCellPos{1, 3}), 0);
    EXPECT_EQ(s.BattleOver, 0);

    ChangeUnitHealth(s, 2, 1, -50, 4, 1, 1);
    ChangeUnitHealth(s, 2, 3, -50, 4, 1, 1);
    EXPECT_EQ(s.Army(2).AliveCount, 0);
    EXPECT_EQ(s.Army(2).LivingSlot(1), 0);
    EXPECT_EQ(s.Side(1).Kills, 3);
    EXPECT_EQ(s.BattleOver, 1);
    // Slots of side 2 are stored as negative numbers, so none may be left.
    for (int32_t value : s.Field)
        EXPECT_GE(value, 0);
}

// Side 2 still has a living unit, which in an earlier turn would keep the battle going. At turn 25
// the fall ends it.
TEST_F(UnitStateTest, ADeathAtTheLastTurnEndsTheBattle) {
    TBattleBuilder b;
    b.Place(1, 1, -1, 3);
    b.Place(2, 1, 1, 2);
    b.Place(2, 2, 1, 3);
    b.State().CurTurn = 25;
    ChangeUnitHealth(b.State(), 2, 2, -50, 4, 1, 1);
    EXPECT_EQ(b.State().BattleOver, 1);
}

// One row: the code that led to the switch, the spare weapon and the wound limit, then the
// expected unit. A spare of 0 means that there is none.
struct SwitchCase {
    const char* name;
    uint8_t code;
    int32_t spare;
    int32_t woundLimit;
    // expected
    uint8_t result;
    int32_t inHand;
    int32_t wounds;
    uint8_t woundedInBattle;
    uint8_t outcome;
    int32_t health;
    // The hits the battle's wound cap leaves of the rebuilt 33; -1 for a unit put out.
    int32_t battleHits;
};

// Code 1 changes weapons without a wound. The other rows are falls, which cost one wound and give
// 36, or 37 when the rider is put out, be it by the blow before or by the fall itself. With one
// wound of four the cap on 33 hits is 33 x 3 / 4 = 24.75, rounded to 25, so the 20 current hits
// stand.
TEST_F(UnitStateTest, SwitchWeapon) {
    const SwitchCase cases[] = {
        {"quiet switch at the start", 1, 0, 4, 1, 9, 0, 0, ocUnhurt, 20, 33},
        {"put out by a dismounting blow", 27, 11, 4, 37, 11, 1, 1, ocUnhurt, 20, 25},
        {"dismounted by a blow", 4, 0, 4, 36, 9, 1, 1, ocWounded, 20, 25},
        {"dismounted without a blow", 0, 0, 4, 36, 9, 1, 0, ocUnhurt, 20, 25},
        // A death like any other: the fall's wound, then the wound of the death, and the unit is dead.
        {"the wound at the limit puts out", 4, 0, 1, 37, 9, 2, 1, ocDead, 0, -1},
    };
    for (const SwitchCase& c : cases) {
        TBattleBuilder b;
        TBattleBuilder::DefineItem(5, 12); // a lance
        // The sword a rider without a spare weapon takes up.
        TBattleBuilder::DefineItem(9, Ord(TItemType::Sword));
        Items[9].Unique = 1;
        // The unit's type, from which the switch rebuilds its values: 33 hits, 6 in the last value and
        // Stability.
        ResetUnitTypeTables();
        // The type's 33 hits differ from the 20 of the placed unit, so a rebuilt value can be told
        // from one left over.
        TPersonage& type = TBattleBuilder::DefineUnitType(TUnitSpec().Hits(33).WoundLimit(c.woundLimit));
        type.BaseStat[7] = 6;
        TPersonage& u = b.Place(1, 1, 0, 3, TUnitSpec().WoundLimit(c.woundLimit));
        // A bonus of the unit's own, from which the rules rebuild its bonus set.
        u.UnitBonus[0] = Ord(TBonusType::Stability);
        // Index 0 is the weapon in hand and index 13 the spare. The switch moves the lance from 0
        // to 13 and turns the 7 at index 12 into -7.
        u.Item[0] = 5;
        u.Item[12] = 7;
        u.Item[13] = c.spare;
        u.DefaultItem[0] = 5;
        u.Mounted = 1;
        EXPECT_EQ(SwitchWeapon(b.State(), 1, 1, c.code), c.result) << c.name;
        EXPECT_EQ(u.Item[0], c.inHand) << c.name;
        EXPECT_EQ(u.Item[13], 5) << c.name;
        EXPECT_EQ(u.Item[12], -7) << c.name;
        EXPECT_EQ(u.Mounted, 0) << c.name;
        EXPECT_EQ(u.Wounds, c.wounds) << c.name;
        EXPECT_EQ(u.WoundedInBattle, c.woundedInBattle) << c.name;
        EXPECT_EQ(u.Outcome, c.outcome) << c.name;
        EXPECT_EQ(u.CurHits, c.health) << c.name;
        // The rebuilt values become the natural ones, the hits under the battle's wound cap.
        EXPECT_EQ(u.FullHits, 33) << c.name;
        if (c.battleHits >= 0) {
            EXPECT_EQ(u.BattleHits, c.battleHits) << c.name;
        }
        // The tail leaves out the first two parameters, so BaseStat[7] comes back at index 5.
        EXPECT_EQ(u.NaturalParamsTail[5], 6) << c.name;
        EXPECT_TRUE(u.NaturalBonuses.Has(Ord(TBonusType::Stability))) << c.name;
    }
}

// The fall costs one wound, so a limit of 1 puts the rider out and a limit of 2 leaves him in. A
// rider already out must not be counted off a second time: one unit of the two stays alive either
// way.
TEST_F(UnitStateTest, AFallAtTheWoundLimitPutsTheRiderOutOfTheBattle) {
    struct Case {
        const char* name;
        int32_t woundLimit;
        int32_t health; // before the fall; 0: the blow already put the rider out
        // expected
        int32_t alive;
        int32_t cell;
        uint8_t over;
    };
    const Case cases[] = {
        {"the last wound", 1, 20, 1, 0, 0},
        {"a wound to spare", 2, 20, 2, 2, 0},
        {"already put out by the blow", 1, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBattleBuilder b;
        TBattleBuilder::DefineUnitType(TUnitSpec().WoundLimit(c.woundLimit));
        b.Place(1, 1, -1, 3);
        b.Place(2, 1, 1, 2);
        TPersonage& rider = b.Place(2, 2, 1, 3, TUnitSpec().WoundLimit(c.woundLimit));
        rider.Mounted = 1;
        rider.Item[0] = 5;
        TBattleState& s = b.State();
        // The deadly blow comes first and the switch follows with its result 27, so the fall meets
        // a unit that has already left the field.
        if (c.health == 0)
            ChangeUnitHealth(s, 2, 2, -50, 4, 1, 1);
        SwitchWeapon(s, 2, 2, c.health == 0 ? 27 : 4);
        EXPECT_EQ(s.Army(2).AliveCount, c.alive);
        // The table gives the slot, and the field stores side 2 negated, so slot 2 reads -2.
        EXPECT_EQ(GetIntMapCell(s.Field, TCellPos{1, 3}), -c.cell);
        EXPECT_EQ(s.Army(2).LivingSlot(1), 1);
        EXPECT_EQ(s.Army(2).LivingSlot(2), c.alive == 2 ? 2 : 0);
        EXPECT_EQ(s.BattleOver, c.over);
    }
    // The last unit of a side falling at its limit ends the battle.
    TBattleBuilder b;
    TBattleBuilder::DefineUnitType(TUnitSpec().WoundLimit(1));
    b.Place(1, 1, -1, 3);
    b.Place(2, 1, 1, 3, TUnitSpec().WoundLimit(1)).Mounted = 1;
    EXPECT_EQ(SwitchWeapon(b.State(), 2, 1, 4), 37);
    EXPECT_EQ(b.State().Army(2).AliveCount, 0);
    EXPECT_EQ(b.State().Unit(2, 1).Outcome, ocDead);
    EXPECT_EQ(b.State().BattleOver, 1);
}

// Standing next to a terrible unit sets the fear to 2, and a second update renews it without
// adding. Once the neighbour is gone, each update takes one turn off and stops at 0.
TEST_F(UnitStateTest, FearFadesAfterATerribleNeighbourLeaves) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3);
    b.Place(2, 1, 1, 3, TUnitSpec().Bonuses({TBonusType::Terrible}));
    TBattleState& s = b.State();
    // Set by hand to show that updating the unit settles its pending recheck.
    s.Record(1, 1).RecheckMark = 1;
    UpdateFear(s, 1, 1);
    EXPECT_EQ(u.FearTurns, 2);
    EXPECT_EQ(s.Record(1, 1).RecheckMark, 0);
    UpdateFear(s, 1, 1);
    EXPECT_EQ(u.FearTurns, 2);
    b.Move(2, 1, 3, 3);
    const int32_t expected[] = {1, 0, 0};
    for (int32_t turns : expected) {
        UpdateFear(s, 1, 1);
        EXPECT_EQ(u.FearTurns, turns);
    }
}

// Any one of the three bonuses keeps the fear away, even that of pTerrible.
TEST_F(UnitStateTest, FearNeedsAFearfulUnit) {
    for (TBonusType guard : {TBonusType::Fearless, TBonusType::eCourage, TBonusType::bUndead}) {
        TBattleBuilder b;
        TPersonage& u = b.Place(1, 1, 0, 3, TUnitSpec().Bonuses({guard}));
        b.Place(2, 1, 1, 3, TUnitSpec().Bonuses({TBonusType::pTerrible}));
        UpdateFear(b.State(), 1, 1);
        EXPECT_EQ(u.FearTurns, 0) << int(Ord(guard));
    }
}

// Updating a terrible unit works outwards: the adjacent enemy gets 2 turns of fear, and the
// adjacent friend gets 1 only once the rule is on. The unit does not frighten itself.
TEST_F(UnitStateTest, ATerribleUnitFrightensItsNeighboursAndFriendsOnlyByTheRule) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3, TUnitSpec().Bonuses({TBonusType::Terrible}));
    TPersonage& enemy = b.Place(2, 1, 1, 3);
    TPersonage& friendUnit = b.Place(1, 2, 0, 4);
    TBattleState& s = b.State();
    UpdateFear(s, 1, 1);
    EXPECT_EQ(enemy.FearTurns, 2);
    EXPECT_EQ(friendUnit.FearTurns, 0);
    // The frightened enemy was recomputed at once.
    EXPECT_TRUE(HasBonus(enemy, TBonusType::eFear));
    // No unit stays marked as acting after the recompute, so lookups go back to the stored values.
    EXPECT_EQ(s.ActingArmy, 0);

    s.Rules.FriendlyFear = 1;
    UpdateFear(s, 1, 1);
    EXPECT_EQ(friendUnit.FearTurns, 1);
    EXPECT_EQ(u.FearTurns, 0);
}

// Command comes here from a commander on the next cell, cohesion from a leader three cells away.
// Three friends are adjacent, and level 2 matches the two with action 4; the third has 13.
TEST_F(UnitStateTest, CommandAndCohesionComeFromFriends) {
    TBattleBuilder b;
    b.Place(1, 1, -3, 3, TUnitSpec().Bonuses({TBonusType::tCohesion}));
    TPersonage& u = b.Place(1, 2, 0, 3);
    b.Place(1, 3, 0, 4, TUnitSpec().Action(4).Bonuses({TBonusType::tCommander}));
    b.Place(1, 4, 0, 2, TUnitSpec().Action(13));
    b.Place(1, 5, 1, 3, TUnitSpec().Action(4));
    TBattleState& s = b.State();
    UpdateFear(s, 1, 2);
    EXPECT_EQ(u.CommandedFlag, 1);
    EXPECT_EQ(u.CohesionLevel, 2);

    // Only the hits are cleared and the living count is left alone, so the update must judge the
    // leader by his hits.
    s.Unit(1, 1).CurHits = 0; // the leader fell
    UpdateFear(s, 1, 2);
    EXPECT_EQ(u.CohesionLevel, 0);
}

// Under a living leader the recheck reaches the side wherever its units stand, but skips the unit
// named in the call and the dead one: slots 1 and 3 fall back to 0, slots 2 and 4 keep 99. No
// recheck mark stays behind.
TEST_F(UnitStateTest, FearAroundRechecksTheWholeArmyUnderACohesionLeader) {
    TBattleBuilder b;
    b.Place(1, 1, -3, 3, TUnitSpec().Bonuses({TBonusType::tCohesion}));
    b.Place(1, 2, 0, 3);
    b.Place(1, 3, 0, 5);
    b.Place(1, 4, -1, 2).CurHits = 0;
    // A stale Defense shows which units were recomputed (their natural Defense is 0).
    for (int32_t k = 1; k <= 4; ++k)
        b.State().Unit(1, k).Stat[5] = 99;
    UpdateFearAround(b.State(), 1, 2);
    const int32_t expected[] = {0, 99, 0, 99};
    for (int32_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(b.State().Unit(1, k).Stat[5], expected[k - 1]) << k;
        EXPECT_EQ(b.State().Record(1, k).RecheckMark, 0) << k;
    }

    // The bonus goes from both sets, because a recompute starts from the natural one. Without a
    // leader, slots 1 and 3, three and two cells away, are no longer reached, and the stale values
    // stay.
    b.State().Unit(1, 1).BonusSet.Clear();
    b.State().Unit(1, 1).NaturalBonuses.Clear();
    for (int32_t k = 1; k <= 4; ++k)
        b.State().Unit(1, k).Stat[5] = 99;
    UpdateFearAround(b.State(), 1, 2);
    for (int32_t k = 1; k <= 4; ++k)
        EXPECT_EQ(b.State().Unit(1, k).Stat[5], 99) << k;
}

// Helping a unit earns nothing at once: the helper is noted in that unit's record and paid when
// the unit next earns credit. He gets the full amount and not a share, and the list is emptied
// once paid.
TEST_F(UnitStateTest, SupportersArePaidOnTheNextCredit) {
    TBattleBuilder b;
    TPersonage& t = b.Place(1, 1, 0, 3);
    TPersonage& helper = b.Place(1, 2, 0, 4);
    TPersonage& e = b.Place(2, 1, 1, 3);
    TPersonage& enemyHelper = b.Place(2, 2, 1, 4);
    // Worth is fixed point with 10000 to the unit: 4.0, 3.0 and 5.0. The helper's own 3.0 enters
    // none of the sums below.
    t.CurrentEvaluation.Worth = 40000;
    helper.CurrentEvaluation.Worth = 30000;
    e.CurrentEvaluation.Worth = 50000;
    TBattleState& s = b.State();

    // The helper's effect on t: no health change, the helper joins t's supporters.
    ExperienceCredit(s, 1, 2, 0, 1, 1);
    // Positive numbers are slots on the unit's own side, negative ones slots on the other side,
    // and 0 is a free place.
    EXPECT_EQ(s.Record(1, 1).CreditRefs[0], 2);
    EXPECT_EQ(helper.EarnedExp, 0);
    s.Record(2, 1).CreditRefs[0] = 2; // e's own supporter

    // t strikes e for 10: V = 10 x 5.0 / 20 + 20, V2 = 10 x 4.0 / 20 + 10.
    ExperienceCredit(s, 1, 1, -10, 1, 2);
    EXPECT_EQ(t.EarnedExp, 225000);
    EXPECT_EQ(helper.EarnedExp, 225000);
    EXPECT_EQ(s.Record(1, 1).CreditRefs[0], 0);
    EXPECT_EQ(e.EarnedExp, 120000);
    EXPECT_EQ(enemyHelper.EarnedExp, 120000);
    EXPECT_EQ(s.Record(2, 1).CreditRefs[0], 2); // the struck unit's supporters stay listed
    EXPECT_EQ(s.Army(1).Stat(bsCreditCount), 2);
    EXPECT_EQ(s.Army(1).Stat(bsActionCount), 2);

    // The next credit pays nobody else.
    ExperienceCredit(s, 1, 1, -10, 1, 2);
    EXPECT_EQ(helper.EarnedExp, 225000);

    // An effect without a health change pays the supporters the source's worth, and the source joins
    // the target's list as a unit of the other side.
    ExperienceCredit(s, 1, 2, 0, 1, 1);
    // The worth of t, 4.0, is the 40000 paid to the helper. Place 0 of e's list is taken, so t
    // goes to place 1.
    ExperienceCredit(s, 1, 1, 0, 1, 2);
    EXPECT_EQ(helper.EarnedExp, 225000 + 40000);
    EXPECT_EQ(s.Record(1, 1).CreditRefs[0], 0);
    EXPECT_EQ(s.Record(2, 1).CreditRefs[1], -1);
}

// In both sums the part for the damage is divided by the struck unit's hits. With 0 hits that part
// is dropped, and the bases 20 and 10 remain.
TEST_F(UnitStateTest, CreditAgainstZeroHitsOrHealthCountsOnlyTheBase) {
    TBattleBuilder b;
    TPersonage& s1 = b.Place(1, 1, 0, 3);
    TPersonage& t = b.Place(2, 1, 1, 3);
    s1.CurrentEvaluation.Worth = 40000;
    t.CurrentEvaluation.Worth = 50000;
    t.Stat[0] = 0;
    ExperienceCredit(b.State(), 1, 1, -10, 1, 2);
    EXPECT_EQ(s1.EarnedExp, 200000);
    EXPECT_EQ(t.EarnedExp, 100000);
    t.CurHits = 0;
    // A heal on a unit without health pays the base of 20 once more: 200000 + 200000.
    ExperienceCredit(b.State(), 1, 1, 5, 1, 2);
    EXPECT_EQ(s1.EarnedExp, 400000);
}

// Thirteen enemies act on one unit without changing its hits. The first twelve fill the list in
// order of arrival as -1 to -12, and the thirteenth displaces none of them.
TEST_F(UnitStateTest, TwelveSupportersAtMost) {
    TBattleBuilder b;
    b.Place(1, 1, 0, 3);
    // k - 1 gives slots 1 to 13. They may share one cell, because credit goes by side and slot.
    for (int32_t k = 2; k <= 14; ++k)
        b.Place(2, k - 1, 3, 3);
    for (int32_t k = 1; k <= 13; ++k)
        ExperienceCredit(b.State(), 2, k, 0, 1, 1);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(b.State().Record(1, 1).CreditRefs[i], -(i + 1));
}

} // namespace
