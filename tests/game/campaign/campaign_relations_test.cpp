// Relation levels, army distances, operating areas and the hero's sight.
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

namespace {

// Checks how armies regard each other, how far apart they stand, which cells belong to an army's
// operating area and whether the hero can see an army. The fixture builds a small world of three
// armies and two buildings over a fake map, and the tests write straight into that shared state
// before calling the function under test. Army 0 is the hero, positive numbers are field armies
// and a negative number stands for a building. Cells are packed with z in the high 16 bits and x
// in the low ones.
int32_t Cell(int32_t x, int32_t z) {
    return (z << 16) | x;
}

class RelationsTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(3, 2);
    }
    void TearDown() override { ResetMovementWorld(); }
};

// A level is the relation divided by 20 and truncated toward zero, so -19 gives 0 and -20 gives
// -1. A positive view is lowered by the other side's negative one: 30 + (-50) = -20 gives -1. A
// view that is already negative stands alone, which is why -20 against -20 stays at -1.
TEST_F(RelationsTest, RelationLevelsCombineBothViews) {
    struct Case {
        int16_t mine, theirs;
        int32_t own, their;
    };
    const Case cases[] = {
        {30, -50, -1, -2}, // R = -20 from a's view, -50 with TheirView
        {-10, 50, 0, 2},   // -10 truncates to 0; 50 + (-10) = 40
        {-20, -20, -1, -1}, {-19, 0, 0, 0}, {45, 45, 2, 2}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ArmyRelation(1, 2).Relation = c.mine;
        ArmyRelation(2, 1).Relation = c.theirs;
        EXPECT_EQ(GetRelation(1, 2, false), c.own) << c.mine << "/" << c.theirs;
        EXPECT_EQ(GetRelation(1, 2, true), c.their) << c.mine << "/" << c.theirs;
    }
}

// A building answers with its owner army's relation if it has one, else through the diplomacy of
// its owner group. With neither, the level is -1 in both directions. Here 60 / 20 gives 3 through
// owner 3, and -45 gives -2 through the groups.
TEST_F(RelationsTest, BuildingsAnswerThroughOwnerGroupOrNeither) {
    BuildingState(1).Owner = -1;
    BuildingState(1).OwnerGroup = -1;
    EXPECT_EQ(GetRelation(1, -1, false), -1);
    EXPECT_EQ(GetRelation(1, -1, true), -1);

    BuildingState(1).Owner = 3;
    ArmyRelation(1, 3).Relation = 60;
    ArmyRelation(3, 1).Relation = 40;
    EXPECT_EQ(GetRelation(1, -1, false), 3);

    BuildingState(2).OwnerGroup = 2;
    MapArmy(1).Group = 1;
    GroupDiplomacy = {{0, 0, 0}, {0, 0, -45}, {0, 20, 0}};
    EXPECT_EQ(GetRelation(1, -2, false), -2);
    EXPECT_EQ(GetRelation(1, -2, true), -1); // 20 + (-45)
}

TEST_F(RelationsTest, DistancesSkipTheArmyItselfAndArmiesThatDoNotCount) {
    PlaceArmy(1, 160, 150);
    PlaceArmy(2, 150, 170);
    PlaceArmy(3, 153, 154);
    MapArmy(2).Hidden = 1;
    MapArmy(3).Active = 0;
    UpdateArmyDistances(1);
    EXPECT_EQ(ArmyDistances, (std::vector<int32_t>{10, 0, 0, 0}));
    EXPECT_EQ(NearestArmyDistance, 10);

    // With army 0 inactive as well, no army counts and the nearest distance takes its far value,
    // 1111.
    MapArmy(0).Active = 0;
    UpdateArmyDistances(1);
    EXPECT_EQ(ArmyDistances[1], 0);
    EXPECT_EQ(NearestArmyDistance, 1111);
}

TEST_F(RelationsTest, AreaCirclesAreDryAndAwayFromTheBorderBand) {
    TMapArmy& m = MapArmy(1);
    m.AreaPointCount = 1;
    m.AreaPoints[0] = {Cell(150, 150), 1, 4};
    // Both water cells lie within the radius of 4, at distances 3 and 1, so the water alone keeps
    // them out.
    MapCellAt(150, 153).PlaceKind = pkWater1;
    MapCellAt(151, 150).PlaceKind = pkWater2;
    struct Case {
        int32_t x, z;
        bool inside;
    };
    const Case cases[] = {
        {154, 150, true},  // on the circle
        {155, 150, false}, // just outside
        {152, 153, true},  // distance 3 + 1
        {150, 153, false}, // water, class 1
        {151, 150, false}, // water, class 2
        {150, 150, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCellInArmyArea(1, Cell(c.x, c.z)), c.inside) << c.x << "," << c.z;

    // The radius of 10 reaches past the tested cells, so the border band decides these results and
    // not the circle.
    m.AreaPoints[0] = {Cell(130, 130), 1, 10};
    EXPECT_FALSE(IsCellInArmyArea(1, Cell(128, 130))); // the band: 128 or less
    EXPECT_TRUE(IsCellInArmyArea(1, Cell(129, 130)));
    m.AreaPoints[0] = {Cell(168, 150), 1, 10};
    EXPECT_TRUE(IsCellInArmyArea(1, Cell(171, 150)));
    EXPECT_FALSE(IsCellInArmyArea(1, Cell(172, 150))); // MapSize - 128 or more
    // The count governs the area: the point is still stored, yet its own centre is now outside.
    m.AreaPointCount = 0;
    EXPECT_FALSE(IsCellInArmyArea(1, Cell(168, 150)));
}

TEST_F(RelationsTest, CorridorsCoverWaterWithARadiusGrowingAlongThem) {
    TMapArmy& m = MapArmy(1);
    m.AreaPointCount = 2;
    m.AreaPoints[0] = {Cell(140, 150), 1, 0};
    m.AreaPoints[1] = {Cell(160, 150), 2, 8};
    // Water across the corridor rules out the circles for these cells, so a hit at x = 145 must
    // come from the corridor.
    for (int32_t z = 140; z <= 160; ++z)
        MapCellAt(145, z).PlaceKind = pkWater1;
    // At w = 5 the radius is 5 x 8 / 20 = 2: distance 1 is inside, 2 is not; water does not matter.
    EXPECT_TRUE(IsCellInArmyArea(1, Cell(145, 151)));
    EXPECT_FALSE(IsCellInArmyArea(1, Cell(145, 152)));
    // At w = 15 the radius is 6 (the circle of point 2 ends at 8 cells from 160).
    EXPECT_TRUE(IsCellInArmyArea(1, Cell(155, 155)));
    // Here w = 10, so the radius is 10 x 8 / 20 = 4 and an offset of 6 is outside.
    EXPECT_FALSE(IsCellInArmyArea(1, Cell(150, 156)));
    // Kind 1 points are two circles, no corridor.
    m.AreaPoints[1].Kind = 1;
    EXPECT_FALSE(IsCellInArmyArea(1, Cell(145, 151)));
}

// Two points on one cell give a length of 0, by which the radius formula would divide. The water
// cell could be reached through a corridor alone, so it stays outside, while the dry cell at
// distance 5 is still in the second circle of radius 6.
TEST_F(RelationsTest, ACorridorOfLengthZeroIsSkipped) {
    TMapArmy& m = MapArmy(1);
    m.AreaPointCount = 2;
    m.AreaPoints[0] = {Cell(150, 150), 1, 2};
    m.AreaPoints[1] = {Cell(150, 150), 2, 6};
    MapCellAt(150, 153).PlaceKind = pkWater1;
    EXPECT_FALSE(IsCellInArmyArea(1, Cell(150, 153)));
    EXPECT_TRUE(IsCellInArmyArea(1, Cell(150, 155)));
}

TEST_F(RelationsTest, TheHeroSeesActiveArmiesInTheFieldWithinRange) {
    ArmyVisibility = 10;
    PlaceArmy(1, 160, 150);
    EXPECT_TRUE(IsArmyVisibleToHero(1));
    PlaceArmy(1, 161, 150);
    EXPECT_FALSE(IsArmyVisibleToHero(1));
    // Back in range, so the building and then the hidden flag are what decide; the building is
    // cleared before the flag is tried.
    PlaceArmy(1, 155, 150);
    MapArmy(1).Building = 2;
    EXPECT_FALSE(IsArmyVisibleToHero(1));
    MapArmy(1).Building = 0;
    MapArmy(1).Hidden = 1;
    EXPECT_FALSE(IsArmyVisibleToHero(1));
}

} // namespace
