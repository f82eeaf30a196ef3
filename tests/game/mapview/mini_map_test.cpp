// The minimap's view: extent and map-mode zoom, the origin clamped at the map's edge, which icons are
// shown near the rectangle, zooming around the mouse, and the icon cells by relation.
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_module.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/mini_map_icons.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pins the arithmetic that turns map cells into minimap pixels and picks icon cells, using worked
// numbers. The first fixture sets only the map size and checks the view state in the global
// MiniMap. The second also fills the campaign tables, builds the icons and reads them back after
// UpdateMiniMap. In both, the extent must be derived from the map size before a rectangle is set,
// and TearDown resets the shared globals so that one test's zoom, origin or map size does not
// reach the next.
class MiniMapView : public testing::Test {
protected:
    void SetUp() override {
        MapInitData.MapSize = 1024;
        ResetMiniMapExtent();
    }
    void TearDown() override {
        ResetMiniMap();
        MapInitData.MapSize = 0;
    }
};

TEST_F(MiniMapView, ExtentAndMapModeZoom) {
    // The extent leaves out a border of 128 units on each side: 1024 - 2 * 128 = 768.
    EXPECT_EQ(MiniMap.Extent, 768);
    SetMiniMapRect(910, 57, 300, true, 300);
    FollowHeroOnMiniMap(500, 500);
    // Map mode shows 200 units across: 768 / 200 = 3.84, and the view is 2048 / 3.84 = 533 after
    // rounding. Half of those 200 units plus the 128 border gives the 228 subtracted below.
    EXPECT_FLOAT_EQ(MiniMap.Zoom, 3.84f) << "above the journal's limit of 3.5";
    EXPECT_EQ(MiniMap.View, 533);
    EXPECT_EQ(MiniMap.OriginX, 725); // round((500 - 228) * 2048 / 768)
}

TEST_F(MiniMapView, ASmallMapStillHasAnExtent) {
    // Taking off the 256 units of border would leave -256, -156 and 0 here. The extent stops at 1
    // instead, so a scale divided by it stays finite.
    for (int32_t size : {0, 100, 256}) {
        MapInitData.MapSize = size;
        ResetMiniMapExtent();
        EXPECT_EQ(MiniMap.Extent, 1) << size;
        SetMiniMapRect(0, 0, 300, true, 300);
        EXPECT_TRUE(std::isfinite(MiniMap.Scale)) << size;
    }
}

TEST_F(MiniMapView, AHeroNearTheLowEdgeClampsTheOrigin) {
    SetMiniMapRect(910, 57, 300, true, 300);
    struct Case {
        int32_t CellX, CellZ, OriginX, OriginY;
    };
    // Z runs against the minimap's Y, so a high CellZ gives a low OriginY. The middle case lies
    // exactly on the limit: 228 - 128 - 100 = 0 and 896 - 796 - 100 = 0. The last one is held at
    // the far end, where origin plus view equals 2048.
    const Case cases[] = {{130, 1000, 0, 0}, {228, 796, 0, 0}, {1000, 130, 2048 - 533, 2048 - 533}};
    for (const Case& c : cases) {
        FollowHeroOnMiniMap(c.CellX, c.CellZ);
        EXPECT_EQ(MiniMap.OriginX, c.OriginX) << c.CellX;
        EXPECT_EQ(MiniMap.OriginY, c.OriginY) << c.CellZ;
    }
}

TEST_F(MiniMapView, IconsJustOutsideTheRectangleAreStillDrawn) {
    SetMiniMapRect(100, 100, 300, false, 300);
    struct Case {
        int32_t X, Y;
        bool Shown;
    };
    // The rectangle covers 100 to 400 both ways. Icons reach 32 pixels past the left, top and
    // right edges but only 16 past the bottom: 68 is the first coordinate shown, while X 432 and Y
    // 416 are the first ones dropped.
    const Case cases[] = {{80, 200, true},  {60, 200, false},  {68, 200, true}, {67, 200, false},
                          {431, 200, true}, {432, 200, false}, {200, 68, true}, {200, 67, false},
                          {200, 415, true}, {200, 416, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MiniMapIconShown(c.X, c.Y), c.Shown) << c.X << "," << c.Y;
}

TEST_F(MiniMapView, ZoomingOverACastleKeepsItUnderTheMouse) {
    SetMiniMapRect(100, 100, 512, false, 512);
    const float castleX = 400, castleZ = 700;
    // At zoom 1 the castle maps to about (281, 231): 100 + (400 - 128) * 2/3 across and 100 + (896
    // - 700) * 2/3 down. The mouse stays there while the zoom changes, and rounding to whole
    // pixels grows with the zoom, hence the tolerance of 2.
    const int32_t mx = MapToMiniMapX(castleX), my = MapToMiniMapY(castleZ);
    for (float z : {1.5f, 2.0f, 3.5f}) {
        EXPECT_FLOAT_EQ(ZoomMiniMap(true, z, mx, my), z);
        EXPECT_NEAR(MapToMiniMapX(castleX), mx, 2) << z;
        EXPECT_NEAR(MapToMiniMapY(castleZ), my, 2) << z;
    }
    // Outside map mode the zoom is held between 1 and 3.5, and the clamped value is what the call
    // returns.
    EXPECT_FLOAT_EQ(ZoomMiniMap(true, 9, mx, my), 3.5f);
    EXPECT_FLOAT_EQ(ZoomMiniMap(false, 0.2f, mx, my), 1.0f);
    EXPECT_EQ(MiniMap.View, 2048);
}

TEST_F(MiniMapView, BuildingRowsAndArmyCellsByRelation) {
    struct Row {
        int32_t Kind;
        bool Owned, Hero;
        int32_t Relation, Expected;
    };
    // The hero's own building takes row 0, then a positive relation row 1, a negative one row 2
    // and a neutral one row 3. An unowned building gets row 3 even with relation 5, and so do the
    // ruin and the cave, whatever their owner.
    const Row rows[] = {{bkCastle, true, true, 0, 0},   {bkCastle, true, false, 2, 1},
                        {bkCastle, true, false, -1, 2}, {bkCastle, true, false, 0, 3},
                        {bkCastle, false, false, 5, 3}, {bkRuin, true, true, 5, 3},
                        {bkCave, true, false, -3, 3}};
    for (const Row& r : rows)
        EXPECT_EQ(MiniMapBuildingRow(r.Kind, r.Owned, r.Hero, r.Relation), r.Expected) << r.Kind;
    EXPECT_EQ(MiniMapBuildingColumn(bkTown), 14);
    EXPECT_EQ(MiniMapBuildingColumn(bkCave), 4);
    // -1 means that this kind has no column in the icon sheet.
    EXPECT_EQ(MiniMapBuildingColumn(bkBridge), -1);
    // Army cells start 5 pixels down and step by 32: own group 5, friendly 37, hostile 69, neutral
    // 101. The own-group flag wins over the relation, here -5.
    EXPECT_EQ(MiniMapArmyCellY(true, -5), 5);
    EXPECT_EQ(MiniMapArmyCellY(false, 1), 37);
    EXPECT_EQ(MiniMapArmyCellY(false, -1), 69);
    EXPECT_EQ(MiniMapArmyCellY(false, 0), 101);
}

// A 1024-unit map shown whole in a 512-pixel journal map at (100, 100): one map unit is 2/3 pixel.
class MiniMapIconPass : public testing::Test {
protected:
    static constexpr int32_t Armies = 3, Buildings = 2;
    void SetUp() override {
        MapInitData.MapSize = 1024;
        ArmyVisibility = 2000;
        MapArmyCount = Armies;
        BuildingCount = Buildings;
        // Slot 0 is the hero and the other armies count from 1, so the tables hold one entry more
        // than the count.
        MapArmies.assign(Armies + 1, TMapArmy{});
        RelationMatrix.assign(Armies + 1, std::vector<TArmyRelation>(Armies + 1));
        BuildingStates.assign(Buildings + 1, TBuildingState{});
        MapBuildings.Reset(Buildings);
        MapBuildingTexts.Reset(Buildings);
        MapArmyTexts.Reset(Armies);
        for (int32_t a = 0; a <= Armies; ++a) {
            MapArmies[static_cast<size_t>(a)].Active = 1;
            Place(a, 300, 512);
        }
        MapArmies[1].Group = 1; // hostile: relation toward the hero below 0
        RelationMatrix[1][0].Relation = -100;
        RelationMatrix[0][1].Relation = -100;
        for (int32_t b = 1; b <= Buildings; ++b) {
            MapBuildings[b].Kind = bkCastle; // castle: column 3
            MapBuildings[b].X = 500;
            MapBuildings[b].Z = 500;
            MapBuildingTexts[b].Title = u"Keep";
        }
        CoatIcons.assign(5, TCoatIcon{});
        BuildMiniMapIcons();
        SetMiniMapRect(100, 100, 512, false, 512);
    }
    void TearDown() override {
        FreeMiniMapResources();
        ResetMiniMap();
        ResetCampaignState();
        ResetScenarioModule();
        CoatIcons.clear();
        ArmyVisibility = 0;
        MapInitData.MapSize = 0;
    }
    static void Place(int32_t a, uint16_t x, uint16_t z) {
        MapArmies[static_cast<size_t>(a)].CellX = x;
        MapArmies[static_cast<size_t>(a)].CellZ = z;
    }
    // The icon list holds armies 1 to 3 first and the buildings after them, so building 1 is at
    // index 3. The hero is not in it; his icon is MiniMapHero.
    static const TMiniMapIcon& Army(int32_t a) { return MiniMapIcons.at(static_cast<size_t>(a - 1)); }
    static const TMiniMapIcon& Building(int32_t b) {
        return MiniMapIcons.at(static_cast<size_t>(Armies + b - 1));
    }
};

TEST_F(MiniMapIconPass, AnArmyTwentyPixelsLeftOfTheMapIsDrawnFortyIsNot) {
    Place(1, 98, 512); // (98 - 128) * 2/3 = -20
    Place(2, 68, 512); // -40
    UpdateMiniMap();
    EXPECT_EQ(Army(1).X, 80);
    EXPECT_TRUE(Army(1).Visible);
    EXPECT_EQ(Army(2).X, 60);
    EXPECT_FALSE(Army(2).Visible);
    // Cells by relation: the hostile army row 69, the one of the hero's group row 5.
    EXPECT_EQ(Army(1).CellY, 69);
    EXPECT_EQ(Army(3).CellY, 5);
}

TEST_F(MiniMapIconPass, ArmiesOffTheMapOrOutOfSightHaveNoIcon) {
    MapArmies[1].Defeated = 1;
    MapArmies[2].Building = 1;
    // Only the distance hides this army: it maps to about (615, 97), still within the margins, but
    // stands some 714 units from the hero. The other two share the hero's cell, so their own flags
    // hide them.
    Place(3, 900, 900);
    ArmyVisibility = 100;
    UpdateMiniMap();
    for (int32_t a = 1; a <= Armies; ++a)
        EXPECT_FALSE(Army(a).Visible) << a;
}

TEST_F(MiniMapIconPass, TheHeroIconSitsOnTheMappedHeroCell) {
    Place(0, 300, 512);
    UpdateMiniMap();
    // The hero's X and Y are the icon's corner, 16 pixels up and left of the mapped point, whereas
    // an army's X is the mapped point itself.
    EXPECT_EQ(MiniMapHero.X, MapToMiniMapX(300) - 16);
    EXPECT_EQ(MiniMapHero.Y, MapToMiniMapY(512) - 16);
    EXPECT_TRUE(MiniMapHero.Visible);
    // (1000 - 128) * 2/3 + 100 = 681, beyond the right limit of 612 + 32 = 644.
    Place(0, 1000, 512); // off the right edge
    EXPECT_FALSE(UpdateMiniMapHero());
}

TEST_F(MiniMapIconPass, BuildingRowsFollowTheOwner) {
    BuildingStates[1].Owner = PlayerArmyIndex;
    BuildingStates[2].Owner = 1; // the hostile army's
    UpdateMiniMap();
    EXPECT_EQ(Building(1).CellX, 3 * 32);
    EXPECT_EQ(Building(1).CellY, 0) << "the hero's own";
    EXPECT_EQ(Building(2).CellY, 2 * 32) << "hostile";
    BuildingStates[2].OutOfPlay = 1;
    UpdateMiniMap();
    EXPECT_FALSE(Building(2).Visible) << "a hidden building has no icon";
}

TEST_F(MiniMapIconPass, CoatsWithCastlesOffShowArmyCoatsOnly) {
    BuildingStates[1].Owner = 1;
    BuildingStates[1].Coat = 2;
    MapArmies[1].Coat = 3;
    MapArmies[2].Coat = 99; // no such coat: left out
    MapArmies[3].Coat = -1;
    Place(1, 400, 400);
    Place(2, 450, 400);
    UpdateMiniMap();
    struct Case {
        bool Castles, Armies, Coats;
        std::vector<int32_t> Shown;
    };
    const Case cases[] = {{true, true, false, {}},
                          {false, true, true, {3}},
                          {true, false, true, {2}},
                          {true, true, true, {2, 3}}};
    for (const Case& c : cases) {
        // The switches are read when the coats are collected, so no new UpdateMiniMap is needed
        // between cases. A coat needs both Coats and the switch of its owner's kind.
        MiniMap.Castles = c.Castles;
        MiniMap.Armies = c.Armies;
        MiniMap.Coats = c.Coats;
        std::vector<int32_t> shown;
        for (const TMiniMapCoat& coat : MiniMapCoats())
            shown.push_back(coat.Coat);
        EXPECT_EQ(shown, c.Shown) << c.Castles << c.Armies << c.Coats;
    }
    // The last case left all three switches on and building coats come before army coats, so the
    // back entry is army 1's.
    const std::vector<TMiniMapCoat> coats = MiniMapCoats();
    EXPECT_EQ(coats.back().X, Army(1).X - 8);
    EXPECT_EQ(coats.back().Y, Army(1).Y - 32);
}

TEST_F(MiniMapIconPass, ZoomingOverACastleKeepsItUnderTheMouse) {
    UpdateMiniMap();
    const int32_t x = Building(1).X, y = Building(1).Y;
    for (float zoom : {1.5f, 2.5f, 3.5f}) {
        ZoomMiniMap(true, zoom, x, y);
        // The icons keep their old positions until this update, so it has to follow each zoom.
        UpdateMiniMap();
        EXPECT_NEAR(Building(1).X, x, 2) << zoom;
        EXPECT_NEAR(Building(1).Y, y, 2) << zoom;
    }
}

TEST_F(MiniMapIconPass, DraggingShiftsTheViewAgainstTheMouse) {
    // At zoom 1 the view fills all 2048 and the origin cannot move; zoom 2 halves the view and
    // gives the drag room.
    ZoomMiniMap(false, 2, 0, 0);
    const int32_t ox = MiniMap.OriginX;
    MiniMap.DragX = 300;
    MiniMap.DragY = 300;
    MiniMapDragTo(301, 300); // within zoom pixels: nothing
    EXPECT_EQ(MiniMap.OriginX, ox);
    // The ignored move left DragX at 300, so the shift counts the full 51 pixels, not 50.
    MiniMapDragTo(351, 300);
    EXPECT_EQ(MiniMap.OriginX, ox - 102); // round(51 / 512 * 2048 / 2)
    EXPECT_EQ(MiniMap.DragX, 351);
}

} // namespace
