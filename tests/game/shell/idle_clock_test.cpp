// The clock of a still screen's idle animations steps while the process stays under its processor
// budget and holds otherwise.
#include "game/shell/idle_clock.h"

#include <gtest/gtest.h>

namespace {

double FakeCpu = 0;
double FakeWall = 0;
double Cpu() {
    return FakeCpu;
}
double Wall() {
    return FakeWall;
}

TEST(IdleAnimationClock, StepsUnderTheBudgetAndHoldsOverIt) {
    FakeCpu = 10;
    FakeWall = 100;
    TIdleAnimationClock clock(Cpu, Wall);
    EXPECT_EQ(clock.Time(1000), 1000) << "the first call steps";
    struct Case {
        const char* What;
        double Cpu, Wall; // used since the step before
        int32_t Now, Shown;
    };
    const Case cases[] = {
        {"a cheap frame: a tenth of a core", 0.1, 1.0, 2000, 2000},
        {"a drawing that took a core for a second", 1.0, 1.0, 3000, 2000},
        {"still over the budget a second later", 1.0, 2.0, 4000, 2000},
        {"under it once the idle frames made up for it", 1.0, 4.0, 6000, 6000},
        {"the clock went back", 0.0, 0.01, 5000, 5000},
    };
    double cpuAtStep = FakeCpu, wallAtStep = FakeWall;
    int32_t shown = 1000;
    for (const Case& c : cases) {
        FakeCpu = cpuAtStep + c.Cpu;
        FakeWall = wallAtStep + c.Wall;
        shown = clock.Time(c.Now);
        EXPECT_EQ(shown, c.Shown) << c.What;
        if (shown == c.Now) {
            cpuAtStep = FakeCpu;
            wallAtStep = FakeWall;
        }
    }
    // A new animation starts: the next call shows it from now, whatever the budget.
    FakeCpu += 5;
    FakeWall += 0.1;
    EXPECT_EQ(clock.Time(7000), shown);
    clock.Reset();
    EXPECT_EQ(clock.Time(7001), 7001);
}

} // namespace
