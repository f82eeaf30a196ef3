/*
 * Drives the whole choice of a unit's action on small hand-placed fields and checks both the
 * chosen action and the maps left behind in the battle state. Incapacitated actors pass at once,
 * standing orders come next, and the unit's own search for strikes, shots and approaches follows.
 * In a move, Destination is where the unit is heading and TargetCell the first step towards it; a
 * Destination with row 0 means that no cell was chosen. TargetMap and ScoreMap show which cells
 * were considered and what they scored.
 */
#include "game/battle/ai_decision.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/unit_queries.h"
#include "tests/game/battle/ai_fixture.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using B = TBonusType;

// A unit with fighting values: blow and shot, defence 2, protection 2, one action a turn left.
TPersonage& Fighter(TBattleBuilder& b, int32_t side, int32_t slot, int32_t x, int32_t y, uint8_t action = 4,
                    int32_t hits = 30, int32_t blow = 10, std::vector<B> bonuses = {}) {
    return PlaceFighter(b, side, slot, x, y,
                        TUnitSpec().Hits(hits).Action(action).Bonuses(std::move(bonuses)), blow, 10);
}

bool Same(const TCellPos& c, int32_t x, int32_t y) {
    return c.X == x && c.Y == y;
}

TEST(ChooseUnitAction, ParalysedOrInvulnerableActorPassesFirst) {
    for (B bonus : {B::eParalysation, B::eInvulnerability}) {
        TBattleBuilder b;
        Fighter(b, 1, 1, 0, 3, 4, 30, 10, {bonus});
        // An enemy within reach makes the pass telling: there was something to strike, and the
        // bonus alone prevents it.
        Fighter(b, 2, 1, 1, 3);
        TBattleAction a = Decide(b.State(), 1, 1);
        EXPECT_EQ(a.Code, acPass);
        EXPECT_EQ(a.NothingToDo, 1);
        EXPECT_EQ(a.TargetArmy, 0);
        // Nothing else was looked at: no evaluation, no marks.
        EXPECT_EQ(b.State().Unit(2, 1).CurrentEvaluation.ThreatValue, 0);
        EXPECT_EQ(std::count(b.State().TargetMap.begin(), b.State().TargetMap.end(), 0), hexfield::CellCount);
    }
}

TEST(ChooseUnitAction, StandingMoveOrderGoesOnWithEnemiesAdjacent) {
    TBattleBuilder b;
    Fighter(b, 1, 1, 0, 3);
    Fighter(b, 2, 1, 1, 3);
    Fighter(b, 2, 2, 1, 2);
    TUnitBattleRecord& r = b.State().Record(1, 1);
    // The order leads away from two adjacent enemies, so a fresh decision would be free to strike.
    // The order is followed all the same.
    r.OrderCode = acMoveStep;
    r.OrderCell = TCellPos{-2, 3};
    TBattleAction a = Decide(b.State(), 1, 1);
    EXPECT_EQ(a.Code, acMoveStep);
    EXPECT_TRUE(Same(a.Destination, -2, 3));
    EXPECT_EQ(HexDistance(a.TargetCell, TCellPos{0, 3}), 1);
    EXPECT_EQ(r.OrderCode, acMoveStep); // left for ExecuteAction to clear
}

TEST(ChooseUnitAction, StandingOrderThatCannotBeCarriedOutIsClearedAndTheAIDecides) {
    struct Case {
        const char* name;
        uint8_t code;
        TCellPos cell;
        int32_t target;
    } cases[] = {
        {"move into a held cell", acMoveStep, {-1, 3}, 0},
        {"move to a cut-off cell", acMoveStep, {-3, 3}, 0},
        {"move to its own cell", acMoveStep, {0, 3}, 0},
        {"walk to a held cell next to it", acMelee, {-1, 3}, -1},
        {"strike a dead target", acMelee, {}, -2},
    };
    for (const Case& c : cases) {
        TBattleBuilder b;
        Fighter(b, 1, 1, 0, 3);
        Fighter(b, 1, 2, -1, 3);
        // (-3, 3) is walled in by friends.
        Fighter(b, 1, 3, -3, 2);
        Fighter(b, 1, 4, -3, 4);
        Fighter(b, 1, 5, -2, 3);
        Fighter(b, 1, 6, -2, 4);
        Fighter(b, 1, 7, -2, 2);
        Fighter(b, 2, 1, 1, 3);
        // The unit stays on the field with no hits left, which makes it the dead target of the
        // last case.
        Fighter(b, 2, 2, 3, 3).CurHits = 0;
        TUnitBattleRecord& r = b.State().Record(1, 1);
        r.OrderCode = c.code;
        r.OrderCell = c.cell;
        r.OrderTarget = c.target;
        TBattleAction a = Decide(b.State(), 1, 1);
        // Unlike an order that is carried out, a failed one is cleared by the decision itself, so
        // it is not tried again next time.
        EXPECT_EQ(r.OrderCode, 0) << c.name;
        // The AI strikes the enemy next to it instead.
        EXPECT_EQ(a.Code, acMelee) << c.name;
        EXPECT_EQ(a.TargetArmy, 2) << c.name;
        EXPECT_EQ(a.TargetUnit, 1) << c.name;
    }
}

TEST(ChooseUnitAction, StandingOrdersOfTheirOwnCode) {
    TBattleBuilder b;
    Fighter(b, 1, 1, 0, 3);
    Fighter(b, 2, 1, 3, 3);
    TUnitBattleRecord& r = b.State().Record(1, 1);
    r.OrderCode = acStance;
    r.OrderStance = 2;
    TBattleAction a = Decide(b.State(), 1, 1);
    EXPECT_EQ(a.Code, acStance);
    EXPECT_EQ(a.Stance, 2);
    // A strike order on a target farther away walks towards the order's cell.
    r = TUnitBattleRecord();
    r.OrderCode = acMelee;
    r.OrderTarget = -1;
    r.OrderCell = TCellPos{2, 3};
    a = Decide(b.State(), 1, 1);
    EXPECT_EQ(a.Code, acMoveStep);
    EXPECT_EQ(a.TargetArmy, 0);
    // The cell is one step from the actor and one from the order's cell, which places it between
    // the two: the unit advances and does not sidestep.
    EXPECT_EQ(HexDistance(a.TargetCell, TCellPos{0, 3}), 1);
    EXPECT_EQ(HexDistance(a.TargetCell, TCellPos{2, 3}), 1);
}

TEST(ChooseUnitAction, MeleeActorThatCanStrikeNeverApproaches) {
    TBattleBuilder b;
    Fighter(b, 1, 1, 0, 3);
    Fighter(b, 2, 1, 1, 3, 4, 30, 1);  // next to it, weak
    Fighter(b, 2, 2, 3, 3, 4, 10, 30); // far away, dangerous and easy to kill
    b.State().Army(1).TestStrike = 1;
    TBattleAction a = Decide(b.State(), 1, 1);
    EXPECT_EQ(a.Code, acMelee);
    EXPECT_EQ(a.TargetArmy, 2);
    EXPECT_EQ(a.TargetUnit, 1);
    EXPECT_EQ(a.Destination.Y, 0);
    // The actor's own cell is marked as a place to fight from, since the enemy is already in
    // reach.
    EXPECT_EQ(GetByteMapCell(b.State().TargetMap, TCellPos{0, 3}), acPoint);
}

TEST(ChooseUnitAction, NoMoveWithoutAnApproach) {
    // Boxed in by friends: no cell to go to (666); the actor waits.
    TBattleBuilder b;
    Fighter(b, 1, 1, 0, 3);
    // These are the six neighbours of (0, 3). The offsets of the side columns depend on the
    // column, so the ring cannot simply be shifted to an odd column.
    const TCellPos ring[6] = {{1, 2}, {1, 3}, {0, 4}, {-1, 3}, {-1, 2}, {0, 2}};
    for (int32_t k = 0; k < 6; ++k)
        Fighter(b, 1, 2 + k, ring[k].X, ring[k].Y, 13);
    Fighter(b, 2, 1, 3, 3);
    TBattleAction a = Decide(b.State(), 1, 1);
    EXPECT_EQ(a.Code, acWait);
    EXPECT_EQ(a.Destination.Y, 0);
}

// Blows of 0 on both sides leave nothing worth doing. A unit that has not waited yet waits; one
// that has must pass, so it cannot put off its turn again and again.
TEST(ChooseUnitAction, AllCandidatesZeroGivesWaitThenPass) {
    for (uint8_t waited : {0, 1}) {
        TBattleBuilder b;
        TPersonage& u = Fighter(b, 1, 1, -2, 3, 4, 30, 0);
        u.Waited = waited;
        u.ActiveStance = Ord(B::pParry);
        Fighter(b, 2, 1, 2, 3, 4, 30, 0);
        TBattleAction a = Decide(b.State(), 1, 1);
        EXPECT_EQ(a.Code, waited ? acPass : acWait);
        EXPECT_EQ(a.Destination.Y, 0);
        // Unlike a wait after the strike search, the stance stays.
        EXPECT_EQ(u.ActiveStance, Ord(B::pParry));
    }
}

TEST(ChooseUnitAction, EqualBestCellsTakeTheFirstInColumnOrder) {
    TBattleBuilder b;
    Fighter(b, 1, 1, -3, 3);
    Fighter(b, 2, 1, 0, 3, 4, 30, 0); // harmless: every candidate scores the same
    TBattleAction a = Decide(b.State(), 1, 1);
    ASSERT_TRUE(a.Code == acMove || a.Code == acMoveStep);
    const TIntCellMap& score = b.State().ScoreMap;
    // The enemy is harmless, so the positive scores are equal and the highest one is also the
    // best. The count below makes sure that there really is a tie to break.
    int32_t top = *std::max_element(score.begin(), score.end());
    ASSERT_GT(top, 0);
    EXPECT_GE(std::count(score.begin(), score.end(), top), 2);
    // The map is stored column by column, so the first match is the lowest column and, within it,
    // the lowest row.
    int32_t first = static_cast<int32_t>(std::find(score.begin(), score.end(), top) - score.begin());
    EXPECT_EQ(hexfield::CellIndex(a.Destination.X, a.Destination.Y), first);
    EXPECT_EQ(a.Code, acMoveStep);
    EXPECT_EQ(a.StepsToEnemy, 2);
    EXPECT_EQ(HexDistance(a.TargetCell, TCellPos{-3, 3}), 1);
}

TEST(ChooseUnitAction, InsaneActorFightsItsOwnArmy) {
    for (uint8_t test : {0, 1}) {
        TBattleBuilder b;
        Fighter(b, 1, 1, 0, 3, 4, 30, 10, {B::eInsanity});
        Fighter(b, 1, 2, -1, 3);
        Fighter(b, 2, 1, 1, 3);
        b.State().Army(1).TestStrike = test;
        TBattleAction a = Decide(b.State(), 1, 1);
        EXPECT_EQ(a.Code, acMelee);
        EXPECT_EQ(a.TargetArmy, 1);
        EXPECT_EQ(a.TargetUnit, 2);
        // The former enemy's cell is not a target for the insane unit, with or without the strike
        // test.
        EXPECT_EQ(GetByteMapCell(b.State().TargetMap, TCellPos{1, 3}), acNone);
    }
    // Far from everyone it approaches its own army, never choosing its own cell.
    TBattleBuilder b;
    Fighter(b, 1, 1, -3, 3, 4, 30, 10, {B::eInsanity});
    Fighter(b, 1, 2, 0, 3);
    Fighter(b, 2, 1, 3, 3);
    TBattleAction a = Decide(b.State(), 1, 1);
    ASSERT_TRUE(a.Code == acMove || a.Code == acMoveStep);
    EXPECT_EQ(HexDistance(a.Destination, TCellPos{0, 3}), 1);
    // The actor's own cell gets no score, so staying put cannot win as an approach.
    EXPECT_EQ(GetIntMapCell(b.State().ScoreMap, TCellPos{-3, 3}), 0);
}

TEST(ChooseUnitAction, BugurtVeteranApproachesAnyCellWithinItsReach) {
    TBattleBuilder b;
    Fighter(b, 1, 1, -1, 3, 4, 30, 10, {B::tBugurtVeteran});
    Fighter(b, 2, 1, 2, 3, 4, 30, 0);
    TBattleAction a = Decide(b.State(), 1, 1);
    ASSERT_TRUE(a.Code == acMove || a.Code == acMoveStep);
    // Every free cell next to the enemy is a candidate, near and far ones alike.
    TIntCellMap reach;
    BuildReachMap(b.State(), 1, 1, reach);
    int32_t candidates = 0;
    // A starting value meant to lie above the distances on this small field, so the first
    // candidate replaces it.
    int32_t nearest = 1000;
    int32_t farthest = 0;
    for (int32_t d = 1; d <= 6; ++d) {
        TCellPos c;
        // A direction that leads off the field yields no cell and is skipped, so the count below
        // asks for five and not six.
        if (!GetCellInDirection(b.State(), TCellPos{2, 3}, d, c))
            continue;
        EXPECT_EQ(GetByteMapCell(b.State().TargetMap, c), acPoint);
        ++candidates;
        nearest = std::min(nearest, GetIntMapCell(reach, c));
        farthest = std::max(farthest, GetIntMapCell(reach, c));
    }
    EXPECT_GE(candidates, 5);
    // Different distances among the marked cells show that the marks are not limited to the
    // closest ones.
    EXPECT_LT(nearest, farthest);
}

TEST(ChooseUnitAction, ExchangeEstimateOnAHandComputedField) {
    TBattleBuilder b;
    TBattleState& s = b.State();
    Fighter(b, 1, 1, -3, 3, 4, 30, 12);
    Fighter(b, 2, 1, 0, 3, 4, 25, 8);
    s.Army(1).TestStrike = 1;
    TBattleAction a = Decide(s, 1, 1);
    ASSERT_TRUE(a.Code == acMove || a.Code == acMoveStep);
    // Per candidate H: the enemy strikes H where it stands (r = its damage on the actor arriving there),
    // Cost = n x r with n the rounds it lasts against the actor's blows from H, Final = Cost + Danger.
    int32_t scored = 0;
    for (int32_t i = 0; i < hexfield::CellCount; ++i) {
        // The inverse of CellIndex: the index runs through the rows of one column before going on
        // to the next.
        TCellPos h{hexfield::MinColumn + i / hexfield::Rows, hexfield::MinRow + i % hexfield::Rows};
        if (GetByteMapCell(s.TargetMap, h) != acPoint || SameCell(h, TCellPos{-3, 3}))
            continue;
        int32_t r = ComputeActionDamage(s, 2, 1, 1, 1, cdTargetMoved, h);
        int32_t d = ComputeActionDamage(s, 1, 1, 2, 1, cdFromCell, h);
        // The small subtraction makes an exact kill count one round less: 25 hits against 5 damage
        // give 4, against 12 give 2, and against 25 give 0. The count stops at 8, which also
        // serves when the actor does no damage.
        int32_t n = d <= 0 ? 8 : std::min(8, static_cast<int32_t>(25.0L / d - 0.000001L));
        int32_t danger = CanAttackCell(s, 2, 1, h) ? r : 0;
        // An enemy that falls to the first blow deals no damage, so its strike is taken out again.
        // Danger can drop below 0 here.
        if (n == 0)
            danger -= r;
        if (CanCounterAttackFrom(s, 2, 1, h)) {
            int32_t c = ComputeActionDamage(s, 2, 1, 1, 1, cdCounter);
            // A counterblow above the actor's 30 hits would kill it and weighs eleven times: 31
            // adds 31 + 310 = 341.
            danger += c + (30 < c ? 10 * c : 0);
        }
        // At least 1 as long as the enemy can hurt the actor. With n at 0 the product would be 0,
        // and the best cells would look like cells without a score.
        int32_t cost = std::max(n * r, r > 0 ? 1 : 0);
        int32_t expected = cost >= 1 ? cost + danger : 0;
        EXPECT_EQ(s.ScoreMap[i], expected) << h.X << "," << h.Y;
        scored += expected > 0;
    }
    // Guards against an empty check: the loop must have compared at least two real scores.
    EXPECT_GE(scored, 2);
    EXPECT_EQ(GetIntMapCell(s.ScoreMap, a.Destination),
              *std::min_element(s.ScoreMap.begin(), s.ScoreMap.end(), [](int32_t x, int32_t y) {
                  return (x > 0 ? x : INT32_MAX) < (y > 0 ? y : INT32_MAX);
              }));
}

TEST(ChooseUnitAction, ShooterShootsAndPlayerSideGetsASuggestionAndMaps) {
    TBattleBuilder b;
    Fighter(b, 1, 1, -3, 3, 13);
    Fighter(b, 2, 1, 3, 3);
    b.State().Army(1).PlayerControlled = 1;
    TBattleAction a = Decide(b.State(), 1, 1);
    EXPECT_EQ(a.Code, acShoot);
    EXPECT_EQ(a.TargetArmy, 2);
    EXPECT_EQ(a.Suggested, 1);
    // The maps are filled for the player's side even though the suggestion is a shot and no move
    // is needed.
    EXPECT_EQ(GetIntMapCell(b.State().ReachMap, TCellPos{-3, 3}), 0);
    EXPECT_LT(b.State().ApproachSteps, dmNoApproach);
}

} // namespace
