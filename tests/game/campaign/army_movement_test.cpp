// Army movement: the walk along the key points, costs and speed, turning, the ends of routes, targets,
// waits, the night hiding and the proximity watch.
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "tools/campaign_sim/campaign_frame_driver.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

namespace {

// Raised through the UpdateArmyModel hook. It lives at file scope and so outlasts a test, which is
// why SetUp zeroes it.
int32_t modelUpdates = 0;
void CountModel(int32_t) {
    ++modelUpdates;
}

class ArmyMovementTest : public testing::Test {
protected:
    // The world is built first, because MapArmy and PlaceArmy work on the armies it creates. An
    // area point packs its cell as row << 16 | column, here (150, 150), and ends with the radius 5
    // that the patrol points must keep to.
    void SetUp() override {
        map = &InstallFakeCampaignMap();
        BuildMovementWorld(3, 2);
        modelUpdates = 0;
        CampaignView.UpdateArmyModel = CountModel;
        // Computer armies with an area ask for replanning.
        for (int32_t a = 1; a <= 3; ++a) {
            MapArmy(a).AreaPointCount = 1;
            MapArmy(a).AreaPoints[0] = {(150 << 16) | 150, 1, 5};
        }
        PlaceArmy(0, 180, 150); // the hero 30 cells away, the others out of the proximity watch's sight
        PlaceArmy(2, 150, 210);
        PlaceArmy(3, 210, 150);
    }
    // The cost test leaves tTraveler at 3. Without this reset later tests would walk with a
    // reduced cost.
    void TearDown() override {
        BonusValues[Ord(TBonusType::tTraveler)] = 0;
        ResetMovementWorld();
    }
    FakeCampaignMap* map = nullptr;
};

TEST_F(ArmyMovementTest, ADeltaOfZeroMovesNothing) {
    PlaceArmy(1, 150, 150.2f);
    GiveArmyPath(1, {{150, 160}});
    EXPECT_FALSE(MoveArmy(1, 0));
    EXPECT_FLOAT_EQ(MapArmy(1).Z, 150.2f);
    EXPECT_EQ(ArmyTracker(1).Position, 1);
}

// Even a call with a negative delta evaluates the hiding, but the model is updated only when
// Hidden changes: day hides army 1 (count 1), period 5 shows it (count 2), and a repeat in the
// same period leaves the count at 2.
TEST_F(ArmyMovementTest, ANegativeDeltaOnlyUpdatesTheNightHiding) {
    TMapArmy& m = MapArmy(1);
    m.Kind = 13;
    GiveArmyPath(1, {{150, 160}});
    EXPECT_FALSE(MoveArmy(1, -5));
    EXPECT_EQ(m.Hidden, 1); // 12:00 is day: kind 13 is off the map
    EXPECT_EQ(modelUpdates, 1);
    EXPECT_FLOAT_EQ(m.Z, 150);
    DayPeriod = 5;
    MoveArmy(1, -5);
    EXPECT_EQ(m.Hidden, 0);
    EXPECT_EQ(modelUpdates, 2);
    MoveArmy(1, -5);
    EXPECT_EQ(modelUpdates, 2);
    // The hero and kinds other than 13 and 14 are not hidden.
    DayPeriod = 1;
    MapArmy(2).Kind = 12;
    MoveArmy(2, -5);
    EXPECT_EQ(MapArmy(2).Hidden, 0);
}

// Headings are radians times 10000, so 90 degrees is 15708. Heading takes the new direction at
// once, while ShownHeading follows by the interface clock, not by map time, which is why a delta
// of 0 still advances the turn.
TEST_F(ArmyMovementTest, SmallTurnsSnapAndLargeOnesTakeInterfaceTime) {
    TMapArmy& m = MapArmy(1);
    GiveArmyPath(1, {{152, 161}}); // about 10.3 degrees
    EXPECT_EQ(m.ShownHeading, m.Heading);
    EXPECT_EQ(ArmyMotionStates[1].Turning, 0);

    PlaceArmy(1, 150, 150);
    GiveArmyPath(1, {{160, 150}}); // 90 degrees
    const TArmyMotionState& motion = ArmyMotionStates[1];
    EXPECT_EQ(m.Heading, 15708);
    EXPECT_EQ(m.ShownHeading, 0);
    EXPECT_EQ(motion.Turning, 1);
    // Turn times are clock milliseconds times 10000. The turn runs from 1000 to 1250 ms, so at
    // 1125 ms half of it is done and ShownHeading is 15708 / 2 = 7854.
    EXPECT_EQ(motion.TurnStart, 1000LL * 10000);
    EXPECT_EQ(motion.TurnEnd - motion.TurnStart, 250LL * 10000);
    map->ClockMs = 1125;
    MoveArmy(1, 0);
    EXPECT_EQ(m.ShownHeading, 7854);
    map->ClockMs = 1250;
    MoveArmy(1, 0);
    EXPECT_EQ(m.ShownHeading, 15708);
    EXPECT_EQ(motion.Turning, 0);
}

// Distance is minutes * speed / cost: 4 minutes at cost 10 give 0.4 cells. With the Traveler bonus
// of 3, cost 20 becomes 17 and the step 4/17, while cost 6 stops at the lower limit of 5 and gives
// 0.8.
TEST_F(ArmyMovementTest, TheCostOfThePointSetsTheStep) {
    struct Case {
        uint16_t cost;
        bool traveler;
        float cells; // walked in 4 minutes at speed 1.0
    };
    const Case cases[] = {
        {0, false, 1.0f},      // 0 counts as 4
        {10, false, 0.4f},     //
        {6, false, 4.0f / 6},  //
        {6, true, 0.8f},       // 6 - 3 = 3, but at least 5
        {4, true, 1.0f},       // not above 5: no reduction
        {20, true, 4.0f / 17}, //
    };
    BonusValues[Ord(TBonusType::tTraveler)] = 3;
    for (const Case& c : cases) {
        PlaceArmy(1, 150, 150);
        // Only the key point's own cell gets the cost. The army stays near row 150 and never
        // reaches it, so the step is priced by the point walked to and not by the cell underfoot.
        SetPathCostXY(150, 170, c.cost);
        ArmyUnit(1, 1).BonusSet.Clear();
        if (c.traveler)
            ArmyUnit(1, 1).BonusSet.Include(Ord(TBonusType::tTraveler));
        GiveArmyPath(1, {{150, 170}});
        MoveArmy(1, 4 * TicksPerMinute);
        EXPECT_NEAR(MapArmy(1).Z - 150, c.cells, 1e-4) << c.cost << " " << c.traveler;
    }
}

// The 3 cells are spent as 2 north to (150, 152) and 1 east towards (152, 152), which ends at
// (151, 152) facing 90 degrees with key point 2 as the next goal.
TEST_F(ArmyMovementTest, KeyPointsReachedInAFrameAreWalkedThroughWithTheRestOfTheTime) {
    GiveArmyPath(1, {{150, 152}, {152, 152}});
    EXPECT_TRUE(MoveArmy(1, 30 * TicksPerMinute)); // 3 cells at cost 10
    const TMapArmy& m = MapArmy(1);
    EXPECT_NEAR(m.X, 151, 1e-4);
    EXPECT_NEAR(m.Z, 152, 1e-4);
    EXPECT_EQ(m.Heading, 15708);
    EXPECT_EQ(ArmyTracker(1).Position, 2);
    // Three cells are covered in one call, yet a single step is counted, and the budget falls from
    // 15 to 14.
    EXPECT_EQ(ArmyTracker(1).StepCount, 1);
    EXPECT_EQ(m.CellX, 151);
    EXPECT_EQ(m.CellZ, 152);
    EXPECT_EQ(m.StepBudget, 14);
    // The walk counter grows by 190 for each cell: 380 for the first leg of 2 cells, 190 for the
    // third cell.
    EXPECT_EQ(ArmyMotionStates[1].WalkCounter, 380 + 190);
}

// Time left over at the last key point is dropped, not walked past it. The hero's path is emptied
// and the step time recorded, but unlike a computer army he raises no replanning request.
TEST_F(ArmyMovementTest, TheHerosRouteEndsOnItsCell) {
    PlaceArmy(1, 210, 210);
    PlaceArmy(0, 150, 150);
    GiveArmyPath(0, {{150, 151}});
    EXPECT_TRUE(MoveArmy(0, 100 * TicksPerMinute)); // 10 cells allowed, 1 walked
    EXPECT_NEAR(MapArmy(0).Z, 151, 1e-4);
    EXPECT_EQ(ArmyTracker(0).KeyPointCount, 0);
    EXPECT_EQ(HeroLastStepTime, MapTime);
    EXPECT_EQ(ReplanPriorities[0], 0);
}

TEST_F(ArmyMovementTest, AComputerArmysRouteEndsInReplanningPatrolPointsAndAWait) {
    TMapArmy& m = MapArmy(1);
    m.WaitsInField = 1;
    // The wait is given in minutes and stored as an absolute map time, so WaitUntil must be
    // MapTime plus 30 * TicksPerMinute.
    MainAIOptions[0].TimeWaitInField = 30;
    GiveArmyPath(1, {{150, 151}});
    MoveArmy(1, 100 * TicksPerMinute);
    EXPECT_EQ(ReplanPriorities[1], 3);
    EXPECT_EQ(m.WaitUntil, MapTime + 30 * TicksPerMinute);
    EXPECT_EQ(m.WaitKind, TArmyWaitKind::InField);
    EXPECT_EQ(ArmyTracker(1).KeyPointCount, 0);
    // The new patrol points must lie within radius 5 of the area point that SetUp placed at (150,
    // 150). Column and Row are packed back into the row << 16 | column form that CellDistance
    // takes.
    for (const TPatrolPoint p : m.PatrolPoints) {
        const int32_t x = p.Column, z = p.Row;
        EXPECT_LE(CellDistance((z << 16) | x, (150 << 16) | 150), 5) << x << "," << z;
    }
    // A waiting army stands still.
    GiveArmyPath(1, {{150, 160}});
    EXPECT_FALSE(MoveArmy(1, 100 * TicksPerMinute));
    EXPECT_NEAR(m.Z, 151, 1e-4);
}

// The priority depends on what the army is after: 2 with no target, 5 while it pursues another
// army. A target also suppresses the field wait, even with WaitsInField set.
TEST_F(ArmyMovementTest, AnArmyWithoutAPathAsksForOne) {
    TMapArmy& m = MapArmy(1);
    EXPECT_FALSE(MoveArmy(1, 10 * TicksPerMinute));
    EXPECT_EQ(ReplanPriorities[1], 2);
    m.TargetKind = TArmyTargetKind::Army;
    m.TargetIndex = 2;
    m.WaitsInField = 1;
    MoveArmy(1, 10 * TicksPerMinute);
    EXPECT_EQ(ReplanPriorities[1], 5);
    EXPECT_EQ(m.WaitUntil, 0); // a target: no wait
}

// The target check is made from the cell just entered, 151. A target in row 153 is 2 cells off and
// counts as reached, one in row 154 is 3 off and does not. At 153 with building 1 against the
// pursuer's 0 the pursuit goes on.
TEST_F(ArmyMovementTest, PursuitEndsWithinTwoCellsInTheSameBuildingArea) {
    struct Case {
        float targetZ;
        int32_t targetBuilding;
        bool reached;
    };
    const Case cases[] = {{153, 0, true}, {154, 0, false}, {153, 1, false}};
    // The watch is off because it would also write to ReplanPriorities and blur the expected 1 or
    // 0.
    ProximityWatch = 0;
    for (const Case& c : cases) {
        ReplanPriorities.assign(4, 0);
        TMapArmy& m = MapArmy(1);
        m.TargetKind = TArmyTargetKind::Army;
        m.TargetIndex = 2;
        PlaceArmy(2, 150, c.targetZ);
        MapArmy(2).Building = c.targetBuilding;
        PlaceArmy(1, 150, 150.4f);
        GiveArmyPath(1, {{150, 160}});
        EXPECT_TRUE(MoveArmy(1, 2 * TicksPerMinute)); // to 150.6: cell 151
        EXPECT_EQ(m.TargetKind, c.reached ? TArmyTargetKind::None : TArmyTargetKind::Army)
            << c.targetZ << " " << c.targetBuilding;
        // Reaching the target drops the rest of the path and asks for replanning with priority 1.
        // Otherwise the single key point stays and no request is made.
        EXPECT_EQ(ArmyTracker(1).KeyPointCount, c.reached ? 0 : 1);
        EXPECT_EQ(ReplanPriorities[1], c.reached ? 1 : 0);
    }
}

// The point in row 153 is 2 cells from the entered cell 151, so it counts as reached. Unlike a
// caught army, it is followed by the wait of 45 minutes.
TEST_F(ArmyMovementTest, AMapPointTargetEndsInAFieldWait) {
    MapPoints.Reset(1);
    MapPoints[1].CellX = 150;
    MapPoints[1].CellZ = 153;
    TMapArmy& m = MapArmy(1);
    m.TargetKind = TArmyTargetKind::MapPoint;
    m.TargetIndex = 1;
    m.WaitsInField = 1;
    MainAIOptions[0].TimeWaitInField = 45;
    PlaceArmy(1, 150, 150.4f);
    GiveArmyPath(1, {{150, 160}});
    MoveArmy(1, 2 * TicksPerMinute);
    EXPECT_EQ(m.TargetKind, TArmyTargetKind::None);
    EXPECT_EQ(m.WaitUntil, MapTime + 45 * TicksPerMinute);
    EXPECT_EQ(ReplanPriorities[1], 1);
}

TEST_F(ArmyMovementTest, AnArmyNearerThanWaitMinArmyDistEndsTheWaitJustBegun) {
    TMapArmy& m = MapArmy(1);
    m.WaitsInField = 1;
    MainAIOptions[0].TimeWaitInField = 30;
    PlaceArmy(2, 153, 150);
    for (int32_t minimum : {3, 4}) {
        WaitMinArmyDist = minimum;
        PlaceArmy(1, 150, 150);
        MoveArmy(1, 10); // no path: route ended
        // Army 2 stands 3 cells away. A minimum of 3 keeps the wait, because the distance must be
        // below the minimum to end it; a minimum of 4 ends it at once.
        EXPECT_EQ(m.WaitUntil != 0, minimum == 3) << minimum;
        m.WaitUntil = 0;
    }
}

// Distances 3 and 5 ask with priority 5, distances 8 and 9 with 4, and 6 and 7 ask for nothing. An
// army walking away raises no request at 5, nor does any request come while ProximityWatch is 0.
TEST_F(ArmyMovementTest, ArmiesClosingInAskForReplanningByDistance) {
    struct Case {
        int32_t distance;
        bool otherWalksAway;
        uint8_t watch;
        int32_t priority;
    };
    const Case cases[] = {
        {5, false, 1, 5}, {3, false, 1, 5}, {8, false, 1, 4}, {9, false, 1, 4},
        {6, false, 1, 0}, {7, false, 1, 0}, {5, true, 1, 0},  {5, false, 0, 0},
    };
    for (const Case& c : cases) {
        ReplanPriorities.assign(4, 0);
        ProximityWatch = c.watch;
        // Army 1 ends in cell 151, so the other army is placed at 151 plus the distance wanted. It
        // must stand there before army 1 moves, since the distances are taken during that move.
        PlaceArmy(2, 150, static_cast<float>(151 + c.distance));
        if (c.otherWalksAway)
            GiveArmyPath(2, {{150, 200}});
        PlaceArmy(1, 150, 150.4f);
        GiveArmyPath(1, {{150, 170}});
        EXPECT_TRUE(MoveArmy(1, 5 * TicksPerMinute)); // to 150.9: cell 151
        // This holds for the case with the watch off too: the distances are filled in regardless,
        // only the request is left out.
        EXPECT_EQ(ArmyDistances[2], c.distance);
        EXPECT_EQ(ReplanPriorities[1], c.priority)
            << c.distance << " " << c.otherWalksAway << " " << int{c.watch};
    }
    // Far from the hero the watch does not run.
    ReplanPriorities.assign(4, 0);
    ProximityWatch = 1;
    // The hero is now 100 cells away. Army 2 is again 5 cells from cell 151, which gave priority 5
    // while the hero was near.
    PlaceArmy(0, 250, 150);
    PlaceArmy(2, 150, 156);
    PlaceArmy(1, 150, 150.4f);
    GiveArmyPath(1, {{150, 170}});
    MoveArmy(1, 5 * TicksPerMinute);
    EXPECT_EQ(ReplanPriorities[1], 0);
}

TEST_F(ArmyMovementTest, EnteringABuildingCellRecordsTheVisit) {
    MapBuildings[2].ModelType = 5;
    MapCellAt(150, 151).Building = 2;
    PlaceArmy(1, 150, 150.4f);
    GiveArmyPath(1, {{150, 160}});
    // Moving the clock on makes the recorded visit differ from the time the world started with.
    MapTime += 77;
    MoveArmy(1, 2 * TicksPerMinute);
    EXPECT_EQ(MapArmy(1).Building, 2);
    EXPECT_EQ(MapArmy(1).AtBuilding, 1);
    EXPECT_EQ(MapArmy(1).EnteredBuilding, 1);
    EXPECT_EQ(BuildingRelation(1, 2).LastVisit, MapTime);
    // A bridge (model type 31) is no building.
    MapBuildings[1].ModelType = 31;
    MapCellAt(150, 152).Building = 1;
    // From 150.6 another 10 minutes at cost 10 lead to 151.6, which rounds to cell 152. The bridge
    // there does not count, and building 2 is left, so Building returns to 0.
    MoveArmy(1, 10 * TicksPerMinute);
    EXPECT_EQ(MapArmy(1).CellZ, 152);
    EXPECT_EQ(MapArmy(1).Building, 0);
}

// From the entered cell 151 building 1 is 5 cells away and building 2 is 6. With DetectionRange 5
// the limit itself still counts, so only building 1 is discovered. The hero's height is taken from
// the ground.
TEST_F(ArmyMovementTest, TheHerosStepsDiscoverBuildingsAndUseTheGround) {
    ArmyVisibility = 10;
    DetectionRange = 5;
    MapBuildings[1].CellX = 150;
    MapBuildings[1].CellZ = 156;
    MapBuildings[2].CellX = 150;
    MapBuildings[2].CellZ = 157;
    BuildingState(1).Undiscovered = BuildingState(2).Undiscovered = 1;
    map->GroundHeight = 2.5f;
    PlaceArmy(0, 150, 150.4f);
    GiveArmyPath(0, {{150, 160}});
    MoveArmy(0, 2 * TicksPerMinute);
    EXPECT_EQ(BuildingState(1).Undiscovered, 0);
    EXPECT_EQ(BuildingState(2).Undiscovered, 1);
    EXPECT_FLOAT_EQ(MapArmy(0).Y, 2.5f);
}

// The budget is 15 without a target and 7 when pursuing an army. The flag only picks the starting
// position, 1 or 2, and leaves the budget at 7.
TEST_F(ArmyMovementTest, RestartingAPathSetsTheStepBudget) {
    TMapArmy& m = MapArmy(1);
    GiveArmyPath(1, {{150, 160}});
    EXPECT_EQ(m.StepBudget, 15);
    m.TargetKind = TArmyTargetKind::Army;
    RestartArmyPath(1, false);
    EXPECT_EQ(m.StepBudget, 7);
    EXPECT_EQ(ArmyTracker(1).Position, 1);
    RestartArmyPath(1, true);
    EXPECT_EQ(ArmyTracker(1).Position, 2);
    EXPECT_EQ(m.StepBudget, 7);
}

// Starting a wait empties the path, so the army needs a new one afterwards. The kind None clears
// the end time along with the kind.
TEST_F(ArmyMovementTest, WaitsStartAndEnd) {
    TMapArmy& m = MapArmy(1);
    GiveArmyPath(1, {{150, 160}});
    SetArmyWait(1, TArmyWaitKind::InBuilding, 90);
    EXPECT_EQ(m.WaitUntil, MapTime + 90 * TicksPerMinute);
    EXPECT_EQ(m.WaitKind, TArmyWaitKind::InBuilding);
    EXPECT_EQ(ArmyTracker(1).KeyPointCount, 0);
    SetArmyWait(1, TArmyWaitKind::None, 0);
    EXPECT_EQ(m.WaitUntil, 0);
    EXPECT_EQ(m.WaitKind, TArmyWaitKind::None);
}

TEST_F(ArmyMovementTest, StationaryArmiesDoNotMove) {
    MapArmy(1).Stationary = 1;
    GiveArmyPath(1, {{150, 160}});
    EXPECT_FALSE(MoveArmy(1, 100 * TicksPerMinute));
    EXPECT_FLOAT_EQ(MapArmy(1).Z, 150);
}

} // namespace

namespace {

int32_t standInCalls = 0;
void CountStandIn(int32_t) {
    ++standInCalls;
}

TEST_F(ArmyMovementTest, TheFrameDriverMovesTheActiveArmiesAndHandsWaitingRequestsToTheStandIn) {
    MapArmy(2).Active = 0;
    GiveArmyPath(1, {{150, 170}});
    GiveArmyPath(2, {{150, 230}});
    CampaignFrameDriver driver;
    standInCalls = 0;
    driver.StandInPlanner = CountStandIn;
    driver.RunFrame(10 * TicksPerMinute);
    EXPECT_NEAR(MapArmy(1).Z, 151, 1e-4);
    EXPECT_FLOAT_EQ(MapArmy(2).Z, 210);
    // Army 3 has no path: its request waits until the next frame's stand-in.
    EXPECT_EQ(ReplanPriorities[3], 2);
    driver.RunFrame(10 * TicksPerMinute);
    EXPECT_GE(standInCalls, 1);
    EXPECT_EQ(ReplanPriorities[1], 0);
}

} // namespace
