/*
 * Drives the game clock and the random generator from a fake tick counter, so time moves just when
 * a test sets fakeTicks. The fixture installs that source before it resets the clock and seed, and
 * afterwards restores the earlier source, since all three outlive a test. The time stamp test is
 * plain date arithmetic and needs no fixture.
 */
#include "engine/game_clock.h"
#include "engine/system.h"

#include <gtest/gtest.h>

namespace {

uint32_t fakeTicks = 0;
uint32_t FakeTicks() {
    return fakeTicks;
}

class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetTickSource(FakeTicks);
        ResetGameClock();
        SetRandomSeed(0);
    }
    void TearDown() override {
        SetTickSource(previous);
        ResetGameClock();
        SetRandomSeed(0);
    }
    TickSource previous = nullptr;
};

TEST_F(GameClockTest, StartsAtTheSystemTickCount) {
    fakeTicks = 5000;
    EXPECT_EQ(GetGameTime(true), 5000u);
    fakeTicks = 5100;
    // false returns the last sampled time; 5100 is not seen until a call with true.
    EXPECT_EQ(GetGameTime(false), 5000u);
    EXPECT_EQ(GetGameTime(true), 5100u);
}

TEST_F(GameClockTest, PauseFreezesAndResumeContinuesFromTheFrozenValue) {
    fakeTicks = 1000;
    PauseGameTime();
    fakeTicks = 61000;
    EXPECT_EQ(GetGameTime(true), 1000u);
    PauseGameTime(); // nested pause does nothing
    // The 60000 paused ticks are taken off from here on: 61250 reads as 1250.
    ResumeGameTime();
    EXPECT_EQ(GetGameTime(true), 1000u);
    fakeTicks = 61250;
    EXPECT_EQ(GetGameTime(true), 1250u);
    ResumeGameTime(); // resume while running does nothing
    EXPECT_EQ(GetGameTime(true), 1250u);
}

TEST_F(GameClockTest, KeepsCountingAcrossTheTickWrap) {
    fakeTicks = 0xFFFFFF00u;
    PauseGameTime();
    fakeTicks = 0xFFFFFFF0u;
    ResumeGameTime();
    EXPECT_EQ(GetGameTime(true), 0xFFFFFF00u);
    fakeTicks = 0x00000010u; // the system counter wrapped
    // The pause took 0xF0 ticks, and 0x10 - 0xF0 in unsigned 32-bit arithmetic is 0xFFFFFF20.
    EXPECT_EQ(GetGameTime(true), 0xFFFFFF20u);
}

TEST_F(GameClockTest, GeneratorMatchesTheRuntimeLibrarySequence) {
    // Seed 0 steps to 2531011, whose bits from 16 up give 38.
    EXPECT_EQ(RandomInt(100), 38);
    SetRandomSeed(0);
    EXPECT_EQ(RandomInt(0), 0);
    // A range of 0 still uses up a draw, which keeps the sequence in step.
    EXPECT_EQ(GetRandomSeed(), 2531011u);
    SetRandomSeed(0);
    EXPECT_EQ(RandomInt(-100), 38);
}

TEST_F(GameClockTest, StartUpResetsClockAndSeed) {
    ResetSystemModule();
    fakeTicks = 700;
    PauseGameTime();
    SetRandomSeed(12345);
    SystemStartup();
    EXPECT_FALSE(GameTimePaused());
    EXPECT_EQ(GetGameTime(true), 700u);
    EXPECT_EQ(RandomInt(100), 38); // the first draw from seed 0
    SystemShutdown();
    ResetSystemModule();
}

TEST_F(GameClockTest, RandomFloatCanBeExactlyOne) {
    // Find a seed whose next draw is 10000 (mod 10001), then check the value is exactly 1.
    uint32_t seed = 0;
    // An odd multiplier makes the step reach every 32-bit value, so the search ends.
    for (uint32_t s = 0;; ++s) {
        uint32_t next = s * 214013u + 2531011u;
        if (((next >> 16) & 0x7FFF) == 10000) {
            seed = s;
            break;
        }
    }
    SetRandomSeed(seed);
    EXPECT_EQ(RandomFloat(), 1.0f);
    for (int i = 0; i < 1000; ++i) {
        float f = RandomFloat();
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
}

TEST(TimeStamp, EncodeAndDecode) {
    EXPECT_EQ(EncodeTimeStamp(2000, 1, 1, 0, 0, 0, 0), 0);
    // Times before 2000 are held at 0.
    EXPECT_EQ(EncodeTimeStamp(1999, 12, 31, 23, 59, 59, 999), 0);
    EXPECT_EQ(EncodeTimeStamp(2000, 2, 1, 0, 0, 1, 5), 31LL * 86400 * 1000 + 1005);
    // February 31 comes back as given and stays before March 1, so February cannot be counted as
    // 29 days.
    TTimeStampParts p = DecodeTimeStamp(EncodeTimeStamp(2024, 2, 31, 13, 45, 30, 250));
    EXPECT_EQ(p.Year, 2024);
    EXPECT_EQ(p.Month, 2);
    EXPECT_EQ(p.Day, 31);
    EXPECT_EQ(p.Hour, 13);
    EXPECT_EQ(p.Minute, 45);
    EXPECT_EQ(p.Second, 30);
    EXPECT_EQ(p.Millisecond, 250);
    EXPECT_LT(EncodeTimeStamp(2024, 2, 31, 0, 0, 0, 0), EncodeTimeStamp(2024, 3, 1, 0, 0, 0, 0));
}

} // namespace
