// The tiles of a render target that its drawing touched, and the rectangles that cover them.
#include "render/drawn_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Mark {
    float Left, Top, Right, Bottom;
};

// A 100 x 70 target: tiles of 32 pixels, four across and three down (the last ones partly outside).
TEST(DrawnArea, TouchedTilesAreCoveredByJoinedRectanglesWithinTheTarget) {
    const struct Case {
        const char* What;
        std::vector<Mark> Marks;
        std::vector<TPixelRect> Rects;
    } cases[] = {
        {"nothing drawn", {}, {}},
        {"one pixel", {{10, 10, 11, 11}}, {{0, 0, 32, 32}}},
        {"across two tiles", {{30, 5, 40, 6}}, {{0, 0, 64, 32}}},
        {"one column in two rows joins", {{1, 1, 2, 2}, {1, 40, 2, 41}}, {{0, 0, 32, 64}}},
        {"runs of other columns stay apart",
         {{1, 1, 40, 2}, {1, 40, 2, 41}},
         {{0, 0, 64, 32}, {0, 32, 32, 64}}},
        {"a right edge on a tile's edge stays out of the next", {{0, 0, 32, 32}}, {{0, 0, 32, 32}}},
        {"clipped at the target's edges", {{97, 65, 120, 90}}, {{96, 64, 100, 70}}},
        {"outside the target", {{-20, -20, -1, -1}, {100, 0, 120, 10}}, {}},
        {"empty", {{5, 5, 5, 9}, {9, 5, 5, 9}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        T3D_DrawnArea area;
        area.Start(100, 70);
        for (const Mark& m : c.Marks)
            area.Mark(m.Left, m.Top, m.Right, m.Bottom);
        EXPECT_FALSE(area.Whole());
        EXPECT_EQ(area.Nothing(), c.Rects.empty());
        EXPECT_EQ(area.Rectangles(1, 0, 1, 0), c.Rects);
    }
}

TEST(DrawnArea, RectanglesAreTakenIntoTheOtherSpaceSharingTheirEdges) {
    T3D_DrawnArea area;
    area.Start(100, 70);
    area.Mark(40, 40, 41, 41); // the tile 32..64 x 32..64
    area.Mark(1, 1, 40, 2);    // the tiles 0..64 x 0..32, a run above of other columns
    // x' = x / 3 + 10, y' = y x 0.75 - 2, each edge at the next whole coordinate.
    const std::vector<TPixelRect> expected{{10, -2, 32, 22}, {21, 22, 32, 46}};
    EXPECT_EQ(area.Rectangles(1.0f / 3.0f, 10, 0.75f, -2), expected);
}

TEST(DrawnArea, AWholeTargetStaysWholeUntilADrawingStartsAfresh) {
    T3D_DrawnArea area;
    EXPECT_TRUE(area.Whole()); // nothing known of a target before its first drawing
    area.Start(100, 70);
    area.Mark(1, 1, 2, 2);
    area.MarkAll();
    area.Mark(1, 1, 2, 2);
    EXPECT_TRUE(area.Whole());
    EXPECT_FALSE(area.Nothing());
    area.Start(100, 70);
    EXPECT_TRUE(area.Nothing());
    // A reach that is not a number could be anywhere.
    for (int32_t side = 0; side < 4; ++side) {
        area.Start(100, 70);
        float reach[4] = {1, 1, 2, 2};
        reach[side] = std::nanf("");
        area.Mark(reach[0], reach[1], reach[2], reach[3]);
        EXPECT_TRUE(area.Whole()) << side;
    }
}

} // namespace
