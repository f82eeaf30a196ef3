// The battle place of a map cell: arena kinds from the landscape and the centre building, settlements,
// roads and the features of buildings near.
#include "game/campaign/battle_place.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "tests/support/fakes/campaign_map_fake.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t X = 150, Z = 150;

class BattlePlaceTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 4);
    }
    void TearDown() override { ResetMovementWorld(); }

    static void Landscape(uint8_t kind) {
        for (int32_t x = X - 20; x <= X + 20; ++x)
            for (int32_t z = Z - 20; z <= Z + 20; ++z)
                MapCellAt(x, z).PlaceKind = kind;
    }
    // Building b of a kind and model at (x, z), entered in its map cell.
    static void Building(int32_t b, uint8_t kind, int32_t x, int32_t z, int32_t model = 0) {
        TMapBuilding& m = MapBuildings[b];
        m.Kind = kind;
        m.ModelType = model;
        m.CellX = static_cast<int16_t>(x);
        m.CellZ = static_cast<int16_t>(z);
        MapCellAt(x, z).Building = static_cast<uint16_t>(b);
    }
};

TEST_F(BattlePlaceTest, ArenaKindFollowsTheLandscapeAndTheCentreBuilding) {
    struct Case {
        const char* name;
        uint8_t landscape;
        int32_t centreModel; // 0: no centre building
        uint8_t kind;
    };
    const Case cases[] = {
        {"field", 7, 0, 1},
        {"wild land", 8, 0, 4},
        {"conifers", 10, 0, 8},
        {"mixed wood", 13, 0, 9},
        {"marsh", 4, 0, 10},
        {"water", 2, 0, 12},
        {"castle", 7, 1, 5},
        {"tower", 7, 30, 6},
        {"ruins", 7, 25, 7},
        {"village", 7, 22, 3},
        // Kind 11 ranks first and is skipped; the sort has moved kind 1 behind the untouched kind 2.
        {"cliffs: kind 11 skipped", 9, 0, 2},
        // Kind 13 ranks first and is skipped; Plain comes next.
        {"lake building: kind 13 skipped", 7, 31, 1},
        {"no counted cell", 0, 0, 1},
    };
    for (const Case& c : cases) {
        BuildMovementWorld(1, 4);
        Landscape(c.landscape);
        if (c.centreModel != 0)
            Building(1, 20, X, Z, c.centreModel);
        EXPECT_EQ(FindBattlePlace(X, Z).Kind, c.kind) << c.name;
    }
}

TEST_F(BattlePlaceTest, CellsNearTheMapEdgeHaveNoPlace) {
    for (auto [x, z] : {std::pair{10, 150}, std::pair{150, 10}, std::pair{290, 150}, std::pair{150, 295}}) {
        const BattlePlace p = FindBattlePlace(x, z);
        EXPECT_EQ(p.Kind, 0) << x << "," << z;
        EXPECT_EQ(p.Features, 0);
    }
    EXPECT_EQ(FindBattlePlace(11, 150).Kind, 1);
}

TEST_F(BattlePlaceTest, TownsAndRingVillagesMakeSettlements) {
    struct Case {
        const char* name;
        int32_t townDistance; // 0: none
        bool ringVillage;
        uint8_t landscape;
        uint8_t kind;
    };
    const Case cases[] = {
        {"town at 63", 63, false, 7, 2},     {"town at 64", 64, false, 7, 1},
        {"town near wild", 63, false, 8, 2}, {"town near pines", 63, false, 10, 8},
        {"ring village", 0, true, 7, 3},     {"ring village beats town", 63, true, 7, 3},
    };
    for (const Case& c : cases) {
        BuildMovementWorld(1, 4);
        Landscape(c.landscape);
        if (c.townDistance != 0)
            Building(1, 0, X + c.townDistance, Z);
        if (c.ringVillage)
            Building(2, 6, X - 6, Z + 2); // twice the ring offset (-3, 1)
        EXPECT_EQ(FindBattlePlace(X, Z).Kind, c.kind) << c.name;
    }
}

TEST_F(BattlePlaceTest, RoadsCountOnlyOnTheRingAndOnlyForPlainOrWildPlaces) {
    struct Case {
        uint8_t landscape;
        int32_t dx, dz;
        bool road;
    };
    const Case cases[] = {
        {7, 3, 0, true}, {8, -2, 3, true}, {7, 2, 0, false}, {7, 4, 0, false}, {10, 3, 0, false}};
    for (const Case& c : cases) {
        BuildMovementWorld(1, 4);
        Landscape(c.landscape);
        MapCellAt(X + c.dx, Z + c.dz).PlaceKind = 5;
        EXPECT_EQ((FindBattlePlace(X, Z).Features & pfRoad) != 0, c.road)
            << int(c.landscape) << " " << c.dx << "," << c.dz;
    }
}

TEST_F(BattlePlaceTest, BuildingsNearAddTheirFeatures) {
    Landscape(7);
    Building(1, 6, X + 20, Z);  // village, off the ring
    Building(2, 1, X, Z + 31);  // castle
    Building(3, 4, X - 10, Z);  // church
    Building(4, 13, X, Z + 32); // ruin, too far
    const BattlePlace p = FindBattlePlace(X, Z);
    EXPECT_EQ(p.Kind, 1);
    EXPECT_EQ(p.Features, pfVillage | pfCastle | pfChurch);
}

TEST_F(BattlePlaceTest, PortsOfBothRowParitiesGiveBothShips) {
    Landscape(3);
    Building(1, 12, X + 5, Z + 1);
    Building(2, 12, X - 5, Z + 2);
    Building(3, 9, X, Z + 8); // house
    const BattlePlace p = FindBattlePlace(X, Z);
    EXPECT_EQ(p.Kind, 10);
    EXPECT_EQ(p.Features, pfKogg | pfGalere | pfHouse);
}

TEST_F(BattlePlaceTest, BridgesShowOnLakes) {
    Landscape(1);
    Building(1, 18, X + 3, Z + 3);
    Building(2, 7, X - 3, Z + 9); // farm: a mill on a lake
    const BattlePlace p = FindBattlePlace(X, Z);
    EXPECT_EQ(p.Kind, 12);
    EXPECT_EQ(p.Features, pfBridge | pfIsland | pfMill);
}

} // namespace
