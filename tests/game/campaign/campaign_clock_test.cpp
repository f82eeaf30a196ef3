// The campaign clock: steps, hour and day marks, samples, scene variants and reseeding.
#include "engine/game_clock.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"

#include <gtest/gtest.h>

namespace {

// Drives the campaign clock through AdvanceMapClock and checks the time, the marks and the values
// it leaves behind. A test sets MapTime and lets ScheduleClockEvents work out the next hour and
// day marks from it, then steps over a mark to see the hourly or daily work run. The clock keeps
// its state in globals, among them the previous delta, so the fixture resets them after each test.
// Scene variants, day periods and seeds are computed without stepping the clock.
constexpr int64_t At(int64_t day, int64_t hour, int64_t minute) {
    return day * TicksPerDay + hour * TicksPerHour + minute * TicksPerMinute;
}

class ClockTest : public testing::Test {
protected:
    void SetUp() override {
        // The hourly work reads the gold of army 0, so that record has to exist before the clock
        // moves.
        MapArmies.assign(1, TMapArmy{});
        ArmyUnits.assign(1, TArmyRoster{});
        ArmyItems.assign(1, TIntArray{0});
    }
    void TearDown() override {
        ResetCampaignClock();
        ResetCampaignState();
    }
    // The time has to be set first, because the marks are derived from it.
    void StartAt(int64_t time) {
        MapTime = time;
        ScheduleClockEvents();
    }
    // Takes the delta by value, so a delta that AdvanceMapClock replaces does not reach the
    // caller.
    bool Step(int64_t delta) { return AdvanceMapClock(delta); }
};

TEST_F(ClockTest, ZeroDeltaIsInert) {
    StartAt(At(0, 8, 59));
    int64_t delta = 0;
    EXPECT_FALSE(AdvanceMapClock(delta));
    EXPECT_EQ(MapTime, At(0, 8, 59));
    EXPECT_EQ(LastClockDelta, 0);
}

TEST_F(ClockTest, HitchesAfterTheFirstStepTakeThePreviousDelta) {
    struct Case {
        int64_t previous, delta, applied;
    };
    const Case cases[] = {
        {0, 200000, 200000},     // the first step after program start applies any delta
        {20000, 150000, 150000}, // the limit itself is no hitch
        {20000, 150001, 20000},
        {30000, 900000, 30000},
    };
    for (const Case& c : cases) {
        // Forgets the previous delta, so the next step counts as the first one again.
        ResetCampaignClock();
        StartAt(At(0, 10, 0) + 1);
        if (c.previous > 0) {
            int64_t first = c.previous;
            AdvanceMapClock(first);
        }
        const int64_t before = MapTime;
        int64_t delta = c.delta;
        AdvanceMapClock(delta);
        EXPECT_EQ(delta, c.applied) << c.delta; // the caller's variable holds the applied delta
        EXPECT_EQ(MapTime, before + c.applied);
        EXPECT_EQ(LastClockDelta, c.applied);
    }
}

// Both samples fit the index (hour + 15) mod 24: 08:00 goes to 23 and 00:00 to 15.
TEST_F(ClockTest, HourlyWorkRunsStrictlyAfterTheHourAndSamplesGold) {
    StartAt(At(0, 7, 59));
    MapArmies[0].Gold = 77;
    Step(TicksPerMinute); // exactly 08:00: not yet
    EXPECT_EQ(HourlyGoldSamples[23], 0);
    EXPECT_EQ(NextHourMark, At(0, 8, 0));
    Step(1);
    EXPECT_EQ(HourlyGoldSamples[23], 77);
    EXPECT_EQ(NextHourMark, At(0, 9, 0));
    StartAt(At(0, 23, 59));
    MapArmies[0].Gold = 5;
    Step(TicksPerMinute + 1);
    EXPECT_EQ(HourlyGoldSamples[15], 5); // 00:00
}

// Unlike the hour mark, the day mark counts as reached at the exact tick. The step that runs the
// daily work returns true, the next one false.
TEST_F(ClockTest, DailyWorkRunsAtNineInclusive) {
    StartAt(At(0, 8, 59));
    EXPECT_EQ(NextDayMark, At(0, 9, 0));
    BattlesToday = 3;
    EXPECT_TRUE(Step(TicksPerMinute));
    EXPECT_EQ(BattlesToday, 0);
    EXPECT_EQ(NextDayMark, At(1, 9, 0));
    EXPECT_FALSE(Step(TicksPerMinute));
}

// Minute 560 is 09:20, so the 09:00 of day 0 has already passed.
TEST_F(ClockTest, StartAtMinute560FirstHourAtTenFirstDayOnDayOne) {
    StartAt(560 * TicksPerMinute);
    EXPECT_EQ(NextHourMark, At(0, 10, 0));
    EXPECT_EQ(NextDayMark, At(1, 9, 0));
}

TEST_F(ClockTest, DerivedValuesAndDayPeriods) {
    StartAt(At(2, 21, 30));
    Step(1);
    EXPECT_EQ(MapMinutes, (2 * 1440 + 21 * 60 + 30));
    EXPECT_EQ(MapHour, 21);
    EXPECT_EQ(DayPeriod, 5);
    // Hours 0 and 5 give the highest numbers, so a night's periods go on rising past midnight.
    const std::pair<int, int> periods[] = {{6, 0}, {8, 0}, {9, 1}, {14, 2}, {17, 3}, {20, 4}, {0, 6}, {5, 7}};
    for (const auto& [hour, period] : periods)
        EXPECT_EQ(DayPeriodOfHour(hour), period) << hour;
}

// The four variants lie three apart: 4 by day, 7 in the evening, 10 at night, 13 in the morning up
// to 08:59.
TEST(DaytimeScene, BaseThreeByTimeOfDay) {
    const std::pair<int64_t, int> cases[] = {{At(0, 12, 0), 4},  {At(0, 19, 30), 7}, {At(0, 6, 0), 13},
                                             {At(0, 8, 59), 13}, {At(0, 2, 0), 10},  {At(0, 22, 0), 10},
                                             {At(0, 9, 0), 4}};
    for (const auto& [time, scene] : cases)
        EXPECT_EQ(GetDaytimeSceneIndex(3, time), scene) << time;
}

TEST_F(ClockTest, ReseedingFollowsTheQuarterDay) {
    MapRandomBase = 123;
    auto seedAt = [](int64_t time) {
        MapTime = time;
        ReseedFromMapTime(5, 1, 2);
        return GetRandomSeed();
    };
    const uint32_t midnight = seedAt(At(1, 0, 0));
    EXPECT_EQ(seedAt(At(1, 5, 59)), midnight);
    EXPECT_EQ(seedAt(At(1, 6, 0)), midnight + 10000);
    // Day 1 begins with quarter 4, so the seed is 40000 + 123 + 500 + 10 + 2 = 40635.
    EXPECT_EQ(midnight, 4u * 10000 + 123 + 500 + 10 + 2);
    ReseedRandom(-1, 0, 0); // wraps in unsigned 32 bits
    EXPECT_EQ(GetRandomSeed(), static_cast<uint32_t>(-10000));
    MapArmyCount = 7;
    // The sign is dropped and the army count added: 7 + 3 = 10.
    EXPECT_EQ(BuildingObjectIndex(-3), 10);
    EXPECT_EQ(BuildingObjectIndex(3), 10);
    MapArmyCount = 0;
}

} // namespace
