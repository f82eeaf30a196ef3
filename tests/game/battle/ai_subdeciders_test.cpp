// Potions, stances and retreat of the battle AI, on evaluation figures set by hand.
#include "game/battle/ai_decision.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/core/items.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

namespace {

using B = TBonusType;

// Places a unit whose figures the numbers in the tests below rest on: with 30 health, a threat of
// 30 or more fells it and a strike of 31 finishes it. The armour values of 2 and the will of 5 are
// used in the same way by the quake, cover and suppression tests.
TPersonage& Fighter(TBattleBuilder& b, int32_t side, int32_t slot, int32_t x, int32_t y, uint8_t action = 4,
                    std::vector<B> bonuses = {}) {
    TPersonage& u =
        b.Place(side, slot, x, y, TUnitSpec().Hits(30).Action(action).Bonuses(std::move(bonuses)));
    u.Stat[prInitiative - 1] = 10;
    u.Stat[prAttackBlow - 1] = 10;
    u.Stat[prAttackShot - 1] = 10;
    u.Stat[prDefense - 1] = 2;
    u.Stat[prProtect - 1] = 2;
    u.Stat[prWill - 1] = 5;
    // The stats must be set before this point, since the natural and active blocks are brought
    // into line with the current one here. A test that changes Stat later changes the current
    // value alone.
    CopyParamBlock(u, TParamBlock::Natural, TParamBlock::Current);
    CopyParamBlock(u, TParamBlock::Active, TParamBlock::Current);
    u.ActionsPerTurn = 1;
    u.ActionsLeft = 1;
    u.WorkingHealth = u.CurHits;
    return u;
}

// Code stays at its default of 0, which the tests read as no action chosen.
TBattleAction ActionOf(int32_t army, int32_t slot) {
    TBattleAction a;
    a.Army = army;
    a.Unit = slot;
    return a;
}

// A potion in the first belt place of the unit.
TItems& GivePotion(TPersonage& u) {
    TBattleBuilder::DefineItem(1, Ord(TItemType::Potion));
    u.Item[8] = 1;
    u.BeltCount = 1;
    u.Belt[0] = 1;
    // The reference leads into the shared item table and not into the unit, so the tests give the
    // potion its effect through it after the item is defined.
    return Items[1];
}

// The potion is worth drinking when the threat reaches the health but not health plus healing.
// With 10 health and 10 healing a threat of 15 qualifies, since 10 <= 15 < 20. A threat of 25 is
// above 20 and a threat of 5 below 10, so both are refused.
TEST(ChooseBeltItem, HealingPotionOnlyWhenItSavesTheUnit) {
    struct Case {
        int32_t health, reach, heal;
        int64_t worth;
        bool drinks;
    } cases[] = {
        {10, 15, 10, 0, true},       // falls this turn, the potion saves it
        {10, 25, 10, 0, false},      // falls even with the potion
        {10, 5, 10, 0, false},       // in no danger
        {10, 15, 10, 300000, false}, // worth too much to spend the action
        {10, 15, 0, 0, false},       // no healing
    };
    for (const Case& c : cases) {
        TBattleBuilder b;
        TPersonage& u = Fighter(b, 1, 1, 0, 3);
        u.CurHits = static_cast<int16_t>(c.health);
        GivePotion(u).dHit = c.heal;
        // The danger is taken from the stored evaluation. ChooseBeltItem gets no enemies to look
        // at here, so the figures have to be set before the call.
        u.CurrentEvaluation.ReachThreat = c.reach;
        u.CurrentEvaluation.Worth = c.worth;
        TBattleAction a = ActionOf(1, 1);
        ChooseBeltItem(b.State(), a);
        EXPECT_EQ(a.Code, c.drinks ? acItem : 0) << c.health << " " << c.reach << " " << c.heal;
        EXPECT_EQ(a.Item, c.drinks ? 1 : 0);
    }
}

// Each refused case differs from the first one in a single condition, so each shows one reason to
// leave the potion alone.
TEST(ChooseBeltItem, BuffPotionOnlyInTurnZeroAndBelowItsGain) {
    struct Case {
        int32_t turn;
        int64_t worth;
        bool player, moved;
        bool drinks;
    } cases[] = {
        {0, 50000, false, false, true},   // 4 turns x 3 exceeds the worth of 5
        {1, 50000, false, false, false},  // only at the start
        {0, 200000, false, false, false}, // worth more than the gain
        {0, 50000, true, false, false},   // the player decides for his units
        {0, 50000, false, true, false},   // not after a move
    };
    for (const Case& c : cases) {
        TBattleBuilder b;
        TPersonage& u = Fighter(b, 1, 1, 0, 3);
        // The potion raises the blow by 3 and heals nothing, so the healing rule cannot be what
        // makes the unit drink.
        GivePotion(u).Abs[prAttackBlow - 1] = 3;
        u.CurrentEvaluation.Worth = c.worth;
        u.MovedThisTurn = c.moved ? 1 : 0;
        // Of 5 expected turns one goes on drinking, which leaves 4 x 3 = 12 as the gain. Worth is
        // stored times 10,000: 50000 stands for 5 and is below the gain, 200000 stands for 20 and
        // is above it.
        b.State().ExpectedTurns = 5;
        b.State().CurTurn = c.turn;
        b.State().Army(1).PlayerControlled = c.player ? 1 : 0;
        TBattleAction a = ActionOf(1, 1);
        ChooseBeltItem(b.State(), a);
        EXPECT_EQ(a.Code, c.drinks ? acItem : 0) << c.turn << " " << c.worth << " " << c.player << c.moved;
    }
}

// Sets an actor beside one enemy and lets each test offer it a list of stances. The tests write
// the evaluation figures by hand, without running EvaluateUnits, so a figure set for one check
// stays in force for the next until it is changed.
class ChooseStanceTest : public ::testing::Test {
protected:
    TBattleBuilder b;
    TPersonage* actor = nullptr;
    TPersonage* enemy = nullptr;

    void SetUp() override {
        actor = &Fighter(b, 1, 1, 0, 3);
        enemy = &Fighter(b, 2, 1, 1, 3);
        // Without this flag no stance is chosen at all, as the last stance test shows.
        b.State().Army(1).BattleAction = 1;
        TBattleBuilder::SetBonusValue(B::eParryPos, 50);
        TBattleBuilder::SetBonusValue(B::pSuppressionWill, 8);
    }
    void Stances(std::initializer_list<B> list) {
        // Starts the list anew, so a second call in the same test replaces the stances instead of
        // adding to them.
        actor->StanceListCount = 0;
        for (B s : list)
            actor->StanceList[actor->StanceListCount++] = Ord(s);
    }
    int32_t Choose() {
        TBattleAction a = ActionOf(1, 1);
        ChooseStance(b.State(), a);
        // Returns the place of the stance in the list, counted from 1, and not the stance itself;
        // 0 means that none was chosen.
        return a.Code == acStance ? a.Stance : 0;
    }
};

// Parrying takes off 50 percent. A threat of 40 becomes 20 and the unit with 30 health lives,
// while 70 becomes 35 and still fells it. A threat of 20 is survived without the stance, so it is
// not worth an action.
TEST_F(ChooseStanceTest, ParryWhenItTurnsAFallIntoSurvival) {
    Stances({B::pParry});
    TUnitEvaluation& e = actor->CurrentEvaluation;
    e.ReachMeleeThreat = 40; // falls; parried 20 < 30
    EXPECT_EQ(Choose(), 1);
    e.ReachMeleeThreat = 20; // does not fall anyway
    EXPECT_EQ(Choose(), 0);
    e.ReachMeleeThreat = 70; // falls even parried
    EXPECT_EQ(Choose(), 0);
}

// The early threat of 10 is more than the best strike of 5, so holding out pays better than
// hitting. A strike of 31 on an enemy with 30 health overrules this, because a kill is worth more
// than the defence.
TEST_F(ChooseStanceTest, DefenceWhenNothingCanBeKilledAndTheThreatExceedsTheStrike) {
    Stances({B::pDefense});
    actor->CurrentEvaluation.BestStrike = 5;
    actor->CurrentEvaluation.EarlyThreat = 10;
    EXPECT_EQ(Choose(), 1);
    enemy->CurrentEvaluation.ActorStrike = 31; // the enemy could be finished
    EXPECT_EQ(Choose(), 0);
}

TEST_F(ChooseStanceTest, SuppressionOfAWeakWilledNeighbour) {
    Stances({B::pSuppressionWill});
    // The limit of 8 is the value given to pSuppressionWill in SetUp; the will of 9 set next lies
    // above it.
    EXPECT_EQ(Choose(), 1); // Will 5 < 8
    enemy->Stat[prWill - 1] = 9;
    EXPECT_EQ(Choose(), 0);
}

// The stance answers melee blows alone, so the part of the threat that is not melee must leave the
// unit standing. ReachMeleeThreat is 0 here, so the whole ReachThreat counts: 10 is less than 30
// health, 35 is not.
TEST_F(ChooseStanceTest, CounterStanceNeverWhenRangedAndMagicAloneFellTheUnit) {
    Stances({B::pCounterSpear});
    enemy->CurrentEvaluation.ActorStanceCounter = 50;
    actor->CurrentEvaluation.ReachThreat = 10;
    EXPECT_EQ(Choose(), 1);
    actor->CurrentEvaluation.ReachThreat = 35; // 35 - 0 melee >= 30
    EXPECT_EQ(Choose(), 0);
}

// The stance pays by the armour of the neighbours, which Fighter sets to 2. The bonus value is a
// percentage of it, so 1000 turns 2 into 20 and 50 turns it into 1.
TEST_F(ChooseStanceTest, QuakeWhenTheNeighboursArmourOutweighsTheBlow) {
    Stances({B::bQuake});
    TBattleBuilder::SetBonusValue(B::bQuake, 1000); // 2 x 1000 div 100 = 20 against a blow of about 10
    EXPECT_EQ(Choose(), 1);
    TBattleBuilder::SetBonusValue(B::bQuake, 50); // 1
    EXPECT_EQ(Choose(), 0);
}

TEST_F(ChooseStanceTest, PowerfulStrikeWhenSafeAndItBeatsTheBestStrike) {
    for (B stance : {B::pPowerfulStrike, B::tPowerfulPunch}) {
        Stances({stance});
        // These three figures are set again for each stance, because the pass before it ends with
        // a threat of 30 that would refuse the next one.
        actor->CurrentEvaluation.BestStrike = 0;
        actor->CurrentEvaluation.ReachThreat = 0;
        enemy->CurrentEvaluation.ActorStrike = 5; // cannot be finished by a plain strike
        EXPECT_EQ(Choose(), 1);
        actor->CurrentEvaluation.BestStrike = 1000; // the plain strike is better
        EXPECT_EQ(Choose(), 0);
        // Takes the better plain strike away again, so that the refusal below is due to the threat
        // of 30 against 30 health.
        actor->CurrentEvaluation.BestStrike = 0;
        actor->CurrentEvaluation.ReachThreat = 30; // not safe
        EXPECT_EQ(Choose(), 0);
    }
}

// An aimed shot gives up the plain shot of this turn. That is wrong when the plain shot would
// finish an enemy, 31 against 30 health, or when the shooter falls before the aimed one can pay
// off.
TEST_F(ChooseStanceTest, AimedShotUnlessItWouldSpoilAKill) {
    actor->MainAction = 13;
    Stances({B::pAimedShot});
    EXPECT_EQ(Choose(), 1);
    enemy->CurrentEvaluation.ActorStrike = 31; // a plain shot kills it, the aimed one is weaker
    actor->CurrentEvaluation.BestStrike = 1000;
    EXPECT_EQ(Choose(), 0);
    enemy->CurrentEvaluation.ActorStrike = 0;
    actor->CurrentEvaluation.ReachThreat = 30; // falls this turn
    EXPECT_EQ(Choose(), 0);
}

// The cover takes 10 off the melee threat to the friend at its side: 35 becomes 25 and it lives,
// 50 becomes 40 and it falls all the same. A friend that is saved counts with its worth, which has
// to exceed the worth of the actor.
TEST_F(ChooseStanceTest, CoverWhenTheSavedFriendsAreWorthMore) {
    Stances({B::pCover});
    TBattleBuilder::SetBonusValue(B::eCoverPos, 500); // c = 2 x 500 div 100 = 10
    TPersonage& f = Fighter(b, 1, 2, -1, 3);
    f.CurrentEvaluation.EarlyMeleeThreat = 35; // falls; 35 - 10 < 30 with the cover
    f.CurrentEvaluation.EarlyMeleeCount = 1;
    f.CurrentEvaluation.Worth = 100000;
    EXPECT_EQ(Choose(), 1);
    f.CurrentEvaluation.EarlyMeleeThreat = 50; // falls even covered
    EXPECT_EQ(Choose(), 0);
    f.CurrentEvaluation.EarlyMeleeThreat = 35;
    actor->CurrentEvaluation.Worth = 200000; // the actor is worth more
    EXPECT_EQ(Choose(), 0);
}

// Meditation is passed over but keeps its place in the list, so the answer for the parry is 2.
// Defence would qualify as well, with an early threat of 10 against a best strike of 0, but it
// comes later.
TEST_F(ChooseStanceTest, FirstQualifyingStanceInListOrderAndOthersIgnored) {
    Stances({B::pMeditation, B::pParry, B::pDefense});
    actor->CurrentEvaluation.ReachMeleeThreat = 40;
    actor->CurrentEvaluation.EarlyThreat = 10;
    EXPECT_EQ(Choose(), 2);
    // Not with a stance held, without BattleAction, or for the player's side.
    actor->ActiveStance = Ord(B::pDefense);
    EXPECT_EQ(Choose(), 0);
    // Each condition is put back before the next is tried, so that each refusal has a single
    // cause.
    actor->ActiveStance = 0;
    b.State().Army(1).BattleAction = 0;
    EXPECT_EQ(Choose(), 0);
    b.State().Army(1).BattleAction = 1;
    b.State().Army(1).PlayerControlled = 1;
    EXPECT_EQ(Choose(), 0);
}

// A unit at (0, 3) engaged by an enemy fighter at (1, 3) that stands next to another target at (2, 3),
// with two more enemy fighters beside that target: the free cells behind the unit are out of reach.
class ChooseRetreatTest : public ::testing::Test {
protected:
    TBattleBuilder b;
    TPersonage* actor = nullptr;

    void SetUp() override {
        actor = &Fighter(b, 1, 1, 0, 3);
        Fighter(b, 1, 2, 2, 3);
        Fighter(b, 2, 1, 1, 3);
        Fighter(b, 2, 2, 2, 2);
        Fighter(b, 2, 3, 2, 4);
        // More than the 30 health of the unit, so it is in mortal danger and has a reason to
        // leave.
        actor->CurrentEvaluation.ReachMeleeThreat = 40;
    }
    TBattleAction Choose() {
        // The map is built anew for each call, because ChooseRetreat changes the one it is given.
        TIntCellMap reach;
        BuildReachMap(b.State(), 1, 1, reach);
        TBattleAction a = ActionOf(1, 1);
        ChooseRetreat(b.State(), a, reach);
        return a;
    }
};

TEST_F(ChooseRetreatTest, MeleeUnitStepsBackIntoACellNoEnemyReaches) {
    TBattleAction a = Choose();
    EXPECT_EQ(a.Code, acRetreat);
    EXPECT_EQ(a.TargetCell.X, a.RetreatCell.X);
    EXPECT_EQ(a.TargetCell.Y, a.RetreatCell.Y);
    // The column alone is fixed: (-1, 2) and (-1, 3) both touch (0, 3) and lie away from the enemy
    // at (1, 3). The distance check below makes sure that the retreat is a single step.
    EXPECT_EQ(a.RetreatCell.X, -1);
    EXPECT_EQ(HexDistance(a.RetreatCell, TCellPos{0, 3}), 1);
}

// Each case breaks one condition of a retreat that is otherwise accepted. The lambdas capture
// nothing, so they fit a plain function pointer and get the builder as an argument.
TEST_F(ChooseRetreatTest, RefusedCases) {
    struct Case {
        const char* name;
        void (*apply)(TBattleBuilder&);
    } cases[] = {
        {"player side", [](TBattleBuilder& bb) { bb.State().Army(1).PlayerControlled = 1; }},
        {"undead", [](TBattleBuilder& bb) { bb.State().Unit(1, 1).BonusSet.Include(Ord(B::TheUndead)); }},
        {"undead kind", [](TBattleBuilder& bb) { bb.State().Unit(1, 1).BonusSet.Include(Ord(B::bUndead)); }},
        {"phantom", [](TBattleBuilder& bb) { bb.State().Unit(1, 1).BonusSet.Include(Ord(B::ThePhantom)); }},
        {"vampire", [](TBattleBuilder& bb) { bb.State().Unit(1, 1).BonusSet.Include(Ord(B::bVampire)); }},
        {"rule off", [](TBattleBuilder& bb) { bb.State().Rules.UseRetreat = 0; }},
        {"moved", [](TBattleBuilder& bb) { bb.State().Unit(1, 1).MovedThisTurn = 1; }},
        {"two enemy fighters",
         [](TBattleBuilder& bb) {
             bb.State().Unit(2, 3).CurHits = 0;
             // The cell is emptied along with the health, so that neither the unit nor the field
             // still shows a third fighter. With two enemy fighters left the retreat is refused.
             SetIntMapCell(bb.State().Field, TCellPos{2, 4}, 0);
         }},
        {"not in mortal danger",
         [](TBattleBuilder& bb) { bb.State().Unit(1, 1).CurrentEvaluation.ReachMeleeThreat = 20; }},
    };
    for (const Case& c : cases) {
        TBattleBuilder& bb = b;
        // Copies the whole battle by value. Assigning it back after the case undoes the change in
        // place, so the next case starts from the state made by SetUp.
        TBattleState saved = b.State();
        c.apply(bb);
        TBattleAction a = Choose();
        EXPECT_EQ(a.Code, 0) << c.name;
        b.State() = saved;
    }
    // The player's side still gets the cell offered.
    b.State().Army(1).PlayerControlled = 1;
    // The action itself stays unset for the player's units, as the first case shows, but
    // RetreatCell is still filled in.
    EXPECT_EQ(Choose().RetreatCell.X, -1);
}

// A strike of 31 finishes the neighbour with its 30 health, which removes the threat better than
// stepping away would.
TEST_F(ChooseRetreatTest, CalledOffWhenTheUnitCanFinishANeighbour) {
    b.State().Unit(2, 1).CurrentEvaluation.ActorStrike = 31;
    EXPECT_EQ(Choose().Code, acNoAction);
}

// A shooter looks at the enemy beside it: it stays when its own strike together with the damage
// expected earlier would fell that enemy. A caster looks at its own early threat instead.
TEST_F(ChooseRetreatTest, ShooterAndCasterRules) {
    actor->MainAction = 13;
    // The shooter leaves an enemy next to it that it cannot finish.
    EXPECT_EQ(Choose().Code, acRetreat);
    b.State().Unit(2, 1).CurrentEvaluation.ActorStrike = 10;
    b.State().Unit(2, 1).CurrentEvaluation.EarlyThreat = 25; // 10 + 25 >= 30: it may fall
    EXPECT_EQ(Choose().Code, 0);
    // The enemy's figures of 10 and 25 stay as they are, and they no longer hold the unit back
    // once it is a caster. Its own early threat of 10 is below its 30 health, so it leaves; at 40
    // it would fall before it gains anything, so it does not.
    actor->MainAction = 16;
    actor->CurrentEvaluation.EarlyThreat = 10;
    EXPECT_EQ(Choose().Code, acRetreat);
    actor->CurrentEvaluation.EarlyThreat = 40;
    EXPECT_EQ(Choose().Code, 0);
}

// A caller that needs the plain reach map after ChooseRetreat has to build it again: free cells
// beside an enemy lose their step count, while the unit's own cell and the cells out of the
// enemy's reach keep theirs.
TEST_F(ChooseRetreatTest, ReachMapIsChangedInPlace) {
    TIntCellMap reach;
    BuildReachMap(b.State(), 1, 1, reach);
    EXPECT_EQ(GetIntMapCell(reach, TCellPos{0, 4}), 1);
    TBattleAction a = ActionOf(1, 1);
    ChooseRetreat(b.State(), a, reach);
    EXPECT_EQ(GetIntMapCell(reach, TCellPos{0, 4}), dmFree); // next to the enemy
    EXPECT_EQ(GetIntMapCell(reach, TCellPos{0, 3}), 0);
    EXPECT_EQ(GetIntMapCell(reach, TCellPos{1, 3}), dmOccupied); // held cells stay held
    EXPECT_EQ(GetIntMapCell(reach, TCellPos{-1, 3}), 1);
}

} // namespace
