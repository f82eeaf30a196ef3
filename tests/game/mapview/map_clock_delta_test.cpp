// The map frame's clock delta: the standing clock, the game speed, the hero's walk and the paused
// presentation at speed 1, and the clock fast-forward of the presentation.
#include "game/campaign/campaign_clock.h"
#include "game/mapview/map_army_loop.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/presentation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how far one call of MapClockDelta moves the map's time under each mode of the clock.
// Every test shares the same global clock and presentation state, so the fixture resets it before
// and after. A test then sets the speed, elapsed time or fast-forward record it needs and compares
// the returned delta.
class MapClockDeltaTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ClearPresentationTasks();
        MapClockStart = 1;
        MapFrameElapsed = 1000;
        MapSpeedStep = 800000;
        MapTime = 0;
        MapViewChanged = false;
    }
    // The step is inversely proportional to the speed: factor 1 gives 800000, 4 gives 200000 and
    // 0.5 gives 1600000.
    static void Speed(float factor) {
        MapSpeedStep = static_cast<int64_t>(std::nearbyint(80 / factor * 10000));
    }
};

TEST_F(MapClockDeltaTest, TheStandingClockGivesNoDelta) {
    MapClockStart = 0;
    EXPECT_EQ(MapClockDelta(5000), 0);
    // A negative start counts as standing too, not just zero.
    MapClockStart = -3;
    EXPECT_EQ(MapClockDelta(5000), 0);
}

// The delta is rounded to the nearest whole: 1000 elapsed at speed 1 is 41666.67, hence 41667.
TEST_F(MapClockDeltaTest, TheGameSpeedScalesTheDelta) {
    struct Case {
        float factor;
        int32_t elapsed;
        int64_t delta;
    };
    const Case cases[] = {
        {1, 1000, 41667}, {1, 1200, 50000}, {4, 1200, 200000}, {0.5f, 1200, 25000}, {1, 0, 0},
    };
    for (const Case& c : cases) {
        Speed(c.factor);
        MapFrameElapsed = c.elapsed;
        EXPECT_EQ(MapClockDelta(0), c.delta) << c.factor << " " << c.elapsed;
    }
}

TEST_F(MapClockDeltaTest, TheHeroWalkAndThePausedPresentationRunAtSpeedOne) {
    Speed(4);
    MapFrameElapsed = 1200;
    PresentationTasks.push_back({ptHeroWalk, 1, 1, 1000, 0});
    EXPECT_EQ(MapClockDelta(0), 50000);
    // Without the walk, the pause alone must hold the delta at 50000 instead of speed 4's 200000.
    PresentationTasks.clear();
    PresentationPaused = true;
    EXPECT_EQ(MapClockDelta(0), 50000);
    // The paused presentation takes the speed-1 delta even while a fast-forward runs.
    TimeSkipActive = true;
    TimeSkip = {0, 500000, 1000000, 1000};
    EXPECT_EQ(MapClockDelta(500), 50000);
    EXPECT_TRUE(TimeSkipActive);
}

// The expected numbers fit a curve that has covered three quarters of the span at half the
// duration: 500000 + 375000 - 125000 = 750000. From 700000 that leaves 50000, from 800000 a
// negative step raised to 10, and from 600000 a step of 150000 cut to 100000.
TEST_F(MapClockDeltaTest, TheFastForwardFollowsItsCurveWithinItsBounds) {
    struct Case {
        const char* name;
        int64_t span;
        int32_t duration, now;
        int64_t mapTime;
        int64_t delta;
        // MapTime itself moves only when the duration is reached: it jumps to 990000, and the
        // returned 10000 covers the rest to the target.
        int64_t mapTimeAfter;
        bool ends;
    };
    // Target 1,000,000 started at 0.
    const Case cases[] = {
        {"one step of 10,000", 10000, 1000, 500, 700000, 10, 700000, true},
        {"on the curve", 500000, 1000, 500, 700000, 50000, 700000, false},
        {"negative becomes 10", 500000, 1000, 500, 800000, 10, 800000, false},
        {"capped at 100,000", 500000, 1000, 500, 600000, 100000, 600000, false},
        {"duration reached", 500000, 1000, 1000, 600000, 10000, 990000, true},
        {"target reached", 500000, 1000, 990, 999995, 5, 999995, true},
        {"duration 0 takes the reached branch", 500000, 0, 0, 400000, 10000, 990000, true},
    };
    for (const Case& c : cases) {
        Reset();
        MapTime = c.mapTime;
        TimeSkipActive = true;
        TimeSkip = {0, c.span, 1000000, c.duration};
        EXPECT_EQ(MapClockDelta(c.now), c.delta) << c.name;
        EXPECT_EQ(MapTime, c.mapTimeAfter) << c.name;
        EXPECT_EQ(TimeSkipActive, !c.ends) << c.name;
        if (c.ends) {
            EXPECT_EQ(TimeSkip.Delta, 0) << c.name;
        }
    }
}

TEST_F(MapClockDeltaTest, ReachingTheTargetMarksTheViewChanged) {
    MapTime = 400000;
    TimeSkipActive = true;
    TimeSkip = {0, 500000, 1000000, 1000};
    // Time 2000 is past the duration of 1000, so this call ends the fast-forward.
    MapClockDelta(2000);
    EXPECT_TRUE(MapViewChanged);
}

} // namespace
