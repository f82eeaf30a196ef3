/*
 * Runs single battle actions on a small field and checks the steps they report together with the
 * state they leave behind. A test places units through TActionFixture, adjusts weapons, bonus
 * values or turn counters, and then hands an action to Act, which passes it to ExecuteAction with
 * the battle state and the step list. The order of the steps matters, because StepsAre compares
 * them as a sequence. Bonus values, spells, items and unit types sit in tables outside the units,
 * so they have to be filled before the action runs.
 */
#include "game/core/unit_types.h"
#include "tests/game/battle/action_fixture.h"

#include <gtest/gtest.h>

namespace {

using B = TBonusType;

// Neighbours in one row. Put turns side 1 towards higher columns and side 2 towards lower ones, so
// units placed here already face each other and need no call to Face.
constexpr TCellPos Near{0, 3}, Next{1, 3};

TEST(ExecuteAction, ASpearmanStruckByAUnitThatMovedStrikesFirst) {
    struct Case {
        const char* name;
        int32_t attackerHits;
        std::vector<TExpectedStep> steps;
        // The attacker lives through the counter and its blow takes 50 to 30, which is AttackBlow
        // 30 less Defense 10. In the second case the counter ends the attack: no blow, no closing
        // step 50, and the spearman keeps its 50.
        int32_t spearmanHealth;
    } cases[] = {
        {"the attacker survives and strikes",
         100,
         {{9, 2, 1, 0}, {22, 1, 1, 0, 4}, {4, 1, 1, -2}, {22, 2, 1, 2}, {50, 1, 1, -4}},
         30},
        {"the counter puts the attacker out", 1, {{9, 2, 1, 0}, {27, 1, 1, 0, 4}}, 50},
    };
    for (const Case& c : cases) {
        TActionFixture f;
        TPersonage& a = f.Put(1, 1, Near.X, Near.Y, {}, c.attackerHits);
        TBattleBuilder::SetBonusValue(B::bSpear, 100);
        TActionFixture::Weapon(f.Put(2, 1, Next.X, Next.Y, {}, 50), B::bSpear);
        // This is what lets the spearman strike first; the same meeting without it is tested
        // further down.
        a.MovedThisTurn = 1;
        f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 1));
        EXPECT_TRUE(StepsAre(f.list, c.steps)) << c.name;
        EXPECT_EQ(f.U(2, 1).CurHits, c.spearmanHealth) << c.name;
        // The counter is counted in both cases, also when it puts the attacker out.
        EXPECT_EQ(f.State().Record(2, 1).CountersUsed, 1) << c.name;
    }
}

// The actor's own steps that the screen plays as its attack (a step with a second code) name the unit it
// attacks, so that the battle log's line of that attack has its target: after a counter that came first,
// and the long-swordsman's outcome of the counters and its opening of the blows.
TEST(ExecuteAction, TheActorsAttackStepsNameTheUnitAttacked) {
    {
        // The block ends this battle before the second one is built, so the two fixtures never
        // exist side by side.
        TActionFixture f;
        TPersonage& a = f.Put(1, 1, Near.X, Near.Y, {}, 100);
        TBattleBuilder::SetBonusValue(B::bSpear, 100);
        TActionFixture::Weapon(f.Put(2, 1, Next.X, Next.Y, {}, 50), B::bSpear);
        a.MovedThisTurn = 1;
        f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 1));
        // ASSERT stops the test here, as the lines below read the second element.
        ASSERT_GE(f.list.size(), 2u) << FormatSteps(f.list);
        EXPECT_EQ(f.list[1].SubKind, acMelee) << FormatSteps(f.list);
        EXPECT_EQ(f.list[1].OtherSide, 2);
        EXPECT_EQ(f.list[1].OtherSlot, 1);
    }
    TActionFixture f;
    TPersonage& a = f.Put(1, 1, 0, 3, {}, 200);
    TActionFixture::Weapon(a, B::bLongSword);
    TPersonage& t = f.Put(2, 1, 0, 2, {B::bSpear}, 50);
    // Only this unit has the counter stance. The target has just the spear, which does not counter
    // an attacker that has not moved, so the blow's target and the countering unit are different
    // slots.
    TPersonage& h = f.Put(2, 2, 1, 2, {B::bSpear, B::eCounterPos}, 50);
    // Side 2 starts out looking along its row, while the attacker is in the next one, so both are
    // turned towards it.
    for (TPersonage* u : {&t, &h})
        TActionFixture::Face(*u, TCellPos{0, 3});
    f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 1));
    // The count keeps the loop from passing when no step matches. Two are expected, the outcome of
    // the counters with second code 5 and the opening of the blows with code 5, and both name slot
    // 1 although slot 2 did the countering.
    int32_t named = 0;
    for (const TActionStep& step : f.list)
        if (step.Side == 1 && (step.SubKind == 5 || step.Kind == 5)) {
            EXPECT_EQ(step.OtherSide, 2) << FormatSteps(f.list);
            EXPECT_EQ(step.OtherSlot, 1) << FormatSteps(f.list);
            ++named;
        }
    EXPECT_EQ(named, 2) << FormatSteps(f.list);
}

TEST(ExecuteAction, ASpearmanDoesNotStrikeFirstAgainstAUnitThatDidNotMove) {
    TActionFixture f;
    f.Put(1, 1, Near.X, Near.Y, {}, 100);
    f.Put(2, 1, Next.X, Next.Y, {B::bSpear}, 50);
    f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 1));
    // No step 9 comes first and the attacker keeps all its hits, since MovedThisTurn was left
    // alone.
    EXPECT_TRUE(StepsAre(f.list, {{4, 1, 1, 0}, {22, 2, 1, 0}, {50, 1, 1, -2}}));
    EXPECT_EQ(f.U(1, 1).CurHits, 100);
}

// The long-swordsman on (0, 3) strikes the target on (0, 2); H stands on (1, 2), I on (-1, 2).
TEST(ExecuteAction, ALongSwordsmanThatDidNotMoveIsCounteredOnlyByStanceAndFencingMasters) {
    TActionFixture f;
    // Enough hits to live through two counters, so that the blows are reached.
    TPersonage& a = f.Put(1, 1, 0, 3, {}, 200);
    TActionFixture::Weapon(a, B::bLongSword);
    TPersonage& t = f.Put(2, 1, 0, 2, {B::bSpear}, 50);
    TPersonage& h = f.Put(2, 2, 1, 2, {B::bSpear, B::eCounterPos}, 50);
    TPersonage& i = f.Put(2, 3, -1, 2, {B::tFencingMaster}, 50);
    for (TPersonage* u : {&t, &h, &i})
        TActionFixture::Face(*u, TCellPos{0, 3});

    f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 1));
    // The counters of slots 2 and 3 come first and share one outcome step for the attacker. Then a
    // single opening step covers the blows on all three, with the target reported between its two
    // neighbours.
    EXPECT_TRUE(StepsAre(f.list, {{9, 2, 2, 0},
                                  {9, 2, 3, 0},
                                  {22, 1, 1, 0, 5},
                                  {5, 1, 1, -2},
                                  {22, 2, 2, 2},
                                  {22, 2, 1, 2},
                                  {22, 2, 3, 2},
                                  {50, 1, 1, -4}}));
    // The target has a spear too, but it is neither in the stance nor a fencing master, so it
    // spends no counter.
    EXPECT_EQ(f.State().Record(2, 1).CountersUsed, 0);
    EXPECT_LT(t.CurHits, 50);
    EXPECT_LT(h.CurHits, 50);
    EXPECT_LT(i.CurHits, 50);
}

TEST(ExecuteAction, ALongSwordsmanPutOutByTheCountersDealsNoBlow) {
    TActionFixture f;
    TPersonage& a = f.Put(1, 1, 0, 3, {}, 1);
    TActionFixture::Weapon(a, B::bLongSword);
    // Having moved, the attacker is open to the plain spears of both units, without a stance.
    a.MovedThisTurn = 1;
    TBattleBuilder::SetBonusValue(B::bSpear, 100);
    TPersonage& t = f.Put(2, 1, 0, 2, {}, 50);
    TPersonage& h = f.Put(2, 2, 1, 2, {}, 50);
    for (TPersonage* u : {&t, &h}) {
        TActionFixture::Weapon(*u, B::bSpear);
        TActionFixture::Face(*u, TCellPos{0, 3});
    }
    f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 1));
    ASSERT_GE(f.list.size(), 2u) << FormatSteps(f.list);
    // The outcome of the counters is the last step: neither the opening of the blows nor the
    // closing step 50 follows once the actor is out.
    EXPECT_EQ(f.list.back().Kind, 27) << FormatSteps(f.list);
    EXPECT_EQ(f.list.back().SubKind, 5);
    EXPECT_EQ(t.CurHits, 50);
    EXPECT_EQ(h.CurHits, 50);
}

TEST(ExecuteAction, FreeStrikesAndReflection) {
    struct Case {
        const char* name;
        B bonus;
        int32_t targetHits;
        std::vector<TExpectedStep> steps;
    } cases[] = {
        {"a swordsman that survives strikes back",
         B::bSword,
         50,
         {{4, 1, 1, 0}, {22, 2, 1, 0}, {10, 2, 1, 2}, {22, 1, 1, -2}, {50, 1, 1, -4}}},
        {"a swordsman put out does not", B::bSword, 5, {{4, 1, 1, 0}, {27, 2, 1, 0}, {50, 1, 1, -2}}},
        {"evil protection reflects even when put out",
         B::eEvilProtect,
         5,
         {{4, 1, 1, 0}, {27, 2, 1, 0}, {11, 2, 1, 2}, {22, 1, 1, -2}, {50, 1, 1, -4}}},
    };
    for (const Case& c : cases) {
        TActionFixture f;
        TPersonage& a = f.Put(1, 1, Near.X, Near.Y, {}, 100);
        // Both values are set in all the cases; which one matters depends on the bonus the target
        // was given.
        TBattleBuilder::SetBonusValue(B::bSword, 100);
        TBattleBuilder::SetBonusValue(B::eEvilProtect, 50);
        TPersonage& t = f.Put(2, 1, Next.X, Next.Y, {c.bonus}, c.targetHits);
        if (c.bonus == B::bSword)
            TActionFixture::Weapon(t, B::bSword);
        f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 1));
        EXPECT_TRUE(StepsAre(f.list, c.steps)) << c.name;
        // The lists of five steps are the ones in which the actor is struck in return, so the
        // length tells whether it must have lost hits.
        EXPECT_EQ(a.CurHits < 100, c.steps.size() == 5) << c.name;
    }
}

TEST(ExecuteAction, APikeStrikesOverOneCellWithoutBecomingEngaged) {
    TActionFixture f;
    TPersonage& a = f.Put(1, 1, 0, 3);
    TActionFixture::Weapon(a, B::bPike);
    // The target is two rows away with an empty cell between. The raised pike is used up by the
    // strike, so it is 0 again at the end.
    a.PikeReady = 1;
    TPersonage& t = f.Put(2, 1, 0, 1, {}, 50);
    f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 1));
    EXPECT_TRUE(StepsAre(f.list, {{4, 1, 1, 0}, {22, 2, 1, 0}, {50, 1, 1, -2}}));
    EXPECT_LT(t.CurHits, 50);
    EXPECT_EQ(a.Engaged, 0);
    EXPECT_EQ(a.PikeReady, 0);
}

TEST(ExecuteAction, AdjustedFireCountsShotsAtOneEnemy) {
    TActionFixture f;
    TPersonage& a = f.Put(1, 1, -2, 3, {}, 20, 13);
    f.Put(1, 2, -3, 3);
    // 200 hits keep both enemies standing through all the shots.
    f.Put(2, 1, 1, 3, {}, 200);
    f.Put(2, 2, 1, 4, {}, 200);
    // Repeated shots at one enemy count 1, 2, 3, a change of enemy starts again at 1, and a shot
    // at the own side clears both the count and the target.
    const struct {
        int32_t side, slot, count;
    } shots[] = {{2, 1, 1}, {2, 1, 2}, {2, 1, 3}, {2, 2, 1}, {1, 2, 0}};
    for (const auto& s : shots) {
        // Put gives a single action, so it is renewed for the next shot.
        a.ActionsLeft = 1;
        f.Act(TActionFixture::OnUnit(acShoot, 1, 1, s.side, s.slot));
        EXPECT_EQ(a.AdjustFireCount, s.count) << s.side << '/' << s.slot;
        EXPECT_EQ(a.AdjustFireTarget, s.count == 0 ? 0 : s.slot);
    }
}

TEST(ExecuteAction, AMassSpellSkipsCellsMarked35) {
    TActionFixture f;
    TPersonage& a = f.Put(1, 1, -2, 3, {}, 20, 16);
    // Spell returns the entry in the table itself, so setting the flag here changes the spell that
    // the caster uses.
    TActionFixture::Spell(1, TSpellEffect::eDamage, -7).MassEffect = true;
    TActionFixture::Learn(a, 1, 1);
    a.CurMana = 20;
    f.Put(2, 1, 1, 3, {}, 50);
    f.Put(2, 2, 2, 3, {}, 50);
    SetByteMapCell(f.State().TargetMap, TCellPos{1, 3}, 1);
    // The unit on this cell is the very one the action names as its target, and still the mark 35
    // keeps it out.
    SetByteMapCell(f.State().TargetMap, TCellPos{2, 3}, 35);
    SetByteMapCell(f.State().TargetMap, TCellPos{3, 3}, 1); // empty
    f.Act(TActionFixture::OnUnit(acAbilityEnemy, 1, 1, 2, 2, 1));
    EXPECT_TRUE(StepsAre(f.list, {{18, 1, 1, 0}, {26, 2, 1, 0}, {50, 1, 1, -2}}));
    // The damage is taken as written, 50 - 7 = 43, and the spell costs 5 of the 20 mana.
    EXPECT_EQ(f.U(2, 1).CurHits, 43);
    EXPECT_EQ(f.U(2, 2).CurHits, 50);
    EXPECT_EQ(a.CurMana, 15);
}

// A caster ready to summon, with one ghost type in the global table of unit types. The table is
// reset on entry and on exit, so the ghost's type does not reach other tests.
struct TSummonFixture : TActionFixture {
    TPersonage* caster;
    TSummonFixture() {
        // Has to come before UnitTypes[7] is filled below, or it would wipe the ghost again.
        ResetUnitTypeTables();
        caster = &Put(1, 1, -2, 3, {}, 20, 16);
        caster->MagicSchool = 6;
        caster->CurMana = 30;
        Spell(1, TSpellEffect::eSummonGhost, 0);
        Learn(*caster, 1, 1);
        // The entry that this caster's summon picks; it leads to unit type 7, which is filled in
        // below.
        State().Inputs.SummonGhostIndex[5] = 7;
        // The ghost's type: its values are the ones the unit rules build from its base values.
        TPersonage& ghost = UnitTypes[7];
        ghost.Index = 7;
        ghost.BaseStat[0] = 12;
        ghost.BaseStat[1] = 3;
        ghost.CurHits = 12;
    }
    ~TSummonFixture() { ResetUnitTypeTables(); }
};

TEST(ExecuteAction, ASummonedGhostEntersTheField) {
    TSummonFixture f;
    f.Act(TActionFixture::OnCell(acAbilityCell, 1, 1, TCellPos{-1, 3}, 1));
    EXPECT_TRUE(StepsAre(f.list, {{47, 1, 1, 0}, {44, 1, 2, 0}, {50, 1, 1, -2}}));
    TBattleArmy& side = f.State().Army(1);
    EXPECT_EQ(side.UnitCount, 2);
    EXPECT_EQ(side.AliveCount, 2);
    EXPECT_EQ(side.LivingSlot(2), 2);
    // The field holds the slot number, positive for side 1 and negative for side 2, with 0 for an
    // empty cell.
    EXPECT_EQ(GetIntMapCell(f.State().Field, TCellPos{-1, 3}), 2);
    // The caster's record keeps the slot of its ghost, not its type.
    EXPECT_EQ(f.State().Record(1, 1).SummonedGhost, 2);
    TPersonage& g = f.U(1, 2);
    EXPECT_EQ(g.Index, 7);
    EXPECT_EQ(g.ActionsLeft, 1);
    // Built by the unit rules from the type's base values, and those are its natural values.
    EXPECT_EQ(g.Stat[0], 12);
    EXPECT_EQ(g.BattleHits, 12);
    EXPECT_EQ(g.BattleInitiative, 3);
    EXPECT_EQ(f.caster->CurMana, 25);
}

TEST(ExecuteAction, ASummonThatCannotPlaceItsGhostOnlySpendsTheMana) {
    const struct {
        const char* name;
        TCellPos cell;
        bool fullSide;
    } cases[] = {
        {"a full side", TCellPos{-1, 3}, true},
        {"a cell held by a unit", TCellPos{1, 3}, false},
        {"a cell off the field", TCellPos{3, 6}, false},
    };
    for (const auto& c : cases) {
        TSummonFixture f;
        // Placed in all the cases, so that the cell can be checked for -1 after each of them.
        f.Put(2, 1, 1, 3);
        if (c.fullSide)
            f.State().Army(1).UnitCount = 15;
        // Read after the side may have been filled, so the comparison holds for 1 as well as for
        // 15.
        int32_t count = f.State().Army(1).UnitCount;
        f.Act(TActionFixture::OnCell(acAbilityCell, 1, 1, c.cell, 1));
        // The closing step 50 is all that remains, yet the mana still drops from 30 to 25.
        EXPECT_TRUE(StepsAre(f.list, {{50, 1, 1, -2}})) << c.name;
        EXPECT_EQ(f.State().Army(1).UnitCount, count) << c.name;
        EXPECT_EQ(GetIntMapCell(f.State().Field, TCellPos{1, 3}), -1) << c.name;
        EXPECT_EQ(f.caster->CurMana, 25) << c.name;
    }
}

// A wounded unit with two potions on its belt. Belt places count from 1 and place 1 is Item[8], so
// Belt holds 1 and 2 for the items 3 and 4. Item 5 is a sword, for the case of a place without a
// potion.
struct TBeltFixture : TActionFixture {
    TPersonage* u;
    TBeltFixture() {
        u = &Put(1, 1, 0, 3, {}, 20);
        // Lowered after Put, which leaves room for healing. The potions give 10 and 3, so the hits
        // afterwards show which one was drunk: 15 or 8.
        u->CurHits = 5;
        TBattleBuilder::DefineItem(3, Ord(TItemType::Potion));
        TBattleBuilder::DefineItem(4, Ord(TItemType::Potion));
        TBattleBuilder::DefineItem(5, Ord(TItemType::Sword));
        Items[3].dHit = 10;
        Items[4].dHit = 3;
        u->Item[8] = 3;
        u->Item[9] = 4;
        u->BeltCount = 2;
        u->Belt[0] = 1;
        u->Belt[1] = 2;
    }
};

TEST(ExecuteAction, APotionIsDrunkAndTheBeltRebuilt) {
    TBeltFixture f;
    // This action names no belt place. The values checked below show that it heals nothing and
    // uses up no potion.
    f.Act(TActionFixture::OnUnit(acItem, 1, 1, 0, 0));
    // Dropped so that the comparison sees the steps of the drink alone, and the action is renewed
    // for it.
    f.list.clear();
    f.u->ActionsLeft = 1;
    TBattleAction drink = TActionFixture::Own(acItem, 1, 1);
    drink.Item = 1;
    f.Act(drink);
    EXPECT_TRUE(StepsAre(f.list, {{39, 1, 1, 0}, {50, 1, 1, -2}}));
    EXPECT_EQ(f.u->CurHits, 15);
    EXPECT_EQ(f.u->Item[8], 0);
    EXPECT_EQ(f.u->BeltCount, 1);
    // The remaining potion moves to the front of the belt but keeps its place number 2, as its
    // item is still in Item[9].
    EXPECT_EQ(f.u->Belt[0], 2);
    EXPECT_EQ(f.u->UsedItemsCount, 1);
    EXPECT_EQ(f.u->UsedItems[0], 3);
    EXPECT_EQ(f.list[0].Change.HealthDelta, 10);
}

TEST(ExecuteAction, ABadBeltUseChangesNothing) {
    const struct {
        const char* name;
        int32_t index;
        int32_t placeItem;
        int16_t usedCount;
    } cases[] = {
        {"index 0", 0, 3, 0},
        {"index past the belt", 3, 3, 0},
        {"a place without a potion", 1, 5, 0},
        {"an empty place", 1, 0, 0},
        {"four used items already", 1, 3, 4},
    };
    for (const auto& c : cases) {
        TBeltFixture f;
        // The place is changed without rebuilding the belt, so Belt[0] still points to it and the
        // item itself has to be looked at when it is used.
        f.u->Item[8] = c.placeItem;
        // In the last case the potion and its index are both good, and the four items already used
        // are what stops it.
        f.u->UsedItemsCount = c.usedCount;
        f.u->WoundedInBattle = 0;
        TBattleAction drink = TActionFixture::Own(acItem, 1, 1);
        drink.Item = c.index;
        f.Act(drink);
        EXPECT_EQ(f.u->CurHits, 5) << c.name;
        EXPECT_EQ(f.u->Item[8], c.placeItem) << c.name;
        EXPECT_EQ(f.u->BeltCount, 2) << c.name;
        EXPECT_EQ(f.u->UsedItemsCount, c.usedCount) << c.name;
        EXPECT_EQ(f.u->WoundedInBattle, 0) << c.name;
    }
}

TEST(ExecuteAction, AMoveStepKeepsAStandingOrderAndEndsNoAction) {
    TActionFixture f;
    TPersonage& a = f.Put(1, 1, -2, 3);
    f.Put(2, 1, 2, 3);
    TBattleAction move = TActionFixture::OnCell(acMoveStep, 1, 1, TCellPos{-1, 3});
    // The whole way ends here, while the action walks just the one cell from column -2 to -1.
    move.Destination = TCellPos{1, 3};
    move.TargetArmy = 2;
    move.TargetUnit = 1;
    move.StepsToEnemy = 3;
    f.Act(move);
    EXPECT_TRUE(StepsAre(f.list, {{2, 1, 1, 0}}));
    EXPECT_EQ(f.list[0].MoveByte, 3);
    const TUnitBattleRecord& r = f.State().Record(1, 1);
    EXPECT_EQ(r.OrderCode, 2);
    // The order keeps the enemy in the same signed form as the field, -1 for slot 1 of side 2, and
    // the final destination rather than the cell just reached.
    EXPECT_EQ(r.OrderTarget, -1);
    EXPECT_EQ(r.OrderCell.X, 1);
    // A single step of the way is no finished action: the unit keeps its action and no step 50 is
    // reported.
    EXPECT_EQ(a.ActionsLeft, 1);
    EXPECT_EQ(a.MovedThisTurn, 1);
    EXPECT_EQ(GetIntMapCell(f.State().Field, TCellPos{-1, 3}), 1);
    EXPECT_EQ(GetIntMapCell(f.State().Field, TCellPos{-2, 3}), 0);
}

TEST(ExecuteAction, APikemanBracesWhenAnEnemyMovesNextToIt) {
    TActionFixture f;
    f.Put(1, 1, -2, 3);
    TPersonage& pike = f.Put(2, 1, 0, 3);
    TActionFixture::Weapon(pike, B::bPike);
    // The move ends one cell from the pikeman, whose step 33 follows the mover's own step.
    f.Act(TActionFixture::OnCell(acMove, 1, 1, TCellPos{-1, 3}));
    EXPECT_TRUE(StepsAre(f.list, {{3, 1, 1, 0}, {33, 2, 1, 0}}));
    EXPECT_EQ(pike.PikeReady, 1);
}

TEST(ExecuteAction, TheStepListKeepsItsCapacity) {
    TActionFixture f;
    f.Put(1, 1, 0, 3);
    // Room is made beforehand, because a vector that has to grow moves its data, and the pointer
    // below would change for that reason alone.
    f.list.reserve(64);
    const auto* data = f.list.data();
    f.Act(TActionFixture::Own(acPass, 1, 1));
    // The same pointer shows that the action writes into the caller's list instead of putting a
    // new one in its place.
    EXPECT_EQ(f.list.data(), data);
    EXPECT_GE(f.list.capacity(), 64u);
}

} // namespace
