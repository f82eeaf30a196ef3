// The battle place of a map cell: arena kinds from the landscape and the centre building, settlements,
// roads and the features of buildings near.
#include "game/campaign/battle_place.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "tools/worlds/campaign_map_fake.h"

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

    // Paints a square of 41 by 41 cells around the centre, so nearby cells of another kind cannot
    // shift the result. Roads and buildings must be entered after it where they change a cell's
    // PlaceKind.
    static void Landscape(uint8_t kind) {
        for (int32_t x = X - 20; x <= X + 20; ++x)
            for (int32_t z = Z - 20; z <= Z + 20; ++z)
                MapCellAt(x, z).PlaceKind = kind;
    }
    // Building b of a kind and model at (x, z), entered in its map cell.
    static void Building(int32_t b, TBuildingKind kind, int32_t x, int32_t z, int32_t model = 0) {
        // The building goes into both the table and the map cell, so it can be found by its
        // position as well as through the cell it stands on.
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
        TArenaKind kind;
    };
    using enum TArenaKind;
    const Case cases[] = {
        {"field", pkField, 0, Plain},
        {"wild land", pkWild, 0, PlainWild},
        {"conifers", pkConifer1, 0, PineForest},
        {"mixed wood", pkMixed2, 0, Forest},
        {"marsh", pkMarsh2, 0, Swamp},
        {"water", pkWater2, 0, Lake},
        {"castle", pkField, 1, Castle},
        {"tower", pkField, 30, Tower},
        {"ruins", pkField, 25, Ruins},
        {"village", pkField, 22, PlainVillage},
        // Wood ranks first and is skipped; the sort has moved Plain behind the untouched PlainTown.
        {"cliffs: woods skipped", pkCliff, 0, PlainTown},
        // Bridge ranks first and is skipped; Plain comes next.
        {"lake building: bridge skipped", pkField, BridgeModelType, Plain},
        {"no counted cell", pkNone, 0, Plain},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh world. Otherwise the centre building of an earlier case
        // would still stand there and decide the kind.
        BuildMovementWorld(1, 4);
        Landscape(c.landscape);
        // The kind is bkNone, so the model type alone must lead to the castle, tower, ruins or
        // village arena.
        if (c.centreModel != 0)
            Building(1, bkNone, X, Z, c.centreModel);
        EXPECT_EQ(FindBattlePlace(X, Z).Kind, c.kind) << c.name;
    }
}

// A cell 10 from the low edge has no place and 11 is the first that has one. On the high side 290
// is already too far out. Such cells return None with no features, so callers must expect an empty
// place.
TEST_F(BattlePlaceTest, CellsNearTheMapEdgeHaveNoPlace) {
    for (auto [x, z] : {std::pair{10, 150}, std::pair{150, 10}, std::pair{290, 150}, std::pair{150, 295}}) {
        const BattlePlace p = FindBattlePlace(x, z);
        EXPECT_EQ(p.Kind, TArenaKind::None) << x << "," << z;
        EXPECT_EQ(p.Features, 0);
    }
    EXPECT_EQ(FindBattlePlace(11, 150).Kind, TArenaKind::Plain);
}

// A town counts up to 63 cells away and no longer at 64. It turns plain and wild land into
// PlainTown but leaves a pine forest as it is. A village on the ring wins over a town in range.
TEST_F(BattlePlaceTest, TownsAndRingVillagesMakeSettlements) {
    struct Case {
        const char* name;
        int32_t townDistance; // 0: none
        bool ringVillage;
        uint8_t landscape;
        TArenaKind kind;
    };
    using enum TArenaKind;
    const Case cases[] = {
        {"town at 63", 63, false, pkField, PlainTown},
        {"town at 64", 64, false, pkField, Plain},
        {"town near wild", 63, false, pkWild, PlainTown},
        {"town near pines", 63, false, pkConifer1, PineForest},
        {"ring village", 0, true, pkField, PlainVillage},
        {"ring village beats town", 63, true, pkField, PlainVillage},
    };
    for (const Case& c : cases) {
        BuildMovementWorld(1, 4);
        Landscape(c.landscape);
        if (c.townDistance != 0)
            Building(1, bkTown, X + c.townDistance, Z);
        // Ring offsets are doubled when looking for villages, so offset (-3, 1) is met by a
        // building at (-6, 2).
        if (c.ringVillage)
            Building(2, bkVillage, X - 6, Z + 2); // twice the ring offset (-3, 1)
        EXPECT_EQ(FindBattlePlace(X, Z).Kind, c.kind) << c.name;
    }
}

TEST_F(BattlePlaceTest, RoadsCountOnlyOnTheRingAndOnlyForPlainOrWildPlaces) {
    struct Case {
        uint8_t landscape;
        int32_t dx, dz;
        bool road;
    };
    // Offsets (3, 0) and (-2, 3) lie on the ring, while (2, 0) and (4, 0) fall just inside and
    // outside it. The last case has its road on the ring, but the pine forest shows none.
    const Case cases[] = {{pkField, 3, 0, true},
                          {pkWild, -2, 3, true},
                          {pkField, 2, 0, false},
                          {pkField, 4, 0, false},
                          {pkConifer1, 3, 0, false}};
    for (const Case& c : cases) {
        BuildMovementWorld(1, 4);
        Landscape(c.landscape);
        MapCellAt(X + c.dx, Z + c.dz).PlaceKind = pkRoad1;
        EXPECT_EQ((FindBattlePlace(X, Z).Features & pfRoad) != 0, c.road)
            << int(c.landscape) << " " << c.dx << "," << c.dz;
    }
}

TEST_F(BattlePlaceTest, BuildingsNearAddTheirFeatures) {
    Landscape(pkField);
    // At 20 cells the village adds its feature but leaves the arena Plain; on the ring it would
    // have made it PlainVillage.
    Building(1, bkVillage, X + 20, Z); // off the ring
    // 31 cells is still near enough to add a feature, while the ruin at 32 is not. The features
    // are compared as a whole, so an extra flag for the ruin would fail.
    Building(2, bkCastle, X, Z + 31);
    Building(3, bkChurch, X - 10, Z);
    Building(4, bkRuin, X, Z + 32); // too far
    const BattlePlace p = FindBattlePlace(X, Z);
    EXPECT_EQ(p.Kind, TArenaKind::Plain);
    EXPECT_EQ(p.Features, pfVillage | pfCastle | pfChurch);
}

// The ports stand in rows 151 and 152, one odd and one even, and the row's parity picks the ship.
// With one port in each, both ship flags appear, here in a swamp and next to the flag of the
// house.
TEST_F(BattlePlaceTest, PortsOfBothRowParitiesGiveBothShips) {
    Landscape(pkMarsh1);
    Building(1, bkPort, X + 5, Z + 1);
    Building(2, bkPort, X - 5, Z + 2);
    Building(3, bkHouse, X, Z + 8);
    const BattlePlace p = FindBattlePlace(X, Z);
    EXPECT_EQ(p.Kind, TArenaKind::Swamp);
    EXPECT_EQ(p.Features, pfKogg | pfGalere | pfHouse);
}

// On a lake the farm shows as a mill, and the island flag is set as well. The bridge stands off
// the centre, so it adds a feature and the arena stays Lake.
TEST_F(BattlePlaceTest, BridgesShowOnLakes) {
    Landscape(pkWater1);
    Building(1, bkBridge, X + 3, Z + 3);
    Building(2, bkFarm, X - 3, Z + 9); // a mill on a lake
    const BattlePlace p = FindBattlePlace(X, Z);
    EXPECT_EQ(p.Kind, TArenaKind::Lake);
    EXPECT_EQ(p.Features, pfBridge | pfIsland | pfMill);
}

} // namespace
