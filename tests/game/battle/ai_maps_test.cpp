/*
 * Checks the distance maps of the battle AI and the moves read from them. A map holds for each
 * cell the steps from the unit, or a marker for off the field, occupied or not reached.
 * BuildReachMap fills it, ApproachMap and TrimDeadEnds cut it in place, and BuildActionForCell
 * turns a chosen cell into a move, so a test that needs an uncut map builds it again first. The
 * remaining tests cover who can strike whom, engagement, the order of actors and the search for
 * the largest and smallest cell.
 */
#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

namespace {

using B = TBonusType;

int32_t Cell(const TIntCellMap& map, int32_t x, int32_t y) {
    return GetIntMapCell(map, TCellPos{x, y});
}

// The six neighbours of (0, 3): (1, 2), (1, 3), (0, 4), (-1, 3), (-1, 2), (0, 2).
constexpr TCellPos RingOf03[6] = {{1, 2}, {1, 3}, {0, 4}, {-1, 3}, {-1, 2}, {0, 2}};

// The ring is made of units of both sides in turn, which shows that friends block the way just as
// enemies do.
TEST(AIMaps, EnclosedUnitReachesNothing) {
    TBattleBuilder b;
    b.Place(1, 1, 0, 3);
    for (int32_t k = 0; k < 6; ++k)
        b.Place(k % 2 == 0 ? 2 : 1, 2 + k, RingOf03[k].X, RingOf03[k].Y);
    TIntCellMap map;
    BuildReachMap(b.State(), 1, 1, map);
    for (int32_t x = -3; x <= 3; ++x)
        for (int32_t y = 1; y <= 6; ++y) {
            // The order of the choices matters: a cell off the field has its own marker, the
            // unit's cell is 0, and what cannot be reached keeps dmFree. The ring overrides this
            // afterwards.
            int32_t expected = !IsCellOnField(x, y) ? dmOffField : (x == 0 && y == 3) ? 0 : dmFree;
            for (const TCellPos& c : RingOf03)
                if (c.X == x && c.Y == y)
                    expected = dmOccupied;
            EXPECT_EQ(Cell(map, x, y), expected) << x << "," << y;
        }
    // The markers are no distances and must not be taken for the farthest step.
    EXPECT_EQ(MaxReach(b.State(), map), 0);
}

// In an even column such as 0 the side neighbours of a cell lie in the same row and the row above,
// in an odd column in the same row and the row below. That is why (1, 2) touches (0, 3) and the
// detour takes 3 steps instead of 2.
TEST(AIMaps, ReachMapCountsStepsAroundUnitsAndThroughDeadOnes) {
    TBattleBuilder b;
    b.Place(1, 1, 0, 1);
    b.Place(2, 1, 0, 2); // blocks the straight way down column 0
    TIntCellMap map;
    BuildReachMap(b.State(), 1, 1, map);
    EXPECT_EQ(Cell(map, 0, 2), dmOccupied);
    EXPECT_EQ(Cell(map, 1, 1), 1);
    EXPECT_EQ(Cell(map, -1, 1), 1);
    EXPECT_EQ(Cell(map, 0, 3), 3); // around the blocker: (1, 1) -> (1, 2) -> (0, 3)
    EXPECT_EQ(Cell(map, 0, 6), 6);
    EXPECT_EQ(MaxReach(b.State(), map), 6);

    // A dead unit's cell is free; the origin cell given is made free before the fill.
    b.State().Unit(2, 1).CurHits = 0;
    BuildReachMap(b.State(), 1, 1, map);
    EXPECT_EQ(Cell(map, 0, 2), 1);
    // The unit is alive again, so the 1 in its cell below comes from the cell passed to
    // BuildDistanceMapThrough and not from a dead unit.
    b.State().Unit(2, 1).CurHits = 5;
    BuildDistanceMapThrough(b.State(), 1, 1, map, TCellPos{0, 2});
    EXPECT_EQ(Cell(map, 0, 2), 1);
    EXPECT_EQ(Cell(map, 0, 3), 2);

    // With army 0 the origin cell is the origin, whoever stands there.
    BuildDistanceMap(b.State(), 0, 0, map, TCellPos{0, 0}, TCellPos{0, 6});
    EXPECT_EQ(Cell(map, 0, 6), 0);
    EXPECT_EQ(Cell(map, 0, 5), 1);
    EXPECT_EQ(Cell(map, 0, 1), dmOccupied);
}

// An approach of 0 means that the unit strikes from where it stands. The second enemy at (-3, 3)
// must not draw it away, so no step count above 0 is left in the map.
TEST(AIMaps, MeleeUnitNextToAnEnemyKeepsOnlyItsOwnCell) {
    TBattleBuilder b;
    b.Place(1, 1, 0, 3);
    b.Place(2, 1, 1, 3);
    b.Place(2, 2, -3, 3);
    TIntCellMap map;
    BuildReachMap(b.State(), 1, 1, map);
    EXPECT_EQ(ApproachMap(b.State(), 1, 1, false, map), 0);
    for (int32_t x = -3; x <= 3; ++x)
        for (int32_t y = 1; y <= 6; ++y) {
            // The markers for free, occupied and off the field are all at least dmFree, so one
            // comparison tells that a cell holds no step count.
            int32_t v = Cell(map, x, y);
            if (x == 0 && y == 3)
                EXPECT_EQ(v, 0);
            else
                EXPECT_GE(v, dmFree) << x << "," << y;
        }
}

// The nearest cell beside the enemy at (0, 5) is (0, 4), three steps from (0, 1). The map is cut
// to the ways that lead there in three steps.
TEST(AIMaps, ApproachKeepsTheShortestWaysToStrikingCells) {
    TBattleBuilder b;
    b.Place(1, 1, 0, 1);
    b.Place(2, 1, 0, 5);
    TIntCellMap map;
    BuildReachMap(b.State(), 1, 1, map);
    EXPECT_EQ(ApproachMap(b.State(), 1, 1, false, map), 3);
    // Cells beyond the approach distance are reset; the ways up to it stay.
    EXPECT_EQ(Cell(map, 0, 4), 3);
    EXPECT_EQ(Cell(map, 0, 3), 2);
    EXPECT_EQ(Cell(map, 0, 2), 1);
    EXPECT_EQ(Cell(map, -3, 4), dmFree); // farther than the approach
    EXPECT_EQ(Cell(map, 0, 6), dmFree);  // next to the enemy, but farther

    // A shooter's map is not cut without the force flag; with it, it is.
    b.State().Unit(1, 1).MainAction = 13;
    BuildReachMap(b.State(), 1, 1, map);
    EXPECT_EQ(ApproachMap(b.State(), 1, 1, false, map), 3);
    EXPECT_EQ(Cell(map, 0, 6), 6); // around the enemy
    // The approach distance is the same with and without the flag; the flag changes just what is
    // left in the map.
    EXPECT_EQ(ApproachMap(b.State(), 1, 1, true, map), 3);
    EXPECT_EQ(Cell(map, 0, 6), dmFree);

    // No enemy alive: 666 and nothing kept but the origin.
    b.State().Unit(2, 1).CurHits = 0;
    BuildReachMap(b.State(), 1, 1, map);
    EXPECT_EQ(ApproachMap(b.State(), 1, 1, false, map), dmNoApproach);
    // The excluded cell's unit is no target.
    b.State().Unit(2, 1).CurHits = 5;
    BuildReachMap(b.State(), 1, 1, map);
    // The enemy is alive again, so the missing approach comes from the excluded cell alone.
    EXPECT_EQ(ApproachMapExcluding(b.State(), 1, 1, false, TCellPos{0, 5}, map), dmNoApproach);
}

// A pike strikes over one empty cell, so (0, 3), two steps away, is near enough for the enemy at
// (0, 5). With a friend on (0, 4) that line is closed and that cell is taken. The nearest places
// are then (1, 3) and (-1, 3), three steps away, which strike over (1, 4) or (-1, 4).
TEST(AIMaps, PikeApproachesOverAnEmptyMiddleCellOnly) {
    struct Case {
        bool pike;
        bool middleTaken;
        int32_t approach;
    } cases[] = {{false, false, 3}, {true, false, 2}, {true, true, 3}};
    for (const Case& c : cases) {
        TBattleBuilder b;
        b.Place(1, 1, 0, 1, TUnitSpec().Bonuses(c.pike ? std::vector<B>{B::bPike} : std::vector<B>{}));
        b.Place(2, 1, 0, 5);
        if (c.middleTaken)
            b.Place(1, 2, 0, 4);
        TIntCellMap map;
        BuildReachMap(b.State(), 1, 1, map);
        EXPECT_EQ(ApproachMap(b.State(), 1, 1, false, map), c.approach) << c.pike << c.middleTaken;
    }
}

// Action 4 strikes the next cell, or two cells with a pike and a free cell between, but not three.
// Action 13 strikes at a distance until an enemy stands beside it, and then just the cells next to
// it. Action 16 is not hindered by a neighbour, and action 1 strikes nothing.
TEST(AIMaps, StrikePredicatesByAttackKind) {
    struct Case {
        uint8_t action;
        bool pike;
        TCellPos target;
        bool middleTaken;
        bool enemyAdjacent;
        bool expected;
    } cases[] = {
        {4, false, {0, 4}, false, false, true},  {4, false, {0, 5}, false, false, false},
        {4, true, {0, 5}, false, false, true},   {4, true, {0, 5}, true, false, false},
        {4, true, {2, 3}, false, false, true},   {4, true, {0, 6}, false, false, false},
        {13, false, {0, 6}, false, false, true}, {13, false, {0, 6}, false, true, false},
        {13, false, {0, 4}, false, true, true},  {16, false, {3, 3}, false, true, true},
        {1, false, {0, 4}, false, false, false},
    };
    for (const Case& c : cases) {
        TBattleBuilder b;
        b.Place(1, 1, 0, 3,
                TUnitSpec().Action(c.action).Bonuses(c.pike ? std::vector<B>{B::bPike} : std::vector<B>{}));
        if (c.middleTaken)
            b.Place(1, 2, 0, 4);
        if (c.enemyAdjacent)
            b.Place(2, 2, -1, 3);
        // Most target cells here are empty: CanStrikeFrom judges the attack kind, the distance and
        // what stands in between, and does not ask for an enemy in the target cell.
        EXPECT_EQ(CanStrikeFrom(b.State(), 1, 1, TCellPos{0, 3}, c.target), c.expected)
            << int(c.action) << " to " << c.target.X << "," << c.target.Y;
    }
    TBattleBuilder b;
    b.Place(1, 1, 0, 3);
    b.Place(2, 1, 0, 4);
    EXPECT_TRUE(CanAttackUnit(b.State(), 1, 1, 2, 1));
    EXPECT_FALSE(CanAttackUnit(b.State(), 1, 1, 1, 1)) << "itself";
    b.State().Unit(2, 1).CurHits = 0;
    EXPECT_FALSE(CanAttackUnit(b.State(), 1, 1, 2, 1)) << "dead target";
    // The target is revived before the striker is felled, so the refusal that follows has one
    // cause.
    b.State().Unit(2, 1).CurHits = 3;
    b.State().Unit(1, 1).CurHits = 0;
    EXPECT_FALSE(CanAttackCell(b.State(), 1, 1, TCellPos{0, 4})) << "dead striker";
}

// UpdateEngaged stores its result in the unit, so it has to be called again after a change of
// neighbours or bonuses. A friend engages the unit just while it is under insanity.
TEST(AIMaps, EngagedByHostileNeighboursAndUnderInsanityByOwnOnes) {
    TBattleBuilder b;
    b.Place(1, 1, 0, 3);
    b.Place(1, 2, 0, 4);
    UpdateEngaged(b.State(), 1, 1);
    EXPECT_EQ(b.State().Unit(1, 1).Engaged, 0);
    b.State().Unit(1, 1).BonusSet.Include(Ord(B::eInsanity));
    UpdateEngaged(b.State(), 1, 1);
    EXPECT_EQ(b.State().Unit(1, 1).Engaged, 1);
    // Insanity is taken away before the enemy arrives, so that the final 1 comes from the hostile
    // neighbour and not from the friend.
    b.State().Unit(1, 1).BonusSet.Exclude(Ord(B::eInsanity));
    b.Place(2, 1, 1, 3);
    UpdateEngaged(b.State(), 1, 1);
    EXPECT_EQ(b.State().Unit(1, 1).Engaged, 1);
}

// With equal initiative a higher slot costs 2 points and side 2 costs 1, so the sides take turns:
// 1/1, 2/1, 1/2. Having waited costs 3000, which puts these units behind those that have not.
TEST(AIMaps, ActorOrderScore) {
    struct Case {
        int32_t army, slot;
        bool waited;
        int32_t score;
    } cases[] = {{1, 1, false, 3329}, {2, 1, false, 3328}, {1, 2, false, 3327},
                 {1, 1, true, 329},   {2, 1, true, 328},   {1, 2, true, 327}};
    for (const Case& c : cases) {
        TBattleBuilder b;
        TPersonage& u = b.Place(c.army, c.slot, 0, 3);
        u.Stat[prInitiative - 1] = 10;
        u.Waited = c.waited ? 1 : 0;
        EXPECT_EQ(ActorOrderScore(b.State(), c.army, c.slot), c.score) << c.army << "/" << c.slot;
    }
}

TEST(AIMaps, FindCellsTakeTheFirstInColumnMajorOrderOnTies) {
    TBattleBuilder b;
    TIntCellMap map{};
    TCellPos cell;
    // A map of zeros has no largest cell to offer; the result is then (0, 0), whose row is not on
    // the field.
    FindMaxCell(b.State(), map, cell);
    EXPECT_EQ(cell.X, 0);
    EXPECT_EQ(cell.Y, 0);
    SetIntMapCell(map, TCellPos{1, 2}, 50);
    SetIntMapCell(map, TCellPos{-1, 5}, 50);
    SetIntMapCell(map, TCellPos{-1, 4}, 3);
    SetIntMapCell(map, TCellPos{2, 2}, 3);
    SetIntMapCell(map, TCellPos{-2, 2}, -9);
    // Both 50s tie. Columns are searched from the left, so (-1, 5) wins over (1, 2) although its
    // row is larger.
    FindMaxCell(b.State(), map, cell);
    EXPECT_EQ(cell.X, -1);
    EXPECT_EQ(cell.Y, 5);
    // The smallest cell is sought among values above zero: the -9 at (-2, 2) and the many zeros
    // are passed over, and of the two 3s the left one wins.
    FindMinCell(b.State(), map, cell);
    EXPECT_EQ(cell.X, -1);
    EXPECT_EQ(cell.Y, 4);
}

TEST(AIMaps, TrimResetsStepsWithoutAWayBack) {
    TBattleBuilder b;
    TIntCellMap map;
    map.fill(dmFree);
    SetIntMapCell(map, TCellPos{0, 1}, 0);
    SetIntMapCell(map, TCellPos{0, 2}, 1);
    SetIntMapCell(map, TCellPos{0, 3}, 2);
    SetIntMapCell(map, TCellPos{0, 5}, 2); // no 1 next to it
    SetIntMapCell(map, TCellPos{0, 6}, 3); // only next to the reset 2
    // The reset has to carry on outwards: (0, 5) goes because it has no 1 beside it, and (0, 6)
    // then loses the 2 it rested on.
    TrimDeadEnds(b.State(), map);
    EXPECT_EQ(Cell(map, 0, 3), 2);
    EXPECT_EQ(Cell(map, 0, 5), dmFree);
    EXPECT_EQ(Cell(map, 0, 6), dmFree);
}

// (0, 4) is 3 steps away. The walk goes from there down the counts 3, 2, 1 and ends at (0, 2), the
// first step to take. TargetCell gets that step and Destination the final cell, and the code is
// acMoveStep because the way is longer than one step.
TEST(AIMaps, BuildActionForCellWalksDownTheReachMap) {
    TBattleBuilder b;
    b.Place(1, 1, 0, 1);
    TIntCellMap map;
    BuildReachMap(b.State(), 1, 1, map);
    TBattleAction a;
    a.Army = 1;
    a.Unit = 1;
    ASSERT_TRUE(BuildActionForCell(b.State(), map, TCellPos{0, 4}, a));
    EXPECT_EQ(a.Code, acMoveStep);
    EXPECT_EQ(a.Destination.Y, 4);
    EXPECT_EQ(a.TargetCell.X, 0);
    EXPECT_EQ(a.TargetCell.Y, 2);
    EXPECT_EQ(GetIntMapCell(map, a.TargetCell), 1);

    TBattleAction one;
    one.Army = 1;
    one.Unit = 1;
    ASSERT_TRUE(BuildActionForCell(b.State(), map, TCellPos{1, 1}, one));
    EXPECT_EQ(one.Code, acMove);
    EXPECT_EQ(one.TargetCell.X, 1);

    TBattleAction fly;
    fly.Army = 1;
    fly.Unit = 1;
    // The map is not rebuilt and still counts single steps, yet a levitating unit goes to the
    // chosen cell in one acMove.
    b.State().Unit(1, 1).BonusSet.Include(Ord(B::bLevitation));
    ASSERT_TRUE(BuildActionForCell(b.State(), map, TCellPos{0, 6}, fly));
    EXPECT_EQ(fly.Code, acMove);
    EXPECT_EQ(fly.TargetCell.Y, 6);
}

TEST(AIMaps, BuildActionForCellTakesTheStandingOrderTarget) {
    TBattleBuilder b;
    b.Place(1, 1, 0, 1);
    TIntCellMap map;
    BuildReachMap(b.State(), 1, 1, map);
    // A negative OrderTarget names a unit of army 2, so -4 is read as army 2, unit 4. The chosen
    // cell is the unit's own, so the target and ability are filled in without any move.
    b.State().Record(1, 1).OrderTarget = -4;
    b.State().Record(1, 1).OrderAbility = 2;
    TBattleAction a;
    a.Army = 1;
    a.Unit = 1;
    ASSERT_TRUE(BuildActionForCell(b.State(), map, TCellPos{0, 1}, a)); // stands there
    EXPECT_EQ(a.TargetArmy, 2);
    EXPECT_EQ(a.TargetUnit, 4);
    EXPECT_EQ(a.Ability, 2);
    EXPECT_EQ(a.Code, 0);
    EXPECT_EQ(a.Destination.Y, 0);
}

TEST(AIMaps, BuildActionForCellOutsideTheMapChangesNothing) {
    TBattleBuilder b;
    b.Place(1, 1, 0, 1);
    b.Place(2, 1, 0, 4);
    TIntCellMap map;
    BuildReachMap(b.State(), 1, 1, map);
    ApproachMap(b.State(), 1, 1, false, map); // cuts the map: (0, 6) becomes 777 without reached neighbours
    struct Case {
        TCellPos cell;
    } cases[] = {{{0, 4}}, {{2, 1}}, {{0, 6}}, {{-3, 6}}};
    for (const Case& c : cases) {
        TBattleAction a;
        a.Army = 1;
        a.Unit = 1;
        // A mark that a refused call must leave alone; together with the two empty cells below it
        // shows that nothing was written before the refusal.
        a.Code = 77;
        EXPECT_FALSE(BuildActionForCell(b.State(), map, c.cell, a)) << c.cell.X << "," << c.cell.Y;
        EXPECT_EQ(a.Code, 77);
        EXPECT_EQ(a.TargetCell.Y, 0);
        EXPECT_EQ(a.Destination.Y, 0);
    }
    // A step count with no smaller neighbour (a damaged map) is refused instead of walked forever.
    TIntCellMap broken;
    broken.fill(dmFree);
    SetIntMapCell(broken, TCellPos{0, 1}, 0);
    // The 4 has no 3 beside it, so the walk down finds no next cell. It must end there with false.
    SetIntMapCell(broken, TCellPos{0, 5}, 4);
    TBattleAction a;
    a.Army = 1;
    a.Unit = 1;
    EXPECT_FALSE(BuildActionForCell(b.State(), broken, TCellPos{0, 5}, a));
    EXPECT_EQ(a.Code, 0);
    // Row 0 changes nothing.
    EXPECT_TRUE(BuildActionForCell(b.State(), map, TCellPos{0, 0}, a));
    EXPECT_EQ(a.Code, 0);
}

} // namespace
