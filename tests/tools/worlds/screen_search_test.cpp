#include "tools/worlds/screen_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using outside::ColourClusters;
using outside::FigureColour;
using outside::LoadingScreenShown;
using outside::MovingClusters;
using outside::Picture;
using outside::PointsAround;
using outside::ScreenPoint;

// A map of grass and grey road with a fine texture (the same in every picture), in the colours a run of the
// road pictured, where figures stand: each a 26 x 90 box of brown leather and dark cloth whose stripes
// shift from one picture to the next when it moves. It ends where the screen's right part begins, which no
// case looks at.
struct Figure {
    int Left, Top;
    bool Moves;
};

Picture MapPicture(const std::vector<Figure>& figures, int frame) {
    Picture p;
    p.Width = 1000;
    p.Height = 620;
    p.Pixels.resize(size_t(p.Width) * size_t(p.Height));
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            const int grain = (x * 7 + y * 13) % 9;
            const bool road = x > 800;
            p.Pixels[size_t(y) * size_t(p.Width) + size_t(x)] =
                road ? uint32_t(0x52534A + grain * 0x010101) : uint32_t(0x3C6E28 + (grain << 8));
        }
    for (const Figure& f : figures)
        for (int y = f.Top; y < f.Top + 90; ++y)
            for (int x = f.Left; x < f.Left + 26; ++x) {
                const int stripe = ((y + (f.Moves ? frame * 3 : 0)) / 4) % 2;
                p.Pixels[size_t(y) * size_t(p.Width) + size_t(x)] = stripe != 0 ? 0x7A5A3C : 0x2B2420;
            }
    return p;
}

// The road's bandit as a failed run showed it: its figure at x 865 to 891, y 390 to 480, while the place
// estimated from the save and the camera was 859, 425; the hero's own figure idles at the screen's middle
// and a standing house is no figure.
TEST(ScreenSearchTest, TheMovingFigureNearestTheEstimateIsFoundOnItsPixels) {
    const std::vector<Figure> figures{{865, 390, true}, {615, 285, true}, {700, 400, false}};
    const std::vector<Picture> pictures{MapPicture(figures, 0), MapPicture(figures, 1),
                                        MapPicture(figures, 2)};
    const auto clusters = MovingClusters(pictures, {500, 45, 1000, 615}, {859, 425});
    ASSERT_EQ(clusters.size(), 2u);
    const auto& bandit = clusters[0];
    EXPECT_GE(bandit.Centre.X, 865);
    EXPECT_LT(bandit.Centre.X, 891);
    EXPECT_GE(bandit.Centre.Y, 390);
    EXPECT_LT(bandit.Centre.Y, 480);
    EXPECT_GE(bandit.Bounds.Left, 865);
    EXPECT_LE(bandit.Bounds.Right, 891);
    EXPECT_GE(bandit.Bounds.Top, 390);
    EXPECT_LE(bandit.Bounds.Bottom, 480);
    EXPECT_GE(clusters[1].Centre.X, 615);
    EXPECT_LT(clusters[1].Centre.X, 641);
}

TEST(ScreenSearchTest, AStillMapOrAFigureOutsideTheAreaGivesNoCluster) {
    const std::vector<Figure> figures{{865, 390, true}};
    const std::vector<Picture> pictures{MapPicture(figures, 0), MapPicture(figures, 1)};
    EXPECT_TRUE(
        MovingClusters({pictures[0], pictures[0], pictures[0]}, {500, 45, 1000, 615}, {859, 425}).empty());
    EXPECT_TRUE(MovingClusters(pictures, {500, 45, 800, 615}, {859, 425}).empty());
    EXPECT_TRUE(MovingClusters({pictures[0]}, {500, 45, 1000, 615}, {859, 425}).empty());
}

// The figures' colours against the ground's: a standing figure on the road is found whole by its colours,
// the moving one beside it as well, nearest to the estimate first; the grass and the road alone give none.
TEST(ScreenSearchTest, FiguresAreFoundByTheirColoursOnTheGrassAndTheRoad) {
    for (const uint32_t ground : {0x575B50u, 0x52534Au, 0x5E6257u, 0x3C6E28u, 0x4A7A30u})
        EXPECT_FALSE(FigureColour(ground)) << std::hex << ground;
    for (const uint32_t figure : {0x43372Eu, 0x2B2420u, 0x8B1A1Au})
        EXPECT_TRUE(FigureColour(figure)) << std::hex << figure;
    const Picture map = MapPicture({{865, 390, false}, {700, 300, true}}, 0);
    const auto clusters = ColourClusters(map, {500, 45, 1000, 615}, {859, 425}, FigureColour);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].Bounds.Left, 865);
    EXPECT_EQ(clusters[0].Bounds.Right, 891);
    EXPECT_EQ(clusters[0].Bounds.Top, 390);
    EXPECT_EQ(clusters[0].Bounds.Bottom, 480);
    EXPECT_EQ(clusters[1].Bounds.Left, 700);
    EXPECT_TRUE(ColourClusters(MapPicture({}, 0), {500, 45, 1000, 615}, {859, 425}, FigureColour).empty());
}

// The points a player tries around an estimate: both sides of it on both axes, nearest first, each once,
// and none again that an earlier search tried.
TEST(ScreenSearchTest, PointsAroundAnEstimateGoBothWaysNearestFirstAndSkipThoseTried) {
    const ScreenPoint estimate{859, 425};
    const auto points = PointsAround(estimate, 12, 18, 36, 36, {}, 0);
    ASSERT_EQ(points.size(), 7u * 5u);
    EXPECT_EQ(points[0].X, 859);
    EXPECT_EQ(points[0].Y, 425);
    const auto within = [&](int n, auto test) {
        return std::any_of(points.begin(), points.begin() + n, test);
    };
    // The first ring of neighbours holds a point on each side.
    EXPECT_TRUE(within(5, [](const ScreenPoint& p) { return p.X > 859 && p.Y == 425; }));
    EXPECT_TRUE(within(5, [](const ScreenPoint& p) { return p.X < 859 && p.Y == 425; }));
    EXPECT_TRUE(within(5, [](const ScreenPoint& p) { return p.Y > 425 && p.X == 859; }));
    EXPECT_TRUE(within(5, [](const ScreenPoint& p) { return p.Y < 425 && p.X == 859; }));
    // The failed run's figure (x 865 to 891) is reached within the first three columns' points.
    EXPECT_TRUE(within(9, [](const ScreenPoint& p) { return p.X >= 865 && p.X < 891; }));
    for (size_t i = 1; i < points.size(); ++i) {
        const auto steps = [&](const ScreenPoint& p) {
            return std::hypot((p.X - estimate.X) / 12.0, (p.Y - estimate.Y) / 18.0);
        };
        EXPECT_LE(steps(points[i - 1]), steps(points[i]));
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(points[i].X == points[j].X && points[i].Y == points[j].Y);
    }
    // A second search around a nearby estimate leaves out what the first one tried.
    const std::vector<ScreenPoint> tried(points.begin(), points.begin() + 9);
    const auto again = PointsAround({861, 427}, 12, 18, 36, 36, tried, 4);
    for (const ScreenPoint& p : again)
        for (const ScreenPoint& t : tried)
            EXPECT_GT(std::hypot(p.X - t.X, p.Y - t.Y), 4.0);
    EXPECT_EQ(again.size(), points.size() - tried.size());
}

// A picture of the road's screen size in one colour, with rectangles of others drawn over it.
struct Rect {
    int X, Y, W, H;
    uint32_t Colour;
};

Picture Screen(uint32_t background, const std::vector<Rect>& rects) {
    Picture p;
    p.Width = 1280;
    p.Height = 720;
    p.Pixels.assign(size_t(p.Width) * size_t(p.Height), background);
    for (const Rect& r : rects)
        for (int y = r.Y; y < r.Y + r.H; ++y)
            for (int x = r.X; x < r.X + r.W; ++x)
                p.Pixels[size_t(y) * size_t(p.Width) + size_t(x)] = r.Colour;
    return p;
}

// The game's loading screens as their layouts put them on the road's screen (1866 x 1050 shown at 1280 x
// 720): the battle's dark background with its label and bar in the middle; a saved game's and a
// scenario's picture with the tip's frame at the foot and the bar's frame above it, whose golden lines run
// along its width. The map, a window over the map, a black screen and a golden line elsewhere are no
// loading screen.
TEST(ScreenSearchTest, TheGamesLoadingScreensAreToldFromTheMapAndTheWindows) {
    const Picture battle = Screen(0x0C1010, {{551, 387, 177, 13, 0x303848}, {600, 366, 80, 12, 0xF0F0F0}});
    const auto saved = [](int barTop) {
        return Screen(0x3C6E28, {{400, 625, 480, 70, 0x2A2218},
                                 {560, barTop, 160, 13, 0x1A140E},
                                 {561, barTop + 1, 158, 1, 0xEDC76B},
                                 {561, barTop + 11, 158, 1, 0xEDC76B},
                                 {562, barTop + 2, 90, 9, 0xE0B040}});
    };
    EXPECT_TRUE(LoadingScreenShown(battle));
    EXPECT_TRUE(LoadingScreenShown(saved(580))); // a scenario's or a saved game's
    EXPECT_TRUE(LoadingScreenShown(saved(590))); // the game's start
    EXPECT_FALSE(LoadingScreenShown(MapPicture({{865, 390, true}}, 0)));
    EXPECT_FALSE(LoadingScreenShown(Screen(0x3C6E28, {{440, 200, 400, 300, 0x574636}})));
    EXPECT_FALSE(LoadingScreenShown(Screen(0x000000, {})));
    EXPECT_FALSE(LoadingScreenShown(Screen(0x3C6E28, {{561, 300, 158, 1, 0xEDC76B}})));
    // The dark screen with a lit corner (the battle's HUD) is the battle, not its loading.
    EXPECT_FALSE(LoadingScreenShown(Screen(0x0C1010, {{1100, 600, 180, 120, 0x56442B}})));
}

} // namespace
