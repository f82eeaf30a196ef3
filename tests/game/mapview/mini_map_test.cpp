// The minimap's view: extent and map-mode zoom, the origin clamped at the map's edge, which icons are
// shown near the rectangle, zooming around the mouse, and the icon cells by relation.
#include "game/campaign/scenario_tables.h"
#include "game/mapview/mini_map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class MiniMapView : public testing::Test {
protected:
    void SetUp() override {
        ResetMiniMap();
        MapInitData.MapSize = 1024;
        ResetMiniMapExtent();
    }
    void TearDown() override {
        ResetMiniMap();
        MapInitData.MapSize = 0;
    }
};

TEST_F(MiniMapView, ExtentAndMapModeZoom) {
    EXPECT_EQ(MiniMap.Extent, 768);
    SetMiniMapRect(910, 57, 300, true, 300);
    FollowHeroOnMiniMap(500, 500);
    EXPECT_FLOAT_EQ(MiniMap.Zoom, 3.84f) << "above the journal's limit of 3.5";
    EXPECT_EQ(MiniMap.View, 533);
    EXPECT_EQ(MiniMap.OriginX, 725); // round((500 - 228) * 2048 / 768)
}

TEST_F(MiniMapView, ASmallMapStillHasAnExtent) {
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
    const Case cases[] = {{80, 200, true},  {60, 200, false},  {68, 200, true}, {67, 200, false},
                          {431, 200, true}, {432, 200, false}, {200, 68, true}, {200, 67, false},
                          {200, 415, true}, {200, 416, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MiniMapIconShown(c.X, c.Y), c.Shown) << c.X << "," << c.Y;
}

TEST_F(MiniMapView, ZoomingOverACastleKeepsItUnderTheMouse) {
    SetMiniMapRect(100, 100, 512, false, 512);
    const float castleX = 400, castleZ = 700;
    const int32_t mx = MapToMiniMapX(castleX), my = MapToMiniMapY(castleZ);
    for (float z : {1.5f, 2.0f, 3.5f}) {
        EXPECT_FLOAT_EQ(ZoomMiniMap(true, z, mx, my), z);
        EXPECT_NEAR(MapToMiniMapX(castleX), mx, 2) << z;
        EXPECT_NEAR(MapToMiniMapY(castleZ), my, 2) << z;
    }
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
    const Row rows[] = {{1, true, true, 0, 0},   {1, true, false, 2, 1},  {1, true, false, -1, 2},
                        {1, true, false, 0, 3},  {1, false, false, 5, 3}, {13, true, true, 5, 3},
                        {17, true, false, -3, 3}};
    for (const Row& r : rows)
        EXPECT_EQ(MiniMapBuildingRow(r.Kind, r.Owned, r.Hero, r.Relation), r.Expected) << r.Kind;
    EXPECT_EQ(MiniMapBuildingColumn(0), 14);
    EXPECT_EQ(MiniMapBuildingColumn(17), 4);
    EXPECT_EQ(MiniMapBuildingColumn(18), -1);
    EXPECT_EQ(MiniMapArmyCellY(true, -5), 5);
    EXPECT_EQ(MiniMapArmyCellY(false, 1), 37);
    EXPECT_EQ(MiniMapArmyCellY(false, -1), 69);
    EXPECT_EQ(MiniMapArmyCellY(false, 0), 101);
}

} // namespace
